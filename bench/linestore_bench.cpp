// The line store's speed and memory: filling 4.7 million rows of the standard 200 MB input
// through the quick line adders (time and bytes per row beyond the text), inserting and deleting
// a row in the middle of 5 million rows, character offsets at the end of 5 million rows right
// after an edit near the top, the whole text of 5 million rows, setting the text of 1 million
// lines, cutting 1 million lines into rows at 120 columns (with and without indented
// continuation rows), storing a lexer state for every row, and visible-row walks over folds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>
#include <unicode/ustring.h>

#include "text/linestore/MemoStringsHost.h"
#include "text/linestore/QXMemoStrings.h"
#include "BenchSupport.h"

using namespace wexo;

namespace {

constexpr int kBigRows = 5'000'000;

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

/** Streams a UTF-8 file line by line into `add`, through reused buffers, as a loader would. */
template <typename Add>
std::size_t ForEachLine(const std::string& file, Add&& add) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) return 0;
  constexpr std::size_t kChunk = 1 << 20;
  std::vector<char> bytes(kChunk * 2);
  std::u16string text(kChunk * 2 + 16, u'\0');
  std::size_t kept = 0;
  std::size_t units = 0;
  for (;;) {
    const std::size_t read = std::fread(bytes.data() + kept, 1, kChunk, in);
    const std::size_t have = kept + read;
    if (have == 0) break;
    // Decode up to the last line break; the rest waits for the next chunk.
    std::size_t cut = have;
    if (read != 0) {
      while (cut > 0 && bytes[cut - 1] != '\n') --cut;
      if (cut == 0) cut = have;
    }
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()), &length,
                         bytes.data(), static_cast<int32_t>(cut), 0xFFFD, nullptr, &status);
    const std::u16string_view decoded(text.data(), static_cast<std::size_t>(length));
    std::size_t start = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      if (decoded[i] == u'\n') {
        add(decoded.substr(start, i - start));
        units += i - start;
        start = i + 1;
      }
    }
    if (start < decoded.size()) {
      add(decoded.substr(start));
      units += decoded.size() - start;
    }
    kept = have - cut;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(cut), bytes.begin() + static_cast<std::ptrdiff_t>(have),
              bytes.begin());
    if (read == 0) break;
  }
  std::fclose(in);
  return units;
}

std::u16string RandomRow(std::mt19937& random, std::size_t maxLength) {
  static const std::u16string alphabet = u"abcdefgh ijklmnop(){};=\u00E9\u0434";
  std::u16string row(random() % (maxLength + 1), u'a');
  for (char16_t& c : row) c = alphabet[random() % alphabet.size()];
  return row;
}

/** An editor whose word wrap the benchmarks switch. */
class SwitchableHost : public MemoStringsHost {
public:
  bool wrap = false;
  [[nodiscard]] bool WordWrap() const override { return wrap; }
};

SwitchableHost& BigHost() {
  static SwitchableHost host;
  return host;
}

/** A store of 5 million short rows, built once from a fixed seed. */
TQXMemoStrings& BigStore() {
  static SwitchableHost& host = BigHost();
  static std::unique_ptr<TQXMemoStrings> store = [] {
    auto created = std::make_unique<TQXMemoStrings>(&host);
    std::mt19937 random(42);
    for (int i = 0; i < kBigRows; ++i) created->AddQuickLine(RandomRow(random, 40), false);
    return created;
  }();
  return *store;
}

// ---- Filling the store from the 200 MB file ------------------------------------------------------

