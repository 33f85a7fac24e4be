/** @file IniEngine.cpp */
#include "text/ini/IniEngine.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <functional>
#include <list>
#include <mutex>
#include <utility>

#include <unicode/uchar.h>

#include "platform/Codec.h"
#include "platform/File.h"
#include "platform/FileStamp.h"
#include "platform/SafeSave.h"

namespace wexo {

using ini_detail::Line;
using ini_detail::LineKind;
using ini_detail::NameIndex;
using ini_detail::Section;

// ---------------------------------------------------------------------------------------------
// Encodings

namespace {

// A file without a mark whose first bytes alternate text and zero bytes is UTF-16 all the same.
std::optional<IniEncoding> guessUnmarkedUtf16(std::string_view bytes) noexcept {
  // An even number of bytes from the start, at most 4096. Fewer than two whole units are too
  // little to judge by.
  const std::size_t sample = std::min<std::size_t>(bytes.size(), 4096) & ~std::size_t{1};
  if (sample < 4) return std::nullopt;
  std::size_t zeroEven = 0;
  std::size_t zeroOdd = 0;
  for (std::size_t i = 0; i < sample; i += 2) {
    zeroEven += bytes[i] == '\0' ? 1 : 0;
    zeroOdd += bytes[i + 1] == '\0' ? 1 : 0;
  }
  const std::size_t pairs = sample / 2;
  // Needs zeros in at least three of ten pairs, and none in the other position. "[A]" as UTF-16LE
  // has 3 pairs with 3 odd zeros: 30 >= 9, so it is taken as little-endian. Text with few Latin
  // characters can fall below the limit, which is why encodeIniText reads its result back.
  if (zeroEven == 0 && zeroOdd * 10 >= pairs * 3) return IniEncoding::Utf16LE;
  if (zeroOdd == 0 && zeroEven * 10 >= pairs * 3) return IniEncoding::Utf16BE;
  return std::nullopt;
}

// Units are put together from unsigned bytes, so neither the alignment of the buffer nor the byte
// order of the machine matters.
void decodeUtf16(std::string_view bytes, bool bigEndian, DecodedIniText& result) {
  const std::size_t units = bytes.size() / 2;
  result.text.resize(units);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < units; ++i) {
    const unsigned first = data[2 * i];
    const unsigned second = data[2 * i + 1];
    result.text[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  result.invalidBytes += bytes.size() % 2;  // a last odd byte is no character
}

// The caller sets result.format beforehand. When the code page is not supported, the format is
// replaced along with the text, so that a later save uses the encoding that was really read.
void decodeWithCodePage(int codePage, std::string_view bytes, DecodedIniText& result) {
  std::size_t invalid = 0;
  try {
    result.text = platform::decodeBytes(codePage, bytes, &invalid);
  } catch (const platform::UnsupportedCodePage&) {
    result.text = platform::decodeBytes(platform::kCodePageUtf8, bytes, &invalid);
    result.format = IniTextFormat{IniEncoding::Utf8, false, 0};
  }
  result.invalidBytes += invalid;
}

// Appends behind what `out` already holds, which may be a byte order mark.
void appendUtf16(std::u16string_view text, bool bigEndian, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + text.size() * 2);
  char* target = out.data() + start;
  for (const char16_t unit : text) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    *target++ = bigEndian ? high : low;
    *target++ = bigEndian ? low : high;
  }
}

int effectiveAnsiCodePage(const IniTextFormat& format) noexcept {
  return format.ansiCodePage != 0 ? format.ansiCodePage : platform::ansiCodePage();
}

}  // namespace

