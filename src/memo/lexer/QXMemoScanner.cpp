/** @file QXMemoScanner.cpp
 *  The line scanner: entry, the position loop, the lexical rules (numbers, brackets, escapes,
 *  block and line comments, strings, words) and the row end. The markup, block and
 *  here-document rules are in QXMemoScannerMarkup.cpp. */
#include "memo/lexer/QXMemoScanner.h"

#include <algorithm>

#include "common/BoundedRegex.h"
#include "memo/lexer/QXMemoScanContext.h"
#include "memo/lexer/QXMemoScanResume.h"

namespace wexo {

using namespace lexer_detail;

// Each kind of bracket has one list that holds openers and closers together in the order they are
// met, so a row "(a)(" leaves "()(" in Braces1. Other characters are ignored.
void TLineScanMarks::AddBrace(char16_t Brace) {
  switch (Brace) {
    case u'(':
    case u')': Braces1.push_back(Brace); break;
    case u'{':
    case u'}': Braces2.push_back(Brace); break;
    case u'[':
    case u']': Braces3.push_back(Brace); break;
    default: break;
  }
}

// Empty and negative ranges are dropped here, so callers may pass whatever lies between two
// positions without testing it first.
void TLineScanMarks::SpellCheck(int Column, int Length) {
  if (Length > 0) SpellRanges.push_back({Column, Length});
}

namespace lexer_detail {

namespace {

// A block whose name starts with "#" counts as a pattern: the first character of its Start says
// nothing about where it may match, so Build() sets BlockAnywhere for it.
bool IsScanBlockPattern(const TBlock& b) noexcept { return !b.Name.empty() && b.Name[0] == u'#'; }

bool IsScanBracket(char16_t c) noexcept {
  return c == u'(' || c == u')' || c == u'{' || c == u'}' || c == u'[' || c == u']';
}

/** Word characters of the word skip: blanks, ASCII letters, digits and underscore, and every
 *  character from U+00C0 up. */
constexpr std::array<std::uint64_t, 2> kScanWordAscii = [] {
  // One bit for each character below 128, in two words: c >> 6 picks the word and c & 63 the bit.
  // The underscore, 95, is bit 31 of word 1.
  std::array<std::uint64_t, 2> bits{};
  const auto add = [&bits](int c) { bits[static_cast<std::size_t>(c >> 6)] |= std::uint64_t{1} << (c & 63); };
  add('\t');
  add(' ');
  add('_');
  for (int c = '0'; c <= '9'; ++c) add(c);
  for (int c = 'A'; c <= 'Z'; ++c) add(c);
  for (int c = 'a'; c <= 'z'; ++c) add(c);
  return bits;
}();

// Characters from U+0080 to U+00BF are no word characters, so a no-break space or a middle dot
// (U+00B7) ends a run of the word skip.
inline bool IsScanWordChar(char16_t c) noexcept {
  return c < 128 ? ((kScanWordAscii[c >> 6] >> (c & 63)) & 1u) != 0 : c >= u'\u00C0';
}

/** Equal texts, compared inline: the markers are short and checked at every row's scan. */
inline bool SameScanText(const std::u16string& a, const std::u16string& b) noexcept {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char16_t* x = a.data();
  const char16_t* y = b.data();
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

}  // namespace

// Works by exclusion: every character starts as plain and each rule of the definition takes out
// the characters it may begin with. One taken out needlessly costs only speed, but one forgotten
// would let the fast path in Scan() step over a rule, so a new rule needs its first character
// here.
void TScanFacts::Build(const TQXCustomMemoStyles& d) {
  *this = TScanFacts{};
  Plain.fill(~std::uint64_t{0});
  HighPlain = true;
  // Characters from 256 up share a single flag. One marker beginning with such a character makes
  // all of them not plain.
  const auto notPlain = [this](char16_t c) {
    if (c < 256) Set(Plain, c, false);
    else HighPlain = false;
  };
  // Characters some rule reacts to outside comments, strings and blocks: digits (numbers),
  // blanks, the escape, "/" (regular expressions), "<" (header names), the comment openers,
  // the quotes, the here-document symbol and the block starts. The NUL of an absent marker too.
  notPlain(0);
  notPlain(u' ');
  notPlain(u'\t');
  for (char16_t c = u'0'; c <= u'9'; ++c) notPlain(c);
  notPlain(u'/');
  notPlain(u'<');
  if (!d.Escape.empty()) notPlain(d.Escape[0]);
  if (!d.CommentStartA.empty()) notPlain(d.CommentStartA[0]);
  if (!d.CommentStartB.empty()) notPlain(d.CommentStartB[0]);
  // The lists hold alternatives separated by "|", and the first character of each is taken out:
  // "//|REM" excludes "/" and "R".
  for (const std::u16string* list : {&d.LineCommentA, &d.LineCommentB})
    for (std::size_t i = 0; i < list->size(); ++i)
      if ((*list)[i] != u'|' && (i == 0 || (*list)[i - 1] == u'|')) notPlain((*list)[i]);
  if (!d.HereDocSymbol.empty()) notPlain(d.HereDocSymbol[0]);
  // The symbol "1" stands for the double quote here, as it does in TScanContext::Quote(); the two
  // must agree.
  const char16_t quotes[] = {d.CharSymbol, d.StringSymbol == u'1' ? u'"' : d.StringSymbol,
                             d.String2Symbol == u'1' ? u'"' : d.String2Symbol};
  // LastQuoteKind ends as the highest kind the definition has. That is the value Strings() leaves
  // in Index when no quote matches, and the fast path in Scan() copies it from here.
  for (int kind = 0; kind < 3; ++kind) {
    if (quotes[kind] == 0) continue;
    notPlain(quotes[kind]);
    LastQuoteKind = kind;
  }
  // Spaces in front of a block's start are passed over, because the loop skips blanks before it
  // tries a rule. A start made of spaces alone offers no character to look for, so it turns the
  // fast path off through BlockAnywhere.
  for (const auto& block : d.Blocks) {
    if (!block || block->Start.empty()) continue;
    const std::size_t first = block->Start.find_first_not_of(u' ');
    if (IsScanBlockPattern(*block) || first == std::u16string::npos) {
      BlockAnywhere = true;
      continue;
    }
    const char16_t c = block->Start[first];
    notPlain(c);
    if (c < 256) Set(BlockFirst, c, true);
    else HighBlockFirst = true;
  }
}

// The address alone proves nothing, since a definition can be edited in place or another one can
// be created at the same address. Everything Build() reads is therefore compared by value; a field
// that Build() newly reads has to be added here and in Take().
bool TScanFactsEntry::Describes(const TQXCustomMemoStyles& d) const noexcept {
  if (D != &d || CharSymbol != d.CharSymbol || StringSymbol != d.StringSymbol || String2Symbol != d.String2Symbol ||
      Blocks.size() != d.Blocks.size() || !SameScanText(LineCommentA, d.LineCommentA) ||
      !SameScanText(LineCommentB, d.LineCommentB) || !SameScanText(CommentStartA, d.CommentStartA) ||
      !SameScanText(CommentStartB, d.CommentStartB) || !SameScanText(Escape, d.Escape) ||
      !SameScanText(HereDocSymbol, d.HereDocSymbol))
    return false;
  for (std::size_t i = 0; i < Blocks.size(); ++i) {
    // An empty slot in the definition's block list matches only a kept entry that is not Present,
    // so the indexes of both lists stay in step.
    const TBlock* b = d.Blocks[i].get();
    const TBlockStart& kept = Blocks[i];
    if (b == nullptr ? kept.Present
                     : !kept.Present || kept.Pattern != IsScanBlockPattern(*b) || !SameScanText(kept.Start, b->Start))
      return false;
  }
  return true;
}

// Copies the values Describes() compares and then builds the facts from the same definition, so
// that copy and facts always belong together.
void TScanFactsEntry::Take(const TQXCustomMemoStyles& d) {
  D = &d;
  LineCommentA = d.LineCommentA;
  LineCommentB = d.LineCommentB;
  CommentStartA = d.CommentStartA;
  CommentStartB = d.CommentStartB;
  Escape = d.Escape;
  HereDocSymbol = d.HereDocSymbol;
  CharSymbol = d.CharSymbol;
  StringSymbol = d.StringSymbol;
  String2Symbol = d.String2Symbol;
  Blocks.clear();
  for (const auto& b : d.Blocks)
    Blocks.push_back(b ? TBlockStart{b->Start, true, IsScanBlockPattern(*b)} : TBlockStart{});
  Facts.Build(d);
}

// D and F have to change together: the fast path asks F about characters that the rules then read
// from D. The pointer d must not be null.
void TScanContext::SetDefinition(const TQXCustomMemoStyles* d) {
  D = d;
  F = &Scanner.Facts(*d);
}

// Returns the 1-based position of the marker at or after p, or 0. Earlier answers are kept because
// the loop repeats the same searches from word to word; they hold as long as S and Size stay as
// Scan() set them before its loop.
int TScanContext::Find(std::u16string_view marker, int p) {
  if (marker.empty() || p > Size) return 0;
  p = std::max(p, 1);
  // A miss depends on the row up to its end, and on there being no more.
  const auto reached = [&](int r) {
    Reach = std::max(Reach, r == 0 ? Size + 1 : r + static_cast<int>(marker.size()) - 1);
    return r;
  };
  const std::size_t n = marker.size();
  // Markers longer than a memo's key array are searched each time and not kept.
  const bool memoable = n <= TFindMemo::kMaxKey;
  if (memoable) {
    const std::size_t filled = std::min<std::size_t>(NextMemo, FindMemos.size());
    for (std::size_t k = 0; k < filled; ++k) {
      const TFindMemo& m = FindMemos[k];
      // A search from From that hit at Result answers for every start between the two, and a miss
      // answers for every later start. With From 5 and Result 20, a search from 12 gives 20, while
      // one from 21 has to look again.
      if (m.KeyLength != n || p < m.From || (m.Result != 0 && p > m.Result) || m.Key[0] != marker[0] ||
          !std::equal(marker.begin(), marker.end(), m.Key.begin()))
        continue;
      return reached(m.Result);
    }
  }
  // The text is cut at Size first, so a scan that stops early finds no marker that reaches past
  // its stop.
  const std::size_t at = S.substr(0, static_cast<std::size_t>(Size)).find(marker, static_cast<std::size_t>(p - 1));
  const int result = reached(at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1);
  if (memoable) {
    // The slots are reused in turn, the oldest answer going first.
    TFindMemo& slot = FindMemos[NextMemo++ % FindMemos.size()];
    std::copy(marker.begin(), marker.end(), slot.Key.begin());
    slot.KeyLength = n;
    slot.From = p;
    slot.Result = result;
  }
  return result;
}

// Counts the unbroken run of escapes left of p: an odd count escapes the character. In \" the run
// is 1 and the quote is escaped; in \\" it is 2 and the quote stands for itself.
bool TScanContext::Escaped(int p) const noexcept {
  const char16_t esc = EscapeChar();
  // Outside a string an escape has this effect only where the definition allows it, so the answer
  // depends on the string state at the time of the call.
  if (esc == 0 || !(D->AllowEscapeOutsideString || StringOpen())) return false;
  int run = 0;
  for (int i = p - 1; i >= 1 && Ch(i) == esc; --i) ++run;
  return (run & 1) != 0;
}

char16_t TScanContext::Quote(int kind) const noexcept {
  char16_t q = kind == 0 ? D->CharSymbol : kind == 1 ? D->StringSymbol : D->String2Symbol;
  if (kind > 0 && q == u'1') q = u'"';
  return q;
}

// The second marker is sought only when the first is missing, so the result says whether there is
// one, not which of the two comes first.
int TScanContext::FindTodo(int p) {
  const int todo = Find(GetTodoString(0), p);
  return todo > 0 ? todo : Find(GetTodoString(1), p);
}

// Does nothing outside HTML with several syntaxes. When no definition is returned for t the
// current one stays, so D never becomes null here.
void TScanContext::Switch(TScriptType t, bool bSetOld) {
  if (!Opt.IsHtml || !Opt.HtmlMultiSyntax) return;
  const TQXCustomMemoStyles* next = Scanner.Syntax().SetHtmlStylePointer(Scanner.Side(), t, Style, bSetOld);
  if (next) SetDefinition(next);
  // A block id belongs to the definition that opened it.
  if (BlockId > BlockCount()) BlockId = -1;
}

// Closing a block returns to the one it was opened in, taken from the stack carried in Style. With
// an empty stack no block is open, which is -1.
void TScanContext::CloseBlock() noexcept {
  std::vector<std::int8_t>& stack = Style.Block.Cache;
  if (stack.empty()) {
    BlockId = -1;
  } else {
    BlockId = stack.back();
    stack.pop_back();
  }
}

// R1: a run of digits with separators is one token; the loop goes on at its last character.
void TScanContext::NumberSkip() {
  const char16_t sep = D->DigitSeparator.empty() ? char16_t(0) : D->DigitSeparator[0];
  const char16_t c = Ch(Pos);
  // A separator under the position begins no number, even if it is one of the marks a number may
  // contain.
  if (sep != 0 && c == sep) return;
  if (c < u'0' || c > u'9') return;
  const int from = Pos;
  int p = Pos;
  const auto continues = [](char16_t x) {
    return (x >= u'0' && x <= u'9') || x == u',' || x == u'-' || x == u'.' || x == u':';
  };
  const auto alnum = [](char16_t x) {
    return (x >= u'0' && x <= u'9') || (x >= u'A' && x <= u'Z') || (x >= u'a' && x <= u'z') || x == u'_';
  };
  // Prefixes, suffixes and separators inside the run belong to the number: the separator in
  // 0b1010'0101 or 10'00 would otherwise open a character literal that swallows the row.
  const bool token = !alnum(Ch(from - 1));
  while (p <= Size) {
    const char16_t x = Ch(p);
    // With the separator ' the quote in 10'000 has a digit on both sides and stays in the run. In
    // 10' it has nothing after it, so the run ends at the 0.
    const bool inside = token && alnum(Ch(p - 1)) && (alnum(x) || (sep != 0 && x == sep && alnum(Ch(p + 1))));
    if (!continues(x) && !inside) break;
    ++p;
  }
  // Pos ends on the token's last character and not behind it, so the later rules of the same pass
  // still have a character to look at. A separator left at the end of the run is given back.
  if (p > from) {
    --p;
    if (sep != 0 && Ch(p) == sep && p > from) --p;
  }
  Pos = p;
}

// R3: bracket depths and the row's bracket lists, once per position.
void TScanContext::CountBracket() {
  // One position can be passed several times by the loop, and LastBrace keeps its bracket from
  // being counted twice. Partial scans count nothing, so their depths stay those handed in.
  if (!Whole || InComment || InLineComment || StringOpen() || LastBrace == Pos) return;
  // Nor inside a block coloured as a string (a triple-quoted string, a text block).
  if (const TBlock* b = BlockForce ? OpenBlock() : nullptr; b != nullptr && !b->Stop.empty()) return;
  LastBrace = Pos;
  const char16_t c = Ch(Pos);
  switch (c) {
    case u'(': ++Brace1; break;
    case u')': --Brace1; break;
    case u'{': ++Brace2; break;
    case u'}': --Brace2; break;
    case u'[': ++Brace3; break;
    case u']': --Brace3; break;
    default: return;
  }
  if (Sink) Sink->AddBrace(c);
}

// R4: an escaped escape, quote or slash outside strings is passed.
bool TScanContext::EscapeOutsideString() {
  // The escape and the character after it are passed together, so in \" outside a string the quote
  // opens nothing. The test on Pos makes sure there is a next character; the second string symbol
  // is not in the list.
  const char16_t esc = EscapeChar();
  if (esc == 0 || !D->AllowEscapeOutsideString || InLineComment || InComment || StringOpen() || Pos >= Size)
    return false;
  if (Ch(Pos) != esc) return false;
  const char16_t next = Ch(Pos + 1);
  if (next == esc || (next != 0 && (next == D->CharSymbol || next == Quote(1))) || next == u'/') {
    Pos += 2;
    return true;
  }
  return false;
}

// R5: block comments A and B, with nesting and documentation comments.
int TScanContext::BlockComments() {
  // The result steers the loop in Scan(): kNone lets the later rules try the position, kConsumed
  // starts a new pass at the moved position, and kRowDone ends the row with the state as it is.
  if (InLineComment || (Opt.IsHtml && InTag) || StringOpen() || ScriptStringOpen() || Halt()) return kNone;
  if (D->CommentStartA.empty() && D->CommentStartB.empty() && D->CommentDocA.empty() && D->CommentDocB.empty())
    return kNone;
  if (Style.Properties.Url()) return kNone;
  // The B pair works only beside a complete A pair, and a B pair with one half missing switches
  // off both.
  if (D->CommentStartA.empty() || D->CommentEndA.empty() || Size == 0 ||
      D->CommentStartB.empty() != D->CommentEndB.empty())
    return kNone;

  // To-do marks are set only by a whole-row scan whose sink is on the worker side; other scans
  // skip these searches.
  const bool workerWhole = Whole && Sink && Sink->WorkerSide();
  bool enteringNested = false;
  if (!InComment && MatchAt(D->CommentStartA, Pos) && !LongerBlockStarts(D->CommentStartA)) {
    InComment = true;
    DocComment = false;
    // Documentation comments are recognised only if the last keyword group's name begins with "?".
    if (!D->KeyWords.empty() && !D->KeyWords.back()->Name.empty() && D->KeyWords.back()->Name[0] == u'?') {
      const std::u16string& doc = !D->CommentDocA.empty() ? D->CommentDocA : D->CommentDocB;
      if (MatchAt(doc, Pos))
        DocComment = Pos + static_cast<int>(doc.size()) - 1 >= Size || Ch(Pos + 3) == u' ';
    }
    CommentStyle = 1;
    Pos = SkipBlanksFrom(Pos + static_cast<int>(D->CommentStartA.size()));
    if (workerWhole && FindTodo(Pos) > 0) MarkTodo();
    enteringNested = D->AllowNestedComments;
  }
  if (!InComment && MatchAt(D->CommentStartB, Pos) && !LongerBlockStarts(D->CommentStartB)) {
    InComment = true;
    CommentStyle = 2;
    Pos = SkipBlanksFrom(Pos + static_cast<int>(D->CommentStartB.size()));
    if (workerWhole && FindTodo(Pos) > 0) MarkTodo();
  }
  // An opener at the very end of the row leaves InComment set, and the next row goes on inside the
  // comment.
  if (Pos > Size) return kRowDone;
  if (Halt()) return kNone;
  if (!InComment || StringOpen()) return kNone;

  if (CommentStyle == 1) {
    if (D->AllowNestedComments) {
      // The depth lives in Style and so carries over to the next row. It is an 8-bit value, so it
      // is held between 0 and 127 instead of wrapping.
      auto& depth = Style.Properties.NestedCommentIndex;
      const auto bump = [&depth](int by) {
        depth = static_cast<std::int8_t>(std::clamp(static_cast<int>(depth) + by, 0, 127));
      };
      if (enteringNested) bump(1);
      bool ended = false;
      while (Pos <= Size) {
        const int e = Find(D->CommentEndA, Pos);
        const int s = Find(D->CommentStartA, Pos);
        if (s > 0 && (e == 0 || s < e)) {
          bump(1);
          Spell(Pos, s);
          Pos = s + static_cast<int>(D->CommentStartA.size());
        } else if (e > 0 && (s == 0 || e < s)) {
          bump(-1);
          Spell(Pos, e);
          Pos = e + static_cast<int>(D->CommentEndA.size());
          if (depth <= 0) {
            CommentStyle = 0;
            InComment = false;
            ended = true;
          }
        } else {
          // No marker is left in the row. The result is then kNone with InComment still set, and
          // the loop walks over the rest as comment text.
          break;
        }
        Pos = SkipBlanksFrom(Pos);
        if (ended) break;
      }
      return ended ? kConsumed : kNone;
    }
    const int e = Find(D->CommentEndA, Pos);
    // On a row that continues a comment the to-do marker counts only as the row's first text: its
    // position must not lie behind the leading blanks.
    if (workerWhole && !(Sink && Sink->IsTodo())) {
      const int t = FindTodo(Pos);
      if (t > 0 && SkipBlanksFrom(1) >= t) MarkTodo();
    }
    if (e == 0) {
      SpellRest();
      return kRowDone;
    }
    CommentStyle = 0;
    InComment = false;
    DocComment = false;
    // With this option the closing marker ends the block comment but the rest of its row still
    // counts as comment, now as a line comment.
    if (D->CommentEndA_Line) {
      InLineComment = true;
      return kRowDone;
    }
    Spell(Pos, e);
    Pos = SkipBlanksFrom(e + static_cast<int>(D->CommentEndA.size()));
    return kConsumed;
  }
  if (CommentStyle == 2) {
    // Unlike pair A, an unclosed B comment finishes the row only inside a script. Elsewhere the
    // other rules still get the position, with InComment set.
    const int e = Find(D->CommentEndB, Pos);
    if (e == 0) {
      if (!InScript) return kNone;
      SpellRest();
      return kRowDone;
    }
    CommentStyle = 0;
    InComment = false;
    DocComment = false;
    if (D->CommentEndB_Line) {
      InLineComment = true;
      return kRowDone;
    }
    Spell(Pos, e);
    Pos = SkipBlanksFrom(e + static_cast<int>(D->CommentEndB.size()));
    return kConsumed;
  }
  return kNone;
}

// R6: line comments, with alternatives and the first-column restrictions.
bool TScanContext::LineComments() {
  // True means the rest of the row is a comment and the loop may stop. False can also mean that
  // Pos was moved to a closing script marker.
  if (D->LineCommentA.empty() && D->LineCommentB.empty()) return false;
  if ((BlockId == -2 && !HereDoc.empty()) || ScriptStringOpen() || Halt()) return false;
  if (Opt.IsHtml && !InScript && !Opt.isDefault) return false;
  if (InComment || StringOpen()) return false;
  // An opener matches only where its first character stands; most positions hold none.
  const char16_t here = Ch(Pos);
  const auto opensHere = [here](std::u16string_view list) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] == here && here != u'|' && (i == 0 || list[i - 1] == u'|')) return true;
    return false;
  };
  if (!opensHere(D->LineCommentA) && !opensHere(D->LineCommentB)) return false;

