#include "tests/platform/scripting/test_types.hpp"

namespace scripting_test {
namespace {

// The built-in luasocket talks to a real peer: a server socket the script
// opens on 127.0.0.1 with an ephemeral port, and closes again.
TEST_F(BindingTest, BuiltInSocketModuleExchangesDataOverTcp) {
  auto reply = env_->DoString(R"(
    local socket = require("socket")
    local server = assert(socket.bind("127.0.0.1", 0))
    server:settimeout(5)
    local _, port = server:getsockname()
    local client = assert(socket.connect("127.0.0.1", port))
    client:settimeout(5)
    local peer = assert(server:accept())
    peer:settimeout(5)
    assert(client:send("ping\n"))
    local line = assert(peer:receive("*l"))
    assert(peer:send(line .. " pong\n"))
    local answer = assert(client:receive("*l"))
    client:close()
    peer:close()
    server:close()
    return answer, socket.gettime() > 0
  )",
                              "socket");
  EXPECT_EQ(reply.As<std::string>(0), "ping pong");
  EXPECT_TRUE(reply.As<bool>(1));
}

}  // namespace
}  // namespace scripting_test
