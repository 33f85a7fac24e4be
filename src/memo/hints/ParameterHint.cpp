/** @file ParameterHint.cpp
 *  Building the parameter hint's signatures. */
#include "memo/hints/ParameterHint.h"

#include <algorithm>

namespace wexo {

namespace {

// Turns the row left of the caret and the known signatures into the parts of a parameter hint.
// `BuildParameterHint` drops bracketed text from the row, walks left to the call's opening
// character while counting delimiters, and reads the called name. The signatures then come from
// `hintString` when it has text, else from the `values` that match the name. The one with the most
// commas moves to the front and is split around the parameter that the delimiter count points to.
// `Show` becomes true only at the end, so each early return means no hint, even if other fields
// are filled.
constexpr char16_t kDescription = u'\u00A6';

// Folds ASCII letters only; other letters compare as they are.
char16_t Lower(char16_t c) noexcept {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  return c;
}

/** The 0-based position of `what` in `s` ignoring ASCII letter case; npos when absent. */
std::size_t FindNoCase(std::u16string_view s, std::u16string_view what) {
  // An empty or too long `what` is refused first, so the loop below can compare without running
  // past the end of `s`.
  if (what.empty() || what.size() > s.size()) return std::u16string_view::npos;
  for (std::size_t i = 0; i + what.size() <= s.size(); ++i) {
    std::size_t k = 0;
    while (k < what.size() && Lower(s[i + k]) == Lower(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return std::u16string_view::npos;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && FindNoCase(a, b) == 0;
}

// Drops everything up to and including the blank from both ends, so tabs and control characters go
// as well. Text made only of those becomes empty.
std::u16string Trim(std::u16string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] <= u' ') ++a;
  while (b > a && s[b - 1] <= u' ') --b;
  return std::u16string(s.substr(a, b - a));
}

// A dot does not end a name, so "obj.foo" is read as one name.
bool IsNameEnd(char16_t c, const THintChars& chars) {
  return c == chars.Start || c == chars.End || std::u16string_view(u"\t \",;:!#%&/=+-<>").find(c) != std::u16string_view::npos;
}

/** The row with everything inside square brackets dropped (the outermost brackets stay); the
 *  caret column moves left by what was dropped before it. */
std::u16string DropOptionalParts(std::u16string_view row, int& caret) {
  // For "f(a[, b], c" with the caret at 11, the result is "f(a[], c" and the caret 8: three
  // characters went, among them a comma that would have counted as a parameter. An opening bracket
  // without its partner drops the rest of the row; a stray closing one is kept.
  std::u16string out;
  out.reserve(row.size());
  int depth = 0;
  int dropped = 0;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char16_t c = row[i];
    bool keep = depth == 0;
    if (c == u'[') {
      keep = depth == 0;
      ++depth;
    } else if (c == u']' && depth > 0) {
      --depth;
      keep = depth == 0;
    }
    if (keep) out.push_back(c);
    else if (static_cast<int>(i) < caret) ++dropped;
  }
  caret -= dropped;
  return out;
}

}  // namespace

TParameterHint BuildParameterHint(std::u16string_view row, int caret, const THintChars& chars,
                                  const std::vector<std::u16string>& values, std::u16string_view hintString,
                                  bool bSignatureHelp) {
  TParameterHint hint;
  int c = std::max(caret, 0);
  int reduced = c;
  const std::u16string S = DropOptionalParts(row, reduced);
  if (!bSignatureHelp) c = reduced;

  // The call: leftwards from the character left of the caret.
  int n = 0;
  // Counts blanks in a row; five of them end the search, as the caret is then too far from any
  // call.
  int blanks = 0;
  int open = -1;
  for (int i = std::min(c, static_cast<int>(S.size())) - 1; i >= 0; --i) {
    const char16_t ch = S[static_cast<std::size_t>(i)];
    if (ch == chars.WriteDelimiter) ++n;
    if (ch == u' ') {
      if (++blanks >= 5) return hint;
    } else {
      blanks = 0;
    }
    // A closing character met before an opening one also ends the search: at the end of "f(a)" the
    // call is already complete.
    if (ch == chars.End) return hint;
    if (ch == chars.Start) {
      open = i;
      break;
    }
  }
  if (open < 0) return hint;
  hint.HintLeft = open;

  // The called name, leftwards from the opening character.
  int nameStart = open;
  while (nameStart > 0 && !IsNameEnd(S[static_cast<std::size_t>(nameStart - 1)], chars)) --nameStart;
  const std::u16string name = Trim(std::u16string_view(S).substr(static_cast<std::size_t>(nameStart),
                                                                 static_cast<std::size_t>(open - nameStart)));
  if (name.empty()) return hint;
  // The opening character is part of the key, so "foo(" does not match the signature of "foobar(".
  std::u16string key = name + chars.Start;
  if (bSignatureHelp) {
    // Signature help looks for the bare name: "obj.foo(" becomes "foo(".
    const std::size_t dot = key.rfind(u'.');
    if (dot != std::u16string::npos) key.erase(0, dot + 1);
  }

  std::vector<std::u16string>& list = hint.List;
  if (!hintString.empty()) {
    std::size_t from = 0;
    // The description character separates whole signatures here. "foo(a)¦foo(a, b)" gives "a" and
    // "a, b": each piece loses its text through the opening character and its last character. A
    // piece already in the list, in any letter case, is left out. After the last piece `from` lies
    // beyond the size, which ends the loop.
    while (from <= hintString.size()) {
      std::size_t to = hintString.find(kDescription, from);
      if (to == std::u16string_view::npos) to = hintString.size();
      std::u16string piece(hintString.substr(from, to - from));
      const std::size_t start = piece.find(chars.Start);
      if (start != std::u16string::npos) piece.erase(0, start + 1);
      if (!piece.empty()) piece.pop_back();
      if (std::none_of(list.begin(), list.end(), [&](const std::u16string& known) { return EqualNoCase(known, piece); }))
        list.push_back(std::move(piece));
      from = to + 1;
    }
  } else {
    for (const std::u16string& value : values) {
      std::u16string_view V = value;
      std::size_t i = FindNoCase(V, key);
      // A return type or keyword may stand before the name, but the name is matched whole.
      if (i != std::u16string_view::npos && i > 0) {
        const bool lettersAndBlanks = std::all_of(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(i), [](char16_t ch) {
          return ch == u' ' || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
        });
        // For the key "foo(", the value "int foo(int a)" is cut to "foo(int a)" and counts as a
        // match at 0. In "xfoo(a)" no blank stands before the name, so the position stays 1 and
        // the value is skipped below.
        if (lettersAndBlanks && V[i - 1] == u' ') {
          V = V.substr(i);
          i = 0;
        }
      }
      // In signature help a value without the name still counts: the text between its first "("
      // and last ")" is taken.
      if (bSignatureHelp && i == std::u16string_view::npos) {
        const std::size_t last = V.rfind(u')');
        const std::size_t first = V.find(u'(');
        if (first != std::u16string_view::npos && last != std::u16string_view::npos && first < last)
          list.emplace_back(V.substr(first + 1, last - first - 1));
        continue;
      }
      if (i != 0) continue;
      std::u16string text(V);
      const std::size_t start = text.find(chars.Start);
      if (start != std::u16string::npos) text.erase(0, start + 1);
      // Removing the last character takes the closing one off a value without a description. With
      // one, the two cuts below do that: "foo(a, b)¦text" becomes "a, b)¦tex", then "a, b)", then
      // "a, b".
      if (!text.empty()) text.pop_back();
      const std::size_t description = text.rfind(kDescription);
      if (description != std::u16string::npos) text.erase(description);
      const std::size_t end = text.rfind(chars.End);
      if (end != std::u16string::npos) text.erase(end);
      list.push_back(std::move(text));
    }
  }

  // The signature with the most parameters goes first; maxIndex follows the longest line.
  if (!list.empty()) {
    std::size_t longest = 0;
    for (std::size_t k = 1; k < list.size(); ++k)
      if (list[k].size() > list[longest].size()) longest = k;
    std::size_t most = 0;
    long best = -1;
    for (std::size_t k = 0; k < list.size(); ++k) {
      const long commas = static_cast<long>(std::count(list[k].begin(), list[k].end(), u','));
      // Strictly greater, so the earliest signature wins a tie and the order changes no more than
      // needed.
      if (commas > best) {
        best = commas;
        most = k;
      }
    }
    if (best > 0 && most > 0) {
      std::u16string top = std::move(list[most]);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(most));
      list.insert(list.begin(), std::move(top));
      if (longest == most) longest = 0;
      else if (longest < most) ++longest;
    }
    hint.MaxIndex = static_cast<int>(longest);
  }
  // A front signature without parameters leaves nothing to mark, so no hint is shown.
  if (list.empty() || Trim(list.front()).empty()) return hint;

