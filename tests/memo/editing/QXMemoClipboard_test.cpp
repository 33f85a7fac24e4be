// Copy, cut and paste through the editor's methods on the offscreen clipboard: whole lines and
// their marker, exact text between editors, line breaks converted to the document's, smart and
// overwrite pastes, the HTML paste and the standard edit commands.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>
#include <string>
#include <vector>

#include "EditingTestSupport.h"
#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "text/undo/QXUndoRecords.h"

namespace wexo {
namespace {

using test::LoadRows;
using test::Rows;
using test::RowTexts;

/** What another program puts on the clipboard: plain text only (and maybe HTML). */
void OtherProgramCopies(const QString& text, const QString& html = {}) {
  // The clipboard takes ownership of the object given to setMimeData, so the pointer is released
  // to it. HTML is set only when given, so that without it the clipboard offers no HTML format,
  // not even an empty one.
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  if (!html.isEmpty()) data->setHtml(html);
  QGuiApplication::clipboard()->setMimeData(data.release());
}

// The reference points at the clipboard's own object and is good only until the clipboard gets new
// content, so take a copy of any data needed after that.
const QMimeData& Clipboard() { return *QGuiApplication::clipboard()->mimeData(); }

// Two editors stand for the source and the target of a copy. They share the one clipboard of the
// process, which keeps its content from test to test, so a test that pastes from it has to put its
// own text there first.
class ClipboardTest : public ::testing::Test {
protected:
  // The editors are members of the fixture and are built with it, so the Qt application has to
  // exist earlier, from the suite's set-up.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::PlainEditor(a);
    test::PlainEditor(b);
  }
  TQXMemo a, b;
};

TEST_F(ClipboardTest, WholeLineCopyGoesAboveTheCaretRowOfAnotherEditor) {
  a.SetCopyLineToClipboard(true);
  LoadRows(a, {u"alpha", u"beta", u"gamma"});
  // With nothing selected, the caret's row is what gets copied; its column plays no part.
  a.SetTextCursor(3, 1, true);
  EXPECT_EQ(a.CopyToClipboard(), u"beta\r\n");
  // Other programs see the line and an LF break only; the marker is a type of its own.
  EXPECT_EQ(Clipboard().text(), QStringLiteral("beta\n"));
  EXPECT_TRUE(Clipboard().hasFormat(QString::fromLatin1(TQXCustomMemo::kLineCopyMimeType)));
  EXPECT_EQ(RowTexts(a), (Rows{u"alpha", u"beta", u"gamma"}));

  LoadRows(b, {u"one", u"two"});
  // The caret stands inside "two", yet the row is not split: a line copied whole goes above the
  // caret's row.
  b.SetTextCursor(2, 1, true);
  b.PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(b), (Rows{u"one", u"beta", u"two"}));
  EXPECT_EQ(b.InternalUndoList().Count(), 1);
  b.Undo();
  EXPECT_EQ(RowTexts(b), (Rows{u"one", u"two"}));

  // The marker does not count beside another text, nor beside plain text alone: that text is
  // pasted at the caret.
  const QByteArray marker = Clipboard().data(QString::fromLatin1(TQXCustomMemo::kLineCopyMimeType));
  const QString exactType = QString::fromLatin1(TQXCustomMemo::kUtf16MimeType);
  // The marker counts only together with the exact text it was written for. In these cases it does
  // not match, so the text goes in at column 1 of "two": "t" + "beta", then "wo" after the break.
  const struct {
    bool withExact;
    std::u16string exact;
    QByteArray marker;
    Rows rows;
  } others[] = {
      {false, {}, marker, {u"one", u"tbeta", u"wo"}},                 // "beta\n" as plain text only
      {true, u"xyz\r\n", marker, {u"one", u"txyz", u"wo"}},          // another exact text
      {true, u"beta\r\n", QByteArray("1"), {u"one", u"tbeta", u"wo"}},  // a marker that names no text
      {true, u"beta\n", marker, {u"one", u"tbeta", u"wo"}},           // the line with another break
  };
  for (const auto& c : others) {
    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("beta\n"));
    if (c.withExact) {
      // QByteArray counts bytes, hence two for each UTF-16 unit; it copies them, so the table's
      // string need not outlive the call.
      data->setData(exactType, QByteArray(reinterpret_cast<const char*>(c.exact.data()),
                                          static_cast<qsizetype>(c.exact.size() * sizeof(char16_t))));
    }
    data->setData(QString::fromLatin1(TQXCustomMemo::kLineCopyMimeType), c.marker);
    QGuiApplication::clipboard()->setMimeData(data.release());
    LoadRows(b, {u"one", u"two"});
    b.SetTextCursor(1, 1, true);
    b.PasteFromClipboard(false);
    EXPECT_EQ(RowTexts(b), c.rows) << c.marker.toStdString();
  }
}

