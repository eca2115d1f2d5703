/*
 * Turns touches and mouse buttons into hover, press, drag, click and selection notifications on
 * scene objects. Enabled raycasters and event systems enter themselves in two global lists; only
 * the last enabled system processes input. For each pointer, a raycast over all live raycasters
 * yields hits sorted front first, and the first hit drives hover, press, drag and release in that
 * order. A record per pointer id carries the state between frames. Objects are held there by
 * handle, because a handler may destroy what a later step would touch.
 */
#include "platform/engine/event_system.hpp"

#include <algorithm>

#include "platform/engine/game_object.hpp"
#include "platform/engine/graphic.hpp"
#include "platform/engine/handle_list.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/notify.hpp"
#include "platform/engine/rect_transform_utility.hpp"
#include "platform/engine/sorting_layers.hpp"
#include "platform/engine/world.hpp"

namespace engine {

namespace {

std::vector<GraphicRaycaster*>& Raycasters() {
  // Never destroyed: components that outlive static destruction still
  // leave it safely.
  static auto* raycasters = new std::vector<GraphicRaycaster*>();
  return *raycasters;
}

// The enabled systems in the order they were enabled; the last is current,
// so disabling it hands over to the one enabled before. Never destroyed, as
// the raycasters.
std::vector<EventSystem*>& EnabledSystems() {
  static auto* systems = new std::vector<EventSystem*>();
  return *systems;
}

// The place of every object in the scene, depth first from the roots.
std::map<const GameObject*, int> HierarchyOrder(const World& world) {
  std::map<const GameObject*, int> order;
  int next = 0;
  auto visit = [&order, &next](auto& self, const Transform& transform) -> void {
    // Numbered before its children: a root gets 0, its first child 1, that child's own child 2,
    // and the root's second child 3.
    order[&transform.GetGameObject()] = next++;
    for (int i = 0; i < transform.ChildCount(); ++i) {
      self(self, transform.GetChild(i));
    }
  };
  for (const GameObject* root : world.RootObjects()) {
    visit(visit, root->GetTransform());
  }
  return order;
}

// The enabled components of one object that handle T.
template <class T>
std::vector<Handle<Component>> HandlersOn(const GameObject& object) {
  // Collected before any is called, so a handler that adds or removes components does not disturb
  // the loop over the object.
  std::vector<Handle<Component>> found;
  for (const auto& component : object.Components()) {
    if (dynamic_cast<T*>(component.get()) != nullptr && !component->IsDestroyed() &&
        component->IsActiveAndEnabled()) {
      found.push_back(Handle<Component>(component));
    }
  }
  return found;
}

// The nearest object from start upward with a handler of T, or null.
template <class T>
GameObject* HandlerObject(GameObject* start) {
  // The start object counts too, so a hit on a button's label climbs to the button if the label
  // has no handler itself.
  for (GameObject* at = start; at != nullptr;) {
    if (!HandlersOn<T>(*at).empty()) {
      return at;
    }
    Transform* parent = at->GetTransform().Parent();
    at = parent != nullptr ? &parent->GetGameObject() : nullptr;
  }
  return nullptr;
}

// Delivers to every handler of T on the object; true when there was one.
template <class T, class Call>
bool Execute(GameObject* object, const char* what, Call&& call) {
  if (object == nullptr) {
    return false;
  }
  auto handlers = HandlersOn<T>(*object);
  for (const Handle<Component>& handler : handlers) {
    // Looked up again just before its call, since an earlier handler may have destroyed this
    // component.
    if (Component* component = handler.Get()) {
      detail::Deliver(*component, what, [&] { call(*dynamic_cast<T*>(component)); });
    }
  }
  return !handlers.empty();
}

// Delivers to the nearest handler upward; the object that took it, or null.
template <class T, class Call>
GameObject* ExecuteHierarchy(GameObject* start, const char* what, Call&& call) {
  // The target is fixed before delivery, and a null target passes through Execute without effect.
  GameObject* target = HandlerObject<T>(start);
  Execute<T>(target, what, call);
  return target;
}

bool IsAncestorOrSelf(const GameObject& ancestor, const GameObject& object) {
  return &ancestor == &object || object.GetTransform().IsChildOf(ancestor.GetTransform());
}

}  // namespace

GraphicRaycaster::~GraphicRaycaster() {
  std::erase(Raycasters(), this);
}

void GraphicRaycaster::OnEnable() {
  // Keeps each raycaster in the list once; a second entry would report its graphics twice.
  if (std::find(Raycasters().begin(), Raycasters().end(), this) == Raycasters().end()) {
    Raycasters().push_back(this);
  }
}

void GraphicRaycaster::OnDisable() {
  std::erase(Raycasters(), this);
}

const std::vector<GraphicRaycaster*>& GraphicRaycaster::AllRaycasters() noexcept {
  return Raycasters();
}

// Only a canvas on the raycaster's own object counts, not one on a parent. Without an enabled one
// the result is null and Raycast adds no hits.
Canvas* GraphicRaycaster::GetCanvas() const {
  for (Canvas* canvas : GetGameObject().GetComponents<Canvas>()) {
    if (canvas->IsActiveAndEnabled()) {
      return canvas;
    }
  }
  return nullptr;
}

Camera* GraphicRaycaster::EventCamera() const {
  Canvas* canvas = GetCanvas();
  return canvas != nullptr ? canvas->EventCamera() : nullptr;
}

void GraphicRaycaster::Raycast(Vector2 screen_point, const std::map<const GameObject*, int>& hierarchy,
                               std::vector<std::pair<DrawingKey, RaycastResult>>& hits) {
  Canvas* canvas = GetCanvas();
  if (canvas == nullptr) {
    return;
  }
  // A null camera is a valid case: the viewport, layer and distance checks are then skipped, and
  // the view direction is plain forward.
  Camera* camera = canvas->EventCamera();
  if (camera != nullptr && !camera->PixelRect().Contains(screen_point)) {
    return;
  }
  for (Graphic* graphic : GetGameObject().GetComponentsInChildren<Graphic>()) {
    // Graphics on layers the camera does not draw cannot be hit.
    if (graphic->GetCanvas() != canvas ||
        (camera != nullptr && (camera->CullingMask() & (1 << graphic->GetGameObject().GetLayer())) == 0)) {
      continue;
    }
    Vector3 facing = graphic->GetTransform().Rotation() * Vector3::Forward();
    Vector3 view = camera != nullptr ? camera->GetTransform().Forward() : Vector3::Forward();
    // The dot product is positive when the graphic faces the same way as the view. Zero means it
    // is seen edge-on, which counts as reversed.
    if (ignore_reversed_ && Vector3::Dot(facing, view) <= 0.0f) {
      continue;
    }
    if (!graphic->Raycast(screen_point, camera)) {
      continue;
    }
    RaycastResult hit;
    RectTransform* rect = graphic->GetRectTransform();
    auto world = RectTransformUtility::ScreenPointToWorldPointInRectangle(*rect, screen_point, camera);
    // If the screen point has no matching point on the rectangle's plane, the position falls back
    // to the zero vector.
    hit.world_position = world.value_or(Vector3());
    if (camera != nullptr) {
      // Depth along the camera's forward axis, not the straight-line distance; a negative value
      // lies behind the camera and is no hit.
      hit.distance = Vector3::Dot(hit.world_position - camera->GetTransform().Position(),
                                  camera->GetTransform().Forward());
      if (hit.distance < 0.0f) {
        continue;
      }
    }
    hit.game_object = MakeHandle(&graphic->GetGameObject());
    hit.graphic = MakeHandle(graphic);
    hit.module = MakeHandle(this);
    hit.screen_position = screen_point;
    hit.sorting_layer = canvas->EffectiveSortingLayer();
    hit.sorting_order = canvas->EffectiveSortingOrder();
    auto place = hierarchy.find(&graphic->GetGameObject());
    // An object absent from the hierarchy map gets place 0.
    hits.emplace_back(canvas->KeyAt(place != hierarchy.end() ? place->second : 0), std::move(hit));
  }
}

EventSystem::~EventSystem() {
  std::erase(EnabledSystems(), this);
}

EventSystem* EventSystem::Current() noexcept {
  return EnabledSystems().empty() ? nullptr : EnabledSystems().back();
}

void EventSystem::OnEnable() {
  // Erasing before adding moves the system to the end of the list, which makes it current.
  std::erase(EnabledSystems(), this);
  EnabledSystems().push_back(this);
}

void EventSystem::OnDisable() {
  std::erase(EnabledSystems(), this);
  // Records are dropped without OnPointerUp, OnEndDrag or OnPointerExit. With the button states
  // reset too, a button still held when the system is enabled again counts as a new press. The
  // selection is kept.
  pointers_.clear();
  mouse_down_ = {};
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  GameObject* old = selected_.Get();
  if (old == object) {
    return;
  }
  // Stored before either notification, so a handler that asks for the selected object already gets
  // the new one.
  selected_ = MakeHandle(object);
  Execute<DeselectHandler>(old, "OnDeselect", [](DeselectHandler& handler) { handler.OnDeselect(); });
  Execute<SelectHandler>(object, "OnSelect", [](SelectHandler& handler) { handler.OnSelect(); });
}

bool EventSystem::IsPointerOverGameObject(int pointer_id) const {
  PointerEventData* data = FindPointer(pointer_id);
  return data != nullptr && static_cast<bool>(data->pointer_enter);
}

PointerEventData* EventSystem::FindPointer(int pointer_id) const {
  auto found = pointers_.find(pointer_id);
  return found != pointers_.end() ? found->second.get() : nullptr;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen_point) const {
  std::vector<std::pair<DrawingKey, RaycastResult>> hits;
  auto hierarchy = HierarchyOrder(GetWorld());
  for (const Handle<GraphicRaycaster>& raycaster : LiveHandles(GraphicRaycaster::AllRaycasters())) {
    if (raycaster && raycaster->IsActiveAndEnabled()) {
      raycaster->Raycast(screen_point, hierarchy, hits);
    }
  }
  // Greater keys come first. The sort is stable, so hits with equal keys stay in the order they
  // were found.
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
  std::vector<RaycastResult> results;
  results.reserve(hits.size());
  for (auto& [key, hit] : hits) {
    // Numbered after sorting, so index 0 is the frontmost hit.
    hit.index = static_cast<int>(results.size());
    results.push_back(std::move(hit));
  }
  return results;
}

PointerEventData& EventSystem::Pointer(int pointer_id, InputButton button) {
  // The lookup inserts an empty slot for a new id, which is filled here. The button is set only
  // then; later calls for the same id ignore the argument.
  auto& slot = pointers_[pointer_id];
  if (!slot) {
    slot = std::make_shared<PointerEventData>();
    slot->pointer_id = pointer_id;
    slot->button = button;
  }
  return *slot;
}

void EventSystem::Process() {
  if (!IsActiveAndEnabled() || Current() != this) {
    return;
  }
  for (int i = 0; i < Input::TouchCount(); ++i) {
    Touch touch = Input::GetTouch(i);
    bool known = pointers_.contains(touch.finger_id);
    PointerEventData& data = Pointer(touch.finger_id, InputButton::Left);
    // A finger without a record counts as pressed in any phase, for instance when the system was
    // enabled while the finger was already down.
    bool pressed = touch.phase == TouchPhase::Began || !known;
    bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    ProcessPointer(data, touch.position, pressed, released, true);
    // Dropped only after the release has been handled, so the finger's next touch starts with a
    // new record.
    if (released) {
      pointers_.erase(touch.finger_id);
    }
  }
  if (Input::MousePresent()) {
    Vector2 mouse = Input::MousePosition().ToVector2();
    constexpr int kIds[] = {kLeftMousePointerId, kRightMousePointerId, kMiddleMousePointerId};
    for (int button = 0; button < 3; ++button) {
      bool down = Input::GetMouseButton(button);
      bool was_down = mouse_down_[static_cast<std::size_t>(button)];
      // Stored before the handlers run: if one of them disables the system, the reset in OnDisable
      // is not overwritten with this button's state.
      mouse_down_[static_cast<std::size_t>(button)] = down;
      // The left button's record also carries the hovering.
      if (button == 0 || down || was_down) {
        PointerEventData& data = Pointer(kIds[button], static_cast<InputButton>(button));
        // Press and release are the changes between two passes: up then down is a press, down then
        // up a release, and held is neither. The right and middle buttons get a pass only while
        // down and in the pass that sees them released.
        ProcessPointer(data, mouse, down && !was_down, !down && was_down, button == 0);
      }
    }
  }
}

void EventSystem::ProcessPointer(PointerEventData& data, Vector2 position, bool pressed, bool released,
                                 bool hovers) {
  auto keep = data.shared_from_this();  // a handler may disable the system
  data.delta = position - data.position;
  data.position = position;
  data.used = false;
  std::vector<RaycastResult> hits = RaycastAll(position);
  data.pointer_current_raycast = hits.empty() ? RaycastResult{} : hits.front();
  GameObject* current = data.pointer_current_raycast.GetGameObject();
  // The order matters to handlers: an object is entered before it is pressed, and a last movement
  // is dragged before the release ends the drag.
  if (hovers) {
    MoveHover(data, current);
  }
  if (pressed) {
    Press(data, current);
  }
  Drag(data);
  if (released) {
    Release(data, current);
    if (data.pointer_id >= 0) {
      MoveHover(data, nullptr);  // a lifted finger leaves what it was over
    }
  }
}

void EventSystem::MoveHover(PointerEventData& data, GameObject* current) {
  GameObject* old = data.pointer_enter.Get();
  if (old == current) {
    return;
  }
  if (current != nullptr) {
    data.enter_event_camera = MakeHandle(
        data.pointer_current_raycast.module ? data.pointer_current_raycast.module->EventCamera() : nullptr);
  }
  // Exits from the old object up to (not including) an ancestor of the new
  // one, then enters from the new one up to the same ancestor.
  for (GameObject* at = old; at != nullptr;) {
    // Moving from A to B under the same panel, A gets the exit and B the enter, while the panel,
    // an ancestor of both, gets neither. Leaving all UI has no new object, so the exits run up to
    // the root.
    if (current != nullptr && IsAncestorOrSelf(*at, *current)) {
      break;
    }
    Execute<PointerExitHandler>(at, "OnPointerExit",
                                [&data](PointerExitHandler& h) { h.OnPointerExit(data); });
    Transform* parent = at->GetTransform().Parent();
    at = parent != nullptr ? &parent->GetGameObject() : nullptr;
  }
  // Set between the two loops: exit handlers still find the old object in the record, enter
  // handlers the new one.
  data.pointer_enter = MakeHandle(current);
  for (GameObject* at = current; at != nullptr;) {
    if (old != nullptr && IsAncestorOrSelf(*at, *old)) {
      break;
    }
    Execute<PointerEnterHandler>(at, "OnPointerEnter",
                                 [&data](PointerEnterHandler& h) { h.OnPointerEnter(data); });
    Transform* parent = at->GetTransform().Parent();
    at = parent != nullptr ? &parent->GetGameObject() : nullptr;
  }
}

void EventSystem::Press(PointerEventData& data, GameObject* current) {
  data.eligible_for_click = true;
  data.delta = Vector2::Zero();
  data.dragging = false;
  // Set before OnInitializePotentialDrag is sent, so that handler can turn the threshold off for
  // this press.
  data.use_drag_threshold = true;
  data.press_position = data.position;
  data.pointer_press_raycast = data.pointer_current_raycast;
  data.press_event_camera = MakeHandle(
      data.pointer_current_raycast.module ? data.pointer_current_raycast.module->EventCamera() : nullptr);
  if (data.button == InputButton::Left) {
    // A press where nothing upward handles selection passes null and so clears it. Touches are
    // registered as the left button and select too; the right and middle buttons leave the
    // selection alone.
    SetSelectedGameObject(HandlerObject<SelectHandler>(current));
  }
  GameObject* pressed = ExecuteHierarchy<PointerDownHandler>(
      current, "OnPointerDown", [&data](PointerDownHandler& h) { h.OnPointerDown(data); });
  // An object that handles only clicks gets no OnPointerDown but is still remembered as pressed,
  // because Release clicks only the pressed object.
  if (pressed == nullptr) {
    pressed = HandlerObject<PointerClickHandler>(current);
  }
  float now = GetWorld().RealtimeSinceStartup();
  // Counts presses on the same object, timed from press to press: the second within
  // kDoubleClickTime gives 2, the third 3. A pause that long or another object starts again at 1.
  // last_press comes from the previous Release.
  data.click_count =
      pressed != nullptr && pressed == data.last_press.Get() && now - data.click_time < kDoubleClickTime
          ? data.click_count + 1
          : 1;
  data.click_time = now;
  data.pointer_press = MakeHandle(pressed);
  data.raw_pointer_press = MakeHandle(current);
  // Chosen once per press; if nothing upward handles drags, Drag does nothing until the next
  // press.
  data.pointer_drag = MakeHandle(HandlerObject<DragHandler>(current));
  Execute<InitializePotentialDragHandler>(
      data.pointer_drag.Get(), "OnInitializePotentialDrag",
      [&data](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::Drag(PointerEventData& data) {
  GameObject* target = data.pointer_drag.Get();
  if (target == nullptr || !data.IsPointerMoving()) {
    return;
  }
  if (!data.dragging) {
    float threshold = static_cast<float>(drag_threshold_);
    // Squares are compared, which saves the root. With the default of 10, a move of (6, 7) gives
    // 85 < 100 and waits, while (6, 8) gives 100 and starts the drag. Once dragging, the distance
    // no longer matters.
    if (data.use_drag_threshold &&
        (data.press_position - data.position).SqrMagnitude() < threshold * threshold) {
      return;
    }
    data.dragging = true;
    // A press that became a drag does not end in a click.
    data.eligible_for_click = false;
    Execute<BeginDragHandler>(target, "OnBeginDrag", [&data](BeginDragHandler& h) { h.OnBeginDrag(data); });
  }
  // The handle is read again because OnBeginDrag may have destroyed the target. The first OnDrag
  // follows in the same pass.
  Execute<DragHandler>(data.pointer_drag.Get(), "OnDrag", [&data](DragHandler& h) { h.OnDrag(data); });
}

void EventSystem::Release(PointerEventData& data, GameObject* current) {
  GameObject* pressed = data.pointer_press.Get();
  Execute<PointerUpHandler>(pressed, "OnPointerUp", [&data](PointerUpHandler& h) { h.OnPointerUp(data); });
  if (pressed != nullptr && data.eligible_for_click &&
      HandlerObject<PointerClickHandler>(current) == pressed) {
    Execute<PointerClickHandler>(pressed, "OnPointerClick",
                                 [&data](PointerClickHandler& h) { h.OnPointerClick(data); });
  }
  if (data.dragging) {
    Execute<EndDragHandler>(data.pointer_drag.Get(), "OnEndDrag",
                            [&data](EndDragHandler& h) { h.OnEndDrag(data); });
  }
  // Cleared after the handlers, which can still read the press and drag state. last_press takes
  // the pressed object before the reset, for the next press to compare.
  data.eligible_for_click = false;
  data.dragging = false;
  data.last_press = data.pointer_press;
  data.pointer_press.Reset();
  data.raw_pointer_press.Reset();
  data.pointer_drag.Reset();
}

}  // namespace engine
