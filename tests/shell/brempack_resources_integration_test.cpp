// brempack resources of this build on an asset folder: the packs, the
// compressed and signed list and the version reply read back as the host
// reads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/files.hpp"
#include "platform/framework/resource_formats.hpp"
#include "platform/framework/resource_pack.hpp"
#include "platform/framework/resource_signature.hpp"
#include "platform/framework/version_list.hpp"
#include "tests/shell/programs_support.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// Gives each test a fresh folder with a small asset tree: three top folders without variants in
// play or with one, plus a loose file at the top. Text comes twice, as Text@en and Text@fr, so a
// run has to pick one of two folders that hold the same file name.
class BrempackResourcesTest : public testing::Test {
 protected:
  BrempackResourcesTest() {
    temp_.Write("assets/Lua/game_lua/brem_lua/main.lua", "print('main')\n");
    temp_.Write("assets/UI/Main.prefab", "prefab");
    temp_.Write("assets/Text@en/strings.xml", "english");
    temp_.Write("assets/Text@fr/strings.xml", "francais");
    temp_.Write("assets/readme.txt", "top");
  }
  std::string Path(const fs::path& relative) const { return (temp_ / relative).string(); }
  const test_support::TempFolder temp_;
};

// Follows the chain a host would walk: the reply describes the compressed list, the list inflates
// and decodes, and each pack it names inflates and matches its entry. A break at one step makes
// the later ones meaningless.
TEST_F(BrempackResourcesTest, PacksListAndReplyAreWhatTheHostReads) {
  const std::string key = Path("key.pem");
  // The two commands are joined by &&, so the status is 0 only when both the private key and the
  // public key taken from it were written.
  ASSERT_EQ(std::system(("openssl genpkey -algorithm ed25519 -out " + key + " 2>/dev/null && openssl pkey -in " +
                         key + " -pubout -out " + Path("key.pub") + " 2>/dev/null")
                            .c_str()),
            0);
  // Packs version 12 with the en variant, puts the Lua resource into the group boot and signs with
  // the key just made.
  const Outcome outcome = RunProgram("brempack resources " + Path("assets") + " -o " + Path("out") +
                                     " --version 12 --variant en --group Lua=boot --sign-key " + key);
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  // A PEM private key carries these words in its header, so finding them here would mean the
  // program printed the key it signs with.
  EXPECT_THAT(outcome.output, Not(HasSubstr("PRIVATE KEY")));

  const base::Bytes compressed = base::ReadFileBytes(temp_ / "out/version_list.dat");
  const auto reply = nlohmann::json::parse(base::ReadFileText(temp_ / "out/version.json"));
  EXPECT_EQ(reply["InternalResourceVersion"], 12);
  // The reply has two pairs of length and hash. The Zip pair covers the bytes as stored on disk,
  // the other pair the list after inflating.
  EXPECT_EQ(reply["VersionListZipLength"], compressed.size());
  EXPECT_EQ(reply["VersionListZipHashCode"], framework::ResourceHashCode(compressed));
  // Inflating needs the uncompressed length, which the compressed file does not supply here; it
  // comes from the reply.
  const base::Bytes plain = framework::InflateResource(compressed, reply["VersionListLength"].get<int>());
  EXPECT_EQ(reply["VersionListHashCode"], framework::ResourceHashCode(plain));
  // Only the presence of these members is checked, not their values, since the command line gave
  // none for them.
  for (const char* member : {"ForceGameUpdate", "GameUpdateUrl", "StandaloneAppUrl", "IosAppUrl", "AndroidAppUrl",
                             "LatestGameVersion", "InternalGameVersion"}) {
    EXPECT_TRUE(reply.contains(member)) << member;
  }
  // The signature covers the compressed bytes, so it can be checked before anything is inflated.
  EXPECT_TRUE(framework::VerifyResourceSignature(compressed, base::ReadFileBytes(temp_ / "out/version_list.dat.sig"),
                                                 base::ReadFileText(temp_ / "key.pub")));

  const framework::VersionList list = framework::DecodeVersionList(plain);
  EXPECT_EQ(list.internal_resource_version, 12);
  std::vector<std::string> names;
  // Reads each pack back through its list entry. The entry's length drives the inflating, its hash
  // is that of the inflated bytes, and the pack's own index must hold as many entries as the list
  // names assets.
  for (const auto& resource : list.resources) {
    names.push_back(resource.FileName());
    const base::Bytes pack = framework::InflateResource(base::ReadFileBytes(temp_ / "out" / resource.FileName()),
                                                        resource.length);
    EXPECT_EQ(framework::ResourceHashCode(pack), resource.hash_code);
    const auto index = framework::ReadPackIndex(pack, pack.size());
    EXPECT_EQ(index.entries.size(), resource.assets.size());
  }
  // Each top folder becomes one pack, and the loose readme.txt lands in Root. The order is checked
  // as well, because the lines below pick resources by position: 0 is Lua, 2 is Text.en.
  EXPECT_EQ(names, (std::vector<std::string>{"Lua.pack", "Root.pack", "Text.en.pack", "UI.pack"}));
  EXPECT_EQ(list.resources[0].groups, std::vector<std::string>{"boot"});
  EXPECT_EQ(list.resources[0].assets, std::vector<std::string>{"Lua/game_lua/brem_lua/main.lua"});
  // The variant shows in the pack's name but not in the asset's path: Text@en/strings.xml is
  // listed as Text/strings.xml.
  EXPECT_EQ(list.resources[2].assets, std::vector<std::string>{"Text/strings.xml"});
  EXPECT_FALSE(fs::exists(temp_ / "out/Text.fr.pack"));
}

