// Typing aids through the editor's typing path: closing brackets and quotes (with and without a
// syntax), stepping over closers, block ends, end tags, enclosing a selection and auto-indent. The
// syntax's properties and the lexer state come from a small syntax object built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditingTestSupport.h"
#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

using test::LoadRows;
using test::Rows;
using test::RowTexts;

/** A tiny lexer for the tests: "//" starts a comment to the row end, double quotes outside tags
 *  enclose a string, "<" opens a tag until ">", and a row holding "<root" is inside a block. */
TQXCustomMemo::TTypingAidState LexAt(const TQXCustomMemo& memo, int x, int Y) {
  TQXCustomMemo::TTypingAidState st;
  bool inString = false;
  for (int r = 0; r <= Y; ++r) {  // a tag may span rows; comments and strings end with theirs
    const std::u16string_view row = memo.Lines().GetLineView(r);
    const int upto = r == Y ? std::min(x, static_cast<int>(row.size())) : static_cast<int>(row.size());
    st.InComment = false;
    inString = false;
    for (int i = 0; i < upto && !st.InComment; ++i) {
      const char16_t c = row[static_cast<std::size_t>(i)];
      if (c == u'"' && !st.InTag) inString = !inString;
      else if (!inString && c == u'/' && i + 1 < static_cast<int>(row.size()) && row[static_cast<std::size_t>(i) + 1] == u'/')
        st.InComment = true;
      else if (!inString && c == u'<') st.InTag = true;
      else if (!inString && c == u'>') st.InTag = false;
    }
    if (r == Y) st.BlockId = row.find(u"<root") != std::u16string_view::npos ? 0 : -1;
  }
  st.BracketId = inString ? 1 : -1;
  return st;
}

struct Keys {
  std::u16string row;
  int x;
  std::u16string typed;
  std::u16string after;
  int caretX;
};

class TypingAidsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::PlainEditor(memo);
    memo.OnTypingAidState = [this](int x, int Y) { return LexAt(memo, x, Y); };
  }
  void RunTable(const std::vector<Keys>& table) {
    for (const Keys& k : table) {
      LoadRows(memo, {k.row});
      memo.SetTextCursor(k.x, 0, true);
      for (const char16_t c : k.typed) memo.TypeCharWithAids(c);
      const std::string trace = QString::fromStdU16String(k.row + u" + " + k.typed).toStdString();
      EXPECT_EQ(RowTexts(memo), (Rows{k.after})) << trace;
      EXPECT_EQ(memo.CurX(), k.caretX) << trace;
    }
  }
  TQXMemo memo;
  TQXCustomMemo::TTypingAidSyntax syntax;
};

TEST_F(TypingAidsTest, PairsCloseWithoutASyntax) {
  memo.SetAutoCloseBracesText(true);
  RunTable({
      {u"", 0, u"(", u"()", 1},
      {u"", 0, u"()", u"()", 2},          // the typed closer steps over
      {u"", 0, u"[{", u"[{]", 2},        // an opener before text gets no closer
      {u" x", 0, u"(", u"() x", 1},       // before a blank
      {u"x", 0, u"(", u"(x", 1},          // before a letter: only the opener
      {u"ab", 2, u"\"", u"ab\"", 3},      // a quote after a letter
      {u"a ", 2, u"\"", u"a \"\"", 3},
      {u"a ", 2, u"\"\"", u"a \"\"", 4},  // and in an empty pair it steps over
      {u"()", 1, u"\"", u"(\"\")", 2},    // before a closer
      {u"x", 0, u"\"", u"\"x", 1},        // before other text
      {u"// c", 4, u"(", u"// c()", 5},   // without a syntax everywhere
      {u"a)", 1, u")", u"a))", 2},        // no opener before: typed
  });
  // The pair is one step of undo.
  LoadRows(memo, {u""});
  memo.TypeCharWithAids(u'(');
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), (Rows{u""}));
  memo.SetAutoCloseBracesText(false);
  RunTable({{u"", 0, u"(", u"(", 1}});
}

