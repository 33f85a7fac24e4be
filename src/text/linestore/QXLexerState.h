/** @file QXLexerState.h
 *  The lexer state (TStyle with its parts): what a syntax scanner carries from one row to the
 *  next. The line store keeps the state at the end of every row (TQXMemoStrings::GetLineStyle);
 *  the scanner, the painter, folding and the background worker read and write it. Plain data,
 *  copied whole. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wexo {

/** The language in force at a position of an HTML-like document. */
enum class TScriptType : std::uint8_t {
  scNone = 0,
  scASP = 1,
  scPHP = 2,
  scJS = 3,
  scVB = 4,
  scCSS = 5,
  scCF = 6,
  scHtml = 7,
  scSVG = 8,
  scHyperscript = 9
};

/** Code-structure item kinds (ordinals are stored). */
enum class TCEListItemType : std::uint8_t {
  ceNone,
  ceStruct,
  ceEnum,
  ceClass,
  ceClassName,
  ceNS,
  ceFunction,
  ceMethod,
  ceConstructor,
  ceDestructor,
  ceProperty,
  ceLocalMethod,
  ceTag,
  ceTagStyle,
  ceTagScript,
  ceTagHead,
  ceTagBody,
  ceModule,
  ceUnknown,
  ceLine,
  ceDefine,
  ceRegion,
  ceSkip,
  ceFavorite,
  ceBookmark,
  ceNote,
  ceTodo
};

/** Bit numbers of TStyleProperties' flag set. */
enum TStylePropertyFlag : int {
  spStringClosed = 0,
  spStringOpened = 1,
  spInComment = 2,
  spSymbol = 3,
  spHexNumber = 4,
  spInTag = 5,
  spKeyword = 6,
  spInLineComment = 7,
  spStringToEol = 8,
  spNumber = 9,
  spInScript = 10,
  spTagName = 11,
  spUrl = 12,
  spVerbatimString = 13,
  spSavedInTag = 14,
  spDocComment = 15,
  spHyperscriptString = 16
};

#define WEXO_STYLE_FLAG(Name, Bit)                                          \
  [[nodiscard]] bool Name() const noexcept { return GetValue(Bit); } \
  void Set##Name(bool Value) noexcept { SetValue(Bit, Value); }

/** Bit numbers of TStyle's own flag set. */
enum TStyleFlag : int { sfCachedValid = 0, sfReserved = 1, sfScriptClosed = 2 };

/** The lexical state proper. */
struct TStyleProperties {
  /** Bit n of the 32-bit flag set (n modulo 32). */
  [[nodiscard]] bool GetValue(int n) const noexcept { return ((FBooleanArray >> bit(n)) & 1u) != 0; }
  void SetValue(int n, bool Value) noexcept {
    if (Value) FBooleanArray |= 1u << bit(n);
    else FBooleanArray &= ~(1u << bit(n));
  }
  [[nodiscard]] std::uint32_t Flags() const noexcept { return FBooleanArray; }
  void SetFlags(std::uint32_t Value) noexcept { FBooleanArray = Value; }

  WEXO_STYLE_FLAG(StringClosed, spStringClosed)
  WEXO_STYLE_FLAG(StringOpened, spStringOpened)
  WEXO_STYLE_FLAG(InComment, spInComment)
  WEXO_STYLE_FLAG(Symbol, spSymbol)
  WEXO_STYLE_FLAG(HexNumber, spHexNumber)
  WEXO_STYLE_FLAG(InTag, spInTag)
  WEXO_STYLE_FLAG(Keyword, spKeyword)
  WEXO_STYLE_FLAG(InLineComment, spInLineComment)
  WEXO_STYLE_FLAG(StringToEol, spStringToEol)
  WEXO_STYLE_FLAG(Number, spNumber)
  WEXO_STYLE_FLAG(InScript, spInScript)
  WEXO_STYLE_FLAG(TagName, spTagName)
  WEXO_STYLE_FLAG(Url, spUrl)
  WEXO_STYLE_FLAG(VerbatimString, spVerbatimString)
  WEXO_STYLE_FLAG(SavedInTag, spSavedInTag)
  WEXO_STYLE_FLAG(DocComment, spDocComment)
  WEXO_STYLE_FLAG(HyperscriptString, spHyperscriptString)

  TScriptType ScriptType = TScriptType::scNone;
  TScriptType ScriptTypeOld = TScriptType::scNone;
  char16_t HyperscriptEnd = 0;
  std::int8_t BracketId = 0;
  std::int8_t CachedBracketId = 0;
  std::int8_t Index = 0;
  std::int8_t TagNr = 0;
  std::int8_t CommentStyle = 0;
  std::int8_t NestedCommentIndex = 0;
  std::int8_t ScriptStringId = 0;
  std::int8_t Brace1Level = 0;
  std::int8_t Brace2Level = 0;
  std::int8_t Brace3Level = 0;

  bool operator==(const TStyleProperties&) const = default;

private:
  static constexpr unsigned bit(int n) noexcept { return static_cast<unsigned>(n) & 31u; }
  std::uint32_t FBooleanArray = 0;
};

