/** @file memo_scan_bench.cpp
 *  The full lexer-state pass: every row of a 1 M-line C++-like document scanned by the line
 *  scanner with the shipped C++ highlighter, from the start-of-document state, as the window
 *  side and as the worker side (with its bracket and to-do reports). The figure to judge is CPU
 *  time per pass (target: at most 1.5 s for 1 M lines). Inputs: a C++-like text generated here
 *  from a fixed seed (comments, block comments, strings with escapes, preprocessor lines, nested
 *  braces), and /work-style source_1m.txt from WEXO_BENCH_DATA when it is there.
 *
 *  The export's state pass (BM_StatePass*): 20 MB of the standard document and of the generated
 *  C++ file from WEXO_BENCH_DATA, in MB/s of UTF-8 input, the scanner alone (cache:0) and through
 *  the line-style cache storing every row as the window's export does (cache:1, the state
 *  table's cost included; "states" is how many distinct states the table then holds). */
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoScanner.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXLineStyles.h"

namespace wexo {
namespace {

constexpr int kRows = 1'000'000;

/** A C++-like document of kRows rows from a fixed seed. */
std::u16string GeneratedCpp() {
  std::mt19937 rng(1000003);
  const char* words[] = {"int", "value", "return", "for", "if", "while", "const", "auto", "std::vector<int>",
                         "count", "index", "alpha", "beta", "nullptr", "static_cast<int>(x)", "0x1F", "42", "3.14"};
  std::u16string out;
  out.reserve(static_cast<std::size_t>(kRows) * 40);
  int depth = 0;
  bool inBlock = false;
  for (int r = 0; r < kRows; ++r) {
    std::string row(static_cast<std::size_t>(std::min(depth, 8) * 2), ' ');
    const int kind = static_cast<int>(rng() % 20);
    if (inBlock) {
      row += kind < 15 ? " * describes the value and its count" : " */";
      if (kind >= 15) inBlock = false;
    } else if (kind == 0) {
      row += "#include <vector>";
    } else if (kind == 1) {
      row += "#define MAX(a, b) ((a) > (b) ? (a) : (b))";
    } else if (kind == 2) {
      row += "/* a block comment that goes on";
      inBlock = true;
    } else if (kind == 3) {
      row += "// a line comment with \"quotes\" and TODO";
    } else if (kind == 4) {
      row += "const char* s = \"a \\\"quoted\\\" text\\n\"; char c = '\\'';";
    } else if (kind == 5 && depth < 12) {
      row += "if (count > 0) {";
      ++depth;
    } else if (kind == 6 && depth > 0) {
      row += "}";
      --depth;
    } else {
      const int n = 3 + static_cast<int>(rng() % 8);
      for (int i = 0; i < n; ++i) {
        row += words[rng() % std::size(words)];
        row += i + 1 < n ? " " : ";";
      }
    }
    out.append(row.begin(), row.end());
    out += u"\r\n";
  }
  return out;
}

TQXMemo& EditorWith(const std::u16string& text) {
  bench::Application();
  static TQXMemo* memo = new TQXMemo();
  memo->SetText(text);
  memo->Syntax().FreeSyntaxStyles();
  TQXSyntax loader;
  static_cast<void>(loader.LoadStyleFromFile(&memo->Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++"));
  memo->Syntax().Installed();
  return *memo;
}

void ScanAll(benchmark::State& state, TQXMemo& memo, bool worker) {
  TLineScanner& scanner = memo.Syntax().Scanner(worker ? TSyntaxSide::Worker : TSyntaxSide::Main);
  const TLineScanOptions options;
  const int rows = memo.Lines().Count();
  for (auto _ : state) {
    TStyle s = StartOfDocumentStyle();
    std::int64_t chars = 0;
    for (int r = 0; r < rows; ++r) {
      const std::u16string_view text = memo.Lines().GetLineView(r);
      chars += static_cast<std::int64_t>(text.size());
      if (worker) {
        TLineScanMarks marks(true);
        scanner.Scan({text, r, false}, 0, -1, s, options, &marks);
        benchmark::DoNotOptimize(marks.Todo);
      } else {
        scanner.Scan({text, r, false}, 0, -1, s, options);
      }
    }
    benchmark::DoNotOptimize(s);
    state.counters["rows"] = rows;
    state.counters["chars"] = static_cast<double>(chars);
  }
}

void BM_FullPassGeneratedCpp(benchmark::State& state) {
  static const std::u16string text = GeneratedCpp();
  ScanAll(state, EditorWith(text), state.range(0) != 0);
}
BENCHMARK(BM_FullPassGeneratedCpp)->Arg(0)->Arg(1)->ArgName("worker")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullPassSource1M(benchmark::State& state) {
  const std::string path = bench::InputPath("source_1m.txt");
  if (path.empty()) {
    state.SkipWithError("no source_1m.txt in WEXO_BENCH_DATA");
    return;
  }
  static const std::u16string text = [&] {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string utf8 = bytes.str();
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
  }();
  ScanAll(state, EditorWith(text), state.range(0) != 0);
}
BENCHMARK(BM_FullPassSource1M)->Arg(0)->Arg(1)->ArgName("worker")->Unit(benchmark::kMillisecond)->Iterations(3);

/** The first `bytes` of a bench input (cut at a row end), as UTF-16; empty when it is missing. */
std::u16string InputSlice16(const char* name, std::size_t bytes) {
  const std::string utf8 = bench::InputSlice(name, bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}

constexpr std::size_t kSliceBytes = 20u << 20;

/** The state pass of the export over a 20 MB slice (MB/s of UTF-8 input): mode 0 the window
 *  side's scanner from row to row (TLineScanner::Scan alone); mode 1 the line-style cache's
 *  StateAfterRow from no stored states, scanning and storing every row as the window's export
 *  does (the state table's cost included). */
void StatePass(benchmark::State& state, const char* name) {
  static std::map<std::string, std::u16string> texts;
  std::u16string& text = texts[name];
  if (text.empty()) text = InputSlice16(name, kSliceBytes);
  if (text.empty()) {
    state.SkipWithError("no bench input in WEXO_BENCH_DATA");
    return;
  }
  TQXMemo& memo = EditorWith(text);
  const int rows = memo.Lines().Count();
  const double mb = static_cast<double>(QString::fromStdU16String(text).toUtf8().size()) / (1 << 20);
  TLineScanner& scanner = memo.Syntax().Scanner(TSyntaxSide::Main);
  const TLineScanOptions options = memo.LineScanOptions();
  const bool cache = state.range(0) != 0;
  for (auto _ : state) {
    memo.LineStyles().ClearLineStyles();
    TStyle s = StartOfDocumentStyle();
    for (int r = 0; r < rows; ++r) {
      if (cache) s = memo.LineStyles().StateAfterRow(r, s, false);
      else scanner.Scan({memo.Lines().GetLineView(r), r, false}, 0, -1, s, options);
    }
    benchmark::DoNotOptimize(s);
  }
  state.counters["rows"] = rows;
  state.counters["MB"] = mb;
  state.counters["MB/s"] = benchmark::Counter(mb * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (cache) state.counters["states"] = memo.Lines().StoredStyleCount();
}

void BM_StatePassSourceLike20MB(benchmark::State& state) { StatePass(state, "source_like_200mb.txt"); }
BENCHMARK(BM_StatePassSourceLike20MB)->Arg(0)->Arg(1)->ArgName("cache")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StatePassCodeLike20MB(benchmark::State& state) { StatePass(state, "code_like_1m.cpp"); }
BENCHMARK(BM_StatePassCodeLike20MB)->Arg(0)->Arg(1)->ArgName("cache")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace wexo
