/** @file EmmetXml.cpp
 *  The element grammar of xml-type syntaxes: the level scanner, elements with their attributes,
 *  ids, classes and text, implicit tag names, groups, multiplication with numbering, lorem text,
 *  the selection to wrap and the numbering of tab stops. */
#include <algorithm>
#include <array>
#include <cstdint>

#include "app/tools/emmet/Emmet.h"
#include "app/tools/emmet/EmmetStrings.h"
#include "platform/File.h"
#include "text/ini/IniEngine.h"

namespace wexo::emmet {

using namespace detail;

namespace {

// What may follow "lorem" and its count for the token to be lorem text.
constexpr std::u16string_view kLoremFollowers = u"(*+>[^{";
// Ends the run of ids and classes of an element.
constexpr std::u16string_view kIdClassEnd = u"\t (*+>[^{";
constexpr int kDefaultLoremWords = 30;
// The largest lorem word list read; a bigger file is not a word list.
constexpr std::int64_t kMaxLoremFileBytes = 16 * 1024 * 1024;

// Used when the word list is missing or empty: the text must still be made of words.
constexpr std::array<std::u16string_view, 24> kFallbackLorem = {
    u"lorem",  u"ipsum",   u"dolor",  u"sit",    u"amet",   u"consectetur", u"adipiscing", u"elit",
    u"sed",    u"do",      u"eiusmod", u"tempor", u"incididunt", u"ut",     u"labore",     u"et",
    u"dolore", u"magna",   u"aliqua", u"enim",   u"ad",     u"minim",       u"veniam",     u"quis"};

/** The position of the bracket that closes the one at `open` (same kind, nesting counted). */
std::size_t MatchingClose(std::u16string_view text, std::size_t open) {
  // Counting starts at the opener itself, so depth is 1 after the first step and the bracket that
  // brings it back to 0 is the match. In "(a(b)c)" with `open` 0 the answer is 6. Other kinds of
  // bracket and quotes are not looked at. Without a match the result is npos, which callers must
  // test before using it as a position. `open` must lie inside the text.
  const char16_t opener = text[open];
  const char16_t closer = opener == u'(' ? u')' : opener == u'[' ? u']' : u'}';
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == opener) {
      ++depth;
    } else if (text[i] == closer && --depth == 0) {
      return i;
    }
  }
  return npos;
}

/** "|" when X ends with an opening tag (the element being closed is empty), else nothing. */
std::u16string_view Marker(std::u16string_view X) {
  // "<p>" gives the marker; "</p>" and "<p>text" give nothing. Callers append the result just
  // before the closing tag they popped, so the caret lands inside an empty element.
  if (X.empty() || X.back() != u'>') return {};
  const std::size_t lt = X.rfind(u'<');
  if (lt == npos || (lt + 1 < X.size() && X[lt + 1] == u'/')) return {};
  return u"|";
}

// Appends the last element of a level. After a line break Y keeps its indentation; in the middle
// of a line an element loses the blanks around it, so "<b></b>" and "\t<i></i>" become
// "<b></b><i></i>". Y that starts with other text is appended as it is.
std::u16string Join(std::u16string R, std::u16string_view Y) {
  if (R.empty()) return std::u16string(Y);
  if (Y.empty()) return R;
  if (EndsWithLineFeed(R)) {
    R += Y;
    return R;
  }
  std::size_t first = 0;
  while (first < Y.size() && (Y[first] == u'\t' || Y[first] == u' ' || Y[first] == u'\u00A0')) ++first;
  R += first < Y.size() && Y[first] == u'<' ? TrimBlanks(Y) : Y;
  return R;
}

// Compares whole entries of the comma-separated list, so "b" is not found inside "abbr". The name
// is lowered but the list is not, so entries have to be in lower case to match. After the last
// entry `from` is one past the list's size, which ends the loop.
bool IsInlineName(std::u16string_view name) {
  if (name.empty()) return false;
  const std::u16string lowered = AsciiLowered(name);
  std::size_t from = 0;
  while (from <= kInlineLevelTags.size()) {
    std::size_t comma = kInlineLevelTags.find(u',', from);
    if (comma == npos) comma = kInlineLevelTags.size();
    if (kInlineLevelTags.substr(from, comma - from) == lowered) return true;
    from = comma + 1;
  }
  return false;
}

/** Each run of "$" replaced by `number`, zero-padded to the run's length. A "$" that opens a
 *  tab-stop field ("${") is no numbering. */
void NumberRuns(std::u16string& Y, long long number) {
  // With number 7, "item$$" becomes "item07"; with -3, "$$" becomes "-03", as the sign does not
  // count towards the width. In "$$${" two characters are numbered and the third stays with its
  // brace.
  if (Y.find(u'$') == npos) return;
  const std::u16string digits = NumberText(number < 0 ? -number : number);
  std::u16string out;
  out.reserve(Y.size());
  for (std::size_t i = 0; i < Y.size();) {
    if (Y[i] != u'$' || (i + 1 < Y.size() && Y[i + 1] == u'{')) {
      out += Y[i++];
      continue;
    }
    // The run is at least 1 here, because the test above has already sent a "$" before "{" to the
    // copying branch. Without that the loop would not advance.
    std::size_t run = 0;
    while (i + run < Y.size() && Y[i + run] == u'$' && !(i + run + 1 < Y.size() && Y[i + run + 1] == u'{')) ++run;
    if (number < 0) out += u'-';
    if (digits.size() < run) out.append(run - digits.size(), u'0');
    out += digits;
    i += run;
  }
  Y = std::move(out);
}

/** Lines of a selection: split at line feeds (a carriage return before one belongs to the
 *  break); a final break starts no further line. */
