/*
 * Turns single values and composite format strings into text. FormatList runs a Parser over the
 * format; for each item the Parser picks the argument, calls FormatValue and pads the result.
 * FormatValue reads the specifier and, except for hexadecimal, converts a number into a Decimal,
 * which the numeric forms lay out, rounding where they show fewer digits. Rounding therefore works
 * on decimal digits and not on binary floating point. NaN and the infinities have no digits, so
 * they are dealt with before a Decimal is made.
 */
#include "platform/framework/text_format.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace framework {

namespace {

constexpr int kMaxPrecision = 99;
// Bounds the padding one item can ask for, and lets Item negate the number without overflow.
constexpr int kMaxAlignment = 99999;

// A number as decimal digits: value = 0.digits x 10^scale, no leading or
// trailing zeros in digits; zero has no digits.
struct Decimal {
  // Can stay set when rounding leaves no digits, so output goes through Sign instead of testing
  // this alone.
  bool negative = false;
  std::string digits;
  // Places the decimal point, counted from the front of digits: 12.5 is "125" with scale 2, and
  // 0.05 is "5" with scale -1.
  int scale = 0;
};

// Restores the form Decimal promises. Dropping a leading zero moves the point, so scale falls with
// it, while trailing zeros go without touching scale: "00120" with scale 5 becomes "12" with scale
// 3, still 120.
void Trim(Decimal& number) {
  const auto first = number.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    number.digits.clear();
    number.scale = 0;
    return;
  }
  number.digits.erase(0, first);
  number.scale -= static_cast<int>(first);
  number.digits.erase(number.digits.find_last_not_of('0') + 1);
}

Decimal FromUnsigned(std::uint64_t value, bool negative) {
  Decimal number;
  number.negative = negative;
  number.digits = std::to_string(value);
  // With the point after the last digit, scale equals the digit count: 1200 starts as "1200" with
  // scale 4 and is trimmed to "12", scale 4.
  number.scale = static_cast<int>(number.digits.size());
  Trim(number);
  return number;
}

Decimal FromInteger(const FormatArg& arg) {
  if (arg.GetKind() == FormatArg::Kind::Unsigned) {
    return FromUnsigned(arg.Unsigned(), false);
  }
  const std::int64_t value = arg.Signed();
  // Negating in unsigned arithmetic keeps the most negative value exact.
  const std::uint64_t magnitude =
      value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return FromUnsigned(magnitude, value < 0);
}

// The shortest digits that read back as the same value (std::to_chars).
template <class T>
Decimal FromFloating(T value) {
  Decimal number;
  number.negative = std::signbit(value);
  // Zero must end up with no digits and scale 0; a negative zero keeps its flag, which Sign then
  // ignores.
  if (value == 0) {
    return number;
  }
  std::array<char, 64> buffer{};
  // The sign is already stored, so the absolute value is written and the text begins with a digit,
  // as in "1.2345e+03".
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                    std::chars_format::scientific);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const auto e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') {
      number.digits.push_back(c);
    }
  }
  int exponent = 0;
  const auto exponent_text = text.substr(e + 1);
  // std::from_chars does not accept a leading plus sign, so it is stepped over; a minus sign is
  // left for it to read.
  const char* begin = exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0);
  std::from_chars(begin, exponent_text.data() + exponent_text.size(), exponent);
  // The text has one digit before the point, while Decimal has none, hence the extra one:
  // 1.2345e+03 becomes "12345" with scale 4.
  number.scale = exponent + 1;
  Trim(number);
  return number;
}

// Keeps `count` digits, rounding half away from zero on the digits held.
void RoundToDigits(Decimal& number, int count) {
  // The cut lies above the first digit's place, so even rounding up could not reach it: 0.04 to no
  // decimals has scale -1 and count -1, and becomes zero.
  if (count < 0) {
    number.digits.clear();
    number.scale = 0;
    return;
  }
  if (static_cast<int>(number.digits.size()) <= count) {
    return;
  }
  const bool up = number.digits[static_cast<std::size_t>(count)] >= '5';
  number.digits.resize(static_cast<std::size_t>(count));
  if (up) {
    // Carries through a run of nines. Keeping 3 digits of 9.996 turns "999" into "000", then a 1
    // goes in front and scale rises from 1 to 2, giving 10. A count of 0 takes the same path, so
    // 0.6 becomes 1.
    int i = count - 1;
    while (i >= 0 && number.digits[static_cast<std::size_t>(i)] == '9') {
      number.digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      number.digits.insert(number.digits.begin(), '1');
      ++number.scale;
    } else {
      ++number.digits[static_cast<std::size_t>(i)];
    }
  }
  Trim(number);
}

