#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/object.hpp"

namespace engine {

class CloneMap;
class RoutineScheduler;

// Times of the current frame, in single-precision seconds as scripts and the
// timing wheels read them.
struct FrameTime {
  float delta_time = 0.0f;           // scaled duration of this frame
  float unscaled_delta_time = 0.0f;  // the same before the time scale
  float time = 0.0f;                 // scaled time since start, at the start of this frame
  float unscaled_time = 0.0f;        // unscaled time since start, at the start of this frame
  float time_scale = 1.0f;
  int frame_count = 0;  // frames begun so far; 0 before the first
};

// Where the clock comes from. Fed: Step(delta) is the only clock, for tests
// and fixed-step runs, so real-time reads and real-time waits follow the fed
// time too. Real: the monotonic clock of the machine.
enum class ClockMode { Fed, Real };

struct WorldOptions {
  ClockMode clock = ClockMode::Fed;
};

// Limits and pacing of Run.
struct RunOptions {
  std::optional<std::int64_t> frames;  // stop after this many frames
  std::optional<double> seconds;       // stop once the unscaled time reaches this
  double fps = 60.0;                   // real-clock pacing; 0 runs unpaced
  std::optional<double> step;          // fixed frame time, fed without waiting (Fed worlds)
};

// Phases of a frame, in order (docs/engine.md).
enum class FramePhase {
  Idle,        // between frames
  FrameStart,  // frame-start hooks: the main-thread work drain
  Start,       // Start of components that have not started
  Update,
  Routines,  // routines waiting for the next frame, seconds or conditions
  LateUpdate,
  Render,      // cameras resolve their canvases, then post-process (render_frame.hpp)
  EndOfFrame,  // end-of-frame routines, then end-of-frame hooks and calls
  Destruction,
};

using HookId = std::uint64_t;

// The scene and its frame loop. One World exists at a time (World::Current);
// everything in it runs on the thread that steps it.
class World {
 public:
  explicit World(WorldOptions options = {});
  // Shuts down (quit notifications, destruction of the scene) when that has
  // not happened yet.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The live world, or null.
  static World* Current() noexcept;

  // --- Scene -------------------------------------------------------------
  // A new active object at the scene root or under parent.
  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
  // Clones the hierarchy of original: every object with its name (the copy's
  // root named "<name>(Clone)"), active state, layer, placement and clones of
  // its components; Awake and OnEnable follow once the whole copy exists.
  // References the copied components hold to objects or components of the
  // original's tree point at their counterparts in the copy; references
  // outside it stay. Under parent the local placement is copied (for
  // rectangles the anchored positions of the tree), or the world one with
  // world_position_stays; without parent the world placement is copied. Throws
  // std::invalid_argument when a component cannot be cloned.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr,
                          bool world_position_stays = false);
  // The first active object with this name (depth first from the roots in
  // order), or with a slash path from a root ("UI/Form/Title"); null if none.
  GameObject* Find(std::string_view name_or_path) const noexcept;
  std::vector<GameObject*> RootObjects() const;

  // Destruction happens at the end of the frame (at once between frames when
  // called through DestroyImmediate). Destroying an object destroys its
  // descendants; the Transform is destroyed with its object only.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  void DestroyImmediate(GameObject& object);
  void DestroyImmediate(Component& component);

  // Delivers a named message to the first active object with that name
  // (GameObject::SendMessage); false when there is no such object or receiver.
  bool SendMessage(std::string_view object_name, std::string_view method, const std::string& argument);

  // --- Frame loop --------------------------------------------------------
  // Runs one frame of delta_seconds (negative counts as 0). Returns false once
  // the world has quit.
  bool Step(float delta_seconds);
  // Steps until quit or a limit of the options; returns the frames run.
  // Throws std::invalid_argument for a step on a Real world or a Fed world
  // without step.
  std::int64_t Run(const RunOptions& options);

  const FrameTime& GetTime() const noexcept { return time_; }
  // Seconds since the world was created: the machine's monotonic clock, or
  // the sum of fed deltas in a Fed world. Moves within a frame in Real mode.
  float RealtimeSinceStartup() const noexcept { return static_cast<float>(RealtimeExact()); }
  // Throws std::invalid_argument for a negative or non-finite scale.
  void SetTimeScale(float scale);
  FramePhase Phase() const noexcept { return phase_; }
  ClockMode Clock() const noexcept { return options_.clock; }

