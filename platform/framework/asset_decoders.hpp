#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.hpp"
#include "platform/engine/rect.hpp"
#include "platform/engine/vector2.hpp"

namespace framework {

// Readers of the asset formats the resource manager decodes (docs/formats.md,
// "Assets"). Each throws AssetFormatError with a message saying what is wrong.
class AssetFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a file looks like from its first bytes or its JSON "format" member.
enum class AssetKind { Unknown, Png, Wav, Ogg, ClipDescription, AtlasDescription, Template };
AssetKind SniffAssetKind(base::ByteSpan bytes);

struct ImageSize {
  int width = 0;
  int height = 0;
};
// The size in the IHDR chunk of a PNG file (signature, chunk and CRC checked).
ImageSize ReadPngSize(base::ByteSpan bytes);

struct ClipFormat {
  int frequency = 0;
  int channels = 0;
  std::int64_t samples = 0;  // per channel
};
// The format and sample count of a PCM WAV file.
ClipFormat ReadWavFormat(base::ByteSpan bytes);
// The format and sample count of an Ogg Vorbis file: the identification
// header of its first page and the granule position of the stream's last page.
ClipFormat ReadOggVorbisFormat(base::ByteSpan bytes);
// Our own clip description (JSON).
ClipFormat ReadClipDescription(std::string_view text);

struct AtlasSpriteEntry {
  std::string name;
  engine::Rect rect;      // pixels, from the texture's bottom-left corner
  engine::Vector2 pivot;  // fraction of the rectangle
};
struct AtlasDescription {
  // The atlas texture, a path relative to the folder holding the description.
  std::string texture;
  std::vector<AtlasSpriteEntry> sprites;
};
// Our own atlas description (JSON).
AtlasDescription ReadAtlasDescription(std::string_view text);

}  // namespace framework
