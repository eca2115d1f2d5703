// Encoding Lua tables to wire bytes and decoding them back, under the options.

#include <string>

#include "tests/platform/lua_pb/pb_host.hpp"

namespace lua_pb_test {
namespace {

using CodecTest = PbHost;

// The floats are exact in binary, so f_float survives the narrowing to 32 bits and can be compared
// for equality. f_uint32 lies above the signed 32-bit range, and f_bytes holds a zero byte and a
// byte that is not valid UTF-8. The inner f_bool = false must come back too, since proto2 keeps a
// field that was set to its zero value.
TEST_F(CodecTest, EveryProto2FieldKindRoundTrips) {
  Lua(R"lua(
    local value = {
      f_double = -2.5, f_float = 0.25, f_int64 = -5, f_uint64 = 5, f_int32 = -7, f_fixed64 = 9, f_fixed32 = 10,
      f_bool = true, f_string = "héllo", pair = { a = 3, b = "b" }, nested = { f_int32 = 1, nested = { f_bool = false } },
      f_bytes = "\0\1\255", f_uint32 = 4000000000, f_enum = "GREEN", f_sfixed32 = -11, f_sfixed64 = -12,
      f_sint32 = -13, f_sint64 = -14,
    }
    same(value, pb.decode("brem.test.Scalars", pb.encode("brem.test.Scalars", value)))
  )lua");
}

// Each expected string starts with the tag, field number times 8 plus wire type. 28 is field 5 as
// a varint, 3D is field 7 as four fixed bytes, and 88 01 is 136, field 17 as a varint, where the
// tag itself needs two bytes. pair is a group: 53 opens field 10 and 54 closes it, with no length,
// while nested carries the length 02.
TEST_F(CodecTest, WireBytesOfEachKindAreProtobufs) {
  Lua(R"lua(
    local cases = {
      { { f_int32 = -1 }, "28 FF FF FF FF FF FF FF FF FF 01" },  -- negative int32: ten bytes
      { { f_uint32 = 300 }, "68 AC 02" },
      { { f_sint32 = -1 }, "88 01 01" },
      { { f_sint64 = 1 }, "90 01 02" },
      { { f_fixed32 = 1 }, "3D 01 00 00 00" },
      { { f_sfixed64 = -1 }, "81 01 FF FF FF FF FF FF FF FF" },
      { { f_float = 1.0 }, "15 00 00 80 3F" },
      { { f_double = 1.0 }, "09 00 00 00 00 00 00 F0 3F" },
      { { f_bool = false }, "40 00" },  -- proto2 writes what the table sets
      { { f_string = "ab" }, "4A 02 61 62" },
      { { f_enum = 2 }, "70 02" },
      { { pair = { a = 1 } }, "53 08 01 54" },
      { { nested = { f_int32 = 1 } }, "5A 02 28 01" },
    }
    for i, case in ipairs(cases) do
      local got = hex(pb.encode("brem.test.Scalars", case[1]))
      assert(got == case[2], "case " .. i .. ": " .. got)
    end
  )lua");
}

TEST_F(CodecTest, Proto3ScalarsRoundTripAndDefaultsAreLeftOut) {
  Lua(R"lua(
    local value = { i32 = -1, i64 = math.mininteger, u32 = 0xFFFFFFFF, u64 = -1, s32 = -2147483648, s64 = math.maxinteger,
                    fx32 = 0xFFFFFFFF, fx64 = -1, sfx32 = -2147483648, sfx64 = math.mininteger, f = 1.5, d = -0.0,
                    b = true, s = "s", by = "\0", mode = "MODE_SLOW", maybe = 0, packed_default = { 1, 2 } }
    same(value, pb.decode("brem.test3.Plain", pb.encode("brem.test3.Plain", value)))
    local zeros = { i32 = 0, i64 = 0, u32 = 0, s = "", b = false, f = 0.0, mode = "MODE_UNSPECIFIED", by = "" }
    assert(pb.encode("brem.test3.Plain", zeros) == "", "implicit-presence defaults are not written")
    assert(pb.encode("brem.test3.Plain", { i64 = 0.0, u64 = "#0", fx64 = "0" }) == "", "zero in any integer form")
    assert(hex(pb.encode("brem.test3.Plain", { i32 = 1 << 32 })) == "08 00", "zero only once narrowed is written")
    assert(hex(pb.encode("brem.test3.Plain", { maybe = 0 })) == "88 01 00", "explicit presence is written")
    assert(hex(pb.encode("brem.test3.Plain", { d = -0.0 })) == "61 00 00 00 00 00 00 00 80", "-0.0 is not the default")
    pb.option "encode_default_values"
    assert(hex(pb.encode("brem.test3.Plain", { i32 = 0, s = "" })) == "08 00 72 00")
  )lua");
}

// Each case is encoded once under int64_as_number and decoded under all three options, so the
// options alter only the Lua form and not the bytes. pairs gives no fixed order, which does no
// harm because each option replaces the one before. An unsigned value from 2^63 up is negative as
// a Lua number; the "#" strings show it in full, so -1 in u64 reads "#18446744073709551615".
TEST_F(CodecTest, SixtyFourBitLimitsUnderEachIntegerOption) {
  Lua(R"lua(
    local max, min = math.maxinteger, math.mininteger
    local cases = {
      -- field, value, as number, as string, as hex string
      { "i64", max, max, "#9223372036854775807", "#0x7fffffffffffffff" },
      { "i64", min, min, "#-9223372036854775808", "#0x8000000000000000" },
      { "u64", -1, -1, "#18446744073709551615", "#0xffffffffffffffff" },
      { "u64", "#18446744073709551615", -1, "#18446744073709551615", "#0xffffffffffffffff" },
      { "s64", min, min, "#-9223372036854775808", "#0x8000000000000000" },
      { "fx64", "#0x8000000000000000", min, "#9223372036854775808", "#0x8000000000000000" },
      { "sfx64", "#-1", -1, "#-1", "#0xffffffffffffffff" },
      { "i64", "#-0x10", -16, "#-16", "#0xfffffffffffffff0" },
    }
    for i, case in ipairs(cases) do
      local bytes = pb.encode("brem.test3.Plain", { [case[1]] = case[2] })
      for option, expected in pairs { int64_as_number = case[3], int64_as_string = case[4], int64_as_hexstring = case[5] } do
        pb.option(option)
        local got = pb.decode("brem.test3.Plain", bytes)[case[1]]
        assert(got == expected, "case " .. i .. " " .. option .. ": " .. tostring(got))
      end
      pb.option "int64_as_number"
    end
    -- 32-bit kinds stay integers whatever the option.
    pb.option "int64_as_string"
    assert(pb.decode("brem.test3.Plain", pb.encode("brem.test3.Plain", { i32 = "#-5", u32 = 7 })).i32 == -5)
  )lua");
  // Both ends of the range are tried one step too far: 2^64 and -2^63 - 1. The others have no
  // digits, trailing text, a fraction or the wrong type, and all must give the same message.
  for (const char* value : {"'#'", "'#x'", "'#18446744073709551616'", "'#-9223372036854775809'", "'12x'", "1.5", "{}"}) {
    EXPECT_NE(ErrorOf(std::string("pb.encode('brem.test3.Plain', { i64 = ") + value + " })").find("integer expected"),
              std::string::npos)
        << value;
  }
}

// packed is a zigzag field: 1 and -1 become 02 and 01 behind one tag and one length. The mixed
// payload for unpacked has a single value, then a packed block holding 2, then another single
// value, and must yield 1, 2, 3. The lists of 1000 numbers and 70 messages make a decoder that
// collects values in batches cross its batch limits, and the fields in between make it resume a
// list it had left. The last two payloads break off after some elements were already read, which
// must raise and not return a partial list.
TEST_F(CodecTest, RepeatedFieldsPackAsDeclaredAndDecodeEitherWay) {
  Lua(R"lua(
    local value = { unpacked = { 1, -1, 3 }, packed = { -1, 0, math.maxinteger }, names = { "a", "", "c" },
                    items = { { f_int32 = 1 }, {} }, colors = { "RED", "BLUE" }, ratios = { 0.5, -1 } }
    same(value, pb.decode("brem.test.Lists", pb.encode("brem.test.Lists", value)))
    assert(hex(pb.encode("brem.test.Lists", { unpacked = { 1, 2 } })) == "08 01 08 02")
    assert(hex(pb.encode("brem.test.Lists", { packed = { 1, -1 } })) == "12 02 02 01")
    assert(hex(pb.encode("brem.test3.Plain", { packed_default = { 3, 4 } })) == "92 01 02 03 04", "proto3 packs")
    assert(pb.encode("brem.test.Lists", { packed = {} }) == "", "an empty list writes nothing")
    -- Either wire form decodes into one list, appended in order.
    same({ unpacked = { 1, 2, 3 } }, pb.decode("brem.test.Lists", "\8\1\10\1\2\8\3"))
    same({ packed = { -1, 1 } }, pb.decode("brem.test.Lists", "\16\1\16\2"))
    -- Runs of values broken by other fields, a long run, and a run cut short.
    same({ unpacked = { 1, 2, 3 }, names = { "x", "y" } }, pb.decode("brem.test.Lists", "\8\1\8\2\26\1x\8\3\26\1y"))
    local many = {}
    for i = 1, 1000 do many[i] = i end
    same({ unpacked = many }, pb.decode("brem.test.Lists", pb.encode("brem.test.Lists", { unpacked = many })))
    local items, names = {}, {}
    for i = 1, 70 do items[i], names[i] = { f_int32 = i, f_string = "n" .. i }, "s" .. i end
    local long = { items = items, names = names, ratios = { 1.5 } }
    same(long, pb.decode("brem.test.Lists", pb.encode("brem.test.Lists", long)))
    assert(not pcall(pb.decode, "brem.test.Lists", "\8\1\8\2\8"))
    assert(not pcall(pb.decode, "brem.test.Lists", "\34\0\34\5\8"))
  )lua");
}

// On the wire a map is a repeated message with the key as field 1 and the value as field 2. Since
// that is an ordinary message, the two may come in either order, be missing or be repeated, and
// the last one wins: key "a", value 5, key "b" gives b = 5. The same rule holds between entries
// with equal keys, so 7 replaces 5. flags is checked by hand because its decoded messages also
// contain filled-in defaults, which same would report as differences.
TEST_F(CodecTest, MapsRoundTripWithEveryKeyKind) {
  Lua(R"lua(
    local value = { counts = { a = 1, [""] = -2 }, names = { [math.mininteger] = "min", [7] = "" },
                    flags = { [true] = { i32 = 1 }, [false] = {} }, modes = { [4000000000] = "MODE_FAST" } }
    local got = pb.decode("brem.test3.Maps", pb.encode("brem.test3.Maps", value))
    same(value.counts, got.counts)
    same(value.names, got.names)
    same(value.modes, got.modes)
    assert(got.flags[true].i32 == 1 and got.flags[false].i32 == 0)
    -- An entry without key or value gives the kind's default.
    same({ counts = { [""] = 0 } }, pb.decode("brem.test3.Maps", "\10\0"))
    -- Entries in the usual order and in the others decode alike.
    local entries = {
      { "\10\5\10\1a\16\5", { a = 5 } },
      { "\10\5\16\5\10\1a", { a = 5 } },
      { "\10\8\10\1a\16\5\10\1b", { b = 5 } },
      { "\10\3\10\1a", { a = 0 } },
      { "\10\7\10\1a\16\5\16\6", { a = 6 } },
      { "\10\5\10\1a\16\5\10\5\10\1a\16\7", { a = 7 } },
    }
    for _, case in ipairs(entries) do
      same({ counts = case[2] }, pb.decode("brem.test3.Maps", case[1]))
    end
    assert(not pcall(pb.decode, "brem.test3.Maps", "\10\4\10\1a\16"), "a value tag without its value")
  )lua");
}

// Of text, number and plain only number is written, as it has the lowest field number; Lua tables
// have no order that could decide it otherwise. When decoding, each member that arrives must
// remove the one before it, or the table would hold two. name is not a member and so shows up with
// its default.
TEST_F(CodecTest, OneofWritesTheLowestNumberedMemberAndDecodingKeepsTheLast) {
  Lua(R"lua(
    local bytes = pb.encode("brem.test3.Choice", { text = "t", number = 5, plain = { i32 = 1 }, flag = true })
    same({ number = 5, flag = true, name = "" }, pb.decode("brem.test3.Choice", bytes))
    -- number then text on the wire: text stays, number goes.
    same({ text = "x", name = "" }, pb.decode("brem.test3.Choice", "\8\5\18\1x"))
    same({ number = 0, name = "" }, pb.decode("brem.test3.Choice", "\8\0"), "a set member may be zero")
  )lua");
}

// Byte 112 is the tag of field 14 as a varint. Decoding lets an unknown number through so that
// values added to an enum later are not lost.
TEST_F(CodecTest, EnumsEncodeFromNamesOrNumbersAndDecodeAsTheOptionSays) {
  Lua(R"lua(
    assert(pb.encode("brem.test.Scalars", { f_enum = "BLUE" }) == pb.encode("brem.test.Scalars", { f_enum = 2 }))
    assert(pb.decode("brem.test.Scalars", "\112\2").f_enum == "BLUE")
    assert(pb.decode("brem.test.Scalars", "\112\9").f_enum == 9, "an unknown number stays a number")
    pb.option "enum_as_value"
    assert(pb.decode("brem.test.Scalars", "\112\2").f_enum == 2)
    pb.option "enum_as_name"
    assert(pb.decode("brem.test.Scalars", "\112\2").f_enum == "BLUE")
  )lua");
  // An unknown name, unlike an unknown number, has no wire form, so encoding must raise.
  EXPECT_NE(ErrorOf("pb.encode('brem.test.Scalars', { f_enum = 'PURPLE' })").find("unknown value \"PURPLE\""),
            std::string::npos);
}

// Under auto_default_values only the proto3 message is filled, because there an absent scalar and
// a zero one look the same in the bytes. use_default_values fills proto2 as well, with the
// declared default or else the zero of the kind, which for plain_color is RED. The counts catch
// additional keys that the loops over the expected ones would miss. With use_default_metatable the
// values are only reachable through __index, so rawget still tells an absent field from one that
// was received.
TEST_F(CodecTest, DefaultsFollowTheDefaultOptions) {
  Lua(R"lua(
    local proto2 = pb.encode("brem.test.WithDefaults", { must = 1 })
    local proto3 = ""
    local cases = {
      -- option, decoded proto2 message, decoded proto3 message (scalars only shown)
      { "auto_default_values", { must = 1 }, { i32 = 0, s = "", mode = "MODE_UNSPECIFIED", b = false, f = 0.0 } },
      { "no_default_values", { must = 1 }, {} },
      { "use_default_values",
        { must = 1, count = 7, name = "brem", color = "BLUE", ratio = 1.5, on = true, big = -9000000000, plain = 0,
          plain_color = "RED" },
        { i32 = 0, s = "", mode = "MODE_UNSPECIFIED", b = false, f = 0.0 } },
    }
    for _, case in ipairs(cases) do
      pb.option(case[1])
      local two = pb.decode("brem.test.WithDefaults", proto2)
      for k, v in pairs(case[2]) do assert(two[k] == v, case[1] .. " proto2 " .. k) end
      assert(count(two) == count(case[2]), case[1] .. " proto2 has " .. count(two))
      local three = pb.decode("brem.test3.Plain", proto3)
      for k, v in pairs(case[3]) do assert(three[k] == v, case[1] .. " proto3 " .. k) end
      assert((three.maybe == nil) and (three.next == nil) and (three.packed_default == nil), case[1])
      if case[1] == "no_default_values" then assert(count(three) == 0) end
    end
    pb.option "use_default_metatable"
    local two = pb.decode("brem.test.WithDefaults", proto2)
    assert(rawget(two, "count") == nil and two.count == 7 and two.name == "brem" and two.must == 1)
    assert(getmetatable(two).__index == pb.defaults "brem.test.WithDefaults")
  )lua");
}

// With one argument pb.defaults reads; with a second one it replaces, and an explicit nil brings
// back the built-in state. The table is shared between calls, but it must not outlive a change of
// option: big turns into a "#" string once int64_as_string is set. "*array" and "*map" are not
// type names but stand for the metatables given to decoded lists and maps, and clearing one must
// leave the other in place.
TEST_F(CodecTest, DefaultsTablesCanBeReadAndReplaced) {
  Lua(R"lua(
    local d = pb.defaults "brem.test.WithDefaults"
    assert(d.count == 7 and d.color == "BLUE" and d.big == -9000000000 and d.inner == nil and d.list == nil)
    assert(pb.defaults "brem.test.WithDefaults" == d, "cached")
    pb.option "int64_as_string"
    assert(pb.defaults("brem.test.WithDefaults").big == "#-9000000000", "options change the forms")
    pb.option "use_default_metatable"
    local mine = { count = 1 }
    pb.defaults("brem.test.WithDefaults", mine)
    assert(pb.decode("brem.test.WithDefaults", "").count == 1)
    pb.defaults("brem.test.WithDefaults", nil)
    assert(pb.decode("brem.test.WithDefaults", "").count == 7)
    local array_meta, map_meta = {}, {}
    pb.defaults("*array", array_meta)
    pb.defaults("*map", map_meta)
    assert(pb.defaults "*array" == array_meta)
    local lists = pb.decode("brem.test.Lists", "\8\1")
    assert(getmetatable(lists.unpacked) == array_meta)
    assert(getmetatable(pb.decode("brem.test3.Maps", "\10\0").counts) == map_meta)
    pb.defaults("*array", nil)
    assert(getmetatable(pb.decode("brem.test.Lists", "\8\1").unpacked) == nil)
    assert(getmetatable(pb.decode("brem.test3.Maps", "\10\0").counts) == map_meta, "the other one stays")
    pb.defaults("*map", nil)
    assert(getmetatable(pb.decode("brem.test3.Maps", "\10\0").counts) == nil)
  )lua");
}

// Plain contains a Plain in next, so filling in messages at every level would never end; a default
// message therefore gets its scalars but no default messages of its own. legacy is a proto2
// message, and its scalars stay absent as they do at the top. The array option also covers maps,
// but not the single message inner.
TEST_F(CodecTest, DefaultArraysAndMessagesAppearUnderTheirOptions) {
  Lua(R"lua(
    pb.option "decode_default_array"
    local t = pb.decode("brem.test.WithDefaults", "")
    assert(type(t.list) == "table" and #t.list == 0 and t.inner == nil)
    local m = pb.decode("brem.test3.Maps", "")
    assert(next(m.counts) == nil and next(m.modes) == nil)
    pb.option "no_decode_default_array"
    pb.option "decode_default_message"
    t = pb.decode("brem.test.WithDefaults", "")
    assert(type(t.inner) == "table" and t.inner.nested == nil, "one level of default messages")
    local p = pb.decode("brem.test3.Plain", "")
    assert(p.next.i32 == 0 and p.next.next == nil and p.legacy.f_int32 == nil)
    assert(pb.decode("brem.test3.Choice", "").plain == nil, "oneof members stay absent")
  )lua");
}

// The hook is registered once for all cases but takes effect only in the last one, which enables
// hooks. It records whether count was already 7, proving that defaults are filled in before the
// hook sees the table. The loop at the end of each case restores the initial options; without it a
// setting such as decode_default_array would leak into the next case. f_uint64 = -1 comes back as
// the largest unsigned value in the string forms.
TEST_F(CodecTest, OptionsCombine) {
  Lua(R"lua(
    local bytes = pb.encode("brem.test.WithDefaults", { must = 1, inner = { f_uint64 = -1 } })
    local cases = {
      -- options, then checks of the decoded message
      { { "enum_as_value", "use_default_values", "int64_as_string" },
        function(t) return t.color == 2 and t.big == "#-9000000000" and t.inner.f_uint64 == "#18446744073709551615"
                           and t.list == nil end },
      { { "enum_as_name", "decode_default_array", "int64_as_hexstring", "no_default_values" },
        function(t) return t.color == nil and #t.list == 0 and t.inner.f_uint64 == "#0xffffffffffffffff" end },
      { { "use_default_metatable", "enum_as_value", "decode_default_message" },
        function(t) return rawget(t, "color") == nil and t.color == 2 and t.inner.f_uint64 == -1 end },
      { { "use_default_values", "enable_hooks" },
        function(t) return t.hooked and t.count == 7 end },
    }
    pb.hook("brem.test.WithDefaults", function(t) t.hooked = t.count == 7 end)
    for i, case in ipairs(cases) do
      for _, option in ipairs(case[1]) do pb.option(option) end
      assert(case[2](pb.decode("brem.test.WithDefaults", bytes)), "case " .. i)
      for _, option in ipairs { "enum_as_name", "int64_as_number", "auto_default_values", "no_decode_default_array",
                                "no_decode_default_message", "disable_hooks" } do pb.option(option) end
    end
  )lua");
}

// pb.hook with only a type returns the current hook; with nil it removes the hook and returns the
// old one. A result replaces the decoded value, so pair turns from { a = 1 } into { sum = 2 },
// while a hook that returns nothing keeps the table it was given and may change it in place. An
// enum hook receives the name, not the number. Registered hooks survive disabling and are simply
// not called.
TEST_F(CodecTest, DecodeHooksRunOnlyWhenEnabled) {
  Lua(R"lua(
    local calls = 0
    assert(pb.hook("brem.test.Color") == nil)
    pb.hook("brem.test.Color", function(v) calls = calls + 1 return "color:" .. v end)
    pb.hook("brem.test.Scalars.Pair", function(t) return { sum = t.a + 1 } end)
    pb.hook("brem.test3.Plain", function(t) t.seen = true end)  -- nil result keeps the table
    local bytes = pb.encode("brem.test.Scalars", { f_enum = "GREEN", pair = { a = 1 } })
    assert(pb.decode("brem.test.Scalars", bytes).f_enum == "GREEN", "hooks start disabled")
    pb.option "enable_hooks"
    local t = pb.decode("brem.test.Scalars", bytes)
    assert(t.f_enum == "color:GREEN" and t.pair.sum == 2 and calls == 1)
    assert(pb.decode("brem.test3.Plain", "").seen)
    local old = pb.hook("brem.test.Color", nil)
    assert(type(old) == "function" and pb.decode("brem.test.Scalars", bytes).f_enum == "GREEN")
    pb.option "disable_hooks"
    assert(pb.decode("brem.test.Scalars", bytes).pair.sum == nil)
  )lua");
}

// Here the hook runs before the fields are read, so it can turn an application's table into one
// that fits the message. Without it the key x is unknown and pair is written as an empty group, 53
// 54; with it x = 1 becomes a = 10, hence 08 0A. ROSE is no enum name and would raise if the hook
// did not map it to RED, whose number is 0.
TEST_F(CodecTest, EncodeHooksRunOnlyWhenEnabled) {
  Lua(R"lua(
    local Point = {}
    pb.encode_hook("brem.test.Scalars.Pair", function(p) return { a = p.x * 10 } end)
    pb.encode_hook("brem.test.Color", function(c) return c == "ROSE" and "RED" or c end)
    pb.encode_hook("brem.test3.Plain", function(t) return { i32 = t.n } end)
    assert(hex(pb.encode("brem.test.Scalars", { pair = { x = 1 } })) == "53 54")
    pb.option "enable_enchooks"
    assert(hex(pb.encode("brem.test.Scalars", { pair = { x = 1 }, f_enum = "ROSE" })) == "53 08 0A 54 70 00")
    assert(hex(pb.encode("brem.test3.Plain", { n = 3 })) == "08 03", "the top message is hooked too")
    assert(hex(pb.encode("brem.test3.Choice", { plain = { n = 4 } })) == "1A 02 08 04")
    pb.encode_hook("brem.test3.Plain", nil)
    assert(pb.encode("brem.test3.Plain", { n = 3 }) == "")
    pb.option "disable_enchooks"
    assert(hex(pb.encode("brem.test.Scalars", { pair = { x = 1 } })) == "53 54")
  )lua");
}

// no_default_values keeps the decoded tables down to what the bytes contain, so same can compare
// them exactly. The long payload uses field 1001 with every wire type: 200 62 is 8008, or 1001
// times 8 plus 0, and the following tags add 1, 5, 2, 3 and 4. Skipping needs the right width for
// each one, and for the group everything up to its end tag. Byte 13 announces field 1 as four
// fixed bytes although i32 is a varint, so it is stepped over without touching i32.
TEST_F(CodecTest, TablesAreReadPermissively) {
  Lua(R"lua(
    pb.option "no_default_values"
    -- Unknown and non-string keys are ignored; a missing required field is no error.
    assert(pb.encode("brem.test.WithDefaults", { nope = 1, [1] = 2, [true] = 3 }) == "")
    -- Invalid UTF-8 passes both ways.
    assert(pb.decode("brem.test3.Plain", pb.encode("brem.test3.Plain", { s = "\255\254" })).s == "\255\254")
    -- Integral floats and numeric strings are integers; numbers are strings.
    assert(hex(pb.encode("brem.test3.Plain", { i32 = 2.0, u32 = "3", s = 4 })) == "08 02 18 03 72 01 34")
    -- Unknown fields of the bytes are skipped, whatever their wire type.
    same({ i32 = 1 }, pb.decode("brem.test3.Plain", "\8\1\200\62\5\201\62\0\0\0\0\0\0\0\0\205\62\0\0\0\0\202\62\1x\203\62\8\1\204\62"))
    -- A field with another wire type than declared is skipped as unknown.
    same({}, pb.decode("brem.test3.Plain", "\13\0\0\0\0"))
  )lua");
}

// Each message is searched for as a fragment, so text around it may change, but the field or type
// at fault has to be named. For a map the error says which half of the entry was wrong.
TEST_F(CodecTest, WrongValuesRaiseWithTheFieldName) {
  const struct {
    const char* code;
    const char* message;
  } cases[] = {
      {"pb.encode('brem.test3.Plain', { d = 'x' })", "field 'd': number expected, got string"},
      {"pb.encode('brem.test3.Plain', { s = {} })", "field 's': string expected, got table"},
      {"pb.encode('brem.test3.Plain', { next = 1 })", "table expected for a .brem.test3.Plain message, got number"},
      {"pb.encode('brem.test3.Plain', { packed_default = 1 })", "field 'packed_default': table expected"},
      {"pb.encode('brem.test3.Maps', { counts = { a = 'x' } })", "value: integer expected"},
      {"pb.encode('brem.test3.Plain', { i32 = 1.5 })", "i32: integer expected, got number"},
      {"pb.encode('brem.test3.Plain', 1)", "table expected, got number"},
      {"pb.decode('brem.test3.Plain', 1)", "string, buffer or slice expected"},
      {"pb.encode('brem.test.Color', {})", "is an enum, not a message"},
  };
  // When a case fails its snippet is run a second time, only to show the message it gave.
  for (const auto& c : cases) {
    EXPECT_NE(ErrorOf(c.code).find(c.message), std::string::npos) << c.code << " gave " << ErrorOf(c.code);
  }
}

// There is no way to write a cyclic table, and the depth limit is what ends the recursion. The
// cycles run through a single field, a list and a map value, since each of these may descend by
// its own path and must count its levels.
TEST_F(CodecTest, SelfReferencingAndVeryDeepTablesRaise) {
  EXPECT_NE(ErrorOf("local t = {} t.child = t pb.encode('brem.test.Node', t)").find("nesting too deep"),
            std::string::npos);
  EXPECT_NE(ErrorOf("local t = {} t.children = { t } pb.encode('brem.test.Node', t)").find("nesting too deep"),
            std::string::npos);
  // This cycle takes two steps: p.next is a fresh table whose next is p again, entered through a
  // map value.
  EXPECT_NE(ErrorOf("local m = { flags = {} } m.flags[true] = { next = {} } "
                    "local p = m.flags[true] p.next.next = p pb.encode('brem.test3.Maps', m)")
                .find("nesting too deep"),
            std::string::npos);
  // The loop wraps an empty table 99 times, which makes 100 messages with the outermost. This pins
  // the limit from below, so that lowering it, in the encoder or in the decoder, is noticed.
  Lua(R"lua(
    local t = {}
    for i = 1, 99 do t = { child = t } end
    local back, depth = pb.decode("brem.test.Node", pb.encode("brem.test.Node", t)), 0
    while back.child do back, depth = back.child, depth + 1 end
    assert(depth == 99, "99 levels are fine")
  )lua");
}

// The second varint has ten bytes that all announce another one, and 64 bits never need more than
// ten. The length FF FF FF FF 0F is 2^32 - 1, which must be compared with the bytes that remain
// and not added to a position that could wrap. \0 names field number 0, and \15 is field 1 with
// wire type 7, which does not exist. In "\83\92" a group opened as field 10 is closed as field 11,
// so an end tag must match its start and not merely be one.
TEST_F(CodecTest, MalformedPayloadsRaiseAndLeaveTheStateWorking) {
  Lua(R"lua(
    local cases = {
      { "brem.test3.Plain", "\8", "truncated varint" },
      { "brem.test3.Plain", "\8\255\255\255\255\255\255\255\255\255\255\1", "truncated varint" },
      { "brem.test3.Plain", "\114\5ab", "length beyond the end" },
      { "brem.test3.Plain", "\114\255\255\255\255\15", "length beyond the end" },
      { "brem.test3.Plain", "\0", "bad tag" },
      { "brem.test3.Plain", "\15", "bad field" },
      { "brem.test3.Plain", "\93\0\0", "truncated fixed32" },
      { "brem.test3.Plain", "\65\0\0\0", "truncated fixed64" },
      { "brem.test.Scalars", "\83\8\1", "group without its end" },
      { "brem.test.Scalars", "\83\92", "unexpected end of group" },
      { "brem.test.Scalars", "\84", "unexpected end of group" },
      { "brem.test3.Maps", "\10\3\8\1", "length beyond the end" },
    }
    for i, case in ipairs(cases) do
      local ok, message = pcall(pb.decode, case[1], case[2])
      assert(not ok and message:find("malformed", 1, true) and message:find(case[3], 1, true),
             "case " .. i .. ": " .. tostring(message))
    end
  )lua");
  // Every round puts tag 18, field 2 with a length, before the previous bytes, which gives 150
  // nested messages. The encoder refuses such depth, so the payload has to be built by hand to
  // reach the limit of the decoder.
  EXPECT_NE(ErrorOf(R"lua(
    local bytes = ""
    for i = 1, 150 do bytes = buffer.new():pack("vs", 18, bytes):result() end
    pb.decode("brem.test.Node", bytes)
  )lua").find("nesting too deep"), std::string::npos);
  // After all those errors, the same Lua state must still decode a correct message.
  Lua("assert(pb.decode('brem.test3.Plain', '\\8\\1').i32 == 1)");
}

// A third argument changes the target: encode appends to the given buffer, leaving its first byte
// in place, and decode fills the given table, leaving keys that are not in the bytes. Both return
// that same object. The slice starts at position 3, so "xx" is not taken for a tag. Without bytes
// the result is that of an empty message, defaults included.
TEST_F(CodecTest, EncodeAppendsToABufferAndDecodeReadsBuffersAndSlices) {
  Lua(R"lua(
    local b = buffer.new("\1")
    assert(pb.encode("brem.test3.Plain", { i32 = 1 }, b) == b)
    assert(b:result() == "\1\8\1")
    assert(pb.decode("brem.test3.Plain", buffer.new("\8\2")).i32 == 2)
    local s = slice.new("xx\8\3", 3)
    assert(pb.decode("brem.test3.Plain", s).i32 == 3)
    local into = { keep = true }
    assert(pb.decode("brem.test3.Plain", "\8\4", into) == into and into.keep and into.i32 == 4)
    assert(pb.decode("brem.test3.Plain").i32 == 0, "no bytes decode as an empty message")
  )lua");
}

// pack takes one argument per field in the order of the field numbers, here number, text, plain,
// flag, name, and nil leaves a field out without shifting those behind it. unpack returns the same
// order, or just the fields asked for, by name or number and in the order of asking. A field that
// does not exist gives nil and no error, so the results stay aligned with the request.
TEST_F(CodecTest, PackAndUnpackFlattenFieldsInNumberOrder) {
  Lua(R"lua(
    local bytes = pb.pack("brem.test3.Choice", nil, "t", nil, true, "n")
    same({ text = "t", flag = true, name = "n" }, pb.decode("brem.test3.Choice", bytes))
    local number, text, plain, flag, name = pb.unpack(bytes, "brem.test3.Choice")
    assert(number == nil and text == "t" and plain == nil and flag == true and name == "n")
    local a, b, c = pb.unpack(bytes, "brem.test3.Choice", "name", 2, "nope")
    assert(a == "n" and b == "t" and c == nil)
  )lua");
}

}  // namespace
}  // namespace lua_pb_test
