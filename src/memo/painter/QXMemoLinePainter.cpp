/** @file QXMemoLinePainter.cpp
 *  The line painter: one row or line for the screen, the printer or an export. The draw modes
 *  and the run splitter live here; segment emission, colours and glyph output in
 *  QXMemoLinePainterOutput.cpp. */
#include "memo/painter/QXMemoLinePainter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/lexer/QXMemoScanner.h"
#include "memo/lexer/QXMemoScanResume.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/painter/QXMemoGlyphs.h"
#include "memo/painter/QXMemoTokenizer.h"
#include "memo/export/QXMemoExport.h"
#include "text/linestore/QXMemoWrapHelpers.h"
#include "text/strings/QXUniUtils.h"
#include "text/strings/TextHash.h"

namespace wexo {

using platform::TRect;
using platform::qt::TCanvas;

namespace {

char16_t FoldCase(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool StartsAtCaseless(std::u16string_view text, std::size_t pos, std::u16string_view word) noexcept {
  if (pos + word.size() > text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (FoldCase(text[pos + i]) != word[i]) return false;
  return true;
}

int SaturatedInt(std::int64_t v) noexcept {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN / 2, INT_MAX / 2));
}

/** A one-pixel-high strip at least `width` wide: `color` on its even pixels, clear on the odd
 *  ones. Kept for the next row, which almost always asks for the same. */
const QImage& DottedStrip(QRgb color, int width) {
  static QImage strip;
  static QRgb stripColor = 0;
  if (strip.isNull() || strip.width() < width || stripColor != color) {
    const int w = std::max(width, strip.isNull() ? 0 : strip.width());
    strip = QImage(w, 1, QImage::Format_ARGB32_Premultiplied);
    const QRgb premultiplied = qPremultiply(color);
    auto* pixels = reinterpret_cast<QRgb*>(strip.scanLine(0));
    for (int x = 0; x < w; ++x) pixels[x] = x % 2 == 0 ? premultiplied : 0;
    stripColor = color;
  }
  return strip;
}

}  // namespace

void TQXCustomMemo::DrawTextLine(TCanvas& Canvas, int Line, TStyle& Style, TDrawMode DrawMode, const TRect& Rect,
                                 bool bCalculate, bool bDocumentMap) {
  if (Closing()) return;
  // Drawing shows nothing to the user when it fails: the row is left as far as it got.
  try {
    TLinePainter painter(*this, Canvas, Line, Style, DrawMode, Rect, bCalculate, bDocumentMap);
    painter.DrawTextLine();
  } catch (const std::exception&) {
  }
}

std::size_t TLinePainter::FindUrlStart(std::u16string_view text) noexcept {
  // Every start holds a colon at an offset of its own: only the colons are looked at. A start
  // found through a colon lies at most kLastColon before it, so later colons give no earlier one.
  constexpr std::size_t kLastColon = 6;
  std::size_t best = std::u16string_view::npos;
  for (std::size_t k = text.find(u':'); k != std::u16string_view::npos; k = text.find(u':', k + 1)) {
    if (best != std::u16string_view::npos && k > best + kLastColon) break;
    for (const std::u16string_view start : kUrlStarts) {
      const std::size_t colon = start.find(u':');
      if (k < colon) continue;
      const std::size_t at = k - colon;
      if (at < best && StartsAtCaseless(text, at, start)) best = at;
    }
  }
  return best;
}

TLinePainter::TLinePainter(TQXCustomMemo& Memo, TCanvas& ACanvas, int ALine, TStyle& AStyle, TDrawMode ADrawMode,
                           const TRect& ARect, bool AbCalculate, bool AbDocumentMap, TPainterScratch* Scratch)
    : M(Memo),
      FScratch(Scratch),
      FBuffer(Scratch != nullptr ? Scratch->Buffer : Memo.FBuffer),
      FBufferLength(Scratch != nullptr ? Scratch->BufferLength : Memo.FBufferLength),
      FSymbolBuffer(Scratch != nullptr ? Scratch->SymbolBuffer : Memo.FSymbolBuffer),
      FOffset(Scratch != nullptr ? Scratch->Offset : Memo.FOffset),
      FBkColor(Scratch != nullptr ? Scratch->BkColor : Memo.FBkColor),
      FExport(Scratch != nullptr && Scratch->Export != nullptr ? *Scratch->Export : Memo.Export()),
      Canvas(ACanvas),
      Line(ALine),
      Style(AStyle),
      DrawMode(ADrawMode),
      Rect(ARect),
      bCalculate(AbCalculate),
      bDocumentMap(AbDocumentMap),
      DrawCanvas(ACanvas),
      RowStartState(AStyle),
      LineRectParam(ARect) {}

void TLinePainter::DrawTextLine() {
  if (M.Closing()) return;
  FontWeight = 0;
  LineLength = 0;
  Styles = nullptr;
  Escape = std::u16string(1, u'\0');
  FSymbolBuffer.clear();
  switch (DrawMode) {
    case TDrawMode::dmScreen: DrawScreenLine(); break;
    case TDrawMode::dmPrinter: DrawPrinterLine(); break;
    case TDrawMode::dmHTML:
    case TDrawMode::dmRTF: DrawExportLine(); break;
  }
}

void TLinePainter::ChooseSyntaxDefinition() {
  // The tokenizer switches between embedded languages from each run's state.
  Styles = M.Syntax().HasSyntax() ? M.Syntax().Current(TSyntaxSide::Main) : nullptr;
}

// ---- Screen ------------------------------------------------------------------------------

void TLinePainter::DrawScreenLine() {
  if (M.Closing()) return;
  Brace1Level = Style.Properties.Brace1Level;
  Brace2Level = Style.Properties.Brace2Level;
  Brace3Level = Style.Properties.Brace3Level;
  bBracesDrawn = false;
  bInCssValue = false;
  FOffset = 0;

  // 2.-3. Rectangles.
  EditorRect = M.EditorRect(false, Line);
  const int h = std::max(1, M.FCellSize.H);
  const int cellW = std::max(1, M.FCellSize.W);
  if (bDocumentMap) {
    RowRect = LineRectParam;
    const int width = EditorRect.Width();
    EditorRect.Left = LineRectParam.Left;
    EditorRect.Right = LineRectParam.Left + LineRectParam.Width();
    static_cast<void>(width);
  } else {
    if (EditorRect.Left < 2) EditorRect.Left = 0;
    // The caller's band says where the row goes in its buffer; without one the row's place in
    // the view does.
    int top = LineRectParam.Top;
    if (LineRectParam.Height() <= 0) {
      const int line = std::max(0, Line);
      const std::int64_t row = M.GetRowFromLine(line);
      top = SaturatedInt(EditorRect.Top + row * h);
    }
    RowRect = {EditorRect.Left, top, EditorRect.Right, top + h};
  }

  // 4.-5.
  WrapIndent = M.FLineWrapIndent;
  const int lineCount = M.FLines ? M.FLines->Count() : 0;
  const bool inStore = Line >= 0 && Line < lineCount;
  const TAttribute& attributes = M.GetLineAttributes(Line);
  const bool enabled = inStore && attributes.Enabled;
  ChooseSyntaxDefinition();
  LineLength = 0;
  const TColor savedBkColor = FBkColor;

  // 6. Row background.
  const bool inSyncEdit = M.FSyncEdit && M.FSyncData.yStart <= Line && Line <= M.FSyncData.yEnd;
  if (M.FHighlightLine && Line == M.FCurY && !inSyncEdit) {
    bCurrentLine = true;
    FBkColor = M.FLineHighlightColor;
  } else if (!bDocumentMap) {
    if (inSyncEdit) {
      FBkColor = M.FSyncEditBkColor;
      bSyncEditLine = true;
    }
  }
  DrawCanvas.Brush().Color = FBkColor;
  DrawCanvas.Brush().Style = platform::qt::TBrushStyle::bsSolid;
  if (M.FTextDiffMode && inStore) {
    const int kind = attributes.TextDiffKind;
    bDiffLine = kind > 0;
    if (kind == 1) LineBkColor = colors::RGB(177, 177, 255);
    else if (kind == 2) LineBkColor = colors::RGB(255, 177, 177);
    else if (kind == 3) LineBkColor = colors::RGB(177, 255, 177);
    if (attributes.Enabled) {
      if (bDiffLine) LineBkColor = BlendColorsByPercent(LineBkColor, FBkColor, 30);
    } else if (bDiffLine) {
      DrawCanvas.Brush().Color = LineBkColor;
      DrawCanvas.Brush().Style = platform::qt::TBrushStyle::bsFDiagonal;
    }
  }

  // 7. A monospaced row is filled at once; text is drawn over it.
  if (M.FMonospacedFont) {
    if (DrawCanvas.Brush().Style != platform::qt::TBrushStyle::bsSolid) FillPixels(RowRect.Left, RowRect.Top, RowRect.Right, RowRect.Bottom, FBkColor);
    DrawCanvas.FillRect(RowRect);
  }

  // 8. No such row: background only (the index is checked against the store, never read past it).
  if (!inStore) {
    DrawCanvas.Brush().Color = FBkColor;
    DrawCanvas.Brush().Style = platform::qt::TBrushStyle::bsSolid;
    DrawCanvas.FillRect(RowRect);
    FBkColor = savedBkColor;
    return;
  }

  // 9. Row text. A very long row is read only as far as the view can show it, so that its cost
  // does not grow with its length.
  std::u16string& FS = M.FS;
  const std::u16string* text = &FS;  // the row's painted text
  FTextKey = 0;
  const int rowLength = M.FLines->GetLineLength(Line);
  const int visibleCols = std::max(1, EditorRect.Width() / cellW);
  const std::int64_t limit = (static_cast<std::int64_t>(M.FLeftCol) + visibleCols) * 4 + 4096;
  bool markAppended = false;
  if (rowLength > limit) {
    bRowClipped = true;
    const std::u16string_view view = M.FLines->GetLineView(Line);
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(limit, static_cast<std::int64_t>(view.size())));
    if (FS.size() < n + 100) FS.resize(n + 100);
    std::copy_n(view.data(), n, FS.data());
    LineLength = static_cast<int>(n);
    if (M.FShowSpaces && M.FCtrlColorFollowSyntax) TQXUniUtils::WSubstituteWhiteSpace(FS, LineLength, u'\u00B7');
    if (!M.BinaryMode() && !M.FIsASCII) TQXUniUtils::WSubstituteControlCharsB(FS, LineLength, false, false, false);
  } else if (rowLength >= TTokenizerResume::kCopiedRowLength && !M.BinaryMode() && !M.FIsASCII) {
    // A long row is copied and converted once while it and the document stand.
    TTokenizerResume::TRowCopy& copy = M.TokenizerResume().LongRowCopy();
    const std::u16string_view view = M.FLines->GetLineView(Line);
    const unsigned options = (M.FShowTabs ? 1u : 0u) | (M.FShowCRLF ? 2u : 0u) |
                             (M.FShowSpaces && M.FCtrlColorFollowSyntax ? 4u : 0u);
    // Every recorded edit and every change the store reports moves the stamp; the row's place,
    // length and a sample of it tell the rest. Only when one of them moved is the row read through.
    const std::uint64_t stamp = M.TextStamp();
    const bool unmoved = M.TokenizerResume().KeptCopy(Line, view, stamp) != nullptr;
    const std::uint64_t hash = unmoved ? copy.RawHash : HashUnits(view.data(), view.size());
    copy.Stamp = stamp;
    copy.Data = view.data();
    copy.Digest = SampleDigest(view.data(), view.size());
    if (copy.Line != Line || copy.RawHash != hash || copy.RowLength != rowLength || copy.Options != options) {
      copy.Plain = std::none_of(view.begin(), view.end(), [](char16_t c) { return c > 0xFF || c == u'\t'; });
      copy.Length = M.FLines->GetVisualBuffer(copy.Text, Line, M.FShowTabs, M.FShowCRLF,
                                              M.FShowSpaces && M.FCtrlColorFollowSyntax, false, true);
      copy.Line = Line;
      copy.RawHash = hash;
      copy.RowLength = rowLength;
      copy.Options = options;
    }
    // The painted text is the store's text converted by the options: their hashes name it.
    FTextKey = hash ^ (static_cast<std::uint64_t>(options) + 1) * 0x9E3779B97F4A7C15ULL;
    text = &copy.Text;
    LineLength = copy.Length;
    markAppended = M.FShowCRLF && LineLength == rowLength + 1;
  } else {
    LineLength = M.FLines->GetVisualBuffer(FS, Line, M.FShowTabs, M.FShowCRLF,
                                            M.FShowSpaces && M.FCtrlColorFollowSyntax, false, true);
    markAppended = M.FShowCRLF && LineLength == rowLength + 1;
  }
  if (M.FST.size() < static_cast<std::size_t>(LineLength) + 100) M.FST.resize(static_cast<std::size_t>(LineLength) + 100);
  if (Style.Properties.InScript() && Style.Properties.ScriptStringId >= 0 && Style.Properties.BracketId < 0) {
    Style.Properties.BracketId = Style.Properties.ScriptStringId;
    Style.Properties.ScriptStringId = -1;
  }
  if (LineLength > M.FMaxLength - 40) M.FMaxLength = SaturatedInt(static_cast<std::int64_t>(LineLength) + 100);

