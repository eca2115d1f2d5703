/*
 * Tests the two sealed forms of a Lua script, AES and XOR, which share one layout: a header, nine
 * bytes by default, then the transformed body. Input that begins with the header and is longer
 * than it counts as sealed: sealing hands it back unchanged and opening decodes it, while other
 * input passes through opening as it came. Header and key are set by static calls on Crypt, so
 * changing them affects the calls that follow.
 */
#include <gtest/gtest.h>

#include "net/crypt.hpp"
#include "net/crypt_error.hpp"
#include "tests/net/crypt_support.hpp"

namespace brem_test {
namespace {

using namespace Brem;

using brem_test::FromText;

class ScriptEnvelopeTest : public CryptDefaults {};

const base::Bytes kScript = FromText("local t = {}\nfunction t.f() return 42 end\nreturn t\n");

TEST_F(ScriptEnvelopeTest, AesRoundTrip) {
  // The inputs fall on both sides of the 16-byte block: 51, 0, 1, 16 and 7 bytes. The script's 51
  // bytes pad to 64, so its sealed size is 9 + 64 = 73.
  for (const base::Bytes& script :
       {kScript, base::Bytes{}, FromText("x"), base::Bytes(16, 'a'), FromText("-- \xE4\xBD\xA0\n")}) {
    const base::Bytes sealed = Crypt::EncryptLuaScripts(script);
    ASSERT_GT(sealed.size(), 9u);
    EXPECT_EQ(base::Bytes(sealed.begin(), sealed.begin() + 9), FromText("_wqkdkxu_"));
    EXPECT_EQ((sealed.size() - 9) % 16, 0u);
    EXPECT_EQ(Crypt::DecryptLuaScripts(sealed), script);
  }
}

TEST_F(ScriptEnvelopeTest, AesBodyIsEcbUnderTheGlobalKey) {
  const base::Bytes sealed = Crypt::EncryptLuaScripts(kScript);
  const base::Bytes body(sealed.begin() + 9, sealed.end());
  // Equal bytes from a separate AESEncrypt call mean that nothing random goes into the body.
  EXPECT_EQ(body, Crypt::AESEncrypt(kScript, "hxangez#5733~m&l"));
}

TEST_F(ScriptEnvelopeTest, SealingSealedInputHandsItBack) {
  const base::Bytes sealed = Crypt::EncryptLuaScripts(kScript);
  EXPECT_EQ(Crypt::EncryptLuaScripts(sealed), sealed);
  base::Bytes moved = sealed;
  // Passing an rvalue must hand over the caller's buffer without a copy, hence the pointer taken
  // before the move and compared after it.
  const std::uint8_t* storage = moved.data();
  const base::Bytes again = Crypt::EncryptLuaScripts(std::move(moved));
  EXPECT_EQ(again.data(), storage);
}

TEST_F(ScriptEnvelopeTest, ShortInputIsAlwaysSealed) {
  // The bare header is as long as the header, not longer, so it is sealed as plain text. Each
  // input is under 16 bytes and pads to one block, the empty one included.
  for (const base::Bytes& input : {FromText("_wqkdkxu_"), FromText("_wqkd"), base::Bytes{}}) {
    const base::Bytes sealed = Crypt::EncryptLuaScripts(input);
    EXPECT_EQ(sealed.size(), 9u + 16u);
    EXPECT_EQ(Crypt::DecryptLuaScripts(sealed), input);
  }
}

TEST_F(ScriptEnvelopeTest, OpeningPassesPlainAndShortInputThrough) {
  const base::Bytes inputs[] = {kScript, FromText("_wqkdkxu_"), FromText("_wqkdkxu"), base::Bytes{},
                                FromText("_wqkdkxX_body")};
  for (const base::Bytes& input : inputs) {
    EXPECT_EQ(Crypt::DecryptLuaScripts(input), input);
    EXPECT_EQ(Crypt::DecryptLuaScripts2(input), input);
    base::Bytes moved = input;
    const std::uint8_t* storage = moved.data();
    EXPECT_EQ(Crypt::DecryptLuaScripts(std::move(moved)).data(), storage);
  }
}

TEST_F(ScriptEnvelopeTest, DamagedEnvelopeRaises) {
  const base::Bytes sealed = Crypt::EncryptLuaScripts(kScript);
  base::Bytes truncated(sealed.begin(), sealed.end() - 1);
  EXPECT_THROW(Crypt::DecryptLuaScripts(truncated), CryptError);
  // Header and one byte: not whole blocks.
  EXPECT_THROW(Crypt::DecryptLuaScripts(FromText("_wqkdkxu_!")), CryptError);
  // A fixed block that does not decrypt to valid padding under the global key.
  base::Bytes wrong = FromText("_wqkdkxu_");
  // Key and plain text are fixed because a random block would now and then decrypt to valid
  // padding and not raise.
  const base::Bytes block = Crypt::AESEncrypt(base::Bytes(16, 0x11), "0123456789abcdef");
  wrong.insert(wrong.end(), block.begin(), block.begin() + 16);
  EXPECT_THROW(Crypt::DecryptLuaScripts(wrong), CryptError);
}

TEST_F(ScriptEnvelopeTest, XorRoundTripChangesTheCallersArray) {
  base::Bytes script = kScript;
  const base::Bytes sealed = Crypt::EncryptLuaScripts2(script);
  EXPECT_NE(script, kScript);
  EXPECT_EQ(base::Bytes(sealed.begin() + 9, sealed.end()), script);
  const base::Bytes sealed_copy = sealed;
  EXPECT_EQ(Crypt::DecryptLuaScripts2(sealed), kScript);
  EXPECT_EQ(sealed, sealed_copy);
  // Key index 0 at the first body byte.
  EXPECT_EQ(sealed[9], kScript[0] ^ 'h');
  // The key moves on by one character per body byte: 'l' ^ 'h' is 0x04, then 'o' ^ 'x' is 0x17.
  EXPECT_EQ(sealed[10], kScript[1] ^ 'x');
}

TEST_F(ScriptEnvelopeTest, XorSealingSealedInputLeavesItAlone) {
  base::Bytes script = kScript;
  base::Bytes sealed = Crypt::EncryptLuaScripts2(script);
  const base::Bytes before = sealed;
  EXPECT_EQ(Crypt::EncryptLuaScripts2(sealed), before);
  EXPECT_EQ(sealed, before);
}

TEST_F(ScriptEnvelopeTest, TextFormsRoundTripAsciiAndUtf8) {
  for (const std::string text : {"print('hi')", "-- \xE4\xBD\xA0\xE5\xA5\xBD\nprint(1)"}) {
    const std::string sealed = Crypt::EncryptLuaScriptsStr(text);
    EXPECT_EQ(sealed.substr(0, 9), "_wqkdkxu_");
    EXPECT_EQ(Crypt::DecryptLuaScriptsStr(sealed), text);
  }
  // The XOR form adds no padding: an empty script seals to the bare header,
  // which is not longer than the header and so opens as itself.
  EXPECT_EQ(Crypt::EncryptLuaScriptsStr(""), "_wqkdkxu_");
  EXPECT_EQ(Crypt::DecryptLuaScriptsStr("_wqkdkxu_"), "_wqkdkxu_");
}

TEST_F(ScriptEnvelopeTest, ChangedHeaderPassesOldFilesThrough) {
  const base::Bytes sealed = Crypt::EncryptLuaScripts(kScript);
  base::Bytes script = kScript;
  const base::Bytes sealed2 = Crypt::EncryptLuaScripts2(script);
  // From here the old header is ordinary text, so both earlier envelopes open as themselves, still
  // encrypted. The new header has seven bytes, hence the offset below.
  Crypt::LuaHeadName("NEWHEAD");
  EXPECT_EQ(Crypt::DecryptLuaScripts(sealed), sealed);
  EXPECT_EQ(Crypt::DecryptLuaScripts2(sealed2), sealed2);
  const base::Bytes resealed = Crypt::EncryptLuaScripts(kScript);
  EXPECT_EQ(base::Bytes(resealed.begin(), resealed.begin() + 7), FromText("NEWHEAD"));
  EXPECT_EQ(Crypt::DecryptLuaScripts(resealed), kScript);
}

TEST_F(ScriptEnvelopeTest, HeaderTestReadsBytesAsAscii) {
  Crypt::LuaHeadName("a?b");
  // A byte above 0x7F reads as '?', so 0xC3 matches the header's '?'. Four bytes exceed the
  // three-byte header, and exactly three do not. The literal is split because \xC3b would read as
  // one hex escape.
  EXPECT_TRUE(
      Crypt::IsSealed(FromText("a\xC3"
                               "b!")));
  EXPECT_FALSE(
      Crypt::IsSealed(FromText("a\xC3"
                               "b")));
}

TEST_F(ScriptEnvelopeTest, ConfiguredGlobalKeySealsAndOpens) {
  CryptSettings settings;
  settings.GlobalKey = "0123456789abcdef0123456789abcdef";
  Crypt::Configure(settings);
  EXPECT_EQ(Crypt::ABPassWord(), settings.GlobalKey);
  const base::Bytes sealed = Crypt::EncryptLuaScripts(kScript);
  EXPECT_EQ(Crypt::DecryptLuaScripts(sealed), kScript);
  // Back to the default key, under which the last block has no valid padding; the fixed key and
  // script make that outcome repeatable.
  Crypt::Configure(CryptSettings{});
  EXPECT_THROW(Crypt::DecryptLuaScripts(sealed), CryptError);
}

}  // namespace
}  // namespace brem_test
