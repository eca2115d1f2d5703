#include "tests/support/boot_fixture.hpp"

#include <nlohmann/json.hpp>

#include "platform/framework/project_file.hpp"
#include "shell/boot_root.hpp"
#include "shell/host_options.hpp"

namespace test_support {

namespace {

std::string ProjectText(const BootFixture::Setup& setup) {
  auto project = nlohmann::ordered_json::parse(R"({"format": 1, "name": "test", "device": {"id": "test-device"}})");
  project["base"]["editorResourceMode"] = setup.editor_mode;
  if (!setup.editor_mode) {
    project["scripts"]["bundle"] = "scripts.dat";
  }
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
  plan_.entrance = setup.entrance;
  plan_.route_signals = false;
  applied_.emplace(Brem::ApplyBootPlan(plan_));
  world_ = std::make_unique<engine::World>();
  lua_ = Brem::BuildBootRoot(*world_, plan_).GetComponent<Brem::LuaComponent>();
}

BootFixture::~BootFixture() {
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

std::string BootFixture::Printed() const {
  std::string out;
  for (const auto& record : log_.Records()) {
    if (record.level == framework::LogLevel::Info && record.message.starts_with("say ")) {
      if (!out.empty()) {
        out += ' ';
      }
      out += std::string_view(record.message).substr(4);
    }
  }
  return out;
}

}  // namespace test_support
