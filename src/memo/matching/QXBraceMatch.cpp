/** @file QXBraceMatch.cpp
 *  Bracket and quote partners, and the enclosing bracket pair. */
#include "memo/matching/QXBraceMatch.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace wexo {

namespace {

// Gives the bracket kind as the 1-based place of c in the set, 0 when it is not there. An opener
// and its closer stand at the same place in kOpeners and kClosers, so equal kinds mean partners,
// and kind - 1 indexes both sets. The zero character is refused first because At returns it beyond
// the ends of a row.
int KindOf(std::u16string_view set, char16_t c) noexcept {
  if (c == 0) return 0;
  const std::size_t p = set.find(c);
  return p == std::u16string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// Indexes count from 1, as the state queries do, so the caret column x is also the index of the
// character before it. Anything outside the row reads as 0, which lets callers look at x, x + 1 or
// x - 1 without a range check.
char16_t At(std::u16string_view text, int index) noexcept {
  return index >= 1 && index <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(index) - 1] : char16_t(0);
}

bool EqualsChar(std::u16string_view s, char16_t c) noexcept { return s.size() == 1 && s[0] == c; }

// Characters read one by one between two looks at the budget.
constexpr int kCharChunk = 512;

}  // namespace

// Counts the copies of the escape text that stand directly before index; an odd number means the
// character is escaped. In a\\" the quote at index 4 has two backslashes before it, which escape
// each other, so the result is false; with one backslash it is true. An empty escape text must
// leave early, since a step of 0 would never end the loop.
bool IsEscapedAt(std::u16string_view text, int index, std::u16string_view escape) noexcept {
  if (escape.empty()) return false;
  const auto n = static_cast<int>(escape.size());
  int count = 0;
  for (int end = index - 1; end - n >= 0; end -= n) {
    if (text.substr(static_cast<std::size_t>(end - n), static_cast<std::size_t>(n)) != escape) break;
    ++count;
  }
  return count % 2 == 1;
}

TBraceMatcher::TBraceMatcher(TMatchSource& Source, const TMatchBudget& Budget) : FSource(Source), FBudget(Budget) {}

// Resets the whole budget but leaves FStringMode, FDelimiter and FStringBlock alone. MatchBracket
// depends on that: it sets the string mode first and then calls FindOpener or FindCloser, which
// start here.
void TBraceMatcher::StartSearch() {
  FStart = std::chrono::steady_clock::now();
  FRowsVisited = 0;
  FCharsRead = 0;
  FCredit = 0;
  FSpent = false;
}

// Books one more row and looks at all limits. With MaxRows 100 the hundredth row still passes and
// the next one fails. FSpent then stays set, so each later call fails at once until StartSearch
// clears it.
bool TBraceMatcher::NextRow() {
  if (FSpent) return false;
  ++FRowsVisited;
  if (FRowsVisited > FBudget.MaxRows || std::chrono::steady_clock::now() - FStart >= FBudget.MaxTime ||
      FSource.Interrupted())
    FSpent = true;
  return !FSpent;
}

bool TBraceMatcher::Spend(std::int64_t chars) {
  if (FSpent) return false;
  FCharsRead += chars;
  if (FCharsRead > FBudget.MaxChars || std::chrono::steady_clock::now() - FStart >= FBudget.MaxTime ||
      FSource.Interrupted())
    FSpent = true;
  return !FSpent;
}

// Pays for a block of 512 characters in advance, so the clock and the interrupt query are
// consulted once per block and not per character. The credit is one less than the block because
// the character being asked for uses the first.
bool TBraceMatcher::Refill() {
  if (!Spend(kCharChunk)) {
    FCredit = 0;
    return false;
  }
  FCredit = kCharChunk - 1;
  return true;
}