TEST_F(ClipboardTest, OtherProgramsGetLFBreaksWhileTheExactTextKeepsItsOwn) {
  const std::u16string nul(1, u'\0');
  // Each break becomes one LF in the plain text, with CR LF taken as a single break: "\r\r\n\n" is
  // CR, CR LF, LF and so gives three. The text with U+0000 is built with an explicit length, as a
  // literal alone would end there.
  const struct {
    std::u16string text;
    QString plain;
  } cases[] = {
      {u"a\r\nb", QStringLiteral("a\nb")},
      {u"a\rb\nc\r\n", QStringLiteral("a\nb\nc\n")},
      {u"\r\r\n\n", QStringLiteral("\n\n\n")},
      {u"x" + nul + u"\r", QString::fromUtf16(u"x\0\n", 3)},
      {u"no break", QStringLiteral("no break")},
  };
  for (const auto& c : cases) {
    a.SetText(c.text);
    a.WMCommand(177);
    const std::u16string copied = a.CopyToClipboard().ToString();
    EXPECT_EQ(Clipboard().text(), c.plain);
    // The private type holds the copy exactly as the editor gave it, its breaks included.
    const QByteArray exact = Clipboard().data(QString::fromLatin1(TQXCustomMemo::kUtf16MimeType));
    // The comparison is with the text the copy returned and not with c.text, so this check holds
    // whichever breaks the editor gives its copies. The byte count is halved to get UTF-16 units.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(exact.constData()), static_cast<std::size_t>(exact.size()) / 2),
              copied);
  }
}

TEST_F(ClipboardTest, WholeLinePasteWithASelectionReplacesIt) {
  a.SetCopyLineToClipboard(true);
  LoadRows(a, {u"line"});
  a.CopyToClipboard();
  LoadRows(b, {u"abcdef"});
  // Columns 1 to 3 select "bc". With a selection the marker does not move the line above the row:
  // "line" and its break take the place of "bc", which leaves "aline" and "def".
  b.SetSelection(1, 0, 3, 0);
  b.PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(b), (Rows{u"aline", u"def"}));
}

TEST_F(ClipboardTest, AWholeLinePasteWithTheCaretPastTheRowEndAddsNoBlanksInAnyMode) {
  a.SetCopyLineToClipboard(true);
  LoadRows(a, {u"line"});
  a.CopyToClipboard();
  struct Mode {
    const char* What;
    bool Smart, Column, Overwrite;
  };
  // A caret past the row's end would normally tempt a paste to fill the gap with blanks first. A
  // whole line goes above the row instead, so the old rows have to come out unchanged, the empty
  // one included.
  for (const Mode& m : {Mode{"plain", false, false, false}, Mode{"smart", true, false, false},
                        Mode{"column", false, true, false}, Mode{"smart column", true, true, false},
                        Mode{"overwrite", false, false, true}}) {
    SCOPED_TRACE(m.What);
    for (const Rows& rows : {Rows{u""}, Rows{u"ab", u"cd"}}) {
      LoadRows(b, rows);
      b.SetSmartPaste(m.Smart);
      b.SetColumnMode(m.Column);
      b.SetOverwrite(m.Overwrite);
      b.SetTextCursor(8, 0, true);
      // The case means nothing unless the caret really is past the end, so this is a precondition
      // and stops the test when it fails.
      ASSERT_EQ(b.CurX(), 8) << "the caret stands past the row's end";
      b.PasteFromClipboard(false);
      Rows expected{u"line"};
      expected.insert(expected.end(), rows.begin(), rows.end());
      EXPECT_EQ(RowTexts(b), expected);
      // Column and overwrite mode are switched off before the next round loads its rows, so that
      // loading runs in the plain state; smart paste is simply set anew each time.
      b.SetColumnMode(false);
      b.SetOverwrite(false);
    }
  }
}

