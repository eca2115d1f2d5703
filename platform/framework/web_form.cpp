#include "platform/framework/web_form.hpp"

namespace framework {

namespace {

bool StaysAsItIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

std::string FormEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char symbol : text) {
    const auto c = static_cast<unsigned char>(symbol);
    if (StaysAsItIs(c)) {
      encoded.push_back(symbol);
    } else if (c == ' ') {
      encoded.push_back('+');
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 0x0F]);
    }
  }
  return encoded;
}

void WWWForm::AddField(std::string fieldName, std::string value) {
  fields_.emplace_back(std::move(fieldName), std::move(value));
}

std::string WWWForm::Encode() const {
  std::string body;
  for (const auto& [name, value] : fields_) {
    if (!body.empty()) {
      body.push_back('&');
    }
    body += FormEncode(name);
    body.push_back('=');
    body += FormEncode(value);
  }
  return body;
}

}  // namespace framework
