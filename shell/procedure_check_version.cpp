/*
 * Asks the version service which resources the client should run with and turns its answer into
 * the next state. Entering subscribes the web events and posts the request; the matching event
 * parses the reply, follows a redirect, offers a forced application update or sets the pack
 * address and decides whether the version list needs updating. Event handlers and dialog buttons
 * don't change the state themselves: they set mRetry, mCheckVersionComplete and
 * mNeedUpdateVersion, and OnUpdate acts on these flags. A retry goes back to ProcedureSplash, so a
 * fresh request needs another entry. Leaving unsubscribes and drops the reply, so what the next
 * state needs must be handed over first.
 */
#include "shell/procedure_check_version.hpp"

#include <algorithm>
#include <any>
#include <exception>

#include "platform/engine/application.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/fsm.hpp"
#include "platform/framework/language.hpp"
#include "platform/framework/localization_component.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/text_format.hpp"
#include "platform/framework/web_request_component.hpp"
#include "platform/framework/web_request_events.hpp"
#include "sdk/ruz_helper.hpp"
#include "sdk/sdk_helper.hpp"
#include "shell/boot_chain_support.hpp"
#include "shell/game_data_component.hpp"
#include "shell/procedure_check_resources.hpp"
#include "shell/procedure_splash.hpp"
#include "shell/procedure_update_version.hpp"
#include "shell/resource_update_handlers.hpp"
#include "shell/server_url.hpp"
#include "shell/version_request.hpp"
#include "tools/lit_json_helper.hpp"

namespace Brem {

namespace {

constexpr const char* kUnconfiguredVersion = "游戏没有配置资源版本";

// A request of this procedure carries this as its user data.
struct VersionRequestTag {
  const ProcedureCheckVersion* procedure = nullptr;
};

// Without a resource manager plain HTTP counts as not allowed. The redirect host, the update
// address and the application address all go through ServerUrlFault with this setting.
bool PlainHttpAllowed() {
  const framework::ResourceComponent* resources = Game::Resource.Get();
  return resources != nullptr && resources->GetSettings().allow_plain_http;
}

VersionRequestInputs GatherInputs(const BuildInfo& build) {
  VersionRequestInputs inputs;
  inputs.facts = *engine::Application::Facts();
  const framework::LocalizationComponent* localization = Game::Localization.Get();
  inputs.language = localization != nullptr ? std::string(framework::LanguageName(localization->GetLanguage())) : "";
  const std::string test_name = build.GetTestReourceName();
  // A test resource name in the build info takes precedence over GameResourceName.
  inputs.resource_name = test_name.empty() ? build.GameResourceName : test_name;
  inputs.platform_folder = ProcedureCheckVersion::GetPlatformPath();
  inputs.game_version = build.GameVersion;
  inputs.channel = SDKHelper::getChannel();
  inputs.sub_channel = SDKHelper::getSubChannel();
  return inputs;
}

// GameUpdateUrl with the platform folder as its last path segment.
std::string JoinPlatformFolder(const std::string& base, const std::string& folder) {
  // Separators are unified after joining: base "cdn\res" with folder "Android" first becomes
  // "cdn\res/Android" and then "cdn/res/Android". A base that already ends in either slash gets no
  // second one.
  std::string joined = base;
  if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') {
    joined += '/';
  }
  joined += folder;
  std::replace(joined.begin(), joined.end(), '\\', '/');
  return joined;
}

}  // namespace

std::string ProcedureCheckVersion::GetPlatformPath() {
  using engine::RuntimePlatform;
  switch (engine::Application::Facts()->platform) {
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::OSXPlayer:
    case RuntimePlatform::IPhonePlayer:
      return "IOS";
    // Windows shares the Android packs, so the "Windows" folder goes to platforms without a case
    // here.
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::Android:
      return "Android";
    default:
      return "Windows";
  }
}

void ProcedureCheckVersion::OnInit(framework::Fsm& /*owner*/) {
  // The handlers are built once and kept as members so that OnLeave can unsubscribe the same ones
  // OnEnter subscribed.
  success_ = MakeEventHandler([this](const framework::GameEventArgs& e) { OnWebRequestSuccess(e); });
  failure_ = MakeEventHandler([this](const framework::GameEventArgs& e) { OnWebRequestFailure(e); });
}

