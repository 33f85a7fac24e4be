/** @file SaveLeftovers.cpp
 *  A leftover is recognised by everything at once: a writer's name for this target, a plain file
 *  with one link, this user's, no lock held on it by any process, and (before it is removed) no
 *  write for a while. */
#include "platform/SaveLeftovers.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexo::platform {

namespace {

namespace fs = std::filesystem;

// Short enough that the names stay within the 255 bytes a file name may have.
constexpr std::size_t kNameBytesKept = 200;
constexpr std::string_view kCopyWord = "backup-";
constexpr std::string_view kTemporaryFolderCopy = "wexo-backup-";
constexpr std::size_t kRandomLength = 6;  // mkstemp's "XXXXXX"
// A writer writes all the time; a file of one left alone this long, with its lock free, is a
// killed writer's. Where the file system keeps no locks, only a long silence tells.
constexpr std::time_t kQuietSeconds = 5;
constexpr std::time_t kQuietSecondsWithoutLocks = 3600;

std::string folderPart(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

bool isRandomPart(std::string_view part) {
  return part.size() == kRandomLength && std::all_of(part.begin(), part.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

/** The one spelling of a target that both the writer and a later search use. */
std::string canonicalForm(const std::string& path) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

std::string digestOf(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) digits[static_cast<std::size_t>(i)] = kHex[hash & 15U];
  return digits;
}

/** A candidate opened and, when free, locked by us until it is closed. */
class TLeftover {
public:
  enum class TState { NotOurs, InUse, Free };

  TLeftover(const std::string& path, std::optional<uid_t> targetOwner) : FPath(path) {
    FDescriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (FDescriptor < 0 || ::fstat(FDescriptor, &FInfo) != 0) return;
    if (!S_ISREG(FInfo.st_mode) || FInfo.st_nlink != 1) return;
    // Root writes a temporary file with the target's owner.
    const bool ours = FInfo.st_uid == ::geteuid() || (::geteuid() == 0 && targetOwner && FInfo.st_uid == *targetOwner);
    if (!ours) return;
    if (::flock(FDescriptor, LOCK_EX | LOCK_NB) == 0) {
      FState = TState::Free;
    } else if (errno == EWOULDBLOCK) {
      FState = TState::InUse;
    } else {
      FState = TState::Free;
      FLocksWork = false;
    }
  }
  ~TLeftover() {
    if (FDescriptor >= 0) ::close(FDescriptor);
  }
  TLeftover(const TLeftover&) = delete;
  TLeftover& operator=(const TLeftover&) = delete;

  [[nodiscard]] TState State() const noexcept { return FState; }
  [[nodiscard]] int Descriptor() const noexcept { return FDescriptor; }
  [[nodiscard]] const struct stat& Info() const noexcept { return FInfo; }
  [[nodiscard]] bool QuietLongEnough() const noexcept {
    const std::time_t now = std::time(nullptr);
    return now - FInfo.st_mtim.tv_sec >= (FLocksWork ? kQuietSeconds : kQuietSecondsWithoutLocks);
  }
  /** Removes the file, unless its name has come to stand for another file meanwhile. */
  void Remove() const noexcept {
    struct stat now {};
    if (::lstat(FPath.c_str(), &now) == 0 && now.st_dev == FInfo.st_dev && now.st_ino == FInfo.st_ino) {
      ::unlink(FPath.c_str());
    }
  }

private:
  std::string FPath;
  int FDescriptor = -1;
  struct stat FInfo {};
  TState FState = TState::NotOurs;
  bool FLocksWork = true;
};

std::optional<uid_t> ownerOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_uid;
}

/** Calls `visit` with the name and the full path of each entry of `folder`. */
template <class Visit>
void forEachEntry(const std::string& folder, Visit visit) {
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view name(entry->d_name);
    visit(name, [&] { return folder + "/" + std::string(name); });
  }
  ::closedir(directory);
}

bool readFully(int descriptor, char* buffer, std::size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t got = ::pread(descriptor, buffer, count, offset);
    if (got <= 0) return false;
    buffer += got;
    count -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

bool sameContent(int first, int second) {
  struct stat a {};
  struct stat b {};
  if (::fstat(first, &a) != 0 || ::fstat(second, &b) != 0 || a.st_size != b.st_size) return false;
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  std::string left(kChunk, '\0');
  std::string right(kChunk, '\0');
  for (off_t offset = 0; offset < a.st_size;) {
    const std::size_t count = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(kChunk), a.st_size - offset));
    if (!readFully(first, left.data(), count, offset) || !readFully(second, right.data(), count, offset)) return false;
    if (std::string_view(left).substr(0, count) != std::string_view(right).substr(0, count)) return false;
    offset += static_cast<off_t>(count);
  }
  return true;
}

