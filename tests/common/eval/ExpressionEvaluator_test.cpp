// The expression evaluator: the example table with the changed precedence, python3's float
// arithmetic as the outside reference over many expressions (evaluator_reference.py prints its
// side; where the two differ on purpose the difference is a row of its own), the named values, the
// host's answers, and the commands' text rules (preparation and result format).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/ExpressionEvaluator.h"

namespace wexo::common {
namespace {

std::string Narrow(std::u16string_view text) { return {text.begin(), text.end()}; }

struct TOutcome {
  const char16_t* Expression;
  double Value;
  std::u16string_view Error;  // empty: a value
};

void ExpectOutcome(const TOutcome& row, bool withConstants = false) {
  TExpressionEvaluator evaluator;
  if (withConstants) {
    evaluator.NamedValues.Add(u"Pi", 3.141592653589793);
    evaluator.NamedValues.Add(u"e", 2.718281828459045);
  }
  const TEvalResult result = evaluator.Evaluate(row.Expression);
  SCOPED_TRACE(Narrow(row.Expression));
  if (row.Error.empty()) {
    ASSERT_TRUE(result.Ok) << Narrow(result.Error);
    EXPECT_EQ(result.Value, row.Value);
  } else {
    EXPECT_FALSE(result.Ok) << result.Value;
    EXPECT_EQ(Narrow(result.Error), Narrow(row.Error));
  }
}

// The evaluator's own examples; "^" binds tighter than "*" and groups to the right, so 2*3^2 is
// 18 and 2^3^2 is 512 (not 36 and 64), and the integer functions keep values beyond 32 bits.
const TOutcome kExamples[] = {
    {u"", 0, kEvalValueExpected},
    {u" 1+2", 0, kEvalValueExpected},
    {u"1 2", 0, kEvalIncomplete},
    {u"1.2.3", 0, kEvalIncomplete},
    {u".5", 0, kEvalValueExpected},
    {u"5.", 5, {}},
    {u"3. 5", 3.5, {}},
    {u"-3*2", -6, {}},
    {u"+4", 4, {}},
    {u"-(-3)", 3, {}},
    {u"2*-3", 0, kEvalValueExpected},
    {u"--3", 0, kEvalValueExpected},
    {u"2^-1", 0, kEvalValueExpected},
    {u"2^3^2", 512, {}},
    {u"2*3^2", 18, {}},
    {u"8/2/2", 2, {}},
    {u"-2^2", -4, {}},
    {u"1+2*3", 7, {}},
    {u"(1+2)*3", 9, {}},
    {u"(-2)^3", -8, {}},
    {u"2^(-1)", 0.5, {}},
    {u"0^0", 1, {}},
    {u"0^5", 0, {}},
    {u"0^(-1)", 0, kEvalDivisionByZero},
    {u"sin(0)", 0, {}},
    {u"SIN(0)", 0, {}},
    {u"Sin (0)", 0, {}},
    {u"Sin 1", 0, u"'(' expected"},
    {u"(1+2", 0, u"')' expected"},
    {u"Max(1 2)", 0, u"',' expected"},
    {u"Max(1,2)", 2, {}},
    {u"Min(1,2)", 1, {}},
    {u"Power(2,10)", 1024, {}},
    {u"Power(-8,1/3)", 0, kEvalInvalidOperation},
    {u"(-8)^(1/3)", 0, kEvalInvalidOperation},
    {u"Round(2.5)", 2, {}},
    {u"Round(3.5)", 4, {}},
    {u"Round(-2.5)", -2, {}},
    {u"Trunc(-2.7)", -2, {}},
    {u"Floor(-2.5)", -3, {}},
    {u"Ceil(2.1)", 3, {}},
    {u"Ceil(-2.1)", -2, {}},
    {u"Floor(2.9)", 2, {}},
    {u"Frac(-2.5)", -0.5, {}},
    {u"Frac(2.75)", 0.75, {}},
    {u"Floor(Log2(8))", 2, {}},
    {u"Log10(1000)", 3, {}},
    {u"Ln(1)", 0, {}},
    {u"Exp(0)", 1, {}},
    {u"Sqr(3)", 9, {}},
    {u"Sqrt(16)", 4, {}},
    {u"Abs(-5)", 5, {}},
    {u"SinD(90)", 1, {}},
    {u"ArcTanD(1)", 45, {}},
    {u"ArcSinD(1)", 90, {}},
    {u"ArcCosD(0)", 90, {}},
    {u"CosD(60)", 0.5000000000000001, {}},
    {u"TanD(45)", 0.9999999999999999, {}},
    {u"DegToRad(180)", 3.141592653589793, {}},
    {u"RadToDeg(3.141592653589793)", 180, {}},
    {u"GradToRad(200)", 3.1415926535897936, {}},
    {u"1/0", 0, kEvalDivisionByZero},
    {u"Cotan(0)", 0, kEvalDivisionByZero},
    {u"Cosecant(0)", 0, kEvalDivisionByZero},
    {u"Ln(0)", 0, kEvalDivisionByZero},
    {u"Sqrt(-1)", 0, kEvalInvalidOperation},
    {u"Ln(-1)", 0, kEvalInvalidOperation},
    {u"ArcCos(2)", 0, kEvalInvalidOperation},
    {u"0/0", 0, kEvalInvalidOperation},
    {u"Secant(0)", 1, {}},
    {u"CosH(0)", 1, {}},
    {u"SinH(0)", 0, {}},
    {u"TanH(0)", 0, {}},
    {u"ArcSinH(0)", 0, {}},
    {u"ArcCosH(1)", 0, {}},
    {u"1e3", 0, kEvalIncomplete},
    {u"2pi", 0, kEvalIncomplete},
    {u"x", 0, u"Undefined identifier \"x\""},
    {u"Ceil(3000000000.5)", 3000000001.0, {}},
    {u"Floor(-3000000000.5)", -3000000001.0, {}},
    {u"Trunc(1e20)", 0, u"')' expected"},
    {u"10^400", 0, kEvalOverflow},
    {u"Exp(1000)", 0, kEvalOverflow},
};

TEST(ExpressionEvaluator, ExampleTable) {
  for (const TOutcome& row : kExamples) ExpectOutcome(row);
  // A NUL inside the text is no end of it.
  TExpressionEvaluator evaluator;
  EXPECT_EQ(Narrow(evaluator.Evaluate(std::u16string_view(u"1\0" u"5", 3)).Error), Narrow(kEvalIncomplete));
}

// python3's float arithmetic and math module on the same expressions (evaluator_reference.py).
// Python errors: ZeroDivisionError -> division by zero, ValueError -> invalid operation,
// OverflowError -> overflow.
struct TPythonRow {
  const char16_t* Expression;
  double Value;
  const char* PythonError;
};
const TPythonRow kPythonReference[] = {
    {u"1+2*3", 0x1.c000000000000p+2, ""},
    {u"(1+2)*3", 0x1.2000000000000p+3, ""},
    {u"2*3^2", 0x1.2000000000000p+4, ""},
    {u"2^3^2", 0x1.0000000000000p+9, ""},
    {u"-2^2", -0x1.0000000000000p+2, ""},
    {u"8/2/2", 0x1.0000000000000p+1, ""},
    {u"10-4-3", 0x1.8000000000000p+1, ""},
    {u"2^10", 0x1.0000000000000p+10, ""},
    {u"2^0.5", 0x1.6a09e667f3bcdp+0, ""},
    {u"(-2)^3", -0x1.0000000000000p+3, ""},
    {u"2^(-1)", 0x1.0000000000000p-1, ""},
    {u"1/3", 0x1.5555555555555p-2, ""},
    {u"2/3*3", 0x1.0000000000000p+1, ""},
    {u"0.1+0.2", 0x1.3333333333334p-2, ""},
    {u"0.1*3", 0x1.3333333333334p-2, ""},
    {u"1.23456789012345678", 0x1.3c0ca428c59fbp+0, ""},
    {u"123456789012345678901", 0x1.ac53a7e04bcdap+66, ""},
    {u"0.000001*3", 0x1.92a737110e454p-19, ""},
    {u"7/2-3.5", 0x0.0p+0, ""},
    {u"1-0.9", 0x1.9999999999998p-4, ""},
    {u"100000000*100000000", 0x1.1c37937e08000p+53, ""},
    {u"3.3*3", 0x1.3ccccccccccccp+3, ""},
    {u"1.1^10", 0x1.4bffc0c03023ep+1, ""},
    {u"1.0001^10000", 0x1.5bec34aabbfd3p+1, ""},
    {u"sqrt(2)", 0x1.6a09e667f3bcdp+0, ""},
    {u"sqr(1.1)", 0x1.35c28f5c28f5dp+0, ""},
    {u"exp(1)", 0x1.5bf0a8b145769p+1, ""},
    {u"exp(-1)", 0x1.78b56362cef38p-2, ""},
    {u"ln(10)", 0x1.26bb1bbb55516p+1, ""},
    {u"log10(2)", 0x1.34413509f79ffp-2, ""},
    {u"log2(10)", 0x1.a934f0979a372p+1, ""},
    {u"log2(8)", 0x1.7ffffffffffffp+1, ""},
    {u"sin(1)", 0x1.aed548f090ceep-1, ""},
    {u"cos(1)", 0x1.14a280fb5068cp-1, ""},
    {u"tan(1)", 0x1.8eb245cbee3a6p+0, ""},
    {u"arcsin(0.5)", 0x1.0c152382d7366p-1, ""},
    {u"arccos(0.5)", 0x1.0c152382d7366p+0, ""},
    {u"arctan(2)", 0x1.1b6e192ebbe44p+0, ""},
    {u"sinh(1)", 0x1.2cd9fc44eb982p+0, ""},
    {u"cosh(1)", 0x1.8b07551d9f550p+0, ""},
    {u"tanh(0.5)", 0x1.d9353d7568af3p-2, ""},
    {u"arcsinh(2)", 0x1.719218313d087p+0, ""},
    {u"arccosh(2)", 0x1.5124271980434p+0, ""},
    {u"arctanh(0.5)", 0x1.193ea7aad030ap-1, ""},
    {u"sind(30)", 0x1.fffffffffffffp-2, ""},
    {u"cosd(60)", 0x1.0000000000001p-1, ""},
    {u"tand(45)", 0x1.fffffffffffffp-1, ""},
    {u"arcsind(0.5)", 0x1.e000000000001p+4, ""},
    {u"arccosd(0.5)", 0x1.e000000000001p+5, ""},
    {u"arctand(1)", 0x1.6800000000000p+5, ""},
    {u"degtorad(90)", 0x1.921fb54442d18p+0, ""},
    {u"radtodeg(1)", 0x1.ca5dc1a63c1f8p+5, ""},
    {u"gradtorad(100)", 0x1.921fb54442d19p+0, ""},
    {u"radtograd(1)", 0x1.fd4bbab8b494cp+5, ""},
    {u"cosecant(1)", 0x1.303aa9620b224p+0, ""},
    {u"secant(1)", 0x1.d9cf0f125cc29p+0, ""},
    {u"cotan(1)", 0x1.48c05d04e1cfdp-1, ""},
    {u"abs(-2.5)", 0x1.4000000000000p+1, ""},
    {u"ceil(2.1)", 0x1.8000000000000p+1, ""},
    {u"ceil(-2.1)", -0x1.0000000000000p+1, ""},
    {u"floor(-2.5)", -0x1.8000000000000p+1, ""},
    {u"floor(2.9)", 0x1.0000000000000p+1, ""},
    {u"trunc(-2.7)", -0x1.0000000000000p+1, ""},
    {u"round(2.5)", 0x1.0000000000000p+1, ""},
    {u"round(3.5)", 0x1.0000000000000p+2, ""},
    {u"round(-2.5)", -0x1.0000000000000p+1, ""},
    {u"round(0.5)", 0x0.0p+0, ""},
    {u"frac(2.75)", 0x1.8000000000000p-1, ""},
    {u"frac(-2.5)", -0x1.0000000000000p-1, ""},
    {u"min(3,-4)", -0x1.0000000000000p+2, ""},
    {u"max(3,-4)", 0x1.8000000000000p+1, ""},
    {u"power(2,10)", 0x1.0000000000000p+10, ""},
    {u"power(2.5,1.5)", 0x1.f9f6e4990f227p+1, ""},
    {u"power(-2,3)", -0x1.0000000000000p+3, ""},
    {u"power(9,0.5)", 0x1.8000000000000p+1, ""},
    {u"pi*2^2", 0x1.921fb54442d18p+3, ""},
    {u"2*pi", 0x1.921fb54442d18p+2, ""},
    {u"e^2", 0x1.d8e64b8d4ddadp+2, ""},
    {u"ceil(3000000000.5)", 0x1.65a0bc0200000p+31, ""},
    {u"floor(-3000000000.5)", -0x1.65a0bc0200000p+31, ""},
    {u"trunc(1.5*10^20)", 0x1.043561a882930p+67, ""},
    {u"round(12345678901234567890)", 0x1.56a95319d63e1p+63, ""},
    {u"sin(pi)", 0x1.1a62633145c07p-53, ""},
    {u"cos(pi/2)", 0x1.1a62633145c07p-54, ""},
    {u"((((1+2))))*((3))", 0x1.2000000000000p+3, ""},
    {u"1+2+3+4+5+6+7+8+9+10", 0x1.b800000000000p+5, ""},
    {u"2^2^2^2", 0x1.0000000000000p+16, ""},
    {u"1/0", 0, "ZeroDivisionError"},
    {u"sqrt(-1)", 0, "ValueError"},
    {u"ln(-1)", 0, "ValueError"},
    {u"arccos(2)", 0, "ValueError"},
    {u"power(-8,1/3)", 0, "ValueError"},
    {u"0^(-1)", 0, "ZeroDivisionError"},
    {u"cotan(0)", 0, "ZeroDivisionError"},
    {u"10^400", 0, "OverflowError"},
    {u"exp(1000)", 0, "OverflowError"},
    {u"-3*2", -0x1.8000000000000p+2, ""},
    {u"+4", 0x1.0000000000000p+2, ""},
    {u"-(-3)", 0x1.8000000000000p+1, ""},
    {u"5.", 0x1.4000000000000p+2, ""},
    {u"3. 5", 0x1.c000000000000p+1, ""},
    {u"Sin (0)", 0x0.0p+0, ""},
    {u"SIN(0)", 0x0.0p+0, ""},
    {u"exp(700)", 0x1.d945df4f8ec8ep+1009, ""},
};

TEST(ExpressionEvaluator, AgreesWithPython) {
  for (const TPythonRow& row : kPythonReference) {
    std::u16string_view error;
    if (std::strcmp(row.PythonError, "ZeroDivisionError") == 0) error = kEvalDivisionByZero;
    else if (std::strcmp(row.PythonError, "ValueError") == 0) error = kEvalInvalidOperation;
    else if (std::strcmp(row.PythonError, "OverflowError") == 0) error = kEvalOverflow;
    ExpectOutcome({row.Expression, row.Value, error}, true);
  }
}

// Where the evaluator and python part on purpose.
const TOutcome kPythonDifferences[] = {
    // python: 2.0 (a sign may follow "^" there); here a sign only starts an expression.
    {u"10^-0+1", 0, kEvalValueExpected},
    // python: inf (float overflow is silent there); here an overflow stops the evaluation.
    {u"2^1023*2-2^1023", 0, kEvalOverflow},
    // python: ZeroDivisionError; here 0/0 has no value at all, an invalid operation.
    {u"0/0", 0, kEvalInvalidOperation},
    // python: ValueError (math domain error); here the logarithm's pole is a division by zero.
    {u"ln(0)", 0, kEvalDivisionByZero},
    // python: a complex number; here a negative base to a fractional power has no value.
    {u"(-8)^(1/3)", 0, kEvalInvalidOperation},
};

TEST(ExpressionEvaluator, DiffersFromPythonWhereMeant) {
  for (const TOutcome& row : kPythonDifferences) ExpectOutcome(row);
}

TEST(ExpressionEvaluator, NamedValuesAndTheHostsAnswers) {
  TExpressionEvaluator evaluator;
  std::u16string error;
  EXPECT_FALSE(evaluator.NamedValues.Add(u"a b", 1, &error));
  EXPECT_EQ(Narrow(error), "a b is not a valid value name");
  EXPECT_TRUE(evaluator.NamedValues.Add(u"1x", 2));
  EXPECT_TRUE(evaluator.NamedValues.Add(u"a_b", 3));
  EXPECT_TRUE(evaluator.NamedValues.Add(u"", 4));
  EXPECT_FALSE(evaluator.NamedValues.Delete(u"zz", &error));
  EXPECT_EQ(Narrow(error), "No value with name \"zz\"");
  // a_b is stored but the parser reads only the name a.
  EXPECT_EQ(Narrow(evaluator.Evaluate(u"a_b").Error), "Undefined identifier \"a\"");
  EXPECT_TRUE(evaluator.NamedValues.Add(u"a", 1));
  EXPECT_EQ(Narrow(evaluator.Evaluate(u"a_b").Error), Narrow(kEvalIncomplete));

  // Ignoring case, a redefined name replaces the value and moves to the end.
  EXPECT_TRUE(evaluator.NamedValues.Add(u"x", 1));
  EXPECT_TRUE(evaluator.NamedValues.Add(u"X", 2));
  EXPECT_EQ(evaluator.NamedValues.IndexOf(u"x"), evaluator.NamedValues.Count() - 1);
  EXPECT_EQ(evaluator.Evaluate(u"x*10").Value, 20);
  // A named value hides the function of its name.
  EXPECT_TRUE(evaluator.NamedValues.Add(u"Sin", 1));
  EXPECT_EQ(Narrow(evaluator.Evaluate(u"Sin(1)").Error), Narrow(kEvalIncomplete));
  evaluator.SetCaseSensitive(true);
  EXPECT_EQ(evaluator.NamedValues.IndexOf(u"SIN"), -1);
  EXPECT_TRUE(TExpressionEvaluator::IsBuiltIn(u"sin"));
  EXPECT_TRUE(TExpressionEvaluator::IsBuiltIn(u"POWER"));
  EXPECT_FALSE(TExpressionEvaluator::IsBuiltIn(u"foo"));

  // The host answers r once per evaluation, and is asked again in the next one.
  TExpressionEvaluator host;
  host.NamedValues.Add(u"Pi", 3.141592653589793);
  int asked = 0;
  host.OnGetValue = [&](std::u16string_view name, double& value) {
    if (TExpressionEvaluator::IsBuiltIn(name)) return false;
    ++asked;
    value = 2;
    return name == u"r";
  };
  const TEvalResult area = host.Evaluate(u"pi*r^2+0*r+sqrt(r*r)");
  ASSERT_TRUE(area.Ok) << Narrow(area.Error);
  EXPECT_DOUBLE_EQ(area.Value, 3.141592653589793 * 4 + 2);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Narrow(host.Evaluate(u"q+1").Error), "Undefined identifier \"q\"");
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(host.Evaluate(u"r").Ok);
  EXPECT_EQ(asked, 3);

