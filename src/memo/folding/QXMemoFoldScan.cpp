/** @file QXMemoFoldScan.cpp
 *  The fold and region scan over the rows of a document, and the fold-block search around the
 *  caret. Positions inside a row are 0-based; -1 means "not found". */
#include "memo/folding/QXMemoFoldScan.h"

#include <QChar>

#include <algorithm>
#include <mutex>

#include "memo/control/QXCustomMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"
#include "text/linestore/QXLineStyles.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/linestore/QXTextAttribute.h"

namespace wexo {

namespace {

constexpr char16_t kNoBreak = u'\u00A0';
constexpr char16_t kDiaeresis = u'\u00A8';
/** Rows the begin word of a fold may stand below its head. */
constexpr int kBeginWordRows = 10;
/** A level that would reach this keeps the level before. */
constexpr int kLevelLimit = 127;

constexpr std::uint8_t kMarkHead = 1;
constexpr std::uint8_t kMarkEnd = 2;
constexpr std::uint8_t kMarkEndBefore = 4;
constexpr std::uint8_t kModesUnknown = 0xFF;

// RowInfo bits.
constexpr std::uint8_t kInfoKnown = 1;
constexpr std::uint8_t kInfoInsideText = 2;
constexpr std::uint8_t kInfoDirective = 4;
constexpr std::uint8_t kInfoRegion = 8;  // a keyword-region row (set by PrepareRows)
constexpr std::uint8_t kInfoInComment = 16;  // starts inside a block comment (with kInfoInsideText)
constexpr std::uint8_t kInfoOpens = 32;      // a brace opens in the row's code (PrepareRows)
constexpr std::uint8_t kInfoUnclosed = 64;   // a brace of the row is never closed

bool IsBlankChar(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == kNoBreak; }
bool IsAsciiLetter(char16_t c) noexcept { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) noexcept { return IsAsciiLetter(c) || (c >= 0x80 && QChar(c).isLetter()); }
bool IsWordChar(char16_t c) noexcept { return IsLetter(c) || IsDigit(c) || c == u'_' || c == u'-'; }

bool IsSeparator(char16_t c) noexcept {
  static constexpr std::u16string_view kSeparators = u" ()[]{},.:;\"=<>+-/\\?!\u00A4%&\u00B4`^*\t'\r\n";
  return kSeparators.find(c) != std::u16string_view::npos;
}

char16_t Lower(char16_t c) noexcept {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  return QChar(c).toLower().unicode();
}

bool BlanksBefore(std::u16string_view text, int p) noexcept {
  for (int k = 0; k < p && k < static_cast<int>(text.size()); ++k)
    if (!IsBlankChar(text[static_cast<std::size_t>(k)])) return false;
  return true;
}

bool WholeWordAt(std::u16string_view text, int p, int n) noexcept {
  if (p > 0 && !IsSeparator(text[static_cast<std::size_t>(p - 1)])) return false;
  const std::size_t after = static_cast<std::size_t>(p + n);
  return after >= text.size() || IsSeparator(text[after]);
}

std::u16string_view TrimmedView(std::u16string_view text) noexcept {
  while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankChar(text.back())) text.remove_suffix(1);
  return text;
}

bool AllBlank(std::u16string_view text) noexcept {
  return std::all_of(text.begin(), text.end(), IsBlankChar);
}

int PlainFind(std::u16string_view text, std::u16string_view word, std::size_t from = 0) noexcept {
  if (word.empty() || from > text.size()) return -1;
  const std::size_t p = text.find(word, from);
  return p == std::u16string_view::npos ? -1 : static_cast<int>(p);
}

/** Outside comments and quoted literals (a brace in '{' is no more code than one in "{"). */
bool PlainLexerState(const TStyle& s) noexcept {
  return !s.Properties.InComment() && !s.Properties.InLineComment() && s.Properties.BracketId < 0;
}

bool CodeKind(int level) noexcept {
  return level == static_cast<int>(TNodeLevelType::nltRegion) || level == static_cast<int>(TNodeLevelType::nltNestedRegion);
}

std::u16string LowerString(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = Lower(c);
  return out;
}

/** The word after a preprocessor prefix: "if", "else", "endif"… */
std::u16string_view DirectiveWord(std::u16string_view rest) {
  while (!rest.empty() && IsBlankChar(rest.front())) rest.remove_prefix(1);
  std::size_t n = 0;
  while (n < rest.size() && IsAsciiLetter(rest[n])) ++n;
  return rest.substr(0, n);
}

/** Whether text starts with word, followed by the end of the text or a separator. */
bool StartsWithWord(std::u16string_view text, std::u16string_view word, bool caseSensitive) noexcept {
  if (word.empty() || text.size() < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (caseSensitive ? text[k] != word[k] : Lower(text[k]) != Lower(word[k])) return false;
  }
  return text.size() == word.size() || IsSeparator(text[word.size()]) || IsSeparator(word.back());
}

}  // namespace

// ---- Identity numbers --------------------------------------------------------------------------

std::int32_t TFoldIdSource::Next() noexcept {
  FLast = FLast >= kMaxId ? 1 : FLast + 1;
  return FLast;
}

void TFoldIdSource::Reserve(std::int32_t id) noexcept {
  if (id > FLast && id <= kMaxId) FLast = id;
}

// ---- Rows ----------------------------------------------------------------------------------------

const std::u16string& TMemoFoldScan::Text(int row) {
  if (row != FTextRow) {
    FText = (row >= 0 && row < FCount) ? FSource.RowText(row) : std::u16string();
    FTextRow = row;
  }
  return FText;
}

int TMemoFoldScan::Indent(int row) {
  if (row < 0 || row >= FCount) return -1;
  const std::u16string& text = Text(row);
  const int tab = std::max(FOptions.TabSize, 1);
  int c = 0;
  std::size_t k = 0;
  for (; k < text.size() && IsBlankChar(text[k]); ++k) c = text[k] == u'\t' ? (c / tab + 1) * tab : c + 1;
  return k == text.size() ? -1 : c;
}

bool TMemoFoldScan::Blank(int row) { return AllBlank(Text(row)); }

// ---- Row tests -----------------------------------------------------------------------------------

int TMemoFoldScan::Find(std::u16string_view text, std::u16string_view word, std::size_t from) const {
  if (FSyntax == nullptr || FSyntax->NodeOpt_Case) return PlainFind(text, word, from);
  if (word.empty() || word.size() > text.size()) return -1;
  const char16_t first = Lower(word[0]);
  // Rows are mostly ASCII and so are fold words: the first letter in either case finds the
  // candidates before the slower comparison.
  const char16_t upper = first < 0x80 && first >= u'a' && first <= u'z' ? static_cast<char16_t>(first - 32) : first;
  for (std::size_t p = from; p + word.size() <= text.size(); ++p) {
    const char16_t c = text[p];
    if (c != first && c != upper && (c < 0x80 || Lower(c) != first)) continue;
    std::size_t k = 1;
    while (k < word.size() && Lower(text[p + k]) == Lower(word[k])) ++k;
    if (k == word.size()) return static_cast<int>(p);
  }
  return -1;
}

int TMemoFoldScan::FindLast(std::u16string_view text, std::u16string_view word) const {
  int last = -1;
  for (int p = Find(text, word); p >= 0; p = Find(text, word, static_cast<std::size_t>(p) + 1)) last = p;
  return last;
}

int TMemoFoldScan::FoldWordMatch(std::u16string_view text, std::u16string_view word) const {
  int p = Find(text, word);
  if (p < 0) return -1;
  const std::u16string_view allowed = FSyntax ? std::u16string_view(FSyntax->NodeOpt_AllowedWordSymbols) : u"";
  const bool wordLike = std::all_of(word.begin(), word.end(), [&](char16_t c) {
    return IsAsciiLetter(c) || IsBlankChar(c) || allowed.find(c) != std::u16string_view::npos;
  });
  if (!wordLike) return p;
  while (p >= 0 && !WholeWordAt(text, p, static_cast<int>(word.size())))
    p = Find(text, word, static_cast<std::size_t>(p) + 1);
  return p;
}

bool TMemoFoldScan::WordPrefixBefore(std::u16string_view text, int p) const {
  const std::u16string_view allowed = FSyntax ? std::u16string_view(FSyntax->NodeOpt_AllowedWordSymbols) : u"";
  for (int k = 0; k < p && k < static_cast<int>(text.size()); ++k) {
    const char16_t c = text[static_cast<std::size_t>(k)];
    if (!IsAsciiLetter(c) && !IsBlankChar(c) && allowed.find(c) == std::u16string_view::npos) return false;
  }
  return true;
}

