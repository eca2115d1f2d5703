/*
 * Checks how functions, errors and tables cross between Lua and native code. Lua functions become
 * native callbacks that keep their identity, and native callbacks can be called from Lua. Errors
 * are followed through both kinds of frame, from pcall down to a native caller and back. The
 * remaining tests cover threads, coroutines and the table handles that native code uses to call
 * methods on Lua objects.
 */
#include <gmock/gmock.h>

#include <thread>

#include "tests/platform/scripting/test_types.hpp"
#include "tests/support/error_message.hpp"

namespace scripting_test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The first Fire(1) adds 1 from add and 100 from the anonymous function, giving 101. After the
// unsubscribe only the anonymous one is left, so the second gives 201. Had the hub kept add twice,
// both the count and the total would be higher.
TEST_F(BindingTest, TheSameFunctionGivesEqualCallbacksSoUnsubscribeFindsIt) {
  auto results = env_->DoString(R"(
    local hub = Brem.EventHub()
    local total = 0
    local function add(x) total = total + x end
    hub:Subscribe(add)
    hub:Subscribe(add)              -- the hub keeps one: the two callbacks are equal
    hub:Subscribe(function(x) total = total + 100 * x end)
    local count = hub.Count
    hub:Fire(1)
    hub:Unsubscribe(add)
    hub:Fire(1)
    return count, hub.Count, total
  )",
                                "events");
  EXPECT_EQ(results.As<int>(0), 2);
  EXPECT_EQ(results.As<int>(1), 1);
  EXPECT_EQ(results.As<int>(2), 201);
}

// first and second come from separate conversions of one Lua function, so equality has to rest on
// the function and not on the callback object. other has the same empty body but is a different
// function, and must not compare equal.
TEST_F(BindingTest, CallbacksFromLuaHaveTheFunctionsIdentity) {
  using Handler = engine::Callback<void(int)>;
  env_->DoString("function handler(x) end", "def");
  auto first = env_->GetGlobal("handler").As<Handler>();
  auto second = env_->GetGlobal("handler").As<Handler>();
  auto other = Eval("return function(x) end").As<Handler>();
  EXPECT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_FALSE(first == other);
}

TEST_F(BindingTest, NativeCallbacksAreFunctionsInLua) {
  EXPECT_EQ(Eval("local add5 = Brem.Calls.Adder(5); return add5(2)").As<int>(), 7);
  // Handed back, a native callback is itself again; a Lua function stays the same function.
  EXPECT_EQ(Eval("return Brem.Calls.Apply(Brem.Calls.Adder(1), 1)").As<int>(), 2);
  EXPECT_EQ(Eval("return Brem.Calls.Apply(function(x) return x * 3 end, 2)").As<int>(), 6);
  // The function is stored in a native field and read back. Lua compares functions by identity, so
  // a new wrapper around done would make this false.
  EXPECT_TRUE(Eval(R"(
    local hub = Brem.EventHub()
    local function done() end
    hub.mOnDone = done
    return hub.mOnDone == done
  )")
                  .As<bool>());
}

// Done runs twice but called stays at 1, because assigning nil empties the callback and firing an
// empty one does nothing. Reading the emptied field gives nil again.
TEST_F(BindingTest, CallbackFieldsTakeAFunctionOrNil) {
  auto results = env_->DoString(R"(
    local hub = Brem.EventHub()
    local called = 0
    hub.mOnDone = function() called = called + 1 end
    hub:Done()
    hub.mOnDone = nil
    hub:Done()
    return called, hub.mOnDone == nil
  )",
                                "fields");
  EXPECT_EQ(results.As<int>(0), 1);
  EXPECT_TRUE(results.As<bool>(1));
  EXPECT_THAT(ErrorOf("Brem.EventHub().mOnDone = 3"), HasSubstr("function expected, got number"));
}

// The message is compared whole, so no script position may be put in front of the native text.
TEST_F(BindingTest, NativeExceptionsBecomeLuaErrorsWithTheirMessage) {
  auto results = env_->DoString("return pcall(Brem.Calls.Throw, 'disk full')", "pcall");
  EXPECT_FALSE(results.As<bool>(0));
  EXPECT_EQ(results.As<std::string>(1), "disk full");
}

TEST_F(BindingTest, LuaErrorsInCallbacksBecomeExceptionsWithTheTraceback) {
  env_->DoString(R"(
    local function inner() error("bad state") end
    function handler(x) inner() end
  )",
                 "scripts/handler");
  auto handler = env_->GetGlobal("handler").As<engine::Callback<void(int)>>();
  const std::string text = test_support::MessageOf<scripting::LuaError>([&] { handler(1); });
  EXPECT_THAT(text, StartsWith("scripts/handler:2: bad state"));
  EXPECT_THAT(text, HasSubstr("stack traceback:"));
  EXPECT_THAT(text, HasSubstr("in function 'handler'"));
}

