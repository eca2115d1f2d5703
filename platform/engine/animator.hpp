#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"

namespace engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Trigger;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

// A state plays for LENGTH seconds at SPEED; looping or not, its normalised
// time keeps growing (2.5 is half way through the third play).
struct AnimatorState {
  std::string name;
  float length = 1.0f;
  float speed = 1.0f;
  bool loop = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0.0f;
};

// From the state named FROM (any state when empty) to TO once every
// condition holds and, with an exit time, the normalised time has reached it.
// DURATION is in seconds; during it the layer is in transition and both
// states play. Triggers a transition tests are consumed when it starts.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::vector<AnimatorCondition> conditions;
  std::optional<float> exitTime;
  float duration = 0.0f;
};

struct AnimatorControllerLayer {
  std::string name;
  std::vector<AnimatorState> states;
  std::string defaultState;  // the first state when empty
  std::vector<AnimatorTransition> transitions;
};

// The state machine an animator runs: shared, never changed while in use.
class RuntimeAnimatorController : public Object {
 public:
  RuntimeAnimatorController(std::string name, std::vector<AnimatorControllerLayer> layers,
                            std::vector<AnimatorControllerParameter> parameters);
  std::string_view TypeName() const noexcept override { return "RuntimeAnimatorController"; }
  const std::vector<AnimatorControllerLayer>& Layers() const noexcept { return layers_; }
  const std::vector<AnimatorControllerParameter>& Parameters() const noexcept { return parameters_; }

 private:
  std::vector<AnimatorControllerLayer> layers_;
  std::vector<AnimatorControllerParameter> parameters_;
};

struct AnimatorStateInfo {
  int fullPathHash = 0;   // StringToHash("<layer name>.<state name>")
  int shortNameHash = 0;  // StringToHash("<state name>")
  float normalizedTime = 0.0f;
  float length = 0.0f;
  float speed = 0.0f;
  bool loop = false;
  // Whether NAME is the state's name or its "<layer>.<state>" path.
  bool IsName(std::string_view name) const;
};

// Runs a controller's layers each frame by the scaled frame time times its
// speed. Play and CrossFade act at once; transitions of the controller start
// in the update that finds their conditions met.
class Animator : public Cloneable<Animator> {
 public:
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  std::string_view TypeName() const noexcept override { return "Animator"; }

  // The hash of state and parameter names: the CRC-32 (zlib's) of the UTF-8
  // bytes, read as a signed 32-bit integer.
  static int StringToHash(std::string_view name);

  const std::shared_ptr<RuntimeAnimatorController>& Controller() const noexcept { return controller_; }
  // Every layer starts over in its default state; parameters take their defaults.
  void SetController(std::shared_ptr<RuntimeAnimatorController> controller);
  float Speed() const noexcept { return speed_; }
  void SetSpeed(float speed) noexcept { speed_ = speed; }

  int LayerCount() const noexcept { return static_cast<int>(layers_.size()); }
  // The layer's name, "" for one out of range; -1 for a name not found.
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view name) const;
  bool HasState(int layer, int state_hash) const;
  bool IsInTransition(int layer) const;
  // Both raise std::out_of_range for a layer out of range; the next state is
  // all zero outside a transition.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;

  // Layer -1 picks the first layer with the state. kKeepTime keeps the time
  // when the state is the current one already, else starts it at 0. A state
  // that is not found is reported and changes nothing.
  void Play(int state_hash, int layer = -1, float normalized_time = kKeepTime);
  void Play(std::string_view state_name, int layer = -1, float normalized_time = kKeepTime) {
    Play(StringToHash(state_name), layer, normalized_time);
  }
  // A transition of DURATION seconds to the state.
  void CrossFadeInFixedTime(int state_hash, float duration, int layer = -1);

  // Parameters by name or hash; a name the controller lacks is reported and
  // ignored (reads give the type's default).
  bool HasParameter(std::string_view name) const { return FindParameter(StringToHash(name)) != nullptr; }
  void SetTrigger(int id);
  void ResetTrigger(int id);
  void SetBool(int id, bool value);
  void SetInteger(int id, int value);
  void SetFloat(int id, float value);
  bool GetBool(int id) const;
  int GetInteger(int id) const;
  float GetFloat(int id) const;
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }

  // Advances every layer by DELTA seconds (times the speed), as a frame does.
  void Advance(float delta);

 protected:
  void Update() override;

 private:
  struct Playing {
    int state = -1;     // index into the layer's states
    float time = 0.0f;  // seconds into the state, scaled by its speed
  };
  struct LayerRun {
    Playing current;
    std::optional<Playing> next;
    float transition_elapsed = 0.0f;
    float transition_duration = 0.0f;
  };
  struct ParameterValue {
    int hash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Trigger;
    float value = 0.0f;  // floats; ints and bools and triggers as 0/1 and whole numbers
  };

  const AnimatorControllerLayer& LayerAt(int layer) const;
  int FindState(int layer, int state_hash) const;
  AnimatorStateInfo InfoOf(int layer, const Playing& playing) const;
  ParameterValue* FindParameter(int id, const char* caller);
  const ParameterValue* FindParameter(int id) const;
  bool Holds(const AnimatorCondition& condition) const;
  void StartTransitions(int layer);
  void Begin(int layer, int state, float duration);

  std::shared_ptr<RuntimeAnimatorController> controller_;
  float speed_ = 1.0f;
  std::vector<LayerRun> layers_;
  std::vector<ParameterValue> parameters_;
};

}  // namespace engine
