// The version request through the web request manager to the test version
// service: what a standard form decoder and URI unescaping make of the body.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/framework/event_component.hpp"
#include "platform/framework/web_request_component.hpp"
#include "shell/version_request.hpp"
#include "tests/platform/framework/web_server_support.hpp"
#include "tests/shell/version_service_support.hpp"
#include "tests/support/framework_root.hpp"

namespace brem_test {
namespace {

// Sends one real request over HTTP and compares what the service decoded with the field list the
// client started from, so escaping and decoding must cancel out exactly.
TEST(VersionServiceTest, TheServiceReadsBackEveryValueTheClientSent) {
  test_support::FrameworkRoot root;
  auto& requests = *root.Root().GetComponent<framework::WebRequestComponent>();
  framework_test::WebEventLog log(*root.Root().GetComponent<framework::EventComponent>());
  framework::WebTransferSettings settings;
  // The service listens on plain http, so this must be set before the request is added.
  settings.allow_plain_http = true;
  settings.timeout_seconds = 5;
  requests.SetSettings(settings);
  VersionService service;
  service.Script("round-trip", nlohmann::json::array({{{"kind", "redirect"}, {"host", "https://next.example"}}}));

  Brem::VersionRequestInputs inputs;
  inputs.facts = *engine::Application::Facts();
  inputs.facts.device_name = "50% a+b & c=d ~\xE4\xBD\xA0";
  inputs.language = "English";
  inputs.resource_name = "game/one two";
  inputs.platform_folder = "Windows";
  inputs.game_version = "1.0.0";
  // Shows up one unescape too many: "%41" must come back as those three characters, while an extra
  // pass would turn it into "A".
  inputs.sub_channel = "%41";
  const int serial = requests.AddWebRequest(service.Host("round-trip") + std::string(Brem::kVersionRequestPath),
                                            Brem::VersionRequestForm(inputs));
  // The world has to be stepped for the request to progress. The 20 s limit lies well beyond the 5
  // s transfer timeout, so it ends the loop if no closing event arrives.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!log.Ended(serial) && std::chrono::steady_clock::now() < deadline) {
    root.World().Step(0.016f);
  }
  const auto* success = log.Last("success", serial);
  ASSERT_NE(success, nullptr);
  EXPECT_EQ(nlohmann::json::parse(success->text).at("LatestGameVersion"), "https://next.example");
  const auto sent = service.Requests("round-trip");
  // Exactly one request must have reached the service, so a repeated send fails too.
  ASSERT_EQ(sent.size(), 1u);
  const VersionService::Fields expected = Brem::VersionRequestFields(inputs);
  EXPECT_EQ(sent[0], expected);
}

}  // namespace
}  // namespace brem_test
