/** @file QXMemoWords.cpp
 *  Words, tokens, identifiers and the completion context helpers over TWordRows. Indices in
 *  comments are 1-based as the rules state them; the code converts at the row access. */
#include "memo/words/QXMemoWords.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "syntax/QXMemoStyles.h"

namespace wexo {

namespace {

/** Character at 1-based index i, 0 outside. */
char16_t At(std::u16string_view s, long long i) noexcept {
  // An index outside the row reads as 0, so the scans below can look one place past either end
  // without their own test. That 0 matches none of the literal sets, because a view made from a
  // literal leaves out its terminator.
  return i >= 1 && i <= static_cast<long long>(s.size()) ? s[static_cast<std::size_t>(i - 1)] : char16_t{0};
}

bool In(std::u16string_view set, char16_t c) noexcept { return set.find(c) != std::u16string_view::npos; }

// Maps one UTF-16 unit to one unit. Surrogate halves, and letters whose mapping lies above U+FFFF,
// come back unchanged, so changing case never alters a length or shifts a position.
char16_t Upper(char16_t c) noexcept {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const UChar32 mapped = u_toupper(c);
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

char16_t Lower(char16_t c) noexcept {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const UChar32 mapped = u_tolower(c);
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

// The copy has the same length as the source, so an index found in one is valid in the other.
std::u16string LowerCopy(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = Lower(c);
  return out;
}

/** Trims characters up to U+0020 (blanks and control characters) at both ends. */
std::u16string_view TrimControl(std::u16string_view s) noexcept {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

/** Trims blanks (space, tab) at both ends. */
std::u16string_view TrimBlanks(std::u16string_view s) noexcept {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

/** 1-based position of the last case-insensitive occurrence of sub that ends at or before
 *  index `end`; 0 when none. */
int LastTextBefore(std::u16string_view sub, std::u16string_view s, int end) noexcept {
  // An empty text would match at the first position tried, so it is reported as not found.
  if (sub.empty()) return 0;
  const int n = static_cast<int>(sub.size());
  // The first candidate is the one whose last character falls on `end`: with end 8 and a text of 3
  // the search starts at 6, covering 6 to 8, and moves left.
  for (int p = std::min(end, static_cast<int>(s.size())) - n + 1; p >= 1; --p)
    if (MatchTextAt(sub, s, static_cast<std::size_t>(p - 1))) return p;
  return 0;
}

bool IsAsciiLetter(char16_t c) noexcept { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// Compares names in lower case, unit by unit. The length test comes first, so the loop can index
// both views with the same counter.
bool SameName(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

/** The dictionary (or set) test of the type inference: the characters after the first "{" of
 *  the row and then of the next row. */
bool BraceContentIs(const TWordRows& rows, int row, bool bDictionary) {
  // Reads at most two rows, since a literal is often opened on one row and filled on the next. The
  // second row is read from its first character.
  for (int r = row; r <= row + 1 && r < rows.RowCount(); ++r) {
    const std::u16string_view text = rows.Row(r);
    std::size_t from = 0;
    if (r == row) {
      const std::size_t brace = text.find(u'{');
      if (brace == std::u16string_view::npos) return false;
      from = brace + 1;
    }
    for (std::size_t i = from; i < text.size(); ++i) {
      const char16_t c = text[i];
      // These characters can belong to a key or an element, so they decide nothing. The first
      // other character settles it: {"a": 1} reaches ":" and is a dictionary, {1, 2} reaches ","
      // and is a set, and {} reaches "}" and is neither.
      if (u_isalpha(c) || IsDigit(c) || In(u"\t \"'-_\u00A0", c)) continue;
      if (c == u':') return bDictionary;
      if (c == u',') return !bDictionary;
      return false;
    }
  }
  // Both rows ran out before a deciding character, so the answer is false for the dictionary
  // question and for the set question alike.
  return false;
}

}  // namespace

// Case-insensitive comparison at the 0-based offset `at`. Only the pattern is folded: a text
// character must equal the pattern character or its upper or lower form. An empty pattern matches
// at any offset up to the end of the text.
bool MatchTextAt(std::u16string_view sub, std::u16string_view text, std::size_t at) noexcept {
  // The offset is tested first because the subtraction is unsigned and would wrap to a huge value
  // if `at` lay past the end.
  if (at > text.size() || text.size() - at < sub.size()) return false;
  for (std::size_t k = 0; k < sub.size(); ++k) {
    const char16_t c = text[at + k];
    const char16_t p = sub[k];
    if (c != p && c != Upper(p) && c != Lower(p)) return false;
  }
  return true;
}

TMemoWords::TMemoWords(const TWordRows& rows, TWordSettings settings, TWordCaret caret, TWordBudget budget)
    : FRows(rows), FSettings(std::move(settings)), FCaret(caret), FBudget(budget) {}

// Tells whether the syntax supplies its own symbol list. A null syntax and an empty list count
// alike, and the callers rely on this test before they dereference Syntax.
bool TMemoWords::HasSymbols() const noexcept { return FSettings.Syntax != nullptr && !FSettings.Syntax->Symbols.empty(); }

// Gives -1 for an empty document, which callers must test before reading a row. Otherwise a caret
// above or below the text is pulled to the first or last row. The count is tested first because
// clamp needs a valid range.
int TMemoWords::CaretRow() const {
  const int count = FRows.RowCount();
  return count == 0 ? -1 : std::clamp(FCaret.Y, 0, count - 1);
}

// ---- Character classes --------------------------------------------------------------------------

bool TMemoWords::IsWordSeparatorChar(char16_t c) noexcept {
  return In(u" ()[]{},.:;\"<>=+-/\\?!\u00A4%&*\u00B4`^'\t", c);
}

// Symbols add to the delimiter lists here: a character separates tokens if it is a blank, stands
// in either delimiter list, or, when the syntax has symbols, is a single quote or one of them.
bool TMemoWords::IsTokenSeparator(char16_t c) const noexcept {
  if (c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u00B7') return true;
  if (In(FSettings.CachedDelimiters, c) || In(FSettings.UserDelimiters, c)) return true;
  return HasSymbols() && (c == u'\'' || In(FSettings.Syntax->Symbols, c));
}

// Here symbols replace the delimiter lists instead of adding to them, so with a symbol list a
// configured delimiter no longer splits, and U+00A0 does so only if the list holds it. Without
// symbols the result equals IsTokenSeparator.
bool TMemoWords::IsSymbolBoundary(char16_t c) const noexcept {
  if (HasSymbols()) return c == u' ' || c == u'\'' || c == u'\t' || c == u'\u00B7' || In(FSettings.Syntax->Symbols, c);
  return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u00B7' || In(FSettings.CachedDelimiters, c) ||
         In(FSettings.UserDelimiters, c);
}

bool TMemoWords::IsBlankChar(char16_t c) noexcept { return c == u'\t' || c == u' ' || c == u'\u00A0' || c == u'\u00B7'; }

bool TMemoWords::CharIsWhiteSpace(char16_t c, bool bIncludeTab) noexcept {
  // The tab is settled by the caller's flag before the general tests, so no later test can let it
  // through.
  if (c == u'\t') return bIncludeTab;
  // Line feed to carriage return and U+0085 have the control category in Unicode, so the category
  // test below would miss them.
  if ((c >= 0x0A && c <= 0x0D) || c == u' ' || c == 0x85 || c == 0xA0) return true;
  const auto type = static_cast<UCharCategory>(u_charType(c));
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Letters count in ASCII only, and the hyphen belongs to the identifier: font-size is one
// identifier, while an accented letter ends one.
bool TMemoWords::IsIdentifierChar(char16_t c) noexcept { return c == u'-' || c == u'_' || IsDigit(c) || IsAsciiLetter(c); }

// The set of IsWordSeparatorChar plus carriage return and line feed. The underscore is absent, so
// it is part of a word, while the hyphen splits one.
bool TMemoWords::IsWholeWordDelimiter(char16_t c) noexcept {
  return In(u" ()[]{},.:;\"=<>+-/\\?!\u00A4%&\u00B4`^*\t'\r\n", c);
}

// A tab is left out, so the leftward scan in IsTagNameAt runs on over a tab but stops at a space.
bool TMemoWords::IsTagNameDelimiter(char16_t c) noexcept { return c != u'\t' && IsWholeWordDelimiter(c); }

// ---- Words, tokens and identifiers ----------------------------------------------------------------

std::u16string TMemoWords::FullWordAtCursor() const {
  const int row = CaretRow();
  if (row < 0) return {};
  const std::u16string_view s = FRows.Row(row);
  const int x = FCaret.X;
  // The caret is a gap between characters, so X may equal the row length; the word to its left is
  // then still found.
  if (x < 0 || x > static_cast<int>(s.size())) return {};
  // In HTML a word also ends at "<" on its right and begins after ">" on its left. In <b>bold</b>
  // with the caret at 5 the right scan stops at 7 and the left one at 3, giving "bold".
  const auto stopRight = [this](char16_t c) { return c == u' ' || c == u'\t' || (FSettings.IsHtml && c == u'<'); };
  const auto stopLeft = [this](char16_t c) { return c == u' ' || c == u'\t' || (FSettings.IsHtml && c == u'>'); };
  std::size_t e = static_cast<std::size_t>(x);
  while (e < s.size() && !stopRight(s[e])) ++e;
  std::size_t b = static_cast<std::size_t>(x);
  while (b > 0 && !stopLeft(s[b - 1])) --b;
  return std::u16string(s.substr(b, e - b));
}

std::u16string TMemoWords::FullWordAtXY(int x, int Y) const {
  // A row outside the document gives an empty word here, whereas FullWordAtCursor moves the caret
  // row into range.
  if (Y < 0 || Y >= FRows.RowCount()) return {};
  const std::u16string_view s = FRows.Row(Y);
  if (x < 0 || x > static_cast<int>(s.size())) return {};
  const auto stop = [](char16_t c) { return c == u' ' || c == u'\t'; };
  std::size_t e = static_cast<std::size_t>(x);
  while (e < s.size() && !stop(s[e])) ++e;
  std::size_t b = static_cast<std::size_t>(x);
  while (b > 0 && !stop(s[b - 1])) --b;
  return std::u16string(s.substr(b, e - b));
}

// Here x names a character, not a gap, so it must be below the row length. The token grows both
// ways from that character until the chosen test finds a separator: with "." separating, x = 5 in
// "foo.bar" gives "bar".
std::u16string TMemoWords::TokenAtXY(int x, int Y, bool bSymbolBoundary) const {
  if (Y < 0 || Y >= FRows.RowCount() || x < 0) return {};
  const std::u16string_view s = FRows.Row(Y);
  if (x + 1 > static_cast<int>(s.size())) return {};
  const auto test = [&](char16_t c) { return bSymbolBoundary ? IsSymbolBoundary(c) : IsTokenSeparator(c); };
  // A separator under x yields nothing, even if a token touches it.
  if (test(s[static_cast<std::size_t>(x)])) return {};
  std::size_t b = static_cast<std::size_t>(x);
  while (b > 0 && !test(s[b - 1])) --b;
  std::size_t e = static_cast<std::size_t>(x);
  while (e < s.size() && !test(s[e])) ++e;
  return std::u16string(TrimControl(s.substr(b, e - b)));
}

std::u16string TMemoWords::TokenAtLeftOfXY(int x, int Y, bool bCheckLeftPoint, bool bWordComplete,
                                           std::u16string_view strAllow) const {
  if (Y < 0 || Y >= FRows.RowCount() || x < 1) return {};
  const std::u16string_view s = FRows.Row(Y);
  if (x > static_cast<int>(s.size())) return {};
  // Word completion in an HTML document takes its symbols from HtmlSyntax; other calls use the
  // main syntax. Either may be null, which the next line allows for.
  const TQXCustomMemoStyles* def = bWordComplete && FSettings.IsHtml ? FSettings.HtmlSyntax : FSettings.Syntax;
  const bool bySymbols = bWordComplete && def != nullptr && !def->Symbols.empty();
  const auto belongs = [&](char16_t c) {
    // With symbols in use the delimiter lists are ignored, and strAllow has no effect; it only
    // lets separators through in the other branch.
    if (bySymbols) return !(In(def->Symbols, c) || In(u" \t'\u00A0\u00B7", c));
    return !IsTokenSeparator(c) || In(strAllow, c);
  };
  // A start beyond x means that nothing has been taken yet, which the test after the loop turns
  // into an empty result.
  int start = x + 1;
  for (int i = x; i >= 1; --i) {
    // Keeps the token from reaching left of the DotX column. With DotX = 4 and x = 7 in "foo.bar"
    // the scan stops at index 5 and returns "bar". The character at the limit is taken without a
    // separator test.
    if (bCheckLeftPoint && i <= FCaret.DotX + 1) {
      start = FCaret.DotX + 1;
      break;
    }
    if (!belongs(At(s, i))) break;
    start = i;
  }
  if (start > x) return {};
  return std::u16string(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(x - start + 1)));
}

// Returns a 0-based column, which is the caret's own column when a separator stands directly left
// of it. In "foo.bar" with "." separating, caret 6 gives 4.
int TMemoWords::FindBeginOfToken() const {
  const int row = CaretRow();
  if (row < 0) return 0;
  const std::u16string_view s = FRows.Row(row);
  int c = std::clamp(FCaret.X, 0, static_cast<int>(s.size()));
  while (c > 0 && !IsTokenSeparator(s[static_cast<std::size_t>(c - 1)])) --c;
  return c;
}

// Scans right from the caret and returns the 0-based column of the first character that is no
// identifier character. `bracket` is filled only if that character opens a bracket: "foo(1)" from
// column 1 gives 3 and "(", "foo (1)" gives 3 and an empty bracket.
int TMemoWords::FindEndOfIdentifier(std::u16string& bracket) const {
  bracket.clear();
  const int row = CaretRow();
  if (row < 0) return FCaret.X;
  const std::u16string_view s = FRows.Row(row);
  if (FCaret.X >= static_cast<int>(s.size())) return std::max(FCaret.X, 0);
  for (std::size_t i = static_cast<std::size_t>(std::max(FCaret.X, 0)); i < s.size(); ++i) {
    const char16_t c = s[i];
    // Tested before the identifier check, which would also stop here but leave the bracket
    // unreported.
    if (c == u'(' || c == u'[' || c == u'{') {
      bracket.assign(1, c);
      return static_cast<int>(i);
    }
    if (!IsIdentifierChar(c)) return static_cast<int>(i);
  }
  return static_cast<int>(s.size());
}

std::u16string TMemoWords::IdentifierAtCursor() const {
  // The caret row is not pulled into range here: a caret outside the text, or at the end of its
  // row, has no character under it and gives an empty identifier.
  if (FCaret.Y < 0 || FCaret.Y >= FRows.RowCount() || FCaret.X < 0) return {};
  const std::u16string_view s = FRows.Row(FCaret.Y);
  const auto x = static_cast<std::size_t>(FCaret.X);
  if (x + 1 > s.size() || !IsIdentifierChar(s[x])) return {};
  std::size_t b = x;
  while (b > 0 && IsIdentifierChar(s[b - 1])) --b;
  std::size_t e = x;
  while (e < s.size() && IsIdentifierChar(s[e])) ++e;
  return std::u16string(TrimControl(s.substr(b, e - b)));
}

// Finds the expression around column cx, walking left over call and index brackets and emptying
// them in a working copy. For "foo(1).bar" with cx = 8 and "." as a trigger character, the result
// is "foo().bar" and xstart is 0.
std::u16string TMemoWords::CodeAtPosXY(int cx, int cy, int& xstart) const {
  xstart = cx;
  if (cy < 0 || cy >= FRows.RowCount() || cx < 0) return {};
  // A copy is needed because bracket contents are erased from it; the row itself stays as it is.
  std::u16string S(FRows.Row(cy));
  if (cx + 1 > static_cast<int>(S.size())) return {};
  const auto leftStop = [](char16_t c) { return In(u"\t !()/:=>[]{}\u00A0", c); };
  const auto rightStop = [](char16_t c) { return In(u"\t (.:;=>[{\u00A0", c); };
  const TQXCustomMemoStyles* syntax = FSettings.Syntax;
  const auto isTrigger = [syntax](char16_t c) {
    // The test for 0 keeps an index outside the row, which reads as 0, from matching a trigger
    // field that holds 0.
    return syntax != nullptr && c != 0 &&
           (c == syntax->AutoCompleteCharA || c == syntax->AutoCompleteCharB || c == syntax->AutoCompleteCharC);
  };
  long long i = cx + 1;
  bool chained = false;
  while (i > 0) {
    const char16_t before = At(S, i - 1);
    // A closing bracket is stepped over only if a trigger character follows it, as in ")." , or if
    // the bracket pair just handled was attached to it.
    if (i > 1 && (before == u')' || before == u']') && (chained || isTrigger(At(S, i)))) {
      chained = false;
      const char16_t close = before;
      const char16_t open = close == u')' ? u'(' : u'[';
      // Starts at -1 for the closing bracket already seen. Nested pairs of the same kind lower and
      // raise the depth, so 0 is reached at the matching opener; the other kind of bracket is not
      // counted.
      int depth = -1;
      long long o = 0;
      for (long long j = i - 2; j >= 1; --j) {
        const char16_t c = At(S, j);
        if (c == open) ++depth;
        else if (c == close) --depth;
        if (depth == 0) {
          o = j;
          break;
        }
      }
      if (o == 0) break;  // no opening bracket on the row: the expression ends here
      // Counts the characters strictly between the brackets. In "foo(1).bar" i is 7 and o is 4, so
      // n is 1.
      const long long n = (i - 1) - o - 1;
      if (n > 0) {
        S.erase(static_cast<std::size_t>(o), static_cast<std::size_t>(n));
        // The erased text lay left of cx, so cx moves with it; otherwise the scan to the right
        // would start too far along. The start needs no such shift, since whatever is erased lies
        // to its right.
        cx -= static_cast<int>(n);
      }
      // An index applied to a call result, as in f(1)[2].x: the ")" is followed by "[" and not by
      // a trigger, so `chained` lets the next round accept it.
      if (close == u']' && o > 1 && At(S, o - 1) == u')') {
        i = o;
        chained = true;
        continue;
      }
      i = o - 1;
    }
    // i is 0 when the opening bracket was the first character of the row; the start then becomes
    // 1.
    if (i == 0 || leftStop(At(S, i))) break;
    --i;
  }
  const long long start = i + 1;
  long long stop = cx + 1;
  while (stop <= static_cast<long long>(S.size()) && !rightStop(At(S, stop))) ++stop;
  xstart = static_cast<int>(start - 1);
  if (stop <= start) return {};
  return std::u16string(TrimBlanks(std::u16string_view(S).substr(static_cast<std::size_t>(start - 1),
                                                                 static_cast<std::size_t>(stop - start))));
}

bool TMemoWords::IsWholeWordAt(int line, int col, int len) const {
  if (line < 0 || line >= FRows.RowCount() || col < 1) return false;
  return IsWholeWordInText(FRows.Row(line), col, len);
}

// Index is 1-based, and the row's start and end count as boundaries. In "int foo;" index 5 with
// length 3 looks at character 4, a space, and character 8, a semicolon, so the word is whole. The
// sum is widened so that it cannot overflow.
bool TMemoWords::IsWholeWordInText(std::u16string_view text, int index, int len) noexcept {
  if (index >= 2 && !IsWholeWordDelimiter(At(text, index - 1))) return false;
  if (static_cast<long long>(text.size()) >= static_cast<long long>(index) + len &&
      !IsWholeWordDelimiter(At(text, static_cast<long long>(index) + len)))
    return false;
  return true;
}

bool TMemoWords::IsTagNameAt(int line, int col) const {
  if (col < 1 || line < 0 || line >= FRows.RowCount()) return false;
  const std::u16string_view s = FRows.Row(line);
  // The nearest delimiter at or left of col decides. In "<b" it is "<", so b is a tag name; in
  // "</b" it is "/", so the name in a closing tag does not count.
  for (long long i = std::min<long long>(col, static_cast<long long>(s.size())); i >= 1; --i) {
    const char16_t c = At(s, i);
    if (IsTagNameDelimiter(c)) return c == u'<';
  }
  return false;
}

// ---- Structure and classes --------------------------------------------------------------------------

int TMemoWords::FindMethodStartLine(int Y) const {
  if (Y == 0) return 0;
  const int last = FRows.RowCount() - 1;
  // The search begins on the row above Y, so a heading on Y itself is not found. In an empty
  // document `last` is -1, the loop is skipped and the result is -1.
  int row = std::min(std::max(Y - 1, 0), last);
  for (int steps = 0; row >= 0 && steps < FBudget.MaxRows * 5; --row, ++steps) {
    switch (FRows.RowKind(row)) {
      case TCEListItemType::ceMethod:
      case TCEListItemType::ceStruct:
      case TCEListItemType::ceClass:
      case TCEListItemType::ceClassName:
      case TCEListItemType::ceNS:
      case TCEListItemType::ceProperty: return row;
      default: break;
    }
  }
  return -1;
}

std::u16string TMemoWords::FindMethodClass(int nStart) const {
  if (nStart < 0 || nStart >= FRows.RowCount()) return {};
  std::u16string_view text = FRows.Row(nStart);
  // Cutting at the parenthesis keeps a dot among the parameters, as in a default of 1.5, from
  // being taken for the class separator. When the character is missing, find gives npos and the
  // whole text stays.
  text = text.substr(0, text.find(u'('));
  text = text.substr(0, text.find(u'<'));
  text = TrimBlanks(text);
  if (!text.empty()) {
    // "procedure TFoo.Bar" gives TFoo, "int Foo::bar" gives Foo.
    for (const std::u16string_view sep : {std::u16string_view(u"."), std::u16string_view(u"::")}) {
      const std::size_t p = text.find(sep);
      // A separator at the very start has no class name before it, so the next separator is tried.
      if (p == std::u16string_view::npos || p < 1) continue;
      std::u16string_view before = text.substr(0, p);
      const std::size_t space = before.find_last_of(u" \t");
      if (space != std::u16string_view::npos) before = before.substr(space + 1);
      return std::u16string(TrimBlanks(before));
    }
  }
  // The heading carries no qualifier, so the class is taken from the nearest ceClass row at or
  // above it. The loop may also end at row 0 or at the step limit, which is why the kind is tested
  // again afterwards.
  int row = nStart;
  for (int steps = 0; row > 0 && FRows.RowKind(row) != TCEListItemType::ceClass && steps < FBudget.MaxRows * 5; ++steps)
    --row;
  if (FRows.RowKind(row) == TCEListItemType::ceClass) return ExtractClassName(FRows.Row(row));
  return {};
}

// Handles two forms: "TFoo = class(TBar)" gives what precedes "=", and "public class Foo extends
// Bar" gives the word after "class". The "=" form is tried first.
std::u16string TMemoWords::ExtractClassName(std::u16string_view text) {
  const std::u16string_view given = text;
  std::u16string_view t = TrimBlanks(text);
  const std::size_t equals = t.find(u'=');
  if (equals != std::u16string_view::npos) return std::u16string(TrimBlanks(t.substr(0, equals)));
  std::u16string_view rest = t;
  while (!rest.empty() && rest.find(u' ') != std::u16string_view::npos) {
    const std::size_t space = rest.find(u' ');
    const std::u16string_view word = TrimBlanks(rest.substr(0, space));
    rest = TrimBlanks(rest.substr(space + 1));
    if (SameName(word, u"class")) {
      const std::size_t next = rest.find(u' ');
      return std::u16string(next == std::u16string_view::npos ? rest : rest.substr(0, next));
    }
  }
  // Neither form fits, so the caller gets its text back unchanged, outer blanks included.
  return std::u16string(given);
}

// Guesses a variable's type from the closest earlier assignment that reveals one. For "x.le" with
// x = "a" a few rows above, typePrefix becomes "string." and the result is true; on false it is
// left empty.
bool TMemoWords::InferVariableType(std::u16string_view expr, std::u16string& typePrefix, std::u16string_view syntaxName,
                                   int line) const {
  typePrefix.clear();
  // The shipped definitions are named JavaScript and Python; JScript names the same language.
  const bool js = SameName(syntaxName, u"JScript") || SameName(syntaxName, u"JavaScript");
  const bool py = SameName(syntaxName, u"python");
  if (!js && !py) return false;
  const std::size_t dot = expr.find(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return false;
  const std::u16string_view variable = expr.substr(0, dot);
  if (line < 0) line = FCaret.Y;
  const int lowest = std::max(line - 21, 0);
  for (int row = line - 1; row >= lowest; --row) {
    // A line beyond the end of the document is not refused, so the rows that do not exist are
    // passed over until the text begins.
    if (row >= FRows.RowCount()) continue;
    // An assignment above the start of the method belongs to other code, so the search ends there;
    // the heading row itself is not examined.
    if (FRows.RowIsNodeHead(row) && FRows.RowKind(row) == TCEListItemType::ceMethod) break;
    const std::u16string_view text = FRows.Row(row);
    const std::size_t eq = text.find(u'=');
    if (eq == std::u16string_view::npos) continue;
    // The 0-based position of "=" equals the 1-based index of the character before it, so only
    // text left of the sign can match. In "x = 5" eq is 2 and the hit is 1.
    const int hit = LastTextBefore(variable, text, static_cast<int>(eq));
    if (hit == 0 || !IsWholeWordInText(text, hit, static_cast<int>(variable.size()))) continue;
    // Lower case lets the patterns below ignore case. The text is not trimmed, because several
    // patterns begin with a blank and rely on the one after "=".
    const std::u16string rhs = LowerCopy(text.substr(eq + 1));
    const auto has = [&rhs](std::u16string_view what) { return rhs.find(what) != std::u16string::npos; };
    const auto count = [&rhs](char16_t c) { return std::count(rhs.begin(), rhs.end(), c); };
    const bool digit = std::any_of(rhs.begin(), rhs.end(), IsDigit);
    std::u16string type;
    if (js) {
      // The order of the tests matters: brackets come before quotes, so ["a", "b"] is an array and
      // not a string, and digits come last, so "a1" in quotes is a string and not a number.
      const std::size_t n = rhs.find(u" new ");
      const std::size_t open = rhs.find(u'[');
      if (n != std::u16string::npos && rhs.find(u" date(", n + 3) != std::u16string::npos) type = u"date";
      else if (open != std::u16string::npos && rhs.find(u']', open) != std::u16string::npos) type = u"array";
      else if (count(u'"') >= 2 || count(u'\'') >= 2 || has(u".tostring(")) type = u"string";
      else if (has(u"math.") || digit) type = u"number";
    } else {
      // Tested first because the call usually holds a quoted file name, which would otherwise make
      // it a string. Brackets and braces likewise precede the quote test.
      if (has(u" open(")) type = u"file";
      else if (has(u"[")) type = u"list";
      else if (has(u"{") && BraceContentIs(FRows, row, true)) type = u"dictionary";
      else if (has(u"{") && BraceContentIs(FRows, row, false)) type = u"set";
      else if (count(u'"') >= 2 || count(u'\'') >= 2 || has(u".tostring(")) type = u"string";
      else if (digit) type = u"number";
    }
    // A row that reveals no type does not end the search; an older assignment further up may still
    // tell.
    if (!type.empty()) {
      typePrefix = type + u".";
      return true;
    }
  }
  return false;
}

// ---- Completion context -----------------------------------------------------------------------------

std::u16string TMemoWords::LeftWordAtXY(int x, int Line, bool bCheckTokenBoundary, bool bNoTokenCheck,
                                        bool bIgnoreLeftSpace) const {
  const int count = FRows.RowCount();
  if (count == 0 || x < 1) return {};
  const std::u16string_view s = FRows.Row(std::clamp(Line, 0, count - 1));
  if (static_cast<int>(s.size()) < x) return {};
  // bCheckTokenBoundary wins over bNoTokenCheck when both are set. With neither, the word also
  // ends at an opening parenthesis, an opening brace or ">".
  const std::u16string_view stops = bCheckTokenBoundary ? std::u16string_view(u"\t \"'();>[]}\u00A0\u00B7")
                                    : bNoTokenCheck     ? std::u16string_view(u"\t \u00A0\u00B7")
                                                        : std::u16string_view(u"\t (>{\u00A0\u00B7");
  int i = x;
  // The scan starts one character earlier, yet the result still runs to x, so "foo " with x = 4
  // returns the word together with its blank.
  if (bIgnoreLeftSpace && x > 1 && At(s, x) == u' ') i = x - 1;
  int first = i + 1;
  while (i >= 1 && !In(stops, At(s, i))) first = i--;
  if (first > x) return {};
  return std::u16string(s.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(x - first + 1)));
}

std::u16string TMemoWords::LeftAutoCompleteWordAtCursor(std::u16string_view scType) const {
  const int row = CaretRow();
  if (row < 0) return {};
  std::u16string S(FRows.Row(row));
  const int x = FCaret.X;
  if (S.empty() || static_cast<int>(S.size()) < x || x < 1) return {};
  const bool css = scType == u"css" || scType == u"sass" || scType == u"less";
  const bool html = scType == u"Html";
  const bool xml = scType == u"XML";
  // `end` is the last character of the result and `b` the place where the leftward scan starts,
  // both 1-based. The branches below move them apart.
  long long end = x;
  long long b = x;
  if (css) {
    while (b > 1 && !In(u":;[]{}", At(S, b))) --b;
    if (!In(u":;[]{}", At(S, b))) {
      // Nothing of the kind between the row start and the caret: the text typed since the row's
      // start.
      b = x;
    } else if (At(S, b) != u';') {
      // After any stop other than ";" the result ends at the stop itself: "color: re" with the
      // caret at 9 gives "color:". After ";" the end stays at the caret, so "color:red;ba" gives
      // "ba".
      end = b;
    }
  } else if (x > 1 && At(S, x) == u' ') {
    // Only the scan start moves, so the blank left of the caret stays in the result and does not
    // end the scan at once.
    b = x - 1;
  } else {
    for (const auto& [pair, open] : {std::pair{std::u16string_view(u"]."), u'['}, std::pair{std::u16string_view(u")."), u'('}}) {
      if (x < 2) break;
      // The pair must end at or before the caret.
      const std::size_t c0 = S.rfind(pair, static_cast<std::size_t>(x - 2));
      if (c0 == std::u16string::npos) continue;
      const long long c = static_cast<long long>(c0) + 1;
      const std::size_t d0 = c0 == 0 ? std::u16string::npos : S.rfind(open, c0 - 1);
      if (d0 == std::u16string::npos) continue;
      const long long d = static_cast<long long>(d0) + 1;
      const long long n = c - d - 1;
      if (n > 0) {
        // Empties the brackets so that blanks inside them cannot end the scan: "f(a, b).na"
        // becomes "f().na", and both positions drop by 4, from 10 to 6.
        S.erase(static_cast<std::size_t>(d), static_cast<std::size_t>(n));
        end -= n;
        b -= n;
      }
      break;
    }
  }
  // One past the scan start, which stands for an empty result until a character is accepted.
  long long start = b + 1;
  int braces = 0, parens = 0, angles = 0;
  for (; b >= 1; --b) {
    const char16_t c = At(S, b);
    switch (c) {
      case u'{': ++braces; break;
      case u'}': --braces; break;
      case u'(': ++parens; break;
      case u')': --parens; break;
      case u'<': ++angles; break;
      case u'>': --angles; break;
      default: break;
    }
    if (css && c == u';') {
      start = b + 1;
      break;
    }
    // For Html just one character is examined: "&" there begins the result, and nothing further
    // left is read.
    if (html) {
      if (c == u'&') start = b;
      break;
    }
    // In "<item" the scan stops at "<" before it is accepted, which leaves "item".
    if (xml && angles != 0) break;
    // A ")" may pass because its "(" brings the count back to 0; an opening parenthesis without a
    // partner makes it positive and ends the scan. Braces end it in either direction.
    if (braces != 0 || parens > 0 || c == u' ' || c == u'\t') break;
    start = b;
  }
  if (end < start) return {};
  return S.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start + 1));
}

// Splits the text left of the caret into a property and the value begun: "color: re" gives
// "color:" and "re". Without a property before a colon, sProperty stays empty and sTyped holds the
// last piece typed.
void TMemoWords::GetCssCompletionContext(std::u16string& sProperty, std::u16string& sTyped) const {
  sProperty.clear();
  sTyped.clear();
  const int row = CaretRow();
  if (row < 0) return;
  const std::u16string_view s = FRows.Row(row);
  const int x = FCaret.X;
  if (s.empty() || static_cast<int>(s.size()) < x || x < 0) return;
  // The text typed: what follows the nearest blank, ",", ":", ";" or "{" left of the caret, not
  // left of `floor` (1-based).
  const auto typedFrom = [&](int floor) {
    int i = x;
    while (i >= floor && !In(u"\t ,:;{", At(s, i))) --i;
    return std::u16string(s.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(x - i)));
  };
  // The nearest of these marks shows where the caret stands: a colon means within a value, while
  // the others, or none, mean that no property applies.
  int near = x;
  while (near >= 1 && !In(u":;{}", At(s, near))) --near;
  if (near >= 1 && At(s, near) == u':') {
    int k = near - 1;
    const auto propertyChar = [](char16_t c) { return c == u' ' || c == u'-' || c == u'@' || c == u'_' || IsDigit(c) || IsAsciiLetter(c); };
    while (k >= 1 && propertyChar(At(s, k))) --k;
    const std::u16string_view run = TrimBlanks(s.substr(static_cast<std::size_t>(k), static_cast<std::size_t>(near - 1 - k)));
    if (!run.empty()) {
      sProperty = std::u16string(run) + u":";
      sTyped = typedFrom(near + 1);
      return;
    }
  }
  sTyped = typedFrom(1);
  // In HTML the piece typed may still carry the start of the attribute: style="co is cut to "co".
  // The size test comes first so that characters 5 and 6 exist.
  if (FSettings.IsHtml && sTyped.size() >= 7 && SameName(std::u16string_view(sTyped).substr(0, 5), u"style") &&
      sTyped[5] == u'=' && sTyped[6] == u'"')
    sTyped.erase(0, 7);
}

// Walks back from Line and Col to the "<" of the tag around them and returns its name. On finding
// one it moves Line and Col to the name's first character, even if the caret rule then empties the
// name; on the other empty results they keep their values.
std::u16string TMemoWords::GetTagNameAt(int& Line, int& Col, bool bCaretRule) const {
  if (!FSettings.IsHtml || Line < 0 || Line >= FRows.RowCount()) return {};
  const int startLine = Line;
  const int startCol = Col;
  {
    const std::u16string_view s = FRows.Row(Line);
    if (Col >= 1 && Col <= static_cast<int>(s.size()) && At(s, Col) == u'<') return {};
  }
  long long spent = 0;
  for (int row = Line, rows = 0; row >= 0 && rows < FBudget.MaxRows; --row, ++rows) {
    const std::u16string_view s = FRows.Row(row);
    long long i = row == startLine ? std::min<long long>(Col, static_cast<long long>(s.size())) : static_cast<long long>(s.size());
    for (; i >= 1; --i) {
      // Characters are counted over all rows, so very long rows are bounded as well as many rows.
      if (++spent > FBudget.MaxChars) return {};
      const char16_t c = At(s, i);
      // A ">" met on the way back closes an earlier tag, so the position lies outside one. The
      // ends of <% %> and <? ?> blocks are passed over, since they may stand inside a tag.
      if (c == u'>') {
        const char16_t before = At(s, i - 1);
        if (before == u'%' || before == u'?') continue;
        return {};
      }
      if (c != u'<') continue;
      const char16_t after = At(s, i + 1);
      if (after == u'%' || after == u'?') continue;
      long long e = i + 1;
      while (e <= static_cast<long long>(s.size())) {
        const char16_t n = At(s, e);
        // A slash ends the name only directly before ">": <br/> gives "br", while </div> gives
        // "/div".
        if (n == u' ' || n == u'\t' || n == u'>' || (n == u'/' && At(s, e + 1) == u'>')) break;
        ++e;
      }
      std::u16string name(s.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(e - i - 1)));
      Line = row;
      Col = static_cast<int>(i + 1);
      // The caret stands inside the name still being typed.
      if (bCaretRule && row == startLine && startCol < e - 1) name.clear();
      return name;
    }
  }
  return {};
}

std::u16string TMemoWords::LeftAbbreviationAtCursor() const {
  const int row = CaretRow();
  if (row < 0) return {};
  const std::u16string_view s = FRows.Row(row);
  const int x = FCaret.X;
  if (x < 0 || static_cast<int>(s.size()) < x) return {};
  // Only letters are taken, including those beyond ASCII, so a digit ends the run: "h1" with the
  // caret at its end gives an empty abbreviation.
  int b = x;
  while (b >= 1 && u_isalpha(At(s, b))) --b;
  return std::u16string(TrimBlanks(s.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(x - b))));
}

// True while a tag name is being typed: for "<di" the nearest mark to the left is "<", whereas in
// "<div cl" it is the space.
bool TMemoWords::IsCaretAfterTagOpen() const {
  const int row = CaretRow();
  if (row < 0) return false;
  const std::u16string_view s = FRows.Row(row);
  if (s.empty()) return false;
  long long i = std::min<long long>(FCaret.X, static_cast<long long>(s.size()));
  while (i >= 1 && !In(u" \t<>", At(s, i))) --i;
  return i >= 1 && At(s, i) == u'<';
}

// Empties brackets so that calls with different arguments share one key: "a[1](b(c)).d" becomes
// "a[]().d". Nested pairs vanish with their contents, and an unclosed bracket keeps only its
// opener, so "foo(a" gives "foo(".
std::u16string TMemoWords::NormalizeCompletionKey(std::u16string_view Text) {
  const auto pass = [](std::u16string_view text, char16_t open, char16_t close) {
    std::u16string out;
    out.reserve(text.size());
    int depth = 0;
    for (const char16_t c : text) {
      if (c == open) {
        if (++depth == 1) out.push_back(c);
      } else if (c == close) {
        if (--depth < 0) break;  // a stray closing bracket drops the rest
        if (depth == 0) out.push_back(c);
      } else if (depth == 0) {
        out.push_back(c);
      }
    }
    return out;
  };
  return pass(pass(Text, u'[', u']'), u'(', u')');
}

// Checks only the surroundings, using the length of Name; the row is not compared with it, so the
// caller must already have found the name at the 1-based Col. The start and end of the row count
// as boundaries.
bool TMemoWords::NameStandsAt(int Line, int Col, std::u16string_view Name, std::u16string_view before,
                              std::u16string_view after) const {
  if (Line < 0 || Line >= FRows.RowCount() || Col < 1) return false;
  const std::u16string_view s = FRows.Row(Line);
  const long long end = static_cast<long long>(Col) + static_cast<long long>(Name.size());
  // `end` is the index just after the name, so end - 1 is its last character, which must lie
  // within the row.
  if (end - 1 > static_cast<long long>(s.size())) return false;
  const bool left = Col == 1 || In(before, At(s, Col - 1));
  const bool right = end - 1 == static_cast<long long>(s.size()) || In(after, At(s, end));
  return left && right;
}

// Accepts a name that begins the row or follows a blank, and is followed by a blank, ":", "=" or
// the row's end, as in "x: int" or "x = 1".
bool TMemoWords::IsDeclarationAt(int Line, int Col, std::u16string_view Name) const {
  return NameStandsAt(Line, Col, Name, u"\t ", u"\t :=");
}

// Also allows ":" and "=" before the name, and "(", "." or ";" after it, so TFoo is accepted in
// "v:TFoo;" and in "v=TFoo.Create".
bool TMemoWords::IsClassNameAt(int Line, int Col, std::u16string_view Name) const {
  return NameStandsAt(Line, Col, Name, u"\t :=", u"\t (.;");
}

// Like IsSymbolBoundary, this uses either the symbols or the two delimiter lists, not both. Space,
// tab and both quotes are appended in each case and may repeat characters already present.
std::u16string TMemoWords::DocumentWordSeparators() const {
  std::u16string separators =
      HasSymbols() ? FSettings.Syntax->Symbols : FSettings.CachedDelimiters + FSettings.UserDelimiters;
  separators += u" \t'\"";
  return separators;
}

}  // namespace wexo