  // Restriction 2 accepts the marker in the first column only; 1 accepts it after nothing but
  // tabs, spaces and U+00B7; any other value accepts it anywhere.
  const auto accept = [&](int restriction) {
    // A comment that is already open in a wrapped row goes on without looking at the column.
    if (InLineComment && NextWrap) return true;
    if (restriction == 2 && Pos != 1) return false;
    if (restriction == 1)
      for (int i = 1; i < Pos; ++i)
        if (const char16_t c = Ch(i); c != u'\t' && c != u' ' && c != u'\u00B7') return false;
    SpellRest();
    // Inside a script the section's closing marker ends a line comment: in "// x ?>" the position
    // goes to "?>" in PHP, so the tag rules can close the section instead of losing it in the
    // comment.
    if ((Opt.IsHtml || Opt.isDefault) && InScript) {
      const TScriptType t = Scanner.Syntax().CurrentScriptType(Scanner.Side());
      int nearest = 0;
      // Whether a closing marker follows depends on the whole row and its end, so no part of it
      // may change for a resume point taken after this.
      Reach = Size + 1;
      const auto consider = [&](std::u16string_view closing) {
        // Case-insensitive: the markers are ASCII.
        for (int p = Pos; p + static_cast<int>(closing.size()) - 1 <= Size; ++p) {
          bool same = true;
          for (std::size_t k = 0; k < closing.size() && same; ++k) {
            char16_t c = Ch(p + static_cast<int>(k));
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            same = c == closing[k];
          }
          if (same) {
            if (nearest == 0 || p < nearest) nearest = p;
            return;
          }
        }
      };
      if (t == TScriptType::scASP) consider(u"%>");
      if (t == TScriptType::scPHP) consider(u"?>");
      if (t == TScriptType::scJS || t == TScriptType::scHyperscript) consider(u"</script");
      if (nearest > 0) {
        Pos = nearest;
        InLineComment = false;
        InComment = false;
        return false;
      }
    }
    if (FindTodo(Pos) > 0) MarkTodo();
    InLineComment = true;
    return true;
  };
  const auto tryList = [&](std::u16string_view list, int restriction, bool& refused) {
    std::size_t start = 0;
    // An alternative ends at the next "|" or at the list's end. After the last one start is one
    // past the size, which ends the loop; empty alternatives are passed over.
    while (start <= list.size()) {
      const std::size_t bar = std::min(list.find(u'|', start), list.size());
      const std::u16string_view alt = list.substr(start, bar - start);
      start = bar + 1;
      if (alt.empty() || static_cast<int>(alt.size()) > Size - Pos || !MatchAt(alt, Pos) || LongerBlockStarts(alt))
        continue;
      const int before = Pos;
      if (accept(restriction)) return true;
      // accept() refused but moved the position to a closing marker. The remaining alternatives,
      // and list B through refused, must not be tried at that new place.
      if (Pos != before) {
        refused = true;
        return false;
      }
    }
    return false;
  };
  bool refused = false;
  if (tryList(D->LineCommentA, D->OnlyLineCommentIfFirstChar, refused)) return true;
  if (refused) return false;
  return tryList(D->LineCommentB, D->OnlyLineCommentIfFirstCharB, refused);
}

