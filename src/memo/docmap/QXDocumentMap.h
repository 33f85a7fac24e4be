/** @file QXDocumentMap.h
 *  The document map: a narrow strip at the editor's right edge that shows the document in a tiny
 *  font with a frame around the rows in view; a click or drag scrolls the text, and resting the
 *  pointer on it shows the preview window with the text around that row at a readable size.
 *  Owned by the editor (its ShowDocumentMap switches it). */
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "memo/docmap/QXDocumentMapMetrics.h"

namespace wexo {

class TQXCustomMemo;

/** The text around a map row, drawn at a readable size; never takes the focus. */
class TQXDocumentMapPreviewWindow : public QWidget {
public:
  explicit TQXDocumentMapPreviewWindow(TQXCustomMemo& owner);
  void SetCurrentLine(int line) { FCurrentLine = line; }
  [[nodiscard]] int CurrentLine() const noexcept { return FCurrentLine; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  TQXCustomMemo& FOwner;
  int FCurrentLine = 0;
};

class TQXDocumentMap : public QWidget {
public:
  explicit TQXDocumentMap(TQXCustomMemo& memo);
  ~TQXDocumentMap() override;

  /** Places the strip at the editor's right edge, shown as the editor says. */
  void Relayout();
  [[nodiscard]] docmap::TMapBar Bar() const;
  [[nodiscard]] int LineHeight() const noexcept { return FLineHeight; }
  [[nodiscard]] int TopLine() const noexcept { return FTopLine; }
  [[nodiscard]] int PageStartTop() const noexcept { return FPageStartTop; }
  /** Scrolls the text to the map position y. */
  void ScrollFromDocumentMap(int y);
  /** Shows or moves the preview for the map row at y. */
  void UpdateDocumentMapPreview(int y);
  void HideDocumentMapPreview();
  [[nodiscard]] TQXDocumentMapPreviewWindow* Preview() const noexcept { return FPreview.data(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TQXCustomMemo& FMemo;
  QWidget* FViewport;  // the editor's, kept: the filter must not ask a half-destroyed editor
  QPointer<TQXDocumentMapPreviewWindow> FPreview;  // a child of the editor's window, which may go first
  QTimer FPreviewTimer;  // the pointer rests on the map
  QTimer FIdleTimer;     // edits repaint the map once typing pauses
  int FLineHeight = 1;
  int FTopLine = 0;
  int FPageStartTop = 0;
  int FOldDocMapLine = -1;
  int FPaintedTopLine = -1;
  int FPaintedRows = -1;
  int FHoverY = 0;
  bool FDragging = false;
  /** What the map's picture shows besides the text: a paint with the same key and no edit since
   *  draws the picture again (an editor row repainted under the strip repaints the strip too). */
  struct TPictureKey {
    QSize Size;
    qreal Ratio = 1;
    int TopLine = 0, Page = 0, Rows = 0, TabSize = 0, Dpi = 0, FontSize = 0;
    QString Font;
    std::int32_t Background = 0, Page1 = 0, Page2 = 0;  // colours
    bool operator==(const TPictureKey&) const = default;
  };
  [[nodiscard]] TPictureKey PictureKey() const;
  void PaintPicture(QPainter& painter);
  QImage FPicture;
  TPictureKey FPictureKey;
  bool FPictureStale = true;  // the text changed since the picture was drawn
};

}  // namespace wexo
