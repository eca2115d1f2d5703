// Composite format texts come from downloaded dictionaries: any text must give
// a result or a FormatError, never a crash or a runaway allocation.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/framework/text_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view format(reinterpret_cast<const char*>(data), size);
  const framework::FormatArg args[] = {42,
                                       -7,
                                       std::int8_t{-1},
                                       std::uint64_t{18446744073709551615u},
                                       0.1f,
                                       2.675,
                                       -1e300,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<float>::infinity(),
                                       true,
                                       "text",
                                       nullptr};
  try {
    framework::FormatList(format, args);
  } catch (const framework::FormatError&) {
  }
  return 0;
}
