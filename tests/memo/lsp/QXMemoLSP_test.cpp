// The language-server glue: the change queue checked by applying it to the text the host had
// (typing, Enter, pastes, deletions, undo and redo, several carets, word wrap, commands that
// change rows without line reports), the row forms of the queue, and the diagnostics drawn,
// coloured, listed and hit, the trigger characters and ApplyChange.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <string>
#include <vector>

#include "../GutterTestSupport.h"
#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/lsp/QXMemoLSP.h"
#include "platform/qt/Canvas.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

// Comparing in UTF-8 makes a failed expectation print readable text.
std::string LspUtf8(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }

/** The offset of an LSP position in `text` (lines end at CR LF, CR or LF); -1 when the position
 *  lies outside the text: the queue must never name one. */
long long LspOffset(std::u16string_view text, TLSPPosition at) {
  std::size_t line = 0, start = 0;
  while (line < at.line) {
    const std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) return -1;
    start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    ++line;
  }
  std::size_t end = text.find_first_of(u"\r\n", start);
  if (end == std::u16string_view::npos) end = text.size();
  // A character equal to the line's length is still valid and means the spot just before the
  // break. In "ab\r\n" character 2 is accepted and 3 is not.
  if (at.character > end - start) return -1;
  return static_cast<long long>(start + at.character);
}

// One expected queue entry. The length field is left out because ExpectChanges requires it to be 0
// for every entry.
struct ExpectedChange {
  TLSPRange Range;
  std::u16string Text;
};

TLSPRange LspRange(std::uint32_t l1, std::uint32_t c1, std::uint32_t l2, std::uint32_t c2) { return {{l1, c1}, {l2, c2}}; }

// Writes the inherited mouse position directly, so a test can place the mouse without sending
// events.
class LspMemo : public TQXMemo {
public:
  void SetMouse(int x, int y) {
    FX = x;
    FY = y;
  }
};

