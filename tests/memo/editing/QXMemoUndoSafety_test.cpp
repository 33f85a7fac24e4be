// What must never be lost or split by undo: Modified against the save point, records whose
// positions stay exact when the caret snaps, failed replays and their message, column blocks
// over the rows of one wrapped line, the Delete and Backspace keys on a column block, and the
// stored lexer states after typing, undo and redo.
#include <gtest/gtest.h>

#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "EditingTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

using test::LoadRows;
using test::RowTexts;
using test::Rows;

void TypeKeys(TQXCustomMemo& memo, std::u16string_view text) {
  for (const char16_t c : text) memo.InsertChar(c);
}

class UndoSafetyTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::PlainEditor(memo);
    memo.OnMemoErrorMessage = [this](TQXCustomMemo*, const std::u16string& text) { messages.push_back(text); };
  }
  TQXMemo memo;
  std::vector<std::u16string> messages;
};

// ---- The save point ----------------------------------------------------------------------------

TEST_F(UndoSafetyTest, ModifiedNeverReadsFalseAwayFromTheSavedText) {
  // Type a word, save, undo it, type another: the closing question depends on this.
  LoadRows(memo, {u""});
  TypeKeys(memo, u"hello");
  memo.MarkLinesSaved();
  memo.Undo();
  TypeKeys(memo, u"world");
  EXPECT_EQ(memo.GetText(), u"world");
  EXPECT_TRUE(memo.Modified());
  memo.Undo();
  EXPECT_TRUE(memo.Modified());

  // The same with Enter after the undo.
  LoadRows(memo, {u""});
  TypeKeys(memo, u"xyz");
  memo.MarkLinesSaved();
  memo.Undo();
  TypeKeys(memo, u"1");
  memo.EnterPress();
  TypeKeys(memo, u"2");
  EXPECT_TRUE(memo.Modified());

  // A merged run undone across the save point, then Enter and a paste.
  LoadRows(memo, {u""});
  TypeKeys(memo, u" k");
  memo.MarkLinesSaved();
  memo.Undo();
  memo.EnterPress();
  memo.InsertSelection(u"tab\there", false, false, false, false, false, false);
  EXPECT_TRUE(memo.Modified());
}

TEST_F(UndoSafetyTest, OnlyTheSavedStateReadsUnmodifiedAcrossAThousandSteps) {
  LoadRows(memo, {u"", u""});
  for (int i = 0; i < 1000; ++i) {
    memo.SetTextCursor(0, i % 2, true);  // a new record each time
    TypeKeys(memo, u"x");
  }
  memo.SetTextCursor(0, 0, true);
  TypeKeys(memo, u"ab");
  const std::u16string saved = memo.GetText();
  memo.MarkLinesSaved();
  for (int i = 0; i < 1001; ++i) memo.Undo();
  EXPECT_EQ(memo.GetText(), u"\r\n");
  for (int i = 0; i < 1001; ++i) {
    ASSERT_TRUE(memo.Modified()) << "after " << i << " redos";
    memo.Redo();
  }
  EXPECT_EQ(memo.GetText(), saved);
  EXPECT_FALSE(memo.Modified());
}

TEST_F(UndoSafetyTest, TypingBeforeACombiningMarkKeepsItsRecordExact) {
  // "e" joins the accent after it, so the caret snaps past the accent; "z" goes in there.
  LoadRows(memo, {u"\u0301x"});
  memo.InsertChar(u'e');
  memo.InsertChar(u'z');
  ASSERT_EQ(memo.GetText(), u"e\u0301zx");
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"e\u0301x");
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"\u0301x");
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(memo.Modified());
  memo.Redo();
  memo.Redo();
  EXPECT_EQ(memo.GetText(), u"e\u0301zx");
}

// ---- Failed replays ----------------------------------------------------------------------------

TEST_F(UndoSafetyTest, AFailedRedoLeavesTheDocumentModified) {
  LoadRows(memo, {u"xyz"});
  TypeKeys(memo, u"Q");
  memo.SetTextCursor(4, 0, true);
  TypeKeys(memo, u"W");
  memo.Undo();
  memo.MarkLinesSaved();
  memo.Lines().Put(0, u"Qx");  // the row changes behind the list's back
  memo.Redo();
  EXPECT_EQ(memo.GetText(), u"Qx");
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_TRUE(memo.Modified());
  ASSERT_EQ(messages.size(), 1u);
}