  // 10. Selection in display columns, in document order.
  SelStartX = M.FSelStartX;
  SelEndX = M.FSelEndX;
  SelStartY = M.FSelStartY;
  SelEndY = M.FSelEndY;
  if (M.FColumnMode) {
    SelStartX = M.FromRealCursorPos(SelStartX, SelStartY);
    SelEndX = M.FromRealCursorPos(SelEndX, SelEndY);
  } else {
    SelStartX = M.FromRealCursorPos(SelStartX, Line);
    SelEndX = M.FromRealCursorPos(SelEndX, Line);
  }
  OrderSelectionPoints(SelStartX, SelStartY, SelEndX, SelEndY, M.FColumnMode);
  DrawRect = RowRect;
  OutputPos = 0;

  // 11.
  if (M.FWordWrap || M.FForceWrap) {
    bLineCommentOpen = Style.Properties.InLineComment();
    bLineBlockOpen = Style.Block.IsLine;
    bLineStringOpen = Style.Properties.StringToEol();
  }
  DrawCanvas.Brush().Color = FBkColor;

  // 12. Where the text starts.
  if (bDocumentMap) {
    X = DrawRect.Left;
  } else if (WrapIndent > 0 && static_cast<std::int64_t>(DrawRect.Left) >= static_cast<std::int64_t>(M.FLeftCol) * cellW) {
    const TColor strip = SelStartY < Line && Line <= SelEndY ? M.FSelBkColor : DrawCanvas.Brush().Color;
    FillPixels(0, DrawRect.Top, DrawRect.Left, DrawRect.Bottom, strip);
    DrawRect.Left = SaturatedInt(DrawRect.Left - static_cast<std::int64_t>(M.FLeftCol) * cellW);
    X = DrawRect.Left;
  } else {
    if (WrapIndent > 0) DrawRect.Left -= WrapIndent + 1;
    X = SaturatedInt(static_cast<std::int64_t>(DrawRect.Left) - static_cast<std::int64_t>(M.FLeftCol) * cellW + WrapIndent + 1);
  }
  TabOriginX = X;
  // The text never reaches left of the row (a wrap indent may have moved DrawRect.Left there).
  if (DrawRect.Left < RowRect.Left) DrawRect.Left = RowRect.Left;

