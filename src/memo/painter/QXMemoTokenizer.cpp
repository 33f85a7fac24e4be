/** @file QXMemoTokenizer.cpp
 *  The tokenizer's main loop and its lexical rules: blanks, escapes, block and line comments,
 *  documentation tags, strings, here-documents, symbols, symbol words, keywords, numbers and
 *  plain words. */
#include "memo/painter/QXMemoTokenizer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "memo/control/QXCustomMemo.h"
#include "memo/lexer/QXMemoScanner.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/painter/QXMemoLinePainter.h"
#include "memo/painter/QXMemoTokenizerPatterns.h"
#include "syntax/QXMemoStyles.h"

namespace wexo {

namespace {

constexpr char16_t kMiddleDot = u'\u00B7';
constexpr char16_t kNoBreakSpace = u'\u00A0';

// The blank tests widen step by step: IsSpaceTab takes space and tab, IsBlank adds the middle dot,
// IsWordBlank adds the no-break space. DrawBlanks consumes the widest set, while the main loop's
// checks between rules use IsBlank, so a no-break space met between rules goes on to the later
// steps instead of restarting the loop.
bool IsSpaceTab(char16_t c) noexcept { return c == u' ' || c == u'\t'; }
bool IsBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == kMiddleDot; }
bool IsWordBlank(char16_t c) noexcept { return IsBlank(c) || c == kNoBreakSpace; }

// Folds the 26 ASCII capitals and leaves accented letters as they are: 'A' (65) becomes 'a' (97),
// while U+00C9 and U+00E9 stay different. Both sides of a comparison have to go through it.
char16_t FoldAZ(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

/** Whether n units at a and b are equal, four at a time: the per-word and per-run checks of a
 *  kept set against the definition's text are short and frequent, a library call each costs more
 *  than the comparison. */
bool TokenizerSameUnits(const char16_t* a, const char16_t* b, std::size_t n) noexcept {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    // Four 16-bit units fill one 64-bit word. memcpy reads them without asking for an aligned
    // address. With n = 7 one block covers units 0 to 3 and the loop below compares units 4 to 6
    // singly.
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    if (x != y) return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool TokenizerSameText(const std::u16string& a, const std::u16string& b) noexcept {
  return a.size() == b.size() && TokenizerSameUnits(a.data(), b.data(), a.size());
}

// NUL is in no set, even if the set's text holds one, so an unset character field can be asked
// about without matching.
bool Contains(std::u16string_view set, char16_t c) noexcept {
  return c != u'\0' && set.find(c) != std::u16string_view::npos;
}

// Digits are left out, so callers that want them add IsDigit. Everything above 0xFF counts as a
// word character, and so do U+00D7 and U+00F7, which IsSymbolBoundary treats as boundaries.
bool IsLatinWordChar(char16_t c) noexcept {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || (c >= 0xC0 && c <= 0xFF) || c > 0xFF;
}

bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

/** A character after which a hexadecimal literal may end: anything but a letter, a digit or an
 *  underscore. */
bool IsSymbolBoundary(char16_t c) noexcept {
  // The letters known here end at 0xFF, so a character above that counts as a boundary, as do the
  // multiplication and division signs at 0xD7 and 0xF7.
  return !(IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7));
}

// Space and tab count too. GetWordLength uses this to tell a word-like comment opener, such as
// "REM ", from one made of punctuation.
bool HasAlphaNumeric(std::u16string_view s) noexcept {
  return std::any_of(s.begin(), s.end(), [](char16_t c) {
    return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u' ' || c == u'\t';
  });
}

/** The alternatives of a "|"-separated opener list, empty ones left out. */
template <typename F>
void ForEachAlternative(std::u16string_view list, F&& f) {
  // The callback stops the walk by returning true. For "//||#" it gets "//", the empty piece
  // between the bars is skipped, then it gets "#". The <= lets a list that ends in a bar, or an
  // empty one, run through one last pass that finds nothing and returns.
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t bar = list.find(u'|', start);
    const std::size_t end = bar == std::u16string_view::npos ? list.size() : bar;
    if (end > start && f(list.substr(start, end - start))) return;
    if (bar == std::u16string_view::npos) return;
    start = bar + 1;
  }
}

/** Whether word is one of the "|"-separated prefixes, A-Z case ignored. */
bool IsStringPrefix(std::u16string_view prefixes, std::u16string_view word) noexcept {
  bool found = false;
  ForEachAlternative(prefixes, [&](std::u16string_view prefix) {
    // Returning the result stops the walk at the first match; without that, a later prefix that
    // differs would overwrite found with false.
    found = prefix.size() == word.size() &&
            std::equal(prefix.begin(), prefix.end(), word.begin(), [](char16_t a, char16_t b) { return FoldAZ(a) == FoldAZ(b); });
    return found;
  });
  return found;
}

}  // namespace

TLineTokenizer::TLineTokenizer(TLinePainter& Painter, const std::u16string& Text, int Count, TStyle& State)
    : P(Painter), M(Painter.M), Syn(Painter.M.Syntax()), FText(Text), FState(State) {
  // Positions in this class are 1-based within the run, and FBase turns them into row positions by
  // addition. With CharPos 11, a text of 30 characters and Count 50, FBase is 10 and FCount is cut
  // to 20. FRun is a view into Text, so Text has to outlive the tokenizer and stay unchanged.
  const int first = std::clamp(Painter.CharPos, 1, static_cast<int>(Text.size()) + 1);
  FBase = first - 1;
  FCount = std::clamp(Count, 0, static_cast<int>(Text.size()) - FBase);
  FRun = std::u16string_view(Text).substr(static_cast<std::size_t>(FBase), static_cast<std::size_t>(FCount));
  Styles = Painter.Styles;
  TakeStyles();
  FToTheEnd = Painter.DrawMode == TDrawMode::dmHTML || Painter.DrawMode == TDrawMode::dmRTF;
}

// ---- Helpers --------------------------------------------------------------------------------

void TLineTokenizer::TCharBits::Add(char16_t c) {
  // ASCII characters take one bit in two 64-bit words: 'A' is 65, so word 1, bit 1. Other
  // characters go into the Wide string, once each. NUL would set bit 0 of word 0, which is why the
  // callers that add whole character sets filter it out.
  if (c < 128) Ascii[c >> 6] |= std::uint64_t{1} << (c & 63u);
  else if (Wide.find(c) == std::u16string::npos) Wide.push_back(c);
}

namespace {

/** The text of a definition its tokenizer facts are made from: a kept entry serves a definition
 *  only while this is unchanged (a definition freed and another made at its address, a
 *  definition edited in place). */
struct TTokenizerFactsSource {
  // Pattern notes that the block's name begins with '#'. A null block is kept as an entry with
  // empty markers and no pattern.
  struct TMarkers {
    std::u16string Start, Stop;
    bool Pattern = false;
  };
  std::vector<TMarkers> BlockMarkers;
  std::u16string LineCommentA, LineCommentB, CommentStartA, CommentStartB, Escape, StringPrefixes, Symbols, SyntaxName;
  char16_t StringSymbol = 0, String2Symbol = 0, CharSymbol = 0;
  /** The editor's: the characters that end a word and those a number may begin with. */
  std::u16string Delimiters, NumberStart;

  // Whatever LookUpFacts reads from a definition has to be copied in Take and compared here. A
  // field missing from either would let a kept entry answer with facts of the old text. The single
  // characters are compared first because they are the cheapest way to a refusal.
  [[nodiscard]] bool Describes(const TQXCustomMemoStyles& s, const std::u16string& delimiters,
                               const std::u16string& numberStart) const {
    const auto same = [](const std::u16string& a, const std::u16string& b) { return TokenizerSameText(a, b); };
    if (StringSymbol != s.StringSymbol || String2Symbol != s.String2Symbol || CharSymbol != s.CharSymbol ||
        !same(Delimiters, delimiters) || !same(NumberStart, numberStart) ||
        BlockMarkers.size() != s.Blocks.size() || !same(Symbols, s.Symbols) || !same(LineCommentA, s.LineCommentA) ||
        !same(LineCommentB, s.LineCommentB) || !same(CommentStartA, s.CommentStartA) ||
        !same(CommentStartB, s.CommentStartB) || !same(Escape, s.Escape) || !same(StringPrefixes, s.StringPrefixes) ||
        !same(SyntaxName, s.SyntaxName))
      return false;
    // The entry count was compared above, so index i is valid in both lists. A null block matches
    // only an entry that holds no markers and no pattern.
    for (std::size_t i = 0; i < BlockMarkers.size(); ++i) {
      const TBlock* b = s.Blocks[i].get();
      const TMarkers& m = BlockMarkers[i];
      if (b == nullptr ? !m.Start.empty() || !m.Stop.empty() || m.Pattern
                       : !same(m.Start, b->Start) || !same(m.Stop, b->Stop) ||
                             m.Pattern != (!b->Name.empty() && b->Name[0] == u'#'))
        return false;
    }
    return true;
  }
  // The texts are copied, not pointed to, because the comparison must still have the old text
  // after the definition was edited in place or freed. One marker entry goes in per block, null
  // blocks included, so that the indexes line up in Describes.
  void Take(const TQXCustomMemoStyles& s, const std::u16string& delimiters, const std::u16string& numberStart) {
    Delimiters = delimiters;
    NumberStart = numberStart;
    BlockMarkers.clear();
    for (const auto& b : s.Blocks)
      BlockMarkers.push_back(b ? TMarkers{b->Start, b->Stop, !b->Name.empty() && b->Name[0] == u'#'} : TMarkers{});
    LineCommentA = s.LineCommentA;
    LineCommentB = s.LineCommentB;
    CommentStartA = s.CommentStartA;
    CommentStartB = s.CommentStartB;
    Escape = s.Escape;
    StringPrefixes = s.StringPrefixes;
    Symbols = s.Symbols;
    SyntaxName = s.SyntaxName;
    StringSymbol = s.StringSymbol;
    String2Symbol = s.String2Symbol;
    CharSymbol = s.CharSymbol;
  }
};

}  // namespace