// The fixture plays the host. `host` is the copy of the text the other side would have: Load makes
// it equal to the document, and Sync brings it up to date from the queue. A test that takes
// changes directly from the queue leaves `host` behind, so it can't rely on Sync afterwards.
class LspTest : public ::testing::Test {
public:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.resize(600, 20 * memo.CellSize().H);
    memo.SetKeepTrailing(true);
    // Without automatic indenting Enter adds only a break, so the expected changes hold no extra
    // white space.
    memo.SetAutoIndent(false);
    memo.SetAllowMultiEditMode(true);
    memo.OnMemoChange = [this](TQXCustomMemo*) { ++announced; };
  }
  // The order matters. Synchronisation goes on after the text is set, so that loading isn't queued
  // as an edit, and the undo list is cleared so that a test can't undo past the loaded text. The
  // host's copy is read back from the memo, so both sides start out equal.
  void Load(std::u16string_view text) {
    memo.SetText(text);
    memo.InternalUndoList().Clear();
    memo.SetTextCursor(0, 0, true);
    memo.SetLSPSyncronized(true);
    host = memo.Lines().GetTextWithLinefeeds();
  }
  // Plays one whole keystroke: down, character, up. KeyDown takes the key by reference and can set
  // it to 0 to show that it has dealt with it, in which case no character follows. Return sends
  // character 13, and a held Ctrl suppresses the character.
  void Key(int key, TShiftState shift = Qt::NoModifier, char16_t typed = 0) {
    int k = key;
    memo.KeyDown(k, shift);
    if (k != 0) {
      char16_t c = key == Qt::Key_Return ? char16_t{13} : typed;
      if (c != 0 && (shift & Qt::ControlModifier) == 0) memo.KeyPress(c);
    }
    // KeyUp gets a copy of its own, because KeyDown may have changed the first one.
    int up = key;
    memo.KeyUp(up, shift);
  }
  void Type(std::u16string_view text) {
    // Only a to z map to their own key codes. Any other character goes with the space key's code,
    // and the text still comes from the character itself.
    for (const char16_t c : text) Key(c >= u'a' && c <= u'z' ? Qt::Key_A + (c - u'a') : Qt::Key_Space, Qt::NoModifier, c);
  }
  /** The queued changes applied to the host's copy: it must equal the document. Returns them. */
  std::vector<std::unique_ptr<TLSPTextDocumentContentChangeEvent>> Sync(const std::string& where) {
    // Taking the changes empties the queue, so the next Sync sees only what happened after this
    // one.
    auto changes = memo.LSP().TakeMemoChanges();
    // Order is essential: each range refers to the text as the earlier changes left it, not to the
    // text at the start of the batch.
    for (const auto& c : changes) {
      const long long from = LspOffset(host, c->range.startPos);
      const long long to = LspOffset(host, c->range.endPos);
      EXPECT_GE(from, 0) << where << ": start outside the host's text";
      EXPECT_GE(to, from) << where << ": end outside the host's text or before the start";
      // The expectations above only record a failure and carry on. Without this skip a position of
      // -1 would turn into a huge offset for replace().
      if (from < 0 || to < from) continue;
      host.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), c->text);
    }
    EXPECT_EQ(LspUtf8(host), LspUtf8(memo.Lines().GetTextWithLinefeeds())) << where;
    return changes;
  }
  void ExpectChanges(const std::vector<std::unique_ptr<TLSPTextDocumentContentChangeEvent>>& got,
                     const std::vector<ExpectedChange>& want, const std::string& where) {
    // ASSERT leaves this helper when the counts differ, which keeps the loop from indexing past
    // the end of `got`.
    ASSERT_EQ(got.size(), want.size()) << where;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i]->range, want[i].Range) << where << " #" << i;
      EXPECT_EQ(LspUtf8(got[i]->text), LspUtf8(want[i].Text)) << where << " #" << i;
      EXPECT_EQ(got[i]->rangeLength, 0U) << where << " #" << i;
    }
  }
  // A length of 0 marks a change given in lines, while the whole document is sent with 1. An empty
  // queue also passes as line by line.
  static bool LineByLine(const std::vector<std::unique_ptr<TLSPTextDocumentContentChangeEvent>>& changes) {
    for (const auto& c : changes)
      if (c->rangeLength != 0) return false;
    return true;
  }
  void AddDiagnostic(TLSPRange range, int severity, std::u16string message) {
    auto item = std::make_unique<TDiagnosticItem>();
    item->Range = range;
    item->Severity = severity;
    item->MessageStr = std::move(message);
    // release() gives up this function's ownership and passes the bare pointer to the list, so the
    // item outlives the call.
    memo.LSPDiagnostics().AddObject(u"", item.release());
  }

  LspMemo memo;
  std::u16string host;
  int announced = 0;
};

// ---- The queue ---------------------------------------------------------------------------------

TEST_F(LspTest, WithoutSynchronisationNothingIsQueuedOrAnnounced) {
  memo.SetText(u"abc\r\ndef");
  memo.SetTextCursor(1, 0, true);
  Type(u"x");
  Key(Qt::Key_Return);
  // Announcements arrive through the event loop, so it has to run before a count of 0 means
  // anything.
  QCoreApplication::processEvents();
  EXPECT_TRUE(memo.LSP().MemoChanges().empty());
  EXPECT_EQ(announced, 0);
}

