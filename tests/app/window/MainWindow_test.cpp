// The main window driven as a user would: files of every kind open in tabs of their own with the
// right encoding and line breaks in the status bar, an open file is activated rather than loaded
// again, unreadable input gives a message and no tab, the window keeps its place and size across
// a restart and comes back onto the screen, and the command line opens, closes and positions.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QFile>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "../AppTestSupport.h"
#include "../MainWindowFixture.h"
#include "../../common/FileBytes.h"
#include "../../common/SampleTexts.h"
#include "app/program/CommandLine.h"
#include "app/opening/DocumentPreload.h"
#include "app/opening/FileDialog.h"
#include "app/settings/LanguageFiles.h"
#include "app/program/Main.h"
#include "app/saving/Saving.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

// Goes by UTF-16 code unit, low byte first, so a character outside the basic plane comes out as
// its two surrogates in order. The mark is built with an explicit length of 2, and u"a" without it
// gives the bytes 61 00.
QByteArray utf16le(std::u16string_view text, bool bom) {
  QByteArray bytes = bom ? QByteArray("\xff\xfe", 2) : QByteArray();
  for (const char16_t unit : text) {
    bytes.append(static_cast<char>(unit & 0xFF));
    bytes.append(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// The high byte goes first and no mark is written, so the opener has to tell the byte order from
// the text itself: u"alpha" starts 00 61 00 6C.
QByteArray utf16be(std::u16string_view text) {
  QByteArray bytes;
  for (const char16_t unit : text) {
    bytes.append(static_cast<char>(unit >> 8));
    bytes.append(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

// Makes the file bytes with the program's own codec, so the Japanese sample is as its table for
// that code page writes it. fromStdString takes the length along, and zero bytes would survive.
QByteArray encoded(std::u16string_view text, int codePage) {
  platform::Codec codec(codePage);
  std::string out;
  codec.encode(text, out, true);
  return QByteArray::fromStdString(out);
}

// A code page without a case here gives an empty string, which the table of the first test reads
// as "do not check the name".
QString name(int codePage) {
  // The names the code-page table gives; the panel shows them as they stand.
  switch (codePage) {
    case 932: return QStringLiteral("Japanese (Shift-JIS)");
    case 65001: return QStringLiteral("Unicode (UTF-8)");
    default: return {};
  }
}

class MainWindowTest : public test::MainWindowFixture {
protected:
  // Replaces the whole settings file, as UTF-16 with a mark. Callers write it before form() builds
  // the next window, because a window already built would not show the new values. The QFile
  // closes at the end of the function, so the text is on disk by then. The ASSERT leaves this
  // helper alone, not the test that called it.
  void writeSettings(std::u16string_view text) const {
    QFile ini(settingsFolder() + QStringLiteral("/Wexo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(utf16le(text, true));
  }
};

TEST_F(MainWindowTest, EachKindOfFileOpensInItsOwnTabWithItsEncodingAndLineBreaks) {
  // Automatic detection among every code page is a setting; UTF-8 alone is found by default.
  writeSettings(u"[EditorMisc]\r\nDetectAll=1\r\n");
  // Called just to build the window: the two language texts have to be in place before the first
  // document fills the panels that show them.
  form();
  LanguageIni->WriteString(u"Templates", u"0005", u"Binary file");
  LanguageIni->WriteString(u"Misc", u"123", u"w/o BOM");
  const std::u16string japanese = samples::Repeated(samples::kJapanese, 600);
  // The bytes hold zeros, so the table passes the length as sizeof less the literal's terminator.
  // Built from the bare pointer, the QByteArray would end at the first zero and hold three bytes.
  static const char kExecutable[] = "MZ\x90\0\3\0\0\0\4\0\0\0\xff\xff\0\0\r\nrest";
  const struct {
    QString file;
    QByteArray bytes;
    // Compared for text documents alone; the 0 of the binary row is not looked at.
    int codePage;
    bool binary;
    QString encodingPanel;  // empty: the code page's name is not checked by text
    QString lineBreaks;     // the end of panel 1
  } cases[] = {
      {QStringLiteral("utf16.txt"), utf16le(u"first\r\nsecond\r\nthird\r\n", true), 1200, false, {}, QStringLiteral("(Windows)")},
      {QStringLiteral("utf16be.txt"), utf16be(u"alpha\nbeta\ngamma\n"), 1201, false, {}, QStringLiteral("(Unix)")},
      {QStringLiteral("japanese.txt"), encoded(japanese, 932), 932, false, name(932), QStringLiteral("(Unix)")},
      {QStringLiteral("program.exe"), QByteArray(kExecutable, sizeof kExecutable - 1), 0, true,
       {}, QStringLiteral("Binary file")},
      {QStringLiteral("table.csv"), QByteArray("name,note\r\n\"Zo\xc3\xab\",\"two\nlines\"\r\nend,x\r\n"), 65001, false,
       name(65001) + QStringLiteral(" w/o BOM"), QStringLiteral("(Windows)")},
  };
  // Counts the tabs that must exist after each row. Every file has to add exactly one, and the
  // newest has to be the last, since its caption is read at tabs - 1.
  int tabs = 0;
  for (const auto& c : cases) {
    const QString path = write(c.file, c.bytes);
    ASSERT_TRUE(form().OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false)) << c.file.toStdString();
    form().PageControl1Change();
    ++tabs;
    ASSERT_EQ(form().GetPageCount(), tabs) << c.file.toStdString();
    // An index of -1 asks for the active tab's editor, so this also shows that the file just
    // opened became the active one.
    TQXMemo* memo = form().GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(form().PageControl1->tabText(tabs - 1), c.file);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Wexo - ") + path);
    EXPECT_EQ(memo->BinaryMode(), c.binary) << c.file.toStdString();
    // Just the end of the panel is compared, because the line break kind, or the text for a binary
    // file, stands last in it.
    EXPECT_TRUE(panel(spDocumentType).endsWith(c.lineBreaks)) << c.file.toStdString() << ": " << panel(spDocumentType).toStdString();
    if (!c.binary) {
      EXPECT_EQ(static_cast<int>(memo->Lines().CodePage()), c.codePage) << c.file.toStdString();
      EXPECT_FALSE(panel(spEncoding).isEmpty());
    }
    if (!c.encodingPanel.isEmpty()) {
      EXPECT_EQ(panel(spEncoding), c.encodingPanel) << c.file.toStdString();
    }
  }
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();

  // The text arrived whole: the quoted line break of the CSV file stays inside its row.
  const TQXMemo* csv = form().GetMemoControl(4);
  ASSERT_NE(csv, nullptr);
  EXPECT_EQ(csv->Lines().Get(0), u"name,note");
  const TQXMemo* utf16 = form().GetMemoControl(0);
  EXPECT_EQ(utf16->Lines().Get(1), u"second");
  // Four characters are enough to show that the Shift-JIS bytes were decoded as such; under
  // another code page the row would start with different ones.
  EXPECT_EQ(form().GetMemoControl(2)->Lines().Get(0).substr(0, 4), std::u16string(samples::kJapanese.substr(0, 4)));

  // Switching tabs shows each document's own texts again.
  form().PageControl1->setCurrentIndex(0);
  EXPECT_EQ(form().windowTitle(), QStringLiteral("Wexo - ") + file(QStringLiteral("utf16.txt")));
  EXPECT_TRUE(panel(spDocumentType).endsWith(QStringLiteral("(Windows)")));
  // The caret is still at the start of the first file, on the f of "first": 0x66 is 6 * 16 + 6 =
  // 102.
  EXPECT_EQ(panel(spCaret), QStringLiteral("Ln 1, Col 1 f ($66=102)"));
}

// The second file is opened in between so that the first is no longer active. Without it, a
// current index of 0 could not tell an activated tab from one that was merely left alone.
TEST_F(MainWindowTest, AnOpenFileIsActivatedAndNeverLoadedTwice) {
  const QString a = write(QStringLiteral("a.txt"), "a\n");
  const QString b = write(QStringLiteral("b.txt"), "b\n");
  ASSERT_TRUE(form().OpenDocument(a, 50001, false, false, false, false, {}, false));
  ASSERT_TRUE(form().OpenDocument(b, 50001, false, false, false, false, {}, false));
  EXPECT_TRUE(form().OpenDocument(a, 50001, false, false, false, false, {}, false));
  EXPECT_EQ(form().GetPageCount(), 2);
  EXPECT_EQ(form().PageControl1->currentIndex(), 0) << "the tab that shows it, not the last";
  EXPECT_EQ(form().FindDocMemo(a), 0);
  EXPECT_EQ(form().FindDocMemo(file(QStringLiteral("A.txt"))), -1) << "names compare as the file system does";
  // Activating an open file returns early, and that way out has to reset the opener's state just
  // as a full load does, or the next call would start with leftovers.
  EXPECT_EQ(form().FOpenAs, TOpenAs::oaNone);
  EXPECT_FALSE(form().FIsCreatingNewDocument);
}

// Two channels are told apart here: a read that fails gives one entry in FMessages, while a file
// that does not exist raises a question in FPrompts. In all of these calls OpenDocument returns
// false, even where a new document is made.
TEST_F(MainWindowTest, UnreadableOrMissingFilesGiveAMessageAndNoTab) {
  // A folder where a file is expected cannot be read, whoever runs the test.
  const QString locked = file(QStringLiteral("folder.txt"));
  ASSERT_TRUE(QDir().mkpath(locked));
  EXPECT_FALSE(form().OpenDocument(locked, 50001, false, false, false, false, {}, false));
  // The tab's caption goes into the failure text just when there is a tab; with none, index 0
  // would name nothing.
  EXPECT_EQ(form().GetPageCount(), 0) << (form().GetPageCount() ? form().PageControl1->tabText(0).toStdString() : std::string()) << FMessages.join(QLatin1Char(10)).toStdString();
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_EQ(form().FOpenAs, TOpenAs::oaNone);
  EXPECT_FALSE(form().FIsCreatingNewDocument);

  // A missing file is offered: No leaves everything as it was, Yes makes an empty document.
  const QString missing = file(QStringLiteral("missing.txt"));
  EXPECT_FALSE(form().OpenDocument(missing, 50001, false, false, false, false, {}, false));
  ASSERT_EQ(FPrompts.size(), 1);
  EXPECT_TRUE(FPrompts[0].contains(QStringLiteral("\"missing.txt\""))) << FPrompts[0].toStdString();
  EXPECT_EQ(form().GetPageCount(), 0);
  FAnswer = mrYes;
  // The result is false although a tab appears: it tells whether a file was loaded, not whether a
  // document was created.
  EXPECT_FALSE(form().OpenDocument(missing, 50001, false, false, false, false, {}, false));
  ASSERT_EQ(form().GetPageCount(), 1);
  // The new document keeps the path that was asked for, so saving it can create the missing file
  // there.
  EXPECT_EQ(form().GetMemoControl(0)->FilePath(), missing.toStdString());
  // A name no file may carry becomes a numbered new document instead.
  EXPECT_FALSE(form().OpenDocument(file(QStringLiteral("what?.txt")), 50001, false, false, false, false, {}, false));
  // The number is 1 although this is the second tab: the document made for missing.txt has a name
  // of its own and used up no number.
  EXPECT_EQ(form().PageControl1->tabText(1), QStringLiteral("New1.txt"));
}

// A key that is present with 0 differs from one that is absent. With no settings a new document is
// Unix, yet TypeUnix=0 alone makes it Windows, as does TypeWin=1.
TEST_F(MainWindowTest, NewDocumentsAreNumberedAndShowTheirLineBreakKind) {
  const struct {
    const char16_t* settings;
    const char* lineBreaks;
  } cases[] = {
      {u"", "(Unix)"},
      {u"[EditorMisc]\r\nTypeUnix=1\r\n", "(Unix)"},
      {u"[EditorMisc]\r\nTypeMac=1\r\n", "(Macintosh)"},
      // A kind the user chose wins: as the options dialog writes it, or by hand.
      {u"[EditorMisc]\r\nTypeUnix=0\r\nTypeMac=0\r\nTypeWin=1\r\n", "(Windows)"},
      {u"[EditorMisc]\r\nTypeUnix=0\r\n", "(Windows)"},
      {u"[EditorMisc]\r\nTypeWin=1\r\n", "(Windows)"},
  };
  for (const auto& c : cases) {
    writeSettings(c.settings);
    // Drops the window of the previous row, so that the next form() builds one that reads the
    // settings just written. Numbering starts afresh with it, which is why every row expects New1
    // and New2.
    FForm.reset();
    form().emfNewClick();
    form().emfNewClick();
    ASSERT_EQ(form().GetPageCount(), 2);
    EXPECT_EQ(form().PageControl1->tabText(0), QStringLiteral("New1.txt"));
    EXPECT_EQ(form().PageControl1->tabText(1), QStringLiteral("New2.txt"));
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Wexo - New2.txt"));
    EXPECT_TRUE(panel(spDocumentType).endsWith(QLatin1String(c.lineBreaks))) << panel(spDocumentType).toStdString();
    EXPECT_TRUE(form().GetMemoControl(1)->NewDocument());
  }
  // Inside the tab control's update bracket no editor is handed out.
  form().BeginPageUpdate();
  EXPECT_EQ(form().GetMemoControl(-1), nullptr);
  // Closes the bracket opened above. Until then GetMemoControl(-1) answers nullptr, so code that
  // runs inside an update must be ready for that.
  form().EndPageUpdate();
  EXPECT_NE(form().GetMemoControl(-1), nullptr);
  // The sheet holds one control, the editor; an index past it gives nullptr rather than a failure.
  EXPECT_EQ(form().GetTabSheetControl(0, 5), nullptr);
  EXPECT_EQ(form().GetTabSheetControlCount(0), 1);
}

// A shell script typed into File > New and saved runs: its lines end in LF. A file without a
// break of its own takes LF too; a file with breaks keeps its kind; a kind the user set wins.
TEST_F(MainWindowTest, TypedLinesTakeLineFeedsUnlessTheFileOrTheUserSaysOtherwise) {
  // One run of the test: the settings, the file's bytes before typing, the exact bytes expected
  // after saving, and the end of the document type panel.
  struct Case {
    const char16_t* Settings;
    QByteArray Before;  // empty: File > New
    QByteArray Saved;
    const char* Panel;
  };
  // New and opened documents have settings of their own: TypeWin decides for the new document of
  // the fourth row, OpenTypeWin for the fifth, whose file has no break to go by. In the third row
  // the file's CRLF decides, so Return after "ls" adds another CRLF.
  const Case cases[] = {
      {u"", {}, "#!/bin/sh\necho hi", "(Unix)"},
      {u"", "#!/bin/sh", "#!/bin/sh\necho hi", "(Unix)"},
      {u"", "#!/bin/sh\r\nls", "#!/bin/sh\r\nls\r\necho hi", "(Windows)"},
      {u"[EditorMisc]\r\nTypeUnix=0\r\nTypeMac=0\r\nTypeWin=1\r\n", {}, "#!/bin/sh\r\necho hi", "(Windows)"},
      {u"[EditorMisc]\r\nOpenTypeUnix=0\r\nOpenTypeMac=0\r\nOpenTypeWin=1\r\n", "#!/bin/sh", "#!/bin/sh\r\necho hi",
       "(Windows)"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    writeSettings(c.Settings);
    FForm.reset();
    form().show();
    // The index goes into the name, script0.txt to script4.txt, so no row finds a file that an
    // earlier one saved. It is raised after SCOPED_TRACE has taken its value.
    const QString path = file(QStringLiteral("script%1.txt").arg(index++));
    if (c.Before.isEmpty()) {
      form().emfNewClick();
    } else {
      ASSERT_TRUE(form().OpenDocument(write(QFileInfo(path).fileName(), c.Before), 50001, false, false, false, false, {}, false));
    }
    TQXMemo* memo = form().GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    // The keys below are sent to the window handle, not to the editor, so that the window's
    // shortcuts take part as they do for a user. They reach the editor through the focus, which is
    // why it is focused and the window made active first.
    memo->setFocus();
    QApplication::setActiveWindow(&form());
    // Puts the caret behind whatever the file already holds, so that the Return below ends its
    // last line instead of splitting one.
    QTest::keyClick(form().windowHandle(), Qt::Key_End, Qt::ControlModifier);
    if (c.Before.isEmpty()) {
      for (const char key : std::string_view("#!/bin/sh")) QTest::keyClick(form().windowHandle(), key);
    }
    QTest::keyClick(form().windowHandle(), Qt::Key_Return);
    for (const char key : std::string_view("echo hi")) QTest::keyClick(form().windowHandle(), key);
    EXPECT_TRUE(panel(spDocumentType).endsWith(QLatin1String(c.Panel))) << panel(spDocumentType).toStdString();
    if (c.Before.isEmpty()) {
      TOpenSaveDialog::OnDialogReady = [path](QFileDialog& dialog) {
        // The timer runs from the dialog's own event loop, once it is open, and would be cancelled
        // if the dialog went first. The path is captured by value, because the hook's lambda has
        // returned by then.
        QTimer::singleShot(0, &dialog, [path, &dialog] {
          dialog.setDirectory(QFileInfo(path).absolutePath());
          if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(QFileInfo(path).fileName());
          // QFileDialog declares accept() protected, while it is public in QDialog. The call is
          // virtual, so the file dialog's own version still runs.
          static_cast<QDialog&>(dialog).accept();
        });
      };
      EXPECT_TRUE(form().Saving().SaveDocumentFile({}, memo));
      // The hook is static and would otherwise answer dialogs that later rows or tests open, with
      // this row's path.
      TOpenSaveDialog::OnDialogReady = nullptr;
    } else {
      // A document opened from a file already has its path and is saved there without a dialog.
      EXPECT_TRUE(form().Saving().SaveDocumentAndReport(memo));
    }
    // Compares whole files, so it also shows that no break is added behind the last line.
    EXPECT_EQ(test::readAll(path.toStdString()), c.Saved.toStdString());
  }
  EXPECT_TRUE(FPrompts.isEmpty()) << FPrompts.join(u'\n').toStdString();
}

TEST_F(MainWindowTest, AFailedUndoTellsTheUser) {
  form().emfNewClick();
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  memo->InsertChar(u'a');
  // Changes the row behind the recorded step's back: the undo step expects the line with the typed
  // a and finds other text, so it cannot be applied.
  memo->Lines().Put(0, u"changed elsewhere");
  memo->Undo();
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_EQ(FMessages[0].toStdU16String(), kUndoErrorText);
  // The failed undo took nothing back, so the document must not pass for unchanged.
  EXPECT_TRUE(memo->Modified());
}

TEST_F(MainWindowTest, StartWithoutFilesShowsANewDocumentThatTheFirstFileReplaces) {
  form().show();
  // The start-up document does not have to exist when show() returns, so events are served until
  // its tab is there.
  ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1; }));
  EXPECT_EQ(form().PageControl1->tabText(0), QStringLiteral("New1.txt"));
  const QString a = write(QStringLiteral("a.txt"), "text\n");
  ASSERT_TRUE(form().OpenDocument(a, 50001, false, false, false, false, {}, false));
  EXPECT_EQ(form().GetPageCount(), 1) << "the untouched start-up document gives way";
  EXPECT_EQ(form().PageControl1->tabText(0), QStringLiteral("a.txt"));
}

TEST_F(MainWindowTest, PlacementSurvivesARestartAndComesBackOntoTheScreen) {
  writeSettings(u"[Window]\r\nLeft=99999\r\nTop=40\r\nWidth=640\r\nHeight=480\r\n");
  form().show();
  // The stored place is the client area's, inside the frame.
  EXPECT_EQ(form().geometry().x(), 0) << "a corner off every monitor comes back to the edge";
  EXPECT_EQ(form().geometry().y(), 40);
  EXPECT_EQ(form().size(), QSize(640, 480));

  form().move(70, 90);
  form().resize(700, 500);
  // Closing and then destroying the window ends one program run; the next form() has just the
  // stored settings to go by.
  ASSERT_TRUE(form().close());
  FForm.reset();
  form().show();
  EXPECT_EQ(form().pos(), QPoint(70, 90));
  EXPECT_EQ(form().size(), QSize(700, 500));

  // Numbers that are none, or larger than every monitor, give the defaults and the bounds.
  const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
  // The old window goes before the file is written, so that nothing it may store on its way out
  // can replace the values under test.
  FForm.reset();
  writeSettings(u"[Window]\r\nLeft=-5000\r\nTop=abc\r\nWidth=99999999\r\nHeight=x\r\n");
  form().show();
  // Left=-5000 comes back to 0 and Top=abc falls to the default 20. Below, the huge width is cut
  // to the width of all monitors together, and Height=x gives the default, three quarters of their
  // height: 450 for 600.
  EXPECT_EQ(form().geometry().topLeft(), QPoint(0, 20));
  EXPECT_EQ(form().width(), screen.width());
  EXPECT_EQ(form().height(), screen.height() * 3 / 4);
}

TEST_F(MainWindowTest, AnUnreadableSettingsFileGivesDefaultsAndIsNotWrittenOver) {
  const QString ini = settingsFolder() + QStringLiteral("/Wexo.ini");
  // Root reads files whatever their permission bits say, so this part would prove nothing there
  // and is left out.
  if (::geteuid() != 0) {
    writeSettings(u"[Window]\r\nWidth=640\r\n");
    // The file may still be written, just not read. A save on closing would therefore succeed, and
    // the comparison below shows that the program itself holds back.
    ASSERT_TRUE(QFile::setPermissions(ini, QFileDevice::WriteOwner));
    form().show();
    EXPECT_EQ(FMessages.size(), 1);
    EXPECT_NE(form().width(), 640);
    ASSERT_TRUE(form().close());
    // Reading is allowed again so that the test can compare the bytes, mark included, with what it
    // wrote.
    ASSERT_TRUE(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QFile kept(ini);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), utf16le(u"[Window]\r\nWidth=640\r\n", true)) << "the user's file stays as it was";
    // Clears the way for the second part: a new window, a message count that starts from zero, and
    // no file in the place where the folder is to stand.
    FForm.reset();
    FMessages.clear();
    QFile::remove(ini);
  }
  // A folder in the file's place cannot be read by anyone: defaults, a message, no crash.
  ASSERT_TRUE(QDir().mkpath(ini));
  form().show();
  EXPECT_EQ(FMessages.size(), 1);
  const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
  EXPECT_EQ(form().width(), screen.width() * 3 / 4);
  EXPECT_TRUE(form().close());
  // The folder is still there after closing, so the window did not put a file in its place.
  EXPECT_TRUE(QFileInfo(ini).isDir());
}

// Arguments reach the window as one string with | between them. The first run sorts c.txt and
// b.txt, so c.txt opens last and is the active one that the line number is checked on.
TEST_F(MainWindowTest, CommandLineOpensClosesAndPlacesTheCaret) {
  const QString c = write(QStringLiteral("c.txt"), "1\n2\n3\n4\n");
  const QString b = write(QStringLiteral("b.txt"), "x\n");
  // Two matches whose order depends on case: a.log comes before B.log, while plain character codes
  // would put B (0x42) before a (0x61). The c.txt beside them must not match *.log.
  write(QStringLiteral("logs/B.log"), "b\n");
  write(QStringLiteral("logs/a.log"), "a\n");
  write(QStringLiteral("logs/c.txt"), "c\n");
  // Switches apply to every plain name, wherever they stand; names open sorted.
  form().FParamStrings = c + QStringLiteral("|/L:3|") + b + QStringLiteral("||-r|");
  form().ProcessCommandLine(false);
  ASSERT_EQ(form().GetPageCount(), 2);
  EXPECT_EQ(form().PageControl1->tabText(0), QStringLiteral("b.txt"));
  EXPECT_EQ(form().PageControl1->tabText(1), QStringLiteral("c.txt"));
  TQXMemo* active = form().GetMemoControl(-1);
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->CurY(), 2) << "line 3, 0-based";
  EXPECT_TRUE(active->ReadOnly()) << "-r stands for /R";
  // The string is consumed by the call; left in place, its files and switches would be applied
  // again with the next command line.
  EXPECT_TRUE(form().FParamStrings.isEmpty());

  // A pattern opens its folder's matches in name order; a bad number is ignored, not fatal.
  form().FParamStrings = QStringLiteral("/L:abc|") + file(QStringLiteral("logs/*.log")) + QLatin1Char('|');
  form().ProcessCommandLine(false);
  ASSERT_EQ(form().GetPageCount(), 4);
  EXPECT_EQ(form().PageControl1->tabText(2), QStringLiteral("a.log"));
  EXPECT_EQ(form().PageControl1->tabText(3), QStringLiteral("B.log"));
  EXPECT_EQ(form().FLine, 0) << "a line belongs to its own command line";

  // Close mode closes the named documents; a name that is not open is ignored.
  form().FParamStrings = QStringLiteral("/C|") + b + QLatin1Char('|') + file(QStringLiteral("nothing.txt")) + QLatin1Char('|');
  form().ProcessCommandLine(false);
  // Four tabs less b.txt leave three; the name that is not open neither closes a tab nor opens
  // one.
  EXPECT_EQ(form().GetPageCount(), 3);
  EXPECT_EQ(form().FindDocMemo(b), -1);

  // A name without folder for a missing file becomes a new document in the current folder.
  const QString previous = QDir::currentPath();
  // The current folder belongs to the whole process. It is put back right after the call and
  // before the checks, so the tests that follow find it unchanged.
  QDir::setCurrent(test::qpath(FRoot));
  form().FParamStrings = QStringLiteral("fresh.txt|");
  form().ProcessCommandLine(false);
  QDir::setCurrent(previous);
  EXPECT_EQ(form().FindDocMemo(file(QStringLiteral("fresh.txt"))), 3);
  // A missing file on the command line is created without asking, unlike a missing path given to
  // OpenDocument, which raises a question.
  EXPECT_TRUE(FPrompts.isEmpty());
}

TEST_F(MainWindowTest, TheWindowServesEventsWhileALargeFileLoadsAndMayBeClosed) {
  const std::string line = "int value = compute(alpha, beta) + 42; // a line of source text\n";
  std::string text;
  while (text.size() < 6'000'000) text += line;
  const QString big = write(QStringLiteral("big.cpp"), QByteArray::fromStdString(text));
  form().show();
  int ticks = 0;
  // A timer with interval 0 fires on each turn of the event loop. It can count up between here and
  // the check just if OpenDocument itself serves events while it loads.
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(0);
  ASSERT_TRUE(form().OpenDocument(big, 50001, false, false, false, false, {}, false));
  EXPECT_GT(ticks, 0) << "timers ran while the file loaded";
  // The line is 64 bytes long, so the loop above stops at exactly 6,000,000 bytes or 93,750 lines.
  // The empty row behind the last break makes 93,751.
  EXPECT_EQ(form().GetMemoControl(-1)->Lines().Count(), static_cast<int>(text.size() / line.size()) + 1);

  // Closing during a load stops it: no half-built tab, and the window goes.
  QTimer::singleShot(0, &form(), [this] { form().close(); });
  // The close is queued before this call and is delivered while it loads, so the call has to
  // notice it, give up and return false. The one tab left is that of the first file.
  EXPECT_FALSE(form().OpenDocument(write(QStringLiteral("big2.cpp"), QByteArray::fromStdString(text)), 50001, false,
                                   false, false, false, {}, false));
  EXPECT_EQ(form().GetPageCount(), 1);
  // The window may finish closing after the load has been wound up, so events are served until it
  // is gone, for ten seconds at most.
  EXPECT_TRUE(test::serveUntil([this] { return !form().isVisible(); }, std::chrono::seconds(10)));
}

TEST_F(MainWindowTest, AFileNamedAtStartIsReadWhileTheWindowIsBuiltAndTakenOver) {
  // Above the size a preload serves, with text the detection has to settle and mixed breaks.
  const std::string line = "caf\xc3\xa9 = compute(alpha);\t// \xe2\x82\xac line\r\n";
  std::string text;
  // Every thousandth line ends in LF alone, the others in CRLF, and the text ends without a break.
  // A read that treated all breaks alike would therefore differ from the other one.
  for (int i = 0; text.size() < 3'000'000; ++i) text += i % 1000 == 999 ? "odd break\n" : line;
  text += "last";
  const QString big = write(QStringLiteral("big.txt"), QByteArray::fromStdString(text));
  // The same bytes under another name, so that the opener loads them itself instead of activating
  // the tab that already shows them.
  const QString copy = write(QStringLiteral("copy.txt"), QByteArray::fromStdString(text));
  // The counter runs on through the whole process, so the tests compare it with its value at the
  // start rather than with a fixed number.
  const int taken = StartupPreloadsTaken();
  // Comes before the first form() of this test, so that the reading and the building of the window
  // overlap. It gets the switch as well as the file, as the command line below does.
  StartStartupPreload({QStringLiteral("/L:2"), big});
  ASSERT_TRUE(StartupPreloadPending());
  form().FParamStrings = QStringLiteral("/L:2|") + big + QLatin1Char('|');
  form().ProcessCommandLine(false);
  EXPECT_EQ(StartupPreloadsTaken(), taken + 1) << "the opener's load settings are the ones the preload guessed";
  EXPECT_FALSE(StartupPreloadPending());
  TQXMemo* preloaded = form().GetMemoControl(-1);
  ASSERT_NE(preloaded, nullptr);
  EXPECT_EQ(preloaded->CurY(), 1) << "the command line's line";
  EXPECT_EQ(form().windowTitle(), QStringLiteral("Wexo - ") + big);
  // Kept now, because opening the copy makes the panel show that document instead.
  const QString encoding = panel(spEncoding);

  // The same bytes loaded by the opener itself.
  ASSERT_TRUE(form().OpenDocument(copy, platform::kCodePageAutoDetect, false, false, false, false, {}, false));
  TQXMemo* loaded = form().GetMemoControl(-1);
  // The comparison below would prove nothing if both names led to the same editor.
  ASSERT_NE(loaded, preloaded);
  ASSERT_EQ(preloaded->Lines().Count(), loaded->Lines().Count());
  // Texts and breaks are compared row by row. The odd breaks show up before rows 1000, 2000 and so
  // on, counted from 0. ASSERT stops at the first difference, which keeps the output short.
  for (int row = 0; row < loaded->Lines().Count(); ++row) {
    ASSERT_EQ(preloaded->Lines().GetLineView(row), loaded->Lines().GetLineView(row)) << row;
    ASSERT_EQ(preloaded->Lines().GetLineBreakBefore(row), loaded->Lines().GetLineBreakBefore(row)) << row;
  }
  EXPECT_EQ(preloaded->Lines().CodePage(), 65001U);
  EXPECT_EQ(preloaded->Lines().SysTextType(), loaded->Lines().SysTextType());
  EXPECT_EQ(preloaded->UseBOM(), loaded->UseBOM());
  EXPECT_EQ(preloaded->HasTabs(), loaded->HasTabs());
  EXPECT_EQ(encoding, panel(spEncoding));
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
}

TEST_F(MainWindowTest, AStartupFileReadOtherwiseOrChangedMeanwhileIsReadAgain) {
  std::string text;
  while (text.size() < 3'000'000) text += "plain line of text\n";
  // EditorConfig asks for another encoding than the one the preload guessed: the opener reads.
  const QString latin = write(QStringLiteral("latin/big.txt"), QByteArray::fromStdString(text + "caf\xe9\n"));
  // root = true ends the search for such files at this folder, so nothing above the test folder
  // can change the result. The byte E9 is é in Latin-1 and not valid at that place in UTF-8.
  write(QStringLiteral("latin/.editorconfig"), "root = true\n[*]\ncharset = latin1\n");
  const int taken = StartupPreloadsTaken();
  StartStartupPreload({latin});
  ASSERT_TRUE(form().OpenDocument(latin, platform::kCodePageAutoDetect, false, false, false, false, {}, false));
  // The counter has not moved, so the text came from the opener's own read and not from the
  // preload.
  EXPECT_EQ(StartupPreloadsTaken(), taken);
  TQXMemo* memo = form().GetMemoControl(-1);
  // The file ends in a break, so the last row is empty and the last line of text is at Count() -
  // 2.
  EXPECT_EQ(memo->Lines().GetLineView(memo->Lines().Count() - 2), u"caf\u00e9");

  // A file written to after the preload started: whatever the preload read, the window shows
  // the file as it is now.
  const QString changing = write(QStringLiteral("changing.txt"), QByteArray::fromStdString(text));
  StartStartupPreload({changing});
  // The preload may have read the file before or after this write. Both are allowed, so just the
  // text shown is checked, not whether the preload was taken.
  write(QStringLiteral("changing.txt"), QByteArray::fromStdString(text + "appended\n"));
  ASSERT_TRUE(form().OpenDocument(changing, platform::kCodePageAutoDetect, false, false, false, false, {}, false));
  memo = form().GetMemoControl(-1);
  EXPECT_EQ(memo->Lines().GetLineView(memo->Lines().Count() - 2), u"appended");

  // A preload nobody opens is dropped once the command line is done.
  StartStartupPreload({write(QStringLiteral("unopened.txt"), QByteArray::fromStdString(text))});
  ASSERT_TRUE(StartupPreloadPending());
  form().ProcessCommandLine(false);
  EXPECT_FALSE(StartupPreloadPending());
}

TEST_F(MainWindowTest, StatusBarPanelsAndTheirClicks) {
  form().show();
  ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1; }));
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  // Fixes the tab stops for the first case: the tab fills columns 1 to 8, a, b and the space take
  // 9 to 11, so the character at index 4 stands in column 12.
  memo->SetTabSize(8);
  memo->SetText(u"first\r\nsecond\r\n\tab a\r\nlast");
  // Decides what the row "first" shows at its end, index 5: the CRLF sign. The last row has no
  // break behind it, so its panel ends after the column.
  memo->Lines().SetSysTextType(TSysTextType::sttWindows);
  const struct {
    int x, y;
    const char16_t* expected;
  } cases[] = {
      {4, 2, u"Ln 3, Col 12 a ($61=97)"},  // the tab before counts to the next tab stop
      {5, 0, u"Ln 1, Col 6 \u00B6 (CRLF)"},
      {4, 3, u"Ln 4, Col 5"},
  };
  for (const auto& c : cases) {
    memo->SetTextCursor(c.x, c.y, true);
    form().UpdateCaretStatus();
    EXPECT_EQ(form().StatusBar->PanelText(spCaret).toStdU16String(), c.expected);
  }
  EXPECT_EQ(form().StatusBar->PanelText(spInsertMode), QStringLiteral("Insert"));
  form().StatusBarClick(spInsertMode);
  EXPECT_EQ(form().StatusBar->PanelText(spInsertMode), QStringLiteral("Overwrite"));
  EXPECT_TRUE(memo->Overwrite());
  form().StatusBarClick(spCaret);
  EXPECT_TRUE(memo->Overwrite()) << "the caret panel does nothing";
  form().StatusBarClick(spSelectionMode);
  EXPECT_EQ(form().StatusBar->PanelText(spSelectionMode), QStringLiteral("Column"));
  // With nullptr for the editor the call works on the active document, as the panel and the tab's
  // colour show.
  form().SetDocumentReadOnly(true, nullptr);
  EXPECT_EQ(form().StatusBar->PanelText(spDocumentState), QStringLiteral("Read only"));
  EXPECT_EQ(form().TabMarkerColour(*memo), QColor(128, 128, 128)) << "read-only: grey";
  // Read-only goes off before the text is changed, so that the state and the colour checked next
  // come from the modification alone.
  form().SetDocumentReadOnly(false, nullptr);
  EXPECT_TRUE(form().StatusBar->PanelText(spDocumentState).isEmpty());
  memo->SetTextCursor(0, 0, true);
  memo->InsertChar(u'x');
  ASSERT_TRUE(memo->Modified());
  form().RefreshDocumentStates();
  EXPECT_EQ(form().StatusBar->PanelText(spDocumentState), QStringLiteral("Modified"));
  EXPECT_EQ(form().TabMarkerColour(*memo), QColor(255, 255, 0)) << "modified: yellow";
  EXPECT_FALSE(form().PageControl1->tabIcon(0).isNull());
  // The document is still modified here, so red instead of yellow shows which state takes
  // precedence.
  memo->SetMonitorLogFileMode(true);
  EXPECT_EQ(form().TabMarkerColour(*memo), QColor(255, 0, 0)) << "a followed log wins";

  // Ctrl+wheel zooms every editor one step and remembers it; the wheel alone does not.
  memo->OnMouseWheelUp(memo, Qt::NoModifier, 1);
  EXPECT_EQ(SettingsIni->ReadInteger(u"EditorMisc", u"EditorFontIncrease", 0), 0);
  memo->OnMouseWheelUp(memo, Qt::ControlModifier, 1);
  memo->OnMouseWheelUp(memo, Qt::ControlModifier, 1);
  memo->OnMouseWheelDown(memo, Qt::ControlModifier, 1);
  // Two steps up and one down leave 1. The turn without Ctrl left the stored value at 0, as
  // checked above.
  EXPECT_EQ(SettingsIni->ReadInteger(u"EditorMisc", u"EditorFontIncrease", 0), 1);
  EXPECT_EQ(memo->FontIncreaseValue(), 1);
}