// The error starts in a Lua callback, passes through the native Guarded call and ends in the outer
// pcall. The count must be exactly 1: a jump straight over the native frame would skip the
// destructor and leave it at 0.
TEST_F(BindingTest, ErrorsCrossNativeFramesWithTheirDestructorsRun) {
  // The counter is static, so it is reset to keep earlier uses out of the check.
  Guard::destroyed = 0;
  auto results = env_->DoString(R"(
    return pcall(Brem.Calls.Guarded, function() error("from the callback") end)
  )",
                                "nested");
  EXPECT_FALSE(results.As<bool>(0));
  EXPECT_THAT(results.As<std::string>(1), HasSubstr("from the callback"));
  EXPECT_EQ(Guard::destroyed, 1);
}

TEST_F(BindingTest, CallbacksRefuseOtherThreads) {
  auto handler = Eval("return function() end").As<engine::Callback<void()>>();
  std::string error;
  // The error is caught inside the thread, because an exception leaving a std::thread function
  // ends the process. error is read only after join, so the two threads never touch it at once.
  std::thread worker([&] {
    try {
      handler();
    } catch (const scripting::LuaError& e) {
      error = e.what();
    }
  });
  worker.join();
  EXPECT_THAT(error, HasSubstr("off the thread that owns the environment"));
}

// The first coroutine computes 1 + 10 = 11 in a callback, yields it from its own body, and after
// resuming builds a Counter from the same value. The second one yields inside a callback that
// native Apply is running. Lua cannot suspend through that native frame, so resume returns false
// and a message.
TEST_F(BindingTest, NativeCallsWorkInsideCoroutines) {
  auto results = env_->DoString(R"(
    local co = coroutine.create(function(base)
      local value = Brem.Calls.Apply(function(x) return x + base end, 1)
      coroutine.yield(value)
      return Brem.Counter(value).Value
    end)
    local _, first = coroutine.resume(co, 10)
    local _, second = coroutine.resume(co)
    local ok, message = coroutine.resume(coroutine.create(function()
      Brem.Calls.Apply(function(x) coroutine.yield(); return x end, 1)
    end))
    return first, second, ok, message
  )",
                                "coroutines");
  EXPECT_EQ(results.As<int>(0), 11);
  EXPECT_EQ(results.As<int>(1), 11);
  EXPECT_FALSE(results.As<bool>(2));
  EXPECT_THAT(results.As<std::string>(3), HasSubstr("yield"));
}

// The __index function counts lookups of keys starting with "On", which makes visible how often
// the handle really asks the table. Reading self.opened also goes through it at first, but the
// lower-case key is not counted.
TEST_F(BindingTest, TableHandlesLookUpMethodsOnceAndCallWithTheTableFirst) {
  env_->DoString(R"(
    lookups = 0
    local Form = {}
    function Form:OnOpen(x) self.opened = (self.opened or 0) + x; return self.opened end
    form = setmetatable({}, {__index = function(t, k)
      if k:sub(1, 2) == "On" then lookups = lookups + 1 end
      return Form[k]
    end})
  )",
                 "form");
  scripting::LuaTable form(env_->GetGlobal("form"));
  // opened starts as nil and counts as 0, so the calls give 2 and then 2 + 3 = 5, which shows that
  // form itself arrives as self.
  EXPECT_EQ(form.CallMethod("OnOpen", 2).As<int>(), 2);
  EXPECT_EQ(form.CallMethod("OnOpen", 3).As<int>(), 5);
  EXPECT_TRUE(form.CallMethod("OnClose").None());  // absent: skipped
  EXPECT_TRUE(form.CallMethod("OnClose").None());
  // Absence is remembered too: the two calls and this question about OnClose cost a single lookup
  // between them.
  EXPECT_FALSE(form.HasMethod("OnClose"));
  // OnOpen and OnClose went through __index once each.
  EXPECT_EQ(env_->GetGlobal("lookups").As<int>(), 2);
  EXPECT_EQ(form.Get<int>("opened"), 5);
  form.Set("Controller", std::string("native side"));
  EXPECT_EQ(Eval("return form.Controller").As<std::string>(), "native side");
}

TEST_F(BindingTest, TablesHandedToNativeCodeBecomeTableHandles) {
  EXPECT_EQ(Eval("return Brem.Calls.Pick({})").As<std::string>(), "table");
  // An empty value gives an empty handle that tests false, while a value of another type, here a
  // number, is refused on construction.
  scripting::LuaTable none(scripting::LuaValue{});
  EXPECT_FALSE(none);
  EXPECT_THROW(scripting::LuaTable(scripting::LuaValue(3)), scripting::LuaError);
}

}  // namespace
}  // namespace scripting_test