// Finds or makes the character sets that let the main loop and GetWordLength skip rules that
// cannot apply. A hit needs both the definition's address and its unchanged text. The result
// refers into the per-thread store, so it holds only until its entry is filled again by a later
// miss.
const TLineTokenizer::TStylesFacts& TLineTokenizer::LookUpFacts() {
  // The keyword table lives with the facts, whose entry may be taken by another definition
  // here: it is checked again.
  FKeywordsFor = nullptr;
  // A document with embedded languages switches between a few definitions on every row.
  struct TEntry {
    TTokenizerFactsSource Source;
    TStylesFacts Facts;
  };
  // Each thread has its own entries, so a paint and an export on another thread need no lock here.
  // Entries are refilled in turn, and a hit does not move an entry back in that order.
  thread_local std::array<TEntry, 6> kept;
  thread_local std::size_t next = 0;
  const TQXCustomMemoStyles& s = *Styles;
  // The word scan's delimiters are the editor's; a definition of its own with none of the
  // editor's falls back to its symbols.
  const std::u16string& delimiters = Syn.Delimiters().empty() ? s.Symbols : Syn.Delimiters();
  const std::u16string& numberStart = Syn.NumberStartChars();
  for (TEntry& e : kept)
    if (e.Facts.For == Styles && e.Source.Describes(s, delimiters, numberStart)) return *(FFacts = &e.Facts);
  TEntry& entry = kept[next];
  next = (next + 1) % kept.size();
  entry.Source.Take(s, delimiters, numberStart);
  TStylesFacts& facts = entry.Facts;
  // Add only puts characters in, so the sets, the flags and the keyword table of the entry's
  // former definition have to be emptied first.
  facts = TStylesFacts{};
  facts.For = Styles;
  // WordCut collects the first characters of whatever may end a word early. A character too many
  // costs GetWordLength some searches; one too few would let a word run over a marker, because its
  // short way out trusts this set.
  TCharBits& cut = facts.WordCut;
  // A block marker matches where its first character after the leading blanks stands.
  const auto addBlockMarker = [&](const std::u16string& marker) {
    if (marker.empty()) return;
    const std::size_t first = marker.find_first_not_of(u' ');
    // A marker made of spaces alone offers no character to look for, so both short cuts are
    // switched off for the definition: words are always searched for markers and DrawBlock is
    // asked at each position.
    if (first == std::u16string::npos) {
      facts.WordCutAlways = true;
      facts.BlockAnywhere = true;
    } else {
      cut.Add(marker[first]);
      facts.BlockFirst.Add(marker[first]);
    }
  };
  for (const auto& b : s.Blocks) {
    if (!b) continue;
    // A block whose name begins with '#' cannot be foretold from the first character of its
    // markers, so DrawBlock has to be asked everywhere.
    if (!b->Name.empty() && b->Name[0] == u'#') facts.BlockAnywhere = true;
    addBlockMarker(b->Start);
    addBlockMarker(b->Stop);
  }
  const auto addLineComments = [&](std::u16string_view list) {
    ForEachAlternative(list, [&](std::u16string_view opener) {
      cut.Add(opener[0]);
      // This set is folded because DrawLineComment may compare without case: an opener "REM" is
      // stored under 'r' and the text is folded before it is asked. WordCut above takes the
      // character as written, since GetWordLength compares its markers exactly. Returning false
      // goes on to the next alternative.
      facts.LineCommentFirst.Add(FoldAZ(opener[0]));
      return false;
    });
  };
  addLineComments(s.LineCommentA);
  addLineComments(s.LineCommentB);
  for (const std::u16string* marker : {&s.CommentStartA, &s.CommentStartB, &s.Escape})
    if (!marker->empty()) cut.Add((*marker)[0]);
  for (const std::u16string* marker : {&s.CommentStartA, &s.CommentStartB})
    if (!marker->empty()) facts.CommentFirst.Add(FoldAZ((*marker)[0]));
  // The conditions on both string quotes are the same as those of the quote searches in
  // GetWordLength, and the two places have to change together. A digit in one of these fields
  // stands for no quote, and DrawString skips it likewise.
  if (s.StringSymbol != u'\0' && !IsDigit(s.StringSymbol)) cut.Add(s.StringSymbol);
  if (!s.StringPrefixes.empty() && s.String2Symbol != u'\0' && !IsDigit(s.String2Symbol)) cut.Add(s.String2Symbol);
  if (s.CharSymbol != u'\0') cut.Add(s.CharSymbol);
  for (const char16_t c : s.Symbols)
    if (c != u'\0') facts.Symbols.Add(c);
  facts.AspOrPhp = s.SyntaxName == u"ASP" || s.SyntaxName == u"PHP";
  facts.PhpName = s.SyntaxName == u"PHP";
  // As Contains: the NUL character is in no set.
  for (const char16_t c : delimiters)
    if (c != u'\0') facts.WordStop.Add(c);
  // The blanks end a word whatever the editor's delimiters say, so a word cannot contain the
  // characters DrawBlanks consumes.
  facts.WordStop.Add(u' ');
  facts.WordStop.Add(u'\t');
  facts.WordStop.Add(kNoBreakSpace);
  facts.WordStop.Add(kMiddleDot);
  for (const char16_t c : numberStart)
    if (c != u'\0') facts.NumberStart.Add(c);
  // DrawNumber accepts a leading dot or minus even if the editor's set lacks them, so the gate in
  // front of it has to let ".5" and "-3" through.
  facts.NumberStart.Add(u'.');
  facts.NumberStart.Add(u'-');
  return *(FFacts = &facts);
}

// The marker has to fit in the run as a whole: in a run of 10 characters a marker of 3 can match
// at 8 at the latest. An empty marker matches nowhere, so callers may pass unset fields of a
// definition.
bool TLineTokenizer::MatchAt(int p, std::u16string_view marker, bool bCaseSensitive) const noexcept {
  if (marker.empty() || p < 1 || p + static_cast<int>(marker.size()) - 1 > FCount) return false;
  const std::u16string_view here = FRun.substr(static_cast<std::size_t>(p - 1), marker.size());
  if (bCaseSensitive) return here == marker;
  for (std::size_t i = 0; i < marker.size(); ++i)
    if (FoldAZ(here[i]) != FoldAZ(marker[i])) return false;
  return true;
}

// Returns the 1-based position of the first match at or after From, or 0. An empty marker is not
// found.
int TLineTokenizer::Find(int From, std::u16string_view marker, bool bCaseSensitive) const noexcept {
  if (marker.empty() || From < 1) return 0;
  const int last = FCount - static_cast<int>(marker.size()) + 1;
  int found = 0;
  if (bCaseSensitive) {
    if (From > last) return 0;
    const std::size_t f = FRun.find(marker, static_cast<std::size_t>(From - 1));
    found = f == std::u16string_view::npos ? 0 : static_cast<int>(f) + 1;
  } else {
    for (int p = From; p <= last && found == 0; ++p)
      if (MatchAt(p, marker, false)) found = p;
  }
  Reached(found != 0 ? found + static_cast<int>(marker.size()) - 1 : FCount + 1);
  return found;
}

int TLineTokenizer::FindChar(int From, char16_t c) const noexcept {
  if (From < 1 || From > FCount) return 0;
  const std::size_t f = FRun.find(c, static_cast<std::size_t>(From - 1));
  const int found = f == std::u16string_view::npos ? 0 : static_cast<int>(f) + 1;
  Reached(found != 0 ? found : FCount + 1);
  return found;
}

// Looks for a match that starts in From to Limit - 1 but may run past Limit. With Limit 8 and a
// marker of two characters the search sees positions 1 to 8, so a match at 7 is found and one at 8
// is not.
int TLineTokenizer::FindBefore(int From, int Limit, std::u16string_view marker) const noexcept {
  if (marker.empty() || From < 1 || From >= Limit) return 0;
  // Matches that start before Limit end before Limit + size - 1.
  const std::size_t end = std::min(static_cast<std::size_t>(FCount),
                                   static_cast<std::size_t>(Limit - 1) + marker.size() - 1);
  const std::size_t f = FRun.substr(0, end).find(marker, static_cast<std::size_t>(From - 1));
  const int found = f == std::u16string_view::npos ? 0 : static_cast<int>(f) + 1;
  Reached(found != 0 ? found + static_cast<int>(marker.size()) - 1 : static_cast<int>(end) + 1);
  return found;
}

// Limit itself is excluded, so a caller that wants the last character of the run included passes
// FCount + 1.
int TLineTokenizer::FindCharBefore(int From, int Limit, char16_t c) const noexcept {
  if (From < 1 || From > FCount || From >= Limit) return 0;
  const std::size_t end = std::min(static_cast<std::size_t>(FCount), static_cast<std::size_t>(Limit - 1));
  const std::size_t f = FRun.substr(0, end).find(c, static_cast<std::size_t>(From - 1));
  const int found = f == std::u16string_view::npos ? 0 : static_cast<int>(f) + 1;
  Reached(found != 0 ? found : static_cast<int>(end) + 1);
  return found;
}

// Keeps the farthest row position any rule has looked at; it only grows. NotePoint stores it with
// a point, so a rule that reads ahead without reporting it makes the point claim less dependence
// on the text than there is.
void TLineTokenizer::Reached(int p) const noexcept { P.FReach = std::max(P.FReach, FBase + p); }

bool TLineTokenizer::MatchBlock(std::u16string_view marker, int p) const noexcept {
  return MatchBlockMarker(marker, FRun, p, FCount);
}

void TLineTokenizer::TakeStyles() noexcept {
  // Only the first character of the escape text is kept. NUL means the definition has none, or
  // that there is no definition.
  FEscape = Styles != nullptr && !Styles->Escape.empty() ? Styles->Escape[0] : u'\0';
}

// An odd number of escape characters directly before p means p is escaped. In \\" the two
// backslashes pair up and the quote counts; in \" the single one escapes it.
bool TLineTokenizer::IsEscaped(int p) const noexcept {
  const char16_t esc = EscapeChar();
  if (esc == u'\0') return false;
  int n = 0;
  for (int i = p - 1; i >= 1 && At(i) == esc; --i) ++n;
  return (n & 1) != 0;
}

bool TLineTokenizer::OnlyBlanksBefore(int p) const noexcept {
  for (int i = 1; i < p; ++i)
    if (!IsBlank(At(i))) return false;
  return true;
}

bool TLineTokenizer::RightEdgeReached() const noexcept { return P.DrawRect.Left >= P.DrawRect.Right; }

// Documentation tags live in the last keyword group, recognised by a name that begins with '?'.
// DrawDocCommentTag takes that last group without asking again, so it may be called only when this
// holds; DrawKeyword skips such groups.
bool TLineTokenizer::DocTagsDefined() const noexcept {
  return Styles != nullptr && !Styles->KeyWords.empty() && !Styles->KeyWords.back()->Name.empty() &&
         Styles->KeyWords.back()->Name[0] == u'?';
}

// Passes the state on as it stands at the call, so a rule sets its flags before and takes them
// back after. A length of zero or less draws nothing, which lets callers hand over empty
// stretches, such as the text before a tag that stands right at CharPos.
void TLineTokenizer::Emit(int From, int Len) {
  if (Len <= 0) return;
  P.CharPos = FBase + From;
  P.EmitSegment(FText, FBase + From, Len, FState);
}

void TLineTokenizer::SetStyles(const TQXCustomMemoStyles* s) {
  // The tokenizer's pointer, the painter's pointer and the kept escape character have to name the
  // same definition, so a change of definition goes through here.
  Styles = s;
  P.Styles = s;
  TakeStyles();
}

void TLineTokenizer::Switch(TScriptType t) {
  SetStyles(Syn.SetHtmlStylePointer(TSyntaxSide::Main, t, FState, true));
}

// ---- Entry and main loop ----------------------------------------------------------------------

void TLineTokenizer::Resume(const TTokenizerPoint& Point) {
  // The editor's modes are read afresh, the rest comes from the point. Point.State is not copied
  // here, so FState must hold it already when Run is called. Pos is a row position: with FBase
  // 2048, a point at 2049 gives CharPos 1.
  FHtml = M.IsHtml();
  FXml = M.XML();
  FMulti = M.FHtmlMultiSyntax;
  FDefault = M.FisDefault;
  SetStyles(Point.Styles);
  bScriptTagOpen = Point.ScriptTagOpen;
  P.bLineCommentOpen = Point.LineCommentOpen;
  P.bLineBlockOpen = Point.LineBlockOpen;
  P.bLineStringOpen = Point.LineStringOpen;
  P.bInCssValue = Point.InCssValue;
  P.FontWeight = Point.FontWeight;
  CharPos = Point.Pos - FBase;
}

