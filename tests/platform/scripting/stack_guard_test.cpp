// The debug check that the binding's entry points leave the Lua stack as they
// promise.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/scripting/lua_headers.hpp"
#include "platform/scripting/scripting.hpp"

namespace scripting_test {
namespace {

// Natives that push behind the binding's back, as a forgotten pop in one of
// its entry points would leave a value.
lua_State* leaky_state = nullptr;

void RegisterLeakyNatives() {
  static const bool registered = [] {
    scripting::StaticClass("Brem.Tests.Leaky")
        .Static("Leave", [] { lua_pushnil(leaky_state); })
        .Static("LeaveAndFail", [] {
          lua_pushnil(leaky_state);
          throw std::runtime_error("failed after a push");
        });
    return true;
  }();
  (void)registered;
}

class StackGuardTest : public ::testing::Test {
 protected:
  StackGuardTest() {
    RegisterLeakyNatives();
    env_ = std::make_unique<scripting::LuaEnvironment>();
    leaky_state = env_->State();
  }

  std::unique_ptr<scripting::LuaEnvironment> env_;
};

TEST_F(StackGuardTest, AForgottenPopStopsTheProgramNamingTheEntryPoint) {
#ifdef NDEBUG
  GTEST_SKIP() << "release builds leave the check out";
#else
  EXPECT_DEATH(env_->DoString("Brem.Tests.Leaky.Leave()", "test"),
               "stack imbalance on leaving the static method 'Brem.Tests.Leaky.Leave': expected 0 values on "
               "the Lua stack, found 1");
#endif
}

// A Lua error leaves the entry point before its check: what the failed call
// pushed is Lua's to clean up, not an imbalance.
TEST_F(StackGuardTest, AnErrorReturnIsNotCounted) {
  scripting::LuaResults results = env_->DoString("return pcall(Brem.Tests.Leaky.LeaveAndFail)", "test");
  EXPECT_FALSE(results[0].ToBoolean());
  EXPECT_EQ(results[1].As<std::string>(), "failed after a push");
}

}  // namespace
}  // namespace scripting_test