// R10: strings and character literals (with verbatim strings, script strings and Hyperscript
// attribute values).
int TScanContext::Strings() {
  // Whatever a branch reports, a position past the end means the row is done.
  const auto done = [this](int r) { return Pos > Size ? kRowDone : r; };
  if (Halt()) return kNone;
  if (D->CharSymbol == 0 && D->StringSymbol == 0 && D->String2Symbol == 0) return kNone;
  // Quotes inside comments open nothing, but the two flags are cleared so that no string edge from
  // an earlier pass remains.
  if (InLineComment || InComment) {
    Style.Properties.SetStringClosed(false);
    Style.Properties.SetStringOpened(false);
    return done(kNone);
  }
  if (BlockId == -2) return done(kNone);
  if (const TBlock* b = OpenBlock(); b && !b->HighlightBlocks) return done(kNone);

  auto& P = Style.Properties;
  for (int i = 0; i <= 2; ++i) {
    const char16_t q = Quote(i);
    if (q == 0) continue;
    // Index follows the kinds as they are tried, so after a pass without a match it holds the last
    // kind the definition has.
    if (!StringOpen()) Index = i;
    if (StringOpen() || ScriptStringOpen()) {
      int f = FindChar(q, Pos);
      // In a verbatim string the escape is ordinary text, so the first quote of the right kind
      // closes it. Otherwise escaped quotes are passed over and the search goes on behind them.
      if (!P.VerbatimString())
        while (f > 0 && Escaped(f)) {
          Pos = f + 1;
          f = FindChar(q, f + 1);
        }
      // Only the quote kind that opened the string may close it, so an apostrophe inside a
      // double-quoted string is text.
      const int openKind = StringOpen() ? BracketId : P.ScriptStringId;
      if (f > 0 && i == openKind) {
        if (!InTag) Spell(Pos, f);
        Pos = f + 1;
        if (StringOpen()) {
          BracketId = -1;
          P.SetStringClosed(true);
        } else {
          P.ScriptStringId = -1;
        }
        StringToEol = false;
        P.SetVerbatimString(false);
        return done(kConsumed);
      }
      // The string does not end in this row. BracketId stays set and the next row starts inside
      // the string, unless StringToEol closes it at the row end in Scan().
      if (f == 0 && i == BracketId) {
        SpellRest();
        // In a tag's attribute value an embedded section may begin before the closing quote, so
        // the scan goes to "<?" or "<%" and leaves the string open.
        if (InTag && Opt.AllowSyntaxInStrings) {
          int g = Find(u"<?", Pos);
          if (g == 0) g = Find(u"<%", Pos);
          if (g > 0) {
            Pos = g;
            return done(kConsumed);
          }
        }
        Pos = Size + 1;
        return kRowDone;
      }
    }
    if (Pos > Size) return kRowDone;
    if (Ch(Pos) != q) continue;
    if (StringOpen() && i != BracketId) break;
    // A quote that begins no one-character literal is text (the word skip steps over it).
    if (i == 0 && !StringOpen() && D->ShortChar && ShortCharLength(S, Pos, EscapeChar()) == 0) continue;

    if (Opt.IsHtml) {
      // An attribute value after _= or after hs= preceded by a space or a dash is script text, not
      // a string. The quote is kept in HyperscriptEnd so that the same one ends the script and the
      // other kind may be used inside.
      if (ScriptType() == TScriptType::scHtml && Pos > 3 && Ch(Pos - 1) == u'=' &&
          (Ch(Pos - 2) == u'_' ||
           (Pos > 4 && (Ch(Pos - 4) == u' ' || Ch(Pos - 4) == u'-') && Ch(Pos - 3) == u'h' && Ch(Pos - 2) == u's'))) {
        P.SetHyperscriptString(true);
        P.ScriptType = TScriptType::scHyperscript;
        P.HyperscriptEnd = q;
        InScript = true;
        ++Pos;
        return done(kConsumed);
      }
      if (ScriptType() == TScriptType::scHyperscript && q == P.HyperscriptEnd) {
        P.SetHyperscriptString(false);
        P.ScriptType = TScriptType::scHtml;
        P.HyperscriptEnd = 0;
        InScript = false;
        ++Pos;
        return done(kConsumed);
      }
    }
    if (StringOpen() || Escaped(Pos)) {
      BracketId = -1;
      P.SetVerbatimString(false);
      StringToEol = false;
      return done(kNone);
    }
    // With "@" as the prefix, @"c:\" is closed by its second quote, since escapes do not count in
    // a verbatim string.
    P.SetVerbatimString(Pos > 1 && D->VerbatimStringStart != 0 && Ch(Pos - 1) == D->VerbatimStringStart);
    ++Pos;
    // The string has to be marked open before its end is sought: where escapes outside strings are
    // not allowed, Escaped() heeds them only if StringOpen() says so.
    BracketId = Index;
    StringToEol = D->StringLine;
    P.SetStringOpened(true);
    // In a script within HTML the quote can open a script string instead: ScriptStringId remembers
    // its kind while BracketId goes back to -1, so the text inside is scanned by the rules as
    // usual. The next quote of that kind ends it.
    if (Opt.HtmlMultiSyntax && InScript && ScriptType() != TScriptType::scASP &&
        ScriptType() != TScriptType::scPHP && Opt.AllowSyntaxInStrings &&
        (P.ScriptStringId < 0 || P.ScriptStringId == Index)) {
      if (P.ScriptStringId < 0) {
        P.ScriptStringId = static_cast<std::int8_t>(Index);
        BracketId = -1;
        P.SetVerbatimString(false);
      } else {
        P.ScriptStringId = -1;
        P.SetStringOpened(false);
        P.SetStringClosed(true);
        P.SetVerbatimString(false);
        BracketId = -1;
        StringToEol = false;
      }
      return done(kConsumed);
    }
    int f = FindChar(q, Pos);
    if (!P.VerbatimString())
      while (f > 0 && Escaped(f)) {
        P.SetStringOpened(false);
        f = FindChar(q, f + 1);
      }
    if (f > 0) {
      if (!InTag) Spell(Pos, f);
      Pos = f + 1;
      BracketId = -1;
      StringToEol = false;
      P.SetVerbatimString(false);
      P.SetStringOpened(false);
      P.SetStringClosed(true);
      return done(kConsumed);
    }
    if (!InTag) SpellRest();
    P.SetStringOpened(false);
    // The inner string is not closed in this row, but the script string around it may be, and its
    // closing quote then ends that one.
    if (ScriptStringOpen()) {
      const int g = FindChar(Quote(P.ScriptStringId), Pos);
      if (g > 0) {
        P.ScriptStringId = -1;
        Pos = g + 1;
        return done(kNone);
      }
    }
    if (InTag && Opt.AllowSyntaxInStrings) return done(kConsumed);
    Pos = Size + 1;
    return kRowDone;
  }
  return done(kNone);
}

