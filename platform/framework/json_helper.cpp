#include "platform/framework/json_helper.hpp"

#include <nlohmann/json.hpp>

#include "platform/base/json_text.hpp"

namespace framework {

std::string JsonHelper::ToJson(const nlohmann::ordered_json& value) const {
  return value.dump();
}

nlohmann::ordered_json JsonHelper::ToObject(std::string_view text) const {
  return base::ParseOrderedJson(text);
}

}  // namespace framework
