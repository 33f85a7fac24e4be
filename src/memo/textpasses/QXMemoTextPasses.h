/** @file QXMemoTextPasses.h
 *  The whole-document text passes of the editor: tabs to spaces, spaces to tabs, trailing white
 *  space, zero-width characters, listed characters, text inserted into the selected lines,
 *  trailing blank lines and block alignment; and the save functions that run some of them
 *  before a save.
 *
 *  A pass reads every logical line once, works out the lines it changes, puts them in (the
 *  worker halted, one re-cut of a wrapped document) and pushes one record (TTextPassUndo) that
 *  holds only the changed parts of those lines. Lines it leaves alone are not touched. */
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "memo/textpasses/TextPassLines.h"
#include "text/undo/TextPassUndo.h"

namespace wexo {

class TQXMemo;
class TQXMemoStrings;

class TQXMemoTextPasses {
public:
  explicit TQXMemoTextPasses(TQXMemo& memo) noexcept : M(memo) {}

  void ConvertTabsToSpaces(bool bSave);
  void ConvertSpacesToTabs(bool bLeadingOnly);
  void RemoveTrailingWhiteSpaces(bool bSave);
  void RemoveZeroWidthSpaces();
  /** Counts the zero-width characters of every row; the report of ZeroWidthReport. */
  static bool CheckForZeroWidthSpaces(const TQXMemoStrings& store, std::u16string& wCodePoints);
  void RemoveCharacterFromText(std::u16string_view wc);
  void RemoveCharactersFromText(std::u16string_view ws);
  void InsertText(const textpass::TInsertTextSettings& settings);
  void RemoveTrailingBlankLines();
  void BlockAlign(textpass::TAlign align, int mLeft, int mRight);
  /** Appends an empty line when the last line is not empty (an ordinary, undoable insertion). */
  void InsertFinalNewline();
  void RunSaveFunctions();

private:
  /** How the caret comes back after a pass. */
  enum class TCaret { DisplayColumn, Column };
  /** new text of a line (false: unchanged); line, its text, the output. */
  using TTransform = std::function<bool(int, std::u16string_view, std::u16string&)>;
  /** The frame of the passes over logical lines first .. last. */
  void Run(TTextPassKind kind, int first, int last, bool skipPlaceholders, bool clearSelection, TCaret caret,
           const TTransform& transform, std::u16string_view code = {});

  TQXMemo& M;
};

}  // namespace wexo
