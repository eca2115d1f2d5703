#include "platform/engine/world.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "platform/engine/notify.hpp"
#include "platform/engine/player_prefs.hpp"
#include "platform/engine/routine_scheduler.hpp"

namespace engine {

namespace {

World* current_world = nullptr;

// Set by signal handlers, read by the frame loop; nothing else is safe to do
// inside a handler.
std::atomic<bool> quit_signal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnQuitSignal(int /*signal*/) {
  quit_signal.store(true, std::memory_order_relaxed);
}

std::atomic<bool> suspend_signal{false};

extern "C" void OnSuspendSignal(int /*signal*/) {
  suspend_signal.store(true, std::memory_order_relaxed);
}

// 1/scale per axis; an axis scaled to zero has no inverse and maps to zero.
Vector3 InverseScale(Vector3 scale) noexcept {
  return {scale.x != 0.0f ? 1.0f / scale.x : 0.0f, scale.y != 0.0f ? 1.0f / scale.y : 0.0f,
          scale.z != 0.0f ? 1.0f / scale.z : 0.0f};
}

std::int64_t MonotonicNanoseconds() noexcept {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Keeps the phase right even if something unexpected leaves a phase early.
class PhaseGuard {
 public:
  explicit PhaseGuard(FramePhase& phase) noexcept : phase_(phase) {}
  PhaseGuard(const PhaseGuard&) = delete;
  PhaseGuard& operator=(const PhaseGuard&) = delete;
  ~PhaseGuard() { phase_ = FramePhase::Idle; }

 private:
  FramePhase& phase_;
};

}  // namespace

World::World(WorldOptions options)
    : options_(options),
      start_ticks_(MonotonicNanoseconds()),
      routines_(std::make_unique<RoutineScheduler>(*this)) {
  if (current_world != nullptr) {
    throw std::logic_error("a World already exists; only one lives at a time");
  }
  current_world = this;
}

World::~World() {
  if (!has_quit_) {
    CarryOutQuit();
  }
  // Objects created after the quit still get their destruction notifications.
  while (!roots_.empty()) {
    DestroyObjectNow(*roots_.front());
  }
  routines_->StopEverything();
  graveyard_objects_.clear();
  graveyard_components_.clear();
  current_world = nullptr;
}

World* World::Current() noexcept {
  return current_world;
}

double World::RealtimeExact() const noexcept {
  if (options_.clock == ClockMode::Fed) {
    return fed_realtime_;
  }
  return static_cast<double>(MonotonicNanoseconds() - start_ticks_) / 1e9;
}

void World::SetTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0.0f) {
    throw std::invalid_argument("time scale must be a finite value of 0 or more, not " +
                                std::to_string(scale));
  }
  time_.time_scale = scale;
}

// --- Registration --------------------------------------------------------------

void World::Register(Component& component) {
  component.update_slot_ = updates_.size();
  updates_.push_back(&component);
  pending_start_.push_back(MakeHandle(&component));
}

void World::Unregister(Component& component) noexcept {
  if (component.update_slot_ < updates_.size() && updates_[component.update_slot_] == &component) {
    updates_[component.update_slot_] = nullptr;
    updates_dirty_ = true;
  }
}

void World::CompactUpdateList() {
  if (!updates_dirty_) {
    return;
  }
  std::erase(updates_, nullptr);
  for (std::size_t i = 0; i < updates_.size(); ++i) {
    updates_[i]->update_slot_ = i;
  }
  updates_dirty_ = false;
}

// --- Scene -----------------------------------------------------------------------

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
  if (parent != nullptr && (&parent->GetWorld() != this || parent->GetGameObject().IsDestroyed())) {
    throw std::invalid_argument("the parent of \"" + name + "\" is not in this scene");
  }
  auto object = std::make_shared<GameObject>(GameObject::PassKey{}, *this, std::move(name));
  object->transform_->parent_ = parent;
  if (parent != nullptr) {
    parent->children_.push_back(object);
  } else {
    roots_.push_back(object);
  }
  object->active_in_hierarchy_ = parent == nullptr || parent->GetGameObject().active_in_hierarchy_;
  return *object;
}

