/** @file SearchResultsView.h
 *  The results panel: its header (the search's summary and a close button) and the results tree.
 *  The tree draws only the rows in sight and keeps one number per file node, not per hit, so
 *  that a million hits scroll as fast as ten. */
#pragma once

#include <QAbstractItemView>
#include <QFrame>

#include <cstddef>
#include <cstdint>
#include <vector>

class QLabel;
class QToolButton;

namespace wexo::search {

class TSearchResultsModel;

/** The summary line above the tree, with the button that closes the panel. */
class TSearchResultHeader final : public QFrame {
  Q_OBJECT

public:
  explicit TSearchResultHeader(QWidget* parent = nullptr);
  void SetCaption(const QString& caption);
  [[nodiscard]] QString Caption() const;
  QToolButton* btnCloseSearchResult = nullptr;

private:
  QLabel* FCaption = nullptr;
};

class TSearchResultsView final : public QAbstractItemView {
  Q_OBJECT

public:
  explicit TSearchResultsView(QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model) override;

  [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;

  [[nodiscard]] bool IsExpanded(std::size_t file) const noexcept;
  void SetExpanded(std::size_t file, bool expanded);
  /** Rows in sight, file nodes and the hits of expanded nodes. */
  [[nodiscard]] std::int64_t RowCount() const noexcept { return FTotalRows; }
  [[nodiscard]] int RowHeight() const noexcept { return FRowHeight; }
  /** The index shown in row `row` (counted from the top of the tree). */
  [[nodiscard]] QModelIndex IndexOfRow(std::int64_t row) const;
  /** The row of an index; -1 when it is not shown (its node is collapsed). */
  [[nodiscard]] std::int64_t RowOf(const QModelIndex& index) const;

signals:
  /** A double click or Enter asks for the item to be opened. */
  void OpenRequested(const QModelIndex& index);

protected:
  [[nodiscard]] QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  [[nodiscard]] int horizontalOffset() const override;
  [[nodiscard]] int verticalOffset() const override;
  [[nodiscard]] bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void reset() override;

private:
  void Relayout();
  [[nodiscard]] int VisibleRows() const noexcept;
  [[nodiscard]] int ContentWidth() const noexcept;
  /** The left edge of a row's item: file nodes after their button, hits one indent further. */
  [[nodiscard]] int ItemLeft(const QModelIndex& index) const;
  [[nodiscard]] bool OnButton(const QModelIndex& index, const QPoint& point) const;

  std::vector<std::uint8_t> FExpanded;    // per file node
  std::vector<std::int64_t> FFirstRow;    // the row of each file node
  std::int64_t FTotalRows = 0;
  int FRowHeight = 18;
  int FIndent = 14;
};

}  // namespace wexo::search
