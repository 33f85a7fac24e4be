/** @file DocumentFind.cpp
 *  The regular-expression find over a document text and one match's replacement. */
#include "app/search/document/DocumentFind.h"
#include "text/strings/QXUniUtils.h"

#include <algorithm>
#include <string>

namespace wexo::search {

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

[[nodiscard]] bool isLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }
[[nodiscard]] bool isHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }

/** A position inside a surrogate pair moves after the pair: the matcher works on characters. */
[[nodiscard]] std::size_t characterStart(std::u16string_view text, std::size_t pos) noexcept {
  if (pos > 0 && pos < text.size() && isLowSurrogate(text[pos]) && isHighSurrogate(text[pos - 1])) return pos + 1;
  return pos;
}

}  // namespace

namespace {

[[nodiscard]] std::size_t doubled(std::size_t n) noexcept { return n > npos / 4 ? npos / 2 : n * 2; }

// The largest window a search that moves on keeps.
constexpr std::size_t kSlidingRows = 256 * 1024;
constexpr std::size_t kSlidingUnits = 4 * 1024 * 1024;

/** A piece [Base, End) of the document's text, widened as a search needs. */
class TTextWindow {
public:
  TTextWindow(const TDocumentText& source, std::size_t at) : FSource(source), FSize(source.Size()), FBase(at), FEnd(at) {}

  [[nodiscard]] std::u16string_view Text() const noexcept { return FText; }
  [[nodiscard]] std::size_t Base() const noexcept { return FBase; }
  [[nodiscard]] std::size_t End() const noexcept { return FEnd; }
  [[nodiscard]] bool AtEnd() const noexcept { return FEnd >= FSize; }

  /** Reads on to `end`, and past a line break or a first surrogate there: at a piece's end the
   *  matcher takes the one for the last break ("^" fails), a CR for a whole break (its LF would
   *  make a second) and the other for a broken pair. */
  void ReadTo(std::size_t end) {
    end = std::min(end, FSize);
    if (end > FEnd) {
      FSource.Read(FEnd, end, FText);
      FEnd = end;
    }
    while (FEnd < FSize && !FText.empty() &&
           (FText.back() == u'\n' || FText.back() == u'\r' || isHighSurrogate(FText.back()))) {
      FSource.Read(FEnd, FEnd + 1, FText);
      ++FEnd;
    }
  }
  /** Reads the text from `from` to the current start. */
  void ReadFrom(std::size_t from) {
    if (from >= FBase) return;
    if (FText.empty()) {
      FSource.Read(from, FBase, FText);
      FBase = from;
      return;
    }
    std::u16string before;
    before.reserve(FBase - from + FText.size());
    FSource.Read(from, FBase, before);
    before += FText;
    FText = std::move(before);
    FBase = from;
  }

  /** Empty at `at`, keeping the memory. */
  void Restart(std::size_t at) {
    FText.clear();
    FBase = FEnd = at;
  }

private:
  const TDocumentText& FSource;
  std::size_t FSize;
  std::size_t FBase;
  std::size_t FEnd;
  std::u16string FText;
};

/** The start of the row `rows` rows after `row`, or of the row after the one `units` after `at`,
 *  whichever comes first. */
[[nodiscard]] std::size_t windowEnd(const TDocumentText& source, int row, std::size_t at, std::size_t rows,
                                    std::size_t units) {
  const std::size_t byRows = static_cast<std::size_t>(row) + std::min<std::size_t>(rows, 0x7FFFFFFF);
  const std::size_t byUnits =
      units >= source.Size() - std::min(at, source.Size()) ? npos : static_cast<std::size_t>(source.RowAt(at + units)) + 1;
  const std::size_t end = std::min(byRows, byUnits);
  return end >= static_cast<std::size_t>(source.Rows()) ? source.Size() : source.RowStart(static_cast<int>(end));
}

/** The last place in (0, pos] of the piece where a line begins (after an LF, or after a CR that
 *  no LF follows), else npos. */
[[nodiscard]] std::size_t lineStartAtOrBefore(std::u16string_view piece, std::size_t pos) noexcept {
  while (pos > 0) {
    const std::size_t brk = piece.find_last_of(u"\r\n", pos - 1);
    if (brk == npos) return npos;
    if (piece[brk] == u'\n' || brk + 1 >= piece.size() || piece[brk + 1] != u'\n') return brk + 1;
    pos = brk;  // between the CR and the LF of a pair
  }
  return npos;
}

/** The first place after a line break at or after `at` of the piece, else npos. */
[[nodiscard]] std::size_t lineStartAfter(std::u16string_view piece, std::size_t at) noexcept {
  const std::size_t brk = piece.find_first_of(u"\r\n", at);
  if (brk == npos) return npos;
  return piece[brk] == u'\r' && brk + 1 < piece.size() && piece[brk + 1] == u'\n' ? brk + 2 : brk + 1;
}

}  // namespace

