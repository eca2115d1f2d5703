#pragma once

#include <string>

namespace engine {

// Failures that may recur every frame (a notification, routine or hook that
// throws, a framework handler or state machine update that fails) are
// reported at error level through here: a failure is reported in full (its
// message with any traceback) the first time, and while it keeps recurring
// only as a count, once per second of unscaled frame time:
// "<first line of the message> (repeated N times)". So a script that fails
// every frame cannot fill a disk. Main thread only.
void ReportFailure(std::string message);

namespace detail {

// Reports the counts due at UNSCALED_SECONDS of the world's clock; the world
// calls it at the end of every frame.
void ReportRepeatedFailures(double unscaled_seconds);

}  // namespace detail

}  // namespace engine
