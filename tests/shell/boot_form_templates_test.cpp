#include "shell/boot_form_templates.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/scene_template.hpp"
#include "tests/shell/boot_forms_support.hpp"

namespace brem_test {
namespace {

TEST(BootFormTemplates, ANamedTemplateThatIsMissingOrWrongStopsStartUp) {
  struct Case {
    std::string game_data;
    std::string message;
  };
  const std::vector<Case> cases = {
      {R"({"dialogForm": "boot/none.json"})", "gameData.dialogForm names no file: boot/none.json"},
      {R"({"loadingForm": "../outside.json"})", "gameData.loadingForm: "},
      // A file that is no template: the fixture's project file.
      {R"({"fadeForm": "project.json"})", "gameData.fadeForm: template \"project.json\": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game_data);
    try {
      BootForms forms(R"({"gameData": )" + c.game_data + "}");
      ADD_FAILURE() << "booted";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message);
    }
  }
}

TEST(BootFormTemplates, ATemplateWithoutItsFormIsRefusedWhenTheFormIsMade) {
  BootForms forms;
  forms.GameData().mLoadingFormAsset = engine::SceneTemplate::Load(
      "plain",
      R"({"version": 1, "root": {"name": "Plain", "components": [{"type": "Engine.RectTransform"}]}})");
  try {
    forms.GameData().OpenLoadingUI();
    ADD_FAILURE() << "made";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "template \"plain\" has no Brem.LoadingForm on its root");
  }
  EXPECT_FALSE(forms.GameData().mLoadingFormUI());
  forms.Step();
  EXPECT_EQ(forms.FormsNamed("Plain"), 0);
}

}  // namespace
}  // namespace brem_test
