/** @file DocumentPreload.cpp */
#include "app/opening/DocumentPreload.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>

#include <chrono>
#include <exception>
#include <utility>

#include "app/program/CommandLine.h"
#include "app/opening/FileType.h"
#include "app/program/Main.h"
#include "app/settings/MemoOptions.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// Holds at most one preload. StartStartupPreload fills it, TakeStartupPreload moves it out and
// DropStartupPreload discards it; null means there is none.
std::unique_ptr<TDocumentPreload> gStartupPreload;
int gStartupPreloadsTaken = 0;

}  // namespace

TDocumentPreload::TDocumentPreload(TLoadSettings settings) : FLoad(std::move(settings)) {
  FThread = std::thread([this] { Run(); });
}

TDocumentPreload::~TDocumentPreload() {
  // The thread uses this object's members, so it has to be stopped and joined before they are
  // destroyed.
  FStop = true;
  if (FThread.joinable()) FThread.join();
}

std::optional<TDocumentPreload::TFileStamp> TDocumentPreload::StampOf(const std::string& fileName) {
  struct stat info {};
  // A missing file, a folder or a device has no stamp, and a load without a stamp is never handed
  // over.
  if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // Device and inode reveal a file replaced by another of the same name; size and time reveal one
  // that was rewritten. The time is in nanoseconds: 5 s and 20 ns give 5000000020.
  return TFileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                    static_cast<std::int64_t>(info.st_size),
                    static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

void TDocumentPreload::Run() noexcept {
  std::optional<TFileStamp> stamp;
  try {
    const std::string& fileName = FLoad.Settings().FileName;
    const std::optional<TFileStamp> before = StampOf(fileName);
    FLoad.Load([this](std::int64_t position, std::int64_t total) {
      if (position < 0) return;  // the end of the load
      // Leaves FLoad.Load at its next progress call. The catch below clears the stamp, so a
      // stopped load counts as unusable.
      if (FStop) throw TStopped{};
      FPosition = position;
      FTotal = total;
    });
    // A file written to while it was read is not the file the opener will find.
    if (before && before == StampOf(fileName)) stamp = before;
  } catch (...) {
    stamp.reset();  // the opener reads the file itself and reports what goes wrong
  }
  // Stamp and flag change under one lock, so whoever sees FFinished also sees the final FStamp.
  const std::lock_guard lock(FMutex);
  FStamp = stamp;
  FFinished = true;
  FEnded.notify_all();
}

// Blocks the caller until the load has ended, waking every 25 ms to report progress. The callback
// runs on the caller's thread with the lock released, so it may take its time without holding up
// the loader.
TDetachedLoad* TDocumentPreload::Wait(const std::function<void(std::int64_t, std::int64_t)>& progress) {
  for (;;) {
    {
      std::unique_lock lock(FMutex);
      if (FEnded.wait_for(lock, std::chrono::milliseconds(25), [this] { return FFinished; })) break;
    }
    if (progress) progress(FPosition.load(), FTotal.load());
  }
  if (FThread.joinable()) FThread.join();
  // The stamp is taken once more because the file may have changed between the end of the load and
  // this call. Null tells the caller to read the file itself.
  if (!FStamp || !FLoad.Complete() || StampOf(FLoad.Settings().FileName) != FStamp) return nullptr;
  return &FLoad;
}

bool TDocumentPreload::EarlyInLoad() const noexcept {
  {
    const std::lock_guard lock(FMutex);
    if (FFinished) return false;
  }
  const std::int64_t total = FTotal.load();
  // A total of 0 means no progress has been reported yet, which counts as early. With a total of
  // 1000, the load is early up to position 499.
  return total == 0 || FPosition.load() < total / 2;
}

std::optional<TLoadSettings> PreloadSettings(const std::string& fileName, int codePage, const TCustomIniFile* settings) {
  // Declared encodings, ASCII art and the file types the head test finds are settled by the
  // opener itself.
  const std::u16string extension = LowerFileExtension(QString::fromStdString(fileName).toStdU16String());
  for (const std::u16string_view own : {u".xml", u".shtml", u".htm", u".html", u".nfo", u".diz"}) {
    if (extension == own) return std::nullopt;
  }
  const FileTypeResult type = IsFileType(fileName, TOpenAs::oaNone, ReadFileTypeSettings(settings));
  // Only an existing file recognised as ordinary text is read ahead; for the rest, no settings
  // means no preload.
  if (type.Missing || type.FileType != TFileType::ftText || type.OpenAs != TOpenAs::oaNone) return std::nullopt;

  const TLoadOptions options = ReadLoadOptions(settings);
  const TFontAndTabs tabs = ResolveFontAndTabs(settings, u"Text", false);
  TLoadSettings load;
  load.FileName = fileName;
  load.FilePath = fileName;
  load.CodePage = static_cast<std::uint32_t>(codePage);
  load.SysTextType = ReadDefaultLineBreaks(settings, true);
  load.HandleCSV = options.HandleCSV;
  load.DefaultEncoding = options.DefaultEncoding;
  load.DetectUTF8 = options.DetectUTF8;
  load.DetectAll = options.DetectAll;
  load.ForcewrapLength = options.ForcewrapLength;
  load.UseBOM = true;  // the open dialog's mark setting before any dialog ran
  load.PreserveTab = tabs.PreserveTabs;
  // Like the other fields, this must equal what the store's LoadSettings gives, or
  // TakeStartupPreload rejects the finished load.
  load.TabSize = tabs.PreserveTabs ? 0 : tabs.TabSize;
  return load;
}

void StartStartupPreload(const QStringList& arguments) {
  // Destroying an earlier preload waits for its thread, so two never run at once.
  gStartupPreload.reset();
  TCommandLineRun run;
  QString first;
  // The switches hold for every file of the command line, wherever they stand.
  for (const QString& argument : arguments) {
    if (argument.isEmpty() || ApplyCommandLineSwitch(argument, run)) continue;
    if (first.isEmpty()) first = argument;
  }
  // Hex views, log following, reloads and further windows open in ways of their own.
  if (first.isEmpty() || run.Hex || run.Monitor || run.Reload || run.Close || run.Multi ||
      first.contains(QLatin1Char('*')) || first.contains(QLatin1Char('?')) || !CanPassInCommandLine(first)) {
    return;
  }
  const std::string fileName = QFile::encodeName(ExpandFileArgument(first)).toStdString();
  struct stat info {};
  // Files below the minimum size are left to the opener, as is anything that is not a regular
  // file.
  if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < kPreloadMinimumBytes) return;

  try {
    UseAppData = UseAppDataFolder();
    const QString settingsFile = SettingsPath(QStringLiteral("Wexo.ini"));
    std::unique_ptr<TMemIniFileW> settings;
    if (!settingsFile.isEmpty()) {
      settings = std::make_unique<TMemIniFileW>(QFile::encodeName(settingsFile).toStdString(), IniEncoding::Utf16LE);
    }
    if (std::optional<TLoadSettings> load = PreloadSettings(fileName, run.CodePage, settings.get())) {
      gStartupPreload = std::make_unique<TDocumentPreload>(std::move(*load));
    }
  } catch (const std::exception&) {
    // An unreadable settings file is reported by the window; the file is then read there.
  }
}

