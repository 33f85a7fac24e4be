/** @file QXMemoStringsWrap.cpp
 *  Cutting logical lines into rows (word wrap at the window, the right margin or a column;
 *  forced wrap of overlong lines; 80-character rows in binary mode), the row adders the cuts
 *  write through, and the wrapped-row primitives the editor re-wraps with. */
#include "text/linestore/QXMemoStrings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include "text/linestore/QXMemoWrapHelpers.h"

namespace wexo {

using linestore::kRowSpellCheck;
using linestore::kRowWrapped;
using linestore::RowRecord;

namespace {

constexpr int kBinaryRowLength = 80;
constexpr int kShortLine = 8;
constexpr int kMinContinuationWidth = 12;

/** The characters x .. x + len - 1 (1-based) of S, clipped; empty when nothing is left. */
std::u16string_view Slice(std::u16string_view S, int x, int len) noexcept {
  if (S.empty() || len <= 0 || x <= 0 || static_cast<std::size_t>(x) > S.size()) return {};
  return S.substr(static_cast<std::size_t>(x - 1), static_cast<std::size_t>(len));
}

enum class CutKind { Fixed, Monospaced, Proportional };

/** The column cut f of a row of ws starting at p (margin m, look-back n), moved to a later
 *  line-break opportunity of a complex script near the margin, or to one at all when the break
 *  characters gave none. */
int ComplexBreak(std::u16string_view ws, int p, int m, int n, int f, bool head) {
  const int c = static_cast<int>(ws.size());
  if (m > c || m < p) return f;
  const int floor = m - n;
  const int near = std::max(p, floor);
  if (!IsComplexScriptText(ws.substr(static_cast<std::size_t>(near - 1), static_cast<std::size_t>(m - near + 1)))) {
    return f;
  }
  const int found = FindComplexLineBreak(ws.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(m - p + 1)),
                                         m - p + 1, false);
  if (found < 1) return f;
  const int opportunity = p - 1 + found;
  if (opportunity <= floor || (head && opportunity <= kShortLine)) return f;
  const bool atBreakCharacter =
      f >= 1 && f <= c &&
      (IsLineBreakCharacter(ws[static_cast<std::size_t>(f - 1)]) || (f < c && IsOpeningBracket(ws[static_cast<std::size_t>(f)])));
  return atBreakCharacter ? std::max(f, opportunity) : opportunity;
}

bool HasWideCharacters(std::u16string_view ws) noexcept {
  return std::any_of(ws.begin(), ws.end(), [](char16_t c) { return c > 0xFF; });
}

/** The a of a row of ws starting at p that is `columns` cells wide in pixels: the row takes the
 *  characters p .. p + a; past the line's end when the rest fits. */
int MeasuredReach(const MemoStringsHost& host, std::u16string_view ws, int p, int columns, int cell) {
  const std::u16string_view rest = ws.substr(static_cast<std::size_t>(p - 1));
  const int width = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{columns} * cell, 0, 0x3FFFFFFF));
  // A slice somewhat longer than the row can hold, so that a row costs its own length.
  std::size_t slice = static_cast<std::size_t>(std::max(columns, 1)) * 2 + 16;
  int fit = 0;
  while (true) {
    const std::u16string_view piece = rest.substr(0, slice);
    fit = host.TextFit(piece, width);
    if (static_cast<std::size_t>(fit) < piece.size() || piece.size() == rest.size()) break;
    slice *= 4;
  }
  if (static_cast<std::size_t>(fit) >= rest.size()) return static_cast<int>(rest.size());
  return std::max(fit - 1, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The splitters

int TQXMemoStrings::AddQuickLine(std::u16string_view ws, bool bSetFirstLineAsWrapped) {
  if (FMemo == nullptr) {
    // A store without editor does not wrap: the line is one row.
    AppendRecord(ws, static_cast<std::uint16_t>(DefaultBits() | (bSetFirstLineAsWrapped ? kRowWrapped : 0)));
    return FRows.Count();
  }
  int next = 0;
  CutLine(Splitter::Add, FRows.Count(), ws, bSetFirstLineAsWrapped, next);
  return FRows.Count();
}

int TQXMemoStrings::AddQuickLine(std::u16string_view ws, bool bSetFirstLineAsWrapped, bool bBreakCR, bool bBreakLF) {
  const int first = FRows.Count();
  AddQuickLine(ws, bSetFirstLineAsWrapped);
  if (first < FRows.Count()) {
    const RowRecord& record = FRows.Get(first);
    if (linestore::LoadAttr(record) == nullptr) {
      // Loading runs with the worker halted: a plain write of the new row's record.
      FRows.SetBits(first, static_cast<std::uint16_t>((record.bits & ~(linestore::kRowLinefeedCR | linestore::kRowLinefeedLF)) |
                                                      (bBreakCR ? linestore::kRowLinefeedCR : 0) |
                                                      (bBreakLF ? linestore::kRowLinefeedLF : 0)));
    } else {
      SetLinefeedFlags(first, bBreakCR, bBreakLF);
    }
  }
  return FRows.Count();
}

void TQXMemoStrings::InsertQuickLine(int Index, std::u16string_view ws) {
  if (FMemo == nullptr) {
    InsertFirstRow(Index, ws);
    return;
  }
  int next = 0;
  CutLine(Splitter::Insert, std::max(Index, 0), ws, false, next);
}

int TQXMemoStrings::PutQuickLine(int Index, std::u16string_view ws) {
  if (FArena.Holds(ws.data())) {
    // A view of a row, which the cut overwrites or compaction moves: cut a copy.
    const std::u16string line(ws);
    return PutQuickLine(Index, line);
  }
  int next = Index + 1;
  if (FMemo == nullptr) {
    Put(Index, ws);
    return next;
  }
  CutLine(Splitter::Put, Index, ws, false, next);
  return next;
}

int TQXMemoStrings::RecutFixedRowsFrom(int from, int editedLast) {
  if (FMemo == nullptr || !InStore(from)) return 0;
  const MemoStringsHost& host = *FMemo;
  const bool binary = host.BinaryMode();
  FFirstRowRecut = from;
  if (!binary) return RecutForcedRowsFrom(from, editedLast);
  const int width = std::max(binary ? kBinaryRowLength : host.ForcewrapLength(), 1);
  const int head = FirstRowOfLine(from);
  int last = LastRowOfLine(from);
  const int rowsBefore = last - head + 1;
  // The cluster and pair rules look this far past a cut: the window always holds that much
  // more than a row, unless the line ends first.
  constexpr std::size_t kLookAhead = 256;
  const std::size_t wanted = static_cast<std::size_t>(width) + kLookAhead;
  std::u16string window;
  window.reserve(3 * wanted);
  std::size_t offset = 0;  // where the text not yet written starts in the window
  int in = from;           // the next row to read
  int out = from;          // the next row to write
  Changing();
  {
    // The usual case, a few characters more in a row of full rows: each row takes the overflow
    // of the row before it in front and hands on its own, moved in place. Anything else (a row
    // not full, a cut beside a character that may join its neighbour, a long overflow) goes on
    // through the window below.
    const std::lock_guard guard(FLock);
    const auto width_ = static_cast<std::size_t>(width);
    // Characters between which every cut is a cut of the whole line (no pair, no cluster).
    auto plain = [](char16_t c) { return c < 0x300 && c != u'\r' && c != u'\n'; };
    std::u16string carry;
    std::u16string next;
    while (in <= last) {
      const RowRecord& record = FRows.Get(in);
      auto* text = const_cast<char16_t*>(record.text);
      const std::size_t length = record.length;
      const std::size_t n = carry.size();
      if (n > width_) break;
      if (length + n == width_) {
        // The row is full with the carry in front: the next row starts at a row edge again.
        if (n > 0) {
          const char16_t end = length > 0 ? text[length - 1] : carry.back();
          const RowRecord& after = FRows.Get(std::min(in + 1, last));
          if (!plain(end) || (in < last && after.length > 0 && !plain(after.text[0]))) break;
          next.assign(carry).append(text, length);
          ReplaceText(in, next);
          carry.clear();
        }
        ++in;
        continue;
      }
      if (length < width_) break;
      // The cut falls inside this row: the carry goes in front, what passes the width on.
      const std::size_t cut = width_ - n;
      const char16_t before = cut > 0 ? text[cut - 1] : carry.back();
      if (!plain(before) || !plain(text[cut])) break;
      next.assign(text + cut, length - cut);
      if (n > 0) {
        std::memmove(text + n, text, cut * sizeof(char16_t));
        std::memcpy(text, carry.data(), n * sizeof(char16_t));
      }
      if (length != width_) {
        static_cast<void>(FArena.Resize(text, length, width_));
        FRows.SetText(in, text, static_cast<std::uint32_t>(width_));
      }
      carry.swap(next);
      ++in;
    }
    out = in;
    window = carry;
  }
  while (true) {
    while (in <= last && window.size() - offset < wanted) {
      if (offset > wanted) {
        window.erase(0, offset);
        offset = 0;
      }
      window.append(GetLineView(in));
      ++in;
    }
    const std::u16string_view rest(window.data() + offset, window.size() - offset);
    if (rest.empty() && out > from) break;
    const int c = static_cast<int>(rest.size());
    // As the fixed cut of a whole line: exactly the width, unless the line ends first.
    int f = width >= c ? c : width;
    if (f < c && !binary) f = KeepClustersWhole(rest, 1, KeepPairsWhole(rest, 1, f));
    f = std::clamp(f, std::min(1, c), c);
    const std::u16string_view piece = rest.substr(0, static_cast<std::size_t>(f));
    if (out < in) {
      if (GetLineView(out) != piece) ReplaceText(out, piece);
    } else {
      // More rows than before: a new continuation row, its text as it stands (no tab expansion:
      // a re-cut never changes the text).
      InsertRecord(out, piece, static_cast<std::uint16_t>(DefaultBits() | kRowWrapped | kRowSpellCheck));
      ++in;
      ++last;
    }
    ++out;
    offset += static_cast<std::size_t>(f);
    if (offset == window.size() && in > last) break;
  }
  // Rows whose text went to the rows before them.
  if (out <= last) EraseRows(out, last - out + 1);
  Changed();
  FRowsRecut += static_cast<std::uint64_t>(std::max(out, in) - from);
  return (out - head) - rowsBefore;
}

int TQXMemoStrings::RecutForcedRowsFrom(int from, int editedLast) {
  const int width = std::max(FMemo->ForcewrapLength(), 1);
  const std::size_t W = static_cast<std::size_t>(width);
  const std::size_t slack = ForcedRowSlack(width);
  const std::size_t most = W + slack;  // the longest row an edit leaves in place
  const std::size_t least = W / 2;     // shorter rows join a neighbour when the two fit in W
  const int last = LastRowOfLine(from);
  editedLast = std::clamp(editedLast, from, last);
  // The cluster and pair rules look this far past a cut.
  constexpr std::size_t kLookAhead = 64;

  // The rows from `from` on, read as they are needed: their text one after the other, with the
  // old row edges. The walk cuts new rows from it and stops at the first old edge past the
  // edited rows that it reaches with nothing carried over: the rows from there keep their cut.
  std::u16string text;
  std::vector<std::size_t> edges;  // where each read row ends in text
  int in = from;
  auto readRow = [&]() {
    if (in > last) return false;
    text.append(GetLineView(in++));
    edges.push_back(text.size());
    return true;
  };
  auto readPast = [&](std::size_t until) {
    while (text.size() < until && readRow()) {
    }
  };
  std::vector<std::pair<std::size_t, std::size_t>> pieces;  // start, length in text
  std::size_t pos = 0;
  std::size_t edge = 0;  // the first old edge after pos
  readRow();
  while (true) {
    while (edge < edges.size() && edges[edge] <= pos) ++edge;
    // At an old edge with every edited row behind: the rest keeps its cut.
    if (edge > 0 && pos > 0 && edges[edge - 1] == pos && from + static_cast<int>(edge) - 1 >= editedLast) break;
    if (edge == edges.size() && !readRow()) break;  // the line's end
    if (edge == edges.size()) continue;
    const std::size_t rowEnd = edges[edge];
    const std::size_t length = rowEnd - pos;
    if (length > most) {
      // Too long to keep: a row of the width is cut off its front, as a fresh cut would.
      readPast(pos + W + kLookAhead);
      const std::u16string_view rest(text.data() + pos, text.size() - pos);
      int f = KeepClustersWhole(rest, 1, KeepPairsWhole(rest, 1, width));
      f = std::clamp(f, 1, static_cast<int>(rest.size()));
      pieces.emplace_back(pos, static_cast<std::size_t>(f));
      pos += static_cast<std::size_t>(f);
      continue;
    }
    if (edge + 1 == edges.size()) readRow();  // the row after: a neighbour to join, the edge's context
    if (edge + 1 < edges.size()) {
      const std::size_t next = edges[edge + 1] - rowEnd;
      if ((length < least || next < least) && length + next <= W) {
        ++edge;  // the two rows become one
        continue;
      }
      // An edge that would part a pair or a cluster moves as a fresh cut would move it.
      readPast(rowEnd + kLookAhead);
      const std::u16string_view rest(text.data() + pos, text.size() - pos);
      int f = KeepClustersWhole(rest, 1, KeepPairsWhole(rest, 1, static_cast<int>(length)));
      f = std::clamp(f, 1, static_cast<int>(rest.size()));
      if (static_cast<std::size_t>(f) != length) {
        pieces.emplace_back(pos, static_cast<std::size_t>(f));
        pos += static_cast<std::size_t>(f);
        continue;
      }
    }
    pieces.emplace_back(pos, length);
    pos = rowEnd;
  }
  // The rows read up to pos are replaced by the pieces.
  int consumed = 0;
  while (consumed < static_cast<int>(edges.size()) && edges[static_cast<std::size_t>(consumed)] <= pos) ++consumed;
  if (pieces.empty()) pieces.emplace_back(0, 0);  // an empty line keeps its head row
  const int made = static_cast<int>(pieces.size());
  bool same = made == consumed;
  for (int k = 0; k < made && same; ++k) {
    const auto [start, length] = pieces[static_cast<std::size_t>(k)];
    same = GetLineView(from + k) == std::u16string_view(text.data() + start, length);
  }
  FRowsRecut += static_cast<std::uint64_t>(std::max(made, consumed));
  FFirstRowRecut = FRows.Count();
  if (same) return 0;
  Changing();
  for (int k = 0; k < made; ++k) {
    const auto [start, length] = pieces[static_cast<std::size_t>(k)];
    const std::u16string_view piece(text.data() + start, length);
    if (k < consumed) {
      if (GetLineView(from + k) == piece) continue;
      FFirstRowRecut = std::min(FFirstRowRecut, from + k);
      ReplaceText(from + k, piece);
    } else {
      FFirstRowRecut = std::min(FFirstRowRecut, from + k);
      // A new continuation row, its text as it stands (a re-cut never changes the text).
      InsertRecord(from + k, piece, static_cast<std::uint16_t>(DefaultBits() | kRowWrapped | kRowSpellCheck));
    }
  }
  if (consumed > made) {
    FFirstRowRecut = std::min(FFirstRowRecut, from + made);
    EraseRows(from + made, consumed - made);
  }
  Changed();
  return made - consumed;
}

std::size_t TQXMemoStrings::CutReach() const {
  const MemoStringsHost& host = Host();
  const int columns = std::max({host.VisiblePosCount(), host.RightMargin(), host.WrapAtColumnValue(), 16});
  // The proportional cut tests three rows' worth of characters for complex scripts, the cell cut
  // two; the cluster rules look 64 units past a cut.
  return 4 * static_cast<std::size_t>(columns) + 256;
}

int TQXMemoStrings::RecutSoftRowsFrom(int from, int editedLast) {
  FFirstRowRecut = FRows.Count();
  if (FMemo == nullptr || !InStore(from)) return 0;
  const int head = FirstRowOfLine(from);
  editedLast = std::clamp(editedLast, from, LastRowOfLine(from));
  const std::size_t reach = CutReach();
  // Rows above the edited ones whose cut reads into them are cut again with them.
  int first = from;
  for (std::size_t between = 0; first > head;) {
    between += FRows.Get(first - 1).length;
    if (between > reach) break;
    --first;
  }
  // Past this many rows after the edited ones without meeting the old cut (a line without any
  // break character moves every edge after an insertion), the re-cut ends: a key never re-cuts
  // a long line to its end.
  constexpr int kMostRowsPastEdit = 256;
  int next = 0;
  return RecutRowsAt(first, editedLast, true, editedLast - first + 1 + kMostRowsPastEdit, next);
}

int TQXMemoStrings::RecutRowsAhead(int row, int rows, int& next) {
  FFirstRowRecut = FRows.Count();
  next = row + 1;
  if (FMemo == nullptr || !InStore(row)) return 0;
  return RecutRowsAt(row, row - 1, false, std::max(rows, 1), next);
}

int TQXMemoStrings::RecutRowsAt(int first, int editedLast, bool converge, int mostRows, int& next) {
  const int head = FirstRowOfLine(first);
  const int last = LastRowOfLine(first);
  const std::size_t reach = CutReach();
  // The text before row first that the break search may look back into: the line's from its
  // start when that is near, else the last `reach` units.
  std::u16string text;
  {
    int k = first;
    std::size_t before = 0;
    while (k > head && before < reach) before += FRows.Get(--k).length;
    for (; k < first; ++k) text.append(GetLineView(k));
    if (text.size() > reach) text.erase(0, text.size() - reach);
  }
  // The rows from `first` on as read so far: where each starts in text.
  std::vector<std::size_t> starts;
  int in = first;
  const auto readRows = [&](std::size_t until) {
    while (in <= last && (in <= editedLast + 1 || text.size() < until)) {
      starts.push_back(text.size());
      text.append(GetLineView(in++));
    }
  };
  std::vector<TRowPiece> pieces;
  std::size_t cutFrom = text.size();
  bool continuation = first > head;
  const auto firstKept = static_cast<std::size_t>(std::max(editedLast + 1 - first, 0));
  int keep = last + 1;  // the first old row that stays as it is
  bool rest = false;    // the last piece is the rest of an old row, where the next re-cut begins
  readRows(cutFrom + 4 * reach);
  while (true) {
    const bool lineEnd = in > last;
    if (!lineEnd && text.size() < cutFrom + 2 * reach) {
      readRows(cutFrom + 4 * reach + text.size() / 2);
      continue;
    }
    const std::size_t before = pieces.size();
    const TCutFrom at{cutFrom, continuation, lineEnd ? std::numeric_limits<std::size_t>::max() : text.size() - reach};
    int unused = 0;
    CutLine(Splitter::Collect, head, text, false, unused, &pieces, &at);
    // The first new row that begins where an old row after the edited ones begins: from there
    // on the old rows are the new cut.
    bool met = false;
    for (std::size_t k = before, j = 0; converge && k < pieces.size() && !met; ++k) {
      while (j < starts.size() && starts[j] < pieces[k].start) ++j;
      if (j < starts.size() && j >= firstKept && starts[j] == pieces[k].start) {
        keep = first + static_cast<int>(j);
        pieces.resize(k);
        met = true;
      }
    }
    if (met || lineEnd || pieces.size() == before) break;
    if (static_cast<int>(pieces.size()) >= mostRows) {
      // The old row that holds the end of new row mostRows ends the re-cut: its rest is a row
      // (shorter than a fresh cut would make it; the next re-cut begins there).
      const TRowPiece& end = pieces[static_cast<std::size_t>(mostRows - 1)];
      const std::size_t cutAt = end.start + end.length;
      const auto after = std::upper_bound(starts.begin(), starts.end(), cutAt);
      if (after != starts.end() && static_cast<std::size_t>(after - starts.begin()) >= firstKept) {
        pieces.resize(static_cast<std::size_t>(mostRows));
        if (*after > cutAt) {
          pieces.push_back(TRowPiece{cutAt, *after - cutAt});
          rest = true;
        }
        keep = first + static_cast<int>(after - starts.begin());
        break;
      }
    }
    const TRowPiece& tail = pieces.back();
    cutFrom = tail.start + tail.length;
    continuation = true;
  }
  if (pieces.empty()) pieces.push_back(TRowPiece{text.size(), 0});  // an empty line keeps its head row
  const int made = static_cast<int>(pieces.size());
  const int consumed = keep - first;
  next = keep + made - consumed - (rest ? 1 : 0);
  const auto pieceText = [&](int k) {
    const TRowPiece& piece = pieces[static_cast<std::size_t>(k)];
    return std::u16string_view(text.data() + piece.start, piece.length);
  };
  FRowsRecut += static_cast<std::uint64_t>(std::max(made, consumed));
  bool same = made == consumed;
  for (int k = 0; k < made && same; ++k) same = GetLineView(first + k) == pieceText(k);
  if (same) return 0;
  // A new row points into the old rows' texts when its piece lies in texts that follow one
  // another (as a load or a pass leaves them, and within any one row); only a piece across two
  // texts apart is copied. A re-wrap so copies next to no text and leaves next to none behind.
  struct TOldRow {
    const char16_t* Text;
    std::size_t Length;
    bool Referenced;
  };
  std::vector<TOldRow> old;
  old.reserve(static_cast<std::size_t>(consumed));
  for (int k = first; k < keep; ++k) {
    const RowRecord& record = FRows.Get(k);
    old.push_back({record.text, record.length, false});
  }
  std::vector<const char16_t*> texts(static_cast<std::size_t>(made), nullptr);
  std::vector<int> copied;
  std::size_t copiedUnits = 0;
  for (int k = 0; k < made; ++k) {
    const TRowPiece& piece = pieces[static_cast<std::size_t>(k)];
    if (piece.length == 0) continue;
    const std::size_t from = piece.start - starts.front();
    const std::size_t to = from + piece.length;
    const std::size_t j =
        static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.begin() + consumed, piece.start) - starts.begin()) - 1;
    // Whether the texts of the old rows the piece covers follow one another.
    bool follows = old[j].Length > 0;
    const char16_t* at = follows ? old[j].Text + (from - (starts[j] - starts.front())) : nullptr;
    const char16_t* end = follows ? old[j].Text + old[j].Length : nullptr;
    for (std::size_t m = j + 1; m < old.size() && starts[m] - starts.front() < to && follows; ++m) {
      if (old[m].Length == 0) continue;
      follows = old[m].Text == end;
      end = old[m].Text + old[m].Length;
    }
    if (follows) {
      texts[static_cast<std::size_t>(k)] = at;
      for (std::size_t m = j; m < old.size() && starts[m] - starts.front() < to; ++m) old[m].Referenced = true;
    } else {
      copied.push_back(k);
      copiedUnits += piece.length;
    }
  }
  // The copies take one allocation, made before anything changes.
  if (copiedUnits > 0) {
    char16_t* room = FArena.Allocate(copiedUnits);
    for (const int k : copied) {
      const TRowPiece& piece = pieces[static_cast<std::size_t>(k)];
      std::memcpy(room, text.data() + piece.start, piece.length * sizeof(char16_t));
      texts[static_cast<std::size_t>(k)] = room;
      room += piece.length;
    }
  }
  Changing();
  {
    const std::lock_guard guard(FLock);
    const int kept = std::min(made, consumed);
    for (int k = 0; k < kept; ++k) {
      const auto length = static_cast<std::uint32_t>(pieces[static_cast<std::size_t>(k)].length);
      const RowRecord& record = FRows.Get(first + k);
      if (record.text == texts[static_cast<std::size_t>(k)] && record.length == length) continue;
      FFirstRowRecut = std::min(FFirstRowRecut, first + k);
      FRows.SetText(first + k, texts[static_cast<std::size_t>(k)], length);
    }
    if (made > consumed) {
      FFirstRowRecut = std::min(FFirstRowRecut, first + consumed);
      const auto bits = static_cast<std::uint16_t>(DefaultBits() | kRowWrapped | kRowSpellCheck);
      std::vector<RowRecord> added;
      added.reserve(static_cast<std::size_t>(made - consumed));
      for (int k = consumed; k < made; ++k) {
        added.push_back(RowRecord{texts[static_cast<std::size_t>(k)],
                                  static_cast<std::uint32_t>(pieces[static_cast<std::size_t>(k)].length), bits, 0, nullptr});
      }
      FRows.InsertMany(first + consumed, added.data(), static_cast<int>(added.size()));
    } else if (consumed > made) {
      FFirstRowRecut = std::min(FFirstRowRecut, first + made);
      // Their texts are the old rows' below; only their objects go.
      FRows.Erase(first + made, consumed - made, [](const RowRecord& record) { delete linestore::LoadAttr(record); });
    }
  }
  // Old texts no new row points into are garbage now.
  for (const TOldRow& row : old) {
    if (!row.Referenced && row.Length > 0) FArena.Release(row.Text, row.Length);
  }
  InvalidateCaches();
  Changed();
  AfterGarbage();
  return made - consumed;
}

