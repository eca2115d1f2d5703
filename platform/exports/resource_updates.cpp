// Framework.ResourceUpdateStartEventArgs, ...ChangedEventArgs,
// ...SuccessEventArgs, ...FailureEventArgs, Framework.CheckVersionListResult,
// and the update members of Framework.ResourceComponent.
#include "platform/exports/resource_updates.hpp"

#include <string>

#include "platform/exports/groups.hpp"
#include "platform/framework/resource_update_events.hpp"

namespace exports {

namespace {

using namespace framework;

template <class Record>
void UpdateRecord(std::string name) {
  scripting::Class<Record>(std::move(name))
      .template Base<GameEventArgs>()
      .Constant("EventId", Record::EventId())
      .Property("Name", [](const Record& e) { return e.Name; })
      .Property("DownloadPath", [](const Record& e) { return e.DownloadPath; })
      .Property("DownloadUri", [](const Record& e) { return e.DownloadUri; })
      .Property("CurrentLength", [](const Record& e) { return e.CurrentLength; })
      .Property("ZipLength", [](const Record& e) { return e.ZipLength; })
      .Property("Length", [](const Record& e) { return e.Length; });
}

}  // namespace

void RegisterResourceUpdates() {
  UpdateRecord<ResourceUpdateStartEventArgs>("Framework.ResourceUpdateStartEventArgs");
  UpdateRecord<ResourceUpdateChangedEventArgs>("Framework.ResourceUpdateChangedEventArgs");
  UpdateRecord<ResourceUpdateSuccessEventArgs>("Framework.ResourceUpdateSuccessEventArgs");
  scripting::Class<ResourceUpdateFailureEventArgs>("Framework.ResourceUpdateFailureEventArgs")
      .Base<GameEventArgs>()
      .Constant("EventId", ResourceUpdateFailureEventArgs::EventId())
      .Property("Name", [](const ResourceUpdateFailureEventArgs& e) { return e.Name; })
      .Property("DownloadPath", [](const ResourceUpdateFailureEventArgs& e) { return e.DownloadPath; })
      .Property("DownloadUri", [](const ResourceUpdateFailureEventArgs& e) { return e.DownloadUri; })
      .Property("ZipLength", [](const ResourceUpdateFailureEventArgs& e) { return e.ZipLength; })
      .Property("RetryCount", [](const ResourceUpdateFailureEventArgs& e) { return e.RetryCount; })
      .Property("TotalRetryCount", [](const ResourceUpdateFailureEventArgs& e) { return e.TotalRetryCount; })
      .Property("ErrorMessage", [](const ResourceUpdateFailureEventArgs& e) { return e.ErrorMessage; });
  scripting::Enum<ResourceComponent::CheckVersionListResult>("Framework.CheckVersionListResult")
      .Value("Updated", ResourceComponent::CheckVersionListResult::Updated)
      .Value("NeedUpdate", ResourceComponent::CheckVersionListResult::NeedUpdate);
}

void AddResourceUpdateMembers(scripting::Class<ResourceComponent>& type) {
  type.Property("UpdatePrefixUri", &ResourceComponent::UpdatePrefixUri)
      .Method("SetUpdatePrefixUri", [](ResourceComponent& resources,
                                       const std::string& uri) { resources.SetUpdatePrefixUri(uri); })
      .Property("InternalResourceVersion", &ResourceComponent::InternalResourceVersion)
      .Property("UpdateRetryCount", &ResourceComponent::UpdateRetryCount)
      .Property("IsBusy", &ResourceComponent::IsBusy)
      .Method("InitResources", &ResourceComponent::InitResources)
      .Method("CheckVersionList", &ResourceComponent::CheckVersionList)
      .Method("UpdateVersionList", &ResourceComponent::UpdateVersionList)
      .Method("CheckResources", &ResourceComponent::CheckResources)
      .Method("UpdateResources", &ResourceComponent::UpdateResources)
      .Method("StopUpdates", &ResourceComponent::StopUpdates);
}

}  // namespace exports