// A regular-expression literal is passed whole: its quotes and slashes open nothing.
bool TScanContext::RegExLiteral() {
  if (InComment || InLineComment || StringOpen() || ScriptStringOpen() || BlockId != -1 || (Opt.IsHtml && !InScript) ||
      Ch(Pos) != u'/' || !HasRegExLiterals(*D))
    return false;
  // The whole row decides, also for a scan that stops inside the literal.
  int reach = 0;
  // For a literal of length 0 the reach counts as well: that there is no literal here depends on
  // the text just read, and a change to it must invalidate later resume points.
  const int n = RegExLiteralLength(S, Pos, &reach);
  Reach = std::max(Reach, reach);
  if (n == 0) return false;
  Pos += n;
  return true;
}

// A header name after "#include" is passed whole: its quotes and comment markers open nothing.
bool TScanContext::HeaderName() {
  if (Ch(Pos) != u'<' || InComment || InLineComment || StringOpen() || ScriptStringOpen() || BlockId != -1 ||
      (Opt.IsHtml && !InScript))
    return false;
  int reach = 0;
  const int n = HeaderNameLength(S, Pos, &reach);
  Reach = std::max(Reach, reach);
  // The keyword search is left to the end, after the position has proved to hold a header name,
  // since nearly every "<" fails earlier.
  if (n == 0 || !HasHeaderNames(*D)) return false;
  Pos += n;
  return true;
}

