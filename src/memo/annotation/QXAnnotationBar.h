/** @file QXAnnotationBar.h
 *  The annotation bar: a narrow panel beside the editor that shows the whole document as marks
 *  (change runs, selection, caret row, bookmarks, search hits, fold block, bracket and tag
 *  pairs) and moves the caret to the row under a click. The editor owns this class; the panel
 *  lives on the editor's tab sheet while the bar is shown. */
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "memo/annotation/QXAnnotationMarks.h"

class QPainter;

namespace wexo {

class TQXCustomMemo;

/** The editor's state a paint draws besides the cached row marks; cheap to gather. */
struct TAnnotationState {
  bool SuspendPainting = false;
  int CaretRow = -1;
  /** Selected row ranges (lower, higher), the main selection and every caret's. */
  std::vector<std::pair<int, int>> Selections;
  /** Rows of the current fold block that are node or selection-fold heads or ends. */
  std::array<int, 2> FoldRows{-1, -1};
  /** Rows of the highlighted bracket pair; -1 without a syntax definition. */
  int LeftBraceRow = -1;
  int RightBraceRow = -1;
  std::array<int, 21> TagRows{};
  QColor Background;
  QColor Selection;
  QColor SearchHighlight;
  QColor Bookmark;
  QColor LineChanged;
  QColor LineChangedSaved;
  QColor BraceText;
};

class TQXAnnotationBar;

/** The owner-drawn panel: its paint and click go to the editor's annotation handlers. */
class TQXAnnotationPanel : public QWidget {
  Q_OBJECT

public:
  TQXAnnotationPanel(QWidget* parent, TQXCustomMemo& memo);
  /** The part of the panel the running paint must cover (empty outside a paint). */
  [[nodiscard]] QRect PaintClip() const noexcept { return FPaintClip; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  TQXCustomMemo& FMemo;
  QRect FPaintClip;
};

class TQXAnnotationBar {
public:
  explicit TQXAnnotationBar(TQXCustomMemo& memo);
  ~TQXAnnotationBar();
  TQXAnnotationBar(const TQXAnnotationBar&) = delete;
  TQXAnnotationBar& operator=(const TQXAnnotationBar&) = delete;

  /** Places a panel `width` pixels wide at the right of the editor on `sheet` (the editor's
   *  parent when null); an existing panel only changes its width. */
  void CreatePanel(QWidget* sheet, int width);
  /** Removes the panel from its sheet and frees it. */
  void FreePanel();
  [[nodiscard]] TQXAnnotationPanel* Panel() const noexcept { return FPanel.data(); }
  [[nodiscard]] bool HasPanel() const noexcept { return !FPanel.isNull(); }

  /** The layout the editor and the panel give now. */
  [[nodiscard]] TAnnotationGeometry Geometry() const;
  /** Some row's marks changed (whoever changes a row's change, bookmark or search-hit mark
   *  says so through the editor's DrawAnnotationLine): the cache is rebuilt at the next
   *  refresh. */
  void MarksChanged() noexcept { FMarksDirty = true; }
  [[nodiscard]] bool MarksDirty() const noexcept { return FMarksDirty; }
  /** Row `row` may have changed its marks: the cache is rebuilt only if it did. */
  void RowMarksChanged(int row);
  /** The worker's refresh: brings the cache up to date and repaints the panel. */
  void Refresh();
  /** Paints the panel inside its paint event. Rebuilds the cache only when it has none for the
   *  current layout, or when no worker will come to refresh it. */
  void PaintPanel(const TAnnotationState& state, bool workerRuns);
  /** Paints the bar `width` × `height` pixels within `clip` (the panel's paint and the tests'). */
  void Paint(QPainter& painter, const QRect& clip, int width, const TAnnotationState& state);
  /** The row a click at height `y` stands for, within the document. */
  [[nodiscard]] int RowAtClick(int y) const;

  [[nodiscard]] const TAnnotationMarkCache& Cache() const noexcept { return FCache; }
  /** How often the cache was rebuilt (for the benchmark and the tests). */
  [[nodiscard]] std::uint64_t Rebuilds() const noexcept { return FRebuilds; }
  /** Rebuilds the cache for `geometry` now. */
  void RebuildMarks(const TAnnotationGeometry& geometry);

private:
  [[nodiscard]] bool CacheStale(const TAnnotationGeometry& geometry) const;

  TQXCustomMemo& FMemo;
  QPointer<TQXAnnotationPanel> FPanel;
  TAnnotationMarkCache FCache;
  bool FMarksDirty = true;
  int FBuiltRowCount = 0;
  bool FBuiltModified = false;
  std::uint64_t FRebuilds = 0;
};

}  // namespace wexo