std::shared_ptr<GameObject> World::CloneNode(const GameObject& original, std::vector<PendingAttach>& attach) {
  auto copy = std::make_shared<GameObject>(GameObject::PassKey{}, *this, original.GetName());
  // Built inactive so that no notification runs before the whole copy exists.
  copy->active_in_hierarchy_ = false;
  copy->active_self_ = original.active_self_;
  copy->layer_ = original.layer_;
  copy->static_ = original.static_;
  std::shared_ptr<Transform> transform = original.transform_->CloneTransform();
  transform->game_object_ = copy.get();
  copy->components_.front() = transform;
  copy->transform_ = std::move(transform);
  for (std::size_t i = 1; i < original.components_.size(); ++i) {
    const Component& component = *original.components_[i];
    if (component.IsDestroyed()) {
      continue;
    }
    std::shared_ptr<Component> clone = component.Clone();
    if (!clone) {
      throw std::invalid_argument("cannot clone \"" + original.GetName() + "\": its " +
                                  std::string(component.TypeName()) + " cannot be cloned");
    }
    attach.push_back({copy.get(), std::move(clone)});
  }
  for (const auto& child : original.transform_->children_) {
    std::shared_ptr<GameObject> child_copy = CloneNode(*child, attach);
    child_copy->transform_->parent_ = copy->transform_.get();
    copy->transform_->children_.push_back(std::move(child_copy));
  }
  return copy;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent, bool world_position_stays) {
  if (original.IsDestroyed()) {
    throw std::invalid_argument("cannot clone the destroyed object \"" + original.GetName() + "\"");
  }
  if (parent != nullptr && (&parent->GetWorld() != this || parent->GetGameObject().IsDestroyed())) {
    throw std::invalid_argument("the parent of the clone of \"" + original.GetName() +
                                "\" is not in this scene");
  }
  // Components are attached only once every one of them could be cloned, so a
  // refused copy leaves nothing behind.
  std::vector<PendingAttach> attach;
  std::shared_ptr<GameObject> copy = CloneNode(original, attach);
  for (auto& [object, component] : attach) {
    object->Attach(std::move(component));
  }
  copy->SetName(original.GetName() + "(Clone)");
  Transform& transform = *copy->transform_;
  transform.parent_ = parent;
  if (parent != nullptr) {
    parent->children_.push_back(copy);
  } else {
    roots_.push_back(copy);
  }
  const Transform& source = *original.transform_;
  if (parent == nullptr || world_position_stays) {
    Vector3 scale = source.LossyScale();
    transform.SetRotation(source.Rotation());
    transform.SetPosition(source.Position());
    if (parent != nullptr) {
      transform.local_scale_ = Vector3::Scale(scale, InverseScale(parent->LossyScale()));
    }
  }
  copy->UpdateActivity();
  return *copy;
}

GameObject* World::Find(std::string_view name_or_path) const noexcept {
  std::size_t slash = name_or_path.find('/');
  if (slash == std::string_view::npos) {
    GameObject* found = nullptr;
    for (const auto& root : roots_) {
      root->VisitSubtree(false, [&found, name_or_path](GameObject& object) {
        if (object.GetName() == name_or_path) {
          found = &object;
          return false;
        }
        return true;
      });
      if (found != nullptr) {
        return found;
      }
    }
    return nullptr;
  }
  std::string_view path = name_or_path;
  if (path.front() == '/') {
    path.remove_prefix(1);
    slash = path.find('/');
  }
  std::string_view root_name = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (const auto& root : roots_) {
    if (root->GetName() != root_name || !root->ActiveInHierarchy()) {
      continue;
    }
    if (Transform* found = root->GetTransform().Find(rest);
        found && found->GetGameObject().ActiveInHierarchy()) {
      return &found->GetGameObject();
    }
  }
  return nullptr;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> result;
  result.reserve(roots_.size());
  for (const auto& root : roots_) {
    result.push_back(root.get());
  }
  return result;
}

bool World::SendMessage(std::string_view object_name, std::string_view method, const std::string& argument) {
  GameObject* object = Find(object_name);
  return object != nullptr && object->SendMessage(method, argument);
}

// --- Destruction -------------------------------------------------------------

void World::Destroy(GameObject& object) {
  if (object.IsDestroyed() || object.destroy_pending_ || &object.GetWorld() != this) {
    return;
  }
  object.destroy_pending_ = true;
  pending_object_destroy_.push_back(MakeHandle(&object));
}