TEST_F(TypingAidsTest, PairsOfTheSyntaxCloseOnlyInCode) {
  syntax.AutoCloseBraceStart = u"([\"'";
  syntax.AutoCloseBraceEnd = u")]\"'";
  memo.SetTypingAidSyntax(&syntax);
  memo.SetAutoCloseBraces(true);
  RunTable({
      {u"f", 1, u"(", u"f()", 2},
      {u"f", 1, u"()", u"f()", 3},
      {u"x // note ", 10, u"(", u"x // note (", 11},  // in a comment
      {u"s = \"ab ", 8, u"(", u"s = \"ab (", 9},      // in a string
      {u"it", 2, u"'", u"it'", 3},                    // an apostrophe in a word
      {u"ж", 1, u"'", u"ж'", 2},
      {u"", 0, u"{", u"{", 1},                         // not a pair of this syntax
  });
  memo.SetIsHtml(true);
  RunTable({
      {u"text ", 5, u"(", u"text (", 6},           // outside a tag
      {u"<a href=", 8, u"\"", u"<a href=\"\"", 9},  // inside one
  });
  memo.SetIsHtml(false);
  memo.SetXML(true);
  RunTable({
      {u"x ", 2, u"(", u"x (", 3},
      {u"<root> ", 7, u"(", u"<root> ()", 8},
  });
  memo.SetXML(false);
  memo.SetAutoCloseBraces(false);
  RunTable({{u"f", 1, u"(", u"f(", 2}});
  memo.SetTypingAidSyntax(nullptr);
}

TEST_F(TypingAidsTest, BlockEndsFollowTheStartWord) {
  syntax.AutoCloseBlockStart = u"begin";
  syntax.AutoCloseBlockEnd = u"end";
  memo.SetTypingAidSyntax(&syntax);
  memo.SetAutoCloseBlocks(true);
  memo.SetTabAsSpaces(true);
  memo.SetTabSize(4);
  LoadRows(memo, {u"  if x then begi"});
  memo.SetTextCursor(16, 0, true);
  memo.TypeCharWithAids(u'n');
  EXPECT_EQ(RowTexts(memo), (Rows{u"  if x then begin", u"    ", u"  end"}));
  EXPECT_EQ(memo.CurX(), 4);
  EXPECT_EQ(memo.CurY(), 1);
  memo.SetTabAsSpaces(false);
  LoadRows(memo, {u"begi"});
  memo.SetTextCursor(4, 0, true);
  memo.TypeCharWithAids(u'n');
  EXPECT_EQ(RowTexts(memo), (Rows{u"begin", u"\t", u"end"}));
  EXPECT_EQ(memo.CurX(), 1);
  // Where no block end follows.
  const std::vector<Keys> none = {
      {u"begix", 4, u"n", u"beginx", 5},        // not before a blank or the row end
      {u"xbegi", 5, u"n", u"xbegin", 6},        // glued to a longer word
      {u"// begi", 7, u"n", u"// begin", 8},    // in a comment
      {u"bgi", 3, u"n", u"bgin", 4},
  };
  RunTable(none);
  memo.SetAutoBlockOnLine(true);
  syntax.AutoCloseBlockStart = u"{";
  syntax.AutoCloseBlockEnd = u"}";
  RunTable({
      {u"f() ", 4, u"{", u"f() {}", 5},
      {u"f() ", 4, u"{ ", u"f() { }", 6},
  });
  memo.SetAutoBlockOnLine(false);
  memo.SetTypingAidSyntax(nullptr);
}

