// RTF to HTML of a 10 MB RTF text (fixed seed) shaped like a word processor's: a font and colour
// table, then paragraphs with bold, italic and coloured runs, hex and Unicode escapes, escaped
// braces and nested groups. Counter: the HTML's size in MB.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "text/markup/RtfToHtml.h"

using namespace wexo;

namespace {

const std::u16string& TenMegabyteRtf() {
  static const std::u16string rtf = [] {
    std::mt19937 random(124);
    std::u16string text = u"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}\r\n"
                          u"{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n";
    static const char16_t* const kRuns[] = {u"plain words and more words ", u"{\\b bold text} ", u"{\\i italic {\\b both}} ",
                                            u"\\cf1 red\\cf0  ", u"caf\\'e9 ", u"\\u8212? dash ", u"a \\{brace\\} ", u"tab\\tab x ",
                                            u"{\\ul under\\ulnone} ", u"<tag> & \"quote\" "};
    while (text.size() < 10'000'000) {
      text += u"{\\pard \\ql \\f0 \\sa180 \\li0 \\fi0 ";
      const int runs = 5 + static_cast<int>(random() % 20);
      for (int r = 0; r < runs; ++r) text += kRuns[random() % std::size(kRuns)];
      text += u"\\par}\r\n";
    }
    text += u"}";
    return text;
  }();
  return rtf;
}

void BM_RtfToHtml10MB(benchmark::State& state) {
  const std::u16string& rtf = TenMegabyteRtf();
  std::size_t units = 0;
  for (auto _ : state) {
    const markup::TRtfResult result = markup::RTFToHTML(rtf, false);
    if (result.Error != markup::TRtfError::None) state.SkipWithError("the RTF did not convert");
    units = result.Html.size();
  }
  state.counters["rtf_mb"] = static_cast<double>(rtf.size()) / 1e6;
  state.counters["html_mb"] = static_cast<double>(units) / 1e6;
}
BENCHMARK(BM_RtfToHtml10MB)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
