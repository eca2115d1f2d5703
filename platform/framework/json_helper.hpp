#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace framework {

// The framework's pluggable JSON conversion (the Base component's slot).
// Objects keep the order of their members.
class JsonHelper {
 public:
  virtual ~JsonHelper() = default;
  virtual std::string ToJson(const nlohmann::ordered_json& value) const;
  // Throws base::JsonTextError for text that is not JSON or is nested deeper
  // than base::kJsonDepthLimit (the text may come from anywhere).
  virtual nlohmann::ordered_json ToObject(std::string_view text) const;
};

}  // namespace framework
