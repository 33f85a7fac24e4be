/** @file QXMemoGuides.cpp
 *  What the screen painter draws around a row's text: indent guides (with the current fold
 *  node's guide), the margins and the brace marks of rows painted without a syntax. */
#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemoUtils.h"

namespace wexo {

namespace {

using platform::TRect;
using platform::qt::TBrushStyle;
using platform::qt::TCanvas;
using platform::qt::TPenStyle;

// Stand-ins for folding's node lookups, bounded so that a row's guides never scan the whole
// document.
constexpr int kNodeScanLimit = 5000;

/** The nearest row at or above Row that opens a fold node enclosing it, or -1. */
int NodeTopAbove(const TQXMemoStrings& lines, int Row) {
  // depth counts the ends passed on the way up whose heads are still to come. The end on Row
  // itself is left out, so a row that closes a node still belongs to it. With heads at 10 and 12,
  // an end at 15 and Row 17, row 15 raises depth to 1, row 12 lowers it to 0 and row 10 is
  // returned.
  int depth = 0;
  const int last = std::min(Row, lines.Count() - 1);
  for (int r = last; r >= 0 && last - r <= kNodeScanLimit; --r) {
    const TAttribute& a = lines.GetLineAttribute(r);
    if (a.NodeEnd() && !a.NodeHead() && r != Row) ++depth;
    if (a.NodeHead() && !a.NodeEnd()) {
      if (depth == 0) return r;
      --depth;
    }
  }
  return -1;
}

/** The last row of the node headed by Top (its matching end), or the last row scanned. */
int NodeEndBelow(const TQXMemoStrings& lines, int Top) {
  // Top must be a row that opens a node without closing it, as NodeTopAbove returns: it brings
  // depth to 1, and the end that brings it back to 0 is the match. Rows that both open and close a
  // node leave depth alone.
  int depth = 0;
  const int end = std::min(lines.Count(), Top + kNodeScanLimit + 1);
  for (int r = Top; r < end; ++r) {
    const TAttribute& a = lines.GetLineAttribute(r);
    if (a.NodeHead() && !a.NodeEnd()) ++depth;
    if (a.NodeEnd() && !a.NodeHead()) {
      if (--depth == 0) return r;
    }
  }
  return end - 1;
}

}  // namespace

void TQXCustomMemo::DrawLeftMargin(TCanvas& /*Canvas*/) {
  if (!Closing()) FMargin = 0;
}

// Writes straight into the bitmap's pixels, so the caller ends painting on its canvas first. The
// canvas brush must still hold the row's background colour, since that is one of the colours the
// line may be drawn over.
void TQXCustomMemo::DrawRightMarginLine(platform::qt::TBitmap& Bitmap, int X, int FromY, int EndX, int ToY) {
  if (Closing() || FRightMarginLine == TMarginLineType::mNone || Bitmap.Width() <= 0 || Bitmap.Height() < 1) return;
  const std::uint32_t bk = platform::qt::toPixel(Bitmap.Canvas().Brush().Color) & 0xFFFFFFu;
  const std::uint32_t lineHighlight = platform::qt::toPixel(FLineHighlightColor) & 0xFFFFFFu;
  const std::uint32_t syncEdit = platform::qt::toPixel(FSyncEditBkColor) & 0xFFFFFFu;
  const std::uint32_t margin = platform::qt::toPixel(FRightMarginColor);
  int y = std::max(FromY, 0);
  int step = 1;
  if (FRightMarginLine == TMarginLineType::mDotted) {
    step = 2;
    // The dots keep their place in the document while it scrolls.
    const long long documentY = static_cast<long long>(y) + static_cast<long long>(TopLine()) * FCellSize.H;
    // With TopLine 3 and rows 17 pixels high, y 0 is document row 51, which is odd, so the dots
    // start at y 1.
    if (documentY % 2 != 0) ++y;
  }
  const int width = Bitmap.Width();
  const int height = Bitmap.Height();
  if (X + 1 < 0 || X + 1 >= width) return;
  for (; y < ToY && y < height; y += step) {
    std::uint32_t* line = Bitmap.ScanLine(y);
    if (line == nullptr) continue;
    const std::uint32_t left = line[X + 1] & 0xFFFFFFu;
    // Column X + 1 stands for the whole width of the line: where it shows anything but a plain
    // background, such as text, this pixel row is skipped. Writing starts at X + 2, so the sampled
    // column is not changed by the line itself.
    if (left != bk && left != lineHighlight && left != syncEdit) continue;
    for (int x = std::max(X + 2, 0); x <= EndX + 2 && x < width; ++x) line[x] = margin;
  }
}

// X is a pixel offset in the unscrolled row. The result is false only when closing or when Row is
// not in the store; a fold head's rows give true although nothing is drawn.
bool TQXCustomMemo::DrawIndentGuide(TCanvas& Canvas, int X, int Row, const TRect& Rect, int Level, bool bActive,
                                    bool bAtNodeIndent) {
  if (Closing() || !FLines || Row < 0 || Row >= FLines->Count()) return false;
  // Levels cycle through three colours: 1, 2, 3, 4 give k 1, 2, 3, 1, and level 0 gives 3. The
  // remainder keeps its sign in C++, so level -1 gives k -1 and falls to the grey below.
  int k = Level % 3;
  if (k == 0) k = 3;
  TColor color = colors::clGray;
  if (k == 1) color = FIndentLineColor1;
  else if (k == 2) color = FIndentLineColor2;
  else if (k == 3) color = FIndentLineColor3;
  if (k < 0) color = colors::RGB(128, 128, 128);

  TPenStyle style = TPenStyle::psSolid;
  if (!bActive && !FShowIndentLinesDotted && FShowIndentLinesDashed) style = TPenStyle::psDot;
  int penWidth = FIndentLineWidth;
  if (bActive) {
    color = wexo::IndentGuideColor(Level);
    penWidth = FIndentGuideWidth;
    FIndentGuideColor = color;
  }
  Canvas.Pen().Style = style;
  Canvas.Pen().Color = color;
  Canvas.Pen().Width = std::max(1, penWidth);

  const int base = Rect.Left + X - FLeftCol * FCellSize.W;
  if (FShowIndentLinesDotted && !bActive) {
    Canvas.Pen().Width = 1;
    // Each dot is a horizontal stroke FIndentLineWidth long, drawn with a one-pixel pen. For base
    // 16 and width 2 it starts at 13.
    const int dx = base - FIndentLineWidth / 2 - 2;
    // Dots on even pixel rows, so that the dots of adjacent rows line up.
    for (int y = Rect.Top + (Rect.Top % 2 != 0 ? 1 : 0); y <= Rect.Bottom; y += 2) {
      Canvas.MoveTo(dx, y);
      Canvas.LineTo(dx + FIndentLineWidth, y);
    }
    return true;
  }

  const int half = std::max(1, FIndentGuideWidth / 2);
  int gx = base - half + 1;
  if (!HighlightCurrentNode()) {
    Canvas.MoveTo(gx, Rect.Top);
    Canvas.LineTo(gx, Rect.Bottom);
    return true;
  }
  // Level is negative when the node's indent is less than one tab stop. At base 0 a guide 6 wide
  // would otherwise get gx -2, outside the canvas; here it gets 1.
  if (Level < 0) gx = base + 1;
  if (FCurFoldStart != FCurFoldEnd && Row >= FCurFoldStart && Row <= FCurFoldEnd) {
    // The head's rows draw nothing: the box's top edge runs along the top of the row below them,
    // where it cannot cover what sits on the head's baseline ("def __init__").
    int first = FCurFoldStart + 1;
    while (first < FCurFoldEnd && FLines->IsLineWrapped(first)) ++first;
    if (Row < first) return true;
    if (Row == first && FHighlightCurrentNodeAll) {
      const int y = Rect.Top + half - 1;
      const int right = TextLength(FCurFoldStart, FLines->GetLineLength(FCurFoldStart), false, false) -
                        FLeftCol * FCellSize.W - FIndentGuideWidth / 2;
      Canvas.MoveTo(gx, y);
      Canvas.LineTo(right, y);
    }
  }
  if (FHighlightCurrentNodeAll && bAtNodeIndent && Row >= FCurFoldEnd && FCurFoldStart != FCurFoldEnd &&
      FRightBrace.Y != FCurFoldEnd + 1) {
    // The box's bottom edge is a short foot, about one cell wide, drawn only on a row whose indent
    // equals the node's.
    const int y = Rect.Bottom - half;
    Canvas.MoveTo(gx, y);
    Canvas.LineTo(gx + FCellSize.W - FIndentGuideWidth / 2, y);
  }
  Canvas.MoveTo(gx, Rect.Top);
  Canvas.LineTo(gx, Rect.Bottom);
  return true;
}

// The line painter calls this after the row's text is drawn. The current fold's guide goes first,
// then the plain guides at each tab stop left of reach, leaving out the column the current fold
// owns.
void TQXCustomMemo::DrawIndentGuides(TCanvas& Canvas, int Row, const TRect& Rect) {
  if (Closing() || !FLines) return;
  const bool highlight = HighlightCurrentNode();
  if (!FShowIndentLines && !highlight) return;
  if (!FHasSyntaxStyles) return;
  if (FShowIndentLineOnActiveNode && ((KeyScroll() > 1 && KeyIsDown()) || UpdateInvalidate())) return;
  if (Row < 0 || Row >= FLines->Count()) return;
  const TAttribute& attr = FLines->GetLineAttribute(Row);
  if (attr.Hidden() || attr.Wrapped()) return;

  const int cell = FCellSize.W;
  const int tabWidth = std::max(1, FTabSize * cell);
  const auto indentOf = [this](int r) { return FLines->GetVisualIndent(r, FTabSize, true, true); };
  int minX = 0;
  int activeX = -1;
  if (FShowIndentLines && FShowIndentLineOnActiveNode) {
    // The node is looked up from the caret's row, not from Row, so all rows agree on it. The
    // returns here also end the call before the current fold's guide is drawn.
    const int nodeTop = NodeTopAbove(*FLines, FCurY);
    if (nodeTop < 0) return;
    const int nodeEnd = NodeEndBelow(*FLines, nodeTop);
    if (Row < nodeTop || Row > nodeEnd) return;
    minX = FLines->GetLineAttribute(nodeTop).Indent * cell;
  }
  // Equal fold bounds mean there is no current node. activeX then stays -1, which no tab stop can
  // equal.
  const bool inNode = highlight && FCurFoldStart <= Row && Row <= FCurFoldEnd && FCurFoldStart != FCurFoldEnd;
  if (inNode) activeX = FLines->GetLineAttribute(FCurFoldStart).Indent * cell;

  // Reach: a blank row takes its guides from the rows around it.
  int reach = indentOf(Row);
  if (reach < 0) {
    const int count = FLines->Count();
    // A run of blank rows longer than the scan limit counts as having no text above.
    int above = Row - 1;
    while (above >= 0 && Row - above <= kNodeScanLimit && indentOf(above) < 0) --above;
    if (above >= 0 && indentOf(above) >= 0) {
      // The extra pixel lets a blank row have a guide at the indent of the text above: 64 gives
      // reach 65, so guides at 32 and 64. If no text is found above, reach stays negative and no
      // plain guide is drawn.
      reach = 1 + indentOf(above);
      int below = Row + 1;
      while (below < count && below - Row <= kNodeScanLimit && indentOf(below) < 0) ++below;
      if (below < count && indentOf(below) >= 0) {
        // The text below can only shorten the reach. With 64 above and tab stops of 32, 32 below
        // gives reach 33, and 64 below also gives 33, as no block lies between equal indents; 96
        // below leaves 65.
        const int g = indentOf(below);
        if (g < reach - 1)
          reach = g + 1;
        else if (g + 1 == reach)
          reach = g - tabWidth + 1;
      }
    }
  }

  if (inNode && FCurFoldEnd - FCurFoldStart + 1 >= FHighlightCurrentNodeMin) {
    const int rowIndent = indentOf(Row);
    // Matches the numbering of the loop below: a node at 64 with tab stops of 32 has level 1, as
    // does the plain guide at 64.
    const int level = activeX / tabWidth - 1;
    if (FHighlightCurrentNodeAll) {
      // The full box also needs the rows at the node's own indent, where its foot is drawn.
      // Without it, only deeper and blank rows get the line, so it does not run through text that
      // starts in that column.
      if (rowIndent >= activeX || rowIndent < 0)
        DrawIndentGuide(Canvas, activeX, Row, Rect, level, true, rowIndent == activeX);
    } else if (rowIndent > activeX || rowIndent < 0) {
      DrawIndentGuide(Canvas, activeX, Row, Rect, level, true, false);
    }
  }

  if (!FShowIndentLines) return;
  for (int i = 0;; ++i) {
    const int x = (i + 1) * tabWidth;
    if (x >= reach) break;
    if (x >= minX && !(highlight && x == activeX)) DrawIndentGuide(Canvas, x, Row, Rect, i, false, false);
  }
}

// The selection includes its start and excludes its end: columns 3 to 5 on one row cover braces
// with x 4 and 5, whose characters are 3 and 4.
bool TQXCustomMemo::IsBraceInSelection(const TBracePoint& Brace) const {
  if (!CanCopy()) return false;
  int sx = FSelStartX, sy = FSelStartY, ex = FSelEndX, ey = FSelEndY;
  OrderSelectionPoints(sx, sy, ex, ey, FColumnMode);
  const int ch = Brace.x - 1;  // the brace's 0-based character
  if (Brace.Y < sy || Brace.Y > ey) return false;
  if (sy == ey) return ch >= sx && ch < ex;
  if (Brace.Y == sy) return ch >= sx;
  if (Brace.Y == ey) return ch < ex;
  return true;
}

// Paints over text already on the canvas, so each marked brace is drawn again on top of its
// background. Returns true when at least one brace was marked.
bool TQXCustomMemo::DrawBraceOverlay(TCanvas& Canvas, int Row, const TRect& Rect) {
  bool result = false;
  if (Closing() || !FLines || Row < 0 || Row >= FLines->Count()) return result;
  const int leftX = Row == FLeftBrace.Y ? FLeftBrace.x : -1;
  const int rightX = Row == FRightBrace.Y ? FRightBrace.x : -1;
  if (leftX == -1 && rightX == -1) return result;

  int sx = FSelStartX, sy = FSelStartY, ex = FSelEndX, ey = FSelEndY;
  OrderSelectionPoints(sx, sy, ex, ey, FColumnMode);
  // Rows strictly inside a stream selection are selected throughout, so neither brace can show a
  // mark. A column selection may cover just part of such a row.
  if (sy != ey && Row > sy && Row < ey && !FColumnMode) return result;

  TRect r = Rect;
  if (FBraceHighlightUnderline) {
    r.Top += 1;
    r.Bottom -= 1;
  }
  int leftOffset = std::max(0, leftX - 1);
  int rightOffset = std::max(0, rightX - 1);
  int unused = 0;
  // The offsets go in as character indexes and come back as pixel offsets. A brace that is not on
  // this row passes 0, and its result is not used.
  TextPoints(Row, leftOffset, rightOffset, unused, false, &Canvas);

  const std::u16string_view text = FLines->GetLineView(Row);
  const TColor rowBackground = Row == FCurY ? FLineHighlightColor : FBkColor;
  const platform::qt::TFont savedFont = Canvas.Font();

  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    const int pos = left ? leftX : rightX;
    if (pos < 0) continue;
    const TBracePoint& brace = left ? FLeftBrace : FRightBrace;
    if (IsBraceInSelection(brace)) continue;
    const int index = pos - 1;
    // The stored brace position is checked against the row's present text before it is used as an
    // index.
    if (index < 0 || index >= static_cast<int>(text.size())) continue;
    const std::u16string ch(1, text[static_cast<std::size_t>(index)]);

    r.Left = Rect.Left + (left ? leftOffset : rightOffset) - FLeftCol * FCellSize.W + 1;
    r.Right = r.Left + Canvas.TextWidth(ch) + 1;
    const bool partnerMissing = (left ? FRightBrace.Y : FLeftBrace.Y) < 0;
    TColor background = partnerMissing ? FBraceHighlightColorE : FBraceHighlightColor;
    const TColor textColor = partnerMissing ? FBraceHighlightTextColorE : FBraceHighlightTextColor;
    Canvas.Pen().Color = textColor;
    Canvas.Pen().Style = TPenStyle::psSolid;
    Canvas.Pen().Width = 1;
    // Without a background colour, a left brace is filled with the row's own background, while a
    // right brace gets no fill here.
    if (left && background == colors::clNone) background = rowBackground;
    if (background != colors::clNone) {
      Canvas.Brush().Style = TBrushStyle::bsSolid;
      Canvas.Brush().Color = background;
      Canvas.FillRect(r);
    }
    Canvas.Brush().Style = TBrushStyle::bsClear;

    const auto drawChar = [&](bool bold) {
      if (bold) Canvas.Font().SetStyle(platform::qt::fsBold);
      Canvas.Font().SetColor(textColor);
      Canvas.TextOut(r.Left, Rect.Top + FTextLead, ch);
      // The style is put back at once, so that TextWidth measures the second brace in the same
      // style as the first.
      Canvas.Font().SetStyle(savedFont.Style());
    };
    // One effect applies at most: bold wins over underline, and underline over rectangle.
    if (FBraceHighlightBold) {
      drawChar(true);
    } else if (FBraceHighlightUnderline) {
      Canvas.MoveTo(r.Left, r.Bottom - 1);
      Canvas.LineTo(r.Right, r.Bottom - 1);
    } else if (FBraceHighlightRectangle) {
      Canvas.Pen().Color = left ? textColor : FBraceHighlightTextColor;
      Canvas.Rectangle(r);
    }
    const bool plainLeftMissing =
        left && partnerMissing && !FBraceHighlightBold && !FBraceHighlightUnderline && !FBraceHighlightRectangle;
    // Bold has already drawn the character. In the other modes it is drawn last, since the fill or
    // rectangle may have covered it.
    if (!FBraceHighlightBold || plainLeftMissing) {
      if (background == colors::clNone) {
        Canvas.Brush().Style = TBrushStyle::bsSolid;
        Canvas.Brush().Color = rowBackground;
      }
      drawChar(false);
    }
    result = true;
  }
  // The font is restored in full, but the pen and the brush colour stay as the last brace left
  // them, so later drawing must set its own.
  Canvas.Font().Assign(savedFont);
  Canvas.Brush().Style = TBrushStyle::bsSolid;
  return result;
}

}  // namespace wexo
