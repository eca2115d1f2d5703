#pragma once

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <utility>

namespace test_support {

// The message of the ERROR that CALL raises; fails the test (and gives "")
// when it raises none or another kind.
template <class Error = std::exception, class Call>
std::string MessageOf(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const std::exception& error) {
    if (dynamic_cast<const Error*>(&error) != nullptr) {
      return error.what();
    }
    ADD_FAILURE() << "expected " << typeid(Error).name() << ", got " << typeid(error).name() << ": "
                  << error.what();
    return {};
  }
  ADD_FAILURE() << "expected " << typeid(Error).name() << ", nothing was raised";
  return {};
}

}  // namespace test_support