TEST_F(ClipboardTest, CopyWithoutSelectionTakesTheTokenWhenWholeLinesAreOff) {
  a.SetCopyLineToClipboard(false);
  LoadRows(a, {u"foo bar baz"});
  // Column 5 lies inside "bar", which covers columns 4 to 7, so the copy takes that token. A cut
  // does not fall back to the token in the same way.
  a.SetTextCursor(5, 0, true);
  EXPECT_EQ(a.CopyToClipboard(), u"bar");
  EXPECT_EQ(Clipboard().text(), QStringLiteral("bar"));
  EXPECT_FALSE(Clipboard().hasFormat(QString::fromLatin1(TQXCustomMemo::kLineCopyMimeType)));
  // Nothing selected and nothing to cut: the text stays.
  a.CutToClipboard();
  EXPECT_EQ(RowTexts(a), (Rows{u"foo bar baz"}));
}

TEST_F(ClipboardTest, CutOfAWholeLineRemovesTheLineAndOneUndoBringsItBack) {
  a.SetCopyLineToClipboard(true);
  struct Case {
    Rows rows;
    int caretY;
    Rows after;
  };
  // The last row goes together with the break before it, so no empty row stays behind. An only row
  // cannot go: the editor keeps one empty row.
  const Case cases[] = {
      {{u"alpha", u"beta", u"gamma"}, 1, {u"alpha", u"gamma"}},
      {{u"alpha", u"beta"}, 1, {u"alpha"}},
      {{u"alpha", u"beta"}, 0, {u"beta"}},
      {{u"only"}, 0, {u""}},
  };
  for (const Case& c : cases) {
    LoadRows(a, c.rows);
    a.SetTextCursor(2, c.caretY, true);
    // The returned line ends in CR LF even when it was the last row and had no break after it, so
    // that it pastes as a line.
    EXPECT_EQ(a.CutToClipboard(), c.rows[static_cast<std::size_t>(c.caretY)] + u"\r\n");
    EXPECT_EQ(RowTexts(a), c.after);
    EXPECT_EQ(a.InternalUndoList().Count(), 1);
    a.Undo();
    EXPECT_EQ(RowTexts(a), c.rows);
  }
}

TEST_F(ClipboardTest, HandlerThatTakesTheClipboardLeavesTheSystemClipboardAlone) {
  OtherProgramCopies(QStringLiteral("before"));
  LoadRows(a, {u"abc"});
  a.SetSelection(0, 0, 2, 0);
  std::u16string seen;
  // Setting bUser tells the editor that the host has dealt with the clipboard. The copy still
  // returns the selected text, but the system clipboard keeps "before".
  a.OnClipboard = [&](TQXCustomMemo*, std::u16string& ws, bool& bUser) {
    seen = ws;
    bUser = true;
  };
  EXPECT_EQ(a.CopyToClipboard(), u"ab");
  EXPECT_EQ(seen, u"ab");
  EXPECT_EQ(Clipboard().text(), QStringLiteral("before"));
  // On paste the handler supplies the text.
  a.OnClipboard = [](TQXCustomMemo*, std::u16string& ws, bool& bUser) {
    ws = u"HOST";
    bUser = true;
  };
  a.SetTextCursor(3, 0, true);
  a.PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(a), (Rows{u"abcHOST"}));
}

TEST_F(ClipboardTest, ExactTextPassesBetweenEditorsAndPastesAsOneStep) {
  // Every break kind becomes the document's; U+0000 and lone surrogates stay characters.
  const std::u16string nul(1, u'\0');
  const std::u16string high(1, char16_t(0xD800)), low(1, char16_t(0xDC00));
  struct Case {
    std::u16string text;
    Rows rows;  // pasted at column 1 of "[]"
  };
  // The text lands between the brackets, so n breaks give n + 1 rows: "\r\n\n\r" has three and
  // gives "[", two empty rows and "]".
  const Case cases[] = {
      {u"a" + nul + u"b", {u"[a" + nul + u"b]"}},
      {high + u"x" + low, {u"[" + high + u"x" + low + u"]"}},
      {u"a\rb\nc\r\nd", {u"[a", u"b", u"c", u"d]"}},
      {u"\r\n\n\r", {u"[", u"", u"", u"]"}},
      {u"x" + nul + u"\r" + high, {u"[x" + nul, high + u"]"}},
  };
  for (const Case& c : cases) {
    LoadRows(a, {c.text.empty() ? u"" : u"-"});
    a.SetText(c.text);
    // The selection runs from the first character to the end of the last row, so the copy holds
    // the whole text whatever number of rows SetText made of it.
    a.SetSelection(0, 0, a.Lines().GetLineLength(a.Lines().Count() - 1), a.Lines().Count() - 1);
    a.CopyToClipboard();
    LoadRows(b, {u"[]"});
    // The target is set to Unix breaks so that the loop below can tell a converted break from one
    // carried over: each has to be LF, whatever the source had. Row 0 has no break before it and
    // is skipped there.
    b.Lines().SetSysTextType(TSysTextType::sttUnix);
    b.SetTextCursor(1, 0, true);
    b.PasteFromClipboard(false);
    EXPECT_EQ(RowTexts(b), c.rows);
    for (int r = 1; r < b.Lines().Count(); ++r) EXPECT_EQ(b.Lines().GetLineBreakBefore(r), TLineBreak::LF);
    EXPECT_EQ(b.InternalUndoList().Count(), 1);
    b.Undo();
    EXPECT_EQ(RowTexts(b), (Rows{u"[]"}));
    b.Redo();
    EXPECT_EQ(RowTexts(b), c.rows);
  }
}