TEST_F(LspTest, EachEditIsQueuedAsWholeLogicalLines) {
  struct Case {
    const char* Name;
    std::u16string Text;
    int X, Y;
    std::function<void(LspTest&)> Edit;
    std::vector<ExpectedChange> Want;
  };
  const std::vector<Case> cases = {
      {"a character", u"alpha\r\nbeta\r\ngamma", 2, 0, [](LspTest& t) { t.Type(u"x"); },
       {{LspRange(0, 0, 1, 0), u"alxpha\r\n"}}},
      {"a character on the last line, which has no break", u"alpha\r\nbeta", 4, 1, [](LspTest& t) { t.Type(u"s"); },
       {{LspRange(1, 0, 1, 4), u"betas"}}},
      {"Enter inside a line", u"alpha\r\nbeta\r\ngamma", 2, 1, [](LspTest& t) { t.Key(Qt::Key_Return); },
       {{LspRange(1, 0, 2, 0), u"be\r\n"}, {LspRange(2, 0, 2, 0), u"ta\r\n"}}},
      {"Enter at the document's end", u"alpha\nbeta", 4, 1, [](LspTest& t) { t.Key(Qt::Key_Return); },
       {{LspRange(1, 0, 1, 4), u"beta\n"}, {LspRange(2, 0, 2, 0), u""}}},
      {"a paste of three lines into the last line", u"one\r\ntwo", 1, 1,
       [](LspTest& t) { t.memo.SetSelectionText(u"A\r\nB\r\nC"); },
       {{LspRange(1, 0, 1, 3), u"tA\r\n"}, {LspRange(2, 0, 2, 0), u"B\r\nCwo"}}},
      {"Backspace at a line's start", u"one\r\ntwo\r\nthree", 0, 1, [](LspTest& t) { t.Key(Qt::Key_Backspace); },
       {{LspRange(1, 0, 2, 0), u""}, {LspRange(0, 0, 1, 0), u"onetwo\r\n"}}},
      {"Delete at the end of the second last line", u"one\r\ntwo", 3, 0, [](LspTest& t) { t.Key(Qt::Key_Delete); },
       {{LspRange(0, 3, 1, 3), u""}, {LspRange(0, 0, 0, 3), u"onetwo"}}},
      {"a selection over three lines removed", u"one\r\ntwo\r\nthree\r\nfour", 1, 0,
       [](LspTest& t) {
         t.memo.SetSelection(1, 0, 2, 2);
         t.Key(Qt::Key_Delete);
       },
       {{LspRange(1, 0, 3, 0), u""}, {LspRange(0, 0, 1, 0), u"oree\r\n"}}},
  };
  for (const Case& c : cases) {
    Load(c.Text);
    memo.SetTextCursor(c.X, c.Y, true);
    c.Edit(*this);
    const auto got = Sync(c.Name);
    ExpectChanges(got, c.Want, c.Name);
    // The glue keeps its own count of the lines the host has. It must match the document after
    // every edit.
    EXPECT_EQ(memo.LSP().SyncedLineCount(), memo.UndoEditor().UndoLineCount()) << c.Name;
    // Switched off so that the next Load can replace the text without queuing it.
    memo.SetLSPSyncronized(false);
  }
}

