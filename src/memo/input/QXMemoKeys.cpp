// Keyboard input: Qt key events become KeyDown (keys with modifiers), KeyPress (typed characters
// and the control characters of Ctrl+letter and Enter) and KeyUp (release, Alt codes). The key
// command dispatcher serves the commands both reach.
#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <string>

#include "memo/control/QXCustomMemo.h"
#include "memo/hexview/QXHexView.h"
#include "memo/minitoolbar/QXMiniToolbar.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/carets/QXMemoCarets.h"
#include "memo/completion/QXMemoCompletion.h"

namespace wexo {

namespace {

// Masks off the other modifier bits, notably the keypad flag, so that exact tests such as Shift ==
// Qt::ControlModifier also hold for keypad keys.
constexpr Qt::KeyboardModifiers kShiftStates = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

/** Code page 437 with glyphs for the control codes, as the console shows them. */
constexpr std::array<char16_t, 256> kCodePage437 = [] {
  // Zeroed first, then filled without gaps by the four steps below: 32 control codes, 95 printable
  // characters, index 127, and 128 high entries make 256.
  std::array<char16_t, 256> t{};
  constexpr char16_t low[32] = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
                                0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
                                0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  constexpr char16_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  for (int i = 0; i < 32; ++i) t[static_cast<std::size_t>(i)] = low[i];
  for (int i = 32; i < 127; ++i) t[static_cast<std::size_t>(i)] = static_cast<char16_t>(i);
  // The loop above stops at 126, because 127 is a control code in ASCII and needs a glyph of its
  // own here.
  t[127] = 0x2302;
  for (int i = 0; i < 128; ++i) t[static_cast<std::size_t>(128 + i)] = high[i];
  return t;
}();

/** Code page 1252 for 128 to 159; 0 where the code page assigns nothing. */
constexpr char16_t kCodePage1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// ---- Qt events ----------------------------------------------------------------------------------

bool TQXCustomMemo::focusNextPrevChild(bool next) {
  // Tab is a key of the document while the editor wants it.
  if (FWantTab && !FReadOnly) return false;
  // Reached when the editor does not want Tab or is read-only, so Tab then moves the focus.
  // Returning false above makes Qt deliver Tab to keyPressEvent instead.
  return QAbstractScrollArea::focusNextPrevChild(next);
}

// Runs one key through two stages: KeyDown sees the key code first, and unless it sets the code to
// 0, the key may go on to KeyPress as a character. Keys that KeyDown serves without zeroing them
// are filtered out further down or have no command there.
void TQXCustomMemo::keyPressEvent(QKeyEvent* event) {
  try {
    // Accepted before anything else, so that a key the editor ignores does not travel on to the
    // parent widget.
    event->accept();
    if (Closing()) return;
    const Qt::KeyboardModifiers all = event->modifiers();
    TShiftState shift = all & kShiftStates;
    int key = event->key();
    // Qt reports Shift+Tab as a key of its own. It is folded back into Tab with Shift, so KeyDown
    // needs one Tab case.
    if (key == Qt::Key_Backtab) {
      key = Qt::Key_Tab;
      shift |= Qt::ShiftModifier;
    }
    // KeyPress receives a character without modifiers and reads them from here. Ctrl+Shift+Z, for
    // example, arrives there as 26, and the kept Shift turns undo into redo.
    FKeyShift = shift;
    // The open completion list takes its keys first.
    if (FCompletion->Showing() && FCompletion->ListKeyEvent(event)) return;
    // Keypad digits keep the keypad flag: they collect Alt codes.
    int keyDown = key;
    // KeyDown takes the code by reference and sets it to 0 when the key is used up. It works on a
    // copy, since the tests below still need the key itself.
    KeyDown(keyDown, shift | (all & Qt::KeypadModifier));
    if (keyDown == 0) return;
    const bool ctrl = (shift & Qt::ControlModifier) != 0;
    const bool alt = (shift & Qt::AltModifier) != 0;
    // Letters become the control codes 1 to 26: Ctrl+A gives 1, Ctrl+C 3, Ctrl+V 22 and Ctrl+Z 26.
    // These are the case values ProcessKeyCommand expects.
    if (ctrl && !alt && key >= Qt::Key_A && key <= Qt::Key_Z) {
      char16_t c = static_cast<char16_t>(key - Qt::Key_A + 1);
      KeyPress(c);
      return;
    }
    if (ctrl || alt) return;
    // Enter needs its own step, because the loop over the text below drops every character under
    // 0x20 and would lose the 13.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      char16_t c = 13;
      KeyPress(c);
      return;
    }
    // KeyDown has already served these keys. Their text, where Qt gives one, is a control
    // character and must not be typed as well.
    if (key == Qt::Key_Backspace || key == Qt::Key_Tab || key == Qt::Key_Escape || key == Qt::Key_Delete) return;
    const QString text = event->text();
    // KeyPress takes one UTF-16 unit, so a pair cannot go through it. This branch therefore
    // repeats its checks for write access and for a pending Alt code.
    if (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate()) {
      // A character outside the BMP goes in whole: the caret never stands between its halves.
      if (!FReadOnly && CanModify() && FAltCodeDigits.empty()) InsertText(text.toStdU16String(), false);
      return;
    }
    for (const QChar qc : text) {
      char16_t c = qc.unicode();
      if (c < 0x20 || c == 0x7F) continue;
      KeyPress(c);
    }
  } catch (...) {
    // A key never throws into the event loop.
  }
}

void TQXCustomMemo::keyReleaseEvent(QKeyEvent* event) {
  try {
    event->accept();
    // A held key produces repeated release and press pairs. Letting these through would make KeyUp
    // clear the key-down flags while the key is still held.
    if (Closing() || event->isAutoRepeat()) return;
    int key = event->key();
    FKeyShift = event->modifiers() & kShiftStates;
    KeyUp(key, FKeyShift);
  } catch (...) {
  }
}

// ---- KeyDown ------------------------------------------------------------------------------------

void TQXCustomMemo::KeyDown(int& Key, TShiftState Shift) {
  // The hex viewer replaces the text commands completely. A key it does not use keeps its code, so
  // keyPressEvent can still bring its character to HexKeyPress through KeyPress.
  if (FHexView) {
    if (FHexViewer && FHexViewer->HexKeyDown(Key, Shift)) Key = 0;
    return;
  }
  TMiniToolbar::CloseShown(*this);
  if (AbbreviationKeyDown(Key, Shift)) return;
  // Has to be read before the next line strips the flag; the Alt code branch depends on it.
  const bool keypad = (Shift & Qt::KeypadModifier) != 0;
  Shift &= kShiftStates;
  FKeyIsDown.store(true, std::memory_order_relaxed);
  // Each key that gets this far cancels a waiting automatic list. A typed character may ask for
  // one again through AfterCharTyped.
  FAutoCompleteTimer.SetEnabled(false);
  FCompletion->State().LetShowAutoCompletion = true;
  const bool exactlyAlt = Shift == Qt::AltModifier;
  // Digits survive only while exactly Alt is held. Pressing Alt itself also clears them, so each
  // code starts from an empty string.
  if (!(exactlyAlt && Key != Qt::Key_Alt)) FAltCodeDigits.clear();
  const bool PS = FProcessShortcuts;
  const bool RO = FReadOnly;
  const bool shiftAlt = (Shift & Qt::ShiftModifier) && (Shift & Qt::AltModifier) && !(Shift & Qt::ControlModifier);
  // With shortcuts switched off, the arrows still move and select, but combinations with Ctrl or
  // Alt do nothing.
  const bool plainOrShift = Shift == Qt::NoModifier || Shift == Qt::ShiftModifier;
  const auto release = [&] {
    // A column mode switched on by a gesture ends with the next plain navigation.
    if (FColumnMode && FColumnModeRelease) {
      SetColumnMode(false);
      Invalidate();
    }
  };
  const auto history = [&] {
    // Without a set offset, a jump counts when it exceeds the visible rows less two. With 40 rows
    // the limit is 38: a caret found on row 139 after row 100 is 39 away, so 100 becomes the
    // previous place. It runs before the move, so it judges where earlier commands left the caret.
    const int d = FNavigationHistoryOffset != 0 ? FNavigationHistoryOffset : CaretViewRows() - 2;
    if (std::abs(FCurY - FCurrentNavigateY) > d) {
      FPrevNavigateY = FCurrentNavigateY;
      FCurrentNavigateY = FCurY;
    }
  };
  const auto columnStep = [&](int dx, int dy) {
    if (!FColumnMode) {
      SetColumnMode(true);  // the setter tells the host and measures fixed cells
      // Marks the column mode as started by this gesture. release() ends only a mode with this
      // mark, so one switched on in another way is kept.
      FColumnModeRelease = true;
    }
    // Passes plain Shift rather than the pressed Shift+Alt, so the step is an ordinary selecting
    // move.
    MoveCursor(dx, dy, Qt::ShiftModifier, false, false, false);
  };

  if (exactlyAlt && keypad && Key >= Qt::Key_0 && Key <= Qt::Key_9) {
    // The cap bounds the string but lies above the 10 digits KeyUp accepts, so an overlong code is
    // still recognised and dropped. Leading zeros are kept because KeyUp counts digits.
    if (FAltCodeDigits.size() < 12) FAltCodeDigits.push_back(static_cast<char16_t>(u'0' + (Key - Qt::Key_0)));
    Key = 0;
    return;
  }

  // Ctrl+Shift+Space: the parameter hint of the call at the caret.
  if (Key == Qt::Key_Space && Shift == (Qt::ControlModifier | Qt::ShiftModifier) && PS && !RO && !FTextDiffMode &&
      FAutoHintParameters != TAutoHintParameters::hpNone) {
    ShowParameterHint(false, false);
    Key = 0;
    return;
  }
  switch (Key) {
    case Qt::Key_Backspace:
      // Backspace shares command 8 with the dispatcher. With Alt it means undo, and with Shift+Alt
      // redo, both subject to write access and shortcuts.
      if (!(Shift & Qt::AltModifier)) {
        ProcessKeyCommand(8, Shift);
      } else if (!RO && PS) {
        if (Shift & Qt::ShiftModifier) Redo();
        else Undo();
      }
      break;
    case Qt::Key_Tab:
      if (Shift & Qt::ControlModifier) break;
      if (RO) break;
      if (HasMultiCarets()) {
        // As with one caret: a selection over rows is indented rather than replaced by a tab.
        if (Shift & Qt::ShiftModifier) Carets().BlockCommand([this] { UnIndentSelectedBlock(false); }, true, false);
        else if (Carets().AnySpansRows()) Carets().BlockCommand([this] { IndentSelectedBlock(false); }, true, false);
        else MultiEditInsertChar(u'\t');
      } else if (!(Shift & Qt::ShiftModifier) || FBinaryMode) {
        // A selection over several rows goes to the block command. Column mode and binary mode
        // take InsertTab instead, and in binary mode Shift+Tab lands here too.
        if (CanCopy() && FSelStartY != FSelEndY && !FColumnMode && !FBinaryMode) {
          IndentSelectedBlock(true);
          RecordMacroStep(TMacroCmd::cmdInsertTab);
        } else {
          InsertTab();
          RecordMacroStep(TMacroCmd::cmdInsertTab);
        }
      } else {
        if (CanCopy() && FSelStartY != FSelEndY && !FColumnMode) UnIndentSelectedBlock(true);
        else if (FCurX > 0) UnIndentFromCursor();
        else SetCurX(0);
      }
      break;
    case Qt::Key_Escape:
      ExitMultiEditMode();
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
      // Paging and Insert end multi-caret editing first. Home, End and Delete below do not, since
      // ProcessKeyCommand has branches for several carets there.
      if (FMultiEditMode) ExitMultiEditMode();
      ProcessKeyCommand(Key, Shift);
      break;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
      ProcessKeyCommand(Key, Shift);
      break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const int dx = Key == Qt::Key_Left ? -1 : 1;
      if (Key == Qt::Key_Left) FKeyDown = FKeyUp = false;
      if (PS && shiftAlt) {
        // Shift+Alt+arrow extends a rectangle by one column.
        history();
        columnStep(dx, 0);
      } else if (PS || plainOrShift) {
        history();
        release();
        if (HasMultiCarets()) MultiEditMoveCursors(dx, 0, Shift, false, false);
        else MoveCursor(dx, 0, Shift, false, false, false);
        RecordArrowStep(dx, 0, Shift);
      }
      break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const bool up = Key == Qt::Key_Up;
      if (PS && shiftAlt) {
        columnStep(0, up ? -1 : 1);
      } else if (PS || plainOrShift) {
        release();
        // Index of the last row, or 0 for an empty text. With 10 rows it is 9: Down on row 9 goes
        // to GoEnd, and Up on row 0 goes to GoHome, instead of leaving the text.
        const int last = std::max(0, Lines().Count() - 1);
        if (HasMultiCarets()) MultiEditMoveCursors(0, up ? -1 : 1, Shift, false, false);
        else if (up && FCurY <= 0) GoHome(Shift, false);
        else if (!up && FCurY >= last) GoEnd(Shift, false);
        else MoveCursor(0, up ? -1 : 1, Shift, false, false, false);
        RecordArrowStep(0, up ? -1 : 1, Shift);
      }
      if (up) FKeyUp = true;
      else FKeyDown = true;
      break;
    }
    case Qt::Key_L:
      // Served by key code, because the control character of Ctrl+L, 12, has no case in
      // ProcessKeyCommand and passes through KeyPress without effect.
      if (Shift & Qt::ControlModifier) ProcessKeyCommand(Qt::Key_L, Shift);
      break;
    case Qt::Key_Space:
      if (Shift == Qt::ControlModifier) {
        FCompletion->CtrlSpaceRequest();
        Key = 0;
      }
      break;
    default:
      break;
  }
  // A caret moved by the keys picks the sync word it now stands in.
  if (FSyncEdit && (Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Up || Key == Qt::Key_Down ||
                    Key == Qt::Key_Home || Key == Qt::Key_End)) {
    // Must follow the switch, since it looks at the caret's new place. It repaints only when the
    // call reports true.
    if (FindSyncWordPositions()) Invalidate();
  }
}

