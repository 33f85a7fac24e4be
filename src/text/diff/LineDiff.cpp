/** @file LineDiff.cpp
 *  Line hashes, equivalence classes of lines, and the minimal Myers diff over them. */
#include "text/diff/LineDiff.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include <unicode/uchar.h>

#include "text/strings/QXUniUtils.h"

namespace wexo::diff {

namespace {

using TCrcTables = std::array<std::array<std::uint32_t, 256>, 4>;

// Entry i of table 0 is the CRC step for one byte i. Table t holds the same step followed by t
// zero bytes, which lets CalcCrc32 take four bytes with four lookups. The result initialises a
// constexpr, so no work is done at run time.
constexpr TCrcTables MakeCrcTables() noexcept {
  TCrcTables tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    // One round per bit, lowest bit first: the bit shifted out decides whether the polynomial is
    // mixed in.
    for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    tables[0][i] = c;
  }
  for (std::uint32_t i = 0; i < 256; ++i) {
    // Table t is built from table t - 1, and the index into table 0 can be any byte, so table 0
    // must be complete before this loop starts.
    for (std::size_t t = 1; t < 4; ++t) tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFFU];
  }
  return tables;
}

constexpr TCrcTables kCrcTables = MakeCrcTables();

// ASCII is answered without a library call: the space and the range 9 to 13, so a line feed or
// form feed inside a line counts too. Above that the Unicode White_Space property decides, which
// takes in U+00A0 and U+3000.
[[nodiscard]] bool IsDiffWhiteSpace(char16_t c) noexcept {
  if (c < 128) return c == u' ' || (c >= u'\t' && c <= u'\r');
  return u_isUWhiteSpace(c) != 0;
}

// A cheap scan that spares ClassOf a copy. It may say yes for a line that normalises to itself,
// but must not say no for one that NormalizedLine would change: equal lines would then get
// different classes. Extend both together.
[[nodiscard]] bool NeedsNormalizing(std::u16string_view line, const TDiffOptions& options) noexcept {
  for (const char16_t c : line) {
    if (options.IgnoreBlanks && IsDiffWhiteSpace(c)) return true;
    if (options.IgnoreCase && ((c >= u'a' && c <= u'z') || c >= 128)) return true;
  }
  return false;
}

/** Lines of both sides numbered by equivalence class: equal numbers mean equal (normalised)
 *  texts. The table is keyed by the CRC and confirmed by the text. */
class TLineClasses {
public:
  TLineClasses(std::size_t lines, const TDiffOptions& options) : FOptions(options) {
    // A power of two, so that FMask can replace a division, and at least twice the announced
    // lines: 9 lines give 32 slots. The table does not grow, so ClassOf must not be given more
    // distinct lines than announced, or its probing could find no free slot.
    std::size_t size = 16;
    while (size < lines * 2) size *= 2;
    FSlots.assign(size, TSlot{});
    FMask = size - 1;
  }

  // Numbers are handed out from 0 in order of first appearance, by linear probing. Both sides must
  // go through the same object, since numbers from two objects cannot be compared.
  int ClassOf(std::u16string_view line) {
    std::u16string normalized;
    std::u16string_view text = line;
    if ((FOptions.IgnoreBlanks || FOptions.IgnoreCase) && NeedsNormalizing(line, FOptions)) {
      normalized = NormalizedLine(line, FOptions);
      text = normalized;
    }
    // The hash only picks the starting slot and filters candidates; two texts sharing a hash cost
    // an extra probe, not a wrong match.
    const std::uint32_t hash = text.empty() ? 0 : CalcCrc32(text.data(), text.size() * sizeof(char16_t));
    std::size_t slot = Mix(hash) & FMask;
    while (true) {
      TSlot& entry = FSlots[slot];
      // Entries are not removed, so reaching a free slot proves the text is new.
      if (entry.Class < 0) {
        entry.Hash = hash;
        entry.Class = static_cast<int>(FTexts.size());
        FTexts.emplace_back(text);
        return entry.Class;
      }
      // Equal hashes are equal lines only when their texts agree.
      if (entry.Hash == hash && FTexts[static_cast<std::size_t>(entry.Class)] == text) return entry.Class;
      slot = (slot + 1) & FMask;
    }
  }

  [[nodiscard]] std::size_t Count() const noexcept { return FTexts.size(); }

private:
  struct TSlot {
    std::uint32_t Hash = 0;
    int Class = -1;
  };
  // The multiplication binds tighter than the shift: the product is formed first, and the mask
  // then sees its bits from 17 upwards.
  static std::size_t Mix(std::uint32_t hash) noexcept { return static_cast<std::size_t>(hash) * 0x9E3779B97F4A7C15ULL >> 17; }