namespace {

[[nodiscard]] bool isBreakUnit(char32_t c) noexcept { return c == u'\n' || c == u'\r'; }

/** What one escape at p[at] (just after its backslash) may match: -1 any character that may be
 *  a line break, else the one character it stands for, or 0 for none that is (an assertion, a
 *  class without CR and LF, a back reference). `used` receives its units after the backslash. */
[[nodiscard]] long escapeMeaning(std::u16string_view p, std::size_t at, bool inClass, std::size_t& used) {
  used = 1;
  if (at >= p.size()) return 0;
  const char16_t d = p[at];
  switch (d) {
    case u'n': return u'\n';
    case u'r': return u'\r';
    case u't': return u'\t';
    case u'a': return 7;
    case u'e': return 27;
    case u'f': return 12;
    case u'b': return inClass ? 8 : 0;
    // Classes and properties that hold CR or LF, any-character forms, octal and control forms.
    case u's': case u'v': case u'R': case u'D': case u'W': case u'H': case u'X': case u'C':
    case u'p': case u'P': case u'c': case u'0': case u'o':
      return -1;
    case u'N': return at + 1 < p.size() && p[at + 1] == u'{' ? -1 : 0;
    case u'x': {
      long value = 0;
      if (at + 1 < p.size() && p[at + 1] == u'{') {
        const std::size_t close = p.find(u'}', at + 2);
        if (close == npos) return -1;
        for (std::size_t k = at + 2; k < close; ++k) {
          if (HexDigitValue(p[k]) < 0 || value > 0x10FFFF) return -1;
          value = value * 16 + HexDigitValue(p[k]);
        }
        used = close - at + 1;
        return value;
      }
      while (used < 3 && at + used < p.size() && HexDigitValue(p[at + used]) >= 0) value = value * 16 + HexDigitValue(p[at + used++]);
      return value;
    }
    default: break;
  }
  if (d >= u'1' && d <= u'9') {
    // A back reference repeats what a group took; more digits may be an octal character.
    if (at + 1 < p.size() && p[at + 1] >= u'0' && p[at + 1] <= u'9') return -1;
    return inClass ? -1 : 0;
  }
  return d;  // the character itself (also \d, \w, \h, \S, \V and the assertions: none a break)
}

[[nodiscard]] bool isSafeEscapeLetter(char16_t d) noexcept {
  // Escapes whose "character" above is only a letter naming a class or an assertion.
  switch (d) {
    case u'd': case u'w': case u'h': case u'S': case u'V': case u'N': case u'A': case u'z': case u'Z':
    case u'G': case u'K': case u'B': case u'E': case u'Q': case u'g': case u'k':
      return true;
    default: return false;
  }
}

}  // namespace

