/** @file ExpressionEvaluator.h
 *  The arithmetic expression evaluator behind the Evaluate commands: a recursive-descent parser
 *  that computes while it reads (numbers, named values, + - * / ^, parentheses and 40 functions),
 *  in IEEE doubles. Names it cannot resolve are asked of the host once per evaluation.
 *
 *  Precedence: a sign only at the start of an expression and applying to its first term (so
 *  -2^2 is -4); "^" binds tighter than "*" and "/" and groups to the right (2*3^2 = 18,
 *  2^3^2 = 512); "+ -" and "* /" group to the left. Errors come back in the result, never as an
 *  exception. */
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wexo::common {

/** Named values of an evaluator, in insertion order; names compare exactly or ignoring ASCII case. */
class TNamedValues {
public:
  struct TNamedValue {
    std::u16string Name;
    double Value = 0.0;
  };

  /** Letters A-Z a-z, digits and "_" in any order; the empty name too. The parser reads only
   *  names that start with a letter and hold no "_", so other valid names are never referenced. */
  [[nodiscard]] static bool IsValidName(std::u16string_view name) noexcept;

  /** Adds or redefines a value (a redefined name moves to the end); false with a message in
   *  `error` for an invalid name. */
  bool Add(std::u16string_view name, double value, std::u16string* error = nullptr);
  /** Removes a value; false with a message when there is none of that name. */
  bool Delete(std::u16string_view name, std::u16string* error = nullptr);
  [[nodiscard]] int IndexOf(std::u16string_view name) const noexcept;
  [[nodiscard]] const double* Find(std::u16string_view name) const noexcept;
  void Clear();
  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FValues.size()); }
  [[nodiscard]] const TNamedValue& operator[](int index) const { return FValues.at(static_cast<std::size_t>(index)); }

  [[nodiscard]] bool CaseSensitive() const noexcept { return FCaseSensitive; }
  void SetCaseSensitive(bool value) noexcept { FCaseSensitive = value; }

  /** Told once per change, or once per outermost BeginUpdate/EndUpdate pair. */
  std::function<void()> OnChange;
  void BeginUpdate() noexcept { ++FUpdateCount; }
  void EndUpdate();

private:
  void Changed();

  bool FCaseSensitive = false;
  int FUpdateCount = 0;
  std::vector<TNamedValue> FValues;
};

/** The value of an expression, or why there is none. */
struct TEvalResult {
  bool Ok = false;
  double Value = 0.0;
  std::u16string Error;
};

class TExpressionEvaluator {
public:
  /** Asked for a name that is neither a named value nor answered earlier in this evaluation:
   *  true with `value` set defines it; false leaves it to the functions, then to the error. */
  using TGetValue = std::function<bool(std::u16string_view name, double& value)>;

  std::u16string Expression;
  TNamedValues NamedValues;
  TGetValue OnGetValue;

  [[nodiscard]] bool CaseSensitive() const noexcept { return FCaseSensitive; }
  void SetCaseSensitive(bool value) noexcept;

  /** Evaluates Expression. The names the host answered are forgotten afterwards. */
  [[nodiscard]] TEvalResult Evaluate();
  [[nodiscard]] TEvalResult Evaluate(std::u16string_view expression) {
    Expression = std::u16string(expression);
    return Evaluate();
  }

  /** A function name of the table (ignoring ASCII case). */
  [[nodiscard]] static bool IsBuiltIn(std::u16string_view name) noexcept;

private:
  bool FCaseSensitive = false;
};

/** The error texts, for callers and tests. */
inline constexpr std::u16string_view kEvalValueExpected = u"Value expected";
inline constexpr std::u16string_view kEvalIncomplete = u"incomplete expression";
inline constexpr std::u16string_view kEvalDivisionByZero = u"Division by zero";
inline constexpr std::u16string_view kEvalInvalidOperation = u"Invalid floating-point operation";
inline constexpr std::u16string_view kEvalOverflow = u"Floating-point overflow";

/** The text the Evaluate commands hand to the evaluator: blanks and control characters trimmed
 *  from both ends, one trailing "=" dropped, line breaks removed. Where the locale's decimal
 *  separator is a comma, a comma between two digits becomes a point, except inside a function's
 *  argument list, where it separates arguments. */
[[nodiscard]] std::u16string PrepareExpression(std::u16string_view text, char16_t decimalSeparator);

/** A result as the commands show it: at most 15 significant digits, fixed notation when the
 *  integer part has at most 15 digits and the magnitude is at least 0.00001, else "1.5E18" /
 *  "1E-6"; trailing zeros dropped; `decimalSeparator` as the point. */
[[nodiscard]] std::u16string FormatEvalResult(double value, char16_t decimalSeparator);

}  // namespace wexo::common