void TLineTokenizer::NotePoint() {
  // A point is the whole state of a paint there: nothing held back, the pen where a cell per
  // character puts it.
  const int pos = FBase + CharPos;
  // Nothing is noted unless the pen stands exactly pos - 1 cells from the origin: with a cell
  // width of 8 and position 1001, X has to be TabOriginX + 8000. The product is taken in 64 bits
  // because position times width can pass the range of int on a very long row.
  if (!P.FSymbolBuffer.empty() || P.OutputPos != pos - 1 ||
      static_cast<std::int64_t>(P.X) != static_cast<std::int64_t>(P.TabOriginX) +
                                            static_cast<std::int64_t>(pos - 1) * std::max(1, M.FCellSize.W))
    return;
  TTokenizerPoint point;
  point.TabRunStart = P.FTabRunStart;
  point.RunStart = P.FRunStart;
  point.Pos = pos;
  point.State = FState;
  point.Styles = Styles;
  point.ScriptTagOpen = bScriptTagOpen;
  point.LineCommentOpen = P.bLineCommentOpen;
  point.LineBlockOpen = P.bLineBlockOpen;
  point.LineStringOpen = P.bLineStringOpen;
  point.InCssValue = P.bInCssValue;
  point.FontWeight = P.FontWeight;
  point.Reach = P.FReach;
  P.FPoints->Note(point);
}

void TLineTokenizer::Run(int& EndPos) {
  if (M.Closing()) return;
  // A run takes one of three ways: it goes on from a kept point, it is drawn whole as one segment,
  // or the carried state is prepared and the rules are tried in Loop. The flags cleared here hold
  // for all three.
  P.bLineEndSegment = false;
  P.bLineBreakMarkSegment = false;
  P.FontWeight = 0;
  TStyleProperties& S = FState.Properties;
  // A screen row's run from a point of the row kept by an earlier paint.
  if (const TTokenizerPoint* point = std::exchange(P.FResumeAt, nullptr)) {
    // The exchange has already cleared FResumeAt, so a point serves one run and cannot be taken
    // again by the next. Resume replaces the preparation below, which would otherwise derive the
    // flags anew from the state.
    Resume(*point);
    return Loop(EndPos);
  }

  // Whole-run output.
  if ((P.DrawMode == TDrawMode::dmPrinter && !M.FPrintSyntax) || Styles == nullptr || Styles->SyntaxName.empty() ||
      (S.Url() && M.FAllowURLClick)) {
    // Printing without colours, a missing or nameless definition and a clickable link have no
    // tokens to tell apart. P.CharPos ends one past the run; EndPos is left as the caller set it.
    Emit(1, FCount);
    P.CharPos = FBase + FCount + 1;
    return;
  }

  // Carried state.
  if (!S.InComment()) {
    // A line comment begun in an earlier run of the row goes on in this one. A block comment
    // already in force keeps its own flag and is not touched.
    S.SetInComment(S.InLineComment());
    P.bLineCommentOpen = S.InLineComment();
  }
  P.bLineBlockOpen = FState.Block.IsLine;
  P.bLineStringOpen = S.StringToEol();
  // The scanner carries the second string kind as class 2 (symbols); the tokenizer draws both
  // string kinds in the string colours.
  if (S.BracketId == 2 && S.Index == 2) S.Index = 1;
  bScriptTagOpen = false;
  FHtml = M.IsHtml();
  FXml = M.XML();
  FMulti = M.FHtmlMultiSyntax;
  FDefault = M.FisDefault;

  // Definition in force.
  SetStyles(Syn.Main() != nullptr ? Syn.Main() : Styles);
  if (FMulti && FHtml) {
    Syn.SetHtmlStylePointerOld(TSyntaxSide::Main, FState);
    // The carried script type alone does not choose the language. It counts inside a script
    // section, and for SVG and Hyperscript also without that flag; otherwise the document's own
    // definition is asked for.
    const TScriptType t = S.InScript() || S.ScriptType == TScriptType::scSVG ||
                                  S.ScriptType == TScriptType::scHyperscript
                              ? S.ScriptType
                              : TScriptType::scNone;
    Switch(t);
  }
  if (Styles == nullptr) {
    Emit(1, FCount);
    P.CharPos = FBase + FCount + 1;
    return;
  }

  CharPos = 1;
  Loop(EndPos);
}

void TLineTokenizer::Loop(int& EndPos) {
  // Tries the rules in a fixed order at CharPos and starts over once one has drawn something. The
  // order is the priority: a rule placed earlier takes text that a later one would also accept, so
  // moving a rule changes the colours.
  TStyleProperties& S = FState.Properties;
  int stallPos = 0, stall = 0;
  // Leaves the painter at the current position, but neither sets EndPos nor sends out held-back
  // symbols. Leaving the loop by break does both, so return and break are not interchangeable.
  const auto finish = [&] { P.CharPos = FBase + CharPos; };
  // The points of a long screen row are taken where the text is alike for the next paint (the
  // tokenizer's own runs, not those of an embedded language, which switch the editor's state).
  TTokenizerResume::TRow* points = FMulti && FHtml ? nullptr : P.FPoints;
  while (CharPos <= FCount) {
    // The test against stallPos keeps a position from being offered a second time when the last
    // pass did not move on. NotePoint may still decline it.
    if (points != nullptr && CharPos != stallPos && points->Wants(FBase + CharPos)) NotePoint();
    // Every pass of the loop moves on: a position that several passes leave where it was is
    // drawn as one plain character.
    if (CharPos == stallPos) {
      // The first pass at a position sets the count to 0 and the next three raise it to 3, so the
      // rules get four tries. The fifth pass draws one character and moves on, which keeps rules
      // that change state without advancing from looping for ever.
      if (++stall > 3) {
        Emit(CharPos, 1);
        ++CharPos;
        stall = 0;
        continue;
      }
    } else {
      stallPos = CharPos;
      stall = 0;
    }
    // 1.-2.
    if (RightEdge()) return finish();
    if (IsWordBlank(FRun[static_cast<std::size_t>(CharPos - 1)])) DrawBlanks();
    if (CharPos > FCount) return finish();

    // 3. A tag's attributes.
    if (FHtml && S.InTag() && !S.TagName() && !S.InScript() && !StringOpen()) {
      if (DrawAttributeText()) break;
      if (CharPos > FCount) break;
      if (IsSpaceTab(At(CharPos))) continue;
    }
    // 4.-5.
    // The rules below that take one character only are not asked elsewhere.
    const char16_t here = FRun[static_cast<std::size_t>(CharPos - 1)];
    if (here == FEscape && here != u'\0' && DrawEscape()) continue;
    if (here == u'/' && DrawRegExLiteral()) continue;
    if (here == u'<' && DrawHeaderName()) continue;
    {
      // Outside a comment, only an opener that begins here can start one.
      const int a = S.CommentStyle > 0 || Facts().CommentFirst.Has(FoldAZ(here)) ? DrawComment() : aNo;
      // aConsumed starts the loop over, aStop leaves it by break, aDone returns at once. After aNo
      // the position is still checked again, because a rule may have moved it: DrawNestedComment
      // answers aNo after a closing marker it has already drawn.
      if (a == aConsumed) continue;
      if (a == aStop) break;
      if (a == aDone) return finish();
      if (CharPos > FCount) break;
      if (IsSpaceTab(At(CharPos))) continue;
    }
    // 6.
    if (!S.InComment()) {
      const int a =
          S.CommentStyle > 0 || Facts().LineCommentFirst.Has(FoldAZ(At(CharPos))) ? DrawLineComment() : aNo;
      // For a line comment aConsumed means that it takes the whole rest of the run. aStop means
      // that the end of a script section cut it short, and the loop goes on at that closer.
      if (a == aConsumed) {
        P.bLineCommentOpen = true;
        CharPos = FCount + 1;
        return finish();
      }
      if (a == aStop) continue;
    }
    // 7.
    if (CharPos > FCount) break;
    if (IsBlank(At(CharPos))) continue;
    // 8.
    if (FHtml) {
      if (DrawHtmlTag()) continue;
      if (CharPos > FCount) break;
      if (IsBlank(At(CharPos))) continue;
      if (DrawTagText() != aNo) continue;
      if (CharPos > FCount) break;
      if (IsBlank(At(CharPos))) continue;
    } else if (Facts().AspOrPhp) {
      if (DrawScriptDelimiter()) continue;
    }
    // 9.
    if (RightEdge()) return finish();
    // 10.
    if (!Styles->Blocks.empty() || !Styles->HereDocSymbol.empty()) {
      // True comes back only for an opener, which has taken the rest of the run. A terminator is
      // drawn with the answer false, so the text behind it goes on to the rules below in the same
      // pass.
      if ((!Styles->HereDocSymbol.empty() || InPhp()) && DrawHereDoc()) break;
      // Outside a block, only a marker that begins here can start one.
      const int a = FState.Block.Id > 0 || Facts().BlockAnywhere || Facts().BlockFirst.Has(At(CharPos)) ? DrawBlock()
                                                                                                      : aNo;
      if (a == aConsumed) continue;
      if (a == aStop) break;
      if (a == aDone) return finish();
      if (S.InScript() && !P.bLineCommentOpen && S.CommentStyle != 2) S.SetInComment(false);
      if (CharPos > FCount) break;
      if (IsBlank(At(CharPos))) continue;
      if ((FXml || FHtml) && FState.Block.Id < 0) {
        if (DrawTagText() != aNo) continue;
        if (CharPos > FCount) break;
        if (IsBlank(At(CharPos))) continue;
      }
    }
    // 11.
    if (!S.InComment()) {
      if (At(CharPos) == FEscape && FEscape != u'\0' && DrawEscape()) continue;
      const int a = StringMayOpen() ? DrawString() : aNo;
      if (a == aConsumed) continue;
      if (a == aStop) break;
      if (a == aDone) return finish();
      if (CharPos > FCount) break;
      if (IsBlank(At(CharPos))) continue;
    }
    // 12. Token classes (not in the plain text of an HTML document).
    int WordLen = 0;
    if (FDefault || Styles->AllowHighlightBetweenTags || !FHtml || S.InScript()) {
      if (IsWordBlank(At(CharPos))) DrawBlanks();
      // A symbol, or a colon or semicolon that moves in or out of a style sheet's value.
      const char16_t c = At(CharPos);
      // Symbols come before words, and keywords before numbers. A rule that declines leaves the
      // text to the next one, down to the plain text of step 14.
      if ((Facts().Symbols.Has(c) || c == u':' || c == u';') && DrawSymbol()) continue;
      if (CharPos > FCount) break;
      if (IsBlank(At(CharPos))) continue;
      WordLen = GetWordLength();
      if (WordLen > 0 && DrawKeyword(WordLen)) continue;
      if (CharPos > FCount) break;
      if (IsBlank(At(CharPos))) continue;
      if (Facts().NumberStart.Has(At(CharPos)) && DrawNumber()) continue;
      if (CharPos > FCount) return finish();
    }
    // 13.
    if (RightEdge()) return finish();
    // 14. Plain text.
    int End = CharPos + WordLen;
    // A length of 0 means that no word was measured: plain HTML text, a word over the limit, or a
    // block marker at this place. WordRunEnd then groups by kind of character, and if even that
    // finds nothing one character is drawn, so this step always moves on.
    if (WordLen == 0) End = WordRunEnd();
    if (End > CharPos) {
      Emit(CharPos, End - CharPos);
      CharPos = End;
    } else {
      Emit(CharPos, 1);
      ++CharPos;
    }
  }
  EndPos = FBase + CharPos;
  P.CharPos = FBase + CharPos;
  // A call with length 0 sends out the symbols still held back; without it the last ones of the
  // run would be missing.
  if (!P.FSymbolBuffer.empty()) P.EmitSegment(FText, P.CharPos, 0, FState);
}

