// Version lists come from the update server: any bytes, compressed or not,
// are a checked list or a ResourceFormatError, never a crash, and a list that
// reads writes back to the very same bytes.
#include <cstddef>
#include <cstdint>

#include "platform/framework/resource_formats.hpp"
#include "platform/framework/version_list.hpp"

namespace {

void Decode(base::ByteSpan bytes) {
  try {
    const framework::VersionList list = framework::DecodeVersionList(bytes);
    const base::Bytes again = framework::EncodeVersionList(list);
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
      __builtin_trap();
    }
  } catch (const framework::ResourceFormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const base::ByteSpan bytes(data, size);
  Decode(bytes);
  // The first four bytes declare the inflated length, the rest is the body.
  if (size >= 4) {
    const std::int64_t declared = static_cast<std::int64_t>(data[0] | data[1] << 8 | data[2] << 16) - (data[3] & 1);
    try {
      Decode(framework::InflateResource(bytes.subspan(4), declared));
    } catch (const framework::ResourceFormatError&) {
    }
    try {
      Decode(framework::InflateResourceWithin(bytes.subspan(4), declared));
    } catch (const framework::ResourceFormatError&) {
    }
  }
  return 0;
}