bool MayMatchLineBreak(std::u16string_view p) {
  // Verbs may set another line-break convention, under which "." takes CR or LF.
  if (p.find(u"(*") != npos) return true;
  bool dotAll = false;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    if (p[i] != u'(' || p[i + 1] != u'?') continue;
    for (std::size_t k = i + 2; k < p.size() && ((p[k] >= u'a' && p[k] <= u'z') || (p[k] >= u'A' && p[k] <= u'Z') || p[k] == u'^' || p[k] == u'-'); ++k) {
      if (p[k] == u's') dotAll = true;
    }
  }
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = p[i];
    if (isBreakUnit(c)) return true;
    if (c == u'.' && dotAll) return true;
    if (c == u'\\') {
      if (i + 1 >= n) return false;
      if (p[i + 1] == u'Q') {
        // Quoted characters up to "\E".
        const std::size_t end = p.find(u"\\E", i + 2);
        const std::u16string_view quoted = p.substr(i + 2, end == npos ? npos : end - i - 2);
        if (quoted.find_first_of(u"\r\n") != npos) return true;
        if (end == npos) return false;
        i = end + 1;
        continue;
      }
      std::size_t used = 0;
      const long meaning = escapeMeaning(p, i + 1, false, used);
      if (meaning < 0 || (!isSafeEscapeLetter(p[i + 1]) && isBreakUnit(static_cast<char32_t>(meaning)))) return true;
      i += used;
      continue;
    }
    if (c != u'[') continue;
    // A class: negated ones take line breaks unless they name them, which is rare enough to
    // count them all; so do POSIX names but the ones without control characters.
    std::size_t k = i + 1;
    if (k < n && p[k] == u'^') return true;
    if (k < n && p[k] == u']') ++k;
    while (k < n && p[k] != u']') {
      long value = 0;
      if (p[k] == u'[' && k + 1 < n && p[k + 1] == u':') {
        const std::size_t close = p.find(u":]", k + 2);
        if (close == npos) return true;
        const std::u16string_view name = p.substr(k + 2, close - k - 2);
        static constexpr std::u16string_view kSafe[] = {u"alpha", u"digit", u"alnum", u"upper", u"lower", u"punct",
                                                        u"xdigit", u"word", u"graph", u"print", u"blank"};
        if (std::find(std::begin(kSafe), std::end(kSafe), name) == std::end(kSafe)) return true;
        k = close + 2;
        continue;
      }
      if (p[k] == u'\\') {
        std::size_t used = 0;
        value = escapeMeaning(p, k + 1, true, used);
        if (value < 0) return true;
        const bool named = k + 1 < n && isSafeEscapeLetter(p[k + 1]) && p[k + 1] != u'E' && p[k + 1] != u'Q';
        k += used + 1;
        if (named) continue;
      } else {
        value = p[k];
        ++k;
      }
      if (isBreakUnit(static_cast<char32_t>(value))) return true;
      if (k + 1 < n && p[k] == u'-' && p[k + 1] != u']') {
        // A range: its upper end.
        long upper = 0;
        if (p[k + 1] == u'\\') {
          std::size_t used = 0;
          upper = escapeMeaning(p, k + 2, true, used);
          if (upper < 0) return true;
          k += used + 2;
        } else {
          upper = p[k + 1];
          k += 2;
        }
        if (value <= u'\r' && upper >= u'\n') return true;
      }
    }
    i = k;
  }
  return false;
}

bool TDocumentRegexFind::Prepare(std::u16string_view expression, bool matchCase, std::u16string* error) {
  if (FPattern && FPattern->Pattern() == expression && FPattern->Options().Caseless == !matchCase) return true;
  FPattern.reset();
  FGroups.clear();
  FGroupsText.clear();
  if (expression.empty()) {
    if (error != nullptr) *error = u"Empty regular expression";
    return false;
  }
  common::TBoundedPattern::TError failure;
  FPattern = common::TBoundedPattern::Compile(expression, common::TRegexOptions{!matchCase, true, true}, &failure);
  if (!FPattern) {
    if (error != nullptr) {
      *error = failure.Message.empty() ? std::u16string(u"Invalid regular expression") : failure.Message;
      if (failure.Offset >= 0) {
        const std::string at = std::to_string(failure.Offset);
        *error += u" (" + std::u16string(at.begin(), at.end()) + u")";
      }
    }
    return false;
  }
  // Look-behinds inside look-behinds reach back by their sum: every one is counted at the
  // longest (a named group is counted too, which only reads a little more).
  std::size_t lookBehinds = 1;
  for (std::size_t i = 0; i + 1 < expression.size(); ++i)
    if (expression[i] == u'(' && (expression[i + 1] == u'?' || expression[i + 1] == u'*')) ++lookBehinds;
  // "\G" and the verbs ("(*COMMIT)", ...) make an answer depend on where a search starts.
  FSlides = !FPattern->Anchored() && expression.find(u"\\G") == npos && expression.find(u"(*") == npos;
  FMultiLine = MayMatchLineBreak(expression);
  FWalkPoints.clear();
  FWalkStamp = 0;
  const std::size_t reach = FPattern->MaxLookBehind();
  FLookBehindUnits = reach > npos / 8 / lookBehinds ? npos / 4 : 2 * reach * lookBehinds + 2;
  return true;
}