int TLineTokenizer::WordRunEnd() {
  // Takes the longest stretch of one kind. A run begun above 0xFF also takes blanks but stops at a
  // Latin letter, while a Latin run continues into characters above 0xFF. Digits join outside a
  // block only. The result equals CharPos when the first character is of neither kind.
  int End = CharPos;
  const int n = static_cast<int>(Styles->Blocks.size());
  // A block's Id counts from 1, so block n is Blocks[n - 1]. -1 stands for no block and -2 for an
  // open here-document.
  if (FState.Block.Id >= 1 && FState.Block.Id <= n) {
    const TBlock& b = *Styles->Blocks[static_cast<std::size_t>(FState.Block.Id - 1)];
    const bool wide = At(End) > 0xFF;
    while (End <= FCount) {
      const char16_t c = At(End);
      const bool in = wide ? (c > 0xFF || IsBlank(c)) : IsLatinWordChar(c);
      // The stop marker is looked for from the second character on. A match at the first would
      // give an empty run here.
      if (!in || (End > CharPos && MatchBlock(b.Stop, End))) break;
      ++End;
    }
    return End;
  }
  const bool wide = At(End) > 0xFF;
  while (End <= FCount) {
    const char16_t c = At(End);
    const bool in = wide ? (c > 0xFF || IsBlank(c) || IsDigit(c)) : (IsDigit(c) || IsLatinWordChar(c));
    if (!in) break;
    ++End;
  }
  return End;
}

// ---- Blanks and escapes -----------------------------------------------------------------------

bool TLineTokenizer::DrawBlanks() {
  int e = CharPos;
  while (e <= FCount && IsWordBlank(At(e))) ++e;
  if (e == CharPos) return false;
  Emit(CharPos, e - CharPos);
  CharPos = e;
  return true;
}

bool TLineTokenizer::DrawEscape() {
  const char16_t esc = EscapeChar();
  if (!Styles->AllowEscapeOutsideString || StringOpen() || FState.Properties.CommentStyle > 0 || CharPos >= FCount ||
      esc == u'\0' || Styles->Escape.size() != 1 || At(CharPos) != esc)
    return false;
  const char16_t next = At(CharPos + 1);
  // Both characters are drawn together, so that the quote or slash cannot open a string or a
  // literal on the next pass. An escape character before anything else, as in \n, is left to the
  // other rules.
  if (next != esc && next != Styles->CharSymbol && next != Styles->StringSymbol && next != u'/') return false;
  Emit(CharPos, 2);
  CharPos += 2;
  return true;
}

bool TLineTokenizer::DrawRegExLiteral() {
  const TStyleProperties& S = FState.Properties;
  if (At(CharPos) != u'/' || S.InComment() || StringOpen() || S.ScriptStringId >= 0 || FState.Block.Id != -1 ||
      (FHtml && !S.InScript()) || !HasRegExLiterals(*Styles))
    return false;
  // The scanner decides on the row, so the look-back sees the row, not only the run.
  int reach = 0;
  const int len = RegExLiteralLength(std::u16string_view(FText).substr(0, static_cast<std::size_t>(FBase + FCount)),
                                     FBase + CharPos, &reach);
  // The position is noted even when the answer is no, since the refusal depends on the text read
  // too. It already counts from the row's start, so it is not passed through Reached, which would
  // add FBase again. DrawHeaderName does the same.
  P.FReach = std::max(P.FReach, reach);
  if (len == 0) return false;
  EmitAsString(len);
  return true;
}

bool TLineTokenizer::DrawHeaderName() {
  const TStyleProperties& S = FState.Properties;
  if (At(CharPos) != u'<' || S.InComment() || StringOpen() || S.ScriptStringId >= 0 || FState.Block.Id != -1 ||
      (FHtml && !S.InScript()))
    return false;
  int reach = 0;
  const int len = HeaderNameLength(RowText(), FBase + CharPos, &reach);
  P.FReach = std::max(P.FReach, reach);
  if (len == 0 || !HasHeaderNames(*Styles)) return false;
  // The length was measured on the row, which may go on past the run. At position 5 of a run of 8
  // a name of 9 characters is cut to the 4 that are left.
  EmitAsString(std::min(len, FCount - CharPos + 1));
  return true;
}

void TLineTokenizer::EmitAsString(int Len) {
  // The string state is put on for one segment and BracketId goes back to -1, so no string stays
  // open afterwards. Both callers make sure that none is open before.
  TStyleProperties& W = FState.Properties;
  W.BracketId = 1;
  W.Index = 1;
  Emit(CharPos, Len);
  W.BracketId = -1;
  CharPos += Len;
}

std::u16string_view TLineTokenizer::RowText() const noexcept {
  // The painter's buffer may run on past the row.
  const std::size_t end = std::max<std::size_t>(static_cast<std::size_t>(FBase + FCount),
                                                std::min(FText.size(), static_cast<std::size_t>(std::max(P.LineLength, 0))));
  return std::u16string_view(FText).substr(0, std::min(end, FText.size()));
}

// ---- Block comments ---------------------------------------------------------------------------

void TLineTokenizer::EmitCommentText(int From, int To) {
  // To is inclusive. An empty stretch draws nothing but still leaves the state inside a comment,
  // so callers clear the flag after the last piece.
  FState.Properties.SetInComment(true);
  Emit(From, To - From + 1);
}

int TLineTokenizer::DrawComment() {
  // CommentStyle tells which marker pair is open: 0 none, 1 the A pair, 2 the B pair. With none
  // open this tries to start one; otherwise it draws to the matching end, or to the end of the run
  // and leaves the state open for the next run.
  const TQXCustomMemoStyles& s = *Styles;
  TStyleProperties& S = FState.Properties;
  // Without a full A pair, or with half a B pair, the rule is off as a whole, since an opener
  // without a closer could not be ended.
  if (FCount == 0 || CharPos > FCount || StringOpen() || s.CommentStartA.empty() || s.CommentEndA.empty() ||
      s.CommentStartB.empty() != s.CommentEndB.empty())
    return aNo;
  const bool cs = s.KeywordCase;
  if (S.CommentStyle <= 0) {
    // No opener begins with the character here.
    if (!Facts().CommentFirst.Has(FoldAZ(At(CharPos)))) return aNo;
    return StartComment();
  }

  if (S.CommentStyle == 1 && s.AllowNestedComments) return DrawNestedComment(false);
  const int EndA = Find(CharPos, s.CommentEndA, cs);
  const int EndB = s.CommentEndB.empty() ? 0 : Find(CharPos, s.CommentEndB, cs);
  const auto docTag = [&](int limit) {
    // A backslash tag is looked for only when the stretch holds no '@' at all, even if the
    // backslash stands first.
    int tag = FindCharBefore(CharPos, limit, u'@');
    if (tag == 0) tag = FindCharBefore(CharPos, limit, u'\\');
    return tag;
  };
  if ((S.CommentStyle == 1 && EndA != 0) || (S.CommentStyle == 2 && EndB != 0)) {
    const bool a = S.CommentStyle == 1;
    const int End = a ? EndA : EndB;
    const std::u16string& marker = a ? s.CommentEndA : s.CommentEndB;
    const int tag = a && DocTagsDefined() && S.DocComment() ? docTag(End) : 0;
    if (tag != 0) {
      EmitCommentText(CharPos, tag - 1);
      CharPos = DrawDocCommentTag(tag, End - 1);
      S.SetInComment(true);
    }
    EmitCommentText(CharPos, End - 1);
    // With the _Line setting the end marker takes the rest of the run into the comment with it.
    if (a ? s.CommentEndA_Line : s.CommentEndB_Line) {
      EmitCommentText(End, FCount);
      CharPos = FCount + 1;
    } else {
      EmitCommentText(End, End + static_cast<int>(marker.size()) - 1);
      CharPos = End + static_cast<int>(marker.size());
    }
    // The flags are cleared after the closing marker is drawn, because the marker still has the
    // comment's colours.
    S.SetInComment(false);
    S.CommentStyle = 0;
    S.SetDocComment(false);
    if (CharPos > FCount) return aDone;
    return StartComment();
  }
  // The comment goes on past the run.
  if (DocTagsDefined() && S.DocComment()) {
    const int tag = docTag(FCount + 1);
    if (tag != 0) {
      EmitCommentText(CharPos, tag - 1);
      CharPos = DrawDocCommentTag(tag, FCount);
      S.SetInComment(true);
    }
  }
  EmitCommentText(CharPos, FCount);
  CharPos = FCount + 1;
  return aDone;
}

int TLineTokenizer::StartComment() {
  // The A pair is tried before the B pair. Only the opener is drawn here; the body is left to the
  // next pass of the loop, except for nested comments, which go on at once to count their levels.
  const TQXCustomMemoStyles& s = *Styles;
  TStyleProperties& S = FState.Properties;
  const bool cs = s.KeywordCase;
  if (MatchAt(CharPos, s.CommentStartA, cs) && !LongerBlockStarts(s.CommentStartA)) {
    S.SetDocComment(false);
    if (DocTagsDefined()) {
      const std::u16string& doc = !s.CommentDocA.empty() ? s.CommentDocA : s.CommentDocB;
      if (MatchAt(CharPos, doc, cs)) {
        const int after = CharPos + static_cast<int>(doc.size());
        S.SetDocComment(after == FCount + 1 || (after <= FCount && At(after) == u' '));
      }
    }
    S.SetInComment(true);
    S.CommentStyle = 1;
    Emit(CharPos, static_cast<int>(s.CommentStartA.size()));
    CharPos += static_cast<int>(s.CommentStartA.size());
    if (s.AllowNestedComments) return DrawNestedComment(true);
    return CharPos > FCount ? aDone : aConsumed;
  }
  if (MatchAt(CharPos, s.CommentStartB, cs) && !LongerBlockStarts(s.CommentStartB)) {
    S.SetInComment(true);
    S.CommentStyle = 2;
    Emit(CharPos, static_cast<int>(s.CommentStartB.size()));
    CharPos += static_cast<int>(s.CommentStartB.size());
    return CharPos > FCount ? aDone : aConsumed;
  }
  return aNo;
}

