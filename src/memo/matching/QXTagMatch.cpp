/** @file QXTagMatch.cpp
 *  Tag pairs of HTML and XML documents and embedded sections. */
#include "memo/matching/QXTagMatch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <vector>

#include <QString>

namespace wexo {

namespace {

// Index is 1-based; outside the row the result is 0, which equals none of the characters the
// callers compare with, so they can look one or two characters ahead or back without checking the
// row's bounds first.
char16_t TagCharAt(std::u16string_view text, int index) noexcept {
  return index >= 1 && index <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(index) - 1] : char16_t(0);
}

// Index is 1-based and may be at most one past the row's end, where the rest is empty and nothing
// matches. Further out substr would throw, and in a noexcept function that ends the program.
bool StartsAt(std::u16string_view text, int index, std::u16string_view what) noexcept {
  return index >= 1 && text.substr(static_cast<std::size_t>(index) - 1).starts_with(what);
}

bool IsBlank(char16_t c) noexcept { return c == u' ' || c == u'\t'; }

// The two sets differ in one character: ">" stops the scan to the right and "<" the one to the
// left. Neither holds "?" or "%", so "<?php" stays one token; blanks and "=" are handled by the
// scans themselves.
constexpr std::u16string_view kEndStops = u">()[]{},.;+-/\\!&*#$\"";
constexpr std::u16string_view kStartStops = u"<()[]{},.;+-/\\!&*#$\"";

/** The name that begins at 1-based index of text, up to one of `stops` or the row end. */
std::u16string_view NameAt(std::u16string_view text, int index, std::u16string_view stops) noexcept {
  if (index < 1 || index > static_cast<int>(text.size())) return {};
  const std::u16string_view rest = text.substr(static_cast<std::size_t>(index) - 1);
  // Without a stop find_first_of gives npos, the largest size, and min turns that into the rest of
  // the row. The result is a view into text and lives no longer than the row it came from.
  return rest.substr(0, std::min(rest.size(), rest.find_first_of(stops)));
}

// Comparing the sizes first settles most mismatches cheaply. fromRawData wraps the characters
// without copying them, so both views must stay alive during the call.
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  return QString::fromRawData(reinterpret_cast<const QChar*>(a.data()), static_cast<qsizetype>(a.size()))
             .compare(QString::fromRawData(reinterpret_cast<const QChar*>(b.data()), static_cast<qsizetype>(b.size())),
                      Qt::CaseInsensitive) == 0;
}

/** An HTML element whose end tag may be left out inside another: the next element or its
 *  parent's end closes it. */
bool HasOptionalEndTag(std::u16string_view name) {
  static constexpr std::array<std::u16string_view, 18> kOptional{
      u"li", u"p",  u"dt", u"dd",  u"tr",  u"td",    u"th",    u"option", u"optgroup",
      u"rp", u"rt", u"rb", u"rtc", u"thead", u"tbody", u"tfoot", u"colgroup", u"caption"};
  return std::any_of(kOptional.begin(), kOptional.end(), [&](std::u16string_view n) { return SameName(n, name); });
}

/** The caret column x (0-based) lies in the name of a "</script" or "</style" end tag. */
bool InScriptEndTag(std::u16string_view text, int x) {
  // The x characters before the caret are searched for the last "</"; a ">" between it and the
  // caret means that the end tag is already closed. The position lt is 0-based, so the name begins
  // at the 1-based index lt + 3: in "</script>" lt is 0 and the name starts at 3.
  const std::size_t limit = std::min(static_cast<std::size_t>(std::max(x, 0)), text.size());
  const std::size_t lt = text.substr(0, limit).rfind(u"</");
  if (lt == std::u16string_view::npos || text.substr(lt, limit - lt).find(u'>') != std::u16string_view::npos) return false;
  const std::u16string_view name = NameAt(text, static_cast<int>(lt) + 3, u" \t/><");
  return SameName(name, u"script") || SameName(name, u"style");
}

}  // namespace

