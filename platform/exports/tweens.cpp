// The tween package under the namespace Tweening: Tweening.Tween (To, Kill,
// KillAll, activeCount), the handles it gives (Tweening.Tweener) and the
// eases (Tweening.Ease).

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/callback.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/tween.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"
#include "platform/scripting/lua_value.hpp"

namespace exports {

namespace {

using engine::Color;
using engine::Ease;
using engine::Tween;
using engine::Tweens;
using engine::Vector2;
using engine::Vector3;

// A target is found by identity: the same engine object, table or function.
const void* TargetOf(const scripting::LuaValue& target) {
  // An exception is an ordinary outcome here: a table or function that cannot be converted to an
  // object handle may throw, and the search then goes on with its Lua identity. The native pointer
  // is tried first, so two Lua values that refer to one engine object give the same target.
  try {
    if (auto* object = target.As<engine::Handle<engine::Object>>().Get()) {
      return object;
    }
  } catch (const std::exception&) {
    // not an engine object: its Lua identity
  }
  // Reached when the conversion threw and also when the handle resolved to null.
  return target.Identity();
}

// Shared body of the four Tween.To overloads, instantiated for float, Vector2, Vector3 and Color.
// It takes an end value but no start value; the getter is what gives access to the current one.
template <class V>
std::shared_ptr<Tween> To(engine::Callback<V()> getter, engine::Callback<void(V)> setter, V end, float duration) {
  // Checked before a tween is made, so the script gets the error at its own call and no tween is
  // left behind.
  if (!getter || !setter) {
    throw std::invalid_argument("Tween.To needs a getter and a setter");
  }
  return Tweens::To(std::function<V()>(getter), std::function<void(V)>(setter), end, duration);
}

void RegisterEases() {
  scripting::Enum<Ease> eases("Tweening.Ease");
  // Relies on the eases being numbered from 0 without gaps and on InOutBack being the last; an
  // ease placed after it would get no script name until this bound is moved.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBack); ++i) {
    auto ease = static_cast<Ease>(i);
    eases.Value(std::string(engine::EaseName(ease)), ease);
  }
}

// The setters return the tween again so that calls can be chained. shared_from_this turns the
// reference into a shared pointer, which requires that the tween is already owned by one, as those
// returned by To are.
void RegisterTweener() {
  scripting::Class<Tween>("Tweening.Tweener")
      .Method("SetEase", [](Tween& self, Ease ease) { return self.SetEase(ease).shared_from_this(); })
      .Method("SetUpdate", [](Tween& self, bool unscaled) { return self.SetUnscaledTime(unscaled).shared_from_this(); })
      .Method("SetTarget",
              [](Tween& self, scripting::LuaValue target) { return self.SetTarget(TargetOf(target)).shared_from_this(); })
      .Method("OnUpdate",
              [](Tween& self, engine::Callback<void()> callback) {
                // An empty callback is passed on as nullptr and not wrapped; OnComplete does the
                // same.
                return self.OnUpdate(callback ? Tween::Callback(callback) : nullptr).shared_from_this();
              })
      .Method("OnComplete",
              [](Tween& self, engine::Callback<void()> callback) {
                return self.OnComplete(callback ? Tween::Callback(callback) : nullptr).shared_from_this();
              })
      .Method("Kill", &Tween::Kill, scripting::Defaults(false))
      .Method("Complete", &Tween::Complete)
      .Method("IsActive", &Tween::IsActive)
      .Method("IsComplete", &Tween::IsComplete)
      .Property("duration", &Tween::Duration)
      .Property("elapsed", &Tween::Elapsed)
      .Property("ease", &Tween::GetEase)
      .Property("isUnscaled", &Tween::UnscaledTime);
}

// Kill converts its target with TargetOf, just as SetTarget does, so both arrive at the same
// pointer for the same object.
void RegisterTweenFunctions() {
  scripting::StaticClass("Tweening.Tween")
      .Static("To", &To<float>)
      .Static("To", &To<Vector2>)
      .Static("To", &To<Vector3>)
      .Static("To", &To<Color>)
      .Static("Kill",
              [](scripting::LuaValue target, bool complete) { return Tweens::Kill(TargetOf(target), complete); },
              scripting::Defaults(false))
      .Static("KillAll", &Tweens::KillAll, scripting::Defaults(false))
      .StaticProperty("activeCount", &Tweens::ActiveCount);
}

}  // namespace

void RegisterTweens() {
  RegisterEases();
  RegisterTweener();
  RegisterTweenFunctions();
}

}  // namespace exports
