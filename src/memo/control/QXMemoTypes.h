/** @file QXMemoTypes.h
 *  Records, enumerations and event types of the editor control. */
#pragma once

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <Qt>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/Colors.h"
#include "platform/qt/Fonts.h"
#include "syntax/QXKeyWord.h"
#include "text/linestore/QXLexerState.h"

namespace wexo {

// Supplies the types the editor control shares with its helpers and its host: colour values, plain
// records whose defaults describe an unset state or a starting point, small option enumerations,
// and std::function signatures for events. Handlers answer mostly through non-const reference
// parameters: the control fills a variable, calls the handler and reads the variable back, as
// focusInEvent does with the spell language. An event without a handler is an empty std::function,
// which throws when called, so it has to be tested first. The editor and list classes are only
// declared here, which is enough for the pointers and references in the signatures; a handler that
// uses their members must include their definitions.
class TQXCustomMemo;
class TElWideStringList;
struct TLSPCompletionItem;

using platform::qt::TColor;

/** Colours in the settings' form (red in the low byte); system colours are tagged indexes. */
namespace colors {
// Only the low byte of each part counts, so values wrap instead of being limited: 256 gives 0, not
// 255. RGB(255, 128, 0) is 255 + 128 * 256 = 33023, or 0x0080FF. The result never exceeds
// 0xFFFFFF, so it always passes IsValidColor().
inline constexpr TColor RGB(int r, int g, int b) noexcept {
  return static_cast<TColor>(static_cast<std::uint32_t>(r & 0xFF) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
                             (static_cast<std::uint32_t>(b & 0xFF) << 16));
}
// The low byte is an index, not an amount of red. Such a value has to be resolved to a real colour
// before its bytes are read as channels.
inline constexpr TColor SystemColor(int index) noexcept {
  return static_cast<TColor>(platform::qt::kSystemColorTag | static_cast<std::uint32_t>(index & 0xFF));
}
// Taken from the platform layer and not defined anew, so that a comparison with clNone means the
// same in both places.
inline constexpr TColor clNone = platform::qt::clNone;
inline constexpr TColor clBlack = RGB(0, 0, 0);
inline constexpr TColor clWhite = RGB(255, 255, 255);
inline constexpr TColor clNavy = RGB(0, 0, 128);
inline constexpr TColor clGray = RGB(128, 128, 128);
inline constexpr TColor clRed = RGB(255, 0, 0);
inline constexpr TColor clYellow = RGB(255, 255, 0);
inline constexpr TColor clGreen = RGB(0, 128, 0);
inline constexpr TColor clBlue = RGB(0, 0, 255);
// This and the next three are tagged indexes, so arithmetic on their bytes, such as blending or
// lightening, makes no sense before they are resolved.
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clGradientActiveCaption = SystemColor(27);
/** A colour value the editor accepts: a plain RGB value, a system colour or clNone. */
[[nodiscard]] constexpr bool IsValidColor(TColor color) noexcept {
  // Compared as unsigned, so a value with its top bit set counts as large and cannot slip under
  // the limit as a negative number. 0x00FFFFFF passes as plain RGB, while 0x01000000 passes only
  // if it is a system colour or clNone.
  const auto value = static_cast<std::uint32_t>(color);
  return value <= 0x00FFFFFFu || platform::qt::isSystemColor(color) || color == clNone;
}
}  // namespace colors

// Both sizes start at 0 until a font is measured, so code that divides by them needs a lower
// bound, as wheelEvent takes with std::max(1, FCellSize.H * 3).
struct TCellSize {
  int W = 0;
  int H = 0;
};

/** What a line painter call draws for. */
enum class TDrawMode { dmScreen, dmHTML, dmPrinter, dmRTF };

// The default is the real position at column 0 of row 0, not "nowhere". A missing position has to
// be written out as {-1, -1}, as UpdatePointerShape() does without a line store, and callers test
// Y against 0 and the row count before they read the row.
struct TFullPos {
  int x = 0;
  int Y = 0;
};

// Unlike TFullPos, a default-built value means no brace: -1 lies outside every row and the length
// is 0. SetHighlightBraces(false) assigns such a value to forget both braces.
struct TBracePoint {
  int x = -1;
  int Y = -1;
  int len = 0;
};

// Three places, each with a row, a column and a length; -1 with length 0 marks a place as unset.
// The row comes before the column here, the reverse of TFullPos and TBracePoint, so brace
// initialisers must not be copied from one to the other.
struct TTagPosData {
  int StartY = -1, StartX = -1, StartLen = 0;
  int StartEndY = -1, StartEndX = -1, StartEndLen = 0;
  int EndY = -1, EndX = -1, EndLen = 0;
};

// Starts switched off, ignoring case and matching whole words only. SetSmartHighlight() changes
// Enabled alone, so the other two choices survive switching it off and on.
struct TSmartHighlightOptions {
  bool Enabled = false;
  bool CaseSensitive = false;
  bool OnlyWholeWords = true;
};

// Holds its words and rows by value, so a copy is a complete snapshot that stays valid when the
// text changes, though its positions may then no longer fit.
struct TSyncData {
  bool SelAtCaret = false;
  std::u16string WordAtCaret;
  std::u16string oldWordAtCaret;
  // These start at 0, which is also a real position, so the numbers alone do not tell whether a
  // block has been set.
  int WordStartCurY = 0, WordStartCurX = 0, xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;
  // Code that adds or removes rows must keep the order, since readers may rely on it to stop early
  // or to search.
  std::vector<TSyncRow> aPos;  // the block rows holding occurrences, in row order
};

// Everything is 0 until the map has been laid out. CharWidth and LineHeight must be known to be
// positive before anything is divided by them.
struct DocumentMapRecord {
  int CharWidth = 0, LineHeight = 0, PageDragLine = 0, PageStartLine = 0, PageStartTop = 0, PageEndLine = 0,
      TopLine = 0, Width = 0, Y = 0;
};

struct TFoldNodeVisibilityRec {
  int Inc = 0;
  bool FadeIn = false;
};

// Describes how and where to search but not what for: the search text has to travel separately.
// All options start off, and the range starts as 0, 0 to 0, 0, which by itself does not say
// whether a range was chosen.
struct TFindAllSettings {
  bool bFindReplace = false, bCase = false, bWord = false, bSkipTags = false, bSkipStrings = false,
       bSkipComments = false, bColumn = false, bRegEx = false, bSelection = false, bCursor = false;
  int StartX = 0, StartY = 0, EndX = 0, EndY = 0;
};

struct TRTFTableRanges {
  int nASP = 0, nPHP = 0, nJS = 0, nVB = 0, nCSS = 0, nCF = 0, nSVG = 0;
};

/** A user-interface style of the control's frame. */
enum class TBorderStyle : std::uint8_t { bsNone, bsSingle };
// These enumerations are scoped and one byte wide: they do not convert to int by themselves, and
// code that stores them as numbers depends on the order of the names, so new names belong at the
// end.
enum class TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TScrollMode : std::uint8_t { smAuto, smStrict };
enum class TOffsetScrollMode : std::uint8_t { osmNone, osmAllow, osmNotAllow };
enum class TMarginLineType : std::uint8_t { mNone, mDotted, mSolid, m3d };
enum class TAutoHintParameters : std::uint8_t { hpAuto, hpManual, hpNone };
enum class TAutoHintParameterPosition : std::uint8_t { hpBelowCode, hpAboveCode };
enum class TDocumentMapRedrawType : std::uint8_t { dmrNone, dmrAllow, dmrDocMapOnly, dmrRepaint, dmrUpdate, dmrForce };
enum class TTextCoding : std::uint8_t { tcAnsi, tcUnicode, tcUnicodeBigEndian, tcUtf8 };
/** How glyphs are smoothed (fqDefault … fqClearTypeNatural); fonts of the platform layer apply it. */
using TFontQuality = platform::qt::TFontQuality;
using TCEListItemTypes = std::uint32_t;  // a set of TCEListItemType, one bit each

// Owns both strings, so an entry does not depend on the text it was taken from. liType names a
// single kind, ceNone until it is set, whereas TCEListItemTypes can hold several kinds at once.
struct TCEListObjectRec {
  std::u16string sLong;
  std::u16string sLongParent;
  TCEListItemType liType = TCEListItemType::ceNone;
};

using TShiftState = Qt::KeyboardModifiers;
using TImageList = QList<QPixmap>;

// ---- Events: the sender is the editor unless the parameters say otherwise ---------------------
using TMemoNotifyEvent = std::function<void(TQXCustomMemo* Sender)>;
using TMemoBoolVarEvent = std::function<void(TQXCustomMemo* Sender, bool& Value)>;
using TMemoBoolEvent = std::function<void(TQXCustomMemo* Sender, bool Value)>;
using TMemoIntegerEvent = std::function<void(TQXCustomMemo* Sender, int Value)>;
using TMemoIntegerVarEvent = std::function<void(TQXCustomMemo* Sender, int& Value)>;
using TMemoStringEvent = std::function<void(TQXCustomMemo* Sender, const std::u16string& Value)>;
using TMemoImagesEvent = std::function<void(TQXCustomMemo* Sender, TImageList*& Images)>;
using TMemoListEvent = std::function<void(TQXCustomMemo* Sender, TElWideStringList* List)>;
using TMemoTokenListEvent = std::function<void(TQXCustomMemo* Sender, const std::u16string& AToken, TElWideStringList* aList)>;
using TMemoAutoMacroExecuteEvent =
    std::function<void(TQXCustomMemo* Sender, const std::u16string& sMacro, std::u16string& sResult, bool bOutput)>;
using TMemoBeforeAutoCompletionEvent = std::function<void(TQXCustomMemo* Sender, const std::u16string& AToken, bool& Show)>;
using TMemoClassCompletionEntryEvent = std::function<void(TQXCustomMemo* Sender, const std::u16string& AEntry,
                                                          const std::u16string& sClass, int nStart, int nStop, bool& bDone)>;
using TMemoClipboardEvent = std::function<void(TQXCustomMemo* Sender, std::u16string& ws, bool& bUserClipboard)>;
using TMemoDebugWriteEvent = std::function<void(TQXCustomMemo* Sender, const std::u16string& ws, bool bHeading)>;
using TMemoExpandAbbreviationEvent =
    std::function<void(TQXCustomMemo* Sender, const std::u16string& Abbrev, std::u16string& Value, std::u16string& Title,
                       bool bEmmetSnippet, bool& bMultiCursorTabs)>;
using TMemoFocusedEvent = std::function<void(TQXCustomMemo* Sender, TQXCustomMemo* Memo, std::u16string& sSpellLanguage)>;
using TMemoAutoCompletionListEvent =
    std::function<void(TQXCustomMemo* Sender, const std::u16string& AToken, TElWideStringList* aList, bool bUserMenu)>;
using TMemoHTMLColorEvent = std::function<void(TQXCustomMemo* Sender, const std::u16string& colorName, std::u16string& Value)>;
using TMemoParameterHintEvent =
    std::function<void(TQXCustomMemo* Sender, const std::u16string& AToken, std::u16string& AParameterHint, bool& Handled)>;
using TMemoHintEvent = std::function<void(TQXCustomMemo* Sender, int x, int Y, const std::u16string& AValue,
                                          std::u16string& AHint, bool& Show)>;
using TMemoIncrementalChangeEvent = std::function<void(TQXCustomMemo* Sender, const std::u16string& SearchString, bool Active)>;
using TMemoEntryEvent = std::function<void(TQXCustomMemo* Sender, std::u16string& AEntry)>;
using TMemoClickEvent =
    std::function<void(TQXCustomMemo* Sender, bool bSelection, bool bGutter, bool bFoldNode, bool bTextDiffButton)>;
using TMemoCompletionResolveEvent = std::function<void(TQXCustomMemo* Sender, const TLSPCompletionItem& item)>;
using TMemoReadBooleanSettingEvent = std::function<void(TQXCustomMemo* Sender, const std::u16string& section,
                                                        const std::u16string& key, bool& value, bool bDefault)>;
using TMemoReadLanguageValueEvent = std::function<void(TQXCustomMemo* Sender, const std::u16string& section,
                                                       const std::u16string& key, std::u16string& value)>;
using TMemoWorkProgressEvent = std::function<void(int i, int len)>;  // no sender
using TMemoWriteBooleanSettingEvent =
    std::function<void(TQXCustomMemo* Sender, const std::u16string& section, const std::u16string& key, bool value)>;
using TMemoMouseWheelEvent = std::function<void(TQXCustomMemo* Sender, TShiftState shift, int nLines)>;  // sender nil
using TMemoRegExMatchEvent =
    std::function<void(const std::u16string& sFind, int index, std::u16string& sFindExpr, int& nFindPos)>;  // no sender
using TMemoRegExMatchNextEvent = std::function<void(std::u16string& sFindExpr, int& nFindPos)>;           // no sender
using TMemoRegExSubjectEvent = std::function<void(const std::u16string& sBuf, int len)>;                 // no sender
using TMemoShowParameterHintEvent =
    std::function<void(TQXCustomMemo* Sender, std::u16string& sObject, std::u16string& sMethod, std::u16string& sParams,
                       const std::u16string& sClass, int nStart, int nStop)>;
using TMemoSortAutoCompletionListEvent =
    std::function<int(TQXCustomMemo* Sender, TElWideStringList* list, int Index1, int Index2)>;
using TMemoSpellCheckEvent =
    std::function<void(TQXCustomMemo* Sender, const std::u16string& aWord, TElWideStringList* aList, bool& bMissSpelled)>;
using TMemoUndoChangeEvent = std::function<void(TQXCustomMemo* Sender, bool CanUndo, bool CanRedo)>;
using TMemoUpdateCodeExplorerTagsListEvent =
    std::function<void(TQXCustomMemo* Sender, TElWideStringList* ls, bool bNew, bool& bReturn)>;
using TMemoWordCompleteEvent =
    std::function<void(TQXCustomMemo* Sender, const std::u16string& CurrentWord, std::u16string& NewWord)>;
using TMemoLineEvent = std::function<void(TQXCustomMemo* Sender, int LineNo)>;
using TMemoCodeExplorerUpdateEvent = std::function<void(TQXCustomMemo* Sender, bool bFullScan)>;
using TMemoUpdateTodoListEvent = std::function<void(TQXCustomMemo* Sender, TElWideStringList* ls)>;
using TMemoAnnotationPanelClickEvent = TMemoIntegerEvent;
using TMemoBackupErrorEvent = TMemoStringEvent;
using TMemoMonitorLogFileEvent = TMemoBoolEvent;
using TGetMonitorLogFileOptionsEvent = std::function<void(TQXCustomMemo* Sender, TElWideStringList*& tailOpt)>;

}  // namespace wexo
