#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/engine/object.hpp"

namespace framework {

class Fsm;

// A call the state machine refuses: unknown state type, a change while
// leaving or after shutdown, a named value missing or of another type.
class FsmError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A state of an Fsm. Each callback receives the machine that owns the state.
class FsmState : public engine::Object {
 public:
  std::string_view TypeName() const noexcept override { return "FsmState"; }

 protected:
  friend class Fsm;

  // Once, when the machine is created.
  virtual void OnInit(Fsm& /*owner*/) {}
  virtual void OnEnter(Fsm& /*owner*/) {}
  // Every update while this is the current state; scaled and real seconds.
  virtual void OnUpdate(Fsm& /*owner*/, float /*elapsed*/, float /*real_elapsed*/) {}
  // On leaving, also when the machine shuts down (is_shutdown true).
  virtual void OnLeave(Fsm& /*owner*/, bool /*is_shutdown*/) {}
  // Once, when the machine shuts down.
  virtual void OnDestroy(Fsm& /*owner*/) {}

  template <class T>
  void ChangeState(Fsm& owner);
};

// A state machine over states told apart by their type, with named values
// (32-bit and 64-bit integers and strings) that states hand to each other.
// Main thread only. Scripts receive the machine and its states as engine
// objects: after Shutdown they read as destroyed.
class Fsm : public engine::Object {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using Value = std::variant<std::int32_t, std::int64_t, std::string>;

  // Makes the machine and runs OnInit of every state in the order given.
  // Throws FsmError for no states, a null state or two states of one type.
  static std::shared_ptr<Fsm> Create(std::string name, std::vector<std::shared_ptr<FsmState>> states);
  Fsm(PassKey, std::string name, std::vector<std::shared_ptr<FsmState>> states);
  ~Fsm() override;

  std::string_view TypeName() const noexcept override { return "Fsm"; }

  // Enters the first state. Throws FsmError when running or shut down, or for
  // an unknown type.
  void Start(std::type_index type);
  template <class T>
  void Start() {
    Start(typeid(T));
  }

  // Leaves the current state and enters the state of the type, inside the
  // call; a change to the current type leaves and enters it again. Throws
  // FsmError when not running, while a state is leaving, or for an unknown
  // type.
  void ChangeState(std::type_index type);
  template <class T>
  void ChangeState() {
    ChangeState(typeid(T));
  }

  void Update(float elapsed, float real_elapsed);
  // Leave (is_shutdown true) of the current state, then destroy of every
  // state. An exception escaping one of them is logged and the rest still
  // run. Later calls do nothing.
  void Shutdown();

  bool IsRunning() const noexcept { return current_ != nullptr; }
  FsmState* CurrentState() const noexcept { return current_; }
  // Scaled seconds since the current state was entered.
  float CurrentStateTime() const noexcept { return current_time_; }
  FsmState* GetState(std::type_index type) const noexcept;
  template <class T>
  T* GetState() const noexcept {
    return static_cast<T*>(GetState(typeid(T)));
  }
  template <class T>
  bool HasState() const noexcept {
    return GetState(typeid(T)) != nullptr;
  }
  const std::vector<std::shared_ptr<FsmState>>& GetAllStates() const noexcept { return states_; }

  void SetInt32(std::string_view name, std::int32_t value) { SetData(name, value); }
  void SetInt64(std::string_view name, std::int64_t value) { SetData(name, value); }
  void SetString(std::string_view name, std::string value) { SetData(name, std::move(value)); }
  // Throw FsmError when the name holds no value or one of another type.
  std::int32_t GetInt32(std::string_view name) const;
  std::int64_t GetInt64(std::string_view name) const;
  const std::string& GetString(std::string_view name) const;
  bool HasData(std::string_view name) const;
  // False when the name held no value.
  bool RemoveData(std::string_view name);

 private:
  void SetData(std::string_view name, Value value);
  template <class T>
  const T& GetData(std::string_view name, std::string_view type_name) const;
  FsmState& Require(std::type_index type) const;
  void Enter(FsmState& state);

  std::vector<std::shared_ptr<FsmState>> states_;
  FsmState* current_ = nullptr;
  float current_time_ = 0;
  bool leaving_ = false;
  bool shut_down_ = false;
  std::map<std::string, Value, std::less<>> data_;
};

template <class T>
void FsmState::ChangeState(Fsm& owner) {
  owner.ChangeState<T>();
}

}  // namespace framework
