/** @file ReplaceTemplate.cpp
 *  The replacement of one match from its template. */
#include "app/search/replace/ReplaceTemplate.h"

#include <algorithm>

#include "text/strings/QXUniUtils.h"

namespace wexo::search {

namespace {

// Builds the text that replaces one match in a single pass over the template, left to right: plain
// units are copied, and a "$" or "\" form adds a group, a slice of the subject or a decoded
// character. The order of the tests decides the reading: group digits first, then the forms both
// signs share, then those of "$" or "\" alone. Groups are offsets into the subject, and one that
// is missing or out of range gives empty text. A separate scan tells whether a template needs the
// text around the match.
constexpr std::size_t kNotFound = std::u16string_view::npos;

[[nodiscard]] bool isDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// A unit is a letter when its upper and lower case differ, so digits, and letters of scripts
// without case, count as word breaks for "\I".
[[nodiscard]] bool isLetter(char16_t c) {
  const char16_t one[1] = {c};
  const std::u16string_view s(one, 1);
  return TQXUniUtils::QXWideUppercase(s) != TQXUniUtils::QXWideLowercase(s);
}

/** "\U", "\L", "\I", "\F" applied to a group's text. */
[[nodiscard]] std::u16string caseForm(char16_t form, std::u16string_view text) {
  switch (form) {
    case u'U':
    case u'u': return TQXUniUtils::QXWideUppercase(text);
    case u'L':
    case u'l': return TQXUniUtils::QXWideLowercase(text);
    case u'F':
    case u'f': {
      std::u16string out(text);
      // The rest keeps its case, unlike with "\I": "mY wORD" becomes "MY wORD".
      if (!out.empty()) out.replace(0, 1, TQXUniUtils::QXWideUppercase(text.substr(0, 1)));
      return out;
    }
    default: {  // initial capitals: a letter after a non-letter upper, the others lower
      std::u16string out = TQXUniUtils::QXWideLowercase(text);
      bool atWordStart = true;
      for (std::size_t i = 0; i < out.size(); ++i) {
        const bool letter = isLetter(out[i]);
        if (letter && atWordStart) out.replace(i, 1, TQXUniUtils::QXWideUppercase(std::u16string_view(out).substr(i, 1)));
        // A letter after a non-letter starts a word, so "ab2cd" becomes "Ab2Cd".
        atWordStart = !letter;
      }
      return out;
    }
  }
}

/** The character escape at `at` (just after the backslash), as the expression itself reads it:
 *  "\t", "\n", "\r", "\a", "\e", "\f", "\x" with one or two hex digits, "\x{...}". Appends
 *  it and returns the units it took, 0 for none. */
std::size_t appendEscape(std::u16string_view text, std::size_t at, std::u16string& out) {
  switch (text[at]) {
    case u't': out.push_back(u'\t'); return 1;
    case u'n': out.push_back(u'\n'); return 1;
    case u'r': out.push_back(u'\r'); return 1;
    case u'a': out.push_back(u'\a'); return 1;
    case u'e': out.push_back(char16_t{27}); return 1;
    case u'f': out.push_back(u'\f'); return 1;
    case u'x': break;
    default: return 0;
  }
  char32_t value = 0;
  // Counts the units taken from the "x" on, so it starts at 1 and the digits begin at at + used.
  std::size_t used = 1;
  if (at + 1 < text.size() && text[at + 1] == u'{') {
    const std::size_t close = text.find(u'}', at + 2);
    if (close == kNotFound || close == at + 2) return 0;
    for (std::size_t k = at + 2; k < close; ++k) {
      const int digit = HexDigitValue(text[k]);
      // Testing the value before it is multiplied keeps it within 32 bits however many digits
      // follow: the largest that passes is 0x10FFFF, which grows to at most 0x10FFFFFF and is
      // refused next.
      if (digit < 0 || value > 0x10FFFF) return 0;
      value = value * 16 + static_cast<char32_t>(digit);
    }
    if (value > 0x10FFFF) return 0;
    used = close - at + 1;
  } else {
    // At most two digits are taken: "\x414" gives "A" followed by a plain "4".
    while (used < 3 && at + used < text.size() && HexDigitValue(text[at + used]) >= 0) {
      value = value * 16 + static_cast<char32_t>(HexDigitValue(text[at + used]));
      ++used;
    }
    if (used == 1) return 0;
  }
  // Above the 16-bit range the character becomes a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
  // which splits into 0xD83D and 0xDE00.
  if (value > 0xFFFF) {
    value -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(value));
  }
  return used;
}

[[nodiscard]] bool isCaseForm(char16_t c) noexcept {
  return c == u'U' || c == u'L' || c == u'I' || c == u'F' || c == u'u' || c == u'l' || c == u'i' || c == u'f';
}

}  // namespace

