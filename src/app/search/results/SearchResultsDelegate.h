/** @file SearchResultsDelegate.h
 *  How a results item is drawn: a file node as its text in green, a hit as its label, the line
 *  text before the hit, the hit in bold orange and the rest; a hit of a binary document as hex
 *  digits and as text, the hit in bold yellow on red. */
#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace wexo::search {

/** What the active editor's hex view says about drawing an address hit. */
struct THexLook {
  int GroupDigits = 4;       // the hex view groups 4 digits, a binary document 2
  bool TextAsAscii = false;  // the text column shows the system's ANSI characters
};

class TSearchResultsDelegate final : public QStyledItemDelegate {
  Q_OBJECT

public:
  using QStyledItemDelegate::QStyledItemDelegate;

  /** File nodes are drawn in green, the found text in orange. */
  static constexpr QRgb kFileColour = qRgb(60, 200, 120);
  static constexpr QRgb kHitColour = qRgb(220, 120, 40);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  /** The active editor's hex look; none while no editor is active (address hits are not drawn). */
  std::function<std::optional<THexLook>()> HexLook;
  int RowHeight = 18;
};

/** The hex digits of `text` as an address hit shows them: each unit as at least 2 digits, a blank
 *  after every unit (groups of 2 digits) or every second unit (groups of 4); `column` counts the
 *  units drawn so far, so that the grouping runs on across the parts of one line. */
[[nodiscard]] QString HexDigitsOf(const QString& text, int groupDigits, int& column);

}  // namespace wexo::search