TEST_F(LspTest, ARecordedSessionKeepsTheHostsCopyEqualToTheDocument) {
  // Typing, Enter, a paste, deletions, undo and redo, several carets: applied in order to the
  // text the host had, the queue gives the document after every step, each change in lines.
  Load(u"first line\r\nsecond\r\n\tthird\r\nlast");
  // Reset after loading, so that only the typing is counted.
  announced = 0;
  memo.SetTextCursor(5, 0, true);
  Type(u"ab");
  EXPECT_TRUE(LineByLine(Sync("typing")));
  // The two characters typed above share one announcement, which is delivered when the event loop
  // runs.
  QCoreApplication::processEvents();
  EXPECT_EQ(announced, 1) << "the host hears once per input event burst";
  Key(Qt::Key_Return);
  Type(u"c");
  EXPECT_TRUE(LineByLine(Sync("Enter")));
  // The pasted text mixes LF and CR LF, so the queued lines must carry the breaks the document
  // really holds.
  QGuiApplication::clipboard()->setText(QStringLiteral("P1\nP2\r\nP3"));
  memo.SetTextCursor(2, 3, true);
  memo.PasteFromClipboard(false);
  EXPECT_TRUE(LineByLine(Sync("paste")));
  memo.SetSelection(3, 1, 1, 4);
  Key(Qt::Key_Backspace);
  EXPECT_TRUE(LineByLine(Sync("selection deleted")));
  for (int i = 0; i < 4; ++i) memo.Undo();
  EXPECT_TRUE(LineByLine(Sync("four undos")));
  memo.Redo();
  memo.Redo();
  EXPECT_TRUE(LineByLine(Sync("two redos")));
  // Three carets type and press Enter.
  memo.SetTextCursor(0, 0, true);
  // Carets in column 1 of rows 0, 1 and 3. Adjacent and separate rows are both covered, and each
  // Enter moves the rows of the carets below it.
  for (const int row : {0, 1, 3}) memo.AddMultiCursorPos(1, row, 1, row, 1, row);
  memo.SetMultiEditMode(true);
  Type(u"z");
  Key(Qt::Key_Return);
  EXPECT_TRUE(LineByLine(Sync("carets")));
  memo.SetMultiEditMode(false);
  memo.Undo();
  memo.Undo();
  EXPECT_TRUE(LineByLine(Sync("carets undone")));
  memo.SetTextCursor(0, 0, true);
  memo.SetSelection(0, 0, 0, 3);
  Key(Qt::Key_Delete);
  // No Sync comes between the deletion and its undo, so both wait in one queue and together must
  // leave the host's text as it was.
  memo.Undo();
  Sync("all undone and redone");
}

TEST_F(LspTest, LineCommandsAndTheirUndoKeepTheHostInStep) {
  // Commands that move or replace whole rows report their runs of lines, or, without line
  // reports, the whole document once; either way the host's copy follows, undo and redo too.
  struct Command {
    const char* Name;
    std::function<void(TQXMemo&)> Run;
  };
  const std::vector<Command> commands = {
      {"duplicate line", [](TQXMemo& m) { m.acnDuplicateLine(); }},
      {"move lines up", [](TQXMemo& m) { m.acnMoveLinesUp(); }},
      {"move lines down", [](TQXMemo& m) { m.acnMoveLinesDown(); }},
      {"delete duplicate lines", [](TQXMemo& m) { m.acnDeleteDuplicateLines(); }},
      {"delete blank lines", [](TQXMemo& m) { m.acnDeleteBlankLines(); }},
      {"join lines", [](TQXMemo& m) { m.acnJoinLines(false); }},
      {"upper case", [](TQXMemo& m) { m.acnUpperCase(); }},
      {"indent", [](TQXMemo& m) { m.acnIndent(); }},
      {"trailing white space", [](TQXMemo& m) { m.acnRemoveTrailingWhiteSpaces(false); }},
      {"tabs to spaces", [](TQXMemo& m) { m.acnConvertTabsToSpaces(false); }},
      {"trailing blank lines", [](TQXMemo& m) { m.acnRemoveTrailingBlankLines(); }},
      {"sort", [](TQXMemo& m) { m.acnSortSelectedLines(); }},
  };
  for (const Command& c : commands) {
    // The text has trailing blanks, a tab, and blank rows in the middle and at the end, which
    // gives the white space and blank-line commands something to work on. The selection touches
    // rows 1 to 3.
    Load(u"b  \r\n\ta\r\n\r\nc\r\na\r\n\r\n");
    memo.SetSelection(0, 1, 1, 3);
    c.Run(memo);
    auto changes = Sync(c.Name);
    // The command, its undo and its redo are synchronised separately, so a wrong report in one
    // direction can't be cancelled out by the other.
    memo.Undo();
    Sync(std::string(c.Name) + ", undone");
    memo.Redo();
    Sync(std::string(c.Name) + ", redone");
    memo.SetLSPSyncronized(false);
  }
}

