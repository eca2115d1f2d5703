#include "shell/game.hpp"

#include "lua_host/effect_component.hpp"
#include "lua_host/lua_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "shell/game_data_component.hpp"
#include "timer/timer_component.hpp"

namespace Brem {

namespace {

// T is deduced from the handle, so the type looked up always matches the field passed in.
template <class T>
void Fill(engine::Handle<T>& entry) {
  entry = engine::MakeHandle(framework::GameEntry::GetComponent<T>());
}

}  // namespace

void Game::Quit() {
  framework::GameEntry::Shutdown(framework::ShutdownType::Quit);
}

void Game::InitGameComponents() {
#define BREM_FILL_ENTRY(type, name) Fill(name);
  BREM_FRAMEWORK_MANAGERS(BREM_FILL_ENTRY)
#undef BREM_FILL_ENTRY
  Fill(Lua);
  Fill(Timer);
  Fill(Effect);
}

void Game::InitCustomComponents() {
  Fill(GameData);
}

void Game::Start() {
  InitGameComponents();
  InitCustomComponents();
}

}  // namespace Brem
