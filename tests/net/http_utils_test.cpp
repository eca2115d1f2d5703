/*
 * Checks the form of an HTTP body: a four-byte big-endian hash followed by the AES-CBC cipher text
 * that it covers. Marshalling produces both parts, but unmarshalling expects the cipher text
 * alone, so the tests drop the first four bytes in between. The two directions fail differently:
 * marshalling with an empty key throws, while unmarshalling logs an error and returns an empty
 * string.
 */
#include "net/http_utils.hpp"

#include <gtest/gtest.h>

#include "net/crypt.hpp"
#include "net/crypt_error.hpp"
#include "platform/framework/log.hpp"
#include "tests/net/crypt_support.hpp"
#include "tests/support/log_capture.hpp"

namespace brem_test {
namespace {

using namespace Brem;

using brem_test::FromText;

class HttpUtilsTest : public CryptDefaults {};

std::int32_t ReadBigEndian(const base::Bytes& bytes) {
  // The first byte is widened to unsigned before the shift, because from 0x80 upward it would
  // reach the sign bit of an int.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 |
                                   bytes[2] << 8 | bytes[3]);
}

TEST_F(HttpUtilsTest, MarshalledBodyIsHashThenCipher) {
  const base::Bytes body = HttpUtils::MarshalHttpData("{\"uid\":\"\xE7\x8E\xA9\"}");
  const base::Bytes cipher(body.begin() + 4, body.end());
  EXPECT_EQ(cipher.size() % 16, 0u);
  // The hash is taken over the cipher text and not over the plain text, so it can be compared
  // before anything is decrypted.
  EXPECT_EQ(ReadBigEndian(body), Crypt::BDKRHash32(cipher));
  EXPECT_EQ(HttpUtils::UnmarshalHttpData(cipher), "{\"uid\":\"\xE7\x8E\xA9\"}");
  EXPECT_EQ(cipher, Crypt::AesEncryptByMode(std::string_view("{\"uid\":\"\xE7\x8E\xA9\"}"),
                                            *Crypt::NetMsgKeyBytes(), 1));
}

TEST_F(HttpUtilsTest, EmptyTextGivesOneBlock) {
  // Four hash bytes plus one block of pure padding: 4 + 16 = 20.
  EXPECT_EQ(HttpUtils::MarshalHttpData("").size(), 20u);
}

TEST_F(HttpUtilsTest, KeysByCase) {
  const base::Bytes own = FromText("0123456789abcdef");
  const base::Bytes body = HttpUtils::MarshalHttpData("hello", own);
  const base::Bytes cipher(body.begin() + 4, body.end());
  EXPECT_EQ(HttpUtils::UnmarshalHttpData(cipher, own), "hello");
  // An empty key is an error here, although unmarshalling accepts one below.
  EXPECT_THROW(HttpUtils::MarshalHttpData("hello", base::Bytes{}), CryptError);
  // No key and an empty key both mean the network message key.
  const base::Bytes default_body = HttpUtils::MarshalHttpData("hi");
  const base::Bytes default_cipher(default_body.begin() + 4, default_body.end());
  EXPECT_EQ(HttpUtils::UnmarshalHttpData(default_cipher, base::Bytes{}), "hi");
  EXPECT_EQ(HttpUtils::UnmarshalHttpData(default_cipher), "hi");
  // The key as it is at the time of the call.
  Crypt::NetMsgKey("fedcba9876543210");
  EXPECT_EQ(HttpUtils::UnmarshalHttpData(cipher), "");
  const base::Bytes fresh = HttpUtils::MarshalHttpData("new");
  EXPECT_EQ(HttpUtils::UnmarshalHttpData(base::Bytes(fresh.begin() + 4, fresh.end())), "new");
}

TEST_F(HttpUtilsTest, GameConfigUsesTheGlobalKey) {
  const base::Bytes cipher = Crypt::AesEncryptByMode(std::string_view("cfg"), *Crypt::GlobalKey(), 1);
  EXPECT_EQ(HttpUtils::UnmarshalGameCfg(cipher), "cfg");
  // The two default keys differ, so the message key cannot open a text sealed with the global key.
  EXPECT_EQ(HttpUtils::UnmarshalHttpData(cipher), "");
}

TEST_F(HttpUtilsTest, FailureLogsTypeNamesAndReturnsEmpty) {
  test_support::LogCapture log;
  const base::Bytes body = HttpUtils::MarshalHttpData("secret text");
  // With the prefix the input has 4 + 16 = 20 bytes, which is no whole number of blocks.
  EXPECT_EQ(HttpUtils::UnmarshalHttpData(body), "");  // still carries the hash prefix
  EXPECT_EQ(HttpUtils::UnmarshalHttpData(base::Bytes{}), "");
  EXPECT_EQ(HttpUtils::UnmarshalHttpData(FromText("0123456789abcdef"), base::Bytes(5, 1)), "");
  const auto records = log.Records();
  ASSERT_EQ(records.size(), 3u);
  for (const auto& record : records) {
    EXPECT_EQ(record.level, framework::LogLevel::Error);
    // Finding the text at position 0 means that the message starts with it.
    EXPECT_EQ(record.message.rfind("aes decrypt exception:", 0), 0u) << record.message;
    EXPECT_NE(record.message.find(",data:Byte[],keyByte[]"), std::string::npos) << record.message;
    // The log may name the types of its arguments but must not carry the plain text.
    EXPECT_EQ(record.message.find("secret"), std::string::npos);
  }
}

}  // namespace
}  // namespace brem_test
