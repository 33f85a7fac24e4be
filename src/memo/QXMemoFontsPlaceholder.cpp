/** @file QXMemoFontsPlaceholder.cpp
 *  Minimal font measuring until the font and metrics unit replaces it: the cell from the font's
 *  metrics, nothing more. */
#include <QFontMetrics>

#include "memo/QXCustomMemo.h"
#include "memo/QXMemoFonts.h"

namespace wexo {

TFontWeight::TFontWeight(const std::u16string& FontName, int Size, int /*Quality*/) {
  QFont font(QString::fromStdU16String(FontName));
  if (Size > 0) font.setPointSize(Size);
  FFonts.push_back(font);
}

void TQXCustomMemo::SetFont(const QFont& Value) {
  FFontHeight = QFontMetrics(Value).height();
  FOldFontHeight = FFontHeight;
  FUseAltFont = false;
  FFont = Value;
}

void TQXCustomMemo::SetAltFont(const QFont& Value) {
  FAltFontHeight = QFontMetrics(Value).height();
  FOldAltFontHeight = FAltFontHeight;
  FUseAltFont = true;
  FAltFont = Value;
}

void TQXCustomMemo::FontChanged() {
  const QFontMetrics metrics(FUseAltFont ? FAltFont : FFont);
  FCellSize.W = std::max(1, metrics.horizontalAdvance(QLatin1Char('W')) + FCharSpaceEx);
  FCellSize.H = std::max(1, metrics.height());
  FMonospacedFont = metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
  FInternalFontLeading = metrics.leading();
}

void TQXCustomMemo::AltFontChanged() {
  if (FUseAltFont) FontChanged();
}

}  // namespace wexo