// Runs each refused command line and compares exit status and message. Status 2 goes with an
// option that is missing or out of range, status 1 with options or input files that do not fit
// each other.
TEST_F(BrempackResourcesTest, BadCommandLinesAndAssetFoldersAreRefused) {
  // The C++ escape yields a single backslash, which is an ordinary character in a POSIX file name,
  // so this is one file in bad and not a subfolder.
  temp_.Write("bad/x\\y.txt", "backslash");
  fs::create_directories(temp_ / "linked");
  fs::create_symlink(temp_ / "assets/readme.txt", temp_ / "linked/alias.txt");
  const std::string encrypted = Path("encrypted.pem");
  // A valid Ed25519 key under a passphrase, so that the refusal rests on the encryption and not on
  // the kind of key.
  ASSERT_EQ(std::system(("openssl genpkey -algorithm ed25519 -aes-256-cbc -pass pass:secret -out " + encrypted +
                         " 2>/dev/null")
                            .c_str()),
            0);
  // Sparse: one byte past what the host accepts, taking no disk.
  temp_.Write("huge/Big/a.bin", "");
  temp_.Write("huge/Big/b.bin", "");
  fs::resize_file(temp_ / "huge/Big/a.bin", framework::kMaxResourceLength / 2);
  // Neither file passes the limit alone; only their sum does. With 1024 MiB as the limit,
  // 536870912 + 536870913 = 1073741825, one more than 1073741824.
  fs::resize_file(temp_ / "huge/Big/b.bin", framework::kMaxResourceLength / 2 + 1);
  // The error is a part of the expected output, not the whole of it. The case with the encrypted
  // key takes its standard input from /dev/null, so nothing there can answer a passphrase prompt.
  const struct {
    std::string arguments;
    int status;
    std::string error;
  } cases[] = {
      {"resources " + Path("assets") + " -o " + Path("out"), 2, "--version N is missing"},
      {"resources " + Path("assets") + " -o " + Path("out") + " --version 0", 2, "from 1 to 2147483647"},
      {"resources " + Path("assets") + " --version 1", 2, "-o OUT is missing"},
      {"resources " + Path("assets") + " -o " + Path("out") + " --version 1 --variant de", 1,
       "no folder holds the variant \"de\""},
      {"resources " + Path("assets") + " -o " + Path("out") + " --version 1 --group Nope=g", 1,
       "names the resource \"Nope\""},
      {"resources " + Path("bad") + " -o " + Path("out") + " --version 1", 1, "holds a backslash"},
      {"resources " + Path("linked") + " -o " + Path("out") + " --version 1", 1, "is a link"},
      {"resources " + Path("assets") + " -o " + Path("out") + " --version 1 --sign-key " + Path("assets/readme.txt"),
       1, "holds no Ed25519 private key"},
      {"resources " + Path("assets") + " -o " + Path("out") + " --version 1 --sign-key " + encrypted + " </dev/null",
       1, "the signing key " + encrypted + " is encrypted; give an unencrypted key"},
      {"resources " + Path("huge") + " -o " + Path("out") + " --version 1", 1,
       "pack Big.pack would be larger than the 1024 MiB the host accepts"},
  };
  for (const auto& [arguments, status, error] : cases) {
    const Outcome outcome = RunProgram("brempack " + arguments);
    EXPECT_EQ(outcome.status, status) << arguments << "\n" << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr(error)) << arguments;
  }
  // Checked once after the loop: the cases that give an output folder share this one, so a list
  // written by any of them would still be here.
  EXPECT_FALSE(fs::exists(temp_ / "out/version_list.dat"));
}

}  // namespace
}  // namespace brem_test