// Edits put the caret in place without its setters: the caret panel follows them all the same.
TEST_F(MainWindowTest, TheCaretPanelFollowsEnterPasteAndUndo) {
  form().show();
  ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1; }));
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  memo->SetText(u"abc");
  memo->SetTextCursor(3, 0, true);
  form().UpdateCaretStatus();
  ASSERT_EQ(panel(spCaret), QStringLiteral("Ln 1, Col 4"));
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Return);
  ASSERT_EQ(memo->CurY(), 1);
  // UpdateCaretStatus is not called from here on: the panel has to hear of each edit by itself.
  EXPECT_EQ(panel(spCaret), QStringLiteral("Ln 2, Col 1"));
  // Two lines pasted into row 2: the caret ends in row 3 behind the six letters of "second", at
  // column 7. One Undo takes the whole paste back, while the Return before it stays.
  memo->InsertText(u"first\r\nsecond", false);
  ASSERT_EQ(memo->CurY(), 2);
  EXPECT_EQ(panel(spCaret), QStringLiteral("Ln 3, Col 7"));
  memo->Undo();
  EXPECT_EQ(panel(spCaret), QStringLiteral("Ln 2, Col 1"));
}

TEST_F(MainWindowTest, OpenDialogOpensTheChosenFilesInNameOrderWithTheChosenEncoding) {
  const QString folder = file(QStringLiteral("chosen"));
  for (const char* name : {"b.txt", "A.txt", "c.txt"}) write(QStringLiteral("chosen/") + QLatin1String(name), "caf\xc3\xa9\n");
  TOpenSaveDialog::OnDialogReady = [folder](QFileDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog, folder] {
      dialog.setDirectory(folder);
      auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* encoding = dialog.findChild<QComboBox*>(QStringLiteral("cbEncoding"));
      auto* recent = dialog.findChild<QCheckBox*>(QStringLiteral("cbAddToMRU"));
      ASSERT_NE(name, nullptr);
      ASSERT_NE(encoding, nullptr);
      ASSERT_NE(recent, nullptr);
      EXPECT_TRUE(recent->isChecked());
      EXPECT_EQ(encoding->itemText(0), QStringLiteral("Auto Detect"));
      // Several names go into the field in quotes, as Qt's file dialog takes them. They are out of
      // order on purpose, so that the sorted tabs below are the program's doing.
      name->setText(QStringLiteral("\"b.txt\" \"A.txt\" \"c.txt\""));
      // Entry 2 of the list for opening is UTF-8, as the test of the encoding lists shows, hence
      // the 65001 expected of every file.
      encoding->setCurrentIndex(2);
      static_cast<QDialog&>(dialog).accept();  // the Open button
    });
  };
  form().emfOpenClick();
  TOpenSaveDialog::OnDialogReady = nullptr;
  ASSERT_EQ(form().GetPageCount(), 3);
  EXPECT_EQ(form().PageControl1->tabText(0), QStringLiteral("A.txt"));
  EXPECT_EQ(form().PageControl1->tabText(1), QStringLiteral("b.txt"));
  EXPECT_EQ(form().PageControl1->tabText(2), QStringLiteral("c.txt"));
  EXPECT_EQ(form().PageControl1->currentIndex(), 2) << "the last file opened is active";
  for (int tab = 0; tab < 3; ++tab) EXPECT_EQ(form().GetMemoControl(tab)->Lines().CodePage(), 65001u);
  // The choice stays with the dialog object, while the open mode is back to none once the files
  // are open.
  EXPECT_EQ(form().FOpenSaveDialog->EncodingIndex, 2);
  EXPECT_EQ(form().FOpenAs, TOpenAs::oaNone);
}

