#pragma once

#include <memory>

#include "shell/boot_plan.hpp"

namespace Brem {

// A boot plan's process-wide settings while they are in force. When it goes,
// what was there before comes back: the working directory, the application
// facts, the preferences file, the layer names, the keys, the package's assets
// and the handlers of the process's signals.
class AppliedBootPlan {
 public:
  AppliedBootPlan(AppliedBootPlan&&) noexcept;
  AppliedBootPlan& operator=(AppliedBootPlan&&) = delete;
  AppliedBootPlan(const AppliedBootPlan&) = delete;
  AppliedBootPlan& operator=(const AppliedBootPlan&) = delete;
  ~AppliedBootPlan();

 private:
  friend AppliedBootPlan ApplyBootPlan(const BootPlan& plan);
  struct Previous;
  explicit AppliedBootPlan(std::unique_ptr<Previous> previous);

  std::unique_ptr<Previous> previous_;
};

// The only writer of the process-wide settings of a boot: the working
// directory, the application facts (and with them the preferences file), the
// layer names, the keys, the package's assets, the routing of the process's
// signals and the scripts' exports. The exports are registered once per
// process and stay: they are the same for every boot. On a failure nothing
// stays changed. Last, it removes from the persistent folder the temporary
// files of saves whose processes were killed (base::RemoveStaleTemporaryFiles).
[[nodiscard]] AppliedBootPlan ApplyBootPlan(const BootPlan& plan);

}  // namespace Brem
