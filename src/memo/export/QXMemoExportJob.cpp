/** @file QXMemoExportJob.cpp
 *  The export's own thread. */
#include "memo/export/QXMemoExportJob.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <stdexcept>
#include <vector>

#include "memo/control/QXCustomMemo.h"
#include "memo/export/QXMemoExportSink.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

namespace {

/** Thrown through the builders when the rows changed under the job. */
/** Lines between two looks at whether the rows changed. */
constexpr int kRowsChangedCheck = 256;
/** Rows of a piece of a document exported in pieces, and the text a piece kept in memory may
 *  hold at most. */
constexpr int kPieceRows = 2048;
constexpr std::int64_t kPieceUnits = std::int64_t{1} << 20;

using TPieceLines = std::vector<std::u16string>;

/** A piece's lines, kept until the pieces before it are written. */
class TPieceSink final : public TExportSink {
public:
  explicit TPieceSink(TPieceLines& lines) : FLines(lines) {}
  void Text(std::u16string_view text) override {
    if (!FOpen) FLines.emplace_back();
    FOpen = true;
    FLines.back().append(text);
  }
  void EndLine() override {
    if (!FOpen) FLines.emplace_back();
    FOpen = false;
  }

private:
  TPieceLines& FLines;
  bool FOpen = false;
};

struct TExportRowsChanged : std::runtime_error {
  TExportRowsChanged() : std::runtime_error("The document changed while it was being exported.") {}
};

}  // namespace

TQXMemoExportJob::TQXMemoExportJob(TQXCustomMemo& memo, TQXMemoExport::TKind kind, std::string path, bool bSelection)
    : M(memo), FExport(memo), FKind(kind), FPath(std::move(path)) {
  FExport.FJobOf = this;
  FExport.FPaint.StateAfterRow = [this](int row, const TStyle& start) { return FExport.JobStateAfterRow(row, start); };
  FExport.FPaint.DiffKind = [this](int row, bool& enabled) { return FExport.JobDiffKind(row, enabled); };
  FExport.Prepare(kind, bSelection);
  if (kind != TQXMemoExport::TKind::HtmlBW && FExport.FPlan.size() == 1 && !FExport.FPlan[0].Cut) {
    FHelper = std::make_unique<TQXMemoExport>(memo);
    FHelper->FJobOf = this;
    FHelper->FPaint.StateAfterRow = [this](int row, const TStyle& start) { return FHelper->JobStateAfterRow(row, start); };
    FHelper->FPaint.DiffKind = [this](int row, bool& enabled) { return FHelper->JobDiffKind(row, enabled); };
    FHelper->Prepare(kind, bSelection);
  }
  FRowCount = M.Lines().Count();
  FTotal = FRowCount;
  FStamp = FExport.StoreStamp();
}

TQXMemoExportJob::TQXMemoExportJob(TQXCustomMemo& memo, TQXMemoExport::TKind kind, TExportSink& sink, bool bSelection)
    : TQXMemoExportJob(memo, kind, std::string(), bSelection) {
  FSink = &sink;
}

TQXMemoExportJob::~TQXMemoExportJob() {
  Abort();
  Wait();
}

void TQXMemoExportJob::Start() {
  if (FThread.joinable()) return;
  FThread = std::thread([this] { Run(); });
}

void TQXMemoExportJob::Abort() { FStop.store(true, std::memory_order_release); }

void TQXMemoExportJob::Wait() {
  if (FThread.joinable()) FThread.join();
}

std::string TQXMemoExportJob::Error() const {
  const std::lock_guard lock(FErrorMutex);
  return FError;
}

bool TQXMemoExportJob::Between(int row, int /*total*/, int& sinceCheck) {
  // The progress is the one-thread order's: the second thread's rows lie ahead of it.
  if (&sinceCheck == &FExport.FSinceCheck) FDone.store(row, std::memory_order_relaxed);
  if (FStop.load(std::memory_order_acquire) || M.Closing()) return false;
  // Now and then: the rows must be the ones the job started on, or what it wrote so far would
  // not fit what follows.
  if (++sinceCheck >= kRowsChangedCheck) {
    sinceCheck = 0;
    if (M.Lines().Count() != FRowCount || FExport.StoreStamp() != FStamp) throw TExportRowsChanged{};
  }
  return true;
}