TEST_F(TypingAidsTest, EndTagsAfterAStartTag) {
  memo.SetIsHtml(true);
  memo.SetEndTagsAtCompletion(true);
  RunTable({
      {u"<div class=\"a\"", 14, u">", u"<div class=\"a\"></div>", 15},
      {u"<p", 2, u">", u"<p></p>", 3},
      {u"<br/", 4, u">", u"<br/>", 5},       // self-closing
      {u"<br /", 5, u">", u"<br />", 6},
      {u"</div", 5, u">", u"</div>", 6},     // a closing tag
      {u"<p x", 2, u">", u"<p></p> x", 3},   // before a blank
      {u"<p", 2, u"x>", u"<px></px>", 4},
      {u"a > b", 2, u">", u"a >> b", 3},     // outside a tag
  });
  // A start tag over two rows.
  LoadRows(memo, {u"<section", u"  id=\"x\""});
  memo.SetTextCursor(8, 1, true);
  memo.TypeCharWithAids(u'>');
  EXPECT_EQ(RowTexts(memo), (Rows{u"<section", u"  id=\"x\"></section>"}));
  EXPECT_EQ(memo.CurX(), 9);
  memo.SetEndTagsAtCompletion(false);
  RunTable({{u"<p", 2, u">", u"<p>", 3}});
  memo.SetIsHtml(false);
  // Outside HTML a syntax with tags as blocks closes them inside a block.
  syntax.HasTagBlock = true;
  syntax.AutoCompleteTags = true;
  memo.SetTypingAidSyntax(&syntax);
  RunTable({{u"<root><item", 11, u">", u"<root><item></item>", 12}, {u"<item", 5, u">", u"<item>", 6}});
  memo.SetTypingAidSyntax(nullptr);
}

TEST_F(TypingAidsTest, TypedPairEnclosesTheSelection) {
  struct Case {
    char16_t c;
    bool parentheses, quotes;
    std::u16string after;
  };
  const Case cases[] = {
      {u'(', true, true, u"a (word) b"},
      {u'[', true, false, u"a [word] b"},
      {u'\u201C', true, true, u"a \u201Cword\u201D b"},
      {u'\u2018', false, true, u"a \u2018word\u2019 b"},
      {u'`', false, true, u"a `word` b"},
      {u'(', false, true, u"a ( b"},  // not enabled: typed over the selection
      {u'"', true, false, u"a \" b"},
      {u'x', true, true, u"a x b"},
  };
  for (const Case& c : cases) {
    memo.SetEncloseSelectionWithParenthesis(c.parentheses);
    memo.SetEncloseSelectionWithQuotes(c.quotes);
    LoadRows(memo, {u"a word b"});
    memo.SetSelection(2, 0, 6, 0);
    memo.TypeCharWithAids(c.c);
    EXPECT_EQ(RowTexts(memo), (Rows{c.after})) << int(c.c);
    EXPECT_EQ(memo.InternalUndoList().Count(), 1);
    memo.Undo();
    EXPECT_EQ(RowTexts(memo), (Rows{u"a word b"}));
  }
  memo.SetEncloseSelectionWithParenthesis(true);
  memo.SetEncloseSelectionWithQuotes(true);
  LoadRows(memo, {u"a word b"});
  EXPECT_FALSE(memo.EncloseSelection(u'('));  // nothing selected
  memo.SetSelection(2, 0, 6, 0);
  EXPECT_FALSE(memo.EncloseSelection(std::u16string_view(u"((")));
  memo.SetColumnMode(true);
  EXPECT_FALSE(memo.EncloseSelection(u'('));
  memo.SetColumnMode(false);
  EXPECT_TRUE(memo.EncloseSelection(std::u16string_view(u"{")));
  EXPECT_EQ(RowTexts(memo), (Rows{u"a {word} b"}));
}

TEST_F(TypingAidsTest, EnterIndentsLikeTheLogicalLine) {
  memo.SetAutoIndent(true);
  struct Case {
    std::u16string row;
    int x;
    Rows after;
  };
  const Case cases[] = {
      {u"    abc", 7, {u"    abc", u"    "}},
      {u"    abc", 2, {u"  ", u"    abc"}},
      {u"\t x", 3, {u"\t x", u"\t "}},
  };
  for (const Case& c : cases) {
    LoadRows(memo, {c.row});
    memo.SetTextCursor(c.x, 0, true);
    memo.EnterPress();
    EXPECT_EQ(RowTexts(memo), c.after);
  }
  memo.SetTabAsSpaces(true);
  memo.SetTabSize(4);
  LoadRows(memo, {u"\t x"});
  memo.SetTextCursor(3, 0, true);
  EXPECT_EQ(memo.GetAutoIndentText(), u"     ");
  memo.SetAutoIndent(false);
  EXPECT_EQ(memo.GetAutoIndentText(), u"");
}

}  // namespace
}  // namespace wexo
