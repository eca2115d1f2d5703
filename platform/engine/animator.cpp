#include "platform/engine/animator.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

#include <zlib.h>

#include "platform/engine/report.hpp"
#include "platform/engine/world.hpp"

namespace engine {

namespace {

float StateLength(const AnimatorState& state) {
  return state.length > 0.0f ? state.length : 0.0f;
}

}  // namespace

RuntimeAnimatorController::RuntimeAnimatorController(std::string name,
                                                     std::vector<AnimatorControllerLayer> layers,
                                                     std::vector<AnimatorControllerParameter> parameters)
    : layers_(std::move(layers)), parameters_(std::move(parameters)) {
  SetName(std::move(name));
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
  const int hash = Animator::StringToHash(name);
  return hash == shortNameHash || hash == fullPathHash;
}

int Animator::StringToHash(std::string_view name) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
  return static_cast<int>(static_cast<std::uint32_t>(crc));
}

void Animator::SetController(std::shared_ptr<RuntimeAnimatorController> controller) {
  controller_ = std::move(controller);
  layers_.clear();
  parameters_.clear();
  if (!controller_) {
    return;
  }
  for (const auto& layer : controller_->Layers()) {
    LayerRun run;
    for (std::size_t i = 0; i < layer.states.size(); ++i) {
      if (layer.defaultState.empty() ? i == 0 : layer.states[i].name == layer.defaultState) {
        run.current.state = static_cast<int>(i);
        break;
      }
    }
    layers_.push_back(run);
  }
  for (const auto& parameter : controller_->Parameters()) {
    float value = parameter.defaultFloat;
    if (parameter.type == AnimatorControllerParameterType::Int) {
      value = static_cast<float>(parameter.defaultInt);
    } else if (parameter.type != AnimatorControllerParameterType::Float) {
      value = parameter.type == AnimatorControllerParameterType::Bool && parameter.defaultBool ? 1.0f : 0.0f;
    }
    parameters_.push_back({StringToHash(parameter.name), parameter.type, value});
  }
}

std::string Animator::GetLayerName(int layer) const {
  return layer >= 0 && layer < LayerCount() ? controller_->Layers()[layer].name : std::string();
}

int Animator::GetLayerIndex(std::string_view name) const {
  for (int i = 0; i < LayerCount(); ++i) {
    if (controller_->Layers()[i].name == name) {
      return i;
    }
  }
  return -1;
}

const AnimatorControllerLayer& Animator::LayerAt(int layer) const {
  if (layer < 0 || layer >= LayerCount()) {
    throw std::out_of_range("the animator has no layer " + std::to_string(layer));
  }
  return controller_->Layers()[layer];
}