  // The parameter the caret stands in.
  const std::u16string& T = list.front();
  // With `n` of 1 in "a, b, c" the first delimiter sets `cut1` to 2 and the second sets `cut2` to
  // 5, giving "a,", " b," and " c". With `n` of 0 the first cut stays at 0. Without a further
  // delimiter the second cut stays at the end, so the last part is empty.
  int seen = 0;
  std::size_t cut1 = 0, cut2 = T.size();
  bool haveCut2 = false;
  for (std::size_t k = 0; k < T.size(); ++k) {
    if (T[k] != chars.WriteDelimiter && T[k] != chars.Delimiter) continue;
    ++seen;
    if (seen == n) cut1 = k + 1;
    if (seen == n + 1 && !haveCut2) {
      cut2 = k + 1;
      haveCut2 = true;
    }
  }
  // More delimiters were typed than the signature has, so it is shown whole with no parameter
  // marked.
  if (seen < n) {
    hint.Part1 = T;
    hint.Active = 4;
  } else {
    hint.Part1 = T.substr(0, n == 0 ? 0 : cut1);
    hint.Part2 = T.substr(n == 0 ? 0 : cut1, cut2 - (n == 0 ? 0 : cut1));
    hint.Part3 = T.substr(cut2);
    // The middle part is empty when the signature ends right at the delimiter before the wanted
    // parameter, as "a," does for `n` of 1.
    hint.Active = hint.Part2.empty() ? 1 : 2;
  }
  hint.Show = true;
  return hint;
}

}  // namespace wexo
