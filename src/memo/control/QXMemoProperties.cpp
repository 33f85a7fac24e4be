/** @file QXMemoProperties.cpp
 *  The property setters that do more than store their value. Out-of-range values are clamped or
 *  refused, so that no later computation divides by zero or indexes past a table. */
#include <QFontMetrics>
#include <QFrame>
#include <QPen>
#include <QScrollBar>

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "platform/Dpi.h"

namespace wexo {

namespace {
// Carries property changes into the editor control. A typical setter tests or limits the value,
// stores it in the control's field, copies it where needed to a helper such as FGutter, FRuler or
// FCursorLine, and then asks for a repaint with Invalidate(), a new layout with ResizeEditor() or
// new cell sizes with FontChanged(). Some results also depend on other state: the automatic gutter
// width on FLineNumbers and the row count, the tab settings on EditorConfig values, and read-only
// on the log-following mode.
constexpr int kMaxTabSize = 64;
// Applied before DPI scaling, so the stored pixel width can be larger than 64 on a dense screen.
constexpr int kMaxCaretWidth = 64;
constexpr int kMaxCharSpace = 100;
}  // namespace

void TQXCustomMemo::SetActiveLine(int Value) {
  FActiveLine = Value;
  Invalidate();
}

// The current and the old height are set together, so a comparison of the two finds no change
// after this call. The font itself is not rebuilt here.
void TQXCustomMemo::SetAltFontHeight(int Value) {
  FAltFontHeight = Value;
  FOldAltFontHeight = Value;
}

void TQXCustomMemo::SetFontHeight(int Value) {
  FFontHeight = Value;
  FOldFontHeight = Value;
}

void TQXCustomMemo::SetAutoHideHorzScrollBar(bool Value) {
  // The bar's enter and leave handlers that hide it come with the scrolling code, which reads
  // this flag.
  FAutoHideHorzScrollBar = Value;
}

void TQXCustomMemo::SetAutoHideVertScrollBar(bool Value) { FAutoHideVertScrollBar = Value; }

void TQXCustomMemo::SetAutoHintParameters(TAutoHintParameters Value) {
  FAutoHintParameters = Value;
  FHintShowing = false;  // the parameter and hover hints close
}

void TQXCustomMemo::SetColorIndexed(int Index, TColor Value) {
  if (!colors::IsValidColor(Value)) return;
  switch (Index) {
    case 0:
      // Stored before the equality test, so FBackgroundColor takes the value even when FBkColor
      // already has it and the method returns without a repaint.
      FBackgroundColor = Value;
      if (FBkColor == Value) return;
      FBkColor = Value;
      break;
    case 1:
      if (FSelColor == Value) return;
      FSelColor = Value;
      break;
    case 2:
      if (FSelBkColor == Value) return;
      FSelBkColor = Value;
      break;
    // An unknown index leaves every colour alone and skips the repaint.
    default: return;
  }
  Invalidate();
}

void TQXCustomMemo::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  setFrameShape(Value == TBorderStyle::bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
  PlaceGutter();
  Invalidate();
}

void TQXCustomMemo::SetCtl3D(bool Value) {
  FCtl3D = Value;
  PlaceGutter();
  Invalidate();
}

// A negative width is ignored, 0 selects the block caret through the marker -1, and a positive
// width is limited and then scaled to the screen.
void TQXCustomMemo::SetCaretWidth(int Value) {
  if (Value < 0) return;
  if (Value == 0) {
    FCaretWidth = -1;  // a block caret with a monospaced font
  } else {
    const int scaled15 = platform::ScaleByDpi(15, FCurrentDPI);
    const int width = std::min(Value, kMaxCaretWidth);
    // Adding 14 before the division by 15 rounds up, so a thin caret never scales down to nothing.
    // If 15 scales to 23, a width of 2 gives (2 * 23 + 14) / 15 = 4 pixels.
    FCaretWidth = (width * scaled15 + 14) / 15;  // taken up to the next whole pixel
  }
  // The flags are cleared so that MakeCaret() does not find the old caret still marked as present.
  // A pending dot completion keeps them, the same exception focusOutEvent makes.
  if (FHasCaret && !FAutoCompleteDotPending) {
    FCaretVisible = false;
    FHasCaret = false;
  }
  MakeCaret();
}

void TQXCustomMemo::SetCharSpaceEx(int Value) {
  const int spacing = std::clamp(Value, -kMaxCharSpace, kMaxCharSpace);
  // Keeps the limited value before scaling, while FCharSpaceEx holds the scaled one. A Value of
  // 250 is stored here as 100. Scaling always starts from the unscaled number, so rounding does
  // not build up.
  FCharSpaceExTemp = spacing;
  FCharSpaceEx = platform::ScaleByDpi(spacing, FCurrentDPI);
  FontChanged();
}

void TQXCustomMemo::SetCursorLineColor(TColor Value) {
  if (!colors::IsValidColor(Value)) return;
  FCursorLineColor = Value;
  QPalette palette = FCursorLine->palette();
  // A plain QFrame line is drawn in the palette's WindowText colour, so the colour goes there and
  // not into the background role.
  palette.setColor(QPalette::WindowText, platform::qt::toQColor(Value));
  FCursorLine->setPalette(palette);
  SetCurX(FCurX);
}

void TQXCustomMemo::SetCursorLineType(TMarginLineType Value) {
  FCursorLineType = Value;
  FCursorLine->setFrameShadow(Value == TMarginLineType::mDotted ? QFrame::Sunken : QFrame::Plain);
  SetCurX(FCurX);
}

void TQXCustomMemo::SetFontIncreaseValue(int Value) {
  if (Value == FFontIncreaseValue) return;
  FFontIncreaseValue = Value;
  // The cells follow the font on screen: with the alternative font in use, that one.
  if (FUseAltFont) {
    AltFontChanged();
  } else {
    FontChanged();
  }
}

void TQXCustomMemo::SetFontQuality(TFontQuality Value) {
  FFontQuality = Value;
  FontChanged();
}

void TQXCustomMemo::SetGutterColor(TColor Value) {
  if (!colors::IsValidColor(Value) || Value == FGutter->FColor) return;
  FGutter->FColor = Value;
  // The repaint comes from this call, which also recomputes the width and so replaces one set
  // through SetGutterWidth(). With the left margin disabled it does neither.
  SetGutterWidthByLineCount();
}

// Without line numbers the width is fixed: 40 with syntax styles, else 24. With them it is the
// measured width of the row count plus 24, so a count that measures 28 pixels gives 52. A null or
// empty store is measured as one row.
void TQXCustomMemo::SetGutterWidthByLineCount() {
  if (!FEnableLeftMargin) return;
  int width = FHasSyntaxStyles ? 40 : 24;
  if (FLineNumbers) {
    const int rows = FLines ? std::max(1, FLines->Count()) : 1;
    width = QFontMetrics(FFont).horizontalAdvance(QString::number(rows)) + 24;
  }
  FGutterWidth = width;
  FGutter->FWidth = width;
  Invalidate();
}

void TQXCustomMemo::SetGutterColorTo(TColor Value) {
  if (!colors::IsValidColor(Value)) return;
  FGutter->FColorTo = Value;
  Invalidate();
}

void TQXCustomMemo::SetGutterTextColor(TColor Value) {
  if (!colors::IsValidColor(Value)) return;
  FGutter->FTextColor = Value;
}

// FGutterWidth and FGutter->FWidth hold the same number and must change together. A negative Value
// becomes 0.
void TQXCustomMemo::SetGutterWidth(int Value) {
  const int width = std::max(0, Value);
  FGutterWidth = width;
  FGutter->FWidth = width;
  ResizeEditor();
}

void TQXCustomMemo::SetHighlightBraces(bool Value) {
  // Relaxed order covers the flag alone: a reader on another thread cannot conclude from it that
  // the brace points below have been reset yet.
  FHighlightBraces.store(Value, std::memory_order_relaxed);
  if (!Value) {
    FLeftBrace = TBracePoint{};
    FRightBrace = TBracePoint{};
  }
}

void TQXCustomMemo::SetHighlightWordInsideMethod(bool Value) {
  FHighlightWordInsideMethod.store(Value, std::memory_order_relaxed);
  // Only switching off has something to remove, the word still marked, and so only that needs a
  // repaint.
  if (!Value) {
    FHighlightMatchingWord.clear();
    Invalidate();
  }
}

void TQXCustomMemo::SetLineNumbers(bool Value) {
  FLineNumbers = Value;
  Invalidate();
}

void TQXCustomMemo::SetLineNumberStart(int Value) {
  if (Value < 0 || Value == FLineNumberStart) return;
  FLineNumberStart = Value;
  Invalidate();
}

void TQXCustomMemo::SetMemoActive(bool Value) {
  if (Closing()) return;
  FMemoActive = Value;
  // The map handle shows on the next paint when the tab becomes active with the map shown.
  FLetShowDocumentMapHandle = Value && FShowDocumentMap;
  if (FLetShowDocumentMapHandle) Invalidate();
  // Only the half that is not the slave passes the state on, so two halves that point at each
  // other cannot call back and forth without end.
  if (FSplitMemo != nullptr && !FSplitSlave)
    if (auto* slave = dynamic_cast<TQXCustomMemo*>(FSplitMemo)) slave->SetMemoActive(Value);
}

void TQXCustomMemo::SetNoUpdate(bool Value) {
  FNoUpdate = Value;
  // Qt drops paint requests while updates are disabled and schedules a repaint itself when they
  // are enabled again, so no Invalidate() is needed.
  setUpdatesEnabled(!Value);
}

void TQXCustomMemo::SetReadOnly(bool Value) {
  if (FMonitorLogFileMode) {
    FReadOnly = true;  // a followed log file stays read-only
    return;
  }
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  // A caret is made only where the control could show one and has none yet.
  if (isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus && !FHasCaret) {
    MakeCaret();
    PlaceCaret(true);
  }
}

void TQXCustomMemo::SetRightMargin(int Value) {
  // Ignored while FInvalidatingWrap is set. The equality test sees the raw Value, so 0 is stored
  // as 1 and a second 0 repaints again.
  if (FInvalidatingWrap || Value == FRightMargin) return;
  FRightMargin = std::max(1, Value);
  Invalidate();
}

void TQXCustomMemo::SetRightMarginColor(TColor Value) {
  if (!colors::IsValidColor(Value) || Value == FRightMarginColor) return;
  FRightMarginColor = Value;
  Invalidate();
}

void TQXCustomMemo::SetRulerHeight(int Value) {
  FRuler->FHeight = std::max(0, Value);
  FLetRefresh = true;
  ResizeEditor();
}

void TQXCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  ResizeEditor();
  Invalidate();
}