std::size_t TDocumentRegexFind::ContextStart(const TDocumentText& text, std::size_t at) const {
  if (at == 0) return 0;
  const int own = text.RowAt(at);
  const int byReach = text.RowAt(at - std::min(at, FLookBehindUnits));
  return text.RowStart(std::max(std::min(own - 1, byReach), 0));
}

void TDocumentRegexFind::KeepGroups(std::u16string_view window, std::size_t base) {
  const int count = FPattern->CaptureCount();
  FGroups.assign(static_cast<std::size_t>(count) + 1, {npos, npos});
  std::size_t low = npos;
  std::size_t high = 0;
  for (int g = 0; g <= count; ++g) {
    std::size_t a = 0;
    std::size_t b = 0;
    if (!FMatcher.Group(g, a, b)) continue;
    FGroups[static_cast<std::size_t>(g)] = {base + a, base + b};
    low = std::min(low, a);
    high = std::max(high, b);
  }
  if (low > high) low = high = 0;
  FGroupsText.assign(window.substr(low, high - low));
  FGroupsBase = base + low;
}

TDocumentFindStatus TDocumentRegexFind::Forward(const TDocumentText& text, std::size_t from, bool notEmptyAtFrom,
                                                TDocumentHit& hit) {
  if (!FPattern) return TDocumentFindStatus::Failed;
  std::size_t start = std::min(from, text.Size());
  bool notEmpty = notEmptyAtFrom;
  int row = text.RowAt(start);
  TTextWindow window(text, start);
  window.ReadFrom(ContextStart(text, start));
  std::size_t rows = std::max<std::size_t>(WindowRows, 1);
  std::size_t units = std::max<std::size_t>(ForwardWindow, 1);
  for (;;) {
    // A round that would read nothing new is skipped.
    std::size_t end = windowEnd(text, row, start, rows, units);
    while (end <= window.End() && end < text.Size()) {
      rows = doubled(rows);
      units = doubled(units);
      end = windowEnd(text, row, start, rows, units);
    }
    window.ReadTo(end);
    if (text.Abandoned()) return TDocumentFindStatus::Abandoned;
    const std::u16string_view piece = window.Text();
    start = window.Base() + characterStart(piece, start - window.Base());
    const common::TRegexMatch match = FMatcher.Match(*FPattern, piece, start - window.Base(), notEmpty, !window.AtEnd());
    switch (match.Status) {
      case common::TRegexMatchStatus::Found:
        KeepGroups(piece, window.Base());
        hit = {window.Base() + match.From, match.To - match.From};
        return TDocumentFindStatus::Found;
      case common::TRegexMatchStatus::NotFound: break;
      case common::TRegexMatchStatus::LimitHit: return TDocumentFindStatus::LimitHit;
      case common::TRegexMatchStatus::Error: return TDocumentFindStatus::Failed;
    }
    if (window.AtEnd()) return TDocumentFindStatus::NotFound;
    rows = doubled(rows);
    units = doubled(units);
    // Every attempt before the window's end, or before a partial match, failed for good: unless
    // the expression depends on where the search starts, the next round starts there and the
    // text before it (but the look-behind's) is let go.
    const std::size_t next = match.Partial ? window.Base() + match.From : window.End();
    if (FSlides && next > start) {
      if (!match.Partial) {
        rows = std::min<std::size_t>(rows, kSlidingRows);
        units = std::min<std::size_t>(units, kSlidingUnits);
      }
      start = next;
      notEmpty = false;
      row = text.RowAt(start);
      window.Restart(start);
      window.ReadFrom(ContextStart(text, start));
    }
  }
}