// Expects the name in lower case with a slash in front, such as "/br", and compares it exactly;
// callers must convert it before the call.
bool IsVoidElement(std::u16string_view slashName) noexcept {
  // The older table and the void elements of current HTML (embed, source, track, wbr) with the
  // obsolete ones a page may still hold.
  static constexpr std::array<std::u16string_view, 19> kVoid{
      u"/!doctype", u"/area",  u"/base",   u"/basefont", u"/br",    u"/col",  u"/frame",
      u"/hr",       u"/img",   u"/input",  u"/link",     u"/meta",  u"/param", u"/embed",
      u"/source",   u"/track", u"/wbr",    u"/keygen",   u"/bgsound"};
  return std::find(kVoid.begin(), kVoid.end(), slashName) != kVoid.end();
}

// Returns the token around caret column x (0-based) and sets start to its 1-based index, or to 0
// when there is none. One scan to the right finds the end, one to the left the beginning. In
// "<?php echo" with x = 3 the reading starts at index 4, stops at the blank at 6 and goes back to
// "<": the token is "<?php" and start is 1.
std::u16string ScriptTagAt(std::u16string_view row, int x, int& start) {
  start = 0;
  const int len = static_cast<int>(row.size());
  if (x < 0 || x > len) return {};
  int p = 0;
  // The character after the caret is preferred, and the one before it serves when a blank or the
  // row end follows, so a caret touching either side of a token finds it.
  if (x + 1 <= len && !IsBlank(TagCharAt(row, x + 1))) p = x + 1;
  else if (x >= 1) p = x;
  else return {};
  // Step into the token behind the "<"; the scan to the left takes the "<" in again. A row that
  // ends with it yields no token.
  if (TagCharAt(row, p) == u'<') ++p;
  if (p > len) return {};

  int end = len;
  bool endedGt = false;
  for (int e = p; e <= len; ++e) {
    const char16_t c = TagCharAt(row, e);
    if (IsBlank(c)) {
      end = e - 1;
      break;
    }
    if (c == u'=') {
      // The "=" belongs to the token when it completes "<?=" or "<%="; anywhere else, as in "a=b",
      // the token ends before it.
      const bool opener = e >= 3 && TagCharAt(row, e - 2) == u'<' && (TagCharAt(row, e - 1) == u'?' || TagCharAt(row, e - 1) == u'%');
      end = opener ? e : e - 1;
      break;
    }
    if (c == u'>') {
      end = e;
      // Remembered for the scan to the left, which may then take in the "?" or "%" before the ">"
      // and stop there. With the caret between the two characters of "?>" the reading starts at
      // ">" and the token is still "?>".
      endedGt = true;
      break;
    }
    if (kEndStops.find(c) != std::u16string_view::npos) {
      end = e - 1;
      break;
    }
  }

  int s = p;
  for (int i = p - 1; i >= 1; --i) {
    const char16_t c = TagCharAt(row, i);
    if (IsBlank(c)) break;
    if (c == u'<') {
      s = i;
      break;
    }
    if (c == u'=') {
      // An "=" to the left ends the token unless it is the last character of "<?=" or "<%=", whose
      // three characters are then taken in.
      if (i >= 3 && (TagCharAt(row, i - 1) == u'?' || TagCharAt(row, i - 1) == u'%') && TagCharAt(row, i - 2) == u'<') s = i - 2;
      break;
    }
    if (endedGt && (c == u'?' || c == u'%')) {
      s = i;
      break;
    }
    if (kStartStops.find(c) != std::u16string_view::npos) break;
    s = i;
  }
  // Happens when the reading starts on a stop character and nothing to its left joins it; start is
  // still 0 then.
  if (end < s) return {};
  start = s;
  return std::u16string(row.substr(static_cast<std::size_t>(s) - 1, static_cast<std::size_t>(end - s + 1)));
}

TTagMatcher::TTagMatcher(TMatchSource& Source, const TMatchBudget& Budget) : FSource(Source), FBudget(Budget) {}

// Called for a step to a further row, and counts for the whole FindPair call, as the searches
// inside it share one budget. With MaxRows = 100 the hundredth step is allowed and the next one
// fails. Once spent, the budget stays spent until FindPair resets it, so a search nested in
// another ends the outer one at its next step too. The clock is read here, not within a row.
bool TTagMatcher::NextRow() {
  if (FSpent) return false;
  ++FRowsVisited;
  if (FRowsVisited > FBudget.MaxRows || std::chrono::steady_clock::now() - FStart >= FBudget.MaxTime) FSpent = true;
  return !FSpent;
}

