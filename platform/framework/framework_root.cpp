/*
 * Connects engine reports to the framework log and expands the managers' table into AddComponent
 * calls on one object.
 */
#include "platform/framework/framework_root.hpp"

#include "platform/engine/report.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/managers.hpp"

namespace framework {

namespace {

LogLevel LevelOf(engine::Severity severity) {
  switch (severity) {
    case engine::Severity::Info:
      return LogLevel::Info;
    case engine::Severity::Warning:
      return LogLevel::Warning;
    case engine::Severity::Error:
      return LogLevel::Error;
  }
  // A value that no case matches is logged as an error.
  return LogLevel::Error;
}

}  // namespace

void BuildFramework(engine::GameObject& root) {
  // Comes first so that reports made while the managers are added already reach the log.
  engine::SetReporter(
      [](engine::Severity severity, std::string_view message) { Log::Write(LevelOf(severity), message); });
#define BREM_ADD_MANAGER(type, name) root.AddComponent<type>();
  BREM_FRAMEWORK_MANAGERS(BREM_ADD_MANAGER)
#undef BREM_ADD_MANAGER
}

}  // namespace framework
