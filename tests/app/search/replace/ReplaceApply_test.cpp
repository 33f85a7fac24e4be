// A replace-all applied to the editor control: one undo step, undo and redo byte for byte over
// documents with every break kind, line counts and change marks, wrapped lines, the column
// replace, and results that must not be applied.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../common/GuiApplication.h"
#include "ReplaceSpecs.h"
#include "app/search/document/MemoResultLines.h"
#include "app/search/replace/ReplaceApply.h"
#include "memo/control/QXMemo.h"
#include "memo/editing/SteppedUndo.h"  // a large pass's undo runs in steps: FinishUndoSteps ends it

namespace wexo::search {
namespace {

using Rows = std::vector<std::u16string>;

struct RowState {
  std::u16string text;
  TLineBreak breakBefore = TLineBreak::None;
  int bookmark = -1;
  friend bool operator==(const RowState&, const RowState&) = default;
};

class ReplaceApplyTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    memo.SetTabAsSpaces(false);
    memo.SetPreserveTab(true);
    memo.SetAutoIndent(false);
    memo.SetUndoLimit(1000);
  }

  /** The document cut as loading cuts it (every break kind kept), no undo history. */
  void Load(std::u16string_view text) {
    memo.Lines().SetText(text);
    if (memo.Lines().Count() == 0) memo.Lines().DoAdd(u"");
    memo.ClearUndoList();
    memo.SetTextCursor(0, 0, true);
    memo.LinesChanged(true, false, true);
    ASSERT_EQ(memo.GetText(), text);
    ASSERT_EQ(ReplaceSnapshot(memo), text);
  }

  void LoadRows(const Rows& rows) {
    TQXMemoStrings& store = memo.Lines();
    store.Clear();
    for (const std::u16string& row : rows) store.DoAdd(row);
    memo.ClearUndoList();
    memo.SetTextCursor(0, 0, true);
  }

  [[nodiscard]] std::vector<RowState> State() const {
    std::vector<RowState> rows;
    const TQXMemoStrings& store = memo.Lines();
    for (int i = 0; i < store.Count(); ++i) {
      rows.push_back({std::u16string(store.GetLineView(i)), i == 0 ? TLineBreak::None : store.GetLineBreakBefore(i),
                      store.GetLineAttribute(i).Bookmark});
    }
    return rows;
  }

  [[nodiscard]] Rows RowTexts() const {
    Rows rows;
    for (int i = 0; i < memo.Lines().Count(); ++i) rows.emplace_back(memo.Lines().GetLineView(i));
    return rows;
  }

  /** The pass over the document's text, applied. */
  TReplaceApplied ReplaceAll(const TReplaceSpec& spec, std::size_t start = 0) {
    TReplaceResult result = ReplaceAllInText(ReplaceSnapshot(memo), spec, start, std::u16string_view::npos);
    return ApplyReplaceResult(memo, result);
  }

  TQXMemo memo;
};

