/** @file ExpressionEvaluator.cpp
 *  The evaluator's parser and functions, the named-value list, and the commands' text rules. */
#include "common/ExpressionEvaluator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace wexo::common {

namespace {

// Letters outside A-Z pass through unchanged, so names that ignore case do so the same way in any
// locale.
[[nodiscard]] char16_t lowerAscii(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

[[nodiscard]] bool equalIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) noexcept {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a holds.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return lowerAscii(x) == lowerAscii(y); });
}

[[nodiscard]] bool isLetter(char16_t c) noexcept { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
[[nodiscard]] bool isDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

[[nodiscard]] std::u16string ascii(std::string_view text) { return {text.begin(), text.end()}; }

enum class TFunction {
  None, ArcCos, ArcCosD, ArcCosH, ArcSin, ArcSinD, ArcSinH, ArcTanH, Cosecant, CosH, Cotan, Log10, Log2, Ln, Secant,
  SinH, GradToRad, RadToGrad, Ceil, Floor, Abs, ArcTan, ArcTanD, Cos, CosD, Exp, Frac, Round, Sin, SinD, Sqr, Sqrt,
  Tan, TanD, TanH, Trunc, DegToRad, RadToDeg, Min, Max, Power,
};

// Entry i is the name of the TFunction whose value is i, since functionOf casts the index. A new
// function needs its name here at the same position as in the enum (Log10 is 11 in both), a larger
// array size and a case in call.
constexpr std::array<std::u16string_view, 41> kFunctionNames = {
    u"",        u"ArcCos",    u"ArcCosD",   u"ArcCosH", u"ArcSin", u"ArcSinD", u"ArcSinH", u"ArcTanH", u"Cosecant",
    u"CosH",    u"Cotan",     u"Log10",     u"Log2",    u"Ln",     u"Secant",  u"SinH",    u"GradToRad", u"RadToGrad",
    u"Ceil",    u"Floor",     u"Abs",       u"ArcTan",  u"ArcTanD", u"Cos",    u"CosD",    u"Exp",     u"Frac",
    u"Round",   u"Sin",       u"SinD",      u"Sqr",     u"Sqrt",   u"Tan",     u"TanD",    u"TanH",    u"Trunc",
    u"DegToRad", u"RadToDeg", u"Min",       u"Max",     u"Power",
};

[[nodiscard]] TFunction functionOf(std::u16string_view name) noexcept {
  // Starts at 1 so that an empty name cannot match the blank entry that stands for None.
  for (std::size_t i = 1; i < kFunctionNames.size(); ++i) {
    if (equalIgnoringAsciiCase(name, kFunctionNames[i])) return static_cast<TFunction>(i);
  }
  return TFunction::None;
}

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kGradToRad = 0.015707963267948967;
constexpr double kRadToGrad = 63.66197723675813;
constexpr double kLog2OfE = 1.4426950408889634;

/** What stops an evaluation; caught inside Evaluate only. */
struct TEvalError {
  std::u16string Message;
};

[[noreturn]] void fail(std::u16string_view message) { throw TEvalError{std::u16string(message)}; }

/** A result from finite inputs: NaN is an invalid operation, an infinity an overflow. */
double checked(double value) {
  if (std::isnan(value)) fail(kEvalInvalidOperation);
  if (std::isinf(value)) fail(kEvalOverflow);
  return value;
}

double divide(double x, double y) {
  // Tested before dividing so that the two cases get their own messages: 0/0 is an invalid
  // operation, 1/0 a division by zero. A quotient too large for a double, such as 10^308/0.1, is
  // left to checked and reported as overflow.
  if (y == 0.0) fail(x == 0.0 ? kEvalInvalidOperation : kEvalDivisionByZero);
  return checked(x / y);
}

/** A logarithm's argument: 0 is a pole, below 0 no value. */
void logArgument(double x) {
  if (x == 0.0) fail(kEvalDivisionByZero);
  if (x < 0.0) fail(kEvalInvalidOperation);
}

double power(double x, double y) {
  // The order of the tests settles the corner cases: 0^0 is 1, 0^2 is 0 and 0^(-1) is a division
  // by zero.
  if (y == 0.0) return 1.0;
  if (x == 0.0) {
    if (y > 0.0) return 0.0;
    fail(kEvalDivisionByZero);
  }
  // A negative base has a real power only for a whole exponent: (-2)^3 gives -8, while (-8)^0.5
  // fails here.
  if (std::trunc(y) != y && x < 0.0) fail(kEvalInvalidOperation);
  return checked(std::pow(x, y));
}

// Applies f to arguments already evaluated. y counts for Min, Max and Power alone; Name passes 0
// for the others. Arguments outside a function's domain mostly show up as a NaN, which checked
// turns into the error, so Sqrt(-1) needs no test of its own.
double call(TFunction f, double x, double y) {
  switch (f) {
    case TFunction::ArcCos: return checked(std::acos(x));
    case TFunction::ArcCosD: return checked(std::acos(x)) * kRadToDeg;
    case TFunction::ArcCosH: return checked(std::acosh(x));
    case TFunction::ArcSin: return checked(std::asin(x));
    case TFunction::ArcSinD: return checked(std::asin(x)) * kRadToDeg;
    case TFunction::ArcSinH: return checked(std::asinh(x));
    case TFunction::ArcTanH:
      // At 1 and -1 the result is infinite, which checked would call an overflow; the test reports
      // the pole as a division by zero instead. Beyond them atanh gives NaN, an invalid operation.
      if (std::abs(x) == 1.0) fail(kEvalDivisionByZero);
      return checked(std::atanh(x));
    case TFunction::Cosecant: return divide(1.0, std::sin(x));
    case TFunction::CosH: return checked(std::cosh(x));
    case TFunction::Cotan: return divide(1.0, std::tan(x));
    case TFunction::Log10: logArgument(x); return std::log10(x);
    case TFunction::Log2: logArgument(x); return std::log(x) * kLog2OfE;
    case TFunction::Ln: logArgument(x); return std::log(x);
    // Division by zero needs a cosine of exactly 0. Near a quarter turn the rounded argument
    // usually leaves a tiny cosine, and the result is then a very large number rather than an
    // error.
    case TFunction::Secant: return divide(1.0, std::cos(x));
    case TFunction::SinH: return checked(std::sinh(x));
    case TFunction::GradToRad: return x * kGradToRad;
    case TFunction::RadToGrad: return checked(x * kRadToGrad);
    // The integer functions keep their values whatever their size.
    case TFunction::Ceil: return std::ceil(x);
    case TFunction::Floor: return std::floor(x);
    case TFunction::Abs: return std::abs(x);
    case TFunction::ArcTan: return std::atan(x);
    case TFunction::ArcTanD: return std::atan(x) * kRadToDeg;
    case TFunction::Cos: return checked(std::cos(x));
    case TFunction::CosD: return checked(std::cos(x * kDegToRad));
    case TFunction::Exp: return checked(std::exp(x));
    // The fraction keeps the sign of x: Frac(-2.75) is -0.75.
    case TFunction::Frac: return x - std::trunc(x);
    case TFunction::Round: return std::nearbyint(x);  // halves to the even neighbour
    case TFunction::Sin: return checked(std::sin(x));
    case TFunction::SinD: return checked(std::sin(x * kDegToRad));
    case TFunction::Sqr: return checked(x * x);
    case TFunction::Sqrt: return checked(std::sqrt(x));
    case TFunction::Tan: return checked(std::tan(x));
    case TFunction::TanD: return checked(std::tan(x * kDegToRad));
    case TFunction::TanH: return std::tanh(x);
    case TFunction::Trunc: return std::trunc(x);
    case TFunction::DegToRad: return x * kDegToRad;
    case TFunction::RadToDeg: return checked(x * kRadToDeg);
    case TFunction::Min: return y < x ? y : x;
    case TFunction::Max: return y > x ? y : x;
    case TFunction::Power: return power(x, y);
    case TFunction::None: break;
  }
  return 0.0;
}

/** Deep nesting ends in an error rather than in the stack's end. */
constexpr int kMaxDepth = 256;

// Computes the value while reading, with one character of lookahead in FLook and no syntax tree.
// Each grammar level is a method that starts on its first character and leaves FLook on the first
// one it does not use, with blanks after a token already skipped. An instance serves for one Run.
// The text and the lists are held by view and reference, so they must outlive it and the text must
// not change meanwhile.
class TParser {
public:
  TParser(std::u16string_view text, const TNamedValues& named, TNamedValues& asked,
          const TExpressionEvaluator::TGetValue& getValue)
      : FText(text), FNamed(named), FAsked(asked), FGetValue(getValue) {}

  double Run() {
    // Loads the first character without skipping blanks, so the text is expected to start with its
    // first token, as PrepareExpression leaves it.
    Next();
    const double value = Expression();
    // Whatever the grammar could not use is an error: "2)" or "2 3" stops here with the rest
    // unread.
    if (FLook != 0) fail(kEvalIncomplete);
    return value;
  }

private:
  void Next() noexcept {
    if (FPos >= FText.size()) {
      FLook = 0;
      return;
    }
    // A NUL inside the text is no end: it matches nothing and so fails where it stands.
    FLook = FText[FPos] == 0 ? u'\uFFFF' : FText[FPos];
    ++FPos;
  }
  void SkipWhite() noexcept {
    while (FLook == u' ' || FLook == u'\t') Next();
  }
  void Match(char16_t c) {
    if (FLook != c) {
      std::u16string message(1, u'\'');
      message += c;
      message += u"' expected";
      fail(message);
    }
    Next();
    SkipWhite();
  }

  struct TDepth {
    explicit TDepth(int& depth) : D(depth) {
      // Expression and Power each take a level, so a parenthesis costs two: a number inside 127
      // pairs reaches exactly 256 and still passes, one more pair fails. The destructor gives the
      // level back, also when an error unwinds the stack.
      if (++D > kMaxDepth) fail(u"The expression is nested too deeply");
    }
    ~TDepth() { --D; }
    int& D;
  };

  double Expression() {
    TDepth depth(FDepth);
    double value = 0.0;
    // With a leading sign the value stays 0 and the loop takes the sign as an operator: -2^2
    // becomes 0 - 4. A sign after another operator, as in 2*-3, reaches Number and fails with
    // "Value expected".
    if (FLook != u'+' && FLook != u'-') value = Term();
    while (FLook == u'+' || FLook == u'-') {
      const char16_t op = FLook;
      Match(op);
      const double term = Term();
      value = checked(op == u'+' ? value + term : value - term);
    }
    return value;
  }

  double Term() {
    double value = Power();
    while (FLook == u'*' || FLook == u'/') {
      const char16_t op = FLook;
      Match(op);
      const double factor = Power();
      value = op == u'*' ? checked(value * factor) : divide(value, factor);
    }
    return value;
  }

  double Power() {
    TDepth depth(FDepth);
    const double base = Factor();
    if (FLook != u'^') return base;
    Match(u'^');
    // The exponent is read by Power, which accepts no sign, so a negative exponent needs
    // parentheses: 2^(-1).
    return power(base, Power());  // to the right: 2^3^2 is 2^9
  }

  double Factor() {
    if (FLook == u'(') {
      Match(u'(');
      const double value = Expression();
      Match(u')');
      return value;
    }
    if (isLetter(FLook)) return Name();
    return Number();
  }

  std::u16string ReadName() {
    std::u16string name;
    while (isLetter(FLook) || isDigit(FLook)) {
      name += FLook;
      Next();
    }
    SkipWhite();
    return name;
  }

  double Name() {
    const std::u16string name = ReadName();
    // The order of look-up matters: named values, then the host's earlier answers, then the host,
    // then the functions. A named value called Sin therefore hides the function, and "Sin(1)" ends
    // as an incomplete expression at the parenthesis.
    if (const double* value = FNamed.Find(name)) return *value;
    if (FGetValue) {
      if (const double* value = FAsked.Find(name)) return *value;
      double value = 0.0;
      if (FGetValue(name, value)) {
        // Keeps the answer so that a name used twice, as in a*a, asks the host once and has the
        // same value in both places. A refusal is not kept.
        FAsked.Add(name, value);
        return value;
      }
    }
    const TFunction f = functionOf(name);
    if (f == TFunction::None) fail(u"Undefined identifier \"" + name + u"\"");
    Match(u'(');
    const double x = Expression();
    double y = 0.0;
    if (f == TFunction::Min || f == TFunction::Max || f == TFunction::Power) {
      Match(u',');
      y = Expression();
    }
    Match(u')');
    return call(f, x, y);
  }

  double Number() {
    // A number must start with a digit, so ".5" is refused while "5." is accepted. This is also
    // where an empty text or a missing operand ends up.
    if (!isDigit(FLook)) fail(kEvalValueExpected);
    std::string digits;
    while (isDigit(FLook)) {
      digits += static_cast<char>(FLook);
      Next();
    }
    if (FLook == u'.') {
      digits += '.';
      Match(u'.');  // blanks after the point are skipped, as after any matched character
      while (isDigit(FLook)) {
        digits += static_cast<char>(FLook);
        Next();
      }
    }
    SkipWhite();
    // The nearest double of the decimal number, not a sum of rounded digit values.
    double value = 0.0;
    // The digits start with a digit and hold at most one point, so from_chars consumes them all,
    // and it reads a point whatever the locale. Exponents are not part of the syntax: "1e5" stops
    // after the 1.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) fail(kEvalOverflow);
    (void)end;
    return value;
  }

  std::u16string_view FText;
  std::size_t FPos = 0;
  char16_t FLook = 0;
  int FDepth = 0;
  const TNamedValues& FNamed;
  TNamedValues& FAsked;
  const TExpressionEvaluator::TGetValue& FGetValue;
};

[[nodiscard]] bool isTrimmed(char16_t c) noexcept { return c <= u' '; }

[[nodiscard]] std::u16string_view trim(std::u16string_view text) noexcept {
  while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// ---- TNamedValues -------------------------------------------------------------------------------

bool TNamedValues::IsValidName(std::u16string_view name) noexcept {
  return std::all_of(name.begin(), name.end(), [](char16_t c) { return isLetter(c) || isDigit(c) || c == u'_'; });
}

int TNamedValues::IndexOf(std::u16string_view name) const noexcept {
  for (std::size_t i = 0; i < FValues.size(); ++i) {
    // The first match wins. That matters after switching from case-sensitive to not, when "a" and
    // "A" may both be in the list.
    if (FValues[i].Name == name || (!FCaseSensitive && equalIgnoringAsciiCase(FValues[i].Name, name))) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The pointer goes into the vector, so it holds until the list next changes; the parser copies the
// value at once.
const double* TNamedValues::Find(std::u16string_view name) const noexcept {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : &FValues[static_cast<std::size_t>(index)].Value;
}

bool TNamedValues::Add(std::u16string_view name, double value, std::u16string* error) {
  if (!IsValidName(name)) {
    if (error != nullptr) *error = std::u16string(name) + u" is not a valid value name";
    return false;
  }
  // Removing the old entry and appending the new one count as one change: OnChange fires at
  // EndUpdate, or later if the caller has an update open.
  BeginUpdate();
  if (const int index = IndexOf(name); index >= 0) FValues.erase(FValues.begin() + index);
  FValues.push_back({std::u16string(name), value});
  EndUpdate();
  return true;
}

bool TNamedValues::Delete(std::u16string_view name, std::u16string* error) {
  const int index = IndexOf(name);
  if (index < 0) {
    if (error != nullptr) *error = u"No value with name \"" + std::u16string(name) + u"\"";
    return false;
  }
  FValues.erase(FValues.begin() + index);
  Changed();
  return true;
}

void TNamedValues::Clear() {
  FValues.clear();
  Changed();
}

void TNamedValues::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored; a negative count would otherwise keep Changed
  // silent.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) Changed();
}

void TNamedValues::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange();
}

// ---- TExpressionEvaluator -----------------------------------------------------------------------

void TExpressionEvaluator::SetCaseSensitive(bool value) noexcept {
  FCaseSensitive = value;
  // The list compares names by its own flag, so it has to follow the evaluator's. The list of host
  // answers takes the flag at the start of each Evaluate.
  NamedValues.SetCaseSensitive(value);
}

bool TExpressionEvaluator::IsBuiltIn(std::u16string_view name) noexcept { return functionOf(name) != TFunction::None; }

TEvalResult TExpressionEvaluator::Evaluate() {
  TNamedValues asked;
  asked.SetCaseSensitive(FCaseSensitive);
  TEvalResult result;
  try {
    TParser parser(Expression, NamedValues, asked, OnGetValue);
    // Value is set after the whole text has been read without error, so a failed evaluation leaves
    // it at 0 with Ok false.
    result.Value = parser.Run();
    result.Ok = true;
  } catch (const TEvalError& error) {
    result.Error = error.Message;
  } catch (const std::exception& error) {
    // The host's handler may throw; its message is the evaluation's error.
    result.Error = ascii(error.what());
  }
  return result;
}

// ---- The commands' text rules -------------------------------------------------------------------

std::u16string PrepareExpression(std::u16string_view text, char16_t decimalSeparator) {
  text = trim(text);
  if (!text.empty() && text.back() == u'=') {
    text.remove_suffix(1);
    // The second trim removes the blanks before the sign: "1+2 =" becomes "1+2". A second "="
    // stays and makes the evaluation fail.
    text = trim(text);
  }
  std::u16string out;
  out.reserve(text.size());
  // Which open parentheses begin a function's argument list.
  std::vector<bool> calls;
  int callDepth = 0;
  // Whether the run of letters and digits before the parenthesis is a name (starts with a letter).
  const auto nameBefore = [&out]() {
    // Looks back in the output rather than the input, so a line break between name and parenthesis
    // is already gone. "Max (" opens a call; "2(" and "*(" open plain groups.
    auto k = out.size();
    while (k > 0 && (out[k - 1] == u' ' || out[k - 1] == u'\t')) --k;
    auto start = k;
    while (start > 0 && (isLetter(out[start - 1]) || isDigit(out[start - 1]))) --start;
    return start < k && isLetter(out[start]);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') continue;
    if (c == u'(') {
      calls.push_back(nameBefore());
      // Counts the open calls at every level, so a plain group inside an argument list, as in
      // Max((1+2),3), does not turn commas into decimal points. Inside a call decimals must be
      // written with a point.
      if (calls.back()) ++callDepth;
    } else if (c == u')' && !calls.empty()) {
      if (calls.back()) --callDepth;
      calls.pop_back();
    } else if (c == u',' && decimalSeparator == u',' && callDepth == 0 && !out.empty() && isDigit(out.back()) &&
               i + 1 < text.size() && isDigit(text[i + 1])) {
      // With a comma as separator, "1,5+Max(2,3)" becomes "1.5+Max(2,3)".
      out += u'.';
      continue;
    }
    out += c;
  }
  return out;
}

std::u16string FormatEvalResult(double value, char16_t decimalSeparator) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  // Catches negative zero as well, which would otherwise print with a sign.
  if (value == 0.0) return u"0";
  // Fifteen significant digits: d.dddddddddddddde±x after rounding.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", value);
  std::string text(buffer);
  const bool negative = text.front() == '-';
  if (negative) text.erase(0, 1);
  const auto e = text.find('e');
  // Takes the digit before the point and those after it, skipping the point itself, whatever
  // character the C locale uses. 1234.5 prints as 1.23450000000000e+03, giving the digits 12345
  // once the zeros are dropped, and exponent 3.
  std::string mantissa = text.substr(0, 1) + text.substr(2, e - 2);  // 15 digits
  const int exponent = std::stoi(text.substr(e + 1));
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  std::u16string out;
  if (negative) out += u'-';
  // The exponent is the one after rounding, so 999999999999999.9 rounds up to 1e15 and is shown as
  // "1E15".
  if (exponent >= -5 && exponent < 15) {
    if (exponent < 0) {
      out += u'0';
      out += decimalSeparator;
      // 0.00012 has exponent -4 and digits 12, so three zeros go between the separator and the
      // digits.
      out.append(static_cast<std::size_t>(-exponent - 1), u'0');
      out += ascii(mantissa);
    } else {
      // The number of digits before the separator. For 1234.5 it is 4, which splits 12345 into
      // 1234 and 5; for 1500 the digits 15 are filled up with two zeros.
      const auto whole = static_cast<std::size_t>(exponent) + 1;
      if (mantissa.size() <= whole) {
        out += ascii(mantissa);
        out.append(whole - mantissa.size(), u'0');
      } else {
        out += ascii(mantissa.substr(0, whole));
        out += decimalSeparator;
        out += ascii(mantissa.substr(whole));
      }
    }
    return out;
  }
  out += static_cast<char16_t>(mantissa[0]);
  if (mantissa.size() > 1) {
    out += decimalSeparator;
    out += ascii(mantissa.substr(1));
  }
  out += u'E';
  out += ascii(std::to_string(exponent));
  return out;
}

}  // namespace wexo::common
