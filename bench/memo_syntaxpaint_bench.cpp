// One full coloured screen (1400 × 900, DejaVu Sans Mono 10 pt) of a C++ document: every row
// tokenized and drawn with the shipped C++ highlighter from the row states the background pass
// stores, against the same screen drawn plain.
#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "platform/qt/Canvas.h"
#include "syntax/QXSyntax.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

/** A seeded C++ document: includes, comments, block comments, strings with escapes, numbers,
 *  nested braces and long statements. */
std::u16string CppDocument(int rows) {
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  static const char16_t* const statements[] = {
      u"std::vector<int> values{1, 2, 3};",
      u"if (count > 0x1F && index != limit) { return buffer[index] * 2.5e3; }",
      u"const char* text = \"escaped \\\"quote\\\" and \\n newline\";",
      u"for (std::size_t i = 0; i < items.size(); ++i) total += items[i].weight;",
      u"auto result = std::make_unique<Widget>(parent, 1'000'000, u\"label\");",
      u"// A comment that explains the next statement in a few words",
      u"/* block comment */ value = (left + right) / 2;",
      u"#include <unordered_map>",
      u"static_assert(sizeof(Header) == 16, \"the header is packed\");",
      u"switch (kind) { case Kind::One: return 'a'; default: break; }",
      u"template <typename T> T Clamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }",
      u"namespace detail {",
      u"}  // namespace detail",
  };
  std::u16string text;
  text.reserve(static_cast<std::size_t>(rows) * 70);
  for (int i = 0; i < rows; ++i) {
    text.append(static_cast<std::size_t>((next() % 4) * 2), u' ');
    text += statements[next() % std::size(statements)];
    text += u"\r\n";
  }
  return text;
}

struct Screen {
  std::unique_ptr<TQXMemo> Memo;
  QImage Buffer;
  int Rows = 0;
  int First = 0;
};

Screen& MakeScreen(bool coloured) {
  static std::unique_ptr<Screen> screens[2];
  auto& slot = screens[coloured ? 1 : 0];
  if (slot) return *slot;
  Application();
  slot = std::make_unique<Screen>();
  Screen& s = *slot;
  s.Memo = std::make_unique<TQXMemo>();
  TQXMemo& memo = *s.Memo;
  UseStandardScreen(memo);
  memo.show();
  QCoreApplication::processEvents();
  if (coloured) {
    TQXCustomMemo::HaltScope halt(memo);
    TQXSyntax loader;
    const TSyntaxLoadResult r =
        loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++");
    if (!r.Ok()) std::abort();
    memo.Syntax().Installed();
  }
  memo.SetText(CppDocument(200'000));
  memo.SetTopLine(100'000);
  s.First = memo.TopLine();
  // The states the background pass stores: the screen is painted from them, as in the editor.
  if (coloured)
    for (int line = s.First - 1; line <= s.First + 100; ++line) memo.SetLineStyle(line, StartOfDocumentStyle());
  const platform::TRect area = memo.EditorRect(false, -1);
  s.Rows = (memo.viewport()->height() + memo.CellSize().H - 1) / memo.CellSize().H;
  s.Buffer = QImage(area.Right, memo.viewport()->height(), QImage::Format_RGB32);
  return s;
}

void PaintScreen(Screen& s) {
  TQXMemo& memo = *s.Memo;
  const platform::TRect area = memo.EditorRect(false, -1);
  platform::qt::TCanvas canvas(&s.Buffer);
  TStyle style = memo.GetUpStyle(s.First - 1, false);
  for (int line = s.First; line < s.First + s.Rows; ++line)
    memo.DrawTextLine(canvas, line, style, TDrawMode::dmScreen,
                      {area.Left, (line - s.First) * memo.CellSize().H, area.Right, (line - s.First + 1) * memo.CellSize().H},
                      false, false);
  canvas.EndPaint();
}

void BM_PaintCppScreen(benchmark::State& state) {
  Screen& s = MakeScreen(state.range(0) != 0);
  PaintScreen(s);  // glyph faces and styled fonts are made once
  for (auto _ : state) {
    PaintScreen(s);
    benchmark::DoNotOptimize(s.Buffer.constBits());
  }
  state.counters["rows"] = s.Rows;
}
BENCHMARK(BM_PaintCppScreen)->Arg(0)->Arg(1)->ArgNames({"coloured"})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
