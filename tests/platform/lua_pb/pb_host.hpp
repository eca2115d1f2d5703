/*
 * Builds the script host that the protobuf tests derive from. The constructor hands the schema
 * folder to Lua as a global and then runs the prelude, which defines the shared helpers and loads
 * a first descriptor set. Test bodies send Lua text through the fixture's methods to that same
 * host, so globals set by one call are there for the next.
 */
#pragma once

// A script host with the "pb" family and the test schema loaded, and Lua
// helpers the tests' scripts share.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/lua_pb/lua_pb.hpp"
#include "platform/scripting/lua_error.hpp"
#include "tests/support/script_host.hpp"

namespace lua_pb_test {

// same treats two NaNs as equal, since only NaN satisfies a ~= a, and it walks both tables, so a
// key found on one side alone is an error.
inline constexpr std::string_view kPrelude = R"lua(
pb = require "pb"
pbio = require "pb.io"
buffer = require "pb.buffer"
slice = require "pb.slice"
conv = require "pb.conv"
function load_set(name)
  local ok, offset, message = pb.load(assert(pbio.read(SCHEMA .. "/" .. name .. ".pb")))
  assert(ok, message)
end
-- Deep equality of plain values and tables, with the path of the first difference.
function same(a, b, path)
  path = path or "value"
  if type(a) ~= "table" or type(b) ~= "table" then
    if a ~= b and not (a ~= a and b ~= b) then
      error(path .. ": " .. tostring(a) .. " ~= " .. tostring(b), 2)
    end
    return
  end
  for k, v in pairs(a) do same(v, b[k], path .. "." .. tostring(k)) end
  for k, v in pairs(b) do
    if a[k] == nil then error(path .. "." .. tostring(k) .. ": missing, expected " .. tostring(v), 2) end
  end
end
function hex(s) return (pb.tohex(s)) end
function count(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end
load_set "kinds"
)lua";

class PbHost : public ::testing::Test {
 protected:
  PbHost() {
    // SCHEMA has to be set before the prelude runs, because the prelude ends with load_set
    // "kinds", which reads from that folder.
    host_.Run(std::string("SCHEMA = '") + BREM_PB_SCHEMA_OUT + "'");
    host_.Run(kPrelude);
  }

  // Runs CODE; a Lua error fails the test with its message.
  void Lua(std::string_view code) {
    try {
      host_.Run(code);
    } catch (const scripting::LuaError& error) {
      // ADD_FAILURE is not fatal, so the statements after a failed call still run.
      ADD_FAILURE() << error.what();
    }
  }
  std::string ErrorOf(std::string_view code) { return host_.ErrorOf(code); }
  template <class T>
  T Eval(std::string_view code) {
    return host_.Eval<T>(code);
  }

  test_support::ScriptHost host_{lua_pb::RegisterModules};
};

}  // namespace lua_pb_test
