/** @file SuperSort.cpp
 *  The line sorter: switches, keys and the sort of a range by keys computed once. */
#include "text/sort/SuperSort.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <memory>
#include <numeric>
#include <optional>

#include "platform/Collation.h"
#include "platform/NaturalCompare.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/strings/QXUniUtils.h"

namespace wexo {

namespace {

constexpr std::size_t kMaxSwitchArgument = 1024;
constexpr std::size_t kMaxFieldLength = 4096;
constexpr std::size_t kKeyChunkBytes = std::size_t{1} << 20;

bool IsBlank(char16_t c) noexcept { return c <= u' '; }

std::u16string_view TrimBlanks(std::u16string_view s) noexcept {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

/** Builds natural-order keys: the collation key with numbers by value, then, for a text that
 *  spells a number with leading zeros, the lengths of its digit runs (equal numbers with more
 *  zeros come after). */
class NaturalKeyBuilder {
public:
  void Append(std::u16string_view s, std::string& out) {
    AppendEscaped(platform::collationKeyNumeric(s), out);
    // The end of the collation key sorts before any of its bytes. A text without leading zeros
    // has the shortest spelling of its numbers, so it needs no lengths: the end of its key
    // already puts it first.
    out.push_back('\x00');
    platform::spelledNumberLengths(s, FRunLengths);
    for (const std::size_t n : FRunLengths) AppendLength(n, out);
  }

private:
  /** One byte below 255; else 255 and four bytes, high first: the byte order stays the order of
   *  the numbers. */
  static void AppendLength(std::size_t n, std::string& out) {
    if (n < 255) {
      out.push_back(static_cast<char>(n));
      return;
    }
    out.push_back('\xFF');
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((n >> shift) & 0xFF));
  }

  /** The collation key with 0 and 1 escaped, so that the key's end (0) sorts before any of its
   *  bytes: 0 -> 1 1, 1 -> 1 2, every other byte as it is. The order of keys is kept. */
  static void AppendEscaped(const std::string& key, std::string& out) {
    for (const char b : key) {
      const auto u = static_cast<unsigned char>(b);
      if (u <= 1) {
        out.push_back('\x01');
        out.push_back(static_cast<char>(u + 1));
      } else {
        out.push_back(b);
      }
    }
  }

  std::vector<std::size_t> FRunLengths;
};

struct TextEntry {
  std::uint64_t prefix;  // the first 8 bytes of the key, big-endian, zero-padded
  const char* key;
  std::uint32_t length;
  std::uint32_t place;  // in the order given
};

std::uint64_t PrefixOf(const char* key, std::size_t length) noexcept {
  std::uint64_t prefix = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    prefix <<= 8;
    if (k < length) prefix |= static_cast<unsigned char>(key[k]);
  }
  return prefix;
}

}  // namespace

bool ParseSortColumn(std::u16string_view text, int& value) noexcept {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 10) return false;
  long long n = 0;
  for (const char16_t c : text) {
    if (!IsDigit(c)) return false;
    n = n * 10 + (c - u'0');
  }
  if (negative) n = -n;
  if (n > 2147483647LL || n < -2147483648LL) return false;
  value = static_cast<int>(n);
  return true;
}

void TSuperSort::Prepare(std::span<const std::u16string> Switches, TSuperSortOptionSet Options) {
  FDescending = Options.Has(srtDescending);
  FIgnoreCase = Options.Has(srtIgnoreCase);
  FIgnoreBlank = Options.Has(srtIgnoreBlank);
  FEvalNumeric = Options.Has(srtEvalNumeric);
  ParseSwitches(Switches);
}

void TSuperSort::ParseSwitches(std::span<const std::u16string> Switches) {
  FStartPos = -1;
  FEndPos = -1;
  FFieldNum = -1;
  FDelimiter = u' ';
  FIsPositional = false;
  FIsDelimited = false;
  for (const std::u16string& entry : Switches) {
    const std::u16string_view sw = TrimBlanks(entry);
    if (sw.size() < 2 || sw[0] != u'-') continue;
    const char16_t name = sw[1] >= u'a' && sw[1] <= u'z' ? static_cast<char16_t>(sw[1] - 32) : sw[1];
    const std::u16string_view argument = TrimBlanks(sw.substr(2, kMaxSwitchArgument));
    switch (name) {
      case u'D':
        if (!argument.empty()) FDelimiter = argument.front();
        break;
      case u'F': {
        int n = 0;
        if (!ParseSortColumn(argument, n)) throw ESuperSortError(kInvalidFSwitch);
        FIsSwitches = true;
        FIsDelimited = true;
        FFieldNum = n;
        break;
      }
      case u'K': {
        const std::size_t comma = argument.find(u',');
        int start = 0;
        int end = 0;
        if (comma == std::u16string_view::npos || !ParseSortColumn(argument.substr(0, comma), start) ||
            !ParseSortColumn(argument.substr(comma + 1), end)) {
          throw ESuperSortError(kInvalidKSwitch);
        }
        FIsSwitches = true;
        FIsPositional = true;
        FStartPos = start;
        FEndPos = end;
        break;
      }
      default: break;
    }
  }
}