TEST_F(MainWindowTest, NewDocumentsTakeUtf8WhereTheLocaleSpeaksItAndSaveAsOffersTheEncoding) {
  // Both values hold for the whole process. They are kept here and put back at the end, and the
  // code page is fixed at 1252 so that the result does not depend on the machine.
  const bool localeUtf8 = platform::localeUsesUtf8();
  const int ansi = platform::ansiCodePage();
  platform::setAnsiCodePage(1252);
  const QString japanese = QStringLiteral("\u65E5\u672C\u8A9E");
  // Answers the save dialog with `name`, after checking the entry it offers and choosing `entry`.
  const auto answerSaveDialog = [this](const QString& name, const QString& offered, const QString& entry) {
    // Everything is captured by value, because the dialog opens after answerSaveDialog has
    // returned and its arguments are gone.
    TOpenSaveDialog::OnDialogReady = [=, this](QFileDialog& dialog) {
      QTimer::singleShot(0, &dialog, [=, &dialog, this] {
        auto* encoding = dialog.findChild<QComboBox*>(QStringLiteral("cbEncoding"));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Without these two controls the dialog could not be answered. It is rejected, so that the
        // save call returns and the test reports the failure instead of waiting.
        if (encoding == nullptr || edit == nullptr) {
          ADD_FAILURE() << "the save dialog has no encoding list or name field";
          dialog.reject();
          return;
        }
        EXPECT_EQ(encoding->currentText(), offered);
        encoding->setCurrentIndex(encoding->findText(entry));
        dialog.setDirectory(file(QString()));
        edit->setText(name);
        static_cast<QDialog&>(dialog).accept();
      });
    };
  };
  const QString utf8 = QStringLiteral("Unicode (UTF-8)");
  const QString utf8NoMark = utf8 + QStringLiteral(" [w/o BOM]");
  form();
  // The text appears in two places: after the encoding's name in the panel, and in square brackets
  // in the save dialog's entry for UTF-8 without a mark.
  LanguageIni->WriteString(u"Misc", u"123", u"w/o BOM");

  // A UTF-8 locale: UTF-8 without a mark, kept by Save As when nothing else is chosen.
  platform::setLocaleUsesUtf8(true);
  form().emfNewClick();
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Lines().CodePage(), 65001u);
  EXPECT_FALSE(memo->UseBOM());
  EXPECT_EQ(panel(spEncoding), utf8 + QStringLiteral(" w/o BOM"));
  memo->SetText(japanese.toStdU16String());
  answerSaveDialog(QStringLiteral("kept.txt"), utf8NoMark, utf8NoMark);
  EXPECT_TRUE(form().Saving().SaveDocumentFile({}, memo));
  // The file is the text's UTF-8 and nothing else: three characters of three bytes each, nine in
  // all, with no mark before them.
  EXPECT_EQ(test::readAll(file(QStringLiteral("kept.txt")).toStdString()), japanese.toUtf8().toStdString());

  // Elsewhere the system code page; Save As turns the document into the encoding chosen there,
  // and nothing is lost on the way.
  platform::setLocaleUsesUtf8(false);
  form().emfNewClick();
  memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  // Code page 1252 has no Japanese characters. Writing the text below in it would lose them, so
  // the result depends on the switch to UTF-8 happening before the bytes are made.
  EXPECT_EQ(memo->Lines().CodePage(), 1252u);
  memo->SetText(japanese.toStdU16String());
  answerSaveDialog(QStringLiteral("chosen.txt"), QStringLiteral("Western Europe (Windows)"), utf8);
  EXPECT_TRUE(form().Saving().SaveDocumentFile({}, memo));
  TOpenSaveDialog::OnDialogReady = nullptr;
  // The entry without brackets stands for UTF-8 with a mark: EF BB BF and then the same nine
  // bytes, twelve in all. The document takes over both the encoding and the mark.
  EXPECT_EQ(test::readAll(file(QStringLiteral("chosen.txt")).toStdString()), "\xEF\xBB\xBF" + japanese.toUtf8().toStdString());
  EXPECT_EQ(memo->Lines().CodePage(), 65001u);
  EXPECT_TRUE(memo->UseBOM());
  EXPECT_EQ(panel(spEncoding), utf8);
  EXPECT_TRUE(FPrompts.isEmpty()) << FPrompts.join(u'\n').toStdString();
  platform::setLocaleUsesUtf8(localeUtf8);
  platform::setAnsiCodePage(ansi);
}