// Block ids count from 1, with 0 for no block. An id beyond the definition's table or an empty
// table slot also gives 0, so a state that does not fit the definition is treated as outside a
// block string.
int TBraceMatcher::StringBlockOf(const TStyle& st, const TQXCustomMemoStyles& d) noexcept {
  // A block without a stop is forced too (a decorator, a variable): its brackets are code.
  if (st.Block.Id < 1 || !st.Block.Force || static_cast<std::size_t>(st.Block.Id) > d.Blocks.size()) return 0;
  const TBlock* b = d.Blocks[static_cast<std::size_t>(st.Block.Id) - 1].get();
  return b != nullptr && !b->Stop.empty() ? st.Block.Id : 0;
}

// Decides whether a bracket in this state is code that may pair. The tests go from broad to
// narrow: HTML outside a script never counts, a state without a definition always does, then the
// block string must be the one the search started in, and at last come the delimiter and symbol
// rules. FStringMode and FStringBlock must be set before the call.
bool TBraceMatcher::Counts(int kind, const TStyle& st) {
  const TStyleProperties& p = st.Properties;
  if (FSource.IsHtml() && !p.InScript()) return false;
  const TQXCustomMemoStyles* d = FSource.DefinitionFor(st);
  if (d == nullptr) return true;
  const char16_t open = kOpeners[static_cast<std::size_t>(kind) - 1];
  const char16_t close = kClosers[static_cast<std::size_t>(kind) - 1];
  const bool inBlockComment = p.InComment();
  const bool inLineComment = p.InLineComment();
  const bool inString = p.BracketId >= 0;
  // Inside a block string (a triple-quoted string, a text block) brackets are text, and the
  // brackets of such a string pair only with each other.
  if (StringBlockOf(st, *d) != FStringBlock) return false;
  // Where the bracket itself starts or ends a comment, as braces do in Pascal, its own state may
  // already be that of the comment. So inBlockComment is left out of this test, and the two ends
  // of the comment can pair.
  if (EqualsChar(d->CommentStartA, open) || EqualsChar(d->CommentStartB, open) || EqualsChar(d->CommentEndA, close) ||
      EqualsChar(d->CommentEndB, close)) {
    if (!inString && !inLineComment && st.Block.Id < 1) return true;
  }
  for (const auto& b : d->Blocks) {
    if (!b) continue;
    // A bracket that delimits a block of the syntax counts even when it is not among the symbols,
    // as long as the block has both a start and a stop.
    if ((EqualsChar(b->Start, open) && !b->Stop.empty()) || (EqualsChar(b->Stop, close) && !b->Start.empty())) {
      if (!inBlockComment && !inLineComment && !inString) return true;
    }
  }
  // For ordinary brackets both halves must be symbols of the language. Inside a string they count
  // only when the search itself began in a string.
  return d->Symbols.find(open) != std::u16string::npos && d->Symbols.find(close) != std::u16string::npos &&
         !inBlockComment && !inLineComment && (FStringMode || !inString);
}

bool TBraceMatcher::CountsAt(int kind, int y, int index) {
  // Without a syntax there is no state to consult and every bracket counts.
  if (!FSource.HasSyntax() && !FSource.IsHtml()) return true;
  return Counts(kind, FSource.StateAt(y, index));
}

// The closing or opening quote of the string in which the search began. Both row scans stop there,
// so a bracket inside a string does not pair with one outside it.
bool TBraceMatcher::EndsString(std::u16string_view text, int index) const {
  return FStringMode && At(text, index) == FDelimiter && !IsEscapedAt(text, index, u"\\");
}

// Takes the surroundings of the caret as the frame of the search: whether it stands in a string,
// which quote bounds it and which block string holds it. The fields are cleared first, so without
// a syntax the search runs in plain mode.
void TBraceMatcher::SetStringMode(int x, int y) {
  FStringMode = false;
  FDelimiter = 0;
  FStringBlock = 0;
  if (!FSource.HasSyntax()) return;
  const TStyle st = FSource.StateAt(y, x);
  if (st.Properties.BracketId >= 0) {
    FStringMode = true;
    FDelimiter = st.Properties.BracketId == 0 ? u'\'' : u'"';
  }
  if (const TQXCustomMemoStyles* d = FSource.DefinitionFor(st)) FStringBlock = StringBlockOf(st, *d);
}

