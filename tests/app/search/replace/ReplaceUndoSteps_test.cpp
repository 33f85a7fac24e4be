// The undo and redo of a replace-all replayed in bounded steps: the record's own steps against its
// replay in one piece (text, breaks, bookmarks, change marks), and the editor's Undo and Redo of a
// large pass served from the event loop with the document held.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../common/GuiApplication.h"
#include "ReplaceSpecs.h"
#include "app/search/replace/ReplaceApply.h"
#include "memo/control/QXMemo.h"
#include "memo/editing/SteppedUndo.h"

namespace wexo::search {
namespace {

struct SteppedRow {
  std::u16string text;
  TLineBreak breakBefore = TLineBreak::None;
  int bookmark = -1;
  TUndoLineMarks marks;
  friend bool operator==(const SteppedRow&, const SteppedRow&) = default;
};

class ReplaceUndoStepsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  static void Prepare(TQXMemo& memo, std::u16string_view text) {
    memo.SetAutoIndent(false);
    memo.SetUndoLimit(1000);
    memo.Lines().SetText(text);
    if (memo.Lines().Count() == 0) memo.Lines().DoAdd(u"");
    memo.ClearUndoList();
    memo.SetTextCursor(0, 0, true);
    memo.LinesChanged(true, false, true);
  }

  [[nodiscard]] static std::vector<SteppedRow> Rows(const TQXMemo& memo) {
    std::vector<SteppedRow> rows;
    const TQXMemoStrings& store = memo.Lines();
    for (int i = 0; i < store.Count(); ++i) {
      rows.push_back({std::u16string(store.GetLineView(i)), i == 0 ? TLineBreak::None : store.GetLineBreakBefore(i),
                      store.GetLineAttribute(i).Bookmark, ReadLineMarks(store, i)});
    }
    return rows;
  }

  /** Text, break and bookmark of each row (the marks an undo leaves are compared with the undo
   *  in one piece). */
  [[nodiscard]] static std::vector<SteppedRow> WithoutMarks(std::vector<SteppedRow> rows) {
    for (SteppedRow& row : rows) row.marks = {};
    return rows;
  }

  /** Each row with its marks as a change bar shows them: changed or not, saved or not. A run of
   *  joined lines replayed in parts steps the history count of a row where two parts meet once
   *  more than a replay in one piece does. */
  [[nodiscard]] static std::vector<SteppedRow> AsShown(std::vector<SteppedRow> rows) {
    for (SteppedRow& row : rows) row.marks.ChangeHistory = row.marks.ChangeHistory != 0 ? 1 : 0;
    return rows;
  }

  /** The first row where two documents differ, for the message ("" when none does). */
  [[nodiscard]] static std::string FirstDifference(const std::vector<SteppedRow>& a, const std::vector<SteppedRow>& b) {
    if (a.size() != b.size()) return "rows " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      return "row " + std::to_string(i) + ": marks " + std::to_string(a[i].marks.ChangeHistory) + "/" +
             std::to_string(a[i].marks.ChangeSaved) + " and " + std::to_string(b[i].marks.ChangeHistory) + "/" +
             std::to_string(b[i].marks.ChangeSaved) + (a[i].text == b[i].text ? "" : ", texts differ") +
             (a[i].bookmark == b[i].bookmark ? "" : ", bookmarks differ") + (a[i].breakBefore == b[i].breakBefore ? "" : ", breaks differ");
    }
    return "";
  }

  static bool Apply(TQXMemo& memo, const TReplaceSpec& spec) {
    TReplaceResult result = ReplaceAllInText(ReplaceSnapshot(memo), spec, 0, std::u16string_view::npos);
    return ApplyReplaceResult(memo, result).Applied;
  }

  /** The newest record's undo (redo) by the record's own steps, each as short as it can be. */
  static int ReplayInSteps(TQXMemo& memo, bool undo) {
    auto* record = dynamic_cast<TReplaceAllUndo*>(memo.InternalUndoList().Get(0));
    EXPECT_NE(record, nullptr);
    if (record == nullptr) return 0;
    TQXMemoUndo& editor = memo.UndoEditor();
    int steps = 1;
    // As the list runs a record: the change history told the direction.
    const auto history = [&](bool on) {
      if (undo) editor.SetChangeHistoryUndo(on);
      else editor.SetChangeHistoryRedo(on);
    };
    editor.BeginUndoStep();
    history(true);
    while (!record->ReplaySome(editor, undo, [] { return true; })) {
      EXPECT_TRUE(record->Replaying());
      ++steps;
    }
    history(false);
    editor.EndUndoStep();
    EXPECT_FALSE(record->Replaying());
    return steps;
  }