TEST_F(ReplaceApplyTest, OneUndoStepGivesBackTheBytesAndRedoTheReplacedOnes) {
  std::mt19937 rng(7);
  static const std::u16string pieces[] = {u"gamma", u"Gamma", u" ", u"a", u"\r\n", u"\r", u"\n", u"\u2028",
                                          u"\u2029", u"\U0001F600", u"\u0001", u"\u0002\u0003", u"\u0004", u"|"};
  const std::vector<TReplaceSpec> specs = {
      PlainSpec(u"gamma", u"delta"),   PlainSpec(u"a", u"\u0001\u0004"), PlainSpec(u"\r\n", u""),     PlainSpec(u" ", u"\r\n"),
      RegexSpec(u"\\bgamma\\b", u"d"), RegexSpec(u"a\\R+", u"[$0]"),    RegexSpec(u"\\n", u"\u0003"), RegexSpec(u"(\\r|\\n)+", u"$1$1"),
      RegexSpec(u"$", u";"),           RegexSpec(u"\\x{2029}", u"P")};
  for (int round = 0; round < 60; ++round) {
    std::u16string text;
    const std::size_t length = 1 + rng() % 120;
    while (text.size() < length) text += pieces[rng() % std::size(pieces)];
    const TReplaceSpec& spec = specs[static_cast<std::size_t>(round) % specs.size()];
    Load(text);
    const std::vector<RowState> before = State();
    const TReplaceResult result = ReplaceAllInText(text, spec, 0, std::u16string_view::npos);
    ASSERT_NE(result.Status, TReplaceStatus::Failed);
    const std::u16string expected = BuildReplacedText(text, result);
    TReplaceResult applied = ReplaceAllInText(text, spec, 0, std::u16string_view::npos);
    const TReplaceApplied outcome = ApplyReplaceResult(memo, applied);
    if (result.Status != TReplaceStatus::Replaced) {
      EXPECT_FALSE(outcome.Applied);
      EXPECT_EQ(memo.InternalUndoList().Count(), 0);
      continue;
    }
    if (!outcome.Applied) {
      std::string dump;
      for (char16_t c : text) dump += std::to_string(static_cast<int>(c)) + " ";
      dump += " rows:";
      for (const RowState& r : before) dump += std::to_string(r.text.size()) + "/" + std::to_string(static_cast<int>(r.breakBefore)) + " ";
      ADD_FAILURE() << dump;
    }
    ASSERT_TRUE(outcome.Applied) << "round " << round;
    ASSERT_EQ(memo.GetText(), expected) << "round " << round;
    EXPECT_EQ(memo.InternalUndoList().Count(), 1);
    EXPECT_TRUE(memo.Modified());
    memo.Undo();
    FinishUndoSteps(memo);
    ASSERT_EQ(memo.GetText(), text) << "round " << round;
    EXPECT_EQ(State(), before) << "round " << round;
    memo.Redo();
    FinishUndoSteps(memo);
    ASSERT_EQ(memo.GetText(), expected) << "round " << round;
    memo.Undo();
    FinishUndoSteps(memo);
    EXPECT_EQ(State(), before) << "round " << round;
  }
}

// Applied a line (or run of joined lines) at a time, as the window does it between its events,
// and taken back part-way: the same text, the same record, and after a roll-back the document
// exactly as it was, with no undo step.
TEST_F(ReplaceApplyTest, InStepsTheSamePassAndARollBackLeavesNothing) {
  std::mt19937 rng(11);
  static const std::u16string pieces[] = {u"ab", u" ", u"\r\n", u"\n", u"\r", u"\n\n", u"\u2029", u"x"};
  const std::vector<TReplaceSpec> specs = {RegexSpec(u"\\n", u" "), RegexSpec(u"\\R", u""), RegexSpec(u" ", u"\r\n"),
                                           RegexSpec(u"b\\R+a", u"-"), PlainSpec(u"\r\n", u"+"),
                                           RegexSpec(u"(\\R)(a)", u"$2$1$1")};
  int rolledBack = 0;
  for (int round = 0; round < 48; ++round) {
    std::u16string text;
    const std::size_t length = 1 + rng() % 200;
    while (text.size() < length) text += pieces[rng() % std::size(pieces)];
    memo.SetWordWrap(round % 3 == 2);
    Load(text);
    const std::vector<RowState> before = State();
    const TReplaceSpec& spec = specs[static_cast<std::size_t>(round) % specs.size()];
    const TReplaceResult reference = ReplaceAllInText(text, spec, 0, std::u16string_view::npos);
    if (reference.Status != TReplaceStatus::Replaced) continue;
    const std::u16string expected = BuildReplacedText(text, reference);
    TReplaceResult result = ReplaceAllInText(text, spec, 0, std::u16string_view::npos);
    TReplaceApplier applier(memo, result);
    // A step as short as can be: one line or run of joined lines each.
    const bool rollBack = round % 2 == 1;
    int steps = 0;
    bool ended = false;
    while (!ended && !(rollBack && steps == 2)) {
      ended = applier.Step([] { return true; });
      ++steps;
    }
    if (rollBack && !ended) {
      ++rolledBack;
      while (!applier.RollBack([] { return true; })) {
      }
      EXPECT_FALSE(applier.Outcome().Applied);
      EXPECT_EQ(memo.GetText(), text) << "round " << round;
      EXPECT_EQ(State(), before) << "round " << round;
      EXPECT_EQ(memo.InternalUndoList().Count(), 0);
      continue;
    }
    while (!ended) ended = applier.Step([] { return true; });
    ASSERT_TRUE(applier.Outcome().Applied) << "round " << round;
    ASSERT_EQ(memo.GetText(), expected) << "round " << round;
    EXPECT_EQ(memo.InternalUndoList().Count(), 1);
    memo.Undo();
    FinishUndoSteps(memo);
    EXPECT_EQ(State(), before) << "round " << round;
    memo.Redo();
    FinishUndoSteps(memo);
    EXPECT_EQ(memo.GetText(), expected) << "round " << round;
  }
  memo.SetWordWrap(false);
  EXPECT_GT(rolledBack, 5);
}

