#include "tests/shell/boot_forms_support.hpp"

#include "platform/framework/ui_component.hpp"

namespace brem_test {

BootForms::BootForms(std::string project)
    : boot_(test_support::BootFixture::ScriptsOnly(true, std::move(project))) {
  boot_.Step();
  camera_ = &boot_.World().CreateGameObject("UICamera").AddComponent<engine::Camera>();
  GameData().UICamera = engine::MakeHandle(camera_);
}

int BootForms::FormsNamed(const std::string& name) const {
  const engine::Transform& ui = Brem::Game::UI->GetTransform();
  int count = 0;
  for (int i = 0; i < ui.ChildCount(); ++i) {
    count += ui.GetChild(i).GetGameObject().GetName() == name ? 1 : 0;
  }
  return count;
}

}  // namespace brem_test
