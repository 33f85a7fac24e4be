/** @file QXMemoTagScanWorker.cpp
 *  The worker's side of the tag lists: the scan reads the logical lines while it holds the
 *  rows, asks the window for the lexer state of a server block's end, and hands the finished list
 *  and the lines' tag ids to the window in one call, in which the host takes the list. */
#include <mutex>

#include "memo/control/QXMemo.h"
#include "memo/structure/QXMemoStructure.h"
#include "memo/structure/QXMemoTagScan.h"
#include "memo/worker/BkThread.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/linestore/QXTextAttribute.h"

namespace wexo {

class TWorkerTagScanSource final : public TTagScanSource {
public:
  TWorkerTagScanSource(TBackgroundThread& worker, WorkerHalt& halt, std::uint64_t epoch, int count)
      : FWorker(worker), FLines(worker.FMemo.Lines()), FHalt(halt), FEpoch(epoch), FCount(count) {}

  [[nodiscard]] bool Holding() const noexcept { return FHolding; }

  int RowCount() override { return FCount; }

  void Line(int row, TTagScanLine& line) override {
    int rows = 1;
    line.Text = FLines.GetUnwrappedLineFromThread(row, rows);
    line.Rows = std::max(1, rows);
  }

  bool CodeAt(int row, int column, bool bHereDoc) override {
    // The column of the logical line, on the row of it that holds it.
    {
      const std::lock_guard lock(FLines.Lock());
      while (row + 1 < FLines.Count() && FLines.GetLineAttributeFromThread(row + 1).Wrapped()) {
        const int length = static_cast<int>(FLines.GetLineStringFromThread(row).size());
        if (column < length) break;
        column -= length;
        ++row;
      }
    }
    bool code = false;
    if (!FHolding) return false;
    // The rows are let go for the call, so that a halt never waits for it.
    FHalt.LeaveRows();
    FHolding = false;
    TQXCustomMemo& memo = FWorker.FMemo;
    const bool ran = FWorker.SynchronizeMemo([&] {
      if (memo.Closing() || memo.HaltBkThread() || row >= memo.Lines().Count()) return;
      bool cached = false;
      TStyle state = row <= 0 ? StartOfDocumentStyle() : memo.LineStyles().GetLineStyle(row - 1, cached);
      if (column > 0 && !memo.GetUpLineStyleFromThread(row, 0, column, state, false, false, false, true)) return;
      const auto& p = state.Properties;
      code = !p.InComment() && !p.InLineComment() && p.BracketId < 1 && !(bHereDoc && state.Block.Id == -2);
    });
    if (ran) FHolding = FHalt.EnterRows();
    return code;
  }

  void SetTagId(int row, int id) override {
    if (id > 0) FTagRows.push_back(TQXMemoStructure::TTagRow{row, id});
  }
  /** The lines' ids, handed to the editor with the list. */
  std::vector<TQXMemoStructure::TTagRow> FTagRows;

  bool Interrupted() override {
    if (!FHolding || FWorker.PassInterrupted(FHalt, FEpoch)) return true;
    const std::lock_guard lock(FLines.Lock());
    return FLines.Count() != FCount;
  }

private:
  TBackgroundThread& FWorker;
  TQXMemoStrings& FLines;
  WorkerHalt& FHalt;
  std::uint64_t FEpoch;
  int FCount;
  bool FHolding = true;
};

bool TBackgroundThread::ScanJsonTree(WorkerHalt& halt, bool bReturn) { return ScanTagList(halt, TTagScanKind::Json, bReturn); }
bool TBackgroundThread::ScanXmlTags(WorkerHalt& halt, bool bReturn) { return ScanTagList(halt, TTagScanKind::Xml, bReturn); }
bool TBackgroundThread::ScanHtmlTags(WorkerHalt& halt, bool bReturn) { return ScanTagList(halt, TTagScanKind::Html, bReturn); }

bool TBackgroundThread::ScanTagList(WorkerHalt& halt, TTagScanKind kind, bool bReturn) {
  if (Terminated() || Halted()) return false;
  auto* memo = dynamic_cast<TQXMemo*>(&FMemo);
  if (memo == nullptr) return false;
  TQXMemoStructure& structure = memo->Structure();
  bool hasHost = false;
  std::int64_t size = 0;
  if (!SynchronizeMemo([&] {
        hasHost = static_cast<bool>(FMemo.OnUpdateCodeExplorerTagsList);
        const TQXMemoStrings& lines = FMemo.Lines();
        const int last = lines.Count() - 1;
        if (last >= 0) lines.GetCharPosFromXY(lines.GetLineLength(last), last, size);
      }))
    return false;
  // Nobody takes the list, or the document is too large to list unasked: the request is
  // answered, or it would bring the scan back for nothing every few seconds.
  if (!hasHost || !structure.TagListAllowed(size)) {
    SynchronizeMemo([memo] { memo->SetUpdateCodeExplorerTags(false); });
    return false;
  }
  if (!halt.EnterRows()) return false;
  const std::uint64_t epoch = FHaltEpoch.load(std::memory_order_acquire);
  const int count = [this] {
    const std::lock_guard lock(FMemo.Lines().Lock());
    return FMemo.Lines().Count();
  }();
  std::vector<std::u16string> entries;
  TTagScanResult result = TTagScanResult::Interrupted;
  TWorkerTagScanSource source(*this, halt, epoch, count);
  try {
    result = ScanTags(kind, source, entries);
  } catch (...) {
    result = TTagScanResult::Interrupted;
  }
  if (source.Holding()) halt.LeaveRows();
  // A stopped scan or a block that never closes hands nothing over; the request stays.
  if (result != TTagScanResult::Finished || Terminated() || FHaltEpoch.load(std::memory_order_acquire) != epoch)
    return false;
  FTagScans.fetch_add(1, std::memory_order_relaxed);
  if (!bReturn) {
    SynchronizeMemo([memo] { memo->SetUpdateCodeExplorerTags(false); });
    return false;
  }
  // The window reads the list only inside the hand-over below, while this thread waits.
  FList.RunInUpdate([&] {
    FList.Clear();
    FList.SetCapacity(static_cast<std::ptrdiff_t>(entries.size()));
    for (const std::u16string& entry : entries) FList.Add(entry);
  });
  entries = {};
  bool accepted = false;
  bool delivered = false;
  SynchronizeMemo([&] {
    if (FMemo.Closing() || FMemo.HaltBkThread() || FHaltEpoch.load(std::memory_order_acquire) != epoch) return;
    structure.SetTagRows(std::move(source.FTagRows));
    FMemo.UpdateCodeExplorerTagsList(FNew, accepted);
    FNew = false;
    delivered = true;
    if (accepted) FMemo.SetUpdateCodeExplorerTags(false);
  });
  if (delivered) structure.TagListDelivered();
  return accepted;
}

}  // namespace wexo