// A run of joined lines longer than one step takes is put in a part at a time, from its start
// on (the runs go in from the last one back); a roll-back after any step finds every part where
// it stands: in the last run, in the first while the last is whole, and once all is in. Hits
// inside the lines go with the parts.
TEST_F(ReplaceApplyTest, ALongRunOfJoinedLinesGoesInByPartsAndComesBackFromAnyOfThem) {
  std::u16string text;
  for (int i = 0; i < 40000; ++i) {
    text += i % 1000 == 0 ? u"xyz" : u"ab";
    // A CR LF keeps its CR as a break of its own: two long runs, and a short one between.
    text += i == 17000 || i == 17003 ? u"\r\n" : u"\n";
  }
  std::u16string expected;
  for (const char16_t c : text) expected += c == u'\n' || c == u'x' ? u'+' : c;
  int lastSteps = 0;
  for (const int changingSteps : {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 100}) {
    SCOPED_TRACE(changingSteps);
    Load(text);
    memo.Lines().GetMutableLineAttribute(5000)->Bookmark = 2;
    WriteLineMarks(memo.Lines(), 30000, {2, true});
    const std::vector<RowState> before = State();
    TReplaceResult result = ReplaceAllInText(text, RegexSpec(u"x|\\n", u"+"), 0, std::u16string_view::npos);
    TReplaceApplier applier(memo, result);
    // The check comes first; then the parts go in, one a step.
    while (applier.Progress() < 0.27) ASSERT_FALSE(applier.Step([] { return true; }));
    bool ended = false;
    int steps = 0;
    for (; steps < changingSteps && !ended; ++steps) ended = applier.Step([] { return true; });
    if (ended) {
      lastSteps = steps;
      ASSERT_TRUE(applier.Outcome().Applied);
      ASSERT_TRUE(memo.GetText() == expected);
      memo.Undo();
      FinishUndoSteps(memo);
      EXPECT_TRUE(State() == before);
      memo.Redo();
      FinishUndoSteps(memo);
      EXPECT_TRUE(memo.GetText() == expected);
      continue;
    }
    if (changingSteps > 0) EXPECT_TRUE(memo.GetText() != text);
    while (!applier.RollBack([] { return true; })) {
    }
    EXPECT_TRUE(memo.GetText() == text);
    EXPECT_TRUE(State() == before);
    EXPECT_EQ(memo.InternalUndoList().Count(), 0);
  }
  EXPECT_GT(lastSteps, 9) << "each long run goes in by several parts";
}

