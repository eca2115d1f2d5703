#include "sdk/ruz_helper.hpp"

#include <any>
#include <ctime>
#include <stdexcept>

#include "platform/engine/application.hpp"
#include "platform/engine/report.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/setting_component.hpp"
#include "platform/framework/web_form.hpp"
#include "platform/framework/web_request_component.hpp"
#include "sdk/sdk_helper.hpp"
#include "sdk/yol_system_tool.hpp"
#include "tools/lit_json_helper.hpp"

namespace {

constexpr const char* kFirstStartKey = "_yol_app_first_start_";

template <class T>
T& Manager() {
  T* manager = framework::GameEntry::GetComponent<T>();
  if (manager == nullptr) {
    throw std::logic_error("the launch-flow report needs the framework's setting and web request components");
  }
  return *manager;
}

}  // namespace

void RuzHelper::_init() {
  if (sData) {
    return;
  }
  // Filled apart and kept only when whole, so a failing source leaves no
  // half record behind for the later reports.
  RuzData data;
  data.channel = SDKHelper::getChannel();
  data.put_on_mark = SDKHelper::getSubChannel();
  const auto facts = engine::Application::Facts();
  data.device_model = facts->device_model;
  data.operation_system = facts->operating_system;
  data.device_id = YolSystemTool::GetDeviceID();
  auto& settings = Manager<framework::SettingComponent>();
  data.country_code = std::to_string(settings.HasSetting("CurLang") ? settings.GetInt("CurLang", 1) : 1);
  data.client_version = facts->version;
  const bool first_start = !settings.HasSetting(kFirstStartKey);
  if (first_start) {
    settings.SetInt(kFirstStartKey, 1);
    // Saved at once: otherwise every launch would be the first.
    settings.Save();
  }
  sData = std::move(data);
  sIsAppFirstStart = first_start;
}

bool RuzHelper::IsAppFirstStart() {
  _init();
  return sIsAppFirstStart;
}

void RuzHelper::trackAppStart() {
  Report(1, -1);
}

void RuzHelper::trackResouceUpdateStart(bool needUpdate) {
  sNeedResourceUpdate = needUpdate;
  Report(2, needUpdate ? -1 : 3);
}

void RuzHelper::trackResouceUpdateComplete() {
  Report(2, 1);
}

void RuzHelper::Report(std::int32_t step, std::int32_t resource_update_state) {
  _init();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  sData->SetTime(local);
  sData->step = step;
  sData->app_first_start = sIsAppFirstStart ? 1 : 2;
  sData->resource_update_state = resource_update_state;
  sendAppLaunchFlow();
}

const std::string& RuzHelper::getHost() {
  if (!sHost) {
    sHost = SDKHelper::getServerHost();
  }
  return *sHost;
}

void RuzHelper::sendAppLaunchFlow() {
  framework::WWWForm form;
  form.AddField("json", Brem::LitJsonHelper::ToJson(*sData));
  const std::string& host = getHost();
  engine::ReportWarning("app flow ruz host:" + host);
  if (!host.empty()) {
    Manager<framework::WebRequestComponent>().AddWebRequest(host + "/ruz/applaunch/flow", form, std::any(*sData));
  }
}

void RuzHelper::Reset() noexcept {
  sData.reset();
  sHost.reset();
  sIsAppFirstStart = false;
  sNeedResourceUpdate = false;
}