  /** A pass that joins more lines than one step replays, applied, and its undo begun; the text
   *  before it. */
  static std::u16string StartLargeUndo(TQXMemo& memo) {
    std::u16string text;
    for (std::size_t i = 0; i < TSteppedUndo::kStepFromPieces + 10; ++i) text += u"ab\n";
    Prepare(memo, text);
    EXPECT_TRUE(Apply(memo, RegexSpec(u"\\n", u"")));
    memo.Undo();
    return text;
  }

  /** Serves the event loop until the editor's stepped undo or redo has ended; the turns it took. */
  static int ServeSteps(TQXMemo& memo) {
    QElapsedTimer clock;
    clock.start();
    int turns = 0;
    while (UndoStepping(memo) && clock.elapsed() < 60'000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      ++turns;
    }
    EXPECT_FALSE(UndoStepping(memo));
    return turns;
  }
};

// Random texts of every break kind under passes that join, split and rewrite lines: undo by the
// record's shortest steps gives what its undo in one piece gives (text, break kinds, bookmarks,
// change marks), and so does redo, and undo again.
TEST_F(ReplaceUndoStepsTest, TheRecordsStepsGiveWhatItsReplayInOnePieceGives) {
  std::mt19937 rng(23);
  static const std::u16string pieces[] = {u"ab", u" ", u"\r\n", u"\n", u"\r", u"\n\n", u"\u2029", u"\u2028", u"x", u"gamma"};
  const std::vector<TReplaceSpec> specs = {RegexSpec(u"\\n", u" "),        RegexSpec(u"\\R", u""),
                                           RegexSpec(u" ", u"\r\n"),       RegexSpec(u"b\\R+a", u"-"),
                                           PlainSpec(u"\r\n", u"+"),       RegexSpec(u"(\\R)(a)", u"$2$1$1"),
                                           RegexSpec(u"\\bgamma\\b", u"d"), RegexSpec(u"x", u"\u2029")};
  int multiStep = 0;
  for (int round = 0; round < 48; ++round) {
    std::u16string text;
    const std::size_t length = 1 + rng() % 300;
    while (text.size() < length) text += pieces[rng() % std::size(pieces)];
    const TReplaceSpec& spec = specs[static_cast<std::size_t>(round) % specs.size()];
    TQXMemo stepped;
    TQXMemo whole;
    Prepare(stepped, text);
    Prepare(whole, text);
    // Marks and a bookmark on some lines, the same in both.
    for (TQXMemo* memo : {&stepped, &whole}) {
      TQXMemoStrings& store = memo->Lines();
      for (int i = 0; i < store.Count(); i += 3) WriteLineMarks(store, i, {i % 5, i % 2 == 0});
      if (store.Count() > 2) store.GetMutableLineAttribute(store.Count() / 2)->Bookmark = 4;
    }
    const std::vector<SteppedRow> before = Rows(stepped);
    if (!Apply(stepped, spec)) continue;
    ASSERT_TRUE(Apply(whole, spec)) << "round " << round;
    const std::u16string after = stepped.GetText();
    ASSERT_EQ(Rows(stepped), Rows(whole)) << "round " << round;

    for (int pass = 0; pass < 2; ++pass) {
      multiStep += ReplayInSteps(stepped, true) > 2 ? 1 : 0;
      whole.InternalUndoList().Undo();
      ASSERT_EQ(stepped.GetText(), text) << "round " << round;
      EXPECT_EQ(WithoutMarks(Rows(stepped)), WithoutMarks(before)) << "round " << round;
      EXPECT_EQ(Rows(stepped), Rows(whole)) << "round " << round;
      ReplayInSteps(stepped, false);
      whole.InternalUndoList().Redo();
      ASSERT_EQ(stepped.GetText(), after) << "round " << round;
      EXPECT_EQ(Rows(stepped), Rows(whole)) << "round " << round;
    }
  }
  EXPECT_GT(multiStep, 10) << "the replays should take several steps";
}

// A document the record does not match is refused before anything changes, in steps as in one.
TEST_F(ReplaceUndoStepsTest, AChangedDocumentIsRefusedUntouched) {
  TQXMemo memo;
  Prepare(memo, u"a\nb\nc\n");
  ASSERT_TRUE(Apply(memo, RegexSpec(u"\\n", u" ")));
  memo.Lines().Put(0, u"aXb c ");
  const std::vector<SteppedRow> changed = Rows(memo);
  auto* record = dynamic_cast<TReplaceAllUndo*>(memo.InternalUndoList().Get(0));
  ASSERT_NE(record, nullptr);
  EXPECT_THROW(record->ReplaySome(memo.UndoEditor(), true, [] { return false; }), EUndoError);
  EXPECT_FALSE(record->Replaying());
  EXPECT_EQ(Rows(memo), changed);
}