// The order of the tests matters. Marks come first; the UTF-16 guess must precede UTF-8, because
// Latin text in UTF-16 is also valid UTF-8 full of zero characters.
DecodedIniText decodeIniBytes(std::string_view bytes) {
  DecodedIniText result;
  // substr stops at the end of the bytes, so input shorter than the mark simply compares unequal.
  const auto startsWith = [bytes](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (startsWith("\xEF\xBB\xBF")) {
    result.format = IniTextFormat{IniEncoding::Utf8, true, 0};
    decodeWithCodePage(platform::kCodePageUtf8, bytes.substr(3), result);
  } else if (startsWith("\xFF\xFE")) {
    result.format = IniTextFormat{IniEncoding::Utf16LE, true, 0};
    decodeUtf16(bytes.substr(2), false, result);
  } else if (startsWith("\xFE\xFF")) {
    result.format = IniTextFormat{IniEncoding::Utf16BE, true, 0};
    decodeUtf16(bytes.substr(2), true, result);
  } else if (const auto utf16 = guessUnmarkedUtf16(bytes)) {
    result.format = IniTextFormat{*utf16, false, 0};
    decodeUtf16(bytes, *utf16 == IniEncoding::Utf16BE, result);
  } else {
    // UTF-8 when every byte decodes as UTF-8 (the decoder refuses overlong forms, surrogates
    // and cut sequences), else the ANSI code page.
    std::size_t invalid = 0;
    result.text = platform::decodeBytes(platform::kCodePageUtf8, bytes, &invalid);
    result.format = IniTextFormat{IniEncoding::Utf8, false, 0};
    if (invalid != 0) {
      // The text decoded as UTF-8 is overwritten, and its error count is dropped:
      // result.invalidBytes counts the code page's errors alone. The page number goes into the
      // format, so saving uses the same page.
      const int codePage = platform::ansiCodePage();
      result.format = IniTextFormat{IniEncoding::Ansi, false, codePage};
      decodeWithCodePage(codePage, bytes, result);
    }
  }
  return result;
}

namespace {

// `format` goes in as the wish and comes out as what the bytes really are. ANSI gives way to UTF-8
// with a mark when a character has no place in the code page or the page is not supported.
std::string encodeInFormat(std::u16string_view text, IniTextFormat& format) {
  std::string out;
  switch (format.encoding) {
    case IniEncoding::Utf16LE:
    case IniEncoding::Utf16BE: {
      const bool bigEndian = format.encoding == IniEncoding::Utf16BE;
      out.reserve(text.size() * 2 + 2);
      if (format.byteOrderMark) out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
      appendUtf16(text, bigEndian, out);
      return out;
    }
    case IniEncoding::Ansi: {
      std::size_t unmappable = 0;
      try {
        out = platform::encodeText(effectiveAnsiCodePage(format), text, &unmappable);
        if (unmappable == 0) {
          format.byteOrderMark = false;  // ANSI has no mark
          return out;
        }
      } catch (const platform::UnsupportedCodePage&) {
      }
      // The UTF-8 branch assigns to `out` before appending, so bytes from the failed ANSI attempt
      // do not remain.
      format = IniTextFormat{IniEncoding::Utf8, true, 0};
      [[fallthrough]];
    }
    case IniEncoding::Utf8:
      out = format.byteOrderMark ? "\xEF\xBB\xBF" : "";
      out += platform::encodeText(platform::kCodePageUtf8, text);
      return out;
  }
  return out;
}

// Decodes exactly as a load would, so the check covers the guessing as well as the encoding.
bool readsBackAs(std::string_view bytes, std::u16string_view text) { return decodeIniBytes(bytes).text == text; }

}  // namespace

// Callers must keep the changed `format`, since it describes the returned bytes. In code page 1252
// the text "Ã¤" becomes C3 A4, which would load as "ä"; it therefore goes out as UTF-8 with a
// mark. The last resort, kIniUtf16Format, is returned without another check.
std::string encodeIniText(std::u16string_view text, IniTextFormat& format) {
  std::string out = encodeInFormat(text, format);
  if (format.encoding == IniEncoding::Utf16LE || format.encoding == IniEncoding::Utf16BE) {
    if (format.byteOrderMark) return out;  // holds every unit and is recognised by its mark
  }
  // Without a mark a file is known by its bytes alone: ANSI bytes that happen to be valid UTF-8
  // would read back as UTF-8, and UTF-8 with many zero bytes as UTF-16. Such a file gets a mark;
  // a text UTF-8 cannot hold (a lone surrogate) is written as UTF-16.
  if (readsBackAs(out, text)) return out;
  // Unmarked UTF-16 that would not be recognised, such as a single character of two bytes, keeps
  // its byte order and gains a mark.
  if (format.encoding == IniEncoding::Utf16LE || format.encoding == IniEncoding::Utf16BE) {
    format.byteOrderMark = true;
    return encodeInFormat(text, format);
  }
  format = IniTextFormat{IniEncoding::Utf8, true, 0};
  out = encodeInFormat(text, format);
  if (readsBackAs(out, text)) return out;
  format = kIniUtf16Format;
  return encodeInFormat(text, format);
}

// ---------------------------------------------------------------------------------------------
// Names and values

namespace {

// Takes in the control characters, tab and zero among them, but not U+00A0 or other Unicode
// spaces.
constexpr bool isIniSpace(char16_t c) noexcept { return c <= u' '; }

// The next code point of `text` at `i`, case-folded; `i` moves past it.
char32_t nextFolded(std::u16string_view text, std::size_t& i) noexcept {
  // `i` must be below text.size(); callers test it before the call.
  char32_t c = text[i++];
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? c + 32 : c;
  // A surrogate pair is joined first, since its halves have no case of their own: D801 DC00
  // becomes 10400 and folds to 10428. A lone surrogate goes on as it is.
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

constexpr bool isQuote(char16_t c) noexcept { return c == u'"' || c == u'\''; }

}  // namespace

// The results are views into `text`, which must outlive them. CR LF is one break, and a break at
// the end opens no further line: "a\n" is one line, "a\n\n" is two.
std::vector<std::u16string_view> splitIniLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    lines.push_back(text.substr(start, end - start));
    start = end;
    if (start < text.size() && text[start] == u'\r') ++start;
    if (start < text.size() && text[start] == u'\n') ++start;
  }
  return lines;
}

