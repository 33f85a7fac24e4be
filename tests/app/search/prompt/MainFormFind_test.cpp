// Find next, find previous and the single replace in a real window: a new search starts at the
// top (or the end, upward) and later ones go on from the caret; the wrap-around question answered
// Yes and No; the not-found message; expressions over the whole document, also over lines and
// with empty hits; the replace of the selected hit (preserve case, an expression's template that
// sees the whole document), which is refused when the selection is no longer the hit or the
// document is read-only.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <tuple>
#include <vector>

#include "../../MainWindowFixture.h"
#include "app/program/Main.h"
#include "app/search/document/DocumentFind.h"
#include "app/search/document/DocumentFindTask.h"
#include "app/search/document/MemoDocumentText.h"
#include "app/search/thread/WindowSearch.h"
#include "app/settings/LanguageFiles.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"
#include "text/loadsave/LineSplitter.h"

namespace wexo {
namespace {

class FindNextTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    const std::filesystem::path shipped =
        std::filesystem::path(WEXO_TEST_DATA_DIR).parent_path().parent_path() / "data/Language/eng.ini";
    QFile source(QString::fromStdString(shipped.string()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    write(QStringLiteral("config/Wexo/Language/eng.ini"), source.readAll());
    form().resize(700, 500);
    form().show();
    ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
  }

  TQXMemo& active() { return *form().GetMemoControl(-1); }
  /** A new search for `text` with the options the test set in FAdvSearchOpt. */
  void search(const QString& text, const QString& replacement = QString()) {
    form().FFindText = text;
    form().FReplaceText = replacement;
    form().FFindNew = true;
  }
  bool next(bool up = false) { return form().FindNext(up, form().FFindText); }
  /** Find next without the panel's part: the options the test set in FAdvSearchOpt stay. */
  bool nextInMemo(bool up = false) { return form().FindNextInMemo(up, true, true, false) > 0; }
  /** The selection as "sx,sy-ex,ey" in document order, or "caret x,y" without one. */
  std::string where() {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    active().OrderedSelection(sx, sy, ex, ey);
    if (sx == ex && sy == ey) return "caret " + std::to_string(active().CurX()) + "," + std::to_string(active().CurY());
    return std::to_string(sx) + "," + std::to_string(sy) + "-" + std::to_string(ex) + "," + std::to_string(ey);
  }
  std::u16string text() { return active().GetText(); }
  QString question() { return app::LangString(u"Messages", u"088"); }
};

TEST_F(FindNextTest, ANewSearchStartsAtTheTopAndTheNextGoOnFromTheCaret) {
  active().SetText(u"ab x ab\r\nAB");
  active().SetTextCursor(3, 1, true);
  search(QStringLiteral("ab"));
  ASSERT_TRUE(next());
  EXPECT_EQ(where(), "0,0-2,0");
  EXPECT_FALSE(form().FFindNew);
  ASSERT_TRUE(next());
  EXPECT_EQ(where(), "5,0-7,0");
  ASSERT_TRUE(next());
  EXPECT_EQ(where(), "0,1-2,1");  // case is off
  EXPECT_TRUE(FPrompts.isEmpty());
  EXPECT_TRUE(active().FindAllSettingsRef().bFindReplace || !active().SearchHighlightEnabled());

  // The end: the question; No puts the caret back and ends there, without a message.
  FAnswer = app::mrNo;
  EXPECT_FALSE(next());
  ASSERT_EQ(FPrompts, QStringList{question()});
  EXPECT_EQ(where(), "caret 2,1");
  // Yes goes on from the top.
  FPrompts.clear();
  FAnswer = app::mrYes;
  ASSERT_TRUE(next());
  EXPECT_EQ(FPrompts, QStringList{question()});
  EXPECT_EQ(where(), "0,0-2,0");
}

TEST_F(FindNextTest, UpwardANewSearchStartsAtTheEndAndFindsThePreviousHitNotTheSelectedOne) {
  active().SetText(u"ab x ab\r\nab");
  search(QStringLiteral("ab"));
  ASSERT_TRUE(next(true));
  EXPECT_EQ(where(), "0,1-2,1");
  ASSERT_TRUE(next(true));
  EXPECT_EQ(where(), "5,0-7,0");
  ASSERT_TRUE(next(true));
  EXPECT_EQ(where(), "0,0-2,0");
  // At the top, Yes wraps to the end.
  FAnswer = app::mrYes;
  ASSERT_TRUE(next(true));
  EXPECT_EQ(where(), "0,1-2,1");
  // And down again from there.
  FAnswer = app::mrNo;
  EXPECT_FALSE(next(false));
}

TEST_F(FindNextTest, DecliningTheQuestionOfANewSearchKeepsItNewAndTheCaretWhereItWas) {
  active().SetText(u"one\r\ntwo");
  active().SetTextCursor(1, 1, true);
  form().FAdvSearchOpt.bFromCursor = true;
  search(QStringLiteral("one"));
  FAnswer = app::mrNo;
  EXPECT_FALSE(next());
  EXPECT_EQ(FPrompts, QStringList{question()});
  EXPECT_EQ(where(), "caret 1,1");
  EXPECT_TRUE(form().FFindNew);
  // Still new: the options and the start are taken again, now from the top.
  form().FAdvSearchOpt.bFromCursor = false;
  ASSERT_TRUE(next());
  EXPECT_EQ(where(), "0,0-3,0");
  form().FAdvSearchOpt.bFromCursor = false;
}

TEST_F(FindNextTest, NothingFoundAfterWrappingSaysSoAndPutsTheCaretBack) {
  active().SetText(u"alpha\r\nbeta");
  active().SetTextCursor(2, 1, true);
  FAnswer = app::mrYes;
  search(QStringLiteral("gamma"));
  EXPECT_FALSE(next());
  const QString notFound = app::LangString(u"Messages", u"010") + QStringLiteral(" gamma");
  EXPECT_EQ(FPrompts, (QStringList{question(), notFound}));
  EXPECT_EQ(where(), "caret 2,1");

  // Without the question ([Search] ContinueMessage off) it wraps as if Yes had been said.
  FPrompts.clear();
  app::SettingsIni->WriteBool(u"Search", u"ContinueMessage", false);
  search(QStringLiteral("alpha"));
  ASSERT_TRUE(next());
  active().SetTextCursor(0, 1, true);
  ASSERT_TRUE(next());
  EXPECT_EQ(where(), "0,0-5,0");
  EXPECT_TRUE(FPrompts.isEmpty());

  // An empty find text and no selection: nothing happens, and nothing is asked.
  search(QString());
  active().ClearSelection(true);
  EXPECT_FALSE(next());
  EXPECT_TRUE(FPrompts.isEmpty());
}

TEST_F(FindNextTest, ExpressionsSearchTheWholeDocumentAndKeepTheTypedText) {
  // LF breaks in the file: the expression still sees each break as CR LF.
  std::u16string doc = u"start\n";
  for (int i = 0; i < 150; ++i) doc += u"filler line\n";
  doc += u"key: value\nlast";
  active().SetText(doc);
  form().FAdvSearchOpt.bRegular = true;
  search(QStringLiteral("key:\\s(\\w+)\\r\\nla"));
  ASSERT_TRUE(nextInMemo());
  EXPECT_EQ(where(), "0,151-2,152");
  EXPECT_EQ(form().FFindText, QStringLiteral("key:\\s(\\w+)\\r\\nla"));  // not expanded in place

  // A match over 152 rows, a look-behind over a line break, and "\A".
  search(QStringLiteral("start[\\s\\S]+?key"));
  ASSERT_TRUE(nextInMemo());
  EXPECT_EQ(where(), "0,0-3,151");
  search(QStringLiteral("(?<=line\\r\\n)key"));
  ASSERT_TRUE(nextInMemo());
  EXPECT_EQ(where(), "0,151-3,151");
  search(QStringLiteral("\\Afiller"));
  FAnswer = app::mrNo;
  EXPECT_FALSE(nextInMemo());

  // Upward: the previous hit, not the selected one.
  FPrompts.clear();
  search(QStringLiteral("fill\\w+"));
  ASSERT_TRUE(nextInMemo(true));
  EXPECT_EQ(where(), "0,150-6,150");
  ASSERT_TRUE(nextInMemo(true));
  EXPECT_EQ(where(), "0,149-6,149");
  ASSERT_TRUE(nextInMemo(false));
  EXPECT_EQ(where(), "0,150-6,150");
  form().FAdvSearchOpt.bRegular = false;
}

TEST_F(FindNextTest, EmptyExpressionHitsStepOnAndABadExpressionIsReported) {
  active().SetText(u"a\r\nb\r\nc");
  form().FAdvSearchOpt.bRegular = true;
  search(QStringLiteral("^"));
  ASSERT_TRUE(nextInMemo());
  EXPECT_EQ(where(), "caret 0,0");
  ASSERT_TRUE(nextInMemo());
  EXPECT_EQ(where(), "caret 0,1");
  ASSERT_TRUE(nextInMemo());
  EXPECT_EQ(where(), "caret 0,2");
  FAnswer = app::mrNo;
  EXPECT_FALSE(nextInMemo());

  FPrompts.clear();
  search(QStringLiteral("(unclosed"));
  EXPECT_EQ(form().FindNextInMemo(false, true, true, false), -1);
  ASSERT_EQ(FPrompts.size(), 1);
  EXPECT_NE(FPrompts[0], question());
  form().FAdvSearchOpt.bRegular = false;
}

TEST_F(FindNextTest, ReplaceNextSelectsFirstThenReplacesAndSelectsTheNext) {
  active().SetText(u"cat Cat\r\ncat");
  search(QStringLiteral("cat"), QStringLiteral("dog"));
  ASSERT_TRUE(next());
  EXPECT_EQ(where(), "0,0-3,0");
  EXPECT_EQ(text(), u"cat Cat\r\ncat");
  ASSERT_TRUE(form().ReplaceNext(false, form().FFindText));
  EXPECT_EQ(text(), u"dog Cat\r\ncat");
  EXPECT_EQ(where(), "4,0-7,0");
  ASSERT_TRUE(form().ReplaceNext(false, form().FFindText));
  EXPECT_EQ(text(), u"dog dog\r\ncat");
  EXPECT_EQ(where(), "0,1-3,1");
  FAnswer = app::mrNo;
  EXPECT_FALSE(form().ReplaceNext(false, form().FFindText));
  EXPECT_EQ(text(), u"dog dog\r\ndog");
  EXPECT_EQ(form().FReplacementCount, 4);

  // The user selects something else: nothing is replaced, the next hit is selected.
  app::SettingsIni->WriteBool(u"Search", u"SelectedText", false);
  FAnswer = app::mrYes;
  active().SetText(u"one two one two");
  search(QStringLiteral("one"), QStringLiteral("1"));
  ASSERT_TRUE(next());
  active().SetSelection(4, 0, 7, 0);
  ASSERT_TRUE(form().ReplaceNext(false, form().FFindText));
  EXPECT_EQ(text(), u"one two one two");
  EXPECT_EQ(where(), "8,0-11,0");
}

TEST_F(FindNextTest, PreserveCaseGivesTheReplacementTheCaseOfTheSelectedHit) {
  form().FAdvSearchOpt.bReplacePreserveCase = true;
  active().SetText(u"Cat CAT cat");
  search(QStringLiteral("cat"), QStringLiteral("dog"));
  std::u16string expected[] = {u"Dog CAT cat", u"Dog DOG cat", u"Dog DOG dog"};
  for (const std::u16string& after : expected) {
    ASSERT_TRUE(nextInMemo());
    ASSERT_EQ(form().ReplaceInMemo(true), 0);
    EXPECT_EQ(text(), after);
  }
  form().FAdvSearchOpt.bReplacePreserveCase = false;
}

TEST_F(FindNextTest, ASelectionThatIsNoLongerTheHitIsNotReplaced) {
  // Whole word: part of a word that reads as the find text is not a hit.
  form().FAdvSearchOpt.bMatchWord = true;
  active().SetText(u"ones one");
  search(QStringLiteral("one"), QStringLiteral("1"));
  ASSERT_TRUE(nextInMemo());
  EXPECT_EQ(where(), "5,0-8,0");
  active().SetSelection(0, 0, 3, 0);
  EXPECT_EQ(form().ReplaceInMemo(true), 0);
  EXPECT_EQ(text(), u"ones one");
  active().SetSelection(5, 0, 8, 0);
  EXPECT_EQ(form().ReplaceInMemo(true), 0);
  EXPECT_EQ(text(), u"ones 1");
  form().FAdvSearchOpt.bMatchWord = false;

  // Match case: a selection in other letters is not the hit.
  form().FAdvSearchOpt.bCase = true;
  active().SetText(u"one ONE");
  search(QStringLiteral("one"), QStringLiteral("1"));
  ASSERT_TRUE(nextInMemo());
  active().SetSelection(4, 0, 7, 0);
  EXPECT_EQ(form().ReplaceInMemo(true), 0);
  EXPECT_EQ(text(), u"one ONE");
  form().FAdvSearchOpt.bCase = false;

  // An expression: the selection must be what the expression matches where it begins.
  form().FAdvSearchOpt.bRegular = true;
  active().SetText(u"a1 b22 c333");
  search(QStringLiteral("[a-z](\\d+)"), QStringLiteral("<$1>"));
  ASSERT_TRUE(nextInMemo());
  EXPECT_EQ(where(), "0,0-2,0");
  active().SetSelection(3, 0, 5, 0);  // "b2": the expression matches "b22" there
  EXPECT_EQ(form().ReplaceInMemo(true), 0);
  EXPECT_EQ(text(), u"a1 b22 c333");
  active().SetSelection(3, 0, 6, 0);
  EXPECT_EQ(form().ReplaceInMemo(true), 0);
  EXPECT_EQ(text(), u"a1 <22> c333");
  // The document changed under the hit: the kept text is renewed, the check still holds.
  active().SetSelection(0, 0, 1, 0);
  active().SetSelectionText(u"9");
  active().SetSelection(0, 0, 2, 0);  // "91" no longer matches
  EXPECT_EQ(form().ReplaceInMemo(true), 0);
  EXPECT_EQ(text(), u"91 <22> c333");
  form().FAdvSearchOpt.bRegular = false;
}

TEST_F(FindNextTest, ANewSearchInsideASelectionOfSeveralRowsAndItsNotFoundMessage) {
  active().SetText(u"ab\r\nab\r\nab\r\nab");
  active().SetSelection(1, 0, 2, 2);
  search(QStringLiteral("ab"));
  ASSERT_TRUE(nextInMemo());  // the panel's step would take the selection away first
  EXPECT_EQ(where(), "0,1-2,1");  // the first hit wholly inside the selection
  EXPECT_TRUE(FPrompts.isEmpty());

  // Nothing inside: the message, then the selection and the caret as they were.
  FAnswer = app::mrNo;
  active().SetSelection(1, 1, 1, 2);
  search(QStringLiteral("zz"));
  EXPECT_FALSE(form().FindNextInMemo(false, true, true, true) > 0);
  EXPECT_EQ(FPrompts, QStringList{app::LangString(u"Messages", u"010") + QStringLiteral(" zz")});
  EXPECT_EQ(where(), "1,1-1,2");
}

TEST_F(FindNextTest, AnExpressionsReplacementSeesTheWholeDocument) {
  form().FAdvSearchOpt.bRegular = true;
  active().SetText(u"one\r\ntwo three");
  search(QStringLiteral("t(w)o"), QStringLiteral("[$`|$'|\\U1|\\t]"));
  ASSERT_TRUE(nextInMemo());
  ASSERT_EQ(form().ReplaceInMemo(true), 0);
  EXPECT_EQ(text(), u"one\r\n[one\r\n| three|W|\t] three");
  form().FAdvSearchOpt.bRegular = false;
}

TEST_F(FindNextTest, AReadOnlyDocumentIsNotReplacedAndTheWindowSaysSo) {
  active().SetText(u"cat cat");
  search(QStringLiteral("cat"), QStringLiteral("dog"));
  ASSERT_TRUE(next());
  active().SetReadOnly(true);
  EXPECT_EQ(form().ReplaceInMemo(true), -2);
  EXPECT_EQ(text(), u"cat cat");
  EXPECT_EQ(form().FReplaceResultString, app::LangString(u"FindReplace", u"904"));
  EXPECT_TRUE(form().StatusBar->SimplePanel());
  // The panel's Replace does not go on as if it had replaced.
  EXPECT_FALSE(form().ReplaceNext(false, form().FFindText));
  EXPECT_EQ(where(), "0,0-3,0");
  active().SetReadOnly(false);
}

// The document text's offsets are the editor's: breaks of every kind, a line separator, rows of
// one wrapped line; any piece reads as the same piece of the whole; each reading follows the
// edits before it, also one that keeps the length.
TEST_F(FindNextTest, TheDocumentTextHasTheEditorsOffsetsAndFollowsEveryEdit) {
  active().SetText(u"ab\ncd\r\nef\rgh\r\nij");
  TQXMemoStrings& store = active().Lines();
  const int rows = store.Count();
  ASSERT_EQ(rows, 5);
  store.SetLineWrapped(2, true);  // "ef" continues "cd"
  store.SetLineBreakBefore(4, TLineBreak::LineSeparator);
  std::u16string kept;
  {
    const search::TMemoDocumentText text(active());
    text.Read(0, text.Size(), kept);
    const int last = rows - 1;
    EXPECT_EQ(static_cast<std::int64_t>(kept.size()), active().TextFromPos(store.GetLineLength(last), last));
    EXPECT_EQ(text.Rows(), rows);
    for (int r = 0; r < rows; ++r) {
      const std::int64_t at = active().TextFromPos(0, r);
      EXPECT_EQ(static_cast<std::int64_t>(text.RowStart(r)), at) << r;
      EXPECT_EQ(kept.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(store.GetLineLength(r))),
                std::u16string(store.GetLineView(r)))
          << r;
    }
    for (std::size_t from = 0; from <= kept.size(); ++from) {
      const int row = text.RowAt(from);
      EXPECT_LE(text.RowStart(row), from) << from;
      EXPECT_TRUE(row + 1 >= rows || text.RowStart(row + 1) > from) << from;
      for (std::size_t to = from; to <= kept.size() + 1; ++to) {
        std::u16string piece;
        text.Read(from, to, piece);
        ASSERT_EQ(piece, kept.substr(from, to - from)) << from << "-" << to;
      }
    }
  }
  // An edit that keeps every count.
  active().SetSelection(0, 0, 1, 0);
  active().SetSelectionText(u"X");
  const search::TMemoDocumentText text(active());
  std::u16string after;
  text.Read(0, text.Size(), after);
  EXPECT_EQ(after.substr(0, 2), u"Xb");
  EXPECT_EQ(after.substr(2), kept.substr(2));
}

// The editor's document searched in windows of a row answers as the whole text does, over
// wrapped rows, separators and matches over many rows.
TEST_F(FindNextTest, TheDocumentSearchedInSmallWindowsAnswersAsTheWholeText) {
  std::u16string doc;
  for (int i = 0; i < 40; ++i) doc += (i % 7 == 3 ? u"key a\r\n" : u"b a x\r\n");
  doc += u"end";
  active().SetText(doc);
  TQXMemoStrings& store = active().Lines();
  store.SetLineWrapped(5, true);
  store.SetLineBreakBefore(9, TLineBreak::LineSeparator);
  const search::TMemoDocumentText text(active());
  std::u16string whole;
  text.Read(0, text.Size(), whole);
  for (const std::u16string expression : {u"x\\r\\nkey", u"a[\\s\\S]{0,30}key", u"(?<=x\\r\\n)key", u"^b", u"a$", u"end\\z"}) {
    search::TDocumentRegexFind small;
    small.WindowRows = 1;
    small.ForwardWindow = 1;
    small.BackwardWindow = 1;
    search::TDocumentRegexFind reference;
    reference.WindowRows = reference.ForwardWindow = reference.BackwardWindow = std::size_t{1} << 30;
    ASSERT_TRUE(small.Prepare(expression, true));
    ASSERT_TRUE(reference.Prepare(expression, true));
    for (std::size_t at = 0; at <= whole.size(); at += 3) {
      search::TDocumentHit a;
      search::TDocumentHit b;
      const auto forward = small.Forward(text, at, false, a);
      ASSERT_EQ(forward, reference.Forward(whole, at, false, b)) << at;
      if (forward == search::TDocumentFindStatus::Found) {
        EXPECT_EQ(a.From, b.From) << at;
        EXPECT_EQ(a.Length, b.Length) << at;
      }
      const auto backward = small.Backward(text, at, a);
      ASSERT_EQ(backward, reference.Backward(whole, at, b)) << at;
      if (backward == search::TDocumentFindStatus::Found) {
        EXPECT_EQ(a.From, b.From) << at;
        EXPECT_EQ(a.Length, b.Length) << at;
      }
    }
  }
}

// A new search renews the editor's find marks and tells the painter what it was; a search that
// goes on keeps them.
TEST_F(FindNextTest, ANewSearchRenewsTheFindMarks) {
  active().SetText(u"ab AB ab");
  active().SetSearchHighlightEnabled(true);
  active().HighlightFinds().Add(u"old");
  form().FAdvSearchOpt.bCase = true;
  search(QStringLiteral("ab"));
  ASSERT_TRUE(nextInMemo());
  const TFindAllSettings& marks = active().FindAllSettingsRef();
  EXPECT_TRUE(marks.bFindReplace);
  EXPECT_TRUE(marks.bCase);
  EXPECT_FALSE(marks.bRegEx);
  ASSERT_EQ(active().HighlightFinds().Count(), 1);
  EXPECT_NE(active().HighlightFinds().Get(0).find(u"ab"), std::u16string::npos);
  EXPECT_EQ(active().HighlightFinds().Get(0).find(u"old"), std::u16string::npos);
  ASSERT_TRUE(nextInMemo());
  EXPECT_EQ(where(), "6,0-8,0");  // "AB" is passed over with case on
  EXPECT_EQ(active().HighlightFinds().Count(), 1);
  form().FAdvSearchOpt.bCase = false;
}

// Every road to the expression engine gives it the expression as typed: find next, find
// previous, Find All, count and replace all find the same matches of the same text, also for
// escapes the engine reads itself and for matches over line breaks.
TEST_F(FindNextTest, EveryRoadFindsTheSameMatches) {
  std::u16string doc;
  for (int i = 0; i < 12; ++i) {
    doc += u"int a" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u" = f(x.y); /* c\r\n * d */\r\n";
    if (i % 4 == 0) doc += u"\\path\\to (z)\r\n\r\n";
  }
  active().SetText(doc);
  const std::vector<std::u16string> expressions = {u"\\x2e",         u"x\\x2ey",       u"\\x28",  u"\\x5c",
                                                   u"\\r?\\n",       u"\\r\\n\\r\\n", u"(?s)/\\*.*?\\*/", u"\\bint\\b",
                                                   u"[^;]+;",        u"\\s+\\*",       u"^$",     u"\\R\\R"};
  form().FAdvSearchOpt.bRegular = true;
  form().FAdvSearchOpt.bCase = true;
  FAnswer = app::mrNo;  // the question at the end: no wrapping
  using Hit = std::tuple<int, int, int>;  // line, column, length
  const auto selected = [this]() -> Hit {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    active().OrderedSelection(sx, sy, ex, ey);
    if (sx == ex && sy == ey) return {active().CurY(), active().CurX(), 0};
    return {sy, sx, static_cast<int>(active().TextFromPos(ex, ey) - active().TextFromPos(sx, sy))};
  };
  for (const std::u16string& expression : expressions) {
    SCOPED_TRACE(QString::fromStdU16String(expression).toStdString());
    // Forward from the top and backward from the end, a press at a time.
    std::vector<Hit> forward;
    std::vector<std::size_t> offsets;  // where each begins in the text
    search(QString::fromStdU16String(expression));
    for (int press = 0; press < 500 && nextInMemo(); ++press) {
      forward.push_back(selected());
      offsets.push_back(static_cast<std::size_t>(active().TextFromPos(std::get<1>(forward.back()), std::get<0>(forward.back()))));
    }
    std::vector<Hit> backward;
    search(QString::fromStdU16String(expression));
    for (int press = 0; press < 500 && nextInMemo(true); ++press) backward.insert(backward.begin(), selected());
    EXPECT_FALSE(forward.empty());
    EXPECT_EQ(backward, forward);

    // Find All lists them.
    form().FFindText = QString::fromStdU16String(expression);
    form().FindAll(false, false, false);
    ASSERT_TRUE(test::serveUntil([this] { return !form().SearchRunning(); }));
    std::vector<Hit> listed;
    const search::TSearchResults& results = form().Search().Results;
    for (std::size_t k = 0; k < results.HitCount(); ++k) {
      const search::TResultHit hit = results.Hit(k);
      listed.emplace_back(hit.Line, hit.PosX, hit.FoundLength);
    }
    EXPECT_EQ(listed, forward);
    // A count counts them.
    form().FindAll(false, false, true);
    ASSERT_TRUE(test::serveUntil([this] { return !form().SearchRunning(); }));
    for (QDialog* dialog : form().findChildren<QDialog*>()) dialog->close();
    EXPECT_EQ(form().Search().LastCount.Total, static_cast<int>(forward.size()));
    // Replace all puts brackets around the same matches.
    form().ReplaceAll(false, QString::fromStdU16String(expression), QStringLiteral("<$0>"));
    ASSERT_TRUE(test::serveUntil([this] { return !form().SearchRunning(); }));
    std::u16string expected = doc;
    for (std::size_t k = forward.size(); k-- > 0;) {
      const auto at = offsets[k];
      expected.insert(at + static_cast<std::size_t>(std::get<2>(forward[k])), u">");
      expected.insert(at, u"<");
    }
    EXPECT_EQ(text(), expected);
    active().Undo();
    ASSERT_EQ(text(), doc);
  }
  form().FAdvSearchOpt = search::TAdvSearchOptions{};
}

// A search that runs long leaves the window answering: an expression that runs into its step
// limit reports so, but the window served its events meanwhile.
TEST_F(FindNextTest, ARunawayExpressionLeavesTheWindowAnswering) {
  active().SetText(std::u16string(30000, u'a') + u"b");
  form().FAdvSearchOpt.bRegular = true;
  search(QStringLiteral("(a+)+$"));
  int ticks = 0;
  QTimer timer;
  timer.setInterval(2);
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start();
  EXPECT_EQ(form().FindNextInMemo(false, true, true, false), -1);
  timer.stop();
  ASSERT_EQ(FPrompts.size(), 1);
  EXPECT_EQ(FPrompts[0], app::LangString(u"FindReplace", u"902"));
  EXPECT_GT(ticks, 0) << "the window's events waited for the whole search";
  form().FAdvSearchOpt.bRegular = false;
}

// Escape stops a search that is under way: no question, no message, the caret where it was.
TEST_F(FindNextTest, EscapeStopsAFindUnderWay) {
  std::u16string doc;
  for (int i = 0; i < 40000; ++i) doc += u"a line of text that holds nothing to find\r\n";
  active().SetText(doc);
  active().SetTextCursor(3, 2, true);
  // Steps of a plain search as short as can be, so that the key comes between two.
  search::SetPlainFindStep(std::chrono::microseconds(0));
  for (const bool regular : {true, false}) {
    form().FAdvSearchOpt.bRegular = regular;
    form().FAdvSearchOpt.bFromCursor = true;
    search(regular ? QStringLiteral("nowhere\\d") : QStringLiteral("nowhere"));
    FPrompts.clear();
    QTimer::singleShot(0, &form(), [this] { QTest::keyClick(form().windowHandle(), Qt::Key_Escape); });
    EXPECT_FALSE(nextInMemo());
    EXPECT_TRUE(FPrompts.isEmpty()) << "stopped, not at the end";
    EXPECT_EQ(where(), "caret 3,2");
  }
  search::SetPlainFindStep(search::kPlainFindStep);
  form().FAdvSearchOpt = search::TAdvSearchOptions{};
}

}  // namespace
}  // namespace wexo