  TDiffOptions FOptions;
  std::vector<TSlot> FSlots;
  std::size_t FMask = 0;
  // Indexed by class number; holds the normalised text, not the line as given.
  std::vector<std::u16string> FTexts;
};

/** Myers' diff with the linear-space middle snake, minimal (no heuristics), marking the lines
 *  outside the longest common subsequence. */
class TMyersDiff {
public:
  // x and y are kept by reference and must outlive Run; the flag arrays must have their sizes and
  // start at 0, since only ones are written. Diagonals d = x - y run from -|Y| to |X|, with a
  // sentinel on either side: for 3 and 2 lines that is -3 to 4, so 8 slots, and an offset of 3
  // maps them to 0 to 7.
  TMyersDiff(const std::vector<int>& x, const std::vector<int>& y, std::uint8_t* xChanged, std::uint8_t* yChanged)
      : X(x), Y(y), XChanged(xChanged), YChanged(yChanged) {
    const std::size_t diagonals = x.size() + y.size() + 3;
    FForward.assign(diagonals, 0);
    FBackward.assign(diagonals, 0);
    FOffset = static_cast<std::ptrdiff_t>(y.size()) + 1;
  }

  // Works on boxes of the edit grid. Equal lines at both ends are trimmed; a box with one side
  // used up is pure change on the other side; anything else is cut in two at the point MiddleSnake
  // finds.
  void Run() {
    // An explicit stack: no recursion however the changes fall.
    std::vector<std::array<std::ptrdiff_t, 4>> pending;
    pending.push_back({0, static_cast<std::ptrdiff_t>(X.size()), 0, static_cast<std::ptrdiff_t>(Y.size())});
    while (!pending.empty()) {
      auto [xoff, xlim, yoff, ylim] = pending.back();
      pending.pop_back();
      while (xoff < xlim && yoff < ylim && X[static_cast<std::size_t>(xoff)] == Y[static_cast<std::size_t>(yoff)]) ++xoff, ++yoff;
      while (xoff < xlim && yoff < ylim && X[static_cast<std::size_t>(xlim - 1)] == Y[static_cast<std::size_t>(ylim - 1)]) --xlim, --ylim;
      // A box with both sides used up also lands here, and the loop then marks nothing.
      if (xoff == xlim) {
        for (std::ptrdiff_t j = yoff; j < ylim; ++j) YChanged[j] = 1;
      } else if (yoff == ylim) {
        for (std::ptrdiff_t i = xoff; i < xlim; ++i) XChanged[i] = 1;
      } else {
        std::ptrdiff_t midX = 0;
        std::ptrdiff_t midY = 0;
        MiddleSnake(xoff, xlim, yoff, ylim, midX, midY);
        // Pushed first, so handled last: the box before the cut is finished before the one behind
        // it. The two do not overlap, so the marks do not depend on this order.
        pending.push_back({midX, xlim, midY, ylim});
        pending.push_back({xoff, midX, yoff, midY});
      }
    }
  }

private:
  std::ptrdiff_t& F(std::ptrdiff_t d) { return FForward[static_cast<std::size_t>(d + FOffset)]; }
  std::ptrdiff_t& B(std::ptrdiff_t d) { return FBackward[static_cast<std::size_t>(d + FOffset)]; }

