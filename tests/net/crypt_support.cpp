/*
 * Turns hex or plain text into bytes, and gives each test Crypt's default settings before
 * restoring the saved state.
 */
#include "tests/net/crypt_support.hpp"

#include <string>

#include "net/crypt.hpp"

namespace brem_test {

base::Bytes FromHex(std::string_view hex) {
  base::Bytes out;
  // Stops before an unpaired last digit: "abc" gives the single byte 0xAB.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

base::Bytes FromText(std::string_view text) {
  return base::Bytes(text.begin(), text.end());
}

void CryptDefaults::SetUp() {
  Brem::Crypt::Configure(Brem::CryptSettings{});
  Brem::Crypt::LuaHeadName("_wqkdkxu_");
}

void CryptDefaults::TearDown() {
  Brem::Crypt::Restore(saved_);
}

}  // namespace brem_test
