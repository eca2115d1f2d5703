/*
 * Makes the image's own material copy when first needed, in Start or an earlier SetGray, and
 * writes the grey factor only into that copy.
 */
#include "widgets/ui_gray_switch.hpp"

#include <algorithm>

#include "platform/engine/clone_map.hpp"
#include "platform/framework/log.hpp"

namespace Brem {

void UIGraySwitch::Init() {
  if (mMaterial) {
    return;
  }
  engine::Image* image = mImage.Get();
  const std::shared_ptr<engine::Material> shared = image != nullptr ? image->GetMaterial() : nullptr;
  if (!shared) {
    framework::Log::Error("灰显ui控件中控制材质为空");
    return;
  }
  mMaterial = std::make_shared<engine::Material>(*shared);
  image->SetMaterial(mMaterial);
}

void UIGraySwitch::RemapReferences(const engine::CloneMap& copies) {
  copies.Remap(mImage);
}

void UIGraySwitch::SetGray(float value) {
  if (!mMaterial) {
    Init();
  }
  // Init leaves mMaterial null when the image or its material is missing; the next call then tries
  // again.
  if (mMaterial) {
    mMaterial->SetFloat(mGray, std::clamp(value, 0.0f, 1.0f));
  }
}

}  // namespace Brem
