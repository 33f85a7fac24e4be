// The character description beside the word-delimiter field: its text (names checked against
// python3's unicodedata), and its refresh at every key and mouse-button release in the field.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "../AppTestSupport.h"
#include "app/options/DelimiterDisplay.h"

namespace wexo {
namespace {

// The caret selects the character that starts at its position: caret 1 in "a–b" gives the en dash,
// shown as $2013=8211. The emoji takes two UTF-16 units, yet the whole code point 128512 is
// expected, not half of the pair. A caret equal to the text's length has no character behind it,
// so "~" at 1 and the empty text at 0 both give "-".
TEST(DelimiterCharInfoText, CodeInHexAndDecimalAndTheName) {
  const struct {
    QString Text;
    int Caret;
    QString Shown;
  } cases[] = {
      {QStringLiteral("a\u2013b"), 1, QStringLiteral("\u2013  ($2013=8211) EN DASH")},
      {QStringLiteral("~"), 0, QStringLiteral("~  ($7E=126) TILDE")},
      {QStringLiteral("\u00A1"), 0, QStringLiteral("\u00A1  ($A1=161) INVERTED EXCLAMATION MARK")},
      {QString::fromUcs4(U"x\U0001F600"), 1, QString::fromUcs4(U"\U0001F600  ($1F600=128512) GRINNING FACE")},
      {QStringLiteral("~"), 1, QStringLiteral("-")},
      {QString(), 0, QStringLiteral("-")},
  };
  for (const auto& c : cases) EXPECT_EQ(app::DelimiterCharInfo(c.Text, c.Caret), c.Shown) << c.Text.toStdString();
}

TEST(DelimiterCharInfoText, FollowsTheCaretAtEveryKeyAndClickRelease) {
  test::guiApplication();
  QWidget host;
  // Two characters give three caret positions: 0 before the tilde, 1 before the en dash and 2 at
  // the end, where the label falls back to "-".
  auto* field = new QLineEdit(QStringLiteral("~\u2013"), &host);
  auto* label = new QLabel(&host);
  // The fixed width makes the click points meaningful: x=190 lies behind the two characters and
  // x=3 on the first one.
  field->setGeometry(0, 0, 200, 24);
  field->setCursorPosition(0);
  app::AttachDelimiterDisplay(*field, *label);
  EXPECT_TRUE(label->text().startsWith(QStringLiteral("~  ($7E=126)")));
  QTest::keyClick(field, Qt::Key_Right);
  EXPECT_TRUE(label->text().startsWith(QStringLiteral("\u2013  ($2013=8211)")));
  QTest::keyClick(field, Qt::Key_Right);
  EXPECT_EQ(label->text(), QStringLiteral("-"));
  // A click behind the last character.
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(190, 12));
  EXPECT_EQ(label->text(), QStringLiteral("-"));
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(3, 12));
  EXPECT_TRUE(label->text().startsWith(QStringLiteral("~")));
}

}  // namespace
}  // namespace wexo