// A plain look through the characters without any state is cheap, so it is charged at an eighth: a
// row of 800 costs 100. When the budget runs out the answer is false, which looks like a row
// without brackets; callers find the real cause through NextRow or FSpent.
bool TBraceMatcher::RowHasKind(int kind, int y) {
  const std::u16string_view text = FSource.Row(y);
  if (!Spend(static_cast<std::int64_t>(text.size()) / 8)) return false;
  const char16_t open = kOpeners[static_cast<std::size_t>(kind) - 1];
  const char16_t close = kClosers[static_cast<std::size_t>(kind) - 1];
  return std::any_of(text.begin(), text.end(), [&](char16_t c) { return c == open || c == close; });
}

// Walks left from `from` (1-based, inclusive). A closer raises depth and an opener lowers it; an
// opener met at depth 0 is the partner. In "(a(b)c" from 6, the closer at 5 gives 1, the opener at
// 3 gives 0 and the one at 1 is found. The caller keeps depth between rows, and found is set only
// with Partner.
TBraceMatcher::TRowScan TBraceMatcher::ScanBack(int kind, int y, int from, int& depth, int& found) {
  const std::u16string_view text = FSource.Row(y);
  const char16_t open = kOpeners[static_cast<std::size_t>(kind) - 1];
  const char16_t close = kClosers[static_cast<std::size_t>(kind) - 1];
  for (int i = std::min(from, static_cast<int>(text.size())); i >= 1; --i) {
    if (!NextChar()) return TRowScan::Spent;
    if (EndsString(text, i)) return TRowScan::Abort;
    const char16_t c = text[static_cast<std::size_t>(i) - 1];
    if (c == open) {
      // The state is asked for after the character has matched, which keeps the costly lookup to
      // real brackets. One in a comment is passed over and leaves depth unchanged.
      if (!CountsAt(kind, y, i)) continue;
      if (depth == 0) {
        found = i;
        return TRowScan::Partner;
      }
      --depth;
    } else if (c == close && CountsAt(kind, y, i)) {
      ++depth;
    }
  }
  return TRowScan::None;
}

// The mirror of ScanBack: here openers raise depth, and the first closer at depth 0 is the
// partner. A start beyond the end of the row is allowed and finds nothing.
TBraceMatcher::TRowScan TBraceMatcher::ScanForward(int kind, int y, int from, int& depth, int& found) {
  const std::u16string_view text = FSource.Row(y);
  const char16_t open = kOpeners[static_cast<std::size_t>(kind) - 1];
  const char16_t close = kClosers[static_cast<std::size_t>(kind) - 1];
  for (int i = std::max(from, 1); i <= static_cast<int>(text.size()); ++i) {
    if (!NextChar()) return TRowScan::Spent;
    if (EndsString(text, i)) return TRowScan::Abort;
    const char16_t c = text[static_cast<std::size_t>(i) - 1];
    if (c == close) {
      if (!CountsAt(kind, y, i)) continue;
      if (depth == 0) {
        found = i;
        return TRowScan::Partner;
      }
      --depth;
    } else if (c == open && CountsAt(kind, y, i)) {
      ++depth;
    }
  }
  return TRowScan::None;
}

// Starts a fresh budget, whereas SearchOpener goes on with the running one.
TMatchPoint TBraceMatcher::FindOpener(int kind, int y, int from) {
  StartSearch();
  return SearchOpener(kind, y, from);
}

TMatchPoint TBraceMatcher::FindCloser(int kind, int y, int from) {
  StartSearch();
  return SearchCloser(kind, y, from);
}

