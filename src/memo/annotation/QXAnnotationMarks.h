/** @file QXAnnotationMarks.h
 *  The annotation bar's arithmetic, free of widgets: where a row lands on the bar and which row
 *  a height stands for, and the marks that come from the rows' attributes, reduced to one entry
 *  per pixel row so that a paint costs the bar's height, not the document's length. */
#pragma once

#include <cstdint>
#include <vector>

namespace wexo {

class TQXMemoStrings;

/** What the bar's layout depends on, read from the editor and its panel. */
struct TAnnotationLayoutInput {
  int PanelHeight = 0;
  int RowCount = 0;
  int VisibleRows = 0;
  bool ScrollBarVisible = false;
  bool GreedyVerticalScroll = false;
  int PageRows = 0;      // the vertical bar's page, in rows
  int EditorHeight = 0;  // the control's height
};

/** The mark area of the bar (its top and bottom in panel coordinates) and the number of rows
 *  it spreads over. */
struct TAnnotationGeometry {
  int Top = 0;
  int Bottom = 0;
  int Rows = 0;  // the larger of the row count and the visible rows

  /** Top 20 pixels below the panel's, bottom 40 pixels (more with a scroll bar) above. */
  [[nodiscard]] static TAnnotationGeometry From(const TAnnotationLayoutInput& in) noexcept;

  [[nodiscard]] int Height() const noexcept { return Bottom - Top; }
  /** A bar too low to hold its margins shows no marks and maps every click to row 0. */
  [[nodiscard]] bool Drawable() const noexcept { return Height() >= 1 && Rows >= 1; }
  /** The height of row `row` (64-bit product: row × height passes 2^31 on large files). */
  [[nodiscard]] int RowY(long long row) const noexcept;
  /** The row at height `y`, at least 0; row 0 when the bar is not drawable. */
  [[nodiscard]] int RowAt(int y) const noexcept;
  [[nodiscard]] bool operator==(const TAnnotationGeometry&) const = default;
};

/** The change column's colour at one pixel row. */
enum class TAnnotationChange : std::uint8_t { None, Changed, Saved };

/** Flags of one pixel row (the three-pixel marks of the rows that land there). */
enum TAnnotationRowFlag : std::uint8_t { arfBookmark = 1, arfSearchHit = 2 };

/** The attribute marks of a whole document, one entry per pixel row of the mark area (plus the
 *  two pixels a mark reaches below the last row). Rebuilt when the rows' marks or the layout
 *  changed, never by a paint that finds it current. */
class TAnnotationMarkCache {
public:
  /** Walks every row of `store` once; rows without an attribute of their own carry no mark. */
  void Rebuild(const TQXMemoStrings& store, const TAnnotationGeometry& geometry);
  void Clear() noexcept;

  [[nodiscard]] const TAnnotationGeometry& Geometry() const noexcept { return FGeometry; }
  [[nodiscard]] bool Empty() const noexcept { return FChange.empty(); }
  /** Pixel rows from the geometry's top; outside: none. */
  [[nodiscard]] TAnnotationChange ChangeAt(int y) const noexcept;
  [[nodiscard]] std::uint8_t FlagsAt(int y) const noexcept;
  [[nodiscard]] int PixelRows() const noexcept { return static_cast<int>(FChange.size()); }
  /** Whether row `row` of `store` now has other marks than when the cache was built (rows the
   *  cache does not know count as changed). */
  [[nodiscard]] bool RowDiffers(const TQXMemoStrings& store, int row) const;

private:
  void PaintChangeRun(int fromY, int toY, TAnnotationChange kind) noexcept;

  TAnnotationGeometry FGeometry;
  std::vector<TAnnotationChange> FChange;
  std::vector<std::uint8_t> FFlags;
  // The marks of every row as built, so that a row that says it changed but did not (the
  // caret's fold block, a second edit of a changed row) costs no rebuild.
  std::vector<std::uint8_t> FRowMarks;
};

}  // namespace wexo
