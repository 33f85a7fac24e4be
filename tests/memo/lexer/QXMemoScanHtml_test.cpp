// Embedded languages in an HTML document with the shipped html.syx and the languages it
// composes: PHP, JavaScript and CSS sections entered and left, the state each row ends in, and
// the tag rules.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "LexerTestSupport.h"

namespace wexo {
namespace {

struct TRowLanguage {
  TScriptType Type;
  bool InScript;
  bool InComment;
  int BracketId;
};

class ScanHtmlTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override { ASSERT_TRUE(test::InstallShipped(memo, "Html.syx", u"HTML", true)); }

  void Expect(std::u16string_view text, const std::vector<TRowLanguage>& rows) {
    memo.SetText(text);
    const std::vector<TStyle> states = test::CachedStates(memo);
    ASSERT_EQ(states.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r) + ": " + test::Describe(states[r]));
      EXPECT_EQ(states[r].Properties.ScriptType, rows[r].Type);
      EXPECT_EQ(states[r].Properties.InScript(), rows[r].InScript);
      EXPECT_EQ(states[r].Properties.InComment(), rows[r].InComment);
      EXPECT_EQ(states[r].Properties.BracketId, rows[r].BracketId);
    }
    EXPECT_EQ(states.size(), test::FreshStates(memo).size());
  }

  TQXMemo memo;
};

TEST_F(ScanHtmlTest, TheCompositionIsInForce) {
  EXPECT_TRUE(memo.IsHtml());
  EXPECT_TRUE(memo.HtmlMultiSyntax());
  EXPECT_NE(memo.Syntax().Slots().HtmlStylePHP, nullptr);
  EXPECT_NE(memo.Syntax().Slots().HtmlStyleJS, nullptr);
  EXPECT_NE(memo.Syntax().Slots().HtmlStyleCSS, nullptr);
}

TEST_F(ScanHtmlTest, SectionsAreEnteredAndLeft) {
  using enum TScriptType;
  Expect(u"<html>\r\n"
         u"<body class=\"x\">\r\n"
         u"<?php\r\n"
         u"$a = \"x\"; /* open\r\n"
         u"still */ echo 1;\r\n"
         u"?>\r\n"
         u"<script type=\"text/javascript\">\r\n"
         u"var s = 'a'; /* js\r\n"
         u"*/ var t = \"b\";\r\n"
         u"</script>\r\n"
         u"<style>\r\n"
         u"p { color: red; } /* css\r\n"
         u"*/\r\n"
         u"</style>\r\n"
         u"<p>text /* not a comment</p>",
         {
             {scHtml, false, false, -1},  // <html>
             {scHtml, false, false, -1},  // <body class="x">
             {scPHP, true, false, -1},    // <?php
             {scPHP, true, true, -1},     // PHP comment opened
             {scPHP, true, false, -1},    // closed
             {scHtml, false, false, -1},  // ?>
             {scJS, true, false, -1},     // <script ...>
             {scJS, true, true, -1},      // JS comment opened
             {scJS, true, false, -1},     // closed
             {scHtml, false, false, -1},  // </script>
             {scCSS, true, false, -1},    // <style>
             {scCSS, true, true, -1},     // CSS comment opened
             {scCSS, true, false, -1},    // closed
             {scHtml, false, false, -1},  // </style>
             {scHtml, false, false, -1},  // text between tags is no code
         });
}

TEST_F(ScanHtmlTest, HtmlCommentsAndOpenStrings) {
  using enum TScriptType;
  Expect(u"<!-- a comment\r\n"
         u"still -->\r\n"
         u"<?php $s = \"open\r\n"
         u"string\"; ?>\r\n"
         u"<p>",
         {
             {scHtml, false, true, -1},
             {scHtml, false, false, -1},
             {scPHP, true, false, 1},
             {scHtml, false, false, -1},
             {scHtml, false, false, -1},
         });
}

TEST_F(ScanHtmlTest, TheEndOfAScriptSectionClosesIt) {
  memo.SetText(u"<script>\r\nx = 1;\r\n</script>");
  const TStyle inside = memo.GetUpStyle(1, false);
  EXPECT_TRUE(inside.Properties.InScript());
  const TStyle closed = memo.GetUpStyle(2, false);
  EXPECT_TRUE(closed.ScriptClosed());
  EXPECT_FALSE(closed.Properties.InScript());
  EXPECT_EQ(closed.Properties.ScriptType, TScriptType::scHtml);
}