// Positions outside the stored digits read as zero, which supplies the zeros Trim removed and
// those between the point and a small number's first digit.
char DigitAt(const Decimal& number, int index) {
  return index >= 0 && index < static_cast<int>(number.digits.size())
             ? number.digits[static_cast<std::size_t>(index)]
             : '0';
}

// A zero result carries no sign, whatever it was rounded from.
std::string Sign(const Decimal& number) {
  return number.negative && !number.digits.empty() ? "-" : "";
}

std::string IntegerPart(const Decimal& number, bool grouped) {
  std::string text;
  for (int i = 0; i < number.scale; ++i) {
    // A comma goes in where a multiple of three digits remains: with scale 7 that is before
    // positions 1 and 4, giving 1,234,567.
    if (grouped && i > 0 && (number.scale - i) % 3 == 0) {
      text.push_back(',');
    }
    text.push_back(DigitAt(number, i));
  }
  // Numbers below one have a scale of 0 or less, so the loop adds nothing and the zero before the
  // point comes from here.
  return text.empty() ? "0" : text;
}

std::string Fixed(Decimal number, int decimals, bool grouped) {
  // The digits to keep are those before the point plus the decimals: 12.345 to two decimals keeps
  // 4 and gives 12.35. This comes first because a carry can raise scale, which the lines below
  // read again.
  RoundToDigits(number, number.scale + decimals);
  std::string text = Sign(number) + IntegerPart(number, grouped);
  if (decimals > 0) {
    text.push_back('.');
    for (int i = 0; i < decimals; ++i) {
      text.push_back(DigitAt(number, number.scale + i));
    }
  }
  return text;
}

std::string Exponent(int exponent, char letter, int min_digits) {
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < min_digits) {
    digits.insert(0, static_cast<std::size_t>(min_digits) - digits.size(), '0');
  }
  return std::string(1, letter) + (exponent < 0 ? "-" : "+") + digits;
}

// d.ddd with exactly `decimals` digits after the point (E), or with trailing
// zeros dropped when `decimals` is negative (G).
std::string Scientific(const Decimal& number, int decimals, char letter, int min_exponent_digits) {
  // Scientific text has one digit before the point, so its exponent is one less than scale. Zero
  // has no first digit and gets exponent 0.
  const int exponent = number.digits.empty() ? 0 : number.scale - 1;
  std::string text = Sign(number) + DigitAt(number, 0);
  const int shown = decimals >= 0 ? decimals : static_cast<int>(number.digits.size()) - 1;
  if (shown > 0) {
    text.push_back('.');
    for (int i = 1; i <= shown; ++i) {
      text.push_back(DigitAt(number, i));
    }
  }
  return text + Exponent(exponent, letter, min_exponent_digits);
}

// General form: fixed point while the exponent fits, else scientific.
// `max_digits` is the precision that decides between them.
std::string General(const Decimal& number, int max_digits, char letter) {
  if (number.digits.empty()) {
    return "0";
  }
  // Scale is the exponent plus one, so 0.0001 (scale -3) stays in fixed point and 0.00001 (scale
  // -4) becomes 1E-05.
  if (number.scale > max_digits || number.scale < -3) {
    return Scientific(number, -1, letter, 2);
  }
  // Just enough decimals to show the digits held, so Fixed has nothing to round: 1.5 needs 1, and
  // 1200 ("12", scale 4) needs 0.
  const int decimals = std::max(0, static_cast<int>(number.digits.size()) - number.scale);
  return Fixed(number, decimals, false);
}

bool IsInteger(const FormatArg& arg) {
  return arg.GetKind() == FormatArg::Kind::Signed || arg.GetKind() == FormatArg::Kind::Unsigned;
}

bool IsFloating(const FormatArg& arg) {
  return arg.GetKind() == FormatArg::Kind::Single || arg.GetKind() == FormatArg::Kind::Double;
}

// Call it for floating arguments only, since it reads the Single or Double member. An empty result
// means the value is finite and ToDecimal can take it.
std::optional<std::string> NonFinite(const FormatArg& arg) {
  const double value = arg.GetKind() == FormatArg::Kind::Single ? arg.Single() : arg.Double();
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-Infinity" : "Infinity";
  }
  return std::nullopt;
}

Decimal ToDecimal(const FormatArg& arg) {
  if (IsInteger(arg)) {
    return FromInteger(arg);
  }
  return arg.GetKind() == FormatArg::Kind::Single ? FromFloating(arg.Single()) : FromFloating(arg.Double());
}

