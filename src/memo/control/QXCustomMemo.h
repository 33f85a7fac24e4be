/** @file QXCustomMemo.h
 *  The editor control: one widget per document tab that shows a line store with caret,
 *  selection, folding, gutter and ruler, and owns its background worker and timers. This file
 *  holds the class layout, the owned sub-objects, the properties and events; the behaviour lives
 *  in files named after its units (QXCustomMemo.cpp construction and destruction,
 *  QXMemoProperties.cpp the setters, QXMemoWorkerControl.cpp the worker, QXMemoFonts*.cpp fonts
 *  and metrics).
 *
 *  Threads: everything runs on the main thread except the background worker, which reads only
 *  the fields marked "worker reads" (atomics) and the line store through its FromThread readers,
 *  and reaches the editor only through the guarded calls of its gate. */
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <climits>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "memo/colors/ColorLiterals.h"
#include "memo/gutter/QXGutter.h"
#include "memo/view/QXMemoFonts.h"
#include "memo/painter/QXMemoGlyphs.h"
#include "memo/control/QXMemoTypes.h"
#include "memo/editing/ClipboardText.h"
#include "memo/editing/QXMemoUndo.h"
#include "memo/find/QXFindOptions.h"
#include "memo/macro/QXMacroHolder.h"
#include "platform/Dpi.h"
#include "platform/Geometry.h"
#include "platform/qt/Bitmap.h"
#include "platform/qt/Caret.h"
#include "platform/FileStamp.h"
#include "platform/qt/GuardedCall.h"
#include "platform/qt/Timer.h"
#include "text/linestore/MemoStringsHost.h"
#include "text/linestore/QXLexerState.h"
#include "text/linestore/QXLineStyles.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/sort/AdvancedSort.h"
#include "text/strings/QXUnicodeStrings.h"

class QLabel;
class QFrame;