void BM_FillFromSourceLikeFile(benchmark::State& state) {
  const std::string file = wexo::bench::StandardInput();
  if (file.empty()) {
    state.SkipWithError(wexo::bench::kNoInput);
    return;
  }
  for (auto _ : state) {
    const std::size_t before = ResidentBytes();
    MemoStringsHost host;
    auto store = std::make_unique<TQXMemoStrings>(&host);
    const auto start = std::chrono::steady_clock::now();
    const std::size_t units =
        ForEachLine(file, [&store](std::u16string_view line) { store->AddQuickLine(line, false, false, true); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t after = ResidentBytes();
    const double rows = static_cast<double>(store->Count());
    state.counters["rows"] = rows;
    state.counters["code_units"] = static_cast<double>(units);
    state.counters["bytes_per_row"] = (static_cast<double>(after) - 2.0 * static_cast<double>(units)) / rows;
    state.counters["bytes_per_row_over_start"] =
        (static_cast<double>(after) - static_cast<double>(before) - 2.0 * static_cast<double>(units)) / rows;
    state.counters["resident_MB"] = static_cast<double>(after) / 1e6;
    state.counters["fill_s"] = seconds;
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_FillFromSourceLikeFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/** The same reading and decoding without a store: the fill's time minus this is the store's share. */
void BM_ReadSourceLikeFileWithoutStore(benchmark::State& state) {
  const std::string file = wexo::bench::StandardInput();
  if (file.empty()) {
    state.SkipWithError(wexo::bench::kNoInput);
    return;
  }
  for (auto _ : state) {
    std::size_t lines = 0;
    ForEachLine(file, [&lines](std::u16string_view line) {
      benchmark::DoNotOptimize(line.data());
      ++lines;
    });
    state.counters["rows"] = static_cast<double>(lines);
  }
}
BENCHMARK(BM_ReadSourceLikeFileWithoutStore)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Lexer states stored for every row of the 200 MB file ----------------------------------------

/** A stand-in for the scanner: the states a C-like pass leaves (brace depths, an open block
 *  comment, an open string), so that the rows carry as many different states as real code. */
void AdvanceState(std::u16string_view row, TStyle& style) {
  TStyleProperties& p = style.Properties;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char16_t c = row[i];
    const char16_t next = i + 1 < row.size() ? row[i + 1] : u'\0';
    if (p.CommentStyle != 0) {
      if (c == u'*' && next == u'/') {
        p.CommentStyle = 0;
        ++i;
      }
    } else if (p.BracketId > 0) {
      if (c == u'"') p.BracketId = -1;
    } else if (c == u'/' && next == u'*') {
      p.CommentStyle = 1;
      ++i;
    } else if (c == u'"') {
      p.BracketId = 1;
    } else if (c == u'{') {
      ++p.Brace2Level;
    } else if (c == u'}') {
      --p.Brace2Level;
    } else if (c == u'(') {
      ++p.Brace1Level;
    } else if (c == u')') {
      --p.Brace1Level;
    }
  }
  p.BracketId = -1;
}

/** Memory and time of storing one valid lexer state per row after filling the store from the
 *  standard input (the background worker's full pass). */
void BM_StoreStateOfEveryRowOfSourceLikeFile(benchmark::State& state) {
  const std::string file = wexo::bench::StandardInput();
  if (file.empty()) {
    state.SkipWithError(wexo::bench::kNoInput);
    return;
  }
  for (auto _ : state) {
    MemoStringsHost host;
    auto store = std::make_unique<TQXMemoStrings>(&host);
    ForEachLine(file, [&store](std::u16string_view line) { store->AddQuickLine(line, false, false, true); });
    const std::size_t before = ResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    TStyle style;
    style.Clear(true);
    const int rows = store->Count();
    for (int row = 0; row < rows; ++row) {
      AdvanceState(store->GetLineView(row), style);
      TStyle stored = style;
      stored.SetValue(sfCachedValid, true);
      store->SetLineStyle(row, stored);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["rows"] = rows;
    state.counters["state_bytes_per_row"] =
        (static_cast<double>(ResidentBytes()) - static_cast<double>(before)) / static_cast<double>(rows);
    state.counters["store_s"] = seconds;
    state.counters["distinct_states"] = store->StoredStyleCount();
    int valid = 0;
    for (int row = 0; row < rows; ++row) valid += store->IsLineStyleValid(row) ? 1 : 0;
    state.counters["rows_stored"] = valid;
    // An edit at the top invalidates every row; a second edit finds nothing valid.
    const auto clearStart = std::chrono::steady_clock::now();
    store->ClearLineStylesFrom(0);
    const auto clearMiddle = std::chrono::steady_clock::now();
    store->ClearLineStylesFrom(0);
    const auto clearEnd = std::chrono::steady_clock::now();
    state.counters["clear_all_valid_ms"] = std::chrono::duration<double, std::milli>(clearMiddle - clearStart).count();
    state.counters["clear_none_valid_ms"] = std::chrono::duration<double, std::milli>(clearEnd - clearMiddle).count();
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_StoreStateOfEveryRowOfSourceLikeFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Visible-row walks over 1 million rows with folds --------------------------------------------------

/** 1 million rows; with folds, rows 1 .. 60 of every 100 are hidden. */
TQXMemoStrings& FoldedStore(bool folds) {
  static MemoStringsHost host;
  static std::unique_ptr<TQXMemoStrings> stores[2];
  std::unique_ptr<TQXMemoStrings>& store = stores[folds ? 1 : 0];
  if (!store) {
    store = std::make_unique<TQXMemoStrings>(&host);
    for (int i = 0; i < 1'000'000; ++i) store->AddQuickLine(u"a row of text", false);
    if (folds) {
      for (int i = 0; i < 1'000'000; ++i) {
        if (i % 100 >= 1 && i % 100 <= 60) store->SetHiddenLine(i, true);
      }
    }
  }
  return *store;
}

/** Page down (40 visible rows) from random rows, and a jump over 400,000 visible rows. */
void VisibleWalks(benchmark::State& state, bool folds) {
  TQXMemoStrings& store = FoldedStore(folds);
  std::mt19937 random(9);
  for (auto _ : state) {
    const int from = static_cast<int>(random() % 1'000'000);
    benchmark::DoNotOptimize(store.GetNextVisibleLine(from, from + 40, true));
    benchmark::DoNotOptimize(store.GetPrevVisibleLine(from, from - 40, true));
    benchmark::DoNotOptimize(store.GetNextVisibleLine(0, 400'000, true));
  }
}
void BM_VisibleWalksWithoutHiddenRows(benchmark::State& state) { VisibleWalks(state, false); }
BENCHMARK(BM_VisibleWalksWithoutHiddenRows)->Unit(benchmark::kNanosecond);
void BM_VisibleWalksWith600kHiddenRows(benchmark::State& state) { VisibleWalks(state, true); }
BENCHMARK(BM_VisibleWalksWith600kHiddenRows)->Unit(benchmark::kNanosecond);

// ---- Inserting and deleting in the middle of 5 million rows ----------------------------------------

void BM_InsertDeleteMiddleOf5M(benchmark::State& state) {
  TQXMemoStrings& store = BigStore();
  std::mt19937 random(7);
  for (auto _ : state) {
    const int at = kBigRows / 4 + static_cast<int>(random() % (kBigRows / 2));
    store.InsertSilent(at, u"a row inserted in the middle");
    store.DoDelete(at);
  }
  state.counters["rows"] = store.Count();
}
BENCHMARK(BM_InsertDeleteMiddleOf5M)->Unit(benchmark::kMicrosecond);

/** The worst case: every insert lands in a full block, which splits in two. */
void BM_InsertSplittingAFullBlockOf5M(benchmark::State& state) {
  MemoStringsHost host;
  TQXMemoStrings store(&host);
  std::mt19937 random(43);
  for (int i = 0; i < kBigRows; ++i) store.AddQuickLine(RandomRow(random, 40), false);  // every block full
  int at = kBigRows / 4;
  for (auto _ : state) {
    store.InsertSilent(at, u"inserted into a full block");
    at += 1031;  // a new block each time
  }
}
BENCHMARK(BM_InsertSplittingAFullBlockOf5M)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_InsertMiddleOf5M(benchmark::State& state) {
  TQXMemoStrings& store = BigStore();
  std::mt19937 random(8);
  const int start = store.Count();
  for (auto _ : state) {
    const int at = store.Count() / 2 + static_cast<int>(random() % 1000);
    store.InsertSilent(at, u"inserted");  // blocks fill up and split now and then
  }
  // Back to 5 million rows for the other cases.
  while (store.Count() > start) store.DoDelete(store.Count() / 2);
}
BENCHMARK(BM_InsertMiddleOf5M)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_DeleteMiddleOf5M(benchmark::State& state) {
  TQXMemoStrings& store = BigStore();
  std::mt19937 random(9);
  const int start = store.Count();
  for (auto _ : state) store.DoDelete(store.Count() / 2 + static_cast<int>(random() % 1000));
  while (store.Count() < start) store.InsertSilent(store.Count() / 2, u"refill");
}
BENCHMARK(BM_DeleteMiddleOf5M)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// ---- Offsets at the end of 5 million rows, first query after an edit near the top -----------------

void BM_OffsetOfLastRowAfterEditNearTop(benchmark::State& state) {
  TQXMemoStrings& store = BigStore();
  const int last = store.Count() - 1;
  bool insert = true;
  for (auto _ : state) {
    if (insert) store.InsertSilent(10, u"edit near the top");
    else store.DoDelete(10);
    insert = !insert;
    const auto start = std::chrono::steady_clock::now();
    std::int64_t pos = 0;
    store.GetCharPosFromXY(3, last, pos);
    benchmark::DoNotOptimize(pos);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_OffsetOfLastRowAfterEditNearTop)->UseManualTime()->Unit(benchmark::kNanosecond);

void BM_PositionOfOffsetNearEndAfterEditNearTop(benchmark::State& state) {
  TQXMemoStrings& store = BigStore();
  bool insert = true;
  for (auto _ : state) {
    if (insert) store.InsertAt(12, u"typed", 1);
    else store.DeleteAt(12, 1, 5);
    insert = !insert;
    std::int64_t end = 0;
    store.GetCharPosFromXY(0, store.Count() - 1, end);
    const auto start = std::chrono::steady_clock::now();
    int x = 0;
    int y = 0;
    store.GetXYFromCharPos(end - 7, x, y, false, 0);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_PositionOfOffsetNearEndAfterEditNearTop)->UseManualTime()->Unit(benchmark::kNanosecond);

void BM_LogicalLineOfLastRowAfterEditNearTop(benchmark::State& state) {
  TQXMemoStrings& rows = BigStore();
  BigHost().wrap = true;
  const int last = rows.Count() - 1;
  bool wrapped = true;
  for (auto _ : state) {
    rows.SetLineWrapped(11, wrapped);  // joins and splits a line near the top
    wrapped = !wrapped;
    const auto start = std::chrono::steady_clock::now();
    int cx = 2;
    int cy = last;
    rows.GetUnwrappedPos(cx, cy);
    benchmark::DoNotOptimize(cy);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  rows.SetLineWrapped(11, false);
  BigHost().wrap = false;
}
BENCHMARK(BM_LogicalLineOfLastRowAfterEditNearTop)->UseManualTime()->Unit(benchmark::kNanosecond);

// ---- The whole text of 5 million rows ---------------------------------------------------------------

void BM_WholeTextOf5MRows(benchmark::State& state) {
  TQXMemoStrings& store = BigStore();
  for (auto _ : state) {
    const std::u16string text = store.GetText();
    benchmark::DoNotOptimize(text.data());
    state.counters["code_units"] = static_cast<double>(text.size());
  }
}
BENCHMARK(BM_WholeTextOf5MRows)->Iterations(5)->Unit(benchmark::kMillisecond);

/** Setting the text of an empty editor to 1 million lines: the appended rows are marked as
 *  changed; memory per row beyond the text. */
void BM_SetTextOfOneMillionLines(benchmark::State& state) {
  std::u16string text;
  std::mt19937 random(17);
  for (int i = 0; i < 1'000'000; ++i) {
    text += RandomRow(random, 40);
    text += u"\r\n";
  }
  for (auto _ : state) {
    const std::size_t before = ResidentBytes();
    MemoStringsHost host;
    TQXMemoStrings store(&host);
    const auto start = std::chrono::steady_clock::now();
    store.SetText(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rows = static_cast<double>(store.Count());
    state.counters["rows"] = rows;
    state.counters["bytes_per_row_over_start"] =
        (static_cast<double>(ResidentBytes()) - static_cast<double>(before) - 2.0 * static_cast<double>(store.TextUnits())) /
        rows;
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_SetTextOfOneMillionLines)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Cutting lines into rows ------------------------------------------------------------------------

class WrapAt120 : public MemoStringsHost {
public:
  [[nodiscard]] bool WordWrap() const override { return true; }
  [[nodiscard]] int VisiblePosCount() const override { return 121; }  // margin 120
  [[nodiscard]] bool IndentWrappedLines() const override { return false; }
};

/** The editor's default: continuation rows indented like their line. */
class WrapAt120Indented : public WrapAt120 {
public:
  [[nodiscard]] bool IndentWrappedLines() const override { return true; }
};

/** One million lines of up to 50 short words; with `indented`, line i starts with i mod 13
 *  spaces. */
const std::vector<std::u16string>& MillionLines(bool indented) {
  static const std::vector<std::u16string> plain = [] {
    std::mt19937 random(5);
    std::vector<std::u16string> made;
    made.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
      std::u16string line;
      const int words = static_cast<int>(random() % 50);
      for (int w = 0; w < words; ++w) {
        line += RandomRow(random, 9);
        line += u' ';
      }
      made.push_back(std::move(line));
    }
    return made;
  }();
  if (!indented) return plain;
  static const std::vector<std::u16string> withIndent = [] {
    std::vector<std::u16string> made;
    made.reserve(plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) made.push_back(std::u16string(i % 13, u' ') + plain[i]);
    return made;
  }();
  return withIndent;
}

template <typename Host>
void CutMillionLines(benchmark::State& state, bool indented) {
  const std::vector<std::u16string>& lines = MillionLines(indented);
  for (auto _ : state) {
    Host host;
    TQXMemoStrings store(&host);
    for (const std::u16string& line : lines) store.AddQuickLine(line, false);
    state.counters["rows"] = store.Count();
    benchmark::DoNotOptimize(store.Count());
  }
}

void BM_CutOneMillionLinesAt120Columns(benchmark::State& state) { CutMillionLines<WrapAt120>(state, false); }
BENCHMARK(BM_CutOneMillionLinesAt120Columns)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CutOneMillionIndentedLinesAt120Columns(benchmark::State& state) {
  CutMillionLines<WrapAt120Indented>(state, true);
}
BENCHMARK(BM_CutOneMillionIndentedLinesAt120Columns)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