std::string Hexadecimal(const FormatArg& arg, int min_digits, bool upper) {
  std::uint64_t value = arg.Unsigned();
  if (arg.GetKind() == FormatArg::Kind::Signed) {
    value = static_cast<std::uint64_t>(arg.Signed());
    // The cast extends the sign to 64 bits, so the mask cuts it back to the argument's width: an
    // 8-bit -1 gives ff. A 64-bit value skips this, because shifting by 64 is undefined.
    if (arg.Bits() < 64) {
      value &= (std::uint64_t{1} << arg.Bits()) - 1;
    }
  }
  std::array<char, 16> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
  std::string text(buffer.data(), result.ptr);
  if (upper) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'f') {
        c = static_cast<char>(c - 'a' + 'A');
      }
    }
  }
  if (static_cast<int>(text.size()) < min_digits) {
    text.insert(0, static_cast<std::size_t>(min_digits) - text.size(), '0');
  }
  return text;
}

std::string DefaultText(const FormatArg& arg) {
  switch (arg.GetKind()) {
    case FormatArg::Kind::Empty:
      return {};
    case FormatArg::Kind::Bool:
      return arg.Bool() ? "True" : "False";
    case FormatArg::Kind::Char:
    case FormatArg::Kind::Text:
      return std::string(arg.Text());
    case FormatArg::Kind::Signed:
    case FormatArg::Kind::Unsigned:
      return Fixed(FromInteger(arg), 0, false);
    case FormatArg::Kind::Single:
    case FormatArg::Kind::Double:
      break;
  }
  if (auto special = NonFinite(arg)) {
    return *special;
  }
  const Decimal number = ToDecimal(arg);
  const int precision = arg.GetKind() == FormatArg::Kind::Single ? 7 : 15;
  // The limit grows with the digit count, so a whole number is not pushed into scientific form
  // just for having many digits: the float 16777216 has 8 digits against a precision of 7 and
  // stays fixed. The double 1e15 has one digit and scale 16, above 15, and gives 1E+15.
  return General(number, std::max(precision, static_cast<int>(number.digits.size())), 'E');
}

[[noreturn]] void BadSpecifier(std::string_view specifier, std::string_view why) {
  throw FormatError("format specifier \"" + std::string(specifier) + "\" " + std::string(why));
}

}  // namespace

std::string FormatValue(const FormatArg& arg, std::string_view specifier) {
  if (specifier.empty()) {
    return DefaultText(arg);
  }
  // Only numbers take specifiers; other values ignore them.
  if (!IsInteger(arg) && !IsFloating(arg)) {
    return DefaultText(arg);
  }
  const char letter = specifier.front();
  const std::string_view digits = specifier.substr(1);
  std::optional<int> precision;
  if (!digits.empty()) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // std::from_chars stops at the first character it cannot use and accepts a minus sign, so both
    // the end position and the range are checked: "F2x" and "F-1" are refused.
    if (error != std::errc() || end != digits.data() + digits.size() || value < 0 || value > kMaxPrecision) {
      BadSpecifier(specifier, "needs a precision from 0 to 99 after its letter");
    }
    precision = value;
  }
  // This has to precede the switch, whose cases would otherwise hand a NaN or infinity to
  // ToDecimal.
  if (IsFloating(arg)) {
    if (auto special = NonFinite(arg)) {
      if (letter == 'D' || letter == 'd' || letter == 'X' || letter == 'x') {
        BadSpecifier(specifier, "takes integers only");
      }
      return *special;
    }
  }
  switch (letter) {
    case 'D':
    case 'd': {
      if (!IsInteger(arg)) {
        BadSpecifier(specifier, "takes integers only");
      }
      const Decimal number = FromInteger(arg);
      std::string text = IntegerPart(number, false);
      // Padding counts digits without the sign, which is added afterwards: -42 with D4 gives
      // -0042. The precision is dereferenced only when it exceeds the text's length, so it is
      // known to be set.
      if (static_cast<int>(text.size()) < precision.value_or(0)) {
        text.insert(0, static_cast<std::size_t>(*precision) - text.size(), '0');
      }
      return Sign(number) + text;
    }
    case 'X':
    case 'x':
      if (!IsInteger(arg)) {
        BadSpecifier(specifier, "takes integers only");
      }
      return Hexadecimal(arg, precision.value_or(0), letter == 'X');
    case 'F':
    case 'f':
      return Fixed(ToDecimal(arg), precision.value_or(2), false);
    case 'N':
    case 'n':
      return Fixed(ToDecimal(arg), precision.value_or(2), true);
    case 'P':
    case 'p': {
      Decimal number = ToDecimal(arg);
      // Adding 2 to scale multiplies by 100 exactly: 0.1234 goes from scale 0 to 2 and prints as
      // 12.34 %. Zero must keep scale 0, or IntegerPart would write "00".
      if (!number.digits.empty()) {
        number.scale += 2;
      }
      return Fixed(number, precision.value_or(2), true) + " %";
    }
    case 'E':
    case 'e': {
      Decimal number = ToDecimal(arg);
      const int decimals = precision.value_or(6);
      // One digit stands before the point, so E2 keeps three: 1234.5 gives 1.23E+003.
      RoundToDigits(number, decimals + 1);
      return Scientific(number, decimals, letter, 3);
    }
    case 'G':
    case 'g': {
      if (!precision || *precision == 0) {
        return DefaultText(arg);
      }
      Decimal number = ToDecimal(arg);
      // Rounding comes before the choice of form, because a carry can change it: 99.9 with G2
      // becomes 100, whose scale 3 exceeds 2, so the text is 1E+02.
      RoundToDigits(number, *precision);
      return General(number, *precision, letter == 'G' ? 'E' : 'e');
    }
    default:
      BadSpecifier(specifier, "is not a supported numeric format (D, E, F, G, N, P, X)");
  }
}

