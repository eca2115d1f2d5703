/*
 * Lets scripts replay the button's current transition without a state change.
 */
#include "widgets/stylized_button.hpp"

namespace Brem {

void StylizedButton::UpdateTransition() {
  ApplyTransition(false);
}

}  // namespace Brem
