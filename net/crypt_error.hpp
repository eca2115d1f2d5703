#pragma once

#include <stdexcept>
#include <string>

namespace Brem {

// A key, mode or cipher text that the crypto helpers refuse. Messages never
// carry key material.
class CryptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Brem