  // Two searches run in turn, one more edit per round: F(d) is the furthest x reached on diagonal
  // d from the start, B(d) the smallest x reached from the end. Where they meet lies on a shortest
  // edit path. Run must have trimmed the box and left lines on both sides; then at least two edits
  // remain, both halves are smaller than the box, and Run comes to an end.
  void MiddleSnake(std::ptrdiff_t xoff, std::ptrdiff_t xlim, std::ptrdiff_t yoff, std::ptrdiff_t ylim,
                   std::ptrdiff_t& midX, std::ptrdiff_t& midY) {
    const std::ptrdiff_t dmin = xoff - ylim;
    const std::ptrdiff_t dmax = xlim - yoff;
    const std::ptrdiff_t fmid = xoff - yoff;
    const std::ptrdiff_t bmid = xlim - ylim;
    std::ptrdiff_t fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
    // The number of edits has the parity of the difference in length. If it is odd, the forward
    // search completes the path, if even the backward one, so each loop tests for a meeting only
    // in its own case. Lengths 3 and 2 are odd.
    const bool odd = ((fmid - bmid) & 1) != 0;
    F(fmid) = xoff;
    B(bmid) = xlim;
    while (true) {
      // The sentinel -1 loses against a real x, so a new outer diagonal is entered from its inner
      // neighbour. At the edge of the box the range shrinks instead, which keeps d in step with
      // the parity of the round.
      if (fmin > dmin) F(--fmin - 1) = -1;
      else ++fmin;
      if (fmax < dmax) F(++fmax + 1) = -1;
      else --fmax;
      for (std::ptrdiff_t d = fmax; d >= fmin; d -= 2) {
        const std::ptrdiff_t tlo = F(d - 1);
        const std::ptrdiff_t thi = F(d + 1);
        // Coming from d - 1 uses up a line of X, coming from d + 1 a line of Y with x unchanged.
        // The larger x wins.
        std::ptrdiff_t x = tlo >= thi ? tlo + 1 : thi;
        std::ptrdiff_t y = x - d;
        while (x < xlim && y < ylim && X[static_cast<std::size_t>(x)] == Y[static_cast<std::size_t>(y)]) ++x, ++y;
        F(d) = x;
        // B still holds the previous backward round here, so its range is checked first: cells
        // outside it may be stale from another box.
        if (odd && bmin <= d && d <= bmax && B(d) <= x) {
          midX = x;
          midY = y;
          return;
        }
      }
      // The mirror of the forward sentinel: PTRDIFF_MAX loses where the smaller x wins.
      if (bmin > dmin) B(--bmin - 1) = PTRDIFF_MAX;
      else ++bmin;
      if (bmax < dmax) B(++bmax + 1) = PTRDIFF_MAX;
      else --bmax;
      for (std::ptrdiff_t d = bmax; d >= bmin; d -= 2) {
        const std::ptrdiff_t tlo = B(d - 1);
        const std::ptrdiff_t thi = B(d + 1);
        std::ptrdiff_t x = tlo < thi ? tlo : thi - 1;
        std::ptrdiff_t y = x - d;
        while (xoff < x && yoff < y && X[static_cast<std::size_t>(x - 1)] == Y[static_cast<std::size_t>(y - 1)]) --x, --y;
        B(d) = x;
        if (!odd && fmin <= d && d <= fmax && x <= F(d)) {
          midX = x;
          midY = y;
          return;
        }
      }
    }
  }

  const std::vector<int>& X;
  const std::vector<int>& Y;
  std::uint8_t* XChanged;
  std::uint8_t* YChanged;
  std::vector<std::ptrdiff_t> FForward;
  std::vector<std::ptrdiff_t> FBackward;
  std::ptrdiff_t FOffset = 0;
};

}  // namespace

// `crc` takes an earlier result to continue from: the inversions at both ends cancel, so hashing
// "ab" equals hashing "b" with the CRC of "a" passed in. With no bytes, `crc` comes back
// unchanged.
std::uint32_t CalcCrc32(const void* data, std::size_t bytes, std::uint32_t crc) noexcept {
  const auto* p = static_cast<const unsigned char*>(data);
  crc = ~crc;
  while (bytes >= 4) {
    std::uint32_t word = 0;
    std::memcpy(&word, p, 4);  // the tables are for little-endian words
    crc ^= word;
    // The low byte is the first in memory and has three more bytes to pass through, hence table 3;
    // the top byte is the last and takes table 0.
    crc = kCrcTables[3][crc & 0xFFU] ^ kCrcTables[2][(crc >> 8) & 0xFFU] ^ kCrcTables[1][(crc >> 16) & 0xFFU] ^
          kCrcTables[0][crc >> 24];
    p += 4;
    bytes -= 4;
  }
  while (bytes-- > 0) crc = kCrcTables[0][(crc ^ *p++) & 0xFFU] ^ (crc >> 8);
  return ~crc;
}

// White space goes wherever it stands, not just at the ends: with IgnoreBlanks "a b" and "ab" are
// the same line.
std::u16string NormalizedLine(std::u16string_view line, const TDiffOptions& options) {
  std::u16string text;
  text.reserve(line.size());
  for (const char16_t c : line) {
    if (!(options.IgnoreBlanks && IsDiffWhiteSpace(c))) text.push_back(c);
  }
  if (options.IgnoreCase) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 128; });
    if (ascii) {
      for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      }
    } else {
      text = WideUpperCopy(text);
    }
  }
  return text;
}

