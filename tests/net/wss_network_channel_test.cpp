/*
 * Checks how a WebSocket channel turns a host and port into an address, and what a caller sees
 * when the host is refused. The address cases call a static function and need no framework. The
 * channel cases run on a framework root whose network component builds channels from registered
 * kinds, and one shared helper turns each network error into a line of text in errors_. A test
 * makes a channel, connects, steps the world and then compares the errors and the logged warnings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/network_channel_helper.hpp"
#include "net/wss_network_channel.hpp"
#include "platform/framework/network_component.hpp"
#include "platform/framework/network_events.hpp"
#include "platform/framework/reference_pool.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/log_capture.hpp"

namespace brem_test {
namespace {

using Brem::WssNetworkChannel;

TEST(WssAddressTest, HostsAreBracketedOrRefused) {
  struct Case {
    bool tls;
    std::string host;
    int port;
    std::string address;
  };
  const Case cases[] = {
      {false, "127.0.0.1", 8080, "ws://127.0.0.1:8080"},
      {true, "127.0.0.1", 443, "wss://127.0.0.1:443"},
      {false, "game.example", 8080, "ws://game.example:8080"},
      {true, "edge-1.game_servers.example", 9000, "wss://edge-1.game_servers.example:9000"},
      {false, "::1", 80, "ws://[::1]:80"},
      {true, "fe80::1", 443, "wss://[fe80::1]:443"},
      {false, "", 80, ""},
      {false, "a/b", 80, ""},
      {false, "user@host", 80, ""},
      {false, "host?x", 80, ""},
      {false, "host#x", 80, ""},
      {false, "host:81", 80, ""},
      {false, "two words", 80, ""},
      {false, "[::1]", 80, ""},
      {false, ".leading", 80, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WssNetworkChannel::AddressOf(c.tls, c.host, c.port), c.address) << c.host;
  }
}

class WssChannelTest : public testing::Test {
 protected:
  WssChannelTest() {
    root_.World().Step(0.016f);  // the first frame's own warnings
    // Both kinds build the same class and differ only in the TLS flag: type == 5 is false for 4
    // and true for 5.
    for (const int type : {4, 5}) {
      Network().RegisterChannelKind(type, [type](std::string name,
                                                 std::shared_ptr<framework::INetworkChannelHelper> helper,
                                                 framework::NetworkChannelContext context) {
        return std::make_shared<WssNetworkChannel>(std::move(name), std::move(helper), std::move(context), type == 5,
                                                   Brem::WssTlsOptions{});
      });
    }
    helper_->OnNetError = decltype(helper_->OnNetError)::Make(
        [this](const std::shared_ptr<framework::NetworkErrorEventArgs>& e) {
          // An error becomes "code socket-code message", so code 2 with socket code 0 reads "2 0
          // Initialize network channel failure."
          errors_.push_back(std::to_string(static_cast<int>(e->ErrorCode)) + " " + std::to_string(e->SocketErrorCode) +
                            " " + e->ErrorMessage);
        });
  }
  framework::NetworkComponent& Network() { return *root_.Root().GetComponent<framework::NetworkComponent>(); }
  // The cast is unchecked and holds only for types 4 and 5, whose factories make this class. The
  // name is fixed, so the loops destroy one channel before they make the next.
  std::shared_ptr<WssNetworkChannel> Make(int type) {
    return std::static_pointer_cast<WssNetworkChannel>(Network().CreateNetworkChannel("ws", type, helper_));
  }

  test_support::FrameworkRoot root_;
  std::shared_ptr<Brem::NetworkChannelHelper> helper_ = std::make_shared<Brem::NetworkChannelHelper>();
  std::vector<std::string> errors_;
};

TEST_F(WssChannelTest, BothKindsReportTheSecureServiceType) {
  for (const int type : {4, 5}) {
    EXPECT_EQ(Make(type)->GetServiceType(), framework::ServiceType::WebSocketSecure);
    Network().DestroyNetworkChannel("ws");
  }
}

TEST_F(WssChannelTest, ARefusedDomainIsTheCreationFailureAfterTheConnectWarning) {
  struct Case {
    int type;
    bool by_domain;
    std::string warning;
  };
  // Only type 4 connecting by domain is expected to name the host and port in its warning.
  const Case cases[] = {
      {4, false, "websocket ws"},
      {5, false, "websocket wss"},
      {4, true, "websocket ws:bad/host:8080"},
      {5, true, "websocket wss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    auto channel = Make(c.type);
    test_support::LogCapture log;
    if (c.by_domain) {
      channel->ConnectByDomain("bad/host", 8080);
    } else {
      channel->Connect("bad/host", 8080);
    }
    root_.World().Step(0.016f);
    EXPECT_THAT(errors_, testing::ElementsAre("2 0 Initialize network channel failure."));
    std::vector<std::string> warnings;
    for (const auto& record : log.Records()) {
      if (record.level == framework::LogLevel::Warning) {
        warnings.push_back(record.message);
      }
    }
    EXPECT_THAT(warnings, testing::ElementsAre(c.warning));
    EXPECT_FALSE(channel->Connected());
    EXPECT_TRUE(channel->Address().empty());
    // The list belongs to the fixture, not to the round; left uncleared, the next round would find
    // two errors where it expects one.
    errors_.clear();
    Network().DestroyNetworkChannel("ws");
  }
}

}  // namespace
}  // namespace brem_test
