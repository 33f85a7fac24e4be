// The web colour dialog command of the main window: it starts from the literal at the caret,
// writes its output back in the literal's own notation with one Undo, and keeps the chosen
// notation; the editors' colour-name look-ups are answered with the CSS names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/themes/webcolor/WebColorDialog.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

class ColorCommandTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    test::MainWindowFixture::SetUp();
    // A fresh installation: the shipped highlighters, language and first-start settings, so that
    // a .css file opens with its definition.
    const QString data = QStringLiteral(WEXO_TEST_DATA_DIR "/../../data");
    for (const QString& folder : {QStringLiteral("Syntax"), QStringLiteral("Language")}) {
      QDirIterator it(data + QLatin1Char('/') + folder, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString source = it.next();
        const QString target = settingsFolder() + QLatin1Char('/') + folder + source.mid(data.size() + folder.size() + 1);
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
      }
    }
    ASSERT_TRUE(QFile::copy(data + QStringLiteral("/Wexo.defaults.ini"), settingsFolder() + QStringLiteral("/Wexo.defaults.ini")));
  }
  TQXMemo& OpenCss(const QByteArray& text) {
    form().resize(800, 500);
    form().show();
    const QString path = write(QStringLiteral("style.css"), text);
    EXPECT_TRUE(form().OpenDocument(path, 65001, false, false, false, false, {}, false));
    EXPECT_TRUE(test::serveUntil([this] { return form().FMemo != nullptr; }));
    form().PageControl1Change();
    QApplication::setActiveWindow(&form());
    form().FMemo->setFocus();
    form().ActionList()->UpdateAll();
    return *form().FMemo;
  }
  /** Runs `drive` on the dialog once it is open, then the command to its end. */
  void RunCommand(const std::function<void(webcolor::TWebColorForm&)>& drive) {
    bool driven = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<webcolor::TWebColorForm*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      drive(*dialog);
      driven = true;
    });
    EXPECT_TRUE(form().ActionList()->Execute("OpenColorDlgAction"));
    EXPECT_TRUE(driven);
  }
};

TEST_F(ColorCommandTest, ReplacesTheLiteralAtTheCaretInItsNotationWithOneUndo) {
  TQXMemo& memo = OpenCss("a { color: rgb(10, 20, 30); background: #FF8000; }\n");
  EXPECT_EQ(memo.SyntaxType(), u"css");
  memo.SetTextCursor(17, 0, true);
  RunCommand([](webcolor::TWebColorForm& dialog) {
    EXPECT_EQ(dialog.txtOutput->text(), "rgb(10,20,30)");
    dialog.cboOutput->setCurrentIndex(webcolor::onHsl);
    dialog.btnOk->click();
  });
  EXPECT_EQ(memo.Lines().GetLineView(0), u"a { color: hsl(210,50%,8%); background: #FF8000; }");
  EXPECT_EQ(app::SettingsIni->ReadInteger(u"OptionsEditMisc", u"ColorOutputIndex", -1), webcolor::onHsl);
  memo.Undo();
  EXPECT_EQ(memo.Lines().GetLineView(0), u"a { color: rgb(10, 20, 30); background: #FF8000; }");

  // A "#" literal starts in the HTML notation; Cancel leaves the text and still keeps the notation.
  memo.SetTextCursor(44, 0, true);
  RunCommand([](webcolor::TWebColorForm& dialog) {
    EXPECT_EQ(dialog.txtOutput->text(), "#ff8000");
    dialog.cboOutput->setCurrentIndex(webcolor::onRgba);
    dialog.reject();
  });
  EXPECT_EQ(memo.Lines().GetLineView(0), u"a { color: rgb(10, 20, 30); background: #FF8000; }");
  EXPECT_EQ(app::SettingsIni->ReadInteger(u"OptionsEditMisc", u"ColorOutputIndex", -1), webcolor::onRgba);

  // The editors get the CSS colour names from the window.
  TColorHintInfo info;
  memo.SetText(u"a { color: SteelBlue; }");
  EXPECT_EQ(memo.GetColorAtXY(13, 0, info), colors::ColorOf(70, 130, 180));
  EXPECT_EQ(info.HTML_Name, u"steelblue");
}

}  // namespace
}  // namespace wexo
