#pragma once

#include <any>
#include <string_view>

#include "platform/framework/localization_manager.hpp"

namespace Brem {

// The dictionary parser of the boot chain and of the scripts' dictionaries:
//   <Dictionaries><Dictionary Language="English"><String Key="k" Value="v"/>...
// Only the dictionary of the manager's current language is read; other
// elements, and dictionaries of other languages (even malformed ones), are
// skipped. Text that is no such XML, or a string without a key or value in the
// current language's dictionary, is a warning and false; a key the manager
// refuses (empty or already there) is a warning and false at once. Strings
// added before a failure stay.
class XmlLocalizationHelper final : public framework::DefaultLocalizationHelper {
 public:
  bool ParseData(framework::LocalizationManager& manager, std::string_view dictionary,
                 const std::any& user_data) override;
};

}  // namespace Brem
