/** @file QXAnnotationMarks.cpp
 *  Layout of the annotation bar and the per-pixel cache of its attribute marks. */
#include "memo/annotation/QXAnnotationMarks.h"

#include <algorithm>
#include <cmath>

#include "text/linestore/QXMemoStrings.h"

namespace wexo {

namespace {

// Spreads the document's rows over the bar's pixel height and reduces their change, bookmark and
// search-hit marks to one entry per pixel row. From turns the editor's measures into a geometry,
// and RowY and RowAt convert between rows and heights with it. Rebuild walks the rows once, keeps
// their packed marks for RowDiffers to compare against, and fills the two pixel columns that
// ChangeAt and FlagsAt read. Those columns count from the geometry's top while RowY gives panel
// coordinates, so writes to them subtract Top first.
constexpr int kTopMargin = 20;
constexpr int kBottomMargin = 40;
// A mark is three one-pixel lines: it reaches two pixels below its row's height.
constexpr int kMarkReach = 2;

/** A row's change kind and flags in one byte. */
std::uint8_t RowMarks(const TQXMemoStrings& store, int row, TAnnotationChange& kind, std::uint8_t& flags) {
  kind = TAnnotationChange::None;
  flags = 0;
  // Not only rows with objects: a row changed once keeps that in its record's flags.
  {
    const TAttribute& a = store.GetLineAttribute(row);
    if (a.ChangeSaved()) kind = TAnnotationChange::Saved;
    else if (a.Changed()) kind = TAnnotationChange::Changed;
    if (a.Bookmark >= 0 || a.Linemark()) flags |= arfBookmark;
    if (a.FindId > 0) flags |= arfSearchHit;
  }
  // The kind takes the two low bits and the flags start at bit 2, so one comparison covers both: a
  // saved row with a bookmark gives 2 | (1 << 2) = 6.
  return static_cast<std::uint8_t>(static_cast<unsigned>(kind) | (static_cast<unsigned>(flags) << 2));
}

}  // namespace

TAnnotationGeometry TAnnotationGeometry::From(const TAnnotationLayoutInput& in) noexcept {
  TAnnotationGeometry g;
  g.Top = kTopMargin;
  // When fewer rows exist than fit on the screen, the visible rows set the scale, so a short
  // document is not stretched over the whole bar.
  g.Rows = std::max(std::max(in.RowCount, in.VisibleRows), 0);
  const int panelBottom = std::max(in.PanelHeight, 0);
  if (!in.ScrollBarVisible || g.Rows <= 0) {
    g.Bottom = panelBottom - kBottomMargin;
  } else {
    // The bar leaves room for the part of the page that scrolls past the last row.
    const double rows = static_cast<double>(g.Rows);
    const double page = static_cast<double>(std::max(in.PageRows, 0));
    const double h = static_cast<double>(panelBottom - g.Top);
    // With a panel 600 high, 1000 rows and a page of 50, the plain cut is 50 * 0.1 / 1000 * 580 =
    // 2.9, and Bottom becomes floor(560 - 2.9) = 557.
    const double cut = in.GreedyVerticalScroll ? page * 0.5 / rows * static_cast<double>(in.EditorHeight) : page * 0.1 / rows * h;
    const double bottom = std::floor(static_cast<double>(panelBottom - kBottomMargin) - cut);
    // Limited before the cast, because converting a double outside the range of int is undefined.
    g.Bottom = static_cast<int>(std::clamp(bottom, -1.0e6, 1.0e6));
  }
  if (g.Bottom < g.Top) g.Bottom = g.Top;
  return g;
}

int TAnnotationGeometry::RowY(long long row) const noexcept {
  if (!Drawable()) return Top;
  // Rounds down, so rows can share a pixel: at height 540 with 1000 rows, rows 500 and 501 both
  // land 270 below Top, and RowAt gives 500 for either.
  return Top + static_cast<int>(row * Height() / Rows);
}

int TAnnotationGeometry::RowAt(int y) const noexcept {
  if (!Drawable() || y <= Top) return 0;
  return static_cast<int>(static_cast<long long>(y - Top) * Rows / Height());
}

void TAnnotationMarkCache::Clear() noexcept {
  FGeometry = {};
  FChange.clear();
  FFlags.clear();
  FRowMarks.clear();
}

TAnnotationChange TAnnotationMarkCache::ChangeAt(int y) const noexcept {
  return y >= 0 && y < PixelRows() ? FChange[static_cast<std::size_t>(y)] : TAnnotationChange::None;
}

std::uint8_t TAnnotationMarkCache::FlagsAt(int y) const noexcept {
  return y >= 0 && y < PixelRows() ? FFlags[static_cast<std::size_t>(y)] : std::uint8_t{0};
}

bool TAnnotationMarkCache::RowDiffers(const TQXMemoStrings& store, int row) const {
  if (row < 0 || row >= static_cast<int>(FRowMarks.size()) || row >= store.Count()) return true;
  TAnnotationChange kind = TAnnotationChange::None;
  std::uint8_t flags = 0;
  return RowMarks(store, row, kind, flags) != FRowMarks[static_cast<std::size_t>(row)];
}

void TAnnotationMarkCache::PaintChangeRun(int fromY, int toY, TAnnotationChange kind) noexcept {
  // Later runs paint over earlier ones where they meet, as drawing them in row order does.
  const int from = std::max(fromY - FGeometry.Top, 0);
  const int to = std::min(toY - FGeometry.Top, PixelRows());
  for (int y = from; y < to; ++y) FChange[static_cast<std::size_t>(y)] = kind;
}

void TAnnotationMarkCache::Rebuild(const TQXMemoStrings& store, const TAnnotationGeometry& geometry) {
  FGeometry = geometry;
  FChange.clear();
  FFlags.clear();
  FRowMarks.clear();
  if (!geometry.Drawable()) return;
  // The last row can start at Height() - 1 and its mark reaches two pixels lower, so the flag
  // writes below need these extra entries.
  const auto pixels = static_cast<std::size_t>(geometry.Height() + kMarkReach + 1);
  FChange.assign(pixels, TAnnotationChange::None);
  FFlags.assign(pixels, 0);
  const int count = std::min(store.Count(), geometry.Rows);
  FRowMarks.assign(static_cast<std::size_t>(count), 0);
  TAnnotationChange open = TAnnotationChange::None;
  int runStart = 0;
  const auto endRun = [&](int row) {
    // The end is exclusive and lies two pixels past the first row after the run, so a run covers
    // at least two pixels even when that row shares its height.
    if (open != TAnnotationChange::None) PaintChangeRun(runStart, geometry.RowY(row) + kMarkReach, open);
    open = TAnnotationChange::None;
  };
  for (int row = 0; row < count; ++row) {
    TAnnotationChange kind = TAnnotationChange::None;
    std::uint8_t flags = 0;
    FRowMarks[static_cast<std::size_t>(row)] = RowMarks(store, row, kind, flags);
    if (kind != open) {
      endRun(row);
      if (kind != TAnnotationChange::None) {
        open = kind;
        runStart = geometry.RowY(row);
      }
    }
    if (flags != 0) {
      const auto y = static_cast<std::size_t>(geometry.RowY(row) - geometry.Top);
      for (std::size_t k = 0; k <= static_cast<std::size_t>(kMarkReach); ++k) FFlags[y + k] |= flags;
    }
  }
  endRun(count);
}

}  // namespace wexo
