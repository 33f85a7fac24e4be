/** @file QXAutoForm.cpp
 *  The completion popup, its list, model and delegate. */
#include "memo/completion/QXAutoForm.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "memo/completion/CompletionEngine.h"

namespace wexo {

namespace {

using platform::qt::TColor;
using platform::qt::toQColor;

QString ToQString(std::u16string_view s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

/** Rows the popup shows at most. */
constexpr int kMaxRows = 14;

}  // namespace

// ---- Model --------------------------------------------------------------------------------------

int TCompletionListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is itself an entry, and entries have no children.
  if (parent.isValid()) return 0;
  return static_cast<int>(FEngine.Visible().size());
}

// Two steps lead to the text: the row picks a slot in the visible list, and that slot holds an
// index into the collected entries. With visible {2, 5}, row 1 shows collected entry 5. Both
// indices are checked, and an invalid one gives an empty value.
QVariant TCompletionListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const std::vector<int>& visible = FEngine.Visible();
  if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= visible.size()) return {};
  const int i = visible[static_cast<std::size_t>(index.row())];
  if (i < 0 || i >= FEngine.Collected().Count()) return {};
  return ToQString(FEngine.Collected().View(i));
}

// The model keeps no rows of its own, so nothing happens between the two calls. Their signals make
// the view run its reset(), which drops the selection and reads the engine's lists again.
void TCompletionListModel::Reset() {
  beginResetModel();
  endResetModel();
}

// ---- List ---------------------------------------------------------------------------------------

TAutoCompletionListBox::TAutoCompletionListBox(TCompletionEngine& engine, QWidget* parent)
    : QListView(parent), FModel(new TCompletionListModel(engine, this)) {
  setModel(FModel);
  // The view does not take ownership of a delegate; this one is deleted with the list because its
  // constructor makes the list its parent.
  setItemDelegate(new TCompletionItemDelegate(*this));
  setFrameShape(QFrame::NoFrame);
  setUniformItemSizes(true);
  // A list of many entries is laid out a batch at a time between events, so a key that refilters
  // it waits for the rows it shows only.
  setLayoutMode(QListView::Batched);
  // Rows 0 to 255 form the first batch; SetItemIndex compares against this size.
  setBatchSize(256);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::NoFocus);
  viewport()->setCursor(Qt::ArrowCursor);
  setCursor(Qt::ArrowCursor);
  setMouseTracking(false);
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(10);
  // Needed even for the first font: the advance table starts as zeros, which EntryWidth would take
  // for measured widths until ForgetWidths fills it with -1.
  SetListFont(f);
  // This must follow setModel, which gives the view a new selection model; a connection made
  // earlier would be to the wrong object.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (OnSelectionMoved) OnSelectionMoved();
  });
}

void TAutoCompletionListBox::SetListFont(const QFont& font) {
  setFont(font);
  ForgetWidths();
}

// -1 marks a width as not measured. Call this whenever the collected entries are rebuilt:
// EntryWidth notices a changed count by itself, but not new entries in the same number.
void TAutoCompletionListBox::ForgetWidths() {
  FWidths.clear();
  FWideAdvances.clear();
  std::fill(std::begin(FAsciiAdvances), std::end(FAsciiAdvances), -1);
}

// Takes an index into the collected entries, not a row, and expects it to be in range. A first
// call sums and stores the width; later calls return the stored one.
int TAutoCompletionListBox::EntryWidth(int collected) {
  if (FWidths.size() != static_cast<std::size_t>(FModel->Engine().Collected().Count()))
    FWidths.assign(static_cast<std::size_t>(FModel->Engine().Collected().Count()), -1);
  int& width = FWidths[static_cast<std::size_t>(collected)];
  if (width >= 0) return width;
  // Summed advances of the characters, each measured once: the list may hold many thousands of
  // entries and is measured at every refilter.
  const QFontMetrics metrics(font());
  int sum = 0;
  for (const char16_t c : FModel->Engine().Collected().View(collected)) {
    int* slot = nullptr;
    if (c < 128) {
      slot = &FAsciiAdvances[c];
    } else {
      // Inserts -1 for a character seen for the first time and leaves a stored advance untouched,
      // so both tables share the measuring step below.
      auto [it, added] = FWideAdvances.try_emplace(c, -1);
      static_cast<void>(added);
      slot = &it->second;
    }
    // A tab counts as four spaces: with a space 3 pixels wide it adds 12.
    if (*slot < 0) *slot = c == u'\t' ? metrics.horizontalAdvance(QLatin1Char(' ')) * 4 : metrics.horizontalAdvance(QChar(c));
    sum += *slot;
  }
  width = sum;
  return width;
}