// R11: a run of word characters is passed in one step (up to the stop of an open block).
void TScanContext::WordSkip() {
  const int p0 = Pos;
  bool stopMet = false;
  // With a block open each character is tested for the block's stop, because a stop made of word
  // characters would otherwise be swallowed by the run.
  if (const TBlock* open = OpenBlock()) {
    while (Pos <= Size && IsScanWordChar(Ch(Pos))) {
      if (MatchBlockMarkerAt(open->Stop, Pos)) {
        stopMet = true;
        break;
      }
      ++Pos;
    }
  } else {
    const char16_t* text = S.data();
    int p = Pos;
    while (p <= Size && IsScanWordChar(text[p - 1])) ++p;
    Pos = p;
  }
  // An ordinary step is no string edge, so flags left by Strings() earlier in the pass are
  // cleared.
  Style.Properties.SetStringClosed(false);
  Style.Properties.SetStringOpened(false);
  if (D->StringSymbol == 0) Spell(p0, Pos);
  // A character that is no word character is passed singly, so the loop gets on. At a block's stop
  // the position stays put and the next pass can close the block.
  if (Pos == p0 && !stopMet) ++Pos;
}

}  // namespace lexer_detail

// Entries sit behind pointers, so swapping them does not move the facts, and the returned
// reference lives until its entry is dropped. A definition found is swapped to the front; a new
// one beyond the limit displaces the last.
const TScanFacts& TLineScanner::Facts(const TQXCustomMemoStyles& D) {
  // A scan meets one definition, or the few of a document with embedded languages.
  constexpr std::size_t kKept = 16;
  for (std::size_t i = 0; i < FFacts.size(); ++i) {
    TScanFactsEntry& entry = *FFacts[i];
    if (entry.D != &D) continue;
    // The definition was changed since its facts were built, or another one now has its address;
    // the entry is rebuilt in place.
    if (!entry.Describes(D)) entry.Take(D);
    if (i > 0) std::swap(FFacts[i], FFacts[0]);
    return FFacts[0]->Facts;
  }
  if (FFacts.size() >= kKept) FFacts.pop_back();
  auto entry = std::make_unique<TScanFactsEntry>();
  entry->Take(D);
  FFacts.insert(FFacts.begin(), std::move(entry));
  return FFacts[0]->Facts;
}