namespace {

/** The text the key is taken from: the line with its tabs expanded. */
std::u16string_view Expanded(std::u16string_view line, int tabSize, std::u16string& scratch) {
  if (line.find(u'\t') == std::u16string_view::npos) return line;
  bool changed = false;
  scratch = ExpandTabs(line, tabSize, changed);
  return scratch;
}

/** Columns start .. end (1-based, start below 1 read as 1) of s, cut at its end. */
std::u16string_view Columns(std::u16string_view s, int start, int end) noexcept {
  start = std::max(start, 1);
  if (end < start || static_cast<std::size_t>(start) > s.size()) return {};
  return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start + 1));
}

}  // namespace

std::u16string TSuperSort::ExtractSortKey(std::u16string_view line) const {
  std::u16string scratch;
  std::u16string upper;
  return std::u16string(KeyView(line, scratch, upper));
}

std::u16string_view TSuperSort::KeyView(std::u16string_view line, std::u16string& scratch, std::u16string& upper) const {
  std::u16string_view s = Expanded(line, FTabSize, scratch);
  if (FIsPositional) {
    s = Columns(s, FStartPos, FEndPos);
  } else if (FIsDelimited) {
    std::size_t start = 0;
    for (int n = 0; n < FFieldNum; ++n) {
      const std::size_t d = s.find(FDelimiter, start);
      if (d == std::u16string_view::npos) {
        start = std::u16string_view::npos;
        break;
      }
      start = d + 1;
    }
    if (FFieldNum < 0 || start == std::u16string_view::npos) {
      s = {};
    } else {
      const std::size_t d = s.find(FDelimiter, start);
      s = s.substr(start, std::min(d == std::u16string_view::npos ? s.size() - start : d - start, kMaxFieldLength));
    }
  }
  if (FIgnoreBlank) s = TrimBlanks(s);
  if (!FIgnoreCase) return s;
  upper.assign(s);
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return upper;
}

double TSuperSort::NumericSortKey(std::u16string_view line) const {
  std::u16string scratch;
  const std::u16string_view s = Expanded(line, FTabSize, scratch);
  const int start = FIsPositional ? std::max(FStartPos, 1) : 1;
  if (static_cast<std::size_t>(start) > s.size()) return 0;
  std::size_t end = static_cast<std::size_t>(start - 1);
  auto numeric = [](char16_t c) {
    return IsDigit(c) || c == u'+' || c == u'-' || c == u',' || c == u'.' || c == u' ' || c == u'\t';
  };
  while (end < s.size() && numeric(s[end])) ++end;
  std::u16string_view run = s.substr(static_cast<std::size_t>(start - 1), end - static_cast<std::size_t>(start - 1));
  while (!run.empty() && (run.front() == u' ' || run.front() == u'\t')) run.remove_prefix(1);
  while (!run.empty() && (run.back() == u' ' || run.back() == u'\t')) run.remove_suffix(1);
  // A sign or blank after the first character ends the number; of the separators left, the
  // rightmost is the decimal point and the others group thousands.
  for (std::size_t k = 1; k < run.size(); ++k) {
    const char16_t c = run[k];
    if (c == u'+' || c == u'-' || c == u' ' || c == u'\t') {
      run = run.substr(0, k);
      break;
    }
  }
  std::size_t point = std::u16string_view::npos;
  for (std::size_t k = run.size(); k-- > 0;) {
    if (run[k] == u',' || run[k] == u'.') {
      point = k;
      break;
    }
  }
  std::string text;
  text.reserve(run.size());
  for (std::size_t k = 0; k < run.size(); ++k) {
    const char16_t c = run[k];
    if (c == u',' || c == u'.') {
      if (k == point) text.push_back('.');
    } else if (!(k == 0 && c == u'+')) {
      text.push_back(static_cast<char>(c));
    }
  }
  if (text.empty()) return 0;
  double value = 0;
  const char* last = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), last, value);
  if (ec != std::errc() || ptr != last) return 0;
  return value;
}

