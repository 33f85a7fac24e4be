// The parameter hint's text: the call left of the caret (a closed inner call, five blanks in a
// row or no opening bracket end the search), the separators typed so far (square-bracket parts
// dropped first), the matching signature lines (a return type may stand before the name, but the
// name is matched whole), the signature with the most parameters first, and the piece in bold.
#include <gtest/gtest.h>

#include "memo/hints/ParameterHint.h"

namespace wexo {
namespace {

struct Expect {
  bool show;
  std::u16string part1, part2, part3;
  int active;
  std::vector<std::u16string> list = {};
};

TParameterHint Build(std::u16string_view row, const std::vector<std::u16string>& values, std::u16string_view hintString = {}) {
  return BuildParameterHint(row, static_cast<int>(row.size()), THintChars{}, values, hintString, false);
}

TEST(ParameterHint, TheCallAndTheCurrentParameter) {
  const std::vector<std::u16string> foo{u"foo(int a; int b)\u00A6Adds", u"bar(x)\u00A6Bars"};
  const struct {
    const char* what;
    std::u16string row;
    Expect expect;
  } cases[] = {
      {"second parameter in bold", u"foo(a, ", {true, u"int a;", u" int b", u"", 2}},
      {"first parameter", u"foo(", {true, u"", u"int a;", u" int b", 2}},
      {"a closed inner call ends the search", u"foo(bar(1), ", {false, u"", u"", u"", 4}},
      {"the inner call", u"foo(bar(", {true, u"", u"x", u"", 2}},
      {"commas in a string count", u"foo(\"a,b", {true, u"int a;", u" int b", u"", 2}},
      {"square-bracket parts are dropped", u"foo(x[1, 2], ", {true, u"int a;", u" int b", u"", 2}},
      {"five blanks suppress the hint", u"foo(     ", {false, u"", u"", u"", 4}},
      {"four do not", u"foo(    ", {true, u"", u"int a;", u" int b", 2}},
      {"more separators than the signature: no bold", u"foo(a, b, c, ", {true, u"int a; int b", u"", u"", 4}},
      {"no call", u"foo", {false, u"", u"", u"", 4}},
      {"an unknown name", u"baz(", {false, u"", u"", u"", 4}},
  };
  for (const auto& c : cases) {
    const TParameterHint hint = Build(c.row, foo);
    EXPECT_EQ(hint.Show, c.expect.show) << c.what;
    if (!hint.Show) continue;
    EXPECT_EQ(hint.Part1, c.expect.part1) << c.what;
    EXPECT_EQ(hint.Part2, c.expect.part2) << c.what;
    EXPECT_EQ(hint.Part3, c.expect.part3) << c.what;
    EXPECT_EQ(hint.Active, c.expect.active) << c.what;
  }
  EXPECT_EQ(Build(u"x = foo(a, ", foo).HintLeft, 7) << "the column of the bracket";
}

TEST(ParameterHint, WhichSignatureLinesMatch) {
  const auto list = [](const std::vector<std::u16string>& values) { return Build(u"foo(", values).List; };
  EXPECT_EQ(list({u"int foo(a)"}), std::vector<std::u16string>{u"a"}) << "a return type before the name";
  EXPECT_EQ(list({u"foo(a)"}), std::vector<std::u16string>{u"a"});
  EXPECT_TRUE(list({u"xfoo(a)"}).empty()) << "another function's name that ends like it";
  EXPECT_TRUE(list({u"1foo(a)"}).empty());
  EXPECT_EQ(list({u"FOO(a)\u00A6x"}), std::vector<std::u16string>{u"a"}) << "ignoring case";
  // The signature with the most commas goes first, the others are drawn below it.
  TParameterHint two = Build(u"foo(", {u"foo(a)", u"foo(a, b)"});
  EXPECT_EQ(two.List, (std::vector<std::u16string>{u"a, b", u"a"}));
  EXPECT_EQ(two.MaxIndex, 0);
  two = Build(u"foo(", {u"foo(a, b, c)", u"foo(a, b)"});
  EXPECT_EQ(two.List, (std::vector<std::u16string>{u"a, b, c", u"a, b"}));
}

TEST(ParameterHint, ExplicitSignaturesIgnoreTheName) {
  const TParameterHint hint = Build(u"g(", {u"g(zzz)"}, u"f(a, b)\u00A6f(a)");
  ASSERT_TRUE(hint.Show);
  EXPECT_EQ(hint.List, (std::vector<std::u16string>{u"a, b", u"a"}));
  EXPECT_EQ(hint.Part2, u"a,");
  EXPECT_EQ(hint.Active, 2);
}

}  // namespace
}  // namespace wexo
