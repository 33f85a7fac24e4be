// Compare of two 1 M-line texts with 1 % of the lines changed, the changes scattered (fixed seed):
// a third of them edited lines, a third inserted, a third deleted. Timed: the line hashes, the
// minimal diff and the aligned records (BM_Compare1MLines), and with it both aligned sides and the
// normal-form report (BM_CompareAndReport1MLines). Counters: the records and the changed lines.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "text/diff/DiffReport.h"
#include "text/diff/LineDiff.h"

using namespace wexo;

namespace {

// Builds one code-like line: zero to two tabs, then one to six tokens such as "value_48213 ", each
// ending in a space. The random numbers keep most lines distinct, so a line rarely matches a wrong
// partner.
std::u16string CompareBenchLine(std::mt19937& random) {
  static const char16_t* const kWords[] = {u"value", u"call", u"result", u"index", u"count", u"return", u"if", u"{", u"}"};
  std::u16string line(static_cast<std::size_t>(random() % 3), u'\t');
  const int words = 1 + static_cast<int>(random() % 6);
  for (int w = 0; w < words; ++w) {
    line += kWords[random() % std::size(kWords)];
    line += u'_';
    const std::string number = std::to_string(random() % 100000);
    // Widening char to char16_t one by one is enough here because the digits are ASCII.
    line.append(number.begin(), number.end());
    line += u' ';
  }
  return line;
}

struct TComparePair {
  std::vector<std::u16string> Old;
  std::vector<std::u16string> New;
};

// The pair is built on the first call and then shared by both benchmarks. Each calls this before
// its timing loop, so generation is not timed.
const TComparePair& ComparePair() {
  static const TComparePair pair = [] {
    TComparePair made;
    std::mt19937 random(1234);
    made.Old.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) made.Old.push_back(CompareBenchLine(random));
    made.New.reserve(1010000);
    for (const std::u16string& line : made.Old) {
      // One draw decides the fate of a line: 0 edits it, 1 keeps it and inserts a new line after
      // it, 2 drops it by pushing nothing. That is 3 in 300, or 1 %, about 3,333 lines of each
      // kind, so New stays near a million lines.
      const unsigned roll = random() % 300;
      if (roll == 0) {
        // The suffix adds letters, so the line still differs when case and blanks are ignored.
        made.New.push_back(line + u"changed");
      } else if (roll == 1) {
        made.New.push_back(line);
        made.New.push_back(CompareBenchLine(random));
      } else if (roll != 2) {
        made.New.push_back(line);
      }
    }
    return made;
  }();
  return pair;
}

void BM_Compare1MLines(benchmark::State& state) {
  const TComparePair& pair = ComparePair();
  // The views point into the static pair, which outlives them; building them stays outside the
  // timing.
  const std::vector<std::u16string_view> oldViews(pair.Old.begin(), pair.Old.end());
  const std::vector<std::u16string_view> newViews(pair.New.begin(), pair.New.end());
  const diff::TDiffOptions options{state.range(0) != 0, state.range(1) != 0};
  std::size_t changed = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    const diff::TLineChanges changes = diff::DiffLineLists(oldViews, newViews, options);
    const std::vector<diff::TChangeKind> aligned = diff::AlignedRecords(changes);
    records = aligned.size();
    // Reset in each round, so the counter describes one comparison and not the sum of all rounds.
    changed = 0;
    for (const auto c : changes.OldChanged) changed += c;
    for (const auto c : changes.NewChanged) changed += c;
    benchmark::DoNotOptimize(aligned.data());
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["changed_lines"] = static_cast<double>(changed);
}
BENCHMARK(BM_Compare1MLines)->ArgNames({"ignore_case", "ignore_blanks"})->Args({0, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_CompareAndReport1MLines(benchmark::State& state) {
  const TComparePair& pair = ComparePair();
  const std::vector<std::u16string_view> oldViews(pair.Old.begin(), pair.Old.end());
  const std::vector<std::u16string_view> newViews(pair.New.begin(), pair.New.end());
  std::size_t reportUnits = 0;
  for (auto _ : state) {
    // Fresh sides in each round keep rows of an earlier round out of the report; freeing them is
    // timed too.
    diff::TCompareSide left;
    diff::TCompareSide right;
    diff::AlignSides(oldViews, newViews, diff::CompareLineLists(oldViews, newViews, {}), left, right);
    reportUnits = diff::UnixDiffReport(right, left).size();
  }
  state.counters["report_units"] = static_cast<double>(reportUnits);
}
BENCHMARK(BM_CompareAndReport1MLines)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
