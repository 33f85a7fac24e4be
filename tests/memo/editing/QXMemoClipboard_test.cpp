// Copy, cut and paste through the editor's methods on the offscreen clipboard: whole lines and
// their marker, exact text between editors, line breaks converted to the document's, smart and
// overwrite pastes, the HTML paste and the standard edit commands.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>
#include <string>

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
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  if (!html.isEmpty()) data->setHtml(html);
  QGuiApplication::clipboard()->setMimeData(data.release());
}

const QMimeData& Clipboard() { return *QGuiApplication::clipboard()->mimeData(); }

class ClipboardTest : public ::testing::Test {
protected:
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
  a.SetTextCursor(3, 1, true);
  EXPECT_EQ(a.CopyToClipboard(), u"beta\r\n");
  // Other programs see the line and an LF break only; the marker is a type of its own.
  EXPECT_EQ(Clipboard().text(), QStringLiteral("beta\n"));
  EXPECT_TRUE(Clipboard().hasFormat(QString::fromLatin1(TQXCustomMemo::kLineCopyMimeType)));
  EXPECT_EQ(RowTexts(a), (Rows{u"alpha", u"beta", u"gamma"}));

  LoadRows(b, {u"one", u"two"});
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
    const std::u16string copied = a.CopyToClipboard();
    EXPECT_EQ(Clipboard().text(), c.plain);
    // The private type holds the copy exactly as the editor gave it, its breaks included.
    const QByteArray exact = Clipboard().data(QString::fromLatin1(TQXCustomMemo::kUtf16MimeType));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(exact.constData()), static_cast<std::size_t>(exact.size()) / 2),
              copied);
  }
}

TEST_F(ClipboardTest, WholeLinePasteWithASelectionReplacesIt) {
  a.SetCopyLineToClipboard(true);
  LoadRows(a, {u"line"});
  a.CopyToClipboard();
  LoadRows(b, {u"abcdef"});
  b.SetSelection(1, 0, 3, 0);
  b.PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(b), (Rows{u"aline", u"def"}));
}

TEST_F(ClipboardTest, CopyWithoutSelectionTakesTheTokenWhenWholeLinesAreOff) {
  a.SetCopyLineToClipboard(false);
  LoadRows(a, {u"foo bar baz"});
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
  const Case cases[] = {
      {{u"alpha", u"beta", u"gamma"}, 1, {u"alpha", u"gamma"}},
      {{u"alpha", u"beta"}, 1, {u"alpha"}},
      {{u"alpha", u"beta"}, 0, {u"beta"}},
      {{u"only"}, 0, {u""}},
  };
  for (const Case& c : cases) {
    LoadRows(a, c.rows);
    a.SetTextCursor(2, c.caretY, true);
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
    a.SetSelection(0, 0, a.Lines().GetLineLength(a.Lines().Count() - 1), a.Lines().Count() - 1);
    a.CopyToClipboard();
    LoadRows(b, {u"[]"});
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
  OtherProgramCopies(QString::fromUtf16(u"one\0two\r\nthree", 14));
  LoadRows(a, {u""});
  a.PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(a), (Rows{std::u16string(u"one\0two", 7), u"three"}));
  a.PasteFromClipboard(true);  // with a line feed added
  EXPECT_EQ(RowTexts(a), (Rows{std::u16string(u"one\0two", 7), std::u16string(u"threeone\0two", 12), u"three", u""}));
}

TEST_F(ClipboardTest, BinaryModeKeepsBreaksAsCharactersAndWritesNoMarker) {
  a.SetBinaryMode(true);
  a.SetCopyLineToClipboard(true);
  LoadRows(a, {u"xy"});
  a.CopyToClipboard();
  EXPECT_FALSE(Clipboard().hasFormat(QString::fromLatin1(TQXCustomMemo::kLineCopyMimeType)));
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
  a.SetSelection(6, 0, 2, 0);
  a.SmartPasteText(u"a\r\nb", false, false, -1, false);
  EXPECT_EQ(RowTexts(a), (Rows{u"  a", u"  b"}));
}

TEST_F(ClipboardTest, SmartPasteTextPlacesTheCaretAndFillsTheSelectionVariable) {
  struct Case {
    int nCurPos;
    int caretX, caretY;
  };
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
  a.WMCommand(769);
  EXPECT_EQ(Clipboard().text(), QStringLiteral("abc\ndef"));
  a.WMCommand(768);
  EXPECT_EQ(RowTexts(a), (Rows{u""}));
  a.WMCommand(770);
  a.WMCommand(770);
  EXPECT_EQ(RowTexts(a), (Rows{u"abc", u"defabc", u"def"}));
  a.WMCommand(772);
  EXPECT_EQ(RowTexts(a), (Rows{u"abc", u"def"}));
  a.WMCommand(12345);  // unknown ids are ignored
  EXPECT_EQ(RowTexts(a), (Rows{u"abc", u"def"}));
}

}  // namespace
}  // namespace wexo
