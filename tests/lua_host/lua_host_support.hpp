#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "lua_host/lua_component.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/log.hpp"

namespace lua_host_test {

// A booted framework with a Lua component on a fed-clock world, over a
// temporary project folder with persistent and streaming folders and a work
// tree ("Product"). The current directory is the project folder meanwhile.
class LuaHostFixture {
 public:
  explicit LuaHostFixture(bool editor_mode = true);
  ~LuaHostFixture();
  LuaHostFixture(const LuaHostFixture&) = delete;
  LuaHostFixture& operator=(const LuaHostFixture&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path Persistent() const { return folder_ / "Persistent"; }
  std::filesystem::path Streaming() const { return folder_ / "StreamingAssets"; }
  std::filesystem::path Product() const { return folder_ / "Product"; }

  // Writes a file below the project folder, making its folders.
  void Write(const std::filesystem::path& relative, std::string_view bytes) const;
  // Writes a loose script of the work tree: Product/Lua/<relative>.lua.
  void WriteScript(std::string_view relative, std::string_view text) const;

  Brem::LuaComponent& Lua() const { return *lua_; }
  scripting::LuaEnvironment& Env() const { return *lua_->Env(); }
  engine::World& World() const { return *world_; }
  void Step(int frames = 1, float delta = 0.016f) const;
  // Runs Lua source and returns its first result read as T.
  template <class T>
  T Eval(std::string_view code) const {
    return Env().DoString(code, "=test").template As<T>();
  }

  framework::ScopedLogCapture& Log() { return log_; }

 private:
  framework::ScopedLogCapture log_;
  std::filesystem::path folder_;
  std::filesystem::path previous_directory_;
  std::unique_ptr<engine::World> world_;
  Brem::LuaComponent* lua_ = nullptr;
};

}  // namespace lua_host_test
