/** @file QXGutter.h
 *  The gutter strip left of the text: its place, size and colours. Painting comes with the gutter
 *  itself; the editor creates, places and frees it. */
#pragma once

#include "memo/QXMemoTypes.h"

namespace wexo {

class TQXGutter {
public:
  TQXCustomMemo* Memo = nullptr;
  int FLeft = 1;
  int FTop = 1;
  int FWidth = 45;
  int FHeight = 0;
  TColor FColor = colors::clBtnFace;
  TColor FTextColor = colors::clBlack;
  TColor FColorTo = colors::clWhite;
  bool FIgnoreSmallFolds = false;
  int FIgnoreSmallFoldsNr = 5;
  int FLineChangeWidth = 4;
  int FLineNumberMargin = 2;
  bool FOnlyDisplayNamedFolds = false;
};

/** The column ruler above the text. */
class TQXRuler {
public:
  TQXCustomMemo* Memo = nullptr;
  std::u16string FFontName;
  bool FVisible = false;
  int FLeft = 1;
  int FTop = 1;
  int FWidth = 0;
  int FHeight = 14;
  bool FInvalidate = false;
};

}  // namespace wexo
