/** @file WindowSearch.h
 *  A main window's search state: its one search thread, the host the thread talks to, and what
 *  the searches reported (the hits file by file, the distinct texts of a count, the summary).
 *  The results panel and the count dialog show these; the window fills them
 *  (window/MainFormSearch.cpp). */
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/search/engine/SearchHit.h"
#include "app/search/results/SearchResults.h"
#include "app/search/results/SearchResultsModel.h"
#include "app/search/thread/AdvSearchThread.h"
#include "app/search/thread/MemoSearchHost.h"

namespace wexo::app {
class TMainForm;
}

namespace wexo::search {

/** The distinct matched texts of a count (compared exactly), in the order of their first hit,
 *  each with its number of hits. */
class TFindMatchList {
public:
  /** Counts one hit; true when the text is new to the list. */
  bool Add(const std::u16string& text);
  [[nodiscard]] const std::vector<std::u16string>& Texts() const noexcept { return FTexts; }
  [[nodiscard]] int CountOf(const std::u16string& text) const;
  [[nodiscard]] std::size_t Size() const noexcept { return FTexts.size(); }

private:
  std::vector<std::u16string> FTexts;
  std::unordered_map<std::u16string, int> FCounts;
};

/** What a finished count leaves for the count dialog. */
struct TCountResult {
  QString Info1;  // "%1 hits" with the total
  QString Info2;  // the label of the list
  std::vector<std::u16string> Lines;  // the distinct matched texts
  int Total = 0;
};

struct TWindowSearch {
  explicit TWindowSearch(app::TMainForm& form);
  ~TWindowSearch();
  TWindowSearch(const TWindowSearch&) = delete;
  TWindowSearch& operator=(const TWindowSearch&) = delete;

  std::unique_ptr<TMemoSearchHost> Host;
  std::unique_ptr<TAdvSearchThread> Thread;     // the running search, none when idle
  TFolderSearch FolderSearch;                   // the folder scope's engine
  std::unique_ptr<TFindMatchList> FFindMatchList;  // while a count runs
  std::unordered_set<std::u16string> FSearchFiles;  // the files that have a node
  TSearchResults Results;  // the listed hits, file node by file node
  /** The results tree's model over Results (the panel's view shows it). */
  std::unique_ptr<TSearchResultsModel> ResultsModel;
  std::ptrdiff_t FExSearchNode = -1;  // the node that receives the current file's hits; -1 none
  QString ResultHeader;  // the summary line of the results panel
  TCountResult LastCount;
  bool HasCount = false;  // a count has ended and LastCount holds it
  std::vector<std::u16string> UnreadableFiles;  // of the last search
  std::vector<std::u16string> SkippedFiles;
  std::vector<std::u16string> HiddenSkipped;
  bool TimerConnected = false;
  /** While a search runs: Escape anywhere in the program stops it. */
  std::unique_ptr<QObject> EscapeStops;
  bool ProgressShown = false;  // the status bar shows how far the search has come
  /** Called after hits arrived and after the search ended (the results panel refreshes). */
  std::function<void()> OnChanged;

  /** Empties the results (the request of a listed search does this before it starts). */
  void ClearResults();
};

}  // namespace wexo::search
