/*
 * Looks up the framework's components by type and stores them in the static handles of Game when
 * the entry object starts. Quitting goes through the framework; the handles are emptied only by
 * ClearComponents.
 */
#include "shell/game.hpp"

#include "lua_host/lua_component.hpp"
#include "platform/framework/game_entry.hpp"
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
  Fill(Base);
  Fill(Config);
  Fill(DataNode);
  Fill(DataTable);
  Fill(Debugger);
  Fill(Download);
  Fill(Entity);
  Fill(Event);
  Fill(FileSystem);
  Fill(Fsm);
  Fill(Localization);
  Fill(Network);
  Fill(ObjectPool);
  Fill(Procedure);
  Fill(Resource);
  Fill(Scene);
  Fill(Setting);
  Fill(Sound);
  Fill(UI);
  Fill(WebRequest);
  Fill(Lua);
  Fill(Timer);
}

void Game::InitCustomComponents() {
  // The game data component joins here once it exists.
}

// Each Fill above needs its Reset here, because static handles outlive the world.
void Game::ClearComponents() {
  Base.Reset();
  Config.Reset();
  DataNode.Reset();
  DataTable.Reset();
  Debugger.Reset();
  Download.Reset();
  Entity.Reset();
  Event.Reset();
  FileSystem.Reset();
  Fsm.Reset();
  Localization.Reset();
  Network.Reset();
  ObjectPool.Reset();
  Procedure.Reset();
  Resource.Reset();
  Scene.Reset();
  Setting.Reset();
  Sound.Reset();
  UI.Reset();
  WebRequest.Reset();
  Lua.Reset();
  Timer.Reset();
}

void Game::Start() {
  InitGameComponents();
  InitCustomComponents();
}

}  // namespace Brem
