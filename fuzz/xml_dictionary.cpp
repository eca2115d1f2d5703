// Dictionaries come with downloaded resources: any text is parsed into the
// current language's strings or refused with a warning, the strings held
// before stay as they were, and nothing crashes or escapes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/framework/localization_manager.hpp"
#include "platform/framework/log.hpp"
#include "shell/xml_localization_helper.hpp"

namespace {

// Counts warnings instead of printing millions of them.
class WarningCounter final : public framework::LogSink {
 public:
  void Write(framework::LogLevel level, std::string_view message) override {
    if (level == framework::LogLevel::Warning && !message.empty()) {
      ++warnings;
    }
  }
  std::size_t warnings = 0;
};

WarningCounter& Counter() {
  static const auto counter = [] {
    auto sink = std::make_shared<WarningCounter>();
    framework::Log::AddSink(sink);
    return sink;
  }();
  return *counter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WarningCounter& counter = Counter();
  const std::string_view dictionary(reinterpret_cast<const char*>(data), size);
  framework::LocalizationManager manager(framework::Language::English);
  manager.SetHelper(std::make_shared<Brem::XmlLocalizationHelper>());
  manager.AddRawString("Earlier", "kept");
  const std::size_t warnings_before = counter.warnings;
  const bool parsed = manager.ParseData(dictionary);
  // A refusal says why; an accepted text warns about nothing.
  if (parsed != (counter.warnings == warnings_before) || manager.GetRawString("Earlier") != "kept" ||
      !manager.HasRawString("Earlier")) {
    __builtin_trap();
  }
  return 0;
}