// The caret's row is read character by character because the search begins in its middle. The rows
// above are first judged by their recorded bracket lists, and the text is read when the list
// promises the partner or cannot be relied on. Spent and Abort both end the search with an empty
// point.
TMatchPoint TBraceMatcher::SearchOpener(int kind, int y, int from) {
  int depth = 0;
  int found = 0;
  TRowScan r = ScanBack(kind, y, from, depth, found);
  if (r == TRowScan::Partner) return {found, y};
  if (r != TRowScan::None) return {};
  const bool lists = FSource.HasSyntax();
  const char16_t open = kOpeners[static_cast<std::size_t>(kind) - 1];
  for (int row = y - 1; row >= 0; --row) {
    if (!NextRow()) return {};
    const std::u16string_view list = lists ? FSource.RowBraces(row, kind) : std::u16string_view{};
    // A row without a list may be one the scanner has not recorded yet: its text decides.
    if (!lists || (list.empty() && RowHasKind(kind, row))) {
      r = ScanBack(kind, row, static_cast<int>(FSource.Row(row).size()), depth, found);
      if (r == TRowScan::Partner) return {found, row};
      if (r != TRowScan::None) return {};
      continue;
    }
    // A trial count on a copy, read from the right. With depth 1 and the list ")((", the last
    // opener brings d to 0 and the next one is the partner. The scan that follows counts the same
    // row again, so depth itself must still be untouched.
    int d = depth;
    bool here = false;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (*it == open) {
        if (d == 0) {
          here = true;
          break;
        }
        --d;
      } else {
        ++d;
      }
    }
    if (!here) {
      // Without a partner in the row the trial count becomes the new depth, and the row's text is
      // not read.
      depth = d;
      continue;
    }
    // The list puts the partner here; when the row itself says otherwise (it changed since it
    // was recorded) the search goes on above it with what the row really holds.
    r = ScanBack(kind, row, static_cast<int>(FSource.Row(row).size()), depth, found);
    if (r == TRowScan::Partner) return {found, row};
    if (r != TRowScan::None) return {};
  }
  return {};
}

// Works like SearchOpener in the other direction: lists are read from the left, and scans of later
// rows begin at index 1.
TMatchPoint TBraceMatcher::SearchCloser(int kind, int y, int from) {
  int depth = 0;
  int found = 0;
  TRowScan r = ScanForward(kind, y, from, depth, found);
  if (r == TRowScan::Partner) return {found, y};
  if (r != TRowScan::None) return {};
  const bool lists = FSource.HasSyntax();
  const char16_t close = kClosers[static_cast<std::size_t>(kind) - 1];
  const int rows = FSource.RowCount();
  for (int row = y + 1; row < rows; ++row) {
    if (!NextRow()) return {};
    const std::u16string_view list = lists ? FSource.RowBraces(row, kind) : std::u16string_view{};
    if (!lists || (list.empty() && RowHasKind(kind, row))) {
      r = ScanForward(kind, row, 1, depth, found);
      if (r == TRowScan::Partner) return {found, row};
      if (r != TRowScan::None) return {};
      continue;
    }
    // As in the upward search, the count runs on a copy, because ScanForward starts again from
    // depth if the partner is in this row.
    int d = depth;
    bool here = false;
    for (const char16_t c : list) {
      if (c == close) {
        if (d == 0) {
          here = true;
          break;
        }
        --d;
      } else {
        ++d;
      }
    }
    if (!here) {
      depth = d;
      continue;
    }
    r = ScanForward(kind, row, 1, depth, found);
    if (r == TRowScan::Partner) return {found, row};
    if (r != TRowScan::None) return {};
  }
  return {};
}

// The state at an index is the one after that character, so a quote opens a string when the state
// before it is outside and its own state is inside. For index 1 the state before is that of the
// row's start.
bool TBraceMatcher::OpensString(int y, int index) {
  return index >= 1 && FSource.StateAt(y, index - 1).Properties.BracketId < 0 &&
         FSource.StateAt(y, index).Properties.BracketId >= 0;
}

// The closing quote shows in one of two ways: its own state is marked as closed, or the string has
// ended there while the state before was still inside.
bool TBraceMatcher::ClosesString(int y, int index) {
  if (index < 1) return false;
  const TStyle after = FSource.StateAt(y, index);
  return after.Properties.StringClosed() ||
         (after.Properties.BracketId < 0 && FSource.StateAt(y, index - 1).Properties.BracketId >= 0);
}

