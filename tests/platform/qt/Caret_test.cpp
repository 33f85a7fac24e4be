// The caret: counted hiding, blinking, the inverted bar it draws, and what input methods learn.
#include "platform/qt/Caret.h"

#include "../../common/GuiApplication.h"

#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodQueryEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

namespace wexo::platform::qt {
namespace {

/** A widget that answers input methods from its caret, as the editor does. */
class CaretHost : public QWidget {
public:
  CaretHost() : FCaret(this) { setAttribute(Qt::WA_InputMethodEnabled); }
  TCaret& Caret() { return FCaret; }
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
    const QVariant answer = FCaret.InputMethodQuery(query);
    return answer.isValid() ? answer : QWidget::inputMethodQuery(query);
  }

private:
  TCaret FCaret;
};

class CaretTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::guiApplication();
    FHost = std::make_unique<CaretHost>();
    FHost->resize(200, 100);
  }
  std::unique_ptr<CaretHost> FHost;
};

TEST_F(CaretTest, HidingCountsAndANewCaretStartsHidden) {
  TCaret& caret = FHost->Caret();
  EXPECT_FALSE(caret.Exists());
  caret.Show();  // no caret yet: nothing to show
  EXPECT_FALSE(caret.IsShown());
  caret.Create(2, 16);
  EXPECT_TRUE(caret.Exists());
  EXPECT_FALSE(caret.IsShown());
  caret.Show();
  EXPECT_TRUE(caret.IsShown());
  caret.Hide();
  caret.Hide();
  caret.Show();
  EXPECT_FALSE(caret.IsShown());
  caret.Show();
  EXPECT_TRUE(caret.IsShown());
  caret.Show();  // more shows than hides do not bank
  caret.Hide();
  EXPECT_FALSE(caret.IsShown());
  caret.Destroy();
  EXPECT_FALSE(caret.Exists());
  EXPECT_FALSE(caret.IsShown());
}

TEST_F(CaretTest, PlaceAndSizeReachTheInputMethod) {
  TCaret& caret = FHost->Caret();
  caret.Create(0, -4);  // clamped to one pixel
  EXPECT_EQ(caret.Rect().Width(), 1);
  EXPECT_EQ(caret.Rect().Height(), 1);
  caret.Create(2, 16);
  caret.SetPos(30, 40);
  caret.Show();
  EXPECT_EQ(caret.Rect(), (TRect{30, 40, 32, 56}));
  QInputMethodQueryEvent query(Qt::ImCursorRectangle | Qt::ImEnabled);
  QCoreApplication::sendEvent(FHost.get(), &query);
  EXPECT_EQ(query.value(Qt::ImCursorRectangle).toRect(), QRect(30, 40, 2, 16));
  EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());
  caret.SetPos(50, 8);
  EXPECT_EQ(FHost->inputMethodQuery(Qt::ImCursorRectangle).toRect(), QRect(50, 8, 2, 16));
}

TEST_F(CaretTest, BlinksAndDrawsAnInvertedBar) {
  TCaret& caret = FHost->Caret();
  caret.SetBlinkInterval(5);
  caret.Create(2, 10);
  caret.SetPos(4, 3);
  caret.Show();
  EXPECT_TRUE(caret.IsDrawn());

  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    caret.Paint(painter);
  }
  EXPECT_EQ(image.pixel(4, 3), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(5, 12), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(6, 3), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(4, 13), qRgb(255, 255, 255));

  bool sawOff = false;
  QElapsedTimer clock;
  clock.start();
  while (!sawOff && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sawOff = !caret.IsDrawn();
  }
  EXPECT_TRUE(sawOff);
  // Moving the caret shows it at once, whatever the phase, and for a whole phase at least: the
  // running timer is not restarted but its next tick leaves the caret drawn.
  caret.SetBlinkInterval(60);
  caret.Hide();
  caret.Show();
  caret.SetPos(8, 3);
  EXPECT_TRUE(caret.IsDrawn());
  clock.restart();
  bool stayed = true;
  while (clock.elapsed() < 40) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (clock.elapsed() < 60) stayed = stayed && caret.IsDrawn();
  }
  EXPECT_TRUE(stayed);
  caret.Hide();
  EXPECT_FALSE(caret.IsDrawn());
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    caret.Paint(painter);
  }
  EXPECT_EQ(image.pixel(8, 3), qRgb(255, 255, 255));
}

TEST_F(CaretTest, WithoutBlinkingTheCaretStaysDrawn) {
  TCaret& caret = FHost->Caret();
  caret.SetBlinkInterval(0);
  caret.Create(1, 5);
  caret.Show();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(caret.IsDrawn());
}

/** A widget that collects the regions its paints cover. */
class PaintLog : public QWidget {
public:
  PaintLog() : FCaret(this) {}
  TCaret& Caret() { return FCaret; }
  QRegion Painted;

  /** Shows the window with a steady 2 × 10 caret at (4, 3), then forgets what that painted. */
  TCaret& ShowCaret() {
    resize(200, 100);
    show();
    FCaret.SetBlinkInterval(0);
    FCaret.Create(2, 10);
    FCaret.SetPos(4, 3);
    FCaret.Show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Painted = QRegion();
    return FCaret;
  }

protected:
  void paintEvent(QPaintEvent* event) override { Painted += event->region(); }

private:
  TCaret FCaret;
};

TEST(CaretRepaint, AMoveRepaintsTheOldAndTheNewPlace) {
  test::guiApplication();
  struct Case {
    int x, y;
    bool middle;  // whether the stretch between the two places repaints too
  };
  // A step along the row repaints old and new place at once; a jump repaints each on its own.
  for (const Case c : {Case{12, 3, true}, Case{150, 3, false}, Case{4, 40, false}}) {
    PaintLog log;
    TCaret& caret = log.ShowCaret();
    caret.SetPos(c.x, c.y);
    for (int i = 0; i < 5 && log.Painted.isEmpty(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(log.Painted.contains(QRect(4, 3, 2, 10))) << c.x << ',' << c.y;
    EXPECT_TRUE(log.Painted.contains(QRect(c.x, c.y, 2, 10))) << c.x << ',' << c.y;
    EXPECT_EQ(log.Painted.contains(QPoint((4 + c.x) / 2 + 1, (3 + c.y) / 2 + 1)), c.middle) << c.x << ',' << c.y;
  }
}

TEST(CaretRepaint, AMoveAlongARowItsOwnerRepaintsAsksForNoRepaint) {
  test::guiApplication();
  struct Case {
    int x, y;
    bool repaints;
  };
  // Only a step along the row is left to the owner; a move to another row repaints as before.
  for (const Case c : {Case{12, 3, false}, Case{150, 3, false}, Case{4, 40, true}}) {
    PaintLog log;
    TCaret& caret = log.ShowCaret();
    caret.SetPos(c.x, c.y, true);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(caret.Rect(), (TRect{c.x, c.y, c.x + 2, c.y + 10}));
    EXPECT_EQ(log.Painted.contains(QRect(4, 3, 2, 10)), c.repaints) << c.x << ',' << c.y;
    EXPECT_EQ(log.Painted.contains(QRect(c.x, c.y, 2, 10)), c.repaints) << c.x << ',' << c.y;
    EXPECT_EQ(caret.InputMethodQuery(Qt::ImCursorRectangle).toRect(), QRect(c.x, c.y, 2, 10));
  }
}

}  // namespace
}  // namespace wexo::platform::qt
