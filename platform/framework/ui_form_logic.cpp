#include "platform/framework/ui_form_logic.hpp"

#include "platform/engine/game_object.hpp"

namespace framework {

void SetLayerRecursively(engine::GameObject& object, int layer) {
  object.SetLayer(layer);
  engine::Transform& transform = object.GetTransform();
  for (int i = 0; i < transform.ChildCount(); ++i) {
    SetLayerRecursively(transform.GetChild(i).GetGameObject(), layer);
  }
}

const std::string& UIFormLogic::Name() const { return GetGameObject().GetName(); }

bool UIFormLogic::Visible() const { return GetGameObject().ActiveSelf(); }

void UIFormLogic::SetVisible(bool visible) { GetGameObject().SetActive(visible); }

void UIFormLogic::OnInit(const std::any& /*user_data*/) { original_layer_ = GetGameObject().GetLayer(); }

void UIFormLogic::OnOpen(const std::any& /*user_data*/) {
  available_ = true;
  SetVisible(true);
}

void UIFormLogic::OnClose(bool /*is_shutdown*/, const std::any& /*user_data*/) {
  SetLayerRecursively(GetGameObject(), original_layer_);
  available_ = false;
  SetVisible(false);
}

}  // namespace framework
