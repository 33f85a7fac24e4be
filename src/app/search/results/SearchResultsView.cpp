/** @file SearchResultsView.cpp
 *  The results header and tree. */
#include "app/search/results/SearchResultsView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

#include "app/search/results/SearchResultsModel.h"

namespace wexo::search {

// Builds the caption bar with its close button and a tree view that does its own layout, scrolling
// and painting. The view numbers the visible items from top to bottom; Relayout works out at which
// row each file node starts, and IndexOfRow and RowOf translate between rows and model indexes for
// painting, mouse and keyboard. The vertical scroll bar counts rows, not pixels. Whatever changes
// the rows must call Relayout first and updateGeometries after it, since the scroll range comes
// from the new total. Opening an item is only signalled, through OpenRequested.
TSearchResultHeader::TSearchResultHeader(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("SearchResultHeader"));
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 1, 1, 1);
  layout->setSpacing(4);
  FCaption = new QLabel(this);
  FCaption->setObjectName(QStringLiteral("SearchResultCaption"));
  // Plain text keeps characters such as "<" in a caption from being read as markup.
  FCaption->setTextFormat(Qt::PlainText);
  // The width hint is ignored, so a long caption is cut off instead of forcing the panel wider.
  FCaption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  btnCloseSearchResult = new QToolButton(this);
  btnCloseSearchResult->setObjectName(QStringLiteral("btnCloseSearchResult"));
  btnCloseSearchResult->setAutoRaise(true);
  btnCloseSearchResult->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  layout->addWidget(FCaption, 1);
  layout->addWidget(btnCloseSearchResult);
}

void TSearchResultHeader::SetCaption(const QString& caption) { FCaption->setText(caption); }
QString TSearchResultHeader::Caption() const { return FCaption->text(); }

TSearchResultsView::TSearchResultsView(QWidget* parent) : QAbstractItemView(parent) {
  setObjectName(QStringLiteral("ExtSearchView"));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QFont tree(QStringLiteral("Tahoma"));
  tree.setPointSize(9);
  tree.setHintingPreference(QFont::PreferNoHinting);
  setFont(tree);
}

// The base class has to take the model first, because Relayout reads it back through model().
void TSearchResultsView::setModel(QAbstractItemModel* model) {
  QAbstractItemView::setModel(model);
  Relayout();
  updateGeometries();
}

// Rebuilds the start row of every file node. For three files with 2, 5 and 1 hits, the second one
// open, FFirstRow becomes 0, 1, 7 and FTotalRows 8. The cost grows with the number of files, not
// of hits.
void TSearchResultsView::Relayout() {
  const QAbstractItemModel* source = model();
  const int files = source != nullptr ? source->rowCount() : 0;
  // Resizing keeps the state of the files already there, and added ones start closed; this works
  // because the model only appends files between resets.
  FExpanded.resize(static_cast<std::size_t>(files), 0);
  FFirstRow.resize(static_cast<std::size_t>(files));
  std::int64_t row = 0;
  for (int file = 0; file < files; ++file) {
    FFirstRow[static_cast<std::size_t>(file)] = row;
    ++row;
    if (FExpanded[static_cast<std::size_t>(file)] != 0) row += source->rowCount(source->index(file, 0));
  }
  FTotalRows = row;
}

bool TSearchResultsView::IsExpanded(std::size_t file) const noexcept {
  return file < FExpanded.size() && FExpanded[file] != 0;
}

void TSearchResultsView::SetExpanded(std::size_t file, bool expanded) {
  // Leaving early when nothing changes spares the layout and the repaint.
  if (file >= FExpanded.size() || IsExpanded(file) == expanded) return;
  const QModelIndex current = currentIndex();
  FExpanded[file] = expanded ? 1 : 0;
  Relayout();
  // What was current inside a node that closed gives way to the node.
  if (!expanded && current.isValid() && !TSearchResultsModel::IsFile(current) && TSearchResultsModel::FileOf(current) == file) {
    // Without this, RowOf would give -1 for the current hit and the next cursor key would jump to
    // the top row.
    setCurrentIndex(model()->index(static_cast<int>(file), 0));
  }
  updateGeometries();
  viewport()->update();
}