  // 13.-14. The text.
  bLineEndSegment = false;
  const TRect beforeText = DrawRect;
  if (enabled && LineLength > 0) {
    QPainter& painter = DrawCanvas.Painter();
    painter.save();
    painter.setClipRect(QRect(RowRect.Left, RowRect.Top, std::max(0, RowRect.Width()), std::max(0, RowRect.Height())),
                        Qt::IntersectClip);
    FPainter = &painter;
    // Map rows draw with the map's metrics; the editor's font is not looked up for them.
    FAscent = bDocumentMap && M.FMapRows != nullptr ? 0 : QFontMetrics(M.FMemoFonts.BufferFont().ToQFont()).ascent();
    TGlyphCache& glyphs = M.GlyphCache();
    if (DrawMode == TDrawMode::dmScreen && !M.OnPaintSegment) glyphs.HoldRuns(&painter);
    try {
      bRunsForRow = true;
      DrawTextRuns(*text, LineLength);
      static_cast<void>(markAppended);
    } catch (...) {
      glyphs.DropRuns();
      glyphs.HoldRuns(nullptr);
      painter.restore();
      FPainter = nullptr;
      throw;
    }
    glyphs.HoldRuns(nullptr);  // draws what it held, inside the row's clip
    painter.restore();
    FPainter = nullptr;
  }

  // 15. Brace overlay without a syntax definition.
  if (Styles == nullptr && !bDocumentMap) bBracesDrawn = M.DrawBraceOverlay(DrawCanvas, Line, beforeText);

  // 16.-17.
  bLineEndSegment = false;
  M.bCtrlCharBackup = false;

  // 18. The state for the next row, from the line-style cache: painting itself stores nothing,
  // so a plain editor keeps no states and the worker's pass finds the rows it has to scan.
  Style = M.LineStyles().StateAfterRow(Line, RowStartState, M.FShowIndentLines);
  if (!bDocumentMap && Line == M.FCurY && Styles != nullptr) KeepCaretRowPoints();

  // 19. Background for what follows the text.
  if (enabled && !bDocumentMap && inSyncEdit) {
    M.DrawSyncWordBoxes(DrawCanvas, Line, RowRect, DrawMode);
    DrawCanvas.Brush().Color = M.FSyncEditBkColor;
  } else if (enabled) {
    DrawCanvas.Brush().Color = FBkColor;
  }
  if (bDiffLine) DrawCanvas.Brush().Color = LineBkColor;

