/*
 * Builds and tears down the host that the Lua tests run on. The constructor makes a unique project
 * folder, enters it, configures the application, registers the exports and only then creates the
 * world with the framework and the Lua component. The destructor undoes this in reverse. The write
 * helpers place files below that folder, and Step advances the world by a fixed delta.
 */
#include "lua_host_support.hpp"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "lua_host/lua_exports.hpp"
#include "platform/engine/application.hpp"
#include "platform/exports/engine_and_framework.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/framework_root.hpp"
#include "platform/framework/game_entry.hpp"

namespace lua_host_test {

namespace {

void RegisterOnce() {
  // The static local runs the registration once per process, however many fixtures are built.
  static const bool registered = [] {
    exports::RegisterEngineAndFramework();
    Brem::RegisterLuaHostExports();
    return true;
  }();
  (void)registered;
}

}  // namespace

LuaHostFixture::LuaHostFixture(bool editor_mode) {
  static std::atomic<int> counter{0};
  // The process id separates test processes running side by side, and the counter separates
  // fixtures within one process.
  folder_ = std::filesystem::temp_directory_path() /
            ("brem_lua_host_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(Persistent());
  std::filesystem::create_directories(Streaming());
  std::filesystem::create_directories(Product() / "Lua");
  // Must be read before the change below, since the destructor returns to it.
  previous_directory_ = std::filesystem::current_path();
  std::filesystem::current_path(folder_);

  engine::ApplicationConfig config;
  config.persistent_data_path = Persistent();
  config.streaming_assets_path = Streaming();
  config.device_id = "test-device";
  engine::Application::Configure(config);
  RegisterOnce();

  world_ = std::make_unique<engine::World>();
  engine::GameObject& root = world_->CreateGameObject("Brem");
  // The root stays inactive until the resource mode is set and the Lua component added, so
  // activation meets the complete set.
  root.SetActive(false);
  framework::BuildFramework(root);
  root.GetComponent<framework::BaseComponent>()->SetEditorResourceMode(editor_mode);
  lua_ = &root.AddComponent<Brem::LuaComponent>();
  root.SetActive(true);
}

LuaHostFixture::~LuaHostFixture() {
  // The world goes first, while its folder still exists and is still current; lua_ points into it
  // and is invalid afterwards. The directory is left before it is deleted.
  world_.reset();
  std::filesystem::current_path(previous_directory_);
  std::filesystem::remove_all(folder_);
}

void LuaHostFixture::Write(const std::filesystem::path& relative, std::string_view bytes) const {
  const auto path = folder_ / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void LuaHostFixture::WriteScript(std::string_view relative, std::string_view text) const {
  // The suffix is appended as text, so a dot inside the name is kept: "login.pb" becomes
  // "login.pb.lua".
  Write(std::filesystem::path("Product/Lua") / (std::string(relative) + ".lua"), text);
}

void LuaHostFixture::Step(int frames, float delta) const {
  for (int i = 0; i < frames; ++i) {
    world_->Step(delta);
  }
}

}  // namespace lua_host_test
