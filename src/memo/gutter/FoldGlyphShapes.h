/** @file FoldGlyphShapes.h
 *  The shapes of the gutter's fold glyph styles 0 to 13, shared by the gutter and by the theme
 *  manager's glyph selector so that both show the same glyphs. */
#pragma once

class QColor;
class QPainter;

namespace wexo {

enum class TFoldGlyphKind { Square, Chevron, TriangleOutlined, TriangleFilled };

struct TFoldGlyphStyle {
  TFoldGlyphKind Kind;
  int PenFactor;  // pen width in 96-DPI pixels
  bool Small;     // drawn one step further inside
  bool Themed;    // takes the user-interface style's colour rather than the margin line's
};

inline constexpr int kFoldGlyphStyleCount = 14;

/** The style `style` (0 … 13); null outside. */
[[nodiscard]] const TFoldGlyphStyle* FoldGlyphStyle(int style) noexcept;

/** A chevron or triangle glyph in the box (x, y, w, h): closed (pointing right) when `collapsed`,
 *  open (pointing down) otherwise; a filled triangle is filled with `colour`. Squares are the
 *  callers'. Uses the painter's pen. */
void PaintFoldGlyphPath(QPainter& painter, double x, double y, double w, double h, TFoldGlyphKind kind, bool collapsed,
                        const QColor& colour);

}  // namespace wexo