int TLineTokenizer::DrawNestedComment(bool Opening) {
  const TQXCustomMemoStyles& s = *Styles;
  TStyleProperties& S = FState.Properties;
  if (!S.InComment() || S.CommentStyle != 1 || !s.AllowNestedComments) return aNo;
  // StartComment has drawn the first opener, which counts as level one. The level is held in a
  // signed byte, so it stops growing at 127 instead of turning negative.
  if (Opening) S.NestedCommentIndex = static_cast<std::int8_t>(std::min(S.NestedCommentIndex + 1, 127));
  int answer = aNo;
  const int lenS = static_cast<int>(s.CommentStartA.size());
  const int lenE = static_cast<int>(s.CommentEndA.size());
  while (CharPos <= FCount && S.InComment()) {
    const int E = Find(CharPos, s.CommentEndA, true);
    const int St = Find(CharPos, s.CommentStartA, true);
    if (St != 0 && (E == 0 || St < E)) {
      S.NestedCommentIndex = static_cast<std::int8_t>(std::min(S.NestedCommentIndex + 1, 127));
      EmitCommentText(CharPos, St - 1);
      EmitCommentText(St, St + lenS - 1);
      CharPos = St + lenS;
      answer = aConsumed;
    } else if (E != 0 && (St == 0 || E < St)) {
      S.NestedCommentIndex = static_cast<std::int8_t>(S.NestedCommentIndex - 1);
      EmitCommentText(CharPos, E - 1);
      EmitCommentText(E, E + lenE - 1);
      CharPos = E + lenE;
      // Testing for zero or less also covers a comment that arrives from the carried state with no
      // level counted.
      if (S.NestedCommentIndex <= 0) {
        S.NestedCommentIndex = 0;
        S.SetInComment(false);
        S.CommentStyle = 0;
      }
    } else {
      break;
    }
    if (CharPos > FCount) return aDone;
  }
  // The rest of a comment that goes on past the run.
  if (S.InComment() && CharPos <= FCount) {
    EmitCommentText(CharPos, FCount);
    CharPos = FCount + 1;
    return aDone;
  }
  return answer;
}

int TLineTokenizer::DrawDocCommentTag(int AtPos, int Last) {
  // Returns the first position not yet drawn; AtPos means that nothing was drawn and the caller
  // treats the text as plain comment. Last is the last position that may be coloured.
  if (Last < AtPos) return AtPos;
  const TKeyWord& group = *Styles->KeyWords.back();
  TStyleProperties& S = FState.Properties;
  int TagEnd = 0;
  const int space = FindChar(AtPos, u' ');
  if (space != 0 && space <= Last) {
    // The tag ends before the first space, or before a '[' that comes earlier. In "@param[in] x"
    // with the '@' at 1, TagEnd is 6 and the bracket part is left for later.
    TagEnd = space - 1;
    const int bracket = FindChar(AtPos, u'[');
    if (bracket != 0 && bracket < space) TagEnd = bracket - 1;
  } else {
    TagEnd = Last;
  }
  std::u16string_view tag = FRun.substr(static_cast<std::size_t>(AtPos - 1), static_cast<std::size_t>(std::max(0, TagEnd - AtPos + 1)));
  while (!tag.empty() && IsWordBlank(tag.front())) tag.remove_prefix(1);
  while (!tag.empty() && IsWordBlank(tag.back())) tag.remove_suffix(1);
  int index = -1;
  if (group.KeyWords) {
    for (int i = 0; i < group.KeyWords->Count(); ++i) {
      // An entry is the tag with its sign, optionally followed by '=' and a description of what
      // may come after it. Only the part before '=' is compared, and it has to match exactly.
      const std::u16string entry = group.KeyWords->Get(i);
      const std::size_t eq = entry.find(u'=');
      if (std::u16string_view(entry).substr(0, eq) == tag) {
        index = i;
        break;
      }
    }
  }
  // A group name that begins with "?!" colours listed tags only. Otherwise an unlisted tag is
  // coloured too, but without a description nothing after it is.
  const bool listedOnly = group.Name.size() >= 2 && group.Name[1] == u'!';
  if (listedOnly && index < 0) return AtPos;
  const std::int8_t savedIndex = S.Index;
  // Leaves the comment state for one segment so that it counts as a keyword, then returns to it
  // with the former index. Index 4 marks the tag, 3 the bracketed part and 2 the name.
  const auto keyword = [&](int from, int to, int idx) {
    S.SetInComment(false);
    S.SetKeyword(true);
    S.Index = static_cast<std::int8_t>(idx);
    Emit(from, to - from + 1);
    S.SetInComment(true);
    S.Index = savedIndex;
  };
  keyword(AtPos, TagEnd, 4);
  int Result = TagEnd + 1;
  if (TagEnd >= Last) return Result;
  std::u16string value;
  if (index >= 0) {
    const std::u16string entry = group.KeyWords->Get(index);
    const std::size_t eq = entry.find(u'=');
    if (eq != std::u16string::npos) value = entry.substr(eq + 1);
  }
  std::u16string nameSpec = value;
  // With the entry "@param=[] *" and the text "@param[in] x y", '[' is found at 7 and ']' at 10,
  // so 7 to 10 are coloured and Result is 11. The first pair named in the description is the only
  // one tried.
  for (const auto& [pair, open, close] : {std::tuple{u"{}", u'{', u'}'}, std::tuple{u"[]", u'[', u']'}}) {
    const std::size_t at = value.find(pair);
    if (at == std::u16string::npos) continue;
    const int o = FindChar(TagEnd, open);
    const int c = o != 0 ? FindChar(o + 1, close) : 0;
    if (o != 0 && c != 0 && c <= Last) {
      EmitCommentText(Result, o - 1);
      keyword(o, c, 3);
      Result = c + 1;
    }
    // Skips the pair and the one character after it: "[] *" leaves "*". A description that ends
    // with the pair asks for no name.
    nameSpec = at + 3 <= value.size() ? value.substr(at + 3) : std::u16string();
    break;
  }
  if (nameSpec.empty() || Result >= Last) return Result;
  const int Start = At(Result) == u' ' ? Result + 1 : Result;
  int WordEnd = FindChar(Start, u' ');
  if (WordEnd == 0 || WordEnd > Last + 1) WordEnd = Last + 1;
  if (Start >= WordEnd) return Result;
  const std::u16string word(FRun.substr(static_cast<std::size_t>(Start - 1), static_cast<std::size_t>(WordEnd - Start)));
  // "*" accepts the next word whatever it is, and "$" everything up to Last. Anything else is a
  // list looked up as the word plus a comma, so the last name in it needs its comma as well.
  bool name = nameSpec == u"*" || nameSpec == u"$" || nameSpec.find(word + u",") != std::u16string::npos;
  if (nameSpec == u"$") WordEnd = Last + 1;
  if (!name) return Result;
  keyword(Result, WordEnd - 1, 2);
  return WordEnd;
}

// ---- Line comments ----------------------------------------------------------------------------

int TLineTokenizer::DrawLineComment() {
  const TStyleProperties& S = FState.Properties;
  // In a forced block the block's own rule has the text. In an HTML document line comments exist
  // in script sections only, unless the definition is the default one.
  if (FState.Block.Id >= 1 && FState.Block.Force) return aNo;
  if (FHtml && !S.InScript() && !FDefault) return aNo;
  if ((S.CommentStyle > 0 && !S.InScript()) || (S.CommentStyle == 2 && S.InScript())) return aConsumed;
  // No opener begins with the character here: nothing to try.
  if (!Facts().LineCommentFirst.Has(FoldAZ(At(CharPos)))) return aNo;
  const bool cs = Styles->KeywordCase;
  int answer = aNo;
  // Goes on to the next alternative when StartLineComment refuses, since another opener may still
  // fit at the same place. The second list is tried only if the first gave nothing, and each list
  // has its own position rule.
  const auto tryList = [&](std::u16string_view list, int mode) {
    ForEachAlternative(list, [&](std::u16string_view alt) {
      if (!MatchAt(CharPos, alt, cs) || LongerBlockStarts(alt)) return false;
      answer = StartLineComment(alt, mode);
      return answer != aNo;
    });
  };
  tryList(Styles->LineCommentA, Styles->OnlyLineCommentIfFirstChar);
  if (answer == aNo) tryList(Styles->LineCommentB, Styles->OnlyLineCommentIfFirstCharB);
  return answer;
}

int TLineTokenizer::StartLineComment(std::u16string_view, int Mode) {
  TStyleProperties& S = FState.Properties;
  if (StringOpen()) return aNo;
  // Mode 2 accepts the opener at the first position of the run only, mode 1 also after blanks, and
  // any other value anywhere.
  if (Mode == 2 && CharPos > 1) return aNo;
  if (Mode == 1 && !OnlyBlanksBefore(CharPos)) return aNo;
  // The character in CommentEsc, placed directly before the opener, keeps it from opening a
  // comment. The value "?" also asks for a blank there: with the opener "#", "a #b" starts a
  // comment and "a#b" does not.
  const std::u16string& esc = Styles->CommentEsc;
  if (CharPos >= 2 && !esc.empty() && At(CharPos - 1) == esc[0]) return aNo;
  if (esc == u"?" && CharPos >= 2) {
    const char16_t b = At(CharPos - 1);
    if (b != u'\t' && b != u' ' && b != kNoBreakSpace) return aNo;
  }
  S.SetInComment(true);
  S.SetInLineComment(true);
  if ((FHtml && S.InScript()) || FDefault) {
    // In a script section the language's closing text ends even a line comment. For PHP and "// x
    // ?>" the closer is found at 6, positions 1 to 5 are drawn, and the flags are cleared so that
    // the loop meets "?>" as code.
    std::u16string_view closer;
    switch (Styles->ScriptType) {
      case TScriptType::scASP: closer = u"%>"; break;
      case TScriptType::scPHP: closer = u"?>"; break;
      case TScriptType::scJS:
      case TScriptType::scHyperscript: closer = u"</script"; break;
      default: break;
    }
    const int at = closer.empty() ? 0 : Find(CharPos, closer, false);
    if (at != 0) {
      Emit(CharPos, at - CharPos);
      CharPos = at;
      S.SetInComment(false);
      S.SetInLineComment(false);
      return aStop;
    }
  }
  // The flags stay set, so that a following run of the same row goes on as a comment.
  Emit(CharPos, FCount - CharPos + 1);
  return aConsumed;
}

// ---- Strings ----------------------------------------------------------------------------------

