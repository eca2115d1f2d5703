/*
 * Pins down the shared crypt state and the primitives built on it: AES in its two accepted modes,
 * the XOR cipher, a 31-bit hash and an upper-case MD5. Keys, header and IV are process-wide and
 * reached through static calls, so a test that sets one changes what later calls see, and the
 * fixture has to restore it. Results are compared with published vectors, with a plain loop
 * written in the test, or with a round trip. Refused input is checked for its exception type and,
 * for the XOR cipher, for leaving the data untouched.
 */
#include "net/crypt.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <stdexcept>
#include <thread>

#include "net/crypt_error.hpp"
#include "tests/net/crypt_support.hpp"
#include "tests/support/error_message.hpp"

namespace brem_test {
namespace {

using namespace Brem;

using brem_test::FromHex;
using brem_test::FromText;

class CryptTest : public CryptDefaults {};

TEST_F(CryptTest, DefaultKeysAndHeader) {
  EXPECT_EQ(Crypt::LuaHeadName(), "_wqkdkxu_");
  EXPECT_EQ(Crypt::ABPassWord(), "hxangez#5733~m&l");
  EXPECT_EQ(*Crypt::GlobalKey(), FromText("hxangez#5733~m&l"));
  EXPECT_EQ(Crypt::NetMsgKey(), "p%tqix!7345~RWBN");
  EXPECT_EQ(*Crypt::NetMsgKeyBytes(), FromText("p%tqix!7345~RWBN"));
}

// The text and the bytes are two views of one key, so setting either must replace both.
TEST_F(CryptTest, NetMsgKeySettersRefreshEachOther) {
  Crypt::NetMsgKey("0123456789abcdef");
  EXPECT_EQ(*Crypt::NetMsgKeyBytes(), FromText("0123456789abcdef"));

  const base::Bytes high = {0x41, 0x80, 0xFF, 0x42};
  Crypt::NetMsgKeyBytes(high);
  EXPECT_EQ(*Crypt::NetMsgKeyBytes(), high);
  EXPECT_EQ(Crypt::NetMsgKey(), "A??B");

  // C3 A9 is two bytes but one character, so the four bytes given become the three-byte key "k?y".
  Crypt::NetMsgKey("k\xC3\xA9y");  // "kéy": one "?" per character
  EXPECT_EQ(*Crypt::NetMsgKeyBytes(), FromText("k?y"));
}

TEST_F(CryptTest, KeySnapshotSurvivesLaterSet) {
  // The snapshot shares ownership of the key bytes. A setter must therefore put a new buffer in
  // place and not write into the old one, or a holder would see its key change.
  const base::SharedBytes before = Crypt::NetMsgKeyBytes();
  Crypt::NetMsgKey("another key 16 b");
  EXPECT_EQ(*before, FromText("p%tqix!7345~RWBN"));
  EXPECT_EQ(*Crypt::NetMsgKeyBytes(), FromText("another key 16 b"));
}

TEST_F(CryptTest, KeySnapshotIsNeverTornAcrossThreads) {
  std::atomic<bool> stop = false;
  std::atomic<int> torn = 0;
  std::thread reader([&] {
    while (!stop) {
      // These are two separate reads, and the writer may set a key between them. The text and the
      // bytes can then belong to different keys, so each is checked by itself and never against
      // the other. The default key is accepted too, because the reader may run before the first
      // set.
      const std::string text = Crypt::NetMsgKey();
      const base::SharedBytes bytes = Crypt::NetMsgKeyBytes();
      if (bytes->size() != 16 ||
          (text != "aaaaaaaaaaaaaaaa" && text != "bbbbbbbbbbbbbbbb" && text != "p%tqix!7345~RWBN")) {
        ++torn;
      }
    }
  });
  for (int i = 0; i < 2000; ++i) {
    Crypt::NetMsgKey(i % 2 == 0 ? "aaaaaaaaaaaaaaaa" : "bbbbbbbbbbbbbbbb");
  }
  // The reader loops until it sees this flag, so it must be set before the join or the join would
  // never return.
  stop = true;
  reader.join();
  EXPECT_EQ(torn, 0);
}

TEST_F(CryptTest, LuaHeadNameRefusesEmptyAndNonAscii) {
  EXPECT_THROW(Crypt::LuaHeadName(""), std::invalid_argument);
  EXPECT_THROW(Crypt::LuaHeadName("h\xC3\xA9"), std::invalid_argument);
  // A refused name must leave the header in force as it was.
  EXPECT_EQ(Crypt::LuaHeadName(), "_wqkdkxu_");
}

TEST_F(CryptTest, AesKnownVectors) {
  // FIPS-197 C.1 (ECB) and SP 800-38A F.2.1 (CBC), first block of each.
  const base::Bytes ecb = Crypt::AesEncryptByMode(FromHex("00112233445566778899aabbccddeeff"),
                                                  FromHex("000102030405060708090a0b0c0d0e0f"), 2);
  // The plain text fills one block exactly, and padding then adds a whole second one: 16 bytes in,
  // 32 out. The published vectors have no padding, which is why the comparison stops at the first
  // 16 bytes.
  ASSERT_EQ(ecb.size(), 32u);
  EXPECT_EQ(base::Bytes(ecb.begin(), ecb.begin() + 16), FromHex("69c4e0d86a7b0430d8cdb78070b4c55a"));

  CryptSettings settings;
  // The IV is taken from the settings and is no argument of the AES calls, so Configure has to
  // come before the CBC encryption.
  settings.Iv = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  Crypt::Configure(settings);
  const base::Bytes key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  const base::Bytes cbc = Crypt::AesEncryptByMode(FromHex("6bc1bee22e409f96e93d7e117393172a"), key, 1);
  EXPECT_EQ(base::Bytes(cbc.begin(), cbc.begin() + 16), FromHex("7649abac8119b246cee98e9b12e9197d"));
  EXPECT_EQ(Crypt::AesDecryptByMode(cbc, key, 1), FromHex("6bc1bee22e409f96e93d7e117393172a"));
}

TEST_F(CryptTest, AesKeyLengthPicksTheCipher) {
  // 15 bytes plus one byte of padding make exactly one block, whichever cipher the key length
  // picks.
  const base::Bytes plain = FromText("some plain text");
  for (std::size_t length : {16u, 24u, 32u}) {
    const base::Bytes key(length, 0x5A);
    for (int mode : {1, 2}) {
      const base::Bytes cipher = Crypt::AesEncryptByMode(plain, key, mode);
      EXPECT_EQ(cipher.size(), 16u);
      EXPECT_EQ(Crypt::AesDecryptByMode(cipher, key, mode), plain) << length << " " << mode;
    }
  }
  // The two keys share their first 16 bytes, so equal results would mean that the longer key had
  // been cut short.
  EXPECT_NE(Crypt::AesEncryptByMode(plain, base::Bytes(16, 1), 1),
            Crypt::AesEncryptByMode(plain, base::Bytes(24, 1), 1));
}

TEST_F(CryptTest, AesRefusesBadKeysModesAndCipherTexts) {
  const base::Bytes plain = FromText("x");
  const base::Bytes key(16, 7);
  const base::Bytes cipher = Crypt::AesEncryptByMode(plain, key, 1);
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  // Modes 3 to 5 have names but are refused like the numbers 0 and 6 outside the range. The
  // wrong-key case is noticed through the padding, which is no sure check: a wrong key can by
  // chance leave padding that looks valid. Fixed keys and text keep the outcome the same on each
  // run.
  const Case cases[] = {
      {"empty key", [&] { Crypt::AesEncryptByMode(plain, base::Bytes{}, 1); }},
      {"15-byte key", [&] { Crypt::AesDecryptByMode(cipher, base::Bytes(15, 7), 1); }},
      {"text key of 17", [&] { Crypt::AESEncrypt(plain, "seventeen chars!!"); }},
      {"OFB", [&] { Crypt::AesEncryptByMode(plain, key, 3); }},
      {"CFB", [&] { Crypt::AesDecryptByMode(cipher, key, 4); }},
      {"CTS", [&] { Crypt::AesEncryptByMode(plain, key, 5); }},
      {"mode 0", [&] { Crypt::AesEncryptByMode(plain, key, 0); }},
      {"mode 6", [&] { Crypt::AesDecryptByMode(cipher, key, 6); }},
      {"empty cipher text", [&] { Crypt::AesDecryptByMode(base::Bytes{}, key, 1); }},
      {"truncated cipher text",
       [&] { Crypt::AesDecryptByMode(base::Bytes(cipher.begin(), cipher.end() - 1), key, 1); }},
      {"wrong key", [&] { Crypt::AesDecryptByMode(cipher, base::Bytes(16, 8), 1); }},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(c.call(), CryptError) << c.what;
  }
  // The cases above share one exception type, so the message is what tells an unsupported mode
  // from a bad key.
  EXPECT_NE(test_support::MessageOf<CryptError>([&] { Crypt::AesEncryptByMode(plain, key, 3); }).find("not supported"),
            std::string::npos);
}

TEST_F(CryptTest, AesTextFormsKeepUtf8) {
  const std::string text = "\xE4\xBD\xA0\xE5\xA5\xBD, world";  // "你好, world"
  // The text overload encrypts the UTF-8 bytes, while decryption returns bytes and not text, hence
  // the comparison with FromText.
  const base::Bytes cipher = Crypt::AESEncrypt(text, "0123456789abcdef");
  EXPECT_EQ(Crypt::AESDecrypt(cipher, "0123456789abcdef"), FromText(text));
  EXPECT_EQ(Crypt::AESEncrypt("plain", "0123456789abcdef"),
            Crypt::AESEncrypt(FromText("plain"), "0123456789abcdef"));
  const base::Bytes by_mode = Crypt::AesEncryptByMode(text, base::Bytes(16, 3), 1);
  EXPECT_EQ(Crypt::AesDecryptByMode(by_mode, base::Bytes(16, 3), 1), FromText(text));
}

TEST_F(CryptTest, XorRangeUsesKeyFromOffset) {
  base::Bytes data(8, 0);
  // The data is zero, so the result shows the key bytes that were applied: 0 ^ 1 at index 3 and 0
  // ^ 2 at index 4. The range is two bytes long, so the third key byte stays unused.
  Crypt::XorEncryptDecrypt(data, 3, 2, FromText("\x01\x02\x03"));
  EXPECT_EQ(data, (base::Bytes{0, 0, 0, 1, 2, 0, 0, 0}));
  Crypt::XorEncryptDecrypt(data, 3, 2, FromText("\x01\x02\x03"));
  EXPECT_EQ(data, base::Bytes(8, 0));
}

TEST_F(CryptTest, XorFailingCallLeavesDataAsItWas) {
  const base::Bytes original = FromText("0123456789");
  struct Case {
    std::int64_t offset;
    std::int64_t size;
    base::Bytes key;
  };
  // The data has 10 bytes, so 0 + 11 and 9 + 2 both end one past it. With INT64_MAX, adding offset
  // and size would overflow, so the range check must hold without that sum.
  const Case failing[] = {
      {0, 11, {1}},        {9, 2, {1}}, {-1, 2, {1}}, {10, 1, {1}}, {0, 1, {}}, {INT64_MAX, INT64_MAX, {1}},
      {2, INT64_MAX, {1}},
  };
  for (const Case& c : failing) {
    base::Bytes data = original;
    EXPECT_THROW(Crypt::XorEncryptDecrypt(data, c.offset, c.size, c.key), std::out_of_range)
        << c.offset << " " << c.size;
    // The checks have to be finished before the first byte is written, or a failing call would
    // leave the data half changed.
    EXPECT_EQ(data, original);
  }
  // A size of 0 or less changes nothing and checks nothing.
  for (std::int64_t size : {0, -5}) {
    base::Bytes data = original;
    EXPECT_NO_THROW(Crypt::XorEncryptDecrypt(data, -100, size, base::Bytes{}));
    EXPECT_EQ(data, original);
  }
  // With no data there is nothing to encrypt and the empty key goes unnoticed; with ten bytes the
  // same key is an error.
  base::Bytes empty;
  EXPECT_NO_THROW(Crypt::TextEncrypt2(empty, ""));
  base::Bytes data = original;
  EXPECT_THROW(Crypt::TextEncrypt2(data, ""), std::out_of_range);
  EXPECT_EQ(data, original);
}

TEST_F(CryptTest, XorMatchesTheDefinitionForLongRuns) {
  std::mt19937 random(7);
  for (std::size_t key_length : {1u, 3u, 16u, 100u, 513u, 1000u}) {
    base::Bytes key(key_length);
    for (auto& b : key) {
      b = static_cast<std::uint8_t>(random());
    }
    base::Bytes data(5000);
    for (auto& b : data) {
      b = static_cast<std::uint8_t>(random());
    }
    base::Bytes expected = data;
    // The key index counts from the start of the range and not of the data: byte 17 takes key[0].
    // Of 5000 bytes 4983 are changed, so even the 1000-byte key wraps around.
    for (std::size_t i = 0; i + 17 < expected.size(); ++i) {
      expected[17 + i] ^= key[i % key_length];
    }
    Crypt::XorEncryptDecrypt(data, 17, static_cast<std::int64_t>(data.size() - 17), key);
    EXPECT_EQ(data, expected) << key_length;
  }
}

TEST_F(CryptTest, TextXorIsItsOwnInverse) {
  base::Bytes data = FromText("hello world");
  Crypt::TextEncrypt2(data, "key");
  EXPECT_NE(data, FromText("hello world"));
  EXPECT_EQ(data[0], 'h' ^ 'k');
  // The key repeats after three bytes, so index 3 meets 'k' again.
  EXPECT_EQ(data[3], 'l' ^ 'k');
  EXPECT_EQ(Crypt::TextDecrypt2(data, "key"), FromText("hello world"));
}

TEST_F(CryptTest, Bkdr) {
  // 'a' is 97; 97 * 131 + 98 = 12805, and 12805 * 131 + 99 = 1677554.
  EXPECT_EQ(Crypt::BDKRHash32(FromText("abc")), 1677554);
  EXPECT_EQ(Crypt::BDKRHash32(base::Bytes{}), 0);
  EXPECT_EQ(Crypt::BDKRHash32(nullptr, 0), 0);
  std::mt19937 random(3);
  base::Bytes data(1000);
  for (auto& b : data) {
    b = static_cast<std::uint8_t>(random());
  }
  for (std::size_t length : {1u, 15u, 16u, 17u, 31u, 32u, 1000u}) {
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i) {
      // The mask clears the top bit, so the hash fits a signed 32-bit value and is never negative.
      // Unsigned wrap-around in the product does no harm, as it leaves the low 31 bits right.
      h = (h * 131u + data[i]) & 0x7FFFFFFFu;
    }
    const std::int32_t hash = Crypt::BDKRHash32(data.data(), length);
    EXPECT_EQ(hash, static_cast<std::int32_t>(h)) << length;
    EXPECT_GE(hash, 0);
  }
}

TEST_F(CryptTest, EnMd5RfcVectors) {
  // The last input has 80 characters, more than one 64-byte MD5 block. The digests are in upper
  // case, and the comparison is exact.
  const std::pair<const char*, const char*> vectors[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& [text, digest] : vectors) {
    EXPECT_EQ(Crypt::EnMD5(text), digest) << text;
  }
}

}  // namespace
}  // namespace brem_test
