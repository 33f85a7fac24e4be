// The settings table and the profile functions used from several threads at once.
#include "text/ini/MemIni.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "IniTestSupport.h"

using namespace wexo;

namespace {

// Runs several threads against one settings table and against shared profile files, and checks
// that no update gets lost or is seen out of order. In the first test one writer counts up and
// saves while three readers poll the same object. In the second, four workers each open a private
// file and one common file through objects of their own. The threads are joined before the final
// values are read back through new objects.
class MemIniThreadsTest : public wexo::testing::IniFolderTest {};

TEST_F(MemIniThreadsTest, SettingsTableServesReadersWhileItIsWrittenAndSaved) {
  const std::string file = path("Wexo.ini");
  TMemIniFileW ini(file, IniEncoding::Utf16LE);
  ini.WriteInteger(u"Window", u"Counter", 0);
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 1; i <= 300; ++i) {
      ini.WriteInteger(u"Window", u"Counter", i);
      ini.WriteString(u"Find", u"History" + formatIniInteger(i % 20), u"needle");
      // Saves at 100, 200 and 300, so the last count is already in the file when the writer ends.
      if (i % 100 == 0) ini.UpdateFile();
    }
  });
  for (int reader = 0; reader < 3; ++reader) {
    threads.emplace_back([&] {
      int last = 0;
      for (int i = 0; i < 500; ++i) {
        const int now = ini.ReadInteger(u"window", u"counter", -1);
        if (now < last) failed = true;  // one writer counts up: a reader never sees it go back
        last = now;
        TElWideStringList names;
        ini.ReadSection(u"Find", names);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(failed);
  EXPECT_EQ(TMemIniFileW(file).ReadInteger(u"Window", u"Counter", 0), 300);
}

TEST_F(MemIniThreadsTest, ProfileFilesShareOneParseSafely) {
  const std::string file = path("English.ini");
  clearProfileCache();
  std::vector<std::thread> threads;
  for (int worker = 0; worker < 4; ++worker) {
    threads.emplace_back([&, worker] {
      TIniFileUTF16 ini(path("lang" + std::to_string(worker) + ".ini"));
      TIniFileW shared(file);
      for (int i = 0; i < 50; ++i) {
        // Each worker has its own section, Worker0 to Worker3, so the value read back two lines on
        // can only be its own; steps run from 0 to 49, which leaves 49.
        shared.WriteInteger(u"Worker" + formatIniInteger(worker), u"Step", i);
        ini.WriteInteger(u"S", u"k", i);
        EXPECT_EQ(shared.ReadInteger(u"Worker" + formatIniInteger(worker), u"Step", -1), i);
        EXPECT_EQ(ini.ReadInteger(u"S", u"k", -1), i);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int worker = 0; worker < 4; ++worker) {
    EXPECT_EQ(TQXIniFile(file).ReadInteger(u"Worker" + formatIniInteger(worker), u"Step", -1), 49);
  }
}

}  // namespace
