/** @file BoundedRead.cpp */
#include "platform/BoundedRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexo::platform {

// Opens the path first and takes type and size from the open descriptor, so the file that was
// checked is the file that is read. Each exit after the open closes the descriptor, and Bytes
// holds data only when Result is Read.
TBoundedRead readRegularFileBounded(const std::string& path, std::int64_t maxBytes) {
  TBoundedRead read;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // Result keeps its initial CannotOpen here.
  if (descriptor < 0) {
    read.Message = "Cannot open file \"" + path + "\". " + std::strerror(errno);
    return read;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    read.Result = TBoundedReadResult::NotRegularFile;
    read.Message = "Cannot read \"" + path + "\": it is not a regular file.";
    return read;
  }
  if (status.st_size > maxBytes) {
    ::close(descriptor);
    read.Result = TBoundedReadResult::TooLarge;
    read.Message = "Cannot read \"" + path + "\": the file is too large (" + std::to_string(status.st_size) + " bytes).";
    return read;
  }
  // The size may change while it is read: never more than the bound, and the file's end ends it.
  read.Bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t filled = 0;
  while (true) {
    // A full buffer does not prove the end of the file, only a read of 0 does. With maxBytes
    // 100000 and a reported size of 0, the buffer grows to 65536, then to 100000, where the loop
    // stops.
    if (filled == read.Bytes.size()) {
      if (static_cast<std::int64_t>(filled) >= maxBytes) break;
      read.Bytes.resize(std::min<std::size_t>(filled + 65536, static_cast<std::size_t>(maxBytes)));
    }
    const ssize_t n = ::read(descriptor, read.Bytes.data() + filled, read.Bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before close, which may overwrite errno.
      const int error = errno;
      ::close(descriptor);
      read.Bytes.clear();
      read.Result = TBoundedReadResult::ReadFailed;
      read.Message = "Cannot read \"" + path + "\". " + std::strerror(error);
      return read;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(descriptor);
  read.Bytes.resize(filled);
  read.Result = TBoundedReadResult::Read;
  return read;
}

}  // namespace wexo::platform