QModelIndex TSearchResultsView::IndexOfRow(std::int64_t row) const {
  if (model() == nullptr || row < 0 || row >= FTotalRows || FFirstRow.empty()) return {};
  // Finds the first file starting after the row; the one before it holds the row. With start rows
  // 0, 1, 7, row 4 leads to file 1, and its hit number is 4 - 1 - 1 = 2. The first start row is 0,
  // so the step back stays in range.
  const auto it = std::upper_bound(FFirstRow.begin(), FFirstRow.end(), row);
  const auto file = static_cast<int>(it - FFirstRow.begin()) - 1;
  const std::int64_t first = FFirstRow[static_cast<std::size_t>(file)];
  const QModelIndex node = model()->index(file, 0);
  if (row == first) return node;
  return model()->index(static_cast<int>(row - first - 1), 0, node);
}

// The reverse of IndexOfRow: hit 2 of an open file starting at row 1 is row 1 + 1 + 2 = 4. The
// result is -1 for an invalid index, one of another model, a file not laid out yet and a hit in a
// closed node; callers test for it.
std::int64_t TSearchResultsView::RowOf(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model()) return -1;
  const std::size_t file = TSearchResultsModel::FileOf(index);
  if (file >= FFirstRow.size()) return -1;
  if (TSearchResultsModel::IsFile(index)) return FFirstRow[file];
  return IsExpanded(file) ? FFirstRow[file] + 1 + index.row() : -1;
}

// Counts whole rows only, and at least 1, so that paging still moves in a viewport lower than one
// row.
int TSearchResultsView::VisibleRows() const noexcept { return std::max(1, viewport()->height() / FRowHeight); }

// Items are as wide as three times the tree.
int TSearchResultsView::ContentWidth() const noexcept { return viewport()->width() * 3; }

// File nodes sit one indent in and hits two; the strip left free before a node holds its
// open/close button.
int TSearchResultsView::ItemLeft(const QModelIndex& index) const {
  return FIndent * (TSearchResultsModel::IsFile(index) ? 1 : 2) - horizontalOffset();
}

// Tests the same strip in which paintEvent draws the branch indicator, so the two have to change
// together. An invalid index is no file node and gives false.
bool TSearchResultsView::OnButton(const QModelIndex& index, const QPoint& point) const {
  return TSearchResultsModel::IsFile(index) && point.x() < ItemLeft(index) && point.x() >= ItemLeft(index) - FIndent;
}

QRect TSearchResultsView::visualRect(const QModelIndex& index) const {
  const std::int64_t row = RowOf(index);
  if (row < 0) return {};
  // The scroll value is in rows, so it is subtracted before multiplying by the height; rows above
  // the viewport get a negative y.
  const auto y = static_cast<int>((row - verticalScrollBar()->value()) * FRowHeight);
  const int left = ItemLeft(index);
  // The width shrinks by the item's left edge, so nodes and hits end at the same right edge.
  return {left, y, ContentWidth() - horizontalOffset() - left, FRowHeight};
}

// Positions are scroll bar values in rows: with 5 visible rows and target 12, PositionAtBottom
// sets 8 and PositionAtCenter sets 10. The bar itself holds values to its range. An item without a
// row is ignored.
void TSearchResultsView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const std::int64_t row = RowOf(index);
  if (row < 0) return;
  QScrollBar* bar = verticalScrollBar();
  const int visible = VisibleRows();
  const auto target = static_cast<int>(row);
  switch (hint) {
    case PositionAtTop: bar->setValue(target); break;
    case PositionAtBottom: bar->setValue(target - visible + 1); break;
    case PositionAtCenter: bar->setValue(target - visible / 2); break;
    case EnsureVisible:
      if (target < bar->value()) bar->setValue(target);
      else if (target >= bar->value() + visible) bar->setValue(target - visible + 1);
      break;
  }
}

