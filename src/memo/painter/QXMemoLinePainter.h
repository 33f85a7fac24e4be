/** @file QXMemoLinePainter.h
 *  The state of one DrawTextLine call and the routines that share it: the draw modes (screen,
 *  printer, exports), the run splitter (tabs, URLs, line ends), segment emission with the colour
 *  choice, and glyph output (cells for monospaced Latin text, shaped layouts otherwise). */
#pragma once

#include <QFont>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "memo/control/QXMemoTypes.h"
#include "memo/painter/QXMemoPainterScratch.h"
#include "memo/painter/QXMemoTokenizerResume.h"
#include "platform/Geometry.h"
#include "platform/qt/Canvas.h"
#include "text/linestore/QXLexerState.h"

class QPainter;

namespace wexo {

class TQXCustomMemo;
class TQXCustomMemoStyles;
class TQXMemoExport;
struct TAttribute;

/** The colour selected text is drawn in. A transparent selection keeps the text's own colour,
 *  unless that colour would all but vanish on the selection's background (dark text on a dark
 *  selection): then the selection's text colour, or black or white when that one vanishes too. */
[[nodiscard]] TColor SelectedTextColor(TColor text, bool transparent, TColor selectionText, TColor selectionBackground);

/** One segment as the screen output drew it: what the paint trace records. */
struct TPaintSegment {
  int Line = 0;
  std::u16string Text;
  /** Characters of the row output before the segment. */
  int OutputPos = 0;
  int X = 0;
  int Width = 0;
  TColor TextColor = 0;
  TColor BkColor = 0;
  platform::qt::TFontStyles FontStyle = 0;
  int PreSelLength = 0, SelLength = 0, PostSelLength = 0;
  bool Url = false;
  bool LineEnd = false;
  bool LineBreakMark = false;
  /** Drawn as shaped text rather than on the character grid. */
  bool Shaped = false;
};

class TLinePainter {
  friend class TLineTokenizer;

public:
  TLinePainter(TQXCustomMemo& Memo, platform::qt::TCanvas& Canvas, int Line, TStyle& Style, TDrawMode DrawMode,
               const platform::TRect& Rect, bool bCalculate, bool bDocumentMap, TPainterScratch* Scratch = nullptr);
  TLinePainter(const TLinePainter&) = delete;
  TLinePainter& operator=(const TLinePainter&) = delete;

  void DrawTextLine();

  /** URL starts, looked for case-insensitively, and the terminators of the screen, the printer
   *  and the exports. */
  static constexpr std::u16string_view kUrlStarts[5] = {u"http://", u"mailto:", u"ftp://", u"https://", u"file://"};
  static constexpr std::u16string_view kScreenUrlTerminators = u"\u00B7'\t\" <>(){}[]";
  static constexpr std::u16string_view kPrinterUrlTerminators = u"'\" ,<>(){}[]";
  static constexpr std::u16string_view kExportUrlTerminators = u"'\" ,<>(){}[]\u00A0";
  /** Position of the first URL start in text (0-based), npos when none. */
  [[nodiscard]] static std::size_t FindUrlStart(std::u16string_view text) noexcept;

private:
  // Draw modes.
  void DrawScreenLine();
  void DrawPrinterLine();
  void DrawExportLine();
  /** The line-scoped states (line comment, line block, string to the end of the line) end. */
  void EndLineScopedStates();
  void ChooseSyntaxDefinition();
  void DrawUrlSplit(std::u16string& text, std::u16string_view terminators);

  // Runs.
  void DrawTextRuns(const std::u16string& Text, int Len);
  void DrawRunUrls(const std::u16string& Text, int Pos, int E, bool& RowUrl);
  void DrawRun(const std::u16string& Text, int a, int b);
  /** A long row on the screen: takes the row's tokenizer points and, when one lies left of the
   *  window, moves Pos to the run it lies in, so that the runs before are passed untokenized. */
  void StartNearWindow(const std::u16string& Text, int Len, int& Pos, bool& RowUrl);
  /** Takes the window scanner's points of the caret's row when it is long and has none. */
  void KeepCaretRowPoints();
  /** The pen, the output count and the painter's flags as they stood at the point. */
  void RestorePoint(const TTokenizerPoint& Point);
  /** After a paint that only carried the points on: the window's text plain; returns the
   *  position after it. */
  int DrawWindowPlain(const std::u16string& Text, int Last, TTokenizerResume::TRow& Row);
  [[nodiscard]] bool PositionSelected(int P) const;
  /** The tokenizer's entry; without a syntax definition every run is one plain segment. */
  void DrawSegments(const std::u16string& Text, int Count, TStyle& State, int& EndPos);

