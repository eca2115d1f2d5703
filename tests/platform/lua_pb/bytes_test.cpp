// pb.buffer, pb.slice, pb.conv and pb.io.

#include <string>

#include "tests/platform/lua_pb/pb_host.hpp"
#include "tests/support/temp_folder.hpp"

namespace lua_pb_test {
namespace {

using BytesTest = PbHost;

// A parenthesis is written as a length followed by what it encloses. "v(v(s))v" with 1, 2, "z", 3
// shows it inside out: "z" becomes 01 7A, its parenthesis adds length 02, the value 2 in front
// makes four bytes, so the outer length is 04. The three controls take their own argument from the
// list: "#" with 2 puts a length before everything from position 2 on, "+" with 2 leaves two zero
// bytes, and "*" with 2 moves back so that 9 lands where 2 was.
TEST_F(BytesTest, EachPackLetterWritesItsWireForm) {
  // Letter "i" widens -1 to 64 bits and so takes ten varint bytes, whereas "u" keeps 32 bits and
  // takes five. Integers may also come as strings behind a "#", in decimal or hexadecimal.
  Lua(R"lua(
    local cases = {
      { "v", { 300 }, "AC 02" }, { "v", { -1 }, "FF FF FF FF FF FF FF FF FF 01" },
      { "d", { 1 }, "01 00 00 00" }, { "q", { 1 }, "01 00 00 00 00 00 00 00" },
      { "s", { "ab" }, "02 61 62" }, { "c", { "ab" }, "61 62" }, { "b", { true }, "01" }, { "b", { false }, "00" },
      { "f", { 1.0 }, "00 00 80 3F" }, { "F", { 1.0 }, "00 00 00 00 00 00 F0 3F" },
      { "i", { -1 }, "FF FF FF FF FF FF FF FF FF 01" }, { "j", { -1 }, "01" }, { "u", { -1 }, "FF FF FF FF 0F" },
      { "x", { 0xFFFFFFFF }, "FF FF FF FF" }, { "y", { -2 }, "FE FF FF FF" },
      { "I", { "#-1" }, "FF FF FF FF FF FF FF FF FF 01" }, { "J", { -2 }, "03" }, { "U", { "#0xff" }, "FF 01" },
      { "X", { 2 }, "02 00 00 00 00 00 00 00" }, { "Y", { -1 }, "FF FF FF FF FF FF FF FF" },
      { "v(v(s))v", { 1, 2, "z", 3 }, "01 04 02 02 01 7A 03" },
      { "vv#", { 7, 8, 2 }, "07 01 08" },
      { "v+v", { 1, 2, 3 }, "01 00 00 03" },
      { "vv*v", { 1, 2, 2, 9 }, "01 09" },
    }
    for i, case in ipairs(cases) do
      local b = buffer.new()
      b:pack(case[1], table.unpack(case[2]))
      assert(b:tohex() == case[3], "case " .. i .. " '" .. case[1] .. "': " .. b:tohex())
    end
  )lua");
}

// The lengths in the pack table fit in one byte; this one does not. 300 is 0x2C in its low seven
// bits, written AC with the continuation bit, then 02, so the buffer holds 302 bytes. Reading it
// back with "s" shows that a parenthesis and a string have the same wire form.
TEST_F(BytesTest, LongNestedValuesGetLongLengths) {
  Lua(R"lua(
    local b = buffer.new()
    b:pack("(c)", string.rep("x", 300))
    assert(#b == 302 and b:tohex(1, 2) == "AC 02")
    local s = slice.new(b:result())
    assert(s:unpack("s") == string.rep("x", 300))
  )lua");
}

// Ranges follow string.sub: negative positions count from the end, positions beyond either end are
// clamped, and a start after the stop gives an empty string. pack returns the buffer first and
// then what "@" reports, the position of the next byte, which is 5 after four bytes. A buffer may
// be its own argument, so reset has to read its arguments before it clears: after own:reset(own,
// own) the five bytes stand there twice, not zero times.
TEST_F(BytesTest, BufferResultsRangesResetsAndPositions) {
  Lua(R"lua(
    local b = buffer.new("ab", buffer.new("cd"))
    assert(#b == 4 and b:result() == "abcd" and tostring(b) == "abcd")
    local cases = { { 2, nil, "bcd" }, { 2, 3, "bc" }, { -2, nil, "cd" }, { 3, 2, "" }, { -10, 10, "abcd" }, { 0, 1, "a" } }
    for i, case in ipairs(cases) do
      assert(b:result(case[1], case[2]) == case[3], "case " .. i)
    end
    assert(b:tohex(2, 3) == "62 63")
    local _, here = b:pack("@")
    assert(here == 5)
    assert(b:reset("x") == b and b:result() == "x")
    b:delete()
    assert(#b == 0 and b:result() == "")
    b:pack("v", 1)
    assert(b:result() == "\1", "a deleted buffer can be used again")
    -- A buffer packed into itself is copied before it grows.
    local own = buffer.new(string.rep("y", 64))
    own:pack("c", own)
    assert(own:result() == string.rep("y", 128))
    own:reset("ab"):pack("s", own)
    assert(own:result() == "ab\2ab")
    own:reset(own, own)
    assert(own:result() == "ab\2abab\2ab")
  )lua");
  // Unlike result, which clamps, pack raises on a position outside the buffer. The two extreme
  // integers are here because adding them to a position or a length could wrap around and pass a
  // simple range check.
  for (const char* code : {"buffer.new():pack('(v', 1)", "buffer.new():pack(')')", "buffer.new():pack('v')",
                           "buffer.new():pack('z', 1)", "buffer.new():pack('#', 5)", "buffer.new():pack('*', 0)",
                           "buffer.new():pack('+', -1)", "buffer.new():pack('v', 'x')",
                           "buffer.new():pack('*', math.mininteger)", "buffer.new('a'):pack('+', math.maxinteger)"}) {
    EXPECT_NE(ErrorOf(code), "") << code;
  }
  // Unclosed parentheses raise anyway, so the text is compared to make sure that the depth limit
  // was what stopped this format.
  EXPECT_NE(ErrorOf("buffer.new():pack(string.rep('(', 101))").find("nest too deeply"), std::string::npos);
}

// The expected values fix the signedness of each letter: the same four FF bytes are 0xFFFFFFFF for
// "d" and "x", while "y" reads its four bytes as signed. Eight FF bytes are -1 even for an
// unsigned letter, since a Lua integer has 64 signed bits. The check on #s catches a letter that
// returns the right value but consumes too few or too many bytes. In "c@c" each "c" takes a count
// from the arguments and "@" takes none.
TEST_F(BytesTest, EachUnpackLetterReadsItsWireForm) {
  Lua(R"lua(
    local cases = {
      { "AC 02", "v", 300 }, { "FF FF FF FF FF FF FF FF FF 01", "v", -1 }, { "FF FF FF FF FF FF FF FF FF 01", "i", -1 },
      { "FF FF FF FF 0F", "u", 0xFFFFFFFF }, { "03", "j", -2 }, { "03", "J", -2 }, { "01", "b", true },
      { "FF FF FF FF", "d", 0xFFFFFFFF }, { "FF FF FF FF", "x", 0xFFFFFFFF }, { "FE FF FF FF", "y", -2 },
      { "FF FF FF FF FF FF FF FF", "q", -1 }, { "FF FF FF FF FF FF FF FF", "X", -1 }, { "FE FF FF FF FF FF FF FF", "Y", -2 },
      { "00 00 80 3F", "f", 1.0 }, { "00 00 00 00 00 00 F0 3F", "F", 1.0 }, { "02 61 62", "s", "ab" },
      { "FF FF FF FF FF FF FF FF FF 01", "I", -1 }, { "FF FF FF FF FF FF FF FF FF 01", "U", -1 },
    }
    for i, case in ipairs(cases) do
      local bytes = case[1]:gsub("(%x%x) ?", function(h) return string.char(tonumber(h, 16)) end)
      local s = slice.new(bytes)
      local got = s:unpack(case[2])
      assert(got == case[3], "case " .. i .. " '" .. case[2] .. "': " .. tostring(got))
      assert(#s == 0, "case " .. i .. " left " .. #s)
    end
    local s = slice.new("abcdef")
    local a, pos, b = s:unpack("c@c", 2, 3)
    assert(a == "ab" and pos == 3 and b == "cde")
  )lua");
}

// The message is 01 06 02 03 03 01 78 04 05. Its outer value fills positions 3 to 8 and the inner
// one 5 to 7, so level(3) reports first 5, last 7 and, with everything read, position 8. Those
// figures count from the start of the whole slice, whereas "@" and "*" count inside the current
// view: in the range entered with (3, 6), the position after two bytes is 3. Entering also moves
// the outer cursor past the value, which is why reading goes on with 4 after leave.
TEST_F(BytesTest, SliceCursorControlsAndNestedViews) {
  Lua(R"lua(
    local message = buffer.new():pack("v(v(vs)v)v", 1, 2, 3, "x", 4, 5):result()
    local s = slice.new(message)
    assert(#s == #message and s:level() == 1)
    assert(s:unpack("v") == 1)
    s:enter()                           -- the outer length-delimited value
    assert(s:level() == 2 and s:unpack("v") == 2)
    s:enter()
    local three, x = s:unpack("vs")
    assert(three == 3 and x == "x" and #s == 0)
    local pos, first, last = s:level(3)
    assert(pos == 8 and first == 5 and last == 7, pos .. " " .. first .. " " .. last)
    local _, depth = s:leave()
    assert(depth == 2 and s:unpack("v") == 4)
    s:leave(5)
    assert(s:level() == 1 and s:unpack("v") == 5, "leave stops at the outermost view")
    -- Seeks are 1-based inside the current view.
    assert(s:unpack("*v", 1) == 1)
    assert(s:unpack("+v", 1) == 2, "skips the length of the outer value")
    assert(s:unpack("*@", -1) == #message, "negative positions count from the end, -1 the last byte")
    assert(s:unpack("*@", #message + 1) == #message + 1 and #s == 0, "one past the last byte is the end")
    -- enter(i, j) enters a range of the current view.
    s:reset("0123456789")
    s:enter(3, 6)
    assert(s:result() == "2345" and s:result(2, -2) == "34" and #s == 4)
    assert(s:unpack("c", 2) == "23" and s:unpack("@") == 3)
    s:leave()
    assert(s:unpack("c", 2) == "67", "the outer cursor moved past the range")
    s:reset("abc", 2)
    assert(s:result() == "bc")
    s:delete()
    assert(#s == 0 and s:result() == "")
    assert(slice.new(buffer.new("zz")):result() == "zz" and slice.new(slice.new("ab", 2)):result() == "b")
  )lua");
  // In a slice of three bytes position 4 is the end and still allowed, so 5 is the first one
  // refused; -4 counts back to position 0. '\128' is a varint byte that promises another one, and
  // '\5ab' announces five bytes but has two. The backslashes are doubled so that Lua, not C++,
  // resolves the escapes. In the last case enter(1, 1) selects the same byte again and again, so
  // only the depth can make it fail.
  const struct {
    const char* code;
    const char* message;
  } cases[] = {
      {"slice.new('\\128'):unpack('v')", "malformed or missing value for 'v' at position 1"},
      {"slice.new('\\5ab'):unpack('s')", "for 's'"},
      {"slice.new('abc'):unpack('d')", "for 'd'"},
      {"slice.new('abc'):unpack('c', 4)", "for 'c'"},
      {"slice.new('abc'):unpack('c', -1)", "for 'c'"},
      {"slice.new('abc'):unpack('*', 5)", "position 5 is outside the slice"},
      {"slice.new('abc'):unpack('+', -1)", "outside the slice"},
      {"slice.new('abc'):unpack('*', -4)", "position 0 is outside the slice"},
      {"slice.new('abc'):unpack('+', math.maxinteger)", "outside the slice"},
      {"slice.new('abc'):unpack('+', math.mininteger)", "outside the slice"},
      {"slice.new('abc'):unpack('*', math.mininteger)", "outside the slice"},
      {"slice.new('abc'):unpack('?')", "invalid format letter"},
      {"slice.new('\\9'):enter()", "no length-delimited value"},
      {"local s = slice.new(string.rep('\\0', 200)) for i = 1, 100 do s:enter(1, 1) end", "nest too deeply"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(ErrorOf(c.code).find(c.message), std::string::npos) << c.code << ": " << ErrorOf(c.code);
  }
}

// math.type is compared as well because Lua holds 1 and 1.0 equal, and a float returned for an
// integer would pass unnoticed. Values wider than 32 bits are cut to their low half: 0x1FFFFFFFF
// becomes 0xFFFFFFFF. The sint functions apply zigzag, which maps -1 to 1 and 1 to 2, so the
// smallest 64-bit integer becomes all ones, that is -1. The float functions exchange a number for
// its IEEE 754 bit pattern.
TEST_F(BytesTest, ConvTurnsIntegersAndBitPatterns) {
  Lua(R"lua(
    local cases = {
      { "encode_int32", 0xFFFFFFFF, -1 }, { "decode_int32", 0x80000000, -2147483648 },
      { "encode_uint32", -1, 0xFFFFFFFF }, { "decode_uint32", 0x1FFFFFFFF, 0xFFFFFFFF },
      { "encode_sint32", -1, 1 }, { "encode_sint32", 1, 2 }, { "decode_sint32", 3, -2 },
      { "encode_sint64", math.mininteger, -1 }, { "decode_sint64", -1, math.mininteger },
      { "encode_float", 1.0, 0x3F800000 }, { "decode_float", 0xC0000000, -2.0 },
      { "encode_double", 1.0, 0x3FF0000000000000 }, { "decode_double", "#0x4000000000000000", 2.0 },
    }
    for i, case in ipairs(cases) do
      local got = conv[case[1]](case[2])
      assert(got == case[3] and math.type(got) == math.type(case[3]), "case " .. i .. " " .. case[1] .. ": " .. tostring(got))
    end
  )lua");
}

// A file that cannot be opened gives nil and a message instead of an error. MISSING lies in a
// folder that was not created, so writing fails there as well as reading.
TEST_F(BytesTest, IoReadsAndDumpsFilesAndReportsFailuresAsResults) {
  test_support::TempFolder folder;
  // The paths become Lua globals, which the next chunk finds because both run in the same state.
  Lua("FILE = '" + (folder / "out.bin").string() + "' MISSING = '" + (folder / "no" / "such").string() + "'");
  // The zero byte inside "a\0b" shows that neither direction stops at a terminator.
  Lua(R"lua(
    assert(pbio.dump(FILE, "a\0", "b") == true)
    assert(pbio.read(FILE) == "a\0b")
    local value, message = pbio.read(MISSING)
    assert(value == nil and message:find("cannot open", 1, true))
    value, message = pbio.dump(MISSING, "x")
    assert(value == nil and message:find("cannot open", 1, true))
    assert(pbio.write() == true)
  )lua");
}

}  // namespace
}  // namespace lua_pb_test