template <class Visit>
void ForEachLine(std::u16string_view text, Visit&& visit) {
  // The visitor gets the line without its break and the offset where the next line starts:
  // "a\r\nb\n" gives "a" with 3, then "b" with 5. Empty text makes no call.
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t lf = text.find(u'\n', at);
    const std::size_t end = lf == npos ? text.size() : lf;
    std::u16string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    visit(line, lf == npos ? text.size() : lf + 1);
    at = lf == npos ? text.size() : lf + 1;
  }
}

}  // namespace

std::u16string TEmmet::Indentation(int L) const {
  // ScanLevel lowers L once for a closed element and can take it below 0, so the test for L <= 0
  // also protects the conversion to an unsigned length.
  if (!FExpandOptions.IndentChilds || L <= 0) return {};
  return std::u16string(static_cast<std::size_t>(L), u'\t');
}

// Entry to each nested level. ScanLevel, ExpandGroup, ExpandMultiplication and table values in
// ExpandElement all recurse through here, so the depth limit holds for all of them.
std::u16string TEmmet::ExpandXmlAbbreviation(std::u16string_view text, int indent, bool convertEscapes) {
  if (FRecursiveIndex >= FBounds.Depth) throw TAbandon{TEmmetLimit::Depth};
  ++FRecursiveIndex;
  // The destructor takes the depth back on an exception too. The limit above throws before the
  // increment, so that path has nothing to undo.
  struct TLeave {
    int& Depth;
    ~TLeave() { --Depth; }
  } leave{FRecursiveIndex};
  Charge(text.size() + 1);
  // A level's text is a part of its parent's, whose escapes are already replaced; only the top
  // level and table values need it.
  if (convertEscapes && text.find(u'\\') != npos) {
    std::u16string converted(text);
    ReplaceEscapes(converted);
    return ScanLevel(converted, indent);
  }
  return ScanLevel(text, indent);
}

