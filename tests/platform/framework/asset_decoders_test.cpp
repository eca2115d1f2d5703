/*
 * Checks what the asset readers take from PNG, WAV, Ogg Vorbis and JSON input, and the exact words
 * in which they refuse bad input. The support header's builders make well-formed files as strings,
 * which the tests cut short or damage at one byte. AsBytes converts the result for the reader, and
 * Refusal turns a thrown AssetFormatError into its message, with "" for acceptance. Messages are
 * compared whole, so rewording one in the decoders means changing the tables here too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/files.hpp"
#include "platform/framework/asset_decoders.hpp"
#include "tests/platform/framework/asset_files_support.hpp"
#include "tests/support/child_process.hpp"

namespace framework_test {
namespace {

using namespace framework;

// Copying by iterators keeps the zero bytes inside these binary headers, which a C string would
// end at.
base::Bytes AsBytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Takes its own copy, so one good file can serve many cases. An offset past the end makes at()
// throw instead of growing the string.
std::string Bent(std::string bytes, std::size_t at, char value) {
  bytes.at(at) = value;
  return bytes;
}

// The message of what READ throws for BYTES, or "" when it accepts them.
std::string Refusal(const std::function<void(const base::Bytes&)>& read, const std::string& bytes) {
  // Only AssetFormatError counts as a refusal; an exception of another type escapes and fails the
  // test.
  try {
    read(AsBytes(bytes));
  } catch (const AssetFormatError& refused) {
    return refused.what();
  }
  return "";
}

TEST(AssetDecoders, HeadersGiveSizesAndLengths) {
  const ImageSize size = ReadPngSize(AsBytes(PngFile(640, 480)));
  EXPECT_EQ(size.width, 640);
  EXPECT_EQ(size.height, 480);
  // A LIST chunk of odd length (padded) before fmt, and 8-bit mono.
  std::string wav = WavFile(1, 22050, 8, 22050);
  // Byte 12 is just after RIFF, the size and WAVE. The chunk is 4 bytes of name, 4 of length (3),
  // "abc" and one pad byte, 12 in all; the count is passed because the literal contains zeros. A
  // reader that forgot the pad would look for fmt one byte too early.
  wav.insert(12, std::string("LIST\x03\0\0\0abc\0", 12));
  const ClipFormat clip = ReadWavFormat(AsBytes(wav));
  EXPECT_EQ(clip.frequency, 22050);
  EXPECT_EQ(clip.channels, 1);
  EXPECT_EQ(clip.samples, 22050);
  const ClipFormat ogg = ReadOggVorbisFormat(AsBytes(OggVorbisFile(2, 44100, 88200)));
  EXPECT_EQ(ogg.frequency, 44100);
  EXPECT_EQ(ogg.channels, 2);
  EXPECT_EQ(ogg.samples, 88200);
  // tone.ogg: 0.3 s of 44.1 kHz mono from libvorbis, whose last page ends
  // past the audio and carries the true length as its granule position.
  const ClipFormat tone =
      ReadOggVorbisFormat(base::ReadFileBytes(test_support::SourceFolder() / "tests/platform/framework/tone.ogg"));
  EXPECT_EQ(tone.frequency, 44100);
  EXPECT_EQ(tone.channels, 1);
  // 0.3 s * 44100 = 13230.
  EXPECT_EQ(tone.samples, 13230);
}

TEST(AssetDecoders, BadHeadersSayWhatIsWrong) {
  const auto png = [](const base::Bytes& b) { ReadPngSize(b); };
  const auto wav = [](const base::Bytes& b) { ReadWavFormat(b); };
  // After the 8-byte signature come the chunk length at 8 to 11, its type at 12 and the width at
  // 16. So byte 11 set to 14 spoils the length, and byte 17 changes the width without its CRC. The
  // out-of-range sizes are built by PngFile instead, to get past the CRC check; 0x80000000 is one
  // more than PNG allows.
  const std::string good_png = PngFile(3, 2);
  // The fmt chunk starts at 12, with its length at 16, format at 20, channels at 22, block size at
  // 32 and bits at 34; data starts at 36. Two channels of 16 bits need blocks of 2 * 2 = 4 bytes,
  // so 3 is refused. A 'd' at 12 makes the name "dmt ", which is skipped as unknown, and data is
  // then met first.
  const std::string good_wav = WavFile(2, 8000, 16, 16);
  const auto ogg = [](const base::Bytes& b) { ReadOggVorbisFormat(b); };
  // Byte 28 is the first packet's type, and its channel count follows 11 bytes later. A page's
  // granule position is little-endian at bytes 6 to 13, so setting byte 13 to 1 adds 2^56:
  // 72057594037927936 + 800 = 72057594037928736.
  const std::string good_ogg = OggVorbisFile(1, 8000, 800);
  // The second page starts after the first's 27-byte header, 1 segment size
  // and 30-byte identification header.
  constexpr std::size_t second_page = 27 + 1 + 30;
  struct Case {
    std::function<void(const base::Bytes&)> read;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {png, "GIF89a", "PNG: no PNG signature"},
      {png, good_png.substr(0, 20), "PNG: the header is cut short"},
      {png, Bent(good_png, 11, 14), "PNG: the first chunk is not a 13-byte IHDR"},
      {png, Bent(good_png, 12, 'i'), "PNG: the first chunk is not a 13-byte IHDR"},
      {png, Bent(good_png, 17, 1), "PNG: the IHDR chunk's CRC does not match"},
      {png, PngFile(0, 2), "PNG: the size 0 x 2 is out of range"},
      {png, PngFile(0x80000000u, 2), "PNG: the size 2147483648 x 2 is out of range"},
      {wav, "RIFX....WAVE", "WAV: not a RIFF WAVE file"},
      {wav, good_wav.substr(0, 12), "WAV: no fmt chunk"},
      {wav, good_wav.substr(0, 36), "WAV: no data chunk"},
      {wav, good_wav.substr(0, 50), "WAV: a chunk runs past the end of the file"},
      {wav, Bent(good_wav, 16, 15), "WAV: the fmt chunk is shorter than 16 bytes"},
      {wav, Bent(good_wav, 20, 3), "WAV: not PCM (format 3)"},
      {wav, Bent(good_wav, 22, 0), "WAV: no channels or no sample rate"},
      {wav, Bent(good_wav, 34, 12), "WAV: 12 bits in blocks of 4 bytes for 2 channels"},
      {wav, Bent(good_wav, 32, 3), "WAV: 16 bits in blocks of 3 bytes for 2 channels"},
      {wav, Bent(good_wav, 12, 'd'), "WAV: the data chunk comes before the fmt chunk"},
      {ogg, "", "OGG: no pages"},
      {ogg, "OggX" + good_ogg.substr(4), "OGG: no Ogg page at byte 0"},
      {ogg, Bent(good_ogg, 4, 1), "OGG: no Ogg page at byte 0"},
      {ogg, good_ogg.substr(0, 27), "OGG: a page's segment table runs past the end of the file"},
      {ogg, good_ogg.substr(0, 40), "OGG: a page runs past the end of the file"},
      {ogg, good_ogg.substr(0, second_page), "OGG: no audio page"},
      {ogg, good_ogg + "junk", "OGG: no Ogg page at byte " + std::to_string(good_ogg.size())},
      {ogg, Bent(good_ogg, 28, 3), "OGG: the first page is not a Vorbis identification header"},
      {ogg, Bent(good_ogg, 28 + 11, 0), "OGG: no channels or no sample rate"},
      {ogg, Bent(good_ogg, second_page + 13, 1), "OGG: the granule position 72057594037928736 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Refusal(c.read, c.bytes), c.message);
  }
}

TEST(AssetDecoders, DescriptionsAreCheckedMemberByMember) {
  const auto clip = [](const base::Bytes& b) { ReadClipDescription({reinterpret_cast<const char*>(b.data()), b.size()}); };
  const auto atlas = [](const base::Bytes& b) { ReadAtlasDescription({reinterpret_cast<const char*>(b.data()), b.size()}); };
  // Left open on purpose: each atlas case adds the remaining members and the closing brace.
  const std::string head = R"({"format": "brem-atlas", "version": 1, )";
  struct Case {
    std::function<void(const base::Bytes&)> read;
    std::string text;
    std::string message;
  };
  // A reader stops at its first complaint, so a text may leave out whatever is checked later: the
  // version 2 case has no frequency, and the second "c" has no rect. The limit 9007199254740992 is
  // 2^53, and 18446744073709551615 is 2^64 - 1, too big for a signed 64-bit integer. "A\\B.png" is
  // JSON for a name with one backslash. The accepted atlas has no pivot, so that member is
  // optional.
  const std::vector<Case> cases = {
      {clip, R"({"format": "brem-clip", "version": 1, "frequency": 8000, "channels": 1, "samples": 0})", ""},
      {clip, "[1]", "clip description: not a JSON object"},
      {clip, R"({"format": "brem-atlas", "version": 1})", "clip description: \"format\" is not \"brem-clip\""},
      {clip, R"({"format": "brem-clip", "version": 2})", "clip description: \"version\" is not 1"},
      {clip, R"({"format": "brem-clip", "version": 1, "frequency": 1.5})",
       "clip description: \"frequency\" is not an integer"},
      {clip, R"({"format": "brem-clip", "version": 1, "frequency": 8000, "channels": 256, "samples": 0})",
       "clip description: \"channels\" is 256, not 1 to 255"},
      {clip, R"({"format": "brem-clip", "version": 1, "frequency": 8000, "channels": 1, "samples": -1})",
       "clip description: \"samples\" is -1, not 0 to 9007199254740992"},
      {clip, R"({"format": "brem-clip", "version": 1, "frequency": 18446744073709551615})",
       "clip description: \"frequency\" is not an integer"},
      {atlas, head + R"("texture": "B.png", "sprites": [{"name": "c", "rect": [0, 0, 1, 1]}]})", ""},
      {atlas, head + R"("texture": "../B.png", "sprites": []})",
       "atlas description: \"texture\" is not a relative path inside the atlas's folder"},
      {atlas, head + R"("texture": "/B.png", "sprites": []})",
       "atlas description: \"texture\" is not a relative path inside the atlas's folder"},
      {atlas, head + R"("texture": "A//B.png", "sprites": []})",
       "atlas description: \"texture\" is not a relative path inside the atlas's folder"},
      {atlas, head + R"("texture": "A\\B.png", "sprites": []})",
       "atlas description: \"texture\" is not a relative path inside the atlas's folder"},
      {atlas, head + R"("texture": "B.png", "sprites": {}})", "atlas description: \"sprites\" is not a list"},
      {atlas, head + R"("texture": "B.png", "sprites": [3]})", "atlas description: sprites[0] is not an object"},
      {atlas, head + R"("texture": "B.png", "sprites": [{"name": ""}]})",
       "atlas description: sprites[0].name is not a non-empty text"},
      {atlas, head + R"("texture": "B.png", "sprites": [{"name": "c", "rect": [0, 0, 1, 1]}, {"name": "c"}]})",
       "atlas description: sprites[1].name \"c\" is used twice"},
      {atlas, head + R"("texture": "B.png", "sprites": [{"name": "c"}]})", "atlas description: sprites[0].rect is missing"},
      {atlas, head + R"("texture": "B.png", "sprites": [{"name": "c", "rect": [0, 0, 1]}]})",
       "atlas description: sprites[0].rect is not a list of 4 numbers"},
      {atlas, head + R"("texture": "B.png", "sprites": [{"name": "c", "rect": [0, -1, 1, 1]}]})",
       "atlas description: sprites[0].rect has a negative value"},
      {atlas, head + R"("texture": "B.png", "sprites": [{"name": "c", "rect": [0, 1e300, 1, 1]}]})",
       "atlas description: sprites[0].rect holds a number out of range"},
      {atlas, head + R"("texture": "B.png", "sprites": [{"name": "c", "rect": [0, 0, 1, 1], "pivot": "x"}]})",
       "atlas description: sprites[0].pivot is not a list of 2 numbers"},
  };
  for (const Case& c : cases) {
    // Traces the input and not the message, which is empty for the accepted cases.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Refusal(c.read, c.text), c.message);
  }
}

TEST(AssetDecoders, KindsAreSniffedFromTheBytes) {
  // Leading white space does not hide a JSON object, and one without "format" but with a root is a
  // template. A "format" that is not text, broken JSON and empty input give Unknown and do not
  // throw.
  const std::vector<std::pair<std::string, AssetKind>> cases = {
      {PngFile(1, 1), AssetKind::Png},
      {WavFile(1, 8000, 8, 2), AssetKind::Wav},
      {OggVorbisFile(1, 8000, 8), AssetKind::Ogg},
      {R"( {"format": "brem-clip"})", AssetKind::ClipDescription},
      {R"({"format": "brem-atlas"})", AssetKind::AtlasDescription},
      {R"({"version": 1, "root": {}})", AssetKind::Template},
      {R"({"format": 3})", AssetKind::Unknown},
      {"{not json", AssetKind::Unknown},
      {"plain text", AssetKind::Unknown},
      {"", AssetKind::Unknown},
  };
  for (const auto& [bytes, kind] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(SniffAssetKind(AsBytes(bytes)), kind);
  }
}

}  // namespace
}  // namespace framework_test
