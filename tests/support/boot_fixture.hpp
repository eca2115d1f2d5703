#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lua_host/lua_component.hpp"
#include "platform/engine/world.hpp"
#include "shell/boot_plan.hpp"
#include "shell/boot_settings.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"

namespace test_support {

// The host as bremhost boots it, over a project in a temporary folder: the
// fixture writes the project file, then plans, applies and builds the boot
// with the host's own functions on a fed-clock world. The folder holds
// "Persistent", "StreamingAssets" and the work tree "Product/Lua".
class BootFixture {
 public:
  struct Setup {
    // The main script "game_lua/brem_lua/main" of the work tree; none writes no file.
    std::optional<std::string> main;
    // False: package mode, scripts from the bundle in the shipped packs.
    bool editor_mode = true;
    Brem::EntranceProcedure entrance = Brem::EntranceProcedure::Chain;
    // JSON members merged over the fixture's project file ("application",
    // "android", ...).
    std::string project = "{}";
  };
  // A host whose Lua component the test drives itself: no main script and no
  // entrance procedure.
  static Setup ScriptsOnly(bool editor_mode = true, std::string project = "{}") {
    return Setup{std::nullopt, editor_mode, Brem::EntranceProcedure::None, std::move(project)};
  }

  // An editor-mode project whose main script is MAIN, entered as bremhost does.
  explicit BootFixture(std::string_view main);
  explicit BootFixture(Setup setup);
  ~BootFixture();
  BootFixture(const BootFixture&) = delete;
  BootFixture& operator=(const BootFixture&) = delete;

  std::filesystem::path Persistent() const { return folder_ / "Persistent"; }
  std::filesystem::path Streaming() const { return folder_ / "StreamingAssets"; }

  // Writes a file below the project folder, making its folders.
  void Write(const std::filesystem::path& relative, std::string_view bytes) const;
  // Writes a loose script of the work tree: Product/Lua/<relative>.lua.
  void WriteScript(std::string_view relative, std::string_view text) const;

  engine::World& World() const { return *world_; }
  Brem::LuaComponent& Lua() const { return *lua_; }
  scripting::LuaEnvironment& Env() const { return *lua_->Env(); }
  // Steps frames of DELTA seconds; false once the world has quit.
  bool Step(int frames = 1, float delta = 0.016f) const;
  // Steps through the boot chain up to the frame that runs the main script
  // (ProcedurePreload's entry); false when no such frame came.
  bool StepToMainScript() const;
  // Runs Lua source and returns its first result read as T.
  template <class T>
  T Eval(std::string_view code) const {
    return Env().DoString(code, "=test").template As<T>();
  }

  LogCapture& Log() noexcept { return log_; }
  // Lines the scripts printed as "say <text>", joined by spaces.
  std::string Printed() const;

 private:
  LogCapture log_;
  TempFolder folder_;
  Brem::BootPlan plan_;
  std::optional<Brem::AppliedBootPlan> applied_;
  std::unique_ptr<engine::World> world_;
  Brem::LuaComponent* lua_ = nullptr;
};

}  // namespace test_support
