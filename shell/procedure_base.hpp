#pragma once

#include "platform/framework/procedure_base.hpp"

namespace Brem {

// Marks the program's procedures; adds nothing to the framework's base.
class ProcedureBase : public framework::ProcedureBase {
 public:
  std::string_view TypeName() const noexcept override { return "ProcedureBase"; }
};

}  // namespace Brem