  // 20.-25.
  if (inSyncEdit && Line <= M.FSyncData.yEnd) {
    DrawCanvas.FillRect(DrawRect);
  } else {
    // 21. Selection past the end of a fully selected row.
    if (!M.FColumnMode && Line < lineCount - 1 && SelStartY <= Line && Line < SelEndY && SelStartY != SelEndY) {
      int left = X;
      int right = M.FExtendedSelection ? EditorRect.Right : SaturatedInt(static_cast<std::int64_t>(X) + cellW);
      if (left <= 2) left = M.FMonospacedFont ? 0 : 1;
      left = std::max(left, DrawRect.Left);
      if (right > EditorRect.Left && right > left) {
        FillPixels(left, DrawRect.Top, right, DrawRect.Bottom, M.FSelBkColor);
        DrawRect.Left = right;
      }
    }
    // 22.
    if (!M.FMonospacedFont || (M.FTextDiffMode && bDiffLine)) {
      if (DrawRect.Left < DrawRect.Right) {
        if (DrawCanvas.Brush().Style != platform::qt::TBrushStyle::bsSolid)
          FillPixels(DrawRect.Left, DrawRect.Top, DrawRect.Right, DrawRect.Bottom, FBkColor);
        DrawCanvas.FillRect(DrawRect);
      }
    }
    // 23. Column selection right of the text.
    if (!bDocumentMap && M.FColumnMode && SelEndX > OutputPos && SelStartY <= Line && Line <= SelEndY) {
      const int col = M.FromRealCursorPos(OutputPos, Line);
      if (SelEndX > col && SelStartX != SelEndX) {
        const std::int64_t w = cellW;
        const std::int64_t L = DrawRect.Left;
        std::int64_t from = 0, to = 0;
        if (SelStartX > col && M.FLeftCol > col) {
          from = L + (SelStartX - M.FLeftCol) * w + 1;
          to = L + (SelEndX - M.FLeftCol) * w + 2;
        } else if (SelStartX > col && col > 0) {
          from = L + (SelStartX - col) * w;
          to = L + (SelEndX - col) * w + 1;
        } else if (SelStartX > col) {
          from = L + (SelStartX - col) * w + 1;
          to = L + (SelEndX - col) * w + 2;
        } else {
          from = L;
          to = M.FLeftCol > col ? L + (SelEndX - M.FLeftCol) * w : L + (SelEndX - col) * w;
        }
        FillPixels(SaturatedInt(from), DrawRect.Top, SaturatedInt(to), DrawRect.Bottom, M.FSelBkColor);
      }
    }
    // 24. An empty column selection is a one-pixel line.
    if (!bDocumentMap && M.FColumnMode && SelStartX == SelEndX && SelStartY <= Line && Line <= SelEndY &&
        SelStartY != SelEndY) {
      const int x = SaturatedInt(static_cast<std::int64_t>(EditorRect.Left) +
                                 (static_cast<std::int64_t>(SelStartX) - M.FLeftCol) * cellW);
      FillPixels(x, RowRect.Top, x + 1, RowRect.Bottom, M.FSelBkColor);
    }
    // 25. Dotted frame of the current row.
    if (!bDocumentMap && M.FHighlightLineBorder && Line == M.FCurY && !M.FSyncEdit && !M.CanCopy()) {
      const TColor color = M.FLineHighlightBorderColor == colors::clNone ? colors::RGB(128, 128, 128)
                                                                          : M.FLineHighlightBorderColor;
      int x0 = EditorRect.Left;
      if (WrapIndent > 0 && static_cast<std::int64_t>(EditorRect.Left) >= static_cast<std::int64_t>(M.FLeftCol) * cellW)
        x0 = SaturatedInt(EditorRect.Left - static_cast<std::int64_t>(M.FLeftCol) * cellW);
      else if (WrapIndent > 0)
        x0 = EditorRect.Left - WrapIndent;
      if (x0 < EditorRect.Right) {
        // Every other pixel from x0 on, blended from one strip with see-through gaps: a pattern
        // brush two pixels wide is blended two pixels at a time, a fifth of a typed row's paint.
        const int width = EditorRect.Right - x0;
        const QImage& dots = DottedStrip(platform::qt::toQColor(platform::qt::colorToRGB(color)).rgba(), width);
        QPainter& painter = DrawCanvas.Painter();
        const QPainter::CompositionMode mode = painter.compositionMode();
        if (mode != QPainter::CompositionMode_SourceOver) painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPoint(x0, RowRect.Top), dots, QRect(0, 0, width, 1));
        painter.drawImage(QPoint(x0, RowRect.Bottom - 1), dots, QRect(0, 0, width, 1));
        if (mode != QPainter::CompositionMode_SourceOver) painter.setCompositionMode(mode);
      }
    }
  }

  // 26. The right margin, written pixel by pixel into the back buffer (only when this row is
  // being drawn into it: the map and other canvases have no margin).
  if (!bDocumentMap && M.FRightMargin > 0 && M.FRightMarginLine != TMarginLineType::mNone && M.FBmpOut &&
      &DrawCanvas == &M.FBmpOut->Canvas()) {
    const TRect r = M.EditorRect(false, -1);
    const std::int64_t x = r.Left + (static_cast<std::int64_t>(M.FRightMargin) - M.FLeftCol) * cellW - 1;
    const int w = std::max(1, static_cast<int>(platform::RoundRatioHalfEven(M.FCurrentDPI > 0 ? M.FCurrentDPI : 96, 96)));
    if (x >= 0 && x < M.FBmpOut->Width()) {
      DrawCanvas.EndPaint();
      M.DrawRightMarginLine(*M.FBmpOut, static_cast<int>(x), RowRect.Top, static_cast<int>(x) + w - 1, RowRect.Bottom);
    }
  }

  // 27.-32. Overlays of other features, in this order.
  const TRect band{EditorRect.Left, RowRect.Top, EditorRect.Right, RowRect.Bottom};
  if (!bDocumentMap && (M.IsClosedRegion(Line) || M.IsClosedNode(Line))) M.DrawCollapsedMark(DrawCanvas, Line, RowRect);
  if (!bDocumentMap) {
    M.DrawIndentGuides(DrawCanvas, Line, RowRect);
    M.DrawSpellErrors(DrawCanvas, Line, band);
    M.DrawDiagnosticErrors(DrawCanvas, Line, band);
  }
  M.DrawHighlights(DrawCanvas, Line, band, bDocumentMap);
  M.DrawColorValues(DrawCanvas, Line, band, bDocumentMap);
  M.DrawClipLineMarks(DrawCanvas, Line, band);
  if (M.FBorderStyle != TBorderStyle::bsNone && !bDocumentMap)
    FillPixels(EditorRect.Right, RowRect.Top, EditorRect.Right + 1, RowRect.Bottom,
               platform::qt::colorToRGB(platform::qt::clBtnShadow));
  if (M.FMultiEditMode) M.DrawMultiCursorSelections(DrawCanvas, Line, band, bDocumentMap);

  // 33.
  FBkColor = savedBkColor;
}

