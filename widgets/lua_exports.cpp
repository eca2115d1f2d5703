#include "widgets/lua_exports.hpp"

#include <memory>
#include <string>

#include "platform/scripting/class_builder.hpp"
#include "widgets/animation_waits.hpp"

namespace Brem {

namespace {

template <class Wait>
void RegisterWait(const char* name) {
  using engine::Animator;
  scripting::Class<Wait>(name)
      .Constructor([](Animator* animator, const std::string& state, int layer) {
        return std::make_shared<Wait>(animator, state, layer);
      }, scripting::Defaults(0))
      .Constructor([](Animator* animator, int hash, int layer) {
        return std::make_shared<Wait>(animator, hash, layer);
      }, scripting::Defaults(0))
      .Method("Init", [](Wait& self, Animator* animator, const std::string& state, int layer) {
        self.Init(animator, state, layer);
      }, scripting::Defaults(0))
      .Method("Init", [](Wait& self, Animator* animator, int hash, int layer) {
        self.Init(animator, hash, layer);
      }, scripting::Defaults(0))
      .Method("MoveNext", &Wait::MoveNext)
      .Property("Current", &Wait::Current)
      .Method("Reset", &Wait::Reset)
      .Method("GetEnumerator", &Wait::GetEnumerator);
}

void RegisterAnimationWaits() {
  scripting::Class<AnimationWaitEnumerator>("Brem.AnimationWaitEnumerator")
      .Method("MoveNext", &AnimationWaitEnumerator::MoveNext)
      .Property("Current", &AnimationWaitEnumerator::Current)
      .Method("Reset", &AnimationWaitEnumerator::Reset);
  RegisterWait<WaitForAnimatorState>("Brem.WaitForAnimatorState");
  RegisterWait<WaitForAnimationDone>("Brem.WaitForAnimationDone");
}

}  // namespace

void RegisterWidgetsExports() { RegisterAnimationWaits(); }

}  // namespace Brem
