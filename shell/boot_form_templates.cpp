#include "shell/boot_form_templates.hpp"

#include <optional>
#include <stdexcept>
#include <string_view>

#include "shell/default_boot_forms.hpp"
#include "shell/text_asset.hpp"

namespace Brem {

namespace {

engine::SceneTemplate LoadForm(const std::filesystem::path& project_folder, const std::string& asset,
                               std::string_view member, const char* default_template) {
  const std::string where = "gameData." + std::string(member);
  if (asset.empty()) {
    return engine::SceneTemplate::Load(std::string(member), default_template);
  }
  std::optional<std::string> text;
  try {
    text = ReadTextAsset(project_folder, asset);
  } catch (const std::exception& error) {
    throw std::runtime_error(where + ": " + error.what());
  }
  if (!text) {
    throw std::runtime_error(where + " names no file: " + asset);
  }
  try {
    return engine::SceneTemplate::Load(asset, *text);
  } catch (const engine::TemplateError& error) {
    throw std::runtime_error(where + ": " + error.what());
  }
}

}  // namespace

BootFormTemplates LoadBootFormTemplates(const std::filesystem::path& project_folder,
                                        const BootFormAssets& assets) {
  BootFormTemplates forms;
  forms.loading = LoadForm(project_folder, assets.loading, "loadingForm", kDefaultLoadingFormTemplate);
  forms.dialog = LoadForm(project_folder, assets.dialog, "dialogForm", kDefaultDialogFormTemplate);
  forms.fade = LoadForm(project_folder, assets.fade, "fadeForm", kDefaultFadeFormTemplate);
  return forms;
}

}  // namespace Brem
