/** @file EmmetFilters.cpp
 *  What the engine does outside the element grammar: the filters named after "|" and the options
 *  they set, the single-line and comment passes over an xml result, css-type expansion with its
 *  vendor prefixes, md-type expansion with lorem text, and the word wrap. */
#include <algorithm>
#include <climits>
#include <iterator>
#include <list>
#include <vector>

#include "app/tools/emmet/Emmet.h"
#include "app/tools/emmet/EmmetStrings.h"

namespace wexo::emmet {

using namespace detail;

namespace {


/** The lines of a text split at CR LF, CR or LF. */
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  // The lines are views into `text`, which must outlive them.
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF is consumed as one break; otherwise an empty line would appear between the two
    // characters.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // Runs even when nothing is left, so an empty text gives one empty line and a text ending in a
  // break gives an empty last one.
  lines.push_back(text.substr(start));
  return lines;
}

// Nothing is put between the lines: "<p>" followed by a tab and "text" gives "<p>text".
std::u16string JoinIntoOneLine(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (const std::u16string_view line : SplitLines(text)) result += TrimBlanks(line);
  return result;
}

// Works on the input character by character, so the "&" of an entity just written is not escaped
// again within the call. Quotes stay as they are.
std::u16string Escaped(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (const char16_t c : text) {
    switch (c) {
      case u'&': result += u"&amp;"; break;
      case u'<': result += u"&lt;"; break;
      case u'>': result += u"&gt;"; break;
      default: result += c;
    }
  }
  return result;
}

/** The text between the two double quotes that follow `key` in `line`; false without them. */
bool QuotedAfter(std::u16string_view line, std::u16string_view key, std::size_t& keyAt, std::u16string& value) {
  // `keyAt` is written even when the function goes on to return false, so use it only after true.
  // Empty quotes count as a value.
  keyAt = line.find(key);
  if (keyAt == npos) return false;
  const std::size_t open = line.find(u'"', keyAt + key.size());
  if (open == npos) return false;
  const std::size_t close = line.find(u'"', open + 1);
  if (close == npos) return false;
  value = line.substr(open + 1, close - open - 1);
  return true;
}

// The break character stays at the end of its line; WrapLines then trims blanks away, while a
// comma or bracket remains visible.
constexpr bool IsWrapBreak(char16_t c) noexcept {
  switch (c) {
    case u'\t': case u' ': case u')': case u',': case u'.': case u':': case u'>': case u']': case u'}': case u'\u00A0':
      return true;
    default:
      return false;
  }
}

/** The lines of `text` wrapped at `width` columns: each line ends at the last break character
 *  that keeps it within the width (one character when there is none). Lines are trimmed; an
 *  empty last line is dropped. */
std::vector<std::u16string_view> WrapLines(std::u16string_view text, int width) {
  std::vector<std::u16string_view> lines;
  // Signed, because `width` may be negative and `start + width` is then compared with `start`.
  const auto n = static_cast<std::ptrdiff_t>(text.size());
  std::ptrdiff_t start = 0;
  while (start < n) {
    if (n - start <= width) {
      lines.push_back(TrimBlanks(text.substr(static_cast<std::size_t>(start))));
      break;
    }
    // The fallback when no break is found, and also what happens for a width of zero or less. It
    // still moves on by one character, so the loop ends. "abcdefgh" at width 5 gives "a", "b", "c"
    // and then "defgh", which fits.
    std::ptrdiff_t breakAt = start;
    // The scan begins one position past the width, so that a blank right after a full line can end
    // it. "hello world" at width 5 breaks at index 5, giving "hello" and "world".
    for (std::ptrdiff_t i = std::min(start + width, n - 1); i >= start; --i) {
      if (IsWrapBreak(text[static_cast<std::size_t>(i)])) {
        breakAt = i;
        break;
      }
    }
    lines.push_back(TrimBlanks(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(breakAt - start + 1))));
    start = breakAt + 1;
  }
  // A text ending in blanks can leave a last piece that trims to nothing.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

// Cuts the filter part off the abbreviation and stores it as FFilters, after taking out the items
// that only set options. Without a "|", or when the syntax has no default filters, the text comes
// back whole, bar included, and filters and options stay as they were.
std::u16string TEmmet::ParseFilters(std::u16string_view abbreviation) {
  const std::size_t bar = abbreviation.find(u'|');
  if (bar == npos) return std::u16string(abbreviation);
  const std::u16string defaults = ReadKey(FSyntax, u"filters");
  if (defaults.empty()) return std::u16string(abbreviation);
  // Typed filters come before the defaults, so they run first, and a typed "w60" wins over a
  // default "w80" below.
  std::u16string filterText(abbreviation.substr(bar + 1));
  filterText += u'|';
  filterText += defaults;

  // Items end at "|", blanks and control characters; a double-quoted part stays in its item.
  std::vector<std::u16string> items;
  std::u16string item;
  for (std::size_t i = 0; i < filterText.size(); ++i) {
    const char16_t c = filterText[i];
    if (c == u'"') {
      const std::size_t close = filterText.find(u'"', i + 1);
      // An unclosed quote takes in all the rest, the appended defaults included.
      const std::size_t end = close == npos ? filterText.size() : close + 1;
      item.append(filterText, i, end - i);
      i = end - 1;
    } else if (c == u'|' || c <= u' ') {
      // Empty items are not stored; the `[0]` accesses below and in ApplyFilters depend on that.
      if (!item.empty()) items.push_back(std::move(item));
      // A moved-from string has an unspecified value, so it is cleared before reuse.
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) items.push_back(std::move(item));

  for (auto it = items.begin(); it != items.end(); ++it) {
    if (SameAscii(*it, u"t")) {
      FExpandOptions.TrimLineMarkers = true;
      // Erasing invalidates the iterator, hence the immediate break. A second "t" stays in the
      // list, where ApplyFilters ignores it.
      items.erase(it);
      break;
    }
  }
  for (auto it = items.begin(); it != items.end(); ++it) {
    if ((*it)[0] != u'w') continue;
    FExpandOptions.Wordwrap = true;
    int width = 0;
    // "w60" sets the width to 60. A bare "w", or one whose number does not parse, turns wrapping
    // on and keeps the configured width.
    if (it->size() > 1 && ParseInteger(std::u16string_view(*it).substr(1), width)) FExpandOptions.WordwrapAt = width;
    items.erase(it);
    break;
  }
  FFilters = std::move(items);
  return std::u16string(abbreviation.substr(0, bar));
}

// Option passes run first, then the filters in list order, and that order shows in the result: "c"
// before "e" escapes the comments too, while after "e" no "<" is left for CommentTags to find.
std::u16string TEmmet::ApplyFilters(std::u16string text) {
  if (FExpandOptions.SingleLine) text = JoinIntoOneLine(text);
  if (FExpandOptions.CommentTags) text = CommentTags(text);
  for (const std::u16string& filter : FFilters) {
    // The first character alone selects the filter; unknown ones change nothing.
    switch (filter[0]) {
      case u'c': text = CommentTags(text); break;
      case u'e': text = Escaped(text); break;
      case u's':
        if (!FExpandOptions.SingleLine) text = JoinIntoOneLine(text);
        break;
      default: break;
    }
    // Checked after each filter because one pass can multiply the text: Escaped turns a single "&"
    // into five characters.
    CheckSize(text);
  }
  return text;
}

std::u16string TEmmet::CommentTags(std::u16string_view text) {
  // A list, so that a comment goes in after its closing tag in constant time; every line present
  // at the start is visited once, the comments inserted on the way are not.
  std::list<std::u16string> lines;
  // List iterators stay valid across insertions, so these still point to their lines after
  // comments have gone in.
  std::vector<std::list<std::u16string>::iterator> originals;
  for (const std::u16string_view line : SplitLines(text)) originals.push_back(lines.emplace(lines.end(), line));
  for (const auto& current : originals) {
    const std::u16string_view line = *current;
    std::size_t idAt = npos;
    std::size_t classAt = npos;
    std::u16string id;
    std::u16string klass;
    const bool hasId = QuotedAfter(line, u"id=", idAt, id);
    const bool hasClass = QuotedAfter(line, u"class=", classAt, klass);
    if (!hasId && !hasClass) continue;
    // Searching backwards from the attribute finds the tag that holds it. With both attributes
    // present, the class position is used.
    const std::size_t lt = line.rfind(u'<', hasClass ? classAt : idAt);
    if (lt == npos) continue;
    const std::size_t blank = line.find(u' ', lt + 1);
    if (blank == npos || blank == lt + 1) continue;
    const std::u16string name(line.substr(lt + 1, blank - lt - 1));

    std::u16string comment = u"<!-- /";
    // A tag with id "a" and class "b" gets the comment "<!-- /#a.b -->".
    if (hasId) comment += u"#" + id;
    if (hasClass) comment += u"." + klass;
    comment += u" -->";

    // The closing tag: the first occurrence of the name on each line counts down after "/" and
    // up otherwise; on this line the count starts just after the name's first character.
    int count = 1;
    // For the lines <div class="x">, <div>, </div>, </div> the count runs 1, 2, 1, 0, so the
    // comment goes after the fourth line.
    auto closing = lines.end();
    for (auto at = current; at != lines.end(); ++at) {
      const std::u16string_view candidate = *at;
      // The search restarts for each commented tag, so the scanned text is charged here; the 1
      // makes empty lines count as well.
      Charge(candidate.size() + 1);
      const std::size_t hit = candidate.find(name, at == current ? lt + 2 : 0);
      if (hit == npos) continue;
      count += hit > 0 && candidate[hit - 1] == u'/' ? -1 : 1;
      if (count == 0) {
        closing = at;
        break;
      }
    }
    // A tag that is never closed, such as <img class="x">, gets no comment.
    if (closing == lines.end()) continue;
    std::size_t tabs = 0;
    while (tabs < closing->size() && (*closing)[tabs] == u'\t') ++tabs;
    // The comment takes the leading tabs of the closing tag, so both line up.
    lines.insert(std::next(closing), std::u16string(tabs, u'\t') + comment);
  }
  std::u16string result;
  for (const std::u16string& line : lines) {
    result += line;
    result += kCrLf;
  }
  return result;
}

std::u16string TEmmet::ExpandCssAbbreviation(std::u16string_view abbreviation) {
  if (abbreviation.empty()) return {};
  std::u16string_view prefix;
  std::u16string_view name = abbreviation;
  if (abbreviation[0] == u'-') {
    const std::size_t second = abbreviation.find(u'-', 1);
    // "-w-abc" splits into "-w-" and "abc", "-abc" into "-" and "abc". A prefix that is not
    // handled below is dropped and adds no vendor lines.
    prefix = second == npos ? abbreviation.substr(0, 1) : abbreviation.substr(0, second + 1);
    name = abbreviation.substr(prefix.size());
  }
  std::u16string value;
  if (!LookupSnippet(name, value)) return {};
  if (!prefix.empty()) {
    const std::u16string plain = value;
    if (prefix == u"-" || prefix == u"-v-") {
      // The plain declaration comes last because in CSS the later of two equal declarations wins,
      // so the standard property overrides the prefixed ones.
      value = u"-webkit-" + plain + std::u16string(kCrLf) + u"-moz-" + plain + std::u16string(kCrLf) + plain;
      FMultiCursorTabs = true;
    } else if (prefix == u"-w-") {
      value = u"-webkit-" + plain + std::u16string(kCrLf) + plain;
      FMultiCursorTabs = true;
    } else if (prefix == u"-m-") {
      value = u"-moz-" + plain + std::u16string(kCrLf) + plain;
      FMultiCursorTabs = true;
    }
    // The value may now hold several declarations, so one colon is not enough: "-w-" on a snippet
    // "a:b" gives "-webkit-a: b", CR LF, "a: b".
    ReplaceAll(value, u":", u": ");
  } else if (const std::size_t colon = value.find(u':'); colon != npos) {
    value.insert(colon + 1, 1, u' ');
  }
  ReplaceEscapes(value);
  return value;
}

std::u16string TEmmet::ExpandMarkdownAbbreviation(std::u16string_view abbreviation) {
  if (abbreviation.empty()) return {};
  std::u16string result;
  // A snippet of that name comes first and may contain "@l" itself. Otherwise the abbreviation is
  // its own text if it contains "@l"; failing both, the result is empty.
  if (LookupSnippet(abbreviation, result)) {
    if (result.find(u"@l") != npos) ReplaceLoremTag(u"@l", result, 0);
  } else if (abbreviation.find(u"@l") != npos) {
    result = abbreviation;
    ReplaceLoremTag(u"@l", result, 0);
  }
  if (result.empty()) return result;
  if (const std::size_t colon = result.find(u':'); colon != npos) result.insert(colon + 1, 1, u' ');
  ReplaceEscapes(result);
  return result;
}

std::u16string TEmmet::WrapText(std::u16string_view text, int indent) const {
  // Tabs count at their display width: 80 columns with 3 tabs of 4 leave 68. The sum is done in
  // long long and clamped, as the product could overflow an int.
  const long long width = static_cast<long long>(FExpandOptions.WordwrapAt) -
                          static_cast<long long>(indent) * FExpandOptions.TabSize;
  const std::vector<std::u16string_view> lines =
      WrapLines(text, static_cast<int>(std::max<long long>(std::min<long long>(width, INT_MAX), INT_MIN)));
  std::u16string result;
  // Room for a CR LF and the tabs per line. A negative indent is raised to 0 first, since it would
  // convert to a huge size.
  result.reserve(text.size() + lines.size() * (2 + static_cast<std::size_t>(std::max(indent, 0))));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first line gets no tabs and the last no line break; both are left to the caller.
    if (i > 0) {
      result += kCrLf;
      if (indent > 0) result.append(static_cast<std::size_t>(indent), u'\t');
    }
    result += lines[i];
  }
  return result;
}

std::u16string TEmmet::FormatSelectionLines(std::u16string_view selection, int tabs) const {
  const std::u16string prefix(static_cast<std::size_t>(std::max(tabs, 0)), u'\t');
  std::u16string result;
  const auto add = [&](std::u16string_view line) {
    result += prefix;
    result += TrimBlanks(line);
    result += kCrLf;
  };
  if (FExpandOptions.Wordwrap) {
    std::u16string flat(selection);
    // Old line breaks become blanks so that the text can flow into new lines.
    ReplaceAll(flat, kCrLf, u" ");
    const long long width = static_cast<long long>(FExpandOptions.WordwrapAt) -
                            static_cast<long long>(tabs) * FExpandOptions.TabSize;
    for (const std::u16string_view line :
         WrapLines(flat, static_cast<int>(std::max<long long>(std::min<long long>(width, INT_MAX), INT_MIN))))
      add(line);
  } else {
    std::size_t start = 0;
    // "<=" lets the piece after a final CR LF, or an empty selection, be looked at once; `start`
    // then passes the size and ends the loop.
    while (start <= selection.size()) {
      std::size_t end = selection.find(kCrLf, start);
      if (end == npos) end = selection.size();
      const std::u16string_view line = selection.substr(start, end - start);
      // Blank lines are dropped here, so "a", an empty line and "b" give two lines.
      if (!TrimBlanks(line).empty()) add(line);
      start = end + 2;
    }
  }
  return result;
}

}  // namespace wexo::emmet
