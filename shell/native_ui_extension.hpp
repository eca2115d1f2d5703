#pragma once

#include <memory>

#include "platform/engine/object.hpp"
#include "platform/framework/ui_component.hpp"
#include "shell/dialog_params.hpp"
#include "shell/loading_form.hpp"

namespace Brem {

// Lets code that holds the UI manager open the native dialog and the loading
// screen; the manager itself is not used.
class NativeUIExtension {
 public:
  static void OpenNativeDialog(framework::UIComponent* uiComponent,
                               const std::shared_ptr<DialogParams>& dialogParams);
  static engine::Handle<LoadingForm> OpenLoadingUI(framework::UIComponent* uiComponent);
  static void CloseLoadingUI();
};

}  // namespace Brem