TDocumentFindStatus TDocumentRegexFind::Backward(const TDocumentText& text, std::size_t limit, TDocumentHit& hit) {
  if (!FPattern) return TDocumentFindStatus::Failed;
  if (FMultiLine) return BackwardByWalk(text, limit, hit);
  const std::size_t size = text.Size();
  limit = std::min(limit, size + 1);
  if (limit == 0) return TDocumentFindStatus::NotFound;
  std::size_t last = std::min(limit - 1, size);  // the last place a hit may begin
  int lastRow = text.RowAt(last);

  // The window ends a little after the limit; a match that may begin before the limit and runs
  // into that end widens it downward.
  std::size_t below = 1;
  std::size_t rows = std::max<std::size_t>(WindowRows, 1);
  std::size_t units = std::max<std::size_t>(BackwardWindow, 1);
  const auto topRowFor = [&](std::size_t rowsUp, std::size_t unitsUp) {
    const int byRows = rowsUp > static_cast<std::size_t>(lastRow) ? 0 : lastRow - static_cast<int>(rowsUp) + 1;
    const int byUnits = unitsUp >= last ? 0 : text.RowAt(last - unitsUp);
    return std::clamp(std::max(byRows, byUnits), 0, lastRow);
  };
  int topRow = topRowFor(rows, units);
  std::size_t top = text.RowStart(topRow);
  TTextWindow window(text, top);
  window.ReadFrom(ContextStart(text, top));
  window.ReadTo(windowEnd(text, lastRow, last, below, below));
  // Walks begin at line starts, wherever rows begin; the rows of a long wrapped line are read in
  // growing steps.
  const auto moveToLineStart = [&] {
    std::size_t step = 4096;
    while (top > 0) {
      const std::size_t start = lineStartAtOrBefore(window.Text(), top - window.Base());
      if (start != npos) {
        top = window.Base() + start;
        break;
      }
      const std::size_t base = window.Base();
      if (base == 0) {
        top = 0;
        break;
      }
      window.ReadFrom(text.RowStart(text.RowAt(base - std::min(base, step))));
      step = doubled(step);
    }
    topRow = text.RowAt(top);
    window.ReadFrom(ContextStart(text, top));
  };
  moveToLineStart();

  // The first match from `pos`; NotFound also when it cannot begin before the limit.
  const auto matchFrom = [&](std::size_t pos, bool notEmpty, std::size_t& from, std::size_t& to) {
    for (;;) {
      if (text.Abandoned()) return TDocumentFindStatus::Abandoned;
      const std::u16string_view piece = window.Text();
      const common::TRegexMatch match =
          FMatcher.Match(*FPattern, piece, characterStart(piece, pos - window.Base()), notEmpty, !window.AtEnd());
      switch (match.Status) {
        case common::TRegexMatchStatus::Found:
          from = window.Base() + match.From;
          to = window.Base() + match.To;
          return TDocumentFindStatus::Found;
        case common::TRegexMatchStatus::NotFound: break;
        case common::TRegexMatchStatus::LimitHit: return TDocumentFindStatus::LimitHit;
        case common::TRegexMatchStatus::Error: return TDocumentFindStatus::Failed;
      }
      if (!match.Partial || window.Base() + match.From >= limit) return TDocumentFindStatus::NotFound;
      below = doubled(below);
      window.ReadTo(windowEnd(text, lastRow, last, below, below));
    }
  };
  struct TKept {
    bool Found = false;
    std::size_t From = 0;
    std::size_t To = 0;
    std::size_t Pos = 0;  // where the run that found it began, and how
    bool NotEmpty = false;
  };
  // The last hit before the limit of a walk from `start`.
  const auto walk = [&](std::size_t start, TKept& kept) {
    kept = {};
    std::size_t pos = start;
    bool notEmpty = false;
    for (;;) {
      std::size_t from = 0;
      std::size_t to = 0;
      const TDocumentFindStatus status = matchFrom(pos, notEmpty, from, to);
      if (status == TDocumentFindStatus::NotFound) return TDocumentFindStatus::NotFound;
      if (status != TDocumentFindStatus::Found) return status;
      if (from >= limit) return TDocumentFindStatus::NotFound;
      kept = {true, from, to, pos, notEmpty};
      pos = to;
      notEmpty = to == from;
    }
  };

  for (;;) {
    TKept kept;
    TDocumentFindStatus status = walk(top, kept);
    if (status != TDocumentFindStatus::NotFound) return status;
    if (kept.Found) {
      // The walk that counts starts at the line of the last place before the limit where a match
      // begins; past the kept hit that place can only lie inside it, on a later line.
      std::size_t walkFrom = top;
      for (;;) {
        const std::u16string_view piece = window.Text();
        const std::size_t base = window.Base();
        bool later = false;
        const std::size_t stop = std::min(kept.To, limit);
        const std::size_t after = kept.From < stop ? lineStartAfter(piece, kept.From - base) : npos;
        if (after != npos && base + after < stop) {
          const std::size_t next = base + after;
          std::size_t from = 0;
          std::size_t to = 0;
          status = matchFrom(next, false, from, to);
          if (status == TDocumentFindStatus::Found) later = from < limit;
          else if (status != TDocumentFindStatus::NotFound) return status;
          if (later) walkFrom = next;
        }
        if (!later) {
          const std::size_t before = kept.From > walkFrom ? lineStartAtOrBefore(piece, kept.From - base) : npos;
          if (before == npos || base + before <= walkFrom) break;
          walkFrom = base + before;
        }
        const TKept previous = kept;
        status = walk(walkFrom, kept);
        if (status != TDocumentFindStatus::NotFound) return status;
        if (!kept.Found) {
          kept = previous;  // only an expression that depends on where the search starts ("\G")
          break;
        }
        if (!later) break;
      }
      // Run again where it was found, for its groups.
      const std::u16string_view piece = window.Text();
      const common::TRegexMatch match =
          FMatcher.Match(*FPattern, piece, characterStart(piece, kept.Pos - window.Base()), kept.NotEmpty, !window.AtEnd());
      if (match.Status != common::TRegexMatchStatus::Found) return TDocumentFindStatus::Failed;
      KeepGroups(piece, window.Base());
      hit = {window.Base() + match.From, match.To - match.From};
      return TDocumentFindStatus::Found;
    }
    if (top == 0) return TDocumentFindStatus::NotFound;
    rows = doubled(rows);
    units = doubled(units);
    if (FSlides) {
      // No match begins in [top, limit): the next round looks only above, with a window of its
      // own, and the text below is let go.
      limit = top;
      last = top - 1;
      lastRow = text.RowAt(last);
      below = 1;
      rows = std::min<std::size_t>(rows, kSlidingRows);
      units = std::min<std::size_t>(units, kSlidingUnits);
      topRow = std::min(topRowFor(rows, units), lastRow);
      top = text.RowStart(topRow);
      window.Restart(top);
      window.ReadFrom(ContextStart(text, top));
      window.ReadTo(windowEnd(text, lastRow, last, below, below));
    } else {
      topRow = std::min(topRowFor(rows, units), text.RowAt(top - 1));
      top = text.RowStart(topRow);
      window.ReadFrom(ContextStart(text, top));
    }
    moveToLineStart();
  }
}

