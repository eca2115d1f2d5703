#include "lua_host/lua_event_bridge.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/boot_fixture.hpp"
#include "platform/framework/reference_pool.hpp"

namespace brem_test {
namespace {

using test_support::BootFixture;

TEST(EventBridgeTest, PostedEventsArriveAtTheNextUpdateInOrder) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.Step();
  host.Eval<bool>(R"(
    got = {}
    function OnEvent(sender, e)
      got[#got + 1] = e.EventType .. ":" .. tostring(e.UserData) .. ":" .. tostring(sender)
    end
    Brem.LuaCallStatic.AddEvent(Brem.LuaSendEventArgs.EventId, OnEvent)
    Brem.LuaCallStatic.FireEvent(1, "me", "first")
    Brem.LuaCallStatic.FireEvent(2, nil, nil)
    return #got == 0)");
  EXPECT_EQ(host.Eval<std::string>("return table.concat(got, ' ')"), "");
  host.Step();
  EXPECT_EQ(host.Eval<std::string>("return table.concat(got, ' ')"), "1:first:me 2:nil:nil");
}

TEST(EventBridgeTest, RecordsComeBackClearedAndTheSameFunctionUnsubscribes) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.Eval<bool>(R"(
    count = 0
    function OnEvent(sender, e) count = count + 1; kept = e end
    Brem.LuaCallStatic.AddEvent(Brem.LuaSendEventArgs.EventId, OnEvent)
    Brem.LuaCallStatic.FireEvent(3, nil, {})
    return true)");
  host.Step();
  EXPECT_EQ(host.Eval<int>("return kept.EventType"), -1);
  EXPECT_TRUE(host.Eval<bool>("return kept.UserData == nil"));
  EXPECT_GE(framework::ReferencePool::UnusedCount<Brem::LuaSendEventArgs>(), 1u);

  host.Eval<bool>(R"(
    Brem.LuaCallStatic.RemoveEvent(Brem.LuaSendEventArgs.EventId, OnEvent)
    Brem.LuaCallStatic.FireEvent(4, nil, nil)
    return true)");
  host.Step();
  EXPECT_EQ(host.Eval<int>("return count"), 1);
}

TEST(EventBridgeTest, AHandlerErrorIsLoggedAndDeliveryGoesOn) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.Eval<bool>(R"(
    reached = false
    Brem.LuaCallStatic.AddEvent(Brem.LuaSendEventArgs.EventId, function() error("handler broke") end)
    Brem.LuaCallStatic.AddEvent(Brem.LuaSendEventArgs.EventId, function() reached = true end)
    Brem.LuaCallStatic.FireEvent(5, nil, nil)
    return true)");
  host.Step();
  EXPECT_TRUE(host.Eval<bool>("return reached"));
  EXPECT_TRUE(host.Log().Contains(framework::LogLevel::Error, "handler broke"));
}

}  // namespace
}  // namespace brem_test
