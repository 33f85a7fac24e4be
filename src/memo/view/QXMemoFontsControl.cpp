/** @file QXMemoFontsControl.cpp
 *  The editor's font handlers and measuring calls: they hand the editor's settings to its
 *  fonts-and-metrics object and keep the results in the editor's fields. */
#include "memo/control/QXCustomMemo.h"
#include "memo/wrap/QXMemoRewrap.h"

#include "memo/view/QXMemoFonts.h"
#include "platform/qt/Fonts.h"

#include <QFontMetricsF>


#include <algorithm>
#include <cstdlib>

namespace wexo {

namespace {

/** The height a font is stored with: negative pixels of its character height at 96 DPI. */
int storedHeight(const QFont& font) {
  if (font.pixelSize() > 0) return -font.pixelSize();
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
  return -std::max(1, static_cast<int>(std::lround(points * platform::kDefaultDpi / 72.0)));
}

}  // namespace

void TQXCustomMemo::SetFont(const QFont& Value) {
  FFont = Value;
  FFontHeight = storedHeight(Value);
  FOldFontHeight = FFontHeight;
  FUseAltFont = false;
}

void TQXCustomMemo::SetAltFont(const QFont& Value) {
  FAltFont = Value;
  FAltFontHeight = storedHeight(Value);
  FOldAltFontHeight = FAltFontHeight;
  FUseAltFont = true;
}

void TQXCustomMemo::SetPrintFont(const QFont& Value, QPaintDevice* printer) {
  FPrintFont = Value;
  FMemoFonts.SetPrinterFont(Value, printer);
}

TFontSettings TQXCustomMemo::CurrentFontSettings() const {
  TFontSettings settings;
  settings.FontName = FFont.family().toStdU16String();
  settings.FontHeight = FFontHeight;
  settings.AltFontName = FAltFont.family().toStdU16String();
  settings.AltFontHeight = FAltFontHeight;
  settings.FontIncreaseValue = FFontIncreaseValue;
  settings.FontQuality = FFontQuality;
  settings.TabSize = FTabSize;
  settings.ColumnMode = FColumnMode;
  settings.BinaryMode = BinaryMode();
  settings.CharSpaceEx = FCharSpaceEx;
  settings.CurrentDPI = FCurrentDPI;
  settings.ScreenDPI = platform::kDefaultDpi;
  return settings;
}

void TQXCustomMemo::FontChanged() {
  if (Closing()) return;
  const bool changed = FMemoFonts.FontChanged(CurrentFontSettings());
  FMemoFonts.CharAdvances().Forget();

  FFont.setPixelSize(std::max(1, std::abs(FMemoFonts.Font().Height())));
  setFont(FMemoFonts.ControlFont().ToQFont());
  FCellSize = FMemoFonts.CellSize();
  FMonospacedFont = FMemoFonts.MonospacedFont();
  FDisableBoldItalic = FMemoFonts.DisableBoldItalic();
  FInternalFontLeading = FMemoFonts.InternalFontLeading() ? 1 : 0;
  FTextLead = FMemoFonts.TextLead();
  FTabInt = FMemoFonts.TabInt();
  FFontWeight = FMemoFonts.TakeFontWeight();

  if (changed) RemeasureAfterFontChange();
  // Another cell width or font re-wraps once the changes have settled.
  if (FRewrap) FRewrap->CheckWidth();
}

void TQXCustomMemo::AltFontChanged() {
  if (Closing()) return;
  const bool changed = FMemoFonts.AltFontChanged(CurrentFontSettings());
  FMemoFonts.CharAdvances().Forget();

  FAltFont.setPixelSize(std::max(1, std::abs(FMemoFonts.AltFont().Height())));
  setFont(FMemoFonts.ControlFont().ToQFont());
  FCellSize = FMemoFonts.CellSize();
  FMonospacedFont = FMemoFonts.MonospacedFont();
  FDisableBoldItalic = FMemoFonts.DisableBoldItalic();
  FTextLead = FMemoFonts.TextLead();
  FTabInt = FMemoFonts.TabInt();
  FDocMapTabInt = FMemoFonts.DocMapTabInt();
  FFontWeightAlt = FMemoFonts.TakeFontWeightAlt();

  if (changed) RemeasureAfterFontChange();
  // Another cell width or font re-wraps once the changes have settled.
  if (FRewrap) FRewrap->CheckWidth();
}

void TQXCustomMemo::RemeasureAfterFontChange() {
  // Folds hold widths: they are measured again. Spelling marks hold columns and stay.
  SetUpdateFolding(true);
  SetDoThreadInvalidate(true);
  if (FLetRefresh) {
    // The bars count rows and columns of the old height and width: a zoom leaves rows unreachable.
    ResizeScrollBars(false, 0);
    Invalidate();
    if (FCaretVisible) MakeCaret();
  }
}

TMeasureOptions TQXCustomMemo::ScreenMeasureOptions() const {
  TMeasureOptions options;
  options.UseRTL = FUseRTL;
  options.BinaryMode = BinaryMode();
  options.ShowSpaces = FShowSpaces;
  options.IsASCII = FIsASCII;
  options.MapCellWidth = FDocumentMapInfo.CharWidth;
  options.TabInt = FTabSize * FCellSize.W;  // the tab size may have changed since the font
  return options;
}

int TQXCustomMemo::TextLength(int ALine, int CharX, bool bPrinter, bool bDocumentMap) {
  if (!(ALine >= 0 && ALine < FLines->Count()) || CharX <= 0) return 0;
  return FMemoFonts.TextLength(ALine, FLines->GetLineView(ALine), CharX, bPrinter, bDocumentMap, ScreenMeasureOptions());
}

int TQXCustomMemo::CaretTextWidth() {
  if (FTypedCaretX.Row == FCurY && FTypedCaretX.Col == FCurX) return static_cast<int>(FTypedCaretX.X);
  FCaretMeasure.Row = -1;
  if (!(FCurY >= 0 && FCurY < FLines->Count()) || FCurX <= 0) return 0;
  return FMemoFonts.CaretTextLength(FCurY, FLines->GetLineView(FCurY), FCurX, ScreenMeasureOptions(), FCaretMeasure);
}

void TQXCustomMemo::TextPoints(int ALine, int& x1, int& x2, int& x3, bool bDocumentMap, TCanvas* ACanvas) {
  TMeasureOptions options;
  options.UseRTL = FUseRTL;
  options.BinaryMode = BinaryMode();
  options.ShowSpaces = FShowSpaces;
  options.IsASCII = FIsASCII;
  options.MapCellWidth = FDocumentMapInfo.CharWidth;
  options.TabInt = FTabSize * FCellSize.W;  // the tab size may have changed since the font
  std::u16string_view row;
  std::u16string_view visual;
  if ((ALine >= 0 && ALine < FLines->Count())) {
    row = FLines->GetLineView(ALine);
    const int length = FLines->GetVisualBuffer(FMeasureBuffer, ALine, false, false, false, false, true);
    visual = std::u16string_view(FMeasureBuffer).substr(0, static_cast<std::size_t>(std::max(0, length)));
  }
  FMemoFonts.TextPoints(ALine, row, visual, x1, x2, x3, bDocumentMap, options,
                        ACanvas != nullptr ? &ACanvas->Font() : nullptr);
}

int TQXCustomMemo::TextFit(std::u16string_view text, int maxWidth) const {
  if (maxWidth < 0) return 0;
  const bool cells = FMonospacedFont && std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0xFF && c != u'\t'; });
  if (cells) return MemoStringsHost::TextFit(text, maxWidth);
  // Wide, complex or proportional text: measured as the painter draws it.
  TQXMemoAdvances& advances = FMemoFonts.CharAdvances();
  const TQXMemoAdvances::TKey key{FCellSize.W, std::max(1, FCellSize.W) * std::max(1, FTabSize), FMonospacedFont, FUseAltFont};
  if (!advances.Ready(key)) {
    // The painter's plain face: its own font without a style.
    QFont font = PlainTextFont();
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    advances.Reset(font, key);
  }
  return advances.Fit(text, maxWidth);
}

int TQXCustomMemo::SpaceWidth() const {
  if (FMonospacedFont) return CellWidth();
  const qreal width = QFontMetricsF(FMemoFonts.BufferFont().ToQFont()).horizontalAdvance(QChar(u' '));
  return std::max(1, static_cast<int>(std::lround(width)));
}

}  // namespace wexo