/** An arrow key's step: a caret move, or with Shift the selecting command that repeats it. */
void TQXCustomMemo::RecordArrowStep(int dx, int dy, TShiftState Shift) {
  // Callers pass a step in one direction, the other being 0. A plain arrow records its signed
  // distance, while Shift picks a command by sign: (-1, 0) becomes cmdSelectLeft. Combinations
  // with Ctrl or Alt match neither branch and record nothing here.
  if (!FRecordMacro) return;
  if (Shift == Qt::NoModifier) {
    if (dx != 0) RecordMacroStep(TMacroCmd::cmdCaretMoveX, dx);
    else RecordMacroStep(TMacroCmd::cmdCaretMoveY, dy);
  } else if (Shift == Qt::ShiftModifier) {
    RecordMacroStep(dx < 0 ? TMacroCmd::cmdSelectLeft : dx > 0 ? TMacroCmd::cmdSelectRight
                    : dy < 0 ? TMacroCmd::cmdSelectUp : TMacroCmd::cmdSelectDn);
  }
}

// ---- KeyPress -----------------------------------------------------------------------------------

void TQXCustomMemo::KeyPress(char16_t& Key) {
  if (FHexView) {
    if (FHexViewer) FHexViewer->HexKeyPress(Key);
    return;
  }
  if (FReadOnly || !CanModify()) {
    // Selecting and copying need no write access.
    if (Key == 1 || Key == 3) ProcessKeyCommand(Key, FKeyShift);
    Key = 0;
    return;
  }
  if (!FAltCodeDigits.empty()) {
    // The character an Alt code composes is inserted on the Alt release.
    Key = 0;
    return;
  }
  FKeyIsDown.store(true, std::memory_order_relaxed);
  // Asks the host before the separator goes in, while the caret has not yet moved past the word.
  // The host may change n; an unchanged n leaves the text alone.
  if ((Key == u'\t' || Key == 13 || Key == u' ') && !FRecordMacro && OnWordComplete) {
    const std::u16string w = WordAtCursor(false);
    if (!w.empty()) {
      std::u16string n = w;
      OnWordComplete(this, w, n);
      // The word is taken to end at the caret: with the caret at column 7 and a word of 3, columns
      // 4 to 7 are replaced. The size test keeps the unsigned subtraction below from wrapping.
      if (n != w && w.size() <= static_cast<std::size_t>(FCurX)) {
        const std::size_t at = static_cast<std::size_t>(FCurX) - w.size();
        // Through the insertion core so that the correction is one undoable step.
        SetSelection2(static_cast<int>(at), FCurY, FCurX, FCurY, false, false);
        InsertSelection(n, false, false, false, false, false, false);
      }
    }
  }
  const bool typed = (Key >= 0x20 && Key <= 0xFF && Key != 0x7F) || Key > 0xFF;
  if (typed) {
    // Read before the insertion, which may replace the selection; AfterCharTyped needs to know how
    // things stood before.
    const bool hadSelection = CanCopy();
    // The typed row's new end state decides whether the rows below keep theirs (the insert
    // compares it with the stored one).
    // Enclosing, closing pairs, block ends and end tags come with the typed character.
    const char16_t typedChar = Key;
    // Saved with the character before the typing call, so the macro step records the mode the
    // character was typed in.
    const bool overwrite = FOverwrite;
    static_cast<void>(TypeCharWithAids(Key));
    RecordMacroStep(overwrite ? TMacroCmd::cmdOverwriteChar : TMacroCmd::cmdInsertChar, 0,
                    std::u16string_view(&typedChar, 1));
    if (FHints->HintCharTyped(typedChar)) ShowParameterHint(false, false);
    // A trigger character, or a word with word completion on, asks for a list after the delay.
    FCompletion->AfterCharTyped(Key, hadSelection);
  } else if (Key != 8) {
    // Control codes such as 13 or 26 go to the dispatcher. Code 8 is left out because KeyDown has
    // already run Backspace, and a second run would delete twice. Letters cannot get here, which
    // matters since Qt::Key_L has the same value as a typed 'L'.
    ProcessKeyCommand(Key, FKeyShift);
  }
  Key = 0;
}