void TDocumentRegexFind::KeepWalkPoint(TWalkPoint point) {
  const auto at = std::lower_bound(FWalkPoints.begin(), FWalkPoints.end(), point.Pos,
                                   [](const TWalkPoint& p, std::size_t pos) { return p.Pos < pos; });
  if (at != FWalkPoints.end() && at->Pos == point.Pos) return;
  FWalkPoints.insert(at, point);
}

TDocumentFindStatus TDocumentRegexFind::Walk(const TDocumentText& text, TWalkPoint start, std::size_t limit, TWalkHit& last) {
  last = {};
  const std::size_t size = text.Size();
  const std::size_t every = std::max<std::size_t>(WalkPointUnits, 1);
  // The walk reads ahead in chunks; a few dozen characters at least, so that a small window
  // (tests) is not read a character at a time.
  const std::size_t firstChunk = std::clamp<std::size_t>(ForwardWindow, 64, 64 * 1024);
  TWalkPoint at = start;
  std::size_t nextPoint = (at.Pos / every + 1) * every;
  std::size_t chunk = firstChunk;
  TTextWindow window(text, at.Pos);
  window.ReadFrom(ContextStart(text, at.Pos));
  while (at.Pos < limit) {
    const std::size_t want = at.Pos + std::min(chunk, size);
    if (window.End() < std::min(want, size)) window.ReadTo(want);
    if (text.Abandoned()) return TDocumentFindStatus::Abandoned;
    const std::u16string_view piece = window.Text();
    const std::size_t base = window.Base();
    const common::TRegexMatch match =
        FMatcher.Match(*FPattern, piece, characterStart(piece, at.Pos - base), at.NotEmpty, !window.AtEnd());
    switch (match.Status) {
      case common::TRegexMatchStatus::Found: {
        const std::size_t from = base + match.From;
        if (from >= limit) return TDocumentFindStatus::NotFound;
        last = {true, from, base + match.To, at};
        at = {base + match.To, match.To == match.From};
        break;
      }
      case common::TRegexMatchStatus::NotFound:
        if (window.AtEnd()) return TDocumentFindStatus::NotFound;
        // Nothing begins before the window's end, or before a match that needs more text: the
        // walk stands there (unless the expression depends on where a search starts).
        if (FSlides) {
          const std::size_t next = match.Partial ? base + match.From : window.End();
          if (next > at.Pos) at = {next, false};
        }
        if (match.Partial || !FSlides) {
          // The answer needs more text.
          chunk = doubled(chunk);
          window.ReadTo(window.End() + chunk);
        } else {
          chunk = firstChunk;
        }
        break;
      case common::TRegexMatchStatus::LimitHit: return TDocumentFindStatus::LimitHit;
      case common::TRegexMatchStatus::Error: return TDocumentFindStatus::Failed;
    }
    if (at.Pos >= nextPoint) {
      KeepWalkPoint(at);
      nextPoint = (at.Pos / every + 1) * every;
    }
    // The text behind the walk goes, but for what look-behinds need.
    if (FSlides && at.Pos - window.Base() > kSlidingUnits && at.Pos < size) {
      window.Restart(at.Pos);
      window.ReadFrom(ContextStart(text, at.Pos));
    }
  }
  return TDocumentFindStatus::NotFound;
}

