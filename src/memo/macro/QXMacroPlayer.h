/** @file QXMacroPlayer.h
 *  Playback of an editor's macro: each step of its TMacroHolder runs the editor command that
 *  repeats it, the whole playback one undo step. Steps that are commands of the main window
 *  (find, replace, the colour, go-to and column-fill dialogs) go to a host, which the window
 *  supplies; without one they are skipped. */
#pragma once

#include <string>
#include <string_view>

namespace wexo {

class TQXMemo;
class TMacroHolder;

/** The main window's side of playback. */
class TMacroPlayerHost {
public:
  virtual ~TMacroPlayerHost() = default;
  /** Searches `text` from the caret (downward or upward) with the find-option bits of a find
   *  step, without a message and without wrapping; true when it found the text. With
   *  `keepAsFindText` the text becomes the window's find text, else the window's stays as it was;
   *  an empty text (older files recorded none) searches the window's find text. */
  virtual bool MacroFind(TQXMemo& memo, std::u16string_view text, int optionBits, bool upward,
                         bool keepAsFindText) = 0;
  /** Replaces every `find` by `replace` in the document with the replace-step bits, and returns
   *  only when the replacing is done. */
  virtual void MacroReplaceAll(TQXMemo& memo, std::u16string_view find, std::u16string_view replace, int bits) = 0;
  virtual void MacroColorDialog(TQXMemo& memo) = 0;
  virtual void MacroGotoDialog(TQXMemo& memo) = 0;
  virtual void MacroColumnFill(TQXMemo& memo) = 0;
};

/** Find-option bits of a find step's number. */
enum TMacroFindBits : int {
  mfCase = 1, mfWord = 2, mfSkipTags = 4, mfRegExp = 8, mfSkipStrings = 16, mfSkipComments = 32,
};
/** Option bits of a replace step's number. */
enum TMacroReplaceBits : int {
  mrCase = 0x1, mrMatchWord = 0x10, mrRegular = 0x100, mrSkipTags = 0x1000, mrFromCursor = 0x10000,
  mrFromSelection = 0x100000,
};

struct TMacroPlayOptions {
  int Times = 1;          // passes over the steps
  bool ToEndOfDocument = false;  // repeat until the caret reaches the end or stops moving
  int MaxPasses = 1'000'000;     // a bound for the repeat to the end
};

struct TMacroPlayResult {
  bool LastFindFound = true;  // false when the last find step found nothing
  int Passes = 0;
  int StepsRun = 0;
  int Skipped = 0;            // lines that are no step of the table, skipped
  bool Failed = false;        // a step threw; Message says what
  std::u16string Message;
};

/** Plays `holder`'s steps in `memo` as one undo step. Any failure of a step ends the playback;
 *  the steps before it stay done (one Undo takes them back) and the result says what failed. */
TMacroPlayResult PlayMacro(TQXMemo& memo, const TMacroHolder& holder, TMacroPlayerHost* host,
                           const TMacroPlayOptions& options = {});

}  // namespace wexo
