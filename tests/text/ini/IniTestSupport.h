// Files for the INI tests: a scratch folder with the ANSI code page fixed, file times, and UTF-16
// bytes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

#include "../TempFolderTest.h"
#include "platform/Codec.h"

namespace wexo::testing {

class IniFolderTest : public test::TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    platform::setAnsiCodePage(1252);
  }
  /** Puts the file's modification time an hour back, so that any write would show. */
  static void age(const std::string& file) {
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::hours(1));
  }
  [[nodiscard]] static std::filesystem::file_time_type modified(const std::string& file) {
    return std::filesystem::last_write_time(file);
  }
  [[nodiscard]] std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(FFolder), std::filesystem::directory_iterator()));
  }
};

/** UTF-16 little-endian bytes of `text`, with the mark FF FE first when `mark`. */
inline std::string utf16le(std::u16string_view text, bool mark = true) {
  std::string bytes = mark ? "\xFF\xFE" : "";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

inline std::string utf16be(std::u16string_view text, bool mark = true) {
  std::string bytes = mark ? "\xFE\xFF" : "";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

inline std::string utf8(std::u16string_view text) { return platform::encodeText(platform::kCodePageUtf8, text); }

}  // namespace wexo::testing