TEST(OpenSaveDialog, EncodingListsNamesAndFilters) {
  test::guiApplication();
  TOpenSaveDialog dialog;
  const QStringList open = dialog.OpenEncodings();
  // Guards the index used next: a shorter list ends the test here instead of being read past its
  // end.
  ASSERT_GE(open.size(), 5);
  EXPECT_EQ(open[2], QStringLiteral("Unicode (UTF-8)"));
  EXPECT_EQ(open.count(open[2]), 1) << "every name once";
  const QStringList save = dialog.SaveEncodings();
  // UTF-8 is entry 1 here but entry 2 in the list for opening, so an index from one list must not
  // be used in the other. The entry after it is the variant without a mark.
  EXPECT_EQ(save[1], QStringLiteral("Unicode (UTF-8)"));
  EXPECT_TRUE(save[2].startsWith(QStringLiteral("Unicode (UTF-8) [")));

  // Set to true first, so that the false checked below can come just from the chosen entry.
  dialog.UnicodeBOM = true;
  dialog.SetCharsetName(save[2]);
  EXPECT_FALSE(dialog.UnicodeBOM) << "an entry with a bracket is written without mark";
  EXPECT_EQ(dialog.CodePage(), 65001);
  // The bracket is not part of the encoding's name: the choice is split into the plain name and
  // the mark setting.
  EXPECT_EQ(dialog.CharsetName(), QStringLiteral("Unicode (UTF-8)"));
  dialog.SetCharsetName(QStringLiteral("No such encoding"));
  // An unknown name does not keep the previous choice of 65001.
  EXPECT_EQ(dialog.CodePage(), 50001);

  dialog.SetDefaultExt(QStringLiteral("txt"));
  EXPECT_EQ(dialog.DefaultExt(), QStringLiteral(".txt"));
  // An empty extension stays empty and does not turn into a lone dot.
  dialog.SetDefaultExt(QString());
  EXPECT_TRUE(dialog.DefaultExt().isEmpty());
  // The text is read in pairs of caption and patterns. Semicolons become the spaces Qt expects,
  // and "Lone", which has no patterns after it, is dropped.
  EXPECT_EQ(FilterToNameFilters(QStringLiteral("Text|*.txt;*.nfo|Lone")), QStringList{QStringLiteral("Text (*.txt *.nfo)")});
  EXPECT_EQ(FilterToNameFilters(QString::fromUtf16(kDefaultFileFilter)).size(), 7);
}

