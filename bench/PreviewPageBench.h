/** @file PreviewPageBench.h
 *  What the print preview benchmarks share: a laid-out page drawn as the preview shows it. */
#pragma once

#include <QImage>
#include <QPainter>

#include "app/print/DocumentPrint.h"

namespace wexo::bench {

/** Page `index` of `doc` drawn at 100 % on a 96 dpi screen. */
inline void DrawPreviewPage(app::TDocumentPrint& doc, int index) {
  const double zoom = 96.0 / doc.Dpi();
  QImage image(static_cast<int>(doc.Paper().width() * zoom) + 1, static_cast<int>(doc.Paper().height() * zoom) + 1,
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.scale(zoom, zoom);
  doc.DrawPage(painter, index);
}

}  // namespace wexo::bench