// ---- KeyUp --------------------------------------------------------------------------------------

void TQXCustomMemo::KeyUp(int& Key, TShiftState /*Shift*/) {
  if (FHexView) return;
  FKeyIsDown.store(false, std::memory_order_relaxed);
  FKeyUp = FKeyDown = false;
  FKeyScroll.store(0, std::memory_order_relaxed);
  if (Key == Qt::Key_Alt && !FAltCodeDigits.empty()) {
    const std::u16string digits = FAltCodeDigits;
    // Cleared before any early return, so no leftover digits can block KeyPress or join the next
    // code.
    FAltCodeDigits.clear();
    // A code beyond the integer range means nothing.
    if (digits.size() > 10) return;
    // Cannot throw: the string holds 1 to 10 decimal digits, and even 9999999999 fits a long long.
    const long long code = std::stoll(QString::fromStdU16String(digits).toStdString());
    std::u16string t;
    // The digit count chooses the table. "130" has three digits and gives code page 437 entry 130,
    // U+00E9; "0130" has four and gives code page 1252 entry 2, U+201A. Short codes wrap at 256,
    // so "321" becomes 65, 'A'.
    if (code < 32 || digits.size() < 4) {
      const int byte = static_cast<int>(code % 256);
      t.push_back(FBinaryMode || FIsASCII ? static_cast<char16_t>(byte) : kCodePage437[static_cast<std::size_t>(byte)]);
    } else if (code > 0xFFFF) {
      // 0x10FFFF is the last Unicode code point; nothing is inserted beyond it.
      if (code > 0x10FFFF) return;
      const auto cp = static_cast<char32_t>(code - 0x10000);
      // Splits the value into a surrogate pair. For 128512 (0x1F600), cp is 0xF600: the upper bits
      // 0x3D give 0xD83D and the lower bits 0x200 give 0xDE00.
      t.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      t.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      char16_t c = static_cast<char16_t>(code);
      // "0128" reads entry 0 and becomes U+20AC. An unassigned code such as 129 has entry 0x0000
      // and keeps its own value.
      if (!FIsASCII && code >= 128 && code <= 159 && kCodePage1252[code - 128] != 0) c = kCodePage1252[code - 128];
      t.push_back(c);
    }
    if (FReadOnly || !CanModify()) return;
    // A selection may be enclosed by the character; plain insertion is the fallback when
    // EncloseSelection returns false.
    if (!EncloseSelection(t)) InsertText(t, false);
    return;
  }
  FHints->KeyReleased(Key);
  HideColorHint();
  if (Key == Qt::Key_Escape) FHintShowing = false;
  FDocumentMapScroll = false;
}

