// Dictionaries come with downloaded resources: any text is parsed into
// strings or refused with a warning, and every string it gave formats with
// any arguments into a text (a damaged format is logged and kept unformatted),
// never a crash or an escaping exception.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "fuzz/discard_log.hpp"
#include "platform/framework/data_lines.hpp"
#include "platform/framework/localization_manager.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::DiscardLog();
  const std::string_view dictionary(reinterpret_cast<const char*>(data), size);
  framework::LocalizationManager manager(framework::Language::English);
  manager.ParseData(dictionary);
  // As many arguments as scripts can pass, of every kind.
  const framework::FormatArg args[] = {42,     -7,   std::uint64_t{18446744073709551615u},
                                       0.1f,   -1e300, std::numeric_limits<double>::quiet_NaN(),
                                       true,   "text"};
  framework::ForEachDataLine(dictionary, [&](std::string_view line, std::size_t) {
    const std::string_view key = line.substr(0, line.find('\t'));
    for (std::size_t count = 0; count <= std::size(args); count += 4) {
      manager.GetStringList(key, std::span(args, count));
    }
    return true;
  });
  return 0;
}
