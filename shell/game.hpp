#pragma once

#include <filesystem>

#include "lua_host/script_paths.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/framework/managers.hpp"

namespace Brem {

class EffectComponent;
class GameDataComponent;
class LuaComponent;
class TimerComponent;

// The entry object of the client. Before its first frame update it looks
// every component up once in the framework's registry; from then on native
// code and scripts reach them as Game.<Name>. Everything it holds is static;
// the registry holds weak handles and owns nothing: an entry reads as none
// once its component is gone, so nothing needs clearing when a root goes.
class Game final : public engine::Component {
 public:
  static constexpr const char* ProductPath = ScriptPaths::ProductPath;
  static constexpr const char* ABExt = ScriptPaths::ABExt;
  static constexpr const char* LuaPath = ScriptPaths::LuaPath;
  static constexpr const char* LuaUIPath = ScriptPaths::LuaUIPath;

  // ProductPath resolved against the current directory.
  static std::filesystem::path EditorProductPath() { return ScriptPaths::EditorProductPath(); }

  // The framework's managers, in the order of the managers' table.
#define BREM_GAME_ENTRY(type, name) static inline engine::Handle<framework::type> name;
  BREM_FRAMEWORK_MANAGERS(BREM_GAME_ENTRY)
#undef BREM_GAME_ENTRY
  // The program's own components.
  static inline engine::Handle<LuaComponent> Lua;
  static inline engine::Handle<TimerComponent> Timer;
  static inline engine::Handle<EffectComponent> Effect;
  static inline engine::Handle<GameDataComponent> GameData;

  // Asks the framework to shut down with its "quit" type; carried out at the
  // end of the frame.
  static void Quit();

  // The two steps of start-up: the framework's components and the program's
  // own, each found by its exact type (none when absent).
  static void InitGameComponents();
  static void InitCustomComponents();

  std::string_view TypeName() const noexcept override { return "Game"; }

 protected:
  void Start() override;
};

}  // namespace Brem