// StateAt takes a number of characters, so a 1-based index asks for the state after that character
// has been read. The character counts as code when this state is outside a comment and its
// BracketId is below 1.
bool TTagMatcher::CodeAt(int y, int index) {
  const TStyle st = FSource.StateAt(y, index);
  return !st.Properties.InComment() && st.Properties.BracketId < 1;
}

// Walks back from the caret to the "<" of the tag around it. On entry cx is a 0-based caret
// column; on success cx and cy give the 1-based index and the row of the "<". The result is the
// name, with a slash in front for an end tag. An empty result leaves both coordinates as they
// were.
std::u16string TTagMatcher::TagFromCursor(int& cx, int& cy) {
  if (cy < 0 || cy >= FSource.RowCount()) return {};
  const bool markup = FSource.IsHtml() || FSource.XML();
  // The character after the caret is read first when it opens a tag.
  int from = TagCharAt(Row(cy), cx + 1) == u'<' ? cx + 1 : cx;
  for (int y = cy; y >= 0; --y) {
    const std::u16string_view text = Row(y);
    for (int i = std::min(from, static_cast<int>(text.size())); i >= 1; --i) {
      const char16_t c = text[static_cast<std::size_t>(i) - 1];
      if (c == u'<') {
        const char16_t next = TagCharAt(text, i + 1);
        if (next == u'/') {
          cx = i;
          cy = y;
          return u"/" + std::u16string(NameAt(text, i + 2, u" />"));
        }
        // Sections are passed, so a "<?" or "<%" inside a tag's attributes does not hide the tag
        // around it. A "<" that ends its row has no name and is passed as well.
        if (next == u'?' || next == u'%' || i == static_cast<int>(text.size())) continue;
        std::u16string name(NameAt(text, i + 1, u" /><"));
        // In "<!--note" the name runs on into the comment's text; cut to "!--" it can be
        // recognised here and by FindPair, which refuses it.
        if (name.starts_with(u"!--")) name = u"!--";
        const TStyle st = FSource.StateAt(y, i + 1);
        // In a document that is neither HTML nor XML a "<" may be an operator, so it counts only
        // where the lexer state is HTML.
        if (!markup && st.Properties.ScriptType != TScriptType::scHtml) continue;
        if (st.Properties.InComment() && name != u"!--") continue;
        if (st.Properties.BracketId > 0) continue;
        cx = i;
        cy = y;
        return name;
      }
      if (c == u'>') {
        // A ">" met before any "<" suggests that the caret stands outside a tag. XML takes that at
        // face value; otherwise the walk goes on as long as the lexer state at the ">" is still in
        // a tag.
        if (FSource.XML()) return {};
        if (!FSource.StateAt(y, i).Properties.InTag()) return {};
      }
    }
    if (y > 0) from = static_cast<int>(Row(y - 1).size());
  }
  return {};
}

