// Files for the INI tests: a scratch folder, raw bytes in and out, and file times.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Codec.h"
#include "platform/File.h"

namespace wexo::testing {

// Gives a test its own scratch folder and deletes it with its contents afterwards, so files cannot
// leak into the next test. A test names a file with path(), writes exact bytes with put(), and
// then judges the result through get(), entries() and modified(). The free functions below turn
// UTF-16 text into byte strings for put() to write or get() to be compared with. SetUp also fixes
// the ANSI code page at 1252, so ANSI text does not depend on the machine.
class IniFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs a writable string, which afterwards
    // holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "wexo-ini-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FFolder = pattern;
    platform::setAnsiCodePage(1252);
  }
  void TearDown() override {
    // Done here because a test that stops at a failed ASSERT would skip a reset of its own.
    platform::test_hooks::failWritesAfter(-1);
    std::filesystem::remove_all(FFolder);
  }
  [[nodiscard]] std::string path(const std::string& name) const { return (std::filesystem::path(FFolder) / name).string(); }

  static void put(const std::string& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  [[nodiscard]] static std::string get(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  /** Puts the file's modification time an hour back, so that any write would show. */
  static void age(const std::string& file) {
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::hours(1));
  }
  [[nodiscard]] static std::filesystem::file_time_type modified(const std::string& file) {
    return std::filesystem::last_write_time(file);
  }
  [[nodiscard]] std::size_t entries() const {
    // Counts the top level only: a subfolder is one entry, and a leftover temporary file shows as
    // one too many.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(FFolder), std::filesystem::directory_iterator()));
  }

  std::string FFolder;
};

/** UTF-16 little-endian bytes of `text`, with the mark FF FE first when `mark`. */
inline std::string utf16le(std::u16string_view text, bool mark = true) {
  std::string bytes = mark ? "\xFF\xFE" : "";
  // U+0416 becomes 16 04; a surrogate pair is written as its two units, in order.
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// Big-endian counterpart of utf16le: U+0416 becomes 04 16, and the mark is FE FF.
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
