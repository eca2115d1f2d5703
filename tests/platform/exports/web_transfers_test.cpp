// The web request manager, the downloader and their records from Lua. The
// URIs here are refused before anything leaves the process.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/exports/exports_support.hpp"

namespace exports_test {
namespace {

using testing::HasSubstr;

// Goes in front of a test's own script, in the same chunk. The managers and the seen list are
// globals so that later Run calls on the same host can reach them. Each handler appends to seen in
// order of delivery, and kind decides which fields it copies: path, length and URI for a failed
// download, the request URI for the others.
constexpr const char* kManagers = R"(
  local entry = Framework.GameEntry
  events = entry.GetComponent(Framework.EventComponent)
  requests = entry.GetComponent(Framework.WebRequestComponent)
  downloads = entry.GetComponent(Framework.DownloadComponent)
  seen = {}
  local function record(kind)
    return function(sender, e)
      -- The record is cleared for reuse after delivery: keep copies.
      local copy = { ErrorMessage = e.ErrorMessage }
      if kind == "download failure" then
        copy.DownloadPath, copy.CurrentLength, copy.DownloadUri = e.DownloadPath, e.CurrentLength, e.DownloadUri
      else
        copy.WebRequestUri = e.WebRequestUri
      end
      seen[#seen + 1] = { kind = kind, id = e.SerialId, data = e.UserData, e = copy }
    end
  end
  events:Subscribe(Framework.WebRequestStartEventArgs.EventId, record("start"))
  events:Subscribe(Framework.WebRequestFailureEventArgs.EventId, record("failure"))
  events:Subscribe(Framework.DownloadFailureEventArgs.EventId, record("download failure"))
)";

TEST(WebTransfersExportsTest, RequestsOfEveryFormReturnSerialIdsAndFailuresCarryMessageAndUserData) {
  ExportsHost host;
  scripting::LuaResults added = host.Run(std::string(kManagers) + R"(
    local form = Framework.WWWForm()
    form:AddField("DeviceId", "a b")
    form:AddField("name", "x")
    local get = requests:AddWebRequest("ftp://127.0.0.1/a")
    local with_data = requests:AddWebRequest("ftp://127.0.0.1/b", "mine")
    local posted = requests:AddWebRequest("http://127.0.0.1:1/c", form, { tag = 3 })
    local other = requests:AddWebRequest("http://127.0.0.1:1/d", 9)
    return get, with_data, posted, other, form.FieldCount, requests.WaitingTaskCount, requests.Timeout
  )");
  // Serial ids start at 1 on a fresh host and rise in call order, whichever form the call takes.
  // The argument after the URI may be user data, as with "mine" and 9, or a form followed by user
  // data.
  EXPECT_EQ(added.As<int>(0), 1);
  EXPECT_EQ(added.As<int>(1), 2);
  EXPECT_EQ(added.As<int>(2), 3);
  EXPECT_EQ(added.As<int>(3), 4);
  EXPECT_EQ(added.As<int>(4), 2);
  // Adding a request only queues it: all four, even those with a refused scheme, wait until the
  // Step below.
  EXPECT_EQ(added.As<int>(5), 4);
  EXPECT_EQ(added.As<double>(6), 30.0);
  host.World().Step(0.016f);
  scripting::LuaResults seen = host.Run(R"(
    local kinds, data = {}, {}
    for i, s in ipairs(seen) do kinds[i] = s.kind .. " " .. s.id end
    return table.concat(kinds, ","), seen[1].e.ErrorMessage, seen[2].data, seen[3].data.tag, seen[4].data,
           seen[3].e.WebRequestUri, seen[3].e.ErrorMessage
  )");
  // One step fails all four, in serial order. The start event was subscribed to as well, so its
  // absence shows that these requests were refused before being started.
  EXPECT_EQ(seen.As<std::string>(0), "failure 1,failure 2,failure 3,failure 4");
  EXPECT_THAT(seen.As<std::string>(1), HasSubstr("only http and https"));
  EXPECT_EQ(seen.As<std::string>(2), "mine");
  // A Lua table given as user data comes back with its members.
  EXPECT_EQ(seen.As<int>(3), 3);
  EXPECT_EQ(seen.As<int>(4), 9);
  EXPECT_EQ(seen.As<std::string>(5), "http://127.0.0.1:1/c");
  EXPECT_THAT(seen.As<std::string>(6), HasSubstr("plain http is not allowed"));
}

TEST(WebTransfersExportsTest, ScriptsDownloadIntoThePersistentFolderOnly) {
  ExportsHost host;
  scripting::LuaResults added = host.Run(std::string(kManagers) + R"(
    local id = downloads:AddDownload("packs/a.dat", "ftp://127.0.0.1/a", "mine")
    return id, downloads.WaitingTaskCount, downloads.CurrentSpeed, downloads.ParallelTransfers
  )");
  EXPECT_EQ(added.As<int>(0), 1);
  EXPECT_EQ(added.As<int>(1), 1);
  EXPECT_EQ(added.As<double>(2), 0.0);
  EXPECT_EQ(added.As<int>(3), 4);
  // A path that climbs out of the folder raises an error at the call itself. Its URI is https, so
  // the scheme is not the cause; the ftp download above was queued and fails only in the Step
  // below.
  EXPECT_THAT(host.ErrorOf(R"(downloads:AddDownload("../outside.dat", "https://127.0.0.1/a"))"),
              HasSubstr("outside.dat"));
  host.World().Step(0.016f);
  scripting::LuaResults seen = host.Run(
      "return seen[1].kind, seen[1].e.DownloadPath, seen[1].data, seen[1].e.CurrentLength, "
      "seen[1].e.DownloadUri, seen[1].e.ErrorMessage");
  EXPECT_EQ(seen.As<std::string>(0), "download failure");
  // The script passed a relative path, and the record reports it joined to the persistent folder.
  EXPECT_EQ(seen.As<std::string>(1), (host.PersistentFolder() / "packs/a.dat").string());
  EXPECT_EQ(seen.As<std::string>(2), "mine");
  EXPECT_EQ(seen.As<int>(3), 0);
  EXPECT_EQ(seen.As<std::string>(4), "ftp://127.0.0.1/a");
  EXPECT_THAT(seen.As<std::string>(5), HasSubstr("only http and https"));
}

TEST(WebTransfersExportsTest, EachRecordTypeHasItsOwnEventId) {
  ExportsHost host;
  // An id counts only if it is an integer not met before, so two types sharing one would give 6
  // instead of 7. A nil EventId would raise an error, as Lua does not take nil as a table key in
  // an assignment.
  scripting::LuaResults ids = host.Run(R"(
    local ids, names = {}, { "WebRequestStartEventArgs", "WebRequestSuccessEventArgs", "WebRequestFailureEventArgs",
      "DownloadStartEventArgs", "DownloadUpdateEventArgs", "DownloadSuccessEventArgs", "DownloadFailureEventArgs" }
    local distinct = 0
    for _, name in ipairs(names) do
      local id = Framework[name].EventId
      if math.type(id) == "integer" and not ids[id] then distinct = distinct + 1 end
      ids[id] = true
    end
    return distinct
  )");
  EXPECT_EQ(ids.As<int>(0), 7);
}

}  // namespace
}  // namespace exports_test