// Clears what belongs to one visit, on entering and again on leaving. redirects_ is left alone on
// purpose: a followed redirect leaves this procedure through a retry, and clearing the count here
// would make kMaxRedirects meaningless.
void ProcedureCheckVersion::Reset() {
  mCheckVersionComplete = false;
  mNeedUpdateVersion = false;
  mRetry = false;
  mRemoteVersionData.reset();
}

void ProcedureCheckVersion::OnEnter(framework::Fsm& /*owner*/) {
  Reset();
  ShowLoadingProgress(0.0f, "CheckVersion.Tips");
  // Subscribing comes before sending, so the events of the request can't be missed.
  if (framework::EventComponent* events = Game::Event.Get()) {
    events->Subscribe(framework::WebRequestSuccessEventArgs::EventId(), success_);
    events->Subscribe(framework::WebRequestFailureEventArgs::EventId(), failure_);
    subscribed_ = true;
  }
  SendRequest();
}

void ProcedureCheckVersion::SendRequest() {
  GameDataComponent* data = Game::GameData.Get();
  const std::shared_ptr<BuildInfo> build = data != nullptr ? data->GetBuildInfo() : nullptr;
  framework::WebRequestComponent* web = Game::WebRequest.Get();
  framework::ResourceComponent* resources = Game::Resource.Get();
  // data needs no check of its own: a missing component leaves build null, so past this point data
  // is valid.
  if (build == nullptr || web == nullptr || resources == nullptr) {
    StopStartup("the version check needs the build info, the web request manager and the resource manager");
    return;
  }
  const VersionRequestInputs inputs = GatherInputs(*build);
  mResourceVersion = resources->InternalResourceVersion();
  if (LoadingForm* form = data->OpenLoadingUI().Get()) {
    // GameVersion "1.2", InternalGameVersion 3 and resource version 45 show as "1.2.3r(45)".
    form->SetVersion(framework::Format("{0}.{1}r({2})", build->GameVersion, build->InternalGameVersion,
                                       mResourceVersion));
  }
  const std::string url = SDKHelper::getServerHost() + std::string(kVersionRequestPath);
  // The serial identifies the latest request. Together with the tag it lets the handlers ignore
  // events of other requests.
  request_serial_ = web->AddWebRequest(url, VersionRequestForm(inputs), VersionRequestTag{this});
  framework::Log::Warning(
      framework::Format("CheckVersion:{0}, name:{1}, resversion:{2}", url, inputs.resource_name, mResourceVersion));
}

void ProcedureCheckVersion::OnLeave(framework::Fsm& /*owner*/, bool /*is_shutdown*/) {
  // The flag keeps OnLeave from unsubscribing handlers that were never subscribed, as when the
  // event component was absent on entering.
  if (subscribed_) {
    if (framework::EventComponent* events = Game::Event.Get()) {
      events->Unsubscribe(framework::WebRequestSuccessEventArgs::EventId(), success_);
      events->Unsubscribe(framework::WebRequestFailureEventArgs::EventId(), failure_);
    }
    subscribed_ = false;
  }
  Reset();
}

namespace {

// True when USER_DATA is the tag of this procedure's request SERIAL.
bool IsOwnRequest(const std::any& user_data, const ProcedureCheckVersion* procedure, int serial, int expected) {
  // The pointer form of any_cast gives null instead of throwing when the user data is of another
  // type, which is normal here because the same events also report requests made elsewhere.
  const auto* tag = std::any_cast<VersionRequestTag>(&user_data);
  return tag != nullptr && tag->procedure == procedure && serial == expected;
}

}  // namespace