  // Changes are told once per outermost update.
  TNamedValues list;
  int changes = 0;
  list.OnChange = [&] { ++changes; };
  list.BeginUpdate();
  list.Add(u"a", 1);
  list.Add(u"b", 2);
  list.EndUpdate();
  list.EndUpdate();  // never below zero
  EXPECT_EQ(changes, 1);
  list.Delete(u"a");
  list.Clear();
  EXPECT_EQ(changes, 3);
}

TEST(ExpressionEvaluator, DeepNestingIsAnErrorNotACrash) {
  TExpressionEvaluator evaluator;
  const std::u16string deep = std::u16string(100000, u'(') + u"1" + std::u16string(100000, u')');
  EXPECT_FALSE(evaluator.Evaluate(deep).Ok);
  const std::u16string powers = u"1" + std::u16string(50000, u'^') ;
  EXPECT_FALSE(evaluator.Evaluate(powers).Ok);
  std::u16string tower = u"1";
  for (int i = 0; i < 50000; ++i) tower += u"^1";
  EXPECT_FALSE(evaluator.Evaluate(tower).Ok);
  const std::u16string sum = u"1" + [] {
    std::u16string s;
    for (int i = 0; i < 100000; ++i) s += u"+1";
    return s;
  }();
  EXPECT_EQ(evaluator.Evaluate(sum).Value, 100001);
}

TEST(EvaluateCommands, PrepareTheSelectedText) {
  struct TRow {
    const char16_t* Text;
    char16_t Separator;
    const char16_t* Prepared;
  };
  const TRow rows[] = {
      {u"  2+3= ", u'.', u"2+3"},
      {u"2+3 =\r\n", u'.', u"2+3"},
      {u"1+\r\n2", u'.', u"1+2"},
      {u"1,5*2", u',', u"1.5*2"},
      {u"1,5*2", u'.', u"1,5*2"},
      {u"Max(1,2)", u',', u"Max(1,2)"},
      {u"Max(1,5, 2)+2,5", u',', u"Max(1,5, 2)+2.5"},
      {u"(1,5)*Power(2,(3,5))", u',', u"(1.5)*Power(2,(3,5))"},
      {u"x2(1,5)", u',', u"x2(1,5)"},
      {u"2(1,5)", u',', u"2(1.5)"},
      {u"=", u'.', u""},
  };
  for (const TRow& row : rows) {
    EXPECT_EQ(Narrow(PrepareExpression(row.Text, row.Separator)), Narrow(row.Prepared)) << Narrow(row.Text);
  }
  TExpressionEvaluator evaluator;
  EXPECT_EQ(evaluator.Evaluate(PrepareExpression(u"1,5*2", u',')).Value, 3);
  EXPECT_EQ(evaluator.Evaluate(PrepareExpression(u"Max(1,2)", u',')).Value, 2);
  EXPECT_EQ(evaluator.Evaluate(PrepareExpression(u"Max(1,2)", u'.')).Value, 2);
}

TEST(EvaluateCommands, ResultFormat) {
  struct TRow {
    double Value;
    char16_t Separator;
    const char16_t* Text;
  };
  const TRow rows[] = {
      {0.1 + 0.2, u'.', u"0.3"},
      {1.0 / 3, u'.', u"0.333333333333333"},
      {std::pow(2.0, 60), u'.', u"1.15292150460685E18"},
      {std::pow(2.0, 49), u'.', u"562949953421312"},
      {std::pow(2.0, 50), u'.', u"1.12589990684262E15"},
      {1e14, u'.', u"100000000000000"},
      {1e15, u'.', u"1E15"},
      {1.0 / 100000, u'.', u"0.00001"},
      {1.0 / 1000000, u'.', u"1E-6"},
      {-1.0 / 1000000, u'.', u"-1E-6"},
      {3.141592653589793, u'.', u"3.14159265358979"},
      {2.718281828459045, u'.', u"2.71828182845905"},
      {6.283185307179586, u'.', u"6.28318530717959"},
      {0.5, u',', u"0,5"},
      {5, u'.', u"5"},
      {-0.0, u'.', u"0"},
      {999999999999999.9, u'.', u"1E15"},
      {12.5e-7, u',', u"1,25E-6"},
      {-123.456, u'.', u"-123.456"},
      {1.7976931348623157e308, u'.', u"1.79769313486232E308"},
  };
  for (const TRow& row : rows) EXPECT_EQ(Narrow(FormatEvalResult(row.Value, row.Separator)), Narrow(row.Text));
}

}  // namespace
}  // namespace wexo::common
