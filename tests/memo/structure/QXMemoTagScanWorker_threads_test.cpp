// The tag lists as the worker builds them: the host gets the list in one call while the worker
// waits, the rows get their ids, the request is answered only when the host takes the list, a
// document above the size limit is listed only on demand, and nothing is built for no host.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "../lexer/LexerTestSupport.h"
#include "../worker/WorkerTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/structure/QXMemoStructure.h"
#include "memo/worker/BkThread.h"

namespace wexo {
namespace {

using namespace std::chrono_literals;

/** A host with a tag panel: it copies the list it is handed and takes it or not. */
struct TagPanel {
  std::vector<std::u16string> Entries;
  std::vector<bool> News;
  bool Take = true;
  void Attach(TQXMemo& memo) {
    memo.OnUpdateCodeExplorerTagsList = [this](TQXCustomMemo*, TElWideStringList* list, bool bNew, bool& bReturn) {
      Entries.clear();
      for (int i = 0; i < list->Count(); ++i) Entries.push_back(list->Get(i));
      News.push_back(bNew);
      bReturn = Take;
    };
  }
};

class TagScanWorkerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::guiApplication();
    test::useShortWorkerWaits();
  }
  static void TearDownTestSuite() { TBackgroundThread::SetTiming(TWorkerTiming{}); }

  void LoadXml(const std::u16string& text) {
    memo.setFocusPolicy(Qt::NoFocus);
    memo.show();
    ASSERT_TRUE(test::InstallShipped(memo, "XML.syx", u"XML"));
    memo.SetXML(true);
    memo.SetText(text);
  }
  /** Serves the window until the worker has run `cycles` more cycles. */
  bool Idle(std::uint64_t cycles) {
    const std::uint64_t from = memo.BkThread() != nullptr ? memo.BkThread()->Cycles() : 0;
    return test::serveUntil([&] { return memo.BkThread() != nullptr && memo.BkThread()->Cycles() >= from + cycles; });
  }

  TQXMemo memo;
  TagPanel panel;
};

const std::u16string kXml = u"<?xml version=\"1.0\"?>\r\n<root>\r\n  <item id=\"1\">a</item>\r\n  <item id=\"2\"/>\r\n</root>";

TEST_F(TagScanWorkerTest, TheHostGetsTheListAndTheRowsTheirIds) {
  LoadXml(kXml);
  panel.Attach(memo);
  memo.SuspendThread(false);
  memo.SetUpdateCodeExplorerTags(true);
  ASSERT_TRUE(test::serveUntil([&] { return !panel.News.empty(); }));
  EXPECT_EQ(panel.Entries, (std::vector<std::u16string>{u"?xml version=\"1.0\"", u"root", u"\titem id=\"1\"", u"\titem id=\"2\""}));
  EXPECT_TRUE(panel.News.front()) << "the first list is new";
  EXPECT_FALSE(memo.UpdateCodeExplorerTags()) << "the host took the list";
  const TQXCustomMemo::HaltScope halt(memo);
  std::vector<int> ids;
  for (int row = 0; row < memo.Lines().Count(); ++row) ids.push_back(memo.Structure().TagIdOf(row));
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 0}));
}

TEST_F(TagScanWorkerTest, AListTheHostDeclinesIsBuiltAgain) {
  LoadXml(kXml);
  panel.Take = false;
  panel.Attach(memo);
  memo.SuspendThread(false);
  memo.SetUpdateCodeExplorerTags(true);
  ASSERT_TRUE(test::serveUntil([&] { return panel.News.size() >= 2; }));
  EXPECT_EQ(panel.News, (std::vector<bool>{true, false}));
  EXPECT_TRUE(memo.UpdateCodeExplorerTags());
}

TEST_F(TagScanWorkerTest, NoHostNoScan) {
  LoadXml(kXml);
  memo.SuspendThread(false);
  memo.SetUpdateCodeExplorerTags(true);
  ASSERT_TRUE(test::serveUntil([&] { return !memo.UpdateCodeExplorerTags(); }));
  ASSERT_TRUE(Idle(200));
  EXPECT_EQ(memo.BkThread()->TagScans(), 0u);
}

TEST_F(TagScanWorkerTest, LargeDocumentsAreListedOnDemand) {
  LoadXml(kXml);
  panel.Attach(memo);
  memo.Structure().SetTagListLimit(20);
  memo.SuspendThread(false);
  memo.SetUpdateCodeExplorerTags(true);
  ASSERT_TRUE(test::serveUntil([&] { return !memo.UpdateCodeExplorerTags(); }));
  ASSERT_TRUE(Idle(200));
  EXPECT_TRUE(panel.News.empty()) << "above the limit nothing is listed unasked";
  memo.Structure().RequestTagList();
  ASSERT_TRUE(test::serveUntil([&] { return panel.News.size() == 1; }));
  EXPECT_EQ(panel.Entries.size(), 4u);
  memo.SetUpdateCodeExplorerTags(true);
  ASSERT_TRUE(test::serveUntil([&] { return !memo.UpdateCodeExplorerTags(); }));
  ASSERT_TRUE(Idle(200));
  EXPECT_EQ(panel.News.size(), 1u) << "one list per demand";
}

