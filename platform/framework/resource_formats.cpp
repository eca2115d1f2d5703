/*
 * Hashes, deflates and inflates resource bytes and checks resource names. Both inflaters drive
 * zlib's stream by hand, so that they can bound the output and tell a cut stream, an overlong one
 * and trailing bytes apart. They copy what they need from the stream and end it before they judge
 * the result, so a refusal does not leak zlib's state. Refusals are thrown as ResourceFormatError.
 */
#include "platform/framework/resource_formats.hpp"

#include <zlib.h>

#include <limits>

#include "platform/base/text_encoding.hpp"

namespace framework {

std::int32_t ResourceHashCode(base::ByteSpan bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const std::uint8_t* at = bytes.data();
  std::size_t left = bytes.size();
  // crc32 takes its length as uInt, so longer input goes through in pieces, each continuing the
  // CRC of the last; empty input skips the loop and gives 0.
  while (left > 0) {
    const auto piece = static_cast<uInt>(std::min<std::size_t>(left, std::numeric_limits<uInt>::max()));
    crc = crc32(crc, at, piece);
    at += piece;
    left -= piece;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(crc));
}

base::Bytes DeflateResource(base::ByteSpan bytes) {
  // compressBound gives the worst case; compress2 writes the true size back into bound, and the
  // buffer is cut to it.
  uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
  base::Bytes out(bound);
  if (compress2(out.data(), &bound, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw ResourceFormatError("deflate failed");
  }
  out.resize(bound);
  return out;
}

base::Bytes InflateResource(base::ByteSpan compressed, std::int64_t declared_length) {
  if (declared_length < 0 || declared_length > kMaxResourceLength) {
    throw ResourceFormatError("declared length " + std::to_string(declared_length) + " is out of range");
  }
  if (compressed.size() > std::numeric_limits<uInt>::max()) {
    throw ResourceFormatError("compressed body is too long");
  }
  const std::string declared = std::to_string(declared_length);
  base::Bytes out(static_cast<std::size_t>(declared_length));
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    throw ResourceFormatError("inflate could not start");
  }
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // The whole output buffer is at hand, so a stream that fits can end in this one call with
  // Z_STREAM_END.
  int result = inflate(&stream, Z_FINISH);
  bool longer = false;
  if (result != Z_STREAM_END && stream.avail_out == 0) {
    // The output is full but the stream goes on: one byte of room tells a
    // stream that ends here from one that grows past the declared length.
    std::uint8_t probe = 0;
    stream.next_out = &probe;
    stream.avail_out = 1;
    result = inflate(&stream, Z_FINISH);
    // The probe byte was used up, so the stream holds at least one byte too many.
    longer = stream.avail_out == 0;
  }
  const uInt left_in = stream.avail_in;
  const uLong produced = stream.total_out;
  inflateEnd(&stream);
  if (longer) {
    throw ResourceFormatError("inflates to more than the declared " + declared + " bytes");
  }
  if (result != Z_STREAM_END) {
    throw ResourceFormatError("compressed body is damaged or cut short");
  }
  // A complete stream can still fall short: 90 bytes produced against 100 declared are refused
  // here.
  if (produced != out.size()) {
    throw ResourceFormatError("inflates to " + std::to_string(produced) + " bytes, not the declared " + declared);
  }
  if (left_in != 0) {
    throw ResourceFormatError("bytes follow the compressed body");
  }
  return out;
}

base::Bytes InflateResourceWithin(base::ByteSpan compressed, std::int64_t max_length) {
  if (compressed.size() > std::numeric_limits<uInt>::max()) {
    throw ResourceFormatError("compressed body is too long");
  }
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    throw ResourceFormatError("inflate could not start");
  }
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  base::Bytes out;
  int result = Z_OK;
  while (result == Z_OK) {
    // Output grows by up to 65536 bytes a round and the limit is tested between rounds, so at most
    // one round's output lies past it before the refusal below.
    if (static_cast<std::int64_t>(out.size()) > max_length) {
      break;
    }
    const std::size_t had = out.size();
    out.resize(had + 65536);
    stream.next_out = out.data() + had;
    stream.avail_out = 65536;
    result = inflate(&stream, Z_NO_FLUSH);
    out.resize(out.size() - stream.avail_out);
  }
  const uInt left_in = stream.avail_in;
  inflateEnd(&stream);
  if (static_cast<std::int64_t>(out.size()) > max_length) {
    throw ResourceFormatError("inflates to more than " + std::to_string(max_length) + " bytes");
  }
  if (result != Z_STREAM_END) {
    throw ResourceFormatError("compressed body is damaged or cut short");
  }
  if (left_in != 0) {
    throw ResourceFormatError("bytes follow the compressed body");
  }
  return out;
}

void CheckResourceName(std::string_view name, std::string_view what) {
  // Throws on every call, so the checks below need no return after it.
  const auto refuse = [&](std::string_view fault) {
    // The name goes into logs: shortened, control characters shown as "?".
    std::string shown(name.substr(0, 200));
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        c = '?';
      }
    }
    throw ResourceFormatError(std::string(what) + " name \"" + shown + "\" " + std::string(fault));
  };
  if (name.empty()) {
    refuse("is empty");
  }
  if (name.size() > kMaxNameLength) {
    refuse("is too long");
  }
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      refuse("holds a control character");
    }
    if (c == '\\') {
      refuse("holds a backslash");
    }
  }
  for (std::size_t at = 0; at < name.size();) {
    const base::DecodedCodePoint decoded = base::DecodeUtf8At(name, at);
    // A real U+FFFD takes three bytes in UTF-8; only a replacement of length 1 marks bytes that do
    // not decode.
    if (decoded.code_point == base::kReplacementCharacter && decoded.length == 1) {
      refuse("is not UTF-8");
    }
    at += decoded.length;
  }
  std::size_t start = 0;
  while (true) {
    // Each round takes the text up to the next slash. "a//b" yields "a" and then an empty segment,
    // and "a/" ends on an empty one, so a trailing slash is refused too.
    const std::size_t end = name.find('/', start);
    const std::string_view segment = name.substr(start, end == std::string_view::npos ? name.npos : end - start);
    if (segment.empty()) {
      refuse(start == 0 ? "is absolute or has an empty segment" : "has an empty segment");
    }
    if (segment == "." || segment == "..") {
      refuse("has a \".\" or \"..\" segment");
    }
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
}

}  // namespace framework
