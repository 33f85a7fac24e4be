/** @file Streams.cpp */
#include "text/strings/Streams.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace wexo {

// A short read throws only after Read has moved the position: with 3 bytes left and 4 asked for, a
// memory stream has already copied and consumed the 3.
void TStream::ReadBuffer(void* buffer, std::size_t count) {
  if (Read(buffer, count) != count) throw std::runtime_error("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  // Never throws here for TFileStream, whose Write returns count unconditionally.
  if (Write(buffer, count) != count) throw std::runtime_error("Stream write error");
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  // Seek may leave the position past the end; without this test the subtraction below would wrap.
  if (FPosition >= FData.size()) return 0;
  const std::size_t n = std::min(count, FData.size() - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, n);
  FPosition += n;
  return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  // Keeps an empty write past the end from growing the data.
  if (count == 0) return 0;
  // A gap left by Seek is filled with zeros: size 4, position 6 and count 3 give size 9, with
  // bytes 4 and 5 zero.
  if (FPosition + count > FData.size()) FData.resize(FPosition + count);
  std::memcpy(FData.data() + FPosition, buffer, count);
  FPosition += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  switch (origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = static_cast<std::int64_t>(FPosition); break;
    case TSeekOrigin::soEnd: base = static_cast<std::int64_t>(FData.size()); break;
  }
  const std::int64_t target = base + offset;
  // Checked before FPosition changes, so a failed seek leaves the position as it was.
  if (target < 0) throw std::runtime_error("Stream seek error");
  FPosition = static_cast<std::size_t>(target);
  return target;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  int whence = SEEK_SET;
  switch (origin) {
    case TSeekOrigin::soBeginning: whence = SEEK_SET; break;
    case TSeekOrigin::soCurrent: whence = SEEK_CUR; break;
    case TSeekOrigin::soEnd: whence = SEEK_END; break;
  }
  // The target is not checked here, unlike in the memory stream; FFile.seek decides about a
  // negative one.
  return FFile.seek(offset, whence);
}

}  // namespace wexo
