// A fixture with a fresh folder of its own; write bits the test took away are given back
// before the folder goes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "../common/TemporaryFolder.h"
#include "platform/File.h"

namespace wexo::test {

// Gives a test a temporary folder that lives as long as FTemporary, with helpers to write, read
// and inspect files in it. TearDown has a fixed order: the write-failure hook is reset, the
// owner's rights on the folder come back, and only then is the folder released. Entries cannot be
// deleted from a folder that lacks write permission.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    FTemporary = std::make_unique<TemporaryFolder>();
    FFolder = FTemporary->path();
  }
  void TearDown() override {
    platform::test_hooks::failWritesAfter(-1);
    std::filesystem::permissions(FFolder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    FTemporary.reset();
  }
  [[nodiscard]] std::string path(const std::string& name) const { return *FTemporary / name; }
  static void put(const std::string& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
  [[nodiscard]] static std::string get(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  [[nodiscard]] static mode_t modeOf(const std::string& file) {
    // Zeroed first, so a file that stat cannot find reads as mode 0.
    struct stat info {};
    ::stat(file.c_str(), &info);
    // Drops the file type and keeps the permission, set-ID and sticky bits: 0100644 becomes 0644.
    return info.st_mode & 07777;
  }
  std::unique_ptr<TemporaryFolder> FTemporary;
  std::string FFolder;
};

}  // namespace wexo::test
