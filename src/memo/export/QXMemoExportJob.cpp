/** @file QXMemoExportJob.cpp
 *  The export's own thread. */
#include "memo/export/QXMemoExportJob.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <stdexcept>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "memo/control/QXCustomMemo.h"
#include "memo/export/QXMemoExportSink.h"
#include "platform/Processors.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

namespace {

/** Lines between two looks at whether the rows changed. */
constexpr int kRowsChangedCheck = 256;
/** Rows of a piece of a document exported in pieces, and the document text a piece may hold at
 *  most (its output, a few times that, is kept until the writer takes it): a line longer than
 *  that is a piece of its own, which the writer streams. */
constexpr int kDefaultPieceRows = 2048;
constexpr std::int64_t kPieceUnits = std::int64_t{1} << 17;
/** Rows scanned before a piece without a stored state above it, so that its guessed start has
 *  met what a few lines before it opened or closed. */
constexpr int kWarmRows = 32;
constexpr int kMaxPieceThreads = 15;
/** How much lower the piece threads' priority is than the job's (Linux nice steps). */
constexpr int kPieceThreadNice = 4;

struct TExportRowsChanged : std::runtime_error {
  TExportRowsChanged() : std::runtime_error("The document changed while it was being exported.") {}
};

/** A piece's output: its lines' text, or their bytes through a sink's encoder. */
class TPieceOutSink final : public TExportSink {
public:
  TPieceOutSink(TExportLineEncoder* encoder, std::u16string& text) : FEncoder(encoder), FText(text) {}
  void Text(std::u16string_view text) override {
    if (FEncoder != nullptr) FEncoder->Text(text);
    else FText.append(text);
  }
  void EndLine() override {
    if (FEncoder != nullptr) FEncoder->EndLine();
  }
  [[nodiscard]] std::size_t Size() const noexcept { return FEncoder != nullptr ? FEncoder->Size() : FText.size(); }

private:
  TExportLineEncoder* FEncoder;
  std::u16string& FText;
};

/** A piece thread yields to the window's thread and the worker where they compete for a core:
 *  idle cores it takes all the same. */
void LowerExportThreadPriority() noexcept {
#ifdef __linux__
  const auto self = static_cast<id_t>(::gettid());
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, self);
  if (errno == 0) static_cast<void>(::setpriority(PRIO_PROCESS, self, std::min(nice + kPieceThreadNice, 19)));
#endif
}

}  // namespace

/** A piece of whole lines, exported ahead of the writer or by the writer itself. */
struct TQXMemoExportJob::TPiece {
  enum class TStatus : std::uint8_t { Free, Claimed, Done, Failed };
  /** Where a line began: its first row, its start state (a base with these depths), the fixed
   *  states met before it, where its output begins and the substitutes written before it. */
  struct TLine {
    int Row = 0;
    std::uint32_t Base = 0;
    std::int8_t Brace1 = 0, Brace2 = 0, Brace3 = 0;
    std::uint32_t Fixed = 0;
    std::size_t Begin = 0;
    std::uint64_t Unencodable = 0;
  };
  int First = 0;
  int Last = -1;
  bool Solo = false;  // too long to keep: the writer streams it
  TStatus Status = TStatus::Free;
  /** The distinct start states of the lines but for bracket depths, in order. */
  std::vector<TStyle> Bases;
  std::vector<TLine> Lines;
  bool Encoded = false;
  std::string Bytes;
  std::u16string Text;
  TStyle End;
  std::uint32_t EndFixed = 0;
  std::uint64_t EndUnencodable = 0;
};

/** The pieces not written yet, from index Front on, cut as the threads come to them. */
struct TQXMemoExportJob::TPieces {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<TPiece> List;  // element references stay valid while others come and go
  int Front = 0;
  int NextStart = 0;
  bool Cut = false;
  bool Quit = false;
  /** Pieces written, whose buffers the next ones use again instead of new memory. */
  std::vector<TPiece> Spare;
};

