/** @file RecoveryStore.h
 *  The recovery files of a session: for every tab a block of the recovery list, and for every
 *  modified document a copy of its text, kept in the settings folder's "temp" so that unsaved work
 *  survives a crash or the end of the desktop session. Free of widgets.
 *
 *  Each pass is written into a fresh folder "temp/pass-XXXXXX" (mode 0700, files 0600), put on the
 *  device, and only then made the current one by replacing the one-line file "temp/_current" that
 *  names it; the folders of earlier passes go afterwards. A crash at any moment leaves either the
 *  previous pass or the new one, whole. The list is "_left.ini" after an idle-time pass and
 *  "_left.txt" after the end of a session (restored without asking). Copies are named by the
 *  block's number, never by the document's name, and carry their length and a checksum in the
 *  list, so a damaged copy is reported and never taken for the document. */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileStamp.h"

namespace wexo::app {

/** One tab of a recovery pass. */
struct TRecoveryDocument {
  std::u16string Name;    // the tab's caption: the file-name part of Path, or the new document's name
  std::u16string Path;    // the document's full path; empty for a document never saved
  std::u16string Remote;  // the server path, empty for a local file
  bool Modified = false;
  /** The file as the document last read or wrote it; compared exactly at restore. */
  std::optional<platform::FileStamp> DiskStamp;
  int CodePage = 65001;
  bool UseBOM = false;
  int TextType = 0;  // the document's line-break type (TSysTextType's ordinal)
  int CaretX = 0, CaretY = 0, TopLine = 0;
  /** The main window it was in, 0 for the first (lists written before windows were kept say
   *  none: every document then belongs to the first window), and whether it was that window's
   *  active tab. */
  int Window = 0;
  bool Active = false;

  /** Writing: the text of a modified document, each line with its own break. */
  std::shared_ptr<const std::u16string> Text;
  /** Writing, instead of Text: the copy of the current pass that still holds the text. */
  std::string ReuseCopy;

  /** The copy's name in its pass (empty: none), its length in UTF-16 units and checksum. */
  std::string Copy;
  std::uint64_t CopyUnits = 0;
  std::uint64_t CopyHash = 0;
  /** Why a modified document has no usable copy (could not be written, or is missing or damaged
   *  when read back); empty when it has one or needs none. */
  std::u16string CopyError;
};

struct TRecoveryPass {
  bool SessionEnd = false;  // written at the end of the desktop session: restored without asking
  std::vector<TRecoveryDocument> Documents;
};

struct TRecoveryWriteResult {
  enum class TStatus { Written, Stopped, Failed };
  TStatus Status = TStatus::Failed;
  std::u16string Message;  // why it failed
  /** Per document of the pass: its copy's name and checksum as written (for carrying it over). */
  std::vector<TRecoveryDocument> Written;
};

/** The checksum kept with a copy: stable across builds and machines. */
[[nodiscard]] std::uint64_t RecoveryChecksum(const char16_t* text, std::size_t units) noexcept;

/** The recovery files of one settings folder's "temp". One writer at a time: the process keeps
 *  one store, and a lock file keeps the user's other processes out while a pass is written. */
class TRecoveryStore {
public:
  /** `folder`: the temp folder (created private when missing). */
  explicit TRecoveryStore(std::string folder);

  [[nodiscard]] const std::string& Folder() const noexcept { return FFolder; }

  /** Writes `pass` as the new current pass. With `stop` raised meanwhile the pass is dropped and
   *  the previous one stays (Stopped). A copy that cannot be written leaves its document's
   *  CopyError in the list; a list that cannot be written keeps the previous pass (Failed). */
  [[nodiscard]] TRecoveryWriteResult Write(const TRecoveryPass& pass, const std::atomic<bool>* stop = nullptr);

  /** The current pass with the texts of its copies, each checked against its length and checksum
   *  (a copy that fails keeps no Text and says why in CopyError); nothing when there is none. */
  [[nodiscard]] std::optional<TRecoveryPass> Read() const;

  /** Whether a current pass exists (without reading its copies). */
  [[nodiscard]] bool HasRecovery() const;
  /** Whether the current pass holds anything to bring back: a modified document, or any document
   *  after the end of a session (reopened without asking). A pass of unmodified documents only
   *  after a crash holds nothing the settings' last open files do not. */
  [[nodiscard]] bool HasWorkToRestore() const;
  /** The current pass has been restored: written at the end of a session or not, a later start
   *  asks before it restores it again (a crash after the restore is a crash). False when it could
   *  not be marked. */
  bool MarkRestored();

  /** Removes every pass and the files of "temp" (sub-folders of others stay). */
  void Clear();

  /** The folder of the current pass, empty when none. */
  [[nodiscard]] std::string CurrentPassFolder() const;

private:
  std::string FFolder;
};

/** Whether the file on disk is no longer the one the document recorded: another modification time
 *  (to the nanosecond) or size. A document that recorded none never conflicts. */
[[nodiscard]] bool DiskFileChanged(const TRecoveryDocument& document, const std::optional<platform::FileStamp>& now);

/** The list of open files as one settings value: paths joined by "|", each with "%", "|", CR and LF
 *  escaped as %25, %7C, %0D and %0A, so no file name can split or add entries. */
[[nodiscard]] std::u16string JoinOpenFiles(const std::vector<std::u16string>& paths);
/** The paths of a value JoinOpenFiles wrote (or an older one without escapes); empty pieces left out. */
[[nodiscard]] std::vector<std::u16string> SplitOpenFiles(std::u16string_view value);

/** A value of the recovery list: "%", CR and LF escaped, so no name can add a line. */
[[nodiscard]] std::u16string EscapeListValue(std::u16string_view value);
[[nodiscard]] std::u16string UnescapeListValue(std::u16string_view value);

}  // namespace wexo::app
