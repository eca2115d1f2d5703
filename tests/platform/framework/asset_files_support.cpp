/*
 * Builds small PNG, WAV and Ogg Vorbis files in memory and serves them by name from a fixed table.
 * Two helpers append integers in the byte order each format wants: PNG is big-endian, RIFF and Ogg
 * are little-endian. The Ogg file is put together from pages, each a header followed by its body.
 */
#include "tests/platform/framework/asset_files_support.hpp"

#include <zlib.h>

namespace framework_test {

namespace {

void BigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

void LittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

}  // namespace

// Eight signature bytes, four length bytes and the four-byte chunk type put the width at offsets
// 16 to 19 and the height at 20 to 23.
std::string PngFile(std::uint32_t width, std::uint32_t height) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  BigEndian(out, 13);
  // The CRC covers the chunk type and data but not the length, so the chunk is collected apart
  // from the output.
  std::string chunk = "IHDR";
  BigEndian(chunk, width);
  BigEndian(chunk, height);
  chunk += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  out += chunk;
  BigEndian(out, static_cast<std::uint32_t>(
                     crc32(0L, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()))));
  // An empty IDAT and IEND: the loader reads sizes only.
  out += std::string("\0\0\0\0IDAT\x35\xaf\x06\x1e\0\0\0\0IEND\xae\x42\x60\x82", 24);
  return out;
}

std::string WavFile(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t data_bytes) {
  std::string out = "RIFF";
  // The RIFF size leaves out its own eight-byte header: 16000 data bytes give 16036.
  LittleEndian(out, 4 + 8 + 16 + 8 + data_bytes, 4);
  out += "WAVEfmt ";
  LittleEndian(out, 16, 4);
  LittleEndian(out, 1, 2);
  LittleEndian(out, channels, 2);
  LittleEndian(out, rate, 4);
  LittleEndian(out, rate * channels * (bits / 8), 4);
  LittleEndian(out, channels * (bits / 8), 2);
  LittleEndian(out, bits, 2);
  out += "data";
  LittleEndian(out, data_bytes, 4);
  out += std::string(data_bytes, '\0');
  return out;
}

namespace {

std::string OggPage(std::uint64_t granule, const std::string& body) {
  std::string page = "OggS";
  page += std::string("\0\0", 2);  // version, flags
  LittleEndian(page, static_cast<std::uint32_t>(granule), 4);
  LittleEndian(page, static_cast<std::uint32_t>(granule >> 32), 4);
  LittleEndian(page, 7, 4);  // stream serial
  LittleEndian(page, 0, 4);  // sequence number
  LittleEndian(page, 0, 4);  // CRC
  page.push_back(1);         // one segment
  // One byte holds the segment length, so a body must stay below 255 bytes; the callers pass 30
  // and 4.
  page.push_back(static_cast<char>(body.size()));
  return page + body;
}

}  // namespace

std::string OggVorbisFile(std::uint8_t channels, std::uint32_t rate, std::uint64_t samples) {
  std::string identification = "\x01vorbis";
  LittleEndian(identification, 0, 4);  // version
  identification.push_back(static_cast<char>(channels));
  LittleEndian(identification, rate, 4);
  identification += std::string(12, '\0');  // bit rates
  identification += std::string("\xb8\x01", 2);  // block sizes, framing bit
  return OggPage(0, identification) + OggPage(samples, std::string(4, '\0'));
}

framework::AssetBytes TableAssetSource::Read(std::string_view asset_name) const {
  // The map is keyed by std::string with the default comparison, so the view is copied to look it
  // up.
  const auto found = files_.find(std::string(asset_name));
  if (found == files_.end()) {
    return {framework::LoadResourceStatus::NotExist, "no asset is named \"" + std::string(asset_name) + "\"", {}};
  }
  return {framework::LoadResourceStatus::Success, {}, {found->second.begin(), found->second.end()}};
}

}  // namespace framework_test
