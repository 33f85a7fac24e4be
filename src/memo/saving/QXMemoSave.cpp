// The editor's saving, reloading and backups: the save functions, the backup copy, the write
// through the safe-save recipe, the after-save bookkeeping, the reload that keeps the caret and
// the marks, and reverting by undo. The background worker is halted while the store is written
// or re-read and goes back to its earlier state on every way out.
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "memo/control/QXMemo.h"
#include "memo/editing/SteppedUndo.h"
#include "memo/lsp/QXMemoLSP.h"
#include "memo/textpasses/QXMemoTextPasses.h"
#include "platform/File.h"
#include "platform/SafeSave.h"
#include "text/loadsave/DocumentWriter.h"
#include "text/strings/Streams.h"

namespace wexo {

namespace {

/** A file's modification time as days since 30 December 1899, local time. */
TDateTime dateTimeOf(const platform::FileStamp& stamp) {
  const std::int64_t ms = stamp.modifiedNs / 1'000'000;
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
  const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(local.date()));
  const double fraction =
      (static_cast<double>(local.time().msecsSinceStartOfDay()) + static_cast<double>(stamp.modifiedNs % 1'000'000) / 1e6) /
      86'400'000.0;
  return days + fraction;
}

/** Hands what a stream is given to a writer's output (a temporary copy goes through the
 *  safe-save recipe like any other write). */
class TOutputStream final : public TStream {
public:
  explicit TOutputStream(const TTextWriter::TOutput& output) : FOutput(output) {}
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    FOutput(static_cast<const char*>(buffer), count);
    FSize += static_cast<std::int64_t>(count);
    return count;
  }
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return FSize; }
  [[nodiscard]] std::int64_t GetSize() override { return FSize; }

private:
  const TTextWriter::TOutput& FOutput;
  std::int64_t FSize = 0;
};

}  // namespace

// ---- TQXCustomMemo ---------------------------------------------------------------------------

bool TQXCustomMemo::SaveToFile(const std::string& FileName) {
  const TSaveResult result = SaveToFile(FileName, TMemoSaveFlags{});
  if (!result.Ok()) ShowErrorMessage(result.Message);
  return result.Ok();
}

TSaveResult TQXCustomMemo::SaveToFile(const std::string& FileName, const TMemoSaveFlags& Flags) {
  // A sync edit ends before a real save, so that its record lies before the saved state.
  if (!Flags.bSaveTempFile && FSyncEdit) EndSyncEdit();
  // An undo running in steps ends first: a file never gets a document half undone.
  FinishUndoSteps(*this);
  HaltScope halt(*this);
  TSaveResult result;
  try {
    if (Flags.bSaveTempFile) {
      // A copy for recovery: the document keeps its file name, its saved state and what its
      // load left to ask about.
      result = SaveFileSafely(
          FileName, false, std::nullopt,
          [this](const TTextWriter::TOutput& output, platform::SafeFileWriter*) {
            TOutputStream stream(output);
            Lines().SaveTextToStream(stream);
          },
          [] { return true; });
    } else {
      result = Lines().SaveToFile(FileName, nullptr, Flags.Options);
    }
  } catch (const std::exception& error) {
    result.Status = TSaveResult::TStatus::Failed;
    result.Message = error.what();
  }
  if (result.Ok() && !Flags.bSaveTempFile) {
    Saved(Flags.bSilent);
    RecordDiskStamp(FileName);
  }
  return result;
}

void TQXCustomMemo::Saved(bool bSilent) {
  TQXMemoStrings& store = Lines();
  try {
    for (int i = 0; i < store.Count(); ++i) {
      // A row changed once keeps that in its record's flags, without an object of its own.
      if (!store.HasOwnLineAttribute(i) && !store.GetLineAttribute(i).Changed()) continue;
      TAttribute* a = store.GetMutableLineAttribute(i);
      if (a->Changed() || a->ChangeSaved()) {
        a->SetChanged(false);
        a->SetChangeSaved(true);
        a->ChangeLastSavedAt = a->ChangeHistory;
      }
    }
  } catch (...) {
    // The marks are a display aid: the document is saved whatever happened to them.
  }
  FNewDocument = false;
  FModifiedAndSaved = true;
  SetModified(false);
  InternalUndoList().SetSavePos(InternalUndoList().Pos());
  if (!bSilent) Invalidate();
}

void TQXCustomMemo::SaveToStream(TStream& Stream) { Lines().SaveTextToStream(Stream); }

void TQXCustomMemo::RecordDiskStamp(const std::string& FileName) {
  FDiskStamp = platform::fileStamp(FileName);
  Lines().SetFileDateTime(FDiskStamp ? dateTimeOf(*FDiskStamp) : 0.0);
}

