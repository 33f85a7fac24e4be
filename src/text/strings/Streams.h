/** @file Streams.h
 *  Byte streams the text classes load from and save to: an abstract stream with 64-bit sizes,
 *  a memory stream and a file stream. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/File.h"

namespace wexo {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
  virtual ~TStream() = default;

  /** Reads up to `count` bytes and returns how many were read. */
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  /** Writes `count` bytes and returns how many were written. */
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  [[nodiscard]] virtual std::int64_t GetSize() = 0;

  [[nodiscard]] std::int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  /** Reads exactly `count` bytes or throws. */
  void ReadBuffer(void* buffer, std::size_t count);
  /** Writes exactly `count` bytes or throws. */
  void WriteBuffer(const void* buffer, std::size_t count);
};

class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string_view bytes) : FData(bytes.begin(), bytes.end()) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  [[nodiscard]] std::int64_t GetSize() override { return static_cast<std::int64_t>(FData.size()); }

  [[nodiscard]] const std::vector<char>& Data() const noexcept { return FData; }
  [[nodiscard]] std::string_view View() const noexcept { return {FData.data(), FData.size()}; }
  void Clear() noexcept {
    FData.clear();
    FPosition = 0;
  }

private:
  std::vector<char> FData;
  std::size_t FPosition = 0;
};

class TFileStream : public TStream {
public:
  TFileStream(const std::string& path, platform::File::Mode mode) : FFile(path, mode) {}

  std::size_t Read(void* buffer, std::size_t count) override { return FFile.read(buffer, count); }
  std::size_t Write(const void* buffer, std::size_t count) override {
    FFile.write(buffer, count);
    return count;
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  [[nodiscard]] std::int64_t GetSize() override { return FFile.size(); }

  [[nodiscard]] platform::File& File() noexcept { return FFile; }

private:
  platform::File FFile;
};

}  // namespace wexo