void TSuperSort::AppendNaturalKey(std::u16string_view key, std::string& out) {
  NaturalKeyBuilder builder;
  builder.Append(key, out);
}

void TSuperSort::SortIndexes(std::span<const std::u16string_view> lines, std::vector<int>& order) const {
  if (order.size() < 2) return;
  // Ties are broken by the place in `order`, which keeps the sort stable without the extra
  // buffer a merge sort takes.
  if (FEvalNumeric) {
    struct NumericEntry {
      double key;
      std::uint32_t place;
    };
    std::vector<NumericEntry> keys;
    keys.reserve(order.size());
    for (std::size_t p = 0; p < order.size(); ++p) {
      keys.push_back(NumericEntry{NumericSortKey(lines[static_cast<std::size_t>(order[p])]), static_cast<std::uint32_t>(p)});
    }
    const bool descending = FDescending;
    std::sort(keys.begin(), keys.end(), [descending](const NumericEntry& a, const NumericEntry& b) {
      if (a.key != b.key) return descending ? b.key < a.key : a.key < b.key;
      return a.place < b.place;
    });
    const std::vector<int> before(order);
    for (std::size_t k = 0; k < keys.size(); ++k) order[k] = before[keys[k].place];
    return;
  }
  // The keys live in chunks that never move, so that an entry can point at its key and no
  // reallocation doubles the memory on the way.
  NaturalKeyBuilder builder;
  std::vector<std::unique_ptr<char[]>> chunks;
  std::size_t room = 0;
  char* free = nullptr;
  std::string key;
  std::u16string scratch;
  std::u16string upper;
  std::vector<TextEntry> entries;
  entries.reserve(order.size());
  for (std::size_t p = 0; p < order.size(); ++p) {
    key.clear();
    builder.Append(KeyView(lines[static_cast<std::size_t>(order[p])], scratch, upper), key);
    if (key.size() > room) {
      room = std::max<std::size_t>(key.size(), kKeyChunkBytes);
      chunks.push_back(std::make_unique<char[]>(room));
      free = chunks.back().get();
    }
    std::memcpy(free, key.data(), key.size());
    entries.push_back(TextEntry{PrefixOf(free, key.size()), free, static_cast<std::uint32_t>(key.size()),
                                static_cast<std::uint32_t>(p)});
    free += key.size();
    room -= key.size();
  }
  // Negative, 0 or positive, as the keys' bytes compare.
  auto compare = [](const TextEntry& a, const TextEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    const std::uint32_t n = std::min(a.length, b.length);
    const int c = n > 8 ? std::memcmp(a.key + 8, b.key + 8, n - 8) : 0;
    if (c != 0) return c;
    return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
  };
  const bool descending = FDescending;
  std::sort(entries.begin(), entries.end(), [&compare, descending](const TextEntry& a, const TextEntry& b) {
    const int c = compare(a, b);
    if (c != 0) return descending ? c > 0 : c < 0;
    return a.place < b.place;
  });
  const std::vector<int> before(order);
  for (std::size_t k = 0; k < entries.size(); ++k) order[k] = before[entries[k].place];
}

void TSuperSort::SortStrings(TQXMemoStrings& StringList, std::span<const std::u16string> Switches,
                             TSuperSortOptionSet Options) {
  const auto started = std::chrono::steady_clock::now();
  Prepare(Switches, Options);
  const int count = StringList.Count();
  const int first = std::max(FStartAtLine, 0);
  const int last = std::min(FEndAtLine, count - 1);
  if (count > 0 && first < last) {
    StringList.BeginUpdate();
    try {
      std::vector<std::u16string_view> lines;
      lines.reserve(static_cast<std::size_t>(last - first + 1));
      for (int r = first; r <= last; ++r) lines.push_back(StringList.GetLineView(r));
      std::vector<int> order(lines.size());
      std::iota(order.begin(), order.end(), 0);
      SortIndexes(lines, order);
      std::vector<int> heads(lines.size() + 1);
      std::iota(heads.begin(), heads.end(), first);
      StringList.PermuteLines(heads, order);
    } catch (...) {
      StringList.EndUpdate();
      throw;
    }
    StringList.EndUpdate();
  }
  FSortTime = std::chrono::duration<double, std::ratio<86400>>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace wexo
