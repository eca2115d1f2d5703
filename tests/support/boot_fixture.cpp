/*
 * Boots a complete host for a test and steps it frame by frame. The project file and main script
 * go to disk first, because the boot plan is made from the loaded project file; the plan is then
 * adjusted, applied and built into a world. The Lua component found on the boot root is kept as a
 * plain pointer, valid only as long as that world.
 */
#include "tests/support/boot_fixture.hpp"

#include <nlohmann/json.hpp>

#include "platform/framework/game_entry.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/project_file.hpp"
#include "shell/boot_root.hpp"
#include "shell/host_options.hpp"
#include "shell/procedure_lua.hpp"
#include "shell/procedure_preload.hpp"

namespace test_support {

namespace {

std::string ProjectText(const BootFixture::Setup& setup) {
  auto project = nlohmann::ordered_json::parse(R"({"format": 1, "name": "test", "device": {"id": "test-device"}})");
  // Set before the merge, so a "base" member in setup.project can still override it. Nested
  // objects merge member by member, and a null in the patch removes a member.
  project["base"]["editorResourceMode"] = setup.editor_mode;
  project.merge_patch(nlohmann::ordered_json::parse(setup.project));
  return project.dump(2);
}

}  // namespace

BootFixture::BootFixture(std::string_view main) : BootFixture(Setup{std::string(main)}) {}

BootFixture::BootFixture(Setup setup) {
  for (const char* folder : {"Persistent", "StreamingAssets", "Product/Lua"}) {
    std::filesystem::create_directories(folder_ / folder);
  }
  if (setup.main) {
    WriteScript("game_lua/brem_lua/main", *setup.main);
  }
  folder_.Write(framework::ProjectFile::kFileName, ProjectText(setup));
  plan_ = Brem::PlanBoot(framework::ProjectFile::Load(folder_.Path()), Brem::HostOptions{});
  // Changes to the plan must come before ApplyBootPlan and BuildBootRoot, which both take it.
  plan_.entrance = setup.entrance;
  plan_.route_signals = false;
  applied_.emplace(Brem::ApplyBootPlan(plan_));
  world_ = std::make_unique<engine::World>();
  lua_ = Brem::BuildBootRoot(*world_, plan_).GetComponent<Brem::LuaComponent>();
}

BootFixture::~BootFixture() {
  // The world goes first, while the applied plan is still held.
  world_.reset();
  applied_.reset();
}

void BootFixture::Write(const std::filesystem::path& relative, std::string_view bytes) const {
  folder_.Write(relative, bytes);
}

void BootFixture::WriteScript(std::string_view relative, std::string_view text) const {
  folder_.Write(std::filesystem::path("Product/Lua") / (std::string(relative) + ".lua"), text);
}

bool BootFixture::Step(int frames, float delta) const {
  bool running = true;
  for (int i = 0; i < frames && running; ++i) {
    running = world_->Step(delta);
  }
  return running;
}

bool BootFixture::StepToMainScript() const {
  const auto* procedures = framework::GameEntry::GetComponent<framework::ProcedureComponent>();
  for (int frame = 0; frame < 100; ++frame) {
    if (!Step()) {
      return false;
    }
    const auto* current = procedures != nullptr ? procedures->CurrentProcedure() : nullptr;
    // Both casts give null for a null pointer, so having no procedure yet just means another
    // frame, up to 100.
    if (dynamic_cast<const Brem::ProcedurePreload*>(current) != nullptr ||
        dynamic_cast<const Brem::ProcedureLua*>(current) != nullptr) {
      return true;
    }
  }
  return false;
}

std::string BootFixture::Printed() const {
  std::string out;
  for (const auto& record : log_.Records()) {
    if (record.level == framework::LogLevel::Info && record.message.starts_with("say ")) {
      if (!out.empty()) {
        out += ' ';
      }
      // Drops the four characters of "say ": the records "say a" and "say b" give "a b".
      out += std::string_view(record.message).substr(4);
    }
  }
  return out;
}

}  // namespace test_support