// A run of joined lines many parts long, with hits inside the lines as well: applied in steps,
// then undone and redone whole, it gives exactly what a plain character-by-character model
// gives, and undo brings back every row with its break kind, bookmark and change marks.
TEST_F(ReplaceApplyTest, ARunOfManyPartsJoinsExactlyAndUndoesExactly) {
  std::u16string text;
  for (int i = 0; i < 50000; ++i) {
    text += u"r" + std::u16string(static_cast<std::size_t>(i % 5), u'x') + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    // A CR LF keeps its CR as a break of its own, so the document holds a few runs, the longest
    // of 35,000 joins.
    text += i == 15000 || i == 15001 ? u"\r\n" : u"\n";
  }
  // The model: every x and every LF becomes "+".
  std::u16string expected;
  for (const char16_t c : text) {
    if (c == u'x' || c == u'\n') expected += u"+";
    else expected += c;
  }
  for (const bool inSteps : {true, false}) {
    SCOPED_TRACE(inSteps);
    Load(text);
    memo.Lines().GetMutableLineAttribute(25678)->Bookmark = 4;
    WriteLineMarks(memo.Lines(), 30000, {2, true});
    WriteLineMarks(memo.Lines(), 49999, {1, false});
    const std::vector<RowState> before = State();
    std::vector<TUndoLineMarks> marksBefore;
    for (int i = 0; i < memo.Lines().Count(); ++i) marksBefore.push_back(ReadLineMarks(memo.Lines(), i));
    TReplaceResult result = ReplaceAllInText(text, RegexSpec(u"x|\\n", u"+"), 0, std::u16string_view::npos);
    if (inSteps) {
      TReplaceApplier applier(memo, result);
      int steps = 0;
      while (!applier.Step([] { return true; })) ++steps;
      EXPECT_GT(steps, 4) << "the long run goes in by parts";
      ASSERT_TRUE(applier.Outcome().Applied);
    } else {
      ASSERT_TRUE(ApplyReplaceResult(memo, result).Applied);
    }
    ASSERT_TRUE(memo.GetText() == expected);
    EXPECT_EQ(memo.Lines().Count(), 3);
    memo.Undo();
    FinishUndoSteps(memo);
    ASSERT_TRUE(memo.GetText() == text);
    EXPECT_TRUE(State() == before);
    for (int i = 0; i < memo.Lines().Count(); ++i) {
      const TUndoLineMarks marks = ReadLineMarks(memo.Lines(), i);
      ASSERT_EQ(marks.ChangeHistory, marksBefore[static_cast<std::size_t>(i)].ChangeHistory) << "row " << i;
      ASSERT_EQ(marks.ChangeSaved, marksBefore[static_cast<std::size_t>(i)].ChangeSaved) << "row " << i;
    }
    memo.Redo();
    FinishUndoSteps(memo);
    EXPECT_TRUE(memo.GetText() == expected);
    memo.Undo();
    FinishUndoSteps(memo);
    EXPECT_TRUE(State() == before);
  }
}

