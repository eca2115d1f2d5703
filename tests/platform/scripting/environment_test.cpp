/*
 * Runs small Lua chunks in a LuaEnvironment and checks what comes back to C++: results, error
 * texts, log records and memory use. The fixture tests share an environment through env_, while
 * tests that need special options, process variables or modules build their own after setting
 * those up. Covered are globals and calls, the limits on binary chunks, module lookup through
 * built-in modules and host loaders, the permission switches, and recovery after a script runs out
 * of memory.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/scripting/lua_headers.hpp"
#include "tests/platform/scripting/test_types.hpp"
#include "tests/support/error_message.hpp"
#include "tests/support/process_settings.hpp"
#include "tests/support/temp_folder.hpp"

namespace scripting_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Returns the optional that loaders hand back, so a lambda can return it as it is and a
// conditional can pair it with std::nullopt.
std::optional<std::vector<std::uint8_t>> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST_F(BindingTest, GlobalsByNameAndByDottedPath) {
  env_->DoString("UIClass = {Login = {title = 'login'}}; count = 3", "globals");
  EXPECT_EQ(env_->GetGlobal("count").As<int>(), 3);
  EXPECT_EQ(env_->GetPath("UIClass.Login.title").As<std::string>(), "login");
  EXPECT_TRUE(env_->GetPath("UIClass.Login").IsTable());
  // A missing step in the middle of a path gives nil where the same Lua expression would raise an
  // error. The next line shows the same for a step into a number.
  EXPECT_TRUE(env_->GetPath("UIClass.Missing.title").IsNil());
  EXPECT_TRUE(env_->GetPath("count.x").IsNil());
  EXPECT_TRUE(env_->GetGlobal("nothing").IsNil());
  env_->SetGlobal("greeting", std::string("hi"));
  env_->SetGlobal("answer", 42);
  // The text ends in 42 and not 42.0, so the int arrived in Lua as an integer.
  EXPECT_EQ(Eval("return greeting .. answer").As<std::string>(), "hi42");
}

TEST_F(BindingTest, ChunksReturnNoneOneOrManyResults) {
  // A chunk without a return statement gives no results at all, so None is true and List is empty.
  // That differs from returning nil, which counts as one result.
  EXPECT_TRUE(env_->DoString("local x = 1", "none").None());
  EXPECT_FALSE(env_->DoString("local x = 1", "none").List().has_value());
  auto one = env_->DoString("return 7", "one");
  ASSERT_EQ(one.Size(), 1u);
  EXPECT_EQ(one.As<int>(), 7);
  auto many = env_->DoString("return 1, 2", "many");
  ASSERT_TRUE(many.List().has_value());
  EXPECT_EQ(many.List()->size(), 2u);
  // Result indexes start at 0, so As<int>(1) reads the second value.
  EXPECT_EQ(many.As<int>(1), 2);
  // A nil result is still a result.
  EXPECT_EQ(env_->DoString("return nil", "nil").Size(), 1u);
}

TEST_F(BindingTest, ChunkErrorsCarryMessageAndTraceback) {
  std::string error = ErrorOf("local function f() error('broken') end\nf()");
  EXPECT_THAT(error, StartsWith("test:1: broken"));
  EXPECT_THAT(error, HasSubstr("stack traceback:"));
  EXPECT_THAT(error, HasSubstr("in local 'f'"));
  EXPECT_THAT(ErrorOf("return +"), HasSubstr("test:1: unexpected symbol"));
  // A table error value has no text of its own, so the message has to describe its type instead.
  EXPECT_THAT(ErrorOf("error({})"), HasSubstr("(error object is a table value)"));
}

TEST_F(BindingTest, ByteChunksRunAsText) {
  std::string code = "return 'from bytes'";
  std::vector<std::uint8_t> bytes(code.begin(), code.end());
  EXPECT_EQ(env_->DoBytes(bytes, "bytes").As<std::string>(), "from bytes");
}

TEST_F(BindingTest, BinaryChunksLoadOnlyWhereAllowed) {
  // The dump is held in a std::string and then a byte vector, both of which keep NUL bytes that a
  // C string would cut off.
  std::string dumped = Eval("return string.dump(function() return 5 end)").As<std::string>();
  std::vector<std::uint8_t> bytes(dumped.begin(), dumped.end());
  EXPECT_THROW(env_->DoBytes(bytes, "binary"), scripting::LuaError);
  // Asking for mode 'b' inside a script does not widen what the environment permits. The assert
  // turns the nil and message returned by load into an error.
  EXPECT_THAT(ErrorOf("return assert(load(string.dump(function() end), 'b', 'b'))"),
              HasSubstr("binary chunk"));

  scripting::EnvironmentOptions options;
  options.allow_binary_chunks = true;
  scripting::LuaEnvironment trusted(options);
  EXPECT_EQ(trusted.DoBytes(bytes, "binary").As<int>(), 5);
  // Text chunks stay text even when binary ones are allowed.
  EXPECT_THROW(trusted.DoString(dumped, "binary"), scripting::LuaError);
}

// The mode a load asks for, intersected with what the environment allows.
struct LoadModeCase {
  bool allow_binary;
  const char* load;  // an expression with `text` (a text chunk), `binary` (a
                     // precompiled one), `textfile` and `binaryfile` (their files)
  const char* outcome;
};

class LoadModeTest : public ::testing::TestWithParam<LoadModeCase> {};

// Each case gets its own environment. The chunk is dumped there before the load under test, since
// string.dump works even where loading its output is refused.
TEST_P(LoadModeTest, ModesAreIntersectedWithTheEnvironment) {
  RegisterTestTypes();
  scripting::EnvironmentOptions options;
  options.allow_binary_chunks = GetParam().allow_binary;
  scripting::LuaEnvironment env(std::move(options));
  const test_support::TempFolder folder;
  const std::string dumped =
      env.DoString("return string.dump(function() return 5 end)", "dump").As<std::string>();
  // The first line begins with '#', which loadfile skips as stock Lua does. The file still returns
  // 5, so the replacement must keep that rule.
  const std::filesystem::path text_file = folder.Write("text.lua", "#!/usr/bin/lua\nreturn 5");
  const std::filesystem::path binary_file = folder.Write("binary.luac", dumped);
  env.SetGlobal("binary", std::vector<std::uint8_t>(dumped.begin(), dumped.end()));
  env.SetGlobal("textfile", text_file.string());
  env.SetGlobal("binaryfile", binary_file.string());
  // Puts the load expression into a chunk that yields a string either way: a loaded function is
  // run and gives "5", and a refusal gives its message. For pcall(dofile, binaryfile), f is false
  // and e holds the error, so the same two lines serve it too.
  const std::string code = std::string("text = 'return 5'\nlocal f, e = ") + GetParam().load +
                           "\nif type(f) == 'function' then return tostring(f()) end\nreturn e";
  EXPECT_EQ(env.DoString(code, "load").As<std::string>(), GetParam().outcome) << GetParam().load;
}

// The two texts tell the causes apart: this one is a mismatch with the mode the script asked for,
// the next one is the environment's own ban.
constexpr const char* kTextRefused = "attempt to load a text chunk (mode is 'b')";
constexpr const char* kBinaryRefused = "attempt to load a binary chunk (binary chunks are not allowed)";

// The coroutine cases feed load through a reader function: the first call yields the chunk, and
// the second ends the coroutine without a value, which load takes as the end of input. Refusals
// must be the same for strings, readers and files. Binary text loaded with mode 't' still fails
// where binary chunks are allowed, because both sides must agree.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadModeTest,
    ::testing::Values(
        LoadModeCase{false, "load(text, 'c', 'b')", kTextRefused},
        LoadModeCase{false, "load(text, 'c', 't')", "5"}, LoadModeCase{false, "load(text)", "5"},
        LoadModeCase{false, "load(binary)", kBinaryRefused},
        LoadModeCase{false, "load(binary, 'c', 'b')", kBinaryRefused},
        LoadModeCase{false, "load(coroutine.wrap(function() coroutine.yield(text) end), 'c', 'b')",
                     kTextRefused},
        LoadModeCase{false, "load(coroutine.wrap(function() coroutine.yield(binary) end))", kBinaryRefused},
        LoadModeCase{false, "loadfile(textfile, 'b')", kTextRefused},
        LoadModeCase{false, "loadfile(textfile)", "5"},
        LoadModeCase{false, "loadfile(binaryfile)", kBinaryRefused},
        LoadModeCase{false, "pcall(dofile, binaryfile)", kBinaryRefused},
        LoadModeCase{true, "load(binary, 'c', 'b')", "5"},
        LoadModeCase{true, "load(binary, 'c', 't')", "attempt to load a binary chunk (mode is 't')"},
        LoadModeCase{true, "load(text, 'c', 'b')", kTextRefused},
        LoadModeCase{true, "loadfile(binaryfile, 'b')", "5"},
        LoadModeCase{true, "loadfile(textfile, 'b')", kTextRefused}));

// The first co() stops inside the file at 'paused'. The second passes 21 in as the result of the
// yield, and the file returns 21 * 2 = 42. A dofile that ran the file through a plain lua_call
// would fail here with an attempt to yield across a C-call boundary.
TEST(LuaEnvironment, DofileYieldsAsStockLua) {
  RegisterTestTypes();
  const test_support::TempFolder folder;
  const std::filesystem::path file =
      folder.Write("steps.lua", "local got = coroutine.yield('paused')\nreturn got * 2");
  scripting::LuaEnvironment env;
  env.SetGlobal("file", file.string());
  auto results = env.DoString(R"(
    local co = coroutine.wrap(function() return dofile(file) end)
    return co(), co(21)
  )",
                              "dofile");
  EXPECT_EQ(results.As<std::string>(0), "paused");
  EXPECT_EQ(results.As<int>(1), 42);
}

// Stock load tells a missing fourth argument from a nil one, and a nil one would leave the chunk
// without globals. A wrapper must therefore pass the argument on when it is given and leave it out
// otherwise, as the second line checks through the global y.
TEST_F(BindingTest, LoadKeepsItsEnvironmentArgument) {
  EXPECT_EQ(Eval("return load('return x', 'c', 't', {x = 4})()").As<int>(), 4);
  EXPECT_EQ(Eval("y = 6; return load('return y')()").As<int>(), 6);
}

TEST_F(BindingTest, CallingGlobalsSkipsAbsentOnes) {
  env_->DoString("function add(a, b) return a + b end; notfunction = 3", "def");
  EXPECT_EQ(env_->Call("add", 2, 3).As<int>(), 5);
  // An absent name, a global that is no function and a function without results all give None, so
  // a caller cannot tell them apart by the result.
  EXPECT_TRUE(env_->Call("absent", 1).None());
  EXPECT_TRUE(env_->Call("notfunction").None());
  EXPECT_TRUE(env_->DoString("function nothing() end", "def").None());
  EXPECT_TRUE(env_->Call("nothing").None());
}

// The value is pasted after "return" as source text, so an empty string makes a function that
// returns nothing, which reads as false.
struct TruthCase {
  const char* value;
  bool truthy;
};

class TruthTest : public BindingTest, public ::testing::WithParamInterface<TruthCase> {};

// Follows Lua and not C++: 0, the empty string and an empty table count as true, and just nil,
// false and no result count as false.
TEST_P(TruthTest, ReadAsBooleanIsLuaTruthiness) {
  env_->DoString(std::string("function ClientLoad() return ") + GetParam().value + " end", "load");
  EXPECT_EQ(env_->Call("ClientLoad").ToBoolean(), GetParam().truthy);
}

INSTANTIATE_TEST_SUITE_P(Cases, TruthTest,
                         ::testing::Values(TruthCase{"true", true}, TruthCase{"false", false},
                                           TruthCase{"nil", false}, TruthCase{"", false},
                                           TruthCase{"0", true}, TruthCase{"''", true},
                                           TruthCase{"{}", true}));

TEST_F(BindingTest, LoadersReceiveTheModuleNameUnchanged) {
  std::vector<std::string> asked;
  env_->AddLoader([&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    asked.push_back(name);
    if (name == "game_lua/brem_lua/main") {
      // The chunk receives the module name as its first argument, so "..." shows what require
      // passed on.
      return Bytes("return {name = ...}");
    }
    return std::nullopt;
  });
  env_->AddLoader([&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    asked.push_back("second " + name);
    // Reached when the first loader has declined with std::nullopt. Loaders are asked in the order
    // they were added, and the first one with bytes wins.
    return name == "a.b" ? Bytes("return 'dotted'") : std::nullopt;
  });
  EXPECT_EQ(Eval("return require('game_lua/brem_lua/main').name").As<std::string>(),
            "game_lua/brem_lua/main");
  EXPECT_EQ(Eval("return require('a.b')").As<std::string>(), "dotted");
  // Loaded once, then served from package.loaded.
  EXPECT_EQ(Eval("return require('a.b')").As<std::string>(), "dotted");
  // The main module stops at the first loader and 'a.b' goes through both, once, although it is
  // required twice. This check must stay before the require of 'missing', which would add more
  // names to the list.
  EXPECT_THAT(asked, ElementsAre("game_lua/brem_lua/main", "a.b", "second a.b"));
  EXPECT_THAT(ErrorOf("require('missing')"), HasSubstr("no loader of the host provides 'missing'"));
}

// A C++ exception from a loader has to become a Lua error that pcall can catch. The text is
// compared in full, so no position or prefix may be added to it.
TEST_F(BindingTest, LoaderFailuresReachTheRequiringScript) {
  env_->AddLoader([](const std::string&) -> std::optional<std::vector<std::uint8_t>> {
    throw std::runtime_error("envelope key is wrong");
  });
  auto results = env_->DoString("return pcall(require, 'enveloped')", "require");
  EXPECT_FALSE(results.As<bool>(0));
  EXPECT_EQ(results.As<std::string>(1), "envelope key is wrong");
}

TEST_F(BindingTest, LoadedModulesReportSyntaxErrorsWithTheirName) {
  env_->AddLoader([](const std::string&) { return Bytes("return +"); });
  EXPECT_THAT(ErrorOf("require('broken/module')"), HasSubstr("error loading module 'broken/module'"));
  // The failed load is not kept, so a second require asks the loader again and fails the same way.
  // The position uses the module name as the chunk name.
  EXPECT_THAT(ErrorOf("require('broken/module')"), HasSubstr("broken/module:1:"));
}

TEST(LuaEnvironment, FilesOnTheLuaPathsCannotReplaceModules) {
  RegisterTestTypes();
  const test_support::TempFolder folder;
  folder.Write("shadow.lua", "return 'from a file'");
  folder.Write("socket.lua", "return 'fake socket'");
  test_support::ScopedProcessSettings environment;
  // The variables must be set before the environment is created, because stock Lua reads them when
  // it opens the package library. The name with the version suffix takes precedence over the plain
  // one, so both are set.
  environment.SetEnvironment("LUA_PATH", folder.Path().string() + "/?.lua");
  environment.SetEnvironment("LUA_PATH_5_4", folder.Path().string() + "/?.lua");
  environment.SetEnvironment("LUA_CPATH", folder.Path().string() + "/?.so");
  scripting::LuaEnvironment env;

  EXPECT_TRUE(
      env.DoString("return package.loadlib == nil and package.path == '' and package.cpath == ''", "paths")
          .As<bool>());
  // Stock Lua has four searchers. Without those for Lua files and C libraries two remain, so
  // clearing the paths is not the sole barrier.
  EXPECT_EQ(env.DoString("return #package.searchers", "paths").As<int>(), 2);
  auto results = env.DoString("return pcall(require, 'shadow')", "paths");
  EXPECT_FALSE(results.As<bool>(0));
  // The socket.lua in the folder returns a string, so the type "table" proves that the built-in
  // module answered.
  EXPECT_EQ(env.DoString("return type(require('socket'))", "paths").As<std::string>(), "table");
}

TEST_F(BindingTest, ModuleNamesWithANulByteAreRefused) {
  std::vector<std::string> asked;
  env_->AddLoader([&](const std::string& name) {
    asked.push_back(name);
    return Bytes("return 'module " + name + "'");
  });
  EXPECT_EQ(Eval("return require('game/main')").As<std::string>(), "module game/main");
  // The doubled backslash leaves \0 for Lua to read as a NUL byte. Code that takes the name as a C
  // string would see 'game/main', which is already loaded, and would return that module.
  EXPECT_THAT(ErrorOf("require('game/main\\0.evil')"), HasSubstr("module name contains a NUL byte"));
  // Calls the searcher directly, past require, so the searcher needs a check of its own. The
  // loader's list below shows that neither bad name reached it.
  EXPECT_THAT(ErrorOf("package.searchers[2]('game/other\\0.evil')"),
              HasSubstr("module name contains a NUL byte"));
  EXPECT_THAT(asked, ElementsAre("game/main"));
}

TEST_F(BindingTest, BuiltInModulesComeBeforeCustomLoaders) {
  // This loader claims every name. Were it asked first, both requires below would return the
  // string 'loader'.
  env_->AddLoader([](const std::string&) { return Bytes("return 'loader'"); });
  auto results = env_->DoString(R"(
    local core = require("socket.core")
    local socket = require("socket")
    return type(core.tcp), socket == core, socket._VERSION, type(socket.bind)
  )",
                                "socket");
  EXPECT_EQ(results.As<std::string>(0), "function");
  EXPECT_TRUE(results.As<bool>(1));
  EXPECT_THAT(results.As<std::string>(2), StartsWith("LuaSocket"));
  EXPECT_EQ(results.As<std::string>(3), "function");
}

// Works as a Lua module opener: it leaves one value on the stack, and require returns that value
// as the module, here a number and not a table.
int OpenAnswer(lua_State* L) {
  lua_pushinteger(L, 42);
  return 1;
}

TEST(LuaEnvironment, RegisteredBuiltInModulesJoinNewEnvironments) {
  RegisterTestTypes();
  // Registration takes no environment, so it has to happen before the one that should offer the
  // module is created.
  scripting::RegisterBuiltinModule("brem.answer", OpenAnswer);
  scripting::LuaEnvironment env;
  EXPECT_EQ(env.DoString("return require('brem.answer')", "builtin").As<int>(), 42);
}

TEST(LuaEnvironment, PrintAndWarningsGoToTheLogHook) {
  RegisterTestTypes();
  std::vector<std::pair<scripting::LogLevel, std::string>> records;
  scripting::LuaEnvironment env({.log = [&](scripting::LogLevel level, std::string_view message) {
    // The message arrives as a view, so it is copied into a string before being kept past the
    // call.
    records.emplace_back(level, std::string(message));
  }});
  env.DoString("print('a', 1, nil, true); warn('careful', ' now')", "log");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].first, scripting::LogLevel::Info);
  // The arguments of print become one record with tabs between them and no line end. The pieces of
  // warn are joined without a separator.
  EXPECT_EQ(records[0].second, "a\t1\tnil\ttrue");
  EXPECT_EQ(records[1].first, scripting::LogLevel::Warning);
  EXPECT_EQ(records[1].second, "careful now");
}

// The names in visible are separated by spaces and follow the order of the list in the test
// script.
struct PermissionCase {
  bool allow_commands;
  bool allow_debug;
  const char* visible;  // what scripts see of the guarded functions
};

class PermissionTest : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionTest, CommandsAndTheDebugLibraryNeedTheirSwitch) {
  RegisterTestTypes();
  scripting::EnvironmentOptions options;
  options.allow_commands = GetParam().allow_commands;
  options.allow_debug = GetParam().allow_debug;
  scripting::LuaEnvironment env(std::move(options));
  // Splits each name at the dot, looks the member up in its library table and collects those that
  // exist. The assert makes sure require("debug") gives the same table as the global, so that a
  // script cannot get a fuller library through require.
  EXPECT_EQ(env.DoString(R"lua(
    local seen = {}
    for _, name in ipairs({"os.execute", "io.popen", "package.loadlib", "debug.traceback", "debug.getinfo",
                           "debug.sethook", "debug.setmetatable", "debug.getregistry"}) do
      local library, member = name:match("(%w+)%.(%w+)")
      if _G[library][member] ~= nil then seen[#seen + 1] = name end
    end
    assert(require("debug") == debug)
    return table.concat(seen, " ")
  )lua",
                         "permissions")
                .As<std::string>(),
            GetParam().visible);
}

// The switches are independent: package.loadlib belongs to the commands switch, and traceback and
// getinfo are there with both switches off.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionTest,
    ::testing::Values(PermissionCase{false, false, "debug.traceback debug.getinfo"},
                      PermissionCase{true, false,
                                     "os.execute io.popen package.loadlib debug.traceback debug.getinfo"},
                      PermissionCase{false, true,
                                     "debug.traceback debug.getinfo debug.sethook debug.setmetatable "
                                     "debug.getregistry"}));

// Each round keeps a new string of more than 1000 bytes, so the 32 MiB limit (33554432 bytes) is
// reached in under 33600 rounds. The error must still carry a traceback, which itself needs memory
// to build.
TEST(LuaEnvironment, ARunawayScriptRunsOutOfMemoryWithATracebackAndTheEnvironmentGoesOn) {
  RegisterTestTypes();
  scripting::EnvironmentOptions options;
  options.memory_limit = std::size_t{32} << 20;
  scripting::LuaEnvironment env(std::move(options));
  const std::string error = test_support::MessageOf<scripting::LuaError>([&] {
    env.DoString(R"(
      hoard = {}
      local function grow() while true do hoard[#hoard + 1] = string.rep("x", 1000) .. #hoard end end
      grow()
    )",
                 "runaway");
  });
  EXPECT_THAT(error, HasSubstr("not enough memory"));
  EXPECT_THAT(error, HasSubstr("stack traceback"));
  EXPECT_THAT(error, HasSubstr("in local 'grow'"));
  EXPECT_LE(env.MemoryInUse(), std::size_t{32} << 20);
  // hoard is a global and so outlives the failed chunk. Dropping it and collecting frees the
  // memory, after which the same environment runs normally.
  EXPECT_EQ(env.DoString("hoard = nil; collectgarbage(); return 1 + 1", "after").As<int>(), 2);
  // A single allocation beyond the limit fails as Lua's own memory error.
  EXPECT_THAT(test_support::MessageOf<scripting::LuaError>(
                  [&] { env.DoString("local s = string.rep('x', 64 * 1024 * 1024)", "huge"); }),
              HasSubstr("not enough memory"));
}

TEST(LuaEnvironment, EveryRunawayScriptGetsItsTracebackAfterTheCleanUp) {
  RegisterTestTypes();
  scripting::EnvironmentOptions options;
  options.memory_limit = std::size_t{32} << 20;
  scripting::LuaEnvironment env(std::move(options));
  // The array part of a table doubles: its last growth jumps from below the
  // stop line to past the limit in one allocation.
  for (int run = 0; run < 3; ++run) {
    const std::string error = test_support::MessageOf<scripting::LuaError>([&] {
      // With 16-byte slots, growing from 2^20 to 2^21 entries asks for 32 MiB in one block, which
      // is the whole limit. The table is local, so it is garbage once the chunk has failed.
      env.DoString("local t = {} local function fill() for i = 1, 1e9 do t[i] = i end end fill()",
                   "doubling");
    });
    EXPECT_THAT(error, HasSubstr("not enough memory")) << "run " << run;
    EXPECT_THAT(error, HasSubstr("in local 'fill'")) << "run " << run;
    // Needed between the runs: the next script must find the memory free again and get its own
    // traceback. The check after the loop shows that none of the big tables remains.
    env.Cleanup();
  }
  EXPECT_LT(env.MemoryInUse(), std::size_t{4} << 20);
}

// Warnings are on from the start, since 'one' arrives before '@on'. While they are off, a message
// made of several pieces is dropped as a whole, and the control messages themselves do not reach
// the hook.
TEST(LuaEnvironment, WarningControlMessagesSwitchThemOffAndOn) {
  RegisterTestTypes();
  std::vector<std::string> warnings;
  scripting::LuaEnvironment env(
      {.log = [&](scripting::LogLevel, std::string_view message) { warnings.emplace_back(message); }});
  env.DoString("warn('one'); warn('@off'); warn('two'); warn('th', 'ree'); warn('@on'); warn('four')",
               "warn");
  EXPECT_THAT(warnings, ElementsAre("one", "four"));
}

}  // namespace
}  // namespace scripting_test
