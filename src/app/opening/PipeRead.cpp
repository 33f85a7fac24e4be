/** @file PipeRead.cpp */
#include "app/opening/PipeRead.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

namespace wexo::app {

TPathKind PathKindOf(const std::string& path) noexcept {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return TPathKind::Missing;
  if (S_ISREG(info.st_mode)) return TPathKind::Regular;
  if (S_ISDIR(info.st_mode)) return TPathKind::Folder;
  if (S_ISFIFO(info.st_mode)) return TPathKind::Pipe;
  return TPathKind::Special;
}

TPipeBytes ReadPipe(const std::string& path, std::size_t cap, const std::atomic<bool>& stop,
                    std::atomic<std::int64_t>* position) noexcept {
  TPipeBytes result;
  try {
    // Without O_NONBLOCK the open itself waits for a writer, and nothing could stop it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      result.Error = std::strerror(errno);
      return result;
    }
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{fd};
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    for (;;) {
      if (stop) {
        result.Stopped = true;
        return result;
      }
      pollfd wanted{fd, POLLIN, 0};
      const int ready = ::poll(&wanted, 1, 100);
      if (ready < 0) {
        if (errno == EINTR) continue;
        result.Error = std::strerror(errno);
        return result;
      }
      // Linux reports no hang-up on a pipe that never had a writer: the wait goes on.
      if (ready == 0 || (wanted.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      if (result.Bytes.size() >= cap) {
        // One byte more tells a pipe that ends at the cap from one that goes on.
        char probe = 0;
        const ssize_t more = ::read(fd, &probe, 1);
        if (more < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        result.Capped = more > 0;
        return result;
      }
      const std::size_t old = result.Bytes.size();
      const std::size_t want = std::min(kChunk, cap - old);
      result.Bytes.resize(old + want);
      const ssize_t got = ::read(fd, result.Bytes.data() + old, want);
      if (got < 0) {
        result.Bytes.resize(old);
        if (errno == EAGAIN || errno == EINTR) continue;
        result.Error = std::strerror(errno);
        return result;
      }
      result.Bytes.resize(old + static_cast<std::size_t>(got));
      if (position != nullptr) *position = static_cast<std::int64_t>(result.Bytes.size());
      if (got == 0) return result;  // every writer is gone: the end
    }
  } catch (const std::exception& error) {
    result.Error = error.what();  // out of memory for the bytes
  }
  return result;
}

}  // namespace wexo::app
