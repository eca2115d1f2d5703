#pragma once

#include <cstdint>
#include <string>

namespace base {

// Numbers of command-line options, read whole or refused with a message fit
// for the terminal (std::invalid_argument naming OPTION and the text).

// A whole number of at least LOWEST; KIND says which ("positive",
// "non-negative") in the message.
std::int64_t WholeNumber(const std::string& option, const std::string& text, std::int64_t lowest,
                         const char* kind);
std::int64_t PositiveInteger(const std::string& option, const std::string& text);
// A finite number above zero.
double PositiveNumber(const std::string& option, const std::string& text);

}  // namespace base
