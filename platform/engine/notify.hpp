#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/engine/component.hpp"
#include "platform/engine/repeated_failures.hpp"

namespace engine::detail {

// The message reported when a notification or receiver throws.
std::string DescribeFailure(const Component& component, std::string_view notification, std::string_view what);

// Runs one notification of a component; an exception escaping it is reported
// (see ReportFailure) and goes no further, so the frame goes on.
template <class Call>
void Deliver(const Component& component, std::string_view notification, Call&& call) noexcept {
  try {
    call();
  } catch (const std::exception& exception) {
    ReportFailure(DescribeFailure(component, notification, exception.what()));
  } catch (...) {
    ReportFailure(DescribeFailure(component, notification, "unknown exception"));
  }
}

// The same for work a host hands to the loop (hooks, end-of-frame calls).
template <class Call>
void RunGuarded(std::string_view what, Call&& call) noexcept {
  try {
    call();
  } catch (const std::exception& exception) {
    ReportFailure(std::string(what) + " failed: " + exception.what());
  } catch (...) {
    ReportFailure(std::string(what) + " failed: unknown exception");
  }
}

}  // namespace engine::detail