std::u16string TEmmet::ScanLevel(std::u16string_view T, int indent) {
  const std::size_t n = T.size();
  const bool indentChilds = FExpandOptions.IndentChilds;
  std::size_t S = 0;
  std::size_t P = 0;
  // The number of closing tags pending on entry. Tags above it were opened on this level and must
  // be closed here; those below belong to the callers. It is signed because a run of "^" can lower
  // it below zero, and `pending` is signed so that the comparisons work.
  auto D = static_cast<std::ptrdiff_t>(FTagList.size());
  int L = indentChilds ? indent : 0;
  bool I = false;
  std::u16string R;
  std::u16string E;
  bool atBlank = false;
  const auto pending = [&] { return static_cast<std::ptrdiff_t>(FTagList.size()); };
  const auto pop = [&] {
    std::u16string C = std::move(FTagList.back());
    FTagList.pop_back();
    return C;
  };
  // An inline element loses the indentation and breaks around it so that it stays in the running
  // line. Text without a tag keeps its blanks, which are content.
  const auto appendElement = [&](std::u16string_view X) {
    bool textOnly = false;
    const bool isInline = IsInlineElement(X, &textOnly);
    R += isInline && !textOnly ? TrimBlanks(X) : X;
    return isInline;
  };
  // "^": closes the elements opened on this level and the level's parent.
  const auto climb = [&] {
    // The test is ">=" and not ">", so the tag just below this level, the parent's, is closed too.
    // The parent's own ScanLevel later finds its tag gone and closes nothing.
    while (!FTagList.empty() && pending() >= D) {
      const std::u16string C = pop();
      const bool inlineTag = IsInlineElement(C);
      const std::u16string_view M = Marker(R);
      // A closing tag that starts a line stands at its element's indentation.
      if (M.empty() && EndsWithLineFeed(R) && !inlineTag) R += Indentation(L);
      R += M;
      R += C;
      if (!inlineTag) R += kCrLf;
      if (indentChilds) --L;
    }
  };

  while (P < n) {
    const char16_t c = T[P];
    if (c == u' ') {
      atBlank = true;
      break;
    }
    switch (c) {
      case u'"': {
        // P jumps to the closing quote, and for brackets to the matching one, so operators and
        // blanks inside are not taken as syntax. Without a partner the character is passed like
        // any other.
        const std::size_t quote = T.find(u'"', P + 1);
        if (quote != npos) P = quote;
        break;
      }
      case u'[':
      case u'{': {
        const std::size_t close = MatchingClose(T, P);
        if (close != npos) P = close;
        break;
      }
      case u'(': {
        // An element written directly before the group is expanded first, and S is moved to the
        // bracket because ExpandGroup expects T[S] to be "(".
        if (S < P) {
          R += ExpandElement(T.substr(S, P - S), L, T);
          S = P;
        }
        std::size_t last = P;
        R += ExpandGroup(T, S, L, last);
        CheckSize(R);
        P = last;
        S = P + 1;
        break;
      }
      case u'*': {
        // Q finds the end of what the multiplication consumes: the count and, after ">", the
        // children up to the next ">" or "^". In "li*3>a+b" that is the whole rest.
        // ExpandMultiplication finds the same end by itself from the position of the star, so a
        // change to one scan has to be made in the other.
        std::size_t Q = P + 1;
        while (Q < n && IsDigit(T[Q])) ++Q;
        if (Q < n && T[Q] == u'>') {
          ++Q;
          while (Q < n && T[Q] != u'>' && T[Q] != u'^') ++Q;
        }
        R += ExpandMultiplication(T, S, L, P);
        CheckSize(R);
        S = Q;
        P = Q - 1;
        break;
      }
      case u'+': {
        if (P == n - 1) break;  // a trailing "+" belongs to the name
        const bool segment = S < P;
        if (segment) I = appendElement(ExpandElement(T.substr(S, P - S), L, T));
        // The element before the "+" is closed before its sibling starts, with a caret marker when
        // it is empty. A self-closed element has pushed no closing tag, so it gets just the line
        // break, and an inline one gets none.
        if (pending() > D) {
          const std::u16string C = pop();
          R += Marker(R);
          R += C;
          if (!I) R += kCrLf;
        } else if (segment && !I) {
          R += kCrLf;
        }
        S = P + 1;
        break;
      }
      case u'>': {
        FLoremText.clear();
        const int savedL = L;
        // The parent is held in E and not yet appended, because the child decides whether a line
        // break follows it. It has to be expanded before the children: this pushes its closing
        // tag, from which ResolveEmptyTag names a child written without a name.
        if (S < P) E = ExpandElement(T.substr(S, P - S), L, T);
        // Children of a segment starting with "html" stay at the indentation of their parent,
        // except in the xml syntax.
        if (indentChilds && (FSyntax == u"xml" || T.substr(S, 4) != u"html")) ++L;
        ++P;
        S = P;
        // A lorem token at the start of the children is consumed here and its text waits in
        // FLoremText. In "p>lorem5" nothing follows, so the child is empty and the text is
        // appended after "<p>" below. If more follows, as in "ul>lorem5*3", the next element made
        // picks the text up.
        const std::size_t token = ExpandLoremElement(T.substr(P), L);
        P += token;
        const bool loremEnds = token > 0 && P >= n;
        const std::u16string C = ExpandXmlAbbreviation(T.substr(std::min(P, n)), L, false);
        bool textOnly = false;
        if (IsInlineElement(C, &textOnly)) {
          I = true;
          R += E;
          R += textOnly ? std::u16string_view(C) : TrimBlanks(C);
        } else {
          R += E;
          R += kCrLf;
          R += C;
          if (!EndsWithLineFeed(C)) R += kCrLf;
        }
        if (loremEnds) {
          R += FLoremText;
          FLoremText.clear();
        }
        CheckSize(R);
        // The recursive call has consumed the rest of the level, so the loop ends and the final
        // segment is not expanded a second time. L goes back to the parent's value because its
        // closing tag is still to be placed.
        S = n;
        P = n;
        if (indentChilds) L = savedL;
        break;
      }
      case u'^': {
        if (S < P) appendElement(ExpandElement(T.substr(S, P - S), L, T));
        climb();
        // Each further "^" lowers D by one, which lets `climb` close one more ancestor.
        while (P + 2 < n && T[P + 1] == u'^') {
          --D;
          climb();
          ++P;
        }
        if (indentChilds) ++L;
        S = P + 1;
        // The elements that follow are siblings of the closed parent, opened on this level.
        D = pending();
        break;
      }
      default:
        break;
    }
    ++P;
    // The last segment has no operator behind it, so it is expanded once P passes the end. A
    // segment already consumed by a group, a multiplication or ">" has left S at the end and is
    // skipped.
    if (S < P && S < n && P >= n) {
      std::u16string Y = ExpandElement(T.substr(S), L, T);
      if (pending() > D) {
        const std::u16string C = pop();
        Y += Marker(Y);
        Y += C;
        if (!I && !IsInlineElement(C)) Y += kCrLf;
      }
      R = Join(std::move(R), Y);
      CheckSize(R);
      if (indentChilds) --L;
    }
  }

  // The level's pending tags are closed.
  std::u16string Z;
  while (pending() > D) {
    std::u16string C = pop();
    const bool inlineTag = IsInlineElement(C);
    if (I) {
      Z += C;
      if (!inlineTag) Z += kCrLf;
      I = false;
    } else {
      if (!inlineTag) C.insert(0, Indentation(L));
      if (!Z.empty() && !EndsWithLineFeed(Z) && !inlineTag) Z += kCrLf;
      Z += C;
    }
    if (indentChilds) --L;
  }
  R += Z;
  if (atBlank) return R;

  const bool outermost = FRecursiveIndex == 1;
  // ExpandXmlAbbreviation has already raised the depth, so 1 means the first call. Wrapping waits
  // for the complete result, and a selection whose lines were all taken by a multiplication is not
  // inserted again.
  if (outermost && !SelectionLeft().empty()) R = InsertSelection(std::move(R), SelectionLeft().find(u'\n') == npos);
  if (FTagList.empty() && L == 0) R = std::u16string(TrimBlanks(R));
  if (outermost) {
    // The whole result ends where its last element ends: a trailing break would split the row
    // it is inserted into. A wrapped selection that ended with a break keeps one.
    while (!R.empty() && (R.back() == u'\n' || R.back() == u'\r')) R.pop_back();
    if (FSelectionEndsWithBreak && !R.empty()) R += kCrLf;
  }
  if (!FExpandOptions.AddSlashToEmptyTags) {
    // The form with the blank goes first: "<br />" becomes "<br>". In the other order the blank
    // would be left behind as "<br >".
    ReplaceAll(R, u" />", u">");
    ReplaceAll(R, u"/>", u">");
  }
  return R;
}

