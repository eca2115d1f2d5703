#include "shell/xml_localization_helper.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

#include <pugixml.hpp>

#include "platform/framework/language.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {

namespace {

class DictionaryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const char* RequiredAttribute(const pugi::xml_node& node, const char* name) {
  const pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) {
    throw DictionaryError(std::string("element \"") + node.name() + "\" has no attribute \"" + name + "\"");
  }
  return attribute.value();
}

bool IsElement(const pugi::xml_node& node, const char* name) {
  return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

}  // namespace

bool XmlLocalizationHelper::ParseData(framework::LocalizationManager& manager, std::string_view dictionary,
                                      const std::any& /*user_data*/) {
  try {
    const std::string current(framework::LanguageName(manager.GetLanguage()));
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(dictionary.data(), dictionary.size());
    if (!parsed) {
      throw DictionaryError(std::string(parsed.description()) + " at offset " +
                            std::to_string(parsed.offset));
    }
    const pugi::xml_node root = document.document_element();
    if (!IsElement(root, "Dictionaries")) {
      throw DictionaryError("the root element is not \"Dictionaries\"");
    }
    for (const pugi::xml_node& language_dictionary : root.children()) {
      if (!IsElement(language_dictionary, "Dictionary") ||
          RequiredAttribute(language_dictionary, "Language") != current) {
        continue;
      }
      for (const pugi::xml_node& entry : language_dictionary.children()) {
        if (!IsElement(entry, "String")) {
          continue;
        }
        const std::string key = RequiredAttribute(entry, "Key");
        if (!manager.AddRawString(key, RequiredAttribute(entry, "Value"))) {
          framework::Log::Warning(framework::Format(
              "Can not add raw string with key '{0}' which may be invalid or duplicate.", key));
          return false;
        }
      }
    }
    return true;
  } catch (const std::exception& error) {
    framework::Log::Warning(
        framework::Format("Can not parse dictionary data with exception '{0}'.", error.what()));
    return false;
  }
}

}  // namespace Brem
