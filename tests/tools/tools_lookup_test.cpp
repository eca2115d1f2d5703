/*
 * Checks the network state queries and the shader lookup against facts the tests set up in the
 * engine layer beforehand.
 */
#include <gtest/gtest.h>

#include "platform/engine/application.hpp"
#include "platform/framework/log.hpp"
#include "tools/tools.hpp"
#include "tests/support/log_capture.hpp"

namespace brem_test {
namespace {

using namespace Brem;

TEST(ToolsLookupTest, ReachabilityReadsTheDeviceFacts) {
  const std::tuple<engine::NetworkReachability, int, bool, bool> cases[] = {
      {engine::NetworkReachability::NotReachable, 0, false, false},
      {engine::NetworkReachability::ReachableViaCarrierDataNetwork, 1, true, false},
      {engine::NetworkReachability::ReachableViaLocalAreaNetwork, 2, true, true},
  };
  // One setting feeds all three queries; carrier data counts as reachable but not as Wi-Fi.
  for (const auto& [reachability, ability, reachable, wifi] : cases) {
    engine::Application::SetReachability(reachability);
    EXPECT_EQ(Tools::GetInternetAbility(), ability);
    EXPECT_EQ(Tools::IsInternetReachable(), reachable);
    EXPECT_EQ(Tools::IsWifi(), wifi);
  }
}

TEST(ToolsLookupTest, FindShaderCachesHitsAndMisses) {
  // Registered before the first lookup, because a miss would be remembered for this name.
  const auto shader = engine::Shader::Register(std::make_shared<engine::Shader>("Brem/ToolsTestOutline"));
  test_support::LogCapture log;
  EXPECT_EQ(Tools::FindShader("Brem/ToolsTestOutline"), shader);
  EXPECT_EQ(Tools::FindShader("Brem/ToolsTestMissing"), nullptr);
  EXPECT_EQ(Tools::FindShader("Brem/ToolsTestMissing"), nullptr);
  // Two failed lookups give one error: the second is answered from the cache and logs nothing.
  ASSERT_EQ(log.Count(framework::LogLevel::Error), 1u);
  // A hex escape takes in as many hex digits as follow, so the literal must end before the B of
  // Brem.
  EXPECT_EQ(log.Records()[0].message,
            "\xE7\xBC\xBA\xE5\xB0\x91Shader\xEF\xBC\x9A"
            "Brem/ToolsTestMissing  \xEF\xBC\x8C "
            "\xE6\xA3\x80\xE6\x9F\xA5Graphics Settings\xE7\x9A\x84\xE9\xA2\x84\xE7\xBD\xAEshader");
  // A miss stays cached even when the shader turns up later.
  engine::Shader::Register(std::make_shared<engine::Shader>("Brem/ToolsTestMissing"));
  EXPECT_EQ(Tools::FindShader("Brem/ToolsTestMissing"), nullptr);
}

}  // namespace
}  // namespace brem_test