bool TMemoFoldScan::CommentRow(int row, int mode) {
  if (FSyntax == nullptr || row < 0 || row >= FCount) return false;
  // The three answers of a row are found together once per definition; rows are asked again
  // and again by the searches of the heads above them.
  if (FCommentModesOf != FSyntax) {
    FCommentModes.assign(static_cast<std::size_t>(FCount), kModesUnknown);
    FCommentModesOf = FSyntax;
  }
  std::uint8_t& modes = FCommentModes[static_cast<std::size_t>(row)];
  if (modes == kModesUnknown) {
    modes = 0;
    for (int m = 0; m < 3; ++m)
      if (CommentRowUncached(row, m)) modes = static_cast<std::uint8_t>(modes | (1u << m));
  }
  return (modes & (1u << mode)) != 0;
}

bool TMemoFoldScan::CommentRowUncached(int row, int mode) {
  // A comment that starts with only blanks before it starts at the row's first non-blank: the
  // first occurrence of its opener anywhere else has a character before it.
  const std::u16string& text = Text(row);
  std::size_t q = 0;
  while (q < text.size() && IsBlankChar(text[q])) ++q;
  if (q == text.size() || (mode == 0 && q != 0) || (mode == 2 && q == 0)) return false;
  const std::u16string_view rest = std::u16string_view(text).substr(q);
  for (const std::u16string* line : {&FSyntax->LineCommentA, &FSyntax->LineCommentB})
    if (!line->empty() && rest.starts_with(*line)) return true;
  const std::pair<const std::u16string*, const std::u16string*> blocks[] = {
      {&FSyntax->CommentStartA, &FSyntax->CommentEndA}, {&FSyntax->CommentStartB, &FSyntax->CommentEndB}};
  for (const auto& [open, close] : blocks) {
    if (open->empty() || close->empty() || !rest.starts_with(*open)) continue;
    if (rest.find(*close, open->size()) != std::u16string_view::npos) return true;
  }
  return false;
}

bool TMemoFoldScan::Skippable(int row) {
  if (!CommentRow(row, 0)) return false;
  if (FSyntax->NodeOpt_DefaultBegin.empty() && FSyntax->NodeOpt_DefaultEnd.empty() && FSyntax->NodeOpt_FoldOnIndention) {
    const std::u16string& text = Text(row);
    return PlainFind(text, u"----") >= 0 || PlainFind(text, u"****") >= 0;
  }
  return true;
}

bool TMemoFoldScan::RestBlankOrComment(std::u16string_view text, int p) const {
  const std::size_t from = static_cast<std::size_t>(std::max(p, 0));
  if (from >= text.size()) return true;
  const std::u16string_view rest = text.substr(from);
  if (std::none_of(rest.begin(), rest.end(), IsWordChar)) return true;
  std::size_t q = 0;
  while (q < rest.size() && IsBlankChar(rest[q])) ++q;
  const std::u16string_view tail = rest.substr(q);
  return FSyntax != nullptr && ((!FSyntax->LineCommentA.empty() && tail.starts_with(FSyntax->LineCommentA)) ||
                                (!FSyntax->LineCommentB.empty() && tail.starts_with(FSyntax->LineCommentB)));
}

bool TMemoFoldScan::CodeAt(int row, int p, int length) {
  const std::u16string text = Text(row);
  // The whole-word rule only means something for words made of letters; a brace next to a name
  // ("struct S{") is code all the same.
  const std::u16string_view word = std::u16string_view(text).substr(static_cast<std::size_t>(p),
                                                                      static_cast<std::size_t>(length));
  const bool wordLike = !word.empty() && (IsWordChar(word.front()) || IsWordChar(word.back()));
  if (wordLike && !WholeWordAt(text, p, length)) return false;
  // Nested regions count the same words again: each position is asked once per scan.
  const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
                            static_cast<std::uint32_t>(p);
  if (const auto known = FCodeAt.find(key); known != FCodeAt.end()) return known->second;
  TStyle state;
  const bool code = !FSource.StateBefore(row, p, false, state) || PlainLexerState(state);
  FCodeAt.emplace(key, code);
  return code;
}

std::uint8_t TMemoFoldScan::RowInfo(int row) {
  if (row < 0 || row >= FCount || FSyntax == nullptr) return kInfoKnown;
  std::uint8_t& info = FRowInfo[static_cast<std::size_t>(row)];
  if ((info & kInfoKnown) != 0) return info;
  info = static_cast<std::uint8_t>(info | kInfoKnown);
  TStyle state;
  if (FSource.RowStartState(row, state)) {
    const TStyleProperties& p = state.Properties;
    const int block = state.Block.Id;
    const bool stringBlock = block > 0 && static_cast<std::size_t>(block) <= FSyntax->Blocks.size() &&
                             FSyntax->Blocks[static_cast<std::size_t>(block) - 1]->ForceColor;
    const bool hereDoc = block == -2 && !state.Block.HereDocString.empty();
    if (p.InComment() || p.BracketId >= 0 || stringBlock || hereDoc) info = static_cast<std::uint8_t>(info | kInfoInsideText);
    if (p.InComment()) info = static_cast<std::uint8_t>(info | kInfoInComment);
  }
  return info;
}

bool TMemoFoldScan::InsideText(int row) { return (RowInfo(row) & kInfoInsideText) != 0; }

bool TMemoFoldScan::Directive(int row) {
  // Set by PrepareRows; a directive row that starts inside a comment or string is none.
  return row >= 0 && row < FCount && (FRowInfo[static_cast<std::size_t>(row)] & kInfoDirective) != 0 && !InsideText(row);
}

bool TMemoFoldScan::RegionRow(int row) const {
  return row >= 0 && row < FCount && (FRowInfo[static_cast<std::size_t>(row)] & kInfoRegion) != 0;
}

// ---- Definitions ---------------------------------------------------------------------------------

namespace {

/** Begin and end words: a leading "~", a "^" anywhere and a "¨" anywhere are flags; "~" first
 *  with "^" takes two characters off the front, any other flag one. */
void ParseBeginEnd(std::u16string_view raw, std::u16string& text, bool& caret, bool& tilde, bool& diaeresis) {
  tilde = !raw.empty() && raw.front() == u'~';
  caret = raw.find(u'^') != std::u16string_view::npos;
  diaeresis = raw.find(kDiaeresis) != std::u16string_view::npos;
  if (tilde && caret) raw.remove_prefix(std::min<std::size_t>(2, raw.size()));
  else if (tilde || caret || diaeresis) raw.remove_prefix(1);
  text = raw;
}

}  // namespace

void TMemoFoldScan::Definitions(const TQXCustomMemoStyles& syntax) {
  FDefinitionsOf = &syntax;
  FDefinitions.clear();
  for (const std::unique_ptr<TNodes>& node : syntax.Nodes) {
    if (!node) continue;
    TDefinition d;
    d.Node = node.get();
    std::u16string_view id = node->wId;
    if (!id.empty() && id.front() == u'^') {
      d.Id.Caret = true;
      id.remove_prefix(1);
    } else if (!id.empty() && id.front() == u'~') {
      d.Id.Tilde = true;
      id.remove_prefix(1);
    }
    d.Id.Text = id;
    ParseBeginEnd(node->wStart, d.Start.Text, d.Start.Caret, d.Start.Tilde, d.Start.Diaeresis);
    ParseBeginEnd(node->wEnd, d.End.Text, d.End.Caret, d.End.Tilde, d.End.Diaeresis);
    d.Kind = node->list_Item;
    d.Level = static_cast<int>(node->level);
    FDefinitions.push_back(std::move(d));
  }
  FDefault = TDefinition{};
  ParseBeginEnd(syntax.NodeOpt_DefaultBegin, FDefault.Start.Text, FDefault.Start.Caret, FDefault.Start.Tilde,
                FDefault.Start.Diaeresis);
  ParseBeginEnd(syntax.NodeOpt_DefaultEnd, FDefault.End.Text, FDefault.End.Caret, FDefault.End.Tilde,
                FDefault.End.Diaeresis);
}