namespace wexo {

class TBackgroundThread;
class TGlyphCache;
class TTokenizerResume;
class TLinePainter;
class TLineStyleCache;
class TLineStyleHost;
class TQXMemoBookmarks;
class TQXMemoFind;
class TQXMemoFolding;
class TQXMemoHighlights;
class TQXMemoMatching;
class TQXMemoSyntax;
class TQXMemoWrap;
class TQXMemoRewrap;
class TQXMemoColumn;
class TQXMemoCarets;
class TQXMemoSyncEdit;
class TQXMemoSpelling;
class TQXMemoColors;
class TQXMemoUrls;
class TQXMemoHints;
class TQXMemoLSP;
struct TLSPRange;
struct TLineScanOptions;
struct TLinkItemRec;
class TQXMemoCompletion;
class TQXHexView;
class TQXDocumentMap;
namespace docmap {
struct TMapRowMetrics;
class TMapRowPainter;
}
class TAutoCompletion;
struct TAutoCorrect;
class TQXMemoExport;
class TQXCustomMemoStyles;
struct TQXMemoWrapAccess;
struct TFoldRestoreStrings;
struct TPaintSegment;

/** Plain properties: the getter and setter go straight to the field F<Name>. */
#define WEXO_MEMO_PROPERTY(Type, Name)                        \
  [[nodiscard]] Type Name() const { return F##Name; }         \
  void Set##Name(Type Value) { F##Name = std::move(Value); }
/** Plain properties that the background worker reads. */
#define WEXO_MEMO_SHARED_PROPERTY(Type, Name)                                          \
  [[nodiscard]] Type Name() const noexcept { return F##Name.load(std::memory_order_relaxed); } \
  void Set##Name(Type Value) noexcept { F##Name.store(Value, std::memory_order_relaxed); }

// ---- Saving, reloading and backups (QXMemoSave.cpp) ------------------------------------------
/** How a save runs: bBackup makes a backup of the previous file first (names end in ".bak" with
 *  bBackupExt; in sBackupFolder when given, else beside the document); bSilent neither repaints
 *  nor runs the save functions (unless bAlwaysRunSaveFunctions); bSaveTempFile writes a
 *  temporary copy (session recovery) that leaves the document's saved state alone; bAutoSave
 *  with bSilent writes nothing when nothing changed. Options carry what the user agreed to after
 *  a refusal (read-only target, characters that cannot be saved, a document whose load failed). */
struct TMemoSaveFlags {
  bool bBackup = false;
  bool bBackupExt = false;
  bool bSilent = false;
  bool bSaveTempFile = false;
  std::string sBackupFolder;
  bool bAutoSave = false;
  bool bAlwaysRunSaveFunctions = false;
  TSaveOptions Options;
};
// END OF SAVING BLOCK

class TQXCustomMemo : public QAbstractScrollArea, public MemoStringsHost {
  Q_OBJECT

public:
  explicit TQXCustomMemo(QWidget* AOwner = nullptr);
  ~TQXCustomMemo() override;

  /** The data folder below which "Data/Macros/" lies: process-wide, the last editor created with
   *  one decides it for the editors created after it. */
  [[nodiscard]] static std::u16string DataFolder();
  static void SetDataFolder(const std::u16string& folder);

  // ---- Lifecycle -----------------------------------------------------------------------------
  /** Closing sequence: Closing and HaltBkThread on, the JSON, multi-caret, colour-hint and
   *  completion timers off, and with bFreeThreads the worker stopped and joined. */
  void StopTimersAndThreads(bool bFreeThreads);
  [[nodiscard]] bool IsValid() const;
  [[nodiscard]] bool HasFocus() const;
  /** Takes the focus when the control can; never raises. */
  void SetFocus();
  void EnterMemoLock();
  void LeaveMemoLock();
  /** The editor's critical section as a scoped lock. */
  [[nodiscard]] std::unique_lock<std::recursive_mutex> MemoLock() { return std::unique_lock(FLock); }

  // ---- Virtual operations (abstract ones are implemented by TQXMemo) ---------------------------
  virtual void DrawClipTabStops() = 0;
  /** One indent guide of Row at text position X inside the row rectangle; False for no row. */
  virtual bool DrawIndentGuide(platform::qt::TCanvas& Canvas, int X, int Row, const platform::TRect& Rect, int Level,
                               bool bActive, bool bAtNodeIndent);
  /** All indent guides of Row (the screen painter calls it for each row). */
  virtual void DrawIndentGuides(platform::qt::TCanvas& Canvas, int Row, const platform::TRect& Rect);
  [[nodiscard]] virtual bool RangeHasNodes(int FromRow, int ToRow) const;
  virtual void SetBookmark(int Row, int Number);
  virtual void AddBraceToLine(int Row, char16_t Brace);
  virtual void AnnotationBarPaint() = 0;
  virtual void AnnotationPanelBarClick(int Y) = 0;
  /** The bracket or quote pair at (x, Y) (-1: the caret) into LeftBrace/RightBrace; True when
   *  the pair changed. */
  virtual bool CheckBracesToHighlight(int x, int Y);
  /** Folds or unfolds the node or selection fold headed by line (folding, see below). */
  virtual void ToggleNode(int line, bool bNoScrollUpdate, bool bOpenAll);
  /** The gutter's toggle of the region headed by Row. */
  virtual void ToggleRegion(int Row);
  virtual void ClipLinesDeleted(int FromRow, int Count) = 0;
  virtual void DrawClipLine(int Row) = 0;
  /** Paints the ruler on the canvas, or on the control when none is given. */
  virtual void DrawRuler(platform::qt::TCanvas* Canvas);
  [[nodiscard]] virtual bool CanModify() const { return true; }
  virtual void ExitExpandClip() = 0;
  /** Inserts clip text with "{#n}" fields in place of the selection and visits its first stop. */
  virtual void ExpandClip(std::u16string_view AName, std::u16string_view AValue, int ATabs) = 0;
  virtual void ClipLinesInserted(int FromRow, int Count) = 0;
  /** The editing engine replaced the text from `from` to `oldEnd` (logical positions) by text
   *  ending at `newEnd`; an active clip moves its fields. */
  virtual void ClipTextChanged(TUndoPos /*from*/, TUndoPos /*oldEnd*/, TUndoPos /*newEnd*/) {}
  /** The next stop of the active clip (-1 without one). */
  [[nodiscard]] virtual int CurrentClipTabIndex() const { return -1; }
  /** The keys an abbreviation or a clip takes before the editor's own handling: true when the key
   *  was used (Key is then 0). */
  virtual bool AbbreviationKeyDown(int& /*Key*/, TShiftState /*Shift*/) { return false; }
  /** After a mouse release: the preview hint goes, a click outside the clip's lines ends it. */
  virtual void AbbreviationMouseUp() {}
  virtual void InvalidateNodes(bool bFullPaint, int ay, int by);
  [[nodiscard]] virtual bool IsWordSeparator(char16_t c) const;
  [[nodiscard]] virtual bool IsTokenSeparator(char16_t c) const;
  [[nodiscard]] virtual bool IsBlankChar(char16_t c) const;
  /** The caret to the other end of the tag pair, the bracket pair or the fold block. */
  virtual void JumpToMatchingBrace();
  virtual void RefreshNodes() {}
  virtual void DoSelectionChange(bool bMultiSelectionChange);
  virtual void DoStatusChange();
  void ChangeLineHistory(int Row) override;
  /** ChangeLineHistory for the lines of rows first .. last, as a command that moved them whole
   *  or its undo or redo: rows without history of their own step in their records' flags in one
   *  pass, without an attribute object each. */
  void ChangeRowsHistory(int first, int last);
  void ClearSelection(bool bRedraw) override;
  virtual void DrawAnnotationLine(int line) = 0;
  virtual void ExpandSelection(bool bShift, bool bRedraw, bool bUpdateCaret, bool bKeepColumn);
  virtual void GotoBookmark(int Number);
  virtual void InvalidateLines(int ay, int by);
  void LinesChanged(bool bRedraw, bool bNew, bool SetCaret) override;
  virtual bool SaveToFile(const std::string& FileName);
  virtual void ResizeEditor();
  virtual void UpdateRegion() {}
  virtual void UpdateLineAndBraces(int oldline, int newline, bool bChange);
  /** Repaints the whole control (painting proper comes with the painter). */
  virtual void Invalidate();

  // Caret services used by the setters; their behaviour comes with the caret.
  virtual void MakeCaret();
  virtual void PlaceCaret(bool bShow);
  virtual void PlaceGutter();
  /** The gutter width from the row count with line numbers, else 40 with a syntax, 24 without. */
  void SetGutterWidthByLineCount();

  // ---- Geometry (QXMemoGeometry.cpp) ----------------------------------------------------------
  /** The text area: with bMemoWindow in the control's coordinates (gutter and ruler included),
   *  else measured from the left edge of the text; line only matters for a wrap indent. */
  [[nodiscard]] platform::TRect EditorRect(bool bMemoWindow, int line) const;
  /** 0 columns in view, 1 rows in view, 2 last visible column, 3 last visible row. */
  [[nodiscard]] int GetViewMetric(int index) const;
  [[nodiscard]] int VisibleRowMax() const { return GetViewMetric(1); }
  [[nodiscard]] int LastVisiblePos() const { return GetViewMetric(2); }
  [[nodiscard]] int LastVisibleLine() const { return GetViewMetric(3); }
  /** The largest allowed top row. */
  [[nodiscard]] int GetLastTopLine() const;
  /** Screen row of a row relative to the top row, hidden rows not counted. */
  [[nodiscard]] int GetRowFromLine(int line) const;
  /** The row shown on a screen row; with bClamp inside the document. */
  [[nodiscard]] int GetLineFromRow(int row, bool bClamp) const;
  /** Client pixel to (character position, row). */
  [[nodiscard]] TFullPos CharXYFromWindowPos(int x, int y, bool bPrinter, bool bClamp) const;
  /** The pixel cell of character position CharX on row line, in client coordinates. */
  [[nodiscard]] platform::TRect GetCharRect(int CharX, int line) const;

  // ---- Line painter (QXMemoLinePainter.cpp) ---------------------------------------------------
  /** Draws one row (screen) or line (printer, exports); Style enters as the state at the start
   *  and leaves as the state for the next row. */
  void DrawTextLine(platform::qt::TCanvas& Canvas, int Line, TStyle& Style, TDrawMode DrawMode,
                    const platform::TRect& Rect, bool bCalculate, bool bDocumentMap);

  // ---- Line painter: overlays, segment writers, trace and caches (linepaint) -----------------
  friend class TLinePainter;
  friend class TLineTokenizer;
  /** Folding answers the painter asks. */
  [[nodiscard]] virtual bool IsClosedRegion(int Line) const;
  [[nodiscard]] virtual bool IsClosedNode(int Line) const;
  /** Overlays drawn over a painted row, in this order, by the features that own them. Band is
   *  the row across the text area. */
  virtual void DrawSyncWordBoxes(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& RowRect,
                                 TDrawMode DrawMode);
  /** The row's spelling marks (memo/spelling). */
  virtual void DrawSpellErrors(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& Band);
  /** The row's language-server diagnostics as squiggles (memo/lsp). */
  virtual void DrawDiagnosticErrors(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& Band);
  /** The highlight lists' overlay passes over the row (memo/highlights). */
  virtual void DrawHighlights(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& Band, bool bDocumentMap);
  /** The swatches of the row's colour literals (memo/colors). */
  virtual void DrawColorValues(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& Band, bool bDocumentMap);
  virtual void DrawClipLineMarks(platform::qt::TCanvas& /*Canvas*/, int /*Line*/, const platform::TRect& /*Band*/) {}
  virtual void DrawMultiCursorSelections(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& Band,
                                         bool bDocumentMap);
  /** The segment writers of the exports (memo/export). */
  virtual void DrawHTMLSegment(std::u16string_view Text, const TStyle& State, bool bDiffLine, int Line);
  virtual void DrawRTFSegment(std::u16string_view Text, const TStyle& State, int Line);
  // ---- Exports and printing of lines (memo/export, painter/QXMemoPrintLine.cpp) ----
  friend class TQXMemoExport;
  friend class TQXTextCompare;
  friend class TPrintLineScope;
  /** The HTML, XHTML and RTF exports and the print colour set. */
  [[nodiscard]] TQXMemoExport& Export();
  /** Fills the print colour set with the fixed print colours. */
  void InitPrinting();
  /** Prints the line that starts at row `line` from character `off` on, within `Rect` of the
   *  printer canvas, in syntax colours; `off` returns where the next printed row continues (0:
   *  the line ended), `hstl` the state for it, `APrintStyles` the definition in force at the end.
   *  With bCalculate nothing is drawn. The editor's metrics and colours are as before afterwards.
   *  In the hex view it prints hex row `line`, `pt` carrying the row's position to the next. */
  void PrintLine(platform::qt::TCanvas& PrinterCanvas, int line, const platform::TRect& Rect, int& off, TStyle& hstl,
                 QPoint& pt, bool bWrap, const TQXCustomMemoStyles*& APrintStyles, bool bCalculate);
  /** PrintLine in black and white. */
  void PrintLineBW(platform::qt::TCanvas& PrinterCanvas, int line, const platform::TRect& Rect, int& off, TStyle& hstl,
                   QPoint& pt, bool bWrap, bool bCalculate);
  /** Called for every segment the screen output draws (tests and measurements). */
  std::function<void(const TPaintSegment&)> OnPaintSegment;
  /** Glyph faces and shaped layouts of painted text. */
  [[nodiscard]] TGlyphCache& GlyphCache();
  /** Where the tokenizer may start inside long rows. */
  [[nodiscard]] TTokenizerResume& TokenizerResume();
  /** Does ahead what the first paint would otherwise do at once: back buffers of the window's
   *  size, and the text font with its Latin-1 glyphs and the fallback fonts of common scripts.
   *  For an editor whose document loads elsewhere meanwhile. */
  void PrepareFirstPaint();
  /** The font of plain text (the alternative font while it is used), before segment styles. */
  [[nodiscard]] QFont PlainTextFont() const;
  /** The line-style cache over the rows: the state at the end of a row, rescanned from the
   *  nearest valid stored state. */
  [[nodiscard]] TLineStyleCache& LineStyles();
  [[nodiscard]] TStyle GetUpStyle(int stopat, bool bFolding);
  /** The scanner over row LineNo from the window thread: advances Style over the row, or over its
   *  first Stop characters (Stop -1: the whole row). False when nothing was scanned. */
  virtual bool GetUpLineStyle(int LineNo, int Start, int Stop, TStyle& Style, bool bCheckFolding);
  /** The scanner itself (TLineScanner of the calling side); bThread: called by the worker,
   *  bThreadInSync: a worker request that runs on the window thread. False when nothing was
   *  scanned (closing, a row outside, a halted worker): Style is then to be discarded. */
  bool GetUpLineStyleFromThread(int LineNo, int Start, int Stop, TStyle& Style, bool bCheckFolding,
                                bool bCheckSpelling, bool bThread, bool bThreadInSync);
  /** The scanner's switches as this editor's syntax settings give them. */
  [[nodiscard]] TLineScanOptions LineScanOptions() const;
  void SetLineStyle(int Line, const TStyle& Value);
  /** A syntax definition with a name is in force. */
  [[nodiscard]] virtual bool HasSyntax() const { return FHasSyntaxStyles; }
  /** The syntax definitions: slots, the object in force on each side, the language switches. */
  [[nodiscard]] TQXMemoSyntax& Syntax();
  [[nodiscard]] const TQXMemoSyntax* SyntaxIfAny() const noexcept { return FSyntax.get(); }
  /** Called when definitions were installed or freed: states, worker and screen follow. */
  void SyntaxInstalled(bool bHasSyntax);

  // ---- Gutter, margins and guides (QXMemoGutter.cpp, QXMemoGuides.cpp) ------------------------
  /** Paints the gutter on the canvas, or on the control when none is given. */
  void DrawGutter(platform::qt::TCanvas* Canvas);
  /** Sets the gutter width from its rule for the canvas's font. */
  void CalcSetGutterWidth(platform::qt::TCanvas* ACanvas, bool bNodesOnly);
  void DrawLeftMargin(platform::qt::TCanvas& Canvas);
  /** The right-margin line, painted pixel by pixel into the 32-bit back buffer. */
  void DrawRightMarginLine(platform::qt::TBitmap& Bitmap, int X, int FromY, int EndX, int ToY);

  // ---- Gutter, ruler, guides: the rest (QXMemoGutter*.cpp, QXMemoRuler.cpp, QXMemoGuides.cpp) --
  friend class TQXGutter;
  friend class TQXRuler;
  friend class TQXHexView;  // keeps its row pictures through its own edits' dirty marks
  /** The brace marks of Row when no syntax definition draws them; True when a brace was drawn. */
  bool DrawBraceOverlay(platform::qt::TCanvas& Canvas, int Row, const platform::TRect& Rect);
  /** Whether the brace's character lies inside the selection. */
  [[nodiscard]] bool IsBraceInSelection(const TBracePoint& Brace) const;
  /** One fold glyph of Style (0 … 13) in Rect; State 1 closed, 2 open; Color clNone takes the
   *  style's default colour. Drawn anti-aliased on the canvas's painter. */
  void DrawFoldGlyph(platform::qt::TCanvas& Canvas, const platform::TRect& Rect, int Style, int State, TColor Color);
  /** The marker behind the text of a folded row. */
  virtual void DrawCollapsedMark(platform::qt::TCanvas& Canvas, int line, const platform::TRect& Rect);
  /** The colour a themed fold glyph takes when none is given (State 1 closed, 2 open). */
  [[nodiscard]] TColor FoldGlyphThemeColor(int State, TColor CanvasFontColor) const;
  /** Moves the ruler's caret marker after the caret moved from OldCaretX (-1: not placed before). */
  void UpdateRulerCaret(int OldCaretX);
  // Gutter hit tests for the mouse code; Row receives the row under the point (at least 0).
  /** The point lies on a gutter row's strip (left of the fold column); below the document Row is
   *  the last row. */
  [[nodiscard]] bool HitGutterRow(int X, int Y, int& Row) const;
  /** The point lies on the fold glyph of a row that heads a fold or a selection fold. */
  [[nodiscard]] bool HitFoldMark(int X, int Y, int& Row) const;
  /** The point lies on the mark of a row that begins a region. */
  [[nodiscard]] bool HitRegionMark(int X, int Y, int& Row) const;
  /** The row whose fold or region mark lies under the point (for the fold hint), else -1. */
  [[nodiscard]] int GetFoldHintRow(int X, int Y) const;
  /** The row whose gutter strip left of the fold marks lies under the point, else -1. */
  [[nodiscard]] int GetDiagnosticHintRow(int X, int Y) const;
  /** The syntax definition's fold-block colours and folded-row marker look; the style objects
   *  fill them when a definition is loaded. */
  TColor FFoldHighlightColor = colors::clNone;
  TColor FFoldHighlightColor2 = colors::clNone;
  struct TFoldMarkLook {
    TColor TextColor = colors::clBlack;
    TColor BkColor = colors::clNone;
    platform::qt::TFontStyles Style{};
  };
  TFoldMarkLook FFoldMarkStyle;

  // ==== View: geometry and scrolling, paint and invalidation, caret placement, the control's
  // events (QXMemoGeometry.cpp, QXMemoPaint.cpp, QXMemoCaretPlace.cpp, QXMemoMessages.cpp) =======
  /** Scroll codes of the two bars, as the bars' actions arrive. */
  enum class TScrollCode { LineUp, LineDown, PageUp, PageDown, Track, Position, Top, Bottom, EndScroll };
  /** Rows hidden by folds are skipped: true while folding is on (the store's walks use it too). */
  [[nodiscard]] bool FoldingActive() const;
  [[nodiscard]] int GetNextVisibleLine(int from, int line) const;
  [[nodiscard]] int GetPrevVisibleLine(int from, int line) const;
  /** Signed count of unhidden rows from nFrom (included) to nTo (excluded). */
  [[nodiscard]] int GetVisibleLines(int nFrom, int nTo) const;
  [[nodiscard]] int GetVisibleRowDistance(int a, int b) const;
  /** Unhidden rows of the document. */
  [[nodiscard]] int GetVisibleRowCount() const;
  /** Width of the document map strip, the vertical bar's width included when it shows. */
  int DocumentMapStripWidth();
  void ResetTopLine();
  /** Pixel x within a row's text and pixel Y from the text's top to (column, row); ws replaces
   *  the row's text when not empty. */
  [[nodiscard]] TFullPos CharXYFromPos(int x, int Y, bool bPrinter, std::u16string_view ws) const;
  [[nodiscard]] int CharXFromPos(int line, int x, std::u16string_view ws) const;
  [[nodiscard]] int CharValueAtCursor() const;
  [[nodiscard]] char16_t CharBeforeCursor() const;
  [[nodiscard]] char16_t CharAtPosX(int x) const;
  [[nodiscard]] platform::TRect GetGutterRect(const platform::TRect& R) const;
  void ResizeScrollBars(bool bRedraw, int AMaxLen);
  void UpdateGutterBounds();
  void UpdateRulerSize();
  void DoScroll(Qt::Orientation ScrollBar, int n);
  void DoScrollPage(Qt::Orientation ScrollBar, int n);
  bool DoMouseWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos);
  bool DoMouseWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos);
  /** The wheel one notch down (1) or up (-1). */
  bool DoMouseWheel(int direction, Qt::KeyboardModifiers Shift, QPoint MousePos);
  void DoMouseWheelLeft(Qt::KeyboardModifiers Shift, QPoint MousePos);
  void DoMouseWheelRight(Qt::KeyboardModifiers Shift, QPoint MousePos);
  /** A bar's action: the proposed position is in the bar's own units. */
  void ScrollBarScroll(Qt::Orientation ScrollBar, TScrollCode Code, int Proposed);
  void VertScrollBarChange();
  void HorzScrollBarChange();
  void VertScrollBarMouseEnter();
  void VertScrollBarMouseLeave();
  void HorzScrollBarMouseEnter();
  void HorzScrollBarMouseLeave();
  /** The vertical bar's position in rows (unhidden rows above the top), whatever its scale. */
  [[nodiscard]] int VertScrollPosition() const;
  [[nodiscard]] int VertScrollMax() const;
  [[nodiscard]] int VertScrollPage() const;
  /** Rows per unit of the vertical bar: 1 unless the row count does not fit its int range. */
  [[nodiscard]] int VertScrollScale() const noexcept { return FVScrollScale; }
  [[nodiscard]] bool VertScrollBarVisible() const;
  [[nodiscard]] bool HorzScrollBarVisible() const;
  void SetLeftCol(int Value);
  /** Lines the wheel scrolls per notch (-1: a page); the desktop's setting by default. */
  [[nodiscard]] int WheelScrollLines() const noexcept { return FWheelScrollLines; }
  void SetWheelScrollLines(int Value) noexcept { FWheelScrollLines = Value; }

  /** Sees what Paint draws: tests and measurements hook one in. */
  class TPaintRecorder {
  public:
    virtual ~TPaintRecorder() = default;
    /** A paint starts: the rectangle it redraws, and the rows the back buffer was shifted by. */
    virtual void PaintStarted(const QRect& clip, int shiftedRows) = 0;
    virtual void RowPainted(int row) = 0;
  };
  void SetPaintRecorder(TPaintRecorder* Recorder) noexcept { FPaintRecorder = Recorder; }
  /** Repaint after an edit of one row. */
  void InvalidateLine(int LineNo);
  void RedrawLine(int line);
  void DoInvalidate();
  void UpdateSelection(bool bRedraw);
  [[nodiscard]] platform::qt::TBitmap* BackBuffer() const noexcept { return FBmpOut.get(); }

  [[nodiscard]] platform::qt::TCaret* Caret() const noexcept { return FCaret.get(); }
  void SetTextCursorValues(int aCurX, int aCurY);
  /** Scrolls to a bar position counted in unhidden rows. */
  void SetTopRow(int Value);
  void ShowFindSelection(std::int64_t nStart, int nLength);
  void ShowFindSelection(int nLine, int nPosX, int nLen);
  [[nodiscard]] std::int64_t TextFromPos(int x, int y) const;
  [[nodiscard]] std::int64_t TextPosFromLine(int x, int line, int fromLine) const;
  void SelectCaretLine();
  void TrackMouse(int x, int Y);
  void ShowLinePanel();
  void UpdateLinePanelText();

  // Edit-control queries, answered as methods (and through the accessibility interface).
  [[nodiscard]] int EMGetLineCount() const;
  /** Copies row Row into buffer (at most size characters, no terminator); the count copied. */
  int EMGetLine(unsigned Row, char16_t* buffer, int size) const;
  /** Start in the low 16 bits, end in the high ones; start and end also into the pointers. */
  int EMGetSel(int* start, int* end) const;
  [[nodiscard]] int EMLineFromChar(std::int64_t offset) const;
  [[nodiscard]] int EMPosFromChar(std::int64_t offset) const;
  void EMSetSel(std::int64_t start, std::int64_t end);
  // ==== End of view ================================================================================

  // ---- Background worker control -----------------------------------------------------------
  /** Halts (True) or releases (False) the worker, waiting for a halt to be acknowledged; always
   *  True in binary mode; a release with no worker creates and starts one. */
  void SuspendThread(bool bSuspend);
  /** Ends the worker; with bFree waits (without time-out: the worker checks between rows) until
   *  it has left its loop. Nothing when there is no worker or it was never started. */
  void StopBackgroundThread(bool bFree);
  [[nodiscard]] TBackgroundThread* BkThread() const noexcept { return FBkThread.get(); }
  /** Called on the main thread when the worker ended on its own. */
  void BackgroundThreadTerminate();
  /** The worker's way into the main thread. */
  [[nodiscard]] const std::shared_ptr<platform::qt::MainThreadGate>& Gate() const noexcept { return FGate; }
  void UpdateCodeExplorerTagsList(bool bNew, bool& bReturn);
  void UpdateMatchingWordsInMethod(const std::u16string& AWord, int AStartY, int AEndY);
  /** Commits the worker's fold data and applies the remembered folds of a reopened document. */
  virtual void UpdateFoldData(bool bRedraw);

  // ---- Macro recorder entry point (memo/macro) -------------------------------------------------
  [[nodiscard]] TMacroHolder& MacroHolder() noexcept { return FMacroHolder; }
  /** Appends one step to the macro being recorded; nothing while the editor does not record. */
  void RecordMacroStep(TMacroCmd cmd, int nr = 0, std::u16string_view value = {}) {
    if (FRecordMacro) FMacroHolder.AddItem(cmd, nr, value);
  }
  void RecordArrowStep(int dx, int dy, TShiftState Shift);
  /** The caret steps of a move by the mouse from (fromX, fromY) to the caret. */
  void RecordMouseCaretSteps(int fromX, int fromY);
  /** While it lives, the commands a compound command calls record nothing: the compound records
   *  its own one step. */
  class MacroRecordPause {
  public:
    explicit MacroRecordPause(TQXCustomMemo& memo) : FMemo(memo), FWas(memo.FRecordMacro) { memo.FRecordMacro = false; }
    ~MacroRecordPause() { FMemo.FRecordMacro = FWas; }
    MacroRecordPause(const MacroRecordPause&) = delete;
    MacroRecordPause& operator=(const MacroRecordPause&) = delete;

  private:
    TQXCustomMemo& FMemo;
    bool FWas;
  };

  // ---- Find and incremental search (memo/find) ------------------------------------------------
  friend class TQXMemoFind;
  friend class TQXIncrementalSearch;
  [[nodiscard]] TQXMemoFind& Find() const noexcept { return *FFind; }
  bool FindText(std::u16string_view SearchStr, TQXFindOptions Options, int xSelStartX, int xSelStartY, int xSelEndX,
                int xSelEndY, bool bInc);
  [[nodiscard]] std::int64_t FindTextPos(std::u16string_view SearchStr, TQXFindOptions Options) const;
  void IncrementSearch(QObject* Sender, bool& bFound);
  void IncrementSearchNext(QObject* Sender, bool bDown, bool& bFound);
  void CloseFindForm(QObject* Sender);

  // ---- Highlight lists (memo/highlights) -------------------------------------------------------
  friend class TQXMemoHighlights;
  [[nodiscard]] TQXMemoHighlights& Highlights() const noexcept { return *FHighlights; }
  void AddHighlightFindToList(std::u16string_view ws, bool bCase, bool bWord, bool bSkipTags);
  void AddHighlightSelectionToList(std::u16string_view ws);
  void AddHighlightWordToList(std::u16string_view ws);
  void AddHighlightExpression(std::u16string_view AString, bool bMatchCase, bool bMatchWholeWord, bool bMatchRegEx,
                              TColor BackgroundColor, TColor TextColor);
  void RemoveHighlightFindsFromList();
  void RemoveHighlightSelectionFromList(std::u16string_view ws, bool bGreedy, bool bInstant);
  void RemoveHighlightWordsFromList(std::u16string_view ws, bool bGreedy, bool bInstant);
  void RemoveHighlightExpression(std::u16string_view AString);
  [[nodiscard]] int GetHighlightFindRows() const;
  /** What the find highlight shows: the host fills it with its search. */
  [[nodiscard]] TFindAllSettings& FindAllSettingsRef() noexcept { return FindAllSettings; }

  // ---- Bookmarks and line marks (memo/bookmarks/QXMemoBookmarks.cpp) ---------------------------
  friend class TQXMemoBookmarks;
  friend class TQXMemoWrap;
  friend class TQXMemoRewrap;
  friend struct TQXMemoWrapAccess;
  [[nodiscard]] TQXMemoBookmarks& Bookmarks() const noexcept { return *FBookmarks; }
  /** The row's bookmark number, -1 when none or no row. */
  [[nodiscard]] int GetBookmark(int Row) const;
  /** Whether bookmark Index (0 … 9) is set on some row; a split slave asks its master. */
  [[nodiscard]] bool BookmarkListValue(int Index) const;
  [[nodiscard]] bool HasBookmarks() const;
  void ClearBookmarks(bool bFlagsOnly);

  // ---- Folding (memo/folding/QXMemoFolding.cpp; rows are line-store rows) ----------------------
  friend class TQXMemoFolding;
  [[nodiscard]] TQXMemoFolding& Folding() const noexcept { return *FFolding; }
  [[nodiscard]] TQXMemoWrap& Wrap() const noexcept { return *FWrap; }
  /** Re-wrapping after the text width changed (wrap/QXMemoRewrap). */
  [[nodiscard]] TQXMemoRewrap& Rewrap() const noexcept { return *FRewrap; }

  // ---- Completion (completion/) -------------------------------------------------------------------
  friend class TQXMemoCompletion;
  [[nodiscard]] TQXMemoCompletion& Completion() const noexcept { return *FCompletion; }
  /** For the worker: nullptr once the editor is being taken down. */
  [[nodiscard]] TQXMemoCompletion* CompletionIfAny() const noexcept { return FCompletion.get(); }
  [[nodiscard]] TAutoCompletion& AutoCompletion() const noexcept;
  [[nodiscard]] TAutoCorrect& AutoCorrect() const noexcept;
  void ShowCompletionList(bool bKeepList);
  void HideAutoCompletion();
  [[nodiscard]] bool CompletionShowing() const noexcept;

  // ---- Brace and tag matching (matching/) ------------------------------------------------------
  friend class TQXMemoMatching;
  [[nodiscard]] TQXMemoMatching& Matching() const noexcept { return *FMatching; }
  /** The tag pair at (x, y) (-1: the caret) into TagPosData; True when it changed. */
  bool FindMatchingTag(int x, int y, bool bForce);
  /** Forgets the bracket pair (and repaints with ARedraw). */
  void ClearLineAndBraces(bool ARedraw);
  /** Shifts the highlighted tag columns behind the caret after delta characters were inserted
   *  (positive) or deleted at it; True when something moved. */
  bool UpdateTagPositions(int delta);
  /** The name of the tag containing (cx, cy) (cx 1-based); cx and cy end at its "<". */
  [[nodiscard]] std::u16string TagFromCursor(int& cx, int& cy);
  /** The script-delimiter token around the caret ("<?php", "?>" …) and its 1-based start. */
  [[nodiscard]] std::u16string ScriptTagFromCursor(int& start) const;
  /** The enclosing bracket pair around the caret, handed over through UpdateBraceLines when it
   *  changed (the worker asks for it while HighlightBracesWhenInside is on). */
  void ScanEnclosingBraces();
  /** The identifier at the caret and the method around it, handed over through
   *  UpdateMatchingWordsInMethod when they changed. */
  void HighlightWordInMethod();
  /** Where a position lies in HTML (X a 0-based character index unless the call says display
   *  column): in a tag, in a tag or embedded block, in a style attribute's value. */
  [[nodiscard]] bool IsCaretInTag();
  [[nodiscard]] bool IsHTMLTagAt(int X, int Y);
  [[nodiscard]] bool IsInsideTagAt(int X, int Y);
  [[nodiscard]] bool IsInTagOrBlock(int X, int Y, bool bRealPos);
  [[nodiscard]] bool IsInStyleAttribute(int line, int x);
  /** Recomputes and caches RegionNodes from the syntax (without one: the selection folds). */
  [[nodiscard]] bool GetRegionNodes();
  void CheckForNodes(int nStart) override;
  void ToggleRegion(int line, bool bNoScrollUpdate, bool bOpenAll);
  void OpenNode(int line, bool bOpen, bool bInvalidate, bool bNoScrollUpdate);
  void OpenRegion(int line, bool bOpen, bool bInvalidate);
  void OpenAllNodes(bool bSilent, bool bResetNodeData);
  void OpenNearestNode(int cy, bool bSilent);
  void OpenNearestRegion(int cy, bool bSilent);
  void OpenNodesInRange(int first, int last);
  void OpenNodesOnHiddenLine(int line);
  void CloseAllNodes();
  void CloseAllNestedNodes();
  void CloseNearestNode();
  void CloseNearestRegion();
  void CloseNestedNodes(int Start);
  void CloseNestedRegions(int Start);
  [[nodiscard]] int GetNodeEndFromTopLine(int from, bool bWrap);
  [[nodiscard]] int GetNodeTopFromEndLine(int from) const;
  [[nodiscard]] int FindNodeTop(int line, int kind) const;
  [[nodiscard]] bool IsLineHidden(int line) const;
  void SetHiddenLine(int line, bool bHidden);
  bool ClickCollapsedMark(QPoint point);
  bool CheckFoldHighlight();
  void InvalidateAnnotationNodes();
  void SetFoldNodesVisible(bool Value);
  void FoldNodeFadeTimerTick();
  void ShowFoldHint(int row);
  /** The remembered folds in the host's string forms. */
  [[nodiscard]] TFoldRestoreStrings FoldRestoreStrings();
  [[nodiscard]] bool HaveSelNodes() const noexcept { return FHaveSelNodes; }
  virtual void CheckTagsToHighlight();
  /** Raises OnUpdateTodoList: without a list (the host refreshes its bookmarks) or with it. */
  virtual void UpdateTodoList(bool bBookmarksOnly);
  /** The worker's code-structure refresh, on the main thread. */
  void DoCodeExplorerUpdate(bool bFullScan, bool bNeedFocus);
  /** Binary mode without a virtual call: the worker may read it while a derived part of the
   *  editor is still being built or already taken down. */
  [[nodiscard]] bool BinaryModeFlag() const noexcept { return FBinaryMode.load(std::memory_order_relaxed); }
  [[nodiscard]] bool WorkerActive() const noexcept { return FWorkerActive.load(std::memory_order_relaxed); }
  [[nodiscard]] bool HasSyntaxStyles() const noexcept { return FHasSyntaxStyles; }
  /** The annotation bar must be repainted (worker reads). */
  [[nodiscard]] bool UpdateAnnotationBar() const noexcept { return FUpdateAnnotationBar.load(std::memory_order_relaxed); }
  void SetUpdateAnnotationBar(bool Value) noexcept { FUpdateAnnotationBar.store(Value, std::memory_order_relaxed); }
  /** The worker's queued refresh of the annotation bar (main thread); clears the request. */
  virtual void DoInvalidateAnnotationBar() { SetUpdateAnnotationBar(false); }
  /** Request flags as the worker clears them (without touching the worker's counters). */
  void ClearRequestsFromWorker(bool bSyntaxAndFolding, bool bSpelling, bool bCodeExplorer);
  /** The worker found the document changed under its pass: the pass is asked for again. */
  void RequestFullScanFromWorker() noexcept {
    FUpdateSyntax.store(true, std::memory_order_relaxed);
    FUpdateFolding.store(true, std::memory_order_relaxed);
  }
  virtual void ClearLineStylesFrom(int Row);
  /** Rows from Row on lost their stored states: the worker's pass is asked to restore them. */
  void StatesDroppedFrom(int Row);
  /** Halts the worker for a bulk change of rows and restores the earlier state afterwards. */
  class HaltScope {
  public:
    explicit HaltScope(TQXCustomMemo& memo) : FMemo(memo), FWasHalted(memo.HaltBkThread()) { FMemo.SuspendThread(true); }
    ~HaltScope() { FMemo.SuspendThread(FWasHalted); }
    HaltScope(const HaltScope&) = delete;
    HaltScope& operator=(const HaltScope&) = delete;

  private:
    TQXCustomMemo& FMemo;
    bool FWasHalted;
  };

  // ---- Line store host -------------------------------------------------------------------------
  [[nodiscard]] int TabSize() const override { return FTabSize; }
  [[nodiscard]] bool PreserveTab() const override { return FPreserveTab; }
  [[nodiscard]] bool BinaryMode() const noexcept override { return FBinaryMode.load(std::memory_order_relaxed); }
  [[nodiscard]] bool HexView() const override { return FHexView; }
  [[nodiscard]] bool HexTextAsAscii() const override { return FHexTextAsAscii; }
  [[nodiscard]] bool IsASCII() const override { return FIsASCII; }
  [[nodiscard]] bool TextDiffMode() const override { return FTextDiffMode; }
  [[nodiscard]] bool ColumnMode() const override { return FColumnMode; }
  [[nodiscard]] bool HandleCSV() const override { return FHandleCSV; }
  [[nodiscard]] bool WordWrap() const override { return FWordWrap; }
  [[nodiscard]] bool ForceWrap() const override { return FForceWrap; }
  void SetForceWrap(bool Value) override { FForceWrap = Value; }
  [[nodiscard]] int ForcewrapLength() const override { return FForcewrapLength; }
  [[nodiscard]] bool WrapAtRightMargin() const override { return FWrapAtRightMargin; }
  [[nodiscard]] int RightMargin() const override { return FRightMargin; }
  [[nodiscard]] bool WrapAtColumn() const override { return FWrapAtColumn; }
  [[nodiscard]] int WrapAtColumnValue() const override { return FWrapAtColumnValue; }
  [[nodiscard]] bool WrapAtAbsoluteMargin() const override { return FWrapAtAbsoluteMargin; }
  [[nodiscard]] bool WrapAtComplexBreakpoints() const override { return FWrapAtComplexBreakpoints; }
  [[nodiscard]] bool HardWrapAtRightMargin() const override { return FHardWrapAtRightMargin; }
  [[nodiscard]] bool IndentWrappedLines() const override { return FIndentWrappedLines; }
  [[nodiscard]] bool OpeningFile() const override { return FOpeningFile; }
  void SetOpeningFile(bool Value) override { FOpeningFile = Value; }
  [[nodiscard]] int VisiblePosCount() const override;
  [[nodiscard]] bool WordWrapHScroll() const override { return FWordWrapHScroll; }
  void SetWordWrapHScroll(bool Value) override { FWordWrapHScroll = Value; }
  [[nodiscard]] int CellWidth() const override { return FCellSize.W > 0 ? FCellSize.W : 1; }
  [[nodiscard]] std::u16string FontName() const override { return FFont.family().toStdU16String(); }
  [[nodiscard]] int TopLine() const override { return FTopLine < 0 ? 0 : FTopLine; }
  virtual void SetTopLine(int Value);
  [[nodiscard]] int RealTopLine() const override { return FRealTopLine; }
  void SetRealTopLine(int Value) override { FRealTopLine = Value; }
  [[nodiscard]] int CurX() const override { return FCurX; }
  [[nodiscard]] int CurY() const override { return FCurY; }
  void SetCurX(int Value) override;
  void SetCurY(int Value) override;
  [[nodiscard]] int SelStartX() const override { return FSelStartX; }
  [[nodiscard]] int SelStartY() const override { return FSelStartY; }
  [[nodiscard]] int SelEndX() const override { return FSelEndX; }
  [[nodiscard]] int SelEndY() const override { return FSelEndY; }
  [[nodiscard]] int MaxLength() const override { return FMaxLength; }
  void SetMaxLength(int Value) override { FMaxLength = Value; }
  void SetLetRefresh(bool Value) override { FLetRefresh = Value; }
  void SetSyntaxUpdate(bool Value) override { FUpdateSyntax.store(Value, std::memory_order_relaxed); }
  [[nodiscard]] bool RegionNodes() const override { return FRegionNodes; }
  [[nodiscard]] bool AllowNodes() const noexcept override { return FAllowNodes.load(std::memory_order_relaxed); }
  void Refresh() override { Invalidate(); }
  [[nodiscard]] bool UseBOM() const override { return FUseBOM; }
  /** A split master passes the choice on to its slave (QXMemoEncoding.cpp). */
  void SetUseBOM(bool Value) override;
  [[nodiscard]] int DefaultEncoding() const override { return FDefaultEncoding; }
  [[nodiscard]] bool DetectUTF8() const override { return FDetectUTF8; }
  [[nodiscard]] bool DetectAll() const override { return FDetectAll; }
  [[nodiscard]] int CodePageXML() const override { return FCodePageXML; }
  [[nodiscard]] std::string FilePath() const override { return FFilePath; }
  /** Also the store's file name, and the split partner's path (QXMemoEncoding.cpp). */
  void SetFilePath(std::string Value);
  [[nodiscard]] std::string EdCfg_EndOfLine() const override { return FEdCfg_EndOfLine; }
  [[nodiscard]] bool HasTabs() const override { return FHasTabs; }
  void SetHasTabs(bool Value) override { FHasTabs = Value; }
  void SetBookmarkListValue(int Index, bool Value) override;

  // ==== Caret, selection, navigation, keys and mouse (QXMemoCaret.cpp, QXMemoNavigation.cpp,
  // QXMemoKeys.cpp, QXMemoMouse.cpp) ================================================================
  // Caret.
  /** Ignored for a row past the end; through the setters with bRefresh, else raw; collapses the
   *  selection. */
  void SetCursor(int aCurX, int aCurY, bool bRefresh);
  void RefreshCaret();
  void SetOverwrite(bool Value);
  /** Scrolls so that the caret is inside the view (centred while FindScroll is on). */
  void MakeCaretVisible(bool bHorz, bool bVert);
  [[nodiscard]] int OldCurX() const noexcept { return FOldCurX; }
  [[nodiscard]] bool ColumnModeRelease() const noexcept { return FColumnModeRelease; }
  void SetColumnModeRelease(bool Value) { FColumnModeRelease = Value; }
  [[nodiscard]] bool DoNotScroll() const noexcept { return FDoNotScroll; }
  void SetDoNotScroll(bool Value) { FDoNotScroll = Value; }
  // Selection: two unordered points, equal points select nothing.
  void GetSelection(int& StartX, int& StartY, int& EndX, int& EndY) const;
  [[nodiscard]] std::int64_t GetSelectionLength(bool bIncludeCRLF, bool bRealCRLF) const;
  [[nodiscard]] std::int64_t SelLength() const { return GetSelectionLength(true, false); }
  void SetSelLength(std::int64_t Value);
  /** Character offset of the ordered start (every break counts 2). */
  [[nodiscard]] std::int64_t SelStart() const;
  void SetSelStart(std::int64_t TextPos);
  void SetSelStartCol(int Value) { FSelStartX = Value; }
  void SetSelection(std::int64_t Start, std::int64_t len, bool bSilent);
  void SetSelection2(int StartX, int StartY, int EndX, int EndY, bool bRedraw, bool bFind);
  void SetSelectionSilent(int StartX, int StartY, int EndX, int EndY);
  void SetLineSelection(int line, int ax, int ALen);
  void SetSelStartPos(int line, int col, int length);
  void PosFromText(std::int64_t TextPos, int& x, int& y) const;
  /** "first=last" rows of the selection into ls; the number of rows. */
  int GetSelectionRanges(TElWideStringList& ls) const;
  void SelectAll(bool Silent);
  [[nodiscard]] bool IsInSelection(int x, int y) const;
  [[nodiscard]] bool IsSelectDelimiter(char16_t ch) const;
  [[nodiscard]] bool IsSelectDelimiterAlt(char16_t ch) const;
  [[nodiscard]] bool IsUserDelimiter(char16_t ch) const;
  [[nodiscard]] bool IsTextBeforeCaret(std::u16string_view s) const;
  void SetSelectDelimiters(std::u16string_view Value);
  void SetSelectDelimitersAlt(std::u16string_view Value);
  /** The one-row selection's text while it qualifies for smart highlighting; else empty. */
  [[nodiscard]] const std::u16string& AutoHighlightWordString() const noexcept { return FAutoHighlightWordString; }
  // Navigation.
  void MoveCursor(int dx, int dY, TShiftState shift, bool bSkipWordSymbols, bool bOnlyBeginningOfWord, bool bDeleteWord);
  void MovePage(int dP, TShiftState shift);
  void GoHome(TShiftState shift, bool bHandleWrappedLines);
  void GoEnd(TShiftState shift, bool bHandleWrappedLines);
  /** The first caret stop (grapheme boundary, or word boundary with bWord) at or after pos in
   *  row line (-1: the caret row). */
  [[nodiscard]] int NextCaretStop(int pos, bool bWord, int line) const;
  /** The last caret stop at or before pos in the caret row. */
  [[nodiscard]] int PrevCaretStop(int pos, bool bWord) const;
  /** Column x of the caret row, moved back to the start of the cluster it splits (if any). */
  [[nodiscard]] int ClusterStart(int x) const;
  [[nodiscard]] std::u16string NumberAtCursor(bool bHex) const;
  /** Rows the text area shows whole (at least 1). */
  [[nodiscard]] int CaretViewRows() const;
  // Keys: Key is a Qt::Key, or a control character (1 to 26) in ProcessKeyCommand.
  void KeyDown(int& Key, TShiftState Shift);
  void KeyPress(char16_t& Key);
  void KeyUp(int& Key, TShiftState Shift);
  void ProcessKeyCommand(int Key, TShiftState Shift);
  [[nodiscard]] const std::u16string& AltCodeDigits() const noexcept { return FAltCodeDigits; }
  // Mouse and drag and drop; X, Y are viewport pixels.
  void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
  void MouseMove(TShiftState Shift, int X, int Y);
  void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
  bool MouseSelect(Qt::MouseButton Button, TShiftState Shift, bool bAllowDrag, int X, int Y);
  /** Selects the word at the point (the double click). */
  void DoubleClickAt(TShiftState Shift, int X, int Y);
  /** Drops text at a viewport point: moved (bDel) or copied from SourceMemo's selection, or
   *  srcText when given. */
  void DropText(int x, int Y, bool bDel, TQXCustomMemo* SourceMemo, std::u16string_view srcText);
  [[nodiscard]] QPoint GetCaretXYAtCursor() const;
  [[nodiscard]] bool IsWordAtMouseCursor() const;
  /** Files dropped on the editor, for the host to open or link (the editor opens nothing
   *  itself); Shift holds the keys held at the drop. */
  std::function<void(TQXCustomMemo* Sender, const std::vector<std::u16string>& Files, TShiftState Shift)> OnDropFiles;
  // Entry points of units that join later (QXMemoKeySeams.cpp holds empty ones until then).
  // (The clipboard and the typing aids are declared with the editing engine.)
  void DuplicateCurrentLine();
  void RemoveTrailing(int line);
  void ExitMultiEditMode();
  void IndentSelectedBlock(bool bUndo);
  void UnIndentSelectedBlock(bool bUndo);
  void UnIndentFromCursor();
  // ==== End of caret, selection, navigation, keys and mouse ===================================


  // ==== Editing engine (QXMemoEdit.cpp, QXMemoInsert.cpp, QXMemoDelete.cpp, QXMemoTyping.cpp,
  // QXMemoWrapPos.cpp; the undo adapter in QXMemoUndo.cpp) ==========================================
  // Text of the document.
  /** The whole document, each break written as its row records it. */
  [[nodiscard]] std::u16string GetText() const;
  /** The whole document with every break written as CR LF. */
  [[nodiscard]] std::u16string GetMemoText() const;
  /** Replaces the whole text (plain rows); the undo list is cleared. */
  void SetText(std::u16string_view Value);
  void SetMemoText(std::u16string_view Value) { SetText(Value); }
  /** Rows StartY..EndY; CR LF only before a row that starts a logical line. */
  [[nodiscard]] std::u16string GetLineText(int StartY, int EndY) const;
  /** Writes the CR LF pieces of AText into rows Index, Index + 1, ...; pieces beyond the last row
   *  become new rows (nothing is dropped). No undo record: the document stays modified. */
  void SetLineText(std::u16string_view AText, int Index);
  /** Empties the document (undo list included, a modified document staying modified); with
   *  bInvalidate it is left with one empty row and repainted. */
  void Clear(bool bAddFirstLine, bool bInvalidate);
  [[nodiscard]] char16_t GetCharAt(int line, int index) const;
  void DeleteAt(int line, int index, int len);
  [[nodiscard]] int GetLineLength(int Index) const;
  /** The row's attribute; a default one outside the store or while closing. */
  [[nodiscard]] const TAttribute& GetLineAttributes(int index) const;
  void SetLineAttributes(int Index, const TTextAttribute& Value);

  // Change state and undo.
  [[nodiscard]] TQXUndoList& InternalUndoList() noexcept { return FUndo->List(); }
  [[nodiscard]] const TQXUndoList& InternalUndoList() const noexcept { return FUndo->List(); }
  /** Moves with every recorded edit and every change the store reports: what a long row's kept
   *  facts are checked against, so that the row need not be read through. */
  [[nodiscard]] std::uint64_t TextStamp() const noexcept;
  [[nodiscard]] TQXMemoUndo& UndoEditor() noexcept { return *FUndo; }
  void ClearAndSetModified(bool bClear, bool bOnlyIfModified);
  void Undo();
  void Redo();
  [[nodiscard]] bool CanUndo() const;
  [[nodiscard]] bool CanRedo() const;
  /** Raises OnUndoChange with the active list's state. */
  void UndoChange();
  void ClearUndoList() override;
  /** A message the user must see (a failed save, a failed undo, the clipboard): raised as
   *  OnMemoErrorMessage, or written to the log when nobody handles it. */
  void ShowErrorMessage(const std::string& Message) override;
  [[nodiscard]] bool IsLineChanged(int line) const;
  [[nodiscard]] bool IsLineChangedAndSaved(int line) const;
  void ClearUndoRedoAndLineHistory();
  /** The rows' half of a save: every changed row is marked saved at its present count, and the
   *  save point is set (Modified := False). */
  void MarkLinesSaved();
  [[nodiscard]] bool CanCopy() const;

  // Caret and selection services the primitives use.
  void SetTextCursor(int cx, int cy, bool bClearSelection);
  void SetSelection(int StartX, int StartY, int EndX, int EndY);
  [[nodiscard]] std::u16string GetSelectionText() const;
  void SetSelectionText(std::u16string_view Value) { InsertSelection(Value, false, false, false, false, false, false); }
  /** The selection corners in document order. */
  void OrderedSelection(int& sx, int& sy, int& ex, int& ey) const;

  // Insertion core.
  void InsertSelection(std::u16string_view Text, bool bEnter, bool bSelect, bool bInsertAtBOL, bool bDragDrop,
                       bool bNoUndo, bool bMoveCaret);
  void InsertText(std::u16string_view AValue, bool bInsertAtBOL);
  void InsertLine(int line, std::u16string_view Text);
  /** Without word wrap, keeps the recorded maximum row extent above the row's length. */
  void CheckMaxLength(int index);

  // Deletion and line keys.
  void DeleteChar(int OldX, int OldY);
  void Backspace();
  void DeleteSelection(bool bRepaint, bool bUndo, bool bSilent, bool bMultiDelete);
  bool DeleteLine(int index);
  bool DeleteCurrentLine();
  [[nodiscard]] int GetIndentStopAbove(int Index, int a) const;

  // Typing keys.
  int InsertChar(char16_t C);
  void OverwriteChar(char16_t C);
  void InsertTab();
  [[nodiscard]] int GetTabStopAbove(int Index, int vx, bool bVisual) const;
  void EnterPress();
  [[nodiscard]] std::u16string GetAutoIndentText() const;

  // Wrapped positions and words.
  [[nodiscard]] bool GetWrapped(int index) const;
  void SetWrapped(int index, bool Value);
  [[nodiscard]] int GetWrapStartLine(int line) const;
  [[nodiscard]] int GetRealLine(int line) const;
  [[nodiscard]] int FindRealLine(int line, int OffReal, int OffWrap) const;
  [[nodiscard]] int GetUnwrappedLine(int line, int OffsetReal, int OffsetWrapped) const;
  void LinePosFromCharOffset(std::int64_t offset, int startRow, int& x, int& row) const;
  std::u16string WordAtCursor(bool bSetSelection);

  // Word wrap (the engine is wrap/QXMemoWrap).
  void InvalidateWrap(int from, int last, bool bRepaint, bool bAllowHardWrap, bool bWrapAll);
  int WrapRange(int row, bool bAllowHardWrap);
  void WrapAll(bool bRepaint);
  void DoWrap(bool bRepaint);
  void RefreshWrap();
  void UnWrap(bool bRepaint);
  /** The WordWrap field alone, without re-cutting the rows. */
  void SetWordwrapField(bool Value) { FWordWrap = Value; }
  /** After an edit: the logical lines of rows first .. last (as they are now) cut again, the
   *  caret and selection kept on their characters; nothing at all without wrap. */
  void RewrapEdited(int first, int last) {
    if (FWordWrap || FForceWrap) InvalidateWrap(first, last, true, true, false);
  }
  std::u16string WordAtCursorPos(int& Pos, bool bSetSelection);
  [[nodiscard]] std::u16string WordAtXY(int x, int Y) const;
  [[nodiscard]] std::u16string GetStringAt(int line, int index, int len, bool bTrim) const;

  /** Overwrite mode for the typing keys (the caret's look follows it with the caret). */
  void SetOverwriteMode(bool Value) { FOverwrite = Value; }
  /** Repaint hook of one edited row (the painter comes later: it repaints the rows). */
  void InvalidateEditedRows(int first, int last);

  // The worker's staging of fold data: it computes a row's fold fields into the Temp fields and
  // the main thread commits them; a closed fold stays closed across the commit.
  void CopyLineToTempAttribute(int index);
  void CopyLineToTempAttributes(int ns, int ne);
  void CopyTempToLineAttribute(int index);
  static void CopyTempToLineAttribute(TAttribute& a);
  /** Clears the staging fields of `attribute`, or of row index's own attribute when nullptr. */
  void ClearTempLineAttribute(int index, TAttribute* attribute = nullptr);
  void ClearTempLineAttributes(int nStart, int nEnd);
  /** Clears the row's fold data and shows it; with bCheckNode a closed fold it heads opens first. */
  void ClearLineAttribute(int index, bool bCheckNode);

  // More insertion and deletion primitives.
  /** Replaces as much of the row after the selection start as the text's first line covers. */
  void OverwriteWithString(std::u16string_view AString);
  /** Every line after the first indented by the caret column, then the selection text setter. */
  void InsertIndentedText(std::u16string_view s);
  /** Replaces the selection by AValue without a record, a caret move or a repaint (replays and
   *  the search thread's replacements); only CR LF splits rows. */
  void InsertSelectionSilent(std::u16string_view AValue);
  /** AValue into row Y before column x, without a record; the caret stays. */
  void InsertTextAtXY(std::u16string_view AValue, int x, int Y);
  /** Deletes the selection without a record, a caret move or a repaint; the surviving row carries
   *  the attribute of the selection's last row (its Wrapped flag aside). */
  void DeleteSelectionSilent();
  /** Inserts W over the selection and puts the caret dx characters into it (CR LF counts 2). */
  void InsertTagShortcut(std::u16string_view W, int dx, int MacroCmd);
  /** Ctrl+Backspace and Ctrl+Delete without a selection: to the previous or next word stop. */
  void DeleteWordLeft();
  void DeleteWordRight();
  /** Word stops of a row as the word deletions use them (blanks, then a run of word characters
   *  or of symbols). */
  [[nodiscard]] int PrevWordStop(int x, int Y) const;
  [[nodiscard]] int NextWordStop(int x, int Y) const;
  /** A row position as the undo records keep it: in logical lines (the same without wrapping). */
  [[nodiscard]] TUndoPos UndoPosOf(int x, int row) const { return FUndo->LogicalPos({x, row}); }
  // ---- Line sorting (linetools/QXMemoSort.cpp) -------------------------------------------------
  // The rows of the selection (the whole document when it does not span two rows) sorted as one
  // undo step; an invalid key column is shown and nothing moves.
  void acnSortSelectedLines();
  void acnSortSelectedLinesDesc();
  void acnSortSelectedLinesNumeric();
  void acnSortSelectedLinesNumericDesc();
  void SortSelectedLines();
  void SortSelectedLinesDesc();
  void SortSelectedLinesNumeric();
  void SortSelectedLinesNumericDesc();
  /** The sort dialog's multi-key sort. */
  void acnAdvancedSort(const TAdvancedSortOptions& SortOpt);
  /** One key of columns c1 .. c2; with bNoDuplicates adjacent equal lines are reduced to one. */
  void acnSort(const std::u16string& c1, const std::u16string& c2, bool bAsc, bool bIgnoreCase, bool bNumeric,
               bool bNoDuplicates);

  /** Opens the closed fold that row head begins, so that a join moves no text into hidden rows. */
  void OpenFoldForEdit(int head);
  /** The sentence around (or after) the caret: [start, end) in document order. */
  void SentenceRange(int x, int Y, int& sx, int& sy, int& ex, int& ey) const;

  // ---- Column mode (memo/column/QXMemoColumn.cpp; X values stay character indexes) -------------
  friend class TQXMemoColumn;
  friend class TQXMemoColumnTools;
  [[nodiscard]] TQXMemoColumn& Columns() const noexcept { return *FColumns; }
  void SetColumnMode(bool Value);
  /** Display column of character index x in row `line` (tabs to TabSize stops) and back. */
  [[nodiscard]] int FromRealCursorPos(int x, int line) const;
  [[nodiscard]] int ToRealCursorPos(int vx, int line) const;
  [[nodiscard]] int ToRealCursorPos(int vx, std::u16string_view sv) const;
  [[nodiscard]] int ToRealStringPos(int vx, std::u16string_view W, int indx, int ALen) const;
  [[nodiscard]] std::u16string StringToVisual(std::u16string_view W) const;
  [[nodiscard]] static int CountLines(std::u16string_view text);
  void SetColumnCaret(int vx, int line1, int line2);
  [[nodiscard]] virtual std::u16string GetColumnSelText() const;
  [[nodiscard]] std::u16string GetColLineText(int AStartX, int AStartY, int AEndY, int AStringLen) const;
  virtual void DeleteColSelection(bool bRepaint, bool bUndo, bool bDelChar, bool bBackSpace);
  virtual void SetColSelText(std::u16string_view AValue, bool bAllColumns, bool bUndo, bool bSelect, bool bPaste,
                             bool bDropMoveText);
  /** Column mode with a block the editing keys act on: one with width, or a column caret over
   *  several rows. */
  [[nodiscard]] bool HasColumnBlock() const;

  // Paths of later modes: multiple carets and synchronised editing call these. The simple bodies
  // keep those modes safe until they exist.
  [[nodiscard]] virtual std::u16string GetMultiSelectionText() const;
  virtual void MultiEditInsertChar(char16_t C);
  virtual void MultiEditOverwriteChar(char16_t C);
  virtual void MultiEditDelete();
  virtual void MultiEditPaste(std::u16string_view Text);
  virtual void SyncInsertChar(char16_t C);
  virtual void SyncDeleteChar();
  virtual void SyncDeleteSelection();
  virtual void SyncInsertString(std::u16string_view Text);
  /** The token at the caret: the run of characters between token separators. */
  [[nodiscard]] virtual std::u16string TokenAtCursor() const;

  // Clipboard (QXMemoClipboard.cpp).
  /** The private MIME types: the whole-line marker ("1") and the exact UTF-16 text (so that
   *  U+0000 and lone surrogates pass between editors, which UTF-8 text/plain cannot carry). */
  static constexpr const char* kLineCopyMimeType = "application/x-wexo-line-copy";
  static constexpr const char* kUtf16MimeType = "application/x-wexo-utf16";
  [[nodiscard]] bool CanPaste() const;
  /** Copy and cut return the text they put on the clipboard, shared with it (never copied). */
  TClipboardText CopyToClipboard();
  TClipboardText CutToClipboard();
  void GetTextFromClipboard(std::u16string& Text, bool& bWholeLine);
  /** The clipboard's text as a paste takes it: this process's own copy shared, not copied. */
  TClipboardText SharedClipboardText(bool& bWholeLine);
  /** The stream selection's text, written once from the rows into its own buffer. */
  [[nodiscard]] TClipboardText StreamSelectionText() const;
  void PasteFromClipboard(bool bAddLineFeed);
  void SmartPasteText(std::u16string_view str, bool bInsertAtBOL, bool bForce, int nCurPos, bool bReplaceSelVariable);
  /** The clipboard's HTML as text (only the fragment between the markers when it has them). */
  void PasteFromClipboardHTML();
  /** The clipboard's RTF as an HTML fragment (memo/reformat/QXMemoPasteRtf.cpp); RTF the converter
   *  cannot read shows why and pastes nothing. */
  void PasteFromClipboardRTF2HTML();
  /** The standard edit commands: 177 select all, 768 cut, 769 copy, 770 paste, 771 clear, 772
   *  undo; others are ignored. */
  void WMCommand(int id);
  void WMClear();
  /** Attempts to reach the clipboard before giving up, and the waits between them (ms). */
  static constexpr int kClipboardAttempts = 4;
  /** Puts text on the clipboard as this editor's copy, with the whole-line marker when asked;
   *  false (with the message shown) when the clipboard cannot be reached. */
  bool WriteClipboardText(TClipboardText text, bool bWholeLine);
  /** The editor of this process whose copy the clipboard holds; nullptr for anyone else's. Only
   *  for comparing: the editor may be gone. */
  [[nodiscard]] static const TQXCustomMemo* ClipboardCopySource();
  /** The deletion of a cut after its copy: every caret, the synchronised block, the column block,
   *  the caret's whole line (nothing selected and bLineCopied) or the selection. */
  void DeleteCutText(bool bHadSelection, bool bCaretsSelect, bool bLineCopied);

  // Typing aids (QXMemoTypingAids.cpp).
  /** The syntax properties the typing aids read (the syntax definition fills them). */
  struct TTypingAidSyntax {
    std::u16string AutoCloseBraceStart, AutoCloseBraceEnd;
    std::u16string AutoCloseBlockStart, AutoCloseBlockEnd;
    bool AutoCompleteTags = false;
    /** A block whose Tag is "<" and Components ">" (tags are blocks in this syntax). */
    bool HasTagBlock = false;
  };
  /** The lexer state at a position as the aids read it. */
  struct TTypingAidState {
    bool InComment = false;  // flags 2 or 7
    bool InTag = false;      // flag 5
    bool Flag10 = false;
    bool Flag11 = false;
    int BracketId = -1;  // >= 0: inside a string or bracket construct
    int BlockId = -1;    // >= 0: inside a block of the syntax
    [[nodiscard]] bool CodePosition() const { return !InComment && !Flag11 && BracketId < 0; }
  };
  /** The syntax in force at the caret, or nullptr without one (the syntax code overrides it). */
  [[nodiscard]] virtual const TTypingAidSyntax* TypingAidSyntax() const { return FTypingAidSyntax; }
  void SetTypingAidSyntax(const TTypingAidSyntax* Value) { FTypingAidSyntax = Value; }
  /** The lexer state of row Y up to column x (the highlighter overrides it). */
  using TTypingAidStateEvent = std::function<TTypingAidState(int x, int Y)>;
  TTypingAidStateEvent OnTypingAidState;
  [[nodiscard]] virtual TTypingAidState TypingAidStateAt(int x, int Y) const;
  bool AutoCloseBrace(char16_t wc);
  bool AutoCloseBraceText(char16_t wc);
  void AutoCloseBlock(char16_t wc);
  void AutoCloseTag();
  bool EncloseSelection(char16_t AStartChar);
  bool EncloseSelection(std::u16string_view AStartString);
  /** The name of the start tag that the ">" before the caret closes; false for "/>", "/ >" and
   *  closing tags. */
  bool GetOpenTagName(std::u16string& Name) const;
  /** The word that ends at the caret (letters, digits and the underscore). */
  [[nodiscard]] std::u16string LeftWordAtCursor() const;
  /** The key handler's path for a typed character with the aids around it (brace aids before,
   *  block and tag aids after); returns true when the character was handled. */
  bool TypeCharWithAids(char16_t C);
  // ==== End of the editing engine ====================================================================

  // ---- Owned objects ---------------------------------------------------------------------------
  [[nodiscard]] TQXMemoStrings& Lines() const noexcept { return *FLines; }
  [[nodiscard]] TQXMemoStrings& InternalLines() const noexcept { return *FLines; }
  [[nodiscard]] TQXMemoStrings& MemoLines() const noexcept { return *FLines; }
  [[nodiscard]] TQXMemoStrings& HtmlLines() const noexcept { return *Html; }
  [[nodiscard]] TQXGutter& Gutter() const noexcept { return *FGutter; }
  [[nodiscard]] TQXRuler& Ruler() const noexcept { return *FRuler; }
  [[nodiscard]] TElWideStringList& CodeExplorerTagsList() const noexcept { return *FCodeExplorerTagsList; }
  [[nodiscard]] TElWideStringList& AutoCompleteList() const noexcept;
  [[nodiscard]] TElWideStringList& HighlightExpressionList() const noexcept { return *FHighlightExpressionList; }
  [[nodiscard]] TElWideStringList& HighlightSelections() const noexcept { return *FHighlightSelections; }
  [[nodiscard]] TElWideStringList& HighlightWords() const noexcept { return *FHighlightWords; }
  [[nodiscard]] TElWideStringList& HighlightFinds() const noexcept { return *FHighlightFinds; }
  [[nodiscard]] TElWideStringList& MonitorLogFileOptions() const noexcept { return *FMonitorLogFileOptions; }
  [[nodiscard]] TElWideStringList& TodoList() const noexcept { return *FTodoList; }
  [[nodiscard]] TElWideStringList& LSPDiagnostics() const noexcept { return *FLSPDiagnostics; }
  [[nodiscard]] std::vector<TMultiCursorPos>& MultiCursorList() noexcept;
  [[nodiscard]] const TSyncData& SyncData() const noexcept { return FSyncData; }
  [[nodiscard]] QLabel* LinePanel() const noexcept { return FLinePanel; }
  [[nodiscard]] QFrame* CursorLine() const noexcept { return FCursorLine; }
  [[nodiscard]] int ScrollBarThickness() const noexcept { return FScrollBarThickness; }

  // ---- Timers --------------------------------------------------------------------------------
  platform::qt::TTimer FoldNodeFadeTimer;
  platform::qt::TTimer FDocumentMapPreviewTimer;
  platform::qt::TTimer FAbbreviationHintTimer;
  platform::qt::TTimer FAutoCompletionHintTimer;
  platform::qt::TTimer FJSONTimer;
  platform::qt::TTimer FMultiCursorTimer;
  platform::qt::TTimer FColorHintTimer;
  platform::qt::TTimer FScrollTimer;
  platform::qt::TTimer FScrollVTimerOff;
  platform::qt::TTimer FScrollHTimerOff;
  platform::qt::TTimer FAutoCompleteTimer;
  void JSONTimerTick();
  /** Scrolls while a mouse selection is dragged outside the text (QXMemoGeometry.cpp). */
  virtual void ScrollTimerTick();
  virtual void VertScrollBarHideTimerTick();
  virtual void HorzScrollBarHideTimerTick();
  virtual void AutoCompleteTimerTick();

  // ---- Properties with behaviour ---------------------------------------------------------------
  [[nodiscard]] int ActiveLine() const noexcept { return FActiveLine; }
  void SetActiveLine(int Value);
  [[nodiscard]] int AltFontHeight() const noexcept { return FAltFontHeight; }
  void SetAltFontHeight(int Value);
  [[nodiscard]] int FontHeight() const noexcept { return FFontHeight; }
  void SetFontHeight(int Value);
  [[nodiscard]] bool AutoHideHorzScrollBar() const noexcept { return FAutoHideHorzScrollBar; }
  void SetAutoHideHorzScrollBar(bool Value);
  [[nodiscard]] bool AutoHideVertScrollBar() const noexcept { return FAutoHideVertScrollBar; }
  void SetAutoHideVertScrollBar(bool Value);
  [[nodiscard]] TAutoHintParameters AutoHintParameters() const noexcept { return FAutoHintParameters; }
  void SetAutoHintParameters(TAutoHintParameters Value);
  [[nodiscard]] TColor BkColor() const noexcept { return FBkColor; }
  void SetBkColor(TColor Value) { SetColorIndexed(0, Value); }
  [[nodiscard]] TColor SelColor() const noexcept { return FSelColor; }
  void SetSelColor(TColor Value) { SetColorIndexed(1, Value); }
  [[nodiscard]] TColor SelBkColor() const noexcept { return FSelBkColor; }
  void SetSelBkColor(TColor Value) { SetColorIndexed(2, Value); }
  /** BkColor (0), SelColor (1), SelBkColor (2); a value that is no colour is refused. */
  void SetColorIndexed(int Index, TColor Value);
  [[nodiscard]] TBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  [[nodiscard]] bool Ctl3D() const noexcept { return FCtl3D; }
  void SetCtl3D(bool Value);
  [[nodiscard]] int CaretWidth() const noexcept { return FCaretWidth; }
  void SetCaretWidth(int Value);
  [[nodiscard]] int CharSpaceEx() const noexcept { return FCharSpaceExTemp; }
  void SetCharSpaceEx(int Value);
  [[nodiscard]] Qt::CursorShape Cursor() const noexcept { return FCursor; }
  [[nodiscard]] TColor CursorLineColor() const noexcept { return FCursorLineColor; }
  void SetCursorLineColor(TColor Value);
  [[nodiscard]] TMarginLineType CursorLineType() const noexcept { return FCursorLineType; }
  void SetCursorLineType(TMarginLineType Value);
  /** How links look in plain text: colours and font style (a background of clNone: none). */
  void SetUrlStyle(TColor TextColor, TColor BkColor, platform::qt::TFontStyles Style) noexcept {
    FUrlColor = TextColor;
    FUrlBkColor = BkColor;
    FUrlFontStyle = Style;
  }
  [[nodiscard]] TColor UrlColor() const noexcept { return FUrlColor; }
  [[nodiscard]] TColor UrlBkColor() const noexcept { return FUrlBkColor; }
  [[nodiscard]] platform::qt::TFontStyles UrlFontStyle() const noexcept { return FUrlFontStyle; }
  /** The two colours of the current fold block's highlight in the gutter. */
  void SetFoldHighlightColors(TColor First, TColor Second) noexcept {
    FFoldHighlightColor = First;
    FFoldHighlightColor2 = Second;
  }
  [[nodiscard]] TColor FoldHighlightColor() const noexcept { return FFoldHighlightColor; }
  [[nodiscard]] TColor FoldHighlightColor2() const noexcept { return FFoldHighlightColor2; }
  /** The marker behind the text of a folded row. */
  void SetFoldMarkStyle(TColor TextColor, TColor BkColor, platform::qt::TFontStyles Style) noexcept {
    FFoldMarkStyle = {TextColor, BkColor, Style};
  }
  [[nodiscard]] TColor FoldMarkTextColor() const noexcept { return FFoldMarkStyle.TextColor; }
  [[nodiscard]] TColor FoldMarkBkColor() const noexcept { return FFoldMarkStyle.BkColor; }
  /** The fold glyph style, 0 … 13; other values are ignored. */
  void SetNodeIndex(int Value) noexcept {
    if (Value >= 0 && Value <= 13) FNodeIndex = Value;
  }
  [[nodiscard]] int FontIncreaseValue() const noexcept { return FFontIncreaseValue; }
  void SetFontIncreaseValue(int Value);
  [[nodiscard]] TFontQuality FontQuality() const noexcept { return FFontQuality; }
  void SetFontQuality(TFontQuality Value);
  [[nodiscard]] TColor GutterColor() const noexcept { return FGutter->FColor; }
  void SetGutterColor(TColor Value);
  [[nodiscard]] TColor GutterColorTo() const noexcept { return FGutter->FColorTo; }
  void SetGutterColorTo(TColor Value);
  [[nodiscard]] TColor GutterTextColor() const noexcept { return FGutter->FTextColor; }
  void SetGutterTextColor(TColor Value);
  [[nodiscard]] int GutterWidth() const noexcept { return FGutterWidth; }
  void SetGutterWidth(int Value);
  [[nodiscard]] bool HighlightBraces() const noexcept { return FHighlightBraces.load(std::memory_order_relaxed); }
  void SetHighlightBraces(bool Value);
  [[nodiscard]] bool HighlightWordInsideMethod() const noexcept { return FHighlightWordInsideMethod.load(std::memory_order_relaxed); }
  void SetHighlightWordInsideMethod(bool Value);
  [[nodiscard]] bool LineNumbers() const noexcept { return FLineNumbers; }
  void SetLineNumbers(bool Value);
  [[nodiscard]] int LineNumberStart() const noexcept { return FLineNumberStart; }
  void SetLineNumberStart(int Value);
  [[nodiscard]] bool MemoActive() const noexcept { return FMemoActive; }
  void SetMemoActive(bool Value);
  [[nodiscard]] bool NoUpdate() const noexcept { return FNoUpdate; }
  void SetNoUpdate(bool Value);
  [[nodiscard]] bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool Value);
  void SetRightMargin(int Value);
  [[nodiscard]] TColor RightMarginColor() const noexcept { return FRightMarginColor; }
  void SetRightMarginColor(TColor Value);
  [[nodiscard]] int RulerHeight() const noexcept { return FRuler->FVisible ? FRuler->FHeight : 0; }
  void SetRulerHeight(int Value);
  [[nodiscard]] bool RunningWine() const noexcept { return FRunningWine; }
  void SetRunningWine(bool Value) { FRunningWine = Value; }
  [[nodiscard]] TScrollStyle ScrollBars() const noexcept { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  [[nodiscard]] bool ShowCursorLine() const noexcept { return FShowCursorLine; }
  void SetShowCursorLine(bool Value);
  [[nodiscard]] bool ShowRuler() const noexcept { return FRuler->FVisible; }
  void SetShowRuler(bool Value);
  [[nodiscard]] bool SmartHighlight() const noexcept { return FSmartHighlightOptions.Enabled; }
  void SetSmartHighlight(bool Value);
  [[nodiscard]] bool SmartHighlightCase() const noexcept { return FSmartHighlightOptions.CaseSensitive; }
  void SetSmartHighlightCase(bool Value) { FSmartHighlightOptions.CaseSensitive = Value; }
  [[nodiscard]] bool SmartHighlightWholeWords() const noexcept { return FSmartHighlightOptions.OnlyWholeWords; }
  void SetSmartHighlightWholeWords(bool Value) { FSmartHighlightOptions.OnlyWholeWords = Value; }
  [[nodiscard]] const TSmartHighlightOptions& SmartHighlightOptions() const noexcept { return FSmartHighlightOptions; }
  /** An EditorConfig tab width, else indent size, above 0 wins over the written value; the size
   *  stays within 1 .. 64. */
  void SetTabSize(int Value);
  void SetTabOptions(bool bPreserve, bool bAsSpaces);
  [[nodiscard]] bool MonitorLogFileMode() const noexcept { return FMonitorLogFileMode; }
  /** The log-following switch itself comes with the editing engine; this keeps the flag. */
  void SetMonitorLogFileMode(bool Value);
  [[nodiscard]] int CurrentDPI() const noexcept { return FCurrentDPI; }
  void SetCurrentDPI(int Value) { FCurrentDPI = Value > 0 ? Value : platform::kDefaultDpi; }
  [[nodiscard]] bool Closing() const noexcept { return FClosing.load(std::memory_order_relaxed); }
  [[nodiscard]] bool HaltBkThread() const noexcept { return FHaltBkThread.load(std::memory_order_relaxed); }
  /** The halt flag as the host writes it (focus changes): halts or releases the worker. */
  void SetHaltBkThread(bool Value);
  void SetBinaryMode(bool Value);
  [[nodiscard]] bool UpdateCodeExplorer() const noexcept { return FUpdateCodeExplorer.load(std::memory_order_relaxed); }
  void SetUpdateCodeExplorer(bool Value);
  [[nodiscard]] bool UpdateCodeExplorerTags() const noexcept { return FUpdateCodeExplorerTags.load(std::memory_order_relaxed); }
  void SetUpdateCodeExplorerTags(bool Value);
  [[nodiscard]] bool UpdateSpelling() const noexcept { return FUpdateSpelling.load(std::memory_order_relaxed); }
  void SetUpdateSpelling(bool Value);
  [[nodiscard]] bool UpdateFolding() const noexcept { return FUpdateFolding.load(std::memory_order_relaxed); }
  void SetUpdateFolding(bool Value);
  [[nodiscard]] bool UpdateSyntax() const noexcept { return FUpdateSyntax.load(std::memory_order_relaxed); }
  void SetUpdateSyntax(bool Value) { SetSyntaxUpdate(Value); }
  [[nodiscard]] bool Modified() const;
  void SetModified(bool Value);
  [[nodiscard]] bool ModifiedAndSaved() const noexcept { return FModifiedAndSaved; }
  void SetModifiedAndSaved(bool Value) { FModifiedAndSaved = Value; }
  [[nodiscard]] const std::u16string& HighlightMatchingWord() const noexcept { return FHighlightMatchingWord; }
  [[nodiscard]] int HighlightMatchingWordStart() const noexcept { return FHighlightMatchingWordStart; }
  [[nodiscard]] int HighlightMatchingWordEnd() const noexcept { return FHighlightMatchingWordEnd; }
  [[nodiscard]] TBracePoint LeftBrace() const noexcept { return FLeftBrace; }
  [[nodiscard]] TBracePoint RightBrace() const noexcept { return FRightBrace; }
  /** Stores a bracket pair found for the caret (1-based columns) and repaints the rows of the
   *  old and the new pair. */
  void UpdateBraceLines(int xLeft, int yLeft, int xRight, int yRight);
  [[nodiscard]] int AutoCompletionHeight() const noexcept;
  [[nodiscard]] TCellSize CellSize() const noexcept { return FCellSize; }
  [[nodiscard]] const std::u16string& SelectDelimiters() const noexcept { return FSelectDelimiters; }
  [[nodiscard]] const std::u16string& SelectDelimitersAlt() const noexcept { return FSelectDelimitersAlt; }
  [[nodiscard]] const std::u16string& CachedDelimiters() const noexcept { return FCachedDelimiters; }
  [[nodiscard]] const std::u16string& LeftBraces() const noexcept { return FLeftBraces; }
  [[nodiscard]] const std::u16string& RightBraces() const noexcept { return FRightBraces; }
  [[nodiscard]] int TagLine(int Index) const noexcept {
    return Index >= 0 && Index < static_cast<int>(FTaglines.size()) ? FTaglines[static_cast<std::size_t>(Index)] : -1;
  }
  [[nodiscard]] TFullPos SelCharPos() const noexcept { return FSelCharPos; }
  [[nodiscard]] TTagPosData TagPosData() const noexcept { return FTagPosData; }
  [[nodiscard]] std::u16string MacroFolder() const { return FMacroFolder; }
  [[nodiscard]] int UndoLimit() const noexcept { return FUndoLimit; }
  void SetUndoLimit(int Value);
  [[nodiscard]] int UndoSize() const noexcept { return FUndoLimit; }
  void SetUndoSize(int Value) { SetUndoLimit(Value); }
  [[nodiscard]] int InvalidateCounter() const noexcept { return FInvalidateCounter.load(std::memory_order_relaxed); }
  void SetInvalidateCounter(int Value) noexcept { FInvalidateCounter.store(Value, std::memory_order_relaxed); }
  void IncInvalidateCounter() noexcept { FInvalidateCounter.fetch_add(1, std::memory_order_relaxed); }

  // ---- Plain properties ------------------------------------------------------------------------
  WEXO_MEMO_PROPERTY(bool, AutoIndent)
  WEXO_MEMO_PROPERTY(bool, TabAsSpaces)
  void SetPreserveTab(bool Value) { FPreserveTab = Value; }
  WEXO_MEMO_PROPERTY(bool, WantTab)
  WEXO_MEMO_PROPERTY(bool, SmartTab)
  WEXO_MEMO_PROPERTY(bool, SmartBackspace)
  WEXO_MEMO_PROPERTY(bool, SmartPaste)
  WEXO_MEMO_PROPERTY(bool, DelErase)
  WEXO_MEMO_PROPERTY(bool, OverwritePasteMode)
  WEXO_MEMO_PROPERTY(bool, PasteDoNotMoveCursor)
  WEXO_MEMO_PROPERTY(bool, AutoCloseBraces)
  WEXO_MEMO_PROPERTY(bool, AutoCloseBracesText)
  WEXO_MEMO_PROPERTY(bool, AutoCloseBlocks)
  WEXO_MEMO_PROPERTY(bool, AutoBlockOnLine)
  WEXO_MEMO_PROPERTY(bool, EncloseSelectionWithParenthesis)
  WEXO_MEMO_PROPERTY(bool, EncloseSelectionWithQuotes)
  WEXO_MEMO_PROPERTY(bool, HomeKeyToLineStart)
  WEXO_MEMO_PROPERTY(bool, NotepadCursor)
  WEXO_MEMO_PROPERTY(bool, TripleClickToSelectLine)
  WEXO_MEMO_PROPERTY(bool, AllowDragText)
  WEXO_MEMO_PROPERTY(bool, ProcessShortcuts)
  WEXO_MEMO_PROPERTY(bool, CaseSensitive)
  WEXO_MEMO_PROPERTY(bool, TagsCaseSensitive)
  void SetHandleCSV(bool Value) { FHandleCSV = Value; }
  WEXO_MEMO_PROPERTY(int, ClipTabs)
  WEXO_MEMO_PROPERTY(bool, ResetUndoBuffer)
  WEXO_MEMO_PROPERTY(bool, ChangeHistoryUndo)
  WEXO_MEMO_PROPERTY(bool, ChangeHistoryRedo)
  /** 0 and automatic detection (50001) store the system code page (QXMemoEncoding.cpp). */
  void SetDefaultEncoding(int Value);
  void SetCodePageXML(int Value) { FCodePageXML = Value; }
  void SetDetectAll(bool Value) { FDetectAll = Value; }
  void SetDetectUTF8(bool Value) { FDetectUTF8 = Value; }
  WEXO_MEMO_PROPERTY(bool, IsOpenedAsBinaryFile)
  void SetIsASCII(bool Value) { FIsASCII = Value; }
  WEXO_MEMO_PROPERTY(std::string, TempFilePath)
  WEXO_MEMO_PROPERTY(std::string, ServerPath)
  WEXO_MEMO_PROPERTY(bool, LoadedFromServer)
  WEXO_MEMO_PROPERTY(bool, NewDocument)
  WEXO_MEMO_PROPERTY(bool, NewAtStartup)
  WEXO_MEMO_PROPERTY(bool, HasLoaded)
  WEXO_MEMO_PROPERTY(bool, CanSaveFileInfo)
  WEXO_MEMO_PROPERTY(int, Version)
  WEXO_MEMO_PROPERTY(bool, CopyLineToClipboard)
  WEXO_MEMO_PROPERTY(bool, KeepTrailing)
  WEXO_MEMO_PROPERTY(std::string, EdCfg_Charset)
  void SetEdCfg_EndOfLine(std::string Value) { FEdCfg_EndOfLine = std::move(Value); }
  // ---- Document properties, conversions, clones and split views (memo/encoding/) ----
  // EditorConfig values win over the plain settings as long as they are set; values compare
  // without regard to case, and one that is neither "true" nor "false" counts as not set.
  [[nodiscard]] bool SaveWithoutTrailingSpaces() const { return FSaveWithoutTrailingSpaces; }
  void SetSaveWithoutTrailingSpaces(bool Value);
  [[nodiscard]] bool InsertFinalNewline() const { return FInsertFinalNewline; }
  void SetInsertFinalNewline(bool Value);
  [[nodiscard]] int EdCfg_IndentSize() const { return FEdCfg_IndentSize; }
  void SetEdCfg_IndentSize(int Value);
  [[nodiscard]] int EdCfg_TabWidth() const { return FEdCfg_TabWidth; }
  void SetEdCfg_TabWidth(int Value);
  [[nodiscard]] std::string EdCfg_IndentStyle() const { return FEdCfg_IndentStyle; }
  void SetEdCfg_IndentStyle(std::string Value);
  [[nodiscard]] std::string EdCfg_InsertFinalNewline() const { return FEdCfg_InsertFinalNewline; }
  void SetEdCfg_InsertFinalNewline(std::string Value);
  [[nodiscard]] std::string EdCfg_TrimTrailingWhitespace() const { return FEdCfg_TrimTrailingWhitespace; }
  void SetEdCfg_TrimTrailingWhitespace(std::string Value);
  /** The whole document with each row's own line break. */
  [[nodiscard]] std::u16string GetFileTypeText() const;
  /** As GetFileTypeText, or with bSelection the selected text with each row's own break. */
  [[nodiscard]] std::u16string GetMixedCRLFText(bool bSelection) const;
  /** Makes this (new) editor a copy of AMemo: rows, undo history, bookmarks, encoding; the copy
   *  counts as modified. */
  void CloneFromMemo(const TQXCustomMemo& AMemo);
  /** Couples this editor with ctrl as a split view; ctrl is the slave when asSlave. */
  void AssignSplitMemo(TQXCustomMemo* ctrl, bool asSlave);
  [[nodiscard]] TQXCustomMemo* SplitMemo() const;
  /** The OEM view's rows back to text of the current code page; IsASCII is the caller's. */
  void ConvertAsciiLinesToString();
  // ---- End of document properties
  /** Empties the EditorConfig values (sizes -1: not set). */
  void ClearEditorConfigProperties();
  WEXO_MEMO_PROPERTY(bool, ActiveSplitView)
  WEXO_MEMO_PROPERTY(bool, SplitSlave)
  WEXO_MEMO_PROPERTY(bool, UpdatingSplitWindow)
  WEXO_MEMO_PROPERTY(int, CaretScrollDistance)
  WEXO_MEMO_PROPERTY(int, CaretScrollVDistance)
  void SetaCurX(int Value) { FCurX = Value; }
  void SetaCurY(int Value) { FCurY = Value; }
  WEXO_MEMO_PROPERTY(int, cPosX)
  WEXO_MEMO_PROPERTY(int, cPosY)
  WEXO_MEMO_PROPERTY(unsigned, CaretX)
  WEXO_MEMO_PROPERTY(unsigned, CaretY)
  [[nodiscard]] bool CaretVisible() const noexcept { return FCaretVisible; }
  [[nodiscard]] bool HasCaret() const noexcept { return FHasCaret; }
  [[nodiscard]] bool Overwrite() const noexcept { return FOverwrite; }
  void SetSelStartX(int Value) { FSelStartX = Value; }
  void SetSelStartY(int Value) { FSelStartY = Value; }
  void SetSelEndX(int Value) { FSelEndX = Value; }
  void SetSelEndY(int Value) { FSelEndY = Value; }
  WEXO_MEMO_PROPERTY(bool, SelectionDrag)
  WEXO_MEMO_PROPERTY(bool, SelectionMode)
  WEXO_MEMO_PROPERTY(bool, SelectionMoveCaret)
  WEXO_MEMO_PROPERTY(bool, ExtendedSelection)
  [[nodiscard]] bool MultiEditMode() const noexcept { return FMultiEditMode; }
  /** Raises OnSelectionChange (true when the mode changes) and switches the mode when allowed. */
  void SetMultiEditMode(bool Value);
  WEXO_MEMO_PROPERTY(bool, AllowMultiEditMode)
  [[nodiscard]] bool SyncEdit() const noexcept { return FSyncEdit; }
  WEXO_MEMO_PROPERTY(std::u16string, UserDelimiters)
  WEXO_MEMO_PROPERTY(int, OpenCurX)
  WEXO_MEMO_PROPERTY(int, OpenCurY)
  WEXO_MEMO_PROPERTY(QPoint, OpenSelStart)
  WEXO_MEMO_PROPERTY(QPoint, OpenSelEnd)
  WEXO_MEMO_PROPERTY(int, PreviousCurY)
  WEXO_MEMO_PROPERTY(int, CurrentNavigateY)
  WEXO_MEMO_PROPERTY(int, PrevNavigateY)
  WEXO_MEMO_PROPERTY(int, NavigationHistoryOffset)
  WEXO_MEMO_PROPERTY(bool, HasCursorMoved)
  WEXO_MEMO_PROPERTY(bool, LeftButtonDown)
  WEXO_MEMO_SHARED_PROPERTY(bool, KeyIsDown)
  WEXO_MEMO_SHARED_PROPERTY(int, KeyScroll)
  [[nodiscard]] int LeftCol() const noexcept { return FLeftCol; }
  [[nodiscard]] int Margin() const noexcept { return FMargin; }
  void SetMargin(int Value) { FMargin = Value < 0 ? 0 : Value; }
  WEXO_MEMO_PROPERTY(int, MaxTextWidth)
  WEXO_MEMO_PROPERTY(TMarginLineType, MarginLine)
  WEXO_MEMO_PROPERTY(TMarginLineType, RightMarginLine)
  WEXO_MEMO_PROPERTY(TColor, MarginLineColor)
  WEXO_MEMO_PROPERTY(bool, GreedyVerticalScroll)
  WEXO_MEMO_PROPERTY(bool, NoResize)
  [[nodiscard]] bool LetRefresh() const noexcept { return FLetRefresh; }
  WEXO_MEMO_PROPERTY(bool, SuspendPainting)
  WEXO_MEMO_PROPERTY(bool, RepositionCaret)
  WEXO_MEMO_PROPERTY(int, OldFontHeight)
  WEXO_MEMO_PROPERTY(int, OldAltFontHeight)
  WEXO_MEMO_PROPERTY(int, OldHexFontSize)
  WEXO_MEMO_PROPERTY(int, ListFontSize)
  WEXO_MEMO_PROPERTY(std::u16string, ListFontName)
  WEXO_MEMO_PROPERTY(bool, UseAltFont)
  WEXO_MEMO_PROPERTY(TScrollMode, ScrollMode)
  WEXO_MEMO_PROPERTY(TOffsetScrollMode, OffsetScrollMode)
  WEXO_MEMO_PROPERTY(bool, isDefault)
  /** Re-wraps or unwraps the document; its text, modified state and caret character stay. */
  void SetWordWrap(bool Value);
  void SetForcewrapLength(int Value) { FForcewrapLength = std::clamp(Value, 1, 16384); }
  void SetWrapAtRightMargin(bool Value) {
    FWrapAtRightMargin = Value;
    if (Value) FWrapAtColumn = false;
  }
  void SetHardWrapAtRightMargin(bool Value) {
    FHardWrapAtRightMargin = Value && !BinaryMode() && (FWrapAtRightMargin || FWrapAtColumn);
  }
  void SetWrapAtColumn(bool Value) {
    FWrapAtColumn = Value;
    if (Value) FWrapAtRightMargin = false;
  }
  void SetWrapAtColumnValue(int Value) { FWrapAtColumnValue = Value < 1 ? 1 : Value; }
  void SetWrapAtAbsoluteMargin(bool Value) { FWrapAtAbsoluteMargin = Value; }
  void SetWrapAtComplexBreakpoints(bool Value) { FWrapAtComplexBreakpoints = Value; }
  void SetIndentWrappedLines(bool Value) { FIndentWrappedLines = Value; }
  WEXO_MEMO_PROPERTY(bool, DisplayWrapMarkers)
  WEXO_MEMO_PROPERTY(bool, WordwrapStatus)
  WEXO_MEMO_PROPERTY(TColor, BkTextColor)
  WEXO_MEMO_PROPERTY(TColor, BackgroundColor)
  WEXO_MEMO_PROPERTY(TColor, LineHighlightColor)
  WEXO_MEMO_PROPERTY(TColor, LineHighlightBorderColor)
  WEXO_MEMO_PROPERTY(bool, HighlightLine)
  WEXO_MEMO_PROPERTY(bool, HighlightLineBorder)
  WEXO_MEMO_PROPERTY(bool, SystemSelectionColors)
  WEXO_MEMO_PROPERTY(bool, TransparentSelection)
  WEXO_MEMO_PROPERTY(TColor, SelectionColor)
  WEXO_MEMO_PROPERTY(bool, ShowSpaces)
  WEXO_MEMO_PROPERTY(bool, ShowTabs)
  WEXO_MEMO_PROPERTY(bool, ShowCRLF)
  WEXO_MEMO_PROPERTY(bool, ShowControlCharactersInSelection)
  WEXO_MEMO_PROPERTY(TColor, CtrlColor)
  WEXO_MEMO_PROPERTY(TColor, CtrlColorBk)
  WEXO_MEMO_PROPERTY(bool, CtrlColorFollowSyntax)
  WEXO_MEMO_PROPERTY(bool, ShowIndentLines)
  WEXO_MEMO_PROPERTY(bool, ShowIndentLinesDashed)
  WEXO_MEMO_PROPERTY(bool, ShowIndentLinesDotted)
  WEXO_MEMO_PROPERTY(TColor, IndentLineColor1)
  WEXO_MEMO_PROPERTY(TColor, IndentLineColor2)
  WEXO_MEMO_PROPERTY(TColor, IndentLineColor3)
  WEXO_MEMO_PROPERTY(TColor, IndentGuideColor)
  WEXO_MEMO_PROPERTY(int, IndentLineWidth)
  WEXO_MEMO_PROPERTY(int, IndentGuideWidth)
  WEXO_MEMO_PROPERTY(TColor, LineChangedColor)
  WEXO_MEMO_PROPERTY(TColor, LineChangedSavedColor)
  WEXO_MEMO_PROPERTY(bool, EnableLeftMargin)
  WEXO_MEMO_PROPERTY(TColor, ErrorLineColor)
  WEXO_MEMO_PROPERTY(TColor, WarningLineColor)
  WEXO_MEMO_PROPERTY(TColor, InformationLineColor)
  WEXO_MEMO_PROPERTY(TColor, HintLineColor)
  WEXO_MEMO_PROPERTY(TColor, SpellLineColor)
  WEXO_MEMO_PROPERTY(int, SpellLineWidth)
  WEXO_MEMO_PROPERTY(TColor, ThemeFace)
  WEXO_MEMO_PROPERTY(TColor, ThemeLight)
  WEXO_MEMO_PROPERTY(TColor, ThemeDark)
  WEXO_MEMO_PROPERTY(bool, HtmlMultiSyntax)
  WEXO_MEMO_SHARED_PROPERTY(bool, IsHtml)
  WEXO_MEMO_SHARED_PROPERTY(bool, XML)
  WEXO_MEMO_SHARED_PROPERTY(bool, IsJSON)
  WEXO_MEMO_PROPERTY(bool, HighlightHtml)
  WEXO_MEMO_PROPERTY(bool, HighlightXML)
  WEXO_MEMO_PROPERTY(bool, AllowSyntaxInStrings)
  WEXO_MEMO_PROPERTY(std::u16string, ASPLanguage)
  WEXO_MEMO_PROPERTY(int, ASPXLanguage)
  WEXO_MEMO_PROPERTY(bool, ManualHighlighter)
  WEXO_MEMO_PROPERTY(bool, OpenHighlighter)
  WEXO_MEMO_PROPERTY(bool, ScriptSymbols)
  WEXO_MEMO_SHARED_PROPERTY(bool, DoThreadInvalidate)
  void SetAllowNodes(bool Value) noexcept { FAllowNodes.store(Value, std::memory_order_relaxed); }
  void SetRegionNodes(bool Value) { FRegionNodes = Value; }
  WEXO_MEMO_PROPERTY(bool, FoldComments)
  WEXO_MEMO_PROPERTY(bool, AlwaysShowFoldNodes)
  [[nodiscard]] bool FoldNodesVisible() const noexcept { return FFoldNodesVisible; }
  [[nodiscard]] int NodeIndex() const noexcept { return FNodeIndex; }
  WEXO_MEMO_PROPERTY(TColor, NodeColor)
  WEXO_MEMO_PROPERTY(TColor, RgnColor)
  WEXO_MEMO_PROPERTY(TColor, BlockLineColor)
  WEXO_MEMO_PROPERTY(bool, BlockShow)
  WEXO_MEMO_SHARED_PROPERTY(bool, HighlightFoldBlock)
  WEXO_MEMO_SHARED_PROPERTY(bool, HighlightCurrentNode)
  WEXO_MEMO_PROPERTY(bool, HighlightCurrentNodeAll)
  WEXO_MEMO_PROPERTY(int, HighlightCurrentNodeMin)
  WEXO_MEMO_PROPERTY(bool, IgnoreSmallFolds)
  WEXO_MEMO_PROPERTY(int, IgnoreSmallFoldsNr)
  WEXO_MEMO_PROPERTY(bool, OnlyDisplayNamedFolds)
  WEXO_MEMO_PROPERTY(bool, OpenAndFoldAll)
  WEXO_MEMO_PROPERTY(bool, OpenAndFoldNested)
  WEXO_MEMO_PROPERTY(bool, AllwaysCloseNestedNodes)
  WEXO_MEMO_PROPERTY(bool, AllowFoldHint)
  WEXO_MEMO_PROPERTY(int, CurFoldStart)
  WEXO_MEMO_PROPERTY(int, CurFoldEnd)
  WEXO_MEMO_PROPERTY(int, OldFoldLine)
  WEXO_MEMO_PROPERTY(std::u16string, FoldLines)
  WEXO_MEMO_PROPERTY(std::u16string, RegionLines)
  WEXO_MEMO_PROPERTY(std::u16string, SelFoldLines)
  WEXO_MEMO_PROPERTY(std::u16string, BookmarkLines)
  WEXO_MEMO_PROPERTY(std::u16string, LinemarkLines)
  WEXO_MEMO_PROPERTY(bool, DisplayBookmarks)
  WEXO_MEMO_PROPERTY(TColor, BookmarkColor)
  WEXO_MEMO_PROPERTY(bool, BookmarksModified)
  WEXO_MEMO_PROPERTY(bool, ShowIndentLineOnActiveNode)
  WEXO_MEMO_SHARED_PROPERTY(bool, HighlightBracesWhenInside)
  WEXO_MEMO_PROPERTY(bool, MultiColorBraces)
  WEXO_MEMO_PROPERTY(bool, BraceHighlightBold)
  WEXO_MEMO_PROPERTY(TColor, BraceHighlightColor)
  WEXO_MEMO_PROPERTY(TColor, BraceHighlightColorE)
  WEXO_MEMO_PROPERTY(bool, BraceHighlightRectangle)
  WEXO_MEMO_PROPERTY(TColor, BraceHighlightTextColor)
  WEXO_MEMO_PROPERTY(TColor, BraceHighlightTextColorE)
  WEXO_MEMO_PROPERTY(bool, BraceHighlightUnderline)
  WEXO_MEMO_PROPERTY(TColor, TagHighlightColor)
  WEXO_MEMO_PROPERTY(TColor, TagHighlightColor2)
  WEXO_MEMO_PROPERTY(TColor, InTagHighlightColor)
  WEXO_MEMO_PROPERTY(TColor, InTagHighlightColor2)
  WEXO_MEMO_PROPERTY(TColor, InTagHighlightColor3)
  WEXO_MEMO_SHARED_PROPERTY(bool, UpdateCheckTagsToHighlight)
  WEXO_MEMO_PROPERTY(TColor, HighlightFindColor)
  WEXO_MEMO_PROPERTY(TColor, HighlightFindColorText)
  WEXO_MEMO_PROPERTY(TColor, HighlightSelectionColor)
  WEXO_MEMO_PROPERTY(TColor, HighlightSelectionColorText)
  WEXO_MEMO_PROPERTY(TColor, HighlightWordsColor)
  WEXO_MEMO_PROPERTY(TColor, HighlightWordsColorText)
  WEXO_MEMO_PROPERTY(TColor, AutoHighlightWordsColor)
  WEXO_MEMO_PROPERTY(TColor, AutoHighlightWordsColorText)
  WEXO_MEMO_PROPERTY(bool, HighlightColorValues)
  WEXO_MEMO_PROPERTY(TColor, SearchHighlightColor)
  WEXO_MEMO_PROPERTY(TColor, SearchHighlightTextColor)
  WEXO_MEMO_PROPERTY(bool, SearchHighlightEnabled)
  WEXO_MEMO_PROPERTY(TColor, SyncEditColor)
  WEXO_MEMO_PROPERTY(TColor, SyncEditBkColor)
  [[nodiscard]] bool ShowDocumentMap() const noexcept { return FShowDocumentMap; }
  [[nodiscard]] int DocumentMapWidth() const noexcept { return FDocumentMapWidth; }
  WEXO_MEMO_PROPERTY(int, DocumentMapFontSize)
  WEXO_MEMO_PROPERTY(TColor, DocumentMapBkColor)
  WEXO_MEMO_PROPERTY(TColor, DocumentMapPageColor)
  WEXO_MEMO_PROPERTY(TColor, DocumentMapPageColorBk)
  [[nodiscard]] bool DocumentmapHideScrollbar() const noexcept { return FDocumentmapHideScrollbar; }
  WEXO_MEMO_PROPERTY(TDocumentMapRedrawType, DocMapDrawType)
  WEXO_MEMO_PROPERTY(bool, LetShowDocumentMapHandle)
  WEXO_MEMO_PROPERTY(bool, MapHintCtrl)
  WEXO_MEMO_SHARED_PROPERTY(bool, UpdateDocumentMap)
  WEXO_MEMO_SHARED_PROPERTY(bool, UpdateDocumentMapInvalidate)
  WEXO_MEMO_SHARED_PROPERTY(bool, UpdateInvalidate)
  [[nodiscard]] int HexBytesPerRow() const noexcept { return FHexBytesPerRow; }
  [[nodiscard]] int HexBytesPerColumn() const noexcept { return FHexBytesPerColumn; }
  WEXO_MEMO_PROPERTY(int, HexFontSize)
  WEXO_MEMO_PROPERTY(std::u16string, HexFontName)
  WEXO_MEMO_PROPERTY(TColor, HexAnsiColor)
  WEXO_MEMO_PROPERTY(TColor, HexTextColor)
  WEXO_MEMO_PROPERTY(TColor, HexGutterColor)
  WEXO_MEMO_PROPERTY(TColor, HexGutterTextColor)
  WEXO_MEMO_PROPERTY(TColor, HexGutterCurrentLineColor)
  WEXO_MEMO_PROPERTY(bool, EndTagsAtCompletion)
  WEXO_MEMO_PROPERTY(bool, RecordMacro)
  [[nodiscard]] bool AutoCompleteIncludeEmmet() const noexcept;
  void SetAutoCompleteIncludeEmmet(bool Value);
  [[nodiscard]] bool FuzzyAutoCompleteSearch() const noexcept;
  void SetFuzzyAutoCompleteSearch(bool Value);
  [[nodiscard]] bool WordCompleteActive() const noexcept;
  void SetWordCompleteActive(bool Value);
  WEXO_MEMO_PROPERTY(bool, EnableCodeHint)
  WEXO_MEMO_PROPERTY(bool, EnableParamHint)
  WEXO_MEMO_PROPERTY(bool, EnableColorHint)
  WEXO_MEMO_PROPERTY(bool, EnableImageHint)
  WEXO_MEMO_PROPERTY(bool, ShowCodeHintBelow)
  WEXO_MEMO_PROPERTY(bool, ShowParamHintBelow)
  WEXO_MEMO_PROPERTY(TAutoHintParameterPosition, AutoHintParameterPosition)
  WEXO_MEMO_PROPERTY(int, AutoHintParameterDelay)
  WEXO_MEMO_PROPERTY(bool, AllowURLClick)
  WEXO_MEMO_PROPERTY(bool, UrlAware)
  WEXO_MEMO_PROPERTY(std::u16string, SpellLanguage)
  WEXO_MEMO_PROPERTY(bool, UpdateClones)
  WEXO_MEMO_PROPERTY(bool, UpdatePreviewFile)
  WEXO_MEMO_PROPERTY(bool, ShowMiniToolbar)
  WEXO_MEMO_PROPERTY(bool, FindScroll)
  WEXO_MEMO_PROPERTY(bool, SearchContinue)
  WEXO_MEMO_PROPERTY(bool, SearchContinueBeep)
  WEXO_MEMO_PROPERTY(std::u16string, SearchContinueMessage)
  WEXO_MEMO_PROPERTY(bool, ReplaceAll)
  WEXO_MEMO_PROPERTY(bool, AllowTextDiffEvent)
  [[nodiscard]] bool LSPSyncronized() const noexcept { return FLSPSyncronized; }
  /** On: every change of the text is queued for the host's language server (memo/lsp). */
  void SetLSPSyncronized(bool Value);
  [[nodiscard]] TTextCoding TextCoding() const noexcept { return FTextCoding; }
  [[nodiscard]] bool HighlightSelectionWord() const noexcept { return FHighlightSelectionWord; }
  [[nodiscard]] int DoubleClickTime() const noexcept { return FDoubleClickTime; }
  [[nodiscard]] int KeyboardCodePage() const noexcept { return FKeyboardCodePage; }

  // ---- Fonts and text metrics (measuring comes with the font code) ---------------------------
  // FONTS AND METRICS BLOCK: fields and methods owned by the font and metrics unit.
  [[nodiscard]] const QFont& Font() const noexcept { return FFont; }
  /** Copies the font into the main font: FontHeight from it, UseAltFont off; the host then
   *  calls FontChanged. */
  void SetFont(const QFont& Value);
  [[nodiscard]] const QFont& AltFont() const noexcept { return FAltFont; }
  /** Copies the font into the alternative font: AltFontHeight from it, UseAltFont on. */
  void SetAltFont(const QFont& Value);
  [[nodiscard]] const QFont& PrintFont() const noexcept { return FPrintFont; }
  /** The printer's font; printing measures with it (on `printer` when given). */
  void SetPrintFont(const QFont& Value, QPaintDevice* printer = nullptr);
  [[nodiscard]] bool MonospacedFont() const override { return FMonospacedFont; }
  /** Re-measures the main font: cell size, fixed pitch, tab stop, leading, weight variants.
   *  The handler that runs last (this or AltFontChanged) sets the cells. */
  virtual void FontChanged();
  /** Re-measures the alternative font. */
  virtual void AltFontChanged();
  /** After a font change that altered the metrics: what holds pixel places is measured again. */
  void RemeasureAfterFontChange();
  [[nodiscard]] TFontWeight* FontWeight() const noexcept { return FFontWeight.get(); }
  [[nodiscard]] TFontWeight* FontWeightAlt() const noexcept { return FFontWeightAlt.get(); }
  /** Bold faces wider than regular ones: segments are then drawn without font style. */
  [[nodiscard]] bool DisableBoldItalic() const noexcept { return FDisableBoldItalic; }
  [[nodiscard]] bool InternalFontLeading() const noexcept { return FInternalFontLeading != 0; }
  /** Pixels above the text inside a row: CharSpaceEx div 2. */
  [[nodiscard]] int TextLead() const noexcept { return FTextLead; }
  /** One tab stop in pixels (TabSize cells), and the document map's. */
  [[nodiscard]] int TabInt() const noexcept { return FTabInt; }
  [[nodiscard]] int DocMapTabInt() const noexcept { return FDocMapTabInt; }
  /** Pixel width of the first CharX characters of row ALine; missing characters count as
   *  spaces; 0 for a row that does not exist or CharX <= 0. */
  [[nodiscard]] int TextLength(int ALine, int CharX, bool bPrinter, bool bDocumentMap);
  /** Turns the columns x1, x2, x3 of row ALine into pixel offsets in place (columns past the
   *  row's end extend by whole cells); ACanvas's font replaces the editor's when given. */
  void TextPoints(int ALine, int& x1, int& x2, int& x3, bool bDocumentMap, TCanvas* ACanvas = nullptr);
  /** The fonts of the canvases and the measuring of rows (the painter draws with these). */
  [[nodiscard]] TQXMemoFonts& MemoFonts() noexcept { return FMemoFonts; }
  /** What the font handlers read of the editor. */
  [[nodiscard]] TFontSettings CurrentFontSettings() const;
  // Measuring for the line store's wrapping of proportional rows.
  [[nodiscard]] int TextFit(std::u16string_view text, int maxWidth) const override;
  [[nodiscard]] int SpaceWidth() const override;
  // END OF FONTS AND METRICS BLOCK

  // ==== Saving, reloading and backups (QXMemoSave.cpp) =============================================
  /** Writes the store to FileName by the safe-save recipe; unless it is a temporary copy, the
   *  document is then marked saved and the file's time stamp read back. A refusal or a failure
   *  leaves the file and the document's state as they were. */
  virtual TSaveResult SaveToFile(const std::string& FileName, const TMemoSaveFlags& Flags);
  /** The after-save bookkeeping: changed rows marked saved, the save point set, not new. */
  void Saved(bool bSilent);
  /** Reads the file (TempFilePath with bTempFile) again, keeping caret, top row, bookmarks, line
   *  marks and word wrap where the rows still exist; false when the file does not exist. A
   *  failing read throws after the worker and TempFilePath are put right. */
  bool ReloadFile(bool bTempFile);
  /** The document's bytes as a save would write them. */
  void SaveToStream(TStream& Stream);
  /** The state of the document's file at the last save or reload (links followed). */
  [[nodiscard]] const std::optional<platform::FileStamp>& DiskStamp() const noexcept { return FDiskStamp; }
  void SetDiskStamp(std::optional<platform::FileStamp> Value) { FDiskStamp = std::move(Value); }
  /** Records the stamp and time stamp of FileName as they are on disk now. */
  void RecordDiskStamp(const std::string& FileName);
  // END OF SAVING BLOCK

  // WINDOW BLOCK: what the main window's opener sets directly.
  /** Switches between the text and the hex view (hexview/QXHexViewSwitch.cpp). */
  void SetHexView(bool Value);
  [[nodiscard]] TQXHexView& HexViewer() const noexcept { return *FHexViewer; }
  // END OF WINDOW BLOCK

  // ---- Events ----------------------------------------------------------------------------------
  TMemoBoolVarEvent OnAllowSpellCheck;
  TMemoIntegerEvent OnAnnotationClickEvent;
  TMemoNotifyEvent OnAutoCompletion;
  TMemoAutoMacroExecuteEvent OnAutoMacroExecute;
  TMemoStringEvent OnBackupError;
  TMemoBeforeAutoCompletionEvent OnBeforeAutoCompletion;
  TMemoNotifyEvent OnCanceltAutoCompletion;
  TMemoNotifyEvent OnChange;
  TMemoClassCompletionEntryEvent OnClassCompletionEntry;
  TMemoClipboardEvent OnClipboard;
  TMemoCodeExplorerUpdateEvent OnCodeExplorerUpdate;
  TMemoBoolEvent OnColumnModeChange;
  TMemoNotifyEvent OnCursorChange;
  TMemoDebugWriteEvent OnDebugWrite;
  TMemoExpandAbbreviationEvent OnExpandAbbreviation;
  TMemoBoolVarEvent OnExpandAbbreviationAtCursor;
  TMemoNotifyEvent OnFind;
  TMemoFocusedEvent OnFocused;
  TMemoBoolEvent OnFollowTail;
  TMemoImagesEvent OnGetAutoCompleteImages;
  TMemoIntegerVarEvent OnGetAutoCompletionHeight;
  TMemoAutoCompletionListEvent OnGetAutoCompletionList;
  TGetMonitorLogFileOptionsEvent OnGetFollowTailOptions;
  TMemoHTMLColorEvent OnGetHTMLColor;
  TMemoIntegerVarEvent OnGetKeyboardCodePage;
  TMemoImagesEvent OnGetNodeImages;
  TMemoParameterHintEvent OnGetParameterHint;
  TMemoTokenListEvent OnGetStopTagCompletionList;
  TMemoTokenListEvent OnGetTagCompletionList;
  TMemoTokenListEvent OnGetTagkeyCompletionList;
  TMemoImagesEvent OnGetToolbarImages;
  TMemoNotifyEvent OnGotoDeclarationLSP;
  TMemoLineEvent OnGutterClick;
  TMemoLineEvent OnGutterRightClick;
  TMemoBoolEvent OnHexEditChange;
  TMemoHintEvent OnHintForToken;
  TMemoHintEvent OnHintForWord;
  TMemoBoolVarEvent OnHoverRequest;
  TMemoIntegerEvent OnHScrollChange;  // sender nil from the horizontal wheel
  TMemoIncrementalChangeEvent OnIncrementalChange;
  TMemoEntryEvent OnInsertAutoCompletionEntry;
  TMemoEntryEvent OnInsertStopTagCompletionEntry;
  TMemoEntryEvent OnInsertTagCompletionEntry;
  TMemoEntryEvent OnInsertTagkeyCompletionEntry;
  TMemoStringEvent OnLogOutputEvent;
  TMemoBoolVarEvent OnLSPSignatureHint;
  TMemoNotifyEvent OnMemoChange;
  TMemoClickEvent OnMemoClickEvent;
  TMemoNotifyEvent OnMemoCompletionLSP;
  TMemoCompletionResolveEvent OnMemoCompletionResolveLSP;
  TMemoStringEvent OnMemoLSPHoverLinkAction;
  TMemoReadBooleanSettingEvent OnMemoReadBooleanSetting;
  TMemoReadLanguageValueEvent OnMemoReadLanguageValue;
  TMemoStringEvent OnMemoErrorMessage;
  TMemoWorkProgressEvent OnMemoWorkProgress;
  TMemoWriteBooleanSettingEvent OnMemoWriteBooleanSetting;
  TMemoMouseWheelEvent OnMouseWheelDown;
  TMemoMouseWheelEvent OnMouseWheelUp;
  TMemoBoolVarEvent OnOverwriteToggle;
  TMemoRegExMatchEvent OnRegExMatch;
  TMemoRegExMatchEvent OnRegExMatchThread;
  TMemoRegExMatchNextEvent OnRegExMatchNext;
  TMemoRegExMatchNextEvent OnRegExMatchNextThread;
  TMemoRegExSubjectEvent OnRegExSubject;
  TMemoRegExSubjectEvent OnRegExSubjectThread;
  TMemoNotifyEvent OnReplace;
  TMemoIntegerEvent OnSaveAutoCompletionHeight;
  TMemoBoolEvent OnSelectionChange;
  TMemoNotifyEvent OnShowColorDialog;
  TMemoShowParameterHintEvent OnShowParameterHint;
  TMemoSortAutoCompletionListEvent OnSortAutoCompletionList;
  TMemoSpellCheckEvent OnSpellCheck;
  TMemoNotifyEvent OnStartAutoCompletion;
  TMemoNotifyEvent OnStatusChange;
  TMemoNotifyEvent OnTextDiffUpdate;
  TMemoUndoChangeEvent OnUndoChange;
  TMemoUpdateCodeExplorerTagsListEvent OnUpdateCodeExplorerTagsList;
  TMemoUpdateTodoListEvent OnUpdateTodoList;
  TMemoStringEvent OnURLClick;
  TMemoIntegerEvent OnVScrollChange;
  TMemoWordCompleteEvent OnWordComplete;

  // ==== Options the main window applies (menus: app/MemoOptions.cpp) ===============================
  /** Ignored in binary mode; the view is laid out again. */
  /** Ignored in binary mode; the view is laid out again (docmap/QXDocumentMapSwitch.cpp). */
  void SetShowDocumentMap(bool Value);
  [[nodiscard]] TQXDocumentMap* DocumentMap() const noexcept { return FDocumentMap; }
  /** The worker's request: repaints the map when what it shows changed (a state it drew plain
   *  is stored now, an edit); nothing while the line store is locked. */
  void DoInvalidateDocumentMap();
  friend class TQXDocumentMap;
  friend class TQXDocumentMapPreviewWindow;
  friend class docmap::TMapRowPainter;
  void SetDocumentMapWidth(int Value) {
    FDocumentMapWidth = Value < 0 ? 0 : Value;
    ResizeEditor();
  }
  void SetDocumentmapHideScrollbar(bool Value) {
    FDocumentmapHideScrollbar = Value;
    ResizeEditor();
  }
  /** Hex-view settings (hexview/QXHexViewSwitch.cpp): 16, 24 or 32 units a row, 1 or 2 bytes a group. */
  void SetHexBytesPerRow(int Value);
  void SetHexBytesPerColumn(int Value);
  void SetHexTextAsAscii(bool Value);
  /** The completion list object's switch and delay (milliseconds; a negative delay switches
   *  completion off). */
  [[nodiscard]] bool AutoCompletionActive() const noexcept;
  void SetAutoCompletionActive(bool Value);
  [[nodiscard]] int AutoCompletionDelay() const noexcept;
  void SetAutoCompletionDelay(int Value);
  /** The annotation panel's width, used while the editor has one. */
  [[nodiscard]] int AnnotationPanelWidth() const noexcept { return FAnnotationPanelWidth; }
  void SetAnnotationPanelWidth(int Value) { FAnnotationPanelWidth = Value < 0 ? 0 : Value; }

protected:
  int FAnnotationPanelWidth = 20;
  // ==== End of the options the main window applies =================================================

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

  /** Whether the worker may do work for this editor (shown, not closing). */
  void UpdateWorkerActive();

  // ==== Caret, keys and mouse: event overrides and state ========================================
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void WordLeft(bool bSkipWordSymbols);
  void WordRight(bool bSkipWordSymbols);
  void WordEndRight(bool bSkipWordSymbols);
  bool StepToNextRowStart();
  void WordStartRight(bool bSkipWordSymbols);
  void WordStartLeft(bool bSkipWordSymbols);
  /** Word boundaries of the double-click drag. */
  [[nodiscard]] QPoint WordStartBeforeForDrag(int x, int y) const;
  [[nodiscard]] QPoint WordEndAfterForDrag(int x, int y) const;
  /** Starts a text drag of the selection (QDrag with text/plain). */
  void StartTextDrag();
  std::u16string FAltCodeDigits;
  TShiftState FKeyShift;           // modifiers of the key event being handled
  bool FDragPending = false;       // a press inside the selection may become a text drag
  QPoint FDragPressPos;
  bool FDropped = false;           // the running drag ended in a drop on an editor
  TQXCustomMemo* FDropTargetMemo = nullptr;
  // ==== End of caret, keys and mouse state ======================================================

  // ---- 1. Text and undo ----------------------------------------------------------------------
  std::unique_ptr<TQXMemoStrings> FLines;
  std::unique_ptr<TQXMemoStrings> Html;
  bool FModified = false;
  // Editing engine: the undo adapter (it owns the undo list) and a change made without a record.
  std::unique_ptr<TQXMemoUndo> FUndo = std::make_unique<TQXMemoUndo>(*this);
  bool FChangedWithoutRecord = false;
  // Editing engine: the typing aids' syntax properties (not owned).
  const TTypingAidSyntax* FTypingAidSyntax = nullptr;
  bool FModifiedAndSaved = false;
  bool FResetUndoBuffer = false;
  bool FChangeHistoryUndo = false;
  bool FChangeHistoryRedo = false;
  bool FSetDropUndo = false;
  int FUndoLimit = 100;
  TTextCoding FTextCoding = TTextCoding::tcAnsi;
  int FDefaultEncoding = 0;
  int FCodePageXML = -1;
  bool FDetectAll = false;
  bool FDetectUTF8 = false;
  bool FUseBOM = false;
  std::atomic<bool> FBinaryMode{false};  // worker reads
  bool FIsOpenedAsBinaryFile = false;
  std::string FFilePath;
  std::string FTempFilePath;
  std::string FServerPath;
  bool FLoadedFromServer = false;
  bool FNewDocument = false;
  bool FNewAtStartup = false;
  bool FOpeningFile = false;
  bool FHasLoaded = false;
  bool FCanSaveFileInfo = false;
  int FVersion = 0;
  bool FCopyLineToClipboard = false;
  bool FKeepTrailing = false;
  bool FSaveWithoutTrailingSpaces = false;
  bool FInsertFinalNewline = false;
  bool FHasTabs = false;
  std::string FEdCfg_Charset;
  std::string FEdCfg_EndOfLine;
  int FEdCfg_IndentSize = -1;
  std::string FEdCfg_IndentStyle;
  std::string FEdCfg_InsertFinalNewline;
  int FEdCfg_TabWidth = -1;
  std::string FEdCfg_TrimTrailingWhitespace;

  // ---- 2. Split view -------------------------------------------------------------------------
  QWidget* FSplitMemo = nullptr;
  QWidget* FSplitControl = nullptr;
  bool FSplitSlave = false;
  bool FActiveSplitView = false;
  bool FUpdatingSplitWindow = false;

  // ---- 3. Caret and selection ------------------------------------------------------------------
  int FCurX = 0, FCurY = 0, FOldCurX = 0, FPreviousCurY = 0;
  // The display column a run of Up and Down keys keeps (and the caret it left, which tells the
  // run's next key), so that a row where the column falls inside a tab or a cluster does not
  // move it; SetCurY takes FVerticalGoal in place of the caret's column while it is set.
  struct TColumnGoal {
    int Column = -1;
    int X = -1;
    int Y = -1;
  } FColumnGoal;
  int FVerticalGoal = -1;
  int FcPosX = 0, FcPosY = 0;
  unsigned FCaretX = 0, FCaretY = 0;
  int FCaretWidth = 1;
  bool FCaretVisible = false;
  bool FHasCaret = false;
  bool FHideCaret = false;
  bool FletgetCaretTime = true;
  bool FRepositionCaret = false;
  bool FMoveCaretXY = false;
  bool FOverwrite = false;
  int FSelStartX = 0, FSelStartY = 0, FSelEndX = 0, FSelEndY = 0;
  int FPrevSelX = 0, FPrevSelY = 0;
  TFullPos FSelCharPos{-1, -1};
  int BSelLine = -1, BSelStart = -1, BSelLen = -1;
  bool FSelectionDrag = false;
  bool FSelectionMoveCaret = false;
  bool FExtendedSelection = false;
  bool FSelectionMode = false;
  int FOpenCurX = 0, FOpenCurY = 0;
  QPoint FOpenSelStart{0, 0}, FOpenSelEnd{0, 0};
  int FCaretScrollDistance = 10;
  int FCaretScrollVDistance = 1;
  int FCurrentNavigateY = -1000, FPrevNavigateY = -1000;
  int FNavigationHistoryOffset = 0;
  std::u16string FCachedDelimiters;
  std::u16string FSelectDelimiters;
  std::u16string FSelectDelimitersAlt;
  std::u16string FUserDelimiters;
  std::u16string FTempdelimiters;
  bool FDotPoint = false;
  bool FHasCursorMoved = true;
  bool FAutoCompleteDotPending = false;  // a completion dot waits for its list

  // ---- 4. Multiple carets, column mode, synchronised editing ----------------------------------
  bool FMultiEditMode = false;
  bool FAllowMultiEditMode = false;
  bool FMultiCursorSolid = false;
  bool FColumnMode = false;
  bool FColumnModeRelease = false;
  bool FSyncEdit = false;
  bool FSyncModified = false;
  bool FSyncBlock = false;
  TSyncData FSyncData;
  TColor FSyncEditColor = colors::clBlack;
  TColor FSyncEditBkColor = colors::RGB(224, 252, 255);

  // ---- 5. View -------------------------------------------------------------------------------
  int FTopLine = 0, FRealTopLine = 0, FPrevTopLine = 0, FLeftCol = 0, FLastLeftCol = 0;
  TCellSize FCellSize;
  int FTextLead = 0;
  int FMargin = 1;
  int FGutterWidth = 32;
  int FRightMargin = 80;
  TColor FRightMarginColor = colors::RGB(226, 226, 226);
  TMarginLineType FRightMarginLine = TMarginLineType::mNone;
  TMarginLineType FMarginLine = TMarginLineType::mNone;
  TColor FMarginLineColor = colors::clGray;
  int FMaxLength = 0;
  int FMaxTextWidth = 0;
  TScrollStyle FScrollBars = TScrollStyle::ssBoth;
  TScrollMode FScrollMode = TScrollMode::smAuto;
  TOffsetScrollMode FOffsetScrollMode = TOffsetScrollMode::osmNone;
  bool FGreedyVerticalScroll = false;
  bool FCanShowVScrollbar = false;
  bool FAutoHideHorzScrollBar = false;
  bool FAutoHideVertScrollBar = false;
  int FScrollBarThickness = 17;
  bool FDoNotScroll = false;
  std::atomic<int> FKeyScroll{0};  // worker reads
  QRect FLastSize;
  int FLineWrapIndent = 0;
  bool FSizeMove = false;
  bool FNoResize = false;
  bool FLetRefresh = true;
  int FZoomValue = 100;
  int FFontIncreaseValue = 0;
  int FCurrentDPI = 0;
  int FCharSpaceEx = 0, FCharSpaceExTemp = 0;
  std::vector<int> FCharWidthArray;
  int FTabInt = 0, FDocMapTabInt = 0;
  int FOffset = 0;
  int FSkipLine = -1;
  bool FUseRTL = false;
  bool FSuspendPainting = false;
  bool FNoUpdate = false;
  bool FUpdate = false;
  bool FUpdateDraw = false;
  bool FUpdateRedrawLine = false;
  std::atomic<int> FInvalidateCounter{0};       // worker counts
  std::atomic<bool> FUpdateInvalidate{false};   // worker reads
  std::atomic<bool> FDoThreadInvalidate{false}; // worker reads
  bool FWordWrapHScroll = false;
  int FInternalFontLeading = 0;
  bool FMonospacedFont = true;
  QLabel* FLinePanel = nullptr;  // child widget
  std::u16string FLinePanelString;
  std::unique_ptr<TQXGutter> FGutter;
  std::unique_ptr<TQXRuler> FRuler;
  bool FEnableLeftMargin = true;
  bool FLineNumbers = false;
  int FLineNumberStart = 1;
  TBorderStyle FBorderStyle = TBorderStyle::bsNone;
  bool FCtl3D = false;
  Qt::CursorShape FCursor = Qt::IBeamCursor;

  // ---- 6. Back buffers -----------------------------------------------------------------------
  std::unique_ptr<platform::qt::TBitmap> FBmpOut, FBmpOutTemp;  // view
  std::unique_ptr<QImage> FBmpDocMapOut, FLineBitmap;
  QFont FPrintFont;
  bool FPrintSyntax = false;
  bool FPrintWrap = false;

  // ---- 7. Word wrap --------------------------------------------------------------------------
  bool FWordWrap = false;
  bool FForceWrap = false;
  int FForcewrapLength = 4096;
  bool FWrapAtRightMargin = false;
  bool FWrapAtColumn = false;
  int FWrapAtColumnValue = 80;
  bool FWrapAtAbsoluteMargin = false;
  bool FHardWrapAtRightMargin = false;
  bool FWrapAtComplexBreakpoints = false;
  bool FIndentWrappedLines = true;
  bool FDisplayWrapMarkers = false;
  bool FWordwrapStatus = false;
  bool FInvalidatingWrap = false;
  bool FWordWrapOnAccessMode = false;
  std::vector<int> FWWList;

  // ---- 8. Editing options --------------------------------------------------------------------
  int FTabSize = 4;
  bool FTabAsSpaces = true;
  bool FPreserveTab = true;
  bool FWantTab = true;
  bool FAutoIndent = true;
  bool FSmartTab = false;
  bool FSmartBackspace = false;
  bool FSmartPaste = false;
  bool FDelErase = false;
  bool FReadOnly = false;
  bool FOverwritePasteMode = false;
  bool FPasteDoNotMoveCursor = false;
  bool FAutoCloseBraces = false;
  bool FAutoCloseBracesText = false;
  bool FAutoCloseBlocks = false;
  bool FAutoBlockOnLine = false;
  bool FEncloseSelectionWithParenthesis = true;
  bool FEncloseSelectionWithQuotes = true;
  bool FHomeKeyToLineStart = false;
  bool FNotepadCursor = false;
  bool FTripleClickToSelectLine = true;
  bool FAllowDragText = true;
  bool FProcessShortcuts = false;
  bool FCaseSensitive = false;
  bool FTagsCaseSensitive = false;
  bool FHandleCSV = false;
  int FClipTabs = 0;

  // ---- 9. Fonts (FONTS AND METRICS BLOCK) ---------------------------------------------------
  QFont FFont;
  QFont FAltFont;
  bool FUseAltFont = false;
  TFontQuality FFontQuality = TFontQuality::fqClearTypeNatural;
  int FFontHeight = 0, FAltFontHeight = 0;
  int FFontSize = 0, FAltFontSize = 0;
  int FOldFontHeight = 0, FOldAltFontHeight = 0;
  std::unique_ptr<TFontWeight> FFontWeight;
  std::unique_ptr<TFontWeight> FFontWeightAlt;
  mutable TQXMemoFonts FMemoFonts;
  std::uint64_t FStoreChanges = 0;  // the store's change notices so far
  std::u16string FMeasureBuffer;
  bool FDisableBoldItalic = false;
  std::u16string FListFontName = u"Tahoma";
  int FListFontSize = 10;
  // END OF FONTS AND METRICS BLOCK

  // ---- 10. Colours and marks -------------------------------------------------------------------
  TColor FBkColor = colors::clWhite;
  TColor FSelColor = colors::clWhite;
  TColor FSelBkColor = colors::clNavy;
  TColor FBkTextColor = colors::clWhite;
  TColor FBackgroundColor = colors::clWhite;
  TColor FSelectionColor = colors::clHighlight;
  bool FSystemSelectionColors = false;
  bool FTransparentSelection = true;
  TColor FThemeLight = colors::clWhite;
  TColor FThemeDark = colors::clGradientActiveCaption;
  TColor FThemeFace = colors::clBtnFace;
  TColor FLineHighlightColor = colors::RGB(255, 251, 240);
  TColor FLineHighlightBorderColor = colors::clNone;
  bool FHighlightLine = true;
  bool FHighlightLineBorder = true;
  int FActiveLine = -1;
  TColor FNodeColor = colors::RGB(128, 160, 240);
  TColor FRgnColor = colors::clGray;
  TColor FBlockLineColor = colors::clGray;
  bool FBlockShow = true;
  TColor FBookmarkColor = colors::clBlack;
  TColor FLineChangedColor = colors::clBlack;
  TColor FLineChangedSavedColor = colors::clBlack;
  TColor FErrorLineColor = colors::RGB(220, 80, 120);
  TColor FWarningLineColor = colors::RGB(250, 180, 80);
  TColor FInformationLineColor = colors::RGB(80, 120, 250);
  TColor FHintLineColor = colors::RGB(80, 250, 120);
  TColor FSpellLineColor = colors::clRed;
  int FSpellLineWidth = 1;
  TColor FIndentLineColor1 = colors::clBlack, FIndentLineColor2 = colors::clBlack, FIndentLineColor3 = colors::clBlack;
  TColor FIndentGuideColor = colors::clBlack;
  int FIndentGuideWidth = 1;
  int FIndentLineWidth = 1;
  bool FShowIndentLines = false;
  bool FShowIndentLinesDashed = false;
  bool FShowIndentLinesDotted = true;
  bool FShowIndentLineOnActiveNode = false;
  bool FShowSpaces = false;
  bool FShowTabs = false;
  bool FShowCRLF = false;
  bool FShowControlCharactersInSelection = false;
  TColor FCtrlColor = colors::RGB(128, 128, 128);
  TColor FCtrlColorBk = colors::clNone;
  bool FCtrlColorFollowSyntax = false;
  bool FShowCursorLine = false;
  QFrame* FCursorLine = nullptr;  // child widget
  TColor FCursorLineColor = colors::clGray;
  TMarginLineType FCursorLineType = TMarginLineType::mSolid;

  // ---- 11. Syntax (style objects come with the syntax code) ------------------------------------
  bool FHasSyntaxStyles = false;
  bool FHtmlMultiSyntax = false;
  std::atomic<bool> FIsHtml{false};  // worker reads
  std::atomic<bool> FXML{false};
  std::atomic<bool> FIsJSON{false};
  bool FIsASCII = false;
  bool FHighlightHtml = false;
  bool FHighlightXML = false;
  bool FAllowSyntaxInStrings = false;
  std::u16string FASPLanguage;
  int FASPXLanguage = 0;
  std::u16string FAutoSyntaxName;
  bool FManualHighlighter = false;
  bool FOpenHighlighter = false;
  bool FScriptSymbols = false;
  TRTFTableRanges FRTFTableRanges;
  std::atomic<bool> FUpdateSyntax{false};  // request, worker reads

  // ---- 12. Folding ---------------------------------------------------------------------------
  std::atomic<bool> FAllowNodes{false};  // worker reads
  bool FRegionNodes = true;
  bool FFoldComments = false;
  bool FAlwaysShowFoldNodes = true;
  bool FFoldNodesVisible = true;
  TFoldNodeVisibilityRec FoldNodesVisibilityRec;
  int FNodeIndex = 2;
  std::atomic<bool> FHighlightFoldBlock{true};  // worker reads
  int FFoldHighlightCurrent = -1;
  int FFoldHighlightMatching = -1;
  int FCurFoldStart = -1, FCurFoldEnd = -1;
  int FOldFoldLine = -1;
  bool FIgnoreSmallFolds = false;
  int FIgnoreSmallFoldsNr = 5;
  bool FOnlyDisplayNamedFolds = false;
  bool FOpenAndFoldAll = false, FOpenAndFoldNested = false;
  bool FAllwaysCloseNestedNodes = false;
  bool FHaveSelNodes = false;
  std::atomic<bool> FHighlightCurrentNode{false};  // worker reads
  bool FHighlightCurrentNodeAll = true;
  int FHighlightCurrentNodeMin = 3;
  bool FAllowFoldHint = true;
  std::u16string FFoldLines, FRegionLines, FSelFoldLines;
  std::atomic<bool> FUpdateFolding{false};  // request, worker reads
  std::unique_ptr<TQXMemoFolding> FFolding;
  std::unique_ptr<TQXMemoWrap> FWrap;
  std::unique_ptr<TQXMemoRewrap> FRewrap;
  std::unique_ptr<TQXMemoColumn> FColumns;
  std::unique_ptr<TQXMemoMatching> FMatching;

  // ---- 13. Bookmarks ---------------------------------------------------------------------------
  std::array<bool, 10> FBookmarkList{};
  std::unique_ptr<TQXMemoBookmarks> FBookmarks;
  std::u16string FBookmarkLines, FLinemarkLines;
  bool FDisplayBookmarks = false;
  bool FBookmarksModified = true;

  // ---- 14. Braces, tags, code structure --------------------------------------------------------
  std::u16string FLeftBraces;
  std::u16string FRightBraces;
  TBracePoint FLeftBrace, FRightBrace;
  std::atomic<bool> FHighlightBraces{true};            // worker reads
  std::atomic<bool> FHighlightBracesWhenInside{true};  // worker reads
  bool FMultiColorBraces = false;
  TColor FBraceHighlightColor = colors::clBlack, FBraceHighlightColorE = colors::clBlack;
  TColor FBraceHighlightTextColor = colors::clBlack, FBraceHighlightTextColorE = colors::clBlack;
  bool FBraceHighlightBold = false, FBraceHighlightRectangle = false, FBraceHighlightUnderline = false;
  TTagPosData FTagPosData;
  std::array<int, 21> FTaglines{};
  bool isTags = false;
  TColor FTagHighlightColor = colors::RGB(0, 200, 255);
  TColor FTagHighlightColor2 = colors::clBlack;
  TColor FInTagHighlightColor = colors::clBlack, FInTagHighlightColor2 = colors::clBlack, FInTagHighlightColor3 = colors::clBlack;
  std::atomic<bool> FUpdateCheckTagsToHighlight{false};  // worker reads
  std::u16string FHighlightMatchingWord;
  TColor FHighlightMatchingWordColor = colors::clBlack;
  int FHighlightMatchingWordStart = 0, FHighlightMatchingWordEnd = 0;
  std::atomic<bool> FHighlightWordInsideMethod{true};  // worker reads
  std::unique_ptr<TElWideStringList> FCodeExplorerTagsList;
  std::atomic<bool> FUpdateCodeExplorer{true};       // request, worker writes too
  std::atomic<bool> FUpdateCodeExplorerTags{false};  // request
  bool FEndTagsAtCompletion = false;

  // ---- 15. Highlight lists -------------------------------------------------------------------
  std::unique_ptr<TElWideStringList> FHighlightSelections, FHighlightWords, FHighlightFinds;
  std::unique_ptr<TElWideStringList> FHighlightExpressionList;
  bool FHighlightSelectionWord = false;
  bool FHighlightWholeWords = false;
  bool FTwoWords = false;
  std::u16string FAutoHighlightWordString;
  TColor FHighlightFindColor = colors::RGB(255, 120, 0), FHighlightFindColorText = colors::clWhite;
  TColor FHighlightSelectionColor = colors::RGB(80, 180, 80), FHighlightSelectionColorText = colors::clWhite;
  TColor FHighlightWordsColor = colors::clRed, FHighlightWordsColorText = colors::clYellow;
  TColor FAutoHighlightWordsColor = colors::clGreen, FAutoHighlightWordsColorText = colors::clWhite;
  TSmartHighlightOptions FSmartHighlightOptions;
  bool FOldHighlightSelectedWords = false;
  bool FHighlightColorValues = true;
  TColor FSearchHighlightColor = colors::clBlack, FSearchHighlightTextColor = colors::clBlack;
  bool FSearchHighlightEnabled = false;

  // ---- 16. Document map ----------------------------------------------------------------------
  bool FShowDocumentMap = false;
  int FDocumentMapWidth = 180;
  TColor FDocumentMapBkColor = colors::clWhite;
  TColor FDocumentMapPageColor = colors::clGray;
  TColor FDocumentMapPageColorBk = colors::clBlack;
  int FDocumentMapFontSize = 0;
  DocumentMapRecord FDocumentMapInfo;
  TDocumentMapRedrawType FDocMapDrawType = TDocumentMapRedrawType::dmrForce;
  bool FDocumentMapScroll = false;
  bool FDocumentmapHideScrollbar = false;
  int FOldDocMapLine = -1;
  std::atomic<bool> FUpdateDocumentMap{false};            // worker reads
  std::atomic<bool> FUpdateDocumentMapInvalidate{false};  // worker reads
  bool FLetShowDocumentMapHandle = false;
  bool FDocumentHandleDrag = false;
  int FDocumentMapHandleY = 0;
  bool FMapHintCtrl = false;
  bool FMemoActive = false;

  // ---- 17. Hex view --------------------------------------------------------------------------
  bool FHexView = false;
  int FHexBytesPerRow = 0;
  int FHexBytesPerColumn = 0;
  std::u16string FHexFontName;
  int FHexFontSize = 0;
  int FOldHexFontSize = 0;
  TColor FHexTextColor = colors::clBlack;
  bool FHexTextAsAscii = false;
  TColor FHexGutterColor = colors::clWhite;
  TColor FHexGutterTextColor = colors::clNavy;
  TColor FHexAnsiColor = colors::clGray;
  TColor FHexGutterCurrentLineColor = colors::clGray;

  // ---- 18. Completion, hints and popups --------------------------------------------------------
  std::unique_ptr<TQXMemoCompletion> FCompletion;
  std::unique_ptr<TQXHexView> FHexViewer;
  TQXDocumentMap* FDocumentMap = nullptr;  // a child widget: Qt frees it with the editor
  /** Set while the map or its preview draws rows: the painter's glyphs take these metrics. */
  const docmap::TMapRowMetrics* FMapRows = nullptr;
  bool FHintShowing = false;
  bool FAutoShowing = false;
  std::u16string FHintString;
  int FHintLeft = -1;
  QPoint FLastHintPos;
  bool FAllowAutoHint = false;
  TAutoHintParameters FAutoHintParameters = TAutoHintParameters::hpAuto;
  TAutoHintParameterPosition FAutoHintParameterPosition = TAutoHintParameterPosition::hpBelowCode;
  int FAutoHintParameterDelay = 2500;
  bool FEnableCodeHint = false, FEnableParamHint = false, FEnableColorHint = false, FEnableImageHint = false;
  bool FShowCodeHintBelow = false, FShowParamHintBelow = false;
  std::u16string FHelpInsightString;
  bool FUrlAware = false;
  bool FAllowURLClick = false;
  std::u16string FSpellLanguage;
  std::atomic<bool> FUpdateSpelling{false};  // request

  // ---- 19. Search ----------------------------------------------------------------------------
  bool FSearching = false;
  bool FFindScroll = false;
  bool FSearchContinue = false, FSearchContinueBeep = false;
  std::u16string FSearchContinueMessage;
  bool FReplaceAll = false;
  TFindAllSettings FindAllSettings;
  std::unique_ptr<TQXMemoFind> FFind;
  std::unique_ptr<TQXMemoHighlights> FHighlights;

  // ---- Multiple carets (memo/carets) -----------------------------------------------------------
public:
  friend class TQXMemoCarets;
  friend class TQXMemoClips;
  [[nodiscard]] TQXMemoCarets& Carets() const noexcept { return *FCarets; }
  void AddMultiCursorPos(int aStartX, int aStartY, int aEndX, int aEndY, int aCurX, int aCurY);
  void AddSelectionAsMultiSelection(bool bRedraw);
  void MultiEditBackspace();
  void MultiEditDeleteChar(int OldX, int OldY);
  void MultiEditEnterPress();
  void MultiEditSmartPasteText(std::u16string_view str, bool bInsertAtBOL, bool bForce, int nCurPos, bool bReplaceSelVariable);
  void MultiEditMoveCursors(int ax, int ay, TShiftState Shift, bool bSkipWordSymbols, bool bOnlyBeginningOfWord);
  void MultiEditSelectHomeEnd(bool bHome);
  void MultiEditSelectLine();
  void MultiEditSelectWord(bool bNext, bool bSkipWordSymbols, bool bOnlyBeginningOfWord, bool bDeleteWord);
  void MultiCursorTimerTimer();
  /** Multi-caret mode is on and carets exist: the edits go to every caret. */
  [[nodiscard]] bool HasMultiCarets() const noexcept;
  /** Some caret of the list selects something. */
  [[nodiscard]] bool MultiCaretsSelect() const;

protected:
  std::unique_ptr<TQXMemoCarets> FCarets;

  // ---- Synchronised editing (memo/syncedit) ----------------------------------------------------
public:
  friend class TQXMemoSyncEdit;
  [[nodiscard]] TQXMemoSyncEdit& SyncEditor() const noexcept { return *FSyncEditor; }
  /** The mode; DrawSyncBlock then starts or ends the sync edit. */
  void SetSyncEdit(bool Value);
  void DrawSyncBlock();
  /** True when the sync word or its occurrences changed (the caller repaints). */
  bool FindSyncWordPositions();
  /** Ends a running sync edit, its one undo record pushed when it changed text. */
  void EndSyncEdit();

protected:
  std::unique_ptr<TQXMemoSyncEdit> FSyncEditor;
  std::unique_ptr<TQXMemoExport> FExport;

  // ---- Spelling, addresses and hints (memo/spelling, memo/urls, memo/hints) ----------------------
public:
  friend class TQXMemoSpelling;
  friend class TQXMemoUrls;
  friend class TQXMemoHints;
  [[nodiscard]] TQXMemoSpelling& Spelling() const noexcept { return *FSpelling; }
  [[nodiscard]] TQXMemoUrls& Urls() const noexcept { return *FUrls; }
  [[nodiscard]] TQXMemoHints& Hints() const noexcept { return *FHints; }
  /** The host's answer through OnAllowSpellCheck (false without a handler). */
  [[nodiscard]] bool AllowSpellCheck() const;
  /** Appends the misspelt words of len characters of row LineNo from 1-based column lx. */
  void SpellCheck(int LineNo, int lx, int len, TSpellList& la);
  /** Every row is checked again (the rows on screen at once, the others by the worker). */
  void UpdateSpellCheck();
  /** After a word was added to the dictionary: the marks are judged again (with the word known,
   *  only those that may hold it). */
  void RecheckSpellMarks(std::u16string_view word = {});
  std::u16string SpellWordAt(int cx, int cy, bool bSelect);
  std::u16string SpellWordAtCursor(bool bSelect);
  void SpellReplaceWordAtCursor(std::u16string_view W);
  void MoveToSpellWord(int dx, int dY);
  void UrlCheck(int LineNo);
  [[nodiscard]] bool IsPosInURL(std::u16string_view S, int col, int row);
  [[nodiscard]] std::u16string GetURLStringAt(int cx, int cy);
  [[nodiscard]] std::u16string GetURLStringAtCursor();
  bool ClickURLAt(int cx, int cy);
  void HideHint();
  void HideImageHint();
  void ShowParameterHint(bool bFromHintString, bool bSignatureHelp);
  /** The hover hint of a language server's answer at the mouse (nothing in the program asks it). */
  void ShowLSPHoverHint(const TLSPCompletionItem& item, const std::vector<TLinkItemRec>& links);

  // ---- Language-server glue (memo/lsp): the change queue, diagnostics, triggers ----
  friend class TQXMemoLSP;
  [[nodiscard]] TQXMemoLSP& LSP() const noexcept { return *FLSP; }
  [[nodiscard]] TColor GetLSPDiagnosticColorAt(int line, int cx) const;
  [[nodiscard]] std::u16string GetDiagnosticErrorAtLine(int line) const;
  [[nodiscard]] bool IsTriggerCharacter(char16_t ch, bool bLSPOnly) const;
  void ApplyChange(const std::u16string& newText, const TLSPRange& range);
  /** The picture file name at (column, row) into path; true when the position lies on one. */
  [[nodiscard]] bool IsImagePathAt(int column, int row, std::u16string& path) const;

  // ---- Colour literals (memo/colors) ----
  friend class TQXMemoColors;
  [[nodiscard]] TQXMemoColors& ColorValues() const noexcept { return *FColorValues; }
  /** The colour of the literal covering 1-based column X of row Y, filling `info`. */
  TColorValue GetColorAtXY(int X, int Y, TColorHintInfo& info);
  void HideColorHint();

protected:
  std::unique_ptr<TQXMemoColors> FColorValues;
  std::unique_ptr<TQXMemoSpelling> FSpelling;
  std::unique_ptr<TQXMemoUrls> FUrls;
  std::unique_ptr<TQXMemoHints> FHints;

  // ---- 20. Mouse, keyboard and drag state ----------------------------------------------------
  int FX = 0, FY = 0;
  bool FLeftButtonDown = false;
  QPoint FMacroMouseFrom{-1, -1};  // the caret when a recorded mouse press began
  bool FGutterSelection = false, FFileDrag = false, FPanning = false;
  bool FKeyDown = false;
  std::atomic<bool> FKeyIsDown{false};  // worker reads
  bool FKeyUp = false, FBackSpace = false;
  int FAltCode = 0;
  int FKeyboardCodePage = -1;
  bool FDoubleClick = false;
  QPoint FDoubleClickStart{-1, -1}, FDoubleClickEnd{-1, -1};
  int FDoubleX = 0, FDoubleY = 0;
  std::int64_t FLastDblClick = 0;
  int FDoubleClickTime = 400;
  Qt::CursorShape FOldCursor = Qt::IBeamCursor;
  int FTimerInterval = 0;

  // ---- 21. Background worker and locking -------------------------------------------------------
  std::unique_ptr<TBackgroundThread> FBkThread;
  std::atomic<bool> FHaltBkThread{false};
  std::atomic<bool> FWorkerActive{false};  // shown and not closing, for the worker
  std::recursive_mutex FLock;
  std::shared_ptr<platform::qt::MainThreadGate> FGate;
  bool FCanUpdatePreviewFile = false;
  bool FUpdatePreviewFile = false;
  bool FUpdateClones = false;

  // ---- 22. Work buffers (pre-sized so that measuring and painting a row allocate nothing) ---
  std::u16string FS, FST, FWT, FSD, FCW, FWB, FWC, FSW, FSUC, FFindBuf, FBuffer;

  // ---- 23. Miscellany ------------------------------------------------------------------------
  std::atomic<bool> FClosing{false};  // worker reads
  std::u16string FMacroFolder;        // the macro holder's folder
  bool FRecordMacro = false;
  TMacroHolder FMacroHolder;  // the steps of the macro being recorded go here
  bool FMonitorLogFileMode = false;
  std::unique_ptr<TElWideStringList> FMonitorLogFileOptions;
  bool FRunningWine = false;
  bool FShowMiniToolbar = false;
  bool FHasAnnotationPanel = false;
  std::unique_ptr<TElWideStringList> FTodoList;
  bool FisDefault = false;
  bool FTextDiffMode = false;
  bool FDiffModeModified = false;
  bool FAllowTextDiffEvent = true;
  std::unique_ptr<TElWideStringList> FLSPDiagnostics;
  bool FLSPSyncronized = false;
  std::unique_ptr<TQXMemoLSP> FLSP;
  std::atomic<bool> FUpdateAnnotationBar{false};  // worker reads
  // Saving, reloading and backups.
  std::optional<platform::FileStamp> FDiskStamp;

  // ---- 24. View: scroll bars, back buffer upkeep, caret overlay, input method ------------------
  int FVScrollScale = 1;
  int FVertMax = 0, FVertPage = -1, FVertPos = 0;  // in rows
  int FHorzMax = 0, FHorzPage = -1, FHorzPos = 0;  // in columns
  int FBarsRowCount = -1;  // the row count the bars were last sized for
  bool FBufferValid = false;  // the back buffer shows FPaintedTop and FPaintedLeftCol
  int FPaintedTop = -1, FPaintedLeftCol = -1;
  int FDirtyLo = INT_MAX, FDirtyHi = INT_MIN;  // rows invalidated since the last paint
  bool FInScrollBarUpdate = false;
  bool FScrollBarsPending = false;
  bool FInPaint = false;
  int FWheelScrollLines = 3;
  int FWheelRemainder = 0, FHWheelRemainder = 0;
  TPaintRecorder* FPaintRecorder = nullptr;
  std::unique_ptr<platform::qt::TCaret> FCaret;
  std::u16string FPreeditText;
  void ConnectScrollBars();
  void ConnectAccessibility();
  void ApplyPendingScrollBars();
  void SetVertScrollRange(int maximum, int page);
  void SetVertScrollPosition(int rows);
  [[nodiscard]] int VisibleRowsBetween(int a, int b) const;
  void Paint(QPainter& painter, const QRegion& region);
  /** Repaints the text area for a new view position (no full redraw is forced). */
  void UpdateView();
  bool FFullDirty = true;  // Invalidate asked for every row
  std::vector<QRect> FCaretTrail;  // caret cells drawn since the last paint
  void GrowBackBuffers();
  void GrowBackBuffers(int width, int height);
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  /** The pointer's shape at a viewport point: gutter zone, fold column, selection or text. */
  void UpdatePointerShape(const QPoint& p);
  // ---- Line painter (linepaint) -------------------------------------------------------------
  std::u16string FSymbolBuffer;
  int FBufferLength = 0;
  bool bCtrlCharBackup = false;
  /** How URLs look while no syntax definition supplies their style. */
  TColor FUrlColor = colors::clBlue;
  TColor FUrlBkColor = colors::clNone;
  platform::qt::TFontStyles FUrlFontStyle = platform::qt::fsUnderline;
  std::unique_ptr<TGlyphCache> FGlyphCache;
  std::unique_ptr<TTokenizerResume> FTokenizerResume;
  std::unique_ptr<TLineStyleHost> FLineStyleHost;
  std::unique_ptr<TLineStyleCache> FLineStyles;
  std::unique_ptr<TQXMemoSyntax> FSyntax;
  /** A typed character's row is repainted whole once the caret has moved: the caret's own
   *  repaint along that row is left out. */
  bool FTypedRowRepainted = false;
  /** The caret's text width as scrolling it into view measured it, for placing it right after
   *  (Row -1: none). */
  struct TKnownCaretX {
    int Row = -1, Col = 0;
    long long X = 0;
  } FKnownCaretX;
  /** GetCharRect with the text width before CharX known. */
  [[nodiscard]] platform::TRect CharRectAtTextX(long long x, int CharX, int line) const;
  /** How the caret's text width was last measured, and the width a typed character's step gives
   *  the caret (Row -1: none; set only while the character is typed). */
  TQXMemoFonts::TCaretMeasure FCaretMeasure;
  TKnownCaretX FTypedCaretX;
  /** TextLength's options for the screen. */
  [[nodiscard]] TMeasureOptions ScreenMeasureOptions() const;
  /** The caret's text width, as TextLength gives it. */
  [[nodiscard]] int CaretTextWidth();

private:
  void CreateWorker();
  void HaltWorker();
  void ReleaseWorker();
};

#undef WEXO_MEMO_PROPERTY
#undef WEXO_MEMO_SHARED_PROPERTY

}  // namespace wexo
