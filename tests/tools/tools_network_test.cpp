/*
 * Checks how an address is chosen from a host entry and how a lookup hands over its answer. A
 * literal address calls back inside the call itself, while a name goes through the I/O service and
 * its callback waits in the main-thread queue until that is drained. The test thread does the
 * draining, so it plays the main thread. Service and queue are process-wide, so each test has to
 * leave both stopped and empty.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/framework/io_service.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/main_thread_queue.hpp"
#include "tools/tools.hpp"
#include "tests/support/log_capture.hpp"

namespace brem_test {
namespace {

using namespace Brem;

using boost::asio::ip::address;
using boost::asio::ip::make_address;

// The flag is separate from the value because an empty value is a valid answer: it is what a
// failed lookup delivers.
struct Reply {
  bool called = false;
  std::optional<address> value;
  std::thread::id thread;
};

// Drains the main-thread queue until the reply arrives. The deadline only
// guards against a hang; nothing here depends on how fast a lookup is.
void DrainUntil(const Reply& reply) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!reply.called && std::chrono::steady_clock::now() < deadline) {
    framework::MainThreadQueue::Instance().Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class ToolsNetworkTest : public ::testing::Test {
 protected:
  // The service stops first, so no lookup can post to the queue after it is cleared. A leftover
  // callback would write to a Reply on the stack of a finished test. Shutdown must accept being
  // called on a service that never started or has already stopped.
  void TearDown() override {
    framework::IoService::Instance().Shutdown();
    framework::MainThreadQueue::Instance().Clear();
  }
};

TEST_F(ToolsNetworkTest, FirstIpv4OfAnEntry) {
  IPHostEntry entry;
  entry.AddressList = {make_address("::1"), make_address("10.0.0.2"), make_address("10.0.0.3")};
  EXPECT_EQ(Tools::GetIpAddressFromIpHostEntry(entry), make_address("10.0.0.2"));
  entry.AddressList = {make_address("::1")};
  EXPECT_EQ(Tools::GetIpAddressFromIpHostEntry(entry), std::nullopt);
}

TEST_F(ToolsNetworkTest, LiteralAddressAnswersAtOnceOnTheCallingThread) {
  for (const char* literal : {"192.168.1.20", "::1", "2001:db8::7"}) {
    Reply reply;
    Tools::GetIpAddress(literal, [&](std::optional<address> value) {
      reply = {true, value, std::this_thread::get_id()};
    });
    EXPECT_TRUE(reply.called) << literal;
    EXPECT_EQ(reply.value, make_address(literal));
    EXPECT_EQ(reply.thread, std::this_thread::get_id());
  }
  // Literals must not start the service at all.
  EXPECT_FALSE(framework::IoService::Instance().Running());
}

TEST_F(ToolsNetworkTest, NameIsResolvedLaterAndDeliveredOnTheMainThread) {
  Reply reply;
  Tools::GetIpAddress("localhost", [&](std::optional<address> value) {
    reply = {true, value, std::this_thread::get_id()};
  });
  // This holds even if the lookup has already finished, because only a drain runs the callback.
  EXPECT_FALSE(reply.called);
  DrainUntil(reply);
  ASSERT_TRUE(reply.called);
  ASSERT_TRUE(reply.value.has_value());
  EXPECT_TRUE(reply.value->is_loopback()) << reply.value->to_string();
  EXPECT_EQ(reply.thread, std::this_thread::get_id());
}

TEST_F(ToolsNetworkTest, FailedLookupWarnsAndCallsBackWithNone) {
  test_support::LogCapture log;
  Reply reply;
  // The empty label between the two dots makes the name invalid, so the lookup fails whatever the
  // network offers.
  Tools::GetIpAddress("no..such..host", [&](std::optional<address> value) { reply = {true, value, {}}; });
  DrainUntil(reply);
  ASSERT_TRUE(reply.called);
  EXPECT_EQ(reply.value, std::nullopt);
  EXPECT_TRUE(log.Contains(framework::LogLevel::Warning, "no..such..host"));
}

TEST_F(ToolsNetworkTest, ShutdownDropsPendingLookups) {
  bool called = false;
  Tools::GetIpAddress("localhost", [&](std::optional<address>) { called = true; });
  framework::IoService::Instance().Shutdown();
  // Discards an answer that was posted before the shutdown took effect.
  framework::MainThreadQueue::Instance().Clear();
  EXPECT_FALSE(called);
  EXPECT_FALSE(framework::IoService::Instance().Running());
}

}  // namespace
}  // namespace brem_test