int TQXMemoStrings::RecutLine(int row) {
  if (FMemo == nullptr || !InStore(row)) return 0;
  const int head = FirstRowOfLine(row);
  const int last = LastRowOfLine(row);
  const int rowsBefore = last - head + 1;
  // The line's text: the rows' own when each follows the one before it.
  const char16_t* base = nullptr;
  const char16_t* end = nullptr;
  std::size_t total = 0;
  bool together = true;
  for (int k = head; k <= last; ++k) {
    const RowRecord& record = FRows.Get(k);
    total += record.length;
    if (record.length == 0) continue;
    if (base == nullptr) base = record.text;
    else if (record.text != end) together = false;
    end = record.text + record.length;
  }
  if (total > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Line too long");
  std::vector<std::pair<const char16_t*, std::size_t>> apart;  // the rows a joined text replaces
  char16_t* joined = nullptr;
  if (total > 0 && !together) {
    joined = FArena.Allocate(total);
    std::size_t at = 0;
    for (int k = head; k <= last; ++k) {
      const RowRecord& record = FRows.Get(k);
      if (record.length == 0) continue;
      std::memcpy(joined + at, record.text, record.length * sizeof(char16_t));
      at += record.length;
      apart.emplace_back(record.text, record.length);
    }
    base = joined;
  }
  const std::u16string_view line = total == 0 ? std::u16string_view() : std::u16string_view(base, total);
  std::vector<TRowPiece> pieces;
  try {
    if (line.empty()) {
      pieces.push_back(TRowPiece{0, 0});
    } else {
      int next = 0;
      CutLine(Splitter::Collect, head, line, false, next, &pieces);
    }
  } catch (...) {
    if (joined != nullptr) FArena.Release(joined, total);
    throw;
  }
  if (pieces.empty()) pieces.push_back(TRowPiece{0, line.size()});
  const int rowsAfter = static_cast<int>(pieces.size());
  const auto textOf = [&](const TRowPiece& piece) { return piece.length == 0 ? nullptr : line.data() + piece.start; };
  if (together && rowsAfter == rowsBefore) {
    // The same cut (a re-cut that changes nothing is the common case of a stale record).
    bool same = true;
    for (int k = 0; k < rowsAfter && same; ++k) {
      const RowRecord& record = FRows.Get(head + k);
      const TRowPiece& piece = pieces[static_cast<std::size_t>(k)];
      same = record.length == piece.length && (piece.length == 0 || record.text == textOf(piece));
    }
    if (same) return 0;
  }
  Changing();
  {
    const std::lock_guard guard(FLock);
    const int kept = std::min(rowsBefore, rowsAfter);
    for (int k = 0; k < kept; ++k) {
      const TRowPiece& piece = pieces[static_cast<std::size_t>(k)];
      FRows.SetText(head + k, textOf(piece), static_cast<std::uint32_t>(piece.length));
    }
    if (rowsAfter > rowsBefore) {
      const auto bits = static_cast<std::uint16_t>(DefaultBits() | kRowWrapped | kRowSpellCheck);
      std::vector<RowRecord> added;
      added.reserve(static_cast<std::size_t>(rowsAfter - rowsBefore));
      for (int k = rowsBefore; k < rowsAfter; ++k) {
        const TRowPiece& piece = pieces[static_cast<std::size_t>(k)];
        added.push_back(RowRecord{textOf(piece), static_cast<std::uint32_t>(piece.length), bits, 0, nullptr});
      }
      FRows.InsertMany(head + rowsBefore, added.data(), static_cast<int>(added.size()));
    } else if (rowsAfter < rowsBefore) {
      // Their text is part of the line's and stays; only their objects go.
      FRows.Erase(head + rowsAfter, rowsBefore - rowsAfter, [](const RowRecord& record) { delete linestore::LoadAttr(record); });
    }
  }
  for (const auto& [text, units] : apart) FArena.Release(text, units);
  InvalidateCaches();
  Changed();
  if (!apart.empty()) AfterGarbage();
  return rowsAfter - rowsBefore;
}

std::vector<std::size_t> TQXMemoStrings::RowStartsOfLine(int Index, std::u16string_view ws) {
  std::vector<std::size_t> starts;
  if (FMemo == nullptr || ws.empty()) {
    starts.push_back(0);
    return starts;
  }
  std::vector<TRowPiece> pieces;
  int next = 0;
  CutLine(Splitter::Collect, std::max(Index, 0), ws, false, next, &pieces);
  starts.reserve(pieces.size());
  for (const TRowPiece& piece : pieces) starts.push_back(piece.start);
  if (starts.empty()) starts.push_back(0);
  return starts;
}

void TQXMemoStrings::CutLine(Splitter kind, int Index, std::u16string_view ws, bool bSetFirstLineAsWrapped, int& next,
                             std::vector<TRowPiece>* pieces, const TCutFrom* from) {
  MemoStringsHost& host = *FMemo;
  const int c = static_cast<int>(std::min<std::size_t>(ws.size(), 0x7FFFFFFF));
  const bool wordWrap = host.WordWrap();
  bool forceWrap = host.ForceWrap();
  const int forcedLength = host.ForcewrapLength();
  int rows = 0;

  // Writes the next row of the line.
  auto emit = [&](std::u16string_view piece, bool asIs) {
    switch (kind) {
      case Splitter::Add:
        if (rows == 0) {
          if (asIs) AddFirstRowAsIs(piece, bSetFirstLineAsWrapped);
          else AddFirstRow(piece, bSetFirstLineAsWrapped);
        } else {
          AddContinuationRow(piece);
        }
        break;
      case Splitter::Insert:
        if (rows == 0) InsertFirstRow(Index, piece);
        else InsertContinuationRow(Index + rows, piece);
        break;
      case Splitter::Put:
        if (rows == 0) {
          if (Index < FRows.Count()) Put(Index, piece);
          else InsertQuickLine(Index, piece);
          SetLineWrapped(Index, false);
        } else if (InStore(Index + rows) && IsLineWrapped(Index + rows)) {
          Put(Index + rows, piece);
        } else {
          // The piece is text of the line as it stands: a re-cut never expands its tabs.
          Changing();
          InsertRecord(Index + rows, piece, static_cast<std::uint16_t>(DefaultBits() | kRowWrapped | kRowSpellCheck));
          Changed();
        }
        break;
      case Splitter::Collect:
        pieces->push_back(TRowPiece{static_cast<std::size_t>(piece.data() - ws.data()), piece.size()});
        break;
    }
    ++rows;
  };
  // The old line's continuation rows that the new text no longer fills.
  auto finishPut = [&] {
    const int after = Index + rows;
    while (InStore(after) && IsLineWrapped(after)) {
      Changing();
      DoDelete(after);
      Changed();
    }
    next = after;
  };

  bool whole = false;
  if (!wordWrap && !forceWrap) {
    if (c <= forcedLength) {
      whole = true;
    } else {
      host.SetForceWrap(true);
      forceWrap = true;
    }
  }
  // A cut from inside the line is never the whole line.
  if (!whole && c <= kShortLine && (from == nullptr || (from->Start == 0 && !from->Continuation))) whole = true;
  if (whole) {
    switch (kind) {
      case Splitter::Add:
        if (host.PreserveTab()) AddFirstRowAsIs(ws, bSetFirstLineAsWrapped);
        else AddFirstRow(ws, bSetFirstLineAsWrapped);
        break;
      case Splitter::Insert: InsertFirstRow(Index, ws); break;
      case Splitter::Put:
        Put(Index, ws);
        rows = 1;
        finishPut();
        break;
      case Splitter::Collect: pieces->push_back(TRowPiece{0, ws.size()}); break;
    }
    return;
  }

  const bool binary = host.BinaryMode();
  const int tab = host.TabSize();
  const bool adding = kind == Splitter::Add;
  CutKind cut = CutKind::Monospaced;
  int width = 0;
  if (binary && kind != Splitter::Insert) {
    cut = CutKind::Fixed;
    width = kBinaryRowLength;
  } else if (forceWrap && !wordWrap) {
    cut = CutKind::Fixed;
    width = forcedLength;
  } else if (host.WrapAtComplexBreakpoints() || !host.MonospacedFont() ||
             ((adding || kind == Splitter::Insert) && IsTextComplex(ws))) {
    cut = CutKind::Proportional;
  } else {
    width = host.VisiblePosCount() - (adding && host.OpeningFile() ? 2 : 0);
  }

  const bool indentWrapped = host.IndentWrappedLines();
  const bool absolute = host.WrapAtAbsoluteMargin();
  const bool atColumn = host.WrapAtColumn();
  const int cell = std::max(host.CellWidth(), 1);
  const std::u16string endA = host.CommentEndA();
  const std::u16string endB = host.CommentEndB();
  // The indent of the line, which narrows the rows after its first: that of the last row added
  // (or of row Index), taken once the first row stands, since no later row changes it.
  std::optional<int> lineIndent;
  auto mainLineIndent = [&] {
    if (!lineIndent) lineIndent = GetMainLineIndent(adding ? FRows.Count() - 1 : Index);
    return *lineIndent;
  };
  // Where the rows begin, which of them is the line's head (0: none), and after which unit no
  // row may begin.
  int p = from == nullptr ? 1 : static_cast<int>(std::min<std::size_t>(from->Start, 0x7FFFFFFE)) + 1;
  const int headAt = from != nullptr && from->Continuation ? 0 : p;
  const int stopAt = from == nullptr ? c : static_cast<int>(std::min<std::size_t>(from->StopAfter, 0x7FFFFFFE)) + 1;

  if (cut != CutKind::Proportional) {
    const bool fixed = cut == CutKind::Fixed;
    int a = 0;
    int margin = 0;
    if (fixed) {
      a = width - 1;
    } else if (atColumn) {
      a = std::max(host.WrapAtColumnValue() - 1, kMinContinuationWidth);
    } else if (host.WrapAtRightMargin()) {
      margin = host.RightMargin();
    } else {
      margin = width - 1;
    }
    int e = margin;
    int d = 0;
    const bool asIs = host.PreserveTab() || binary;
    // The rows after the head are narrowed by the line's indent.
    const auto narrow = [&] {
      if (!indentWrapped || binary) return;
      d = std::max(mainLineIndent() / cell - 1, 0);
      // A continuation row is measured against margin - d and its break searched d before
      // that, so its text gets margin - 2d columns (a - d at a fixed column). The indent stays
      // only while that is at least half the row; a deeper one would leave rows of one
      // character.
      if (d > 0 && !fixed) {
        const int rowWidth = atColumn ? a : margin;
        const int room = atColumn ? a - d : margin - 2 * d;
        if (2 * static_cast<std::int64_t>(room) < rowWidth) d = 0;
      }
      if (d > 0) e = margin - d;
      if (adding && e < kMinContinuationWidth) {
        host.SetWordWrapHScroll(true);
        e = kMinContinuationWidth;
      }
    };
    if (p != headAt) narrow();
    while (p <= c && p <= stopAt) {
      // A row with characters beyond Latin-1 (ideographs twice as wide as a cell, scripts the
      // font lacks, shaped scripts) is measured in pixels as the painter draws it, not in cells.
      // Only what the row can hold decides, so that a row's cut depends on the text near it.
      const bool measured = !fixed && !atColumn &&
                            HasWideCharacters(ws.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(std::max(e, 0)) + 2));
      if (measured) a = MeasuredReach(host, ws, p, e + 1, cell);
      else if (!fixed && !atColumn) a = ToRealStringPos(e, ws, p - 1, c, tab);
      const std::int64_t g = std::int64_t{p} + a;  // a wide margin may take a past INT_MAX - p
      int f = 0;
      if (g > c) {
        f = c;
      } else if (fixed || absolute) {
        f = static_cast<int>(g);
      } else {
        const int m = static_cast<int>(indentWrapped && !binary && p != headAt ? g - d : g);
        const int n = a >= 20 ? 20 : a - 1;
        f = FindLineBreakFromString(ws, m, n, endA, endB);
        if (f == 0) f = c;
        f = ComplexBreak(ws, p, m, n, f, p == headAt);
      }
      f = std::clamp(f, p, c);  // every row takes at least one character
      if (!binary) f = KeepClustersWhole(ws, p, KeepPairsWhole(ws, p, f));
      emit(ws.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(f - p + 1)), asIs);
      p = f + 1;
      narrow();
    }
  } else {
    int px = 0;
    int k = 0;
    const int visible = host.VisiblePosCount();
    if (adding) {
      if (host.WrapAtRightMargin()) px = (host.RightMargin() - 1) * cell;
      else if (host.OpeningFile()) px = (visible - 4) * cell;
      else px = (visible - 1) * cell;
      if (host.WrapAtRightMargin()) k = host.RightMargin() - 1;
      else if (atColumn) k = host.WrapAtColumnValue();
      else k = visible - 4;
    } else {
      px = host.WrapAtRightMargin() ? host.RightMargin() * cell : (visible - 1) * cell;
      k = atColumn ? host.WrapAtColumnValue() : px / cell;
    }
    const int base = px;
    int indent = 0;
    // Complex scripts break at their own opportunities too, whatever the option says.
    const TComplexBreakOptions complexOptions{true, host.IsASCII()};
    const bool asIs = host.PreserveTab();
    const auto narrow = [&] {
      if (!indentWrapped) return;
      indent = mainLineIndent();
      // The indent stays only while the text keeps at least half the row (see above).
      if (indent > 0 && (atColumn ? 2 * (k - indent / cell) < k : 2 * (static_cast<std::int64_t>(base) - indent) < base)) {
        indent = 0;
      }
      if (indent > 0) px = base - indent;
      if (adding && px < kMinContinuationWidth) {
        host.SetWordWrapHScroll(true);
        px = kMinContinuationWidth;
      }
    };
    if (p != headAt) narrow();
    while (p <= c && p <= stopAt) {
      const std::size_t sliceLength = static_cast<std::size_t>(std::max(atColumn ? 2 * k : 3 * k, 0));
      const std::u16string_view t = ws.substr(static_cast<std::size_t>(p - 1), sliceLength);
      int fit = 0;
      if (atColumn) {
        const int j = indentWrapped && !binary && p != headAt ? indent / cell : 0;
        fit = std::min(k - j, static_cast<int>(t.size()));
      } else {
        if (t.find(u'\t') == std::u16string_view::npos) {
          fit = host.TextFit(t, px);
        } else {
          // A tab is measured as the letters h that fill its columns.
          bool changed = false;
          fit = ToRealCursorPos(t, host.TextFit(ExpandTabs(t, tab, changed, u'h'), px), tab);
        }
      }
      int f = 0;
      if (adding) {
        const int s = p + fit;
        if (s > c) {
          f = c;
        } else {
          const int n = fit < 20 ? fit - 1 : 15;
          if (absolute) {
            f = s - 1;
          } else if (IsTextComplex(t)) {
            f = p - 1 + FindLineBreak(t, fit, fit < 20 ? 4 : 15, complexOptions);
          } else {
            f = FindLineBreakFromString(ws, s - 1, n, endA, endB);
            if (f == 0) f = c;
          }
        }
      } else {
        if (fit < static_cast<int>(t.size()) && !absolute) {
          if (IsTextComplex(t)) {
            fit = FindLineBreak(t, fit, visible < 16 ? 4 : 15, complexOptions);
          } else {
            int kk = fit;
            while (kk > kShortLine && kk > fit - 15 && !IsLineBreakCharacter(t[static_cast<std::size_t>(kk - 1)])) --kk;
            const bool atBreak = kk >= 1 && IsLineBreakCharacter(t[static_cast<std::size_t>(kk - 1)]);
            if (atBreak || kk > fit - 15) {
              if (kk >= 1 && IsOpeningBracket(t[static_cast<std::size_t>(kk - 1)])) --kk;
              fit = kk;
            }
          }
        }
        f = p + fit > c ? c : p + fit - 1;
      }
      f = std::clamp(f, p, c);
      if (!binary) f = KeepClustersWhole(ws, p, KeepPairsWhole(ws, p, f));
      emit(ws.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(f - p + 1)), asIs);
      p = f + 1;
      narrow();
    }
  }
  if (kind == Splitter::Put) finishPut();
}

