#include "tools/lit_json_helper.hpp"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/base/json_text.hpp"
#include "platform/framework/type_name.hpp"

namespace Brem {

namespace {

using Json = nlohmann::ordered_json;

Json ToJsonValue(const scripting::PropertyInfo& property, const void* obj, const std::string& type_name) {
  const scripting::FieldValue value = property.Get(obj);
  return std::visit(
      [&](const auto& v) -> Json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          throw JsonError("member " + property.Name() + " of " + type_name + " cannot be written as JSON");
        } else {
          return Json(v);
        }
      },
      value);
}

scripting::FieldValue FromJsonValue(const Json& value, const std::string& member) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      // The parser reads every non-negative integer as unsigned; keep those
      // that fit as signed integers, as a script's integers are.
      const auto number = value.get<std::uint64_t>();
      // 9223372036854775807 still becomes a signed integer; 9223372036854775808 stays unsigned,
      // because the cast would turn it negative.
      if (number <= static_cast<std::uint64_t>(INT64_MAX)) {
        return static_cast<std::int64_t>(number);
      }
      return number;
    }
    case Json::value_t::number_float:
      return value.get<double>();
    case Json::value_t::string:
      return value.get<std::string>();
    default:
      throw JsonError("member " + member + ": only booleans, numbers and text can be read");
  }
}

}  // namespace

const scripting::TypeInfo& LitJsonHelper::RecordType(std::type_index type) {
  const scripting::TypeInfo* info = scripting::TypeRegistry::Find(type);
  if (info == nullptr) {
    throw JsonError("type " + framework::DemangledName(type) + " is not registered with the script binding");
  }
  return *info;
}

std::string LitJsonHelper::ToJson(const scripting::TypeInfo& type, const void* obj) {
  Json json = Json::object();
  for (const scripting::PropertyInfo& property : type.Properties()) {
    json[property.Name()] = ToJsonValue(property, obj, type.FullName());
  }
  // Indent -1 keeps the text on one line. The replace handler puts U+FFFD in place of invalid
  // UTF-8, where the default handler would throw.
  return json.dump(-1, ' ', true, Json::error_handler_t::replace);
}

void LitJsonHelper::Fill(const scripting::TypeInfo& type, void* obj, std::string_view json) {
  Json parsed;
  try {
    parsed = base::ParseOrderedJson(json);
  } catch (const base::JsonTextError& error) {
    throw JsonError(error.what());
  }
  if (!parsed.is_object()) {
    throw JsonError("JSON text for " + type.FullName() + " must be an object");
  }
  for (const auto& [name, value] : parsed.items()) {
    if (value.is_null()) {
      continue;
    }
    const auto property = type.FindProperty(name);
    if (!property) {
      continue;
    }
    try {
      property->Set(obj, FromJsonValue(value, name));
    } catch (const std::invalid_argument& error) {
      throw JsonError("member " + name + " of " + type.FullName() + ": " + error.what());
    }
  }
}

void LitJsonHelper::ToObject(const scripting::TypeInfo* /*objectType*/, std::string_view /*json*/) {
  throw NotSupportedError("ToObject(Type objectType, string json)");
}

}  // namespace Brem
