// The internal resource version the manager answers before a version list is
// in use, as on a relaunch: that of the list stored by the last update, else
// of the shipped one; and asking it changes nothing the check decides.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/files.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/resource_formats.hpp"
#include "platform/framework/version_list.hpp"
#include "tests/support/error_message.hpp"
#include "tests/support/framework_root.hpp"

namespace framework_test {
namespace {

namespace fs = std::filesystem;
using framework::ResourceComponent;
using framework::ResourceMode;
using framework::VersionList;
using ::testing::HasSubstr;

// What a folder holds in place of a list's version.
constexpr int kNoList = -1;
constexpr int kDamagedList = -2;

// The list of VERSION as it is stored (plain) or shipped (compressed).
void WriteList(const fs::path& path, int version, bool compressed) {
  base::Bytes bytes;
  if (version == kDamagedList) {
    bytes = {'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 's', 't'};
  } else {
    framework::VersionList list;
    list.internal_resource_version = version;
    bytes = framework::EncodeVersionList(list);
    if (compressed) {
      bytes = framework::DeflateResource(bytes);
    }
  }
  fs::create_directories(path.parent_path());
  base::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

struct LocalCase {
  std::string name;
  ResourceMode mode;
  int stored;   // in the read-write folder, as the last update left it
  int shipped;  // in the read-only folder
  int answer;
};

void PrintTo(const LocalCase& row, std::ostream* out) { *out << row.name; }

class ResourceLocalVersionTest : public ::testing::TestWithParam<LocalCase> {
 protected:
  void SetUp() override {
    resources_.SetResourceMode(GetParam().mode);
    if (GetParam().stored != kNoList) {
      WriteList(resources_.ReadWritePath() / "Resources" / VersionList::kFileName, GetParam().stored, false);
    }
    if (GetParam().shipped != kNoList) {
      WriteList(resources_.ReadOnlyPath() / VersionList::kFileName, GetParam().shipped, true);
    }
  }

  test_support::FrameworkRoot root_;
  ResourceComponent& resources_ = *root_.Root().GetComponent<ResourceComponent>();
};

TEST_P(ResourceLocalVersionTest, AnswersTheLocalListBeforeOneIsInUse) {
  const LocalCase& row = GetParam();
  EXPECT_EQ(resources_.InternalResourceVersion(), row.answer);
  EXPECT_EQ(resources_.InternalResourceVersion(), row.answer) << "asked a second time";
  if (row.mode == ResourceMode::Package) {
    return;
  }
  // Asking took no list into use: the resource check takes the stored list
  // alone, the shipped one never...
  const auto check = [&] {
    resources_.CheckResources(ResourceComponent::CheckResourcesCallback::Make(
        [](int, int, int, std::int64_t, std::int64_t) {}));
  };
  if (row.stored >= 0) {
    EXPECT_NO_THROW(check());
    EXPECT_EQ(resources_.InternalResourceVersion(), row.stored);
  } else {
    EXPECT_THAT(test_support::MessageOf<std::logic_error>(check),
                HasSubstr(row.stored == kNoList ? "needs a version list: none is stored in "
                                                : "needs a version list: the stored one "));
  }
  // ...and the version check still reads the stored list alone.
  const auto decided = row.stored >= 0 ? ResourceComponent::CheckVersionListResult::Updated
                                       : ResourceComponent::CheckVersionListResult::NeedUpdate;
  EXPECT_EQ(resources_.CheckVersionList(row.answer), decided);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ResourceLocalVersionTest,
    ::testing::Values(LocalCase{"NoListAnywhere", ResourceMode::Updatable, kNoList, kNoList, 0},
                      LocalCase{"TheStoredList", ResourceMode::Updatable, 1, kNoList, 1},
                      LocalCase{"TheStoredListOverTheShippedOne", ResourceMode::Updatable, 3, 2, 3},
                      LocalCase{"TheShippedListWhenNoneIsStored", ResourceMode::Updatable, kNoList, 2, 2},
                      LocalCase{"ADamagedStoredListHidesTheShippedOne", ResourceMode::Updatable, kDamagedList, 2,
                                0},
                      LocalCase{"ADamagedShippedList", ResourceMode::Updatable, kNoList, kDamagedList, 0},
                      LocalCase{"PackageModeReadsOnlyTheShippedList", ResourceMode::Package, 3, 2, 2}),
    [](const ::testing::TestParamInfo<LocalCase>& param_info) { return param_info.param.name; });

// A later update rewrites the stored list; no answer is kept from before.
TEST(ResourceLocalVersionFollowsTest, TheAnswerFollowsTheStoredList) {
  test_support::FrameworkRoot root;
  auto& resources = *root.Root().GetComponent<ResourceComponent>();
  resources.SetResourceMode(ResourceMode::Updatable);
  const fs::path stored = resources.ReadWritePath() / "Resources" / VersionList::kFileName;
  WriteList(stored, 1, false);
  EXPECT_EQ(resources.InternalResourceVersion(), 1);
  WriteList(stored, 2, false);
  EXPECT_EQ(resources.InternalResourceVersion(), 2);
}

// The resource check of a relaunch that skipped the version check compares
// the installed packs with the stored list.
TEST(ResourceCheckOfTheStoredListTest, CountsWhatTheStoredListHasAndNothingInstalled) {
  test_support::FrameworkRoot root;
  auto& resources = *root.Root().GetComponent<ResourceComponent>();
  resources.SetResourceMode(ResourceMode::Updatable);
  VersionList list;
  list.internal_resource_version = 4;
  framework::ResourceInfo media;
  media.name = "Media";
  media.length = 300;
  media.compressed_length = 200;
  framework::ResourceInfo other;
  other.name = "Other";
  other.variant = "elsewhere";
  other.length = 50;
  other.compressed_length = 40;
  list.resources.push_back(media);
  list.resources.push_back(other);
  const base::Bytes bytes = framework::EncodeVersionList(list);
  const fs::path stored = resources.ReadWritePath() / "Resources" / VersionList::kFileName;
  fs::create_directories(stored.parent_path());
  base::WriteFileAtomically(stored, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  int count = -1;
  std::int64_t length = -1;
  std::int64_t zip_length = -1;
  resources.CheckResources(ResourceComponent::CheckResourcesCallback::Make(
      [&](int /*moved*/, int /*removed*/, int update_count, std::int64_t total, std::int64_t zip_total) {
        count = update_count;
        length = total;
        zip_length = zip_total;
      }));
  for (int frame = 0; frame < 3 && count < 0; ++frame) {
    root.World().Step(0.016f);
  }
  EXPECT_EQ(count, 1);
  EXPECT_EQ(length, 300);
  EXPECT_EQ(zip_length, 200);
  EXPECT_EQ(resources.InternalResourceVersion(), 4);
}

}  // namespace
}  // namespace framework_test