bool TakeStartupPreload(TQXMemoStrings& store, const std::string& fileName,
                        const std::function<void(std::int64_t, std::int64_t)>& progress) {
  // A request for another file leaves the preload in its place, so it can still serve its own.
  if (!gStartupPreload || gStartupPreload->Settings().FileName != fileName) return false;
  // From here the preload belongs to this call. Each early return destroys it, which stops and
  // joins its thread, and later calls find none.
  const std::unique_ptr<TDocumentPreload> preload = std::move(gStartupPreload);
  TLoadSettings wanted = store.LoadSettings();
  wanted.FileName = fileName;
  // Rows read under other settings, such as another code page or tab size, would not match the
  // document, so any difference discards them.
  if (wanted != preload->Settings()) return false;
  TDetachedLoad* load = preload->Wait(progress);
  if (load == nullptr || !store.TakeLoadedDocument(*load, true)) return false;
  // Counts only preloads whose rows the store accepted.
  ++gStartupPreloadsTaken;
  return true;
}

void DropStartupPreload() noexcept { gStartupPreload.reset(); }

bool StartupPreloadPending() noexcept { return gStartupPreload != nullptr; }

bool StartupPreloadEarly(const std::string& fileName) noexcept {
  return gStartupPreload && gStartupPreload->Settings().FileName == fileName && gStartupPreload->EarlyInLoad();
}

int StartupPreloadsTaken() noexcept { return gStartupPreloadsTaken; }

}  // namespace wexo::app