int TLineTokenizer::DrawString() {
  const TQXCustomMemoStyles& s = *Styles;
  TStyleProperties& S = FState.Properties;
  const TBlockStyle& B = FState.Block;
  if (HereDocOpen()) return aNo;
  if (B.Id > 0 && !B.HighlightStrings && !B.HighlightChars) return aNo;
  // The index in this array is the string's kind and is what BracketId holds while it is open: 0
  // for the character quote, 1 and 2 for the string quotes. For colouring, kind 2 takes index 1
  // like kind 1.
  const char16_t delims[3] = {s.CharSymbol, s.StringSymbol, s.String2Symbol};
  const auto indexOf = [](int k) { return static_cast<std::int8_t>(k == 2 ? 1 : k); };
  // A kind is left out when the definition has no quote for it, or when the block in force turns
  // it off: kind 0 follows HighlightChars, kinds 1 and 2 follow HighlightStrings.
  const auto skipKind = [&](int k) {
    if (delims[k] == u'\0' || IsDigit(delims[k])) return true;
    if (B.Id > 0 && k == 0 && !B.HighlightChars) return true;
    if (B.Id > 0 && k > 0 && !B.HighlightStrings) return true;
    return false;
  };

  // Script sections inside strings.
  if (M.FAllowSyntaxInStrings && FHtml && FCount > 4) {
    // A script section inside a string suspends it. In "a<?b" with its quotes the quote is at 1
    // and the section at 3: 1 and 2 are drawn as string, BracketId is cleared so that the script
    // is not string text, and ScriptStringId keeps the kind of the interrupted string.
    for (int k = 0; k < 3; ++k) {
      if (skipKind(k)) continue;
      for (const std::u16string_view opener : {std::u16string_view(u"<?"), std::u16string_view(u"<%")}) {
        const bool open = StringOpen();
        int Sec = Find(open ? CharPos : CharPos + 1, opener, true);
        const int q = FindChar(open ? CharPos : CharPos + 1, delims[k]);
        // A quote before the section opener ends the string first, so the section does not belong
        // to it.
        if (q != 0 && Sec != 0 && q < Sec) Sec = 0;
        if (Sec == 0 || Sec < CharPos) continue;
        if (!(At(CharPos) == delims[k] || (open && S.BracketId == k))) continue;
        S.BracketId = static_cast<std::int8_t>(k);
        S.Index = indexOf(k);
        S.SetStringToEol(s.StringLine);
        P.bLineStringOpen = s.StringLine;
        if (CharPos < Sec) {
          Emit(CharPos, 1);
          Emit(CharPos + 1, Sec - CharPos - 1);
        }
        CharPos = Sec;
        S.ScriptStringId = static_cast<std::int8_t>(k);
        S.SetInScript(true);
        S.BracketId = -1;
        S.SetStringToEol(false);
        return aConsumed;
      }
    }
  }

  // Opening.
  if (!StringOpen()) {
    for (int k = 0; k < 3; ++k) {
      if (skipKind(k) || At(CharPos) != delims[k] || IsEscaped(CharPos)) continue;
      // A quote that begins no one-character literal is text, as the scanner takes it.
      if (k == 0 && s.ShortChar && ShortCharLength(RowText(), FBase + CharPos, EscapeChar()) == 0) continue;
      // The quote that delimits a Hyperscript attribute value ends the embedded language instead
      // of opening a string. The state returns to the inside of the tag, and the definition is
      // switched back to HTML.
      if (S.HyperscriptString() && S.ScriptType == TScriptType::scHyperscript && delims[k] == S.HyperscriptEnd) {
        Emit(CharPos, 1);
        S.SetHyperscriptString(false);
        S.ScriptType = TScriptType::scHtml;
        S.SetInScript(false);
        S.SetTagName(true);
        S.SetInTag(true);
        Switch(TScriptType::scHtml);
        ++CharPos;
        return aConsumed;
      }
      S.BracketId = static_cast<std::int8_t>(k);
      S.Index = indexOf(k);
      S.SetStringToEol(s.StringLine);
      // With the start character directly before the quote, as in C#'s @"C:\", escapes do not
      // count, so the backslash cannot hide the closing quote.
      S.SetVerbatimString(CharPos >= 2 && s.VerbatimStringStart != u'\0' && At(CharPos - 1) == s.VerbatimStringStart);
      P.bLineStringOpen = s.StringLine;
      Emit(CharPos, 1);
      // The closing search below starts behind the opening quote, or it would find that quote
      // again. If the quote was the last character, the search finds nothing and the string stays
      // open for the next run.
      ++CharPos;
      break;
    }
  }
  if (!StringOpen()) return aNo;

  // Closing.
  const int kind = std::clamp<int>(S.BracketId, 0, 2);
  char16_t Q = delims[kind];
  if (Q == u'1') Q = u'"';
  // The definition in force has no quote of this kind, for instance after a change of language, so
  // the string cannot be closed by one and is given up.
  if (Q == u'\0') {
    S.BracketId = -1;
    return aNo;
  }
  int E = FindChar(CharPos, Q);
  // In "a\"b" with the opening quote at 1, the quote at 4 is escaped, so 2 to 4 go out and the
  // search goes on from 5. It finds the quote at 6, which closes the string.
  if (!S.VerbatimString()) {
    while (E != 0 && IsEscaped(E)) {
      Emit(CharPos, E - CharPos + 1);
      CharPos = E + 1;
      E = FindChar(CharPos, Q);
    }
  }
  // BracketId stays set, so the next run goes on inside the string.
  if (E == 0) {
    EmitStringText(CharPos, FCount, Q);
    CharPos = FCount + 1;
    return aDone;
  }
  EmitStringText(CharPos, E - 1, Q);
  Emit(E, 1);
  CharPos = E + 1;
  S.BracketId = -1;
  S.SetStringToEol(false);
  S.SetVerbatimString(false);
  P.bLineStringOpen = false;
  return aConsumed;
}

bool TLineTokenizer::InPhp() {
  // PHP on its own has no section state: its definition in force says the language.
  return FState.Properties.ScriptType == TScriptType::scPHP || Styles->ScriptType == TScriptType::scPHP ||
         Facts().PhpName;
}

bool TLineTokenizer::StringMayOpen() const noexcept {
  if (StringOpen() || (M.FAllowSyntaxInStrings && FHtml)) return true;
  const char16_t c = At(CharPos);
  // Unset quote fields are NUL, hence the test on c. This gate may let through more than
  // DrawString opens, but must not hold back a quote it would accept.
  return c != u'\0' && (c == Styles->CharSymbol || c == Styles->StringSymbol || c == Styles->String2Symbol);
}

void TLineTokenizer::EmitStringText(int From, int To, char16_t Q) {
  // n is the 1-based number of the block that begins with "$"; 0 leaves the text in one piece. For
  // "a $b1 c" the variable is found at 3 and ends before 6, so 1 to 2, 3 to 5 and 6 to 7 become
  // three segments. A "$" with no name after it remains string text.
  int n = 0;
  if (M.FAllowSyntaxInStrings && Q == u'"' && InPhp()) {
    for (std::size_t i = 0; i < Styles->Blocks.size() && n == 0; ++i)
      if (Styles->Blocks[i]->Start == u"$") n = static_cast<int>(i) + 1;
  }
  int p = From;
  // Variables in a double-quoted PHP string take the colours of the "$" block.
  while (n != 0 && p <= To) {
    const int d = FindChar(p, u'$');
    if (d == 0 || d >= To) break;
    int e = d + 1;
    while (e <= To && (IsLatinWordChar(At(e)) || IsDigit(At(e)))) ++e;
    if (e == d + 1) {
      Emit(p, d + 1 - p);
      p = d + 1;
      continue;
    }
    Emit(p, d - p);
    TStyleProperties& S = FState.Properties;
    // The string goes on behind the variable, so its kind and the block in force are saved and put
    // back around the one segment.
    const std::int8_t bracket = S.BracketId, id = FState.Block.Id;
    const bool force = FState.Block.Force;
    S.BracketId = -1;
    FState.Block.Id = static_cast<std::int8_t>(n);
    FState.Block.Force = false;
    Emit(d, e - d);
    S.BracketId = bracket;
    FState.Block.Id = id;
    FState.Block.Force = force;
    p = e;
  }
  Emit(p, To - p + 1);
}

// ---- Here-documents ---------------------------------------------------------------------------

bool TLineTokenizer::DrawHereDoc() {
  TStyleProperties& S = FState.Properties;
  TBlockStyle& B = FState.Block;
  if (S.InLineComment() || S.InComment()) return false;
  if (!InPhp()) return DrawDeclaredHereDoc();
  // At least one character has to follow the "<<<". The terminator is the rest of the run with
  // single quotes around it removed, so <<<'EOT' is ended by EOT.
  if (B.Id < 0 && B.Id != -2 && !StringOpen() && MatchAt(CharPos, u"<<<", false) && CharPos + 3 <= FCount) {
    std::u16string term(FRun.substr(static_cast<std::size_t>(CharPos + 2)));
    if (!term.empty() && term.front() == u'\'') {
      term.erase(0, 1);
      if (!term.empty() && term.back() == u'\'') term.pop_back();
    }
    B.HereDocString = term;
    B.Id = -2;
    B.Force = false;
    B.IsLine = false;
    S.SetNumber(true);
    Emit(CharPos, FCount - CharPos + 1);
    CharPos = FCount + 1;
    return true;
  }
  // The terminator is drawn and the state reset, but the answer is false so that the caller goes
  // on with the text behind it. HereDocString is cleared last, because its length is needed until
  // then.
  if (HereDocOpen() && MatchAt(CharPos, B.HereDocString, true)) {
    S.BracketId = -1;
    B.Id = -1;
    S.SetNumber(true);
    const int n = static_cast<int>(B.HereDocString.size());
    Emit(CharPos, n);
    B.Force = false;
    B.IsLine = false;
    CharPos += n;
    B.HereDocString.clear();
  }
  return false;
}

bool TLineTokenizer::DrawDeclaredHereDoc() {
  TStyleProperties& S = FState.Properties;
  TBlockStyle& B = FState.Block;
  const std::u16string& symbol = Styles->HereDocSymbol;
  if (symbol.empty() || (FHtml && !S.InScript())) return false;
  // Opening, where the scanner opens it: the rest of the row is the opener line.
  if (B.Id < 0 && B.Id != -2 && !StringOpen() && MatchAt(CharPos, symbol, true) &&
      !(CharPos > 1 && At(CharPos - 1) == symbol[0])) {
    const int after = CharPos + static_cast<int>(symbol.size());
    std::u16string term = HereDocTerminator(after <= FCount ? FRun.substr(static_cast<std::size_t>(after - 1))
                                                            : std::u16string_view());
    // No terminator can be read behind the symbol, so it opens nothing here and is left to the
    // other rules, which may draw it as an operator.
    if (term.empty()) return false;
    B.HereDocString = std::move(term);
    B.Id = -2;
    B.Force = false;
    B.IsLine = false;
    S.SetNumber(true);
    Emit(CharPos, FCount - CharPos + 1);
    CharPos = FCount + 1;
    return true;
  }
  // Closing: the scanner tests the terminator at the row's first non-blank and after any
  // character that ends a word, never inside a run of words and blanks.
  if (!HereDocOpen() || !MatchAt(CharPos, B.HereDocString, true)) return false;
  // The walk back uses the row's text, not the run's, so a terminator at the start of a later run
  // still sees what stands before it.
  int q = FBase + CharPos - 1;  // row position before CharPos (1-based in the row text)
  while (q >= 1 && (FText[static_cast<std::size_t>(q - 1)] == u' ' || FText[static_cast<std::size_t>(q - 1)] == u'\t')) --q;
  if (q >= 1) {
    const char16_t c = FText[static_cast<std::size_t>(q - 1)];
    // In "  EOT" the walk reaches the row's start and the terminator counts. In "x EOT" it stops
    // at the letter and the text stays part of the document, while in ") EOT" the bracket lets it
    // count.
    const bool word = IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c >= 0xC0;
    if (word) return false;
  }
  S.BracketId = -1;
  B.Id = -1;
  S.SetNumber(true);
  const int n = static_cast<int>(B.HereDocString.size());
  Emit(CharPos, n);
  B.Force = false;
  B.IsLine = false;
  CharPos += n;
  B.HereDocString.clear();
  return false;
}