// Joins over real files (seven of the corpus, about 12,000 lines, so that the longest run goes
// in by parts), with LF and with CR LF breaks, applied in the shortest steps: the document is
// byte for byte what python3's re.sub makes of the file (ASCII classes, as the engine compiles
// them), and undo gives the file back.
TEST_F(ReplaceApplyTest, JoinsOfRealFilesEqualPythonsSubstitution) {
  std::u16string corpus;
  for (const char* name : {"argparse.py", "dataclasses.py", "textwrap.py", "stdio.h", "stl_list.h", "stl_vector.h", "zlib.h"}) {
    QFile file(QStringLiteral("/work/shared/corpus/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no corpus";
    corpus += QString::fromUtf8(file.readAll()).toStdU16String();
  }
  std::u16string crlf;
  for (const char16_t c : corpus) crlf += c == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, c);
  struct Case {
    const char16_t* find;
    const char16_t* replacement;
    const char* pythonReplacement;
  };
  const Case cases[] = {{u"\\n", u" ", " "},
                        {u"\\s*\\n\\s*", u" ", " "},
                        {u"(\\w+)\\r?\\n", u"$1;", "\\1;"},
                        {u"\\r?\\n(?=\\r?\\n)|:\\r?\\n", u"", ""},
                        {u"\\n(\\s*)", u"\\n\\n$1", "\\n\\n\\1"}};
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const std::u16string* text : {&corpus, &crlf}) {
    QFile input(folder.filePath(QStringLiteral("input.txt")));
    ASSERT_TRUE(input.open(QIODevice::WriteOnly | QIODevice::Truncate));
    input.write(QString::fromStdU16String(*text).toUtf8());
    input.close();
    for (const Case& c : cases) {
      SCOPED_TRACE(QString::fromStdU16String(c.find).toStdString() + (text == &crlf ? " CR LF" : " LF"));
      QProcess python;
      python.start(QStringLiteral("python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import re, sys\n"
                                   "t = open(sys.argv[1], encoding='utf-8', newline='').read()\n"
                                   "sys.stdout.buffer.write(re.sub(sys.argv[2], sys.argv[3], t, flags=re.A).encode('utf-8'))"),
                    input.fileName(), QString::fromStdU16String(c.find), QString::fromUtf8(c.pythonReplacement)});
      ASSERT_TRUE(python.waitForFinished(60000));
      ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
      const std::u16string expected = QString::fromUtf8(python.readAllStandardOutput()).toStdU16String();
      Load(*text);
      TReplaceResult result = ReplaceAllInText(ReplaceSnapshot(memo), RegexSpec(c.find, c.replacement), 0, std::u16string_view::npos);
      TReplaceApplier applier(memo, result);
      while (!applier.Step([] { return true; })) {
      }
      ASSERT_TRUE(applier.Outcome().Applied);
      EXPECT_TRUE(memo.GetText() == expected);
      memo.Undo();
      FinishUndoSteps(memo);
      EXPECT_TRUE(memo.GetText() == *text);
    }
  }
}

// Thousands of joined lines replay as runs: the joined line is written once, not once a join.
TEST_F(ReplaceApplyTest, ManyJoinedLinesComeBackWithTheirBreaksAndMarks) {
  std::u16string text;
  for (int i = 0; i < 3000; ++i) text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + (i % 7 == 0 ? u"\r\n" : u"\n");
  Load(text);
  memo.Lines().GetMutableLineAttribute(1234)->Bookmark = 3;
  WriteLineMarks(memo.Lines(), 2000, {2, true});
  const std::vector<RowState> before = State();
  ASSERT_TRUE(ReplaceAll(RegexSpec(u"\\n", u" ")).Applied);
  // CR LF keeps its CR (a break of its own): the joined runs end at each of them.
  EXPECT_EQ(memo.Lines().Count(), 1 + 3000 / 7 + 1);
  memo.Undo();
  FinishUndoSteps(memo);
  EXPECT_EQ(memo.GetText(), text);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(ReadLineMarks(memo.Lines(), 2000), (TUndoLineMarks{2, true}));
  memo.Redo();
  FinishUndoSteps(memo);
  memo.Undo();
  FinishUndoSteps(memo);
  EXPECT_EQ(State(), before);
}

TEST_F(ReplaceApplyTest, AddedLineBreaksAddLinesAndUndoRestoresCountAndMarks) {
  LoadRows({u"x1", u"x2", u"x3"});
  // Line 1 was changed and saved before.
  WriteLineMarks(memo.Lines(), 1, {2, true});
  ASSERT_TRUE(ReplaceAll(PlainSpec(u"x", u"x\r\ny")).Applied);
  EXPECT_EQ(RowTexts(), (Rows{u"x", u"y1", u"x", u"y2", u"x", u"y3"}));
  EXPECT_TRUE(memo.IsLineChanged(0));
  EXPECT_TRUE(memo.IsLineChanged(2));
  EXPECT_FALSE(memo.IsLineChangedAndSaved(2));
  memo.Undo();
  FinishUndoSteps(memo);
  EXPECT_EQ(RowTexts(), (Rows{u"x1", u"x2", u"x3"}));
  EXPECT_EQ(ReadLineMarks(memo.Lines(), 0), (TUndoLineMarks{0, false}));
  EXPECT_EQ(ReadLineMarks(memo.Lines(), 1), (TUndoLineMarks{2, true}));
  EXPECT_FALSE(memo.IsLineChanged(2));
  memo.Redo();
  FinishUndoSteps(memo);
  EXPECT_EQ(memo.Lines().Count(), 6);
  EXPECT_TRUE(memo.IsLineChanged(2));
}