QModelIndex TSearchResultsView::indexAt(const QPoint& point) const {
  // Integer division rounds towards zero, so a point just above the viewport would otherwise count
  // as the top row.
  if (point.y() < 0) return {};
  // Only y matters: a point anywhere across the row finds the item, including one on the button
  // strip, which OnButton then tells apart.
  return IndexOfRow(verticalScrollBar()->value() + point.y() / FRowHeight);
}

QModelIndex TSearchResultsView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers /*modifiers*/) {
  const QModelIndex current = currentIndex();
  std::int64_t row = RowOf(current);
  // With no current item, or one without a row, any cursor key goes to the first row; in an empty
  // tree that is an invalid index.
  if (row < 0) return IndexOfRow(0);
  const int page = VisibleRows();
  switch (cursorAction) {
    case MoveUp:
    case MovePrevious: --row; break;
    case MoveDown:
    case MoveNext: ++row; break;
    case MovePageUp: row -= page; break;
    case MovePageDown: row += page; break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = FTotalRows - 1; break;
    // Left closes a file node and stays on it; from a hit it goes up to the node.
    case MoveLeft:
      if (TSearchResultsModel::IsFile(current)) {
        SetExpanded(TSearchResultsModel::FileOf(current), false);
        return current;
      }
      return current.parent();
    // Right opens a closed node and stays on it; on an open one it moves a row down, to the first
    // hit. On a hit it changes nothing.
    case MoveRight:
      if (TSearchResultsModel::IsFile(current)) {
        const std::size_t file = TSearchResultsModel::FileOf(current);
        if (!IsExpanded(file)) {
          SetExpanded(file, true);
          return current;
        }
        ++row;
      }
      break;
  }
  // A page step past the end stops at the last row: from row 6 of 8 with pages of 5, row 11
  // becomes 7.
  return IndexOfRow(std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(0, FTotalRows - 1)));
}

int TSearchResultsView::horizontalOffset() const { return horizontalScrollBar()->value(); }
// Converts the scroll bar's rows to the pixels Qt expects here.
int TSearchResultsView::verticalOffset() const { return verticalScrollBar()->value() * FRowHeight; }

bool TSearchResultsView::isIndexHidden(const QModelIndex& index) const {
  return index.isValid() && !TSearchResultsModel::IsFile(index) && !IsExpanded(TSearchResultsModel::FileOf(index));
}

// The view allows a single selection, so only the item at the rectangle's top left corner is
// passed on, not all those it covers.
void TSearchResultsView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const QModelIndex index = indexAt(rect.normalized().topLeft());
  if (index.isValid() && selectionModel() != nullptr) selectionModel()->select(index, command);
}

QRegion TSearchResultsView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    for (int row = range.top(); row <= range.bottom(); ++row) {
      const QRect rect = visualRect(model()->index(row, 0, range.parent()));
      // Hits in closed nodes have an invalid rectangle and are left out; for the others the full
      // viewport width is taken, so the indent is repainted too.
      if (rect.isValid()) region += QRect(0, rect.top(), viewport()->width(), rect.height());
    }
  }
  return region;
}

void TSearchResultsView::updateGeometries() {
  const int visible = VisibleRows();
  QScrollBar* vertical = verticalScrollBar();
  // The range ends where the last page is full: 8 rows with 5 visible give a maximum of 3, showing
  // rows 3 to 7.
  vertical->setRange(0, static_cast<int>(std::max<std::int64_t>(0, FTotalRows - visible)));
  vertical->setPageStep(visible);
  vertical->setSingleStep(1);
  QScrollBar* horizontal = horizontalScrollBar();
  // As the content is three viewports wide, this lets the tree scroll sideways by two of them.
  horizontal->setRange(0, std::max(0, ContentWidth() - viewport()->width()));
  horizontal->setPageStep(viewport()->width());
  horizontal->setSingleStep(20);
  QAbstractItemView::updateGeometries();
}

// The vertical step is in rows, not pixels, so everything is redrawn instead of shifting the
// picture by it.
void TSearchResultsView::scrollContentsBy(int /*dx*/, int /*dy*/) { viewport()->update(); }

void TSearchResultsView::resizeEvent(QResizeEvent* event) {
  QAbstractItemView::resizeEvent(event);
  updateGeometries();
}