TEST_F(ClipboardTest, PlainTextOfOtherProgramsPastesWhole) {
  // The length is given because U+0000 would otherwise end the string: 3 + 1 + 3 characters, two
  // for the break and 5 for "three" make 14.
  OtherProgramCopies(QString::fromUtf16(u"one\0two\r\nthree", 14));
  LoadRows(a, {u""});
  a.PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(a), (Rows{std::u16string(u"one\0two", 7), u"three"}));
  // The first paste left the caret behind "three", so the second continues that row: 5 + 7
  // characters make the 12 of the joined row. The added line feed then opens the empty last row.
  a.PasteFromClipboard(true);  // with a line feed added
  EXPECT_EQ(RowTexts(a), (Rows{std::u16string(u"one\0two", 7), std::u16string(u"threeone\0two", 12), u"three", u""}));
}

TEST_F(ClipboardTest, BinaryModeKeepsBreaksAsCharactersAndWritesNoMarker) {
  a.SetBinaryMode(true);
  a.SetCopyLineToClipboard(true);
  LoadRows(a, {u"xy"});
  a.CopyToClipboard();
  EXPECT_FALSE(Clipboard().hasFormat(QString::fromLatin1(TQXCustomMemo::kLineCopyMimeType)));
  // In binary mode CR and LF do not split rows. The six characters go between "x" and "y" and make
  // a single row of eight.
  OtherProgramCopies(QString::fromUtf16(u"a\r\nb\0c", 6));
  a.SetTextCursor(1, 0, true);
  a.PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(a), (Rows{std::u16string(u"xa\r\nb\0cy", 8)}));
  a.SetBinaryMode(false);
}

TEST_F(ClipboardTest, SmartPasteIndentsTheFollowingLinesToTheColumn) {
  a.SetSmartPaste(true);
  struct Case {
    std::u16string text;
    Rows rows;
    int caretX, caretY;
  };
  // The caret at column 4 sets the indent of the lines that follow. A final break carries "ef" to
  // the next row at that column too. In the last case the tab turns into four blanks and the
  // indent adds four, so "2" stands at column 8 and the caret at 9.
  const Case cases[] = {
      {u"1\r\n2\r\n3", {u"abcd1", u"    2", u"    3ef"}, 5, 2},
      {u"1\r\n", {u"abcd1", u"    ef"}, 4, 1},
      {u"1\n\t2", {u"abcd1", u"        2ef"}, 9, 1},  // a leading tab becomes spaces first
  };
  for (const Case& c : cases) {
    LoadRows(a, {u"abcdef"});
    a.SetTextCursor(4, 0, true);
    OtherProgramCopies(QString::fromStdU16String(c.text));
    a.PasteFromClipboard(false);
    EXPECT_EQ(RowTexts(a), c.rows);
    EXPECT_EQ(a.CurX(), c.caretX);
    EXPECT_EQ(a.CurY(), c.caretY);
    EXPECT_EQ(a.InternalUndoList().Count(), 1);
  }
  // The reference point of a selection is its start.
  LoadRows(a, {u"  xxxx"});
  // The selection is given from its end to its start. The indent has to come from column 2, where
  // it starts, and not from column 6.
  a.SetSelection(6, 0, 2, 0);
  a.SmartPasteText(u"a\r\nb", false, false, -1, false);
  EXPECT_EQ(RowTexts(a), (Rows{u"  a", u"  b"}));
}

