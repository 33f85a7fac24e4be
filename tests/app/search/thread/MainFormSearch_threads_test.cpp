// The window's searches: find all lists the hits with its summary, a count keeps the distinct
// texts once and counts every hit in its dialog, a replace on a read-only document starts
// nothing and says so, a bad expression is reported after the search, and the window survives
// the user: a second request, the tab closed or the window destroyed while a search runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "../../MainWindowFixture.h"
#include "SearchTestHost.h"
#include "app/search/thread/WindowSearch.h"
#include "app/settings/LanguageFiles.h"

namespace wexo {
namespace {

// Runs searches through the real main window. A test fills the active editor, sets FFindText and
// the switches in FAdvSearchOpt, and calls FindAll, FindInFiles or ReplaceAll. Those calls start a
// search that goes on while events are served, so the results in state() are complete once
// searchEnds() has returned true. The interrupting tests wait for a first sign of progress instead
// and then act on the window. SetUp must have put the language file in place and waited for the
// first editor before a test body runs.
class WindowSearchTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The shipped English texts, so that the summaries read as the user reads them.
    const std::filesystem::path shipped = std::filesystem::path(WEXO_TEST_DATA_DIR).parent_path().parent_path() / "data/Language/eng.ini";
    QFile source(QString::fromStdString(shipped.string()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    write(QStringLiteral("config/Wexo/Language/eng.ini"), source.readAll());
    form().resize(700, 500);
    form().show();
    // The tests use active() straight away, and it dereferences the current editor without a
    // check.
    ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
  }

  // Looks up the current editor at each call, so after emfNewClick it means the new tab. A
  // reference kept from before would still mean the old one.
  TQXMemo& active() { return *form().GetMemoControl(-1); }
  // Serves events until no search is running, which is what lets the search get on. False means
  // that the time ran out first, so callers assert on it before they read results.
  bool searchEnds() {
    return test::serveUntil([this] { return !form().SearchRunning(); });
  }
  search::TWindowSearch& state() { return form().Search(); }
};

TEST_F(WindowSearchTest, FindAllListsTheHitsFileByFileWithItsSummary) {
  // The header checks below compare English wording, so the test first makes sure that the
  // language file was taken up.
  ASSERT_EQ(app::LangString(u"FindReplace", u"136"), QStringLiteral("Search:"));
  active().SetText(u"ab x ab\r\nno\r\nAB");
  form().FFindText = QStringLiteral("ab");
  form().FindAll(false, false, false);
  ASSERT_TRUE(searchEnds());
  ASSERT_EQ(state().Results.HitCount(), 3u);
  EXPECT_EQ(state().Results.Hit(2).Line, 2);
  ASSERT_EQ(state().Results.FileCount(), 1u);
  EXPECT_EQ(state().Results.File(0).Hits, 3);
  EXPECT_TRUE(state().ResultHeader.startsWith(QStringLiteral("Search:  \"ab\"  (3 hits in 1 of 1 files)  -  ")))
      << state().ResultHeader.toStdString();
  EXPECT_EQ(form().FSearchTotal, 3);
  EXPECT_EQ(form().FSearchCount, 0);
  EXPECT_TRUE(FPrompts.isEmpty());

  // Every open document: one file entry each.
  form().emfNewClick();
  active().SetText(u"xab");
  // The first flag asks for the open documents, the second for folders. Three hits in the old tab
  // and one in the new make 4 in 2 files.
  form().FindInFiles(true, false);
  ASSERT_TRUE(searchEnds());
  EXPECT_EQ(state().Results.FileCount(), 2u);
  EXPECT_EQ(state().Results.HitCount(), 4u);
  EXPECT_TRUE(state().ResultHeader.contains(QStringLiteral("(4 hits in 2 of 2 files)"))) << state().ResultHeader.toStdString();
}

// The editor learns what this search was, for its painter, and forgets the marks of the last.
TEST_F(WindowSearchTest, FindAllRecordsItsSwitchesInTheEditorAndClearsOldMarks) {
  active().SetText(u"ab x\r\nab");
  active().AddHighlightFindToList(u"x", false, false, false);
  active().Lines().GetMutableLineAttribute(1)->FindId = 3;
  form().FFindText = QStringLiteral("ab");
  form().FAdvSearchOpt.bCase = true;
  form().FAdvSearchOpt.bMatchWord = true;
  form().FindAll(true, false, false);
  ASSERT_TRUE(searchEnds());
  const TFindAllSettings& settings = active().FindAllSettingsRef();
  EXPECT_TRUE(settings.bCase);
  EXPECT_TRUE(settings.bWord);
  EXPECT_TRUE(settings.bCursor);
  EXPECT_FALSE(settings.bRegEx);
  EXPECT_FALSE(settings.bFindReplace);
  EXPECT_EQ(active().Lines().GetLineAttribute(1).FindId, 0);
  EXPECT_EQ(active().HighlightFinds().Count(), 0);
  form().FAdvSearchOpt.bCase = false;
  form().FAdvSearchOpt.bMatchWord = false;
}

TEST_F(WindowSearchTest, FindInFoldersListsTheFilesHitsAndSaysWhatCouldNotBeRead) {
  write(QStringLiteral("tree/a.txt"), "foo\nbar foo\n");
  write(QStringLiteral("tree/sub/b.txt"), "no\r\nfoo");
  write(QStringLiteral("tree/c.txt"), "nothing here");
  write(QStringLiteral("other/d.txt"), "foo");
  // The link's name fits *.txt but its target does not exist, so the file is listed and then
  // cannot be opened.
  std::filesystem::create_symlink(FRoot / "tree/missing.txt", FRoot / "tree/dangling.txt");
  form().FFindText = QStringLiteral("foo");
  // The doubled semicolon leaves an empty entry between the two folders; it must add neither files
  // nor an error.
  form().FAdvSearchOpt.sFolder = (file(QStringLiteral("tree")) + QStringLiteral(";;") + file(QStringLiteral("other"))).toStdU16String();
  form().FAdvSearchOpt.sFileTypes = u"*.txt";
  form().FindInFiles(false, true);
  ASSERT_TRUE(searchEnds());
  std::vector<std::string> found;
  for (std::size_t i = 0; i < state().Results.HitCount(); ++i) {
    const search::TResultHit hit = state().Results.Hit(i);
    // Keeps the last two parts of the path, so tree/sub/b.txt appears as sub/b.txt.
    found.push_back(QString::fromStdU16String(hit.File).section(QLatin1Char('/'), -2).toStdString() + ":" +
                    std::to_string(hit.Line) + ":" + std::to_string(hit.PosX));
  }
  EXPECT_EQ(found, (std::vector<std::string>{"tree/a.txt:0:0", "tree/a.txt:1:4", "sub/b.txt:1:0", "other/d.txt:0:0"}));
  EXPECT_EQ(state().Results.FileCount(), 3u);
  ASSERT_EQ(state().UnreadableFiles.size(), 1u);
  EXPECT_TRUE(state().UnreadableFiles[0].ends_with(u"dangling.txt"));
  // Three files have hits and c.txt was read without one, which makes 3 of 4. The dangling link is
  // not among the four and is told separately at the end.
  EXPECT_TRUE(state().ResultHeader.contains(QStringLiteral("(4 hits in 3 of 4 files)  -  "))) << state().ResultHeader.toStdString();
  EXPECT_TRUE(state().ResultHeader.endsWith(QStringLiteral("1 files could not be read"))) << state().ResultHeader.toStdString();
}

// A replace-all runs in steps between the window's events: Escape stops it, the document stays
// as it was and no undo step is left; the window tells how far it came while it ran.
TEST_F(WindowSearchTest, EscapeStopsAReplaceAllAndLeavesTheDocumentAsItWas) {
  form().activateWindow();
  ASSERT_TRUE(test::serveUntil([this] { return QApplication::activeWindow() == &form(); }, std::chrono::seconds(10)));
  std::u16string text;
  for (int i = 0; i < 20000; ++i) text += u"ab\n";
  active().SetText(text);
  // Starting from an empty undo list makes the zero count below speak for the replace alone.
  active().ClearUndoList();
  // The text is taken a few hundred lines a step.
  state().Host->PrepareBudget = std::chrono::microseconds(0);
  form().FAdvSearchOpt.bRegular = true;
  // Queued before the replace is started but delivered when events are next served, so the key
  // press arrives while the search is running. Sent directly from here, it would come before there
  // was anything to stop.
  QTimer::singleShot(0, &form(), [this] { QTest::keyClick(form().windowHandle(), Qt::Key_Escape); });
  form().ReplaceAll(false, QStringLiteral("\\n"), QStringLiteral(" "));
  ASSERT_TRUE(searchEnds());
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 60000 characters on a
  // failure.
  EXPECT_TRUE(active().GetText() == text);
  EXPECT_EQ(active().InternalUndoList().Count(), 0);
  EXPECT_FALSE(active().ReadOnly()) << "the search gave the document back";
  EXPECT_TRUE(state().ResultHeader.contains(app::LangString(u"FindReplace", u"908"))) << state().ResultHeader.toStdString();
  form().FAdvSearchOpt.bRegular = false;
}

// Hidden files and folders are not searched, and the header says how many were left out.
TEST_F(WindowSearchTest, HiddenFilesAndFoldersAreCountedInTheHeader) {
  write(QStringLiteral("tree/a.txt"), "foo");
  write(QStringLiteral("tree/.hidden.txt"), "foo");
  write(QStringLiteral("tree/.cache/b.txt"), "foo");
  write(QStringLiteral("tree/sub/.c.txt"), "foo");
  form().FFindText = QStringLiteral("foo");
  form().FAdvSearchOpt.sFolder = file(QStringLiteral("tree")).toStdU16String();
  form().FAdvSearchOpt.sFileTypes = u"*.txt";
  form().FindInFiles(false, true);
  ASSERT_TRUE(searchEnds());
  EXPECT_EQ(state().Results.HitCount(), 1u);
  // The two hidden files and the folder .cache make three. The folder counts once, and b.txt
  // inside it is not counted on its own.
  ASSERT_EQ(state().HiddenSkipped.size(), 3u);
  EXPECT_TRUE(state().HiddenSkipped[0].ends_with(u"tree/.cache"));
  EXPECT_TRUE(state().ResultHeader.endsWith(QStringLiteral("3 hidden files and folders were skipped")))
      << state().ResultHeader.toStdString();
}

TEST_F(WindowSearchTest, ACountKeepsEachTextOnceAndCountsEveryHitInItsDialog) {
  active().SetText(u"ab x ab\r\nAb ab");
  form().FFindText = QStringLiteral("ab");
  form().FindAll(false, false, true);
  ASSERT_TRUE(searchEnds());
  ASSERT_TRUE(state().HasCount);
  EXPECT_EQ(state().LastCount.Total, 4);
  // All four hits match without regard to case, but texts are told apart by their exact spelling:
  // ab comes three times and is kept once, Ab is a second entry. The order is that of first
  // appearance.
  EXPECT_EQ(state().LastCount.Lines, (std::vector<std::u16string>{u"ab", u"Ab"}));
  EXPECT_EQ(state().LastCount.Info1, QStringLiteral("4 hits"));
  EXPECT_EQ(state().Results.HitCount(), 0u);  // nothing listed
  EXPECT_EQ(state().FFindMatchList, nullptr);
  EXPECT_TRUE(FPrompts.isEmpty());
  // The count ends in its dialog, which does not hold up the window's loop.
  ASSERT_TRUE(test::serveUntil([] { return QApplication::activeModalWidget() != nullptr; }));
  EXPECT_EQ(QApplication::activeModalWidget()->objectName(), QStringLiteral("SearchCountForm"));
  // The dialog is modal and would otherwise still be open when the fixture takes the window down.
  QApplication::activeModalWidget()->close();
}

TEST_F(WindowSearchTest, AReplaceOnAReadOnlyDocumentStartsNothingAndSaysSo) {
  active().SetText(u"a a a");
  active().SetReadOnly(true);
  form().ReplaceAll(false, QStringLiteral("a"), QStringLiteral("b"));
  EXPECT_FALSE(form().SearchRunning());
  EXPECT_EQ(active().GetText(), u"a a a");
  EXPECT_TRUE(form().StatusBar->SimplePanel());
  EXPECT_EQ(form().FReplaceResultString, QStringLiteral("The document is read-only: nothing was replaced."));
  EXPECT_TRUE(form().ReplaceResultInStatusbarTimer->isActive());
  EXPECT_EQ(form().ReplaceResultInStatusbarTimer->interval(), 5000);
  // The timer's end takes the message away.
  form().ReplaceResultInStatusbarTimerTimer();
  EXPECT_FALSE(form().StatusBar->SimplePanel());
  EXPECT_FALSE(form().ReplaceResultInStatusbarTimer->isActive());
}

TEST_F(WindowSearchTest, ReplaceAllListsWhatItReplacedWithItsSummary) {
  active().SetText(u"a x a\r\nno");
  form().ReplaceAll(false, QStringLiteral("a"), QStringLiteral("b"));
  ASSERT_TRUE(searchEnds());
  EXPECT_EQ(active().GetText(), u"b x b\r\nno");
  ASSERT_EQ(state().Results.HitCount(), 2u);
  EXPECT_TRUE(state().Results.Hit(0).Replace);
  EXPECT_TRUE(state().ResultHeader.startsWith(QStringLiteral("Replace:  \"a\" => \"b\"  (2 hits in 1 of 1 files)")))
      << state().ResultHeader.toStdString();
  // One replace-all adds one here, although it replaced two places.
  EXPECT_EQ(form().FReplacementCount, 1);
  active().Undo();
  EXPECT_EQ(active().GetText(), u"a x a\r\nno");
}

TEST_F(WindowSearchTest, ABadExpressionIsReportedAfterTheSearch) {
  active().SetText(u"text (");
  form().FAdvSearchOpt.bRegular = true;
  form().FFindText = QStringLiteral("(");
  form().FindAll(false, false, false);
  ASSERT_TRUE(searchEnds());
  ASSERT_EQ(FPrompts.size(), 1);
  EXPECT_TRUE(FPrompts[0].startsWith(QStringLiteral("The regular expression is not valid."))) << FPrompts[0].toStdString();
  EXPECT_GT(FPrompts[0].size(), QStringLiteral("The regular expression is not valid.").size());  // with the reason
  EXPECT_TRUE(state().ResultHeader.contains(QStringLiteral("0 hits"))) << state().ResultHeader.toStdString();
}

TEST_F(WindowSearchTest, ASecondRequestReplacesTheRunningSearch) {
  active().SetText(test::ManyHits(20000));
  form().FFindText = QStringLiteral("ab");
  form().FindAll(false, false, false);
  ASSERT_TRUE(test::serveUntil([this] { return state().Results.HitCount() > 0; }));
  ASSERT_TRUE(form().SearchRunning());
  form().FFindText = QStringLiteral("b a");
  form().FindAll(false, false, false);
  ASSERT_TRUE(searchEnds());
  // Four "b a" hits on each of 20000 lines. Hits kept from the first search would raise the
  // number.
  EXPECT_EQ(state().Results.HitCount(), 80000u);
  for (std::size_t i = 0; i < state().Results.HitCount(); ++i) {
    const search::TResultHit hit = state().Results.Hit(i);
    // PosX counts from the start of the line, while LineText may begin TextOffset characters into
    // it, so the difference is the index within the text: PosX 7 with offset 5 gives index 2. A
    // hit left from the search for ab would begin with an a and fail here.
    ASSERT_EQ(hit.LineText.substr(static_cast<std::size_t>(hit.PosX - hit.TextOffset), 3), u"b a");
  }
  EXPECT_EQ(form().FSearchTotal, 80000);
}

TEST_F(WindowSearchTest, ClosingTheTabWhileASearchRunsEndsItCleanly) {
  form().emfNewClick();
  ASSERT_EQ(form().GetPageCount(), 2);
  ASSERT_TRUE(test::InstallCpp(active()));
  active().SetText(test::ManyHits(20000));
  form().FFindText = QStringLiteral("ab");
  // Skipping strings makes the search ask the editor's lexer as it goes, so it notices the closed
  // tab before all hits are listed.
  form().FAdvSearchOpt.bSkipStrings = true;
  form().FindAll(false, false, false);
  ASSERT_TRUE(test::serveUntil([this] { return state().Results.HitCount() > 0; }));
  form().RemoveDocumentTab(1);
  ASSERT_TRUE(searchEnds());
  EXPECT_LT(state().Results.HitCount(), 100000u);
  EXPECT_TRUE(FPrompts.isEmpty());
}

TEST_F(WindowSearchTest, DestroyingTheWindowWhileAReplaceAllRunsEndsItCleanly) {
  ASSERT_TRUE(test::InstallCpp(active()));
  active().SetText(test::ManyHits(20000));
  form().FAdvSearchOpt.bSkipComments = true;
  form().ReplaceAll(false, QStringLiteral("ab"), QStringLiteral("x"));
  // The pass holds the document while it asks about comments: it is under way.
  ASSERT_TRUE(test::serveUntil([this] { return active().ReadOnly(); }));
  ASSERT_TRUE(form().SearchRunning());
  // From here on form(), active() and state() no longer refer to the destroyed window. The test
  // passes if serving the events that are left does no harm.
  FForm.reset();
  test::serveUntil([] { return false; }, std::chrono::milliseconds(50));
}

TEST_F(WindowSearchTest, DestroyingTheWindowWhileASearchRunsEndsItCleanly) {
  for (const bool count : {false, true}) {
    // The first round destroyed the window and SetUp does not run again within a test, so the
    // second round builds a new one and repeats the wait for its editor.
    if (!FForm) {
      form().show();
      ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
    }
    active().SetText(test::ManyHits(20000));
    form().FFindText = QStringLiteral("ab");
    form().FindAll(false, false, count);
    // A count lists nothing, so Results would stay empty; its progress shows in FSearchTotal
    // instead.
    ASSERT_TRUE(test::serveUntil([this, count] { return count ? form().FSearchTotal > 0 : state().Results.HitCount() > 0; }));
    ASSERT_TRUE(form().SearchRunning());
    FForm.reset();
    test::serveUntil([] { return false; }, std::chrono::milliseconds(50));
  }
}

}  // namespace
}  // namespace wexo