int TMemoFoldScan::RegionWord(std::u16string_view text, const TQXCustomMemoStyles& syntax) const {
  while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
  if (!syntax.Rgn_CommentStart.empty()) {
    if (!text.starts_with(syntax.Rgn_CommentStart)) return 0;
    text.remove_prefix(syntax.Rgn_CommentStart.size());
    while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  // The end words first: an end word may begin with a start word ("#region" in "#region end").
  for (int k = 0; k < syntax.Rgn_End.Count(); ++k)
    if (StartsWithWord(text, syntax.Rgn_End.Get(k), syntax.NodeOpt_Case)) return -1;
  for (int k = 0; k < syntax.Rgn_Start.Count(); ++k)
    if (StartsWithWord(text, syntax.Rgn_Start.Get(k), syntax.NodeOpt_Case)) return 1;
  return 0;
}

bool TMemoFoldScan::PrepareRows() {
  struct TOpen {
    int Row;
    const TQXCustomMemoStyles* Syntax;
  };
  std::vector<TOpen> open;
  std::vector<std::pair<int, int>> regions;  // head, end
  std::vector<int> levels;
  // The preprocessor's conditional branches: each starts from the braces open at its "#if", and
  // after "#endif" those the first branch left open count, or "#if" / "#else" pairs of heads
  // would open one block twice.
  struct TBranch {
    std::vector<int> AtIf;
    std::vector<int> AfterFirst;
    bool Other = false;
  };
  std::vector<TBranch> branches;
  FOpenBraces.clear();
  FBraceClose.clear();
  FBraceOpenOf.clear();
  const TQXCustomMemoStyles* syntax = nullptr;
  for (int row = 0; row < FCount; ++row) {
    if ((row & 1023) == 0 && FSource.Interrupted()) return false;
    // Where the definition is gone the rows are read with the last one, as the searches below
    // a head do.
    if (const TQXCustomMemoStyles* at = FSource.SyntaxAtRow(row)) syntax = at;
    if (syntax == nullptr) break;
    const bool regionWords = syntax->Rgn_Start.Count() > 0 && syntax->Rgn_End.Count() > 0;
    const bool braced = syntax->NodeOpt_FoldOnIndention && syntax->NodeOpt_DefaultBegin.size() == 1 &&
                        syntax->NodeOpt_DefaultEnd.size() == 1;
    if (!regionWords && !braced && syntax->NodeOpt_Preprocessor.empty()) continue;
    if (braced && FBraceClose.empty()) {
      FBraceClose.assign(static_cast<std::size_t>(FCount), -1);
      FBraceOpenOf.assign(static_cast<std::size_t>(FCount), -1);
    }
    const std::u16string text = FSource.RowText(row);
    std::size_t q = 0;
    while (q < text.size() && IsBlankChar(text[q])) ++q;
    if (q == text.size()) continue;
    FSyntax = syntax;
    const std::u16string_view rest = std::u16string_view(text).substr(q);
    const bool directive = !syntax->NodeOpt_Preprocessor.empty() && rest.starts_with(syntax->NodeOpt_Preprocessor) &&
                           !InsideText(row);
    const int word = regionWords && !InsideText(row) ? RegionWord(rest, *syntax) : 0;
    std::uint8_t& info = FRowInfo[static_cast<std::size_t>(row)];
    if (directive) {
      info = static_cast<std::uint8_t>(info | kInfoDirective);
      const std::u16string_view name = DirectiveWord(rest.substr(syntax->NodeOpt_Preprocessor.size()));
      if (name == u"if" || name == u"ifdef" || name == u"ifndef") {
        branches.push_back({FOpenBraces, {}, false});
      } else if ((name == u"else" || name.starts_with(u"elif")) && !branches.empty()) {
        TBranch& b = branches.back();
        if (!b.Other) b.AfterFirst = FOpenBraces;
        b.Other = true;
        FOpenBraces = b.AtIf;
      } else if (name == u"endif" && !branches.empty()) {
        if (branches.back().Other) FOpenBraces = std::move(branches.back().AfterFirst);
        branches.pop_back();
      }
    } else if (braced) {
      CountBraces(row, text, *syntax);
    }
    if (word > 0) {
      open.push_back({row, syntax});
    } else if (word < 0 && !open.empty() && open.back().Syntax == syntax) {
      // An end word without a start of its language is a stray: it ends nothing.
      regions.emplace_back(open.back().Row, row);
      levels.push_back(static_cast<int>(open.size()));
      open.pop_back();
    }
  }
  for (const int row : FOpenBraces) FRowInfo[static_cast<std::size_t>(row)] |= kInfoUnclosed;
  FOpenBraces.clear();
  // Starts left open fold nothing, as an unclosed comment does not.
  for (std::size_t k = 0; k < regions.size(); ++k) {
    const auto [head, end] = regions[k];
    FRowInfo[static_cast<std::size_t>(head)] |= kInfoRegion;
    FRowInfo[static_cast<std::size_t>(end)] |= kInfoRegion;
    MarkRegion(head, end, levels[k]);
  }
  FSyntax = nullptr;
  return true;
}

void TMemoFoldScan::CountBraces(int row, std::u16string_view text, const TQXCustomMemoStyles& syntax) {
  const char16_t open = syntax.NodeOpt_DefaultBegin[0];
  const char16_t close = syntax.NodeOpt_DefaultEnd[0];
  std::size_t p = 0;
  const std::uint8_t info = RowInfo(row);
  const auto endOfComment = [&](std::size_t from) {
    std::size_t best = std::u16string_view::npos;
    for (const std::u16string* end : {&syntax.CommentEndA, &syntax.CommentEndB}) {
      if (end->empty()) continue;
      const std::size_t e = text.find(*end, from);
      if (e != std::u16string_view::npos && e + end->size() < best) best = e + end->size();
    }
    return best;
  };
  if ((info & kInfoInsideText) != 0) {
    // A row of a string or here-document holds no code; a comment may end on it.
    if ((info & kInfoInComment) == 0) return;
    p = endOfComment(0);
  }
  const char16_t escape = syntax.Escape.empty() ? char16_t(0) : syntax.Escape[0];
  const bool digitSeparator = !syntax.DigitSeparator.empty() && syntax.DigitSeparator[0] == syntax.CharSymbol;
  while (p < text.size()) {
    const std::u16string_view at = text.substr(p);
    if ((!syntax.LineCommentA.empty() && at.starts_with(syntax.LineCommentA)) ||
        (!syntax.LineCommentB.empty() && at.starts_with(syntax.LineCommentB)))
      return;
    const std::u16string* startComment = !syntax.CommentStartA.empty() && at.starts_with(syntax.CommentStartA)   ? &syntax.CommentStartA
                                         : !syntax.CommentStartB.empty() && at.starts_with(syntax.CommentStartB) ? &syntax.CommentStartB
                                                                                                                 : nullptr;
    if (startComment != nullptr) {
      p = endOfComment(p + startComment->size());
      continue;
    }
    const char16_t c = text[p];
    const bool quote = c != 0 && (c == syntax.StringSymbol || c == syntax.String2Symbol ||
                                  (c == syntax.CharSymbol && !(digitSeparator && p > 0 && IsDigit(text[p - 1]))));
    if (quote) {
      std::size_t q = p + 1;
      while (q < text.size() && text[q] != c) q += (escape != 0 && text[q] == escape) ? 2 : 1;
      if (q >= text.size()) return;  // a string to the end of the row
      p = q + 1;
      continue;
    }
    if (c == open) {
      FRowInfo[static_cast<std::size_t>(row)] |= kInfoOpens;
      FOpenBraces.push_back(row);
    } else if (c == close && !FOpenBraces.empty()) {
      const int opened = FOpenBraces.back();
      FOpenBraces.pop_back();
      if (opened != row) {
        // Inner blocks close first: what is left is the outermost's.
        FBraceClose[static_cast<std::size_t>(opened)] = row;
        FBraceOpenOf[static_cast<std::size_t>(row)] = opened;
      }
    }
    ++p;
  }
}

int TMemoFoldScan::BraceClose(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < FBraceClose.size() ? FBraceClose[static_cast<std::size_t>(row)] : -1;
}

int TMemoFoldScan::BraceOpenOf(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < FBraceOpenOf.size() ? FBraceOpenOf[static_cast<std::size_t>(row)] : -1;
}

void TMemoFoldScan::MarkRegion(int s, int e, int level) {
  if (e <= s) return;
  if (FOptions.IgnoreSmallFolds && e - s + 1 < FOptions.IgnoreSmallFoldsNr) return;
  const std::int32_t id = IdentityOf(s);
  const auto v = static_cast<std::int16_t>(std::min(level, kLevelLimit - 1));
  if (TAttribute* a = FSource.TempAttribute(s)) {
    a->SetTempRgn_Begin(true);
    a->TempRgn_Level = v;
    a->TempNodeTopIdNr = id;
  }
  if (TAttribute* a = FSource.TempAttribute(e)) {
    a->SetTempRgn_End(true);
    a->TempRgn_Level = v;
    a->TempNodeTopIdNr = id;
    a->TempNodeTopIdNrList.push_back(id);
  }
  FMarked.push_back({s, e, id, kRegion, true});
}

bool TMemoFoldScan::Inside(const std::vector<TSpan>& stack, int row) noexcept {
  return !stack.empty() && stack.back().Start < row && row < stack.back().End;
}

std::u16string TMemoFoldScan::AutoFoldName(std::u16string_view text) const {
  const auto trimmed = [](std::u16string_view s) {
    while (!s.empty() && IsBlankChar(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlankChar(s.back())) s.remove_suffix(1);
    return std::u16string(s);
  };
  const std::u16string name = LowerString(FSyntax->SyntaxName);
  if (name == u"css" || name == u"sass" || name == u"less") {
    const int brace = PlainFind(text, u"{");
    if (brace >= 0) return trimmed(text.substr(0, static_cast<std::size_t>(brace)));
    if (PlainFind(text, u";") >= 0 || PlainFind(text, u"/*") >= 0 || PlainFind(text, u"//") >= 0) return {};
    return trimmed(text);
  }
  const auto lastWord = [&](std::u16string_view s) {
    const std::u16string t = trimmed(s);
    const std::size_t blank = t.find_last_of(u" \t\u00A0");
    return blank == std::u16string::npos ? t : t.substr(blank + 1);
  };
  const int paren = PlainFind(text, u"(");
  if (paren >= 0) {
    // A return type may end in a pointer or a reference: "char *name(", "const T& name(".
    static constexpr std::u16string_view kAllowed = u":@[]_-.~*&";
    for (int k = 0; k < paren; ++k) {
      const char16_t c = text[static_cast<std::size_t>(k)];
      if (!IsLetter(c) && !IsDigit(c) && !IsBlankChar(c) && kAllowed.find(c) == std::u16string_view::npos) return {};
    }
    std::u16string headName = lastWord(text.substr(0, static_cast<std::size_t>(paren)));
    headName.erase(0, std::min(headName.find_first_not_of(u"*&"), headName.size()));
    return headName;
  }
  // An assignment heads no function: "static T table[] = {".
  if (PlainFind(text, u"=") >= 0) return {};
  static constexpr std::u16string_view kRun = u":_-~";
  std::size_t run = 0;
  while (run < text.size() &&
         (IsLetter(text[run]) || IsDigit(text[run]) || IsBlankChar(text[run]) || kRun.find(text[run]) != std::u16string_view::npos))
    ++run;
  return lastWord(text.substr(0, run));
}

bool TMemoFoldScan::OpensParenthesis(std::u16string_view text) const {
  int depth = 0;
  for (std::size_t p = 0; p < text.size(); ++p) {
    const char16_t c = text[p];
    if (!FSyntax->LineCommentA.empty() && text.substr(p).starts_with(FSyntax->LineCommentA)) break;
    if (c != 0 && (c == FSyntax->StringSymbol || c == FSyntax->String2Symbol)) {
      const std::size_t q = text.find(c, p + 1);
      if (q == std::u16string_view::npos) break;
      p = q;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      --depth;
    }
  }
  return depth > 0;
}

bool TMemoFoldScan::EndsStatement(std::u16string_view text) const {
  if (!FSyntax->LineCommentA.empty()) {
    if (const int comment = PlainFind(text, FSyntax->LineCommentA); comment >= 0) text = text.substr(0, static_cast<std::size_t>(comment));
  }
  while (!text.empty() && IsBlankChar(text.back())) text.remove_suffix(1);
  return !text.empty() && text.back() == u';';
}

namespace {
/** Rows the parameters of a function head are followed over. */
constexpr int kParameterRows = 16;
}  // namespace

TMemoFoldScan::TDefinition TMemoFoldScan::MatchFoldDefinition(int row) {
  const std::u16string text = Text(row);
  const int lvl = std::max<int>(FTempLevel[static_cast<std::size_t>(row)], 0);
  for (const TDefinition& d : FDefinitions) {
    if (d.Id.Text.empty()) continue;
    const int p = FoldWordMatch(text, d.Id.Text);
    if (p < 0) continue;
    if (d.Id.Caret && !BlanksBefore(text, p)) continue;
    if (d.Id.Tilde && !WordPrefixBefore(text, p)) continue;
    TDefinition found = d;
    found.IdPos = p;
    if (d.Level == static_cast<int>(TNodeLevelType::nltSkip)) return found;
    if (d.Kind == TCEListItemType::ceProperty && !(d.Level == static_cast<int>(TNodeLevelType::nltNestedOnly) && lvl == 0)) {
      if (Inside(FClasses, row) && lvl == FClasses.back().Level) return found;
      return FDefault;
    }
    return found;
  }
  if (text.empty() || !FSyntax->List_Method.empty() || Inside(FMethods, row)) return FDefault;
  if (Inside(FClasses, row) ? lvl != FClasses.back().Level : lvl != 0) return FDefault;
  const std::u16string name = AutoFoldName(text);
  if (name.empty()) return FDefault;
  // A return type on a row of its own ("static char *"), or an attribute or a macro
  // ("__attribute__((…))", "SEC(\"…\")"), above a row of the same indent with the name and its
  // parameters: that row heads the function.
  if (row + 1 < FCount && Indent(row) == Indent(row + 1)) {
    const std::u16string next = Text(row + 1);
    const bool nameBelow = !EndsStatement(next) && PlainFind(next, u"(") >= 0 && !AutoFoldName(next).empty();
    std::u16string_view trimmed = text;
    while (!trimmed.empty() && IsBlankChar(trimmed.back())) trimmed.remove_suffix(1);
    const bool closedCall = !trimmed.empty() && trimmed.back() == u')' &&
                            std::count(trimmed.begin(), trimmed.end(), u'(') == std::count(trimmed.begin(), trimmed.end(), u')');
    if (nameBelow && (PlainFind(text, u"(") < 0 || closedCall)) return FDefault;
  }
  // A declaration whose parameters run over several rows ends its statement where they close.
  int depth = static_cast<int>(std::count(text.begin(), text.end(), u'(') - std::count(text.begin(), text.end(), u')'));
  for (int r = row + 1; depth > 0 && r < FCount && r <= row + kParameterRows; ++r) {
    const std::u16string more = Text(r);
    depth += static_cast<int>(std::count(more.begin(), more.end(), u'(') - std::count(more.begin(), more.end(), u')'));
    if (depth <= 0 && EndsStatement(more)) return FDefault;
  }
  const std::u16string lowered = LowerString(name);
  const TElWideStringList& excludes = FSyntax->NodeOpt_AutoIdExcludes;
  for (int k = 0; k < excludes.Count(); ++k)
    if (LowerString(excludes.Get(k)) == lowered) return FDefault;
  for (auto it = FDefinitions.rbegin(); it != FDefinitions.rend(); ++it) {
    if (!it->Id.Text.empty() || (it->Node != nullptr && !it->Node->wId.empty())) continue;
    switch (it->Kind) {
      case TCEListItemType::ceFunction:
      case TCEListItemType::ceMethod:
      case TCEListItemType::ceConstructor:
      case TCEListItemType::ceDestructor:
      case TCEListItemType::ceLine:
        // A row that ends its statement ("using System;", "private int x;") heads no brace block
        // below it; its name would otherwise take the next block's braces.
        if (it->Start.Text == u"{" && EndsStatement(text)) return FDefault;
        return *it;
      default: break;
    }
  }
  return FDefault;
}

// ---- Comment folds -------------------------------------------------------------------------------

TMemoFoldScan::TCommentResult TMemoFoldScan::FindCommentFold(int row) {
  TCommentResult none;
  if (FSyntax == nullptr || row < 0 || row >= FCount) return none;
  const std::u16string text = Text(row);
  const TQXCustomMemoStyles& s = *FSyntax;
  int end = -1;

  int start = -1;
  const std::u16string* open = nullptr;
  const std::u16string* close = nullptr;
  if ((start = PlainFind(text, s.CommentStartA)) >= 0) {
    open = &s.CommentStartA;
    close = &s.CommentEndA;
  } else if ((start = PlainFind(text, s.CommentStartB)) >= 0) {
    open = &s.CommentStartB;
    close = &s.CommentEndB;
  }
  if (open != nullptr) {
    const int lineA = PlainFind(text, s.LineCommentA);
    const int startB = PlainFind(text, s.CommentStartB);
    if ((lineA >= 0 && lineA < start) || (startB >= 0 && startB < start)) open = nullptr;
  }
  if (open != nullptr) {
    if (close->empty()) return none;
    if (PlainFind(text, *close, static_cast<std::size_t>(start) + open->size()) >= 0) return none;
    for (int r = row + 1; r < FCount; ++r) {
      if (FSource.Interrupted()) return none;
      if (PlainFind(Text(r), *close) >= 0) {
        end = r;
        break;
      }
    }
    // An unclosed comment folds nothing, and nothing folds from its head row.
    if (end < 0) return {TCommentFold::Unclosed, -1};
  } else {
    const std::u16string* line = nullptr;
    for (const std::u16string* candidate : {&s.LineCommentA, &s.LineCommentB}) {
      const int p = PlainFind(text, *candidate);
      if (p >= 0 && BlanksBefore(text, p)) {
        line = candidate;
        break;
      }
    }
    if (line == nullptr || !s.NodeOpt_FoldLineComments || !FOptions.FoldComments || RegionRow(row)) return none;
    for (const TDefinition& d : FDefinitions)
      if (d.Level == static_cast<int>(TNodeLevelType::nltRegion) && !d.Id.Text.empty() && Find(text, d.Id.Text) >= 0)
        return none;
    end = row;
    for (int r = row + 1; r < FCount; ++r) {
      // A region's row ends the run: the region's fold and the comment's must not share it.
      if (RegionRow(r)) break;
      const std::u16string& next = Text(r);
      const int p = PlainFind(next, *line);
      if (p < 0 || !BlanksBefore(next, p)) break;
      end = r;
    }
    if (end == FCount - 1) return none;
  }
  if (end <= row) return none;
  if (FOptions.IgnoreSmallFolds && end - row < FOptions.IgnoreSmallFoldsNr) return {TCommentFold::PassOver, end};
  if (end - row <= 3) return {TCommentFold::Small, end};
  return {TCommentFold::Fold, end};
}

void TMemoFoldScan::MarkCommentFold(int row, int end) {
  // Kept like any other fold's, so that a folded comment stays folded after a rescan.
  const std::int32_t id = IdentityOf(row);
  if (TAttribute* a = FSource.TempAttribute(row)) {
    a->SetTempNodeHead(true);
    a->SetTempNodeComment(true);
    a->SetTempNodeBegin(false);
    a->SetTempNodeEnd(false);
    a->SetTempNodeEndBefore(false);
    a->TempNodeLevel = static_cast<std::int16_t>(FLevel);
    a->ceTempListItem = TCEListItemType::ceNone;
    a->TempNodeTopIdNr = id;
  }
  if (TAttribute* a = FSource.TempAttribute(end)) {
    a->SetTempNodeEnd(true);
    a->SetTempNodeComment(true);
    a->SetTempNodeHead(false);
    a->SetTempNodeBegin(false);
    a->SetTempNodeEndBefore(false);
    a->TempNodeLevel = static_cast<std::int16_t>(FLevel);
    a->ceTempListItem = TCEListItemType::ceNone;
    a->TempNodeTopIdNr = id;
    a->TempNodeTopIdNrList.push_back(id);
  }
  FTempMarks[static_cast<std::size_t>(row)] = kMarkHead;
  FTempMarks[static_cast<std::size_t>(end)] = kMarkEnd;
  FTempLevel[static_cast<std::size_t>(row)] = static_cast<std::int16_t>(FLevel);
  FTempLevel[static_cast<std::size_t>(end)] = static_cast<std::int16_t>(FLevel);
  FMarked.push_back({row, end, id, kSurest, false});
}

// ---- Heads and ends ------------------------------------------------------------------------------

bool TMemoFoldScan::OneLineNode(int row, const TDefinition& d) {
  if (d.End.Text.empty() || d.Start.Diaeresis) return false;
  const std::u16string text = Text(row);
  const int s = d.Start.Text.empty() ? -1 : Find(text, d.Start.Text);
  const int t = FindLast(text, d.End.Text);
  if (t < 0 || s >= t) return false;
  TStyle state;
  if (s >= 0 && (!FSource.StateBefore(row, s, true, state) || !PlainLexerState(state))) return false;
  return FSource.StateBefore(row, t, true, state) && PlainLexerState(state);
}

int TMemoFoldScan::FindBeginWordRow(int row, const TDefinition& d, bool* found) {
  if (found != nullptr) *found = false;
  const int indent = Indent(row);
  for (int r = row; r < FCount && r < row + kBeginWordRows;) {
    if (r > row) {
      const TCommentResult comment = FindCommentFold(r);
      if (comment.Kind == TCommentFold::Fold || comment.Kind == TCommentFold::PassOver) {
        r = comment.End + 1;
        continue;
      }
      if (d.Id.Text.empty() && Blank(r)) break;
      // A brace in a string or here-document opens nothing.
      if (InsideText(r)) {
        ++r;
        continue;
      }
    }
    const std::u16string& text = Text(r);
    if ((d.Start.Diaeresis ? FindLast(text, d.Start.Text) : Find(text, d.Start.Text)) >= 0) {
      const bool usable = r == row || (Indent(r) == indent && !CommentRow(r, 1));
      if (found != nullptr) *found = usable;
      return usable && r != row ? r : row;
    }
    // A statement that ends before a brace ("void" / "f(int);") was a declaration: the brace
    // below belongs to what follows it.
    if (r > row && !FBraceClose.empty() && !Directive(r) && EndsStatement(text)) break;
    ++r;
  }
  return row;
}

int TMemoFoldScan::FindIndentHead(int row) {
  const std::u16string& begin = FDefault.Start.Text;
  if (begin.empty()) return row;
  const std::u16string text = Text(row);
  std::size_t q = 0;
  while (q < text.size() && IsBlankChar(text[q])) ++q;
  if (Find(std::u16string_view(text).substr(q), begin) != 0) return row;
  const int indent = Indent(row);
  for (int r = row - 1; r >= 0; --r) {
    // Directives, region rows and the rows of strings have no place in the code's indentation.
    if (RegionRow(r) || OutsideCode(r)) continue;
    const int above = Indent(r);
    if (above < 0) continue;
    if (above == indent) {
      const std::uint8_t marks = FTempMarks[static_cast<std::size_t>(r)];
      return (marks & (kMarkHead | kMarkEnd | kMarkEndBefore)) != 0 ? row : r;
    }
    // A row less indented encloses this one: a head above it would lie outside the block.
    if (above < indent) return -1;
  }
  return -1;
}

int TMemoFoldScan::IndentationEnd(int head, int candidate, const TDefinition& d) {
  const std::u16string text = Text(candidate);
  const TWord& w = d.End;
  const int pw = w.Text.empty() ? -1 : FoldWordMatch(text, w.Text);
  const int ps = d.Start.Text.empty() ? -1 : FoldWordMatch(text, d.Start.Text);
  const int headIndent = Indent(head);
  const int rowIndent = Indent(candidate);
  const bool same = headIndent == rowIndent;
  if (same && w.Caret && pw >= 0 && BlanksBefore(text, pw)) return candidate;
  if (same && !w.Caret && pw >= 0 && ps < 0 && RestBlankOrComment(text, pw + static_cast<int>(w.Text.size())))
    return candidate;
  if (w.Caret || (ps >= 0 && ps <= pw) || pw < 0) {
    const int db = FDefault.Start.Text.empty() ? -1 : FoldWordMatch(text, FDefault.Start.Text);
    const int de = FDefault.End.Text.empty() ? -1 : FoldWordMatch(text, FDefault.End.Text);
    if (de < 0 || (db >= 0 && de >= db)) {
      if (headIndent < rowIndent) return candidate;
      // The last row with content above the candidate: a fold never ends on a blank row, a
      // comment or inside a comment block that follows the body.
      return FLastContent;
    }
    if (same && RestBlankOrComment(text, de + static_cast<int>(FDefault.End.Text.size()))) return candidate;
  }
  return candidate - 1;
}

int TMemoFoldScan::FindRegionEnd(int head, const TDefinition& d) {
  const int level = std::min(FLevel + 1, kLevelLimit - 1);
  if (d.End.Text.empty()) {
    MarkFold(head, head, level, d.Kind);
    return head;
  }
  const bool code = CodeKind(d.Level);
  const std::u16string& B = d.Start.Text;
  const std::u16string& E = d.End.Text;
  const int headIndent = Indent(head);
  int depth = 0;
  bool opened = false;
  int openRow = -1;
  int end = -1;
  bool noFold = false;

  // Braces of a language of braces: the rows they pair were found once for the whole document.
  const bool braces = code && !FBraceClose.empty() && FSyntax != nullptr && B.size() == 1 && E.size() == 1 &&
                      FSyntax->NodeOpt_DefaultBegin == B && FSyntax->NodeOpt_DefaultEnd == E && !d.Start.Diaeresis &&
                      !d.End.Diaeresis && !d.End.Caret && !d.End.Tilde;
  if (braces) {
    for (int r = head; r < FCount; ++r) {
      if (r > head && (r > head + kBeginWordRows || Blank(r))) {
        noFold = true;
        break;
      }
      if (Skippable(r) || Directive(r)) continue;
      const std::uint8_t info = RowInfo(r);
      if ((info & kInfoOpens) == 0) continue;
      opened = true;
      openRow = r;
      end = (info & kInfoUnclosed) != 0 ? FCount - 1 : std::max(BraceClose(r), r);
      break;
    }
  }
  for (int r = d.Start.Diaeresis ? head + 1 : head; !braces && r < FCount; ++r) {
    if (r > head && !opened && code) {
      // Before the first opening only the head's own statement may follow: a blank row or a long
      // run of rows means the head was a declaration without a body ("class A;").
      if (r > head + kBeginWordRows || Blank(r)) {
        noFold = true;
        break;
      }
    }
    if (Skippable(r)) continue;
    // End words in a string or here-document end nothing (code kinds test each word instead).
    if (!code && r > head && InsideText(r)) continue;
    if (FSource.Interrupted()) return head;
    const std::u16string text = Text(r);
    const auto findCode = [&](const std::u16string& word, int from) {
      for (int p = Find(text, word, static_cast<std::size_t>(std::max(from, 0))); p >= 0;
           p = Find(text, word, static_cast<std::size_t>(p) + 1))
        if (CodeAt(r, p, static_cast<int>(word.size()))) return p;
      return -1;
    };
    const auto findEnd = [&](int from) {
      int p = -1;
      if (d.End.Diaeresis) {
        if (from > 0) return -1;
        p = FindLast(text, E);
        const int lastBegin = B.empty() ? -1 : FindLast(text, B);
        if (p >= 0 && p < lastBegin) p = -1;
      } else if (code) {
        p = findCode(E, from);
      } else {
        p = Find(text, E, static_cast<std::size_t>(std::max(from, 0)));
      }
      if (p >= 0 && d.End.Caret && !BlanksBefore(text, p)) p = -1;
      return p;
    };
    const auto findBegin = [&](int from) {
      if (code && !B.empty()) return findCode(B, from);
      return from > 0 ? -1 : Find(text, d.Id.Text);
    };
    const int b = findBegin(0);
    const int e = findEnd(0);
    bool closedHere = false;
    if (r == head && e >= 0 && b >= 0 && e < b) {
      ++depth;
      if (!opened) openRow = r;
      opened = true;
    } else if (r > head && depth == 1 && e >= 0 && b >= 0 && e < b) {
      --depth;
      closedHere = true;
    } else {
      if (b >= 0) {
        ++depth;
        if (!opened) openRow = r;
        opened = true;
      }
      if (e >= 0 && depth > 0) {
        --depth;
        closedHere = true;
      }
      if (code && b >= 0 && e >= 0 && depth > 0) {
        // The other words of the row in the order they stand, so that "} else {" after an
        // inner pair on the same row is counted as well.
        int nb = findBegin(b + static_cast<int>(std::max<std::size_t>(B.size(), 1)));
        int ne = findEnd(e + static_cast<int>(E.size()));
        while (depth > 0 && (nb >= 0 || ne >= 0)) {
          if (nb >= 0 && (ne < 0 || nb < ne)) {
            ++depth;
            nb = findBegin(nb + static_cast<int>(std::max<std::size_t>(B.size(), 1)));
          } else {
            --depth;
            closedHere = true;
            ne = findEnd(ne + static_cast<int>(E.size()));
          }
        }
      }
    }
    if (depth == 0 && closedHere && e >= 0 && (r > head || e > d.IdPos)) {
      if (code) {
        if (!opened) {
          noFold = true;
          break;
        }
        end = r;
        break;
      }
      if (Indent(r) == headIndent || d.End.Diaeresis) {
        end = r;
        break;
      }
    }
  }
  if (noFold || (code && !opened)) return head;
  if (end < 0) end = FCount - 1;
  if (d.End.Tilde) {
    int r = end - 1;
    while (r > head && Blank(r)) --r;
    end = std::max(r, head);
  }
  MarkFold(head, end, level, d.Kind);
  const bool nested = d.Level == static_cast<int>(TNodeLevelType::nltNestedRegion) ||
                      d.Level == static_cast<int>(TNodeLevelType::nltNestedRegionIndent);
  int resume = nested ? head : end;
  if (d.Id.Text.empty() && !B.empty()) resume = std::max(resume, FindBeginWordRow(resume, d));
  // An opener alone on a row below its head ("namespace App" / "{") belongs to that head: scanned
  // again, the row would fold once more from itself, one level deeper than the head's body.
  if (nested && openRow > resume && TrimmedView(Text(openRow)) == B) resume = openRow;
  return resume;
}

// ---- Marking -------------------------------------------------------------------------------------

std::int32_t TMemoFoldScan::IdentityOf(int head) {
  const TFoldRowFlags flags = Flags(head);
  if (flags.LiveHead && flags.NodeTopIdNr > 0) return flags.NodeTopIdNr;
  return FIds.Next();
}

void TMemoFoldScan::MarkFold(int s, int e, int level, TCEListItemType kind, int priority) {
  if (e < s || s < 0 || e >= FCount) return;
  if (FOptions.OnlyDisplayNamedFolds && kind == TCEListItemType::ceNone) return;
  if (FOptions.IgnoreSmallFolds && e - s + 1 < FOptions.IgnoreSmallFoldsNr) return;
  const std::int32_t id = IdentityOf(s);
  const auto v = static_cast<std::int16_t>(level);
  TCEListItemType headKind = kind;
  if (TAttribute* a = FSource.TempAttribute(s)) {
    a->TempNodeTopIdNr = id;
    a->SetTempNodeHead(true);
    a->TempNodeLevel = v;
    a->SetTempNodeBegin(false);
    a->SetTempNodeEnd(s == e);
    a->SetTempNodeEndBefore(false);
    if (kind != TCEListItemType::ceNone) a->ceTempListItem = kind;
    headKind = a->ceTempListItem;
    if (s == e) a->TempNodeTopIdNrList.push_back(id);
  }
  FTempMarks[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(kMarkHead | (s == e ? kMarkEnd : 0));
  FTempLevel[static_cast<std::size_t>(s)] = v;
  if (s == e) return;
  if (TAttribute* a = FSource.TempAttribute(e)) {
    // A region's head keeps the region's number; the fold's end is found by the list.
    if (!a->TempRgn_Begin()) a->TempNodeTopIdNr = id;
    a->SetTempNodeEnd(true);
    a->SetTempNodeBegin(false);
    a->SetTempNodeHead(false);
    a->SetTempNodeEndBefore(false);
    a->TempNodeLevel = v;
    a->ceTempListItem = headKind;
    a->TempNodeTopIdNrList.push_back(id);
  }
  FTempMarks[static_cast<std::size_t>(e)] = kMarkEnd;
  FMarked.push_back({s, e, id, priority, false});
  for (int r = s; r <= e; ++r) {
    if (FTempLevel[static_cast<std::size_t>(r)] == v) continue;
    FTempLevel[static_cast<std::size_t>(r)] = v;
    if (TAttribute* a = FSource.TempAttribute(r)) a->TempNodeLevel = v;
  }
  const TSpan span{s, e, level};
  if (kind == TCEListItemType::ceNS) FNamespaces.push_back(span);
  else if (kind == TCEListItemType::ceClass) FClasses.push_back(span);
  else if (kind == TCEListItemType::ceMethod) FMethods.push_back(span);
}

void TMemoFoldScan::PopSpans() {
  for (std::vector<TSpan>* stack : {&FMethods, &FClasses, &FNamespaces})
    if (!stack->empty() && !Inside(*stack, FCurrent)) stack->pop_back();
}

void TMemoFoldScan::Unmark(int s, int e, std::int32_t id, bool region) {
  // The end row keeps the other folds it ends; its number is the last of them.
  if (TAttribute* a = FSource.TempAttribute(e)) {
    auto& list = a->TempNodeTopIdNrList;
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
    if (region) {
      a->SetTempRgn_End(false);
      a->TempRgn_Level = -1;
    }
    // A region's number in the list is no node's: the row ends a node only with others left.
    if (!region && list.size() <= (a->TempRgn_End() ? 1u : 0u)) {
      a->SetTempNodeEnd(false);
      a->SetTempNodeComment(false);
    }
    if (!a->TempNodeHead() && !a->TempRgn_Begin()) {
      a->TempNodeTopIdNr = list.empty() ? -1 : list.back();
      if (list.empty()) a->ceTempListItem = TCEListItemType::ceNone;
    }
  }
  if (TAttribute* a = FSource.TempAttribute(s)) {
    if (region) {
      a->SetTempRgn_Begin(false);
      a->TempRgn_Level = -1;
    } else {
      a->SetTempNodeHead(false);
      a->SetTempNodeComment(false);
      a->ceTempListItem = TCEListItemType::ceNone;
    }
    if (!a->TempNodeHead() && !a->TempRgn_Begin()) {
      const auto& list = a->TempNodeTopIdNrList;
      a->TempNodeTopIdNr = list.empty() ? -1 : list.back();
    }
  }
}

void TMemoFoldScan::KeepFoldsNested() {
  // Only what the rows still say: a head marked again later, or an end taken by another head,
  // is no fold any more.
  std::vector<TMarked> folds;
  folds.reserve(FMarked.size());
  for (const TMarked& m : FMarked) {
    if (m.End <= m.Head) continue;
    TAttribute* head = FSource.TempAttribute(m.Head);
    TAttribute* end = FSource.TempAttribute(m.End);
    if (head == nullptr || end == nullptr || head->TempNodeTopIdNr != m.Id) continue;
    if (m.Region ? !head->TempRgn_Begin() || !end->TempRgn_End() : !head->TempNodeHead() || !end->TempNodeEnd()) continue;
    const auto& list = end->TempNodeTopIdNrList;
    if (std::find(list.begin(), list.end(), m.Id) == list.end()) continue;
    folds.push_back(m);
  }
  FMarked.clear();
  // Outer before inner: by head, the longer first; then a stack of the folds open at a head.
  std::sort(folds.begin(), folds.end(), [](const TMarked& a, const TMarked& b) {
    return a.Head != b.Head ? a.Head < b.Head : a.End > b.End;
  });
  std::vector<const TMarked*> open;
  std::vector<const TMarked*> dropped;
  for (const TMarked& f : folds) {
    bool keep = true;
    while (!open.empty()) {
      const TMarked& top = *open.back();
      if (top.End < f.Head) {
        open.pop_back();
        continue;
      }
      if (f.End <= top.End) break;  // inside
      // Crossing: the less sure goes; of two as sure, the later.
      if (top.Priority < f.Priority) {
        dropped.push_back(open.back());
        open.pop_back();
        continue;
      }
      keep = false;
      break;
    }
    if (keep) open.push_back(&f);
    else dropped.push_back(&f);
  }
  for (const TMarked* f : dropped) Unmark(f->Head, f->End, f->Id, f->Region);
}

// ---- The row loop --------------------------------------------------------------------------------

TFoldScanResult TMemoFoldScan::Scan() {
  FRowsVisited = 0;
  FSyntax = nullptr;
  FDefinitionsOf = nullptr;
  FTextRow = -1;
  FLevel = 1;
  FNamespaces.clear();
  FClasses.clear();
  FMethods.clear();
  FCodeAt.clear();
  FCommentModesOf = nullptr;
  FMarked.clear();
  if (FSource.Interrupted()) return TFoldScanResult::Interrupted;
  FCount = FSource.RowCount();
  // Always from clean Temp fields: the scan reads back the levels and end marks it wrote, and
  // stale ones from an earlier scan would stop heads from being found.
  FIds.Reserve(FSource.ClearTemp());
  if (FSource.Interrupted()) return TFoldScanResult::Interrupted;
  // Filled in steps: fresh memory of a few million rows takes long to touch, and a halt must
  // not wait for it.
  const auto rows = static_cast<std::size_t>(std::max(FCount, 0));
  FTempLevel.clear();
  FTempMarks.clear();
  FTempLevel.reserve(rows);
  FTempMarks.reserve(rows);
  constexpr std::size_t kFillStep = 1 << 16;
  while (FTempLevel.size() < rows) {
    if (FSource.Interrupted()) return TFoldScanResult::Interrupted;
    const std::size_t size = std::min(rows, FTempLevel.size() + kFillStep);
    FTempLevel.resize(size, -1);
    FTempMarks.resize(size, 0);
  }
  FRowInfo.assign(rows, 0);
  if (!PrepareRows()) return TFoldScanResult::Interrupted;

  int i = 0;
  while (i < FCount - 1) {
    if (FSource.Interrupted()) return TFoldScanResult::Interrupted;
    ++FRowsVisited;
    FCurrent = i;
    const TQXCustomMemoStyles* syntax = FSource.SyntaxAtRow(i);
    if (FSource.Interrupted()) return TFoldScanResult::Interrupted;
    if (syntax == nullptr) {
      KeepFoldsNested();
      return TFoldScanResult::NoSyntax;
    }
    FSyntax = syntax;
    if (syntax != FDefinitionsOf) Definitions(*syntax);
    const int next = Step(i);
    // Every step moves on by at least one row, whatever the definitions say.
    i = std::max(next, i + 1);
  }
  if (FSource.Interrupted()) return TFoldScanResult::Interrupted;
  KeepFoldsNested();
  return TFoldScanResult::Finished;
}

int TMemoFoldScan::Step(int i) {
  const TCommentResult comment = FindCommentFold(i);
  if (comment.Kind == TCommentFold::Fold) {
    MarkCommentFold(i, comment.End);
    return comment.End + 1;
  }
  if (comment.Kind == TCommentFold::PassOver) return comment.End + 1;
  if (comment.Kind == TCommentFold::Small || comment.Kind == TCommentFold::Unclosed) return i + 1;
  if (CommentRow(i, 1)) return i + 1;

  PopSpans();
  if ((FTempMarks[static_cast<std::size_t>(i)] & kMarkEnd) != 0) return i + 1;
  // Rows of a string, a here-document or a comment, directives and region rows head nothing.
  if (RegionRow(i) || OutsideCode(i)) return i + 1;

  const int next = FTempLevel[static_cast<std::size_t>(i)] + 1;
  if (std::max(next, 1) < kLevelLimit) FLevel = std::max(next, 1);

  int j = i + 1;
  while (j < FCount && (Blank(j) || OutsideCode(j))) ++j;
  while (j < FCount && Skippable(j)) ++j;

  const TDefinition d = MatchFoldDefinition(i);
  const TCEListItemType k = d.Kind;
  if (d.Level == static_cast<int>(TNodeLevelType::nltSkip)) return i + 1;
  if (k != TCEListItemType::ceNone && d.Level >= static_cast<int>(TNodeLevelType::nltRegion)) return FindRegionEnd(i, d) + 1;
  if (k != TCEListItemType::ceNone && OneLineNode(i, d)) {
    MarkFold(i, i, FLevel, k);
    return i + 1;
  }
  if (d.Level == static_cast<int>(TNodeLevelType::nltNestedOnly)) return i + 1;

  int indent = 0, below = 0;
  if (FSyntax->NodeOpt_FoldOnIndention) {
    indent = Indent(i);
    below = Indent(j);
  }
  // A row that opens a brace block folds it, however its rows are indented (tabs shown at
  // another width than they were written for).
  if (!((indent >= 0 && below > indent) || k != TCEListItemType::ceNone || BraceClose(i) > i)) return i + 1;

  int start = i;
  if (k == TCEListItemType::ceNone) {
    if (Flags(i).Wrapped || (j < FCount && Flags(j).Wrapped)) return i + 1;
    // In a language of braces a finished statement heads nothing, whatever follows it deeper
    // (tabs shown narrower than written make the next statement look indented).
    // Nor does a statement continued on the rows below ("f(a," / "  b);").
    if (BraceClose(i) < 0 && !FBraceClose.empty() && (EndsStatement(Text(i)) || OpensParenthesis(Text(i)))) return i + 1;
    start = FindIndentHead(i);
    if (start < 0) return i + 1;
  }
  if (k != TCEListItemType::ceNone && !d.Start.Text.empty()) {
    bool found = false;
    i = FindBeginWordRow(i, d, &found);
    // A head whose begin word stands neither on its row nor on a row of its indent below it has
    // no body of its own (a label such as "public:", a statement): it folds nothing.
    if (!found) return i + 1;
  }
  {
    const TCommentResult atHead = FindCommentFold(i);
    if (atHead.Kind == TCommentFold::Fold || atHead.Kind == TCommentFold::PassOver) i = atHead.End + 1;
  }
  if (i >= FCount) return i;

  if (const int close = BraceClose(i); close > i) {
    // A brace block ends on its closing brace's row, or above it when that row opens the next
    // block ("} else {").
    const int e = BraceClose(close) > close ? close - 1 : close;
    if (e > i || start < i) MarkFold(start, std::max(e, start), FLevel, k, kSurest);
    return i + 1;
  }

  // The end: the first row at or left of the head's indent (or the last row), passing over
  // comments, blank rows, directives, the rows of strings and here-documents and whole brace
  // blocks; or a row that closes a brace block opened above the head.
  FLastContent = i;
  int ending = -1;
  bool closesOuter = false;
  for (j = i + 1; j < FCount;) {
    if (FSource.Interrupted()) return FCount;
    const TCommentResult inside = FindCommentFold(j);
    if (inside.Kind == TCommentFold::Fold || inside.Kind == TCommentFold::PassOver) {
      j = inside.End + 1;
      continue;
    }
    if (const int opened = BraceOpenOf(j); opened >= 0 && opened < start) {
      ending = j;
      closesOuter = true;
      break;
    }
    // The last row always ends the search, whatever it holds, or a block reaching the end of the
    // document would not fold at all.
    if (j == FCount - 1) {
      ending = j;
      break;
    }
    if (InsideText(j)) {
      // A string's rows belong to the statement that opened it, whatever their indent.
      FLastContent = j;
      ++j;
      continue;
    }
    if (RegionRow(j) && !Directive(j)) {
      // A region written as a comment: inside the block when indented deeper, else it ends
      // the block (without being its content), so that the region and the block nest.
      if (Indent(j) > indent) {
        FLastContent = j;
        ++j;
        continue;
      }
      ending = j;
      break;
    }
    if (Directive(j) || Skippable(j) || CommentRow(j, 2) || Blank(j)) {
      ++j;
      continue;
    }
    if (Flags(j).Wrapped) {
      FLastContent = j;
      ++j;
      continue;
    }
    const int rowIndent = Indent(j);
    if (rowIndent >= 0 && rowIndent <= indent) {
      ending = j;
      break;
    }
    if (!CommentRow(j, 1)) FLastContent = j;
    // A brace block inside is content whole, its rows' indent whatever it is.
    while (BraceClose(j) > j) FLastContent = j = BraceClose(j);
    ++j;
  }
  if (ending < 0) return i + 1;
  // A string that runs to the last row ends there with the block.
  const int e = closesOuter                                   ? std::max(FLastContent, i)
                : ending == FCount - 1 && InsideText(ending) ? ending
                                                             : std::max(IndentationEnd(i, ending, d), i);
  // A head without a body: nothing folds, and the row below is a head of its own.
  if (!d.End.Text.empty() && e == i) return i + 1;
  MarkFold(start, e, FLevel, k, d.Node == nullptr ? kByIndent : kSurest);
  return i + 1;
}

// ---- Fold-block highlight ------------------------------------------------------------------------

TFoldBlock FindFoldBlockAt(TFoldBlockSource& rows, int caretRow) {
  const int n = rows.RowCount();
  if (caretRow < 0 || caretRow >= n) return {};
  for (int r = caretRow; r >= 0; --r) {
    const TFoldBlockRow head = rows.Row(r);
    if (!(head.NodeHead || head.SelNodeHead || head.Rgn_Begin) || head.Hidden) continue;
    if (head.NodeHead == head.NodeEnd && head.SelNodeHead == head.SelNodeEnd && head.Rgn_Begin == head.Rgn_End) continue;
    const std::int32_t id = head.SelNodeHead ? head.SelNodeTopIdNr : head.NodeTopIdNr;
    if (id < 0) continue;
    int end = -1;
    for (int q = r + 1; q < n; ++q) {
      const TFoldBlockRow row = rows.Row(q);
      if (!(row.NodeEnd || row.Rgn_End || row.SelNodeEnd)) continue;
      const bool listed = !row.SelNodeEnd && !row.NodeTopIdNrList.empty();
      const bool match = listed ? std::find(row.NodeTopIdNrList.begin(), row.NodeTopIdNrList.end(), id) !=
                                      row.NodeTopIdNrList.end()
                                : (row.NodeTopIdNr == id || row.SelNodeTopIdNr == id);
      if (match) {
        end = q;
        break;
      }
    }
    if (end >= caretRow) return {r, end};
  }
  return {};
}

// ---- A source over an editor ---------------------------------------------------------------------

int TMemoFoldScanSource::RowCount() {
  const std::lock_guard lock(FMemo.Lines().Lock());
  return static_cast<int>(FMemo.Lines().GetCount());
}

std::u16string TMemoFoldScanSource::RowText(int row) {
  const std::lock_guard lock(FMemo.Lines().Lock());
  return FMemo.Lines().GetLineStringFromThread(row);
}

TFoldRowFlags TMemoFoldScanSource::RowFlags(int row) {
  const std::lock_guard lock(FMemo.Lines().Lock());
  const TAttribute& a = FMemo.Lines().GetLineAttributeFromThread(row);
  TFoldRowFlags f;
  f.LiveHead = a.NodeHead() || a.SelNodeHead() || a.Rgn_Begin();
  f.Folded = a.NodeClosed() || a.Rgn_Closed() || a.SelNodeClosed();
  f.Enabled = a.Enabled;
  f.Wrapped = a.Wrapped();
  f.NodeTopIdNr = a.NodeTopIdNr;
  return f;
}

TAttribute* TMemoFoldScanSource::TempAttribute(int row) {
  const std::lock_guard lock(FMemo.Lines().Lock());
  return FMemo.Lines().GetMutableLineAttributeFromThread(row);
}

std::int32_t TMemoFoldScanSource::ClearTemp() {
  TQXMemoStrings& lines = FMemo.Lines();
  std::int32_t highest = 0;
  const int n = RowCount();
  // Small steps, each asking whether to stop: millions of rows take long, and a halt waits for
  // the step it arrives in (the scan then ends as interrupted).
  constexpr int kChunk = 512;
  for (int from = 0; from < n; from += kChunk) {
    if (Interrupted()) break;
    const std::lock_guard lock(lines.Lock());
    const int to = std::min(n, from + kChunk);
    for (int row = from; row < to && row < lines.Count(); ++row) {
      if (!lines.HasOwnLineAttributeFromThread(row)) continue;
      TAttribute* a = lines.GetMutableLineAttributeFromThread(row);
      if (a == nullptr) continue;
      highest = std::max({highest, a->NodeTopIdNr, a->SelNodeTopIdNr});
      a->SetTempNodeHead(false);
      a->SetTempNodeBegin(false);
      a->SetTempNodeEnd(false);
      a->SetTempNodeEndBefore(false);
      a->SetTempNodeComment(false);
      a->SetTempNodeClosed(false);
      a->SetTempRgn_Begin(false);
      a->SetTempRgn_End(false);
      a->SetTempRgn_Closed(false);
      a->TempRgn_Level = -1;
      a->TempNodeLevel = -1;
      a->ceTempListItem = TCEListItemType::ceNone;
      a->TempNodeTopIdNr = -1;
      a->TempNodeTopIdNrList.clear();
    }
  }
  return highest;
}

bool HasEmbeddedLanguages(const TQXCustomMemo& memo) { return memo.IsHtml() && memo.HtmlMultiSyntax(); }

const TQXCustomMemoStyles* SyntaxAtRowOf(TQXCustomMemo& memo, int row) {
  if (!memo.HasSyntaxStyles()) return nullptr;
  if (!HasEmbeddedLanguages(memo)) return memo.Syntax().Main();
  // The language at the start of the row is the one the row above ends in.
  const TStyle above = row <= 0 ? StartOfDocumentStyle() : memo.LineStyles().GetUpStyle(row - 1, false);
  return memo.Syntax().SyntaxStylesForScriptType(above.Properties.ScriptType);
}

const TQXCustomMemoStyles* TMemoFoldScanSource::SyntaxAtRow(int row) { return SyntaxAtRowOf(FMemo, row); }

bool TMemoFoldScanSource::StateBefore(int row, int column, bool bFresh, TStyle& state) {
  if (bFresh || row <= 0) {
    state = StartOfDocumentStyle();
  } else {
    bool cached = false;
    state = FMemo.LineStyles().GetLineStyle(row - 1, cached);
    if (!cached) state = FMemo.LineStyles().GetUpStyle(row - 1, false);
  }
  if (column <= 0) return true;
  return FMemo.GetUpLineStyle(row, 0, column, state, false);
}

bool TMemoFoldScanSource::RowStartState(int row, TStyle& state) {
  if (row <= 0) {
    state = StartOfDocumentStyle();
    return true;
  }
  bool cached = false;
  state = FMemo.LineStyles().GetLineStyle(row - 1, cached);
  if (!cached) state = FMemo.LineStyles().GetUpStyle(row - 1, false);
  return true;
}

TFoldScanOptions FoldScanOptionsOf(const TQXCustomMemo& memo) {
  TFoldScanOptions o;
  o.FoldComments = memo.FoldComments();
  o.IgnoreSmallFolds = memo.IgnoreSmallFolds();
  o.IgnoreSmallFoldsNr = memo.IgnoreSmallFoldsNr();
  o.OnlyDisplayNamedFolds = memo.OnlyDisplayNamedFolds();
  o.TabSize = memo.TabSize();
  return o;
}

std::vector<TFoldEntry> TempFolds(TQXCustomMemo& memo) {
  TQXMemoStrings& lines = memo.Lines();
  const std::lock_guard lock(lines.Lock());
  const int n = lines.Count();
  std::vector<TFoldEntry> folds;
  for (int r = 0; r < n; ++r) {
    const TAttribute& head = lines.GetLineAttributeFromThread(r);
    if (head.TempRgn_Begin()) {
      TFoldEntry f;
      f.Head = r;
      f.Level = head.TempRgn_Level;
      f.Region = true;
      f.Id = head.TempNodeTopIdNr;
      for (int q = r + 1; q < n && f.End < 0; ++q) {
        const TAttribute& a = lines.GetLineAttributeFromThread(q);
        const auto& list = a.TempNodeTopIdNrList;
        if (a.TempRgn_End() && std::find(list.begin(), list.end(), f.Id) != list.end()) f.End = q;
      }
      folds.push_back(f);
    }
    if (!head.TempNodeHead()) continue;
    TFoldEntry f;
    f.Head = r;
    f.Level = head.TempNodeLevel;
    f.Kind = head.ceTempListItem;
    f.Comment = head.TempNodeComment();
    f.Id = head.TempNodeTopIdNr;
    if (head.TempNodeEnd()) {
      f.End = r;
    } else {
      for (int q = r + 1; q < n && f.End < 0; ++q) {
        const TAttribute& a = lines.GetLineAttributeFromThread(q);
        if (!a.TempNodeEnd()) continue;
        const auto& list = a.TempNodeTopIdNrList;
        if (std::find(list.begin(), list.end(), f.Id) != list.end() || (list.empty() && a.TempNodeTopIdNr == f.Id)) f.End = q;
      }
    }
    folds.push_back(f);
  }
  return folds;
}

}  // namespace wexo
