#pragma once

#include "platform/framework/fsm.hpp"

namespace framework {

// Base of every procedure: a state of the procedure machine, whose callbacks
// receive that machine as their owner.
class ProcedureBase : public FsmState {
 public:
  std::string_view TypeName() const noexcept override { return "ProcedureBase"; }
};

}  // namespace framework
