/** @file DocumentFind.cpp
 *  Escapes, the regular-expression find over a document text and one match's replacement. */
#include "app/search/document/DocumentFind.h"

#include <algorithm>
#include <string>

#include "text/strings/QXUniUtils.h"

namespace wexo::search {

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

[[nodiscard]] int hexValue(char16_t c) noexcept {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

[[nodiscard]] bool isDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

[[nodiscard]] bool isLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }
[[nodiscard]] bool isHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }

/** A position inside a surrogate pair moves after the pair: the matcher works on characters. */
[[nodiscard]] std::size_t characterStart(std::u16string_view text, std::size_t pos) noexcept {
  if (pos > 0 && pos < text.size() && isLowSurrogate(text[pos]) && isHighSurrogate(text[pos - 1])) return pos + 1;
  return pos;
}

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
      if (!out.empty()) out.replace(0, 1, TQXUniUtils::QXWideUppercase(text.substr(0, 1)));
      return out;
    }
    default: {  // initial capitals: a letter after a non-letter upper, the others lower
      std::u16string out = TQXUniUtils::QXWideLowercase(text);
      bool atWordStart = true;
      for (std::size_t i = 0; i < out.size(); ++i) {
        const bool letter = isLetter(out[i]);
        if (letter && atWordStart) out.replace(i, 1, TQXUniUtils::QXWideUppercase(std::u16string_view(out).substr(i, 1)));
        atWordStart = !letter;
      }
      return out;
    }
  }
}

[[nodiscard]] bool isCaseForm(char16_t c) noexcept {
  return c == u'U' || c == u'L' || c == u'I' || c == u'F' || c == u'u' || c == u'l' || c == u'i' || c == u'f';
}

}  // namespace

void ExpandEscapes(std::u16string& text) {
  if (text.find(u'\\') == npos) return;
  std::u16string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char16_t c = text[i];
    if (c != u'\\' || i + 1 >= n) {
      out.push_back(c);
      ++i;
      continue;
    }
    const char16_t d = text[i + 1];
    i += 2;
    switch (d) {
      case u'\\': out.append(u"\\\\"); break;
      case u'a': out.push_back(u'\a'); break;
      case u'e': out.push_back(char16_t{27}); break;
      case u'f': out.push_back(u'\f'); break;
      case u't': out.push_back(u'\t'); break;
      case u'n': out.append(u"\r\n"); break;
      case u'r':
        out.append(u"\r\n");
        if (i + 1 < n && text[i] == u'\\' && text[i + 1] == u'n') i += 2;
        break;
      case u'x': {
        // Only the low 16 bits count, so any number of digits converts.
        std::size_t j = i;
        unsigned value = 0;
        while (j < n && hexValue(text[j]) >= 0) {
          value = ((value << 4) | static_cast<unsigned>(hexValue(text[j]))) & 0xFFFFu;
          ++j;
        }
        if (j == i) {
          out.append(u"\\x");
        } else {
          out.push_back(static_cast<char16_t>(value));
          i = j;
        }
        break;
      }
      default:
        out.push_back(u'\\');
        out.push_back(d);
        break;
    }
  }
  text = std::move(out);
}