void World::Destroy(Component& component) {
  if (component.IsDestroyed() || component.destroy_pending_) {
    return;
  }
  if (dynamic_cast<Transform*>(&component) != nullptr) {
    ReportError("A Transform is destroyed only with its object");
    return;
  }
  component.destroy_pending_ = true;
  pending_component_destroy_.push_back(MakeHandle(&component));
}

void World::DestroyImmediate(GameObject& object) {
  if (&object.GetWorld() == this) {
    DestroyObjectNow(object);
  }
}

void World::DestroyImmediate(Component& component) {
  if (dynamic_cast<Transform*>(&component) != nullptr) {
    ReportError("A Transform is destroyed only with its object");
    return;
  }
  DestroyComponentNow(component);
}

void World::DestroyComponentNow(Component& component) {
  if (component.IsDestroyed() || component.destroying_ || component.game_object_ == nullptr) {
    return;
  }
  component.destroying_ = true;
  std::shared_ptr<Component> keep = std::static_pointer_cast<Component>(component.shared_from_this());
  if (component.enable_delivered_) {
    component.enable_delivered_ = false;
    detail::Deliver(component, "OnDisable", [&component] { component.OnDisable(); });
  }
  routines_->StopAllStartedBy(component);
  if (component.awoken_) {
    detail::Deliver(component, "OnDestroy", [&component] { component.OnDestroy(); });
  }
  Unregister(component);
  component.MarkDestroyed();
  GameObject& owner = *component.game_object_;
  std::erase(owner.components_, keep);
  component.game_object_ = nullptr;
  component.receivers_.clear();
  graveyard_components_.push_back(std::move(keep));
}

void World::DestroyObjectNow(GameObject& object) {
  if (object.IsDestroyed() || object.destroying_) {
    return;
  }
  // The subtree as it stands now, parents before children.
  std::vector<std::shared_ptr<GameObject>> subtree;
  auto collect = [&subtree](auto& self, GameObject& node) -> void {
    if (node.destroying_ || node.IsDestroyed()) {
      return;
    }
    node.destroying_ = true;
    subtree.push_back(std::static_pointer_cast<GameObject>(node.shared_from_this()));
    for (const auto& child : node.transform_->children_) {
      self(self, *child);
    }
  };
  collect(collect, object);

  for (const auto& node : subtree) {
    node->active_in_hierarchy_ = false;
    for (std::size_t i = 1; i < node->components_.size(); ++i) {
      std::shared_ptr<Component> component = node->components_[i];
      if (component->enable_delivered_) {
        component->enable_delivered_ = false;
        detail::Deliver(*component, "OnDisable", [&component] { component->OnDisable(); });
      }
    }
    routines_->StopAll(*node);
  }
  for (const auto& node : subtree) {
    for (std::size_t i = 1; i < node->components_.size(); ++i) {
      std::shared_ptr<Component> component = node->components_[i];
      if (component->awoken_ && !component->IsDestroyed()) {
        component->destroying_ = true;
        detail::Deliver(*component, "OnDestroy", [&component] { component->OnDestroy(); });
      }
    }
  }
  // Detach from whatever holds each node now: OnDestroy may have moved some.
  for (const auto& node : subtree) {
    Transform& transform = *node->transform_;
    if (transform.parent_ == nullptr || !transform.parent_->GetGameObject().destroying_) {
      transform.RemoveFromParent();
    }
  }
  for (const auto& node : subtree) {
    routines_->StopAll(*node);
    for (const auto& component : node->components_) {
      Unregister(*component);
      component->MarkDestroyed();
      component->game_object_ = nullptr;
      component->receivers_.clear();
      graveyard_components_.push_back(component);
    }
    node->components_.clear();
    node->transform_->children_.clear();
    node->transform_->parent_ = nullptr;
    node->MarkDestroyed();
    graveyard_objects_.push_back(node);
  }
}

void World::DestroyPending() {
  while (!pending_component_destroy_.empty() || !pending_object_destroy_.empty()) {
    auto components = std::move(pending_component_destroy_);
    pending_component_destroy_.clear();
    for (const auto& handle : components) {
      if (auto component = handle.Lock()) {
        DestroyComponentNow(*component);
      }
    }
    auto objects = std::move(pending_object_destroy_);
    pending_object_destroy_.clear();
    for (const auto& handle : objects) {
      if (auto object = handle.Lock()) {
        DestroyObjectNow(*object);
      }
    }
  }
}

