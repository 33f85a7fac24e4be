/** @file QXLexerState.cpp */
#include "text/linestore/QXLexerState.h"

#include <functional>

namespace wexo {

void TStyle::Clear(bool bFolding) {
  SetValue(sfCachedValid, false);
  NodeSection = -1;
  Properties.SetFlags(0);
  Properties.ScriptType = TScriptType::scNone;
  Properties.ScriptTypeOld = TScriptType::scNone;
  Properties.BracketId = -1;
  Properties.Index = -1;
  Properties.CommentStyle = 0;
  Properties.ScriptStringId = -1;
  Properties.Brace1Level = 0;
  Properties.Brace2Level = 0;
  Properties.Brace3Level = 0;
  Block.Cache.clear();
  Block.Id = -1;
  Block.Force = false;
  Block.IsLine = false;
  if (bFolding) {
    NodeStyles.clear();
    RegionStyles.clear();
  }
}

void ClearStyle(TStyle& aStyle, bool bFolding) { aStyle.Clear(bFolding); }

TStyle CopyStyle(const TStyle& Style, bool bFolding) {
  static_cast<void>(bFolding);
  return Style;
}

const TStyle& StartOfDocumentStyle() {
  static const TStyle style = [] {
    TStyle fresh;
    fresh.Clear(true);
    return fresh;
  }();
  return style;
}

namespace {

[[nodiscard]] std::int8_t DepthByte(int value) noexcept { return static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xFF)); }

}  // namespace

bool SameButBraceLevels(const TStyle& from, const TStyle& to, TBraceShift& shift) noexcept {
  const TStyleProperties& a = from.Properties;
  const TStyleProperties& b = to.Properties;
  shift = {DepthByte(b.Brace1Level - a.Brace1Level), DepthByte(b.Brace2Level - a.Brace2Level),
           DepthByte(b.Brace3Level - a.Brace3Level)};
  // Compared field by field before the lists, which differ seldom but cost the most.
  TStyleProperties aligned = a;
  aligned.Brace1Level = b.Brace1Level;
  aligned.Brace2Level = b.Brace2Level;
  aligned.Brace3Level = b.Brace3Level;
  if (!(aligned == b) || from.NodeSection != to.NodeSection || !(from.Block == to.Block)) return false;
  constexpr unsigned kValid = 1u << sfCachedValid;
  if ((from.Flags() & ~kValid) != (to.Flags() & ~kValid)) return false;
  return from.NodeStyles == to.NodeStyles && from.RegionStyles == to.RegionStyles;
}

void ShiftBraceLevels(TStyle& style, const TBraceShift& shift) noexcept {
  TStyleProperties& p = style.Properties;
  p.Brace1Level = DepthByte(p.Brace1Level + shift.Brace1);
  p.Brace2Level = DepthByte(p.Brace2Level + shift.Brace2);
  p.Brace3Level = DepthByte(p.Brace3Level + shift.Brace3);
}

namespace {

void Mix(std::size_t& seed, std::size_t value) noexcept {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

}  // namespace

std::size_t HashStyle(const TStyle& Style) noexcept {
  const TStyleProperties& p = Style.Properties;
  std::size_t seed = Style.Flags();
  Mix(seed, static_cast<std::uint32_t>(Style.NodeSection));
  Mix(seed, p.Flags());
  Mix(seed, static_cast<std::size_t>(p.ScriptType) | static_cast<std::size_t>(p.ScriptTypeOld) << 8 |
                static_cast<std::size_t>(p.HyperscriptEnd) << 16);
  const std::int8_t small[] = {p.BracketId,          p.CachedBracketId, p.Index,       p.TagNr,
                               p.CommentStyle,       p.NestedCommentIndex, p.ScriptStringId, p.Brace1Level,
                               p.Brace2Level,        p.Brace3Level,     Style.Block.Id};
  for (const std::int8_t v : small) Mix(seed, static_cast<std::uint8_t>(v));
  const TBlockStyle& b = Style.Block;
  const bool switches[] = {b.Force,           b.IsLine,           b.HighlightKeywords, b.HighlightSymbols,
                           b.HighlightBlocks, b.HighlightNumbers, b.HighlightStrings,  b.HighlightChars};
  std::size_t bits = 0;
  for (const bool v : switches) bits = bits << 1 | (v ? 1u : 0u);
  Mix(seed, bits);
  if (!b.HereDocString.empty()) Mix(seed, std::hash<std::u16string>{}(b.HereDocString));
  for (const std::int8_t v : b.Cache) Mix(seed, static_cast<std::uint8_t>(v));
  Mix(seed, Style.NodeStyles.size());
  Mix(seed, Style.RegionStyles.size());
  return seed;
}

std::u16string GetTodoString(int index) { return index == 1 ? u"NOTE" : u"TODO"; }

}  // namespace wexo