int Animator::FindState(int layer, int state_hash) const {
  if (layer < 0 || layer >= LayerCount()) {
    return -1;
  }
  const auto& states = controller_->Layers()[layer].states;
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (StringToHash(states[i].name) == state_hash) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool Animator::HasState(int layer, int state_hash) const {
  return FindState(layer, state_hash) >= 0;
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < LayerCount() && layers_[layer].next.has_value();
}

AnimatorStateInfo Animator::InfoOf(int layer, const Playing& playing) const {
  const auto& definition = LayerAt(layer);
  AnimatorStateInfo info;
  if (playing.state < 0) {
    return info;
  }
  const AnimatorState& state = definition.states[playing.state];
  info.shortNameHash = StringToHash(state.name);
  info.fullPathHash = StringToHash(definition.name + "." + state.name);
  info.length = StateLength(state);
  info.speed = state.speed;
  info.loop = state.loop;
  info.normalizedTime = info.length > 0.0f ? playing.time / info.length : 1.0f;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  LayerAt(layer);
  return InfoOf(layer, layers_[layer].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  LayerAt(layer);
  const auto& next = layers_[layer].next;
  return next ? InfoOf(layer, *next) : AnimatorStateInfo{};
}

void Animator::Play(int state_hash, int layer, float normalized_time) {
  for (int i = layer < 0 ? 0 : layer; i < LayerCount() && (layer < 0 || i == layer); ++i) {
    const int state = FindState(i, state_hash);
    if (state < 0) {
      continue;
    }
    LayerRun& run = layers_[i];
    const bool same = run.current.state == state;
    run.next.reset();
    run.current.state = state;
    if (normalized_time != kKeepTime) {
      run.current.time = normalized_time * StateLength(controller_->Layers()[i].states[state]);
    } else if (!same) {
      run.current.time = 0.0f;
    }
    return;
  }
  ReportWarning("Animator.Play: no state with hash " + std::to_string(state_hash) + " on " + GetName());
}

void Animator::CrossFadeInFixedTime(int state_hash, float duration, int layer) {
  for (int i = layer < 0 ? 0 : layer; i < LayerCount() && (layer < 0 || i == layer); ++i) {
    if (const int state = FindState(i, state_hash); state >= 0) {
      Begin(i, state, duration);
      return;
    }
  }
  ReportWarning("Animator.CrossFade: no state with hash " + std::to_string(state_hash) + " on " + GetName());
}

void Animator::Begin(int layer, int state, float duration) {
  LayerRun& run = layers_[layer];
  if (!(duration > 0.0f)) {
    run.next.reset();
    run.current = {state, 0.0f};
    return;
  }
  run.next = Playing{state, 0.0f};
  run.transition_elapsed = 0.0f;
  run.transition_duration = duration;
}

Animator::ParameterValue* Animator::FindParameter(int id, const char* caller) {
  for (auto& parameter : parameters_) {
    if (parameter.hash == id) {
      return &parameter;
    }
  }
  ReportWarning(std::string("Animator.") + caller + ": no parameter with hash " + std::to_string(id) +
                " on " + GetName());
  return nullptr;
}

const Animator::ParameterValue* Animator::FindParameter(int id) const {
  for (const auto& parameter : parameters_) {
    if (parameter.hash == id) {
      return &parameter;
    }
  }
  return nullptr;
}

void Animator::SetTrigger(int id) {
  if (auto* parameter = FindParameter(id, "SetTrigger")) {
    parameter->value = 1.0f;
  }
}

void Animator::ResetTrigger(int id) {
  if (auto* parameter = FindParameter(id, "ResetTrigger")) {
    parameter->value = 0.0f;
  }
}

void Animator::SetBool(int id, bool value) {
  if (auto* parameter = FindParameter(id, "SetBool")) {
    parameter->value = value ? 1.0f : 0.0f;
  }
}

void Animator::SetInteger(int id, int value) {
  if (auto* parameter = FindParameter(id, "SetInteger")) {
    parameter->value = static_cast<float>(value);
  }
}

void Animator::SetFloat(int id, float value) {
  if (auto* parameter = FindParameter(id, "SetFloat")) {
    parameter->value = value;
  }
}

bool Animator::GetBool(int id) const {
  const auto* parameter = FindParameter(id);
  return parameter != nullptr && parameter->value != 0.0f;
}

int Animator::GetInteger(int id) const {
  const auto* parameter = FindParameter(id);
  return parameter != nullptr ? static_cast<int>(parameter->value) : 0;
}

float Animator::GetFloat(int id) const {
  const auto* parameter = FindParameter(id);
  return parameter != nullptr ? parameter->value : 0.0f;
}

bool Animator::Holds(const AnimatorCondition& condition) const {
  const auto* parameter = FindParameter(StringToHash(condition.parameter));
  if (parameter == nullptr) {
    return false;
  }
  const float value = parameter->value;
  switch (condition.mode) {
    case AnimatorConditionMode::If:
      return value != 0.0f;
    case AnimatorConditionMode::IfNot:
      return value == 0.0f;
    case AnimatorConditionMode::Greater:
      return value > condition.threshold;
    case AnimatorConditionMode::Less:
      return value < condition.threshold;
    case AnimatorConditionMode::Equals:
      return value == condition.threshold;
    case AnimatorConditionMode::NotEqual:
      return value != condition.threshold;
  }
  return false;
}

void Animator::StartTransitions(int layer) {
  LayerRun& run = layers_[layer];
  const auto& definition = controller_->Layers()[layer];
  if (run.next || run.current.state < 0) {
    return;
  }
  const AnimatorState& current = definition.states[run.current.state];
  const float normalized = InfoOf(layer, run.current).normalizedTime;
  for (const auto& transition : definition.transitions) {
    if (!transition.from.empty() && transition.from != current.name) {
      continue;
    }
    if (transition.exitTime && normalized < *transition.exitTime) {
      continue;
    }
    bool met = true;
    for (const auto& condition : transition.conditions) {
      met = met && Holds(condition);
    }
    const int target = FindState(layer, StringToHash(transition.to));
    if (!met || target < 0) {
      continue;
    }
    for (const auto& condition : transition.conditions) {
      if (auto* parameter = FindParameter(StringToHash(condition.parameter), "transition");
          parameter != nullptr && parameter->type == AnimatorControllerParameterType::Trigger) {
        parameter->value = 0.0f;
      }
    }
    Begin(layer, target, transition.duration);
    return;
  }
}

void Animator::Advance(float delta) {
  if (!controller_) {
    return;
  }
  const float step = delta * speed_;
  const auto& definitions = controller_->Layers();
  for (int i = 0; i < LayerCount(); ++i) {
    LayerRun& run = layers_[i];
    const auto advance = [&](Playing& playing) {
      if (playing.state >= 0) {
        playing.time += step * definitions[i].states[playing.state].speed;
      }
    };
    advance(run.current);
    if (run.next) {
      advance(*run.next);
      run.transition_elapsed += step;
      if (run.transition_elapsed >= run.transition_duration) {
        run.current = *run.next;
        run.next.reset();
      }
    }
    StartTransitions(i);
  }
}

void Animator::Update() {
  Advance(GetWorld().GetTime().delta_time);
}

}  // namespace engine
