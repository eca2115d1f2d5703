// Framework.SettingComponent and Framework.LocalizationComponent.

#include <any>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/framework/localization_component.hpp"
#include "platform/framework/setting_component.hpp"
#include "platform/framework/text_format.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using framework::FormatArg;
using framework::LocalizationComponent;
using framework::SettingComponent;

// Binds persistent settings and localized text to scripts. Settings forward to typed native
// getters and setters, with fallbacks for getters called without one. Localized text goes through
// a family of GetString overloads, one for each argument count, which turn script values into
// format arguments and let the localization manager build the text. Those arguments are views of
// the script's values, so conversion and formatting take place within a single call.
void RegisterSettings() {
  using scripting::Defaults;
  ComponentClass<SettingComponent>("Framework.SettingComponent")
      .Base<framework::FrameworkComponent>()
      .Property("Count", &SettingComponent::Count)
      .Method("HasSetting", &SettingComponent::HasSetting)
      .Method("RemoveSetting", &SettingComponent::RemoveSetting)
      .Method("RemoveAllSettings", &SettingComponent::RemoveAllSettings)
      .Method("GetAllSettingNames",
              [](SettingComponent& settings) { return settings.Store().GetAllSettingNames(); })
      .Method("GetBool", &SettingComponent::GetBool, Defaults(false))
      .Method("GetInt", &SettingComponent::GetInt, Defaults(0))
      .Method("GetFloat", &SettingComponent::GetFloat, Defaults(0.0f))
      .Method("GetString", &SettingComponent::GetString, Defaults(std::string_view()))
      .Method("SetBool", &SettingComponent::SetBool)
      .Method("SetInt", &SettingComponent::SetInt)
      .Method("SetFloat", &SettingComponent::SetFloat)
      .Method("SetString", &SettingComponent::SetString)
      .Method("Save", &SettingComponent::Save)
      .Method("Load", &SettingComponent::Load);
}

// A script value as a format argument: nil, booleans, integers, numbers and
// strings; the argument lives in `value`, which the FormatArg views.
FormatArg ToFormatArg(const std::any& value, std::size_t position) {
  // Nil arrives as an empty any and becomes a default FormatArg, so it still takes up its position
  // and later arguments keep their numbers.
  if (!value.has_value()) {
    return {};
  }
  // The pointer form of any_cast gives null on a type mismatch instead of throwing, which is what
  // lets the types be tried one after another.
  if (const bool* flag = std::any_cast<bool>(&value)) {
    return *flag;
  }
  // Matching is by exact type: an any holding an int or a float would match none of these tests
  // and reach the throw. Values must therefore arrive as std::int64_t or double.
  if (const std::int64_t* integer = std::any_cast<std::int64_t>(&value)) {
    return *integer;
  }
  if (const double* number = std::any_cast<double>(&value)) {
    return *number;
  }
  if (const std::string* text = std::any_cast<std::string>(&value)) {
    // Views the string inside the any without copying it, so that any must stay alive and
    // unchanged until the text has been formatted.
    return std::string_view(*text);
  }
  // position counts from zero while the message counts from one, so a table passed as the first
  // format argument is reported as argument 1.
  throw std::invalid_argument("format argument " + std::to_string(position + 1) +
                              " of GetString is not a boolean, number or string");
}

// Ignores its number and always names the same type. It exists so that expanding a pack of N
// indices produces N parameters.
template <std::size_t>
using AnyArg = const std::any&;

// GetString(key, a1, ..., aN) for one N: the overload whose count matches the
// call wins, so GetString(key) returns the text as stored.
template <std::size_t... I>
auto GetStringWith(std::index_sequence<I...>) {
  // For N = 2 this expands to a function taking the component, the key and two any references.
  // Each N gives a distinct lambda type with a fixed parameter count, which is what the overload
  // choice works on.
  return [](const LocalizationComponent& localization, std::string_view key, AnyArg<I>... args) {
    // Arrays cannot hold references, so wrappers stand in for them and the values are not copied.
    // With N = 0 both arrays are empty and the loop below does not run.
    const std::array<std::reference_wrapper<const std::any>, sizeof...(I)> values{std::cref(args)...};
    std::array<FormatArg, sizeof...(I)> list;
    for (std::size_t i = 0; i < values.size(); ++i) {
      list[i] = ToFormatArg(values[i].get(), i);
    }
    // The views in list are still valid here, because the arguments they point into live until
    // this call returns. A conversion that throws leaves the loop before the manager is asked.
    return localization.Manager().GetStringList(key, list);
  };
}

// Format items of localized texts rarely go past a handful.
constexpr std::size_t kMaxFormatArgs = 8;

// The fold over the comma operator makes one Method call for each N, from left to right, so all of
// them are added to the same class under one name.
template <std::size_t... N>
void AddGetString(scripting::Class<LocalizationComponent>& type, std::index_sequence<N...>) {
  (type.Method("GetString", GetStringWith(std::make_index_sequence<N>())), ...);
}

// Everything apart from the two language properties goes through Manager(), so scripts work on the
// manager's dictionary directly and see native changes to it at once.
void RegisterLocalization() {
  auto type = ComponentClass<LocalizationComponent>("Framework.LocalizationComponent");
  type.Base<framework::FrameworkComponent>()
      .Property("Language", &LocalizationComponent::GetLanguage, &LocalizationComponent::SetLanguage)
      .Property("SystemLanguage", &LocalizationComponent::GetSystemLanguage)
      .Property(
          "DictionaryCount",
          [](const LocalizationComponent& localization) { return localization.Manager().DictionaryCount(); })
      .Method("HasRawString", [](const LocalizationComponent& localization,
                                 std::string_view key) { return localization.Manager().HasRawString(key); })
      .Method("GetRawString", [](const LocalizationComponent& localization,
                                 std::string_view key) { return localization.Manager().GetRawString(key); })
      .Method("AddRawString",
              [](LocalizationComponent& localization, std::string_view key, std::string value) {
                return localization.Manager().AddRawString(key, std::move(value));
              })
      .Method("RemoveRawString",
              [](LocalizationComponent& localization, std::string_view key) {
                return localization.Manager().RemoveRawString(key);
              })
      .Method("RemoveAllRawStrings",
              [](LocalizationComponent& localization) { localization.Manager().RemoveAllRawStrings(); })
      .Method("ParseData",
              [](LocalizationComponent& localization, std::string_view dictionary, std::any user_data) {
                // user_data is whatever the script passed, held in an any and handed on without
                // being examined here.
                return localization.Manager().ParseData(dictionary, user_data);
              });
  // An index sequence starts at zero, so the extra one is needed to include the maximum itself: 8
  // + 1 gives the counts 0 to 8, nine overloads in total. A call with nine format arguments
  // matches none of them.
  AddGetString(type, std::make_index_sequence<kMaxFormatArgs + 1>());
}

}  // namespace

// Settings and localization do not depend on each other, but both derive from the framework
// component base, so that has to be registered beforehand.
void RegisterSettingsAndLocalization() {
  RegisterSettings();
  RegisterLocalization();
  scripting::TypeOf<std::vector<std::string>>();  // the list type exists before any environment
}

}  // namespace exports
