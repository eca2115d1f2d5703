// Scripts hand the text tools server text and patterns: any bytes give an
// answer or a clear error, never a crash. The input is a pattern, a zero
// byte and the subject; the formatters read numbers from its first bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "fuzz/discard_log.hpp"
#include "platform/base/text_encoding.hpp"
#include "tools/tools.hpp"

namespace {

template <class T>
T Read(std::string_view bytes) {
  T value{};
  if (!bytes.empty()) {  // an empty view may hold no pointer at all
    std::memcpy(&value, bytes.data(), std::min(sizeof(T), bytes.size()));
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Brem::Tools;
  fuzz::DiscardLog();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  const std::string_view pattern = input.substr(0, zero);
  const std::string_view subject =
      zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);

  Tools::IsNumber(input);
  Tools::IsNumber(subject);
  try {
    Tools::Match(subject, pattern);
  } catch (const std::invalid_argument&) {
  } catch (const std::runtime_error&) {
  }
  if (!input.empty()) {
    Tools::ToTitleCase(input);
    Tools::ToSentenceCase(input);
  }
  Tools::FormatToAssetUrl(input);
  try {
    // The pattern's first character, or its first byte when that is malformed.
    const std::size_t first = pattern.empty() ? 0 : base::DecodeUtf8At(pattern, 0).length;
    Tools::IsContains(input, subject, pattern.substr(0, first));
  } catch (const std::invalid_argument&) {
  }
  Tools::HumanizeTimeString(Read<std::int32_t>(input));
  Tools::HumanizeNumber(Read<std::int32_t>(input));
  Tools::NumberFormatTo3(Read<std::int64_t>(input), input.size() > 8 ? input.substr(8) : ",");
  try {
    Tools::GetDateTimeByUtcSeconds(Read<double>(input), Read<std::int32_t>(subject));
  } catch (const std::out_of_range&) {
  }
  try {
    Tools::GetDateTimeByUtcMilliseconds(Read<std::int64_t>(subject), Read<std::int32_t>(input));
  } catch (const std::out_of_range&) {
  }
  return 0;
}
