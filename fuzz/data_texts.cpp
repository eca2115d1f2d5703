// Data tables and config texts come with downloaded resources: any text gives
// rows and values or is refused with a warning, and every value it gave reads
// as each type (or its fallback), never a crash or an escaping exception.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/discard_log.hpp"
#include "platform/framework/config_component.hpp"
#include "platform/framework/data_lines.hpp"
#include "platform/framework/data_table_component.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::DiscardLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  framework::DataTable table("fuzz");
  table.ParseData(text);

  framework::ConfigComponent config;
  config.ParseData(text);
  framework::ForEachDataLine(text, [&config](std::string_view line, std::size_t) {
    const std::string_view name = line.substr(0, line.find('\t'));
    config.GetBool(name);
    config.GetInt(name);
    config.GetFloat(name);
    config.GetString(name);
    return true;
  });
  return 0;
}
