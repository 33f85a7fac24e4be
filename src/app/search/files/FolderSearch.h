/** @file FolderSearch.h
 *  Find in files: the folder scope of a search. One walker lists the files in a stable order
 *  (see FolderWalker.h), a pool of workers reads, decodes and searches them in parallel, and the
 *  results come back to the caller's thread in walk order, file by file. Every listed file gets a
 *  report: its hits, or why it was not searched (unreadable with the system's reason, an
 *  extension of a binary file, above the size limit), so that nothing is skipped silently.
 *  Free of widgets; the search thread calls it and hands the reports to the window. */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/search/engine/SearchHit.h"
#include "app/search/engine/SearchOptions.h"
#include "app/search/files/SearchFileReader.h"

namespace wexo::search {

/** Files above this size are not read (and are reported as skipped). */
inline constexpr std::int64_t kDefaultFolderSearchSizeLimit = std::int64_t{256} << 20;

struct TFolderSearchRequest {
  /** Read: sFolder, sFileTypes, bSubFolders, sFind, bCase, bMatchWord, bRegular, bSkipTags. Files
   *  have no lexer states: nothing in them counts as comment or string. */
  TAdvSearchOptions Options;
  std::int64_t SizeLimit = kDefaultFolderSearchSizeLimit;
  /** Workers that read and search; 0: DefaultFolderSearchThreads(). */
  unsigned Threads = 0;
  TLegacyDecoding Legacy;
  /** Lets the tests compare the search of whole decoded texts with the search as bytes. */
  bool SearchAsBytes = true;
};

enum class TFileStatus : std::uint8_t {
  Searched,          // read and searched (its hits, maybe none)
  Unreadable,        // could not be opened or read: Reason
  UnreadableFolder,  // a folder that could not be listed: Reason
  SkippedBinary,     // an extension of BinaryFileExtensions: never read
  SkippedTooLarge,   // above the size limit: not read
  SkippedHidden,     // a hidden file or folder (its name starts with "."): not searched
  Failed,            // the search of its text stopped: Reason (a bad or runaway expression)
};

/** One file's result. A file with many hits may come in several reports: all but the last carry
 *  only hits (Final false); the last one has the status and the file's total. */
struct TFileReport {
  std::u16string File;
  std::vector<TSearchHit> Hits;  // this report's hits, in text order
  TFileStatus Status = TFileStatus::Searched;
  bool Final = true;
  std::u16string Reason;
  std::int64_t Size = 0;      // bytes, when known
  std::size_t HitCount = 0;   // the file's hits up to and with this report
};

struct TFolderSearchTotals {
  std::size_t FilesSearched = 0;
  std::size_t FilesWithHits = 0;
  std::size_t Hits = 0;
  std::size_t FilesUnreadable = 0;
  std::size_t FoldersUnreadable = 0;
  std::size_t FilesSkippedBinary = 0;
  std::size_t FilesSkippedTooLarge = 0;
  std::size_t HiddenSkipped = 0;  // hidden files and folders
  std::size_t FilesFailed = 0;
  bool Cancelled = false;
  /** A find text that cannot be searched (bad expression, empty), or the last failure of a file. */
  std::u16string ErrorMessage;
};

/** The workers of a search that asks for none: one per processor this process may run on. */
[[nodiscard]] unsigned DefaultFolderSearchThreads() noexcept;

/** Called on the caller's thread, in walk order. It may take the hits away. */
using TFileReportHandler = std::function<void(TFileReport& report)>;

/** Searches the folders of the request. Returns when everything is reported, or soon after
 *  `cancel` became true (nothing more is reported then). An exception of the handler stops the
 *  search and comes out of here. */
TFolderSearchTotals SearchFolders(const TFolderSearchRequest& request, const TFileReportHandler& handler,
                                  const std::atomic<bool>& cancel);

}  // namespace wexo::search