void TQXCustomMemo::SetShowCursorLine(bool Value) {
  // Without syntax styles the request is dropped, not remembered, so it must be repeated once
  // styles are present.
  if (!FHasSyntaxStyles) return;
  FShowCursorLine = Value;
  FCursorLine->setVisible(Value);
  SetCurX(FCurX);
}

void TQXCustomMemo::SetShowRuler(bool Value) {
  FRuler->FVisible = Value;
  if (FHexView) return;  // the layout follows at the next resize
  FLetRefresh = true;
  ResizeEditor();
}

void TQXCustomMemo::SetSmartHighlight(bool Value) {
  FSmartHighlightOptions.Enabled = Value;
  FOldHighlightSelectedWords = Value;
}

// The override comes before the checks. With Value 4, no EditorConfig tab width and an indent size
// of 2, the result is 2. A Value of 0 is still accepted when EditorConfig supplies 8, and 100
// without an override becomes 64.
void TQXCustomMemo::SetTabSize(int Value) {
  int size = Value;
  // EditorConfig wins: its tab width, else its indent size.
  if (FEdCfg_TabWidth > 0) size = FEdCfg_TabWidth;
  else if (FEdCfg_IndentSize > 0) size = FEdCfg_IndentSize;
  if (size < 1) return;  // a tab of no width is refused
  const int old = FTabSize;
  FTabSize = std::min(size, kMaxTabSize);
  // Folds by indentation are measured at this width.
  if (FTabSize != old && HasSyntaxStyles()) SetUpdateFolding(true);
  Invalidate();
}

void TQXCustomMemo::SetTabOptions(bool bPreserve, bool bAsSpaces) {
  FPreserveTab = bPreserve;
  bool asSpaces = bAsSpaces;
  if (!FEdCfg_IndentStyle.empty()) {
    std::string style = FEdCfg_IndentStyle;
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char may hold. "TAB" and "tab" thus both select real tabs.
    std::transform(style.begin(), style.end(), style.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    asSpaces = style != "tab";
  }
  FTabAsSpaces = asSpaces;
  // Real tabs imply preserving them, whatever bPreserve asked for.
  if (!asSpaces) FPreserveTab = true;
}

// Leaving the mode does not restore editing. Call SetReadOnly(false) afterwards, not before,
// because SetReadOnly() forces true while the mode is on.
void TQXCustomMemo::SetMonitorLogFileMode(bool Value) {
  FMonitorLogFileMode = Value;
  if (Value) FReadOnly = true;
}

}  // namespace wexo