TEST_F(ClipboardTest, SmartPasteTextPlacesTheCaretAndFillsTheSelectionVariable) {
  struct Case {
    int nCurPos;
    int caretX, caretY;
  };
  // nCurPos counts characters of the pasted text, CR and LF separately, without the indent that
  // the paste adds. In "ab\r\ncd" both 2 and 3 put the caret at the end of the first row, as there
  // is no place between CR and LF; 4 is "c", found at column 2 behind the indent.
  const Case cases[] = {{0, 2, 0}, {2, 4, 0}, {3, 4, 0}, {4, 2, 1}, {5, 3, 1}};
  for (const Case& c : cases) {
    LoadRows(a, {u"xy"});
    a.SetTextCursor(2, 0, true);
    a.SmartPasteText(u"ab\r\ncd", false, true, c.nCurPos, false);
    EXPECT_EQ(RowTexts(a), (Rows{u"xyab", u"  cd"}));
    EXPECT_EQ(a.CurX(), c.caretX) << c.nCurPos;
    EXPECT_EQ(a.CurY(), c.caretY) << c.nCurPos;
  }
  LoadRows(a, {u"a word here"});
  a.SetSelection(2, 0, 6, 0);
  // When the text contains [[sel]], only that is replaced by the selected word and %sel% stays as
  // written. Without it, as in the next call, each %sel% is replaced.
  a.SmartPasteText(u"<b>[[sel]]</b>%sel%", false, true, -1, true);
  EXPECT_EQ(RowTexts(a), (Rows{u"a <b>word</b>%sel% here"}));
  LoadRows(a, {u"a word here"});
  a.SetSelection(2, 0, 6, 0);
  a.SmartPasteText(u"(%sel%|%sel%)", false, true, -1, true);
  EXPECT_EQ(RowTexts(a), (Rows{u"a (word|word) here"}));
}

TEST_F(ClipboardTest, OverwritePasteCoversTheRestOfTheRowAtMost) {
  a.SetOverwriteMode(true);
  a.SetOverwritePasteMode(true);
  struct Case {
    std::u16string row;
    int x;
    std::u16string text;
    Rows rows;
  };
  // Only the first pasted line covers old characters, and no more than the row has: "XYZ" at
  // column 4 covers "ef" and "Z" lengthens the row. In the last case "XY" covers "bc", while the
  // break and "Z" are inserted, so "def" survives behind "Z".
  const Case cases[] = {
      {u"abcdef", 4, u"XYZ", {u"abcdXYZ"}},
      {u"abcdef", 1, u"XY", {u"aXYdef"}},
      {u"abcdef", 1, u"XY\r\nZ", {u"aXY", u"Zdef"}},
  };
  for (const Case& c : cases) {
    LoadRows(a, {c.row});
    a.SetTextCursor(c.x, 0, true);
    OtherProgramCopies(QString::fromStdU16String(c.text));
    a.PasteFromClipboard(false);
    EXPECT_EQ(RowTexts(a), c.rows);
    a.Undo();
    EXPECT_EQ(RowTexts(a), (Rows{c.row}));
  }
  a.SetOverwriteMode(false);
}

TEST_F(ClipboardTest, ReadOnlyEditorCopiesButNeitherCutsNorPastes) {
  LoadRows(a, {u"abc"});
  a.SetReadOnly(true);
  EXPECT_FALSE(a.CanPaste());
  a.SetSelection(0, 0, 2, 0);
  // This copy also gives the clipboard a text, so the paste below does nothing because the editor
  // is read-only and not because there is nothing to paste.
  EXPECT_EQ(a.CopyToClipboard(), u"ab");
  EXPECT_EQ(a.CutToClipboard(), u"");
  a.PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(a), (Rows{u"abc"}));
  a.SetReadOnly(false);
  EXPECT_TRUE(a.CanPaste());
}

TEST_F(ClipboardTest, HtmlPasteTakesTheFragmentBetweenTheMarkers) {
  struct Case {
    QString html;
    std::u16string row;
  };
  // With both markers only the part between them is pasted; without the end marker it runs to the
  // end of the HTML, and without either the whole is taken. The plain text beside it must not be
  // used.
  const Case cases[] = {
      {QStringLiteral("<html><body><!--StartFragment--><b>x</b><!--EndFragment--></body></html>"), u"<b>x</b>"},
      {QStringLiteral("<!--StartFragment-->ab"), u"ab"},
      {QStringLiteral("<i>y</i>"), u"<i>y</i>"},
  };
  for (const Case& c : cases) {
    LoadRows(a, {u""});
    OtherProgramCopies(QStringLiteral("plain"), c.html);
    a.PasteFromClipboardHTML();
    EXPECT_EQ(RowTexts(a), (Rows{c.row}));
  }
}

