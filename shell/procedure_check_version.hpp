#pragma once

#include <memory>
#include <string>

#include "platform/framework/event_pool.hpp"
#include "shell/procedure_base.hpp"
#include "shell/version_data.hpp"

namespace Brem {

// Posts the device's and the build's identity to the version service and
// acts on its reply: a redirect to another service host, a forced
// application update, a resource version the server has not configured, or
// the address of the packs and whether the version list must be updated.
class ProcedureCheckVersion final : public ProcedureBase {
 public:
  // Redirects to another service host one launch follows.
  static constexpr int kMaxRedirects = 3;

  std::string_view TypeName() const noexcept override { return "ProcedureCheckVersion"; }

  // The platform folder of the packs: "IOS", "Android" or "Windows" (any
  // other platform, Linux too).
  static std::string GetPlatformPath();

  bool mCheckVersionComplete = false;
  bool mNeedUpdateVersion = false;
  bool mRetry = false;
  std::shared_ptr<VersionData> mRemoteVersionData;
  int mResourceVersion = -1;

  // The forced update's button: opens the reply's AndroidAppUrl.
  void GotoUpdateApp(const std::string& userData);

 protected:
  void OnInit(framework::Fsm& owner) override;
  void OnEnter(framework::Fsm& owner) override;
  void OnUpdate(framework::Fsm& owner, float elapsed, float real_elapsed) override;
  void OnLeave(framework::Fsm& owner, bool is_shutdown) override;

 private:
  void SendRequest();
  void OnWebRequestSuccess(const framework::GameEventArgs& e);
  void OnWebRequestFailure(const framework::GameEventArgs& e);
  // Acts on a parsed reply; false when it ended in a dialog or a retry.
  bool FollowRedirect(const VersionData& reply);
  void UseReply(VersionData& reply);
  void RefuseReply(const std::string& why);
  void Reset();

  framework::EventHandler success_;
  framework::EventHandler failure_;
  bool subscribed_ = false;
  int request_serial_ = 0;
  int redirects_ = 0;
};

}  // namespace Brem
