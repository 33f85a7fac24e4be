/** @file QXDocumentMapMetrics.h
 *  The document map's arithmetic: its font by its width, the first row it shows (the map scrolls
 *  in proportion to the text), and the text scroll a click or drag on it asks for. */
#pragma once

namespace wexo::docmap {

/** The map font's height in pixels: the set size, else by the strip's width at `dpi`. */
[[nodiscard]] int MapFontHeight(int fontSize, int width, int dpi) noexcept;

/** The editor's vertical bar: maximum (rows), page size and position. */
struct TMapBar {
  int Maximum = 0;
  int Page = 0;
  int Position = 0;
};

/** The editor row shown in the map's first row. */
[[nodiscard]] int MapTopLine(const TMapBar& bar, int mapHeight, int lineHeight) noexcept;
/** Rows the text scrolls by for a click or drag at map y `y` (control height `height`, frame top
 *  `pageStartTop`); never divides by zero, whatever the font and the page. */
[[nodiscard]] int ScrollRowsForMapY(const TMapBar& bar, int y, int height, int lineHeight, int pageStartTop) noexcept;

}  // namespace wexo::docmap
