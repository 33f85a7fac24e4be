/** @file QXMemoViewCommands.cpp
 *  Commands that change how the document is shown rather than what it holds: the font-size
 *  steps, the switch between the main and the alternative font, and insert or overwrite. */
#include "memo/control/QXMemo.h"
#include "memo/view/QXMemoFonts.h"

namespace wexo {

namespace {

// Heights are negative pixels of the character height: more negative is larger text.
int largestHeight() { return -((kMaxZoomedFontSize * 96 + 71) / 72); }

}  // namespace

void TQXMemo::acnIncreaseFontSize(bool bAltFont) {
  int& height = bAltFont ? FAltFontHeight : FFontHeight;
  const int previous = bAltFont ? FOldAltFontHeight : FOldFontHeight;
  if (height == 0) height = -13;
  // No size is unbounded: the layout and the measuring buffers grow with it.
  if (height - 1 < largestHeight()) return;
  --height;
  if (bAltFont) {
    AltFontChanged();
    FOldAltFontHeight = previous;
  } else {
    FontChanged();
    FOldFontHeight = previous;
  }
}

void TQXMemo::acnDecreaseFontSize(bool bAltFont) {
  int& height = bAltFont ? FAltFontHeight : FFontHeight;
  const int previous = bAltFont ? FOldAltFontHeight : FOldFontHeight;
  if (height == 0) height = -13;
  if (PointSizeOfHeight(height) < 5) return;
  ++height;
  if (bAltFont) {
    AltFontChanged();
    FOldAltFontHeight = previous;
  } else {
    FontChanged();
    FOldFontHeight = previous;
  }
}

void TQXMemo::acnToggleFont() {
  SetLetRefresh(true);
  if (FUseAltFont) {
    AltFontChanged();
  } else {
    FontChanged();
  }
  Invalidate();
}

void TQXMemo::acnInsert() {
  if (FMultiEditMode) ExitMultiEditMode();
  SetOverwrite(!FOverwrite);
  bool value = FOverwrite;
  if (OnOverwriteToggle) {
    OnOverwriteToggle(this, value);
    if (value != FOverwrite) SetOverwrite(value);
  }
}

int TQXMemo::BaseFontSize() const { return PointSizeOfHeight(FUseAltFont ? FAltFontHeight : FFontHeight); }

}  // namespace wexo