TEST(StatusTexts, CaretTextsAndCharacterNames) {
  // The row counts from 0 and the column from 1: row 2 is shown as Ln 3, while column 5 stays Col
  // 5.
  TCaretInfo info;
  info.Row = 2;
  info.Column = 5;
  const struct {
    int value;
    const char16_t* expected;
  } cases[] = {
      {0x61, u"Ln 3, Col 5 a ($61=97)"},
      {kCharValueCRLF, u"Ln 3, Col 5 \u00B6 (CRLF)"},
      {kCharValueLF, u"Ln 3, Col 5 \u00AC (LF)"},
      {kCharValueCR, u"Ln 3, Col 5 \u00A4 (CR)"},
      {kCharValueNone, u"Ln 3, Col 5"},
      {0x1F600, u"Ln 3, Col 5 \U0001F600 ($1F600=128512)"},
      {0x09, u"Ln 3, Col 5 \u00BB ($9=9)"},
  };
  for (const auto& c : cases) {
    info.CharValue = c.value;
    EXPECT_EQ(CaretStatusText(info), c.expected) << c.value;
  }
  EXPECT_EQ(UnicodeCharName(U'a'), u"LATIN SMALL LETTER A");
  EXPECT_EQ(UnicodeCharName(0x0D), u"CARRIAGE RETURN");
  // The highest code point has no name, and the answer is an empty text, not a substitute.
  EXPECT_EQ(UnicodeCharName(0x10FFFF), u"");
}