// Returns nothing when q at index neither opens nor closes a string. Otherwise one side of the
// pair is the given quote, and the other stays empty if the partner is missing, the budget runs
// out or the enclosing attribute ends; the last case also sets `aborted`.
std::optional<TBracePair> TBraceMatcher::MatchQuote(char16_t q, int index, int y, const TQXCustomMemoStyles& d,
                                                    bool& aborted) {
  StartSearch();
  const std::u16string_view caretRow = FSource.Row(y);
  if (At(caretRow, index) != q) return std::nullopt;
  const TStyle at = FSource.StateAt(y, index);
  // Inside an HTML attribute string that holds a script, that string's quote ends the search.
  char16_t abortQuote = 0;
  if (at.Properties.ScriptStringId == 0) abortQuote = u'\'';
  else if (at.Properties.ScriptStringId > 0) abortQuote = u'"';
  // The abort test comes before the partner test in both loops, so an equal quote would end each
  // search at the very partner it looks for.
  if (abortQuote == q) abortQuote = 0;
  const std::u16string_view escape = d.Escape;
  const bool embedded = FSource.IsHtml() && FSource.AllowSyntaxInStrings();

  if (OpensString(y, index)) {
    TBracePair pair{{index, y}, {}};
    const bool verbatim = at.Properties.VerbatimString();
    for (int row = y; row < FSource.RowCount(); ++row) {
      // The caret's own row is not booked as a visited row. On a spent budget the half pair is
      // returned, so the quote at the caret is still known.
      if (row != y && !NextRow()) return pair;
      const std::u16string_view text = FSource.Row(row);
      int i = row == y ? index + 1 : 1;
      // Embedded sections of the first row are stepped over, up to its first double quote.
      const std::size_t firstDq = row == y ? text.find(u'"', static_cast<std::size_t>(i) - 1) : std::u16string_view::npos;
      for (; i <= static_cast<int>(text.size()); ++i) {
        if (!NextChar()) return pair;
        const char16_t c = text[static_cast<std::size_t>(i) - 1];
        if (embedded && row == y && c == u'<' && (At(text, i + 1) == u'?' || At(text, i + 1) == u'%') &&
            (firstDq == std::u16string_view::npos || static_cast<std::size_t>(i) - 1 < firstDq)) {
          const std::u16string_view close = At(text, i + 1) == u'?' ? u"?>" : u"%>";
          const std::size_t e = text.find(close, static_cast<std::size_t>(i) + 1);
          if (e != std::u16string_view::npos) {
            // e is the 0-based place of the close mark, so e + 2 is the 1-based index of its ">",
            // and the loop's increment goes on behind it. In "<?x?>" with its quotes, e is 4, i
            // becomes 6 and the next character read is the quote at 7. An unclosed section is read
            // as text.
            i = static_cast<int>(e) + 2;
            continue;
          }
        }
        if (abortQuote != 0 && c == abortQuote) {
          aborted = true;
          return pair;
        }
        // In a verbatim string the escape text has no meaning, so the first matching quote ends
        // it.
        if (c == q && (verbatim || !IsEscapedAt(text, i, escape))) {
          pair.Right = {i, row};
          return pair;
        }
      }
    }
    return pair;
  }

  if (ClosesString(y, index)) {
    TBracePair pair{{}, {index, y}};
    for (int row = y; row >= 0; --row) {
      if (row != y && !NextRow()) return pair;
      const std::u16string_view text = FSource.Row(row);
      for (int i = row == y ? index - 1 : static_cast<int>(text.size()); i >= 1; --i) {
        if (!NextChar()) return pair;
        const char16_t c = text[static_cast<std::size_t>(i) - 1];
        if (embedded && row == y && c == u'>' && (At(text, i - 1) == u'?' || At(text, i - 1) == u'%')) {
          const std::u16string_view open = At(text, i - 1) == u'?' ? u"<?" : u"<%";
          const std::size_t s = text.rfind(open, static_cast<std::size_t>(i) - 2);
          if (s != std::u16string_view::npos) {
            // Lands on the "<" of the section, and the loop's decrement goes on before it.
            i = static_cast<int>(s) + 1;
            continue;
          }
        }
        if (abortQuote != 0 && c == abortQuote) {
          aborted = true;
          return pair;
        }
        if (c == q && !IsEscapedAt(text, i, escape)) {
          pair.Left = {i, row};
          return pair;
        }
      }
    }
    return pair;
  }
  return std::nullopt;
}

