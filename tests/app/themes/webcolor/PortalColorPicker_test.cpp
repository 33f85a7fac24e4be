// The screen picker through the desktop portal, with a portal of the test's own on a private bus:
// "Screen..." asks it, its answer becomes the colour, a cancelled pick changes nothing, and the
// button says the picker is unavailable only where no portal with a picker answers.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "app/themes/webcolor/PortalColorPicker.h"
#include "app/themes/webcolor/WebColorDialog.h"
#include "../../../common/GuiApplication.h"
#include "../../../common/PrivateBus.h"
#include "text/ini/MemIni.h"

namespace wexo::webcolor {
namespace {

const QString kFakePortalConnection = QStringLiteral("fake-portal");
const QString kPickerConnection = QStringLiteral("portal-picker");

/** The portal as far as the picker uses it: the screenshot interface's version, and PickColor,
 *  answered on the request object the caller's token names. */
class TFakePortal : public QDBusVirtualObject {
public:
  unsigned Version = 2;
  unsigned Code = 0;  // 0 picked, 1 cancelled
  double Red = 0.2, Green = 0.4, Blue = 1.0;
  int Picks = 0;

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String("Get")) {
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(Version))));
      return true;
    }
    if (message.member() != QLatin1String("PickColor") || message.arguments().size() != 2) return false;
    ++Picks;
    const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().at(1));
    QString sender = message.service();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') +
                         options.value(QStringLiteral("handle_token")).toString();
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
    QDBusArgument color;
    color.beginStructure();
    color << Red << Green << Blue;
    color.endStructure();
    QVariantMap results;
    if (Code == 0) results.insert(QStringLiteral("color"), QVariant::fromValue(color));
    QDBusMessage response =
        QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    response << Code << results;
    connection.send(response);
    return true;
  }
  QString introspect(const QString&) const override { return {}; }
};

class PortalColorPickerTest : public ::testing::Test {
protected:
  void SetUp() override {
    static_cast<void>(test::guiApplication());
    if (FBus.Address().empty()) GTEST_SKIP() << "no dbus-daemon for a private bus";
    const QString address = QString::fromStdString(FBus.Address());
    QDBusConnection client = QDBusConnection::connectToBus(address, kPickerConnection);
    ASSERT_TRUE(client.isConnected());
  }
  void TearDown() override {
    QDBusConnection::disconnectFromBus(kPickerConnection);
    QDBusConnection::disconnectFromBus(kFakePortalConnection);
  }
  /** Puts the fake portal on the bus. */
  void ServePortal() {
    QDBusConnection portal = QDBusConnection::connectToBus(QString::fromStdString(FBus.Address()), kFakePortalConnection);
    ASSERT_TRUE(portal.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    ASSERT_TRUE(portal.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &FPortal));
  }
  /** A dialog that picks through the portal on the private bus, once its check has answered. */
  std::unique_ptr<TWebColorForm> Dialog() {
    auto form = std::make_unique<TWebColorForm>(nullptr, &FSettings, TNameLookUp{});
    form->Setup(TWebColorRequest{});
    form->show();
    form->UsePortal(kPickerConnection);
    auto* picker = form->findChild<TPortalColorPicker*>();
    EXPECT_NE(picker, nullptr);
    if (picker == nullptr) return form;
    QSignalSpy checked(picker, &TPortalColorPicker::Checked);
    EXPECT_TRUE(test::serveUntil([&] { return checked.count() > 0; }, std::chrono::seconds(10)));
    return form;
  }

  test::PrivateBus FBus;
  TFakePortal FPortal;
  TMemIniFileW FSettings{std::string()};
};

TEST_F(PortalColorPickerTest, TheCheckAndThePickAnswerThroughThePortal) {
  ServePortal();
  TPortalColorPicker picker(nullptr, kPickerConnection);
  QSignalSpy checked(&picker, &TPortalColorPicker::Checked);
  picker.Check();
  ASSERT_TRUE(test::serveUntil([&] { return checked.count() > 0; }, std::chrono::seconds(10)));
  EXPECT_TRUE(picker.Available());
  QSignalSpy picked(&picker, &TPortalColorPicker::Picked);
  ASSERT_TRUE(picker.Start());
  EXPECT_TRUE(picker.Busy());
  ASSERT_TRUE(test::serveUntil([&] { return picked.count() > 0; }, std::chrono::seconds(10)));
  EXPECT_EQ(picked.at(0).at(0).value<QColor>(), QColor(51, 102, 255));
  EXPECT_FALSE(picker.Busy());
  // A cancelled pick ends without a colour.
  FPortal.Code = 1;
  QSignalSpy ended(&picker, &TPortalColorPicker::Ended);
  ASSERT_TRUE(picker.Start());
  ASSERT_TRUE(test::serveUntil([&] { return ended.count() > 0; }, std::chrono::seconds(10)));
  EXPECT_EQ(picked.count(), 1);
  EXPECT_EQ(FPortal.Picks, 2);
}

TEST_F(PortalColorPickerTest, ScreenButtonTakesThePortalsColour) {
  ServePortal();
  auto form = Dialog();
  ASSERT_TRUE(form->ScreenPickWorks());
  EXPECT_TRUE(form->btnScreen->toolTip().isEmpty());
  const QString before = form->Edit1->text();
  form->btnScreen->click();
  ASSERT_TRUE(test::serveUntil([&] { return form->Edit1->text() != before; }, std::chrono::seconds(10)));
  EXPECT_EQ(form->Edit1->text(), "#3366FF");
  EXPECT_EQ(form->Result().Color, colors::ColorOf(51, 102, 255));
  // Cancelled in the portal: the colour stays.
  FPortal.Code = 1;
  form->btnScreen->click();
  ASSERT_TRUE(test::serveUntil([&] { return FPortal.Picks == 2; }, std::chrono::seconds(10)));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(form->Edit1->text(), "#3366FF");
  form->reject();
}

// Without a portal, or with one whose screenshot interface has no picker (version 1), the button
// says the picker is unavailable.
TEST_F(PortalColorPickerTest, WithoutAPickerTheButtonSaysSo) {
  for (const bool served : {false, true}) {
    if (served) {
      FPortal.Version = 1;
      ServePortal();
    }
    TPortalColorPicker picker(nullptr, kPickerConnection);
    QSignalSpy checked(&picker, &TPortalColorPicker::Checked);
    picker.Check();
    ASSERT_TRUE(test::serveUntil([&] { return checked.count() > 0; }, std::chrono::seconds(10)));
    EXPECT_FALSE(picker.Available()) << "portal served: " << served;
    auto form = Dialog();
    EXPECT_FALSE(form->ScreenPickWorks());
    EXPECT_FALSE(form->btnScreen->toolTip().isEmpty());
    form->reject();
  }
}

}  // namespace
}  // namespace wexo::webcolor