  // Segments.
  void EmitSegment(const std::u16string& Text, int Start, int Count, TStyle& State);
  void FillSegmentBuffer(std::u16string_view Source, int SourceLength, int Start, int Count);
  /** One piece of a segment output: the exports take it from Source, the others from the buffer. */
  void OutputPiece(std::u16string_view Source, int SourceLength, int Start, int Count, TStyle& State);
  void OutputExportSegment(std::u16string_view Segment, TStyle& State);
  void ClearSegmentFlags(TStyle& State);
  void OutputSegment(TStyle& State);
  /** A screen segment wholly left of the window: moves the pen past it; false when it may show
   *  or its width needs measuring. */
  bool PassUnseenSegment(TStyle& State);
  /** The same for `Length` characters read where they stand (no copy into the buffer). */
  bool PassUnseenText(const char16_t* Text, int Length, TStyle& State);
  void ChooseScreenColors(TStyle& State);
  // The token colours of a segment with a syntax definition (QXMemoLinePainterColors.cpp).
  void ChooseSyntaxColors(TStyle& State, bool& bTagHighlighted);
  void SetSymbolColors(TStyle& State, bool& bTagHighlighted, bool UseTokenColors, TColor RegionColor);
  [[nodiscard]] TColor BraceTextColor(int Kind, int Level, platform::qt::TFontStyles& Style);
  [[nodiscard]] TColor BraceBkColor();
  [[nodiscard]] bool AtHighlightedBrace() const noexcept;
  [[nodiscard]] bool PlainDefinitionColors() const noexcept;
  [[nodiscard]] bool TagHighlightColor(TColor& Color) const;
  [[nodiscard]] bool RowFull() const noexcept;

  // Glyph output.
  void ScreenOutput(TStyle& State);
  void SplitSelection();
  void SplitColumnSelection();
  int CellPath();
  int ComplexPath();
  /** A segment of a document-map or preview row in the map's metrics: words as bars in a tiny
   *  font, else glyphs one map cell apart (memo/docmap/QXDocumentMapRows.cpp). */
  int MapSegmentOutput();
  int DrawCharRun(int Start, int Count, int ClipLeft, int X, bool bOpaque, bool bSelected, bool bBraceRect);
  int DrawCells(int x, std::u16string_view text);
  int CellsWidth(std::u16string_view text, int x) const;
  void DrawTabMark(int x);
  void FillPixels(int left, int top, int right, int bottom, TColor color);
  void PrintSegment(TStyle& State);
  /** The print colour of a segment (and its italic or underline). */
  [[nodiscard]] TColor PrintColor(const TStyle& State, platform::qt::TFontStyles& Style) const;
  [[nodiscard]] QPainter& Painter();
  [[nodiscard]] const QFont& SegmentFont();

  TQXCustomMemo& M;
  // What the painter writes beside its own state: the editor's, or an export's own scratch.
  TPainterScratch* FScratch;
  std::u16string& FBuffer;
  int& FBufferLength;
  std::u16string& FSymbolBuffer;
  int& FOffset;
  TColor& FBkColor;
  TQXMemoExport& FExport;

public:
  // ---- The painter state (every routine of the painter reads and writes it) ----
  platform::qt::TCanvas& Canvas;
  int Line;
  TStyle& Style;
  TDrawMode DrawMode;
  platform::TRect Rect;
  bool bCalculate;
  bool bDocumentMap;
  platform::qt::TCanvas& DrawCanvas;
  /** The syntax definition in force (null when the editor is plain). */
  const TQXCustomMemoStyles* Styles = nullptr;
  std::u16string Escape;
  /** The state the row was handed, before drawing changes it: the next row's state is scanned
   *  from it when the row stores no valid one. */
  const TStyle RowStartState;
  int LineLength = 0;
  int CharPos = 1;
  int OutputPos = 0;
  int X = 0;
  platform::TRect DrawRect;
  platform::TRect RowRect;
  platform::TRect EditorRect;
  platform::TRect LineRectParam;
  int SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;
  int Brace1Level = 0, Brace2Level = 0, Brace3Level = 0;
  bool bLineCommentOpen = false, bLineBlockOpen = false, bLineStringOpen = false;
  bool bInCssValue = false;
  bool bCurrentLine = false;
  bool bSyncEditLine = false;
  bool bBracesDrawn = false;
  bool bDiffLine = false;
  TColor LineBkColor = 0;
  int FontWeight = 0;
  bool bLineEndSegment = false, bLineBreakMarkSegment = false;

  // The canvas state of the segment being output.
  TColor TextColor = 0;
  TColor BkColor = 0;
  platform::qt::TFontStyles FontStyle = 0;

  // Selection split of the segment being output.
  int SelPartStart = 0, SelPartEnd = 0, PreSelLength = 0, SelLength = 0, PostSelLength = 0;

private:
  int WrapIndent = 0;
  /** x of the row's first column: the origin of its tab stops. */
  int TabOriginX = 0;
  /** The row text was cut to what the view can show (a very long row). */
  bool bRowClipped = false;
  bool bRunsForRow = true;
  /** The tokenizer points of the row (a long row on the screen), nullptr when it keeps none. */
  TTokenizerResume::TRow* FPoints = nullptr;
  /** The point this paint starts the tokenizer at, until its run comes; then handed to the
   *  tokenizer through FResumeAt. */
  const TTokenizerPoint* FResume = nullptr;
  const TTokenizerPoint* FResumeAt = nullptr;
  /** The farthest row position the tokenizer's searches read in this paint. */
  int FReach = 0;
  /** Where this paint stops tokenizing to carry the points on towards a window too far right of
   *  them (0: it tokenizes up to the window), and the point it started from. */
  int FCatchUpEnd = 0;
  int FCatchUpFrom = 0;
  /** A hash naming the row's painted text when the row's copy already gave one (0: none yet). */
  std::uint64_t FTextKey = 0;
  int FTabRunStart = 1;  // the run between shown tabs being drawn
  int FRunStart = 1;     // the run the tokenizer was handed
  QPainter* FPainter = nullptr;
  int FAscent = 0;
  bool FSegmentShaped = false;
  /** The editor's plain font, taken when a segment is first drawn (the exports draw none). */
  std::optional<QFont> FBaseFont;
};

}  // namespace wexo