bool matchesWriterName(std::string_view name, std::string_view prefix) {
  return name.starts_with(prefix) && isRandomPart(name.substr(prefix.size()));
}

/** The writers' files of `resolvedPath` in its folder, by name, from one pass over the folder. */
struct TFolderNames {
  std::vector<std::string> Temporaries;
  std::vector<std::string> Copies;
};
TFolderNames writerFilesInFolder(const std::string& resolvedPath) {
  TFolderNames names;
  const std::string prefix = SaveFilePrefix(resolvedPath);
  const std::string copyPrefix = prefix + std::string(kCopyWord);
  forEachEntry(folderPart(resolvedPath), [&](std::string_view name, const auto& path) {
    if (matchesWriterName(name, prefix)) names.Temporaries.push_back(path());
    else if (matchesWriterName(name, copyPrefix)) names.Copies.push_back(path());
  });
  return names;
}

/** The kept copies of `resolvedPath` that went to the temporary folder, by name. */
std::vector<std::string> copiesInTemporaryFolder(const std::string& resolvedPath) {
  std::vector<std::string> copies;
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (error) return copies;
  const std::string pattern = KeptCopyPatternIn(temporary.string(), resolvedPath);
  const std::string prefix = fs::path(pattern.substr(0, pattern.size() - kRandomLength)).filename().string();
  forEachEntry(temporary.string(), [&](std::string_view name, const auto& path) {
    if (matchesWriterName(name, prefix)) copies.push_back(path());
  });
  return copies;
}

/** Visits each of `copies` that is one and free, with the target open beside it. */
template <class Visit>
void forEachFreeCopy(const std::string& resolvedPath, const std::vector<std::string>& copies, Visit visit) {
  if (copies.empty()) return;
  const int target = ::open(resolvedPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (target < 0) return;
  const std::optional<uid_t> owner = ownerOf(resolvedPath);
  for (const std::string& path : copies) {
    const TLeftover copy(path, owner);
    if (copy.State() == TLeftover::TState::Free) visit(path, copy, target);
  }
  ::close(target);
}

}  // namespace

std::string SaveFilePrefix(const std::string& resolvedPath) {
  return "." + fs::path(resolvedPath).filename().string().substr(0, kNameBytesKept) + ".wexo-";
}

std::string KeptCopyPatternIn(const std::string& temporaryFolder, const std::string& resolvedPath) {
  return temporaryFolder + "/" + std::string(kTemporaryFolderCopy) + digestOf(canonicalForm(resolvedPath)) + "-XXXXXX";
}

void LockAsInUse(int descriptor) noexcept {
  // Without locks on this file system, a leftover is told by its age alone.
  static_cast<void>(::flock(descriptor, LOCK_EX | LOCK_NB));
}

std::vector<std::string> PrepareSave(const std::string& resolvedPath, bool folderWritable) noexcept {
  try {
    // Without room for a copy beside the file, an in-place save put its copy in the temporary folder.
    if (!folderWritable) return copiesInTemporaryFolder(canonicalForm(resolvedPath));
    TFolderNames names = writerFilesInFolder(resolvedPath);
    const std::optional<uid_t> owner = ownerOf(resolvedPath);
    for (const std::string& path : names.Temporaries) {
      const TLeftover temporary(path, owner);
      if (temporary.State() == TLeftover::TState::Free && temporary.QuietLongEnough()) temporary.Remove();
    }
    return std::move(names.Copies);
  } catch (...) {
    return {};  // tidying up is never worth a failed save
  }
}

std::vector<std::string> KeptCopiesOf(const std::string& path) {
  const std::string resolved = canonicalForm(path);
  std::vector<std::string> candidates = writerFilesInFolder(resolved).Copies;
  for (std::string& copy : copiesInTemporaryFolder(resolved)) candidates.push_back(std::move(copy));
  std::vector<std::pair<std::time_t, std::string>> found;
  forEachFreeCopy(resolved, candidates, [&found](const std::string& copyPath, const TLeftover& copy, int target) {
    if (!sameContent(copy.Descriptor(), target)) found.emplace_back(copy.Info().st_mtim.tv_sec, copyPath);
  });
  std::sort(found.begin(), found.end());
  std::vector<std::string> copies;
  copies.reserve(found.size());
  for (auto& entry : found) copies.push_back(std::move(entry.second));
  return copies;
}

void RemoveKeptCopiesEqualToFile(const std::string& resolvedPath, const std::vector<std::string>& copies) noexcept {
  try {
    forEachFreeCopy(resolvedPath, copies, [](const std::string&, const TLeftover& copy, int target) {
      if (copy.QuietLongEnough() && sameContent(copy.Descriptor(), target)) copy.Remove();
    });
  } catch (...) {
  }
}

}  // namespace wexo::platform