TEST_F(LspTest, ACommandWithoutLineReportsIsSentWholeBeforeTheNextEdit) {
  Load(u"b\r\na\r\nc\r\na");
  memo.SetSelection(0, 0, 1, 3);
  // Sorting reorders rows without reporting lines. The typing below is reported as a line, and
  // that change would hit the wrong text if the host still had the old order. The whole document
  // must therefore come first in the queue.
  memo.acnSortSelectedLines();
  memo.SetTextCursor(0, 0, true);
  Type(u"q");
  const auto changes = Sync("a command, then typing");
  ASSERT_EQ(changes.size(), 2U);
  EXPECT_EQ(changes[0]->rangeLength, 1U) << "the whole document first";
  EXPECT_EQ(changes[0]->range, LspRange(0, 0, 3, 1)) << "up to the end of the host's text";
  EXPECT_EQ(changes[1]->rangeLength, 0U);
}

TEST_F(LspTest, NewTextOfTheSameShapeIsSentWhole) {
  Load(u"abc\r\ndef");
  // Line count and line lengths are the same as before, so comparing sizes would not reveal the
  // change. It must still be sent, and as a whole.
  memo.SetText(u"xyz\r\nuvw");
  const auto changes = Sync("the text replaced");
  ASSERT_EQ(changes.size(), 1U);
  EXPECT_EQ(changes[0]->rangeLength, 1U);
}

TEST_F(LspTest, WrappedLinesAreReportedWhole) {
  memo.SetWrapAtColumn(true);
  memo.SetWrapAtColumnValue(10);
  Load(u"short\nthe fifth line is long enough to wrap\nend");
  memo.SetWordWrap(true);
  ASSERT_GT(memo.Lines().Count(), 3) << "the middle line wraps";
  memo.SetTextCursor(2, memo.Lines().Count() - 1, true);
  Type(u"x");
  memo.SetTextCursor(3, 2, true);  // a continuation row of line 1
  Type(u"yy");
  Key(Qt::Key_Return);
  auto changes = Sync("typing in wrapped rows");
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes[1]->range, LspRange(1, 0, 2, 0)) << "line 1 replaced whole";
  memo.Undo();
  memo.Undo();
  Sync("undo with wrapping");
}

TEST_F(LspTest, TheRowFormsOfTheQueue) {
  memo.SetWrapAtColumn(true);
  memo.SetWrapAtColumnValue(12);
  Load(u"l0\nl1\nl2\nl3\nl4\nfifth line wraps here\nl6\nl7");
  memo.SetWordWrap(true);
  ASSERT_TRUE(memo.Lines().IsLineWrapped(6)) << "line 5 spans rows 5 and 6";
  auto& lsp = memo.LSP();
  lsp.LSPMemoChangeSet(5, 5, true);
  // The count rises without the event loop having run, so this call announces at once.
  EXPECT_EQ(announced, 1);
  auto changes = lsp.TakeMemoChanges();
  ASSERT_EQ(changes.size(), 1U);
  EXPECT_EQ(LspUtf8(changes[0]->text), "fifth line wraps here\n");
  EXPECT_EQ(changes[0]->range, LspRange(5, 0, 6, 0));
  // Neither call queues anything. The first range is empty, as its end lies before its start, and
  // the second names a continuation row, which isn't a line of its own to the host.
  lsp.LSPMemoChangeDelete(7, 6, true);
  lsp.LSPMemoChangeDelete(6, 6, false);  // only the continuation row
  EXPECT_TRUE(lsp.TakeMemoChanges().empty());
  // The whole document goes out as one change with length 1, and its text has the document's own
  // breaks, not those made by wrapping.
  lsp.LSPMemoChangeAll();
  changes = lsp.TakeMemoChanges();
  ASSERT_EQ(changes.size(), 1U);
  EXPECT_EQ(changes[0]->rangeLength, 1U);
  EXPECT_EQ(LspUtf8(changes[0]->text), LspUtf8(memo.Lines().GetTextWithLinefeeds()));
}