TEST_F(ClipboardTest, StandardEditCommands) {
  LoadRows(a, {u"abc", u"def"});
  a.WMCommand(771);  // clear without a selection changes nothing
  EXPECT_EQ(RowTexts(a), (Rows{u"abc", u"def"}));
  EXPECT_EQ(a.InternalUndoList().Count(), 0);
  a.WMCommand(177);  // select all
  EXPECT_EQ(a.GetSelectionText(), u"abc\r\ndef");
  // Command 769 copies and leaves everything selected, so 768, the cut, empties the editor down to
  // one row.
  a.WMCommand(769);
  EXPECT_EQ(Clipboard().text(), QStringLiteral("abc\ndef"));
  a.WMCommand(768);
  EXPECT_EQ(RowTexts(a), (Rows{u""}));
  // Command 770 pastes. The first leaves the caret behind "def", where the second goes on, hence
  // the row "defabc". Command 772 then undoes the second paste only.
  a.WMCommand(770);
  a.WMCommand(770);
  EXPECT_EQ(RowTexts(a), (Rows{u"abc", u"defabc", u"def"}));
  a.WMCommand(772);
  EXPECT_EQ(RowTexts(a), (Rows{u"abc", u"def"}));
  a.WMCommand(12345);  // unknown ids are ignored
  EXPECT_EQ(RowTexts(a), (Rows{u"abc", u"def"}));
}

// ---- Pastes of many rows ---------------------------------------------------------------------

/** A row as a paste and its undo leave it: text, the break before it and its change mark. */
struct PastedRow {
  std::u16string text;
  TLineBreak breakBefore = TLineBreak::None;
  bool changed = false;
  int changeHistory = 0;
  // All fields take part in the comparison, so comparing two snapshots also finds a break or
  // change mark that an undo failed to restore, which a comparison of texts would miss.
  friend bool operator==(const PastedRow&, const PastedRow&) = default;
};

std::vector<PastedRow> PastedRows(const TQXCustomMemo& memo) {
  const TQXMemoStrings& store = memo.Lines();
  std::vector<PastedRow> rows;
  // Row 0 has no break before it, so the store is not asked for one. The texts are copied, so that
  // a snapshot stays as it was when the editor changes later.
  for (int i = 0; i < store.Count(); ++i) {
    const TAttribute& attr = store.GetLineAttribute(i);
    rows.push_back(PastedRow{std::u16string(store.GetLineView(i)), i == 0 ? TLineBreak::None : store.GetLineBreakBefore(i),
                             attr.Changed(), attr.ChangeHistory});
  }
  return rows;
}

/** The pieces of a pasted text between its breaks: CR LF one break, a lone CR or LF one each;
 *  U+2028 and U+2029 are characters of a piece. */
Rows PiecesOf(std::u16string_view text) {
  // There is one more piece than there are breaks: an empty text gives one empty piece, and a text
  // that ends in a break ends with an empty piece, which the paste joins to the rest of the
  // caret's row.
  Rows pieces{u""};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      pieces.emplace_back();
    } else {
      pieces.back() += text[i];
    }
  }
  return pieces;
}

/** Puts the exact UTF-16 text on the clipboard as another editor of this program would. */
void AnotherEditorCopies(std::u16string_view text) {
  auto data = std::make_unique<QMimeData>();
  // No plain text is set beside it, so a paste can get its text only from this type.
  data->setData(QString::fromLatin1(TQXCustomMemo::kUtf16MimeType),
                QByteArray(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size() * sizeof(char16_t))));
  QGuiApplication::clipboard()->setMimeData(data.release());
}

