/*
 * Checks how the version request is built from device facts and shell inputs, and which server
 * addresses are accepted. VersionRequestFields turns the inputs into an ordered list of names and
 * plain text, and VersionRequestForm turns the same inputs into the escaped body. The tests start
 * from one filled set of inputs and change the single value they are about. ServerUrlFault is
 * checked separately, through the text of the fault it returns.
 */
#include "shell/version_request.hpp"

#include <gtest/gtest.h>

#include "shell/server_url.hpp"

namespace brem_test {
namespace {

using namespace Brem;

// Gives a new set of inputs on each call, so a test can alter its copy without touching another.
// The iOS facts are left alone, and their three fields are expected to be sent empty, not dropped.
VersionRequestInputs PhoneInputs() {
  VersionRequestInputs inputs;
  engine::ApplicationFacts& facts = inputs.facts;
  facts.device_id = "dev-1";
  facts.device_name = "Ann's phone";
  facts.device_model = "Model X";
  facts.processor_type = "ARM64 FP ASIMD";
  facts.processor_count = 8;
  facts.system_memory_mb = 5632;
  facts.operating_system = "Android OS 13";
  facts.engine_version = "Brem 1.0";
  facts.install_mode = "Store";
  facts.sandbox_type = "NotSandboxed";
  facts.screen_width = 1080;
  facts.screen_height = 2400;
  facts.screen_dpi = 440.5f;
  facts.orientation = "Portrait";
  facts.refresh_rate = 60;
  facts.reachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  inputs.language = "ChineseSimplified";
  inputs.resource_name = "game_test";
  inputs.platform_folder = "Windows";
  inputs.game_version = "1.2.3";
  inputs.channel = "yol";
  inputs.sub_channel = "mark 7";
  return inputs;
}

// The comparison covers order as well as content, so moving, adding or removing a field fails
// here. ScreenResolution is put together from three facts: 1080, 2400 and 60 give "1080 x 2400 @
// 60Hz".
TEST(VersionRequestTest, TheFieldsAndTheirValuesInTheOrderSent) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"DeviceId", "dev-1"},
      {"DeviceName", "Ann's phone"},
      {"DeviceModel", "Model X"},
      {"ProcessorType", "ARM64 FP ASIMD"},
      {"ProcessorCount", "8"},
      {"MemorySize", "5632"},
      {"OperatingSystem", "Android OS 13"},
      {"IOSGeneration", ""},
      {"IOSSystemVersion", ""},
      {"IOSVendorIdentifier", ""},
      {"Language", "ChineseSimplified"},
      {"EngineVersion", "Brem 1.0"},
      {"InstallMode", "Store"},
      {"SandboxType", "NotSandboxed"},
      {"ScreenWidth", "1080"},
      {"ScreenHeight", "2400"},
      {"ScreenDPI", "440.5"},
      {"ScreenOrientation", "Portrait"},
      {"ScreenResolution", "1080 x 2400 @ 60Hz"},
      {"UseWifi", "True"},
      {"name", "game_test"},
      {"Platform", "Windows"},
      {"GameVersion", "1.2.3"},
      {"channel", "yol"},
      {"putOnMark", "mark 7"},
  };
  EXPECT_EQ(VersionRequestFields(PhoneInputs()), expected);
}

TEST(VersionRequestTest, OnlyALocalAreaNetworkCountsAsWifi) {
  const std::pair<engine::NetworkReachability, const char*> cases[] = {
      {engine::NetworkReachability::ReachableViaLocalAreaNetwork, "True"},
      {engine::NetworkReachability::ReachableViaCarrierDataNetwork, "False"},
      {engine::NetworkReachability::NotReachable, "False"},
  };
  for (const auto& [reachability, text] : cases) {
    VersionRequestInputs inputs = PhoneInputs();
    inputs.facts.reachability = reachability;
    // Index 19 is the place of UseWifi in the list above and index 16 below is that of ScreenDPI.
    // Both must follow if a field is inserted before them. The values are "True" and "False" with
    // a capital.
    EXPECT_EQ(VersionRequestFields(inputs).at(19), std::make_pair(std::string("UseWifi"), std::string(text)));
  }
}