// ---- Symbols, keywords, numbers ---------------------------------------------------------------

bool TLineTokenizer::DrawSymbol() {
  const TQXCustomMemoStyles& s = *Styles;
  TStyleProperties& S = FState.Properties;
  const TBlockStyle& B = FState.Block;
  // A definition that colours only inside blocks has no symbols outside them.
  if (s.OnlyHighlightInBlock && B.Id < 0) return false;
  if (B.Id > 0 && !B.HighlightSymbols) return false;
  // Punctuation in a here-document is text of the string like its words.
  if (HereDocOpen()) return false;
  if (CharPos < 1 || CharPos > FCount) return false;
  const char16_t c = At(CharPos);
  const TCharBits& symbols = Facts().Symbols;
  // A hexadecimal prefix that begins with a symbol ("&H1F") leaves the whole literal to DrawNumber.
  if (const std::u16string& hex = Syn.HexNumberChars(); !hex.empty() && symbols.Has(hex[0]) &&
                                                                 MatchAt(CharPos, hex, false)) {
    // "&H1F" followed by a space is declined here and reaches DrawNumber whole. In "&Hello" the
    // 'e' passes as a digit, but the 'l' behind it is no boundary, so the "&" is drawn as a
    // symbol.
    const int first = CharPos + static_cast<int>(hex.size());
    int end = first;
    while (end <= FCount && (IsDigit(At(end)) || Contains(u"ABCDEFabcdef", At(end)))) ++end;
    if (end > first && (end > FCount || IsSymbolBoundary(At(end)))) return false;
  }
  // In a style sheet a colon begins a value and a semicolon ends it; DrawKeyword colours nothing
  // in between. The switch happens even if the character is not one of the definition's symbols
  // and nothing is drawn.
  if (s.OnlyHighlightInBlock && B.Id >= 0 && s.SyntaxName == u"css") {
    if (c == u':' && !P.bInCssValue) P.bInCssValue = true;
    else if (c == u';' && P.bInCssValue) P.bInCssValue = false;
  } else if ((!s.SymbolWordsA.empty() || !s.SymbolWordsB.empty() || !s.SymbolWordsC.empty()) && symbols.Has(c)) {
    const std::u16string* lists[3] = {&s.SymbolWordsA, &s.SymbolWordsB, &s.SymbolWordsC};
    for (int l = 0; l < 3; ++l) {
      const std::u16string& list = *lists[l];
      if (list.size() < 2) continue;
      // A list keeps its words between spaces, such as " == != ". The length of its first word,
      // here 2, is the length looked up for the whole list, so words of another length belong in
      // another list. The needle has a space on both sides so that part of a word cannot match.
      const std::size_t sp = list.find(u' ', 1);
      const int L = sp == std::u16string::npos ? static_cast<int>(list.size()) - 1 : static_cast<int>(sp) - 1;
      if (L <= 0 || CharPos + L - 1 > FCount) continue;
      bool ok = true;
      for (int i = 0; i < L && ok; ++i) {
        const char16_t ch = At(CharPos + i);
        ok = symbols.Has(ch) && !Contains(s.NumericChars, ch);
      }
      if (!ok) continue;
      std::u16string needle(u" ");
      needle.append(FRun.substr(static_cast<std::size_t>(CharPos - 1), static_cast<std::size_t>(L)));
      needle.push_back(u' ');
      if (list.find(needle) == std::u16string::npos) continue;
      S.SetSymbol(true);
      // Words from the three lists get index 10, 11 or 12, while a single symbol gets 2.
      S.Index = static_cast<std::int8_t>(10 + l);
      Emit(CharPos, L);
      CharPos += L;
      return true;
    }
  }
  if (!symbols.Has(c)) return false;
  if (s.NumbersAsSymbols && Contains(s.NumericChars, c)) {
    S.SetNumber(true);
    S.SetSymbol(false);
  } else {
    S.SetSymbol(true);
    S.Index = 2;
  }
  Emit(CharPos, 1);
  ++CharPos;
  return true;
}

int TLineTokenizer::GetWordLength() {
  // Measures the word at CharPos in two steps: up to the next delimiter or blank, then shortened
  // wherever a marker, an escape or a quote begins inside it. 0 tells the caller that there is no
  // word to look up here.
  const TQXCustomMemoStyles& s = *Styles;
  const TStylesFacts& facts = Facts();
  const TCharBits& stop = facts.WordStop;
  int Wordend = CharPos;
  bool cutCandidate = facts.WordCutAlways;
  // The scan may read one character more than the limit, so that a word of exactly the limit can
  // be told from a longer one. The longer one is given up below and drawn as plain text.
  const int scanEnd = std::min(FCount, CharPos + kMaxWordLength);
  std::uint64_t cutBits = 0;
  while (Wordend <= scanEnd) {
    const char16_t c = FRun[static_cast<std::size_t>(Wordend - 1)];
    if (c < 128) {
      // Both sets are indexed alike, so one bit serves both. Hits of the cut set are only
      // collected, and tested once after the loop.
      const std::uint64_t bit = std::uint64_t{1} << (c & 63u);
      if ((stop.Ascii[c >> 6] & bit) != 0) break;
      cutBits |= facts.WordCut.Ascii[c >> 6] & bit;
    } else {
      if (stop.Wide.find(c) != std::u16string::npos) break;
      cutCandidate = cutCandidate || facts.WordCut.Has(c);
    }
    ++Wordend;
  }
  cutCandidate = cutCandidate || cutBits != 0;
  if (Wordend - CharPos > kMaxWordLength) return 0;
  int Result = Wordend - CharPos;
  if (!cutCandidate) {
    // No marker can begin inside the word, so nothing cuts it; the searches for the escape and
    // the quotes below would still have read the row up to these positions.
    if (Result > 1) {
      // These sums have to give what the skipped searches would report, or the noted reach would
      // depend on which way was taken. For a word of 5 at 10 and a one-character escape, wordEnd
      // is 15 and the reach is 15, as FindBefore notes on a miss. A word of one character starts
      // no search, hence the test above.
      const int wordEnd = CharPos + Result;
      int reach = 0;
      if (!s.Escape.empty()) reach = std::min(FCount, wordEnd - 1 + static_cast<int>(s.Escape.size()) - 1) + 1;
      if ((s.StringSymbol != u'\0' && !IsDigit(s.StringSymbol)) ||
          (!s.StringPrefixes.empty() && s.String2Symbol != u'\0' && !IsDigit(s.String2Symbol)) || s.CharSymbol != u'\0')
        reach = std::max(reach, std::min(FCount, wordEnd - 1) + 1);
      if (reach > 0) Reached(reach);
    }
    return Result;
  }
  const int last = CharPos + Result;  // first position after the word
  // Only ever shortens the word, so the order of the checks below does not matter for the nearest
  // cut.
  const auto cut = [&](int at) {
    if (at != 0 && at < CharPos + Result) Result = at - CharPos;
  };
  // Block markers.
  const std::u16string& blockEsc = s.BlockEsc;
  // A start marker at the word's first character gives 0, since the text belongs to a block and
  // not to a keyword. Stop markers count from the second character on. Blocks whose name begins
  // with '#' are passed over, and BlockEsc before a start marker takes its effect away.
  for (const auto& b : s.Blocks) {
    if (!b->Name.empty() && b->Name[0] == u'#') continue;
    for (int p = CharPos; p < last; ++p) {
      if (!b->Start.empty() && MatchBlock(b->Start, p) && (blockEsc.empty() || p < 2 || At(p - 1) != blockEsc[0])) {
        if (p == CharPos) return 0;
        cut(p);
        break;
      }
      if (!b->Stop.empty() && b->Stop != b->Start && p > CharPos && MatchBlock(b->Stop, p)) {
        cut(p);
        break;
      }
    }
  }
  // Comment openers that are no words.
  const std::u16string& cesc = s.CommentEsc;
  // An opener with letters, digits or blanks does not cut, or "REM" would split "PREMIUM".
  // CommentEsc before the opener keeps it part of the word, as StartLineComment has it.
  const auto cutMarker = [&](std::u16string_view marker) {
    if (marker.empty() || HasAlphaNumeric(marker)) return;
    for (int p = CharPos + 1; p < CharPos + Result; ++p)
      if (MatchAt(p, marker, true) && (cesc.empty() || At(p - 1) != cesc[0])) {
        cut(p);
        return;
      }
  };
  // An opener bound to the start of the line cannot begin inside a word, so it cuts only when its
  // mode is 0.
  if (s.OnlyLineCommentIfFirstChar == 0) ForEachAlternative(s.LineCommentA, [&](std::u16string_view a) {
      cutMarker(a);
      return false;
    });
  if (s.OnlyLineCommentIfFirstCharB == 0) ForEachAlternative(s.LineCommentB, [&](std::u16string_view a) {
      cutMarker(a);
      return false;
    });
  cutMarker(s.CommentStartA);
  cutMarker(s.CommentStartB);
  const int end = CharPos + Result;
  // The limit is the end left by the marker cuts, so nothing behind an earlier cut is read or
  // noted.
  if (!s.Escape.empty()) cut(FindBefore(CharPos + 1, end, s.Escape));
  if (s.StringSymbol != u'\0' && !IsDigit(s.StringSymbol)) cut(FindCharBefore(CharPos + 1, end, s.StringSymbol));
  // A quote of the second kind ends a string prefix ("r'", "rb'"): the string opens there, as
  // the scanner has it. After any other word it stays in the word ("it's").
  if (!s.StringPrefixes.empty() && s.String2Symbol != u'\0' && !IsDigit(s.String2Symbol)) {
    const int q = FindCharBefore(CharPos + 1, end, s.String2Symbol);
    if (q != 0 && IsStringPrefix(s.StringPrefixes, FRun.substr(static_cast<std::size_t>(CharPos - 1),
                                                               static_cast<std::size_t>(q - CharPos))))
      cut(q);
  }
  if (s.CharSymbol != u'\0') cut(FindCharBefore(CharPos + 1, end, s.CharSymbol));
  return std::max(Result, 0);
}

const TTokenizerKeywords* TLineTokenizer::BuildKeywords() {
  // The table is part of the facts entry and serves all rows drawn with the definition. The lists
  // are brought to the editor's case mode first, because the table is built from them in that
  // mode.
  TTokenizerKeywords& table = Facts().Keywords;
  FKeywordsFor = Styles;
  const TQXCustomMemoStyles& s = *Styles;
  // The lists look words up in the editor's case mode (they are only ever read here and by
  // other window-thread code).
  for (const auto& group : s.KeyWords)
    if (group && !group->RegEx && group->KeyWords && (group->Name.empty() || group->Name[0] != u'?') &&
        group->KeyWords->CaseSensitive() != M.FCaseSensitive)
      group->KeyWords->SetCaseSensitive(M.FCaseSensitive);
  // Rebuilt only when the word lists or the case mode no longer match what it was made from.
  if (!table.Describes(s.KeyWords, M.FCaseSensitive)) table.Build(s.KeyWords, M.FCaseSensitive);
  // Null sends DrawKeyword to the slower way, which asks each list in turn.
  FKeywords = table.Usable() ? &table : nullptr;
  return FKeywords;
}