TEST_F(ReplaceApplyTest, OnlyTheChangedLinesAreMarked) {
  LoadRows({u"alpha", u"beta", u"alpha"});
  ASSERT_TRUE(ReplaceAll(PlainSpec(u"alpha", u"omega")).Applied);
  EXPECT_TRUE(memo.IsLineChanged(0));
  EXPECT_FALSE(memo.IsLineChanged(1));
  EXPECT_TRUE(memo.IsLineChanged(2));
  EXPECT_FALSE(memo.Lines().HasOwnLineAttribute(0)) << "a first change needs no row object";
}

// The changed lines are marked from the pass's pieces a batch at a time, over several steps when
// the pass is large: in the shortest steps the marking takes steps of its own, and marks the
// same lines, with the same marks, as the pass applied in one go; undo takes every mark back.
TEST_F(ReplaceApplyTest, MarkingInStepsMarksTheSameLinesAsInOneGo) {
  // 12,000 lines: a hit on two lines of three, some hits adding a line break, some joining two
  // lines, a saved change on a few lines beforehand.
  std::u16string text;
  for (int i = 0; i < 12000; ++i) {
    text += i % 3 == 0 ? u"plain" : i % 7 == 0 ? u"split here" : u"hit";
    text += i % 11 == 0 ? u"<join>\n" : u"\n";
  }
  const TReplaceSpec spec = RegexSpec(u"hit| here|<join>\\n", u"X");
  const auto marks = [this] {
    std::vector<TUndoLineMarks> all;
    for (int i = 0; i < memo.Lines().Count(); ++i) all.push_back(ReadLineMarks(memo.Lines(), i));
    return all;
  };
  std::vector<std::vector<TUndoLineMarks>> after;
  for (const bool inSteps : {false, true}) {
    SCOPED_TRACE(inSteps);
    Load(text);
    for (const int line : {1, 2, 300, 11998}) WriteLineMarks(memo.Lines(), line, {2, true});
    const std::vector<TUndoLineMarks> before = marks();
    TReplaceResult result = ReplaceAllInText(text, spec, 0, std::u16string_view::npos);
    if (inSteps) {
      TReplaceApplier applier(memo, result);
      int markingSteps = 0;
      double progress = 0;
      bool ended = false;
      while (!ended) {
        ended = applier.Step([] { return true; });
        EXPECT_GE(applier.Progress(), progress);
        progress = applier.Progress();
        if (!ended && progress >= 0.9) ++markingSteps;
      }
      ASSERT_TRUE(applier.Outcome().Applied);
      EXPECT_GE(markingSteps, 2) << "the marking of a large pass spreads over steps";
    } else {
      ASSERT_TRUE(ApplyReplaceResult(memo, result).Applied);
    }
    after.push_back(marks());
    memo.Undo();
    FinishUndoSteps(memo);
    EXPECT_EQ(marks(), before);
  }
  ASSERT_EQ(after[0].size(), after[1].size());
  EXPECT_EQ(after[0], after[1]);
  // The lines marked are those that hold a replacement, each stepped once (the loaded rows
  // count one change, the first none); the others keep their marks, the saved one too.
  Load(text);
  for (const int line : {1, 2, 300, 11998}) WriteLineMarks(memo.Lines(), line, {2, true});
  ASSERT_TRUE(ReplaceAll(spec).Applied);
  int replaced = 0;
  int keptSaved = 0;
  int wasSaved = 0;
  for (int i = 0; i < memo.Lines().Count(); ++i) {
    const TUndoLineMarks m = ReadLineMarks(memo.Lines(), i);
    if (memo.Lines().GetLineView(i).find(u'X') != std::u16string_view::npos) {
      ++replaced;
      // 3: one of the three saved lines with a hit (a line marked twice would count 3 as well).
      EXPECT_EQ(m.ChangeHistory, i == 0 ? 1 : m.ChangeHistory >= 3 ? 3 : 2) << "line " << i;
      wasSaved += m.ChangeHistory == 3 ? 1 : 0;
      EXPECT_FALSE(m.ChangeSaved) << "line " << i;
    } else {
      EXPECT_TRUE(m == (TUndoLineMarks{1, false}) || m == (TUndoLineMarks{2, true})) << "line " << i;
      keptSaved += m.ChangeSaved ? 1 : 0;
    }
  }
  EXPECT_GT(replaced, 6000);
  EXPECT_EQ(keptSaved, 1) << "the saved line without a hit";
  EXPECT_LE(wasSaved, 3);
}