bool TLinePainter::PositionSelected(int P) const {
  int sx = M.FSelStartX, sy = M.FSelStartY, ex = M.FSelEndX, ey = M.FSelEndY;
  if (ey < sy || (sy == ey && ex < sx)) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  if (sy == ey && sx == ex) return false;
  const int index = P - 1;  // 0-based character index against 0-based selection columns
  if (Line > sy && Line < ey) return true;
  if (sy == ey) return Line == sy && index >= sx && index < ex;
  if (Line == sy) return index >= sx;
  if (Line == ey) return index < ex;
  return false;
}

void TLinePainter::DrawTextRuns(const std::u16string& Text, int Len) {
  if (M.Closing()) return;
  int Pos = 1;
  const TAttribute& attributes = M.GetLineAttributes(Line);
  bool RowUrl = bRunsForRow && attributes.URL();
  const int lineCount = M.FLines->Count();
  int Last = Len;
  if (bRunsForRow && M.FShowCRLF && Line < lineCount - 1 && !bRowClipped &&
      Len == M.FLines->GetLineLength(Line) + 1)
    Last = Len - 1;
  StartNearWindow(Text, Last, Pos, RowUrl);
  TTokenizerResume::TRow* points = FPoints;
  const int tokenEnd = FCatchUpEnd > 0 ? FCatchUpEnd : Last;
  while (Pos <= tokenEnd && !RowFull()) {
    FTabRunStart = Pos;
    const bool showTabs = (PositionSelected(Pos) && M.FShowControlCharactersInSelection) || M.FShowTabs;
    int runEnd = tokenEnd;
    int tab = 0;
    if (showTabs) {
      const auto found = std::u16string_view(Text.data(), static_cast<std::size_t>(tokenEnd))
                             .find(u'\t', static_cast<std::size_t>(Pos - 1));
      if (found != std::u16string_view::npos) {
        tab = static_cast<int>(found) + 1;
        runEnd = tab - 1;
      }
    }
    if (runEnd >= Pos) DrawRunUrls(Text, Pos, runEnd, RowUrl);
    Pos = runEnd + 1;
    if (tab > 0 && !RowFull()) {
      CharPos = Pos;
      EmitSegment(Text, Pos, 1, Style);
      Pos += 1;
    }
  }
  if (FCatchUpEnd > 0 && points != nullptr) Pos = DrawWindowPlain(Text, Last, *points);
  if (!bRunsForRow) return;

  // 3. The line-end mark.
  const bool selectionEmpty = M.FSelStartY == M.FSelEndY && M.FSelStartX == M.FSelEndX;
  const int sy = std::min(M.FSelStartY, M.FSelEndY), ey = std::max(M.FSelStartY, M.FSelEndY);
  const bool lineEndSelected = !selectionEmpty && Line >= sy && Line < ey;
  const bool markShows = M.FShowCRLF || (M.FShowControlCharactersInSelection && lineEndSelected);
  if (RowFull()) {
  } else if (markShows && Last < Len && Pos == Len) {
    bLineEndSegment = true;
    CharPos = Len;
    EmitSegment(Text, Len, 1, Style);
    bLineEndSegment = false;
  } else if (lineEndSelected && M.FShowControlCharactersInSelection && !M.FColumnMode && M.FExtendedSelection &&
             Pos > Last && Line < lineCount - 1) {
    const bool cr = M.FLines->GetLinefeedCR(Line + 1);
    const bool lf = M.FLines->GetLinefeedLF(Line + 1);
    const char16_t mark = cr && lf ? u'\u00B6' : (cr ? u'\u00A4' : (lf ? u'\u00AC' : u'\0'));
    if (mark != u'\0') {
      const std::u16string markText(1, mark);
      bLineEndSegment = true;
      bLineBreakMarkSegment = true;
      CharPos = 1;
      EmitSegment(markText, 1, 1, Style);
      bLineEndSegment = false;
      bLineBreakMarkSegment = false;
    }
  }

  // 4. Widest text.
  const std::int64_t widest = static_cast<std::int64_t>(M.FLeftCol) * std::max(1, M.FCellSize.W) + DrawRect.Left;
  if (widest > M.FMaxTextWidth && !bDocumentMap) {
    M.FMaxTextWidth = SaturatedInt(widest);
    M.FMaxLength = M.FMaxTextWidth;
  }
}

void TLinePainter::StartNearWindow(const std::u16string& Text, int Len, int& Pos, bool& RowUrl) {
  FPoints = nullptr;
  FResume = nullptr;
  FResumeAt = nullptr;
  FReach = 0;
  FCatchUpEnd = 0;
  if (!bRunsForRow || DrawMode != TDrawMode::dmScreen || bDocumentMap || Styles == nullptr ||
      !M.FMonospacedFont || M.BinaryMode() || M.OnPaintSegment || M.FColumnMode || Len < TTokenizerResume::kMinRowLength)
    return;
  // Embedded languages switch the editor's definitions as they go: such rows start at their start.
  if ((M.IsHtml() && M.FHtmlMultiSyntax) || !M.TokenizerResume().Enabled()) return;
  // Where shown control characters follow the selection, the runs depend on it.
  if (M.FShowControlCharactersInSelection && std::min(M.FSelStartY, M.FSelEndY) <= Line &&
      Line <= std::max(M.FSelStartY, M.FSelEndY))
    return;
  const int cellW = std::max(1, M.FCellSize.W);
  TTokenizerSetting setting;
  setting.Main = M.Syntax().Main();
  setting.CellWidth = cellW;
  setting.ShowTabs = M.FShowTabs;
  setting.ShowSpaces = M.FShowSpaces && M.FCtrlColorFollowSyntax;
  setting.AllowUrlClick = M.FAllowURLClick;
  setting.CaseSensitive = M.FCaseSensitive;
  setting.AllowSyntaxInStrings = M.FAllowSyntaxInStrings;
  setting.IsHtml = M.IsHtml();
  setting.Xml = M.XML();
  setting.IsDefault = M.FisDefault;
  const std::u16string_view painted(Text.data(), static_cast<std::size_t>(Len));
  const std::uint64_t key = FTextKey != 0 ? FTextKey : HashUnits(painted.data(), painted.size());
  FPoints = &M.TokenizerResume().Row(Line, painted, Style, setting, key);
  // A point counts when every segment before it would be passed unseen: it ends a cell left of
  // the window at least.
  const std::int64_t limit = (static_cast<std::int64_t>(RowRect.Left) - TabOriginX) / cellW - 1;
  if (limit <= 1) return;
  const int window = static_cast<int>(std::min<std::int64_t>(limit, Len));
  FResume = FPoints->Before(window);
  if (FResume != nullptr && FResume->Pos <= 1) FResume = nullptr;
  // A window far right of the last point: this paint carries the points kCatchUp characters on
  // and shows the window's text plain, the next paints carry them on until they reach it. Only
  // where points can be taken all the way (every character before the window one cell wide).
  const int from = FResume != nullptr ? FResume->Pos : 1;
  if (window - from > TTokenizerResume::kCatchUp && FPoints->CatchesUp() && FPoints->Allows(window + 2)) {
    FCatchUpFrom = from;
    FCatchUpEnd = from + TTokenizerResume::kCatchUp;
  }
  if (FResume == nullptr) return;
  Pos = FResume->TabRunStart;
  if (Pos > 1) RowUrl = false;
}