// ---- ProcessKeyCommand --------------------------------------------------------------------------

void TQXCustomMemo::ProcessKeyCommand(int Key, TShiftState Shift) {
  const bool PS = FProcessShortcuts;
  const bool RO = FReadOnly;
  const bool ctrl = (Shift & Qt::ControlModifier) != 0;
  const bool shift = (Shift & Qt::ShiftModifier) != 0;
  const auto release = [&] {
    if (FColumnMode && FColumnModeRelease) {
      SetColumnMode(false);
      Invalidate();
    }
  };
  switch (Key) {
    case 1:
      if (PS) SelectAll(false);
      break;
    case 3:
      if (PS) CopyToClipboard();
      break;
    case 8:
      if (!CanModify() || RO) break;
      // The first matching branch wins, so the order matters: sync edit, column block, word,
      // several carets, selection, single character. A plain Backspace is reached only when none
      // of the others applies.
      if (FSyncEdit) {
        Backspace();
      } else if (HasColumnBlock()) {
        // One column per row at a column caret, else the block.
        DeleteColSelection(true, true, !CanCopy(), true);
      } else if (ctrl && !CanCopy()) {
        if (PS) {
          // Delete the word left of the caret: select it, then delete the selection.
          MoveCursor(-1, 0, Qt::ShiftModifier | Qt::ControlModifier, false, false, false);
          DeleteSelection(true, true, false, false);
        }
      } else if (HasMultiCarets()) {
        MultiEditBackspace();
      } else if (FDelErase && CanCopy()) {
        DeleteSelection(true, true, false, false);
        RecordMacroStep(TMacroCmd::cmdDeleteSelection);
      } else {
        Backspace();
        // The sign is the direction: -1 for the character left of the caret, while Delete below
        // records 1 for the one to the right.
        RecordMacroStep(TMacroCmd::cmdDeleteChar, -1);
      }
      break;
    case 13:
      if (RO) break;
      release();
      if (HasMultiCarets()) MultiEditEnterPress();
      else EnterPress();
      RecordMacroStep(TMacroCmd::cmdNewLine);
      break;
    case 22:
      if (!RO && PS) PasteFromClipboard(false);
      break;
    case 24:
      if (!RO && PS) CutToClipboard();
      break;
    case 25:
      if (RO) break;
      release();
      if (PS) Redo();
      break;
    case 26:
      if (RO) break;
      release();
      if (PS) {
        if (shift) Redo();
        else Undo();
      }
      break;
    case Qt::Key_PageUp:
      // Paging passes any modifiers on, but a macro step is recorded here only for exactly Shift.
      if (PS) MovePage(-1, Shift);
      if (PS && Shift == Qt::ShiftModifier) RecordMacroStep(TMacroCmd::cmdSelectPageUp);
      break;
    case Qt::Key_PageDown:
      if (PS) MovePage(1, Shift);
      if (PS && Shift == Qt::ShiftModifier) RecordMacroStep(TMacroCmd::cmdSelectPageDn);
      break;
    case Qt::Key_End:
    case Qt::Key_Home:
      release();
      if (!PS) break;
      if (HasMultiCarets()) {
        // Every caret goes to its own row's start or end.
        if (shift) MultiEditSelectHomeEnd(Key == Qt::Key_Home);
        else Carets().MoveHomeEnd(Key == Qt::Key_Home);
      } else if (Key == Qt::Key_End) {
        GoEnd(Shift, false);
      } else {
        GoHome(Shift, false);
      }
      break;
    case Qt::Key_Insert:
      if (!PS) break;
      // Shift is tested before Ctrl, so Ctrl+Shift+Insert pastes. Copying with Ctrl+Insert needs
      // no write access.
      if (shift) {
        if (!RO) PasteFromClipboard(false);
      } else if (ctrl) {
        CopyToClipboard();
      } else {
        // The mode changes first, then the host sees the new value and may alter it. If it sets
        // the value back, the second SetOverwrite restores the former mode.
        SetOverwrite(!FOverwrite);
        bool value = FOverwrite;
        if (OnOverwriteToggle) {
          OnOverwriteToggle(this, value);
          if (value != FOverwrite) SetOverwrite(value);
        }
      }
      break;
    case Qt::Key_Delete:
      if (RO) break;
      // Shift+Delete is left to the cut branch below even during sync editing.
      if (FSyncEdit && !shift) {
        if (CanCopy()) SyncDeleteSelection();
        else SyncDeleteChar();
      } else if (shift) {
        if (PS) CutToClipboard();
      } else if (HasMultiCarets()) {
        if (MultiCaretsSelect()) MultiEditDelete();
        else MultiEditDeleteChar(-1, -1);
      } else if (HasColumnBlock()) {
        DeleteColSelection(true, true, !CanCopy(), false);
      } else if (FDelErase && CanCopy()) {
        DeleteSelection(true, true, false, false);
        RecordMacroStep(TMacroCmd::cmdDeleteSelection);
      } else if (!ctrl) {
        DeleteChar(-1, -1);
        RecordMacroStep(TMacroCmd::cmdDeleteChar, 1);
      } else if (PS) {
        // Delete the word right of the caret.
        if (!CanCopy()) MoveCursor(1, 0, Qt::ShiftModifier | Qt::ControlModifier, false, false, true);
        DeleteSelection(true, true, false, false);
      }
      break;
    case Qt::Key_L:
      if (!PS || RO || !ctrl) break;
      // Ctrl+L duplicates the line and Ctrl+Shift+L deletes it; without Ctrl the check above has
      // already left.
      if (shift) DeleteCurrentLine();
      else DuplicateCurrentLine();
      break;
    default:
      break;
  }
}

}  // namespace wexo
