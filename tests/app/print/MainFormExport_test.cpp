// File > Export driven through the main window's menu: the save dialog proposes the document's
// name with the format's suffix, the file written is read back by an outside reader (python3's
// HTML and XML parsers, a small RTF reader) as the document's text, and a cancelled dialog
// writes nothing. A large export runs beside the window: its timers fire, typing into the
// document changes nothing, and Abort leaves no file.
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/opening/FileDialog.h"
#include "app/print/PrintPreview.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/export/QXMemoExport.h"

namespace wexo::app {
namespace {

const char kSample[] = "// Sample <file> & \"quotes\"\r\n#include <stdio.h>\r\nint main(void) { return 1 < 2; }\r\n";

std::string WinText(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

std::string ReadBack(const char* kind, const QString& path) {
  QProcess p;
  p.start(QStringLiteral("python3"),
          {QStringLiteral(WEXO_TEST_DATA_DIR "/memo/export/read_export.py"), QString::fromLatin1(kind), path});
  EXPECT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << kind << ": " << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput().toStdString();
}

class MainFormExportTest : public test::MainWindowFixture {
protected:
  void TearDown() override {
    TOpenSaveDialog::OnDialogReady = nullptr;
    MainWindowFixture::TearDown();
  }
  /** Runs the menu item `name` with the dialog answered: `fileName` chosen, or cancelled when
   *  empty. Returns the name the dialog proposed. */
  QString RunMenuItem(const char* name, const QString& fileName, const std::function<void(QFileDialog&)>& before = {}) {
    QString proposed;
    TOpenSaveDialog::OnDialogReady = [&](QFileDialog& dialog) {
      QTimer::singleShot(0, &dialog, [&] {
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) proposed = edit->text();
        if (before) before(dialog);
        if (fileName.isEmpty()) {
          dialog.reject();
          return;
        }
        dialog.selectFile(fileName);
        static_cast<QDialog&>(dialog).accept();
      });
    };
    auto* item = form().findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(item, nullptr) << name;
    if (item == nullptr) return {};
    form().ActionList()->UpdateAll();
    EXPECT_TRUE(item->isEnabled()) << name;
    item->trigger();
    TOpenSaveDialog::OnDialogReady = nullptr;
    return proposed;
  }
};

TEST_F(MainFormExportTest, MenuItemsWriteFilesThatReadBackAsTheDocument) {
  form().show();
  const QString source = write(QStringLiteral("sample.c"), kSample);
  ASSERT_TRUE(form().OpenDocument(source, 65001, false, false, false, false, {}, false));
  form().PageControl1Change();
  struct Case {
    const char* Item;
    const char* Reader;
    const char* Suffix;
    std::string Prefix;  // what the reader finds before the first line
  } cases[] = {{"emfExportHtml", "html", "html", "\n"},
               {"emfExportXhtml", "xhtml", "xhtml", "\n"},
               {"emfExportRtf", "rtf", "rtf", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Item);
    const QString target = file(QStringLiteral("out/sample.") + QLatin1String(c.Suffix));
    QDir().mkpath(QFileInfo(target).absolutePath());
    EXPECT_EQ(RunMenuItem(c.Item, target), QStringLiteral("sample.") + QLatin1String(c.Suffix));
    ASSERT_TRUE(QFileInfo::exists(target));
    std::string text = ReadBack(c.Reader, target);
    if (std::string_view(c.Reader) == "rtf") text.erase(0, text.find('\n') + 1);  // the colour count
    // Every row of the document, the empty one after the last line break included.
    std::string expected = c.Prefix;
    const TQXMemo& memo = *form().GetMemoControl(-1);
    for (int r = 0; r < memo.Lines().Count(); ++r)
      expected += QString::fromStdU16String(std::u16string(memo.Lines().GetLineView(r))).toStdString() + "\n";
    EXPECT_EQ(text, expected);
  }
  // The exports leave the document as it was.
  EXPECT_FALSE(form().GetMemoControl(-1)->Modified());
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
}

TEST_F(MainFormExportTest, WithASelectionTheDialogOffersToExportOnlyIt) {
  form().show();
  const QString source = write(QStringLiteral("sample.c"), kSample);
  ASSERT_TRUE(form().OpenDocument(source, 65001, false, false, false, false, {}, false));
  form().PageControl1Change();
  TQXMemo& memo = *form().GetMemoControl(-1);
  // No selection: no such choice.
  bool offered = true;
  static_cast<void>(RunMenuItem("emfExportHtml", file(QStringLiteral("whole.html")), [&](QFileDialog& dialog) {
    offered = dialog.findChild<QCheckBox*>(QStringLiteral("ExportSelectionOnly")) != nullptr;
  }));
  EXPECT_FALSE(offered);
  memo.SetSelection(4, 1, 8, 2);
  for (const bool only : {true, false}) {
    const QString target = file(only ? QStringLiteral("part.html") : QStringLiteral("all.html"));
    bool checked = false;
    static_cast<void>(RunMenuItem("emfExportHtml", target, [&](QFileDialog& dialog) {
      auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("ExportSelectionOnly"));
      ASSERT_NE(box, nullptr);
      checked = box->isChecked();
      box->setChecked(only);
    }));
    EXPECT_TRUE(checked);
    const std::string text = ReadBack("html", target);
    if (only) EXPECT_EQ(text, "\nlude <stdio.h>\nint main\n");
    else EXPECT_TRUE(text.starts_with("\n// Sample <file> &")) << text;
  }
  // The selection is as it was.
  EXPECT_EQ(WinText(memo.GetSelectionText()), "lude <stdio.h>\r\nint main");
}

TEST_F(MainFormExportTest, CancelWritesNothingAndAFailureIsTold) {
  form().show();
  const QString source = write(QStringLiteral("notes.txt"), "a & b\r\n");
  ASSERT_TRUE(form().OpenDocument(source, 65001, false, false, false, false, {}, false));
  form().PageControl1Change();
  static_cast<void>(RunMenuItem("emfExportHtml", {}));
  EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("notes.html"))));
  EXPECT_TRUE(FMessages.isEmpty());
  // A folder that does not exist: the export fails and says so.
  const QString missing = file(QStringLiteral("missing/notes.rtf"));
  static_cast<void>(RunMenuItem("emfExportRtf", missing));
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_TRUE(FMessages[0].startsWith(QStringLiteral("Could not export the document:"))) << FMessages[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(MainFormExportTest, ALargeExportRunsBesideTheWindowWhichTakesNoEditsAndAbortLeavesNoFile) {
  form().show();
  std::string big;
  for (int i = 0; i < 60000; ++i)
    big += "int f" + std::to_string(i) + "(void) { return /* note */ \"s\"[0] < 2; }  // line\r\n";
  const QString source = write(QStringLiteral("big.c"), QByteArray::fromStdString(big));
  ASSERT_TRUE(form().OpenDocument(source, 65001, false, false, false, false, {}, false));
  form().PageControl1Change();
  TQXMemo& memo = *form().GetMemoControl(-1);
  const std::u16string before = memo.GetText();
  const QString target = file(QStringLiteral("big.html"));
  // The window's own timer runs while the export does; once the progress window shows, a key
  // typed into the document is refused, and Abort is pressed.
  int ticks = 0;
  bool shown = false;
  bool typedUnchanged = false;
  QTimer probe;
  probe.setInterval(5);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    ++ticks;
    auto* progress = form().findChild<TPrintAbort*>(QStringLiteral("ExportProgress"));
    if (progress == nullptr || !progress->isVisible() || shown) return;
    shown = true;
    QTest::keyClick(&memo, Qt::Key_X);
    typedUnchanged = memo.GetText() == before;
    progress->BtnAbort->click();
  });
  probe.start();
  static_cast<void>(RunMenuItem("emfExportHtml", target));
  probe.stop();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(typedUnchanged);
  EXPECT_GT(ticks, 10);
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_EQ(memo.GetText(), before);
  EXPECT_FALSE(memo.Modified());
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
  EXPECT_EQ(memo.Export().Job(), nullptr);
}

}  // namespace
}  // namespace wexo::app