// Takes the 1-based index x of a tag's "<" and searches forward for the end of the tag, over
// several rows if needed. For "<br />" at index 1 it gives ex = 5 and len = 2, so ex + len = 7 is
// the first index behind the tag. On failure ex, ey and len are not written.
bool TTagMatcher::FindStartTagEnd(int x, int y, int& ex, int& ey, int& len) {
  const bool markup = FSource.IsHtml() || FSource.XML();
  bool inSection = false;
  for (int row = y; row < FSource.RowCount(); ++row) {
    if (row != y && !NextRow()) return false;
    const std::u16string_view text = Row(row);
    for (int i = row == y ? x + 1 : 1; i <= static_cast<int>(text.size()); ++i) {
      const char16_t c = text[static_cast<std::size_t>(i) - 1];
      if (inSection) {
        if (c == u'?' && TagCharAt(text, i + 1) == u'>') {
          inSection = false;
          ++i;
        }
        continue;
      }
      if (c == u'<' && TagCharAt(text, i + 1) == u'?') {
        inSection = true;
        // With the loop's own step this passes both characters. Otherwise the "?" of "<?>" would
        // be read again and, with the ">" behind it, close the section at once.
        ++i;
        continue;
      }
      const bool close = c == u'>' || (c == u'/' && TagCharAt(text, i + 1) == u'>');
      if (close) {
        // The same characters can stand in a comment or an attribute value, so the lexer state
        // decides whether they end the tag.
        const TStyle st = FSource.StateAt(row, i);
        if (st.Properties.InComment() || st.Properties.BracketId >= 1) continue;
        if (!markup) {
          const TScriptType t = st.Properties.ScriptType;
          const bool tagLanguage = t == TScriptType::scHtml || t == TScriptType::scSVG;
          // The state is taken after the closing character and may already name an embedded
          // language; it is accepted then as long as it is also in a tag.
          const bool inTagOfScript = (t == TScriptType::scCSS || t == TScriptType::scJS || t == TScriptType::scHyperscript) &&
                                     st.Properties.InTag();
          if (!tagLanguage && !inTagOfScript) continue;
        }
        ex = i;
        ey = row;
        len = c == u'>' ? 1 : 2;
        return true;
      }
      if (c == u'<' && TagCharAt(text, i + 1) != u'%') {
        const TStyle st = FSource.StateAt(row, i);
        if (st.Properties.InComment() || st.Properties.BracketId >= 1) continue;
        const TScriptType t = st.Properties.ScriptType;
        // A new tag begins before this one has ended. In other languages a "<" outside HTML and
        // SVG states is passed instead.
        if (markup || t == TScriptType::scHtml || t == TScriptType::scSVG) return false;  // a broken tag
      }
    }
  }
  return false;
}

// Tells whether the tag whose "<" is at x, y leaves an element open that needs an end tag.
// Declarations and sections do not, nor do void elements in HTML, nor tags ending in "/>". A tag
// whose end is not found counts as open. The search for that end can run over further rows and
// uses up the shared budget.
bool TTagMatcher::OpensElement(std::u16string_view tagName, int x, int y) {
  if (tagName.empty() || tagName[0] == u'!' || tagName[0] == u'?' || tagName[0] == u'%') return false;
  if (FSource.IsHtml() && IsVoidElement(u"/" + QString::fromRawData(reinterpret_cast<const QChar*>(tagName.data()),
                                                                    static_cast<qsizetype>(tagName.size()))
                                                   .toLower()
                                                   .toStdU16String()))
    return false;
  int tx = 0, ty = 0, len = 0;
  return !(FindStartTagEnd(x, y, tx, ty, len) && len == 2);
}

// Here x is the 1-based index of the end tag's "<", and reading starts just before it. On success
// sx and sy give the "<" of the partner.
bool TTagMatcher::FindStartTag(std::u16string_view name, int x, int y, int& sx, int& sy) {
  // The end tags met on the way back, innermost last. A start tag of the innermost one's name
  // closes it. An HTML element whose end tag may be left out ("<li>" before "</ul>") closes
  // nothing else: it was closed by what follows it. Another start tag closes the innermost end
  // tag of its name with the stray ones after it, and ours, when no end tag of its name is open,
  // is the partner.
  std::vector<std::u16string> open;
  // The rows are read backward, so "-->" enters a comment and "<!--" leaves it. Whether "-->"
  // really ends one is asked of the state three characters earlier, before its first dash.
  bool inComment = false;
  for (int row = y; row >= 0; --row) {
    if (row != y && !NextRow()) return false;
    std::u16string_view text = Row(row);
    for (int i = row == y ? x - 1 : static_cast<int>(text.size()); i >= 1; --i) {
      const char16_t c = text[static_cast<std::size_t>(i) - 1];
      // "-->" ends a comment only where one is open: in text it is text.
      if (!inComment && c == u'>' && i >= 3 && TagCharAt(text, i - 1) == u'-' && TagCharAt(text, i - 2) == u'-' &&
          FSource.StateAt(row, i - 3).Properties.InComment()) {
        inComment = true;
        continue;
      }
      if (c != u'<') continue;
      if (StartsAt(text, i, u"<!--")) {
        inComment = false;
        continue;
      }
      if (inComment) continue;
      if (TagCharAt(text, i + 1) == u'/') {
        const std::u16string_view other = NameAt(text, i + 2, u" \t/>");
        // The name is stored as a copy, because the rows read later may replace the text it was
        // taken from.
        if (!other.empty() && CodeAt(row, i)) open.emplace_back(other);
        continue;
      }
      const std::u16string other(NameAt(text, i + 1, u" \t/><"));
      if (other.empty() || !CodeAt(row, i)) continue;
      const bool opens = OpensElement(other, i, row);
      // OpensElement may have read other rows, and a source may keep just a few at hand, as the
      // worker's keeps four. The old view could then point to replaced text, so the row is fetched
      // again.
      text = Row(row);
      if (!opens) continue;
      const bool ours = SameName(other, name);
      if (!open.empty() && SameName(open.back(), other)) {
        open.pop_back();
        continue;
      }
      // In "<ul><li><ul><li>a</ul></li></ul>", searched from the last end tag, the inner "<li>"
      // meets the open end tags li, ul. Without this line it would remove both, and the inner
      // "<ul>" would be taken for the partner.
      if (FSource.IsHtml() && HasOptionalEndTag(other) && !open.empty()) continue;
      const auto closed = std::find_if(open.rbegin(), open.rend(), [&](const std::u16string& n) { return SameName(n, other); });
      if (closed != open.rend()) {
        // base() of a reverse iterator points one past its element, so prev gives the element
        // itself. For "<div><b>x</i></b></div>" the list is b, i when "<b>" is reached; both go,
        // and "<div>" then finds the list empty and is the partner.
        open.erase(std::prev(closed.base()), open.end());
      } else if (ours) {
        sx = i;
        sy = row;
        return true;
      }
    }
  }
  return false;
}