/** 400 lines with every break kind in turn, empty lines, and separators inside lines. */
std::u16string ManyLines(bool endsWithBreak) {
  // The last two entries are two breaks each and so leave an empty row between them: LF then CR is
  // no pair, unlike CR LF.
  static constexpr std::u16string_view kBreaks[] = {u"\r\n", u"\n", u"\r", u"\n\r", u"\r\n\r\n"};
  std::u16string text;
  for (int k = 0; k < 400; ++k) {
    if (k % 13 != 5) text += u"line " + std::u16string(static_cast<std::size_t>(k % 17), static_cast<char16_t>(u'a' + k % 26));
    if (k % 29 == 7) text += u"\u2028sep\u2029par";
    if (k < 399 || endsWithBreak) text += kBreaks[k % std::size(kBreaks)];
  }
  return text;
}

TEST_F(ClipboardTest, PasteOfManyRowsTakesEveryBreakAsTheDocumentsAndUndoesByteForByte) {
  struct Case {
    const char* name;
    TSysTextType type;
    TLineBreak newBreak;
    bool ownCopy;  // copied in this process (shared) or the exact type of another editor
    bool endsWithBreak;
    int caretX;  // in row 1, "mid\u2028dle"
  };
  const Case cases[] = {
      {"windows, own copy, middle of a row", TSysTextType::sttWindows, TLineBreak::CRLF, true, false, 3},
      {"unix, other editor, row start", TSysTextType::sttUnix, TLineBreak::LF, false, true, 0},
      {"mac, own copy, row end", TSysTextType::sttMac, TLineBreak::CR, true, true, 7},
      {"mixed unix, other editor, middle", TSysTextType::sttMixedUnix, TLineBreak::LF, false, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string pasted = ManyLines(c.endsWithBreak);
    if (c.ownCopy) {
      LoadRows(b, {pasted});  // one row holding the whole text, its breaks as characters
      b.SetSelection(0, 0, static_cast<int>(pasted.size()), 0);
      ASSERT_EQ(b.CopyToClipboard(), pasted);
    } else {
      AnotherEditorCopies(pasted);
    }
    // Row 1 has LF and row 2 has CR before it, so the rows start with mixed breaks. This shows
    // that the paste gives the document's break to new rows without changing the one before
    // "tail".
    LoadRows(a, {u"head", u"mid\u2028dle", u"tail"}, {TLineBreak::None, TLineBreak::LF, TLineBreak::CR});
    a.Lines().SetSysTextType(c.type);
    a.SetTextCursor(c.caretX, 1, true);
    const std::vector<PastedRow> before = PastedRows(a);
    a.PasteFromClipboard(false);

    const Rows pieces = PiecesOf(pasted);
    const std::u16string row1 = u"mid\u2028dle";
    Rows expected{u"head"};
    // The first piece goes behind the part of row 1 before the caret, and the last takes the part
    // after it. The two checks are separate so that a single piece would get both.
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      std::u16string row = pieces[k];
      if (k == 0) row.insert(0, row1.substr(0, static_cast<std::size_t>(c.caretX)));
      if (k + 1 == pieces.size()) row += row1.substr(static_cast<std::size_t>(c.caretX));
      expected.push_back(row);
    }
    expected.push_back(u"tail");
    ASSERT_EQ(RowTexts(a), expected);
    const std::vector<PastedRow> after = PastedRows(a);
    // The rows between the first and the last pasted row are new, with the document's break
    // (at a row start the row's marks go down with its text: the first and last are left out).
    for (std::size_t r = 2; r + 2 < after.size(); ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(after[r].breakBefore, c.newBreak);
      EXPECT_TRUE(after[r].changed);
      EXPECT_EQ(after[r].changeHistory, 1);
    }
    EXPECT_EQ(after.back().breakBefore, TLineBreak::CR);  // the row after keeps its own
    // The first piece is on row 1, so the last is on the row numbered by the count of pieces. The
    // caret stands behind that piece and before the old rest of the row, at column 0 when the text
    // ends in a break.
    EXPECT_EQ(a.CurY(), static_cast<int>(pieces.size()));
    EXPECT_EQ(a.CurX(), static_cast<int>(pieces.back().size()));
    EXPECT_EQ(a.InternalUndoList().Count(), 1);

    a.Undo();
    EXPECT_EQ(PastedRows(a), before);
    EXPECT_EQ(a.CurY(), 1);
    EXPECT_EQ(a.CurX(), c.caretX);
    // Redo has to bring back breaks and change marks as well as text, and the undo after it shows
    // that the redone step can still be taken back completely.
    a.Redo();
    EXPECT_EQ(PastedRows(a), after);
    EXPECT_EQ(a.CurY(), static_cast<int>(pieces.size()));
    EXPECT_EQ(a.CurX(), static_cast<int>(pieces.back().size()));
    a.Undo();
    EXPECT_EQ(PastedRows(a), before);
  }
}

