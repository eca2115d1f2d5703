#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/framework/asset_source.hpp"

namespace framework_test {

// Bytes of small, valid asset files, built here so each test can bend one field.
std::string PngFile(std::uint32_t width, std::uint32_t height);
std::string WavFile(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t data_bytes);
// Ogg pages of a Vorbis stream: the identification header, then one page of
// (empty) audio whose granule position is SAMPLES. No CRCs: the loader reads
// facts only.
std::string OggVorbisFile(std::uint8_t channels, std::uint32_t rate, std::uint64_t samples);

// Package and updatable resources as the loader sees them: a fixed table of
// asset names and bytes.
class TableAssetSource final : public framework::AssetSource {
 public:
  explicit TableAssetSource(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  framework::AssetBytes Read(std::string_view asset_name) const override;

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace framework_test
