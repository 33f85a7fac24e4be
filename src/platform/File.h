/** @file File.h
 *  A file handle of ours over POSIX descriptors. Every read and write is checked; a failure
 *  throws FileError carrying the system's reason. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace wexo::platform {

class FileError : public std::runtime_error {
public:
  FileError(const std::string& path, const std::string& action, int errorNumber);
  [[nodiscard]] int errorNumber() const noexcept { return FErrorNumber; }
  [[nodiscard]] const std::string& path() const noexcept { return FPath; }

private:
  std::string FPath;
  int FErrorNumber;
};

class File {
public:
  enum class Mode { Read, CreateTruncate, ReadWrite };

  File() = default;
  File(const std::string& path, Mode mode);  // throws FileError
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  [[nodiscard]] bool isOpen() const noexcept { return FDescriptor >= 0; }
  [[nodiscard]] int descriptor() const noexcept { return FDescriptor; }
  [[nodiscard]] const std::string& path() const noexcept { return FPath; }

  /** Reads up to `count` bytes; fewer only at the end of the file. */
  std::size_t read(void* buffer, std::size_t count);
  /** Writes all `count` bytes or throws. */
  void write(const void* buffer, std::size_t count);
  /** Moves the position (whence as lseek) and returns the new one. */
  std::int64_t seek(std::int64_t offset, int whence);
  [[nodiscard]] std::int64_t position() const;
  [[nodiscard]] std::int64_t size() const;
  void truncate(std::int64_t size);
  /** Appends `count` bytes of `source` from `offset` at this file's position (the kernel copies them where it can,
   *  copy_file_range; else through a buffer with pread/write). Returns the bytes copied: fewer only when the source
   *  ended or could not be read. Throws FileError when writing fails. The source's own position is not used. */
  std::uint64_t copyFrom(const File& source, std::uint64_t offset, std::uint64_t count);
  /** Flushes the file's data to the device. */
  void syncData();
  void close();

private:
  int FDescriptor = -1;
  std::string FPath;
};

[[nodiscard]] bool fileExists(const std::string& path) noexcept;
/** Whether two paths name the same file (the same spelling, or links and relative forms of it). */
[[nodiscard]] bool sameFile(const std::string& a, const std::string& b) noexcept;

namespace test_hooks {
/** Makes every File::write fail with ENOSPC once `bytes` more bytes were written; -1 turns it
 *  off. Lets tests simulate a full disk part-way through a save. */
void failWritesAfter(std::int64_t bytes) noexcept;
/** Sets the remaining budget and returns the previous one (-1: no simulated failure). */
std::int64_t exchangeWriteBudget(std::int64_t bytes) noexcept;
/** Makes File::copyFrom copy through its buffer instead of the kernel's copy; returns the
 *  previous setting. */
bool exchangeCopyByReading(bool on) noexcept;
}  // namespace test_hooks

}  // namespace wexo::platform
