/** @file search_files_bench.cpp
 *  Find in files over the generated tree (bench/gen_search_tree.py, in WEXO_BENCH_DATA/search_tree),
 *  warm cache, every processor: the folder search against `grep -rnF WORD TREE | wc -l` in paired
 *  runs taken in turn (medians and their ratio as counters); the search alone, with and without
 *  case; and the hits of a 50 MB file of one line. */
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "app/search/files/FolderSearch.h"
#include "app/search/files/FolderWalker.h"

namespace {

using namespace wexo;
using Clock = std::chrono::steady_clock;

std::string treePath() { return bench::DataPath("search_tree/tree"); }

// The manifest is read as pairs of words separated by blanks, and the first pair whose key is
// "word" gives the answer. A file that can't be opened makes the first extraction fail, so the
// loop is passed over and the fixed word at the end is used.
std::string searchWord() {
  std::ifstream manifest(bench::DataPath("search_tree/manifest.txt"));
  std::string key;
  std::string value;
  while (manifest >> key >> value) {
    if (key == "word") return value;
  }
  return "quetzalcoatl";
}

// For the folder search Hits counts hits, for grep it counts output lines. A line with the word in
// it twice is 2 in the one and 1 in the other, so the two need not be equal.
struct Outcome {
  double Milliseconds = 0;
  std::size_t Hits = 0;
};

Outcome searchFolder(const std::string& folder, const std::string& word, bool matchCase) {
  search::TFolderSearchRequest request;
  request.Options.sFolder = search::DisplayPath(folder);
  request.Options.sFind = search::DisplayPath(word);
  request.Options.sFileTypes = u"*.*";
  request.Options.bSubFolders = true;
  request.Options.bCase = matchCase;
  const std::atomic<bool> cancel{false};
  Outcome outcome;
  // The clock starts once the request is filled, so the conversions of folder and word stay out of
  // the time. The cancel flag is const and false: the search runs to its end.
  const auto start = Clock::now();
  const search::TFolderSearchTotals totals = search::SearchFolders(
      request, [&](search::TFileReport& report) { benchmark::DoNotOptimize(report.Hits.data()); }, cancel);
  outcome.Milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  outcome.Hits = totals.Hits;
  return outcome;
}

Outcome runGrep(const std::string& folder, const std::string& word) {
  const std::string command = "grep -rnF '" + word + "' '" + folder + "' 2>/dev/null | wc -l";
  Outcome outcome;
  const auto start = Clock::now();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  unsigned long lines = 0;
  if (std::fscanf(pipe, "%lu", &lines) != 1) lines = 0;
  // pclose waits for the shell to end, so it must come before the clock is read. The time thus
  // holds the start of the shell and the whole pipe.
  pclose(pipe);
  outcome.Milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  outcome.Hits = lines;
  return outcome;
}

// Sorts its own copy, so the caller's runs keep their order. Seven values give index 3, the true
// middle; an even number gives the upper of the two middle ones, as index 2 of four.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// After a false the caller must return before its state loop, as the benchmark is then already
// marked as skipped.
bool haveTree(benchmark::State& state) {
  if (std::filesystem::exists(treePath())) return true;
  state.SkipWithError("no tree: run python3 bench/gen_search_tree.py $WEXO_BENCH_DATA/search_tree/tree");
  return false;
}

// The time the library reports covers the warming runs and all pairs together; the figures to
// compare are the counters, built from the times that each run measured for itself.
void BM_FindInFilesVsGrep(benchmark::State& state) {
  if (!haveTree(state)) return;
  const std::string tree = treePath();
  const std::string word = searchWord();
  const int pairs = static_cast<int>(state.range(0));
  std::vector<double> ours;
  std::vector<double> grep;
  std::size_t hits = 0;
  std::size_t grepLines = 0;
  for (auto _ : state) {
    // Warm the cache with both, then take the pairs, each one first in turn.
    searchFolder(tree, word, true);
    runGrep(tree, word);
    for (int i = 0; i < pairs; ++i) {
      for (int k = 0; k < 2; ++k) {
        // Pair 0 runs the folder search at k = 0 and grep at k = 1; pair 1 turns this round. Of
        // seven pairs the folder search goes first in four and grep in three, so neither always
        // profits from what the other left in the cache.
        if ((k == 0) == (i % 2 == 0)) {
          const Outcome o = searchFolder(tree, word, true);
          ours.push_back(o.Milliseconds);
          hits = o.Hits;
        } else {
          const Outcome g = runGrep(tree, word);
          grep.push_back(g.Milliseconds);
          grepLines = g.Hits;
        }
      }
    }
  }
  const double oursMedian = median(ours);
  const double grepMedian = median(grep);
  state.counters["ours_ms"] = oursMedian;
  state.counters["grep_ms"] = grepMedian;
  state.counters["ratio"] = grepMedian > 0 ? oursMedian / grepMedian : 0;
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["grep_lines"] = static_cast<double>(grepLines);
  state.counters["threads"] = search::DefaultFolderSearchThreads();
}
BENCHMARK(BM_FindInFilesVsGrep)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindInFiles(benchmark::State& state) {
  if (!haveTree(state)) return;
  const std::string tree = treePath();
  const std::string word = searchWord();
  const bool matchCase = state.range(0) != 0;
  std::size_t hits = 0;
  for (auto _ : state) hits = searchFolder(tree, word, matchCase).Hits;
  state.counters["hits"] = static_cast<double>(hits);
  state.SetLabel(matchCase ? "match case" : "ignoring case");
}
BENCHMARK(BM_FindInFiles)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

/** A 50 MB file of one line with a hit every 5,000 bytes, made once in the data folder. */
std::string longLineFolder() {
  const std::filesystem::path folder = bench::DataFolder() / "search_longline";
  const std::filesystem::path file = folder / "one_line.txt";
  constexpr std::size_t kSize = 50'000'000;
  // Just the size is compared, so a file cut short by a broken run is made again, while a change
  // to the words or the seed needs the old file deleted first.
  if (!std::filesystem::exists(file) || std::filesystem::file_size(file) != kSize) {
    std::filesystem::create_directories(folder);
    std::string text;
    text.reserve(kSize);
    std::mt19937 random(3);
    static const char* const words[] = {"alpha", "beta", "gamma", "delta", "{\"key\":", "\"value\",", "[1,2,3]"};
    while (text.size() < kSize) {
      // A step adds 5 to 9 bytes: 4,998 plus "alpha " gives 5,004, remainder 4, and a hit goes in.
      // The hit and the next word add at least 12 bytes, which leaves the window of 8, so no
      // window gets two. The second condition keeps the start of the text free of one.
      if (text.size() % 5000 < 8 && text.size() > 8) text += "needle ";
      text += words[random() % 7];
      text += ' ';
    }
    // The last word may run past the end; without the cut the size check above would fail and the
    // file be written anew at every call.
    text.resize(kSize);
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  return folder.string();
}

// The file is made before the loop and so is not timed. Its words are all in lower case, so both
// arguments should count the same hits.
void BM_HitsInOneLongLine(benchmark::State& state) {
  const std::string folder = longLineFolder();
  std::size_t hits = 0;
  for (auto _ : state) hits = searchFolder(folder, "needle", state.range(0) != 0).Hits;
  state.counters["hits"] = static_cast<double>(hits);
  state.SetLabel(state.range(0) != 0 ? "match case" : "ignoring case");
}
BENCHMARK(BM_HitsInOneLongLine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