TEST_F(ScanHtmlTest, ScriptLanguageFromItsAttributes) {
  // Without a VBScript definition the section keeps the HTML object's language; with one loaded
  // the tag's attributes choose it.
  auto vb = std::make_shared<TQXCustomMemoStyles>();
  vb->SyntaxName = u"VBScript";
  vb->LineCommentA = u"'";
  vb->StringSymbol = u'"';
  vb->ScriptType = TScriptType::scVB;
  memo.Syntax().Slots().HtmlStyleVB = vb;
  memo.Syntax().Installed();
  memo.SetText(u"<script language=\"vbscript\">\r\nx = \"a\" ' c\r\n</script>\r\n<p>");
  const std::vector<TStyle> states = test::CachedStates(memo);
  EXPECT_EQ(states[0].Properties.ScriptType, TScriptType::scVB);
  EXPECT_TRUE(states[0].Properties.InScript());
  EXPECT_EQ(states[1].Properties.ScriptType, TScriptType::scVB);
  EXPECT_TRUE(states[2].ScriptClosed());
  EXPECT_FALSE(states[2].Properties.InScript());
  EXPECT_EQ(states[2].Properties.ScriptType, TScriptType::scHtml);
}

TEST_F(ScanHtmlTest, TagGroupsOpenTags) {
  // A name in no group opens no tag; a known name opens one with its group's index.
  memo.SetText(u"<p class=\"a\r\n<nosuchtag class=\"a\r\n<center x=\"a");
  TStyle s = StartOfDocumentStyle();
  ASSERT_TRUE(memo.GetUpLineStyle(0, 1, 9, s, false));
  EXPECT_TRUE(s.Properties.InTag());
  EXPECT_EQ(s.Properties.TagNr, 0);
  s = StartOfDocumentStyle();
  ASSERT_TRUE(memo.GetUpLineStyle(1, 1, 16, s, false));
  EXPECT_FALSE(s.Properties.InTag());
  s = StartOfDocumentStyle();
  ASSERT_TRUE(memo.GetUpLineStyle(2, 1, 10, s, false));
  EXPECT_TRUE(s.Properties.InTag());
  EXPECT_EQ(s.Properties.TagNr, 1);  // "center" is in the second group
}

TEST_F(ScanHtmlTest, APhpSectionInsideAnAttributeValue) {
  memo.SetAllowSyntaxInStrings(true);
  memo.SetText(u"<a href=\"<?php echo $u; ?>\">");
  TStyle s = StartOfDocumentStyle();
  ASSERT_TRUE(memo.GetUpLineStyle(0, 1, 16, s, false));
  EXPECT_EQ(s.Properties.ScriptType, TScriptType::scPHP);
  EXPECT_TRUE(s.Properties.InScript());
  const TStyle end = memo.GetUpStyle(0, false);
  EXPECT_FALSE(end.Properties.InScript());
  EXPECT_FALSE(end.Properties.InTag());
  memo.SetAllowSyntaxInStrings(false);
}

TEST_F(ScanHtmlTest, LongRowsAreScannedInOnePass) {
  // An unclosed tag with many attributes, text with many entities, a script row with many
  // strings: each position is passed a bounded number of times (the bound below only catches a
  // scan that revisits the rest of the row at every token).
  std::u16string tag = u"<div";
  std::u16string text = u"<p>";
  std::u16string script = u"<script>";
  while (tag.size() < 200000) {
    tag += u" data-x=\"v\" a";
    text += u"a &amp; b ";
    script += u"s = \"x\" + 'y'; ";
  }
  memo.SetText(tag + u"\r\n" + text + u"\r\n" + script);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<TStyle> states = test::CachedStates(memo);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(states[0].Properties.InTag());
  EXPECT_TRUE(states[2].Properties.InScript());
}

TEST_F(ScanHtmlTest, HyperscriptValues) {
  memo.SetText(u"<button _=\"on click toggle .x\">");
  TStyle s = StartOfDocumentStyle();
  ASSERT_TRUE(memo.GetUpLineStyle(0, 1, 15, s, false));
  EXPECT_TRUE(s.Properties.HyperscriptString());
  EXPECT_EQ(s.Properties.ScriptType, TScriptType::scHyperscript);
  const TStyle end = memo.GetUpStyle(0, false);
  EXPECT_FALSE(end.Properties.HyperscriptString());
  EXPECT_EQ(end.Properties.ScriptType, TScriptType::scHtml);
}

}  // namespace
}  // namespace wexo
