/** @file QXMemoStringsText.cpp
 *  The line store's text across rows (ranges and the whole document with their line breaks,
 *  replacing the whole text), the row as displayed, indentation, trailing blanks, the length of
 *  a selection, the per-row search helpers and the row sort. */
#include "text/linestore/QXMemoStrings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <numeric>
#include <optional>
#include <span>
#include <thread>

#include <unicode/uchar.h>

#include "platform/LargeMemory.h"
#include "platform/NaturalCompare.h"

namespace wexo {

using linestore::kRowChangedOnce;
using linestore::kRowLinefeedCR;
using linestore::kRowLinefeedLF;
using linestore::kRowWrapped;
using linestore::RowRecord;

namespace {

constexpr char16_t kNoBreakSpace = u'\u00A0';
constexpr int kBinaryLineLength = 80;

bool IsBlank(char16_t c) noexcept { return c == u'\t' || c == u' ' || c == kNoBreakSpace; }

/** Puts two text positions into document order (the editor's OrderSelectionPoints). */
void OrderSelectionPoints(int& x1, int& y1, int& x2, int& y2, bool bColumnMode) noexcept {
  if (y2 < y1 || (y2 == y1 && x2 < x1)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (bColumnMode && x2 < x1) std::swap(x1, x2);
}

int ExpandedWidth(std::u16string_view text, int tab) noexcept {
  long long column = 0;
  for (const char16_t c : text) column = c == u'\t' ? (column / tab + 1) * tab : column + 1;
  return static_cast<int>(column);
}

/** The row as painted: control characters shown, except OEM text in the font "Terminal". */
bool SubstitutesControls(const MemoStringsHost& host) { return !(host.IsASCII() && host.FontName() == u"Terminal"); }

}  // namespace

namespace {

// The U+2028 or U+2029 that stood before a row, so that texts built from rows give it back;
// empty for the row after a U+2029's own empty row. No value for rows after other breaks.
std::optional<std::u16string_view> separatorBefore(std::uint16_t bits) {
  const bool ls = (bits & linestore::kRowLinefeedLS) != 0;
  const bool ps = (bits & linestore::kRowLinefeedPS) != 0;
  if (ls && ps) return std::u16string_view();
  if (ls) return std::u16string_view(u"\u2028");
  if (ps) return std::u16string_view(u"\u2029");
  return std::nullopt;
}

}  // namespace

std::u16string_view TQXMemoStrings::BreakBefore(int row, bool bBinaryMode, bool bOnlyCRLF, bool bHexTextData) const {
  if (bBinaryMode || !InStore(row)) return {};
  const std::uint16_t bits = RowBits(row);
  if ((bits & kRowWrapped) != 0) return {};
  if (const auto separator = separatorBefore(bits)) return *separator;
  if (bOnlyCRLF && !bHexTextData) return u"\r\n";
  const bool cr = (bits & kRowLinefeedCR) != 0;
  const bool lf = (bits & kRowLinefeedLF) != 0;
  if (cr && !lf) return u"\r";
  if (lf && !cr) return u"\n";
  return bHexTextData ? u"\x0C" : u"\r\n";
}

std::u16string TQXMemoStrings::GetText(int starty, int endy, int startx, int endx, bool bBinaryMode, bool bOnlyCRLF,
                                       bool bHexTextData) const {
  const int count = FRows.Count();
  if (count == 0) return {};
  if (starty == endy && startx == endx + 1) return {};
  if (endy < starty) OrderSelectionPoints(startx, starty, endx, endy, Host().ColumnMode());
  starty = std::clamp(starty, 0, count - 1);
  endy = std::clamp(endy, 0, count - 1);
  startx = std::max(startx, 0);
  endx = std::max(endx, 0);
  const std::u16string_view first = GetLineView(starty);
  const std::u16string_view last = GetLineView(endy);
  if (startx > static_cast<int>(first.size())) startx = static_cast<int>(first.size()) + 1;
  if (endx > static_cast<int>(last.size())) endx = static_cast<int>(last.size());
  const std::size_t from = static_cast<std::size_t>(std::max(startx, 1) - 1);
  if (starty == endy) {
    const std::size_t to = static_cast<std::size_t>(endx);
    return to > from ? std::u16string(first.substr(from, to - from)) : std::u16string();
  }
  // One allocation, room for every row's text and two characters per break, filled in one pass.
  const std::int64_t room = FRows.TotalsBefore(endy + 1).length - FRows.TotalsBefore(starty).length +
                            2 * static_cast<std::int64_t>(endy - starty);
  std::u16string result;
  result.reserve(static_cast<std::size_t>(room));
  result.append(from < first.size() ? first.substr(from) : std::u16string_view());
  result.append(BreakBefore(starty + 1, bBinaryMode, bOnlyCRLF, bHexTextData));
  if (starty + 1 <= endy - 1) {
    FRows.ForEach(starty + 1, endy - 1, [&](int r, const RowRecord& record) {
      const TAttribute* attr = linestore::LoadAttr(record);
      if (attr != nullptr && !attr->Enabled) return;
      if (record.length != 0) result.append(record.text, record.length);
      result.append(BreakBefore(r + 1, bBinaryMode, bOnlyCRLF, bHexTextData));
    });
  }
  result.append(last.substr(0, static_cast<std::size_t>(endx)));
  return result;
}

namespace {

/** Below this many units one thread writes a selection's text: threads cost more than they save. */
constexpr std::size_t kParallelTextUnits = std::size_t{4} << 20;
constexpr unsigned kMaxTextWriters = 4;

}  // namespace

std::size_t TQXMemoStrings::StreamTextLength(int sx, int sy, int ex, int ey) const {
  const auto firstLength = static_cast<std::size_t>(GetLineLength(sy));
  const std::size_t from = std::min(static_cast<std::size_t>(std::max(sx, 0)), firstLength);
  const std::size_t to = std::min(static_cast<std::size_t>(std::max(ex, 0)), static_cast<std::size_t>(GetLineLength(ey)));
  if (sy == ey) return to > from ? to - from : 0;
  const linestore::BlockTotals atStart = FRows.TotalsBefore(sy + 1);
  const linestore::BlockTotals atEnd = FRows.TotalsBefore(ey + 1);
  const auto middle = static_cast<std::size_t>(atEnd.length - atStart.length) - static_cast<std::size_t>(GetLineLength(ey));
  const auto breaks = static_cast<std::size_t>(atEnd.firstRows - atStart.firstRows);
  return (firstLength - from) + middle + to + 2 * breaks;
}

void TQXMemoStrings::WriteStreamText(int sx, int sy, int ex, int ey, char16_t* out) const {
  const std::lock_guard guard(FLock);  // the worker writes no row while the threads read
  const auto firstLength = static_cast<std::size_t>(GetLineLength(sy));
  const std::size_t from = std::min(static_cast<std::size_t>(std::max(sx, 0)), firstLength);
  const std::size_t to = std::min(static_cast<std::size_t>(std::max(ex, 0)), static_cast<std::size_t>(GetLineLength(ey)));
  if (sy == ey) {
    if (to > from) std::memcpy(out, GetLineView(sy).data() + from, (to - from) * sizeof(char16_t));
    return;
  }
  // Rows first .. last, each as the break before it (none for row sy) and its part.
  auto writeRows = [this, sy, ey, from, to](int first, int last, char16_t* at) {
    FRows.ForEach(first, last, [&](int r, const RowRecord& record) {
      if (r > sy && (record.bits & kRowWrapped) == 0) {
        *at++ = u'\r';
        *at++ = u'\n';
      }
      const std::size_t begin = r == sy ? from : 0;
      const std::size_t end = r == ey ? std::min<std::size_t>(to, record.length) : record.length;
      if (end > begin) {
        std::memcpy(at, record.text + begin, (end - begin) * sizeof(char16_t));
        at += end - begin;
      }
    });
  };
  const std::size_t total = StreamTextLength(sx, sy, ex, ey);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned writers = total < kParallelTextUnits ? 1 : std::min({kMaxTextWriters, cores, static_cast<unsigned>(ey - sy + 1)});
  if (writers <= 1) {
    writeRows(sy, ey, out);
    return;
  }
  // Where row r's output starts: the parts of rows sy .. r - 1 and the breaks before sy + 1 .. r - 1.
  const linestore::BlockTotals atFirst = FRows.TotalsBefore(sy + 1);
  auto offsetOf = [&](int r) {
    const linestore::BlockTotals before = FRows.TotalsBefore(r);
    return (firstLength - from) + static_cast<std::size_t>(before.length - atFirst.length) +
           2 * static_cast<std::size_t>(before.firstRows - atFirst.firstRows);
  };
  const int rows = ey - sy + 1;
  std::vector<int> starts;
  for (unsigned w = 0; w <= writers; ++w) starts.push_back(sy + static_cast<int>(static_cast<std::int64_t>(rows) * w / writers));
  std::vector<std::size_t> offsets;
  for (unsigned w = 0; w < writers; ++w) offsets.push_back(starts[w] == sy ? 0 : offsetOf(starts[w]));
  std::vector<std::thread> threads;
  unsigned next = 1;
  try {
    for (; next < writers; ++next) threads.emplace_back(writeRows, starts[next], starts[next + 1] - 1, out + offsets[next]);
  } catch (...) {
    // No thread to be had: this one writes the rest.
    writeRows(starts[next], ey, out + offsets[next]);
  }
  writeRows(starts[0], starts[1] - 1, out);
  for (std::thread& thread : threads) thread.join();
}

std::u16string TQXMemoStrings::GetText() const {
  const int count = FRows.Count();
  if (count == 0) return {};
  // Binary rows are cuts of one run of bytes: no break between them, as the offsets count.
  return GetText(0, count - 1, 1, GetLineLength(count - 1), Host().BinaryMode(), true, false);
}

std::u16string TQXMemoStrings::GetTextWithLinefeeds() const {
  const int count = FRows.Count();
  if (count == 0) return {};
  return GetText(0, count - 1, 1, GetLineLength(count - 1), false, false, false);
}

void TQXMemoStrings::BuildFullText(std::u16string& str) const {
  std::u16string_view lineBreak = u"\r\n";
  switch (SysTextType()) {
    case TSysTextType::sttUnix: lineBreak = u"\n"; break;
    case TSysTextType::sttMac: lineBreak = u"\r"; break;
    default: break;
  }
  const int count = FRows.Count();
  str.clear();
  if (count == 0) return;
  // One allocation, room for every row's text and two characters per break, filled in one pass.
  str.reserve(static_cast<std::size_t>(FRows.Totals().length + 2 * static_cast<std::int64_t>(count - 1)));
  FRows.ForEach(0, count - 1, [&](int r, const RowRecord& record) {
    const TAttribute* attr = linestore::LoadAttr(record);
    if (attr != nullptr && !attr->Enabled) return;
    if (record.length != 0) str.append(record.text, record.length);
    if (r < count - 1 && (RowBits(r + 1) & kRowWrapped) == 0) {
      str.append(separatorBefore(RowBits(r + 1)).value_or(lineBreak));
    }
  });
}

void TQXMemoStrings::SetText(std::u16string_view value) {
  if (FArena.Holds(value.data())) {
    // A view of a row, which replacing the rows overwrites or moves: set a copy.
    const std::u16string text(value);
    SetText(text);
    return;
  }
  RunInUpdate([&] {
    std::size_t longest = kBinaryLineLength;
    int j = 0;
    bool firstLine = true;

    // Places one logical line at row j; every line but the first gets the break parsed before it.
    auto place = [&](std::u16string_view line, TLineBreak before) {
      const int head = j;
      if (j < FRows.Count()) {
        SetLineWrapped(j, false);
        j = PutQuickLine(j, line);
      } else {
        AddQuickLine(line, false);
        j = FRows.Count();
        const RowRecord& record = FRows.Get(j - 1);
        if (linestore::LoadAttr(record) == nullptr && (record.bits & kRowChangedOnce) == 0) {
          // A fresh row: changed once, which its record holds without an object.
          FRows.SetBits(j - 1, static_cast<std::uint16_t>(record.bits | kRowChangedOnce));
        } else {
          TAttribute* added = Materialise(j - 1);
          added->SetChangeSaved(false);
          added->SetChanged(true);
          ++added->ChangeHistory;
        }
      }
      if (!firstLine) SetLineBreakBefore(head, before);
      firstLine = false;
      longest = std::max(longest, line.size());
      return head;
    };

    if (Host().BinaryMode()) {
      // Lines of 80 characters; break characters are characters like any other.
      std::size_t p = 0;
      do {
        const std::size_t e = std::min(p + kBinaryLineLength, value.size());
        place(value.substr(p, e - p), TLineBreak::None);
        p = e;
      } while (p < value.size());
    } else {
      // Cut as loading cuts, so that every break kind, U+2028 and U+2029 included, comes back
      // as the rows that loading would make of it.
      struct Sink final : TLineSink {
        TQXMemoStrings& store;
        decltype(place)& placeLine;
        int head = 0;
        Sink(TQXMemoStrings& s, decltype(place)& p) : store(s), placeLine(p) {}
        void AddSplitLine(std::u16string_view text, TLineBreak before) override { head = placeLine(text, before); }
        void ContinueSplitLine(std::u16string_view text) override {
          // One split of a whole text never continues a line; kept sound all the same.
          int rows = 0;
          std::u16string line = store.GetUnwrappedLine(head, rows);
          line.append(text);
          store.SetLineWrapped(head, false);
          static_cast<void>(store.PutQuickLine(head, line));
        }
      } sink(*this, place);
      TLineSplitter splitter(sink);
      splitter.Reset(IsCsvDocument());
      splitter.Split(value);
      splitter.Finish();
      if (firstLine) place(std::u16string_view(), TLineBreak::None);  // an empty text: one empty row
      longest = std::max(longest, static_cast<std::size_t>(splitter.Totals().LongestLine));
    }
    if (j < FRows.Count()) EraseRows(j, FRows.Count() - j);
    if (FMemo != nullptr) {
      const int wanted = static_cast<int>(std::min<std::size_t>(longest + 100, std::size_t{0x7FFFFFFF}));
      if (FMemo->MaxLength() < wanted) FMemo->SetMaxLength(wanted);
    }
  });
  InvalidateCaches();
}

namespace {

/** The record flags of a row after a CR, LF or CR LF break (none after None). */
std::uint16_t LinefeedBits(TLineBreak kind) noexcept {
  switch (kind) {
    case TLineBreak::CR: return kRowLinefeedCR;
    case TLineBreak::LF: return kRowLinefeedLF;
    case TLineBreak::CRLF: return kRowLinefeedCR | kRowLinefeedLF;
    default: return 0;
  }
}

bool IsSeparatorBreak(TLineBreak kind) noexcept {
  return kind == TLineBreak::LineSeparator || kind == TLineBreak::ParagraphSeparator ||
         kind == TLineBreak::AfterParagraph;
}

}  // namespace

void TQXMemoStrings::InsertRowsBulk(int Index, std::size_t count, const std::function<TBulkRow(std::size_t)>& rowAt) {
  if (count == 0) return;
  if (count > static_cast<std::size_t>(std::numeric_limits<int>::max() - FRows.Count())) throw std::length_error("Too many lines");
  Index = std::clamp(Index, 0, FRows.Count());
  std::size_t units = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t length = rowAt(k).Text.size();
    if (length > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Line too long");
    units += length;
  }
  // Every text then fits the arena as it stands: no allocation of a row's text can fail.
  if (units > 0) {
    FArena.Reserve(units);
    platform::populateInParallel(FArena.NextFree(), units * sizeof(char16_t));
  }
  constexpr std::size_t kBatchRows = std::size_t{1} << 16;
  std::vector<RowRecord> batch;
  batch.reserve(std::min(count, kBatchRows));
  std::vector<std::size_t> separators;
  const std::lock_guard guard(FLock);
  std::size_t done = 0;
  try {
    while (done < count) {
      const std::size_t n = std::min(count - done, kBatchRows);
      batch.clear();
      for (std::size_t k = done; k < done + n; ++k) {
        const TBulkRow row = rowAt(k);
        RowRecord record{nullptr, static_cast<std::uint32_t>(row.Text.size()), LinefeedBits(row.Break), 0, nullptr};
        if (!row.Text.empty()) {
          char16_t* copy = FArena.Allocate(row.Text.size());
          std::memcpy(copy, row.Text.data(), row.Text.size() * sizeof(char16_t));
          record.text = copy;
        }
        if (IsSeparatorBreak(row.Break)) separators.push_back(k);
        batch.push_back(record);
      }
      try {
        FRows.InsertMany(Index + static_cast<int>(done), batch.data(), static_cast<int>(n));
      } catch (...) {
        for (const RowRecord& record : batch) FArena.Release(record.text, record.length);
        throw;
      }
      done += n;
    }
    // Rare: a separator before a row lives in its attribute object.
    for (const std::size_t k : separators) SetLineBreakBefore(Index + static_cast<int>(k), rowAt(k).Break);
  } catch (...) {
    if (done > 0) EraseRows(Index, static_cast<int>(done));
    throw;
  }
  if (Index == 0) KeepFirstRowUnwrapped();
  InvalidateCaches();
}

void TQXMemoStrings::MarkFreshRowsChanged(int first, int last, const std::function<void(int)>& otherwise) {
  StepFreshRows(first, last, false, otherwise);
}

void TQXMemoStrings::UnmarkFreshRowsChanged(int first, int last, const std::function<void(int)>& otherwise) {
  StepFreshRows(first, last, true, otherwise);
}

void TQXMemoStrings::StepFreshRows(int first, int last, bool bUndo, const std::function<void(int)>& otherwise) {
  first = std::max(first, 0);
  last = std::min(last, FRows.Count() - 1);
  if (first > last) return;
  std::vector<int> others;
  {
    const std::lock_guard guard(FLock);
    for (int r = first; r <= last; ++r) {
      const RowRecord& record = FRows.Get(r);
      if (linestore::LoadAttr(record) != nullptr || (!bUndo && (record.bits & kRowChangedOnce) != 0)) {
        others.push_back(r);
        continue;
      }
      // What the first change leaves on a row without history, or the undo of it: changed once
      // or not at all, to be spelled.
      const auto bits = static_cast<std::uint16_t>(
          (bUndo ? record.bits & ~kRowChangedOnce : record.bits | kRowChangedOnce) | linestore::kRowSpellCheck);
      if (bits != record.bits) FRows.SetBits(r, bits);
    }
  }
  for (const int r : others) otherwise(r);
}

bool TQXMemoStrings::MarkFreshRowChanged(int Index) {
  if (!InStore(Index)) return false;
  const std::lock_guard guard(FLock);
  const RowRecord& record = FRows.Get(Index);
  if (linestore::LoadAttr(record) != nullptr || (record.bits & kRowChangedOnce) != 0) return false;
  FRows.SetBits(Index, static_cast<std::uint16_t>(record.bits | kRowChangedOnce | linestore::kRowSpellCheck));
  return true;
}

std::u16string TQXMemoStrings::GetTabExpanded(int Index) const {
  bool changed = false;
  return InStore(Index) ? ExpandTabs(GetLineView(Index), Host().TabSize(), changed) : std::u16string();
}

std::u16string TQXMemoStrings::GetVisual(int Index, bool /*bShowTabs*/, bool bShowLinebreaks, bool bShowSpaces,
                                         bool bTabExpanded, bool bSubCtrl) const {
  if (!InStore(Index)) return {};
  const MemoStringsHost& host = Host();
  std::u16string s(GetLineView(Index));
  if (bShowSpaces) TQXUniUtils::WSubstituteWhiteSpace(s, static_cast<int>(s.size()), u'\u00B7');
  if (bTabExpanded) {
    bool changed = false;
    s = ExpandTabs(s, host.TabSize(), changed);
  }
  if (bShowLinebreaks && Index < FRows.Count() - 1 && (!Wraps() || !IsLineWrapped(Index + 1))) s.push_back(u'\u00B6');
  if (bSubCtrl && SubstitutesControls(host)) ShowWhitespace(s, false, host.IsASCII(), host.BinaryMode());
  return s;
}

int TQXMemoStrings::GetVisualBuffer(std::u16string& s, int Index, bool /*bShowTabs*/, bool bShowLinebreaks,
                                    bool bShowSpaces, bool bTabExpanded, bool bSubCtrl) {
  int length = GetBuffer(Index, s);
  if (length == 0 && !bShowLinebreaks) return 0;
  const MemoStringsHost& host = Host();
  // The buffer is reused across rows: only the row's own units are converted.
  const std::span<char16_t> row(s.data(), std::min(s.size(), static_cast<std::size_t>(length)));
  if (host.BinaryMode()) {
    if (host.HexTextAsAscii()) ShowControlChars(row, false, 0);
    else ShowControlCharsAnsi(row, false);
    return length;
  }
  if (host.IsASCII()) {
    ShowControlChars(row, false, static_cast<int>(FCodePage));
    return length;
  }
  if (bShowSpaces) TQXUniUtils::WSubstituteWhiteSpace(s, length, u'\u00B7');
  if (bTabExpanded) {
    bool changed = false;
    length = TQXUniUtils::WConvertTabToSpaceB(s, FWST, length, host.TabSize(), changed);
  }
  if (bShowLinebreaks && InStore(Index) && Index < FRows.Count() - 1 && (!Wraps() || !IsLineWrapped(Index + 1))) {
    const std::uint16_t bits = RowBits(Index + 1);
    const bool cr = (bits & kRowLinefeedCR) != 0;
    const bool lf = (bits & kRowLinefeedLF) != 0;
    const char16_t marker = cr && !lf ? u'\u00A4' : (lf && !cr ? u'\u00AC' : u'\u00B6');
    if (s.size() <= static_cast<std::size_t>(length)) s.resize(static_cast<std::size_t>(length) + 100);
    s[static_cast<std::size_t>(length)] = marker;
    ++length;
  }
  if (bSubCtrl && SubstitutesControls(host)) {
    TQXUniUtils::WSubstituteControlCharsB(s, length, false, host.IsASCII(), host.BinaryMode());
  }
  return length;
}

int TQXMemoStrings::GetVisualIndent(int Index, int TabSize, bool bInPixels, bool SkipBlankLines) const {
  if (!InStore(Index)) return 0;
  const std::u16string_view text = GetLineView(Index);
  if (text.empty()) return -1;
  const int tab = std::max(TabSize, 1);
  int c = 0;
  std::size_t i = 0;
  for (; i < text.size() && IsBlank(text[i]); ++i) c = text[i] == u'\t' ? (c / tab + 1) * tab : c + 1;
  if (i == text.size() && SkipBlankLines) return -1;
  return bInPixels ? c * Host().CellWidth() : c;
}

int TQXMemoStrings::GetVisualLength(int line) const {
  return InStore(line) ? ExpandedWidth(GetLineView(line), std::max(Host().TabSize(), 1)) : 0;
}

int TQXMemoStrings::GetMainLineIndent(int line) const {
  if (!InStore(line)) return 0;
  const MemoStringsHost& host = Host();
  const std::u16string_view text = GetLineView(FirstRowOfLine(line));
  const int tab = std::max(host.TabSize(), 1);
  const int cell = host.CellWidth();
  const int space = host.MonospacedFont() ? cell : host.SpaceWidth();
  int c = 0;
  int w = 0;
  for (const char16_t ch : text) {
    if (ch == u' ') {
      w += space;
      ++c;
    } else if (ch == u'\t' || ch == kNoBreakSpace) {
      const int n = tab - c % tab;
      c += n;
      w += n * cell;
    } else {
      break;
    }
  }
  return w;
}

std::u16string TQXMemoStrings::GetMainLineIndentString(int line) const {
  if (!InStore(line)) return {};
  const std::u16string_view text = GetLineView(FirstRowOfLine(line));
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return std::u16string(text.substr(0, i));
}

std::u16string TQXMemoStrings::GetStringAt(int line, int index, int len, bool bTrim) const {
  if (!InStore(line) || index <= 0 || len <= 0) return {};
  const std::u16string_view text = GetLineView(line);
  const auto from = static_cast<std::size_t>(index - 1);
  if (from >= text.size()) return {};
  std::u16string_view piece = text.substr(from, static_cast<std::size_t>(len));
  if (bTrim) {
    while (!piece.empty() && IsBlank(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && IsBlank(piece.back())) piece.remove_suffix(1);
  }
  return std::u16string(piece);
}

std::u16string TQXMemoStrings::RemoveTrailingBlanks(int line, bool bSpacesOnly) {
  if (!InStore(line)) return {};
  const std::u16string_view text = GetLineView(line);
  std::size_t end = text.size();
  while (end > 0) {
    const char16_t c = text[end - 1];
    if (!u_isUWhiteSpace(c) || (bSpacesOnly && c == u'\t')) break;
    --end;
  }
  std::u16string removed(text.substr(end));
  if (!removed.empty()) ReplaceText(line, text.substr(0, end));
  return removed;
}

std::int64_t TQXMemoStrings::SelectionLength(const MemoStringsHost& aMemo, bool bIncludeCRLF, bool bRealCRLF) const {
  if (aMemo.HexView()) return aMemo.HexSelectionLength();
  int sx = aMemo.SelStartX();
  int sy = aMemo.SelStartY();
  int ex = aMemo.SelEndX();
  int ey = aMemo.SelEndY();
  OrderSelectionPoints(sx, sy, ex, ey, false);
  if (!InStore(sy) || !InStore(ey)) return 0;
  sx = std::clamp(sx, 0, GetLineLength(sy));
  ex = std::clamp(ex, 0, GetLineLength(ey));
  const TSysTextType type = SysTextType();
  const int b = bRealCRLF && (type == TSysTextType::sttUnix || type == TSysTextType::sttMac) ? 1 : 2;
  constexpr int kSeparatorUnits = 1;  // U+2028 and U+2029 are one character whatever the type
  // Points ordered by row may leave the columns of a block reversed: its width is the distance.
  if (aMemo.ColumnMode()) return static_cast<std::int64_t>(std::abs(ex - sx)) * (ey - sy + 1);
  if (sy == ey) return std::abs(ex - sx);
  const linestore::BlockTotals atStart = FRows.TotalsBefore(sy);
  const linestore::BlockTotals atEnd = FRows.TotalsBefore(ey);
  std::int64_t result = atEnd.length - atStart.length - sx + ex;
  if (bIncludeCRLF && !aMemo.BinaryMode()) {
    // The breaks before rows sy + 1 .. ey: b units for a line break, one for a separator, none
    // before a continuation row or after a U+2029's own empty row.
    result += linestore::BreakUnits(FRows.TotalsBefore(ey + 1), b, kSeparatorUnits) -
              linestore::BreakUnits(FRows.TotalsBefore(sy + 1), b, kSeparatorUnits);
  }
  return result;
}

bool TQXMemoStrings::IsTextComplex(int Line) const {
  const std::u16string_view text = GetLineView(Line);
  return !text.empty() && Host().IsTextComplex(text);
}

bool TQXMemoStrings::IsTextComplex(std::u16string_view s) const { return !s.empty() && Host().IsTextComplex(s); }

int TQXMemoStrings::WPosAt(int line, std::u16string_view SubStr, int index, bool bWildcards) const {
  return InStore(line) ? WidePosRange(SubStr, GetLineView(line), index, 0, bWildcards) : 0;
}

int TQXMemoStrings::WNCPosAt(int line, std::u16string_view Sub, int index) const {
  return InStore(line) ? WidePosRangeText(Sub, GetLineView(line), index, 0) : 0;
}

int TQXMemoStrings::WRPosAt(int line, std::u16string_view SubStr, int index) const {
  return InStore(line) ? WideBackPosEx(SubStr, GetLineView(line), index, 1) : 0;
}

int TQXMemoStrings::WNCRPosAt(int line, std::u16string_view SubStr, int index) const {
  if (!InStore(line)) return 0;
  const std::u16string_view text = GetLineView(line);
  return WideBackPosText(SubStr, text, index, static_cast<int>(text.size()));
}

int TQXMemoStrings::WTextPosAt(int line, std::u16string_view sub, int index, int max, bool bLowerCase) const {
  if (!InStore(line)) return 0;
  const std::u16string_view text = GetLineView(line);
  const int length = static_cast<int>(text.size());
  if (static_cast<long long>(index) + max > length) max = length;
  return TQXUniUtils::WTextPos(sub, text, index, max, bLowerCase);
}

int TQXMemoStrings::WRegexPosAt(int line, std::u16string_view Sub, int index, std::u16string& sx) const {
  sx.clear();
  const std::u16string_view text = GetLineView(line);
  if (text.empty() || !FOnRegExFind) return -1;
  int result = -1;
  FOnRegExFind(Sub, text, static_cast<int>(text.size()), index, sx, result);
  return result;
}

void TQXMemoStrings::QuickSortA(int aFirst, int aLast) {
  const int count = FRows.Count();
  if (count == 0) return;
  aFirst = std::max(aFirst, 0);
  aLast = std::min(aLast, count - 1);
  if (aFirst >= aLast) return;
  RunInUpdate([&] {
    // One key per row, trimmed the same way on both sides of every comparison, so that the
    // order is a strict weak order and the sort stays inside its range.
    const int n = aLast - aFirst + 1;
    std::vector<std::u16string_view> keys(static_cast<std::size_t>(n));
    FRows.ForEach(aFirst, aLast, [&](int r, const RowRecord& record) {
      std::u16string_view key = record.length != 0 ? std::u16string_view(record.text, record.length) : std::u16string_view();
      while (!key.empty() && key.back() <= u' ') key.remove_suffix(1);
      while (!key.empty() && (key.front() <= u' ' || key.front() == kNoBreakSpace)) key.remove_prefix(1);
      keys[static_cast<std::size_t>(r - aFirst)] = key;
    });
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
      return platform::naturalCompare(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]) < 0;
    });
    ReorderRows(aFirst, order);
  });
  InvalidateCaches();
}

}  // namespace wexo
