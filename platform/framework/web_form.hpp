#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace framework {

// The fields of a form POST, in the order added, sent as
// application/x-www-form-urlencoded.
class WWWForm {
 public:
  void AddField(std::string fieldName, std::string value);
  const std::vector<std::pair<std::string, std::string>>& Fields() const noexcept { return fields_; }

  // "name=value&name=value", each name and value form-encoded.
  std::string Encode() const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// Form encoding of one name or value: ASCII letters, digits and "*", "-",
// ".", "_" stay; a space becomes "+"; every other byte becomes "%" and two
// upper-case hexadecimal digits.
std::string FormEncode(std::string_view text);

}  // namespace framework
