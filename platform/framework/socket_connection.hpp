#pragma once

// What the socket channels share about ending a connection whose completions
// work on the channel under its `mutex` and only while it is `open`.

#include <atomic>
#include <memory>
#include <mutex>

#include <boost/asio/post.hpp>

namespace framework::detail {

// Turns CONNECTION closed, waiting for a completion at work, and closes its
// socket on the I/O worker, where the socket may still have work. True when
// it was open and the channel connected (CONNECTED is cleared either way).
template <class Connection>
bool EndConnectionOnWorker(std::shared_ptr<Connection> connection, std::atomic<bool>& connected) {
  if (!connection) {
    return false;
  }
  std::unique_lock lock(connection->mutex);
  const bool was_open = connection->open.exchange(false);
  lock.unlock();
  const bool was_connected = connected.exchange(false);
  if (was_open) {
    boost::asio::post(connection->socket.get_executor(), [connection] {
      boost::system::error_code ignored;
      connection->socket.close(ignored);
    });
  }
  return was_open && was_connected;
}

}  // namespace framework::detail
