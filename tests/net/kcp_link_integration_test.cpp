#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <boost/asio/ip/udp.hpp>

#include "net/kcp_channel.hpp"
#include "tests/net/bremecho_support.hpp"

namespace brem_test {
namespace {

using Lines = std::vector<std::string>;
using boost::asio::ip::udp;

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
              Add("receive " + std::to_string(buffer->bytes.size()));
              framework::ReferencePool::Release(std::move(buffer));
            },
        .OnError =
            [this](framework::NetworkErrorCode code, int socketError, const std::string& message) {
              Add("error " + std::to_string(static_cast<int>(code)) + " " + std::to_string(socketError) + " " +
                  message);
            },
    });
  }
  ~LinkRecorder() {
    link->Unsubscribe();
    link->Join();
  }

  Lines Get() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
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
    message->bytes = {0, 0, 0, 6, 0, 1, 0, 2, 0, 3};
    link->Send(std::move(message));
  }

  std::shared_ptr<Brem::KcpChannel> link = std::make_shared<Brem::KcpChannel>();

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
  recorder.link->Unsubscribe();
  for (int i = 0; i < 20; ++i) {
    recorder.SendFrame();
  }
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

}  // namespace
}  // namespace brem_test
