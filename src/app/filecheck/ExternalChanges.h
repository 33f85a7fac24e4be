/** @file ExternalChanges.h
 *  The main window's check for what other programs did to its documents' files: changed,
 *  replaced, deleted or made read-only. It runs when the window or a tab becomes active; the
 *  files are examined off the window's thread, and the user is asked on the window's. */
#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/filecheck/DiskStateProbe.h"

class QTimer;

namespace wexo {
class TQXMemo;
}

namespace wexo::app {

class TMainForm;

/** The change question's extra button "Always" and its answer, which counts as Yes to all. */
inline constexpr unsigned pbAlways = 64;
inline constexpr int mrAlways = 100;

/** Whether writing `memo` to `path` would write over a file that another program changed or
 *  replaced since the document last read or wrote it. */
[[nodiscard]] bool WouldOverwriteNewerFile(const TQXMemo& memo, const std::string& path);

class TExternalChangeCheck : public QObject {
  Q_OBJECT

public:
  explicit TExternalChangeCheck(TMainForm& form);
  ~TExternalChangeCheck() override;

  /** The window's activation timer fired: a run when this window is the active one. */
  void TimerFired();
  /** One run over all tabs of the window, unless one is under way or a question is open. */
  void CheckExternalChanges();
  /** A run is under way (its files are being examined, or its questions asked). */
  [[nodiscard]] bool Running() const noexcept { return FProbe != nullptr || FAsking; }
  /** How long a run waits for the file system before it leaves out the files that did not answer. */
  void SetProbeBound(std::chrono::milliseconds bound) noexcept { FProbeBound = bound; }

private:
  enum class TAnswer { None, Yes, No, YesToAll, NoToAll };
  struct TEntry {
    QPointer<TQXMemo> Memo;
    std::string Path;
  };

  void ProbeTick();
  void Evaluate();
  /** Compares one document's file with what the document last read or wrote, and asks. */
  void CheckDocument(TQXMemo& memo, const std::string& path, const TDiskState& state);
  void DocumentChanged(TQXMemo& memo, const std::string& path, const TDiskState& state);
  void DocumentDeleted(TQXMemo& memo, const std::string& path);
  void FollowWritable(TQXMemo& memo, const TDiskState& state);
  void Reload(TQXMemo& memo);
  /** The question; `defaultNo` makes No the answer of Enter. */
  TAnswer Ask(const QString& text, bool withAlways, bool defaultNo);
  [[nodiscard]] int PageOf(const TQXMemo* memo) const;
  void RefreshStatus();

  TMainForm& FForm;
  std::unique_ptr<TDiskStateProbe> FProbe;
  std::vector<TEntry> FEntries;
  QTimer* FProbeTimer = nullptr;
  std::chrono::steady_clock::time_point FProbeStart;
  std::chrono::milliseconds FProbeBound{2000};
  bool FAsking = false;
  TAnswer FChangedAnswer = TAnswer::None;
  TAnswer FDeletedAnswer = TAnswer::None;
};

}  // namespace wexo::app
