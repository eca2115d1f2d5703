// Framework.WebRequestComponent with Framework.WWWForm, Framework.DownloadComponent,
// and the event records of both.

#include <any>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/application.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/framework/download_component.hpp"
#include "platform/framework/download_events.hpp"
#include "platform/framework/web_request_component.hpp"
#include "platform/framework/web_request_events.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using namespace framework;

// Gives scripts their web-request and download classes, along with the event records that report
// on them. Each class is set up by a builder chain that ties a script name to a lambda or a member
// function, so data passes straight from the script call to the C++ component and back.
// RegisterWebTransfers runs both halves and is the entry point from outside. The four download
// records share one template, DownloadRecord, which registers their common members and hands back
// the builder for additions.
void RegisterWebRequests() {
  scripting::Class<WWWForm>("Framework.WWWForm")
      .Constructor<>()
      .Method("AddField", [](WWWForm& form, const std::string& fieldName,
                             const std::string& value) { form.AddField(fieldName, value); })
      .Property("FieldCount", [](const WWWForm& form) { return static_cast<int>(form.Fields().size()); });
  // EventId is evaluated once, while the class is being registered, and belongs to the class. The
  // properties are getters that run against the record a script holds.
  scripting::Class<WebRequestStartEventArgs>("Framework.WebRequestStartEventArgs")
      .Base<GameEventArgs>()
      .Constant("EventId", WebRequestStartEventArgs::EventId())
      .Property("SerialId", [](const WebRequestStartEventArgs& e) { return e.SerialId; })
      .Property("WebRequestUri", [](const WebRequestStartEventArgs& e) { return e.WebRequestUri; })
      .Property("UserData", [](const WebRequestStartEventArgs& e) { return e.UserData; });
  // The response body is exposed as a method, unlike the plain fields around it, because it comes
  // from a call on the record.
  scripting::Class<WebRequestSuccessEventArgs>("Framework.WebRequestSuccessEventArgs")
      .Base<GameEventArgs>()
      .Constant("EventId", WebRequestSuccessEventArgs::EventId())
      .Property("SerialId", [](const WebRequestSuccessEventArgs& e) { return e.SerialId; })
      .Property("WebRequestUri", [](const WebRequestSuccessEventArgs& e) { return e.WebRequestUri; })
      .Property("UserData", [](const WebRequestSuccessEventArgs& e) { return e.UserData; })
      .Method("GetWebResponseBytes",
              [](const WebRequestSuccessEventArgs& e) { return e.GetWebResponseBytes(); });
  // A failed request has no response bytes to offer; its record carries ErrorMessage in their
  // place.
  scripting::Class<WebRequestFailureEventArgs>("Framework.WebRequestFailureEventArgs")
      .Base<GameEventArgs>()
      .Constant("EventId", WebRequestFailureEventArgs::EventId())
      .Property("SerialId", [](const WebRequestFailureEventArgs& e) { return e.SerialId; })
      .Property("WebRequestUri", [](const WebRequestFailureEventArgs& e) { return e.WebRequestUri; })
      .Property("ErrorMessage", [](const WebRequestFailureEventArgs& e) { return e.ErrorMessage; })
      .Property("UserData", [](const WebRequestFailureEventArgs& e) { return e.UserData; });
  // Scripts post forms: raw post data beside GET's optional user data would
  // make a text second argument mean either.
  ComponentClass<WebRequestComponent>("Framework.WebRequestComponent")
      .Base<FrameworkComponent>()
      .Method(
          "AddWebRequest",
          [](WebRequestComponent& requests, const std::string& uri, std::any userData) {
            // The user data arrives by value, so it can be moved on without another copy. When the
            // script leaves it out, the default is an empty std::any.
            return requests.AddWebRequest(uri, std::move(userData));
          },
          scripting::Defaults(std::any()))
      .Method(
          "AddWebRequest",
          [](WebRequestComponent& requests, const std::string& uri, const std::shared_ptr<WWWForm>& form,
             std::any userData) {
            // The form comes as a shared pointer and may be null. It is dereferenced just below,
            // so a null form has to end here, as an exception that names the script method.
            if (!form) {
              throw std::invalid_argument("WebRequestComponent.AddWebRequest: no form");
            }
            return requests.AddWebRequest(uri, *form, std::move(userData));
          },
          scripting::Defaults(std::any()))
      .Method("RemoveWebRequest", &WebRequestComponent::RemoveWebRequest)
      .Method("RemoveAllWebRequests", &WebRequestComponent::RemoveAllWebRequests)
      .Property("Timeout", &WebRequestComponent::Timeout)
      .Property("WaitingTaskCount", &WebRequestComponent::WaitingTaskCount)
      .Property("WorkingTaskCount", &WebRequestComponent::WorkingTaskCount);
}

