// AES and the script envelope fed in pieces give the bytes of the whole-buffer forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "net/aes.hpp"
#include "net/crypt.hpp"
#include "net/crypt_error.hpp"
#include "tests/net/crypt_support.hpp"
#include "tests/support/error_message.hpp"

namespace brem_test {
namespace {

using namespace Brem;
using Envelope = Crypt::EnvelopeStream;

class EnvelopeStreamTest : public CryptDefaults {};

base::Bytes Script(std::size_t size) {
  base::Bytes script(size);
  for (std::size_t i = 0; i < size; ++i) {
    // The i / 13 term shifts the letters as the script goes on, so that the sequence does not
    // simply repeat every 26 bytes: index 0 gives 'a', index 1 'h' and index 13 'o'. The content
    // depends on the size alone, so two calls with one size give equal scripts. It also serves as
    // an AES key below.
    script[i] = static_cast<std::uint8_t>('a' + (i * 7 + i / 13) % 26);
  }
  return script;
}

// Feeds INPUT to STREAM in pieces of PIECE bytes (one empty piece for no
// input) and joins what comes out, Finish included.
template <class Stream>
base::Bytes InPieces(Stream& stream, std::size_t room_for_piece, std::size_t room_for_end,
                     base::ByteSpan input, std::size_t piece) {
  base::Bytes joined;
  const auto put = [&](base::ByteSpan part) {
    // The buffer is given the full room asked for and then cut to what Update reports. That may be
    // less than the piece, or nothing, while a block or header is still incomplete.
    base::Bytes out(room_for_piece);
    out.resize(stream.Update(part, out));
    joined.insert(joined.end(), out.begin(), out.end());
  };
  // This first call stands outside the loop so that Update also runs for empty input. For 100
  // bytes in pieces of 23, it takes bytes 0 to 22 and the loop takes three more full pieces and a
  // last one of 8.
  put(input.first(std::min(piece, input.size())));
  for (std::size_t at = std::min(piece, input.size()); at < input.size(); at += piece) {
    put(input.subspan(at, std::min(piece, input.size() - at)));
  }
  base::Bytes end(room_for_end);
  // Finish can still write output, such as the padded last block, so its bytes belong to the
  // result.
  end.resize(stream.Finish(end));
  joined.insert(joined.end(), end.begin(), end.end());
  return joined;
}

base::Bytes ThroughEnvelope(Envelope::Body body, Envelope::Direction direction, base::ByteSpan input,
                            std::size_t piece) {
  Envelope stream(body, direction);
  // Room(piece) bounds what one Update may write, and Room(0), with no new input, bounds what
  // Finish may write.
  return InPieces(stream, stream.Room(piece), stream.Room(0), input, piece);
}

base::Bytes ThroughAes(AesMode mode, AesStream::Direction direction, base::ByteSpan key, base::ByteSpan input,
                       std::size_t piece) {
  const AesIv iv{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  AesStream stream(key, mode, iv, direction);
  return InPieces(stream, AesStream::Room(piece), AesStream::Room(0), input, piece);
}

// Sizes around the block and key lengths; pieces that cut blocks, the key
// period and (opening) the header.
const std::size_t kScriptSizes[] = {0, 1, 15, 16, 17, 31, 100, 4099};
// The last size is larger than the longest input, so there the whole input goes through in a
// single Update.
const std::size_t kPieceSizes[] = {1, 5, 16, 23, 64, 1000, 1 << 20};

TEST_F(EnvelopeStreamTest, PiecesGiveTheWholeBufferEnvelope) {
  // A 24-character key, so that the XOR key period and the pieces do not line up.
  CryptSettings settings;
  settings.GlobalKey = "abcdefghij#klmnopqrstuvw";
  Crypt::Configure(settings);
  for (const std::size_t size : kScriptSizes) {
    base::Bytes script = Script(size);
    const base::Bytes aes = Crypt::EncryptLuaScripts(script);
    // The call gets a copy in a buffer it may change, so that script stays intact for the
    // comparisons below.
    base::Bytes xored = script;
    const base::Bytes xor_sealed = Crypt::EncryptLuaScripts2(xored);
    for (const std::size_t piece : kPieceSizes) {
      SCOPED_TRACE("script of " + std::to_string(size) + " bytes in pieces of " + std::to_string(piece));
      EXPECT_EQ(ThroughEnvelope(Envelope::Body::Aes, Envelope::Direction::Seal, script, piece), aes);
      EXPECT_EQ(ThroughEnvelope(Envelope::Body::Aes, Envelope::Direction::Open, aes, piece), script);
      EXPECT_EQ(ThroughEnvelope(Envelope::Body::Xor, Envelope::Direction::Seal, script, piece), xor_sealed);
      if (size > 0) {
        EXPECT_EQ(ThroughEnvelope(Envelope::Body::Xor, Envelope::Direction::Open, xor_sealed, piece), script);
      }
    }
  }
}

TEST_F(EnvelopeStreamTest, AesPiecesGiveTheWholeBufferInEveryModeAndKeyLength) {
  for (const std::size_t key_length : {16u, 24u, 32u}) {
    const base::Bytes key = Script(key_length);
    for (const AesMode mode : {AesMode::CBC, AesMode::ECB}) {
      // This must equal the IV in ThroughAes, or the CBC results would differ for a reason that
      // has nothing to do with the pieces.
      const AesIv iv{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
      for (const std::size_t size : kScriptSizes) {
        const base::Bytes plain = Script(size);
        const base::Bytes cipher = AesEncrypt(plain, key, mode, iv);
        for (const std::size_t piece : kPieceSizes) {
          SCOPED_TRACE("key " + std::to_string(key_length) + ", mode " +
                       std::to_string(static_cast<int>(mode)) + ", " + std::to_string(size) +
                       " bytes in pieces of " + std::to_string(piece));
          EXPECT_EQ(ThroughAes(mode, AesStream::Direction::Encrypt, key, plain, piece), cipher);
          EXPECT_EQ(ThroughAes(mode, AesStream::Direction::Decrypt, key, cipher, piece), plain);
        }
      }
    }
  }
}

TEST_F(EnvelopeStreamTest, ADamagedBodyRaisesAtTheEndWithTheWholeBufferMessage) {
  const base::Bytes sealed = Crypt::EncryptLuaScripts(Script(100));
  base::Bytes wrong_key = FromText("_wqkdkxu_");
  // 32 bytes and their padding give 48 bytes under a key that is not the global one. The body is
  // then a whole number of blocks, so its length gives nothing away and the fault shows up in the
  // padding.
  const base::Bytes block = Crypt::AESEncrypt(base::Bytes(32, 0x11), "0123456789abcdef");
  wrong_key.insert(wrong_key.end(), block.begin(), block.end());
  // Three kinds of damage: a body one byte short of whole blocks (111 of 112), a body of a single
  // byte after the header, and whole blocks under the wrong key.
  const base::Bytes damaged[] = {base::Bytes(sealed.begin(), sealed.end() - 1), FromText("_wqkdkxu_!"),
                                 wrong_key};
  for (const base::Bytes& input : damaged) {
    // The message of the whole-buffer form is the reference, so the test holds no wording of its
    // own and the two forms cannot drift apart.
    const std::string whole = test_support::MessageOf<CryptError>([&] { Crypt::DecryptLuaScripts(input); });
    Envelope stream(Envelope::Body::Aes, Envelope::Direction::Open);
    base::Bytes out(stream.Room(7));
    for (std::size_t at = 0; at < input.size(); at += 7) {
      // Whether the body is damaged is known only once the input has ended, so Update must accept
      // these pieces without raising and leave the error to Finish.
      EXPECT_NO_THROW(
          stream.Update(base::ByteSpan(input).subspan(at, std::min<std::size_t>(7, input.size() - at)), out));
    }
    EXPECT_EQ(test_support::MessageOf<CryptError>([&] { stream.Finish(out); }), whole);
  }
}

TEST_F(EnvelopeStreamTest, KeepsTheKeyAndHeaderInForceWhenMade) {
  const base::Bytes script = Script(40);
  const base::Bytes sealed = Crypt::EncryptLuaScripts(script);
  base::Bytes xored = script;
  const base::Bytes xor_sealed = Crypt::EncryptLuaScripts2(xored);
  // Both streams are made before the key and header change, and fed after it. If they looked up
  // the shared state while working, their output would differ from the envelopes sealed above.
  Envelope aes(Envelope::Body::Aes, Envelope::Direction::Seal);
  Envelope xor_body(Envelope::Body::Xor, Envelope::Direction::Seal);
  CryptSettings other;
  other.GlobalKey = "0123456789abcdef";
  Crypt::Configure(other);
  Crypt::LuaHeadName("#other#");
  EXPECT_EQ(InPieces(aes, aes.Room(8), aes.Room(0), script, 8), sealed);
  EXPECT_EQ(InPieces(xor_body, xor_body.Room(8), xor_body.Room(0), script, 8), xor_sealed);
}

}  // namespace
}  // namespace brem_test
