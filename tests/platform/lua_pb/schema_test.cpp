// Loading descriptor sets and asking about their types.

#include <string>

#include "tests/platform/lua_pb/pb_host.hpp"

namespace lua_pb_test {
namespace {

using SchemaTest = PbHost;

// The assert inside the loop catches a type listed twice, which the table alone would hide by
// overwriting the key. same then fails on a missing type as well as on an unexpected one. The
// entry messages behind map fields are listed too, with the kind "map" instead of "message".
TEST_F(SchemaTest, TypesListsEveryMessageEnumAndMapEntryOnce) {
  Lua(R"lua(
    local seen = {}
    for name, basename, kind in pb.types() do
      assert(seen[name] == nil, name .. " twice")
      seen[name] = basename .. "/" .. kind
    end
    same({
      [".brem.test.Color"] = "Color/enum", [".brem.test.Scalars"] = "Scalars/message",
      [".brem.test.Scalars.Pair"] = "Pair/message", [".brem.test.WithDefaults"] = "WithDefaults/message",
      [".brem.test.Lists"] = "Lists/message", [".brem.test.Node"] = "Node/message",
      [".brem.test3.Mode"] = "Mode/enum", [".brem.test3.Plain"] = "Plain/message",
      [".brem.test3.Choice"] = "Choice/message", [".brem.test3.Maps"] = "Maps/message",
      [".brem.test3.Maps.CountsEntry"] = "CountsEntry/map", [".brem.test3.Maps.NamesEntry"] = "NamesEntry/map",
      [".brem.test3.Maps.FlagsEntry"] = "FlagsEntry/map", [".brem.test3.Maps.ModesEntry"] = "ModesEntry/map",
    }, seen)
  )lua");
}

// Either spelling gives back the full name with its dot. An unknown name gives nil here, unlike
// the lookups in UnknownTypesRaise, so pb.type can be used to ask whether a type is loaded.
TEST_F(SchemaTest, TypeNamesWorkWithAndWithoutTheLeadingDot) {
  Lua(R"lua(
    for _, name in ipairs { ".brem.test3.Plain", "brem.test3.Plain" } do
      local full, base, kind = pb.type(name)
      assert(full == ".brem.test3.Plain" and base == "Plain" and kind == "message", name)
    end
    assert(pb.type(".brem.test3.Nope") == nil)
    assert(pb.type("Plain") == nil, "a basename alone is not a type name")
    assert(select(3, pb.type("brem.test3.Mode")) == "enum")
  )lua");
}

// The results are collected into lists, so same compares positions and a change of order fails.
// Message and map fields report the full dotted name of their type, scalars the plain keyword.
TEST_F(SchemaTest, FieldsIterateInNumberOrderWithTheirTypes) {
  Lua(R"lua(
    local got = {}
    for name, number, type in pb.fields "brem.test3.Choice" do got[#got + 1] = name .. "=" .. number .. ":" .. type end
    same({ "number=1:int32", "text=2:string", "plain=3:.brem.test3.Plain", "flag=4:bool", "name=5:string" }, got)
    got = {}
    for name, number, type in pb.fields ".brem.test3.Maps" do got[#got + 1] = name .. ":" .. type end
    same({ "counts:.brem.test3.Maps.CountsEntry", "names:.brem.test3.Maps.NamesEntry",
           "flags:.brem.test3.Maps.FlagsEntry", "modes:.brem.test3.Maps.ModesEntry" }, got)
  )lua");
}

// pb.field returns up to seven values: name, number, type, default, label, oneof name and oneof
// index. A nil in fourth place means no declared default, and the label still has to come fifth.
// Fields can be asked for by name or by number, as the case with 7 shows. For a key beyond 32 bits
// such as (1 << 32) + 1, whose low 32 bits are 1, the expected table is empty: cutting the number
// down would wrongly find field 1.
TEST_F(SchemaTest, FieldGivesNumberTypeDefaultLabelAndOneof) {
  Lua(R"lua(
    local cases = {
      -- type, field, expected results
      { "brem.test.WithDefaults", "count", { "count", 1, "int32", 7, "optional" } },
      { "brem.test.WithDefaults", "name", { "name", 2, "string", "brem", "optional" } },
      { "brem.test.WithDefaults", "color", { "color", 3, ".brem.test.Color", "BLUE", "optional" } },
      { "brem.test.WithDefaults", "ratio", { "ratio", 4, "double", 1.5, "optional" } },
      { "brem.test.WithDefaults", "on", { "on", 5, "bool", true, "optional" } },
      { "brem.test.WithDefaults", "big", { "big", 6, "int64", -9000000000, "optional" } },
      { "brem.test.WithDefaults", "must", { "must", 8, "int32", nil, "required" } },
      { "brem.test.WithDefaults", 7, { "plain", 7, "uint32", nil, "optional" } },
      { "brem.test.Lists", "unpacked", { "unpacked", 1, "int32", nil, "repeated" } },
      { "brem.test.Lists", "packed", { "packed", 2, "sint64", nil, "packed" } },
      { "brem.test3.Plain", "packed_default", { "packed_default", 18, "int32", nil, "packed" } },
      { "brem.test3.Plain", "maybe", { "maybe", 17, "int32", nil, "optional" } },
      { "brem.test3.Choice", "text", { "text", 2, "string", nil, "optional", "pick", 1 } },
      { "brem.test3.Choice", "flag", { "flag", 4, "bool", nil, "optional", "other", 2 } },
      { "brem.test.Scalars", "pair", { "pair", 10, ".brem.test.Scalars.Pair", nil, "optional" } },
      { "brem.test.Scalars", (1 << 32) + 1, {} },  -- no int32 wraps to field 1
    }
    for _, case in ipairs(cases) do
      local got = table.pack(pb.field(case[1], case[2]))
      got.n = nil
      same(case[3], got, case[1] .. "." .. tostring(case[2]))
    end
    assert(pb.field("brem.test3.Choice", "nope") == nil)
    assert(pb.field("brem.test3.Choice", 99) == nil)
  )lua");
}

// The type of the key picks the direction: a name gives the number and a number gives the name. An
// unknown value of a known enum is nil, not an error.
TEST_F(SchemaTest, EnumMapsNamesAndNumbersBothWays) {
  Lua(R"lua(
    assert(pb.enum("brem.test.Color", "BLUE") == 2)
    assert(pb.enum(".brem.test.Color", 1) == "GREEN")
    assert(pb.enum("brem.test.Color", "PURPLE") == nil)
    assert(pb.enum("brem.test.Color", 7) == nil)
    assert(pb.enum("brem.test.Color", (1 << 32) + 1) == nil, "no int32 wraps to GREEN")
  )lua");
}

// The fourteen pairs in the table convert both ways. bytes, enum and message are checked in one
// direction only, because they share letters with string and int32: "s" turns back into string and
// "i" into int32. Names of loaded types work as well and give the letter of their kind. The local
// is called pairs_ so that the loop can still call the global pairs.
TEST_F(SchemaTest, TypefmtGivesPackLettersForTypesAndBack) {
  Lua(R"lua(
    local pairs_ = { int32 = "i", uint32 = "u", sint32 = "j", fixed32 = "x", sfixed32 = "y", int64 = "I",
                     uint64 = "U", sint64 = "J", fixed64 = "X", sfixed64 = "Y", float = "f", double = "F",
                     bool = "b", string = "s" }
    for type, letter in pairs(pairs_) do
      assert(pb.typefmt(type) == letter, type)
      assert(pb.typefmt(letter) == type, letter)
    end
    assert(pb.typefmt "bytes" == "s" and pb.typefmt "enum" == "i" and pb.typefmt "message" == "s")
    assert(pb.typefmt ".brem.test.Color" == "i" and pb.typefmt "brem.test3.Plain" == "s")
  )lua");
  // A name that is neither a keyword, a letter nor a loaded type raises.
  EXPECT_NE(ErrorOf("pb.typefmt 'nothing'").find("no format for type 'nothing'"), std::string::npos);
}

// load_set asserts success, so loading a file whose import is absent must succeed even though its
// types cannot be used yet. Loading extra makes them available without loading late again, and the
// round trip shows that the extra field was linked to its message.
TEST_F(SchemaTest, LoadingOrderDoesNotMatter) {
  Lua(R"lua(
    load_set "late"  -- imports extra.proto, not loaded yet
    assert(pb.type "brem.late.UsesExtra" == nil, "waits for its import")
    load_set "extra"
    assert(pb.type "brem.late.UsesExtra" == ".brem.late.UsesExtra")
    local bytes = pb.encode("brem.late.UsesExtra", { extra = { note = "hi" } })
    assert(pb.decode("brem.late.UsesExtra", bytes).extra.note == "hi")
  )lua");
}

// The hook is set before the second load and must fire for the type that replaced the first. The
// bytes are tag 16, which is field 2 as a varint (2 * 8 + 0), and the value 5. The first version
// has no revision field, so hooked.revision == 5 proves that decoding used the new definition.
TEST_F(SchemaTest, LoadingAFileAgainReplacesIt) {
  Lua(R"lua(
    load_set "extra"
    assert(pb.field("brem.extra.Extra", "revision") == nil)
    local hooked
    pb.hook("brem.extra.Extra", function(t) hooked = t end)
    load_set "extra_v2"
    assert(select(2, pb.field("brem.extra.Extra", "revision")) == 2)
    assert(pb.type "brem.test3.Plain", "other files stay")
    pb.option "enable_hooks"
    pb.decode("brem.extra.Extra", "\16\5")
    pb.option "disable_hooks"
    assert(hooked and hooked.revision == 5, "hooks stay with their type names")
  )lua");
}

// A FileDescriptorSet written by hand: one file importing messages3.proto,
// with message M whose field x has type TYPE_NAME.
constexpr std::string_view kHandWritten = R"lua(
  function file_set(file_name, type_name)
    local b = buffer.new()
    b:pack("v(vsvsv(vsv(vsvvvvvvvs)))", 10, 10, file_name, 26, "messages3.proto", 34, 10, "M", 18, 10, "x",
           24, 1, 32, 1, 40, 11, 50, type_name)
    return b:result()
  end
)lua";

TEST_F(SchemaTest, AFailedLoadReportsFalseAndTheOffsetAndKeepsWhatWasLoaded) {
  // file_set alternates tags and values, and each parenthesis in the format opens a
  // length-delimited message. A tag is the field number times 8 plus the wire type: 26 is field 3
  // with a length (the import), 34 is field 4 (the message M) and 24 is field 3 as a varint (the
  // number of x). With no package given, M becomes ".M".
  Lua(kHandWritten);
  // Malformed bytes report the offset where the broken record starts: after a whole good file that
  // is #good, not the end of the input. The last two sets parse completely and fail only when
  // their types are added, so their offset is the full length. dup.proto must differ in name from
  // good.proto, because loading the same file name again would replace M instead of clashing with
  // it. After each case the types loaded before must still be there.
  Lua(R"lua(
    local good = file_set("good.proto", ".brem.test3.Plain")
    assert(pb.load(good))
    assert(pb.type "M" == ".M")
    local cases = {
      -- bytes, offset reached (nil: all of them), words of the message
      { "\10\5abc", 0, "malformed" },                      -- a file longer than the set
      { good .. "\10", #good, "malformed" },               -- a tag without its length
      { "\10\2\10\200", 0, "malformed" },                  -- a file whose name runs past its end
      { "\15", 0, "malformed" },                           -- wire type 7
      { "\0", 0, "malformed" },                            -- field number 0
      { file_set("bad.proto", ".nope.T"), nil, "nope.T" },  -- a field of an unknown type
      { file_set("dup.proto", ".brem.test3.Plain"), nil, "M" },  -- M defined twice
    }
    for i, case in ipairs(cases) do
      local ok, offset, message = pb.load(case[1])
      assert(ok == false, "case " .. i)
      assert(offset == (case[2] or #case[1]), "case " .. i .. " offset " .. tostring(offset))
      assert(message:find(case[3], 1, true), "case " .. i .. ": " .. message)
      assert(pb.type "M" == ".M" and pb.type "brem.test3.Plain", "case " .. i .. " lost types")
    end
    assert(pb.load(""), "an empty set adds nothing")
  )lua");
}

// Clearing one type leaves the others of the same file in place, and the cleared one disappears
// from lookup, iteration and encoding alike. Without an argument pb.clear empties the state,
// including the types loaded by the fixture.
TEST_F(SchemaTest, ClearRemovesOneTypeOrEverything) {
  Lua(R"lua(
    pb.clear "brem.test3.Choice"
    assert(pb.type "brem.test3.Choice" == nil and pb.type "brem.test3.Plain")
    for name in pb.types() do assert(name ~= ".brem.test3.Choice") end
    assert(not pcall(pb.encode, "brem.test3.Choice", {}))
    load_set "kinds"
    assert(pb.type "brem.test3.Choice", "loading its file again brings it back")
    pb.clear()
    assert(pb.type "brem.test3.Plain" == nil)
    local n = 0
    for _ in pb.types() do n = n + 1 end
    assert(n == 0)
  )lua");
}

// pb.state(nil) installs a new state and pb.state(s) installs s, both returning the state that was
// current; pb.state() only returns the current one. The bytes \128\1 are the varint 128, the tag
// of field 16 (16 * 8 + 0), followed by the value 1. They decode to "MODE_FAST" in the second
// state, but to 1 in the first, where enum_as_value was set. The clear then empties the first
// state, and switching back finds Plain still in the second.
TEST_F(SchemaTest, StatesHoldTheirOwnTypesOptionsAndHooks) {
  Lua(R"lua(
    pb.option "enum_as_value"
    local first = pb.state(nil)  -- a fresh state; the old one comes back
    assert(pb.type "brem.test3.Plain" == nil, "a new state is empty")
    load_set "kinds"
    assert(pb.decode("brem.test3.Plain", "\128\1\1").mode == "MODE_FAST", "options are per state")
    local second = pb.state(first)
    assert(second ~= first and pb.state() == first)
    assert(pb.decode("brem.test3.Plain", "\128\1\1").mode == 1)
    pb.clear()
    assert(pb.state(second) == first)
    assert(pb.type "brem.test3.Plain", "clearing one state leaves the other")
    assert(not pcall(pb.state, {}))
  )lua");
}

// Each of these entry points needs a type to work on, so an unknown name is an error that quotes
// the name as the caller wrote it.
TEST_F(SchemaTest, UnknownTypesRaise) {
  for (const char* code : {"pb.encode('brem.Nope', {})", "pb.decode('brem.Nope', '')", "pb.fields('brem.Nope')",
                           "pb.field('brem.Nope', 'x')", "pb.enum('brem.Nope', 1)", "pb.defaults('brem.Nope')",
                           "pb.hook('brem.Nope')", "pb.pack('brem.Nope')", "pb.unpack('', 'brem.Nope')"}) {
    EXPECT_NE(ErrorOf(code).find("type not found: brem.Nope"), std::string::npos) << code;
  }
  EXPECT_NE(ErrorOf("pb.option 'fast'").find("unknown option 'fast'"), std::string::npos);
  // Plain is loaded but is a message, so the lookup succeeds and the complaint is about its kind.
  EXPECT_NE(ErrorOf("pb.enum('brem.test3.Plain', 1)").find("not an enum"), std::string::npos);
}

}  // namespace
}  // namespace lua_pb_test