TEST_F(ClipboardTest, PasteOfRowsIntoASelectionAndInOverwriteMode) {
  const std::u16string pasted = u"one\r\ntwo\nthree";
  AnotherEditorCopies(pasted);
  LoadRows(a, {u"abcdef", u"ghijkl", u"mnop"});
  // "ab" and "jkl" are what remains around the selection. They join the first and last pasted
  // lines, and the caret ends behind "three", at column 5.
  a.SetSelection(2, 0, 3, 1);  // "cdef" .. "ghi" goes
  const std::vector<PastedRow> before = PastedRows(a);
  a.PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(a), (Rows{u"abone", u"two", u"threejkl", u"mnop"}));
  EXPECT_EQ(a.CurX(), 5);
  EXPECT_EQ(a.CurY(), 2);
  a.Undo();
  EXPECT_EQ(PastedRows(a), before);

  // Overwrite paste covers the rest of the first row at most, then inserts the rows.
  a.SetOverwriteMode(true);
  a.SetOverwritePasteMode(true);
  // The clipboard still holds the three lines. From column 1 of "mnop", "one" covers exactly
  // "nop", so nothing is left to follow "three".
  a.SetTextCursor(1, 2, true);
  a.PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(a), (Rows{u"abcdef", u"ghijkl", u"mone", u"two", u"three"}));
  a.Undo();
  EXPECT_EQ(PastedRows(a), before);
}

TEST_F(ClipboardTest, SmartPasteAtTheRowStartPassesTheTextAsItIs) {
  a.SetSmartPaste(true);
  struct Case {
    std::u16string_view pasted;
    int caretX;
    Rows expected;
  };
  // The caret's column decides the indent: at 0 the blanks of "  d" stay as they are, and at 1
  // each following line gets one blank. The old rest of "xy" always follows the last pasted line.
  const Case cases[] = {
      // Nothing to indent: the text as it is, every break a row.
      {u"a\rb\nc\r\n  d", 0, {u"a", u"b", u"c", u"  dxy", u"z"}},
      // A tab among a line's leading blanks still becomes spaces.
      {u"a\n\tb", 0, {u"a", u"    bxy", u"z"}},
      // Behind column 0 the following lines are indented to it.
      {u"a\nb", 1, {u"xa", u" by", u"z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pasted.begin(), c.pasted.end()));
    a.SetTabSize(4);
    AnotherEditorCopies(c.pasted);
    LoadRows(a, {u"xy", u"z"});
    a.SetTextCursor(c.caretX, 0, true);
    a.PasteFromClipboard(false);
    EXPECT_EQ(RowTexts(a), c.expected);
    a.Undo();
    EXPECT_EQ(RowTexts(a), (Rows{u"xy", u"z"}));
  }
}

TEST_F(ClipboardTest, CopyAndCutReturnTheTextTheClipboardHolds) {
  LoadRows(a, {u"alpha", u"beta", u"gamma"}, {TLineBreak::None, TLineBreak::LF, TLineBreak::CR});
  // The selection crosses an LF and a CR break, but the copy has CR LF for both: breaks are
  // written in the document's kind and not as the rows have them.
  a.SetSelection(2, 0, 3, 2);
  const TClipboardText copied = a.CopyToClipboard();
  EXPECT_EQ(copied, u"pha\r\nbeta\r\ngam");
  const QByteArray exact = Clipboard().data(QString::fromLatin1(TQXCustomMemo::kUtf16MimeType));
  ASSERT_EQ(static_cast<std::size_t>(exact.size()), copied.size() * sizeof(char16_t));
  EXPECT_EQ(std::u16string_view(reinterpret_cast<const char16_t*>(exact.constData()), copied.size()), copied.View());
  EXPECT_EQ(Clipboard().text(), QStringLiteral("pha\nbeta\ngam"));
  const TClipboardText cut = a.CutToClipboard();
  // The first result is read again after the cut has put new content on the clipboard, so a
  // returned text has to stay valid beyond the clipboard content it came with.
  EXPECT_EQ(cut, copied.View());
  EXPECT_EQ(RowTexts(a), (Rows{u"alma"}));
  b.PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(b), (Rows{u"pha", u"beta", u"gam"}));
}

}  // namespace
}  // namespace wexo
