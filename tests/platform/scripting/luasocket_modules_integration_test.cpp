// The rest of luasocket is built in: every pure-Lua module and mime.core
// load, and socket.http fetches a page from a local Python HTTP server.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/scripting/environment.hpp"
#include "platform/scripting/lua_error.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_folder.hpp"

namespace scripting_test {
namespace {

constexpr const char* kServer = R"py(
import http.server, os, sys
os.chdir(sys.argv[1])
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Quiet)
print(server.server_address[1], flush=True)
server.serve_forever()
)py";

// Python's http.server on 127.0.0.1 with an ephemeral port, serving FOLDER;
// stopped with the guard.
class HttpServer {
 public:
  explicit HttpServer(const std::string& folder)
      : process_({"/usr/bin/python3", "-c", kServer, folder}, "the Python HTTP server"),
        port_(std::atoi(process_.FirstLine().c_str())) {}
  int Port() const noexcept { return port_; }

 private:
  test_support::ChildProcess process_;
  int port_ = 0;
};

TEST(LuasocketModulesTest, EveryModuleLoadsAndHttpFetchesAPage) {
  test_support::TempFolder folder;
  folder.Write("page.txt", "hello from python\n");
  HttpServer server(folder.Path().string());
  ASSERT_GT(server.Port(), 0);
  scripting::LuaEnvironment env;
  env.SetGlobal("PORT", server.Port());
  scripting::LuaResults results = env.DoString(R"lua(
    for _, name in ipairs { "socket", "socket.core", "ltn12", "mime", "mime.core", "socket.http", "socket.url",
                            "socket.headers", "socket.tp", "socket.ftp", "socket.smtp", "socket.mbox" } do
      assert(type(require(name)) == "table", name)
    end
    assert(require("mime").b64("brem") == "YnJlbQ==")
    assert(require("socket.url").escape("a b") == "a%20b")
    assert(not pcall(require, "socket.unix") and not pcall(require, "socket.serial"), "left out")
    local http = require "socket.http"
    local chunks = {}
    local ok, code = http.request { url = "http://127.0.0.1:" .. PORT .. "/page.txt",
                                    sink = require("ltn12").sink.table(chunks) }
    local body, missing = http.request("http://127.0.0.1:" .. PORT .. "/missing")
    return table.concat(chunks), code, missing
  )lua", "luasocket");
  EXPECT_EQ(results.As<std::string>(0), "hello from python\n");
  EXPECT_EQ(results.As<int>(1), 200);
  EXPECT_EQ(results.As<int>(2), 404);
}

// Without a TLS module built in, socket.http raises for https URLs: its
// require of LuaSec's "ssl.https" fails.
TEST(LuasocketModulesTest, HttpsUrlsRaiseLuasocketsOwnError) {
  scripting::LuaEnvironment env;
  try {
    env.DoString("require('socket.http').request('https://127.0.0.1:1/')", "https");
    ADD_FAILURE() << "no error";
  } catch (const scripting::LuaError& error) {
    EXPECT_NE(std::string(error.what()).find("module 'ssl.https' not found"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace scripting_test