/** The pieces of a document exported by two threads. Pieces are cut as the threads come to
 *  them; the second thread takes the odd ones, at most two ahead of the one being written. */
struct TQXMemoExportJob::TPieces {
  struct TPiece {
    int First = 0;
    int Last = -1;
    TStyle Start;
    bool Known = true;  // Start is a stored state the piece may begin from
    bool Taken = false; // the second thread exports it
    bool Done = false;
    TStyle End;
    std::vector<std::u16string> Lines;
  };
  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<TPiece> List;  // the pieces not written yet, from index Front on; all cut
  int Front = 0;
  int NextStart = 0;        // first row of the next piece to cut
  TStyle NextState;
  bool NextKnown = true;
  bool Cut = false;         // every piece is cut
  bool Quit = false;
  std::exception_ptr Error;
};

namespace {

/** Whether a stored state may begin a piece: valid, and nothing in it that the end of a line
 *  closes (the painter's end-of-line step then leaves it as it is). */
bool ExportPieceBoundary(const TStyle& s) {
  return s.CachedValid() && !s.Properties.InComment() && !s.Properties.InLineComment() && !s.Block.IsLine &&
         s.Block.Id == -1 && !s.Properties.StringToEol() && s.Properties.BracketId == -1;
}

}  // namespace

void TQXMemoExportJob::ExportInPieces(TDrawMode mode, int first, int last, const TStyle& start, TExportSink& sink) {
  TQXMemoStrings& lines = M.Lines();
  last = std::min(last, lines.Count() - 1);
  if (!FParallel || !FHelper || last - first < 2 * kPieceRows) {
    static_cast<void>(FExport.ExportRows(mode, first, last, start, sink));
    return;
  }
  TPieces pieces;
  pieces.NextStart = first;
  pieces.NextState = start;
  // Cuts pieces up to index `index` (the caller holds the mutex): kPieceRows rows or so each,
  // ending before a first row whose row above stores a state a piece may begin with (searched
  // for kPieceRows rows at most, else the next piece's start is left to the writer). A piece of
  // more text than kPieceUnits stays with the writer, which streams it.
  const auto cutUpTo = [&](int index) {
    while (!pieces.Cut && pieces.Front + static_cast<int>(pieces.List.size()) <= index) {
      TPieces::TPiece& piece = pieces.List.emplace_back();
      const int pieceIndex = pieces.Front + static_cast<int>(pieces.List.size()) - 1;
      piece.First = pieces.NextStart;
      piece.Start = pieces.NextState;
      piece.Known = pieces.NextKnown;
      std::int64_t units = 0;
      const std::lock_guard storeLock(lines.Lock());
      int row = piece.First;
      for (const int target = std::min(last + 1, piece.First + kPieceRows); row < target; ++row)
        units += lines.GetLineLengthFromThread(row);
      bool found = false;
      for (const int bound = std::min(last + 1, row + kPieceRows); row < bound; ++row) {
        if (!lines.IsLineWrappedFromThread(row)) {
          bool valid = false;
          const TStyle above = FExport.JobStoredState(row - 1, valid);
          if (valid && ExportPieceBoundary(above)) {
            pieces.NextState = above;
            found = true;
            break;
          }
        }
        units += lines.GetLineLengthFromThread(row);
      }
      while (!found && row <= last && lines.IsLineWrappedFromThread(row)) units += lines.GetLineLengthFromThread(row++);
      piece.Last = row - 1;
      piece.Taken = pieceIndex % 2 == 1 && piece.Known && units <= kPieceUnits;
      pieces.NextStart = row;
      pieces.NextKnown = found;
      pieces.Cut = row > last;
    }
  };
  std::thread helper([&] {
    try {
      std::unique_lock lock(pieces.Mutex);
      for (int index = 1;; index += 2) {
        pieces.Changed.wait(lock, [&] { return pieces.Quit || index <= pieces.Front + 2; });
        if (pieces.Quit) return;
        cutUpTo(index);
        const int at = index - pieces.Front;
        if (at >= static_cast<int>(pieces.List.size())) return;  // past the last piece
        if (at < 0 || !pieces.List[static_cast<std::size_t>(at)].Taken) continue;
        const TPieces::TPiece& piece = pieces.List[static_cast<std::size_t>(at)];
        const int a = piece.First, b = piece.Last;
        const TStyle from = piece.Start;
        std::vector<std::u16string> out;
        lock.unlock();
        TPieceSink buffer(out);
        const TStyle end = FHelper->ExportRows(mode, a, b, from, buffer);
        lock.lock();
        // The writer waits for a taken piece: it is still in the list.
        TPieces::TPiece& done = pieces.List[static_cast<std::size_t>(index - pieces.Front)];
        done.Lines = std::move(out);
        done.End = end;
        done.Done = true;
        pieces.Changed.notify_all();
      }
    } catch (...) {
      const std::lock_guard lock(pieces.Mutex);
      if (!pieces.Error) pieces.Error = std::current_exception();
      pieces.Quit = true;
      pieces.Changed.notify_all();
    }
  });
  struct TJoin {
    TPieces& P;
    std::thread& T;
    ~TJoin() {
      {
        const std::lock_guard lock(P.Mutex);
        P.Quit = true;
      }
      P.Changed.notify_all();
      if (T.joinable()) T.join();
    }
  } join{pieces, helper};
  // The writer: each piece in order; its own straight to the sink, a taken one from memory when
  // it began from the state the writer reached, else exported again from that state.
  TStyle state = start;
  for (int index = 0;; ++index) {
    std::unique_lock lock(pieces.Mutex);
    cutUpTo(index);
    if (pieces.List.empty()) break;
    TPieces::TPiece& piece = pieces.List.front();
    if (piece.Taken) {
      pieces.Changed.wait(lock, [&] { return pieces.List.front().Done || pieces.Error != nullptr; });
      if (pieces.Error) std::rethrow_exception(pieces.Error);
    }
    const bool fromMemory = piece.Taken && piece.Start == state;
    const int a = piece.First, b = piece.Last;
    const std::vector<std::u16string> taken = std::move(piece.Lines);
    const TStyle end = piece.End;
    pieces.List.pop_front();
    ++pieces.Front;
    pieces.Changed.notify_all();
    lock.unlock();
    if (fromMemory) {
      for (const std::u16string& line : taken) sink.Line(line);
      state = end;
      FParallelPieces.fetch_add(1, std::memory_order_relaxed);
      FDone.store(b + 1, std::memory_order_relaxed);
      if (!Between(b, last + 1, FExport.FSinceCheck)) throw TQXMemoExport::TStopped{};
    } else {
      state = FExport.ExportRows(mode, a, b, state, sink);
    }
  }
  {
    const std::lock_guard lock(pieces.Mutex);
    if (pieces.Error) std::rethrow_exception(pieces.Error);
  }
}

void TQXMemoExportJob::Run() noexcept {
  TState state = TState::Failed;
  try {
    // Nothing reaches the target until the commit: an abort or a failure leaves no file.
    const std::unique_ptr<TExportFileSink> sink = FSink == nullptr ? FExport.OpenFile(FKind, FPath) : nullptr;
    FExport.Build(FKind, FSink != nullptr ? *FSink : *sink);
    if (FStop.load(std::memory_order_acquire) || M.Closing()) {
      state = TState::Aborted;
    } else {
      if (M.Lines().Count() != FRowCount || FExport.StoreStamp() != FStamp) throw TExportRowsChanged{};
      if (sink) sink->Commit();
      state = TState::Written;
    }
  } catch (const TQXMemoExport::TStopped&) {
    state = TState::Aborted;
  } catch (const std::exception& e) {
    const std::lock_guard lock(FErrorMutex);
    FError = e.what();
    state = TState::Failed;
  } catch (...) {
    const std::lock_guard lock(FErrorMutex);
    FError = "The export failed.";
    state = TState::Failed;
  }
  FDone.store(FTotal, std::memory_order_relaxed);
  FState.store(state, std::memory_order_release);
}

}  // namespace wexo
