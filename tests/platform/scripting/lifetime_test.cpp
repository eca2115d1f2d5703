/*
 * Checks when native objects and Lua references are let go. A Lua collection only queues a
 * release, Cleanup() works the queue off and returns how many entries it released, and Dispose()
 * drops whatever the environment still holds. The tests compare Counter::live or a use_count
 * between those steps, so the order of the calls is what they pin down. Counter::live is shared by
 * the whole process, so counts are taken relative to a starting value.
 */
#include <gmock/gmock.h>

#include <thread>

#include "tests/platform/scripting/test_types.hpp"

namespace scripting_test {
namespace {

using ::testing::HasSubstr;

TEST_F(BindingTest, FinalizersQueueReleasesUntilTheCleanUp) {
  int before = Counter::live;
  env_->DoString("for i = 1, 10 do Brem.Counter(i) end; collectgarbage()", "garbage");
  // Collected by Lua, but the native objects wait for a safe point.
  EXPECT_EQ(Counter::live, before + 10);
  EXPECT_EQ(env_->Cleanup(), 10u);
  EXPECT_EQ(Counter::live, before);
  EXPECT_EQ(env_->Cleanup(), 0u);
}

TEST_F(BindingTest, CleanUpIsNotACollection) {
  int before = Counter::live;
  env_->DoString("keep = Brem.Counter(1); Brem.Counter(2)", "garbage");
  env_->Cleanup();
  EXPECT_EQ(Counter::live, before + 2);  // the unreferenced one is not collected yet
  // FullCollect() collects and also releases: the count drops with no Cleanup() after it. Counter
  // 1 stays because the global keep still refers to it.
  env_->FullCollect();
  EXPECT_EQ(Counter::live, before + 1);
}

TEST_F(BindingTest, ReferencesDroppedOnOtherThreadsAreReleasedAtTheCleanUp) {
  auto table = std::make_unique<scripting::LuaValue>(Eval("return {}"));
  // The last reference dies on the worker, and join() guarantees that this has happened before
  // Cleanup() counts it.
  std::thread worker([&] { table.reset(); });
  worker.join();
  EXPECT_EQ(env_->Cleanup(), 1u);
}

TEST_F(BindingTest, DisposalLeavesNoNativeObjectReferenced) {
  int before = Counter::live;
  auto shared = std::make_shared<Counter>(1);
  env_->SetGlobal("shared", shared);
  env_->DoString("owned = Brem.Counter(2); list = Brem.Calls.Names()", "own");
  // One count is the local pointer, the other is the Lua global.
  EXPECT_EQ(shared.use_count(), 2);
  env_->Dispose();
  EXPECT_TRUE(env_->IsDisposed());
  EXPECT_EQ(shared.use_count(), 1);
  shared.reset();
  EXPECT_EQ(Counter::live, before);
}

TEST_F(BindingTest, ReferencesAreInertAfterDisposal) {
  auto table = Eval("return {x = 1}");
  auto function = Eval("return function() return 1 end");
  auto callback = function.As<engine::Callback<int()>>();
  scripting::LuaTable handle(table);
  auto copy = table;
  env_->Dispose();

  EXPECT_THROW(function.Call(), scripting::LuaError);
  EXPECT_THAT(
      [&] {
        try {
          callback();
        } catch (const scripting::LuaError& error) {
          return std::string(error.what());
        }
        return std::string();
      }(),
      HasSubstr("disposed"));
  EXPECT_THROW(handle.Get("x"), scripting::LuaError);
  EXPECT_THROW(table.As<scripting::LuaTable>(), scripting::LuaError);
  EXPECT_THROW(env_->DoString("return 1", "late"), scripting::LuaError);
  EXPECT_EQ(env_->Cleanup(), 0u);
  // Releasing them touches nothing.
  copy = scripting::LuaValue();
  table = scripting::LuaValue();
  callback = nullptr;
  // Primitive values stay usable.
  EXPECT_EQ(scripting::LuaValue(5).As<int>(), 5);
}

TEST_F(BindingTest, DisposalTwiceIsHarmless) {
  env_->Dispose();
  env_->Dispose();
  EXPECT_EQ(env_->State(), nullptr);
}

}  // namespace
}  // namespace scripting_test