// Handles the reply in a fixed order: parse, redirect, forced update, then the resource versions.
// The redirect comes first because another host may answer the remaining questions differently.
void ProcedureCheckVersion::OnWebRequestSuccess(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::WebRequestSuccessEventArgs&>(e);
  if (!IsOwnRequest(args.UserData, this, args.SerialId, request_serial_)) {
    return;
  }
  const base::Bytes& body = args.GetWebResponseBytes();
  try {
    // A failed parse throws before the assignment, so mRemoteVersionData stays empty and no
    // half-read reply is kept.
    mRemoteVersionData = std::make_shared<VersionData>(LitJsonHelper::ToObject<VersionData>(
        std::string_view(reinterpret_cast<const char*>(body.data()), body.size())));
  } catch (const JsonError& error) {
    framework::Log::Error("Parse VersionInfo failure.");
    OpenNetworkFailureDialog(error.what(), DialogAction::Make([this](const std::string&) { mRetry = true; }));
    return;
  }
  VersionData& reply = *mRemoteVersionData;
  const framework::BaseComponent* base = Game::Base.Get();
  framework::Log::Info(framework::Format(
      "Latest game version is '{0} ({1}):{2}', local game version is '{3} ({4}):{5}'.", reply.LatestGameVersion,
      reply.InternalGameVersion, reply.InternalResourceVersion, base != nullptr ? base->GameVersion() : "",
      base != nullptr ? base->InternalGameVersion() : 0, mResourceVersion));
  if (!FollowRedirect(reply)) {
    return;
  }
  if (reply.ForceGameUpdate) {
    auto params = std::make_shared<DialogParams>();
    // Neither button sets mRetry or mCheckVersionComplete, so OnUpdate keeps the procedure waiting
    // here: confirming opens the application's address and cancelling quits.
    params->Mode = 2;
    params->Title = Localized("ForceUpdate.Title");
    params->Message = Localized("ForceUpdate.Message");
    params->ConfirmText = Localized("ForceUpdate.UpdateButton");
    params->OnClickConfirm = DialogAction::Make([this](const std::string& user_data) { GotoUpdateApp(user_data); });
    params->CancelText = Localized("QuitButton");
    params->OnClickCancel = QuitAfterFailureAction("the application must be updated");
    OpenBootDialog(params);
    return;
  }
  UseReply(reply);
}

bool ProcedureCheckVersion::FollowRedirect(const VersionData& reply) {
  // Despite its name, a non-empty LatestGameVersion is treated as the host of another version
  // service. True means there is nothing to follow and the caller may go on with this reply.
  const std::string& host = reply.LatestGameVersion;
  // A redirect to the host in use would only ask the same question again.
  if (host.empty() || host == SDKHelper::getServerHost()) {
    return true;
  }
  // The check precedes SetRedirectorServerHost, so a refused host never becomes the one in use.
  if (const std::string fault = ServerUrlFault(host, PlainHttpAllowed()); !fault.empty()) {
    RefuseReply("the redirect host '" + host + "' is refused: " + fault);
    return false;
  }
  // With a limit of 3, redirects are followed while the count is 0, 1 or 2; the fourth finds 3 and
  // is refused.
  if (redirects_ >= kMaxRedirects) {
    RefuseReply("the version service redirected more than " + std::to_string(kMaxRedirects) + " times");
    return false;
  }
  ++redirects_;
  // The new host must be set before the retry, since the next SendRequest builds its URL from
  // getServerHost(). If that host then names itself, FollowRedirect returns true and the reply is
  // used.
  SDKHelper::SetRedirectorServerHost(host);
  mRetry = true;
  return false;
}

void ProcedureCheckVersion::RefuseReply(const std::string& why) {
  framework::Log::Error("Check version failure: " + why);
  OpenNetworkFailureDialog(why, DialogAction::Make([this](const std::string&) { mRetry = true; }));
}