// Style comes in as the state before the row and goes out as the state after it. The loop works
// mostly on copies in c, which are written back after it. False means the scan was halted or the
// row number is negative; after a halt in the loop Style is a mixture and no valid state.
bool TLineScanner::Scan(const TLineScanRow& Row, int Start, int Stop, TStyle& Style, const TLineScanOptions& Options,
                        TLineScanSink* Sink, const std::atomic<bool>* Halt) {
  TScanContext c(*this, Style, Options, Sink, Halt);
  if (Row.LineNo < 0 || c.Halt()) return false;
  const TQXCustomMemoStyles* current = FSyntax.Current(FSide);
  if (!current || current->SyntaxName.empty()) return true;
  c.SetDefinition(current);

  auto& P = Style.Properties;
  // Working copies.
  c.InComment = P.InComment();
  c.InLineComment = P.InLineComment();
  c.InTag = P.InTag();
  c.InScript = P.InScript();
  c.StringToEol = P.StringToEol();
  c.DocComment = P.DocComment();
  c.BracketId = P.BracketId;
  c.CommentStyle = P.CommentStyle;
  c.BlockId = Style.Block.Id;
  c.BlockForce = Style.Block.Force;
  c.BlockIsLine = Style.Block.IsLine;
  // Copied and not moved, because the early return below must leave Style with its here-document
  // word.
  c.HereDoc = Style.Block.HereDocString;
  c.Index = P.Index;
  c.TagNr = P.TagNr;
  c.Brace1 = P.Brace1Level;
  c.Brace2 = P.Brace2Level;
  c.Brace3 = P.Brace3Level;
  // These flags describe string edges within a row and never carry over from the row before.
  P.SetStringClosed(false);
  P.SetStringOpened(false);
  Style.SetValue(sfReserved, false);
  Style.SetScriptClosed(false);
  if (!c.InComment) P.NestedCommentIndex = 0;

  // The row may begin inside an embedded section, so the definition is chosen from the carried
  // script type before any rule runs.
  if (Options.HtmlMultiSyntax && Options.IsHtml) {
    FSyntax.SetHtmlStylePointerOld(FSide, Style);
    const TQXCustomMemoStyles* d =
        FSyntax.SetHtmlStylePointer(FSide, c.InScript ? P.ScriptType : TScriptType::scNone, Style, false);
    if (d) c.SetDefinition(d);
  }
  if (c.BlockId > c.BlockCount()) c.BlockId = -1;

  c.S = Row.Text;
  c.Size = static_cast<int>(Row.Text.size());
  c.LineNo = Row.LineNo;
  c.NextWrap = Row.NextIsWrapContinuation;
  // Stop -1 means up to the end. Start makes the scan partial but does not move its beginning:
  // scanning starts at the first character, since the state at Start depends on the text before
  // it.
  const bool partial = Start > 0 || (Stop != -1 && Stop < c.Size);
  if (partial) {
    if (Stop == 0) return true;
    if (Stop > 0 && Stop < c.Size) c.Size = Stop;
  }
  // Only a whole-row scan counts brackets and applies the resets at the row end.
  c.Whole = !partial;
  c.Pos = c.SkipBlanksFrom(1);
  P.SetUrl(false);

  const TQXCustomMemoStyles& d0 = *c.D;
  // Without any of these rules the loop is left out, but the row end below still runs and settles
  // the state.
  const bool nothingToScan = d0.LineCommentA.empty() && d0.LineCommentB.empty() && d0.CommentStartA.empty() &&
                             d0.CommentStartB.empty() && d0.CharSymbol == 0 && d0.StringSymbol == 0 &&
                             d0.Blocks.empty() && d0.Nodes.empty();
  if (!nothingToScan) {
    // A pass of the loop that leaves pos where a previous pass began is allowed a few times
    // (rules that run once per position); after that the scan moves on by one character.
    // A long row of the window's side starts at its last point that still holds, and stops
    // where its state meets the one of its last scan past an edit.
    lexer_detail::TScanResume* resume = nullptr;
    if (FSide == TSyntaxSide::Main && lexer_detail::TScanResume::Applies(c, Options, c.Whole)) {
      if (!FResume) FResume = std::make_unique<lexer_detail::TScanResume>();
      if (FResume->Enabled()) {
        resume = FResume.get();
        lexer_detail::TScanKey key;
        // The key takes Style after the resets above, so leftovers of the previous row's string
        // flags do not make two equal starts look different.
        key.Start = Style;
        key.D = c.D;
        key.Generation = FSyntax.Generation();
        key.NextWrap = c.NextWrap;
        key.CaseSensitiveTags = Options.TagsCaseSensitive;
        key.AllowSyntaxInStrings = Options.AllowSyntaxInStrings;
        key.ASPXLanguage = Options.ASPXLanguage;
        if (const lexer_detail::TScanPoint* point = resume->Begin(c.LineNo, c.S, key)) point->Restore(c);
      }
    }
    const bool markupFree = !Options.IsHtml && !Options.XML;
    bool converged = false;
    int loopPos = 0;
    int samePasses = 0;
    while (c.Pos <= c.Size) {
      if (c.Halt()) return false;
      if (c.Pos == loopPos) {
        // The first pass at a position and eight repeats are allowed; the ninth repeat moves on by
        // one. This is what ends the loop when rules keep returning without moving.
        if (++samePasses > 8) {
          ++c.Pos;
          samePasses = 0;
          continue;
        }
      } else {
        loopPos = c.Pos;
        samePasses = 0;
        // Asked only when the position is new, so a point always describes the first pass there
        // and two scans of the same text compare like with like.
        if (resume != nullptr && resume->AtLoopTop(c)) {
          converged = true;
          break;
        }
      }
      // 1. Blanks.
      c.Pos = c.SkipBlanksFrom(c.Pos);
      P.SetStringClosed(false);
      P.SetStringOpened(false);
      if (c.Pos > c.Size) break;
      // A character no rule reacts to, outside comments, strings and blocks: what the two passes
      // of the loop there would do, in one (the bracket count, the string rule's kind, the word
      // skip), unless a pass at this position has run before.
      if (markupFree && samePasses == 0 && c.PlainState() && !c.F->BlockAnywhere) {
        const char16_t ch = c.S[static_cast<std::size_t>(c.Pos - 1)];
        if (c.F->IsPlain(ch) && c.LastHereBlock != c.Pos && c.LastString != c.Pos) {
          if (IsScanBracket(ch)) c.CountBracket();
          // Marks the once-per-position rules as done here, just as the long way would leave them.
          // Otherwise the state would differ between the two ways.
          c.LastComment = c.LastHereBlock = c.LastString = c.Pos;
          if (c.Pos != loopPos) {
            // The second pass begins at a new position: the loop's top there.
            loopPos = c.Pos;
            if (resume != nullptr && resume->AtLoopTop(c)) {
              converged = true;
              break;
            }
          }
          if (c.F->LastQuoteKind >= 0) c.Index = c.F->LastQuoteKind;
          c.WordSkip();
          continue;
        }
      }
      // 2, 3, 4, 5.
      c.NumberSkip();
      c.BetweenTags(1);
      if (c.Pos > c.Size) break;
      c.CountBracket();
      if (c.EscapeOutsideString()) continue;
      if (c.RegExLiteral()) continue;
      if (c.HeaderName()) continue;
      // 6. Block comments.
      if (c.LastComment != c.Pos) {
        c.LastComment = c.Pos;
        const int r = c.BlockComments();
        if (r == kConsumed) continue;
        if (r == kRowDone) break;
      }
      if (Options.IsHtml && c.InComment && c.InScript) c.InComment = false;
      // 8. Line comments.
      if (c.LineComments()) break;
      // 9, 10. Tags and embedded sections.
      if (Options.IsHtml) {
        // A rule that leaves the position where it was would run again in the next pass; the
        // Last... fields limit it to one run per position.
        if (c.LastTag != c.Pos) {
          c.LastTag = c.Pos;
          c.TagRule();
        }
        if (c.Halt()) return false;
        if (c.Pos > c.Size) break;
      }
      if (c.SkipOnce) {
        c.SkipOnce = false;
        continue;
      }
      // 11. HTML text outside tags.
      if (const int r = c.BetweenTags(2); r != kNone) {
        if (r == kRowDone) break;
        continue;
      }
      // 12. Here-documents, then blocks.
      if (c.LastHereBlock != c.Pos) {
        const int before = c.Pos;
        if (c.HereDocs()) break;
        const int r = c.Blocks();
        if (r == kRowDone) break;
        // Marked only when nothing moved: the next pass then gets past this step to the strings
        // and the word skip. After a move the new position has to be tried for blocks again.
        if (c.Pos == before) c.LastHereBlock = before;
        continue;
      }
      // 13. XML text between tags.
      if (const int r = c.BetweenTags(3); r != kNone) {
        if (r == kRowDone) break;
        continue;
      }
      // 14, 15, 16.
      if (c.EscapeOutsideString()) continue;
      if (c.LastString != c.Pos) {
        c.LastString = c.Pos;
        const int r = c.Strings();
        if (r == kConsumed) continue;
        if (r == kRowDone) break;
      }
      c.WordSkip();
    }
    // A converged scan already has the old end state in c. A halted one has left before this, so
    // an unfinished state is not kept as the row's end.
    if (resume != nullptr && !converged) resume->End(c);
  }
  if (c.Halt()) return false;

  // D. Row end.
  P.SetInComment(c.InComment);
  // A wrapped row goes on in the next one, and a partial scan ends in mid-row. Both keep the line
  // comment and the string that last to the row's end.
  if (c.Whole && !c.NextWrap) {
    // A string limited to its line is closed here even if no quote ended it, so a forgotten quote
    // does not colour the following rows.
    if (c.StringToEol) c.BracketId = -1;
    c.InLineComment = false;
    c.BlockIsLine = false;
    c.StringToEol = false;
  }
  P.SetInLineComment(c.InLineComment);
  P.SetStringToEol(c.StringToEol);
  P.SetInScript(c.InScript);
  P.CommentStyle = static_cast<std::int8_t>(c.CommentStyle);
  P.SetDocComment(c.DocComment);
  P.BracketId = static_cast<std::int8_t>(c.BracketId);
  Style.Block.Force = c.BlockForce;
  Style.Block.IsLine = c.BlockIsLine;
  Style.Block.Id = static_cast<std::int8_t>(c.BlockId);
  Style.Block.HereDocString = std::move(c.HereDoc);
  P.Brace1Level = static_cast<std::int8_t>(c.Brace1);
  P.Brace2Level = static_cast<std::int8_t>(c.Brace2);
  P.Brace3Level = static_cast<std::int8_t>(c.Brace3);
  // The open block's switches are copied before a line block is closed below, so they stay in
  // Style although Block.Id is already -1.
  if (const TBlock* b = c.OpenBlock()) {
    Style.Block.HighlightKeywords = b->HighlightKeywords;
    Style.Block.HighlightSymbols = b->HighlightSymbols;
    Style.Block.HighlightBlocks = b->HighlightBlocks;
    Style.Block.HighlightNumbers = b->HighlightNumbers;
    Style.Block.HighlightStrings = b->HighlightStrings;
    Style.Block.HighlightChars = b->HighlightChars;
    if (c.Whole && b->LineBlock && !c.NextWrap) {
      Style.Block.Id = -1;
      Style.Block.IsLine = false;
    }
  }
  P.SetInTag(c.InTag);
  P.Index = static_cast<std::int8_t>(c.Index);
  // The tag number is written back only inside a tag; otherwise the carried value remains.
  if (c.InTag) P.TagNr = static_cast<std::int8_t>(c.TagNr);
  return true;
}