  // Work a host adds to every frame: FrameStart hooks run first in the frame
  // (the main-thread drain), Render hooks once the cameras have drawn (a
  // window's picture), EndOfFrame hooks after the end-of-frame routines.
  // Hooks run in the order added; a hook added while hooks run starts with the
  // next frame. An exception escaping a hook is reported.
  HookId AddHook(FramePhase phase, std::function<void()> hook);
  void RemoveHook(HookId id) noexcept;
  // Runs once at the end of the current frame (of the next one when called
  // between frames), after the end-of-frame hooks; work added while these
  // calls run waits for the next frame.
  void CallAtEndOfFrame(std::function<void()> work);

  // Application notifications to every awoken component whose object is
  // active in the hierarchy, in update order.
  void SetApplicationFocus(bool has_focus);
  void SetApplicationPause(bool paused);

  // Quit is a request, carried out at the end of the current frame (at the
  // next Step when called between frames): OnApplicationQuit to every awoken
  // component on an active object, then the scene is destroyed and Step
  // returns false from then on.
  void RequestQuit() noexcept { quit_requested_ = true; }
  bool QuitRequested() const noexcept { return quit_requested_; }
  bool HasQuit() const noexcept { return has_quit_; }
  // Carries out the quit now; refused (std::logic_error) during a frame.
  void Shutdown();

  // Routed process signals (see ProcessSignals) only set flags the frame
  // loop reads: a quit signal, read at the frame start and again as the
  // frame's end work begins, calls the quit-signal handler (RequestQuit when
  // none is set); the suspend flag is read at the frame start: the suspend signal tells every component the
  // application pauses, stops the process, and once it is continued tells
  // them it resumes. For tests and hosts that raise the quit flag themselves;
  // async-signal-safe.
  static void RaiseQuitSignal() noexcept;
  void SetQuitSignalHandler(std::function<void()> handler) { quit_signal_handler_ = std::move(handler); }

  // --- Internals shared with scene objects and routines ------------------
  RoutineScheduler& Routines() noexcept { return *routines_; }
  double ScaledTimeExact() const noexcept { return scaled_time_; }
  double RealtimeExact() const noexcept;

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;

  struct Hook {
    HookId id;
    FramePhase phase;
    std::function<void()> work;
  };

  // Scene objects and their destruction.
  void Register(Component& component);
  void Unregister(Component& component) noexcept;
  void CompactUpdateList();
  std::vector<std::shared_ptr<GameObject>>& Roots() noexcept { return roots_; }
  struct PendingAttach {
    GameObject* object;
    std::shared_ptr<Component> component;
  };
  std::shared_ptr<GameObject> CloneNode(const GameObject& original, std::vector<PendingAttach>& attach,
                                        CloneMap& copies);
  void DestroyPending();
  void DestroyObjectNow(GameObject& object);
  void DestroyComponentNow(Component& component);

  // The frame loop.
  void RunHooks(FramePhase phase);
  void RunEndOfFrameCalls();
  void StartPending();
  void DeliverUpdates(bool late);
  template <class Notify>
  void NotifyApplication(const char* what, Notify&& notify);
  void CarryOutQuit();

  // Process signals, read at the frame start.
  void CheckQuitSignal();
  void CheckSuspendSignal();

  WorldOptions options_;
  FrameTime time_;
  double scaled_time_ = 0.0;
  double unscaled_time_ = 0.0;
  double fed_realtime_ = 0.0;
  std::int64_t start_ticks_;  // monotonic clock at creation, in nanoseconds
  FramePhase phase_ = FramePhase::Idle;

  std::vector<std::shared_ptr<GameObject>> roots_;
  std::vector<Component*> updates_;  // every non-transform component, in order added; null = removed
  bool updates_dirty_ = false;
  std::vector<Handle<Component>> pending_start_;
  std::vector<Handle<GameObject>> pending_object_destroy_;
  std::vector<Handle<Component>> pending_component_destroy_;

  std::vector<Hook> hooks_;
  HookId next_hook_id_ = 1;
  std::vector<std::function<void()>> end_of_frame_calls_;
  // Destroyed objects and components live on until the frame ends, so code
  // still running on them (a notification that destroyed its own object)
  // never touches freed memory.
  std::vector<std::shared_ptr<GameObject>> graveyard_objects_;
  std::vector<std::shared_ptr<Component>> graveyard_components_;

  std::unique_ptr<RoutineScheduler> routines_;
  std::function<void()> quit_signal_handler_;
  bool quit_requested_ = false;
  bool has_quit_ = false;
};

// Shorthands for the world an object lives in.
inline void Destroy(GameObject& object) {
  object.GetWorld().Destroy(object);
}
inline void Destroy(Component& component) {
  component.GetWorld().Destroy(component);
}

}  // namespace engine