// Sets the pack address, then decides by InternalGameVersion (g) and InternalResourceVersion (r).
// With g = 1 and r = 0 the list is updated unconditionally; g = 0 and r = 0 ends in the quit
// dialog; g = 1 and r = 7 leaves it to CheckVersionList(7); g = 2 and r = 7 updates whatever that
// check says. Each refused step returns with mCheckVersionComplete false, so OnUpdate waits for
// the dialog.
void ProcedureCheckVersion::UseReply(VersionData& reply) {
  framework::ResourceComponent* resources = Game::Resource.Get();
  if (const std::string fault = ServerUrlFault(reply.GameUpdateUrl, PlainHttpAllowed()); !fault.empty()) {
    RefuseReply("the update address is refused: " + fault);
    return;
  }
  try {
    resources->SetUpdatePrefixUri(JoinPlatformFolder(reply.GameUpdateUrl, GetPlatformPath()));
  } catch (const std::exception& error) {
    RefuseReply(std::string("the update address is refused: ") + error.what());
    return;
  }
  const int g = reply.InternalGameVersion;
  const int r = reply.InternalResourceVersion;
  // This test must stay ahead of the r == 0 test below, which would otherwise catch g = 1 with r =
  // 0 and show the quit dialog.
  if (g == -1 || (g == 1 && r == 0)) {
    mCheckVersionComplete = true;
    mNeedUpdateVersion = true;
    // reply refers to the object mRemoteVersionData owns, so these -1 values are what OnUpdate
    // later hands to ProcedureUpdateVersion in place of the service's numbers.
    reply.VersionListLength = -1;
    reply.VersionListHashCode = -1;
    reply.VersionListZipLength = -1;
    reply.VersionListZipHashCode = -1;
    return;
  }
  if (r == 0) {
    // Its only button reads "RetryButton" and quits, as the service intends.
    auto params = std::make_shared<DialogParams>();
    params->Mode = 1;
    params->Title = Localized("NetworkFailed.Title");
    params->Message = Localized("UpdateResource.FailureMsg", kUnconfiguredVersion);
    params->ConfirmText = Localized("RetryButton");
    params->OnClickConfirm = QuitAfterFailureAction("the version service has no resource version configured");
    OpenBootDialog(params);
    return;
  }
  mCheckVersionComplete = true;
  try {
    mNeedUpdateVersion =
        resources->CheckVersionList(r) == framework::ResourceComponent::CheckVersionListResult::NeedUpdate;
  } catch (const std::exception& error) {
    // Takes back the completion set before the try; otherwise OnUpdate would move on although the
    // check failed.
    mCheckVersionComplete = false;
    RefuseReply(std::string("the version list cannot be checked: ") + error.what());
    return;
  }
  // Runs after CheckVersionList so that it overrides an up-to-date result. The check still takes
  // place, and an exception from it still refuses the reply.
  if (g == 2) {
    mNeedUpdateVersion = true;
  }
}

// An absent reply, an empty address or a refused one opens nothing. The flags stay untouched, so
// the procedure remains where it is.
void ProcedureCheckVersion::GotoUpdateApp(const std::string& /*userData*/) {
  if (mRemoteVersionData == nullptr || mRemoteVersionData->AndroidAppUrl.empty()) {
    return;
  }
  const std::string& url = mRemoteVersionData->AndroidAppUrl;
  if (const std::string fault = ServerUrlFault(url, PlainHttpAllowed()); !fault.empty()) {
    framework::Log::Error("update app url refused: " + fault);
    return;
  }
  framework::Log::Warning("update app url:" + url);
  engine::Application::OpenURL(url);
}

void ProcedureCheckVersion::OnWebRequestFailure(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::WebRequestFailureEventArgs&>(e);
  if (!IsOwnRequest(args.UserData, this, args.SerialId, request_serial_)) {
    return;
  }
  framework::Log::Warning(framework::Format(
      "获取更新资源版本http请求失败,Check version failure, error message '{0}'.", args.ErrorMessage));
  OpenNetworkFailureDialog(args.ErrorMessage, DialogAction::Make([this](const std::string&) { mRetry = true; }));
}

void ProcedureCheckVersion::OnUpdate(framework::Fsm& owner, float /*elapsed*/, float /*real_elapsed*/) {
  // A retry wins over a completed check.
  if (mRetry) {
    ChangeState<ProcedureSplash>(owner);
    return;
  }
  if (!mCheckVersionComplete) {
    return;
  }
  // Read before the change: leaving resets it.
  const bool need_update = mNeedUpdateVersion;
  if (need_update) {
    // The numbers are copied into the state machine before the change of state, because OnLeave
    // releases the reply they come from.
    owner.SetInt32("VersionListLength", mRemoteVersionData->VersionListLength);
    owner.SetInt32("VersionListHashCode", mRemoteVersionData->VersionListHashCode);
    owner.SetInt32("VersionListZipLength", mRemoteVersionData->VersionListZipLength);
    owner.SetInt32("VersionListZipHashCode", mRemoteVersionData->VersionListZipHashCode);
    ChangeState<ProcedureUpdateVersion>(owner);
  } else {
    ChangeState<ProcedureCheckResources>(owner);
  }
  RuzHelper::trackResouceUpdateStart(need_update);
}

}  // namespace Brem