/** The open user-defined block or here-document. */
struct TBlockStyle {
  std::u16string HereDocString;
  std::vector<std::int8_t> Cache;
  std::int8_t Id = 0;
  bool Force = false;
  bool IsLine = false;
  bool HighlightKeywords = false;
  bool HighlightSymbols = false;
  bool HighlightBlocks = false;
  bool HighlightNumbers = false;
  bool HighlightStrings = false;
  bool HighlightChars = false;

  bool operator==(const TBlockStyle&) const = default;
};

/** One element of a state's fold-node list. */
struct TNodeStyle {
  std::uint16_t FBooleanArray = 0;
  std::int32_t EndBegin = 0;
  std::int32_t nIndent = 0;
  std::int32_t nr = 0;
  std::u16string sTag;
  TCEListItemType ceListItem = TCEListItemType::ceNone;
  TScriptType scType = TScriptType::scNone;
  std::int32_t NodeEndBefore = 0;
  std::int32_t Id = 0;
  std::int32_t Start = 0;
  std::int32_t Stop = 0;

  bool operator==(const TNodeStyle&) const = default;
};

/** One element of a state's region list. */
struct TRegionStyle {
  std::int32_t nBegin = 0;
  std::int32_t nEnd = 0;
  std::int8_t nr = 0;
  bool NodeHead = false;
  bool NodeEnd = false;

  bool operator==(const TRegionStyle&) const = default;
};

/** The lexer state at the start of a row. A default-constructed TStyle has every field zero;
 *  Clear gives the start-of-document state. */
struct TStyle {
  /** Bit n of the 16-bit flag set (n modulo 32; bits 16 to 31 do not exist and read False). */
  [[nodiscard]] bool GetValue(int n) const noexcept {
    const unsigned b = static_cast<unsigned>(n) & 31u;
    return b < 16 && ((FBooleanArray >> b) & 1u) != 0;
  }
  void SetValue(int n, bool Value) noexcept {
    const unsigned b = static_cast<unsigned>(n) & 31u;
    if (b >= 16) return;
    const auto mask = static_cast<std::uint16_t>(1u << b);
    FBooleanArray = static_cast<std::uint16_t>(Value ? (FBooleanArray | mask) : (FBooleanArray & ~mask));
  }
  [[nodiscard]] std::uint16_t Flags() const noexcept { return FBooleanArray; }
  void SetFlags(std::uint16_t Value) noexcept { FBooleanArray = Value; }
  WEXO_STYLE_FLAG(CachedValid, sfCachedValid)
  WEXO_STYLE_FLAG(ScriptClosed, sfScriptClosed)

  /** The start-of-document state: not valid, the property flags, kinds and levels reset, the
   *  block closed; with bFolding also the node and region lists emptied. What the scanner keeps
   *  across rows on its own (HyperscriptEnd, CachedBracketId, TagNr, NestedCommentIndex, the
   *  here-document word, the block's highlight switches and the style's flags 1 and 2) stays. */
  void Clear(bool bFolding);

  std::int32_t NodeSection = 0;
  TStyleProperties Properties;
  TBlockStyle Block;
  std::vector<TNodeStyle> NodeStyles;
  std::vector<TRegionStyle> RegionStyles;

  bool operator==(const TStyle&) const = default;

private:
  std::uint16_t FBooleanArray = 0;
};

#undef WEXO_STYLE_FLAG

/** Bracket depths to add to states, each modulo 256 as the state keeps it. The scanner only counts
 *  the depths on, never reads them, so a row scanned from a state shifted by these depths ends in
 *  its old end state shifted by the same: rows below an edit that changed only the depths keep
 *  their states, shifted, instead of being scanned again. */
struct TBraceShift {
  std::int8_t Brace1 = 0;
  std::int8_t Brace2 = 0;
  std::int8_t Brace3 = 0;
  [[nodiscard]] bool None() const noexcept { return Brace1 == 0 && Brace2 == 0 && Brace3 == 0; }
  bool operator==(const TBraceShift&) const = default;
};
/** Whether `to` equals `from` but for the bracket depths (the valid bit ignored); `shift`
 *  receives the depths to add to `from` to get `to` (none when equal). */
[[nodiscard]] bool SameButBraceLevels(const TStyle& from, const TStyle& to, TBraceShift& shift) noexcept;
/** Adds `shift` to the bracket depths of `style`. */
void ShiftBraceLevels(TStyle& style, const TBraceShift& shift) noexcept;

/** Sets aStyle to the start-of-document state (TStyle::Clear). */
void ClearStyle(TStyle& aStyle, bool bFolding);
/** A full copy of Style; bFolding has no effect. */
[[nodiscard]] TStyle CopyStyle(const TStyle& Style, bool bFolding);
/** The start-of-document state that a new row holds: Clear(true) of an all-zero state, so the
 *  fields Clear keeps are zero as well. */
[[nodiscard]] const TStyle& StartOfDocumentStyle();
/** A hash that agrees with SameStyleButValid (for sharing equal states): the valid bit is left
 *  out. */
[[nodiscard]] std::size_t HashStyle(const TStyle& Style) noexcept;
/** Whether a and b are equal but for the valid bit (without copying either). */
[[nodiscard]] bool SameStyleButValid(const TStyle& a, const TStyle& b) noexcept;
/** The marker word of a to-do kind: "NOTE" for 1, "TODO" for every other index. */
[[nodiscard]] std::u16string GetTodoString(int index);

}  // namespace wexo
