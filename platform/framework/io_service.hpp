#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace framework {

// The one Boost.Asio I/O context of the process (name lookups, sockets) and
// its worker thread. The worker starts with the first Context() call and runs
// until Shutdown(), which drops pending work and joins it; a later Context()
// call starts a fresh one. Completion handlers run on the worker: hand
// anything that touches scripts or scene objects to the MainThreadQueue.
class IoService {
 public:
  static IoService& Instance();

  IoService() = default;
  ~IoService();
  IoService(const IoService&) = delete;
  IoService& operator=(const IoService&) = delete;

  boost::asio::io_context& Context();
  bool Running() const;
  // Stops the context, joins the worker and destroys what was pending. Safe to
  // call more than once; must not be called from the worker itself.
  void Shutdown();

 private:
  using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

  mutable std::mutex mutex_;
  std::unique_ptr<boost::asio::io_context> context_;
  std::unique_ptr<WorkGuard> work_;
  std::thread worker_;
};

}  // namespace framework
