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

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "memo/export/QXMemoExport.h"

namespace wexo {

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
  /** Pieces a second thread exported and that were taken (for tests and measurements). */
  [[nodiscard]] int PiecesInParallel() const noexcept { return FParallelPieces.load(std::memory_order_relaxed); }
  /** Off, the job exports on its one thread (to measure what the second one gains). */
  void SetParallel(bool Value) noexcept { FParallel = Value; }

private:
  friend class TQXMemoExport;
  void Run() noexcept;
  /** Between two lines: false when aborted; throws when the rows changed under the job. */
  bool Between(int row, int total, int& sinceCheck);
  /** The lines of rows first .. last from `start` into `sink`, in pieces: where the store holds
   *  a valid state at the end of a line that carries nothing line-scoped, a piece may begin
   *  there, exported by a second thread into memory and written in order. A piece is taken only
   *  when it began from the very state the lines before it ended in; otherwise it is exported
   *  again from that state, so the output is the one-thread output byte for byte. */
  void ExportInPieces(TDrawMode mode, int first, int last, const TStyle& start, TExportSink& sink);
  struct TPieces;

  TQXCustomMemo& M;
  TQXMemoExport FExport;
  /** The second thread's own export (painter scratch, scanner, line buffer). */
  std::unique_ptr<TQXMemoExport> FHelper;
  TQXMemoExport::TKind FKind;
  std::string FPath;
  TExportSink* FSink = nullptr;
  int FTotal = 0;
  std::atomic<int> FDone{0};
  std::atomic<TState> FState{TState::Running};
  std::atomic<bool> FStop{false};
  bool FParallel = true;
  std::atomic<int> FParallelPieces{0};
  /** What says that the rows are the ones the job started on. */
  int FRowCount = 0;
  std::uint64_t FStamp = 0;
  mutable std::mutex FErrorMutex;
  std::string FError;
  std::thread FThread;
};

}  // namespace wexo