namespace {

// Walks the format once from pos_, which is not reset, so one Parser serves one Run. It holds only
// views, so the format and the arguments must outlive it.
class Parser {
 public:
  Parser(std::string_view format, std::span<const FormatArg> args) : format_(format), args_(args) {}

  std::string Run() {
    std::string out;
    out.reserve(format_.size() + 16);
    while (pos_ < format_.size()) {
      const char c = format_[pos_];
      if (c == '{') {
        if (Peek(1) == '{') {
          out.push_back('{');
          pos_ += 2;
          continue;
        }
        ++pos_;
        // Item starts just after the opening brace and leaves pos_ just after the closing one.
        Item(out);
      } else if (c == '}') {
        if (Peek(1) != '}') {
          Fail("a lone '}' (write \"}}\" for a literal brace)");
        }
        out.push_back('}');
        pos_ += 2;
      } else {
        const auto next = format_.find_first_of("{}", pos_);
        const auto end = next == std::string_view::npos ? format_.size() : next;
        out.append(format_.substr(pos_, end - pos_));
        pos_ = end;
      }
    }
    return out;
  }

 private:
  // Returns a null character past the end, so callers can test for a brace or sign without
  // checking the length.
  char Peek(std::size_t ahead) const { return pos_ + ahead < format_.size() ? format_[pos_ + ahead] : '\0'; }

  [[noreturn]] void Fail(const std::string& why) const {
    throw FormatError("bad format text \"" + std::string(format_) + "\" at offset " + std::to_string(pos_) +
                      ": " + why);
  }

  void SkipSpaces() {
    while (pos_ < format_.size() && format_[pos_] == ' ') {
      ++pos_;
    }
  }

  // Reads digits as a bounded number; false when there are none.
  bool Number(int limit, int& value) {
    const std::size_t start = pos_;
    value = 0;
    while (pos_ < format_.size() && format_[pos_] >= '0' && format_[pos_] <= '9') {
      const int digit = format_[pos_] - '0';
      // Tests before multiplying so that value never exceeds limit: with 99999, 9999 followed by a
      // 9 is accepted, and one more digit fails.
      if (value > (limit - digit) / 10) {
        Fail("number too large in a format item");
      }
      value = value * 10 + digit;
      ++pos_;
    }
    return pos_ > start;
  }

  void Item(std::string& out) {
    int index = 0;
    if (!Number(std::numeric_limits<int>::max(), index)) {
      Fail("a format item must start with an argument index");
    }
    SkipSpaces();
    int alignment = 0;
    if (Peek(0) == ',') {
      ++pos_;
      SkipSpaces();
      const bool left = Peek(0) == '-';
      if (left) {
        ++pos_;
      }
      if (!Number(kMaxAlignment, alignment)) {
        Fail("an alignment needs a number");
      }
      alignment = left ? -alignment : alignment;
      SkipSpaces();
    }
    std::string_view specifier;
    if (Peek(0) == ':') {
      ++pos_;
      const auto end = format_.find_first_of("{}", pos_);
      // A specifier runs to the next brace and cannot contain one; meeting an opening brace first
      // means the item was not closed.
      if (end == std::string_view::npos || format_[end] == '{') {
        Fail("an unclosed format item");
      }
      specifier = format_.substr(pos_, end - pos_);
      pos_ = end;
    }
    if (Peek(0) != '}') {
      Fail("an unclosed format item");
    }
    ++pos_;
    if (static_cast<std::size_t>(index) >= args_.size()) {
      Fail("item {" + std::to_string(index) + "} has no argument (" + std::to_string(args_.size()) +
           " given)");
    }
    const std::string text = FormatValue(args_[static_cast<std::size_t>(index)], specifier);
    const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
    // The comparison guards an unsigned subtraction that would wrap for text longer than the
    // width; such text is written whole.
    const std::size_t pad = text.size() < width ? width - text.size() : 0;
    if (alignment > 0) {
      out.append(pad, ' ');
    }
    out += text;
    if (alignment < 0) {
      out.append(pad, ' ');
    }
  }

  std::string_view format_;
  std::span<const FormatArg> args_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string FormatList(std::string_view format, std::span<const FormatArg> args) {
  return Parser(format, args).Run();
}

}  // namespace framework
