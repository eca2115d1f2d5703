/*
 * Extracts the kind, size or sample format of an asset from its bytes, without decoding pixels or
 * sound. SniffAssetKind decides from leading signatures or JSON members, and each reader checks
 * its own format again, so it can be called without sniffing first. The binary readers walk fixed
 * offsets and test the remaining length before reading, because the endian helpers do no bounds
 * checks. The JSON readers go through Description for format and version, then check each member
 * they use. Malformed input is reported by throwing AssetFormatError, and no state is kept between
 * calls.
 */
#include "platform/framework/asset_decoders.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

namespace framework {

namespace {

using nlohmann::json;

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::string_view kClipFormat = "brem-clip";
constexpr std::string_view kAtlasFormat = "brem-atlas";
// Description accepts exactly this version, so raising it makes existing clip and atlas
// descriptions unreadable until they are rewritten.
constexpr int kDescriptionVersion = 1;

// The caller must ensure that at + 3 is inside the span. Each byte is widened to 32 unsigned bits
// first, since shifting a promoted int left by 24 could reach its sign bit. The bytes 00 00 01 00
// give 256.
std::uint32_t BigEndian32(base::ByteSpan bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// The same precondition as BigEndian32, with the opposite byte order: 00 00 01 00 gives 65536
// here.
std::uint32_t LittleEndian32(base::ByteSpan bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
         (std::uint32_t{bytes[at + 3]} << 24);
}

std::uint16_t LittleEndian16(base::ByteSpan bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The length is tested first, so input that is too short yields false instead of a read past the
// end. Prefix characters are compared as unsigned bytes; otherwise 0x89 in the PNG signature would
// not match where char is signed.
bool StartsWith(base::ByteSpan bytes, std::string_view prefix, std::size_t at = 0) {
  return bytes.size() >= at + prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The view shares the span's memory and is valid only as long as those bytes are.
std::string_view AsText(base::ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The JSON object of a description, or none when the text is not one.
std::optional<json> ParseObject(std::string_view text) {
  // Looking for the opening brace keeps binary data and other text away from the parser. A byte
  // order mark before the brace also makes the text count as no object.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || text[first] != '{') {
    return std::nullopt;
  }
  // With the last argument false, the parser returns a discarded value on bad syntax instead of
  // throwing, which the next test turns into an empty result.
  json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    return std::nullopt;
  }
  return document;
}

json Description(std::string_view text, std::string_view format, std::string_view what) {
  std::optional<json> document = ParseObject(text);
  if (!document) {
    throw AssetFormatError(std::string(what) + ": not a JSON object");
  }
  const auto found = document->find("format");
  if (found == document->end() || !found->is_string() || found->get<std::string>() != format) {
    throw AssetFormatError(std::string(what) + ": \"format\" is not \"" + std::string(format) + "\"");
  }
  const auto version = document->find("version");
  // The version must be written as an integer: 1 passes, while 1.0 and "1" are refused.
  if (version == document->end() || !version->is_number_integer() || version->get<std::int64_t>() != kDescriptionVersion) {
    throw AssetFormatError(std::string(what) + ": \"version\" is not " + std::to_string(kDescriptionVersion));
  }
  return std::move(*document);
}

// Both bounds are inclusive, and callers pick them so that their later narrowing casts lose
// nothing.
std::int64_t Integer(const json& object, const char* member, std::int64_t low, std::int64_t high,
                     std::string_view what) {
  const auto found = object.find(member);
  // The library counts unsigned values as integers too. One above the signed maximum would turn
  // negative when read as int64: 9223372036854775808 would be reported as a negative value, so it
  // is refused before the conversion.
  if (found == object.end() || !found->is_number_integer() ||
      (found->is_number_unsigned() &&
       found->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
    throw AssetFormatError(std::string(what) + ": \"" + member + "\" is not an integer");
  }
  const std::int64_t value = found->get<std::int64_t>();
  if (value < low || value > high) {
    throw AssetFormatError(std::string(what) + ": \"" + member + "\" is " + std::to_string(value) + ", not " +
                           std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

// Takes integers and fractions alike, but the list must have exactly count items. Values become
// floats, so large integers may be rounded: 16777217 is stored as 16777216.
std::vector<float> Numbers(const json& value, std::size_t count, const std::string& where) {
  if (!value.is_array() || value.size() != count) {
    throw AssetFormatError(where + " is not a list of " + std::to_string(count) + " numbers");
  }
  std::vector<float> numbers;
  for (const json& item : value) {
    if (!item.is_number()) {
      throw AssetFormatError(where + " is not a list of " + std::to_string(count) + " numbers");
    }
    const double number = item.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > 1e9) {
      throw AssetFormatError(where + " holds a number out of range");
    }
    numbers.push_back(static_cast<float>(number));
  }
  return numbers;
}

// A relative path of plain segments: no absolute path, "." or "..", empty
// segment, backslash or control character.
bool IsPlainRelativePath(std::string_view path) {
  // The empty test must come first, as front() and back() need at least one character.
  if (path.empty() || path.front() == '/' || path.back() == '/') {
    return false;
  }
  // The cast to unsigned lets bytes from 0x80 up through, so UTF-8 names are allowed; as negative
  // chars they would count as control characters.
  if (std::any_of(path.begin(), path.end(),
                  [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20; })) {
    return false;
  }
  std::size_t start = 0;
  // For "a/b" the segments are "a" (0 to 1) and "b" (2 to 3), then start becomes 4 and the loop
  // ends. For "a//b" the second segment is empty, so the path is refused.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") {
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

AssetKind SniffAssetKind(base::ByteSpan bytes) {
  // Only signatures are examined here, so a truncated PNG still counts as Png and is refused later
  // by ReadPngSize.
  if (StartsWith(bytes, AsText(kPngSignature))) {
    return AssetKind::Png;
  }
  // Bytes 4 to 7 hold the RIFF length and are skipped. A RIFF file of another type falls through
  // and ends as Unknown.
  if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WAVE", 8)) {
    return AssetKind::Wav;
  }
  // This matches any Ogg stream; whether it holds Vorbis is settled in ReadOggVorbisFormat.
  if (StartsWith(bytes, "OggS")) {
    return AssetKind::Ogg;
  }
  const std::optional<json> document = ParseObject(AsText(bytes));
  if (!document) {
    return AssetKind::Unknown;
  }
  const auto format = document->find("format");
  if (format != document->end() && format->is_string()) {
    const auto& name = format->get_ref<const std::string&>();
    if (name == kClipFormat) {
      return AssetKind::ClipDescription;
    }
    if (name == kAtlasFormat) {
      return AssetKind::AtlasDescription;
    }
  }
  // A missing or unfamiliar "format" does not rule out a template, which is recognised by its
  // "root" member alone.
  return document->contains("root") ? AssetKind::Template : AssetKind::Unknown;
}

ImageSize ReadPngSize(base::ByteSpan bytes) {
  // Signature, then the IHDR chunk: length 13, type, 13 bytes of data, CRC.
  constexpr std::size_t kHeaderEnd = 8 + 4 + 4 + 13 + 4;
  if (!StartsWith(bytes, AsText(kPngSignature))) {
    throw AssetFormatError("PNG: no PNG signature");
  }
  // The header ends at byte 33, so this one test covers all the fixed offsets read below.
  if (bytes.size() < kHeaderEnd) {
    throw AssetFormatError("PNG: the header is cut short");
  }
  if (BigEndian32(bytes, 8) != 13 || !StartsWith(bytes, "IHDR", 12)) {
    throw AssetFormatError("PNG: the first chunk is not a 13-byte IHDR");
  }
  // The CRC covers the chunk type and data but not the length: 17 bytes from offset 12, compared
  // with the value stored at offset 29.
  const auto crc = static_cast<std::uint32_t>(crc32(0L, bytes.data() + 12, 4 + 13));
  if (crc != BigEndian32(bytes, 8 + 4 + 4 + 13)) {
    throw AssetFormatError("PNG: the IHDR chunk's CRC does not match");
  }
  const std::uint32_t width = BigEndian32(bytes, 16);
  const std::uint32_t height = BigEndian32(bytes, 20);
  // Sizes above the signed 32-bit maximum would turn negative in the casts to int at the end.
  constexpr auto kLimit = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
  if (width == 0 || height == 0 || width > kLimit || height > kLimit) {
    throw AssetFormatError("PNG: the size " + std::to_string(width) + " x " + std::to_string(height) +
                           " is out of range");
  }
  return {static_cast<int>(width), static_cast<int>(height)};
}

ClipFormat ReadWavFormat(base::ByteSpan bytes) {
  if (!StartsWith(bytes, "RIFF") || !StartsWith(bytes, "WAVE", 8)) {
    throw AssetFormatError("WAV: not a RIFF WAVE file");
  }
  // Stays empty until a fmt chunk has been accepted, which is how the data branch and the final
  // message know whether one was seen.
  std::optional<ClipFormat> format;
  std::uint16_t block_align = 0;
  std::size_t at = 12;
  // The subtraction is unsigned and relies on at never exceeding the file size. The signature test
  // guarantees that for the initial 12, and the check at the foot of the loop keeps it so.
  while (bytes.size() - at >= 8) {
    const std::uint32_t size = LittleEndian32(bytes, at + 4);
    const std::size_t body = at + 8;
    // Comparing with the remaining length avoids adding an untested 32-bit size to the offset,
    // which could wrap where size_t is 32 bits.
    if (size > bytes.size() - body) {
      throw AssetFormatError("WAV: a chunk runs past the end of the file");
    }
    if (StartsWith(bytes, "fmt ", at)) {
      if (size < 16) {
        throw AssetFormatError("WAV: the fmt chunk is shorter than 16 bytes");
      }
      if (LittleEndian16(bytes, body) != 1) {
        throw AssetFormatError("WAV: not PCM (format " + std::to_string(LittleEndian16(bytes, body)) + ")");
      }
      const std::uint16_t channels = LittleEndian16(bytes, body + 2);
      const std::uint32_t rate = LittleEndian32(bytes, body + 4);
      block_align = LittleEndian16(bytes, body + 12);
      const std::uint16_t bits = LittleEndian16(bytes, body + 14);
      if (channels == 0 || rate == 0 || rate > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        throw AssetFormatError("WAV: no channels or no sample rate");
      }
      // Stereo at 16 bits needs blocks of 2 * (16 / 8) = 4 bytes. Passing this test also means
      // block_align is not zero, which the division in the data branch depends on.
      if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || block_align != channels * (bits / 8)) {
        throw AssetFormatError("WAV: " + std::to_string(bits) + " bits in blocks of " + std::to_string(block_align) +
                               " bytes for " + std::to_string(channels) + " channels");
      }
      format = ClipFormat{static_cast<int>(rate), channels, 0};
    } else if (StartsWith(bytes, "data", at)) {
      if (!format) {
        throw AssetFormatError("WAV: the data chunk comes before the fmt chunk");
      }
      // With 4-byte blocks, 176400 bytes of data make 44100 samples per channel; an incomplete
      // last block is not counted. The first data chunk ends the search.
      format->samples = size / block_align;
      return *format;
    }
    // Chunks are padded to an even length.
    at = body + size + (size % 2);
    // An odd-sized last chunk may lack its padding byte. If it ends at byte 47 of a 47-byte file,
    // at becomes 48, and the loop's unsigned subtraction would wrap without this exit.
    if (at > bytes.size()) {
      break;
    }
  }
  throw AssetFormatError(format ? "WAV: no data chunk" : "WAV: no fmt chunk");
}

ClipFormat ReadOggVorbisFormat(base::ByteSpan bytes) {
  // A page: "OggS", version 0, flags, granule position (64 bits), stream
  // serial, sequence number, CRC, segment count, segment sizes, then data.
  constexpr std::size_t kPageHeader = 27;
  std::optional<ClipFormat> format;
  std::uint32_t stream = 0;
  std::int64_t last_granule = -1;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // The length test comes first because the version byte at offset 4 may be read only when a
    // whole header is present.
    if (bytes.size() - at < kPageHeader || !StartsWith(bytes, "OggS", at) || bytes[at + 4] != 0) {
      throw AssetFormatError("OGG: no Ogg page at byte " + std::to_string(at));
    }
    const std::size_t segments = bytes[at + 26];
    if (bytes.size() - at - kPageHeader < segments) {
      throw AssetFormatError("OGG: a page's segment table runs past the end of the file");
    }
    // The page body is as long as the sum of its segment sizes, at most 255 * 255 = 65025 bytes.
    std::size_t body_size = 0;
    for (std::size_t i = 0; i < segments; ++i) {
      body_size += bytes[at + kPageHeader + i];
    }
    const std::size_t body = at + kPageHeader + segments;
    if (bytes.size() - body < body_size) {
      throw AssetFormatError("OGG: a page runs past the end of the file");
    }
    const std::uint64_t granule =
        std::uint64_t{LittleEndian32(bytes, at + 6)} | (std::uint64_t{LittleEndian32(bytes, at + 10)} << 32);
    const std::uint32_t serial = LittleEndian32(bytes, at + 14);
    // Only the first page is read for the format. Its own granule position is not recorded, so a
    // file with just this page ends in the "no audio page" error.
    if (!format) {
      // The identification header: type 1, "vorbis", version 0, channels, rate.
      if (body_size < 16 || bytes[body] != 1 || !StartsWith(bytes, "vorbis", body + 1) ||
          LittleEndian32(bytes, body + 7) != 0) {
        throw AssetFormatError("OGG: the first page is not a Vorbis identification header");
      }
      const int channels = bytes[body + 11];
      const std::uint32_t rate = LittleEndian32(bytes, body + 12);
      if (channels == 0 || rate == 0 ||
          rate > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        throw AssetFormatError("OGG: no channels or no sample rate");
      }
      format = ClipFormat{static_cast<int>(rate), channels, 0};
      // Remembered so that pages of other streams interleaved in the file do not affect the sample
      // count.
      stream = serial;
    } else if (serial == stream && granule != ~std::uint64_t{0}) {
      // All ones: no packet ends on this page.
      if (granule > (std::uint64_t{1} << 53)) {
        throw AssetFormatError("OGG: the granule position " + std::to_string(granule) + " is out of range");
      }
      last_granule = static_cast<std::int64_t>(granule);
    }
    // Each step advances by at least the 27-byte header, so the walk ends even when pages are
    // empty.
    at = body + body_size;
  }
  if (!format) {
    throw AssetFormatError("OGG: no pages");
  }
  // The start value of -1 means that no later page of the stream gave a position. Zero is a real
  // position and is accepted.
  if (last_granule < 0) {
    throw AssetFormatError("OGG: no audio page");
  }
  // For Vorbis the granule position counts samples per channel, so it is not divided by the
  // channel count.
  format->samples = last_granule;
  return *format;
}

ClipFormat ReadClipDescription(std::string_view text) {
  constexpr std::string_view kWhat = "clip description";
  const json document = Description(text, kClipFormat, kWhat);
  ClipFormat format;
  format.frequency = static_cast<int>(Integer(document, "frequency", 1, std::numeric_limits<std::int32_t>::max(), kWhat));
  // The upper bound equals what the one-byte channel count of a Vorbis header can hold.
  format.channels = static_cast<int>(Integer(document, "channels", 1, 255, kWhat));
  format.samples = Integer(document, "samples", 0, std::int64_t{1} << 53, kWhat);
  return format;
}

AtlasDescription ReadAtlasDescription(std::string_view text) {
  constexpr std::string_view kWhat = "atlas description";
  const json document = Description(text, kAtlasFormat, kWhat);
  AtlasDescription atlas;
  const auto texture = document.find("texture");
  // The loader appends this path to the atlas's folder, so a ".." segment would lead out of that
  // folder.
  if (texture == document.end() || !texture->is_string() || !IsPlainRelativePath(texture->get<std::string>())) {
    throw AssetFormatError("atlas description: \"texture\" is not a relative path inside the atlas's folder");
  }
  atlas.texture = texture->get<std::string>();
  const auto sprites = document.find("sprites");
  if (sprites == document.end() || !sprites->is_array()) {
    throw AssetFormatError("atlas description: \"sprites\" is not a list");
  }
  std::set<std::string> names;
  for (std::size_t i = 0; i < sprites->size(); ++i) {
    const json& sprite = (*sprites)[i];
    const std::string where = "atlas description: sprites[" + std::to_string(i) + "]";
    if (!sprite.is_object()) {
      throw AssetFormatError(where + " is not an object");
    }
    const auto name = sprite.find("name");
    if (name == sprite.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
      throw AssetFormatError(where + ".name is not a non-empty text");
    }
    // The insertion fails when the name is already in the set, so the second sprite of a name is
    // refused and its index appears in the message.
    if (!names.insert(name->get<std::string>()).second) {
      throw AssetFormatError(where + ".name \"" + name->get<std::string>() + "\" is used twice");
    }
    const auto rect = sprite.find("rect");
    if (rect == sprite.end()) {
      throw AssetFormatError(where + ".rect is missing");
    }
    const std::vector<float> r = Numbers(*rect, 4, where + ".rect");
    // Zero sizes are accepted. The upper edges are checked in BuildAtlas, since the texture's size
    // is not known here.
    if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0) {
      throw AssetFormatError(where + ".rect has a negative value");
    }
    // A sprite without a pivot gets the centre. Given values may lie outside 0 to 1, as Numbers
    // limits only their magnitude.
    engine::Vector2 pivot(0.5f, 0.5f);
    if (const auto given = sprite.find("pivot"); given != sprite.end()) {
      const std::vector<float> p = Numbers(*given, 2, where + ".pivot");
      pivot = engine::Vector2(p[0], p[1]);
    }
    atlas.sprites.push_back({name->get<std::string>(), engine::Rect(r[0], r[1], r[2], r[3]), pivot});
  }
  return atlas;
}

}  // namespace framework
