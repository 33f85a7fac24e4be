/** @file SearchResultsDelegate.cpp
 *  Drawing the results items. */
#include "app/search/results/SearchResultsDelegate.h"

#include <QPainter>

#include <algorithm>
#include <string>

#include "app/search/results/SearchResultsModel.h"
#include "text/strings/QXUniUtils.h"

namespace wexo::search {

namespace {

// Paints one row of the results tree: paint reads the item from the model, cuts a hit's line into
// the text before the hit, the hit and the text after it, and draws these from left to right. The
// drawing helpers take the x to start at and return the x where the next piece begins, so a row is
// a chain of calls in reading order. They measure and draw with the painter's current font, so
// paint sets font and pen before each change of style. A hex hit runs through the chain twice,
// first as digits and then as characters.
struct TParts {
  QString Before;
  QString Hit;
  QString After;
};

/** The line text in its three parts, tabs drawn as blanks; positions outside the text are held
 *  to it. */
TParts SplitLine(const TResultHit& hit) {
  QString line = QString::fromStdU16String(hit.LineText);
  // One blank replaces one tab, so the length stays the same and the hit's positions still fit the
  // text.
  line.replace(QLatin1Char('\t'), QLatin1Char(' '));
  const auto size = line.size();
  // With PosX 12, TextOffset 10, Length 9 and the text "abcdef", before is 2 and the length is cut
  // to 4, giving "ab", "cdef" and an empty rest.
  const qsizetype before = std::clamp<qsizetype>(static_cast<qsizetype>(hit.PosX) - hit.TextOffset, 0, size);
  const qsizetype length = std::clamp<qsizetype>(hit.Length, 0, size - before);
  return {line.left(before), line.mid(before, length), line.mid(before + length)};
}

/** Draws `text` from x on the row's baseline; returns where the next piece starts. */
int DrawPiece(QPainter& painter, const QRect& rect, int x, const QString& text) {
  if (text.isEmpty()) return x;
  const QFontMetrics metrics(painter.font());
  // Centres the font's height in the row: a row of 18 pixels and a font of height 14 and ascent 11
  // put the baseline 2 + 11 = 13 pixels below the top.
  const int baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
  painter.drawText(QPoint(x, baseline), text);
  return x + metrics.horizontalAdvance(text);
}

/** A piece on a background of its own, from 3 pixels below the row's top to 2 above its bottom. */
int DrawMarked(QPainter& painter, const QRect& rect, int x, const QString& text, const QColor& background) {
  if (text.isEmpty()) return x;
  const QFontMetrics metrics(painter.font());
  const int width = metrics.horizontalAdvance(text);
  // A QRect made from two corners includes the second one, hence width - 1.
  painter.fillRect(QRect(QPoint(x, rect.top() + 3), QPoint(x + width - 1, rect.bottom() - 2)), background);
  return DrawPiece(painter, rect, x, text);
}

QString Visible(const QString& text, bool asAscii) {
  std::u16string units = text.toStdU16String();
  if (asAscii) ShowControlChars(units, false, 0);
  else ShowControlCharsAnsi(units, false);
  return QString::fromStdU16String(units);
}

}  // namespace

QString HexDigitsOf(const QString& text, int groupDigits, int& column) {
  QString digits;
  const int unitsPerGroup = groupDigits >= 4 ? 2 : 1;
  for (const QChar unit : text) {
    digits += QString::number(unit.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    // With groups of 4, "abc" gives "6162 63" and leaves column at 3; a hit "d" drawn next gives
    // "64 " and closes the group begun before it.
    if (++column % unitsPerGroup == 0) digits += QLatin1Char(' ');
  }
  return digits;
}

// paint centres its text in the rectangle it is handed, not in RowHeight; TSearchResultsView
// builds that rectangle from its own FRowHeight.
QSize TSearchResultsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const {
  return {option.rect.width(), RowHeight};
}

void TSearchResultsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The cast needs the results model itself: with a proxy model in between, the row stays
  // unpainted.
  const auto* model = qobject_cast<const TSearchResultsModel*>(index.model());
  if (painter == nullptr || model == nullptr) return;
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const QPalette& palette = option.palette;
  const QColor background = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
  const QColor text = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
  const QRect rect = option.rect;
  // Every return below has to restore the painter, because the view goes on using it for the
  // following rows.
  painter->save();
  painter->setClipRect(rect);
  QFont font = option.font;

  if (TSearchResultsModel::IsFile(index)) {
    painter->fillRect(rect, background);
    painter->setFont(font);
    painter->setPen(selected ? text : QColor(kFileColour));
    const auto& file = model->Results().File(TSearchResultsModel::FileOf(index));
    DrawPiece(*painter, rect, rect.left() + 4, QString::fromStdU16String(file.Text));
    painter->restore();
    return;
  }
  const std::optional<TResultHit> hit = model->HitAt(index);
  if (!hit) {
    painter->restore();
    return;
  }
  const QString name = QString::fromStdU16String(model->Results().HitName(*hit));
  const TParts parts = SplitLine(*hit);
  QFont bold = font;
  bold.setBold(true);

  if (hit->Kind == rkHexAddress) {
    // HexLook may be unset, and calling an empty std::function throws, so it is tested first.
    const std::optional<THexLook> look = HexLook ? HexLook() : std::nullopt;
    if (!look) {
      painter->restore();
      return;
    }
    font.setFamily(QStringLiteral("Consolas"));
    bold.setFamily(QStringLiteral("Consolas"));
    painter->fillRect(rect, background);
    painter->setFont(font);
    painter->setPen(text);
    int x = DrawPiece(*painter, rect, rect.left() + 4, name);
    // Shared by the three HexDigitsOf calls, which must run in the order of the line for the digit
    // groups to continue across the hit.
    int column = 0;
    x = DrawPiece(*painter, rect, x, HexDigitsOf(parts.Before, look->GroupDigits, column));
    painter->setFont(bold);
    painter->setPen(QColor(Qt::yellow));
    x = DrawMarked(*painter, rect, x, HexDigitsOf(parts.Hit, look->GroupDigits, column), QColor(Qt::red));
    painter->setFont(font);
    painter->setPen(text);
    // The text column starts 30 pixels after the last digit, so its position depends on the width
    // of this row's digits.
    x = DrawPiece(*painter, rect, x, HexDigitsOf(parts.After, look->GroupDigits, column)) + 30;
    x = DrawPiece(*painter, rect, x, Visible(parts.Before, look->TextAsAscii));
    painter->setFont(bold);
    painter->setPen(QColor(Qt::yellow));
    x = DrawMarked(*painter, rect, x, Visible(parts.Hit, look->TextAsAscii), QColor(Qt::red));
    painter->setFont(font);
    painter->setPen(text);
    DrawPiece(*painter, rect, x, Visible(parts.After, look->TextAsAscii));
    painter->restore();
    return;
  }

  painter->fillRect(rect, background);
  painter->setFont(font);
  painter->setPen(text);
  int x = DrawPiece(*painter, rect, rect.left() + 4, name);
  x = DrawPiece(*painter, rect, x, parts.Before);
  painter->setFont(bold);
  painter->setPen(QColor(kHitColour));
  // The mark takes the row's own background, so only the bold font and the colour set the hit
  // apart.
  x = DrawMarked(*painter, rect, x, parts.Hit, background);
  painter->setFont(font);
  painter->setPen(text);
  DrawPiece(*painter, rect, x, parts.After);
  painter->restore();
}

}  // namespace wexo::search
