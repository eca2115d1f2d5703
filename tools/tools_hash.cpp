/*
 * Computes MD5 digests of streams, files and strings as upper-case hex or raw bytes. The file
 * version opens a stream and passes it to the stream version; the short form cuts its bytes from
 * the full string digest. Strings are hashed as UTF-16LE, so their digests cannot be compared with
 * those of UTF-8 files.
 */
#include <array>
#include <exception>
#include <fstream>
#include <system_error>
#include <typeindex>

#include "platform/base/hex.hpp"
#include "platform/base/md5.hpp"
#include "platform/framework/type_name.hpp"
#include "tools/tools.hpp"

namespace Brem {

std::string Tools::MD5_Stream(std::istream& stream) {
  base::Md5 md5;
  std::array<char, 64 * 1024> buffer;
  while (stream) {
    stream.read(buffer.data(), buffer.size());
    const auto count = static_cast<std::size_t>(stream.gcount());
    // A short last read sets failbit, so gcount() decides how much of the buffer counts.
    md5.Update(base::ByteSpan(reinterpret_cast<const std::uint8_t*>(buffer.data()), count));
  }
  if (stream.bad()) {
    throw std::system_error(std::make_error_code(std::errc::io_error), "MD5_Stream: read failed");
  }
  return base::ToHex(md5.Final(), base::HexCase::Upper);
}

std::string Tools::MD5_File(const std::string& filePath) {
  try {
    std::ifstream file;
    file.exceptions(std::ios::badbit);
    file.open(filePath, std::ios::binary);
    if (!file.is_open()) {
      throw std::system_error(errno != 0 ? errno : ENOENT, std::generic_category(),
                              "cannot open file \"" + filePath + "\"");
    }
    return MD5_Stream(file);
  } catch (const std::exception& error) {
    // A failure comes back as text in place of the digest, so callers must tell them apart.
    return framework::DemangledName(typeid(error)) + ": " + error.what();
  }
}

base::Bytes Tools::MD5_bytes(std::string_view str) {
  const base::Md5Digest digest = base::Md5::Of(base::Utf16LeBytes(str));
  return base::Bytes(digest.begin(), digest.end());
}

std::string Tools::MD5_16bit(std::string_view str) {
  const base::Bytes digest = MD5_bytes(str);
  // Bytes 4 to 11, the middle half of the digest.
  return base::ToHex(base::ByteSpan(digest).subspan(4, 8), base::HexCase::Upper);
}

}  // namespace Brem
