#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace framework {

// A damaged composite format text, a specifier that does not suit its argument,
// or an item naming an argument that was not given.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One argument of a composite format. Holds a view of text arguments, so it
// must not outlive the value it was made from.
class FormatArg {
 public:
  enum class Kind { Empty, Signed, Unsigned, Single, Double, Bool, Char, Text };

  // No value (a script's nil): formats as the empty text.
  FormatArg() = default;
  FormatArg(std::nullptr_t) {}                                // NOLINT(google-explicit-constructor)
  FormatArg(bool value) : kind_(Kind::Bool), bool_(value) {}  // NOLINT(google-explicit-constructor)
  FormatArg(char value) : kind_(Kind::Char), char_(value) {}  // NOLINT(google-explicit-constructor)
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
      FormatArg(T value)  // NOLINT(google-explicit-constructor)
      : bits_(static_cast<int>(sizeof(T) * 8)) {
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Signed;
      signed_ = value;
    } else {
      kind_ = Kind::Unsigned;
      unsigned_ = value;
    }
  }
  FormatArg(float value) : kind_(Kind::Single), single_(value) {}   // NOLINT(google-explicit-constructor)
  FormatArg(double value) : kind_(Kind::Double), double_(value) {}  // NOLINT(google-explicit-constructor)
  FormatArg(std::string_view value) : kind_(Kind::Text), text_(value) {}    // NOLINT
  FormatArg(const std::string& value) : kind_(Kind::Text), text_(value) {}  // NOLINT
  FormatArg(const char* value)  // NOLINT(google-explicit-constructor)
      : kind_(value == nullptr ? Kind::Empty : Kind::Text), text_(value == nullptr ? "" : value) {}

  Kind GetKind() const noexcept { return kind_; }
  // Width in bits of an integer argument (8, 16, 32 or 64): hexadecimal text of
  // a negative value is the two's complement of that width.
  int Bits() const noexcept { return bits_; }
  std::int64_t Signed() const noexcept { return signed_; }
  std::uint64_t Unsigned() const noexcept { return unsigned_; }
  float Single() const noexcept { return single_; }
  double Double() const noexcept { return double_; }
  bool Bool() const noexcept { return bool_; }
  // The text of a Char or Text argument.
  std::string_view Text() const noexcept { return kind_ == Kind::Char ? std::string_view(&char_, 1) : text_; }

 private:
  Kind kind_ = Kind::Empty;
  int bits_ = 0;
  union {
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_;
    float single_;
    double double_;
    bool bool_;
  };
  std::string_view text_;
  char char_ = 0;
};

// Formats one argument with a standard specifier ("D4", "F2", "P0", "x2", ...);
// an empty specifier gives the default text. Throws FormatError.
std::string FormatValue(const FormatArg& arg, std::string_view specifier);

// Expands a composite format text: items "{index[,alignment][:specifier]}",
// "{{" and "}}" for literal braces. Throws FormatError on a damaged text.
std::string FormatList(std::string_view format, std::span<const FormatArg> args);

// Format("{0} of {1:D4}", 3, 42) == "3 of 0042". See docs/formats.md
// ("Text formatting") for every form and its text.
template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FormatList(format, list);
}

}  // namespace framework
