// Where the window opens for the place stored at its last close, on the monitors attached now:
// a place on a monitor that is gone, or between monitors of different sizes, comes back onto one
// that is there; sizes stay within the monitor it lands on.
#include <gtest/gtest.h>

#include <QList>
#include <QRect>

#include "../AppTestSupport.h"
#include "app/window/WindowPlacement.h"

using namespace wexo::app;

namespace {

const QRect kLaptop(0, 0, 1920, 1080);
const QRect kRightMonitor(1920, 0, 2560, 1440);
const QRect kLeftMonitor(-1280, 0, 1280, 1024);
const QRect kRaisedRight(1920, -600, 1280, 1024);  // its top above the laptop's

TEST(WindowPlacement, ComesBackOntoAMonitorThatIsAttached) {
  const struct {
    const char* what;
    QRect stored;
    QList<QRect> screens;
    int primary;
    QRect expected;
  } cases[] = {
      {"on the only monitor: as stored", {300, 300, 800, 600}, {kLaptop}, 0, {300, 300, 800, 600}},
      {"on the second monitor while it is there", {2300, 200, 800, 600}, {kLaptop, kRightMonitor}, 0, {2300, 200, 800, 600}},
      {"on a monitor to the left while it is there", {-1000, 100, 800, 600}, {kLaptop, kLeftMonitor}, 0, {-1000, 100, 800, 600}},
      {"the right monitor is gone", {2300, 200, 800, 600}, {kLaptop}, 0, {0, 200, 800, 600}},
      {"the left monitor is gone", {-1000, 100, 800, 600}, {kLaptop}, 0, {0, 100, 800, 600}},
      {"below the smaller monitor, inside the bounding box of both", {2000, 600, 800, 600}, {kLaptop, kRaisedRight}, 0,
       {0, 600, 800, 600}},
      {"mostly on the second monitor, its corner just off it", {1900, 500, 800, 600}, {kLaptop, kRightMonitor}, 0,
       {1920, 500, 800, 600}},
      {"large from a large monitor, now on a small one", {2000, 100, 2500, 1400}, {kLaptop}, 0, {0, 100, 1920, 1080}},
      {"off every monitor goes to the primary one", {9000, 9000, 800, 600}, {kRightMonitor, kLaptop}, 1, {0, 0, 800, 600}},
      {"its corner too near the right edge to grab", {1850, 300, 800, 600}, {kLaptop}, 0, {0, 300, 800, 600}},
      {"smaller than usable", {10, 10, 20, 30}, {kLaptop}, 0, {10, 10, kMinWindowWidth, kMinWindowHeight}},
      {"no monitor known", {-50, 40, 700, 500}, {}, 0, {-50, 40, 700, 500}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceOnScreens(c.stored, c.screens, c.primary), c.expected) << c.what;
  }
}

}  // namespace
