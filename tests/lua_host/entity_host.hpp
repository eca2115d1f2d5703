#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lua_host/entity_extension.hpp"
#include "platform/framework/entity_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "tests/support/boot_fixture.hpp"

namespace brem_test {

// Templates below Assets/BundleResources/Prefabs/ (the chosen-logic forms'
// path). System(name, delay, lifetime, loop[, extra members]) is an object
// with a particle system and an enabled renderer.
inline std::string System(std::string_view name, std::string_view delay, std::string_view lifetime, bool loop,
                          std::string_view renderer = "{\"type\": \"Engine.ParticleSystemRenderer\"}",
                          std::string_view extra = "") {
  return std::string("{\"name\": \"") + std::string(name) + "\"" + std::string(extra) +
         ", \"components\": [{\"type\": \"Engine.ParticleSystem\", \"properties\": {\"main.startDelay\": " +
         std::string(delay) + ", " + std::string(lifetime) + ", \"main.loop\": " + (loop ? "true" : "false") +
         "}}, " + std::string(renderer) + "]}";
}

inline std::string Template(std::string_view name, const std::string& children) {
  return std::string("{\"version\": 1, \"root\": {\"name\": \"") + std::string(name) + "\", \"children\": [" +
         children + "]}}";
}

// A booted host with scripts, the groups "LuaEntity", "Effect" and
// "Monster" from its project file, the serial ids counted from 0 again, and the templates:
//   Plain      no systems, a child "Hand"
//   TwoFx      (delay 0.5, lifetime 1) and (0, 2)
//   LoopFx     one looping system of lifetime 1.5
//   HiddenFx   a looping system with its renderer disabled, and (0, 1)
//   RangeFx    a lifetime drawn from 1 to 3
//   InactiveFx a looping system on an inactive object, and (0, 0.5)
class EntityHost {
 public:
  EntityHost()
      : host(test_support::BootFixture::ScriptsOnly(
            true,
            R"({"entity": {"groups": [{"name": "LuaEntity"}, {"name": "Effect"}, {"name": "Monster"}]}})")) {
    Brem::EntityExtension::s_SerialId = 0;
    const auto life = [](std::string_view seconds) {
      return "\"main.startLifetime\": " + std::string(seconds);
    };
    WritePrefab("Plain", Template("Plain", "{\"name\": \"Hand\"}"));
    WritePrefab("TwoFx", Template("TwoFx", System("A", "0.5", life("1.0"), false) + ", " +
                                               System("B", "0", life("2.0"), false)));
    WritePrefab("LoopFx", Template("LoopFx", System("A", "0", life("1.5"), true)));
    WritePrefab(
        "HiddenFx",
        Template("HiddenFx", System("Off", "0", life("9"), true,
                                    "{\"type\": \"Engine.ParticleSystemRenderer\", \"enabled\": false}") +
                                 ", " + System("On", "0", life("1"), false)));
    WritePrefab("RangeFx", Template("RangeFx", System("A", "0",
                                                      "\"main.startLifetime.constantMin\": 1, "
                                                      "\"main.startLifetime.constantMax\": 3",
                                                      false)));
    WritePrefab("InactiveFx", Template("InactiveFx", System("Off", "0", life("9"), true,
                                                            "{\"type\": \"Engine.ParticleSystemRenderer\"}",
                                                            ", \"active\": false") +
                                                         ", " + System("On", "0", life("0.5"), false)));
    host.Step();
  }

  static framework::EntityComponent& Entities() {
    return *framework::GameEntry::GetComponent<framework::EntityComponent>();
  }
  void WritePrefab(std::string_view name, const std::string& text) const {
    host.Write("Assets/BundleResources/Prefabs/" + std::string(name) + ".prefab", text);
  }
  // Steps frames until the condition (Lua, or native) holds; false after
  // 200 frames.
  bool StepUntil(const std::string& condition) const {
    return StepUntil([&] { return host.Eval<bool>("return " + condition); });
  }
  bool StepUntil(const std::function<bool()>& condition) const {
    for (int i = 0; i < 200; ++i) {
      if (condition()) {
        return true;
      }
      host.Step();
    }
    return false;
  }
  void Run(const std::string& code) const { host.Eval<bool>(code + "\nreturn true"); }

  test_support::BootFixture host;
};

}  // namespace brem_test