TDocumentFindStatus TDocumentRegexFind::BackwardByWalk(const TDocumentText& text, std::size_t limit, TDocumentHit& hit) {
  const std::uint64_t stamp = text.Stamp();
  if (stamp == 0 || stamp != FWalkStamp) {
    FWalkPoints.clear();
    FWalkStamp = stamp;
  }
  if (FWalkPoints.empty()) FWalkPoints.push_back({0, false});
  limit = std::min(limit, text.Size() + 1);
  // From the last known place before the limit; when no match begins between it and the limit,
  // from the place before it, up to it.
  std::size_t index = static_cast<std::size_t>(
      std::lower_bound(FWalkPoints.begin(), FWalkPoints.end(), limit,
                       [](const TWalkPoint& p, std::size_t pos) { return p.Pos < pos; }) -
      FWalkPoints.begin());
  std::size_t end = limit;
  TWalkHit last;
  while (index > 0 && !last.Found) {
    --index;
    const TDocumentFindStatus status = Walk(text, FWalkPoints[index], end, last);
    if (status != TDocumentFindStatus::NotFound) return status;
    end = FWalkPoints[index].Pos;
  }
  if (!last.Found) return TDocumentFindStatus::NotFound;
  // Run again where it was found, for its groups.
  TTextWindow window(text, last.Before.Pos);
  window.ReadFrom(ContextStart(text, last.Before.Pos));
  std::size_t extra = 64;
  for (;;) {
    window.ReadTo(last.To + extra);
    if (text.Abandoned()) return TDocumentFindStatus::Abandoned;
    const std::u16string_view piece = window.Text();
    const common::TRegexMatch match = FMatcher.Match(*FPattern, piece, characterStart(piece, last.Before.Pos - window.Base()),
                                                     last.Before.NotEmpty, !window.AtEnd());
    if (match.Status == common::TRegexMatchStatus::Found) {
      KeepGroups(piece, window.Base());
      hit = {window.Base() + match.From, match.To - match.From};
      return TDocumentFindStatus::Found;
    }
    if (match.Status != common::TRegexMatchStatus::NotFound || !match.Partial) return TDocumentFindStatus::Failed;
    extra = doubled(extra);
  }
}

