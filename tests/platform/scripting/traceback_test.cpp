/*
 * Runs short Lua scripts through the binding fixture and compares the traceback that a native
 * function sees with the text expected for the calling script. The native side is reached as
 * Brem.Calls, and each script hands the traceback back as its result. The cases cover plain calls,
 * tail calls, native code calling back into Lua, coroutines, deep recursion and a second thread.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/scripting/test_types.hpp"

namespace scripting_test {
namespace {

// Parentheses around a returned call keep the caller's frame, because Lua does not treat such a
// call as a tail call. The third case leaves them out in calls(), so that frame is replaced and
// shows up only as (...tail calls...).
TEST_F(BindingTest, TheCallingScriptsTracebackNamesEachLuaFrame) {
  struct Case {
    const char* code;
    const char* traceback;
  };
  for (const Case& c : std::vector<Case>{
           {"return Brem.Calls.Traceback()", "stack traceback:\n\ttest:1: in main chunk"},
           {"local function inner() return (Brem.Calls.Traceback()) end\n"
            "function outer() return (inner()) end\n"
            "local r = outer()\n"
            "return r",
            "stack traceback:\n\ttest:1: in upvalue 'inner'\n\ttest:2: in global 'outer'\n\ttest:3: in main chunk"},
           {"local function tail() return Brem.Calls.Traceback() end\n"
            "local function calls() return tail() end\n"
            "local r = calls()\n"
            "return r",
            "stack traceback:\n\ttest:1: in function <test:1>\n\t(...tail calls...)\n\ttest:3: in main chunk"},
           // A script that native code calls: the frames above the native call show.
           {"local t\n"
            "Brem.Calls.Apply(function(x) t = Brem.Calls.Traceback() return x end, 1)\n"
            "return t",
            "stack traceback:\n\ttest:2: in function <test:2>\n\t[C]: in field 'Apply'\n\ttest:2: in main chunk"},
           // The outer call's script again once the nested call returned.
           {"return Brem.Calls.TracebackAfter(function() Brem.Calls.Traceback() end)",
            "stack traceback:\n\ttest:1: in main chunk"},
           {"local co = coroutine.create(function() coroutine.yield(Brem.Calls.Traceback()) end)\n"
            "return select(2, coroutine.resume(co))",
            "stack traceback:\n\ttest:1: in function <test:1>"},
       }) {
    EXPECT_EQ(Eval(c.code).As<std::string>(), c.traceback) << c.code;
  }
  // Deep recursion shows its innermost frames and cuts the rest.
  std::string deep = "stack traceback:";
  // deep(30) stacks 31 calls of deep, n from 30 down to 0, of which the innermost 20 are listed
  // before the "..." line.
  for (int i = 0; i < 20; ++i) {
    deep += "\n\ttest:1: in upvalue 'deep'";
  }
  EXPECT_EQ(Eval("local function deep(n) if n == 0 then return (Brem.Calls.Traceback()) end return (deep(n - 1)) end\n"
                 "return deep(30)")
                .As<std::string>(),
            deep + "\n\t...");
  // Eval has returned, so no script is running on this thread and there is nothing to trace.
  EXPECT_EQ(scripting::CurrentTraceback(), "");
}

TEST_F(BindingTest, OtherThreadsSeeNoCallingScript) {
  EXPECT_EQ(Eval("return Brem.Calls.TracebackOnAnotherThread()").As<std::string>(), "");
}

}  // namespace
}  // namespace scripting_test