// Only computes the size; resizing the popup is left to the caller. The widest entry is sought
// among the visible ones, so the result changes as the list is filtered.
QSize TAutoCompletionListBox::AutoAdaptSize(int /*maxHeight*/) {
  FIdentifierWidth = 0;
  const std::vector<int>& visible = FModel->Engine().Visible();
  int widest = 0;
  for (const int i : visible) widest = std::max(widest, EntryWidth(i));
  const QFontMetrics metrics(font());
  const int textHeight = metrics.boundingRect(QStringLiteral("Tg_")).height();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const TPopupSize size =
      AdaptPopupSize(textHeight, widest, static_cast<int>(visible.size()), scrollBar, ShowImages);
  if (size.ItemHeight != FItemHeight) {
    // Stored before the new layout, because the delegate's sizeHint reads it from here.
    FItemHeight = size.ItemHeight;
    // Uniform rows: the view asks the delegate again.
    doItemsLayout();
  }
  return {size.Width, size.Height};
}

int TAutoCompletionListBox::ItemIndex() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

// A row out of range clears the current entry. Either way OnSelectionMoved runs through the
// selection model if the current entry changes.
void TAutoCompletionListBox::SetItemIndex(int row) {
  if (row < 0 || row >= FModel->rowCount()) {
    setCurrentIndex(QModelIndex());
    return;
  }
  // A row beyond the first batch may not be laid out yet: the rest now, so the list can show it.
  if (row >= batchSize() && layoutMode() == QListView::Batched) {
    // Row 256 is the first to need this. The single-pass mode then stays until reset() returns to
    // batches.
    setLayoutMode(QListView::SinglePass);
    doItemsLayout();
  }
  const QModelIndex index = FModel->index(row, 0);
  setCurrentIndex(index);
  scrollTo(index);
}

void TAutoCompletionListBox::reset() {
  // New entries: laid out a batch at a time again.
  setLayoutMode(QListView::Batched);
  QListView::reset();
}

int TAutoCompletionListBox::Count() const { return FModel->rowCount(); }

void TAutoCompletionListBox::mousePressEvent(QMouseEvent* event) {
  // Selecting a row does not move the focus from the editor.
  const QModelIndex index = indexAt(event->position().toPoint());
  // A press on empty space below the entries keeps the current row.
  if (index.isValid()) setCurrentIndex(index);
  event->accept();
}

void TAutoCompletionListBox::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // The position is in viewport coordinates. A press on an entry has already made it current, so
  // the handler can read ItemIndex().
  if (OnMouseUp) OnMouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void TAutoCompletionListBox::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), toQColor(ColorBk));
  // The base class opens its own painter on the viewport, and a widget can have only one active
  // painter at a time.
  painter.end();
  QListView::paintEvent(event);
}

// ---- Delegate -----------------------------------------------------------------------------------

QSize TCompletionItemDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const {
  // The same for each row, as setUniformItemSizes requires; the height is the one AutoAdaptSize
  // stored last.
  return {FList.viewport()->width(), FList.ItemHeight()};
}

void TCompletionItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  TCompletionEngine& engine = FList.Model().Engine();
  const std::vector<int>& visible = engine.Visible();
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= visible.size()) return;
  const int collected = visible[static_cast<std::size_t>(index.row())];
  if (collected < 0 || collected >= engine.Collected().Count()) return;
  const std::u16string_view text = engine.Collected().View(collected);
  // Entry details run parallel to the collected entries, so they are looked up by the collected
  // index, not by the row.
  const auto& info = engine.EntryInfo()[static_cast<std::size_t>(collected)];
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const QRect rect = option.rect;
  const QPalette& palette = FList.palette();
  // The Active group is named outright because the list never takes the focus; the selected row
  // keeps its full highlight regardless.
  const QColor back = selected ? palette.color(QPalette::Active, QPalette::Highlight) : toQColor(FList.ColorBk);
  const QColor fore = selected ? palette.color(QPalette::Active, QPalette::HighlightedText) : toQColor(FList.ColorText);
  const QColor key = selected ? fore : toQColor(FList.ColorKey1);
  painter->save();
  painter->fillRect(rect, back);

  const TImageList* images = FList.ImageList;
  const int imageWidth = images != nullptr && !images->isEmpty() ? images->front().deviceIndependentSize().toSize().width() : 2;
  QPoint imageAt = rect.topLeft();
  // A 16-pixel image in a row 20 high moves down by (20 - 16) / 2 = 2.
  if (imageWidth < rect.height()) imageAt.ry() += (rect.height() - imageWidth) / 2;
  int image = -1;
  if (images != nullptr && !images->isEmpty()) {
    const int n = static_cast<int>(images->size());
    // The last two images have fixed roles. With 10 images, an Emmet entry takes image 9 and an
    // entry that is neither Bitmap nor Lsp takes image 8. With a single image the latter gives -1,
    // which the range check below skips.
    if (info.Bitmap && FList.ShowImages) image = info.Emmet ? n - 1 : info.Image;
    else if (info.Lsp) image = info.Image;
    else if (!info.Bitmap && !info.Lsp && FList.ShowImages) image = n - 2;
    if (image >= 0 && image < n) painter->drawPixmap(imageAt, (*images)[image]);
  }

  // With images 16 wide the text starts 20 pixels from the left edge, without images 5.
  int x = rect.left() + (FList.ShowImages ? imageWidth + 4 : 5);
  const int y = rect.top() + 1;
  const int h = rect.height() - 1;
  QFont plain = FList.font();
  QFont bold = plain;
  bold.setBold(true);
  const TEntryParts parts = SplitEntryText(text, FList.Html);
  // Each call moves x past the text it drew, so the parts must be drawn from left to right. Past
  // the right edge the width is held at 0 instead of turning negative.
  const auto draw = [&](std::u16string_view part, const QFont& font, const QColor& color) {
    if (part.empty()) return;
    painter->setFont(font);
    painter->setPen(color);
    const QString s = ToQString(part);
    painter->drawText(QRect(x, y, std::max(rect.right() - x, 0), h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs, s);
    x += QFontMetrics(font).horizontalAdvance(s);
  };
  draw(parts.Name, bold, fore);
  if (parts.Spaced) x += 4;
  draw(parts.Middle, plain, fore);
  draw(parts.Tail, plain, key);
  // The view uses the same painter for the other rows, so font and pen must not leak out.
  painter->restore();
}

// ---- Form ---------------------------------------------------------------------------------------

TAutoForm::TAutoForm(TCompletionEngine& engine, QWidget* editor) : QFrame(editor), FList(new TAutoCompletionListBox(engine, this)) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(false);
  setCursor(Qt::ArrowCursor);
  // One pixel of margin around the list, inside the frame line.
  FList->setGeometry(1, 1, 10, 10);
  // An explicit hide keeps the frame from appearing together with the editor, as child widgets
  // otherwise do.
  hide();
}

// Heights below 8 become 10 and those above 400 become 400. The nested resize ends there, since
// both values lie within the limits.
void TAutoForm::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (!Closing) {
    if (height() < 8) resize(width(), 10);
    else if (height() > 400) resize(width(), 400);
  }
  LayoutList();
}

// A frame 200 high with a footer of 20 leaves the list 178. Setting FooterText does not run this
// by itself; call it after the footer appears or goes.
void TAutoForm::LayoutList() {
  const int footer = FooterText.isEmpty() ? 0 : FooterHeight();
  FList->setGeometry(1, 1, std::max(width() - 2, 0), std::max(height() - 2 - footer, 0));
}

int TAutoForm::FooterHeight() const { return QFontMetrics(FList->font()).height() + 4; }

void TAutoForm::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), toQColor(FList->ColorBk));
  // The frame in the active-border colour of the style in use.
  QColor border = palette().color(QPalette::Active, QPalette::Mid);
  if (!FooterText.isEmpty()) {
    const int footer = FooterHeight();
    // Starts right where LayoutList ends the list: at height 200 and footer 20, both give 179.
    const QRect line(4, height() - 1 - footer, width() - 8, footer);
    QFont italic = FList->font();
    italic.setItalic(true);
    painter.setFont(italic);
    painter.setPen(toQColor(FList->ColorText));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, FooterText);
  }
  painter.setPen(border);
  // Drawn last so that the fill does not cover it. A one-pixel outline reaches one pixel beyond
  // the rectangle's size, hence the -1 on the right and bottom.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace wexo