TEST_F(TagScanWorkerTest, AnUnclosedCommentHandsNothingOverAndKeepsTheRequest) {
  LoadXml(u"<root>\r\n<!-- open\r\n<a/>");
  panel.Attach(memo);
  memo.SuspendThread(false);
  memo.SetUpdateCodeExplorerTags(true);
  ASSERT_TRUE(Idle(400));
  EXPECT_TRUE(panel.News.empty());
  EXPECT_TRUE(memo.UpdateCodeExplorerTags());
}

TEST_F(TagScanWorkerTest, ServerBlocksAreTestedOnTheWindowThread) {
  memo.setFocusPolicy(Qt::NoFocus);
  memo.show();
  ASSERT_TRUE(test::InstallShipped(memo, "Html.syx", u"Html"));
  memo.SetIsHtml(true);
  memo.SetText(u"<html>\r\n<body>\r\n<?php echo \"?>\"; ?>\r\n<p class=\"x\">\r\n</body>\r\n</html>");
  panel.Attach(memo);
  memo.SuspendThread(false);
  memo.SetUpdateCodeExplorerTags(true);
  ASSERT_TRUE(test::serveUntil([&] { return !panel.News.empty(); }));
  EXPECT_EQ(panel.Entries, (std::vector<std::u16string>{u"html", u"\tbody", u"\t\tp class=\"x\""}));
}

// Edits while the worker scans a long document: every list the host gets is the list of the
// document as it was when that scan began and ended (no scan hands over across an edit).
TEST_F(TagScanWorkerTest, EditsDuringScansNeverHandOverAMixedList) {
  std::u16string text = u"<root>";
  for (int i = 0; i < 20000; ++i) text += u"\r\n  <e n=\"" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\"/>";
  text += u"\r\n</root>";
  LoadXml(text);
  int lists = 0;
  bool consistent = true;
  memo.OnUpdateCodeExplorerTagsList = [&](TQXCustomMemo* sender, TElWideStringList* list, bool, bool& bReturn) {
    ++lists;
    // One entry per element row: the list matches the rows the window holds now.
    consistent = consistent && list->Count() == sender->Lines().Count() - 1;
    bReturn = false;
  };
  memo.SuspendThread(false);
  memo.SetUpdateCodeExplorerTags(true);
  for (int k = 0; k < 30; ++k) {
    ASSERT_TRUE(Idle(20));
    const TQXCustomMemo::HaltScope halt(memo);
    memo.Lines().InsertSilent(1 + k, u"  <x/>");
  }
  ASSERT_TRUE(test::serveUntil([&] { return lists > 0; }));
  EXPECT_TRUE(consistent);
}

// The to-do list reaches the host, and an item of it leads to its marker also after the rows
// were scanned again (the items keep their numbers).
TEST_F(TagScanWorkerTest, ToDoItemsLeadToTheirRowsAfterARescan) {
  memo.setFocusPolicy(Qt::NoFocus);
  memo.show();
  test::installStubDefinition(memo);
  memo.SetText(u"int a;\r\nint b; // TODO check b\r\nint c;\r\n/* NOTE c */");
  std::vector<std::pair<std::u16string, int>> items;
  memo.OnUpdateTodoList = [&](TQXCustomMemo*, TElWideStringList* list) {
    if (list == nullptr) return;
    items.clear();
    for (int i = 0; i < list->Count(); ++i)
      items.emplace_back(list->Get(i), dynamic_cast<const TCEListObjectType*>(list->GetObject(i))->idNr);
  };
  memo.SetUpdateSyntax(true);
  memo.SetUpdateFolding(true);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return items.size() == 2; }));
  EXPECT_EQ(items[0].first, u"2. TODO check b");
  EXPECT_EQ(items[1].first, u"4. NOTE c ");
  const int todo = items[0].second;
  const std::uint64_t passes = memo.BkThread()->FullPasses();
  {
    const TQXCustomMemo::HaltScope halt(memo);
    memo.ClearLineStylesFrom(0);
    memo.SetUpdateSyntax(true);
    memo.SetUpdateFolding(true);
  }
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->FullPasses() > passes; }));
  const TQXCustomMemo::HaltScope halt(memo);
  memo.FindTodoItem(todo);
  EXPECT_EQ(memo.CurY(), 1);
  EXPECT_EQ(memo.CurX(), 10);
}

}  // namespace
}  // namespace wexo
