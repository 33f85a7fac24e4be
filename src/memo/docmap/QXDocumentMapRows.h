/** @file QXDocumentMapRows.h
 *  The rows of the document map and of its preview, drawn by the editor's line painter in their
 *  syntax colours. A row is coloured only when the lexer state at its start is known without a
 *  rescan: the stored state of the row above, or the state the row above was drawn to. A row
 *  whose state is not stored yet is drawn plain, and the map is drawn again once the worker
 *  has stored it. */
#pragma once

#include <QColor>
#include <QFont>

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Geometry.h"
#include "text/linestore/QXLexerState.h"

class QPainter;

namespace wexo {
namespace platform::qt {
class TCanvas;
}

class TQXCustomMemo;

namespace docmap {

/** The metrics the line painter draws map (or preview) glyphs with. */
struct TMapRowMetrics {
  int CharWidth = 1;  // one character cell, pixels
  int TabWidth = 8;   // one tab stop, pixels
  QFont Font;         // glyphs, when not drawn as bars
  int Ascent = 0;
  /** Words are drawn as bars of the text colour half mixed with the background. */
  bool Bars = true;
};

/** Rows below this height are drawn as bars: glyphs that small are only smudges. */
inline constexpr int kMapTextMinHeight = 6;

/** The metrics of rows `lineHeight` pixels high in the editor's font. */
[[nodiscard]] TMapRowMetrics MapRowMetrics(const QFont& editorFont, int lineHeight, int tabSize, bool bars);

/** What the map's rows show, for the map and its preview: each row from its state at start. */
class TMapRowPainter {
public:
  /** The editor's map metrics are set and its background is `background` while this lives. */
  TMapRowPainter(TQXCustomMemo& memo, QPainter& painter, const TMapRowMetrics& metrics, std::int32_t background);
  ~TMapRowPainter();
  TMapRowPainter(const TMapRowPainter&) = delete;
  TMapRowPainter& operator=(const TMapRowPainter&) = delete;

  /** Draws row `line` into `rect` (its background is the row's, `background`). The row is
   *  coloured when its start state is known (the row above drawn just before, or stored);
   *  otherwise plain. Returns whether it was drawn plain. */
  bool DrawRow(int line, const platform::TRect& rect, std::int32_t background);
  /** Drawing goes on at another row than the one after the last drawn (a fold skipped). */
  void Break() noexcept { FNext = -1; }
  /** Rows drawn plain so far, and the first of them (-1: none). */
  [[nodiscard]] int PlainRows() const noexcept { return FPlainRows; }
  [[nodiscard]] int FirstPlainRow() const noexcept { return FFirstPlain; }

private:
  void DrawPlain(int line, const platform::TRect& rect, std::int32_t background);

  TQXCustomMemo& FMemo;
  QPainter& FPainter;
  /** One canvas for every row: a canvas hands its font to the painter once, not once a row. */
  std::unique_ptr<platform::qt::TCanvas> FCanvas;
  const TMapRowMetrics& FMetrics;
  std::int32_t FSavedBackground;
  const TMapRowMetrics* FSavedRows;
  TStyle FStyle;
  int FNext = -1;  // the row FStyle is the start state of
  int FPlainRows = 0;
  int FFirstPlain = -1;
};

/** Whether the lexer state at the start of `line` is stored (or needs none). */
[[nodiscard]] bool MapStartStateKnown(const TQXCustomMemo& memo, int line);

}  // namespace docmap
}  // namespace wexo