// Whatever a round takes beyond the sign itself is added to i, and the loop's own step passes the
// sign. groupNumber may be empty; a negative number from it means that the name is unknown.
std::u16string ExpandReplaceTemplate(std::u16string_view replaceTemplate, std::u16string_view subject,
                                     const TMatchGroups& groups,
                                     const std::function<int(std::u16string_view)>& groupNumber) {
  std::u16string out;
  out.reserve(replaceTemplate.size() + 16);
  const auto groupText = [&](int g) -> std::u16string_view {
    if (g < 0 || static_cast<std::size_t>(g) >= groups.size()) return {};
    const auto [from, to] = groups[static_cast<std::size_t>(g)];
    if (from == kNotFound || to == kNotFound || from > to || to > subject.size()) return {};
    return subject.substr(from, to - from);
  };
  // The clamp turns npos into the subject's length, so the substr calls below cannot throw.
  // Without groups the match counts as an empty one at offset 0.
  const std::size_t matchFrom = groups.empty() ? 0 : std::min(groups[0].first, subject.size());
  const std::size_t matchTo = groups.empty() ? 0 : std::min(groups[0].second, subject.size());
  // A group number of one or two digits at `at`: two only when that group exists.
  const auto readNumber = [&](std::size_t at, int& number) -> std::size_t {
    // The caller has checked that a digit stands here. With three groups (0 to 2) "$12" is group 1
    // followed by a plain "2"; with thirteen it is group 12. A single digit is taken even when its
    // group does not exist, and then gives nothing.
    number = replaceTemplate[at] - u'0';
    if (at + 1 < replaceTemplate.size() && isDigit(replaceTemplate[at + 1])) {
      const int two = number * 10 + (replaceTemplate[at + 1] - u'0');
      if (static_cast<std::size_t>(two) < groups.size()) {
        number = two;
        return 2;
      }
    }
    return 1;
  };
  // The forms "$" and "\" share; false when `next` is none of them.
  const auto shared = [&](char16_t next) {
    switch (next) {
      case u'&': out.append(groupText(0)); return true;
      case u'`': out.append(subject.substr(0, matchFrom)); return true;
      case u'\'': out.append(subject.substr(matchTo)); return true;
      // An expression without capturing groups has group 0 alone, so "$+" is then the whole match.
      case u'+': out.append(groupText(static_cast<int>(groups.size()) - 1)); return true;
      default: return false;
    }
  };
  const std::size_t n = replaceTemplate.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = replaceTemplate[i];
    // A sign at the very end has nothing to introduce and stands for itself, which also makes the
    // read of the next unit below valid.
    if ((c != u'$' && c != u'\\') || i + 1 >= n) {
      out.push_back(c);
      continue;
    }
    const char16_t next = replaceTemplate[i + 1];
    if (isDigit(next)) {
      int number = 0;
      const std::size_t used = readNumber(i + 1, number);
      out.append(groupText(number));
      i += used;
      continue;
    }
    if (shared(next)) {
      ++i;
      continue;
    }
    if (c == u'$') {
      if (next == u'$') {
        out.push_back(u'$');
        ++i;
      } else if (next == u'_') {
        out.append(subject);
        ++i;
      } else if (next == u'{') {
        const std::size_t close = replaceTemplate.find(u'}', i + 2);
        if (close == kNotFound) {
          // Without a closing brace just the "$" is written; the following rounds read the rest,
          // so forms inside it still work.
          out.push_back(c);
          continue;
        }
        const std::u16string_view name = replaceTemplate.substr(i + 2, close - i - 2);
        int number = -1;
        if (!name.empty() && std::all_of(name.begin(), name.end(), isDigit)) {
          number = 0;
          // The cap keeps a long run of digits from overflowing int; a capped number stays at the
          // cap and is then looked up like any other.
          for (const char16_t d : name) number = std::min(number * 10 + (d - u'0'), 1'000'000);
        } else if (groupNumber && !name.empty()) {
          number = groupNumber(name);
        }
        // An unknown or empty name is copied with its braces, while a number without a group gives
        // nothing.
        if (number < 0) out.append(replaceTemplate.substr(i, close - i + 1));
        else out.append(groupText(number));
        i = close;
      } else {
        out.push_back(c);
      }
      continue;
    }
    // The backslash forms.
    if (next == u'\\' || next == u'$') {
      // Both units are consumed, so "\\n" yields a backslash and an "n", not a line feed.
      out.push_back(next);
      ++i;
    } else if (next == u'g' && i + 2 < n && replaceTemplate[i + 2] == u'<') {
      const std::size_t close = replaceTemplate.find(u'>', i + 3);
      const std::u16string_view name =
          close == kNotFound ? std::u16string_view() : replaceTemplate.substr(i + 3, close - i - 3);
      // A missing ">" leaves the name empty and the number at -1, so i = close below is reached
      // with a real position.
      int number = -1;
      if (!name.empty() && std::all_of(name.begin(), name.end(), isDigit)) {
        number = 0;
        for (const char16_t d : name) number = std::min(number * 10 + (d - u'0'), 1'000'000);
      } else if (groupNumber && !name.empty()) {
        number = groupNumber(name);
      }
      if (number < 0) {
        out.push_back(c);
        continue;
      }
      out.append(groupText(number));
      i = close;
    } else if (isCaseForm(next) && i + 2 < n && isDigit(replaceTemplate[i + 2])) {
      // Case forms are tried before the character escapes: "\f1" is group 1 with a capital first
      // letter, while "\f" without a digit after it is a form feed.
      int number = 0;
      const std::size_t used = readNumber(i + 2, number);
      out.append(caseForm(next, groupText(number)));
      i += 1 + used;
    } else if (const std::size_t used = appendEscape(replaceTemplate, i + 1, out); used > 0) {
      i += used;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Looks at neighbouring units without parsing the forms, so it may say true too often but misses
// none: "$$'" reports true, although it expands to "$'" as plain text.
bool TemplateRefersToSubject(std::u16string_view replaceTemplate) noexcept {
  for (std::size_t i = 0; i + 1 < replaceTemplate.size(); ++i) {
    const char16_t c = replaceTemplate[i];
    const char16_t next = replaceTemplate[i + 1];
    if ((c == u'$' || c == u'\\') && (next == u'`' || next == u'\'')) return true;
    if (c == u'$' && next == u'_') return true;
  }
  return false;
}


}  // namespace wexo::search
