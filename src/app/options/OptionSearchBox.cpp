/** @file OptionSearchBox.cpp
 *  The search box's hit list: filled from the index on every change of the text, drawn with
 *  the first match in bold, driven by keys from the box and the list. */
#include "app/options/OptionSearchBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace wexo::app {
namespace {

QString qstringOf(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

/** Draws a hit as three runs: before the match, the match in bold (in the link colour unless
 *  selected), and the rest. */
class TOptionHitDelegate final : public QStyledItemDelegate {
public:
  TOptionHitDelegate(QObject* parent, const std::u16string* query) : QStyledItemDelegate(parent), FQuery(query) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    const QColor textColor = selected ? palette.highlightedText().color() : palette.text().color();
    const QString text = index.data(Qt::DisplayRole).toString();
    const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    const TOptionMatchSpan span = TOptionSearchIndex::MatchOf(view, *FQuery);
    const qsizetype start = span.Found() ? static_cast<qsizetype>(span.Start) : text.size();
    const qsizetype length = static_cast<qsizetype>(span.Length);
    painter->setClipRect(option.rect);
    QFont normal = option.font;
    QFont bold = normal;
    bold.setBold(true);
    int x = option.rect.left() + 2;
    const auto drawRun = [&](const QString& run, const QFont& font, const QColor& color) {
      if (run.isEmpty()) return;
      painter->setFont(font);
      painter->setPen(color);
      const QFontMetrics metrics(font);
      painter->drawText(QPoint(x, option.rect.top() + 2 + metrics.ascent()), run);
      x += metrics.horizontalAdvance(run);
    };
    drawRun(text.left(start), normal, textColor);
    // The match stands out in the style's link colour (blue in a light style, readable in a dark one).
    drawRun(text.mid(start, length), bold, selected ? textColor : palette.link().color());
    drawRun(text.mid(start + length), normal, textColor);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(QFontMetrics(option.font).height() + 7);
    return size;
  }

private:
  const std::u16string* FQuery;
};

}  // namespace

TOptionSearch::TOptionSearch(QLineEdit* box, QWidget* host)
    : QObject(box), FBox(box), FHost(host), FList(new QListWidget(host)) {
  FList->setObjectName(QStringLiteral("ListBoxFind"));
  FList->setVisible(false);
  FList->setFocusPolicy(Qt::ClickFocus);  // never reached by Tab
  FList->setUniformItemSizes(true);
  // Opaque, so that redrawing the list never redraws the page beneath it.
  FList->setAutoFillBackground(true);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setItemDelegate(new TOptionHitDelegate(FList, &FQuery));
  FBox->installEventFilter(this);
  FList->installEventFilter(this);
  connect(FBox, &QLineEdit::textChanged, this, &TOptionSearch::SearchTextChanged);
  connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (item != nullptr) FList->setCurrentItem(item);
    ShowSearchHit();
  });
}

bool TOptionSearch::Active() const { return FList->isVisible() || !FBox->text().isEmpty(); }

void TOptionSearch::ClearSearch() { FBox->clear(); }

void TOptionSearch::PlaceHitList() {
  const QPoint topLeft = FBox->mapTo(FHost, QPoint(0, 0));
  // A narrow search box would cut the hits short: the list is at least half the window wide.
  const int room = std::max(FHost->width() - topLeft.x() - 8, 1);
  const int width = std::min(std::max(FBox->width() / 3 * 2, FHost->width() / 2), room);
  FList->setGeometry(topLeft.x(), topLeft.y() + FBox->height() + 1, width, std::max(FHost->height() / 3, 1));
}

void TOptionSearch::SearchTextChanged(const QString& text) {
  if (text.isEmpty()) {
    FQuery.clear();
    FList->clear();
    FList->hide();
    return;
  }
  FQuery = text.toStdU16String();
  PlaceHitList();
  FList->show();
  FillSearchHits();
  if (FList->count() > 0) {
    FList->raise();
    FList->setCurrentRow(0);
    FBox->setFocus();
  }
}

void TOptionSearch::FillSearchHits() {
  FList->setUpdatesEnabled(false);
  FList->clear();
  FHitEntries.clear();
  const std::vector<const TOptionSearchEntry*> hits = FIndex.Find(FQuery);
  const TOptionSearchEntry* first = FIndex.Empty() ? nullptr : &FIndex.Entry(0);
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(hits.size()));
  for (const TOptionSearchEntry* hit : hits) {
    texts << qstringOf(hit->Text);
    FHitEntries.push_back(static_cast<std::size_t>(hit - first));
  }
  // One insertion for all hits: the list lays itself out once.
  FList->addItems(texts);
  FList->setUpdatesEnabled(true);
}

bool TOptionSearch::ShowSearchHit(const TFindInfo* info) {
  TFindInfo target;
  if (info != nullptr) {
    target = *info;
  } else {
    const int row = FList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= FHitEntries.size() || !FList->isVisible()) return false;
    target = FIndex.Entry(FHitEntries[static_cast<std::size_t>(row)]).Info;
  }
  ClearSearch();
  if (FJump) FJump(target);
  return true;
}

bool TOptionSearch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  // While hits are listed the box and the list keep Enter and Escape from the dialog's buttons.
  const bool own = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                   (watched == FBox && (key == Qt::Key_Up || key == Qt::Key_Down)) ||
                   (watched == FList && key == Qt::Key_Space);
  if (!own || (key != Qt::Key_Up && key != Qt::Key_Down && !Active())) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  if (key == Qt::Key_Escape) {
    ClearSearch();
    FBox->setFocus();
  } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
    const int row = FList->currentRow();
    if (key == Qt::Key_Down && row + 1 < FList->count()) FList->setCurrentRow(row + 1);
    if (key == Qt::Key_Up && row > 0) FList->setCurrentRow(row - 1);
  } else {
    ShowSearchHit();
  }
  return true;
}

}  // namespace wexo::app
