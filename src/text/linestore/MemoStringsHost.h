/** @file MemoStringsHost.h
 *  The editor as the line store sees it: the settings the store reads (tabs, modes, wrap
 *  settings, view, caret and selection), the measurer it cuts proportional rows with, and the
 *  calls it makes back (LinesChanged and the rest). The editor control implements it; a test
 *  host overrides only what it needs, since every member has the editor's default. A store
 *  without a host works on plain rows (see TQXMemoStrings).
 *
 *  The few values the store itself writes (forced wrap, the horizontal-scroll hint, the longest
 *  row, the caret, the real top line) are kept here by default, so that a plain host behaves
 *  like an editor that remembers them. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wexo {

class MemoStringsHost {
public:
  MemoStringsHost() = default;
  MemoStringsHost(const MemoStringsHost&) = delete;
  MemoStringsHost& operator=(const MemoStringsHost&) = delete;
  virtual ~MemoStringsHost() = default;

  // ---- Tabs and modes ------------------------------------------------------------------------
  [[nodiscard]] virtual int TabSize() const { return 4; }
  /** Tabs stay in the text instead of being expanded to spaces when rows are stored. */
  [[nodiscard]] virtual bool PreserveTab() const { return true; }
  [[nodiscard]] virtual bool BinaryMode() const { return false; }
  [[nodiscard]] virtual bool HexView() const { return false; }
  /** The hex view's selection in bytes (SelectionLength answers it while in the hex view). */
  [[nodiscard]] virtual std::int64_t HexSelectionLength() const { return 0; }
  [[nodiscard]] virtual bool HexTextAsAscii() const { return false; }
  /** Byte-per-character (OEM) text. */
  [[nodiscard]] virtual bool IsASCII() const { return false; }
  [[nodiscard]] virtual bool TextDiffMode() const { return false; }
  [[nodiscard]] virtual bool ColumnMode() const { return false; }
  /** Whether .csv, .psv and .tsv documents keep line breaks inside double quotes. */
  [[nodiscard]] virtual bool HandleCSV() const { return false; }

  // ---- Wrapping ------------------------------------------------------------------------------
  [[nodiscard]] virtual bool WordWrap() const { return false; }
  [[nodiscard]] virtual bool ForceWrap() const { return FForceWrap; }
  virtual void SetForceWrap(bool Value) { FForceWrap = Value; }
  [[nodiscard]] virtual int ForcewrapLength() const { return 4096; }
  [[nodiscard]] virtual bool WrapAtRightMargin() const { return false; }
  [[nodiscard]] virtual int RightMargin() const { return 80; }
  [[nodiscard]] virtual bool WrapAtColumn() const { return false; }
  [[nodiscard]] virtual int WrapAtColumnValue() const { return 80; }
  /** Cut exactly at the width, without looking for a break character. */
  [[nodiscard]] virtual bool WrapAtAbsoluteMargin() const { return false; }
  [[nodiscard]] virtual bool WrapAtComplexBreakpoints() const { return false; }
  /** Right-margin wrap with real line breaks: rows and logical lines coincide. */
  [[nodiscard]] virtual bool HardWrapAtRightMargin() const { return false; }
  [[nodiscard]] virtual bool IndentWrappedLines() const { return true; }
  /** True while a file is being loaded. */
  [[nodiscard]] virtual bool OpeningFile() const { return FOpeningFile; }
  /** Whole character cells across the text area. */
  [[nodiscard]] virtual int VisiblePosCount() const { return 80; }
  [[nodiscard]] virtual bool WordWrapHScroll() const { return FWordWrapHScroll; }
  virtual void SetWordWrapHScroll(bool Value) { FWordWrapHScroll = Value; }

  // ---- Font and measuring --------------------------------------------------------------------
  [[nodiscard]] virtual bool MonospacedFont() const { return true; }
  /** Width of a character cell in pixels. */
  [[nodiscard]] virtual int CellWidth() const { return 8; }
  [[nodiscard]] virtual std::u16string FontName() const { return {}; }
  /** How many leading characters of `text` fit into `maxWidth` pixels in the editor font. */
  [[nodiscard]] virtual int TextFit(std::u16string_view text, int maxWidth) const;
  /** Width of one space in the editor font, in pixels. */
  [[nodiscard]] virtual int SpaceWidth() const { return CellWidth(); }
  /** Whether `text` needs complex-script shaping (right-to-left, combining marks, Indic and
   *  South-East Asian scripts, characters beyond the basic plane). */
  [[nodiscard]] virtual bool IsTextComplex(std::u16string_view text) const;

  // ---- Syntax --------------------------------------------------------------------------------
  /** The syntax's first and second comment terminators (empty without a syntax). */
  [[nodiscard]] virtual std::u16string CommentEndA() const { return {}; }
  [[nodiscard]] virtual std::u16string CommentEndB() const { return {}; }

  // ---- View, caret and selection ---------------------------------------------------------------
  [[nodiscard]] virtual int TopLine() const { return 0; }
  [[nodiscard]] virtual int RealTopLine() const { return FRealTopLine; }
  virtual void SetRealTopLine(int Value) { FRealTopLine = Value; }
  [[nodiscard]] virtual int CurX() const { return FCurX; }
  [[nodiscard]] virtual int CurY() const { return FCurY; }
  virtual void SetCurX(int Value) { FCurX = Value; }
  virtual void SetCurY(int Value) { FCurY = Value; }
  [[nodiscard]] virtual int SelStartX() const { return 0; }
  [[nodiscard]] virtual int SelStartY() const { return 0; }
  [[nodiscard]] virtual int SelEndX() const { return 0; }
  [[nodiscard]] virtual int SelEndY() const { return 0; }
  /** Horizontal scroll range in characters. */
  [[nodiscard]] virtual int MaxLength() const { return FMaxLength; }
  virtual void SetMaxLength(int Value) { FMaxLength = Value; }

  // ---- Calls back into the editor ------------------------------------------------------------
  /** After bulk changes: re-wrap, rebuild folds, scroll bars and caret as the flags say. */
  virtual void LinesChanged(bool bRedraw, bool bNew, bool SetCaret) {
    static_cast<void>(bRedraw);
    static_cast<void>(bNew);
    static_cast<void>(SetCaret);
  }
  virtual void SetLetRefresh(bool Value) { static_cast<void>(Value); }
  virtual void SetSyntaxUpdate(bool Value) { static_cast<void>(Value); }
  [[nodiscard]] virtual bool RegionNodes() const { return false; }
  [[nodiscard]] virtual bool AllowNodes() const { return false; }
  virtual void CheckForNodes(int Index) { static_cast<void>(Index); }
  /** Brings the cached lexer states up to date as far as `row`. */
  virtual void UpdateLineStylesUpTo(int row) { static_cast<void>(row); }
  /** Repaints the editor. */
  virtual void Refresh() {}

  // ---- Loading and saving --------------------------------------------------------------------
  [[nodiscard]] virtual bool UseBOM() const { return FUseBOM; }
  virtual void SetUseBOM(bool Value) { FUseBOM = Value; }
  /** The encoding of automatic detection's fallback (0: the system ANSI code page). */
  [[nodiscard]] virtual int DefaultEncoding() const { return 0; }
  [[nodiscard]] virtual bool DetectUTF8() const { return false; }
  [[nodiscard]] virtual bool DetectAll() const { return false; }
  /** The code page an XML or HTML file declares, -1 for none. */
  [[nodiscard]] virtual int CodePageXML() const { return -1; }
  [[nodiscard]] virtual std::string FilePath() const { return {}; }
  /** EditorConfig's end_of_line value, empty when none. */
  [[nodiscard]] virtual std::string EdCfg_EndOfLine() const { return {}; }
  [[nodiscard]] virtual bool HasTabs() const { return FHasTabs; }
  virtual void SetHasTabs(bool Value) { FHasTabs = Value; }
  virtual void SetOpeningFile(bool Value) { FOpeningFile = Value; }
  virtual void ClearSelection(bool bRedraw) { static_cast<void>(bRedraw); }
  virtual void ClearUndoList() {}
  /** Attaches or detaches the editor's FontChanged handler from its font. */
  virtual void SetFontChangedAttached(bool Attached) { static_cast<void>(Attached); }
  /** The split partner's LetRefresh and LinesChanged(False, True, True) after a load. */
  virtual void RefreshSplitPartner() {}
  virtual void SetBookmarkListValue(int Index, bool Value) {
    static_cast<void>(Index);
    static_cast<void>(Value);
  }
  virtual void ChangeLineHistory(int Row) { static_cast<void>(Row); }
  /** A message the user must see (a failed save). */
  virtual void ShowErrorMessage(const std::string& Message) { static_cast<void>(Message); }

private:
  bool FUseBOM = false;
  bool FHasTabs = false;
  bool FOpeningFile = false;
  bool FForceWrap = false;
  bool FWordWrapHScroll = false;
  int FRealTopLine = 0;
  int FCurX = 0;
  int FCurY = 0;
  int FMaxLength = 0;
};

}  // namespace wexo
