/** @file QXMemoStringsBulk.cpp
 *  Bulk row changes: many rows taken out and put in at once, as the whole-line tools and their
 *  undo records need. Removing half a million rows one at a time would shift the rows behind
 *  each of them; one pass that builds the new row table costs the rows once. */
#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "text/linestore/QXMemoStrings.h"

namespace wexo {

using linestore::RowRecord;

bool TQXMemoStrings::TLooseRow::Wrapped() const noexcept {
  const std::uint16_t bits = Attr ? linestore::BitsOf(*Attr) : Bits;
  return (bits & linestore::kRowWrapped) != 0;
}

bool TQXMemoStrings::TTakenRow::Wrapped() const noexcept {
  const std::uint16_t bits = Attr ? linestore::BitsOf(*Attr) : Bits;
  return (bits & linestore::kRowWrapped) != 0;
}

void TQXMemoStrings::TLooseRow::ClearHidden() noexcept {
  if (Attr) {
    Attr->SetValue(taHidden, false);
    // A head copied while its fold was closed would close it again where it lands.
    Attr->SetValue(taNodeClosed, false);
    Attr->SetValue(taRgn_Closed, false);
    Attr->SetValue(taSelNodeClosed, false);
  }
  Bits = static_cast<std::uint16_t>(Bits & ~linestore::kRowHidden);
}

TQXMemoStrings::TLooseRow TQXMemoStrings::NewLooseRow(std::u16string Text) const {
  return TLooseRow{std::move(Text), DefaultBits(), nullptr};
}

TQXMemoStrings::TLooseRow TQXMemoStrings::CopyLooseRow(int Index) const {
  TLooseRow row{GetLineString(Index), InStore(Index) ? RowBits(Index) : DefaultBits(), nullptr};
  if (InStore(Index)) {
    const RowRecord& record = FRows.Get(Index);
    if (!linestore::LoadAttr(record)) row.Bits = record.bits;
    if (HasOwnLineAttribute(Index)) row.Attr = CopyAttribute(&GetLineAttribute(Index));
  }
  return row;
}

bool TQXMemoStrings::SetPlainRowMarks(int Index, std::int32_t ChangeHistory, bool ChangeSaved) {
  if (!InStore(Index) || ChangeSaved || ChangeHistory < 0 || ChangeHistory > 1) return false;
  // Only the changed flag moves: the wrap positions the caches hold stay right.
  const std::lock_guard guard(FLock);
  const RowRecord& record = FRows.Get(Index);
  if (linestore::LoadAttr(record) != nullptr) return false;
  const auto bits = static_cast<std::uint16_t>(ChangeHistory != 0 ? record.bits | linestore::kRowChangedOnce
                                                                  : record.bits & ~linestore::kRowChangedOnce);
  if (bits != record.bits) FRows.SetBits(Index, bits);
  return true;
}

void TQXMemoStrings::ReplaceRowRuns(std::vector<TRowRun>& runs) {
  if (!runs.empty()) NoteErasedHeads(runs.front().Row, 1, true);
  constexpr std::size_t kPlainBatch = 1024;
  if (runs.empty()) return;
  const int count = FRows.Count();
  std::size_t moved = 0;
  std::size_t units = 0;
  for (const TRowRun& run : runs) {
    if (run.Row < 0 || run.Count < 0 || run.Row + run.Count > count) throw std::out_of_range("row run outside the store");
    moved += static_cast<std::size_t>(run.Count) + run.Rows.size();
    for (const TLooseRow& row : run.Rows) {
      if (row.Text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Line too long");
      units += row.Text.size();
    }
  }
  // Room for every new text first: after this nothing below needs memory of the arena.
  if (units > 0) FArena.Reserve(units);

  // A record leaves the store: its text is copied out, its object goes along.
  auto takeOut = [this](const RowRecord& record) {
    TAttribute* attr = linestore::LoadAttr(record);
    TLooseRow row{record.length == 0 ? std::u16string() : std::u16string(record.text, record.length),
                  attr != nullptr ? linestore::BitsOf(*attr) : record.bits, std::unique_ptr<TAttribute>(attr)};
    if (attr != nullptr) attr->FOwnerBlock = nullptr;
    return row;
  };
  auto makeRecord = [this](TLooseRow& row) {
    RowRecord record = MakeRecord(row.Text, row.Attr ? linestore::BitsOf(*row.Attr) : row.Bits, row.Attr.get());
    return record;
  };

  std::vector<std::vector<TLooseRow>> taken(runs.size());
  {
    const std::lock_guard guard(FLock);
    if (moved < static_cast<std::size_t>(kBulkRowsOneByOne)) {
      // Few rows: each run in place, from the last, so that the earlier runs' rows stay put.
      for (std::size_t k = runs.size(); k-- > 0;) {
        TRowRun& run = runs[k];
        std::vector<TLooseRow>& out = taken[k];
        out.reserve(static_cast<std::size_t>(run.Count));
        std::vector<std::pair<const char16_t*, std::size_t>> texts;
        FRows.Erase(run.Row, run.Count, [&](const RowRecord& record) {
          out.push_back(takeOut(record));
          texts.emplace_back(record.text, record.length);
        });
        for (const auto& [text, length] : texts) FArena.Release(text, length);
        std::vector<RowRecord> records;
        records.reserve(run.Rows.size());
        for (TLooseRow& row : run.Rows) records.push_back(makeRecord(row));
        if (!records.empty()) FRows.InsertMany(run.Row, records.data(), static_cast<int>(records.size()));
        for (TLooseRow& row : run.Rows) static_cast<void>(row.Attr.release());
      }
    } else {
      // One pass: the rows are laid out anew; kept rows move over as they are (their texts stay
      // where they lie), rows out are copied out and their texts released once the new table
      // stands.
      linestore::RowTable fresh(FRows.BlockCapacity(), FLock);
      std::vector<std::pair<const char16_t*, std::size_t>> released;
      linestore::RowTable::Cursor cursor = FRows.MainCursor();
      const int firstChanged = runs.front().Row;
      std::size_t k = 0;
      // Kept rows that keep every default go over by the batch, a block at a time.
      std::vector<RowRecord> plain;
      plain.reserve(kPlainBatch);
      auto flush = [&] {
        if (plain.empty()) return;
        fresh.AppendPlain(plain.data(), static_cast<int>(plain.size()));
        plain.clear();
      };
      auto putIn = [&](TRowRun& run) {
        flush();
        for (TLooseRow& row : run.Rows) {
          fresh.Append(makeRecord(row));
          static_cast<void>(row.Attr.release());
        }
      };
      for (int index = 0; index < count; ++index) {
        while (k < runs.size() && runs[k].Row == index && runs[k].Count == 0) putIn(runs[k++]);
        const RowRecord& record = FRows.Get(index, cursor);
        if (k < runs.size() && index >= runs[k].Row) {
          if (index == runs[k].Row) putIn(runs[k]);
          taken[k].push_back(takeOut(record));
          released.emplace_back(record.text, record.length);
          if (index == runs[k].Row + runs[k].Count - 1) ++k;
          continue;
        }
        RowRecord copy = record;
        // States above the first change stay valid; the caller drops the rest.
        copy.style = index < firstChanged ? FRows.StyleWord(index, cursor) : std::uint16_t{0};
        if (copy.style == 0 && linestore::LoadAttr(copy) == nullptr && (copy.bits & linestore::kRowWrapped) == 0) {
          plain.push_back(copy);
          if (plain.size() == kPlainBatch) flush();
        } else {
          flush();
          fresh.Append(copy);
        }
      }
      while (k < runs.size()) putIn(runs[k++]);
      flush();
      FRows.SwapContents(fresh);
      fresh.Clear();
      for (const auto& [text, length] : released) FArena.Release(text, length);
    }
  }
  // Each run now tells how to go back: its place in the new rows, the rows it put in, the rows
  // it took out.
  int delta = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    TRowRun& run = runs[k];
    const int putIn = static_cast<int>(run.Rows.size());
    const int tookOut = run.Count;
    run.Row += delta;
    run.Count = putIn;
    run.Rows = std::move(taken[k]);
    delta += putIn - tookOut;
  }
  ++FStyleEpoch;
  KeepFirstRowUnwrapped();
  InvalidateCaches();
  AfterGarbage();
}

void TQXMemoStrings::JoinRowRuns(std::vector<TJoinRun>& runs, std::u16string_view separator) {
  if (!runs.empty()) NoteErasedHeads(runs.front().Row, 1, true);
  if (runs.empty()) return;
  const int count = FRows.Count();
  int previousEnd = 0;
  for (const TJoinRun& run : runs) {
    if (run.Row < previousEnd || run.Count < 1 || run.Row + run.Count > count) throw std::out_of_range("join run outside the store");
    previousEnd = run.Row + run.Count;
  }
  // Everything that needs memory first: the joined rows' objects, the skeletons and the room
  // for the joined texts; after this nothing below can fail.
  std::vector<std::unique_ptr<TAttribute>> heads(runs.size());
  std::vector<std::size_t> totals(runs.size(), 0);
  std::size_t units = 0;
  {
    const std::lock_guard guard(FLock);
    linestore::RowTable::Cursor cursor = FRows.MainCursor();
    for (std::size_t k = 0; k < runs.size(); ++k) {
      TJoinRun& run = runs[k];
      if (HasOwnLineAttribute(run.Row)) heads[k] = CopyAttribute(&GetLineAttribute(run.Row));
      std::size_t total = separator.size() * static_cast<std::size_t>(run.Count - 1);
      for (int index = run.Row; index < run.Row + run.Count; ++index) total += FRows.Get(index, cursor).length;
      if (total > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Line too long");
      totals[k] = total;
      units += total;
      run.Rows.Lengths.reserve(static_cast<std::size_t>(run.Count));
      run.Rows.Bits.reserve(static_cast<std::size_t>(run.Count));
      run.Rows.Attrs.reserve(static_cast<std::size_t>(run.Count));
    }
  }
  // When the joined texts are a large part of the document, the join builds the store's texts
  // anew and the old ones go at once: compacting afterwards would copy the joined text once
  // more while the old texts are still held.
  const std::size_t live = FArena.Live();
  const bool rebuild = units * 2 >= live;
  linestore::TextArena rebuilt(std::clamp(live, FTuning.FirstChunkUnits, FTuning.MaxChunkUnits), FTuning.MaxChunkUnits);
  linestore::TextArena& target = rebuild ? rebuilt : FArena;
  if (rebuild) target.Reserve(std::max<std::size_t>(live + units, 1));
  else if (units > 0) target.Reserve(units);
  linestore::RowTable fresh(FRows.BlockCapacity(), FLock);
  {
    const std::lock_guard guard(FLock);
    linestore::RowTable::Cursor cursor = FRows.MainCursor();
    const int firstChanged = runs.front().Row;
    std::size_t k = 0;
    for (int index = 0; index < count;) {
      const RowRecord& record = FRows.Get(index, cursor);
      if (k < runs.size() && index == runs[k].Row) {
        TJoinRun& run = runs[k];
        // The joined text is written once, where the store keeps it.
        char16_t* joined = totals[k] > 0 ? target.Allocate(totals[k]) : nullptr;
        char16_t* at = joined;
        const std::uint16_t headBits = [&] {
          const TAttribute* attr = linestore::LoadAttr(record);
          return attr != nullptr ? linestore::BitsOf(*attr) : record.bits;
        }();
        for (int r = 0; r < run.Count; ++r) {
          const RowRecord& row = FRows.Get(index + r, cursor);
          if (r > 0 && !separator.empty()) {
            std::memcpy(at, separator.data(), separator.size() * sizeof(char16_t));
            at += separator.size();
          }
          if (row.length > 0) {
            std::memcpy(at, row.text, row.length * sizeof(char16_t));
            at += row.length;
          }
          const TAttribute* attr = linestore::LoadAttr(row);
          run.Rows.Lengths.push_back(row.length);
          run.Rows.Bits.push_back(attr != nullptr ? linestore::BitsOf(*attr) : row.bits);
        }
        TAttribute* head = heads[k].get();
        fresh.Append(RowRecord{joined, static_cast<std::uint32_t>(totals[k]), head != nullptr ? linestore::BitsOf(*head) : headBits,
                               0, head});
        index += run.Count;
        ++k;
        continue;
      }
      RowRecord copy = record;
      copy.style = index < firstChanged ? FRows.StyleWord(index, cursor) : std::uint16_t{0};
      if (rebuild && copy.length > 0) {
        char16_t* text = target.Allocate(copy.length);
        std::memcpy(text, copy.text, copy.length * sizeof(char16_t));
        copy.text = text;
      }
      fresh.Append(copy);
      ++index;
    }
    FRows.SwapContents(fresh);
    for (std::unique_ptr<TAttribute>& head : heads) static_cast<void>(head.release());
    // The joined rows as the old table holds them: their texts are garbage now and their
    // objects go to the skeletons (the new table stands, so nothing below can fail).
    linestore::RowTable::Cursor old;
    for (TJoinRun& run : runs) {
      for (int index = run.Row; index < run.Row + run.Count; ++index) {
        const RowRecord& row = fresh.Get(index, old);
        if (!rebuild) FArena.Release(row.text, row.length);
        TAttribute* attr = linestore::LoadAttr(row);
        if (attr != nullptr) attr->FOwnerBlock = nullptr;
        run.Rows.Attrs.emplace_back(attr);
      }
    }
    fresh.Clear();
    if (rebuild) FArena = std::move(rebuilt);
  }
  int delta = 0;
  for (TJoinRun& run : runs) {
    const int rows = run.Count;
    run.Row += delta;
    run.Count = 1;
    delta += 1 - rows;
  }
  ++FStyleEpoch;
  KeepFirstRowUnwrapped();
  InvalidateCaches();
  AfterGarbage();
}

void TQXMemoStrings::SplitRowRuns(std::vector<TJoinRun>& runs, std::size_t separatorLength) {
  if (runs.empty()) return;
  const int count = FRows.Count();
  int previousEnd = 0;
  {
    const std::lock_guard guard(FLock);
    linestore::RowTable::Cursor cursor = FRows.MainCursor();
    for (const TJoinRun& run : runs) {
      const std::size_t rows = run.Rows.Lengths.size();
      if (run.Row < previousEnd || run.Row >= count || rows == 0 || run.Rows.Bits.size() != rows || run.Rows.Attrs.size() != rows) {
        throw std::out_of_range("split run outside the store");
      }
      std::size_t total = separatorLength * (rows - 1);
      for (const std::uint32_t length : run.Rows.Lengths) total += length;
      if (FRows.Get(run.Row, cursor).length != total) throw std::out_of_range("joined row does not match its rows");
      previousEnd = run.Row + 1;
    }
  }
  linestore::RowTable fresh(FRows.BlockCapacity(), FLock);
  {
    const std::lock_guard guard(FLock);
    linestore::RowTable::Cursor cursor = FRows.MainCursor();
    const int firstChanged = runs.front().Row;
    std::size_t k = 0;
    std::vector<TAttribute*> dropped;  // the joined rows' objects
    for (int index = 0; index < count; ++index) {
      const RowRecord& record = FRows.Get(index, cursor);
      if (k < runs.size() && index == runs[k].Row) {
        TJoinRun& run = runs[k];
        // The rows point into the joined text; only the separators become garbage.
        const char16_t* at = record.text;
        for (std::size_t r = 0; r < run.Rows.Lengths.size(); ++r) {
          if (r > 0) {
            if (separatorLength > 0) FArena.Release(at, separatorLength);
            at += separatorLength;
          }
          const std::uint32_t length = run.Rows.Lengths[r];
          fresh.Append(RowRecord{length > 0 ? at : nullptr, length, run.Rows.Bits[r], 0, run.Rows.Attrs[r].get()});
          at += length;
        }
        dropped.push_back(linestore::LoadAttr(record));
        ++k;
        continue;
      }
      RowRecord copy = record;
      copy.style = index < firstChanged ? FRows.StyleWord(index, cursor) : std::uint16_t{0};
      fresh.Append(copy);
    }
    FRows.SwapContents(fresh);
    fresh.Clear();
    for (TJoinRun& run : runs) {
      for (std::unique_ptr<TAttribute>& attr : run.Rows.Attrs) static_cast<void>(attr.release());
    }
    for (TAttribute* attr : dropped) {
      if (attr != nullptr) attr->FOwnerBlock = nullptr;
      delete attr;
    }
  }
  int delta = 0;
  for (TJoinRun& run : runs) {
    const int rows = static_cast<int>(run.Rows.Lengths.size());
    run.Row += delta;
    run.Count = rows;
    run.Rows = TRowSkeleton{};
    delta += rows - 1;
  }
  ++FStyleEpoch;
  KeepFirstRowUnwrapped();
  InvalidateCaches();
  AfterGarbage();
}

}  // namespace wexo