// ---- Diagnostics --------------------------------------------------------------------------------

TEST_F(LspTest, DiagnosticTextsColoursAndMessages) {
  Load(u"zero\r\none\r\ntwo\r\nthe third line");
  EXPECT_EQ(memo.GetLSPDiagnosticColorAt(3, 0), colors::clNone);
  EXPECT_TRUE(memo.GetDiagnosticErrorAtLine(3).empty());
  // The warning is added before the error although it stands further right, so the results below
  // show that list order decides, not position.
  AddDiagnostic(LspRange(3, 7, 3, 11), 2, u"unused");
  AddDiagnostic(LspRange(3, 0, 3, 3), 1, u"bad start");
  AddDiagnostic(LspRange(1, 0, 1, 2), 9, u"odd severity");
  EXPECT_EQ(LspUtf8(memo.GetDiagnosticErrorAtLine(3)), "(4,8) Warning: unused\r\n(4,1) Error: bad start");
  // Column 0 asks for the row as a whole and gets the colour of its first diagnostic in the list,
  // the warning, even though the error is the one that covers column 0. Other columns need a
  // diagnostic that covers them, as column 2 shows.
  EXPECT_EQ(memo.GetLSPDiagnosticColorAt(3, 0), BlendColorsByPercent(memo.WarningLineColor(), memo.BkColor(), 50));
  EXPECT_EQ(memo.GetLSPDiagnosticColorAt(3, 2), BlendColorsByPercent(memo.ErrorLineColor(), memo.BkColor(), 50));
  EXPECT_EQ(memo.GetLSPDiagnosticColorAt(3, 5), colors::clNone) << "no diagnostic covers column 5";
  EXPECT_EQ(memo.GetLSPDiagnosticColorAt(1, 0), colors::clNone) << "a severity outside 1 to 4";
  // Column 0 also collects every message of the row, each followed by CR LF. Any other column
  // gives the bare message found there.
  EXPECT_EQ(LspUtf8(memo.LSP().GetLSPDiagnosticMessageAt(3, 0)), "unused\r\nbad start\r\n");
  EXPECT_EQ(LspUtf8(memo.LSP().GetLSPDiagnosticMessageAt(3, 9)), "unused");
  EXPECT_TRUE(memo.LSP().GetLSPDiagnosticMessageAt(2, 0).empty());
}

TEST_F(LspTest, SquigglesRunUnderTheirRangeInTheSeverityColour) {
  Load(u"int x = y;\r\nsecond");
  memo.SetErrorLineColor(colors::RGB(255, 0, 0));
  memo.SetHintLineColor(colors::RGB(0, 0, 255));
  AddDiagnostic(LspRange(0, 4, 0, 5), 1, u"x");
  AddDiagnostic(LspRange(0, 8, 0, 9), 4, u"y");
  // Neither this one nor the next may leave pixels: this range has no width, and the next lies in
  // row 1 while only row 0 is drawn.
  AddDiagnostic(LspRange(0, 0, 0, 0), 1, u"zero width");
  AddDiagnostic(LspRange(1, 0, 1, 6), 1, u"another row");
  const int cell = memo.CellSize().W;
  QImage image(400, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner scope ends the canvas before the image is read.
    platform::qt::TCanvas canvas(&image);
    memo.DrawDiagnosticErrors(canvas, 0, {0, 0, 400, 20});
  }
  const auto at = [&](int x, int y) { return image.pixelColor(x, y); };
  // Base y 18, the wave 18, 17, 17, 18, 19, 19 from the start.
  EXPECT_EQ(at(4 * cell, 18), QColor(255, 0, 0));
  // One pixel to the right is the second step of the wave, 17. Four pixels to the right is the
  // fifth, 19.
  EXPECT_EQ(at(4 * cell + 1, 17), QColor(255, 0, 0));
  EXPECT_EQ(at(4 * cell + 4, 19), QColor(255, 0, 0));
  EXPECT_EQ(at(8 * cell + 2, 17), QColor(0, 0, 255));
  int coloured = 0;
  for (int x = 0; x < 400; ++x)
    for (int y = 0; y < 40; ++y)
      if (at(x, y) != QColor(Qt::white)) ++coloured;
  // Two squiggles of one cell each, with one pixel per column, make about 2 * cell coloured
  // pixels. The margins allow for the ends of the ranges.
  EXPECT_GT(coloured, 2 * cell - 2);
  EXPECT_LE(coloured, 2 * cell + 4) << "only the two ranges of row 0: nothing for the zero width one";
}

