// A termination request from outside arrives as a signal on the main thread, once per request.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <csignal>

#include "../../common/GuiApplication.h"
#include "platform/qt/TerminationSignals.h"

namespace wexo::platform::qt {
namespace {

TEST(TerminationSignals, EachRequestArrivesOnTheMainThread) {
  test::guiApplication();
  TerminationSignals termination;
  QSignalSpy requested(&termination, &TerminationSignals::requested);
  for (const int number : {SIGTERM, SIGHUP}) ASSERT_EQ(::raise(number), 0);
  ASSERT_TRUE(test::serveUntil([&requested] { return requested.size() == 2; }));
  EXPECT_EQ(requested[0][0].toInt(), SIGTERM);
  EXPECT_EQ(requested[1][0].toInt(), SIGHUP);
}

}  // namespace
}  // namespace wexo::platform::qt