// The result lies inside `text` even when it is empty; makeLine relies on that when it turns views
// into offsets.
std::u16string_view trimIniText(std::u16string_view text) noexcept {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && isIniSpace(text[first])) ++first;
  while (last > first && isIniSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Expects trimmed input and takes off one pair of equal quotes. A single quote character is left
// alone, since the size must be at least 2.
std::u16string_view unquoteIniValue(std::u16string_view trimmed) noexcept {
  if (trimmed.size() >= 2 && isQuote(trimmed.front()) && trimmed.back() == trimmed.front()) {
    return trimmed.substr(1, trimmed.size() - 2);
  }
  return trimmed;
}

// The counterpart of trimming and unquoting: quotes are added exactly where reading would
// otherwise change the value. The value 'a' is written as "'a'" and reads back with its single
// quotes. Line breaks turn into spaces first, so a value ending in a break is quoted as well.
std::u16string quoteIniValue(std::u16string_view value) {
  std::u16string line(value);
  std::replace_if(line.begin(), line.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
  const bool quoted = line.size() >= 2 && isQuote(line.front()) && line.back() == line.front();
  if (!line.empty() && (isIniSpace(line.front()) || isIniSpace(line.back()) || quoted)) {
    line.insert(line.begin(), u'"');
    line.push_back(u'"');
  }
  return line;
}

// Walks both names by folded code point, so their positions may drift apart when one side uses a
// surrogate pair. Must treat as equal only names that iniNameHash gives the same hash.
bool sameIniName(std::u16string_view a, std::u16string_view b) noexcept {
  std::size_t i = 0;
  std::size_t k = 0;
  while (i < a.size() && k < b.size()) {
    // Limited to ASCII so that a surrogate pair is not split: other units go through nextFolded
    // and are consumed whole.
    if (a[i] == b[k] && a[i] < 0x80) {  // the common case: equal ASCII
      ++i;
      ++k;
      continue;
    }
    if (nextFolded(a, i) != nextFolded(b, k)) return false;
  }
  return i == a.size() && k == b.size();
}

// Runs over the same folded code points as sameIniName, so "Size" and "SIZE" share a hash.
// NameIndex compares hashes before names and would miss entries if the two functions folded
// differently.
std::uint32_t iniNameHash(std::u16string_view name) noexcept {
  std::uint32_t hash = 2166136261U;
  for (std::size_t i = 0; i < name.size();) {
    hash = (hash ^ static_cast<std::uint32_t>(nextFolded(name, i))) * 16777619U;
  }
  return hash;
}

// ---------------------------------------------------------------------------------------------
// The name index

namespace ini_detail {

// `hash` must be the iniNameHash of `name`. The index stores positions, not names, and asks nameAt
// for the current name at a position; whoever moves the named items must rebuild the index.
// Probing ends because addFirst keeps at least half of the slots free.
template <class NameAt>
std::optional<std::uint32_t> NameIndex::find(std::u16string_view name, std::uint32_t hash, const NameAt& nameAt) const {
  // Needed before the mask is formed: with no slots, size - 1 would wrap around.
  if (FSlots.empty()) return std::nullopt;
  const std::size_t mask = FSlots.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = FSlots[at];
    if (slot.index == kEmpty) return std::nullopt;
    if (slot.hash == hash && sameIniName(nameAt(slot.index), name)) return slot.index;
  }
}

// The first entry of a name wins and later ones are ignored. Adding in ascending order therefore
// makes a lookup return the first of several equal names in the file.
template <class NameAt>
void NameIndex::addFirst(std::uint32_t index, std::u16string_view name, std::uint32_t hash, const NameAt& nameAt) {
  // Counts the entry about to be added, so the table is at most half full afterwards. It may grow
  // even when the name turns out to be a duplicate.
  if ((FCount + 1) * 2 > FSlots.size()) grow();
  const std::size_t mask = FSlots.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = FSlots[at];
    if (slot.index == kEmpty) {
      slot = Slot{hash, index};
      ++FCount;
      return;
    }
    if (slot.hash == hash && sameIniName(nameAt(slot.index), name)) return;
  }
}

// Makes room for `count` names without growing in between: 20 names ask for 40 slots and get 64.
void NameIndex::reserve(std::size_t count) {
  if (count * 2 > FSlots.size()) grow(count * 2);
}

// The size is rounded up to a power of two, as the masks require. Entries move with their stored
// hash and without comparing names, since they are already distinct; FCount stays as it is.
void NameIndex::grow(std::size_t least) {
  std::vector<Slot> old = std::move(FSlots);
  FSlots.assign(std::bit_ceil(std::max<std::size_t>({16, old.size() * 2, least})), Slot{});
  const std::size_t mask = FSlots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.index == kEmpty) continue;
    std::size_t at = slot.hash & mask;
    while (FSlots[at].index != kEmpty) at = (at + 1) & mask;
    FSlots[at] = slot;
  }
}

}  // namespace ini_detail

