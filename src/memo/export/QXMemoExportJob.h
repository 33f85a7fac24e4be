/** @file QXMemoExportJob.h
 *  An export to a file on a thread of its own. The window prepares it (the editor's selection,
 *  start states, colours and names are read there), then the thread paints the lines through
 *  the export's own painter scratch and scanner and streams them through the safe save. The
 *  window polls the rows done and may abort; an aborted or failed job leaves no file.
 *
 *  While the job runs the rows must not change: the caller keeps edits away from the document
 *  (the window holds the user's input for the progress window) and re-wrapping waits until the
 *  job ends. A job that finds the row count or the store's change count moved all the same
 *  stops with an error rather than write a mixture. Lexer states are read from the store under
 *  its lock and never stored by the job, so the window and its worker go on storing them; the
 *  job paints with its own scratch and scanner, so the window goes on painting. */
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "memo/export/QXMemoExport.h"

namespace wexo {

class TExportLineEncoder;

class TQXMemoExportJob {
public:
  enum class TState { Running, Written, Aborted, Failed };

  /** Prepares on the window's thread; Start runs it. */
  TQXMemoExportJob(TQXCustomMemo& memo, TQXMemoExport::TKind kind, std::string path, bool bSelection);
  /** The same into `sink` instead of a file (measurements): the sink must outlive the job. */
  TQXMemoExportJob(TQXCustomMemo& memo, TQXMemoExport::TKind kind, TExportSink& sink, bool bSelection);
  /** Stops the thread and waits for it. */
  ~TQXMemoExportJob();
  TQXMemoExportJob(const TQXMemoExportJob&) = delete;
  TQXMemoExportJob& operator=(const TQXMemoExportJob&) = delete;

  void Start();
  /** Asks the thread to stop; Finished follows soon (within one line's export). */
  void Abort();
  [[nodiscard]] bool Finished() const noexcept { return FState.load(std::memory_order_acquire) != TState::Running; }
  [[nodiscard]] TState State() const noexcept { return FState.load(std::memory_order_acquire); }
  /** Waits for the thread to end. */
  void Wait();
  [[nodiscard]] int RowsDone() const noexcept { return FDone.load(std::memory_order_relaxed); }
  [[nodiscard]] int RowsTotal() const noexcept { return FTotal; }
  /** Why a failed job failed (the save's message). */
  [[nodiscard]] std::string Error() const;
  /** Pieces exported ahead of the writer whose lines were taken (all or from where their start
   *  state met the writer's), and the rows the writer exported again where a piece began from a
   *  state that did not meet it (for tests and measurements). */
  [[nodiscard]] int PiecesInParallel() const noexcept { return FParallelPieces.load(std::memory_order_relaxed); }
  [[nodiscard]] int RowsRedone() const noexcept { return FRowsRedone.load(std::memory_order_relaxed); }
  /** Off, the job exports on its one thread (to measure what the others gain). */
  void SetParallel(bool Value) noexcept { FParallel = Value; }
  /** Threads that export pieces ahead of the writer (the writer exports too); before Start. */
  void SetPieceThreads(int Value) noexcept;
  [[nodiscard]] int PieceThreads() const noexcept { return static_cast<int>(FHelpers.size()); }
  /** Rows of a piece (tests cut small pieces); before Start. */
  void SetPieceRows(int Value) noexcept { FPieceRows = std::max(1, Value); }
  /** Piece threads by default: one less than the cores this process may run on, at least one. */
  [[nodiscard]] static int DefaultPieceThreads() noexcept;

private:
  friend class TQXMemoExport;
  void Run() noexcept;
  /** Between two lines of `exporter`: false when aborted; throws when the rows changed under the
   *  job. */
  bool Between(TQXMemoExport& exporter, int row);
  /** The lines of rows first .. last from `start` into `sink`, in pieces of whole lines. The
   *  threads export pieces ahead of the writer into memory (encoded where the sink takes bytes),
   *  each from a guessed start state, and record the state each of its lines began from. The
   *  writer takes a piece's lines from the first one whose recorded state is the state the
   *  writer reached there but for bracket depths (which the export's output never reads and the
   *  scanner only counts on), exporting the lines before it again itself; so the output is the
   *  one-thread output byte for byte. */
  void ExportInPieces(TDrawMode mode, int first, int last, const TStyle& start, TExportSink& sink);
  struct TPieces;
  struct TPiece;
  /** Exports `piece` ahead of the writer through `exporter` (a thread's own). */
  void ExportPieceAhead(TQXMemoExport& exporter, TExportLineEncoder* encoder, TDrawMode mode, int first,
                        const TStyle& start, TPiece& piece);
  /** Writes `piece` (exported ahead) from the writer's state `state`, which it leaves at the
   *  state after the piece. */
  void TakePiece(TDrawMode mode, TPiece& piece, TStyle& state, TExportSink& sink);

  TQXCustomMemo& M;
  TQXMemoExport FExport;
  /** Each piece thread's own export (painter scratch, scanner, line buffer). */
  std::vector<std::unique_ptr<TQXMemoExport>> FHelpers;
  TQXMemoExport::TKind FKind;
  std::string FPath;
  bool FSelection = false;
  bool FInPieces = false;  // the plan is one range: it may go in pieces
  TExportSink* FSink = nullptr;
  int FTotal = 0;
  std::atomic<int> FDone{0};
  std::atomic<TState> FState{TState::Running};
  std::atomic<bool> FStop{false};
  bool FParallel = true;
  int FPieceRows;
  std::atomic<int> FParallelPieces{0};
  std::atomic<int> FRowsRedone{0};
  /** What says that the rows are the ones the job started on. */
  int FRowCount = 0;
  std::uint64_t FStamp = 0;
  mutable std::mutex FErrorMutex;
  std::string FError;
  std::thread FThread;
};

}  // namespace wexo