// The editor's Undo of a pass over more lines than one step replays: it begins, holds the document
// (no typing, no second undo) and ends after several turns of the event loop, with the text, the
// marks and the save point as before; Redo and Undo again alike. Small passes stay one step.
TEST_F(ReplaceUndoStepsTest, TheEditorsUndoOfALargePassRunsFromTheEventLoop) {
  std::u16string text;
  const int lines = static_cast<int>(TSteppedUndo::kStepFromPieces) + 500;
  for (int i = 0; i < lines; ++i) text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + (i % 9 == 0 ? u"\r\n" : u"\n");
  // memo undoes through its Undo and Redo; whole, the same document, through the list in one piece.
  TQXMemo memo;
  TQXMemo whole;
  for (TQXMemo* m : {&memo, &whole}) {
    Prepare(*m, text);
    m->Lines().GetMutableLineAttribute(1234)->Bookmark = 3;
    WriteLineMarks(m->Lines(), 2000, {2, true});
    m->SetModified(false);
  }
  const std::vector<SteppedRow> before = Rows(memo);
  ASSERT_TRUE(Apply(memo, RegexSpec(u"\\n", u" ")));
  ASSERT_TRUE(Apply(whole, RegexSpec(u"\\n", u" ")));
  const std::u16string after = memo.GetText();
  ASSERT_TRUE(memo.Modified());

  memo.Undo();
  ASSERT_TRUE(UndoStepping(memo));
  EXPECT_TRUE(memo.ReadOnly());
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_FALSE(memo.CanRedo());
  memo.Undo();  // refused while it runs
  EXPECT_GT(ServeSteps(memo), 1);
  EXPECT_FALSE(memo.ReadOnly());
  whole.InternalUndoList().Undo();
  EXPECT_EQ(memo.GetText(), text);
  EXPECT_EQ(WithoutMarks(Rows(memo)), WithoutMarks(before));
  EXPECT_EQ(ReadLineMarks(memo.Lines(), 2000), (TUndoLineMarks{2, true}));
  EXPECT_EQ(FirstDifference(AsShown(Rows(memo)), AsShown(Rows(whole))), "");
  EXPECT_FALSE(memo.Modified());
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_TRUE(memo.CanRedo());
  EXPECT_EQ(memo.InternalUndoList().Pos(), 1);

  memo.Redo();
  ASSERT_TRUE(UndoStepping(memo));
  ServeSteps(memo);
  whole.InternalUndoList().Redo();
  EXPECT_EQ(memo.GetText(), after);
  EXPECT_EQ(FirstDifference(AsShown(Rows(memo)), AsShown(Rows(whole))), "");
  EXPECT_TRUE(memo.Modified());

  memo.Undo();
  ASSERT_TRUE(UndoStepping(memo));
  FinishUndoSteps(memo);
  whole.InternalUndoList().Undo();
  EXPECT_FALSE(UndoStepping(memo));
  EXPECT_FALSE(memo.ReadOnly());
  EXPECT_EQ(memo.GetText(), text);
  EXPECT_EQ(FirstDifference(AsShown(Rows(memo)), AsShown(Rows(whole))), "");
  EXPECT_FALSE(memo.Modified());

  // A pass below the size replays in one step, as before.
  memo.Redo();
  ServeSteps(memo);
  Prepare(memo, u"a\nb\nc");
  ASSERT_TRUE(Apply(memo, RegexSpec(u"\\n", u" ")));
  memo.Undo();
  EXPECT_FALSE(UndoStepping(memo));
  EXPECT_EQ(memo.GetText(), u"a\nb\nc");
}

// The list emptied under a running undo: the stepping stops without touching the freed record.
TEST_F(ReplaceUndoStepsTest, AListEmptiedUnderARunningUndoEndsIt) {
  TQXMemo memo;
  StartLargeUndo(memo);
  ASSERT_TRUE(UndoStepping(memo));
  memo.ClearUndoList();
  ServeSteps(memo);
  EXPECT_FALSE(memo.ReadOnly());
}

// A save while the undo runs in steps finishes it first: the file gets the text before the pass.
TEST_F(ReplaceUndoStepsTest, ASaveFinishesARunningUndoFirst) {
  TQXMemo memo;
  const std::u16string text = StartLargeUndo(memo);
  ASSERT_TRUE(UndoStepping(memo));
  const QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("saved.txt")).toStdString();
  ASSERT_TRUE(memo.SaveToFile(path));
  EXPECT_FALSE(UndoStepping(memo));
  EXPECT_FALSE(memo.ReadOnly());
  EXPECT_EQ(memo.GetText(), text);
  EXPECT_FALSE(memo.Modified());
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Written with the file's break kind: the lines are the ones before the pass.
  EXPECT_EQ(QString::fromUtf8(file.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdU16String(), text);
}

}  // namespace
}  // namespace wexo::search