// Turns one segment into its opening text and leaves a closing tag in FTagList for the caller to
// pop. The whole segment is first tried as a snippet. Then text, attributes, ids and classes are
// cut off in turn, and the name that remains is looked up, taken as a raw tag or made into an
// element. A name that is not valid gives an empty result.
std::u16string TEmmet::ExpandElement(std::u16string_view segment, int L, std::u16string_view levelText) {
  CountElement();
  Charge(segment.size());
  std::u16string G(TrimBlanks(segment));
  std::u16string value;
  if (LookupSnippet(G, value)) {
    RenumberTabStops(value);
    ReplaceEscapes(value);
    return value;
  }

  // Text content: the first "{" that opens no tab-stop field, to its matching "}".
  std::u16string B;
  // Text is cut out before the other parts so that its characters are not read as syntax:
  // "a{v1.2}" leaves the name "a" and the text "v1.2", not a class "2".
  for (std::size_t from = 0;;) {
    const std::size_t open = G.find(u'{', from);
    if (open == npos) break;
    if (open > 0 && G[open - 1] == u'$') {
      from = open + 1;
      continue;
    }
    const std::size_t close = MatchingClose(G, open);
    if (close != npos) {
      B = G.substr(open + 1, close - open - 1);
      G.erase(open, close - open + 1);
      if (B.find(u"@lorem") != npos) ReplaceLoremTag(u"@lorem", B, L);
    }
    break;
  }

  // Attributes: the first "[...]"; whatever follows it is dropped.
  std::u16string A;
  // Attributes go before ids and classes for the same reason: the dot in "a[href=x.html]" must not
  // start a class.
  if (const std::size_t open = G.find(u'['); open != npos) {
    const std::size_t close = G.find(u']', open);
    if (close != npos) A = G.substr(open + 1, close - open - 1);
    G.erase(open);
  }

  // Ids and classes.
  std::u16string ID;
  std::u16string CL;
  // "div#a.b.c" gives id "a", classes "b c" and leaves the name "div". The run starts with "#" or
  // ".", and each step ends at the next one, so run[at] is a separator on every pass. The two
  // flags keep an attribute without a name: "p." gives class="".
  if (const std::size_t start = G.find_first_of(u"#."); start != npos) {
    std::size_t end = G.find_first_of(kIdClassEnd, start);
    if (end == npos) end = G.size();
    const std::u16string run = G.substr(start, end - start);
    G.erase(start, end - start);
    std::u16string ids;
    std::u16string classes;
    bool anyId = false;
    bool anyClass = false;
    for (std::size_t at = 0; at < run.size();) {
      std::size_t next = run.find_first_of(u"#.", at + 1);
      if (next == npos) next = run.size();
      const std::u16string_view name = std::u16string_view(run).substr(at + 1, next - at - 1);
      std::u16string& list = run[at] == u'#' ? ids : classes;
      (run[at] == u'#' ? anyId : anyClass) = true;
      if (!name.empty()) {
        if (!list.empty()) list += u' ';
        list += name;
      }
      at = next;
    }
    if (anyId) ID = u"id=\"" + ids + u"\"";
    if (anyClass) CL = u"class=\"" + classes + u"\"";
  }

  if (LookupAbbreviation(G, value)) {
    RenumberTabStops(value);
    std::u16string result;
    // A table value that does not start with "<" is itself an abbreviation. It is expanded
    // recursively with its escapes still to be converted, and that call closes its own tags. A
    // value that is a tag gets its indentation here and its closing tag pushed below.
    const bool expanded = !value.empty() && value[0] != u'<';
    if (expanded) {
      result = ExpandXmlAbbreviation(value, L, true);
    } else {
      MergeSnippetAttributes(value, A, ID, CL);
      result = Indentation(L);
      result += value;
    }
    result += B;
    ReplaceEscapes(result);
    if (!expanded) PushClosingTag(value);
    return result;
  }
  if (!A.empty() || !ID.empty() || !CL.empty()) {
    std::u16string result = MakeElement(G, A, ID, CL, B, L);
    ReplaceEscapes(result);
    return result;
  }
  if (!G.empty() && G[0] == u'<') {
    // The text goes in front of the closing tag in the pending entry, so it is written when the
    // tag is popped.
    PushClosingTag(G, B);
    return G;
  }
  if (ExpandLoremElement(levelText, L) > 0) return FLoremText;
  // Text alone has no name to validate.
  if (G.empty() || IsTagValid(G)) {
    std::u16string result = MakeElement(G, u"", u"", u"", B, L);
    ReplaceEscapes(result);
    return result;
  }
  return {};
}

std::u16string TEmmet::MakeElement(std::u16string_view G, std::u16string_view A, std::u16string_view ID,
                                   std::u16string_view CL, std::u16string_view B, int L) {
  // Text without a name or attributes is returned without a tag, and nothing is pushed.
  if (G.empty() && A.empty() && ID.empty() && CL.empty()) return std::u16string(B);
  // The implicit name must be found before this element's closing tag is pushed, because
  // ResolveEmptyTag takes the top of the list as the parent.
  const std::u16string name = G.empty() ? ResolveEmptyTag() : std::u16string(G);
  std::u16string result = Indentation(L);
  result += u'<';
  result += name;
  result += ParseAttributes(A);
  if (!ID.empty()) {
    result += u' ';
    result += ID;
  }
  if (!CL.empty()) {
    result += u' ';
    result += CL;
  }
  result += u'>';
  // Waiting lorem text goes into the first element made after it and is cleared, so it does not
  // appear again in the next one.
  result += FLoremText;
  FLoremText.clear();
  FTagList.push_back(u"</" + name + u">");
  result += B;
  return result;
}