TDocumentFindStatus TDocumentRegexFind::MatchesExactly(const TDocumentText& text, std::size_t from, std::size_t length) {
  if (!FPattern) return TDocumentFindStatus::Failed;
  if (from > text.Size() || length > text.Size() - from) return TDocumentFindStatus::NotFound;
  // The selection's rows, widened while the match at its start runs into the window's end.
  const std::size_t to = from + length;
  const int lastRow = text.RowAt(to);
  TTextWindow window(text, from);
  window.ReadFrom(ContextStart(text, from));
  std::size_t below = 1;
  for (;;) {
    window.ReadTo(windowEnd(text, lastRow, to, below, below));
    const std::u16string_view piece = window.Text();
    const common::TRegexMatch match =
        FMatcher.Match(*FPattern, piece, characterStart(piece, from - window.Base()), false, !window.AtEnd());
    switch (match.Status) {
      case common::TRegexMatchStatus::Found:
        if (window.Base() + match.From != from || match.To - match.From != length) return TDocumentFindStatus::NotFound;
        KeepGroups(piece, window.Base());
        return TDocumentFindStatus::Found;
      case common::TRegexMatchStatus::NotFound: break;
      case common::TRegexMatchStatus::LimitHit: return TDocumentFindStatus::LimitHit;
      case common::TRegexMatchStatus::Error: return TDocumentFindStatus::Failed;
    }
    if (!match.Partial || window.Base() + match.From != from) return TDocumentFindStatus::NotFound;
    below = doubled(below);
  }
}

std::u16string TDocumentRegexFind::Replacement(std::u16string_view replaceTemplate, const TDocumentText& text) const {
  const common::TBoundedPattern* pattern = FPattern.get();
  const auto groupNumber = [pattern](std::u16string_view name) {
    return pattern != nullptr ? pattern->GroupNumber(name) : -1;
  };
  if (TemplateRefersToSubject(replaceTemplate)) {
    std::u16string whole;
    text.Read(0, text.Size(), whole);
    return ExpandReplaceTemplate(replaceTemplate, whole, FGroups, groupNumber);
  }
  TMatchGroups groups = FGroups;
  for (auto& [from, to] : groups) {
    if (from == npos || to == npos) continue;
    from -= FGroupsBase;
    to -= FGroupsBase;
  }
  return ExpandReplaceTemplate(replaceTemplate, FGroupsText, groups, groupNumber);
}

TDocumentFindStatus TDocumentRegexFind::Forward(std::u16string_view text, std::size_t from, bool notEmptyAtFrom,
                                                TDocumentHit& hit) {
  return Forward(TStringDocumentText(text), from, notEmptyAtFrom, hit);
}

TDocumentFindStatus TDocumentRegexFind::Backward(std::u16string_view text, std::size_t limit, TDocumentHit& hit) {
  return Backward(TStringDocumentText(text), limit, hit);
}

TDocumentFindStatus TDocumentRegexFind::MatchesExactly(std::u16string_view text, std::size_t from, std::size_t length) {
  return MatchesExactly(TStringDocumentText(text), from, length);
}

std::u16string TDocumentRegexFind::Replacement(std::u16string_view replaceTemplate, std::u16string_view text) const {
  return Replacement(replaceTemplate, TStringDocumentText(text));
}

}  // namespace wexo::search
