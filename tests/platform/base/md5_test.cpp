/*
 * Checks MD5 against known digests, through the one-call hex form and by feeding "message digest"
 * in two pieces, which must hash as if they were joined.
 */
#include "platform/base/md5.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/base/hex.hpp"

namespace base_test {
namespace {

using namespace base;

TEST(Md5Test, HexFormsAndPiecesShareOneCore) {
  EXPECT_EQ(Md5::Hex("abc", HexCase::Lower), "900150983cd24fb0d6963f7d28e17f72");
  Md5 pieces;
  for (std::string_view piece : {"message ", "digest"}) {
    pieces.Update(ByteSpan(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
  }
  EXPECT_EQ(ToHex(pieces.Final(), HexCase::Upper), "F96B697D7CB7938D525A2F31AAF161D0");
}

}  // namespace
}  // namespace base_test