// Record must offer a static EventId() and the five fields read here; a type that lacks one fails
// to compile. The name is the full script name, including the "Framework." prefix.
template <class Record>
scripting::Class<Record> DownloadRecord(std::string name) {
  scripting::Class<Record> type(std::move(name));
  // The word "template" is required because the type of the builder depends on Record; without it
  // the "<" would be parsed as a comparison.
  type.template Base<GameEventArgs>()
      .Constant("EventId", Record::EventId())
      .Property("SerialId", [](const Record& e) { return e.SerialId; })
      .Property("DownloadPath", [](const Record& e) { return e.DownloadPath; })
      .Property("DownloadUri", [](const Record& e) { return e.DownloadUri; })
      .Property("CurrentLength", [](const Record& e) { return e.CurrentLength; })
      .Property("UserData", [](const Record& e) { return e.UserData; });
  // Returning the builder lets the caller extend the chain, as the failure record does with
  // ErrorMessage.
  return type;
}

void RegisterDownloads() {
  // The start, update and success records need nothing beyond the common members, so their
  // returned builders are dropped.
  DownloadRecord<DownloadStartEventArgs>("Framework.DownloadStartEventArgs");
  DownloadRecord<DownloadUpdateEventArgs>("Framework.DownloadUpdateEventArgs");
  DownloadRecord<DownloadSuccessEventArgs>("Framework.DownloadSuccessEventArgs");
  DownloadRecord<DownloadFailureEventArgs>("Framework.DownloadFailureEventArgs")
      .Property("ErrorMessage", [](const DownloadFailureEventArgs& e) { return e.ErrorMessage; });
  // Scripts download into the persistent folder only.
  ComponentClass<DownloadComponent>("Framework.DownloadComponent")
      .Base<FrameworkComponent>()
      .Method(
          "AddDownload",
          [](DownloadComponent& downloads, const std::string& downloadPath, const std::string& downloadUri,
             std::any userData) {
            // The root folder is looked up at each call, not at registration, so the application
            // facts need to exist only once a script starts a download. The script chooses the
            // path and the address but has no parameter for the root.
            return downloads.AddDownload(engine::Application::Facts()->persistent_data_path, downloadPath,
                                         downloadUri, std::move(userData));
          },
          scripting::Defaults(std::any()))
      .Method("RemoveDownload", &DownloadComponent::RemoveDownload)
      .Method("RemoveAllDownloads", &DownloadComponent::RemoveAllDownloads)
      .Property("CurrentSpeed", &DownloadComponent::CurrentSpeed)
      .Property("Timeout", &DownloadComponent::Timeout)
      .Property("ParallelTransfers", &DownloadComponent::ParallelTransfers)
      .Property("WaitingTaskCount", &DownloadComponent::WaitingTaskCount)
      .Property("WorkingTaskCount", &DownloadComponent::WorkingTaskCount);
}

}  // namespace

void RegisterWebTransfers() {
  RegisterWebRequests();
  RegisterDownloads();
}

}  // namespace exports