// A quoted word keeps its quotes and may contain spaces: "END X" rest gives "END X" with both
// quotes. Without a closing quote the whole text is returned; an unquoted word ends at the first
// space.
std::u16string GetHereDocWord(std::u16string_view s) {
  if (s.empty()) return {};
  if (s[0] == u'"' || s[0] == u'\'') {
    const std::size_t close = s.find(s[0], 1);
    return std::u16string(close == std::u16string_view::npos ? s : s.substr(0, close + 1));
  }
  const std::size_t space = s.find(u' ');
  return std::u16string(space == std::u16string_view::npos ? s : s.substr(0, space));
}

bool HasRegExLiterals(const TQXCustomMemoStyles& D) noexcept {
  if (D.SyntaxName == u"JavaScript" || D.SyntaxName == u"TypeScript" || D.SyntaxName == u"JScript") return true;
  // A highlighter the user named otherwise still reads the shipped file.
  const std::string_view file(D.FileName);
  return file.ends_with("JavaScript.syx") || file.ends_with("TypeScript.syx");
}

// Returns the length with both slashes and the flags, or 0. In "x = /a[/]b/gi;" the literal starts
// at 5 and the flags end at 13, which gives 9. Reach receives the farthest position the answer
// depends on.
int RegExLiteralLength(std::u16string_view Row, int Pos, int* Reach) noexcept {
  const int size = static_cast<int>(Row.size());
  if (Reach != nullptr) *Reach = Pos + 1;
  const auto ch = [&](int p) { return p >= 1 && p <= size ? Row[static_cast<std::size_t>(p - 1)] : char16_t(0); };
  // A second slash or a star makes this a comment opener, and a slash at the row's end opens
  // nothing.
  if (ch(Pos) != u'/' || ch(Pos + 1) == u'/' || ch(Pos + 1) == u'*' || Pos + 1 > size) return 0;
  const auto word = [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'$';
  };
  // The last character before the slash, blanks aside, tells a literal from a division: in "a / b"
  // it is a letter, so the answer is 0. At the start of a row a literal is accepted.
  int q = Pos - 1;
  while (q >= 1 && (ch(q) == u' ' || ch(q) == u'\t')) --q;
  if (q >= 1 && std::u16string_view(u"=(,:[!&|?{};}").find(ch(q)) == std::u16string_view::npos) {
    // The keyword return, not the end of a longer word.
    constexpr std::u16string_view kReturn = u"return";
    // In "return /x/" q is 6 and from is 1, so the word matches. In "myreturn /x/" a word
    // character stands before it and the slash is a division.
    const int from = q - static_cast<int>(kReturn.size()) + 1;
    if (from < 1 || Row.substr(static_cast<std::size_t>(from - 1), kReturn.size()) != kReturn || word(ch(from - 1)))
      return 0;
  }
  // A slash inside square brackets is an ordinary character and does not end the literal.
  bool inClass = false;
  int p = Pos + 1;
  for (; p <= size; ++p) {
    const char16_t c = ch(p);
    // Steps over the escaped character as well, so neither \/ nor \[ has any effect.
    if (c == u'\\') {
      ++p;
      continue;
    }
    if (c == u'[') inClass = true;
    else if (c == u']') inClass = false;
    else if (c == u'/' && !inClass) break;
  }
  if (p > size) {
    // Nothing closes it: a slash typed past the row's end would.
    if (Reach != nullptr) *Reach = size + 1;
    return 0;
  }
  ++p;
  while (p <= size && ch(p) >= u'a' && ch(p) <= u'z') ++p;
  // Includes the character after the flags, because a letter typed there would lengthen the
  // literal.
  if (Reach != nullptr) *Reach = p;
  return p - Pos;
}

