// The scanner over the shipped highlighters: for each, a few rows and what each row's end state
// carries to the next (an open comment, string, block or here-document).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LexerTestSupport.h"

namespace wexo {
namespace {

struct TShippedCase {
  const char* File;
  const char16_t* Name;
  std::u16string Text;
  /** One letter per row: '.' nothing open, 'c' a comment, 's' a string, 'b' a block, 'h' a
   *  here-document. */
  std::string Carries;
};

char CarryOf(const TStyle& s) {
  if (s.Block.Id == -2) return 'h';
  if (s.Properties.InComment()) return 'c';
  if (s.Properties.BracketId >= 0) return 's';
  if (s.Block.Id >= 1) return 'b';
  return '.';
}

class ScanShippedTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  TQXMemo memo;
};

TEST_F(ScanShippedTest, WhatRowsCarryInEachLanguage) {
  const std::vector<TShippedCase> cases = {
      // Most definitions end strings with the row (StringOnLine).
      {"Cpp.syx", u"C++", u"int a; /* x\r\ny */ b;\r\ns = \"abc\r\nd\"; // \"\r\nc = '\\'';", "c...."},
      {"CSharp.syx", u"C#", u"s = @\"a\\\"; /* c\r\n*/ t = \"a\\\"; /* c", "c."},
      {"Rust.syx", u"Rust", u"/* a /* b */\r\nc */\r\nd */", "c.."},
      // A raw string with hashes ends only at its quote and as many hashes.
      {"Rust.syx", u"Rust", u"s = br##\"a \"# b\r\n\" c\"##; t = '\"'", "b."},
      {"Pascal.syx", u"Pascal", u"{ x\r\n} (* y\r\n*) s := 'a\r\n", "cc.."},
      {"Lua.syx", u"Lua", u"--[[ x\r\n]] y\r\n-- [[ not\r\nz", "c..."},
      // Long brackets with levels: "]]" ends neither a level-1 nor a level-2 bracket.
      {"Lua.syx", u"Lua", u"--[=[ a ]]\r\n]=] s = [==[ b ]]\r\n]==] --[==[ c\r\n]] ]==] x", "cbb."},
      // A directive is a block of its own, not a brace comment.
      {"Pascal.syx", u"Pascal", u"{$IFDEF X\r\n} y\r\n{ c\r\n}", "b.c."},
      {"SQL.syx", u"SQL", u"select '2024-01-05' -- 'x\r\n/* y\r\n*/ 'open", ".cs"},
      {"PHP.syx", u"PHP", u"$s = <<<EOT\r\ntext \"x\r\nEOT;\r\n$t = 'a", "hh.s"},
      {"Ruby.syx", u"Ruby", u"=begin\r\ntext\r\n=end\r\nx = 1", "cc.."},
      {"Ruby.syx", u"Ruby", u"s = <<~EOS\r\n  a \"b\r\n  EOS\r\nlist << x", "hh.."},
      {"Shell.syx", u"Shell", u"cat <<'EOF'\r\n\"a # b\r\nEOF\r\necho $((1<<2))", "hh.."},
      {"Perl.syx", u"Perl", u"print <<EOF;\r\n'a\r\nEOF\r\n$x = 1 << 2;", "hh.."},
      {"Python.syx", u"Python", u"x = \"\"\"triple\r\nstill # no comment\r\nend\"\"\" + 'a'\r\n# c \"x", "bb.."},
      {"Markdown.syx", u"Markdown", u"```\r\ncode\r\n```\r\n# Heading", "bb.."},
      {"XML.syx", u"XML", u"<a x=\"1\">\r\n<![CDATA[ x\r\n]]> text\r\n<!-- c\r\n-->", ".b.c."},
      {"JavaScript.syx", u"JavaScript", u"s = `tpl\r\nx` + '\\\\'\r\n/* c */ r = \"a", "s.s"},
      // A quote inside a regular-expression literal opens no string; a slash that divides opens
      // no literal.
      {"JavaScript.syx", u"JavaScript", u"r = /\"/;\r\nif (/[/']/.test(s)) return /'/;\r\nx = a / b / \"c", "..s"},
      {"TypeScript.syx", u"TypeScript", u"const r: RegExp = /`/g;\r\nn = 1", ".."},
      {"css.syx", u"CSS", u"p { /* c\r\n*/ color: red; }\r\na::after { content: \"x", "c.."},
  };
  for (const TShippedCase& c : cases) {
    SCOPED_TRACE(c.File);
    ASSERT_TRUE(test::InstallShipped(memo, c.File, c.Name));
    memo.SetText(c.Text);
    const std::vector<TStyle> states = test::CachedStates(memo);
    std::string carries;
    for (const TStyle& s : states) carries += CarryOf(s);
    EXPECT_EQ(carries, c.Carries);
    // The same from a fresh scan.
    std::string fresh;
    for (const TStyle& s : test::FreshStates(memo)) fresh += CarryOf(s);
    EXPECT_EQ(fresh, carries);
  }
}

}  // namespace
}  // namespace wexo