TEST_F(UndoSafetyTest, AFailedUndoShowsTheTranslatedMessage) {
  memo.OnMemoReadLanguageValue = [](TQXCustomMemo*, const std::u16string& section, const std::u16string& key,
                                    std::u16string& value) {
    if (section == u"Messages" && key == u"172") value = u"translated undo error";
  };
  LoadRows(memo, {u"abc"});
  TypeKeys(memo, u"12");
  memo.Lines().Put(0, u"zzabc");
  memo.Undo();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"translated undo error");
  EXPECT_EQ(memo.GetText(), u"zzabc");
  EXPECT_TRUE(memo.Modified());

  // Without a translation the message reads as the program's own.
  memo.OnMemoReadLanguageValue = nullptr;
  TypeKeys(memo, u"3");
  memo.Lines().Put(0, u"abc");
  memo.Undo();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], kUndoErrorText);
}

// ---- Column blocks over the rows of one wrapped line -----------------------------------------

TEST_F(UndoSafetyTest, ColumnDeletionOverWrappedRowsTakesEachRowsPiece) {
  // Rows of one force-wrapped line (under word wrap column edits are refused).
  memo.SetForceWrap(true);
  LoadRows(memo, {u"abcdefgh", u"ijklmnop", u"qrstuvwx"});
  memo.SetWrapped(1, true);
  memo.SetWrapped(2, true);
  memo.SetColumnMode(true);
  memo.SetSelection(2, 0, 6, 2);
  memo.DeleteColSelection(true, true, true, false);
  memo.SetColumnMode(false);
  EXPECT_EQ(memo.GetText(), u"abghijopqrwx");
  EXPECT_EQ(RowTexts(memo), (Rows{u"abgh", u"ijop", u"qrwx"}));
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"abcdefghijklmnopqrstuvwx");
  memo.Redo();
  EXPECT_EQ(memo.GetText(), u"abghijopqrwx");
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"abcdefghijklmnopqrstuvwx");
  EXPECT_TRUE(messages.empty());
  memo.SetForceWrap(false);
}

TEST_F(UndoSafetyTest, ColumnCutAndPasteOverALongLoadedLineUndoExactly) {
  // A line longer than a row may be is loaded as rows of one line, word wrap or not.
  std::u16string longLine;
  for (int i = 0; i < 8292; ++i) longLine.push_back(static_cast<char16_t>(u'a' + i % 26));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("wexo_undo_long_" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(path, std::ios::binary);
    out << "head\r\n" << QString::fromStdU16String(longLine).toStdString() << "\r\ntail";
  }
  memo.Lines().LoadFromFile(path.string(), true, nullptr);
  std::filesystem::remove(path);
  ASSERT_EQ(memo.Lines().Count(), 5);
  ASSERT_EQ(memo.Lines().GetLineLength(1), 4096);
  ASSERT_EQ(memo.Lines().GetLineLength(3), 100);
  const std::u16string loaded = memo.GetText();
  ASSERT_EQ(loaded, u"head\r\n" + longLine + u"\r\ntail");

  struct Case {
    const char* name;
    int left, top, right, bottom;
  };
  const Case cases[] = {{"three rows", 50, 1, 150, 3}, {"row ends", 4090, 1, 4094, 3}, {"from the first row", 0, 0, 8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected text: each row loses its own piece.
    std::vector<std::u16string> rows = RowTexts(memo);
    for (int r = c.top; r <= c.bottom; ++r) {
      std::u16string& row = rows[static_cast<std::size_t>(r)];
      const auto a = std::min<std::size_t>(static_cast<std::size_t>(c.left), row.size());
      const auto b = std::min<std::size_t>(static_cast<std::size_t>(c.right), row.size());
      row.erase(a, b - a);
    }
    const std::u16string expected = rows[0] + u"\r\n" + rows[1] + rows[2] + rows[3] + u"\r\n" + rows[4];

    memo.SetColumnMode(true);
    memo.SetSelection(c.left, c.top, c.right, c.bottom);
    memo.CutToClipboard();
    memo.SetColumnMode(false);
    EXPECT_EQ(memo.GetText(), expected);
    memo.Undo();
    EXPECT_EQ(memo.GetText(), loaded);

    // A paste over the block: the block goes and the text goes in; undo gives the file back.
    memo.SetColumnMode(true);
    memo.SetSelection(c.left, c.top, c.right, c.bottom);
    memo.SetColSelText(u"ZZ", false, true, false, false, false);
    memo.SetColumnMode(false);
    while (memo.CanUndo()) memo.Undo();
    EXPECT_EQ(memo.GetText(), loaded);
    EXPECT_TRUE(messages.empty());
  }
}

// ---- Keys on a column block --------------------------------------------------------------------

TEST_F(UndoSafetyTest, DeleteBackspaceAndTypingOnAColumnBlockKeepTheRows) {
  struct Case {
    const char* name;
    Qt::Key key;
    Rows after;
  };
  const Case cases[] = {
      {"Delete", Qt::Key_Delete, {u"ad", u"eh", u"il"}},
      {"Backspace", Qt::Key_Backspace, {u"ad", u"eh", u"il"}},
      {"typing", Qt::Key_Z, {u"aZd", u"eZh", u"iZl"}},  // on every row of the block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadRows(memo, {u"abcd", u"efgh", u"ijkl"});
    memo.SetColumnMode(true);
    memo.SetSelection(1, 0, 3, 2);
    if (c.key == Qt::Key_Z) QTest::keyClicks(&memo, "Z");
    else QTest::keyClick(&memo, c.key);
    EXPECT_EQ(RowTexts(memo), c.after);
    memo.SetColumnMode(false);
    while (memo.CanUndo()) memo.Undo();
    EXPECT_EQ(RowTexts(memo), (Rows{u"abcd", u"efgh", u"ijkl"}));
  }
}

TEST_F(UndoSafetyTest, ALineInsertedAboveTheFirstGivesTheOldFirstRowTheDocumentsBreak) {
  LoadRows(memo, {u"one", u"two"}, {TLineBreak::None, TLineBreak::LF});
  memo.Lines().SetSysTextType(TSysTextType::sttUnix);
  memo.InsertLine(0, u"zero");
  ASSERT_EQ(RowTexts(memo), (Rows{u"zero", u"one", u"two"}));
  EXPECT_EQ(memo.Lines().GetLineBreakBefore(1), TLineBreak::LF);
  EXPECT_EQ(memo.Lines().GetLineBreakBefore(2), TLineBreak::LF);
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"one", u"two"}));
  EXPECT_EQ(memo.Lines().GetLineBreakBefore(1), TLineBreak::LF);
  memo.Redo();
  EXPECT_EQ(memo.Lines().GetLineBreakBefore(1), TLineBreak::LF);
}