bool TLineTokenizer::DrawKeyword(int WordLen) {
  // The groups are tried in the definition's order and the first that fits wins; its position
  // becomes the style index. Changing the order of the groups therefore changes the colour of a
  // word listed twice.
  const TQXCustomMemoStyles& s = *Styles;
  TStyleProperties& S = FState.Properties;
  const TBlockStyle& B = FState.Block;
  if (HereDocOpen()) return false;
  if (B.Id > 0 && !B.HighlightKeywords) return false;
  if (s.OnlyHighlightInBlock && B.Id > 0 && s.SyntaxName == u"css" && P.bInCssValue) return false;
  if (B.Id >= 0 && B.Force) return false;
  const std::u16string_view word = FRun.substr(static_cast<std::size_t>(CharPos - 1), static_cast<std::size_t>(WordLen));
  // One look-up tells every group that lists the word.
  const TTokenizerKeywords* table = Keywords();
  std::uint64_t listedIn = 0;
  if (table != nullptr) {
    listedIn = table->GroupsOf(word);
    // An unlisted word ends the search only if the table reports no other groups. Groups with a
    // regular expression are not settled by a word look-up and still have to be walked.
    if (listedIn == 0 && table->Others() == 0) return false;
  }
  for (std::size_t g = 0; g < s.KeyWords.size(); ++g) {
    const TKeyWord& group = *s.KeyWords[g];
    const std::u16string& name = group.Name;
    // Outside a block a definition limited to blocks keeps only the groups whose name begins with
    // "_" or "#_".
    if (s.OnlyHighlightInBlock && B.Id < 0 && !name.starts_with(u"#_") && !name.starts_with(u"_")) continue;
    if (!name.empty() && name[0] == u'?') continue;
    if (!group.RegEx) {
      if (!group.KeyWords) continue;
      if (table != nullptr) {
        if (!table->Holds(listedIn, g, *group.KeyWords, word)) continue;
      } else {
        if (group.KeyWords->CaseSensitive() != M.FCaseSensitive) group.KeyWords->SetCaseSensitive(M.FCaseSensitive);
        if (group.KeyWords->PIndexOf(word.data(), word.size()) < 0) continue;
      }
      S.SetKeyword(true);
      S.Index = static_cast<std::int8_t>(g);
      Emit(CharPos, WordLen);
      CharPos += WordLen;
      return true;
    }
    if (group.sRegEx.empty()) continue;
    std::u16string error;
    // The pattern is matched against the run at this position (0-based, hence the - 1) and may
    // take more or less than the measured word, so its own length moves CharPos. A pattern with an
    // error is reported and the next group gets its turn.
    const int len = TokenizerPatterns().MatchAt(group.sRegEx, !M.FCaseSensitive, FRun, CharPos - 1, error);
    if (!error.empty()) {
      ReportEngineError(u"DrawSegments.DrawKeyword() 2 - ", error);
      continue;
    }
    if (len <= 0) continue;
    S.SetKeyword(true);
    S.Index = static_cast<std::int8_t>(g);
    Emit(CharPos, len);
    CharPos += len;
    return true;
  }
  return false;
}

bool TLineTokenizer::DrawNumber() {
  // Works in three steps: finds how far the text could be a number, keeps the characters allowed
  // for its kind, then checks and trims the result. A refusal draws nothing and leaves the text to
  // the plain-text step.
  const TQXCustomMemoStyles& s = *Styles;
  TStyleProperties& S = FState.Properties;
  const TBlockStyle& B = FState.Block;
  if (HereDocOpen() || (B.Id > 0 && !B.HighlightNumbers)) return false;
  // The digit separator may stand inside a number but not begin one.
  const char16_t sep = s.DigitSeparator.empty() ? u'\0' : s.DigitSeparator[0];
  if (sep != u'\0' && At(CharPos) == sep) return false;
  static constexpr std::u16string_view kEnds = u"\t \u00A0\u00B7()[]{}\"=+*/<>";
  const std::u16string& noStart = Syn.NumberStartChars();
  const char16_t first = At(CharPos);
  // Most words begin with no number character: they are none, whatever follows.
  if (!Contains(noStart, first) && first != u'.' && first != u'-') return false;
  const std::u16string& noHex = Syn.HexNumberChars();
  const bool hexPrefix = !noHex.empty() && MatchAt(CharPos, noHex, false);
  // The sign of a decimal exponent belongs to the number: 1.5e+3 and 2E-8 are one token each.
  const auto exponentSign = [&](int q) {
    return !hexPrefix && q > CharPos && (At(q) == u'+' || At(q) == u'-') && (At(q - 1) == u'e' || At(q - 1) == u'E');
  };
  int candEnd = CharPos;  // first position after the candidate
  while (candEnd <= FCount) {
    const char16_t c = At(candEnd);
    if (exponentSign(candEnd)) {
      ++candEnd;
      continue;
    }
    if (kEnds.find(c) != std::u16string_view::npos || (c == u'-' && candEnd > CharPos)) break;
    ++candEnd;
  }
  if (candEnd == CharPos) return false;
  const std::u16string& no = Syn.NumberChars();
  const bool hex = hexPrefix && CharPos + static_cast<int>(noHex.size()) <= candEnd;
  // Binary and octal literals ("0b1010", "0o17") are decimal-coloured numbers with a prefix.
  const bool radix = !hex && first == u'0' && Contains(u"bBoO", At(CharPos + 1)) && IsDigit(At(CharPos + 2)) &&
                     CharPos + 2 < candEnd;
  // The number's characters, the separator and per kind: hexadecimal digits, "_" after a radix
  // prefix, else the dot and the exponent mark (taken in either case: 2.5e3 is one number).
  const std::u16string_view extra = hex ? std::u16string_view(u"ABCDEFabcdef_") : radix ? u"_" : u"._e";
  const auto allowed = [&](char16_t c) {
    return Contains(no, c) || Contains(extra, c) || (sep != u'\0' && c == sep);
  };
  int p = CharPos;
  if (hex) p = CharPos + static_cast<int>(noHex.size());
  else if (radix) p = CharPos + 2;
  int Last = p - 1;
  // In "0..10" the first dot is followed by another, so the loop stops with Last on the 0, which
  // is drawn as a number alone. A hexadecimal literal has no such check because the dot is not
  // among its extra characters.
  while (p <= candEnd && p <= FCount && (allowed(At(p)) || (!radix && At(p) == u'-') || exponentSign(p))) {
    // Two dots make a range ("0..10"), not part of the number.
    if (!hex && At(p) == u'.' && p < FCount && At(p + 1) == u'.') break;
    Last = p;
    ++p;
  }
  // A single character is enough if it is no sign or punctuation: "7" passes, a lone "-" or "."
  // does not.
  const bool accepted =
      Last > CharPos || (Last == CharPos && std::u16string_view(u"*+,-./").find(At(CharPos)) == std::u16string_view::npos);
  if (!accepted) return false;
  // Runs of dots and dashes ("...", "--" of a diff's command row, "---" of a rule) hold no
  // digit and are no number.
  bool digit = false;
  // For a hexadecimal literal the search starts behind the prefix, so the 0 of a bare "0x" does
  // not count as its digit and the text is refused.
  for (int q = hex ? CharPos + static_cast<int>(noHex.size()) : CharPos; q <= Last && !digit; ++q)
    digit = IsDigit(At(q)) || (hex && Contains(u"ABCDEFabcdef", At(q))) || (!hex && Contains(no, At(q)) && At(q) != u'E');
  if (!digit) return false;
  S.SetSymbol(false);
  int end = Last;
  // A separator or exponent mark at the end is not part of the number: of "10e" only "10" is drawn
  // and the "e" is left for the next pass. This comes before the suffix check, which starts behind
  // the trimmed end.
  if (sep != u'\0' && At(end) == sep && end > CharPos) --end;
  if (!hex && (At(end) == u'e' || At(end) == u'E') && end > CharPos) --end;
  // A type suffix ("10ul", "1.5f", "100n", "1_000u32") belongs to the number.
  if (const int suffix = NumberSuffixLength(end + 1); suffix > 0) {
    end += suffix;
    Last = end;
  }
  if (hex) {
    // "0x1G" is refused as a whole because the G directly behind the digits is no boundary;
    // otherwise the front of a name-like text would be coloured as a number.
    if (Last < FCount && !IsSymbolBoundary(At(Last + 1))) {
      S.SetHexNumber(false);
      S.SetNumber(false);
      return false;
    }
    S.SetHexNumber(true);
    S.SetNumber(false);
  } else {
    S.SetNumber(true);
    S.SetHexNumber(false);
  }
  Emit(CharPos, end - CharPos + 1);
  CharPos = end + 1;
  return true;
}

int TLineTokenizer::NumberSuffixLength(int From) const noexcept {
  // The suffixes of integer and floating literals in the C family, Rust, Go, Python and
  // JavaScript; any other letters after digits make no number of them.
  static constexpr std::u16string_view kSuffixes[] = {
      u"u", u"l", u"ul", u"lu", u"ll", u"ull", u"llu", u"z", u"uz", u"zu", u"f", u"d", u"m", u"n", u"i", u"j",
      u"f16", u"f32", u"f64", u"f128", u"bf16", u"i8", u"i16", u"i32", u"i64", u"i128", u"isize",
      u"u8", u"u16", u"u32", u"u64", u"u128", u"usize"};
  // The result counts from From, so a joining underscore is included: "_u32" gives 4 and "u32"
  // gives 3.
  int p = From;
  if (At(p) == u'_' && IsLatinWordChar(At(p + 1)) && At(p + 1) != u'_') ++p;
  int e = p;
  while (e <= FCount && ((At(e) >= u'A' && At(e) <= u'Z') || (At(e) >= u'a' && At(e) <= u'z') || IsDigit(At(e)))) ++e;
  // The longest suffixes in the list, "isize" and "usize", have 5 characters, so longer text is
  // refused before it is compared. A boundary has to follow, and the first character must not be a
  // digit. "10px" gets 0 because "px" is not listed, while "10UL" passes through the folding
  // below.
  if (e == p || e - p > 5 || !IsSymbolBoundary(At(e)) || !(IsLatinWordChar(At(p)))) return 0;
  std::u16string word;
  for (int q = p; q < e; ++q) word.push_back(FoldAZ(At(q)));
  for (const std::u16string_view s : kSuffixes)
    if (word == s) return e - From;
  return 0;
}

void TLineTokenizer::ReportEngineError(std::u16string_view Prefix, std::u16string_view Message) {
  if (M.OnDebugWrite) M.OnDebugWrite(nullptr, std::u16string(Prefix) + std::u16string(Message), true);
}

}  // namespace wexo
