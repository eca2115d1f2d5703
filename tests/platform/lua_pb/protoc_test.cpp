// Bytes protoc writes decode as protoc meant them, and protoc reads ours.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/platform/lua_pb/pb_host.hpp"
#include "tests/support/temp_folder.hpp"

namespace lua_pb_test {
namespace {

// Both directions go through Protoc, which exchanges data with the external program by way of
// files in a temporary folder owned by each test's fixture.
class ProtocTest : public PbHost {
 protected:
  // Runs protoc --MODE=TYPE over INPUT's file; gives its output.
  std::string Protoc(const std::string& mode, const std::string& type, std::string_view input) {
    // The names "in" and "out" are reused by each call. The shell's > empties the old output
    // first, so a second call does not see the first one's text.
    std::filesystem::path in = folder_.Write("in", input);
    std::filesystem::path out = folder_ / "out";
    std::string command = std::string(BREM_PROTOC) + " -I " + BREM_PB_SCHEMA_SRC + " --" + mode + "=" + type +
                          " messages3.proto < " + in.string() + " > " + out.string();
    // A failing exit status is recorded but does not stop the helper, so the caller still gets
    // whatever was written, possibly an empty string.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(out, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  test_support::TempFolder folder_;
};

// Mostly edge values: the ends of the 64-bit and 32-bit ranges, negative numbers and non-ASCII
// bytes. The escapes are octal, so \303\251 is the byte pair that the Lua side writes in decimal
// as \195\169, and \000\377 is \0\255.
constexpr std::string_view kPlainText = R"(i32: -1 i64: -9223372036854775808 u32: 4294967295 u64: 18446744073709551615
s32: -2147483648 s64: 9223372036854775807 fx32: 7 fx64: 8 sfx32: -9 sfx64: -10 f: 1.5 d: -2.25 b: true
s: "h\303\251" by: "\000\377" mode: MODE_SLOW maybe: 0 packed_default: [1, 2, 3]
legacy { f_int32: -5 Pair { a: 1 b: "x" } f_enum: BLUE f_sint64: -3 }
next { next { s: "deep" } })";

// Lua integers are signed 64-bit, so the u64 value 18446744073709551615 (2^64 - 1) is expected as
// -1. With no_default_values on, same fails if an unset field shows up in the result, while maybe,
// written explicitly as 0, must still appear. The group is called Pair in protoc's text but pair
// in the Lua table.
TEST_F(ProtocTest, DecodesWhatProtocEncodes) {
  std::string bytes = Protoc("encode", "brem.test3.Plain", kPlainText);
  // Stops here if protoc wrote nothing, since the comparison below would then only report
  // misleading differences.
  ASSERT_FALSE(bytes.empty());
  folder_.Write("plain.bin", bytes);
  Lua("PLAIN = '" + (folder_ / "plain.bin").string() + "'");
  Lua(R"lua(
    pb.option "no_default_values"
    same({
      i32 = -1, i64 = math.mininteger, u32 = 4294967295, u64 = -1, s32 = -2147483648, s64 = math.maxinteger,
      fx32 = 7, fx64 = 8, sfx32 = -9, sfx64 = -10, f = 1.5, d = -2.25, b = true, s = "h\195\169", by = "\0\255",
      mode = "MODE_SLOW", maybe = 0, packed_default = { 1, 2, 3 },
      legacy = { f_int32 = -5, pair = { a = 1, b = "x" }, f_enum = "BLUE", f_sint64 = -3 },
      next = { next = { s = "deep" } },
    }, pb.decode("brem.test3.Plain", assert(pbio.read(PLAIN))))
  )lua");
}

TEST_F(ProtocTest, ProtocDecodesWhatWeEncode) {
  Lua("OUT = '" + (folder_ / "ours.bin").string() + "'");
  // The u64 value is too large for a Lua integer literal, so it is passed as a string of digits
  // after "#".
  Lua(R"lua(
    assert(pbio.dump(OUT, pb.encode("brem.test3.Maps", {
      counts = { one = 1 }, names = { [-7] = "minus" }, flags = { [true] = { u64 = "#18446744073709551615" } },
      modes = { [3] = "MODE_FAST" },
    })))
  )lua");
  std::ifstream file(folder_ / "ours.bin", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  std::string text = Protoc("decode", "brem.test3.Maps", bytes.str());
  // Each entry is searched for separately, so the check does not depend on the order in which the
  // maps were encoded.
  for (const char* line : {"key: \"one\"\n  value: 1", "key: -7\n  value: \"minus\"", "key: true",
                           "u64: 18446744073709551615", "key: 3\n  value: MODE_FAST"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " not in:\n" << text;
  }
  // Writes over the Maps bytes in ours.bin, which have already been read.
  Lua("assert(pbio.dump(OUT, pb.encode('brem.test3.Choice', { text = 'hi', flag = false, name = 'n' })))");
  std::ifstream choice_file(folder_ / "ours.bin", std::ios::binary);
  std::stringstream choice;
  choice << choice_file.rdbuf();
  // The whole text is compared this time. flag must be printed although false is the default for a
  // bool, because a oneof member that was set is kept on the wire.
  EXPECT_EQ(Protoc("decode", "brem.test3.Choice", choice.str()), "text: \"hi\"\nflag: false\nname: \"n\"\n");
}

}  // namespace
}  // namespace lua_pb_test