std::optional<TBracePair> TBraceMatcher::MatchBracket(int x, int y) {
  const std::u16string_view text = FSource.Row(y);
  const char16_t a = At(text, x + 1);
  const char16_t b = At(text, x);
  int ka = KindOf(kOpeners, a);
  int kb = ka == 0 ? KindOf(kOpeners, b) : 0;
  // Between two equal openers, as in "((", the one before the caret is taken, which is the outer
  // of the two.
  if (a == b && ka > 0) {
    kb = ka;
    ka = 0;
  }
  if (ka > 0 || kb > 0) {
    const int kc = ka > 0 ? KindOf(kClosers, b) : 0;
    // Must come before CountsAt, which judges the bracket by the string mode set here.
    SetStringMode(x, y);
    if (ka > 0 && kc > 0) {
      // A closer right before the caret wins over the opener after it.
      if (CountsAt(kc, y, x)) return TBracePair{FindOpener(kc, y, x - 1), {x, y}};
    } else if (ka == 0) {
      // The search begins one character behind the opener; starting on it would raise depth and
      // miss the partner.
      if (CountsAt(kb, y, x)) return TBracePair{{x, y}, FindCloser(kb, y, x + 1)};
    } else if (CountsAt(ka, y, x + 1)) {
      return TBracePair{{x + 1, y}, FindCloser(ka, y, x + 2)};
    }
  }
  int index = x;
  // With no opener matched, a closer before the caret is preferred to one after it, and index
  // remembers which was taken.
  int k = KindOf(kClosers, b);
  if (k == 0) {
    k = KindOf(kClosers, a);
    index = x + 1;
  }
  if (k == 0) return std::nullopt;
  SetStringMode(x, y);
  if (!CountsAt(k, y, index)) return std::nullopt;
  return TBracePair{FindOpener(k, y, index - 1), {index, y}};
}

// Quotes are tried before brackets. The caret may stand at 0 to the row's length, the end
// included; other positions give no pair. `Aborted` is written only when a quote gives a result,
// so the caller sets its starting value.
std::optional<TBracePair> TBraceMatcher::PairAtCaret(int x, int y, bool* Aborted) {
  bool aborted = false;
  FStringMode = false;
  FStringBlock = 0;
  StartSearch();
  if (y < 0 || y >= FSource.RowCount()) return std::nullopt;
  const std::u16string_view text = FSource.Row(y);
  if (x < 0 || x > static_cast<int>(text.size())) return std::nullopt;
  const char16_t a = At(text, x + 1);
  const char16_t b = At(text, x);

  if (FSource.HasSyntax()) {
    if (const TQXCustomMemoStyles* d = FSource.DefinitionFor(FSource.StateAt(y, x))) {
      // Zero is excluded because it stands for a place outside the row, and a symbol the syntax
      // does not define could compare equal to it.
      const auto isQuote = [&](char16_t c) { return c != 0 && (c == d->CharSymbol || c == d->StringSymbol); };
      std::optional<TBracePair> r;
      if (isQuote(b)) {
        // Between two quotes the one that opens a string after the caret goes first.
        if (isQuote(a) && OpensString(y, x + 1)) r = MatchQuote(a, x + 1, y, *d, aborted);
        if (!r) r = MatchQuote(b, x, y, *d, aborted);
      }
      if (!r && isQuote(a)) r = MatchQuote(a, x + 1, y, *d, aborted);
      if (r) {
        if (Aborted != nullptr) *Aborted = aborted;
        return r;
      }
    }
  }
  FStringMode = false;
  std::optional<TBracePair> r = MatchBracket(x, y);
  FStringMode = false;
  FStringBlock = 0;
  return r;
}

