#pragma once

#include <stdexcept>

namespace window {

// SDL could not give what was asked (no display, no renderer, a picture
// that cannot be written); the message says what and why.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace window
