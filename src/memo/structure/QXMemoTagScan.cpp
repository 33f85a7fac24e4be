/** @file QXMemoTagScan.cpp
 *  The JSON, XML and HTML tag scans: one pass over the logical lines, character by character,
 *  with the nesting kept as a string of tabs. */
#include "memo/structure/QXMemoTagScan.h"

#include <algorithm>
#include <array>

namespace wexo {

namespace {

constexpr std::size_t kNoPos = std::u16string_view::npos;

[[nodiscard]] constexpr char16_t LowerAscii(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
[[nodiscard]] constexpr bool IsScanBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\u00A0'; }
[[nodiscard]] constexpr bool WordChar(char16_t c) noexcept {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

[[nodiscard]] bool SameNoCaseAscii(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

[[nodiscard]] bool StartsNoCase(std::u16string_view s, std::size_t at, std::u16string_view w) noexcept {
  return at <= s.size() && s.size() - at >= w.size() && SameNoCaseAscii(s.substr(at, w.size()), w);
}

[[nodiscard]] std::size_t FindNoCaseAscii(std::u16string_view s, std::u16string_view w, std::size_t from) noexcept {
  if (w.empty() || s.size() < w.size()) return kNoPos;
  const char16_t first = LowerAscii(w[0]);
  for (std::size_t i = from; i + w.size() <= s.size(); ++i)
    if (LowerAscii(s[i]) == first && SameNoCaseAscii(s.substr(i, w.size()), w)) return i;
  return kNoPos;
}

/** The next double quote from `from` that no backslash stands before. */
[[nodiscard]] std::size_t ClosingQuote(std::u16string_view s, std::size_t from) noexcept {
  for (std::size_t i = from; i < s.size(); ++i)
    if (s[i] == u'"' && (i == 0 || s[i - 1] != u'\\')) return i;
  return kNoPos;
}

/** The double quote before `before` that no backslash stands before. */
[[nodiscard]] std::size_t OpeningQuote(std::u16string_view s, std::size_t before) noexcept {
  while (before > 0) {
    --before;
    if (s[before] == u'"' && (before == 0 || s[before - 1] != u'\\')) return before;
  }
  return kNoPos;
}

[[nodiscard]] std::u16string_view Trimmed(std::u16string_view s) noexcept {
  while (!s.empty() && IsScanBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsScanBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Elements without content: they add an entry but open no level.
constexpr std::array<std::u16string_view, 13> kVoidNames{u"br",  u"meta",  u"hr",    u"area", u"base",
                                                          u"basefont", u"col", u"frame", u"input", u"link",
                                                          u"param", u"img", u"wbr"};
// Closing tags of void elements written anyway: they close nothing.
constexpr std::array<std::u16string_view, 11> kVoidClosings{u"meta",  u"hr",    u"img",   u"area", u"base", u"basefont",
                                                             u"col",   u"frame", u"input", u"link", u"param"};

class TTagScanner {
public:
  TTagScanner(TTagScanKind kind, TTagScanSource& source, std::vector<std::u16string>& entries)
      : FKind(kind), FSource(source), FEntries(entries) {}

  TTagScanResult Run() {
    FEntries.clear();
    FCount = FSource.RowCount();
    if (FCount <= 0) return TTagScanResult::Finished;
    FSource.Line(0, FLine);
    for (std::uint32_t steps = 1;; ++steps) {
      if (FPos >= FLine.Text.size()) {
        if (!NextLine()) break;
        continue;
      }
      // A long logical line (minified JSON) is checked within as well, so that a halt is not
      // kept waiting for the whole line.
      if ((steps & 0xFFFFu) == 0 && FSource.Interrupted()) return TTagScanResult::Interrupted;
      bool ok = true;
      switch (FKind) {
        case TTagScanKind::Json: Json(); break;
        case TTagScanKind::Xml: ok = Xml(); break;
        case TTagScanKind::Html: ok = Html(); break;
      }
      if (!ok) return FInterrupted ? TTagScanResult::Interrupted : TTagScanResult::Unclosed;
    }
    return FInterrupted ? TTagScanResult::Interrupted : TTagScanResult::Finished;
  }

private:
  /** Hands the line's id over and moves to the next logical line; false at the document's end
   *  or when the scan must stop. */
  bool NextLine() {
    FSource.SetTagId(FRow, FLineId);
    FRow += std::max(1, FLine.Rows);
    if (FSource.Interrupted()) {
      FInterrupted = true;
      return false;
    }
    if (FRow >= FCount) return false;
    FSource.Line(FRow, FLine);
    FPos = 0;
    FLineId = 0;
    return true;
  }

  /** Moves to the next `marker` from the current position, on following lines too. */
  bool SkipTo(std::u16string_view marker, bool bNoCase) {
    for (;;) {
      const std::u16string_view s = FLine.Text;
      const std::size_t at = bNoCase ? FindNoCaseAscii(s, marker, FPos) : s.find(marker, FPos);
      if (at != kNoPos) {
        FPos = at;
        return true;
      }
      if (!NextLine()) return false;
    }
  }

  void Add(std::u16string_view text) {
    std::u16string entry;
    entry.reserve(FPrefix.size() + text.size());
    entry += FPrefix;
    entry += text;
    FEntries.push_back(std::move(entry));
    FLineId = static_cast<int>(FEntries.size());
  }
  void Open() { FPrefix += u'\t'; }
  void Close() {
    if (!FPrefix.empty()) FPrefix.pop_back();
  }

  // ---- JSON ----------------------------------------------------------------------------------

  void Json() {
    const std::u16string_view s = FLine.Text;
    const char16_t c = s[FPos];
    switch (c) {
      case u'"': {
        const std::size_t end = ClosingQuote(s, FPos + 1);
        FPos = end == kNoPos ? s.size() : end + 1;
        return;
      }
      case u':': JsonPair(); return;
      case u'[':
      case u'{':
        Add(JsonLabel(FPos) + (c == u'[' ? u"[]" : u"{}"));
        Open();
        ++FPos;
        return;
      case u']':
      case u'}':
        Close();
        ++FPos;
        return;
      default: break;
    }
    if (!(FPos > 0 && WordChar(s[FPos - 1]))) {
      for (const std::u16string_view token : {std::u16string_view(u"null"), std::u16string_view(u"true"), std::u16string_view(u"false")}) {
        if (!StartsNoCase(s, FPos, token)) continue;
        const std::size_t after = FPos + token.size();
        if (after < s.size() && WordChar(s[after])) continue;
        Add(s.substr(FPos, token.size()));
        FPos = after;
        return;
      }
    }
    ++FPos;
  }

  /** A key with a string, number or null-like value: the pair as written is the entry. */
  void JsonPair() {
    const std::u16string_view s = FLine.Text;
    const std::size_t colon = FPos;
    std::size_t v = colon + 1;
    while (v < s.size() && IsScanBlank(s[v])) ++v;
    std::size_t valueEnd = kNoPos;
    const auto stops = [](char16_t c) { return IsScanBlank(c) || c == u',' || c == u']' || c == u'}'; };
    if (v < s.size() && s[v] == u'"') {
      const std::size_t close = ClosingQuote(s, v + 1);
      if (close != kNoPos && (close + 1 == s.size() || stops(s[close + 1]))) valueEnd = close + 1;
    } else if (v < s.size()) {
      const char16_t f = s[v];
      // A minus sign starts a number as well: negative members are members too.
      const bool number = (f >= u'0' && f <= u'9') || (f == u'-' && v + 1 < s.size() && s[v + 1] >= u'0' && s[v + 1] <= u'9');
      if (number || f == u'l' || f == u'n' || f == u'u') {
        valueEnd = v;
        while (valueEnd < s.size() && !stops(s[valueEnd])) ++valueEnd;
      }
    }
    std::size_t keyStart = kNoPos;
    if (valueEnd != kNoPos) {
      std::size_t k = colon;
      while (k > 0 && IsScanBlank(s[k - 1])) --k;
      if (k > 0 && s[k - 1] == u'"') {
        const std::size_t open = OpeningQuote(s, k - 1);
        if (open != kNoPos && (open == 0 || IsScanBlank(s[open - 1]) || s[open - 1] == u',' || s[open - 1] == u'[' || s[open - 1] == u'{'))
          keyStart = open;
      }
    }
    if (keyStart == kNoPos) {
      FPos = colon + 1;
      return;
    }
    Add(s.substr(keyStart, valueEnd - keyStart));
    FPos = valueEnd;
  }

  /** The label of the container opening at `at`: "key : ", "name " before an equals sign, or
   *  nothing. */
  [[nodiscard]] std::u16string JsonLabel(std::size_t at) const {
    const std::u16string_view s = FLine.Text;
    for (std::size_t k = at; k > 0;) {
      --k;
      const char16_t c = s[k];
      if (c == u',' || c == u'[' || c == u']' || c == u'{' || c == u'}') return {};
      if (c == u':') {
        std::size_t e = k;
        while (e > 0 && IsScanBlank(s[e - 1])) --e;
        if (e > 0 && s[e - 1] == u'"') {
          const std::size_t open = OpeningQuote(s, e - 1);
          if (open != kNoPos) return std::u16string(s.substr(open + 1, e - 1 - open - 1)) + u" : ";
        }
        // An unquoted key (script object literals): the word before the colon.
        std::size_t b = e;
        while (b > 0 && !IsScanBlank(s[b - 1]) && s[b - 1] != u',' && s[b - 1] != u'{' && s[b - 1] != u'[') --b;
        return std::u16string(s.substr(b, e - b)) + u" : ";
      }
      if (c == u'=') {
        std::size_t b = k;
        while (b > 0) {
          const char16_t d = s[b - 1];
          if (d == u'"' || d == u'\'' || d == u',' || d == u'[' || d == u']' || d == u'{' || d == u'}') break;
          --b;
        }
        return std::u16string(Trimmed(s.substr(b, k - b))) + u" ";
      }
    }
    return {};
  }

  // ---- HTML ----------------------------------------------------------------------------------

  bool Html() {
    std::u16string_view s = FLine.Text;
    if (s[FPos] != u'<') {
      const std::size_t next = s.find(u'<', FPos);
      FPos = next == kNoPos ? s.size() : next;
      return true;
    }
    if (s.substr(FPos).starts_with(u"<!--")) {
      FPos += 4;
      if (!SkipTo(u"-->", false)) return false;
      FPos += 3;
      return true;
    }
    if (s.substr(FPos).starts_with(u"<?")) return SkipServerBlock(u"?>", true);
    if (s.substr(FPos).starts_with(u"<%")) return SkipServerBlock(u"%>", false);
    for (const auto& [open, close] : {std::pair<std::u16string_view, std::u16string_view>{u"<script", u"</script"},
                                       std::pair<std::u16string_view, std::u16string_view>{u"<style", u"</style"}}) {
      if (!StartsNoCase(s, FPos, open)) continue;
      FPos += open.size();
      if (!SkipTo(close, true)) return false;
      // Past the closing tag as well: the element opened no level, so its end closes none.
      s = FLine.Text;
      const std::size_t gt = s.find(u'>', FPos + close.size());
      FPos = gt == kNoPos ? s.size() : gt + 1;
      return true;
    }
    if (FPos + 1 < s.size() && s[FPos + 1] == u'/') {
      const std::size_t nameStart = FPos + 2;
      std::size_t nameEnd = nameStart;
      while (nameEnd < s.size() && !IsScanBlank(s[nameEnd]) && s[nameEnd] != u'>' && s[nameEnd] != u'<') ++nameEnd;
      const std::u16string_view name = s.substr(nameStart, nameEnd - nameStart);
      if (std::none_of(kVoidClosings.begin(), kVoidClosings.end(), [&](std::u16string_view v) { return SameNoCaseAscii(name, v); }))
        Close();
      FPos = nameEnd;
      return true;
    }
    HtmlOpeningTag();
    return true;
  }

  /** A server-side block: its closing marker counts only where it stands in code. */
  bool SkipServerBlock(std::u16string_view marker, bool bHereDoc) {
    FPos += 2;
    for (;;) {
      if (!SkipTo(marker, false)) return false;
      if (FSource.CodeAt(FRow, static_cast<int>(FPos), bHereDoc)) {
        FPos += marker.size();
        return true;
      }
      ++FPos;
    }
  }

  void HtmlOpeningTag() {
    const std::u16string_view s = FLine.Text;
    const std::size_t nameStart = FPos + 1;
    std::size_t tagEnd = nameStart;
    while (tagEnd < s.size() && s[tagEnd] != u'>' && s[tagEnd] != u'<') ++tagEnd;
    std::size_t nameEnd = nameStart;
    while (nameEnd < s.size() && !IsScanBlank(s[nameEnd]) && s[nameEnd] != u'/' && s[nameEnd] != u'>' && s[nameEnd] != u'<') ++nameEnd;
    const std::u16string_view name = s.substr(nameStart, nameEnd - nameStart);
    std::u16string_view text;
    if (nameEnd < tagEnd) {
      std::size_t quote = nameEnd;
      while (quote < tagEnd && s[quote] != u'"' && s[quote] != u'\'') ++quote;
      if (quote < tagEnd) {
        const std::size_t close = s.find(s[quote], quote + 1);
        text = s.substr(nameStart, close == kNoPos ? kNoPos : close + 1 - nameStart);
      } else {
        text = name;
      }
    } else {
      text = s.substr(nameStart, tagEnd - nameStart);
    }
    if (!text.empty()) {
      Add(text);
      Open();
      const bool selfClosing = tagEnd < s.size() && s[tagEnd] == u'>' && tagEnd > nameStart && s[tagEnd - 1] == u'/';
      // Void elements are known by their whole name: "colgroup" or "image" are no "col" or
      // "img", and taking them for one would leave their closing tags to close a parent.
      const bool isVoid =
          std::any_of(kVoidNames.begin(), kVoidNames.end(), [&](std::u16string_view v) { return SameNoCaseAscii(name, v); });
      if (isVoid || selfClosing || text.front() == u'!' || text.front() == u'?') Close();
    }
    FPos = tagEnd < s.size() && s[tagEnd] == u'>' ? tagEnd + 1 : tagEnd;
  }

  // ---- XML -----------------------------------------------------------------------------------

  bool Xml() {
    const std::u16string_view s = FLine.Text;
    if (FOpenTagDepth > 0) {
      // The rest of an opening tag begun on an earlier row: "<" and ">" counted until they
      // balance; a "/>" at the end makes it an empty element after all.
      const char16_t c = s[FPos];
      if (c == u'<') ++FOpenTagDepth;
      else if (c == u'>' && --FOpenTagDepth == 0 && FPos > 0 && s[FPos - 1] == u'/') Close();
      ++FPos;
      return true;
    }
    if (s[FPos] != u'<') {
      const std::size_t next = s.find(u'<', FPos);
      FPos = next == kNoPos ? s.size() : next;
      return true;
    }
    if (s.substr(FPos).starts_with(u"<!--")) {
      FPos += 4;
      if (!SkipTo(u"-->", false)) return false;
      FPos += 3;
      return true;
    }
    if (FPos + 1 < s.size() && s[FPos + 1] == u'/') {
      Close();
      FPos += 2;
      return true;
    }
    const std::size_t nameStart = FPos + 1;
    const std::size_t tagEnd = s.find(u'>', nameStart);
    std::size_t nameEnd = nameStart;
    while (nameEnd < s.size() && !IsScanBlank(s[nameEnd]) && s[nameEnd] != u'/' && s[nameEnd] != u'>') ++nameEnd;
    if (tagEnd == kNoPos) {
      const std::u16string_view text = s.substr(nameStart);
      if (!text.empty()) {
        Add(text);
        Open();
      }
      FOpenTagDepth = 1;
      FPos = s.size();
      return true;
    }
    std::u16string_view text;
    if (nameEnd >= tagEnd) {
      text = s.substr(nameStart, tagEnd - nameStart);
    } else {
      const std::size_t quote = s.find(u'"', nameEnd);
      if (quote != kNoPos && quote < tagEnd) {
        const std::size_t close = s.find(u'"', quote + 1);
        if (close == kNoPos) {
          // An attribute value that does not close on the row: no entry, no level.
          FPos = tagEnd + 1;
          return true;
        }
        text = s.substr(nameStart, close + 1 - nameStart);
      } else {
        text = s.substr(nameStart, tagEnd >= nameStart + 1 ? tagEnd - 1 - nameStart : 0);
      }
    }
    if (!text.empty()) {
      Add(text);
      Open();
      if (s[tagEnd - 1] == u'/' || text.front() == u'!' || text.front() == u'?') Close();
    }
    FPos = tagEnd + 1;
    return true;
  }

  TTagScanKind FKind;
  TTagScanSource& FSource;
  std::vector<std::u16string>& FEntries;
  std::u16string FPrefix;
  TTagScanLine FLine;
  int FCount = 0;
  int FRow = 0;
  std::size_t FPos = 0;
  int FLineId = 0;
  int FOpenTagDepth = 0;
  bool FInterrupted = false;
};

}  // namespace

TTagScanResult ScanTags(TTagScanKind kind, TTagScanSource& source, std::vector<std::u16string>& entries) {
  TTagScanner scanner(kind, source, entries);
  return scanner.Run();
}

}  // namespace wexo