TEST_F(LspTest, TheGutterTakesTheColourOfARowsFirstDiagnostic) {
  test::GutterProbe probe;
  probe.LoadRows({u"zero", u"one", u"two"});
  probe.SetLineNumbers(true);
  probe.SetErrorLineColor(colors::RGB(200, 0, 0));
  auto item = std::make_unique<TDiagnosticItem>();
  item->Range = LspRange(1, 0, 1, 3);
  item->Severity = 1;
  probe.LSPDiagnostics().AddObject(u"", item.release());
  platform::qt::TBitmap target;
  const int h = probe.CellSize().H;
  target.SetSize(120, 3 * h);
  // A background unlike any colour expected here, so that pixels left unpainted can't pass for the
  // marked colour.
  test::Fill(target, colors::RGB(1, 2, 3));
  probe.Gutter().FHeight = 3 * h;
  probe.Gutter().PaintGutter(target.Canvas(), -1, -1, false);
  const QColor marked = test::Rgb(BlendColorsByPercent(colors::RGB(200, 0, 0), probe.BkColor(), 50));
  // The sample is taken halfway down row 1. The rows above and below are sampled at the same
  // height and must not have the colour.
  EXPECT_EQ(test::PixelOf(target, 4, h + h / 2), marked) << "row 1 carries the error";
  EXPECT_NE(test::PixelOf(target, 4, h / 2), marked);
  EXPECT_NE(test::PixelOf(target, 4, 2 * h + h / 2), marked);
}

