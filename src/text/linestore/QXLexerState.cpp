/** @file QXLexerState.cpp */
#include "text/linestore/QXLexerState.h"

#include <functional>

namespace wexo {

// Several ids become -1 here, not 0, so a cleared state does not equal a default-constructed one.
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

// Built once, on first use, and shared by reference afterwards.
const TStyle& StartOfDocumentStyle() {
  static const TStyle style = [] {
    TStyle fresh;
    fresh.Clear(true);
    return fresh;
  }();
  return style;
}

namespace {

// Keeps the low eight bits and reads them as signed, so depths wrap: 128 becomes -128 and -129
// becomes 127.
[[nodiscard]] std::int8_t DepthByte(int value) noexcept { return static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xFF)); }

}  // namespace

// The shift is written before any comparison, so it means something only when the result is true.
bool SameButBraceLevels(const TStyle& from, const TStyle& to, TBraceShift& shift) noexcept {
  const TStyleProperties& a = from.Properties;
  const TStyleProperties& b = to.Properties;
  shift = {DepthByte(b.Brace1Level - a.Brace1Level), DepthByte(b.Brace2Level - a.Brace2Level),
           DepthByte(b.Brace3Level - a.Brace3Level)};
  // Compared field by field before the lists, which differ seldom but cost the most.
  TStyleProperties aligned = a;
  // With the depths of `to` put into the copy, the plain equality below tests every other
  // property.
  aligned.Brace1Level = b.Brace1Level;
  aligned.Brace2Level = b.Brace2Level;
  aligned.Brace3Level = b.Brace3Level;
  if (!(aligned == b) || from.NodeSection != to.NodeSection || !(from.Block == to.Block)) return false;
  constexpr unsigned kValid = 1u << sfCachedValid;
  if ((from.Flags() & ~kValid) != (to.Flags() & ~kValid)) return false;
  return from.NodeStyles == to.NodeStyles && from.RegionStyles == to.RegionStyles;
}

// Undoes the subtraction in SameButBraceLevels even across the wrap: from 127 to -128 the
// difference -255 is kept as 1, and 127 + 1 wraps back to -128.
void ShiftBraceLevels(TStyle& style, const TBraceShift& shift) noexcept {
  TStyleProperties& p = style.Properties;
  p.Brace1Level = DepthByte(p.Brace1Level + shift.Brace1);
  p.Brace2Level = DepthByte(p.Brace2Level + shift.Brace2);
  p.Brace3Level = DepthByte(p.Brace3Level + shift.Brace3);
}

namespace {

/** One word into the hash: multiplied in and its bits spread over the whole word, so that states
 *  differing only in one small field (the bracket depths) hash apart. */
std::uint64_t MixStyleWord(std::uint64_t seed, std::uint64_t value) noexcept {
  // The previous hash enters as the seed, so each word's effect depends on its place in the chain.
  std::uint64_t h = (seed ^ value) * 0xff51afd7ed558ccdull;
  h ^= h >> 32;
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 29);
}

// The cast to unsigned comes first because a negative value would otherwise extend its sign over
// the higher bytes: -1 at place 2 must give 0xFF0000 and nothing above it.
std::uint64_t SmallFieldByte(std::int8_t v, int at) noexcept {
  return static_cast<std::uint64_t>(static_cast<std::uint8_t>(v)) << (8 * at);
}

}  // namespace

// The node and region lists count only by their length, so states that differ just in list
// contents share a hash. Equal hashes therefore still need SameStyleButValid to confirm them.
std::size_t HashStyle(const TStyle& Style) noexcept {
  const TStyleProperties& p = Style.Properties;
  const TBlockStyle& b = Style.Block;
  constexpr std::uint64_t kValid = 1u << sfCachedValid;
  // The style's 16 flag bits lie below NodeSection, which passes through an unsigned 32-bit type
  // so that -1 fills bits 16 to 47 only.
  std::uint64_t h = MixStyleWord(0x9e3779b97f4a7c15ull, (Style.Flags() & ~kValid) |
                                                          static_cast<std::uint64_t>(static_cast<std::uint32_t>(Style.NodeSection)) << 16);
  h = MixStyleWord(h, p.Flags() | static_cast<std::uint64_t>(p.ScriptType) << 32 |
                          static_cast<std::uint64_t>(p.ScriptTypeOld) << 40 |
                          static_cast<std::uint64_t>(p.HyperscriptEnd) << 48);
  h = MixStyleWord(h, SmallFieldByte(p.BracketId, 0) | SmallFieldByte(p.CachedBracketId, 1) |
                          SmallFieldByte(p.Index, 2) | SmallFieldByte(p.TagNr, 3) | SmallFieldByte(p.CommentStyle, 4) |
                          SmallFieldByte(p.NestedCommentIndex, 5) | SmallFieldByte(p.ScriptStringId, 6) |
                          SmallFieldByte(b.Id, 7));
  // Packs the eight switches into one byte, the first ending up highest: Force alone gives 128.
  std::uint64_t switches = 0;
  for (const bool v : {b.Force, b.IsLine, b.HighlightKeywords, b.HighlightSymbols, b.HighlightBlocks,
                       b.HighlightNumbers, b.HighlightStrings, b.HighlightChars})
    switches = switches << 1 | (v ? 1u : 0u);
  // The three depths take bits 0 to 23 and the switches 24 to 31. A cache of 256 entries or more
  // spills into the node count's bits, which may cause collisions but never makes equal states
  // hash apart.
  h = MixStyleWord(h, SmallFieldByte(p.Brace1Level, 0) | SmallFieldByte(p.Brace2Level, 1) |
                          SmallFieldByte(p.Brace3Level, 2) | switches << 24 |
                          static_cast<std::uint64_t>(b.Cache.size()) << 32 |
                          static_cast<std::uint64_t>(Style.NodeStyles.size() & 0xFFFF) << 40 |
                          static_cast<std::uint64_t>(Style.RegionStyles.size() & 0xFF) << 56);
  if (!b.HereDocString.empty()) h = MixStyleWord(h, std::hash<std::u16string>{}(b.HereDocString));
  for (const std::int8_t v : b.Cache) h = MixStyleWord(h, static_cast<std::uint8_t>(v));
  return static_cast<std::size_t>(h);
}

// Has to ignore nothing that HashStyle takes in, or states equal here could hash differently. The
// cheap scalar fields come first, so the lists are walked only when all else matches.
bool SameStyleButValid(const TStyle& a, const TStyle& b) noexcept {
  constexpr unsigned kValid = 1u << sfCachedValid;
  return (a.Flags() & ~kValid) == (b.Flags() & ~kValid) && a.NodeSection == b.NodeSection &&
         a.Properties == b.Properties && a.Block == b.Block && a.NodeStyles == b.NodeStyles &&
         a.RegionStyles == b.RegionStyles;
}

std::u16string GetTodoString(int index) { return index == 1 ? u"NOTE" : u"TODO"; }

}  // namespace wexo