// ---------------------------------------------------------------------------------------------
// The document

namespace {

// `part` must be a view into the storage of `whole`; pointers into different strings would give a
// meaningless offset.
std::uint32_t offsetIn(std::u16string_view whole, std::u16string_view part) noexcept {
  return static_cast<std::uint32_t>(part.data() - whole.data());
}

// Keeps offsets into its own copy of the text instead of views, so a Line stays right when it is
// moved or copied. For ` k = "v" ` the name starts at 1 and the value at 6, each of length 1:
// blanks and quotes lie outside the ranges but stay in the text.
Line makeLine(std::u16string_view raw) {
  Line line;
  line.text.assign(raw);
  const std::u16string_view text(line.text);
  const std::u16string_view trimmed = trimIniText(text);
  // The order of the tests settles mixed lines: "; a=b" is a comment, and "[a]=b" is a header
  // rather than a key. A "[" without a "]" can still be a key.
  if (trimmed.empty()) {
    line.kind = LineKind::Blank;
  } else if (trimmed.front() == u';') {
    line.kind = LineKind::Comment;
  } else if (trimmed.front() == u'[' && trimmed.find(u']') != std::u16string_view::npos) {
    // "[name]" with anything after the first "]" ignored, unless the line ends with "]".
    const std::size_t end = trimmed.back() == u']' ? trimmed.size() - 1 : trimmed.find(u']');
    // "[a] x" gives the name "a", while "[a] b]" ends with a bracket and gives "a] b".
    const std::u16string_view name = trimIniText(trimmed.substr(1, end - 1));
    line.kind = LineKind::Header;
    line.nameStart = offsetIn(text, name);
    line.nameLength = static_cast<std::uint32_t>(name.size());
  } else if (const std::size_t equals = text.find(u'='); equals != std::u16string_view::npos) {
    // The first "=" divides the line, so further ones belong to the value. The name may be empty.
    const std::u16string_view name = trimIniText(text.substr(0, equals));
    const std::u16string_view value = unquoteIniValue(trimIniText(text.substr(equals + 1)));
    line.kind = LineKind::Key;
    line.nameStart = offsetIn(text, name);
    line.nameLength = static_cast<std::uint32_t>(name.size());
    line.valueStart = offsetIn(text, value);
    line.valueLength = static_cast<std::uint32_t>(value.size());
  } else {
    line.kind = LineKind::Other;
  }
  if (line.kind == LineKind::Header || line.kind == LineKind::Key) line.nameHash = iniNameHash(line.name());
  return line;
}

// A name as written into a line: one line, no surrounding blanks (they would not read back).
std::u16string lineName(std::u16string_view name) {
  std::u16string result(trimIniText(name));
  std::replace_if(result.begin(), result.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
  return result;
}

}  // namespace

// Section 0 has no header and holds the lines before the first one. It exists from here on, also
// after clear and eraseSection, and that is why loops over named sections start at 1.
IniDocument::IniDocument() { FSections.emplace_back(); }

void IniDocument::clear() {
  FSections.clear();
  FSections.emplace_back();
  FSectionIndex.clear();
  FEndsWithLineBreak = true;
}

// Replaces the whole document. Lines are filed under the latest header, and the indexes are built
// at the end, when the sections no longer move.
void IniDocument::setText(std::u16string_view text) {
  clear();
  if (!text.empty() && text.front() == u'\uFEFF') text.remove_prefix(1);
  // The first break found sets the one that text() writes after each line, so a file with mixed
  // breaks comes out uniform. A text without a break gets CR LF.
  FLineBreak = u"\r\n";
  if (const std::size_t lineEnd = text.find_first_of(u"\r\n"); lineEnd != std::u16string_view::npos) {
    if (text[lineEnd] == u'\n') {
      FLineBreak = u"\n";
    } else if (lineEnd + 1 >= text.size() || text[lineEnd + 1] != u'\n') {
      FLineBreak = u"\r";
    }
  }
  // An empty text counts as ending with a break, so lines added to a new document end with one.
  FEndsWithLineBreak = text.empty() || text.back() == u'\r' || text.back() == u'\n';

  Section* current = &FSections.front();
  for (const std::u16string_view raw : splitIniLines(text)) {
    Line line = makeLine(raw);
    if (line.kind == LineKind::Header) {
      FSections.emplace_back();
      // The pointer must be taken anew, because growing the vector may have moved the sections.
      current = &FSections.back();
      current->header = std::move(line);
    } else {
      current->lines.push_back(std::move(line));
    }
  }
  rebuildSectionIndex();
  // Section 0 is in neither kind of index, so its keys are kept and written back but cannot be
  // reached by name.
  for (std::size_t i = 1; i < FSections.size(); ++i) indexSection(static_cast<std::uint32_t>(i));
}

// Joins the stored line texts, so untouched lines keep their spacing, quotes and comments.
std::u16string IniDocument::text() const {
  std::size_t length = 0;
  for (const Section& section : FSections) {
    length += section.header.text.size() + FLineBreak.size();
    for (const Line& line : section.lines) length += line.text.size() + FLineBreak.size();
  }
  std::u16string out;
  out.reserve(length);
  for (std::size_t i = 0; i < FSections.size(); ++i) {
    const Section& section = FSections[i];
    if (i > 0) out.append(section.header.text).append(FLineBreak);
    for (const Line& line : section.lines) out.append(line.text).append(FLineBreak);
  }
  // Takes back the break that the loop put after the last line, when the text had none there.
  if (!FEndsWithLineBreak && !out.empty()) out.resize(out.size() - FLineBreak.size());
  return out;
}

std::size_t IniDocument::lineCount() const noexcept {
  // One header line per section, except for section 0.
  std::size_t count = FSections.size() - 1;
  for (const Section& section : FSections) count += section.lines.size();
  return count;
}

// Must run whenever sections change their position, since the index holds positions in FSections.
void IniDocument::rebuildSectionIndex() {
  FSectionIndex.clear();
  FSectionIndex.reserve(FSections.size());
  const auto nameAt = [this](std::uint32_t i) { return FSections[i].header.name(); };
  for (std::size_t i = 1; i < FSections.size(); ++i) {
    const Line& header = FSections[i].header;
    FSectionIndex.addFirst(static_cast<std::uint32_t>(i), header.name(), header.nameHash, nameAt);
  }
}

// The index holds positions in section.lines, so it must be rebuilt when key lines shift. Comments
// and other lines are left out.
void IniDocument::indexSection(std::uint32_t sectionIndex) {
  Section& section = FSections[sectionIndex];
  section.keys.clear();
  section.keys.reserve(section.lines.size());
  const auto nameAt = [&section](std::uint32_t i) { return section.lines[i].name(); };
  for (std::size_t i = 0; i < section.lines.size(); ++i) {
    const Line& line = section.lines[i];
    if (line.kind == LineKind::Key) section.keys.addFirst(static_cast<std::uint32_t>(i), line.name(), line.nameHash, nameAt);
  }
}

// The name is trimmed because the stored header names are. The pointer leads into FSections and
// holds until sections are added or removed.
const Section* IniDocument::findSection(std::u16string_view name) const {
  name = trimIniText(name);
  const auto found = FSectionIndex.find(name, iniNameHash(name), [this](std::uint32_t i) { return FSections[i].header.name(); });
  return found ? &FSections[*found] : nullptr;
}

// The object itself is not const here, so taking the const off the result is allowed.
Section* IniDocument::findSection(std::u16string_view name) {
  return const_cast<Section*>(std::as_const(*this).findSection(name));
}

std::optional<std::uint32_t> IniDocument::findKey(const Section& section, std::u16string_view name) const {
  name = trimIniText(name);
  return section.keys.find(name, iniNameHash(name), [&section](std::uint32_t i) { return section.lines[i].name(); });
}

// The view points into the stored line and ends with the next change to the document. A line "k="
// gives an empty value, which differs from the nothing returned for a missing section or key.
std::optional<std::u16string_view> IniDocument::value(std::u16string_view section, std::u16string_view key) const {
  const Section* found = findSection(section);
  if (found == nullptr) return std::nullopt;
  const auto line = findKey(*found, key);
  if (!line) return std::nullopt;
  return found->lines[*line].value();
}

bool IniDocument::hasSection(std::u16string_view section) const { return findSection(section) != nullptr; }

std::vector<std::u16string> IniDocument::sectionNames() const {
  std::vector<std::u16string> names;
  for (std::size_t i = 1; i < FSections.size(); ++i) {
    // A repeated section is one section: the first of the name is the one read.
    if (findSection(FSections[i].header.name()) == &FSections[i]) names.emplace_back(FSections[i].header.name());
  }
  return names;
}

// Names come in file order and in the spelling of their first line: a=1, b=2, A=3 gives a and b,
// since findKey leads from "A" back to the first line.
std::vector<std::u16string> IniDocument::keyNames(std::u16string_view section) const {
  std::vector<std::u16string> names;
  const Section* found = findSection(section);
  if (found == nullptr) return names;
  for (std::size_t i = 0; i < found->lines.size(); ++i) {
    const Line& line = found->lines[i];
    if (line.kind == LineKind::Key && findKey(*found, line.name()) == i) names.emplace_back(line.name());
  }
  return names;
}

// Keys are put together afresh from name and value, so ` k = "v" ` becomes k=v. Repeated keys,
// blank lines and comments are left out; lines without "=" come trimmed.
std::vector<std::u16string> IniDocument::sectionLines(std::u16string_view section) const {
  std::vector<std::u16string> lines;
  const Section* found = findSection(section);
  if (found == nullptr) return lines;
  for (std::size_t i = 0; i < found->lines.size(); ++i) {
    const Line& line = found->lines[i];
    if (line.kind == LineKind::Key) {
      if (findKey(*found, line.name()) != i) continue;
      std::u16string entry(line.name());
      entry.push_back(u'=');
      entry.append(line.value());
      lines.push_back(std::move(entry));
    } else if (line.kind == LineKind::Other) {
      lines.emplace_back(trimIniText(line.text));
    }
  }
  return lines;
}

Section& IniDocument::appendSection(std::u16string_view name) {
  Section& last = FSections.back();
  // The last line may be the header of a section without lines. In a wholly empty document there
  // is none, and then no blank line is put before the new header.
  const Line* lastLine = !last.lines.empty() ? &last.lines.back() : (FSections.size() > 1 ? &last.header : nullptr);
  // Must happen before the new section is added: `last` and `lastLine` point into FSections and
  // may dangle once it grows.
  if (lastLine != nullptr && lastLine->kind != LineKind::Blank) last.lines.push_back(makeLine(u""));
  std::u16string header = u"[";
  header.append(lineName(name)).push_back(u']');
  FSections.emplace_back();
  FSections.back().header = makeLine(header);
  const auto index = static_cast<std::uint32_t>(FSections.size() - 1);
  const Line& added = FSections.back().header;
  // Existing sections keep their positions, so one more entry is enough. The returned reference
  // holds until the sections change again.
  FSectionIndex.addFirst(index, added.name(), added.nameHash, [this](std::uint32_t i) { return FSections[i].header.name(); });
  return FSections.back();
}

void IniDocument::addSectionLine(Section& section, Line line) {
  // After the last line that is not blank or a comment: trailing comments usually introduce the
  // next section. Every key lies before that point, so no index moves.
  std::size_t at = section.lines.size();
  while (at > 0 && (section.lines[at - 1].kind == LineKind::Blank || section.lines[at - 1].kind == LineKind::Comment)) --at;
  // The section holds nothing but blanks and comments. The line goes below the comments and above
  // the closing blanks: after "; x" and an empty line it lands at 1.
  if (at == 0) {
    at = section.lines.size();
    while (at > 0 && section.lines[at - 1].kind == LineKind::Blank) --at;
  }
  const Line& added = *section.lines.insert(section.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  section.keys.addFirst(static_cast<std::uint32_t>(at), added.name(), added.nameHash,
                        [&section](std::uint32_t i) { return section.lines[i].name(); });
}

// Returns whether the document changed; ProfileCache::write skips saving on false. Only the first
// line of a repeated key is rewritten, the one that value() reads.
bool IniDocument::setValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const std::u16string written = quoteIniValue(value);
  Section* target = findSection(section);
  if (target != nullptr) {
    if (const auto index = findKey(*target, key)) {
      Line& line = target->lines[*index];
      // Compares values as they would be read, so a line that differs only in quotes or spacing is
      // left untouched.
      if (line.value() == unquoteIniValue(trimIniText(written))) return false;
      // Keep the name and the spacing before the value as they were.
      const std::size_t equals = line.text.find(u'=', line.nameStart + line.nameLength);
      std::size_t valueFrom = equals + 1;
      while (valueFrom < line.text.size() && (line.text[valueFrom] == u' ' || line.text[valueFrom] == u'\t')) ++valueFrom;
      std::u16string text = line.text.substr(0, valueFrom);
      text.append(written);
      // `k =  old` becomes `k =  new`; whatever followed the old value on the line is dropped.
      // Name and position stay the same, so the key index needs no update.
      line = makeLine(text);
      FEndsWithLineBreak = true;
      return true;
    }
  } else {
    target = &appendSection(section);
  }
  // The key is not in the section yet, as findKey has just shown or because the section is new, so
  // addSectionLine can enter it in the index.
  std::u16string text = lineName(key);
  text.push_back(u'=');
  text.append(written);
  addSectionLine(*target, makeLine(text));
  FEndsWithLineBreak = true;
  return true;
}

// Removes every line with the name, not just the first: otherwise a later duplicate would come to
// light as the value.
bool IniDocument::deleteKey(std::u16string_view section, std::u16string_view key) {
  Section* target = findSection(section);
  if (target == nullptr || !findKey(*target, key)) return false;
  const std::u16string_view name = trimIniText(key);
  std::erase_if(target->lines, [name](const Line& line) { return line.kind == LineKind::Key && sameIniName(line.name(), name); });
  // The lines behind a removed one have moved up, which makes the stored positions wrong.
  indexSection(static_cast<std::uint32_t>(target - FSections.data()));
  FEndsWithLineBreak = true;
  return true;
}

bool IniDocument::eraseSection(std::u16string_view section) {
  // A copy, since the given view might point into a header that remove_if moves while names are
  // still being compared.
  const std::u16string name(trimIniText(section));
  // Skips section 0, whose missing header has an empty name and would match an empty argument.
  const auto first = FSections.begin() + 1;
  const auto removed = std::remove_if(first, FSections.end(), [&name](const Section& s) { return sameIniName(s.header.name(), name); });
  if (removed == FSections.end()) return false;
  FSections.erase(removed, FSections.end());
  // Only the section positions have shifted. The key indexes count within their own section and
  // move along with it.
  rebuildSectionIndex();
  FEndsWithLineBreak = true;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Files

namespace {

std::string readAll(platform::File& file) {
  std::string bytes;
  const std::int64_t size = file.size();
  // The size is merely a first guess: a negative one counts as 0, and the buffer is cut to what
  // was really read.
  bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
  std::size_t got = file.read(bytes.data(), bytes.size());
  bytes.resize(got);
  // The file may have grown since its size was taken.
  char chunk[65536];
  while ((got = file.read(chunk, sizeof chunk)) > 0) bytes.append(chunk, got);
  return bytes;
}

// ENOTDIR means that a part of the path is no directory, so the file cannot exist either. Other
// errors, such as denied access, must not pass for a missing file: a write would then start from
// an empty document.
bool isMissing(const platform::FileError& error) noexcept {
  return error.errorNumber() == ENOENT || error.errorNumber() == ENOTDIR;
}

std::optional<DecodedIniText> readIniText(const std::string& path, std::optional<platform::FileStamp>& stamp) {
  stamp.reset();
  platform::File file;
  try {
    file = platform::File(path, platform::File::Mode::Read);
  } catch (const platform::FileError& error) {
    if (isMissing(error)) return std::nullopt;
    throw;
  }
  // Taken from the open file and before its bytes are read. If the file changes during reading,
  // its later stamp no longer matches this one and the cache parses it again. The stamp stays
  // empty for a missing file.
  stamp = platform::fileStamp(file);
  return decodeIniBytes(readAll(file));
}

// A missing file is no error: the content stays at its defaults, and the empty stamp tells the
// cache so.
IniFileContent loadIniFile(const std::string& path, std::optional<platform::FileStamp>& stamp) {
  IniFileContent content;
  const std::optional<DecodedIniText> decoded = readIniText(path, stamp);
  if (!decoded) return content;
  content.document.setText(decoded->text);
  content.format = decoded->format;
  content.exists = true;
  content.invalidBytes = decoded->invalidBytes;
  return content;
}

}  // namespace

std::optional<DecodedIniText> readIniText(const std::string& path) {
  std::optional<platform::FileStamp> stamp;
  return readIniText(path, stamp);
}

IniFileContent loadIniFile(const std::string& path) {
  std::optional<platform::FileStamp> stamp;
  return loadIniFile(path, stamp);
}

// The text is encoded completely before writing begins. `format` may come back different from what
// was asked, and it is already changed if the write then throws.
void saveIniFile(const std::string& path, const IniDocument& document, IniTextFormat& format) {
  platform::writeFileSafely(path, encodeIniText(document.text(), format));
}

// ---------------------------------------------------------------------------------------------
// Profile functions

namespace {

/** One parse per file, reused while the file's stamp stays the same. A file changed in place
 *  within the file system's clock tick keeps its stamp, so a parse is trusted only once the
 *  file's time lies well before the moment it was read (or when we wrote the file ourselves). */
class ProfileCache {
public:
  using Use = std::function<void(IniFileContent&)>;
  using Change = std::function<bool(IniDocument&)>;

  // `use` runs under the lock. It must copy what it needs, because views into the document are not
  // protected afterwards, and it must not call the cache again: the mutex is not recursive.
  void read(const std::string& path, const Use& use) {
    const std::scoped_lock lock(FMutex);
    use(current(path).content);
  }

  // The change is made on the cached document first and saved afterwards, all under one lock.
  // `change` must return false only when it left the document as it was, since nothing is then
  // saved or dropped.
  void write(const std::string& path, const Change& change, const IniTextFormat* forcedFormat) {
    const std::scoped_lock lock(FMutex);
    Entry& entry = current(path);
    if (!change(entry.content.document)) return;
    // A format forced by the caller comes first, then the one the file was read with; a new file
    // becomes UTF-8 without a mark.
    IniTextFormat format = forcedFormat != nullptr ? *forcedFormat
                           : entry.content.exists ? entry.content.format
                                                  : IniTextFormat{IniEncoding::Utf8, false, 0};
    try {
      saveIniFile(path, entry.content.document, format);
    } catch (...) {
      forget(path);  // the parse holds the change that did not reach the disk
      throw;
    }
    entry.content.format = format;
    entry.content.exists = true;
    // Takes the stamp after the save, so that our own write does not count as a foreign change and
    // cause another parse.
    entry.stamp = platform::fileStamp(path);
    entry.trusted = true;
    // Without a stamp the entry would pass for a file that does not exist. `entry` is dangling
    // after this call, so it must stay the last step.
    if (!entry.stamp) forget(path);
  }

  void clear() {
    const std::scoped_lock lock(FMutex);
    FEntries.clear();
  }

private:
  struct Entry {
    std::string path;
    std::optional<platform::FileStamp> stamp;  // nothing: the file did not exist
    IniFileContent content;
    bool trusted = false;
  };
  static constexpr std::size_t kMaxFiles = 8;
  // Two seconds in nanoseconds, the age a file must exceed before an unchanged stamp is believed.
  static constexpr std::int64_t kClockSlackNs = 2'000'000'000;

  // FMutex must be held. Puts the entry at the front and returns it; being a list node, it keeps
  // its address until it is erased or pushed out.
  Entry& current(const std::string& path) {
    // Read before the stamp and the file, so that time spent loading cannot make the file look
    // older than it was.
    const auto now = platform::fileClockNowNs();
    const auto stamp = platform::fileStamp(path);
    auto found = std::find_if(FEntries.begin(), FEntries.end(), [&path](const Entry& e) { return e.path == path; });
    if (found != FEntries.end()) {
      // An untrusted entry is parsed again even with an equal stamp. A file changed at second 10
      // and read at 11 is not trusted; read again at 13 it is, since 10 < 13 - 2. Two empty stamps
      // mean the file is still missing, which needs no trust.
      const bool same = stamp == found->stamp && (found->trusted || !stamp);
      if (same) {
        FEntries.splice(FEntries.begin(), FEntries, found);  // most recently used first
        return FEntries.front();
      }
      FEntries.erase(found);
    }
    Entry entry;
    entry.path = path;
    // Stores the stamp that belongs to the bytes read, not the one taken above, which may be older
    // by now. If loading throws, nothing has been added to the list.
    entry.content = loadIniFile(path, entry.stamp);
    entry.trusted = entry.stamp && entry.stamp->modifiedNs < now - kClockSlackNs && entry.stamp->changedNs < now - kClockSlackNs;
    FEntries.push_front(std::move(entry));
    // The back of the list is the entry unused for longest, since hits and new entries go to the
    // front.
    if (FEntries.size() > kMaxFiles) FEntries.pop_back();
    return FEntries.front();
  }

  void forget(const std::string& path) {
    FEntries.remove_if([&path](const Entry& e) { return e.path == path; });
  }

  std::mutex FMutex;
  std::list<Entry> FEntries;
};

ProfileCache& profileCache() {
  // Built on first use, which the language makes safe across threads, and shared by the profile
  // functions below.
  static ProfileCache cache;
  return cache;
}

}  // namespace

// The value is copied while the lock is held. Nothing comes back for a missing file, section or
// key alike; an empty value gives an empty string.
std::optional<std::u16string> getProfileString(const std::string& path, std::u16string_view section,
                                               std::u16string_view key) {
  std::optional<std::u16string> result;
  profileCache().read(path, [&](IniFileContent& content) {
    if (const auto value = content.document.value(section, key)) result.emplace(*value);
  });
  return result;
}

std::vector<std::u16string> getProfileSectionNames(const std::string& path) {
  std::vector<std::u16string> result;
  profileCache().read(path, [&](IniFileContent& content) { result = content.document.sectionNames(); });
  return result;
}

std::vector<std::u16string> getProfileKeyNames(const std::string& path, std::u16string_view section) {
  std::vector<std::u16string> result;
  profileCache().read(path, [&](IniFileContent& content) { result = content.document.keyNames(section); });
  return result;
}

std::vector<std::u16string> getProfileSection(const std::string& path, std::u16string_view section) {
  std::vector<std::u16string> result;
  profileCache().read(path, [&](IniFileContent& content) { result = content.document.sectionLines(section); });
  return result;
}

// Creates the file and the section when they are missing. If the value already reads the same, the
// file is not written, not even to apply forcedFormat.
void writeProfileString(const std::string& path, std::u16string_view section, std::u16string_view key,
                        std::u16string_view value, const IniTextFormat* forcedFormat) {
  profileCache().write(path, [&](IniDocument& document) { return document.setValue(section, key, value); }, forcedFormat);
}

// A key that is not there leaves the disk alone, so this does not create a missing file.
void deleteProfileKey(const std::string& path, std::u16string_view section, std::u16string_view key,
                      const IniTextFormat* forcedFormat) {
  profileCache().write(path, [&](IniDocument& document) { return document.deleteKey(section, key); }, forcedFormat);
}

void eraseProfileSection(const std::string& path, std::u16string_view section, const IniTextFormat* forcedFormat) {
  profileCache().write(path, [&](IniDocument& document) { return document.eraseSection(section); }, forcedFormat);
}

// The next call for a path reads its file again, whatever its stamp.
void clearProfileCache() { profileCache().clear(); }

}  // namespace wexo