// The hint counts the selection where it lies, as the file holds it: a break of an LF file is one.
TEST(StatusTexts, TheCaretHintCountsTheSelectedCharacters) {
  test::guiApplication();
  TQXMemo memo;
  memo.SetText(u"ab\ncd\nef");
  memo.Lines().SetSysTextType(TSysTextType::sttUnix);
  // Runs from behind the a of the first row to behind the e of the third: b, break, c, d, break, e
  // are 6 characters. Counted as CRLF, the two breaks would make it 8.
  memo.SetSelection(1, 0, 1, 2);
  const std::u16string hint = CaretHintText(memo, {});
  EXPECT_NE(hint.find(u"Lines: 3\rChars: 6"), std::u16string::npos) << QString::fromStdU16String(hint).toStdString();
  memo.SetSelection(0, 1, 2, 1);
  EXPECT_NE(CaretHintText(memo, {}).find(u"Chars: 2"), std::u16string::npos);
}

// Several switches begin alike, so the longer has to be tried first: /RL taken for /R would set
// read-only instead of reload, and /CP=1251 taken for /C would close documents. A switch with a
// bad or missing value still counts as a switch but sets nothing, while /home/a.txt is a file
// name.
TEST(CommandLineSwitches, SwitchesAreTestedInTheirOrder) {
  const struct {
    const char* argument;
    bool isSwitch;
    TCommandLineRun expected;
  } cases[] = {
      {"/RL", true, {.Reload = true}},
      {"/r", true, {.ReadOnly = true}},
      {"-hex", true, {.Hex = true}},
      {"/CP=1251", true, {.CodePage = 1251}},
      {"/CP=x", true, {}},
      {"/c", true, {.Close = true}},
      {"/L: 20", true, {.Line = 20}},
      {"/L", true, {}},
      {"/monitor", true, {.Monitor = true}},
      {"/MULTI", true, {.Multi = true}},
      {"/home/a.txt", false, {}},
      {"-x", false, {}},
  };
  for (const auto& c : cases) {
    // A fresh run for each row, and all its fields are compared below, so a switch that also sets
    // a field of another one is caught.
    TCommandLineRun run;
    EXPECT_EQ(ApplyCommandLineSwitch(QString::fromLatin1(c.argument), run), c.isSwitch) << c.argument;
    EXPECT_EQ(run.CodePage, c.expected.CodePage) << c.argument;
    EXPECT_EQ(run.Hex, c.expected.Hex) << c.argument;
    EXPECT_EQ(run.ReadOnly, c.expected.ReadOnly) << c.argument;
    EXPECT_EQ(run.Reload, c.expected.Reload) << c.argument;
    EXPECT_EQ(run.Monitor, c.expected.Monitor) << c.argument;
    EXPECT_EQ(run.Close, c.expected.Close) << c.argument;
    EXPECT_EQ(run.Multi, c.expected.Multi) << c.argument;
    EXPECT_EQ(run.Line, c.expected.Line) << c.argument;
  }
  EXPECT_EQ(SplitPendingCommandLine(QStringLiteral("a||b|")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}))
      << "an empty argument hides nothing after it";
}