// ---- Lexer states ------------------------------------------------------------------------------

/** A toy scanner: slash-star opens a comment, star-slash closes it. */
class CommentScannerMemo : public TQXMemo {
public:
  [[nodiscard]] bool HasSyntax() const override { return true; }
  bool GetUpLineStyle(int LineNo, int Start, int Stop, TStyle& Style, bool) override {
    const std::u16string_view row = Lines().GetLineView(LineNo);
    const std::size_t end = Stop < 0 ? row.size() : std::min(row.size(), static_cast<std::size_t>(Stop));
    static_cast<void>(Start);  // 0 and 1 both scan from the first character
    for (std::size_t i = 0; i + 1 < end; ++i) {
      if (row[i] == u'/' && row[i + 1] == u'*' && !Style.Properties.InComment()) {
        Style.Properties.SetInComment(true);
        ++i;
      } else if (row[i] == u'*' && row[i + 1] == u'/' && Style.Properties.InComment()) {
        Style.Properties.SetInComment(false);
        ++i;
      }
    }
    ++scans;
    return true;
  }
  int scans = 0;
};

TEST(UndoLexerStates, TypingUndoAndRedoKeepTheStatesBelowTrue) {
  test::guiApplication();
  CommentScannerMemo memo;
  test::PlainEditor(memo);
  LoadRows(memo, {u"int a;", u"int b;", u"x = 1;", u"y = 2;", u"z = 3;", u"end"});
  const auto inCommentAtEnd = [&](int row) { return memo.GetUpStyle(row, false).Properties.InComment(); };
  ASSERT_FALSE(inCommentAtEnd(5));  // every row's state is stored now

  // Typing a plain character keeps the rows below as they were: nothing below is scanned again.
  memo.SetTextCursor(0, 0, true);
  memo.InsertChar(u'{');
  memo.scans = 0;
  EXPECT_FALSE(inCommentAtEnd(5));
  EXPECT_EQ(memo.scans, 0);

  // "/*" on row 2 opens a comment that reaches the last row.
  memo.SetTextCursor(0, 2, true);
  memo.InsertChar(u'/');
  EXPECT_FALSE(inCommentAtEnd(5));
  memo.InsertChar(u'*');
  EXPECT_TRUE(inCommentAtEnd(5));
  EXPECT_FALSE(inCommentAtEnd(1));

  memo.Undo();
  EXPECT_FALSE(inCommentAtEnd(5));
  memo.Redo();
  EXPECT_TRUE(inCommentAtEnd(5));

  // Deleting the "*" closes it again.
  memo.SetTextCursor(1, 2, true);
  memo.DeleteChar(-1, -1);
  EXPECT_FALSE(inCommentAtEnd(5));
  memo.Undo();
  EXPECT_TRUE(inCommentAtEnd(5));
}

}  // namespace
}  // namespace wexo