std::u16string ExpandHitReplacement(std::u16string_view replaceTemplate, std::u16string_view subject,
                                    const TMatchGroups& groups, const std::function<int(std::u16string_view)>& groupNumber) {
  std::u16string out;
  out.reserve(replaceTemplate.size() + 16);
  const auto groupText = [&](int g) -> std::u16string_view {
    if (g < 0 || static_cast<std::size_t>(g) >= groups.size()) return {};
    const auto [from, to] = groups[static_cast<std::size_t>(g)];
    if (from == npos || to == npos || from > to || to > subject.size()) return {};
    return subject.substr(from, to - from);
  };
  const std::size_t matchFrom = groups.empty() ? 0 : std::min(groups[0].first, subject.size());
  const std::size_t matchTo = groups.empty() ? 0 : std::min(groups[0].second, subject.size());
  // A group number of one or two digits at `at`: two only when that group exists.
  const auto readNumber = [&](std::size_t at, int& number) -> std::size_t {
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
      case u'+': out.append(groupText(static_cast<int>(groups.size()) - 1)); return true;
      default: return false;
    }
  };
  const std::size_t n = replaceTemplate.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = replaceTemplate[i];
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
        if (close == npos) {
          out.push_back(c);
          continue;
        }
        const std::u16string_view name = replaceTemplate.substr(i + 2, close - i - 2);
        int number = -1;
        if (!name.empty() && std::all_of(name.begin(), name.end(), isDigit)) {
          number = 0;
          for (const char16_t d : name) number = std::min(number * 10 + (d - u'0'), 1'000'000);
        } else if (groupNumber && !name.empty()) {
          number = groupNumber(name);
        }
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
      out.push_back(next);
      ++i;
    } else if (next == u'g' && i + 2 < n && replaceTemplate[i + 2] == u'<') {
      const std::size_t close = replaceTemplate.find(u'>', i + 3);
      const std::u16string_view name =
          close == npos ? std::u16string_view() : replaceTemplate.substr(i + 3, close - i - 3);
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
      int number = 0;
      const std::size_t used = readNumber(i + 2, number);
      out.append(caseForm(next, groupText(number)));
      i += 1 + used;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool TDocumentRegexFind::Prepare(std::u16string_view expression, bool matchCase, std::u16string* error) {
  if (FPattern && FPattern->Pattern() == expression && FPattern->Options().Caseless == !matchCase) return true;
  FPattern.reset();
  FGroups.clear();
  if (expression.empty()) {
    if (error != nullptr) *error = u"Empty regular expression";
    return false;
  }
  common::TBoundedPattern::TError failure;
  FPattern = common::TBoundedPattern::Compile(expression, common::TRegexOptions{!matchCase, true}, &failure);
  if (!FPattern && error != nullptr) {
    *error = failure.Message.empty() ? std::u16string(u"Invalid regular expression") : failure.Message;
    if (failure.Offset >= 0) {
      const std::string at = std::to_string(failure.Offset);
      *error += u" (" + std::u16string(at.begin(), at.end()) + u")";
    }
  }
  return FPattern != nullptr;
}

TDocumentFindStatus TDocumentRegexFind::Run(std::u16string_view text, std::size_t from, bool notEmpty,
                                            TDocumentHit& hit) {
  if (!FPattern) return TDocumentFindStatus::Failed;
  from = characterStart(text, std::min(from, text.size()));
  const common::TRegexMatch match = FMatcher.Match(*FPattern, text, from, notEmpty);
  switch (match.Status) {
    case common::TRegexMatchStatus::Found: break;
    case common::TRegexMatchStatus::NotFound: return TDocumentFindStatus::NotFound;
    case common::TRegexMatchStatus::LimitHit: return TDocumentFindStatus::LimitHit;
    case common::TRegexMatchStatus::Error: return TDocumentFindStatus::Failed;
  }
  hit = {match.From, match.To - match.From};
  return TDocumentFindStatus::Found;
}

TDocumentFindStatus TDocumentRegexFind::Forward(std::u16string_view text, std::size_t from, bool notEmptyAtFrom,
                                                TDocumentHit& hit) {
  const TDocumentFindStatus status = Run(text, from, notEmptyAtFrom, hit);
  if (status != TDocumentFindStatus::Found) return status;
  const int count = FPattern->CaptureCount();
  FGroups.assign(static_cast<std::size_t>(count) + 1, {npos, npos});
  for (int g = 0; g <= count; ++g) {
    std::size_t a = 0;
    std::size_t b = 0;
    if (FMatcher.Group(g, a, b)) FGroups[static_cast<std::size_t>(g)] = {a, b};
  }
  return status;
}

TDocumentFindStatus TDocumentRegexFind::Backward(std::u16string_view text, std::size_t limit, TDocumentHit& hit) {
  if (!FPattern) return TDocumentFindStatus::Failed;
  limit = std::min(limit, text.size() + 1);
  std::size_t window = std::max<std::size_t>(BackwardWindow, 1);
  // A walk begun at a line start meets the matches a walk from the text's start meets (unless a
  // match runs over that line break), so the previous hit is the one F3 would have stopped at.
  const auto lineStartBefore = [&](std::size_t distance) -> std::size_t {
    if (limit <= distance) return 0;
    const std::size_t at = std::min(limit - distance, text.size());
    if (at == 0) return 0;
    const std::size_t lf = text.rfind(u'\n', at - 1);
    return lf == npos ? 0 : lf + 1;
  };
  std::size_t start = lineStartBefore(window);
  for (;;) {
    bool kept = false;
    std::size_t keptPos = 0;  // where the run that found the kept match began, and how
    bool keptNotEmpty = false;
    std::size_t pos = start;
    bool notEmpty = false;
    while (pos <= text.size()) {
      TDocumentHit found;
      const TDocumentFindStatus status = Run(text, pos, notEmpty, found);
      if (status == TDocumentFindStatus::NotFound) break;
      if (status != TDocumentFindStatus::Found) return status;
      if (found.From >= limit) break;
      kept = true;
      keptPos = pos;
      keptNotEmpty = notEmpty;
      pos = found.From + found.Length;
      notEmpty = found.Length == 0;
    }
    if (kept) {
      // Matching restarts at the kept position for its groups.
      return Forward(text, keptPos, keptNotEmpty, hit);
    }
    if (start == 0) return TDocumentFindStatus::NotFound;
    std::size_t next = start;
    while (next >= start) {
      window = window > npos / 4 ? npos : window * 4;
      next = lineStartBefore(window);
    }
    start = next;
  }
}

TDocumentFindStatus TDocumentRegexFind::MatchesExactly(std::u16string_view text, std::size_t from, std::size_t length) {
  if (from > text.size() || length > text.size() - from) return TDocumentFindStatus::NotFound;
  TDocumentHit hit;
  const TDocumentFindStatus status = Forward(text, from, false, hit);
  if (status != TDocumentFindStatus::Found) return status;
  return hit.From == from && hit.Length == length ? TDocumentFindStatus::Found : TDocumentFindStatus::NotFound;
}

std::u16string TDocumentRegexFind::Replacement(std::u16string_view replaceTemplate, std::u16string_view text) const {
  const common::TBoundedPattern* pattern = FPattern.get();
  return ExpandHitReplacement(replaceTemplate, text, FGroups, [pattern](std::u16string_view name) {
    return pattern != nullptr ? pattern->GroupNumber(name) : -1;
  });
}

}  // namespace wexo::search
