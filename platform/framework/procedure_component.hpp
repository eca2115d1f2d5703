#pragma once

#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "platform/framework/framework_component.hpp"
#include "platform/framework/fsm.hpp"
#include "platform/framework/procedure_base.hpp"

namespace framework {

// The procedure state machine as a component. Procedures and the entrance
// are scene settings, given before the component starts. At its start the
// machine is created (init of every procedure); it enters the entrance
// procedure at the end of that first frame, once every component has
// started. Each update forwards the scaled and unscaled frame time.
// Shutdown is leave (is-shutdown true) of the current procedure, then destroy
// of all.
class ProcedureComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "ProcedureComponent"; }

  // Throws FsmError once the machine exists.
  void AddProcedure(std::shared_ptr<ProcedureBase> procedure);
  template <class T, class... Args>
  T& AddProcedure(Args&&... args) {
    auto procedure = std::make_shared<T>(std::forward<Args>(args)...);
    T& result = *procedure;
    AddProcedure(std::move(procedure));
    return result;
  }
  void SetEntranceProcedure(std::type_index type);
  template <class T>
  void SetEntranceProcedure() {
    SetEntranceProcedure(typeid(T));
  }

  // The machine; null before the start and after shutdown.
  const std::shared_ptr<Fsm>& ProcedureFsm() const noexcept { return fsm_; }
  ProcedureBase* CurrentProcedure() const noexcept;
  // Scaled seconds in the current procedure; 0 before the entrance.
  float CurrentProcedureTime() const noexcept { return fsm_ ? fsm_->CurrentStateTime() : 0.0f; }
  ProcedureBase* GetProcedure(std::type_index type) const noexcept;
  template <class T>
  T* GetProcedure() const noexcept {
    return static_cast<T*>(GetProcedure(typeid(T)));
  }
  bool HasProcedure(std::type_index type) const noexcept { return GetProcedure(type) != nullptr; }

 protected:
  void Start() override;
  void Update() override;
  void OnShutdown() override;

 private:
  void EnterEntrance();

  std::vector<std::shared_ptr<FsmState>> procedures_;
  std::optional<std::type_index> entrance_;
  std::shared_ptr<Fsm> fsm_;
};

}  // namespace framework