TEST_F(ReplaceApplyTest, FromTheCaretLeavesTheTextBeforeItUntouched) {
  LoadRows({u"ab ab", u"ab"});
  ASSERT_TRUE(ReplaceAll(PlainSpec(u"ab", u"X"), 3).Applied);
  EXPECT_EQ(RowTexts(), (Rows{u"ab X", u"X"}));
  EXPECT_FALSE(memo.IsLineChanged(0) && memo.Lines().GetLineView(0).substr(0, 2) != u"ab");
}

TEST_F(ReplaceApplyTest, AResultForAnotherTextIsNotApplied) {
  LoadRows({u"one two", u"two"});
  TReplaceResult result = ReplaceAllInText(memo.GetText(), PlainSpec(u"two", u"2"), 0, std::u16string_view::npos);
  // The document changes while the pass runs.
  memo.Lines().Put(1, u"tw0");
  const TReplaceApplied outcome = ApplyReplaceResult(memo, result);
  EXPECT_FALSE(outcome.Applied);
  EXPECT_FALSE(outcome.Error.empty());
  EXPECT_EQ(RowTexts(), (Rows{u"one two", u"tw0"}));
  EXPECT_EQ(memo.InternalUndoList().Count(), 0);
}

TEST_F(ReplaceApplyTest, AReadOnlyEditorIsRefused) {
  LoadRows({u"abc"});
  memo.SetReadOnly(true);
  const TReplaceApplied outcome = ReplaceAll(PlainSpec(u"b", u"x"));
  EXPECT_FALSE(outcome.Applied);
  EXPECT_EQ(RowTexts(), (Rows{u"abc"}));
  memo.SetReadOnly(false);
}

TEST_F(ReplaceApplyTest, WrappedLinesAreReplacedAsWholeLines) {
  memo.SetWordWrap(true);
  LoadRows({u"abcd", u"efgh", u"ij"});
  memo.SetWrapped(1, true);  // "abcdefgh" is one line over two rows
  ASSERT_EQ(memo.GetText(), u"abcdefgh\r\nij");
  ASSERT_EQ(ReplaceSnapshot(memo), u"abcdefgh\r\nij");
  ASSERT_TRUE(ReplaceAll(PlainSpec(u"de", u"D-E")).Applied);
  EXPECT_EQ(memo.GetText(), u"abcD-Efgh\r\nij");
  memo.Undo();
  FinishUndoSteps(memo);
  EXPECT_EQ(memo.GetText(), u"abcdefgh\r\nij");
  memo.Redo();
  FinishUndoSteps(memo);
  EXPECT_EQ(memo.GetText(), u"abcD-Efgh\r\nij");
  memo.SetWordWrap(false);
}