TEST_F(LspTest, StaleDiagnosticsKeepTheirLinesAndOnesPastTheEndAreNotDrawn) {
  Load(u"a\r\nb\r\nc\r\nd\r\ne");
  AddDiagnostic(LspRange(4, 0, 4, 1), 1, u"on e");
  AddDiagnostic(LspRange(2, 0, 2, 1), 2, u"on c");
  memo.SetTextCursor(0, 0, true);
  Key(Qt::Key_Return);  // every line moves down by one
  EXPECT_EQ(LspUtf8(memo.GetDiagnosticErrorAtLine(2)), "(3,1) Warning: on c") << "the host moves them, not the editor";
  // Enter has made six rows: an empty one, then a to e. Deleting from the start of row 2 to the
  // end of row 5 leaves the empty row, a, and one more empty row.
  memo.SetSelection(0, 2, 1, 5);
  Key(Qt::Key_Delete);  // the document now has three lines
  ASSERT_EQ(memo.Lines().Count(), 3);
  EXPECT_EQ(memo.LSPDiagnostics().Count(), 2);
  EXPECT_TRUE(memo.GetDiagnosticErrorAtLine(4).empty());
  EXPECT_NE(memo.GetLSPDiagnosticColorAt(2, 0), colors::clNone);
  QImage image(200, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::qt::TCanvas canvas(&image);
  // Covers a row before the first and rows past the last. There is no expectation on the pixels:
  // the calls only have to return.
  for (int row = -1; row <= 5; ++row) memo.DrawDiagnosticErrors(canvas, row, {0, 0, 200, 20});
}

TEST_F(LspTest, TheMouseFindsTheDiagnosticAndTheHighlightedTokenUnderIt) {
  Load(u"alpha beta gamma\r\nsecond");
  AddDiagnostic(LspRange(0, 0, 1, 3), 3, u"spans two lines");
  AddDiagnostic(LspRange(0, 6, 0, 10), 2, u"beta");
  memo.LSP().LSPHighlightList().push_back(LspRange(0, 11, 0, 16));
  const platform::TRect area = memo.EditorRect(true, -1);
  const int cell = memo.CellSize().W, h = memo.CellSize().H;
  // Aims at the middle of a character cell and one pixel below the row's top edge, which avoids
  // rounding at the borders.
  const auto mouse = [&](int column, int row) { memo.SetMouse(area.Left + column * cell + cell / 2, area.Top + row * h + 1); };
  mouse(7, 0);
  auto hit = memo.LSP().IsMouseOnDiagnostics();
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(LspUtf8(hit->MessageStr), "beta") << "the last match in list order";
  mouse(2, 1);
  hit = memo.LSP().IsMouseOnDiagnostics();
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(LspUtf8(hit->MessageStr), "spans two lines");
  // Column 5 lies past character 3, where the two-line range ends in row 1, so there is no hit,
  // while column 2 above was inside.
  mouse(5, 1);
  EXPECT_EQ(memo.LSP().IsMouseOnDiagnostics(), nullptr);
  EXPECT_FALSE(memo.LSP().IsTokenHighlighted());
  mouse(12, 0);
  EXPECT_TRUE(memo.LSP().IsTokenHighlighted());
}

// ---- Triggers and server requests ---------------------------------------------------------------

TEST_F(LspTest, TriggerCharacters) {
  Load(u"x");
  EXPECT_FALSE(memo.IsTriggerCharacter(u'.', false)) << "no syntax";
  TQXSyntax loader;
  ASSERT_TRUE(loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++").Ok());
  // The style was loaded straight into the memo's own slots, so the memo is told afterwards that a
  // syntax is in place.
  memo.Syntax().Installed();
  EXPECT_TRUE(memo.IsTriggerCharacter(u'.', false));
  // With true the answer comes from the trigger array alone. The "." that the syntax accepts
  // doesn't count there.
  EXPECT_FALSE(memo.IsTriggerCharacter(u'.', true)) << "no trigger array";
  memo.LSP().SetLSPTriggerArray({u">", u"::"});
  EXPECT_TRUE(memo.IsTriggerCharacter(u'>', true));
  // "::" is in the array, but a single ":" doesn't match an entry of two characters.
  EXPECT_FALSE(memo.IsTriggerCharacter(u':', true)) << "a one-character string only";
}

TEST_F(LspTest, ApplyChangeIsOneUndoableEditClampedToTheDocument) {
  Load(u"alpha\r\nbeta\r\ngamma");
  memo.ApplyChange(u"B", LspRange(1, 0, 1, 1));
  EXPECT_EQ(LspUtf8(memo.Lines().GetTextWithLinefeeds()), "alpha\r\nBeta\r\ngamma");
  Sync("an applied change is queued like any edit");
  memo.ApplyChange(u"!", LspRange(99, 0, 2, 3));  // a reversed range past the end
  EXPECT_EQ(LspUtf8(memo.Lines().GetTextWithLinefeeds()), "alpha\r\nBeta\r\ngam!");
  memo.ApplyChange(u"<", LspRange(0, 400, 0, 400));
  EXPECT_EQ(LspUtf8(memo.Lines().GetLineString(0)), "alpha<");
  // Three applied changes take three undos, one step each.
  memo.Undo();
  memo.Undo();
  memo.Undo();
  EXPECT_EQ(LspUtf8(memo.Lines().GetTextWithLinefeeds()), "alpha\r\nbeta\r\ngamma");
  // Takes the last two changes and all three undos in one batch, since the first change was
  // already synchronised above.
  Sync("undone");
}

}  // namespace
}  // namespace wexo