void TSearchResultsView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  if (model() == nullptr) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const std::int64_t first = verticalScrollBar()->value();
  // One row more than the whole ones, for the row cut off at the bottom edge.
  const std::int64_t last = std::min<std::int64_t>(FTotalRows, first + VisibleRows() + 1);
  const QModelIndex current = currentIndex();
  QAbstractItemDelegate* delegate = itemDelegate();
  for (std::int64_t row = first; row < last; ++row) {
    const QModelIndex index = IndexOfRow(row);
    if (!index.isValid()) break;
    // A fresh copy for each row keeps the selected and focus states of one row from carrying over
    // to the next.
    QStyleOptionViewItem item = option;
    item.rect = visualRect(index);
    item.index = index;
    if (selectionModel() != nullptr && selectionModel()->isSelected(index)) item.state |= QStyle::State_Selected;
    if (index == current && hasFocus()) item.state |= QStyle::State_HasFocus;
    if (delegate != nullptr) delegate->paint(&painter, item, index);
    if (TSearchResultsModel::IsFile(index)) {
      QStyleOption branch;
      branch.initFrom(this);
      branch.rect = QRect(item.rect.left() - FIndent, item.rect.top(), FIndent, FRowHeight);
      // State_Children makes the style draw the open/close sign; it is set for each file node,
      // even one without hits.
      branch.state = QStyle::State_Item | QStyle::State_Children;
      if (IsExpanded(TSearchResultsModel::FileOf(index))) branch.state |= QStyle::State_Open;
      style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, &painter, this);
    }
  }
}

bool TSearchResultsView::event(QEvent* event) {
  // The tree's own keys win over the window's shortcuts (the editor commands take Home, End and
  // the arrows) while it has the focus.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys on the numeric pad carry this modifier; dropping it lets them count as unmodified.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Plus:
      case Qt::Key_Minus:
        if (modifiers == Qt::NoModifier) {
          // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
          // of running the shortcut. Combinations such as Ctrl+Home are not accepted here and stay
          // available to the window.
          event->accept();
          return true;
        }
        break;
      default: break;
    }
  }
  return QAbstractItemView::event(event);
}

// Handles Enter, and plus and minus on file nodes; the remaining keys go to the base class, which
// turns cursor keys into calls of moveCursor.
void TSearchResultsView::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (currentIndex().isValid()) emit OpenRequested(currentIndex());
    event->accept();
    return;
  }
  const QModelIndex current = currentIndex();
  if (TSearchResultsModel::IsFile(current) && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
    SetExpanded(TSearchResultsModel::FileOf(current), event->key() == Qt::Key_Plus);
    event->accept();
    return;
  }
  QAbstractItemView::keyPressEvent(event);
}

void TSearchResultsView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && OnButton(index, event->position().toPoint())) {
    // The press still goes on to the base class below, so a click on the button also selects the
    // node.
    SetExpanded(TSearchResultsModel::FileOf(index), !IsExpanded(TSearchResultsModel::FileOf(index)));
  }
  QAbstractItemView::mousePressEvent(event);
}

void TSearchResultsView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !index.isValid()) return;
  if (OnButton(index, event->position().toPoint())) {
    // Qt sends the second of two quick clicks as a double click, so it is treated as another press
    // here and rapid clicks on the button toggle each time.
    mousePressEvent(event);
    return;
  }
  setCurrentIndex(index);
  emit OpenRequested(index);
}

// Hits added to an open node change the total, so rows are laid out again. The model inserts only
// at the end of the last file or after it, so the rows already shown keep their numbers and the
// scroll position still fits.
void TSearchResultsView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  Relayout();
  updateGeometries();
  viewport()->update();
}

void TSearchResultsView::reset() {
  QAbstractItemView::reset();
  // Must come before Relayout, whose resize would otherwise hand the open states of the old files
  // to new ones with the same numbers.
  FExpanded.clear();
  Relayout();
  verticalScrollBar()->setValue(0);
  updateGeometries();
  viewport()->update();
}

}  // namespace wexo::search
