// Building fixture trees for the folder search tests: files of given bytes in a temporary folder.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "../../../common/TemporaryFolder.h"

namespace wexo::test {

inline void writeBytes(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/** UTF-16 bytes of `text`, little- or big-endian, with a mark when asked. */
inline std::string utf16Bytes(std::u16string_view text, bool bigEndian, bool mark) {
  std::string bytes;
  auto put = [&](char16_t unit) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  };
  if (mark) put(0xFEFF);
  for (const char16_t unit : text) put(unit);
  return bytes;
}

/** Root reads every file, whatever its permissions. */
inline bool runningAsRoot() { return ::geteuid() == 0; }

}  // namespace wexo::test