int TLinePainter::DrawWindowPlain(const std::u16string& Text, int Last, TTokenizerResume::TRow& Row) {
  // What the cut text may have misled goes; the next paint goes on from the last point left.
  Row.DropReaching(FCatchUpEnd);
  const TTokenizerPoint* reached = Row.Before(FCatchUpEnd);
  // A paint that got no further leaves the row to be tokenized from its start.
  if (reached == nullptr || reached->Pos <= FCatchUpFrom) Row.StopCatchingUp();
  M.TokenizerResume().CountCatchUpPaint();
  QTimer::singleShot(0, &M, [memo = &M] { memo->Invalidate(); });
  FCatchUpEnd = 0;
  const int cellW = std::max(1, M.FCellSize.W);
  const std::int64_t first = std::max<std::int64_t>(1, (static_cast<std::int64_t>(RowRect.Left) - TabOriginX) / cellW + 1);
  if (first > Last) return Last + 1;
  const int last = static_cast<int>(std::min<std::int64_t>(Last, first + RowRect.Width() / cellW + 1));
  FPoints = nullptr;
  FResume = nullptr;
  FResumeAt = nullptr;
  const TQXCustomMemoStyles* styles = Styles;
  Styles = nullptr;
  X = SaturatedInt(static_cast<std::int64_t>(TabOriginX) + (first - 1) * cellW);
  OutputPos = static_cast<int>(first - 1);
  FTabRunStart = static_cast<int>(first);
  DrawRun(Text, static_cast<int>(first), last);
  Styles = styles;
  return last + 1;
}

void TLinePainter::KeepCaretRowPoints() {
  // The first key into a long row rescans it to learn what it hands on: with the scanner's
  // points taken now, that rescan starts inside the row instead of at its first character.
  if (M.FLines == nullptr || Line >= M.FLines->Count()) return;
  const std::u16string_view text = M.FLines->GetLineView(Line);
  if (text.size() < static_cast<std::size_t>(lexer_detail::TScanResume::kMinRowLength) ||
      text.size() > static_cast<std::size_t>(lexer_detail::TScanResume::kMaxRowLength) ||
      M.Syntax().Scanner(TSyntaxSide::Main).KeepsPointsFor(Line, text))
    return;
  TStyle state = RowStartState;
  static_cast<void>(M.GetUpLineStyle(Line, 0, -1, state, false));
}

void TLinePainter::RestorePoint(const TTokenizerPoint& Point) {
  Style = Point.State;
  X = SaturatedInt(static_cast<std::int64_t>(TabOriginX) + static_cast<std::int64_t>(Point.Pos - 1) * std::max(1, M.FCellSize.W));
  OutputPos = Point.Pos - 1;
  bLineCommentOpen = Point.LineCommentOpen;
  bLineBlockOpen = Point.LineBlockOpen;
  bLineStringOpen = Point.LineStringOpen;
  bInCssValue = Point.InCssValue;
  FontWeight = Point.FontWeight;
  FReach = std::max(FReach, Point.Reach);
}

void TLinePainter::DrawRun(const std::u16string& Text, int a, int b) {
  if (b < a || RowFull()) return;
  if (FResume != nullptr) {
    // Runs left of the point were tokenized when it was taken: they only pass unseen.
    if (b < FResume->RunStart) return;
    if (a == FResume->RunStart) {
      RestorePoint(*FResume);
      FResumeAt = FResume;
    } else {
      // The runs fell otherwise than when the point was taken; it is not used again.
      FPoints = nullptr;
    }
    FResume = nullptr;
  }
  FRunStart = a;
  int endPos = 0;
  CharPos = a;
  // The run is handed over in place: positions stay those of the row.
  DrawSegments(Text, b - a + 1, Style, endPos);
}

void TLinePainter::DrawSegments(const std::u16string& Text, int Count, TStyle& State, int& EndPos) {
  TLineTokenizer tokenizer(*this, Text, Count, State);
  tokenizer.Run(EndPos);
}