// --- Frame loop ----------------------------------------------------------------

bool World::Step(float delta_seconds) {
  if (has_quit_) {
    return false;
  }
  if (phase_ != FramePhase::Idle) {
    throw std::logic_error("World::Step called during a frame");
  }
  PhaseGuard guard(phase_);
  float delta = std::isfinite(delta_seconds) && delta_seconds > 0.0f ? delta_seconds : 0.0f;
  float scaled = delta * time_.time_scale;
  ++time_.frame_count;
  scaled_time_ += scaled;
  unscaled_time_ += delta;
  fed_realtime_ += delta;
  time_.delta_time = scaled;
  time_.unscaled_delta_time = delta;
  time_.time = static_cast<float>(scaled_time_);
  time_.unscaled_time = static_cast<float>(unscaled_time_);

  phase_ = FramePhase::FrameStart;
  CheckQuitSignal();
  CheckSuspendSignal();
  RunHooks(FramePhase::FrameStart);
  phase_ = FramePhase::Start;
  StartPending();
  phase_ = FramePhase::Update;
  DeliverUpdates(false);
  phase_ = FramePhase::Routines;
  routines_->ResumeFramePass();
  phase_ = FramePhase::LateUpdate;
  DeliverUpdates(true);
  phase_ = FramePhase::EndOfFrame;
  routines_->ResumeEndOfFramePass();
  RunHooks(FramePhase::EndOfFrame);
  RunEndOfFrameCalls();
  phase_ = FramePhase::Destruction;
  DestroyPending();
  CompactUpdateList();
  phase_ = FramePhase::Idle;
  if (quit_requested_) {
    CarryOutQuit();
  }
  graveyard_objects_.clear();
  graveyard_components_.clear();
  return !has_quit_;
}

void World::StartPending() {
  // Components added by a Start start in this pass too.
  for (std::size_t i = 0; i < pending_start_.size(); ++i) {
    std::shared_ptr<Component> component = pending_start_[i].Lock();
    if (!component || component->started_ || !component->IsActiveAndEnabled()) {
      continue;
    }
    component->started_ = true;
    detail::Deliver(*component, "Start", [&component] { component->Start(); });
  }
  std::erase_if(pending_start_, [](const Handle<Component>& handle) {
    auto component = handle.Lock();
    return !component || component->started_;
  });
}

void World::DeliverUpdates(bool late) {
  // The graveyard keeps components alive that destroy themselves meanwhile.
  for (std::size_t i = 0; i < updates_.size(); ++i) {
    Component* component = updates_[i];
    if (component == nullptr || !component->started_ || !component->IsActiveAndEnabled()) {
      continue;
    }
    if (late) {
      detail::Deliver(*component, "LateUpdate", [component] { component->LateUpdate(); });
    } else {
      detail::Deliver(*component, "Update", [component] { component->Update(); });
    }
  }
}

HookId World::AddHook(FramePhase phase, std::function<void()> hook) {
  if (phase != FramePhase::FrameStart && phase != FramePhase::EndOfFrame) {
    throw std::invalid_argument("hooks run at the frame start or at the end of the frame");
  }
  HookId id = next_hook_id_++;
  hooks_.push_back({id, phase, std::move(hook)});
  return id;
}

void World::RemoveHook(HookId id) noexcept {
  std::erase_if(hooks_, [id](const Hook& hook) { return hook.id == id; });
}

void World::RunHooks(FramePhase phase) {
  std::vector<HookId> due;
  for (const Hook& hook : hooks_) {
    if (hook.phase == phase) {
      due.push_back(hook.id);
    }
  }
  for (HookId id : due) {
    // A hook may remove others (or itself) while the hooks run.
    auto found = std::find_if(hooks_.begin(), hooks_.end(), [id](const Hook& hook) { return hook.id == id; });
    if (found == hooks_.end()) {
      continue;
    }
    std::function<void()> work = found->work;
    detail::RunGuarded(phase == FramePhase::FrameStart ? "Frame-start hook" : "End-of-frame hook", work);
  }
}