std::uint32_t LineHash(std::u16string_view line, const TDiffOptions& options) {
  const std::u16string text = NormalizedLine(line, options);
  // The bytes are UTF-16LE: on a little-endian machine, the units as they lie.
  std::vector<unsigned char> bytes(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<unsigned char>(text[i] & 0xFFU);
    bytes[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
  }
  return text.empty() ? 0 : CalcCrc32(bytes.data(), bytes.size());
}

// Positions inside the trimmed middle are offset by head. For old A B C and new A X C, head is 1
// and both ends are 2; B and X lack a partner, so both are flagged and the search gets two empty
// lists.
TLineChanges DiffLineLists(const std::vector<std::u16string_view>& oldLines,
                           const std::vector<std::u16string_view>& newLines, const TDiffOptions& options) {
  TLineChanges changes;
  changes.OldChanged.assign(oldLines.size(), 0);
  changes.NewChanged.assign(newLines.size(), 0);
  // The common start and end first: most of two versions of one file.
  std::size_t head = 0;
  std::size_t oldEnd = oldLines.size();
  std::size_t newEnd = newLines.size();
  const bool plain = !options.IgnoreBlanks && !options.IgnoreCase;
  // Raw equality is enough only when nothing is ignored. Otherwise the trimming is left to
  // TMyersDiff::Run, which compares classes.
  if (plain) {
    while (head < oldEnd && head < newEnd && oldLines[head] == newLines[head]) ++head;
    while (oldEnd > head && newEnd > head && oldLines[oldEnd - 1] == newLines[newEnd - 1]) --oldEnd, --newEnd;
  }
  TLineClasses classes((oldEnd - head) + (newEnd - head), options);
  std::vector<int> oldClass(oldEnd - head);
  std::vector<int> newClass(newEnd - head);
  for (std::size_t i = head; i < oldEnd; ++i) oldClass[i - head] = classes.ClassOf(oldLines[i]);
  for (std::size_t i = head; i < newEnd; ++i) newClass[i - head] = classes.ClassOf(newLines[i]);
  // A line whose class the other side lacks cannot match: it is a change, and the search runs
  // over the rest only.
  std::vector<std::uint8_t> inOld(classes.Count(), 0);
  std::vector<std::uint8_t> inNew(classes.Count(), 0);
  for (const int c : oldClass) inOld[static_cast<std::size_t>(c)] = 1;
  for (const int c : newClass) inNew[static_cast<std::size_t>(c)] = 1;
  std::vector<int> x;
  std::vector<int> y;
  std::vector<std::size_t> xLine;
  std::vector<std::size_t> yLine;
  for (std::size_t i = 0; i < oldClass.size(); ++i) {
    if (inNew[static_cast<std::size_t>(oldClass[i])] != 0) {
      x.push_back(oldClass[i]);
      xLine.push_back(head + i);
    } else {
      changes.OldChanged[head + i] = 1;
    }
  }
  for (std::size_t i = 0; i < newClass.size(); ++i) {
    if (inOld[static_cast<std::size_t>(newClass[i])] != 0) {
      y.push_back(newClass[i]);
      yLine.push_back(head + i);
    } else {
      changes.NewChanged[head + i] = 1;
    }
  }
  std::vector<std::uint8_t> xChanged(x.size(), 0);
  std::vector<std::uint8_t> yChanged(y.size(), 0);
  TMyersDiff(x, y, xChanged.data(), yChanged.data()).Run();
  // Carries the results back to real line numbers. Lines set aside above are not in xLine, so
  // their flag of 1 stays.
  for (std::size_t i = 0; i < x.size(); ++i) changes.OldChanged[xLine[i]] = xChanged[i];
  for (std::size_t i = 0; i < y.size(); ++i) changes.NewChanged[yLine[i]] = yChanged[i];
  return changes;
}

// Flags 0 1 1 0 against 0 1 0 give ckNone, ckModify, ckDelete, ckNone: two deleted lines meet one
// added line, one pair is formed and one deletion is left.
std::vector<TChangeKind> AlignedRecords(const TLineChanges& changes) {
  std::vector<TChangeKind> records;
  records.reserve(std::max(changes.OldChanged.size(), changes.NewChanged.size()));
  std::size_t i = 0;
  std::size_t j = 0;
  const std::size_t n = changes.OldChanged.size();
  const std::size_t m = changes.NewChanged.size();
  while (i < n || j < m) {
    if (i < n && j < m && changes.OldChanged[i] == 0 && changes.NewChanged[j] == 0) {
      records.push_back(TChangeKind::ckNone);
      ++i, ++j;
      continue;
    }
    std::size_t deleted = 0;
    std::size_t added = 0;
    while (i + deleted < n && changes.OldChanged[i + deleted] != 0) ++deleted;
    while (j + added < m && changes.NewChanged[j + added] != 0) ++added;
    // Neither index would move any more, so without this exit the loop would not end.
    if (deleted == 0 && added == 0) break;  // the two sides' unchanged lines do not pair up
    const std::size_t pairs = std::min(deleted, added);
    records.insert(records.end(), pairs, TChangeKind::ckModify);
    records.insert(records.end(), deleted - pairs, TChangeKind::ckDelete);
    records.insert(records.end(), added - pairs, TChangeKind::ckAdd);
    i += deleted;
    j += added;
  }
  return records;
}

std::vector<TChangeKind> CompareLineLists(const std::vector<std::u16string_view>& oldLines,
                                          const std::vector<std::u16string_view>& newLines,
                                          const TDiffOptions& options) {
  return AlignedRecords(DiffLineLists(oldLines, newLines, options));
}

}  // namespace wexo::diff
