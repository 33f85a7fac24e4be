/** @file QXMemoRuler.cpp
 *  The column ruler: a tick per column, a longer one every 5, the number every 10, and the
 *  caret's marker; it scrolls with the text. */
#include <QRect>
#include <QString>

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "memo/gutter/QXGutter.h"
#include "memo/control/QXMemoUtils.h"

namespace wexo {

namespace {

using platform::TRect;
using platform::qt::TBrushStyle;
using platform::qt::TCanvas;

constexpr int kRulerFontSize = 8;

}  // namespace

void TQXRuler::PaintRuler(TCanvas& Canvas) {
  if (!FVisible || Memo == nullptr || Memo->Closing()) return;
  TQXCustomMemo& m = *Memo;
  if (Trace != nullptr) Trace->Clear();
  const TColor window = platform::qt::colorToRGB(platform::qt::clWindow);
  const TColor text = platform::qt::colorToRGB(platform::qt::clWindowText);
  const TColor grey = platform::qt::colorToRGB(platform::qt::clGrayText);
  const TColor face = platform::qt::colorToRGB(platform::qt::clBtnFace);

  if (bmp.Height() != FHeight + FTop || bmp.Width() < FWidth)
    bmp.SetSize(std::max(bmp.Width(), FWidth), FHeight + FTop);
  if (bmp.Width() <= 0 || bmp.Height() <= 0) return;

  const TRect ruler = GetRect();
  TRect clip = Canvas.ClipBox();
  if (clip.IsEmpty()) clip = ruler;
  if (clip.Top > ruler.Bottom) return;
  clip.Top = ruler.Top;
  clip.Bottom = std::min(clip.Bottom, ruler.Bottom);
  clip.Left = std::max(clip.Left, ruler.Left);
  clip.Right = std::min(clip.Right, ruler.Right);

  TCanvas& canvas = bmp.Canvas();
  canvas.ResetClip();
  canvas.Font().Assign(Canvas.Font());
  canvas.Font().SetStyle(0);
  canvas.Font().SetSize(kRulerFontSize);
  canvas.Font().SetColor(text);
  FFontName = canvas.Font().Name();

  canvas.Brush().Style = TBrushStyle::bsSolid;
  canvas.Brush().Color = window;
  canvas.FillRect({0, 0, bmp.Width(), bmp.Height()});
  DrawGradientRect(canvas, face, window, std::max(1, FHeight), {clip.Left, clip.Top, clip.Right, ruler.Bottom - 7},
                   false);

  const int cell = std::max(1, m.FCellSize.W);
  const int B = ruler.Bottom;
  const int k = (m.FGutterWidth - clip.Left + 5) / cell;
  int x = m.FGutterWidth + m.FMargin - k * cell + 1;
  int i = m.FLeftCol - k;
  canvas.Brush().Color = grey;
  canvas.Brush().Style = TBrushStyle::bsSolid;
  for (; x < clip.Right; x += cell, ++i) {
    if (x < clip.Left) continue;
    if (i % 10 == 0) {
      canvas.FillRect({x, B - 5, x + 1, B - 1});
      const std::u16string label = QString::number(i).toStdU16String();
      canvas.Brush().Style = TBrushStyle::bsClear;
      canvas.Font().SetColor(text);
      canvas.TextOut(x - canvas.TextWidth(label) / 2, ruler.Top + 3, label);
      if (Trace != nullptr) Trace->Labels.push_back({x, label});
      canvas.Brush().Style = TBrushStyle::bsSolid;
    } else if (i % 10 == 5) {
      canvas.FillRect({x, B - 7, x + 1, B - 1});
    } else if (i >= 0) {
      canvas.FillRect({x, B - 3, x + 1, B - 1});
    }
  }

  const int caretX = static_cast<int>(m.FCaretX);
  if (!m.CanCopy() && caretX > m.FGutterWidth + 5) {
    canvas.Brush().Color = text;
    canvas.FillRect({caretX - 2, ruler.Top + 1, caretX + 3, ruler.Top + 2});
    canvas.FillRect({caretX, ruler.Top + 2, caretX + 1, ruler.Top + 4});
    if (Trace != nullptr) {
      Trace->CaretMarker = true;
      Trace->CaretMarkerX = caretX;
    }
  }

  canvas.EndPaint();
  Canvas.CopyRect({0, 0, bmp.Width(), bmp.Height()}, bmp, {0, 0, bmp.Width(), bmp.Height()});
}

void TQXRuler::RepaintRuler() {
  if (Memo == nullptr) return;
  // Qt paints only inside a paint event: the ruler strip is repainted from there.
  if (FVisible) Memo->viewport()->update(0, 0, std::max(FWidth, Memo->viewport()->width()), FHeight + FTop + 1);
  FInvalidate = false;
}

void TQXCustomMemo::DrawRuler(TCanvas* Canvas) {
  if (Closing()) return;
  UpdateRulerSize();
  if (!FRuler->FVisible) return;
  if (Canvas == nullptr) {
    FRuler->RepaintRuler();
    return;
  }
  if (!FMemoFonts.ControlFont().Name().empty()) Canvas->Font().Assign(FMemoFonts.ControlFont());
  FRuler->PaintRuler(*Canvas);
}

void TQXCustomMemo::UpdateRulerCaret(int OldCaretX) {
  if (Closing() || !FRuler->FVisible) return;
  // The caret moves on every key press: only the marker's pixels at the old and the new x are
  // repainted, not the ruler. The old place is repainted also while a selection hides the marker,
  // so that a marker drawn before the selection began goes away.
  const auto marker = [this](int x) { return QRect(x - 2, FRuler->FTop + 1, 5, 3); };
  const int newX = static_cast<int>(FCaretX);
  if (OldCaretX >= 0 && OldCaretX != newX) viewport()->update(marker(OldCaretX));
  viewport()->update(marker(newX));
}

}  // namespace wexo
