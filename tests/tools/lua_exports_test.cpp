/*
 * Runs Lua snippets against the exported tools to check argument conversion, results and error
 * texts as a script sees them. Each fixture test gets its own script host with the exports
 * registered. Address lookups take two routes: a literal address calls back before the call
 * returns, while a host name is resolved on a worker and its answer waits in the main-thread queue
 * until the test drains it. The last test destroys the host before draining, to show that a late
 * answer is dropped.
 */
#include "tools/lua_exports.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/framework/main_thread_queue.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/script_host.hpp"

namespace brem_test {
namespace {

class ToolsExportsTest : public testing::Test {
 protected:
  template <class T>
  T Eval(std::string_view code) {
    return host_.Eval<T>(code);
  }
  test_support::ScriptHost host_{Brem::RegisterToolsExports};
};

TEST_F(ToolsExportsTest, HashesAndFiles) {
  EXPECT_EQ(Eval<int>("return #Brem.Tools.MD5_16bit('abc')"), 16);
  // A file that cannot be read gives a string that is not a 32-character digest, rather than a Lua
  // error.
  EXPECT_NE(Eval<std::string>("return Brem.Tools.MD5_File('/nonexistent/file')").size(), 32u);
  EXPECT_FALSE(Eval<bool>("return Brem.Tools.HasWriteAccessToFolder('/nonexistent/folder')"));
  // This is a well-known MD5 test vector, expected here in upper-case hex.
  EXPECT_EQ(Eval<std::string>("return Brem.Tools.MD5_Stream('message digest')"),
            "F96B697D7CB7938D525A2F31AAF161D0");
}

TEST_F(ToolsExportsTest, HostEntriesGiveTheirFirstIpv4Address) {
  // The IPv6 entry is passed over but stays in the list, so the count is still 3 when the first
  // IPv4 address comes back.
  EXPECT_EQ(Eval<std::string>(R"lua(
    local entry = Brem.IPHostEntry()
    entry.HostName = "game.example"
    entry.AddressList = {"::1", "127.0.0.2", "10.0.0.1"}
    return Brem.Tools.GetIpAddressFromIpHostEntry(entry) .. " " .. entry.AddressList.Count)lua"),
            "127.0.0.2 3");
  // With no IPv4 address in the list the result is nil, not an IPv6 fallback.
  EXPECT_TRUE(Eval<bool>(R"lua(
    local entry = Brem.IPHostEntry()
    entry.AddressList = {"::1"}
    return Brem.Tools.GetIpAddressFromIpHostEntry(entry) == nil)lua"));
  // Addresses are checked when the Lua table is assigned, before any lookup uses them.
  EXPECT_THAT(host_.ErrorOf("Brem.IPHostEntry().AddressList = {'not an address'}"),
              testing::HasSubstr("is not an IP address"));
}

TEST_F(ToolsExportsTest, FindTypeGivesTheClassTable) {
  // Compares identity: the lookup must give the very table scripts already use, not a new one for
  // the same class.
  EXPECT_TRUE(Eval<bool>("return Brem.Tools.FindType('Brem.Tools') == Brem.Tools"));
  EXPECT_TRUE(Eval<bool>("return Brem.Tools.FindType('No.Such.Type') == nil"));
}

TEST_F(ToolsExportsTest, CreateArrayInstanceGivesDefaultsByType) {
  // Indexes start at 0, unlike Lua's own tables, and slots of a class type start as nil.
  EXPECT_TRUE(Eval<bool>(R"lua(
    local tools = Brem.Tools.CreateArrayInstance(Brem.Tools, 3)
    local empty = Brem.Tools.CreateArrayInstance(Brem.Tools, 0)
    return tools.Count == 3 and tools[0] == nil and tools[2] == nil and empty.Length == 0)lua"));
  EXPECT_THROW(Eval<bool>("return Brem.Tools.CreateArrayInstance(Brem.Tools, -1)"), std::exception);
  EXPECT_THROW(Eval<bool>("return Brem.Tools.CreateArrayInstance(nil, 1)"), std::exception);
}

TEST_F(ToolsExportsTest, CreateArrayInstanceRefusesCountsAboveTheLimit) {
  // The limit itself is allowed and one more is refused. The largest 32-bit count must fail with
  // the same message, and not by trying to allocate.
  EXPECT_TRUE(Eval<bool>("return Brem.Tools.CreateArrayInstance(Engine.Vector3, 1000000).Count == 1000000"));
  for (const char* count : {"1000001", "2147483647"}) {
    EXPECT_THAT(host_.ErrorOf("Brem.Tools.CreateArrayInstance(Engine.Vector3, " + std::string(count) + ")"),
                testing::HasSubstr("CreateArrayInstance: " + std::string(count) +
                                   " items are more than the limit of 1000000"));
  }
}

TEST_F(ToolsExportsTest, ALiteralAddressCallsBackAtOnce) {
  // got is read straight after the call with no drain in between, so the callback must already
  // have run.
  EXPECT_EQ(Eval<std::string>(R"lua(
    local got
    Brem.Tools.GetIpAddress("127.0.0.1", function(address) got = address end)
    return got)lua"),
            "127.0.0.1");
}

TEST_F(ToolsExportsTest, ANameLookupCallsBackOnTheMainThreadQueue) {
  // done and got are globals because each Eval runs a separate chunk, where locals of this one
  // would not be visible.
  Eval<bool>(R"lua(
    done = false
    Brem.Tools.GetIpAddress("localhost", function(address) done = true; got = address end)
    return true)lua");
  // Waits at most about 5 s (500 rounds of 10 ms) and stops as soon as the callback has run.
  for (int i = 0; i < 500 && !Eval<bool>("return done"); ++i) {
    framework::MainThreadQueue::Instance().Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Either loopback address will do, since the answer depends on how the machine resolves the
  // name.
  EXPECT_TRUE(Eval<bool>("return done and (got == '127.0.0.1' or got == '::1')"));
}

TEST(ToolsExportsLifetimeTest, AnAnswerAfterTheEnvironmentIsGoneIsDropped) {
  // Optional, so that the host can be destroyed while the lookup is still under way.
  std::optional<test_support::ScriptHost> host;
  host.emplace(Brem::RegisterToolsExports);
  host->Run(
      R"lua(Brem.Tools.GetIpAddress("localhost", function(address) print("answered " .. tostring(address)) end))lua");
  // Must come before the first Drain: until then the answer cannot reach the script, so the host
  // is certain to be gone when it is delivered.
  host.reset();
  test_support::LogCapture log;
  // The answer comes from the I/O worker through the main-thread queue.
  std::size_t ran = 0;
  for (int i = 0; i < 1000 && ran == 0; ++i) {
    ran += framework::MainThreadQueue::Instance().Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Without this check the test would also pass if no answer came at all. It expects exactly one
  // task, so nothing else may be left in the queue.
  EXPECT_EQ(ran, 1u) << "the answer arrived";
  EXPECT_FALSE(log.Contains(framework::LogLevel::Info, "answered"));
  EXPECT_EQ(log.Count(framework::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace brem_test