bool TQXCustomMemo::ReloadFile(bool bTempFile) {
  const std::string source = bTempFile ? FTempFilePath : FFilePath;
  if (source.empty() || !platform::fileExists(source)) return false;
  HaltScope halt(*this);
  TQXMemoStrings& store = Lines();
  // A language server hears of the reloaded text as one whole change.
  if (FLSPSyncronized) FLSP->RowsChangedUnreported();

  struct TMark {
    int Row;
    int Number;
  };
  std::vector<TMark> bookmarks;
  std::vector<int> linemarks;
  for (int row = 0; row < store.Count(); ++row) {
    if (!store.HasOwnLineAttribute(row)) continue;
    const TAttribute& a = store.GetLineAttribute(row);
    if (a.Bookmark != -1) bookmarks.push_back({row, a.Bookmark});
    if (a.Linemark()) linemarks.push_back(row);
  }
  const bool wasWrapped = FWordWrap;
  const int curX = FCurX;
  const int curY = FCurY;
  const int topLine = TopLine();

  try {
    store.LoadFromFile(source, true, nullptr);
    const int count = store.Count();
    SetTopLine(topLine < count ? topLine : 0);
    ClearSelection(false);
    if (curY < count) {
      SetCurY(curY);
      SetCurX(curX);
    } else {
      SetCurY(0);
      SetCurX(0);
    }
    if (bTempFile) {
      ClearAndSetModified(false, false);  // the restored text stays modified
    } else {
      SetModified(false);
      FModifiedAndSaved = false;
    }
    if (wasWrapped && !BinaryMode()) SetWordWrap(true);
    if (platform::fileExists(source)) SetReadOnly(!platform::isWritableByMode(source));
    for (int i = 0; i < static_cast<int>(FBookmarkList.size()); ++i) SetBookmarkListValue(i, false);
    for (const TMark& mark : bookmarks) {
      if (mark.Row >= count) continue;
      if (TAttribute* a = store.GetMutableLineAttribute(mark.Row)) {
        a->Bookmark = static_cast<std::int8_t>(mark.Number);
        SetBookmarkListValue(mark.Number, true);
      }
    }
    for (const int row : linemarks) {
      if (row >= count) continue;
      if (TAttribute* a = store.GetMutableLineAttribute(row)) a->SetLinemark(true);
    }
    SetLetRefresh(true);
    RefreshNodes();
    Invalidate();
  } catch (...) {
    FTempFilePath.clear();
    throw;
  }
  FTempFilePath.clear();
  if (!bTempFile) RecordDiskStamp(source);
  return true;
}

// ---- TQXMemo ---------------------------------------------------------------------------------

TSaveResult TQXMemo::SaveToFile(const std::string& FileName, const TMemoSaveFlags& Flags) {
  HaltScope halt(*this);
  FLastBackup = {};
  if (Flags.bAlwaysRunSaveFunctions || (!Flags.bSilent && !Flags.bSaveTempFile && !BinaryMode())) RunSaveFunctions();

  if (Flags.bAutoSave && Flags.bSilent && !Modified()) {
    TSaveResult skipped;
    skipped.Status = TSaveResult::TStatus::Failed;
    skipped.Message = "Nothing changed since the last save.";
    return skipped;
  }

  if (Flags.bBackup) {
    FLastBackup = MakeBackup(FileName, Flags.sBackupFolder, Flags.bBackupExt, FMaxBackupFiles, CurrentBackupTime(),
                             static_cast<bool>(OnBackupError));
    if (FLastBackup.MissingAbsoluteFolder && OnBackupError) {
      OnBackupError(this, QString::fromStdString(Flags.sBackupFolder).toStdU16String());
    }
  }
  return TQXCustomMemo::SaveToFile(FileName, Flags);
}

TSaveResult TQXMemo::SaveDocument(const TMemoSaveFlags& Flags) { return SaveToFile(FilePath(), Flags); }

void TQXMemo::RevertTo(int Pos) {
  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  TQXUndoList& list = InternalUndoList();
  // Each step must move the position; one that does not ends the walk.
  while (list.Pos() < Pos && list.CanUndo()) {
    const int before = list.Pos();
    Undo();
    if (list.Pos() == before) break;
  }
  while (list.Pos() > Pos && list.CanRedo()) {
    const int before = list.Pos();
    Redo();
    if (list.Pos() == before) break;
  }
  setUpdatesEnabled(updates);
}

TDateTime TQXMemo::FileTimeStamp() const { return Lines().FileDateTime(); }
void TQXMemo::SetFileTimeStamp(TDateTime Value) { Lines().SetFileDateTime(Value); }
TDateTime TQXMemo::TempFileTimeStamp() const { return Lines().TempFileDateTime(); }
void TQXMemo::SetTempFileTimeStamp(TDateTime Value) { Lines().SetTempFileDateTime(Value); }

void TQXMemo::RunSaveFunctions() { TQXMemoTextPasses(*this).RunSaveFunctions(); }

}  // namespace wexo
