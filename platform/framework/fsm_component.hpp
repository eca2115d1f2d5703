#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/framework_component.hpp"
#include "platform/framework/fsm.hpp"

namespace framework {

// State machines by name, updated every frame with the scaled and unscaled
// frame time; shut down with the framework. The procedure machine is the
// procedure component's own.
class FsmComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "FsmComponent"; }

  // Throws FsmError for a name already in use (and what Fsm::Create throws).
  std::shared_ptr<Fsm> CreateFsm(std::string name, std::vector<std::shared_ptr<FsmState>> states);
  bool HasFsm(std::string_view name) const;
  // Null when there is none.
  std::shared_ptr<Fsm> GetFsm(std::string_view name) const;
  // Shuts the machine down; false when there is none.
  bool DestroyFsm(std::string_view name);
  std::size_t Count() const noexcept { return machines_.size(); }

 protected:
  void Update() override;
  void OnShutdown() override;

 private:
  std::map<std::string, std::shared_ptr<Fsm>, std::less<>> machines_;
};

}  // namespace framework