TQXMemoExportJob::TQXMemoExportJob(TQXCustomMemo& memo, TQXMemoExport::TKind kind, std::string path, bool bSelection)
    : M(memo), FExport(memo), FKind(kind), FPath(std::move(path)), FSelection(bSelection), FPieceRows(kDefaultPieceRows) {
  FExport.FJobOf = this;
  FExport.FPaint.StateAfterRow = [this](int row, const TStyle& start) { return FExport.JobStateAfterRow(row, start); };
  FExport.FPaint.DiffKind = [this](int row, bool& enabled) { return FExport.JobDiffKind(row, enabled); };
  FExport.Prepare(kind, bSelection);
  FInPieces = kind != TQXMemoExport::TKind::HtmlBW && FExport.FPlan.size() == 1;
  SetPieceThreads(DefaultPieceThreads());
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

int TQXMemoExportJob::DefaultPieceThreads() noexcept {
  const int cores = static_cast<int>(std::min(platform::usableProcessors(), 64U));
  return std::clamp(cores - 1, 1, kMaxPieceThreads);
}

void TQXMemoExportJob::SetPieceThreads(int Value) noexcept {
  if (FThread.joinable()) return;
  const std::size_t count = FInPieces ? static_cast<std::size_t>(std::clamp(Value, 0, kMaxPieceThreads)) : 0;
  try {
    // Prepared here, on the window's thread, as the job's own export was.
    while (FHelpers.size() < count) {
      auto helper = std::make_unique<TQXMemoExport>(M);
      TQXMemoExport& h = *helper;
      h.FJobOf = this;
      h.FPaint.StateAfterRow = [&h](int row, const TStyle& start) { return h.JobStateAfterRow(row, start); };
      h.FPaint.DiffKind = [&h](int row, bool& enabled) { return h.JobDiffKind(row, enabled); };
      h.Prepare(FKind, FSelection);
      FHelpers.push_back(std::move(helper));
    }
  } catch (...) {
    // Fewer threads, or the writer alone.
  }
  if (FHelpers.size() > count) FHelpers.resize(count);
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

bool TQXMemoExportJob::Between(TQXMemoExport& exporter, int row) {
  // The progress is the writer's: pieces exported ahead lie beyond it.
  if (&exporter == &FExport && !exporter.FAhead) FDone.store(row, std::memory_order_relaxed);
  if (FStop.load(std::memory_order_acquire) || M.Closing()) return false;
  // Now and then: the rows must be the ones the job started on, or what it wrote so far would
  // not fit what follows.
  if (++exporter.FSinceCheck >= kRowsChangedCheck) {
    exporter.FSinceCheck = 0;
    if (M.Lines().Count() != FRowCount || FExport.StoreStamp() != FStamp) throw TExportRowsChanged{};
  }
  return true;
}

void TQXMemoExportJob::ExportPieceAhead(TQXMemoExport& exporter, TExportLineEncoder* encoder, TDrawMode mode,
                                        int first, const TStyle& start, TPiece& piece) {
  struct TReset {
    TQXMemoExport& E;
    ~TReset() {
      E.FOnLine = nullptr;
      E.FAhead = false;
    }
  } reset{exporter};
  exporter.FAhead = true;
  // The guess: the state stored above the piece, else the state a few rows above scanned on
  // (from the range's own start where it lies that near).
  const int a = piece.First;
  bool valid = false;
  TStyle state = exporter.JobStoredState(a - 1, valid);
  if (!valid) {
    const int from = std::max(first, a - kWarmRows);
    if (from == first) state = start;
    else state = exporter.JobStoredState(from - 1, valid);
    for (int row = from; row < a; ++row) state = exporter.JobStateAfterRow(row, state);
  }
  piece.Bases.clear();
  piece.Lines.clear();
  piece.Text.clear();
  piece.Encoded = encoder != nullptr;
  if (encoder != nullptr) static_cast<void>(encoder->Take(std::move(piece.Bytes)));
  TPieceOutSink out(encoder, piece.Text);
  exporter.FOnLine = [&](int row, const TStyle& s) {
    TPiece::TLine& line = piece.Lines.emplace_back();
    line.Row = row;
    TBraceShift ignored;
    if (piece.Bases.empty() || !SameButBraceLevels(piece.Bases.back(), s, ignored)) piece.Bases.push_back(s);
    line.Base = static_cast<std::uint32_t>(piece.Bases.size() - 1);
    line.Brace1 = s.Properties.Brace1Level;
    line.Brace2 = s.Properties.Brace2Level;
    line.Brace3 = s.Properties.Brace3Level;
    line.Fixed = exporter.FFixedStates;
    line.Begin = out.Size();
    line.Unencodable = encoder != nullptr ? encoder->Unencodable() : 0;
  };
  piece.End = exporter.ExportRows(mode, piece.First, piece.Last, state, out);
  piece.EndFixed = exporter.FFixedStates;
  piece.EndUnencodable = encoder != nullptr ? encoder->Unencodable() : 0;
  if (encoder != nullptr) piece.Bytes = encoder->Take();
}

void TQXMemoExportJob::TakePiece(TDrawMode mode, TPiece& piece, TStyle& state, TExportSink& sink) {
  const std::size_t count = piece.Lines.size();
  for (std::size_t i = 0; i < count; ++i) {
    const TPiece::TLine& line = piece.Lines[i];
    TStyle began = piece.Bases[line.Base];
    began.Properties.Brace1Level = line.Brace1;
    began.Properties.Brace2Level = line.Brace2;
    began.Properties.Brace3Level = line.Brace3;
    TBraceShift shift;
    if (SameButBraceLevels(began, state, shift)) {
      // From here on the piece's lines are the writer's: the same text from the same state but
      // for the depths, which the output never reads. Its end state is the writer's end state
      // shifted by the same depths, unless a stored state (the same from any start) came between.
      if (piece.Encoded) {
        sink.Encoded(std::string_view(piece.Bytes).substr(line.Begin), static_cast<std::int64_t>(count - i),
                     piece.EndUnencodable - line.Unencodable);
      } else {
        for (std::size_t k = i; k < count; ++k) {
          const std::size_t end = k + 1 < count ? piece.Lines[k + 1].Begin : piece.Text.size();
          sink.Line(std::u16string_view(piece.Text).substr(piece.Lines[k].Begin, end - piece.Lines[k].Begin));
        }
      }
      TStyle end = std::move(piece.End);
      if (piece.EndFixed == line.Fixed) ShiftBraceLevels(end, shift);
      state = std::move(end);
      FParallelPieces.fetch_add(1, std::memory_order_relaxed);
      FDone.store(piece.Last + 1, std::memory_order_relaxed);
      if (FStop.load(std::memory_order_acquire) || M.Closing()) throw TQXMemoExport::TStopped{};
      if (M.Lines().Count() != FRowCount || FExport.StoreStamp() != FStamp) throw TExportRowsChanged{};
      return;
    }
    // The piece began from a state that has not met the writer's yet: this line again, from
    // the writer's state.
    const int next = i + 1 < count ? piece.Lines[i + 1].Row : piece.Last + 1;
    state = FExport.ExportRows(mode, line.Row, line.Row, state, sink);
    FRowsRedone.fetch_add(next - line.Row, std::memory_order_relaxed);
  }
  // Never met: every line is the writer's own (and rows it did not reach, if any).
  const int after = count > 0 ? piece.Lines[count - 1].Row + 1 : piece.First;
  if (after <= piece.Last) state = FExport.ExportRows(mode, after, piece.Last, state, sink);
}

void TQXMemoExportJob::ExportInPieces(TDrawMode mode, int first, int last, const TStyle& start, TExportSink& sink) {
  TQXMemoStrings& lines = M.Lines();
  last = std::min(last, lines.Count() - 1);
  if (!FParallel || FHelpers.empty() || last - first < 2 * FPieceRows) {
    static_cast<void>(FExport.ExportRows(mode, first, last, start, sink));
    return;
  }
  // The pieces' exports cut the lines as the writer's does.
  for (const std::unique_ptr<TQXMemoExport>& helper : FHelpers) {
    helper->FCutRange = FExport.FCutRange;
    helper->FCutColumns = FExport.FCutColumns;
    helper->FCutToSelection = FExport.FCutToSelection;
  }
  const int threads = static_cast<int>(FHelpers.size());
  // Pieces done or under way ahead of the writer at most: each thread's and the writer's, and
  // as many waiting.
  const int ahead = 2 * (threads + 1) + 1;
  TPieces pieces;
  pieces.NextStart = first;
  // Cuts pieces up to index `index` (the caller holds the mutex): FPieceRows rows or so of whole
  // lines each, at most kPieceUnits of text unless one line alone is longer.
  const auto cutUpTo = [&](int index) {
    while (!pieces.Cut && pieces.Front + static_cast<int>(pieces.List.size()) <= index) {
      TPiece& piece = pieces.List.emplace_back();
      if (!pieces.Spare.empty()) {
        TPiece& spare = pieces.Spare.back();
        piece.Bases = std::move(spare.Bases);
        piece.Lines = std::move(spare.Lines);
        piece.Bytes = std::move(spare.Bytes);
        piece.Text = std::move(spare.Text);
        pieces.Spare.pop_back();
      }
      piece.First = pieces.NextStart;
      std::int64_t units = 0;
      const std::lock_guard storeLock(lines.Lock());
      int row = piece.First;
      const int target = std::min(last + 1, piece.First + FPieceRows);
      while (row < target) {
        // A whole line at a time.
        std::int64_t lineUnits = lines.GetLineLengthFromThread(row);
        int next = row + 1;
        while (next <= last && lines.IsLineWrappedFromThread(next)) lineUnits += lines.GetLineLengthFromThread(next++);
        if (row > piece.First && units + lineUnits > kPieceUnits) break;
        units += lineUnits;
        row = next;
        if (units > kPieceUnits) {
          piece.Solo = true;
          break;
        }
      }
      piece.Last = row - 1;
      pieces.NextStart = row;
      pieces.Cut = row > last;
    }
  };
  // The first piece ahead of the writer that nobody exports yet (the caller holds the mutex).
  const auto freeAhead = [&]() -> TPiece* {
    for (int index = pieces.Front + 1; index < pieces.Front + ahead; ++index) {
      cutUpTo(index);
      const int at = index - pieces.Front;
      if (at >= static_cast<int>(pieces.List.size())) return nullptr;
      TPiece& piece = pieces.List[static_cast<std::size_t>(at)];
      if (piece.Status == TPiece::TStatus::Free && !piece.Solo) return &piece;
    }
    return nullptr;
  };
  // Exports a claimed piece ahead (the caller holds the lock in `lock`, and again afterwards).
  const auto runAhead = [&](std::unique_lock<std::mutex>& lock, TQXMemoExport& exporter, TExportLineEncoder* encoder,
                            TPiece& piece) {
    piece.Status = TPiece::TStatus::Claimed;
    lock.unlock();
    bool done = false;
    try {
      ExportPieceAhead(exporter, encoder, mode, first, start, piece);
      done = true;
    } catch (...) {
      // Left to the writer, which meets the same stop, change or failure itself.
    }
    lock.lock();
    piece.Status = done ? TPiece::TStatus::Done : TPiece::TStatus::Failed;
    if (!done) {
      piece.Bytes.clear();
      piece.Text.clear();
    }
    pieces.Changed.notify_all();
  };
  // Each thread's encoder, made here where the sink is not written.
  std::vector<std::unique_ptr<TExportLineEncoder>> encoders;
  for (int k = 0; k <= threads; ++k) encoders.push_back(sink.LineEncoder());
  std::vector<std::thread> workers;
  struct TJoin {
    TPieces& P;
    std::vector<std::thread>& T;
    ~TJoin() {
      {
        const std::lock_guard lock(P.Mutex);
        P.Quit = true;
      }
      P.Changed.notify_all();
      for (std::thread& t : T)
        if (t.joinable()) t.join();
    }
  } join{pieces, workers};
  for (int k = 0; k < threads; ++k) {
    TQXMemoExport& exporter = *FHelpers[static_cast<std::size_t>(k)];
    TExportLineEncoder* encoder = encoders[static_cast<std::size_t>(k + 1)].get();
    try {
      workers.emplace_back([&, encoder] {
        LowerExportThreadPriority();
        try {
          std::unique_lock lock(pieces.Mutex);
          for (;;) {
            TPiece* piece = nullptr;
            pieces.Changed.wait(lock, [&] { return pieces.Quit || (piece = freeAhead()) != nullptr; });
            if (pieces.Quit) return;
            runAhead(lock, exporter, encoder, *piece);
          }
        } catch (...) {
          // A thread that cannot go on leaves its pieces to the others and the writer.
        }
      });
    } catch (...) {
      break;  // no more threads: the writer and those started go on
    }
  }
  // The writer: the pieces in order, a free one straight to the sink, one exported ahead from
  // memory; while the next one is under way elsewhere, it exports one further ahead itself.
  TStyle state = start;
  TExportLineEncoder* ownEncoder = encoders[0].get();
  for (;;) {
    std::unique_lock lock(pieces.Mutex);
    cutUpTo(pieces.Front);
    if (pieces.List.empty()) break;
    TPiece& piece = pieces.List.front();
    if (piece.Status == TPiece::TStatus::Claimed) {
      if (TPiece* other = freeAhead(); other != nullptr) {
        runAhead(lock, FExport, ownEncoder, *other);
      } else {
        pieces.Changed.wait(lock, [&] { return piece.Status != TPiece::TStatus::Claimed || freeAhead() != nullptr; });
      }
      continue;
    }
    TPiece taken = std::move(piece);
    pieces.List.pop_front();
    ++pieces.Front;
    pieces.Changed.notify_all();
    lock.unlock();
    if (taken.Status == TPiece::TStatus::Done) TakePiece(mode, taken, state, sink);
    else state = FExport.ExportRows(mode, taken.First, taken.Last, state, sink);
    if (taken.Status == TPiece::TStatus::Done) {
      lock.lock();
      if (static_cast<int>(pieces.Spare.size()) <= threads) pieces.Spare.push_back(std::move(taken));
    }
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
