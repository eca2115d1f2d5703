#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// What an SDK message says, read from its JSON text.
struct SdkMessage {
  // "msgType", a JSON integer or its decimal text.
  int msg_type = 0;
  // "name" of an advert callback (empty when absent).
  std::string name;
};

// Raised for a message that is JSON but says nothing readable.
class SdkMessageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads MSG; throws base::JsonTextError for text that is not JSON or is nested
// too deep, and SdkMessageError for JSON without a usable "msgType".
SdkMessage ReadSdkMessage(std::string_view msg);

// MSG as it may be logged: members whose names look like credentials
// (token, secret, password, ticket, session, in any case and at any depth)
// have their values replaced by "***". Text that is not JSON is shown as it
// stands.
std::string RedactSdkMessage(std::string_view msg);
