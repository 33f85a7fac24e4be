// A preload reads its file on a thread of its own: waiting for it reports progress on the
// waiting thread and hands over the finished load, after which no wait is ahead; a preload
// dropped mid-way stops at its next step; a wait that throws stops the load; a missing file
// gives nothing to take.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/opening/DocumentPreload.h"
#include "../../common/TemporaryFolder.h"

using namespace wexo;
using namespace wexo::app;

namespace {

TLoadSettings settingsFor(const std::string& file) {
  TLoadSettings settings;
  settings.FileName = file;
  settings.FilePath = file;
  settings.CodePage = 65001;
  return settings;
}

std::string writeRows(const std::string& file, int rows) {
  std::ofstream out(file, std::ios::binary);
  for (int i = 0; i < rows; ++i) out << "row number " << i << " of the preloaded file\r\n";
  return file;
}

TEST(DocumentPreload, WaitingReportsProgressAndHandsOverTheLoad) {
  wexo::test::TemporaryFolder folder;
  const std::string file = writeRows(folder / "big.txt", 200'000);
  TDocumentPreload preload(settingsFor(file));
  TDetachedLoad* load = preload.Wait([](std::int64_t position, std::int64_t total) { EXPECT_LE(position, total); });
  ASSERT_NE(load, nullptr);
  EXPECT_FALSE(preload.EarlyInLoad()) << "a finished load has no wait ahead";
  EXPECT_EQ(load->Store().Count(), 200'001);
  EXPECT_EQ(load->Store().GetLineView(199'999), u"row number 199999 of the preloaded file");
}

TEST(DocumentPreload, DroppingOrAThrowingWaitStopsTheLoad) {
  wexo::test::TemporaryFolder folder;
  const std::string file = writeRows(folder / "big.txt", 400'000);
  // Dropped at once: the thread ends at its next step.
  { TDocumentPreload preload(settingsFor(file)); }
  // The waiter's progress throws (the window is being closed): the load stops and the wait ends.
  TDocumentPreload preload(settingsFor(file));
  struct Closing {};
  EXPECT_THROW(static_cast<void>(preload.Wait([](std::int64_t, std::int64_t) { throw Closing{}; })), Closing);
  TDocumentPreload missing(settingsFor(folder / "missing.txt"));
  EXPECT_EQ(missing.Wait({}), nullptr);
}

}  // namespace
