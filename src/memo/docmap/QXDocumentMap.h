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
#include <vector>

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
  /** Where the strip goes: the editor's right edge, as wide as the editor's map setting says. */
  [[nodiscard]] QRect WantedGeometry() const;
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
  /** The editor row shown in map row `row` (-1: none), as last painted. */
  [[nodiscard]] int LineAtRow(int row) const noexcept;
  /** Rows the last paint drew plain (their lexer state not stored yet). */
  [[nodiscard]] int PlainRows() const noexcept { return FPlainRows; }
  /** Pictures drawn so far (each a paint of every map row). */
  [[nodiscard]] int PictureCount() const noexcept { return FPictureCount; }
  /** Scrolls that moved the picture and drew only the rows they exposed. */
  [[nodiscard]] int ShiftCount() const noexcept { return FShiftCount; }
  /** The next paint draws the map anew instead of its kept picture. */
  void DropPicture() noexcept { FPictureStale = true; }
  /** Draws the map anew when what it shows changed since its picture: an edit, a bookmark or
   *  change mark, the caret's row, a lexer state stored for a row drawn plain. */
  void RepaintWhenChanged();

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
    int MapTop = 0, Rows = 0, Shown = 0, TabSize = 0, Dpi = 0, FontSize = 0;
    bool Folding = false;
    QString Font;
    std::int32_t Background = 0, Page1 = 0, Page2 = 0;  // colours
    bool operator==(const TPictureKey&) const = default;
  };
  [[nodiscard]] TPictureKey PictureKey() const;
  /** Every map row anew. */
  void PaintPicture(QPainter& painter);
  /** The picture moved by `diff` map rows (up when positive), the rows it exposes drawn. */
  void ShiftPicture(QPainter& painter, int diff);
  /** What a new or moved picture leaves: its stamp, its plain rows, the worker's request. */
  void PictureDrawn();
  void PaintBorders(QPainter& painter);
  /** The frame around the rows in view, drawn over the picture. */
  void PaintFrame(QPainter& painter);
  [[nodiscard]] int MapLineHeight() const;
  /** `rowCount` map rows from map row `firstRow` on, the first showing `firstLine`, in the
   *  text's order, folded ones left out; their lines and plain flags go to the row lists' end. */
  void PaintRows(QPainter& painter, int firstRow, int firstLine, int rowCount);
  /** A digest of what the picture's rows show besides their place. */
  [[nodiscard]] std::uint64_t ContentStamp() const;
  /** The map's row `ordinal` among the rows a fold does not hide, as an editor row. */
  [[nodiscard]] int LineOfOrdinal(int ordinal) const;
  /** The row after `line` that a fold does not hide; the row count when none. */
  [[nodiscard]] int NextShownLine(int line) const;
  QImage FPicture;
  TPictureKey FPictureKey;
  bool FPictureStale = true;  // the text changed since the picture was drawn
  bool FWholeViewPainted = false;  // the editor drew its whole view since the picture
  std::uint64_t FPictureStamp = 0;
  std::vector<int> FRowLines;  // editor row of each map row of the picture
  std::vector<bool> FRowPlain;  // whether that row was drawn plain
  int FPlainRows = 0;
  int FPictureCount = 0;
  int FShiftCount = 0;
};

}  // namespace wexo