// Looks upward for the nearest opener of any kind that is not closed before the caret, then down
// for its closer. String mode is off, so under a syntax brackets in ordinary strings are not
// candidates. An empty pair means no opener or a spent budget; an opener with an empty right side
// means its closer was not found.
TBracePair TBraceMatcher::EnclosingPair(int x, int y) {
  StartSearch();
  FStringMode = false;
  FStringBlock = 0;
  if (y < 0 || y >= FSource.RowCount()) return {};
  const std::u16string_view text = FSource.Row(y);
  const int len = static_cast<int>(text.size());
  x = std::clamp(x, 0, len);
  // The character "at" the caret is the one before it. Backward from `back` (1-based,
  // inclusive), forward from `forward`.
  int back = x;
  int forward = x + 1;
  // Right behind a closer, that closer's own pair is wanted, so the backward walk skips it and the
  // forward one starts on it: "(a)" with x 3 gives back 2 and forward 3. The second branch does
  // the same with one character in between, as in "(a);" with x 4.
  if (KindOf(kClosers, At(text, x)) > 0) {
    back = x - 1;
    forward = x;
  } else if (KindOf(kClosers, At(text, x - 1)) > 0) {
    back = x - 2;
    forward = x - 1;
  }

  // One counter per kind, so a closer of one kind does not hide an opener of another. The first
  // counter to fall below 0 marks the enclosing opener.
  std::array<int, 3> depth{0, 0, 0};
  const auto scanRow = [&](int row, int from) -> TMatchPoint {
    const std::u16string_view t = FSource.Row(row);
    for (int i = std::min(from, static_cast<int>(t.size())); i >= 1; --i) {
      if (!NextChar()) return {};
      const char16_t c = t[static_cast<std::size_t>(i) - 1];
      if (const int ko = KindOf(kOpeners, c); ko > 0) {
        if (!CountsAt(ko, row, i)) continue;
        if (--depth[static_cast<std::size_t>(ko) - 1] < 0) return {i, row};
      } else if (const int kc = KindOf(kClosers, c); kc > 0 && CountsAt(kc, row, i)) {
        ++depth[static_cast<std::size_t>(kc) - 1];
      }
    }
    return {};
  };

  TMatchPoint open = scanRow(y, back);
  // A scan that ran out of budget returns the same empty point as one that found nothing, so
  // FSpent has to tell them apart.
  if (FSpent) return {};
  const bool lists = FSource.HasSyntax();
  for (int row = y - 1; !open.Found() && row >= 0; --row) {
    if (!NextRow()) return {};
    // Without lists, and in the first row, the text is scanned directly. Elsewhere the lists of
    // the three kinds decide whether a scan is needed.
    bool here = !lists || row == 0;
    std::array<int, 3> d = depth;
    for (int k = 1; k <= 3 && !here; ++k) {
      const std::u16string_view list = FSource.RowBraces(row, k);
      if (list.empty() && RowHasKind(k, row)) {
        here = true;
        break;
      }
      int& dk = d[static_cast<std::size_t>(k) - 1];
      for (auto it = list.rbegin(); it != list.rend() && !here; ++it) {
        // The lists say that some kind has an open bracket here but not which one is nearest,
        // since each holds a single kind. The scan of the text settles that.
        if (KindOf(kOpeners, *it) > 0) here = --dk < 0;
        else ++dk;
      }
    }
    // The scan starts from depth, not from the trial copy, and updates it. If the list was out of
    // date and no opener turns up, the loop goes on above with the row's real counts.
    if (here) open = scanRow(row, static_cast<int>(FSource.Row(row).size()));
    else depth = d;
    if (FSpent) return {};
  }
  if (!open.Found()) return {};
  const int kind = KindOf(kOpeners, At(FSource.Row(open.Y), open.x));
  // Between the opener and the caret the brackets of its kind balance, so the closer is the
  // first unmatched one after the caret. Both halves share one budget.
  const TMatchPoint close = SearchCloser(kind, y, forward);
  return {open, close};
}

}  // namespace wexo