void TQXMemoStrings::RecutAllRows(bool bUnwrap, const std::function<void(int, int)>& progress) {
  const int count = FRows.Count();
  if (count == 0) return;
  linestore::RowTable fresh(FRows.BlockCapacity(), FLock);
  std::vector<std::pair<char16_t*, std::size_t>> joined;       // texts made for lines whose rows lay apart
  std::vector<std::pair<const char16_t*, std::size_t>> apart;  // the rows those replace
  std::vector<TAttribute*> dropped;                            // objects of the old continuation rows
  std::vector<std::pair<int, TAttribute*>> heads;              // head objects, given once the table stands
  std::vector<TRowPiece> pieces;
  const auto continuationBits = static_cast<std::uint16_t>(DefaultBits() | kRowWrapped | kRowSpellCheck);
  try {
    int row = 0;
    int lines = 0;
    while (row < count) {
      const RowRecord head = FRows.Get(row);
      // The line's rows: one text when each row's text follows the one before it.
      const char16_t* base = head.text;
      const char16_t* end = head.text == nullptr ? nullptr : head.text + head.length;
      std::size_t total = head.length;
      bool together = true;
      int last = row;
      while (last + 1 < count) {
        const RowRecord& next = FRows.Get(last + 1);
        if ((linestore::EffectiveBits(next) & kRowWrapped) == 0) break;
        ++last;
        total += next.length;
        if (next.length == 0) continue;
        if (base == nullptr) base = next.text;
        else if (next.text != end) together = false;
        end = next.text + next.length;
      }
      std::u16string_view line;
      if (total > 0 && together) {
        line = std::u16string_view(base, total);
      } else if (total > 0) {
        if (total > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Line too long");
        char16_t* copy = FArena.Allocate(total);
        joined.emplace_back(copy, total);
        std::size_t at = 0;
        for (int k = row; k <= last; ++k) {
          const RowRecord& part = FRows.Get(k);
          if (part.length == 0) continue;
          std::memcpy(copy + at, part.text, part.length * sizeof(char16_t));
          at += part.length;
          apart.emplace_back(part.text, part.length);
        }
        line = std::u16string_view(copy, total);
      }
      pieces.clear();
      if (bUnwrap || line.empty()) {
        pieces.push_back(TRowPiece{0, line.size()});
      } else {
        int next = 0;
        CutLine(Splitter::Collect, row, line, false, next, &pieces);
      }
      for (std::size_t k = 0; k < pieces.size(); ++k) {
        const TRowPiece& piece = pieces[k];
        if (piece.length > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Line too long");
        RowRecord record{piece.length == 0 ? nullptr : line.data() + piece.start, static_cast<std::uint32_t>(piece.length),
                         continuationBits, 0, nullptr};
        if (k == 0) {
          record.bits = static_cast<std::uint16_t>(head.bits & ~kRowWrapped);
          if (TAttribute* attr = linestore::LoadAttr(head); attr != nullptr) heads.emplace_back(fresh.Count(), attr);
        }
        fresh.Append(record);
      }
      for (int k = row + 1; k <= last; ++k) {
        if (TAttribute* attr = linestore::LoadAttr(FRows.Get(k)); attr != nullptr) dropped.push_back(attr);
      }
      row = last + 1;
      if (progress && (++lines & 4095) == 0) progress(lines, row);
    }
  } catch (...) {
    fresh.Clear();
    for (const auto& [text, units] : joined) FArena.Release(text, units);
    throw;
  }
  {
    const std::lock_guard guard(FLock);
    FRows.SwapContents(fresh);
    for (const auto& [index, attr] : heads) FRows.SetAttr(index, attr);
  }
  fresh.Clear();  // its records moved over: texts and objects are the new table's
  for (TAttribute* attr : dropped) delete attr;
  for (const auto& [text, units] : apart) FArena.Release(text, units);
  if (FRows.Count() > 0 && (RowBits(0) & kRowWrapped) != 0) SetRowFlag(0, kRowWrapped, taWrapped, false);
  InvalidateCaches();
  AfterGarbage();
}

// ---------------------------------------------------------------------------------------------
// Row adders

int TQXMemoStrings::AddFirstRow(std::u16string_view S, bool bWrapped) {
  if (FMemo == nullptr) return Add(S);
  AppendRecord(ExpandTabsIfWanted(S, !FMemo->PreserveTab()),
               static_cast<std::uint16_t>(DefaultBits() | (bWrapped ? kRowWrapped : 0)));
  return FRows.Count() - 1;
}

int TQXMemoStrings::AddFirstRowAsIs(std::u16string_view S, bool bWrapped) {
  if (FMemo == nullptr) return Add(S);
  AppendRecord(S, static_cast<std::uint16_t>(DefaultBits() | (bWrapped ? kRowWrapped : 0)));
  return FRows.Count() - 1;
}

void TQXMemoStrings::AddContinuationRow(std::u16string_view S) {
  const bool expand = FMemo != nullptr && !FMemo->BinaryMode() && !FMemo->PreserveTab();
  AppendRecord(ExpandTabsIfWanted(S, expand), static_cast<std::uint16_t>(DefaultBits() | kRowWrapped));
}

void TQXMemoStrings::InsertFirstRow(int Index, std::u16string_view S) {
  Index = std::max(Index, 0);
  while (FRows.Count() < Index) AppendRecord({}, DefaultBits());
  DoInsert(Index, S);
}

void TQXMemoStrings::InsertContinuationRow(int Index, std::u16string_view S) {
  const bool expand = FMemo != nullptr && !FMemo->PreserveTab();
  Changing();
  InsertRecord(Index, ExpandTabsIfWanted(S, expand),
               static_cast<std::uint16_t>(DefaultBits() | kRowWrapped | kRowSpellCheck));
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Wrapped-row primitives

void TQXMemoStrings::AddWrapped(std::u16string_view S) {
  Changing();
  AppendRecord(S, static_cast<std::uint16_t>(DefaultBits() | kRowWrapped));
  Changed();
}

void TQXMemoStrings::AddWrappedFirst(std::u16string_view S, const TTextAttribute* A) {
  std::unique_ptr<TAttribute> copy = CopyAttribute(A);
  const std::uint16_t bits = linestore::BitsOf(*copy);
  Changing();
  AppendRecord(S, bits, std::move(copy));
  Changed();
}

void TQXMemoStrings::InsertWrapped(int Index, std::u16string_view S) {
  InsertRecord(Index, S, static_cast<std::uint16_t>(DefaultBits() | kRowWrapped | kRowSpellCheck));
}

void TQXMemoStrings::InsertWrappedFirst(int Index, std::u16string_view S, std::unique_ptr<TAttribute> A) {
  if (!A) A = CreateAttribute();
  A->SetSpellCheck(true);
  const std::uint16_t bits = linestore::BitsOf(*A);
  Changing();
  InsertRecord(Index, S, bits, std::move(A));
  Changed();
}

void TQXMemoStrings::InsertWrappedBuffer(int Index, std::u16string_view S, int x, int len) {
  InsertWrapped(Index, Slice(S, x, len));
}

void TQXMemoStrings::InsertWrappedFirstBuffer(int Index, std::u16string_view S, int x, int len,
                                              std::unique_ptr<TAttribute> A) {
  if (!A) A = CreateAttribute();
  A->SetSpellCheck(true);
  A->SpellList.clear();
  const std::uint16_t bits = linestore::BitsOf(*A);
  InsertRecord(Index, Slice(S, x, len), bits, std::move(A));
}

void TQXMemoStrings::PutWrapped(int Index, std::u16string_view S, bool /*bCopy*/) {
  // Row texts are always the store's own copies.
  PutWrappedBuffer(Index, S, 1, static_cast<int>(std::min<std::size_t>(S.size(), 0x7FFFFFFF)));
}

void TQXMemoStrings::PutWrappedFirst(int Index, std::u16string_view S, const TTextAttribute* A) {
  if (!InStore(Index)) return;
  ReplaceText(Index, S);
  if (A != nullptr) AssignLineAttribute(Index, *A);
  SetRowFlag(Index, kRowSpellCheck, taSpellCheck, true);
}

void TQXMemoStrings::PutWrappedBuffer(int Index, std::u16string_view S, int x, int len) {
  if (!InStore(Index)) return;
  ReplaceText(Index, S.empty() ? std::u16string_view() : Slice(S, x, len));
  SetRowFlag(Index, kRowWrapped, taWrapped, true);
  SetRowFlag(Index, kRowSpellCheck, taSpellCheck, true);
  if (TAttribute* attr = linestore::LoadAttr(FRows.Get(Index))) {
    attr->SpellList.clear();
    attr->Enabled = true;
  }
  InvalidateCaches();
}

void TQXMemoStrings::PutWrappedFirstBuffer(int Index, std::u16string_view S, int x, int len) {
  if (!InStore(Index)) return;
  ReplaceText(Index, Slice(S, x, len));
  SetRowFlag(Index, kRowSpellCheck, taSpellCheck, true);
  if (TAttribute* attr = linestore::LoadAttr(FRows.Get(Index))) {
    attr->SpellList.clear();
    attr->Enabled = true;
  }
}

void TQXMemoStrings::PrepareLines(int Index, int nCount) {
  if (nCount < 1 || Index < 0 || Index > FRows.Count()) return;
  const int added = nCount - 1;
  if (added == 0) return;
  std::vector<RowRecord> fresh(static_cast<std::size_t>(added), RowRecord{nullptr, 0, DefaultBits(), 0, nullptr});
  FRows.InsertMany(Index, fresh.data(), added);
  FCapacityHint = std::max<std::ptrdiff_t>(FCapacityHint, FRows.Count() + 64);
  InvalidateCaches();
}

void TQXMemoStrings::InsertLineFromReal(int Index, std::u16string_view ws) { InsertFirstRow(GetWrapIndex(Index), ws); }

void TQXMemoStrings::DeleteLineFromReal(int Index) {
  const int first = GetWrapIndex(Index);
  if (first < 0 || first >= FRows.Count() - 1) return;
  DeleteSilent(first, true);
}

void TQXMemoStrings::ClearWrappedFlags() {
  const std::lock_guard guard(FLock);
  const int count = FRows.Count();
  for (int i = 0; i < count; ++i) {
    if ((RowBits(i) & kRowWrapped) != 0) SetRowFlag(i, kRowWrapped, taWrapped, false);
  }
  InvalidateCaches();
}

}  // namespace wexo
