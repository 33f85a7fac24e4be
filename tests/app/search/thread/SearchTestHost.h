// A search host for the thread's tests: tabs of real editors (a tab may hold none), the active
// one chosen by the test, and everything the search reports collected. The test acts between
// steps, as a user would, through `afterItems`.
#pragma once

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../AppTestSupport.h"
#include "app/search/thread/AdvSearchThread.h"
#include "app/search/thread/MemoSearchHost.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"

namespace wexo::test {

class SearchTestHost final : public search::TMemoSearchHost {
public:
  QObject* StepContext() override { return &FContext; }
  int TabCount() override {
    checkThread();
    return static_cast<int>(Tabs.size());
  }
  void AddSearchItems(std::vector<search::TSearchHit>&& hits) override {
    checkThread();
    for (auto& hit : hits) Hits.push_back(std::move(hit));
    ++Batches;
  }
  void SetSearchCount(int count) override {
    checkThread();
    Count = count;
  }
  void SearchDone(const search::TSearchOutcome& outcome) override {
    checkThread();
    Done = outcome;
    if (onDone) onDone();
  }
  bool LexerPlaces(search::TDocumentId document, const std::vector<search::TLexerProbe>& probes,
                   std::vector<int>& places) override {
    ++Probes;
    if (onProbe) onProbe();
    return TMemoSearchHost::LexerPlaces(document, probes, places);
  }
  void EndOfDocument(search::TDocumentId document, const search::TDocumentSnapshot& snapshot) override {
    checkThread();
    ++Ends;
    TMemoSearchHost::EndOfDocument(document, snapshot);
  }

  /** Adds a tab with an editor holding `text` (or a tab without an editor). */
  TQXMemo* addTab(const std::u16string& text, const std::string& path = {}, bool withEditor = true) {
    if (!withEditor) {
      Tabs.emplace_back();
      return nullptr;
    }
    auto memo = std::make_unique<TQXMemo>();
    memo->SetText(text);
    if (!path.empty()) memo->SetFilePath(path);
    Tabs.push_back(std::move(memo));
    return Tabs.back().get();
  }
  /** Starts a search and serves events until it has ended. */
  search::TSearchOutcome run(const search::TAdvSearchOptions& options) {
    Done.reset();
    search::TAdvSearchThread thread(*this, options);
    thread.Start();
    EXPECT_TRUE(serveUntil([this] { return Done.has_value(); })) << "the search did not end";
    return Done.value_or(search::TSearchOutcome{});
  }

  std::vector<std::unique_ptr<TQXMemo>> Tabs;
  std::size_t Active = 0;
  std::vector<search::TSearchHit> Hits;
  int Batches = 0;
  int Probes = 0;
  int Ends = 0;
  int Count = -1;
  std::optional<search::TSearchOutcome> Done;
  std::function<void()> onDone;
  std::function<void()> onProbe;
  bool OffThread = false;  // a step ran on another thread than the window's

protected:
  TQXMemo* ActiveEditor() override { return Active < Tabs.size() ? Tabs[Active].get() : nullptr; }
  TQXMemo* EditorOfTab(int tab) override {
    return tab >= 0 && static_cast<std::size_t>(tab) < Tabs.size() ? Tabs[static_cast<std::size_t>(tab)].get() : nullptr;
  }

private:
  void checkThread() {
    if (QThread::currentThread() != FContext.thread()) OffThread = true;
  }
  QObject FContext;
};

/** Options of a find all in the active document. */
inline search::TAdvSearchOptions FindAllOptions(const std::u16string& find) {
  search::TAdvSearchOptions o;
  o.sFind = find;
  o.bCurrent = true;
  o.bListItemsFound = true;
  return o;
}

/** Loads the shipped C++ highlighter into an editor. */
inline bool InstallCpp(TQXMemo& memo) {
  memo.Syntax().FreeSyntaxStyles();
  TQXSyntax loader;
  const TSyntaxLoadResult r =
      loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_TEST_DATA_DIR) + "/../../data/Syntax/Cpp.syx", u"C++");
  if (!r.Ok()) return false;
  memo.Syntax().Installed();
  return true;
}

/** A text of `lines` lines, each "ab ab ab ab ab". */
inline std::u16string ManyHits(int lines) {
  std::u16string text;
  for (int i = 0; i < lines; ++i) {
    if (i > 0) text += u"\r\n";
    text += u"ab ab ab ab ab";
  }
  return text;
}

}  // namespace wexo::test