// The first row is certain. Each of the next two changes one number of it, the second entry's -1
// to 40 or the first entry's 90 to 40, and that is enough for doubt. So is a second entry without
// numbers, whereas a single entry is certain because nothing competes with it.
TEST(EditorHooks, DetectionDoubtAndLinks) {
  const struct {
    std::vector<std::u16string> lines;
    bool certain;
  } cases[] = {
      {{u"Unicode (UTF-8)|90#80", u"Western Europe (Windows)|10#-1"}, true},
      {{u"Unicode (UTF-8)|90#80", u"Western Europe (Windows)|10#40"}, false},
      {{u"Unicode (UTF-8)|40#80", u"Western Europe (Windows)|10#-1"}, false},
      {{u"Unicode (UTF-8)|90#60", u"Western Europe (Windows)"}, false},
      {{u"Unicode (UTF-8)|90#60"}, true},
  };
  for (const auto& c : cases) {
    TElWideStringList list;
    for (const auto& line : c.lines) list.Add(line);
    EXPECT_EQ(DetectionIsCertain(list), c.certain) << QString::fromStdU16String(c.lines[0]).toStdString();
  }
  // The scheme decides, in capitals or not: http, https and mailto open directly. A file address,
  // a bare path, javascript and ftp do not.
  EXPECT_TRUE(IsSafeLinkToOpen(QStringLiteral("https://example.org/a?b=1")));
  EXPECT_TRUE(IsSafeLinkToOpen(QStringLiteral("mailto:someone@example.org")));
  EXPECT_FALSE(IsSafeLinkToOpen(QStringLiteral("file:///usr/bin/xterm")));
  EXPECT_FALSE(IsSafeLinkToOpen(QStringLiteral("/home/user/run.desktop")));
  EXPECT_FALSE(IsSafeLinkToOpen(QStringLiteral("javascript:alert(1)")));
  EXPECT_FALSE(IsSafeLinkToOpen(QStringLiteral("ftp://example.org/a"))) << "asked first";
  EXPECT_TRUE(IsSafeLinkToOpen(QStringLiteral("HTTP://EXAMPLE.ORG")));
}

}  // namespace