// Here x is the 1-based index just behind the start tag, from which the text is read forward. On
// success ex and ey give the "<" of the partner.
bool TTagMatcher::FindEndTag(std::u16string_view name, int x, int y, int& ex, int& ey) {
  // The elements open since ours, innermost last, ours first. An end tag closes the innermost
  // open element of its name and every one opened inside it whose end tag is implied ("<li>"
  // before "</ul>"); an end tag that closes none is passed.
  std::vector<std::u16string> open{std::u16string(name)};
  bool inComment = false;
  bool inSection = false;
  // Stricter than CodeAt: line comments are excluded too, and BracketId must be negative, so 0
  // does not pass here.
  const auto code = [&](int row, int i) {
    const TStyle st = FSource.StateAt(row, i);
    return !st.Properties.InComment() && !st.Properties.InLineComment() && st.Properties.BracketId < 0;
  };
  const int rows = FSource.RowCount();
  int row = y;
  int i = x;  // the 1-based index read next
  std::u16string_view text = Row(row);
  // A plain loop over rows would not do, since passing a start tag can move both row and i. An
  // empty row is left at once because i = 1 is already beyond its size.
  while (row < rows) {
    if (i > static_cast<int>(text.size())) {
      if (++row >= rows || !NextRow()) return false;
      text = Row(row);
      i = 1;
      continue;
    }
    if (inComment) {
      if (StartsAt(text, i, u"-->")) {
        inComment = false;
        i += 3;
      } else {
        ++i;
      }
      continue;
    }
    if (inSection) {
      if (StartsAt(text, i, u"?>")) {
        inSection = false;
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    if (StartsAt(text, i, u"<!--")) {
      inComment = true;
      i += 4;
      continue;
    }
    if (StartsAt(text, i, u"<?")) {
      inSection = true;
      i += 2;
      continue;
    }
    if (text[static_cast<std::size_t>(i) - 1] != u'<') {
      ++i;
      continue;
    }
    if (TagCharAt(text, i + 1) != u'/') {
      const std::u16string other(NameAt(text, i + 1, u" \t/><"));
      if (other.empty() || !code(row, i)) {
        ++i;
        continue;
      }
      // "<br />", "<img …>" and "<x/>" open nothing. The tag is passed as a whole, so the ">"
      // or "/>" of its attribute values counts for nothing.
      if (OpensElement(other, i, row)) open.push_back(other);
      int tx = 0, ty = 0, len = 0;
      if (FindStartTagEnd(i, row, tx, ty, len)) {
        row = ty;
        i = tx + len;
      } else {
        // The tag has no end that could be found, so reading resumes right behind its name, in the
        // same row.
        i += 1 + static_cast<int>(other.size());
      }
      // The search for the tag's end may have changed the row or replaced the text behind the
      // view, so it is fetched again in either case.
      text = Row(row);
      continue;
    }
    const std::u16string_view other = NameAt(text, i + 2, u" \t/>");
    if (other.empty() || !code(row, i)) {
      ++i;
      continue;
    }
    // Searching from the back finds the innermost element of that name. With div, div open, the
    // first "</div>" closes the inner one and the second reaches ours.
    const auto closed = std::find_if(open.rbegin(), open.rend(), [&](const std::u16string& n) { return SameName(n, other); });
    if (closed == open.rend()) {
      i += 2;
      continue;
    }
    // The first entry is the element the search began with, so this end tag is the partner, even
    // if elements opened inside it are still on the list.
    if (std::prev(closed.base()) == open.begin()) {
      ex = i;
      ey = row;
      return true;
    }
    // Removes the element together with those opened inside it: with ul, li, b open, "</li>"
    // leaves ul.
    open.erase(std::prev(closed.base()), open.end());
    i += 2;
  }
  return false;
}

// Pairs the opening and closing marks of a "<?" or "<%" section. The token and its 1-based start
// must come from ScriptTagAt for row y. An opening mark is searched forward from, a closing one
// backward; pair is written on success alone.
bool TTagMatcher::FindSection(int x, int y, const std::u16string& token, int start, TTagPair& pair) {
  static_cast<void>(x);
  const bool php = token.starts_with(u"<?");
  const bool asp = token.starts_with(u"<%");
  // Tokens such as "<?xml" are refused here, which lets FindPair go on with its ordinary tag
  // search.
  if ((php && token != u"<?" && token != u"<?=" && token != u"<?php") || (asp && token != u"<%" && token != u"<%="))
    return false;
  if (php || asp) {
    const char16_t mark = php ? u'?' : u'%';
    for (int row = y; row < FSource.RowCount(); ++row) {
      if (row != y && !NextRow()) return false;
      const std::u16string_view text = Row(row);
      for (int i = row == y ? start + static_cast<int>(token.size()) : 1; i < static_cast<int>(text.size()); ++i) {
        if (text[static_cast<std::size_t>(i) - 1] != mark || TagCharAt(text, i + 1) != u'>') continue;
        if (php) {
          // A "?>" inside a here-document does not close the section.
          const TStyle st = FSource.StateAt(row, i);
          if (st.Block.Id == -2 && !st.Block.HereDocString.empty()) continue;
        }
        pair.StartY = y;
        pair.StartX = start;
        // The "<" is not counted, as with tag names: "<?php" gives 4. A section has no separate
        // end of a start tag, so the StartEnd fields point at the opener's first character.
        pair.StartLen = static_cast<int>(token.size()) - 1;
        pair.StartEndY = y;
        pair.StartEndX = start;
        pair.StartEndLen = 1;
        pair.EndY = row;
        pair.EndX = i;
        pair.EndLen = 2;
        return true;
      }
    }
    return false;
  }
  if (token != u"?>" && token != u"%>") return false;
  const std::u16string_view opener = token == u"?>" ? u"<?" : u"<%";
  for (int row = y; row >= 0; --row) {
    if (row != y && !NextRow()) return false;
    const std::u16string_view text = Row(row);
    // In the token's own row just the text before it is searched; rfind then gives the nearest
    // opener to the left.
    const std::size_t limit = row == y ? static_cast<std::size_t>(std::max(start - 1, 0)) : text.size();
    const std::size_t p = text.substr(0, limit).rfind(opener);
    if (p == std::u16string_view::npos) continue;
    int s = 0;
    // The 0-based p plus 1 is the caret column right behind the "<", so the whole opener is read,
    // "<?php" as well as "<?". The lower bound of 2 below keeps StartLen at 1 or more.
    const std::u16string open = ScriptTagAt(text, static_cast<int>(p) + 1, s);
    pair.StartY = row;
    pair.StartX = static_cast<int>(p) + 1;
    pair.StartLen = std::max(static_cast<int>(open.size()), 2) - 1;
    pair.StartEndY = row;
    pair.StartEndX = pair.StartX;
    pair.StartEndLen = 1;
    pair.EndY = y;
    pair.EndX = start;
    pair.EndLen = 2;
    return true;
  }
  return false;
}

// Here x is a 0-based caret column, while the columns put into pair are 1-based. A true result
// does not promise both halves: a start tag without a partner is reported alone, and so is an end
// tag. The counters are reset first, so each call has a full budget.
bool TTagMatcher::FindPair(int x, int y, TTagPair& pair) {
  FStart = std::chrono::steady_clock::now();
  FRowsVisited = 0;
  FSpent = false;
  pair = {};
  if (y < 0 || y >= FSource.RowCount()) return false;
  const std::u16string_view text = Row(y);
  if (text.empty() || x < 0 || x > static_cast<int>(text.size())) return false;
  const TStyle here = FSource.StateAt(y, x);
  if (here.Properties.InComment() || here.Properties.BracketId >= 1) return false;

  if (FSource.IsHtml()) {
    int start = 0;
    const std::u16string token = ScriptTagAt(text, x, start);
    // Sections go first, as their marks would be skipped by the tag search that follows.
    if (!token.empty() && FindSection(x, y, token, start, pair)) return true;
    pair = {};
    // Inside a script or a style only the element's own end tag is a tag.
    const TScriptType t = here.Properties.ScriptType;
    if (t != TScriptType::scNone && t != TScriptType::scHtml && t != TScriptType::scSVG && !InScriptEndTag(text, x))
      return false;
  }

  int cx = x;
  int cy = y;
  const std::u16string name = TagFromCursor(cx, cy);
  if (name.empty() || name == u"/" || name == u"!--" || name == u"%" || name == u"?" || name == u"?php") return false;
  if (name[0] == u'/') {
    const std::u16string_view bare = std::u16string_view(name).substr(1);
    pair.EndY = cy;
    pair.EndX = cx;
    // Counts "</", the name and ">", so "</div>" gives 3 + 3 = 6. StartLen is set before the
    // search and therefore does not show that a start tag was found.
    pair.EndLen = static_cast<int>(bare.size()) + 3;
    pair.StartLen = static_cast<int>(bare.size());
    int sx = 0;
    int sy = 0;
    if (FindStartTag(bare, cx, cy, sx, sy)) {
      pair.StartX = sx;
      pair.StartY = sy;
      int ex = 0;
      int ey = 0;
      int len = 0;
      if (FindStartTagEnd(sx, sy, ex, ey, len)) {
        pair.StartEndX = ex;
        pair.StartEndY = ey;
        pair.StartEndLen = len;
      }
    }
    return true;
  }
  // Declarations have no partner in XML. In HTML "<!doctype" goes on and is paired with its own
  // ">" through the table of void elements.
  if (FSource.XML() && (name[0] == u'!' || name[0] == u'?')) return false;
  pair.StartX = cx;
  pair.StartY = cy;
  pair.StartLen = static_cast<int>(name.size());
  int ex = 0;
  int ey = 0;
  int len = 0;
  if (!FindStartTagEnd(cx, cy, ex, ey, len)) return true;  // a broken start tag keeps Start alone
  pair.StartEndX = ex;
  pair.StartEndY = ey;
  pair.StartEndLen = len;
  const std::u16string lower =
      QString::fromStdU16String(u"/" + name).toLower().toStdU16String();
  // A tag that closes itself is its own partner: for "<br>" at index 1 both StartEndX and EndX are
  // 4 with length 1.
  if (len == 2 || (FSource.IsHtml() && IsVoidElement(lower))) {
    pair.EndX = ex;
    pair.EndY = ey;
    pair.EndLen = len;
    return true;
  }
  int tx = 0;
  int ty = 0;
  // Reading starts behind the tag's ">" or "/>", so nothing in its attributes is taken for a tag.
  // If the search fails, the End fields keep their defaults and the start tag is still reported.
  if (FindEndTag(name, ex + len, ey, tx, ty)) {
    pair.EndX = tx;
    pair.EndY = ty;
    pair.EndLen = static_cast<int>(name.size()) + 3;
  }
  return true;
}

}  // namespace wexo