void TLinePainter::DrawRunUrls(const std::u16string& Text, int Pos, int E, bool& RowUrl) {
  bLineEndSegment = false;
  if (!M.FAllowURLClick) {
    DrawRun(Text, Pos, E);
    return;
  }
  const std::u16string_view text(Text.data(), static_cast<std::size_t>(E));
  auto findTerminator = [&](int from) -> int {
    for (int i = from; i <= E; ++i)
      if (kScreenUrlTerminators.find(text[static_cast<std::size_t>(i - 1)]) != std::u16string_view::npos) return i;
    return 0;
  };
  if (RowUrl) {
    Style.Properties.SetUrl(true);
    const int T = findTerminator(Pos);
    if (T > Pos) {
      DrawRun(Text, Pos, T - 1);
      Pos = T;
    } else if (T == 0) {
      DrawRun(Text, Pos, E);
      Pos = E + 1;
    }
    Style.Properties.SetUrl(false);
    RowUrl = false;
    DrawRun(Text, Pos, E);
    return;
  }
  while (Pos <= E && !RowFull()) {
    const std::size_t found = FindUrlStart(text.substr(static_cast<std::size_t>(Pos - 1)));
    if (found == std::u16string_view::npos) break;
    const int U = Pos + static_cast<int>(found);
    if (U > Pos) {
      DrawRun(Text, Pos, U - 1);
      Pos = U;
    }
    Style.Properties.SetUrl(true);
    const int T = findTerminator(Pos);
    if (T == 0) break;
    DrawRun(Text, Pos, T - 1);
    Pos = T;
    Style.Properties.SetUrl(false);
    if (T >= E) break;
  }
  if (Pos <= E) DrawRun(Text, Pos, E);
  Style.Properties.SetUrl(false);
}

// ---- Printer and exports -------------------------------------------------------------------

void TLinePainter::DrawUrlSplit(std::u16string& text, std::u16string_view terminators) {
  if (!M.FAllowURLClick) {
    Style.Properties.SetUrl(false);
    return;
  }
  for (;;) {
    const std::size_t p = FindUrlStart(text);
    if (p == std::u16string_view::npos) return;
    if (p > 0) {
      const std::u16string head = text.substr(0, p);
      int endPos = 0;
      CharPos = 1;
      DrawSegments(head, static_cast<int>(head.size()), Style, endPos);
      text.erase(0, p);
    }
    Style.Properties.SetUrl(true);
    std::size_t i = 1;
    const std::size_t n = text.size();
    while (i < n && terminators.find(text[i]) == std::u16string_view::npos) ++i;
    if (i >= n) return;  // the rest of the line is the URL
    const std::u16string url = text.substr(0, i);
    int endPos = 0;
    CharPos = 1;
    DrawSegments(url, static_cast<int>(url.size()), Style, endPos);
    text.erase(0, i);
  }
}

void TLinePainter::DrawPrinterLine() {
  bInCssValue = false;
  EditorRect = M.EditorRect(false, -1);
  DrawRect = Rect;
  RowRect = Rect;
  ChooseSyntaxDefinition();
  const TColor savedBkColor = FBkColor;
  LineBkColor = colors::clWhite;
  const int lineCount = M.FLines ? M.FLines->Count() : 0;
  const bool inStore = Line >= 0 && Line < lineCount;
  if (M.FTextDiffMode && inStore && M.GetLineAttributes(Line).TextDiffKind > 0 &&
      M.GetLineAttributes(Line).TextDiffKind <= 3) {
    const int kind = M.GetLineAttributes(Line).TextDiffKind;
    bDiffLine = true;
    LineBkColor = kind == 1 ? colors::RGB(177, 177, 255) : (kind == 2 ? colors::RGB(255, 177, 177) : colors::RGB(177, 255, 177));
    if (M.GetLineAttributes(Line).Enabled) LineBkColor = BlendColorsByPercent(LineBkColor, colors::clWhite, 30);
    FBkColor = LineBkColor;
    if (!bCalculate) FillPixels(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, LineBkColor);
  } else {
    FBkColor = Styles != nullptr ? Styles->BkColor : colors::clWhite;
  }
  LineLength = 0;
  if (!inStore) {
    if (!bCalculate) FillPixels(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, FBkColor);
    FBkColor = savedBkColor;
    return;
  }
  // Only a row's worth of the line is read and measured, so that a very long line costs what
  // its printed rows hold, row by row.
  const int old = std::max(0, FOffset);
  std::u16string& text = M.FSD;
  const int lineLength = FExport.PrintLineWindow(Line, old, 0, text);
  LineLength = lineLength;
  if (old >= lineLength) {
    FOffset = 0;
    FBkColor = savedBkColor;
    return;
  }
  const QFontMetrics metrics(DrawCanvas.CurrentQFont(), DrawCanvas.Device());
  const int tabInt = M.FTabInt > 0 ? M.FTabInt : std::max(1, metrics.horizontalAdvance(QChar(u'h'))) * std::max(1, M.FTabSize);
  const int width = std::max(1, Rect.Width());
  int fit = 0;
  int x = 0;
  bool full = false;
  for (int wanted = 256;; wanted *= 2) {
    const int read = FExport.PrintLineWindow(Line, old, wanted, text);
    static_cast<void>(read);
    const int available = static_cast<int>(text.size());
    while (fit < available) {
      const char16_t c = text[static_cast<std::size_t>(fit)];
      int w = 0;
      if (c == u'\t') {
        w = tabInt - x % tabInt;
      } else if (QChar::isHighSurrogate(c) && fit + 1 < available) {
        w = metrics.horizontalAdvance(QString(reinterpret_cast<const QChar*>(text.data() + fit), 2));
      } else {
        w = metrics.horizontalAdvance(QChar(c));
      }
      if (x + w > width && fit > 0) {
        full = true;
        break;
      }
      x += w;
      fit += QChar::isHighSurrogate(c) && fit + 1 < available ? 2 : 1;
    }
    if (full || old + available >= lineLength) break;
  }
  const int rest = lineLength - old;
  if (fit >= rest) {
    fit = rest;
  } else if (M.FPrintWrap && fit > 0) {
    const std::u16string_view head(text.data(), static_cast<std::size_t>(std::min<int>(fit + 1, static_cast<int>(text.size()))));
    const int cut = FindLineBreak(head, fit + 1, 20, {});
    if (cut >= 1 && cut <= fit) fit = cut;
  }
  text.resize(static_cast<std::size_t>(fit));
  X = DrawRect.Left;
  OutputPos = 0;
  FOffset = fit >= rest ? 0 : fit + old;
  if (bCalculate) {
    FBkColor = savedBkColor;
    return;
  }
  if (M.FPrintWrap) {
    bLineCommentOpen = Style.Properties.InLineComment();
    bLineBlockOpen = Style.Block.IsLine;
    bLineStringOpen = Style.Properties.StringToEol();
  } else {
    bLineCommentOpen = bLineBlockOpen = bLineStringOpen = false;
  }
  if (!text.empty()) {
    if (!M.FPrintSyntax) {
      Style.Properties.SetInComment(false);
      Style.Properties.SetInLineComment(false);
      Style.Properties.SetNumber(false);
      Style.Properties.SetKeyword(false);
      Style.Properties.SetTagName(false);
      Style.Properties.SetSymbol(false);
      Style.Properties.SetUrl(false);
      Style.Properties.SetInTag(false);
      Style.Properties.SetInScript(false);
      Style.Properties.BracketId = -1;
      Style.Properties.Index = 0;
      Style.Block.Id = -1;
      Style.Block.Force = false;
      Style.Properties.CommentStyle = -1;
    }
    std::u16string run = text;
    if (M.FPrintSyntax) DrawUrlSplit(run, kPrinterUrlTerminators);
    else Style.Properties.SetUrl(false);
    if (!run.empty()) {
      int endPos = 0;
      CharPos = 1;
      DrawSegments(run, static_cast<int>(run.size()), Style, endPos);
    }
  }
  if (!(M.FPrintWrap && FOffset > 0)) EndLineScopedStates();
  if (M.FSyncEdit && M.FSyncData.yStart <= Line && Line <= M.FSyncData.yEnd)
    M.DrawSyncWordBoxes(DrawCanvas, Line, RowRect, DrawMode);
  FBkColor = savedBkColor;
}

