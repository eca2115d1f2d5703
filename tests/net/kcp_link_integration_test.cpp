/*
 * Tests a KcpChannel over real UDP sockets by comparing the exact sequence of its callbacks.
 * LinkRecorder owns the link and turns each callback into a text line, under a mutex because
 * callbacks may arrive on another thread while the test reads. The tests call ConnectAddres, then
 * Start, then send frames or force a failure, and at the end look at the whole list, so an extra
 * or misplaced callback fails a test just as a missing one does.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/system/system_error.hpp>

#include "net/kcp_channel.hpp"
#include "tests/net/bremecho_support.hpp"

namespace brem_test {
namespace {

using Lines = std::vector<std::string>;
using boost::asio::ip::udp;

// Expected lines are built from this error's own what(), so they do not depend on how the system
// words it. ECONNREFUSED is 111 on Linux, the number those lines carry.
boost::system::system_error Refused() {
  return boost::system::system_error(
      boost::system::error_code(ECONNREFUSED, boost::system::system_category()), "send");
}

// A link whose failure paths the test takes itself, as the receive side and
// the worker would.
class FailingLink final : public Brem::KcpChannel {
 public:
  // Runs on the calling thread, so a test can fix the order of two failures or let two threads
  // fail together.
  void FailToSend() { HandleException(framework::NetworkErrorCode::SendError, Refused()); }
  void TimeOut() { HandleTimeout(); }
};

// A link with its four callbacks recorded as lines.
class LinkRecorder {
 public:
  LinkRecorder() {
    link->NoDelay(1, 10, 2, 1);
    link->WndSize(64, 64);
    link->Subscribe({
        .OnConnected = [this] { Add("connected"); },
        .OnClosed = [this] { Add("closed"); },
        .OnReceive =
            [this](std::shared_ptr<Brem::KcpBuffer> buffer) {
              // The size is read before Release takes the buffer over.
              Add("receive " + std::to_string(buffer->bytes.size()));
              framework::ReferencePool::Release(std::move(buffer));
            },
        .OnError =
            [this](framework::NetworkErrorCode code, int socketError, const std::string& message) {
              Add("error " + std::to_string(static_cast<int>(code)) + " " + std::to_string(socketError) +
                  " " + message);
            },
    });
  }
  // The callbacks capture this, and lines_ and mutex_ are destroyed before link because they are
  // declared after it. Unsubscribing and joining first keeps a late callback from touching
  // destroyed members.
  ~LinkRecorder() {
    link->Unsubscribe();
    link->Join();
  }

  Lines Get() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Polls for up to five seconds and returns once there are at least count lines, so callers still
  // compare the list to notice extra ones.
  bool WaitFor(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Get().size() < count) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // An echo frame: length 6, ids, no payload.
  void SendFrame() {
    auto message = framework::ReferencePool::Acquire<Brem::KcpBuffer>();
    // The length counts the six id bytes but not itself, so the echo has 4 + 6 = 10 bytes and is
    // recorded as "receive 10".
    message->bytes = {0, 0, 0, 6, 0, 1, 0, 2, 0, 3};
    link->Send(std::move(message));
  }

  std::shared_ptr<FailingLink> link = std::make_shared<FailingLink>();

 private:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  mutable std::mutex mutex_;
  Lines lines_;
};

udp::endpoint Local(int port) {
  return udp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
}

TEST(KcpLinkTest, AnIdleTimeoutAfterTheLastDatagramStopsTheLinkWithTimeOut) {
  BremEcho echo({"--kcp"});
  LinkRecorder recorder;
  recorder.link->timeout = 150;
  recorder.link->ConnectAddres(Local(echo.Port()));
  recorder.link->Start();
  recorder.SendFrame();
  ASSERT_TRUE(recorder.WaitFor(4)) << testing::PrintToString(recorder.Get());
  EXPECT_EQ(recorder.Get(), (Lines{"connected", "receive 10", "closed", "error 5 0 time out"}));
  // The error line is recorded inside a callback, so the link gets a moment to finish stopping
  // before Running is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(recorder.link->Running());
}

TEST(KcpLinkTest, NoCallbackRunsAfterUnsubscribing) {
  BremEcho echo({"--kcp"});
  LinkRecorder recorder;
  recorder.link->ConnectAddres(Local(echo.Port()));
  recorder.link->Start();
  recorder.SendFrame();
  ASSERT_TRUE(recorder.WaitFor(2));
  // The two lines already seen prove that the callbacks worked until here. LinkRecorder's
  // destructor unsubscribes and joins once more, so both calls have to bear repeating.
  recorder.link->Unsubscribe();
  for (int i = 0; i < 20; ++i) {
    recorder.SendFrame();
  }
  // Leaves time for echoes of the twenty frames to come back; a callback still attached would add
  // lines to the two expected.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  recorder.link->Join();
  EXPECT_EQ(recorder.Get(), (Lines{"connected", "receive 10"}));
}

TEST(KcpLinkTest, AFailedConnectIsReceiveErrorFiveWithTheSocketErrorAndTheLinkNeverStarts) {
  LinkRecorder recorder;
  // A socket without the broadcast option may not connect to the broadcast
  // address; nothing is sent.
  recorder.link->ConnectAddres(udp::endpoint(boost::asio::ip::make_address("255.255.255.255"), 9));
  recorder.link->Start();
  ASSERT_TRUE(recorder.WaitFor(1));
  const Lines lines = recorder.Get();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], testing::StartsWith("error 5 13 "));  // EACCES
  EXPECT_FALSE(recorder.link->Running());
}

TEST(KcpLinkTest, ARunningLinkReportsOnlyTheFailureThatStopsIt) {
  struct Case {
    const char* name;
    std::function<void(FailingLink&)> first;
    std::function<void(FailingLink&)> second;
    const char* error;
  };
  const auto send = [](FailingLink& link) { link.FailToSend(); };
  const auto timeout = [](FailingLink& link) { link.TimeOut(); };
  // The cases keep a pointer into this string, so it has to outlive them.
  const std::string refused = std::string("error 4 111 ") + Refused().what();
  const Case cases[] = {
      {"two send errors", send, send, refused.c_str()},
      {"a send error, then a time out", send, timeout, refused.c_str()},
      {"a time out, then a send error", timeout, send, "error 5 0 time out"},
  };
  boost::asio::io_context io;
  udp::socket server(io, Local(0));  // never answers: the link sends nothing of its own
  for (const Case& c : cases) {
    LinkRecorder recorder;
    recorder.link->ConnectAddres(Local(server.local_endpoint().port()));
    recorder.link->Start();
    c.first(*recorder.link);
    c.second(*recorder.link);
    // No wait is needed: both failures ran on this thread, so their lines are in the list by now.
    // The second failure must add nothing.
    EXPECT_EQ(recorder.Get(), (Lines{"connected", "closed", c.error})) << c.name;
  }
  // The receive side and the worker failing at the same moment.
  for (int round = 0; round < 50; ++round) {
    LinkRecorder recorder;
    recorder.link->ConnectAddres(Local(server.local_endpoint().port()));
    recorder.link->Start();
    // If both threads got through, "closed" and the error would appear twice, giving five lines
    // instead of three. Fifty rounds give the race a chance to show.
    std::thread other([&] { recorder.link->FailToSend(); });
    recorder.link->FailToSend();
    other.join();
    ASSERT_EQ(recorder.Get(), (Lines{"connected", "closed", refused})) << "round " << round;
  }
}

}  // namespace
}  // namespace brem_test