// The results list reads a replaced item's line from the editor when it shows it: the item's
// place names the replacement in the document as it reads after the pass, for every break kind,
// and in a wrapped line a line is all its rows.
TEST_F(ReplaceApplyTest, ListedItemsFindTheirReplacementsInTheEditorsLines) {
  std::mt19937 rng(11);
  static const std::u16string pieces[] = {u"ab", u"b", u" ", u"\r\n", u"\r", u"\n", u"\u2028", u"\u2029", u"\U0001F600"};
  const std::vector<TReplaceSpec> specs = {PlainSpec(u"b", u"XY"), RegexSpec(u"\\R", u"<>"), RegexSpec(u"a|\\n", u"\r\nQ"),
                                           RegexSpec(u"b+\\s*", u"")};
  const TMemoResultLines lines(memo);
  for (int round = 0; round < 80; ++round) {
    std::u16string text;
    const std::size_t length = 1 + rng() % 60;
    while (text.size() < length) text += pieces[rng() % std::size(pieces)];
    Load(text);
    std::vector<TReplacedItem> items;
    std::vector<std::u16string> replacements;
    TReplaceRun run;
    run.OnHit = [&](const TReplacedItem& item) {
      items.push_back(item);
      replacements.emplace_back(item.Replacement);
    };
    TReplaceResult result = ReplaceAllInText(text, specs[static_cast<std::size_t>(round) % specs.size()], 0,
                                             std::u16string_view::npos, run);
    if (result.Status != TReplaceStatus::Replaced) continue;
    ASSERT_TRUE(ApplyReplaceResult(memo, result).Applied);
    for (std::size_t k = 0; k < items.size(); ++k) {
      // The replacement's first line: up to its first break.
      std::u16string first = replacements[k];
      first.resize(std::min(first.size(), first.find_first_of(u"\r\n\u2028\u2029")));
      const auto posX = static_cast<std::size_t>(items[k].PosX);
      ASSERT_GE(lines.LineLength(items[k].Line), static_cast<std::int64_t>(posX + first.size())) << k;
      std::u16string read;
      lines.ReadLine(items[k].Line, posX, posX + first.size(), read);
      EXPECT_EQ(read, first) << k;
    }
  }

  memo.SetWordWrap(true);
  LoadRows({u"abcd", u"efgh", u"ij"});
  memo.SetWrapped(1, true);  // "abcdefgh" is one line over two rows
  EXPECT_EQ(lines.LineLength(0), 8);
  EXPECT_EQ(lines.LineLength(1), 2);
  EXPECT_EQ(lines.LineLength(2), -1);
  std::u16string read;
  lines.ReadLine(0, 2, 7, read);
  EXPECT_EQ(read, u"cdefg");
  read.clear();
  lines.ReadLine(1, 1, 9, read);
  EXPECT_EQ(read, u"j");
  memo.SetWordWrap(false);
}

TEST_F(ReplaceApplyTest, ColumnReplaceInsideARectangleAndNothingFound) {
  LoadRows({u"ab ab ab", u"xxab abx", u"ab"});
  const bool wasModified = memo.Modified();
  {
    TReplaceResult result = ReplaceInColumns({u"ab ab ab", u"xxab abx"}, 0, 2, 6, PlainSpec(u"ab", u"Q"));
    ASSERT_TRUE(ApplyReplaceResult(memo, result).Applied);
  }
  EXPECT_EQ(RowTexts(), (Rows{u"ab Q ab", u"xxQ Qx", u"ab"}));
  memo.Undo();
  FinishUndoSteps(memo);
  EXPECT_EQ(RowTexts(), (Rows{u"ab ab ab", u"xxab abx", u"ab"}));
  EXPECT_EQ(memo.Modified(), wasModified);

  TReplaceResult none = ReplaceInColumns({u"ab ab ab"}, 0, 0, 7, PlainSpec(u"zz", u"Q"));
  const int records = memo.InternalUndoList().Count();
  EXPECT_FALSE(ApplyReplaceResult(memo, none).Applied);
  EXPECT_EQ(memo.InternalUndoList().Count(), records);
  EXPECT_EQ(memo.Modified(), wasModified);
}

}  // namespace
}  // namespace wexo::search