void World::CallAtEndOfFrame(std::function<void()> work) {
  end_of_frame_calls_.push_back(std::move(work));
}

void World::RunEndOfFrameCalls() {
  auto calls = std::move(end_of_frame_calls_);
  end_of_frame_calls_.clear();
  for (auto& call : calls) {
    detail::RunGuarded("End-of-frame call", call);
  }
}

template <class Notify>
void World::NotifyApplication(const char* what, Notify&& notify) {
  for (std::size_t i = 0; i < updates_.size(); ++i) {
    Component* component = updates_[i];
    if (component == nullptr || !component->awoken_ || component->IsDestroyed() ||
        !component->game_object_->ActiveInHierarchy()) {
      continue;
    }
    detail::Deliver(*component, what, [&notify, component] { notify(*component); });
  }
}

void World::SetApplicationFocus(bool has_focus) {
  NotifyApplication("OnApplicationFocus",
                    [has_focus](Component& component) { component.OnApplicationFocus(has_focus); });
}

void World::SetApplicationPause(bool paused) {
  NotifyApplication("OnApplicationPause",
                    [paused](Component& component) { component.OnApplicationPause(paused); });
}

void World::Shutdown() {
  if (phase_ != FramePhase::Idle) {
    throw std::logic_error("World::Shutdown called during a frame; use RequestQuit");
  }
  if (!has_quit_) {
    CarryOutQuit();
  }
}

void World::CarryOutQuit() {
  has_quit_ = true;
  NotifyApplication("OnApplicationQuit", [](Component& component) { component.OnApplicationQuit(); });
  while (!roots_.empty()) {
    DestroyObjectNow(*roots_.front());
  }
  routines_->StopEverything();
  CompactUpdateList();
  detail::RunGuarded("Saving player preferences", [] { PlayerPrefs::SaveIfChanged(); });
}

void World::InstallQuitSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void World::InstallSuspendSignalHandler() {
  struct sigaction action {};
  action.sa_handler = OnSuspendSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
}

void World::CheckSuspendSignal() {
  if (!suspend_signal.exchange(false, std::memory_order_relaxed)) {
    return;
  }
  SetApplicationPause(true);
  // SIGSTOP cannot be caught: the process stops here until it is continued.
  ::raise(SIGSTOP);
  SetApplicationPause(false);
}

void World::RaiseQuitSignal() noexcept {
  quit_signal.store(true, std::memory_order_relaxed);
}

void World::CheckQuitSignal() {
  if (!quit_signal.exchange(false, std::memory_order_relaxed)) {
    return;
  }
  if (quit_signal_handler_) {
    detail::RunGuarded("Quit-signal handler", quit_signal_handler_);
  } else {
    RequestQuit();
  }
}

std::int64_t World::Run(const RunOptions& options) {
  if (options.step) {
    if (options_.clock != ClockMode::Fed) {
      throw std::invalid_argument("a fixed step needs a world on the fed clock");
    }
    if (!std::isfinite(*options.step) || *options.step <= 0.0) {
      throw std::invalid_argument("the fixed step must be a positive number of seconds");
    }
  } else if (options_.clock == ClockMode::Fed) {
    throw std::invalid_argument("a world on the fed clock runs with a fixed step");
  }
  if (!std::isfinite(options.fps) || options.fps < 0.0) {
    throw std::invalid_argument("frames per second must be 0 (unpaced) or more");
  }
  using Clock = std::chrono::steady_clock;
  const auto period =
      options.fps > 0.0
          ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.fps))
          : Clock::duration::zero();
  auto last = Clock::now();
  auto next_tick = last;
  std::int64_t frames = 0;
  while (!has_quit_) {
    if (options.frames && frames >= *options.frames) {
      break;
    }
    if (options.seconds && unscaled_time_ >= *options.seconds) {
      break;
    }
    double delta = 0.0;
    if (options.step) {
      delta = *options.step;
    } else {
      if (period > Clock::duration::zero()) {
        next_tick += period;
        auto now = Clock::now();
        if (next_tick < now - period) {
          next_tick = now;  // fell far behind: do not try to catch up in a burst
        }
        std::this_thread::sleep_until(next_tick);
      }
      auto now = Clock::now();
      delta = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    Step(static_cast<float>(delta));
    ++frames;
  }
  return frames;
}

}  // namespace engine
