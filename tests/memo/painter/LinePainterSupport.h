// Rows painted offscreen by the line painter, for the painter's tests and benchmarks.
#pragma once

#include <QFont>
#include <QImage>

#include <string>
#include <string_view>

#include "memo/control/QXMemo.h"
#include "platform/qt/Canvas.h"
#include "text/linestore/QXLexerState.h"

namespace wexo::test {

/** An editor in DejaVu Sans Mono at the given point size, `width` × `height` pixels, with the
 *  plain look the painter tests compare against. */
inline void SetUpPaintedEditor(TQXMemo& memo, int width, int height, int pointSize = 10,
                               const QString& family = QStringLiteral("DejaVu Sans Mono")) {
  QFont font(family);
  font.setPointSize(pointSize);
  memo.SetFont(font);
  memo.FontChanged();
  memo.resize(width, height);
  memo.show();
  memo.SetHighlightLine(false);
  memo.SetHighlightLineBorder(false);
}

/** Rows first .. first + count - 1 drawn one by one into a fresh image of the text area. */
inline QImage PaintRows(TQXMemo& memo, int first, int count) {
  const platform::TRect area = memo.EditorRect(false, -1);
  const int h = memo.CellSize().H;
  QImage image(area.Right, count * h, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  {
    platform::qt::TCanvas canvas(&image);
    TStyle style = memo.GetUpStyle(first - 1, false);
    for (int line = first; line < first + count; ++line)
      memo.DrawTextLine(canvas, line, style, TDrawMode::dmScreen,
                        {area.Left, (line - first) * h, area.Right, (line - first + 1) * h}, false, false);
    canvas.EndPaint();
  }
  return image;
}

}  // namespace wexo::test