// Each item comes back with a blank in front and its value in double quotes: "href title=x"
// becomes ` href="" title="x"`. Empty items, as between two blanks, add nothing.
std::u16string TEmmet::ParseAttributes(std::u16string_view A) const {
  std::u16string result;
  const auto addItem = [&result](std::u16string_view item) {
    if (item.empty()) return;
    const std::size_t equals = item.find(u'=');
    result += u' ';
    if (equals == npos) {
      result += item;
      result += u"=\"\"";
      return;
    }
    result += item.substr(0, equals + 1);
    const std::u16string_view value = item.substr(equals + 1);
    if (value.empty()) {
      result += u"\"\"";
    } else if (value[0] == u'\'') {
      std::u16string quoted(value);
      std::replace(quoted.begin(), quoted.end(), u'\'', u'"');
      result += quoted;
    } else if (value[0] == u'"') {
      result += value;
      if (value.size() == 1 || value.back() != u'"') result += u'"';  // a quote left open is closed
    } else {
      result += u'"';
      result += value;
      result += u'"';
    }
  };
  if (A.find(u' ') == npos) {
    addItem(A);
    return result;
  }
  // In `title="a b" rel=x` the quote at 6 closes at 10, so the first item is `title="a b"` and the
  // next one starts at 12, behind the blank.
  std::size_t start = 0;
  for (std::size_t i = 0; i < A.size(); ++i) {
    const char16_t c = A[i];
    if (c == u'"' || c == u'\'') {
      // A quoted part runs to the next quote of its kind (or the end) and ends the item.
      const std::size_t close = A.find(c, i + 1);
      const std::size_t end = close == npos ? A.size() : close + 1;
      addItem(A.substr(start, end - start));
      i = end;  // the character after the closing quote is passed over
      start = i + 1;
    } else if (c == u' ') {
      addItem(A.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < A.size()) addItem(A.substr(start));
  return result;
}

// Changes V in place, inserting before the first of the characters searched below. With class="x",
// "<p>" becomes `<p class="x">`, and both "<br/>" and "<br />" become `<br class="x" />`.
void TEmmet::MergeSnippetAttributes(std::u16string& V, std::u16string_view A, std::u16string_view ID,
                                    std::u16string_view CL) const {
  if (A.empty() && ID.empty() && CL.empty()) return;
  std::size_t point = V.find_first_of(u"(+/>^");
  if (point == npos) return;
  const bool atSlash = V[point] == u'/';
  const bool blankBeforeSlash = atSlash && (point == 0 || V[point - 1] == u' ');
  // Before a "/" the text keeps one blank between it and the "/"; elsewhere it brings its own.
  const auto insert = [&](std::u16string text) {
    if (atSlash) {
      text += u' ';
      if (blankBeforeSlash) text.erase(0, 1);
    }
    V.insert(point, text);
  };
  if (!A.empty()) {
    std::u16string attributes = ParseAttributes(A);
    // The first attribute given replaces one of the same name in the value, in its place.
    const std::size_t nameEnd = attributes.find(u'=');
    // The key is the name with "=" and the opening quote, taken from behind the leading blank. For
    // ` href="x"` it is `href="`, which in `<a href="">` is found at 3 and the old attribute ends
    // before 10, giving `<a href="x">`.
    const std::u16string key = nameEnd == npos ? std::u16string() : attributes.substr(1, nameEnd) + u'"';
    const std::size_t at = key.empty() ? npos : V.find(key);
    if (at != npos && at < point) {
      const std::size_t closeQuote = V.find(u'"', at + key.size());
      const std::size_t end = closeQuote == npos ? V.size() : closeQuote + 1;
      // The blank before the old attribute stays; the new text brings none of its own.
      if (at > 0 && V[at - 1] == u' ') attributes.erase(0, 1);
      V.replace(at, end - at, attributes);
      // The insertion point moves by the change in length: in the example above from 10 to 11,
      // where the ">" now stands.
      point = point + attributes.size() - (end - at);
    } else if (!attributes.empty()) {
      insert(std::move(attributes));
    }
  }
  // Both insertions use the same point, so the later one stands first: the class comes before the
  // id, and the id before attributes inserted there.
  if (!ID.empty()) insert(u' ' + std::u16string(ID));
  if (!CL.empty()) insert(u' ' + std::u16string(CL));
}

// Expands the group whose "(" is at T[S] and sets `last` to the final character it consumed, from
// which ScanLevel goes on. Text that is not empty is returned with a line break at its end.
std::u16string TEmmet::ExpandGroup(std::u16string_view T, std::size_t S, int L, std::size_t& last) {
  const std::size_t n = T.size();
  const std::size_t before = FTagList.size();
  std::size_t close = MatchingClose(T, S);
  const bool matched = close != npos;
  if (!matched) close = n - 1;  // the group takes the rest less its last character
  // A multiplied group: ")" and optional numbering after "@", then "*".
  std::size_t star = close + 1;
  if (matched && star < n && T[star] == u'@') {
    ++star;
    if (star < n && T[star] == u'-') ++star;
    while (star < n && IsDigit(T[star])) ++star;
  }
  std::u16string text;
  if (matched && star < n && T[star] == u'*') {
    std::size_t q = star + 1;
    while (q < n && IsDigit(T[q])) ++q;
    text = ExpandMultiplication(T, S, L, star);
    last = q - 1;
    // The children the multiplication took after the count are not the level's.
    if (q < n && T[q] == u'>') {
      ++q;
      while (q < n && T[q] != u'>' && T[q] != u'^') ++q;
      last = q - 1;
    }
  } else {
    // The length is tested first because "()" and a lone "(" have nothing inside, and the unsigned
    // subtraction would wrap for the latter.
    const std::size_t innerLength = close > S + 1 ? close - S - 1 : 0;
    text = ExpandXmlAbbreviation(T.substr(S + 1, innerLength), L, false);
    last = close;
  }
  if (FTagList.size() > before) {
    text += FTagList.back();
    FTagList.pop_back();
  }
  if (!text.empty() && !EndsWithLineFeed(text)) text += kCrLf;
  return text;
}

// Repeats the element or group that starts at S, where `star` is the position of "*". The whole
// element is expanded again in each round, so lorem text and selection lines can differ between
// the copies.
std::u16string TEmmet::ExpandMultiplication(std::u16string_view T, std::size_t S, int L, std::size_t star) {
  const std::size_t n = T.size();
  // The element (or group) and its numbering option after "@", outside braces and groups.
  std::u16string_view X = T.substr(S, star - S);
  std::u16string_view option;
  bool hasOption = false;
  int depth = 0;
  for (std::size_t i = 0; i < X.size(); ++i) {
    const char16_t c = X[i];
    if (c == u'{' || c == u'(' || c == u'[') ++depth;
    else if ((c == u'}' || c == u')' || c == u']') && depth > 0) --depth;
    else if (c == u'@' && depth == 0) {
      option = X.substr(i + 1);
      X = X.substr(0, i);
      hasOption = true;
      break;
    }
  }
  // The brackets around a group are removed by walking back from the last ")" to its partner:
  // "(li+li)" becomes "li+li".
  if (!X.empty() && X.back() == u')') {
    int nesting = 0;
    for (std::size_t i = X.size(); i-- > 0;) {
      if (X[i] == u')') ++nesting;
      else if (X[i] == u'(' && --nesting == 0) {
        X = X.substr(i + 1, X.size() - i - 2);
        break;
      }
    }
  }

  std::size_t q = star + 1;
  while (q < n && IsDigit(T[q])) ++q;
  // A missing count reads as 0, the same as "*0". Both ask for one copy per line of the selection,
  // and without a selection they produce nothing.
  int N = SaturatedNumber(T.substr(star + 1, q - star - 1));
  bool fromSelection = false;
  if (N == 0 && !SelectionLeft().empty()) {
    // One repetition per line of the selection that has text: each takes the next such line.
    std::size_t count = 0;
    ForEachLine(SelectionLeft(), [&](std::u16string_view line, std::size_t) {
      if (!TrimBlanks(line).empty()) ++count;
    });
    N = static_cast<int>(std::min<std::size_t>(count, INT_MAX));
    fromSelection = N > 0;
  }
  // The cap comes before the numbering below, because a descending start is computed from N.
  if (N > FMultiplicationMax) {
    N = FMultiplicationMax;
    Capped(TEmmetLimit::Count);
  }

  // Numbering: from 1 up, or as the "@" option says.
  long long start = 1;
  long long step = 1;
  if (hasOption) {
    // With a count of 3, "@-" numbers 3, 2, 1 and "@-5" numbers 7, 6, 5, since the start is 3 + 5
    // - 1 and the last copy gets the given number. "@5" numbers 5, 6, 7.
    if (!option.empty() && option[0] == u'-') {
      step = -1;
      const std::u16string_view digits = option.substr(1);
      start = digits.empty() ? N : static_cast<long long>(N) + SaturatedNumber(digits) - 1;
    } else if (!option.empty() && IsDigit(option[0])) {
      start = SaturatedNumber(option);
    }
  }

  std::u16string element(X);
  if (q < n && T[q] == u'>') {
    std::size_t end = q + 1;
    while (end < n && T[end] != u'>' && T[end] != u'^') ++end;
    element += T.substr(q, end - q);
  }

  std::u16string result;
  for (int k = 0; k < N; ++k) {
    std::u16string Y = ExpandXmlAbbreviation(element, L, false);
    // Happens when there is no element before the star, as in "ul>lorem5*3", whose lorem token is
    // already consumed. The copy then becomes an implicit element around the waiting text.
    if (Y.empty()) {
      CountElement();
      const std::u16string name = ResolveEmptyTag();
      Y = Indentation(L) + u"<" + name + u">" + FLoremText + u"</" + name + u">";
      FLoremText.clear();
    }
    // The selection goes in before the numbering, because NumberRuns would turn the "$" of a "$#"
    // placeholder into a number.
    if (fromSelection) Y = InsertSelection(std::move(Y), true);
    NumberRuns(Y, start + step * k);
    Charge(Y.size());
    if (!result.empty() && !EndsWithLineFeed(result)) result += kCrLf;
    result += Y;
    CheckSize(result);
    // Each copy uses up the waiting text, so a new one with the same word count is prepared for
    // the next, but not after the last.
    if (FLoremFound && k + 1 < N) {
      FLoremText = GetLoremText(FLoremNr);
      if (FExpandOptions.Wordwrap) FLoremText = WrapText(FLoremText, L);
    }
  }
  return result;
}

// Takes the parent from the top pending closing tag: "</ul>" gives "ul". The search runs from the
// end because an entry may carry text in front of its tag. The elementmap table decides first;
// otherwise an inline parent gives "span" and anything else, including no parent, "div".
std::u16string TEmmet::ResolveEmptyTag() const {
  std::u16string parent;
  if (!FTagList.empty()) {
    const std::u16string& top = FTagList.back();
    const std::size_t open = top.rfind(u"</");
    if (open != npos) {
      const std::size_t close = top.find(u'>', open);
      parent = top.substr(open + 2, (close == npos ? top.size() : close) - open - 2);
    }
  }
  if (!parent.empty()) {
    std::u16string mapped = ReadKey(u"elementmap", parent);
    if (!mapped.empty()) return mapped;
  }
  if (!FExpandOptions.AlwaysAddNewLine && IsInlineName(parent)) return u"span";
  return u"div";
}

// Judges X by its first tag, opening or closing; what comes later does not count. Text without a
// tag is inline and sets `textOnly`, even when AlwaysAddNewLine makes all tags count as not
// inline.
bool TEmmet::IsInlineElement(std::u16string_view X, bool* textOnly) const {
  const std::size_t lt = X.find(u'<');
  if (textOnly != nullptr) *textOnly = lt == npos;
  if (lt == npos) return true;
  if (FExpandOptions.AlwaysAddNewLine) return false;
  std::size_t from = lt + 1;
  if (from < X.size() && X[from] == u'/') ++from;
  std::size_t end = from;
  while (end < X.size() && X[end] != u' ' && X[end] != u'>' && !(X[end] == u'/' && end + 1 < X.size() && X[end + 1] == u'>'))
    ++end;
  return IsInlineName(X.substr(from, end - from));
}

void TEmmet::PushClosingTag(std::u16string_view V, std::u16string_view prefix) {
  if (V.size() < 2 || V.find(u"/>") != npos) return;
  // The name ends at the first blank or ">" (a line break or tab ends it too).
  const std::size_t end = V.find_first_of(u" >\t\r\n\\", 1);
  const std::u16string_view name = end == npos ? V.substr(1, V.size() - 2) : V.substr(1, end - 1);
  std::u16string entry(prefix);
  entry += u"</";
  entry += name;
  entry += u'>';
  FTagList.push_back(std::move(entry));
}

std::u16string_view TEmmet::SelectionLeft() const {
  // A rest made of blanks counts as no selection, so callers can test for empty. The result is a
  // view into FSelection and does not advance FSelectionTaken.
  const std::u16string_view rest = std::u16string_view(FSelection).substr(std::min(FSelectionTaken, FSelection.size()));
  return TrimBlanks(rest).empty() ? std::u16string_view() : rest;
}

// Takes the next line that still has text after trimming and moves FSelectionTaken behind its
// break, so repeated calls walk through the selection. Lines without text are passed over; when
// none is left the result is empty.
std::u16string TEmmet::NextSelectionLine() {
  const std::u16string_view selection = FSelection;
  while (FSelectionTaken < selection.size()) {
    const std::size_t lf = selection.find(u'\n', FSelectionTaken);
    const std::size_t end = lf == npos ? selection.size() : lf;
    std::u16string_view line = selection.substr(FSelectionTaken, end - FSelectionTaken);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    FSelectionTaken = lf == npos ? selection.size() : lf + 1;
    std::u16string text = TrimLineMarker(line);
    if (!text.empty()) return text;
  }
  return {};
}

// With the option on, one leading marker is removed: "12. foo" and "- foo" both give "foo", while
// "-foo" stays because a dash or star needs a blank behind it.
std::u16string TEmmet::TrimLineMarker(std::u16string_view line) const {
  std::u16string_view text = TrimBlanks(line);
  if (FExpandOptions.TrimLineMarkers) {
    std::size_t digits = 0;
    while (digits < text.size() && IsDigit(text[digits])) ++digits;
    if (digits > 0 && digits < text.size() && text[digits] == u'.') {
      text = TrimBlanks(text.substr(digits + 1));
    } else if (text.size() >= 2 && (text[0] == u'*' || text[0] == u'-') && text[1] == u' ') {
      text = TrimBlanks(text.substr(2));
    }
  }
  return std::u16string(text);
}

std::u16string TEmmet::InsertSelection(std::u16string Y, bool single) {
  // The caret markers are dropped because the selection fills the place they marked.
  std::erase(Y, u'|');
  std::u16string text;
  if (single) {
    text = NextSelectionLine();
  } else {
    text = FSelection.substr(FSelectionTaken);
    FSelectionTaken = FSelection.size();
  }
  Charge(Y.size() + text.size());
  // With a placeholder the text goes to each "$#" as it is, without line breaks or indentation of
  // its own.
  if (Y.find(u"$#") != npos) {
    ReplaceAll(Y, u"$#", text);
    CheckSize(Y);
    return Y;
  }
  // Normally just after the last opening tag: closing tags met from the end clear the point.
  std::size_t point = npos;
  std::size_t k = 0;
  // In "\t<li><b></b></li>" the scan passes "</li>" and "</b>", each of which clears the point,
  // then stops at "<b>" with the point just behind it. k counts the tabs directly before that tag
  // and is the indentation used below.
  for (std::size_t i = Y.size(); i-- > 0;) {
    if (Y[i] == u'>') {
      point = i + 1;
    } else if (Y[i] == u'<') {
      if (i + 1 < Y.size() && Y[i + 1] == u'/') {
        point = npos;
      } else {
        while (k < i && Y[i - k - 1] == u'\t') ++k;
        break;
      }
    }
  }
  if (point == npos) return Y;
  if (single) {
    Y.insert(point, text);
    return Y;
  }
  // Several lines go on lines of their own, one level deeper than the tag, and the k tabs put its
  // closing tag back at the tag's depth.
  std::u16string result = Y.substr(0, point);
  result += kCrLf;
  result += FormatSelectionLines(text, static_cast<int>(k) + 1);
  result.append(k, u'\t');
  result += std::u16string_view(Y).substr(point);
  CheckSize(result);
  return result;
}

// Shifts the numbers of fields like "${1:name}" by FTabStopIndex and then adds the number of
// fields found to it. With two fields counted before, "${1:a}" becomes "${3:a}" and the index 3.
// Fields without a colon are not counted.
void TEmmet::RenumberTabStops(std::u16string& V) {
  Charge(V.size());
  int fields = 0;
  for (std::size_t pos = V.find(u"${"); pos != npos; pos = V.find(u"${", pos + 2)) {
    const std::size_t numberStart = pos + 2;
    const std::size_t brace = V.find(u'}', numberStart);
    const std::size_t colon = V.find(u':', numberStart);
    if (brace == npos || colon == npos || colon > brace) continue;
    const std::u16string number = V.substr(numberStart, colon - numberStart);
    // A field whose number is not a plain decimal is text like any other.
    if (number.empty() || number.size() > 9 || !std::all_of(number.begin(), number.end(), IsDigit)) continue;
    ++fields;
    const long long value = SaturatedNumber(number);
    const std::u16string renumbered = NumberText(FTabStopIndex + value);
    if (renumbered.size() != number.size() || renumbered == number) continue;
    V.replace(numberStart, number.size(), renumbered);
    for (std::size_t later = V.find(u"${", numberStart); later != npos; later = V.find(u"${", later + 2)) {
      const std::size_t at = later + 2;
      if (V.compare(at, number.size(), number) == 0 && (at + number.size() >= V.size() || !IsDigit(V[at + number.size()])))
        V.replace(at, number.size(), renumbered);
    }
  }
  FTabStopIndex += fields;
}

// Numbers the markers after the fields counted so far: with FTabStopIndex 2, "<p>|</p>" becomes
// "<p>${3}</p>". The index itself is not advanced, so this has to run once the fields of the
// snippets have been counted.
void TEmmet::MarkersToTabStops(std::u16string& R) const {
  if (R.find(u'|') == npos) return;
  // Lines that share their tab stops (vendor-prefixed lines) number each line from the start,
  // so that the same stop is edited on all of them.
  long long next = FTabStopIndex + 1;
  std::u16string out;
  out.reserve(R.size() + 8);
  for (const char16_t c : R) {
    if (c == u'|') {
      out += u"${";
      out += NumberText(next++);
      out += u'}';
    } else {
      out += c;
      if (c == u'\n' && FMultiCursorTabs) next = FTabStopIndex + 1;
    }
  }
  R = std::move(out);
}

// Lorem text

std::size_t TEmmet::ExpandLoremElement(std::u16string_view U, int L) {
  // Returns the length of the token, or 0 when U does not start with one: "lorem10*3" gives 7 and
  // "loremx" gives 0. On success the text is left in FLoremText, and FLoremFound tells
  // ExpandMultiplication to make new text for each copy.
  if (!U.starts_with(u"lorem")) return 0;
  std::size_t end = 5;
  while (end < U.size() && IsDigit(U[end])) ++end;
  if (end < U.size() && kLoremFollowers.find(U[end]) == npos) return 0;
  const int count = end > 5 ? SaturatedNumber(U.substr(5, end - 5)) : kDefaultLoremWords;
  FLoremText = GetLoremText(count);
  FLoremFound = true;
  if (FExpandOptions.Wordwrap) FLoremText = WrapText(FLoremText, L);
  return end;
}

// Replaces the first tag in the text with its optional count, so "@lorem5" becomes five words.
// Unlike ExpandLoremElement it leaves FLoremText alone.
void TEmmet::ReplaceLoremTag(std::u16string_view tag, std::u16string& text, int L) {
  const std::size_t at = text.find(tag);
  if (at == npos) return;
  std::size_t end = at + tag.size();
  while (end < text.size() && IsDigit(text[end])) ++end;
  const std::size_t digits = end - at - tag.size();
  const int count = digits > 0 ? SaturatedNumber(std::u16string_view(text).substr(at + tag.size(), digits))
                               : kDefaultLoremWords;
  std::u16string lorem = GetLoremText(count);
  if (FExpandOptions.Wordwrap) lorem = WrapText(lorem, L);
  text.replace(at, end - at, lorem);
}

void TEmmet::LoadLorem() {
  if (FLoremLoaded || FFilenameLorem.empty() || !platform::fileExists(FFilenameLorem)) return;
  // Set before reading, so a file that fails or is too large is not tried again. A missing file
  // returns above and is looked for again on the next call.
  FLoremLoaded = true;
  try {
    platform::File file(FFilenameLorem, platform::File::Mode::Read);
    const std::int64_t size = file.size();
    if (size <= 0 || size > kMaxLoremFileBytes) return;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    bytes.resize(file.read(bytes.data(), bytes.size()));
    const DecodedIniText decoded = decodeIniBytes(bytes);
    ForEachLine(decoded.text, [this](std::u16string_view line, std::size_t) {
      const std::u16string_view word = TrimBlanks(line);
      if (!word.empty()) FLorem.emplace_back(word);
    });
  } catch (const std::exception&) {
    FLorem.clear();  // an unreadable list is an empty one
  }
}

// Produces n words and a full stop. The first text opens with two fixed words that count towards
// n, so it has both even when n is smaller.
std::u16string TEmmet::GetLoremText(int n) {
  if (n > FBounds.LoremWords) {
    n = FBounds.LoremWords;
    Capped(TEmmetLimit::LoremWords);
  }
  std::u16string text;
  int have = 0;
  bool capital = true;
  if (FLoremStart) {
    text = u"Lorem ipsum ";
    have = 2;
    capital = false;
    FLoremStart = false;
  }
  // Holds the capped count, so the further copies of a multiplication ask for that many and do not
  // report the limit again.
  FLoremNr = n;
  LoadLorem();
  static constexpr std::u16string_view kPunctuation = u",.;!?";
  const std::size_t words = FLorem.empty() ? kFallbackLorem.size() : FLorem.size();
  // Plain remainders of the generator's output rather than the library's distributions, whose
  // algorithms differ between standard libraries: a seed gives the same text everywhere.
  const auto below = [this](std::size_t bound) { return static_cast<std::size_t>(FRandom() % bound); };
  for (int i = have; i < n; ++i) {
    const std::size_t index = below(words);
    std::u16string word(FLorem.empty() ? kFallbackLorem[index] : std::u16string_view(FLorem[index]));
    // Neither list holds an empty word, since LoadLorem drops blank lines, so word[0] exists.
    if (capital && word[0] > u'Z') {
      const char16_t first = word[0];
      // These letters lie 32 above their capitals, so U+00E9 becomes U+00C9. U+00F7 is the
      // division sign and is left out, as the character 32 below it is the multiplication sign.
      if ((first >= u'a' && first <= u'z') || (first >= u'\u00E0' && first <= u'\u00FE' && first != u'\u00F7'))
        word[0] = static_cast<char16_t>(first - 32);
      capital = false;
    }
    // About 8 words in 60 get a mark, and the last word none because the full stop follows it. The
    // number and order of the draws are part of the result: changing them changes the text a seed
    // gives.
    if (i + 1 < n && below(32767) % 60 < 8) {
      const char16_t mark = kPunctuation[below(kPunctuation.size())];
      word += mark;
      if (mark != u',') capital = true;
    }
    text += word;
    text += u' ';
    Charge(word.size() + 1);
  }
  std::u16string result(TrimBlanks(text));
  result += u'.';
  return result;
}

}  // namespace wexo::emmet
