// Assets come from downloaded packs: any bytes read as a PNG, WAV or OGG header, a
// clip or an atlas description give their facts or an AssetFormatError, never
// a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/framework/asset_decoders.hpp"

namespace {

template <class Read>
void Refusable(Read read) {
  try {
    read();
  } catch (const framework::AssetFormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const base::ByteSpan bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  framework::SniffAssetKind(bytes);
  Refusable([&] { framework::ReadPngSize(bytes); });
  Refusable([&] { framework::ReadWavFormat(bytes); });
  Refusable([&] { framework::ReadOggVorbisFormat(bytes); });
  Refusable([&] { framework::ReadClipDescription(text); });
  Refusable([&] {
    for (const framework::AtlasSpriteEntry& sprite : framework::ReadAtlasDescription(text).sprites) {
      if (sprite.name.empty() || sprite.rect.width < 0 || sprite.rect.height < 0) {
        __builtin_trap();
      }
    }
  });
  return 0;
}