// Returns the length with both quotes, or 0 if the quote opens no one-character literal. 'a' gives
// 3 and '\n' gives 4; '' and a lone 'a give 0, and the caller then treats the quote as text.
int ShortCharLength(std::u16string_view Row, int Pos, char16_t Escape) noexcept {
  const int size = static_cast<int>(Row.size());
  const auto ch = [&](int p) { return p >= 1 && p <= size ? Row[static_cast<std::size_t>(p - 1)] : char16_t(0); };
  const char16_t quote = ch(Pos);
  int p = Pos + 1;
  const char16_t c = ch(p);
  if (c == 0 || c == quote) return 0;
  if (Escape != 0 && c == Escape) {
    if (ch(p + 1) == 0) return 0;
    p += 2;
    // A hexadecimal or braced code point escape: at most the ten characters of the longest.
    const int limit = p + 10;
    const auto part = [](char16_t x) {
      return (x >= u'0' && x <= u'9') || (x >= u'A' && x <= u'Z') || (x >= u'a' && x <= u'z') || x == u'{' || x == u'}';
    };
    while (p < limit && part(ch(p))) ++p;
  } else {
    // A character beyond the first plane is a surrogate pair.
    p += c >= 0xD800 && c <= 0xDBFF && ch(p + 1) >= 0xDC00 && ch(p + 1) <= 0xDFFF ? 2 : 1;
  }
  return ch(p) == quote ? p - Pos + 1 : 0;
}

// The definition is taken to have header names if one of its plain keyword groups lists
// "#include"; groups of regular expressions are not asked.
bool HasHeaderNames(const TQXCustomMemoStyles& D) {
  return std::any_of(D.KeyWords.begin(), D.KeyWords.end(), [](const std::unique_ptr<TKeyWord>& group) {
    return group && !group->RegEx && group->KeyWords && group->KeyWords->IndexOf(u"#include") >= 0;
  });
}

// Reads backwards from "<" to find out whether a directive stands before it, then forwards to ">".
// In "#include <a.h>" the bracket is at 10 and its partner at 14, which gives 5. Anything else,
// such as "a < b", gives 0.
int HeaderNameLength(std::u16string_view Row, int Pos, int* Reach) noexcept {
  const int size = static_cast<int>(Row.size());
  if (Reach != nullptr) *Reach = Pos;
  const auto ch = [&](int p) { return p >= 1 && p <= size ? Row[static_cast<std::size_t>(p - 1)] : char16_t(0); };
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  const auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || c == u'_'; };
  if (ch(Pos) != u'<') return 0;
  int q = Pos - 1;
  while (q >= 1 && blank(ch(q))) --q;
  // With an opening parenthesis before "<" the word must be one of the __has_ forms, which may
  // stand anywhere in the row. The directives have to be the first text of theirs.
  const bool call = ch(q) == u'(';
  if (call) {
    --q;
    while (q >= 1 && blank(ch(q))) --q;
  }
  const int wordEnd = q;
  while (q >= 1 && letter(ch(q))) --q;
  // After the loop q is the 1-based position before the word, which is also the 0-based index of
  // its first letter. At the row's start both numbers are 0 and the word is empty.
  const std::u16string_view word = Row.substr(static_cast<std::size_t>(q), static_cast<std::size_t>(wordEnd - q));
  if (call) {
    if (word != u"__has_include" && word != u"__has_include_next" && word != u"__has_embed") return 0;
  } else {
    if (word != u"include" && word != u"include_next" && word != u"import" && word != u"embed") return 0;
    while (q >= 1 && blank(ch(q))) --q;
    if (ch(q) != u'#') return 0;
    for (--q; q >= 1; --q)
      if (!blank(ch(q))) return 0;
  }
  for (int p = Pos + 1; p <= size; ++p) {
    if (ch(p) == u'>') {
      if (Reach != nullptr) *Reach = p;
      return p - Pos + 1;
    }
  }
  // No ">" follows yet, but one typed anywhere up to the row's end would make this a header name.
  if (Reach != nullptr) *Reach = size + 1;
  return 0;
}

// Takes the text after the here-document symbol and returns the bare closing word, or an empty
// text if there is none. From "-'EOF'" the dash and then the quotes are removed, which leaves EOF.
std::u16string HereDocTerminator(std::u16string_view rest) {
  const auto trim = [](std::u16string_view v) {
    while (!v.empty() && (v.front() == u' ' || v.front() == u'\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == u' ' || v.back() == u'\t')) v.remove_suffix(1);
    return v;
  };
  rest = trim(rest);
  // "<<-EOF" (shell, tabs stripped) and "<<~EOS" (Ruby, Perl, indented).
  if (!rest.empty() && (rest.front() == u'-' || rest.front() == u'~')) rest.remove_prefix(1);
  std::u16string word = GetHereDocWord(rest);
  if (word.size() >= 2 && (word.front() == u'"' || word.front() == u'\'') && word.back() == word.front())
    word = word.substr(1, word.size() - 2);
  else if (!word.empty() && (word.front() == u'"' || word.front() == u'\''))
    word.erase(0, 1);
  const auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
  // Only a leading identifier counts, so "EOF;" gives EOF. A word starting with a digit gives
  // nothing, which keeps a shift such as 1 << 2 from yielding a closing word.
  std::size_t n = 0;
  while (n < word.size() && (letter(word[n]) || (n > 0 && word[n] >= u'0' && word[n] <= u'9'))) ++n;
  word.resize(n);
  return word;
}

}  // namespace wexo