// The DPI is printed as the shortest text that reads back as the same float,
// not as the double the float widens to.
TEST(VersionRequestTest, TheDpiIsTheFloatsOwnText) {
  // 0.1f widened to a double would print as 0.10000000149..., which is the case to avoid. Whole
  // numbers carry no decimal point, and large ones use an exponent with a capital E and a sign, as
  // in 1E+10.
  const std::pair<float, const char*> cases[] = {
      {96.0f, "96"}, {0.1f, "0.1"}, {401.35f, "401.35"}, {0.0f, "0"}, {1e10f, "1E+10"}};
  for (const auto& [dpi, text] : cases) {
    VersionRequestInputs inputs = PhoneInputs();
    inputs.facts.screen_dpi = dpi;
    EXPECT_EQ(VersionRequestFields(inputs).at(16).second, text) << dpi;
  }
}

// Each value is URI-escaped and then form-encoded, so its "%" signs are
// encoded a second time (and the "~" the first leaves is the form's to encode).
TEST(VersionRequestTest, TheBodyEscapesEachValueBeforeTheFormEncodesIt) {
  VersionRequestInputs inputs = PhoneInputs();
  // A space becomes %20 and then %2520, and the two UTF-8 bytes C3 A9 become %25C3%25A9. The "~"
  // passes the first escape unchanged, so it ends as %7E with a single encoding.
  inputs.facts.device_name = "a b&c=d+e~\xC3\xA9";
  const std::string body = VersionRequestForm(inputs).Encode();
  EXPECT_TRUE(body.starts_with("DeviceId=dev-1&DeviceName=a%2520b%2526c%253Dd%252Be%7E%25C3%25A9&DeviceModel=Model%2520X&"))
      << body;
  // Empty values still send their name and "=", so the receiver sees the full set of fields.
  EXPECT_NE(body.find("&IOSGeneration=&IOSSystemVersion=&IOSVendorIdentifier=&"), std::string::npos) << body;
  EXPECT_NE(body.find("&ScreenResolution=1080%2520x%25202400%2520%2540%252060Hz&"), std::string::npos) << body;
  EXPECT_TRUE(body.ends_with("&channel=yol&putOnMark=mark%25207")) << body;
}

TEST(ServerUrlTest, OnlyHttpsOrAllowedHttpWithAHostAndNoControlCharacters) {
  struct Case {
    const char* url;
    bool allow_plain_http;
    const char* fault;  // empty: acceptable
  };
  const Case cases[] = {
      {"https://cdn.example.com/app", false, ""},
      {"https://127.0.0.1:8443", false, ""},
      {"http://127.0.0.1:8080", true, ""},
      {"http://127.0.0.1:8080", false, "must be https (plain http needs resource.allowPlainHttp)"},
      {"ftp://example.com", true, "is not http(s)"},
      {"HTTPS://example.com", false, "is not http(s)"},
      {"javascript:alert(1)", true, "is not http(s)"},
      {"", true, "is not http(s)"},
      {"https://", false, "names no host"},
      {"https:///etc/passwd", false, "names no host"},
      {"https://example.com/a\nb", false, "control character"},
      {"https://example.com/\x7F", false, "control character"},
      {"https://example.com/\t", false, "control character"},
  };
  for (const Case& c : cases) {
    const std::string fault = ServerUrlFault(c.url, c.allow_plain_http);
    // An acceptable address needs an exact comparison: searching for an empty string succeeds in
    // any text, so the other branch would pass whatever fault came back.
    if (std::string_view(c.fault).empty()) {
      EXPECT_EQ(fault, "") << c.url;
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.url << ": " << fault;
    }
  }
}

}  // namespace
}  // namespace brem_test