void TLinePainter::EndLineScopedStates() {
  if (bLineCommentOpen) {
    Style.Properties.SetInComment(false);
    Style.Properties.SetInLineComment(false);
  }
  if (bLineBlockOpen) {
    Style.Block.IsLine = false;
    Style.Block.Id = -1;
  }
  if (bLineStringOpen) {
    Style.Properties.SetStringToEol(false);
    Style.Properties.BracketId = -1;
  }
}

void TLinePainter::DrawExportLine() {
  bInCssValue = false;
  FOffset = 0;
  LineLength = 0;
  ChooseSyntaxDefinition();
  FBkColor = Styles != nullptr ? Styles->BkColor : M.FBackgroundColor;
  LineBkColor = FBkColor;
  bDiffLine = false;
  const int lineCount = M.FLines ? M.FLines->Count() : 0;
  if (Line < 0 || Line >= lineCount) return;
  bool diffEnabled = false;
  const int diffKind = !M.FTextDiffMode ? 0
                       : FScratch != nullptr && FScratch->DiffKind
                           ? FScratch->DiffKind(Line, diffEnabled)
                           : (diffEnabled = M.GetLineAttributes(Line).Enabled, M.GetLineAttributes(Line).TextDiffKind);
  if (diffKind > 0 && diffKind <= 3) {
    const int kind = diffKind;
    bDiffLine = true;
    LineBkColor = kind == 1 ? colors::RGB(177, 177, 255) : (kind == 2 ? colors::RGB(255, 177, 177) : colors::RGB(177, 255, 177));
    if (diffEnabled) LineBkColor = BlendColorsByPercent(LineBkColor, FBkColor, 30);
    FBkColor = LineBkColor;
  }
  int nLines = 1;
  std::u16string text = FScratch != nullptr ? M.FLines->GetUnwrappedLineFromThread(Line, nLines)
                                            : M.FLines->GetUnwrappedLine(Line, nLines);
  nLines = std::max(1, nLines);
  // Tabs become the spaces they stand for; the selection's columns are counted in them.
  const int tabSize = std::max(1, M.FTabSize);
  const auto displayColumn = [&](int index) {
    int col = 0;
    const int n = std::min<int>(index, static_cast<int>(text.size()));
    for (int i = 0; i < n; ++i) col += text[static_cast<std::size_t>(i)] == u'\t' ? tabSize - col % tabSize : 1;
    return col + std::max(0, index - n);
  };
  int cutFrom = 0, cutTo = -1;
  if (FExport.CutsToSelection()) {
    const auto& cut = FExport.CutRange();
    int sx = cut[0], sy = cut[1], ex = cut[2], ey = cut[3];
    // Columns of a row as indexes of its whole line.
    const auto lineIndex = [&](int row, int x) {
      int index = x;
      for (int r = Line; r < row && r < Line + nLines; ++r)
        index += FScratch != nullptr ? M.FLines->GetLineLengthFromThread(r) : M.FLines->GetLineLength(r);
      return index;
    };
    if (M.FColumnMode) {
      // The export found the selection's columns before it began.
      cutFrom = FExport.CutColumns()[0];
      cutTo = FExport.CutColumns()[1];
    } else {
      OrderSelectionPoints(sx, sy, ex, ey, false);
      const bool first = sy >= Line && sy < Line + nLines;
      const bool last = ey >= Line && ey < Line + nLines;
      if (first) cutFrom = displayColumn(lineIndex(sy, sx));
      if (last) cutTo = displayColumn(lineIndex(ey, ex));
    }
  }
  bool changed = false;
  if (text.find(u'\t') != std::u16string::npos) text = ExpandTabs(text, tabSize, changed);
  if (cutTo >= 0) text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(cutTo, 0))));
  if (cutFrom > 0) text.erase(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(cutFrom)));
  LineLength = static_cast<int>(text.size());
  OutputPos = 0;
  bLineCommentOpen = bLineBlockOpen = bLineStringOpen = false;
  if (!text.empty()) {
    if (M.FAllowURLClick) DrawUrlSplit(text, kExportUrlTerminators);
    else Style.Properties.SetUrl(false);
    if (!text.empty()) {
      int endPos = 0;
      CharPos = 1;
      DrawSegments(text, static_cast<int>(text.size()), Style, endPos);
    }
    ++LineLength;
  }
  // The state for the next line, as the scanner leaves the line's last row (Line is in the
  // store: one row at least).
  const auto afterRow = [&](int r, const TStyle& start) {
    return FScratch != nullptr && FScratch->StateAfterRow ? FScratch->StateAfterRow(r, start)
                                                          : M.LineStyles().StateAfterRow(r, start, M.FShowIndentLines);
  };
  TStyle state = afterRow(Line, RowStartState);
  for (int r = Line + 1; r < Line + nLines && r < lineCount; ++r) state = afterRow(r, state);
  Style = std::move(state);
  EndLineScopedStates();
}

}  // namespace wexo
