/*
 * Runs a state machine whose states are found by their dynamic type. Create builds the machine and
 * initialises its states, Start enters the first one, Update drives the current one, ChangeState
 * swaps it within the call and Shutdown ends the machine for good. A non-null current_ means
 * running, leaving_ blocks a change from inside OnLeave, and shut_down_ blocks another Start.
 * Start, ChangeState, Update and Shutdown hold a shared_ptr to the machine, so a callback may
 * release the last outside owner without freeing it in mid-call.
 */
#include "platform/framework/fsm.hpp"

#include <exception>
#include <typeinfo>
#include <unordered_set>

#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"
#include "platform/framework/type_name.hpp"

namespace framework {

namespace {

std::string StateName(const FsmState& state) {
  return DemangledName(typeid(state));
}

// Runs one shutdown callback and turns a std::exception into a log line, so that the states after
// it still get their callbacks.
template <class Step>
void Guarded(const Fsm& fsm, const FsmState& state, std::string_view step, Step&& run) {
  try {
    run();
  } catch (const std::exception& error) {
    Log::Error(Format("State machine '{0}': {1} of {2} failed: {3}", fsm.GetName(), step, StateName(state),
                      error.what()));
  }
}

}  // namespace

std::shared_ptr<Fsm> Fsm::Create(std::string name, std::vector<std::shared_ptr<FsmState>> states) {
  auto fsm = std::make_shared<Fsm>(PassKey{}, std::move(name), std::move(states));
  // OnInit waits until make_shared is done, because shared_from_this, which Start and the other
  // calls use, works only once a shared_ptr owns the machine.
  for (const auto& state : fsm->states_) {
    state->OnInit(*fsm);
  }
  return fsm;
}

Fsm::Fsm(PassKey, std::string name, std::vector<std::shared_ptr<FsmState>> states)
    : engine::Object(std::move(name)), states_(std::move(states)) {
  if (states_.empty()) {
    throw FsmError(Format("state machine '{0}' needs at least one state", GetName()));
  }
  std::unordered_set<std::type_index> types;
  for (const auto& state : states_) {
    if (!state) {
      throw FsmError(Format("state machine '{0}' was given a null state", GetName()));
    }
    // Compares dynamic types, so a state and one of a class derived from its class may both be
    // present. A true duplicate is refused because GetState returns the first match and would
    // never reach the second.
    if (!types.insert(typeid(*state)).second) {
      throw FsmError(
          Format("state machine '{0}' was given two states of type {1}", GetName(), StateName(*state)));
    }
    // A name the state already has is kept.
    if (state->GetName().empty()) {
      state->SetName(StateName(*state));
    }
  }
}

Fsm::~Fsm() = default;

// The match is exact, so asking for a base class does not find a derived state; this also makes
// the static_cast in GetState<T> valid.
FsmState* Fsm::GetState(std::type_index type) const noexcept {
  for (const auto& state : states_) {
    if (std::type_index(typeid(*state)) == type) {
      return state.get();
    }
  }
  return nullptr;
}

FsmState& Fsm::Require(std::type_index type) const {
  FsmState* state = GetState(type);
  if (state == nullptr) {
    throw FsmError(Format("state machine '{0}' has no state of type {1}", GetName(), DemangledName(type)));
  }
  return *state;
}

// The state becomes current and its time is zeroed before OnEnter, so OnEnter may itself call
// ChangeState; that nested change completes before this call returns.
void Fsm::Enter(FsmState& state) {
  current_ = &state;
  current_time_ = 0;
  state.OnEnter(*this);
}

void Fsm::Start(std::type_index type) {
  if (shut_down_) {
    throw FsmError(Format("state machine '{0}' is shut down", GetName()));
  }
  if (current_ != nullptr) {
    throw FsmError(Format("state machine '{0}' is already running", GetName()));
  }
  auto keep = shared_from_this();
  Enter(Require(type));
}

void Fsm::ChangeState(std::type_index type) {
  if (current_ == nullptr) {
    throw FsmError(Format("state machine '{0}' is not running", GetName()));
  }
  // Without this check, a ChangeState made from OnLeave would run OnLeave again for the same
  // state.
  if (leaving_) {
    throw FsmError(Format("state machine '{0}' cannot change state while {1} is leaving", GetName(),
                          StateName(*current_)));
  }
  // Looked up before the current state leaves, so an unknown type throws with the machine
  // unchanged.
  FsmState& next = Require(type);
  auto keep = shared_from_this();
  leaving_ = true;
  try {
    current_->OnLeave(*this, false);
  } catch (...) {
    // When OnLeave throws, the old state stays current; clearing the flag lets a later change
    // through.
    leaving_ = false;
    throw;
  }
  leaving_ = false;
  Enter(next);
}

void Fsm::Update(float elapsed, float real_elapsed) {
  if (current_ == nullptr) {
    return;
  }
  auto keep = shared_from_this();
  // Added before the callback: with updates of 0.5 seconds, the first OnUpdate after entry reads
  // 0.5 and the second 1.0.
  current_time_ += elapsed;
  current_->OnUpdate(*this, elapsed, real_elapsed);
}

void Fsm::Shutdown() {
  if (shut_down_) {
    return;
  }
  // Set before any callback, so a Shutdown called from OnLeave or OnDestroy returns at once.
  shut_down_ = true;
  auto keep = shared_from_this();
  if (current_ != nullptr && !leaving_) {
    FsmState& state = *current_;
    // Makes ChangeState throw if the final OnLeave tries to move on to another state.
    leaving_ = true;
    Guarded(*this, state, "leave", [&] { state.OnLeave(*this, true); });
  }
  current_ = nullptr;
  for (const auto& state : states_) {
    Guarded(*this, *state, "destroy", [&] { state->OnDestroy(*this); });
    state->MarkDestroyed();
  }
  // Cleared after the last OnDestroy, so states can still read the named values there.
  data_.clear();
  MarkDestroyed();
}

void Fsm::SetData(std::string_view name, Value value) {
  // The transparent comparator finds the key from the view, so only a new name costs a string.
  // Overwriting may also change the type of the value.
  const auto found = data_.find(name);
  if (found != data_.end()) {
    found->second = std::move(value);
  } else {
    data_.emplace(std::string(name), std::move(value));
  }
}

template <class T>
const T& Fsm::GetData(std::string_view name, std::string_view type_name) const {
  const auto found = data_.find(name);
  if (found == data_.end()) {
    throw FsmError(Format("state machine '{0}' has no value named '{1}'", GetName(), name));
  }
  // No conversion takes place: a value stored with SetInt32 cannot be read with GetInt64.
  const T* value = std::get_if<T>(&found->second);
  if (value == nullptr) {
    throw FsmError(Format("value '{0}' of state machine '{1}' is not a {2}", name, GetName(), type_name));
  }
  return *value;
}

std::int32_t Fsm::GetInt32(std::string_view name) const {
  return GetData<std::int32_t>(name, "32-bit integer");
}

std::int64_t Fsm::GetInt64(std::string_view name) const {
  return GetData<std::int64_t>(name, "64-bit integer");
}

// The reference points into data_, so it lasts only until the value is overwritten, removed or
// cleared by Shutdown.
const std::string& Fsm::GetString(std::string_view name) const {
  return GetData<std::string>(name, "string");
}

bool Fsm::HasData(std::string_view name) const {
  return data_.find(name) != data_.end();
}

bool Fsm::RemoveData(std::string_view name) {
  const auto found = data_.find(name);
  if (found == data_.end()) {
    return false;
  }
  data_.erase(found);
  return true;
}

}  // namespace framework
