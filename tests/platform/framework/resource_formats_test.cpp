/*
 * Pins down the byte formats of resources: hash codes, compressed bodies, names, version lists and
 * packs, and finally the resource section of a project file. Most tests build a good value with
 * the framework's own writer, change one thing and expect an error that names that fault. Where
 * several checks could refuse the same bytes, the input is arranged so that the intended one is
 * reached, which also fixes the order of the checks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/framework/project_file.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/resource_formats.hpp"
#include "platform/framework/resource_pack.hpp"
#include "platform/framework/version_list.hpp"
#include "tests/support/error_message.hpp"

namespace framework_test {
namespace {

using framework::ResourceFormatError;
using framework::ResourceInfo;
using framework::VersionList;
using test_support::MessageOf;
using ::testing::HasSubstr;

base::Bytes BytesOf(std::string_view text) { return base::Bytes(text.begin(), text.end()); }

// The figures all differ, so a round trip that swapped two fields would show, and the negative
// hash code covers the sign. The default asset is shared, so two resources of different names need
// different assets to form a valid list.
ResourceInfo Resource(std::string name, std::string variant = "", std::vector<std::string> assets = {"a.txt"}) {
  ResourceInfo resource;
  resource.name = std::move(name);
  resource.variant = std::move(variant);
  resource.groups = {"base"};
  resource.length = 10;
  resource.hash_code = -5;
  resource.compressed_length = 7;
  resource.compressed_hash_code = 123;
  resource.assets = std::move(assets);
  return resource;
}

TEST(ResourceFormatsTest, HashCodesAreZlibsCrc32ReadAsSigned) {
  const base::Bytes text = BytesOf("123456789");
  // The value is above 2^31, so as a signed 32-bit number it reads -873187034; the next check
  // fixes the sign.
  EXPECT_EQ(framework::ResourceHashCode(text), static_cast<std::int32_t>(0xCBF43926u));
  EXPECT_LT(framework::ResourceHashCode(text), 0);
  EXPECT_EQ(framework::ResourceHashCode({}), 0);
}

TEST(ResourceFormatsTest, InflateGivesExactlyTheDeclaredLengthOrRefuses) {
  // Comes to 5000 + 4 = 5004 bytes, the length the cases below declare rightly or miss by one.
  const base::Bytes plain = BytesOf(std::string(5000, 'x') + "tail");
  const base::Bytes compressed = framework::DeflateResource(plain);
  EXPECT_EQ(framework::InflateResource(compressed, 5004), plain);
  base::Bytes trailing = compressed;
  trailing.push_back(0);
  base::Bytes damaged = compressed;
  damaged[damaged.size() / 2] ^= 0x55;
  // A zlib stream ends in a four-byte checksum, so cutting six bytes also takes away the end of
  // the compressed data.
  const base::Bytes cut(compressed.begin(), compressed.end() - 6);
  const struct {
    base::Bytes body;
    // Signed, so that a negative declaration can reach the range check instead of turning into a
    // huge length.
    std::int64_t declared;
    std::string error;
  } cases[] = {
      {compressed, 5003, "inflates to more than the declared 5003 bytes"},
      {compressed, 1, "inflates to more than the declared 1 bytes"},
      {compressed, 0, "inflates to more than the declared 0 bytes"},
      {compressed, 5005, "inflates to 5004 bytes, not the declared 5005"},
      {compressed, -1, "declared length -1 is out of range"},
      {compressed, framework::kMaxResourceLength + 1, "is out of range"},
      {trailing, 5004, "bytes follow the compressed body"},
      {damaged, 5004, "damaged or cut short"},
      {cut, 5004, "damaged or cut short"},
      {BytesOf("not zlib at all"), 5004, "damaged or cut short"},
      {{}, 0, "damaged or cut short"},
  };
  for (const auto& [body, declared, error] : cases) {
    EXPECT_THAT(MessageOf<ResourceFormatError>([&] { framework::InflateResource(body, declared); }), HasSubstr(error))
        << declared;
  }
  // Deflating nothing still gives a stream with a header and checksum, which inflates to nothing;
  // a body of no bytes at all is refused above.
  EXPECT_TRUE(framework::InflateResource(framework::DeflateResource({}), 0).empty());
  // A shipped list comes without figures: only a bound.
  const base::Bytes large = BytesOf(std::string(200000, 'y'));
  // The bound is inclusive: 200000 bytes fit within 200000, and one less refuses them. The bound
  // of 1 << 20 further down is far above the real size, so the damage is what gets reported.
  EXPECT_EQ(framework::InflateResourceWithin(framework::DeflateResource(large), 200000), large);
  EXPECT_THAT(MessageOf<ResourceFormatError>(
                  [&] { framework::InflateResourceWithin(framework::DeflateResource(large), 199999); }),
              HasSubstr("inflates to more than 199999 bytes"));
  EXPECT_THAT(MessageOf<ResourceFormatError>([&] { framework::InflateResourceWithin(cut, 1 << 20); }),
              HasSubstr("damaged or cut short"));
  EXPECT_THAT(MessageOf<ResourceFormatError>([&] { framework::InflateResourceWithin(trailing, 1 << 20); }),
              HasSubstr("bytes follow the compressed body"));
}

TEST(ResourceFormatsTest, NamesAreRelativePathsOfPlainSegments) {
  // Spaces, letters beyond ASCII and a leading dot are fine; it is whole segments of "." or ".."
  // that are refused.
  for (const std::string_view good :
       {"a", "Lua/game_lua/brem_lua/main.lua", "Assets/BundleResources/UI/x y.prefab", "名字/ü.txt", ".hidden/f"}) {
    EXPECT_NO_THROW(framework::CheckResourceName(good, "asset")) << good;
  }
  const struct {
    // A std::string with an explicit length keeps the zero byte inside "a\0b"; made from the bare
    // literal it would end after "a".
    std::string name;
    std::string error;
  } bad[] = {
      {"", "is empty"},
      {"/etc/passwd", "is absolute or has an empty segment"},
      {"a//b", "has an empty segment"},
      {"a/", "has an empty segment"},
      {"a/../b", "\"..\" segment"},
      {"./a", "\".\" or \"..\" segment"},
      {"..", "\"..\" segment"},
      {"a\\b", "backslash"},
      {std::string("a\0b", 3), "control character"},
      {"a\nb", "control character"},
      {"a\x7f", "control character"},
      {"\xff\xfe", "is not UTF-8"},
      {std::string(framework::kMaxNameLength + 1, 'n'), "is too long"},
  };
  for (const auto& [name, error] : bad) {
    // The second argument says what kind of name is checked; the version list errors below tell a
    // resource name from an asset name in their text.
    EXPECT_THAT(MessageOf<ResourceFormatError>([&] { framework::CheckResourceName(name, "asset"); }),
                HasSubstr(error))
        << name;
  }
}

TEST(VersionListTest, ListsComeBackAsTheyWereWritten) {
  VersionList list;
  list.internal_resource_version = 42;
  list.resources = {Resource("UI/Main", "", {"UI/a.prefab", "UI/b.png"}), Resource("Text", "en-us"),
                    Resource("Text", "zh-cn"), Resource("Empty", "", {})};
  // Leaves an entry with neither assets nor groups, which must survive the round trip too.
  list.resources[3].groups.clear();
  EXPECT_EQ(framework::DecodeVersionList(framework::EncodeVersionList(list)), list);
  // The variant goes between name and extension, so two variants of one resource get separate
  // files.
  EXPECT_EQ(list.resources[1].FileName(), "Text.en-us.pack");
  EXPECT_EQ(list.resources[0].FileName(), "UI/Main.pack");
  EXPECT_TRUE(list.resources[0].InGroup(""));
  EXPECT_TRUE(list.resources[0].InGroup("base"));
  EXPECT_FALSE(list.resources[0].InGroup("other"));
  // A resource made without a variant fits any variant asked for here, while one made for en-us
  // does not fit zh-cn.
  EXPECT_TRUE(list.resources[0].IsFor("zh-cn"));
  EXPECT_FALSE(list.resources[1].IsFor("zh-cn"));
}

TEST(VersionListTest, OneBadEntryRejectsTheWholeList) {
  // Starts from a valid list of two resources with separate assets, so what CHANGE does is the
  // single fault in it.
  const auto with = [](auto change) {
    VersionList list;
    list.resources = {Resource("One"), Resource("Two", "", {"b.txt"})};
    change(list);
    return list;
  };
  const struct {
    VersionList list;
    std::string error;
  } cases[] = {
      {with([](VersionList& l) { l.resources[1].name = "../escape"; }), "resource name \"../escape\""},
      {with([](VersionList& l) { l.resources[1].assets = {"/abs"}; }), "asset name \"/abs\""},
      {with([](VersionList& l) { l.resources[1].groups = {""}; }), "a group name is empty"},
      {with([](VersionList& l) { l.resources[1].variant = "en/us"; }), "holds a \"/\""},
      {with([](VersionList& l) { l.resources[1].length = -1; }), "has a negative length"},
      {with([](VersionList& l) { l.resources[1].compressed_length = -1; }), "has a negative length"},
      {with([](VersionList& l) { l.resources[1].name = "One"; }), "resource \"One\" is listed twice"},
      {with([](VersionList& l) { l.resources[1].assets = {"a.txt"}; }), "held by both \"One\" and \"Two\""},
      {with([](VersionList& l) { l.resources[1].variant = "en"; l.resources[1].assets = {"a.txt"}; }),
       "held by both"},
      {with([](VersionList& l) { l.resources[1].assets = {"b.txt", "b.txt"}; }), "listed twice in resource"},
      {with([](VersionList& l) {
         // The first resource has "en" in its name and the second has it as its variant, so both
         // come to "One.en.pack". In the case after this one, "One.pack" would have to be a file
         // and a folder at once.
         l.resources[0].name = "One.en";
         l.resources[1] = Resource("One", "en", {"b.txt"});
       }),
       "would share the pack file \"One.en.pack\""},
      {with([](VersionList& l) { l.resources[1].name = "One.pack/Two"; }), "is a folder of \"One.pack/Two\"'s"},
  };
  // Encoding does the checking, so a list with a bad entry is refused before it can be written.
  for (const auto& [list, error] : cases) {
    EXPECT_THAT(MessageOf<ResourceFormatError>([&] { framework::EncodeVersionList(list); }), HasSubstr(error));
  }
  // The same asset in two variants of one resource is fine.
  VersionList variants;
  // Both hold "a.txt", which is allowed because they share the name "T"; the case above with
  // resources "One" and "Two" is refused even though one of them has a variant.
  variants.resources = {Resource("T", "en"), Resource("T", "fr")};
  EXPECT_NO_THROW(framework::EncodeVersionList(variants));
}

TEST(VersionListTest, DamagedBytesAreRefusedByTheirFault) {
  VersionList list;
  list.resources = {Resource("One")};
  const base::Bytes good = framework::EncodeVersionList(list);
  // Appends a right checksum to BYTES so that the fault behind it shows.
  const auto resealed = [](base::Bytes bytes) {
    // Made unsigned before shifting, then appended with the low byte first, at shifts 0, 8, 16 and
    // 24. BYTES must come without its old checksum, which would otherwise count as content.
    const auto crc = static_cast<std::uint32_t>(framework::ResourceHashCode(bytes));
    for (int i = 0; i < 4; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    }
    return bytes;
  };
  base::Bytes flipped = good;
  // Not resealed, so the checksum is the fault that shows, ahead of whatever the changed byte
  // means.
  flipped[12] ^= 1;
  base::Bytes format = good;
  // Not resealed either, yet the error expected is about the format: the format is checked before
  // the checksum.
  format[4] = 9;
  // Drops the four checksum bytes, leaving the content for resealed to sign again after the
  // change.
  base::Bytes extra(good.begin(), good.end() - 4);
  extra.push_back(0);
  base::Bytes many(good.begin(), good.end() - 4);
  // Raises the count from 1 to at least 255, far more than the remaining bytes can hold.
  many[10] = 0xff;  // resource count
  base::Bytes bad_name(good.begin(), good.end() - 4);
  bad_name[16] = '/';  // first byte of "One"
  // The case cut by five bytes loses the checksum and the last byte of the content, then gets a
  // fitting checksum, so the reader runs out of bytes inside the last resource.
  const struct {
    base::Bytes bytes;
    std::string error;
  } cases[] = {
      {{}, "cut short"},
      {BytesOf("BRVX\x01\x00\x00\x00"), "does not start with \"BRVL\""},
      {format, "format 9 is not known"},
      {flipped, "checksum does not match"},
      {resealed(extra), "bytes after its last resource"},
      {resealed(many), "more resources than it holds"},
      {resealed(base::Bytes(good.begin(), good.end() - 5)), "cut short"},
      {resealed(bad_name), "resource name \"/ne\""},
  };
  for (const auto& [bytes, error] : cases) {
    EXPECT_THAT(MessageOf<ResourceFormatError>([&] { framework::DecodeVersionList(bytes); }), HasSubstr(error));
  }
}

TEST(ResourcePackTest, AssetsAreFoundByNameWithinThePack) {
  const base::Bytes pack = framework::BuildPack({{"Lua/main.lua", BytesOf("print(1)")}, {"empty", {}}, {"b", BytesOf("B")}});
  const framework::PackIndex index = framework::ReadPackIndex(pack, pack.size());
  ASSERT_EQ(index.entries.size(), 3u);
  // Entry offsets count from the start of the pack, not from the end of the index. NAME must be
  // one of those packed above, because the result of find is used directly.
  const auto text = [&](std::string_view name) {
    const auto& entry = index.entries.find(name)->second;
    return std::string(pack.begin() + static_cast<std::ptrdiff_t>(entry.offset),
                       pack.begin() + static_cast<std::ptrdiff_t>(entry.offset + entry.length));
  };
  EXPECT_EQ(text("Lua/main.lua"), "print(1)");
  EXPECT_EQ(text("empty"), "");
  EXPECT_EQ(text("b"), "B");
  EXPECT_THAT(MessageOf<ResourceFormatError>([] { framework::BuildPack({{"a", {}}, {"a", {}}}); }),
              HasSubstr("packed twice"));
}

TEST(ResourcePackTest, DamagedIndexesAreRefusedByTheirFault) {
  const base::Bytes pack = framework::BuildPack({{"a", BytesOf("xyz")}});
  // Offsets: magic 4, format 2, count 4, name 2+1, offset 8 at 13, length 8 at 21.
  const auto patched = [&](std::size_t at, std::uint8_t value) {
    base::Bytes bytes = pack;
    bytes[at] = value;
    return bytes;
  };
  // The index fills bytes 0 to 28 and "xyz" bytes 29 to 31, 32 in all. Offset 0 would point into
  // the index, and 200 past the end. Length 4 ends at 33, one too far, and 0x80 in the last length
  // byte makes 2^63 + 3, since numbers are stored low byte first. Keeping 28 bytes cuts the index
  // one short, and a stated length of 31 leaves the last content byte outside.
  const struct {
    base::Bytes bytes;
    std::uint64_t length;
    std::string error;
  } cases[] = {
      {BytesOf("BRPX"), 4, "does not start with \"BRPK\""},
      {patched(4, 2), pack.size(), "pack format 2 is not known"},
      {patched(6, 200), pack.size(), "more assets than it holds"},
      {patched(13, 0), pack.size(), "lies outside its pack"},
      {patched(13, 200), pack.size(), "lies outside its pack"},
      {patched(21, 4), pack.size(), "lies outside its pack"},
      {patched(28, 0x80), pack.size(), "lies outside its pack"},
      {patched(12, '/'), pack.size(), "asset name \"/\""},
      {base::Bytes(pack.begin(), pack.begin() + 28), pack.size(), "cut short"},
      {pack, pack.size() - 1, "lies outside its pack"},
  };
  // The stated length of the pack is passed apart from the bytes, so an index can be checked
  // against a length that differs from what is in memory.
  for (const auto& [bytes, length, error] : cases) {
    EXPECT_THAT(MessageOf<ResourceFormatError>([&] { framework::ReadPackIndex(bytes, length); }), HasSubstr(error));
  }
}

}  // namespace
}  // namespace framework_test

namespace framework_test {
namespace {

using ::testing::HasSubstr;

TEST(ResourceSettingsTest, TheResourceSectionGivesModeVariantAndSettings) {
  // The mode and variant are filled in by the call. They start with values that are not the
  // defaults, so the checks show that an empty project file overwrites them.
  framework::ResourceMode mode = framework::ResourceMode::Unspecified;
  std::string variant = "x";
  const auto defaults = framework::ReadResourceSettings(framework::ProjectFile::FromText("{}", "/p"), mode, variant);
  EXPECT_EQ(mode, framework::ResourceMode::Package);
  EXPECT_EQ(variant, "");
  EXPECT_EQ(defaults.update_retry_count, 3);
  EXPECT_TRUE(defaults.update_prefix_uri.empty());
  // Plain http is accepted here because the section allows it; the same scheme without that
  // permission is refused below.
  const auto full = framework::ReadResourceSettings(
      framework::ProjectFile::FromText(R"({"resource": {"mode": "UpdatableWhilePlaying", "variant": "en-us",
          "updatePrefixUri": "http://127.0.0.1:1/Android", "allowPlainHttp": true, "updateRetryCount": 5}})",
                                       "/p"),
      mode, variant);
  EXPECT_EQ(mode, framework::ResourceMode::UpdatableWhilePlaying);
  EXPECT_EQ(variant, "en-us");
  EXPECT_EQ(full.update_retry_count, 5);
  // Unspecified is a value of the enumeration but cannot be chosen in a file. Permission for plain
  // http does not extend to ftp, a retry count of 0 falls just below the range, and a key file is
  // looked up relative to the project folder, hence "/p" in its error.
  const struct {
    std::string section;
    std::string error;
  } bad[] = {
      {R"({"mode": "Unspecified"})", "resource.mode \"Unspecified\" is not Package"},
      {R"({"updatePrefixUri": "http://example.com/x"})", "must be https (plain http needs resource.allowPlainHttp)"},
      {R"({"updatePrefixUri": "ftp://example.com/x", "allowPlainHttp": true})", "must be https or http"},
      {R"({"updateRetryCount": 0})", "resource.updateRetryCount must be from 1 to 100"},
      {R"({"versionListKey": "missing.pub"})", "resource.versionListKey names no file: /p/missing.pub"},
  };
  for (const auto& [section, error] : bad) {
    EXPECT_THAT(test_support::MessageOf<std::runtime_error>([&] {
                  framework::ReadResourceSettings(
                      framework::ProjectFile::FromText(R"({"resource": )" + section + "}", "/p"), mode, variant);
                }),
                HasSubstr(error));
  }
}

}  // namespace
}  // namespace framework_test
