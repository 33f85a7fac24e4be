// What a new user meets in the main window: typed characters move the caret and the status bar's
// caret panel follows, selected text stays readable in the default selection colours, and
// Edit > Read only switches the active text document.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>

#include <algorithm>
#include <cmath>

#include "../AppTestSupport.h"
#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/commands/MainMenus.h"
#include "app/settings/MemoOptions.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "platform/qt/Colors.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

// Contrast of two colours as the accessibility guidelines measure it (1 to 21); 3 is their least
// for large text, which the system's own highlight colours meet. Dark text on navy gives 1.5.
double luminance(const QColor& colour) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void type(QWidget* target, const QString& text) {
  for (const QChar c : text) {
    const int key = c.toUpper().unicode();  // Qt's key codes of letters are their capitals
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &release);
  }
}

class MainWindowWalkTest : public test::MainWindowFixture {
protected:
  // The window as the program shows it at start: one new document, its editor active.
  TQXMemo& started() {
    form().resize(500, 300);
    form().show();
    EXPECT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
    return *form().FMemo;
  }
};

TEST_F(MainWindowWalkTest, TypingMovesTheCaretAndTheCaretPanelFollows) {
  TQXMemo& memo = started();
  type(&memo, QStringLiteral("abc"));
  EXPECT_EQ(memo.Lines().Get(0), u"abc");
  EXPECT_EQ(memo.CurX(), 3);
  EXPECT_EQ(panel(spCaret), QStringLiteral("Ln 1, Col 4"));

  // Overwriting moves on as well.
  memo.SetTextCursor(0, 0, true);
  form().StatusBarClick(spInsertMode);
  ASSERT_TRUE(memo.Overwrite());
  type(&memo, QStringLiteral("Z"));
  EXPECT_EQ(memo.Lines().Get(0), u"Zbc");
  EXPECT_EQ(panel(spCaret), QStringLiteral("Ln 1, Col 2 b ($62=98)"));
  form().StatusBarClick(spInsertMode);

  // A long line typed in a narrow window scrolls along with the caret.
  memo.SetTextCursor(3, 0, true);
  type(&memo, QString(300, QLatin1Char('x')));
  EXPECT_EQ(panel(spCaret), QStringLiteral("Ln 1, Col 304"));
  EXPECT_GT(memo.LeftCol(), 0) << "the caret stays in view";
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
}

void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent down(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &up);
}

TEST_F(MainWindowWalkTest, TheNavigationKeysWorkInANewDocument) {
  TQXMemo& memo = started();
  type(&memo, QStringLiteral("one two"));
  press(&memo, Qt::Key_Return);
  type(&memo, QStringLiteral("three"));
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* caret;
  } cases[] = {
      {Qt::Key_Home, Qt::NoModifier, "Ln 2, Col 1 t ($74=116)"},
      {Qt::Key_End, Qt::NoModifier, "Ln 2, Col 6"},
      {Qt::Key_Home, Qt::ControlModifier, "Ln 1, Col 1 o ($6F=111)"},
      {Qt::Key_Right, Qt::ControlModifier, "Ln 1, Col 4   ($20=32)"},  // a word's end is a stop too
      {Qt::Key_End, Qt::ControlModifier, "Ln 2, Col 6"},
  };
  for (const auto& c : cases) {
    press(&memo, c.key, c.modifiers);
    EXPECT_EQ(panel(spCaret), QLatin1String(c.caret)) << "key " << std::hex << c.key << " modifiers " << c.modifiers;
  }
  // Insert switches to overwriting for the whole window, as the mode panel does.
  press(&memo, Qt::Key_Insert);
  EXPECT_TRUE(memo.Overwrite());
  EXPECT_EQ(panel(spInsertMode), QStringLiteral("Overwrite"));
  form().emfNewClick();
  form().PageControl1->setCurrentIndex(0);
  EXPECT_TRUE(memo.Overwrite()) << "the mode stays when the tab is activated again";
  EXPECT_TRUE(form().GetMemoControl(1)->Overwrite());
  press(&memo, Qt::Key_Insert);
  EXPECT_EQ(panel(spInsertMode), QStringLiteral("Insert"));
  // Ctrl+Backspace deletes the word before the caret.
  press(&memo, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(memo.Lines().Get(1), u"");
}

TEST_F(MainWindowWalkTest, TheNavigationKeysWorkInAnOpenedFile) {
  started();
  ASSERT_TRUE(form().OpenDocument(write(QStringLiteral("opened.txt"), "first line\r\nsecond\r\nlast\r\n"), 50001, false,
                                  false, false, false, {}, false));
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  press(memo, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(panel(spCaret), QStringLiteral("Ln 4, Col 1"));
  press(memo, Qt::Key_Home, Qt::ControlModifier);
  press(memo, Qt::Key_End);
  EXPECT_EQ(panel(spCaret), QStringLiteral("Ln 1, Col 11 \u00b6 (CRLF)"));
  press(memo, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(panel(spCaret), QStringLiteral("Ln 1, Col 7 l ($6C=108)"));
}

TEST_F(MainWindowWalkTest, ClosingTheLastDocumentLeavesNoStateOfItBehind) {
  TQXMemo& memo = started();
  type(&memo, QStringLiteral("typed"));
  form().RefreshDocumentStates();
  ASSERT_EQ(panel(spDocumentState), QStringLiteral("Modified"));
  form().CloseActiveDocument();  // the question is answered No: closed without saving
  ASSERT_EQ(form().GetPageCount(), 0);
  EXPECT_EQ(form().windowTitle(), QStringLiteral("Wexo"));
  EXPECT_TRUE(panel(spDocumentState).isEmpty());
  EXPECT_TRUE(panel(spDocumentType).isEmpty());
  EXPECT_TRUE(panel(spCaret).isEmpty());
  EXPECT_TRUE(panel(spEncoding).isEmpty());
  form().RefreshDocumentStates();
  EXPECT_TRUE(panel(spDocumentState).isEmpty());
}

TEST_F(MainWindowWalkTest, TheLineBreaksMenuTicksTheActiveDocumentsKind) {
  started();
  const struct {
    const char* file;
    QByteArray bytes;
    const char* ticked;
  } cases[] = {
      {"windows.txt", "a\r\nb\r\n", "emfCRLF"},
      {"unix.txt", "a\nb\n", "emfLF"},
      {"mac.txt", "a\rb\r", "emfCR"},
      {"mixed.txt", "a\r\nb\nc\r\nd\r\n", "emfMixed"},
  };
  for (const auto& c : cases) {
    const QString path = write(QLatin1String(c.file), c.bytes);
    ASSERT_TRUE(form().OpenDocument(path, 50001, false, false, false, false, {}, false)) << c.file;
    form().PageControl1Change();
    for (const char* item : {"emfCRLF", "emfLF", "emfCR", "emfMixed"}) {
      QAction* action = form().MainMenus()->Item(item);
      ASSERT_NE(action, nullptr) << item;
      EXPECT_EQ(action->isChecked(), std::string_view(item) == c.ticked) << c.file << ": " << item;
    }
    EXPECT_EQ(form().MainMenus()->Item("emfMixed")->isEnabled(), std::string_view(c.ticked) == "emfMixed") << c.file;
  }
  // Back on the first tab (the untouched start-up document gave way to it), its kind again.
  ASSERT_EQ(form().GetPageCount(), 4);
  form().PageControl1->setCurrentIndex(0);
  EXPECT_TRUE(form().MainMenus()->Item("emfCRLF")->isChecked());
  EXPECT_FALSE(form().MainMenus()->Item("emfMixed")->isChecked());
}

TEST_F(MainWindowWalkTest, CtrlTabStepsThroughTheTabs) {
  started();
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    ASSERT_TRUE(form().OpenDocument(write(QLatin1String(name), "text\n"), 50001, false, false, false, false, {}, false));
  }
  form().PageControl1Change();
  ASSERT_EQ(form().GetPageCount(), 3);
  ASSERT_EQ(form().PageControl1->currentIndex(), 2);
  auto* next = form().findChild<QShortcut*>(QStringLiteral("NextTabShortcut"));
  auto* previous = form().findChild<QShortcut*>(QStringLiteral("PreviousTabShortcut"));
  ASSERT_NE(next, nullptr);
  ASSERT_NE(previous, nullptr);
  EXPECT_TRUE(next->keys().contains(QKeySequence(QStringLiteral("Ctrl+Tab"))));
  EXPECT_TRUE(previous->keys().contains(QKeySequence(QStringLiteral("Ctrl+Shift+Tab"))));
  const QString folder = test::qpath(FRoot) + QLatin1Char('/');
  emit next->activated();  // round from the last tab to the first
  EXPECT_EQ(form().PageControl1->currentIndex(), 0);
  EXPECT_EQ(form().windowTitle(), QStringLiteral("Wexo - ") + folder + QStringLiteral("a.txt"));
  EXPECT_EQ(form().FMemo, form().GetMemoControl(0));
  emit previous->activated();
  EXPECT_EQ(form().PageControl1->currentIndex(), 2);
  emit previous->activated();
  EXPECT_EQ(form().PageControl1->currentIndex(), 1);
  EXPECT_EQ(form().windowTitle(), QStringLiteral("Wexo - ") + folder + QStringLiteral("b.txt"));
}

TEST_F(MainWindowWalkTest, TheEncodingMenuTicksTheActiveDocumentsEncoding) {
  started();
  const QByteArray text("caf\xc3\xa9\r\n");
  const struct {
    const char* file;
    QByteArray bytes;
    const char* ticked;
  } cases[] = {
      {"utf8bom.txt", QByteArray("\xef\xbb\xbf") + text, "emfUTF8"},
      {"utf8.txt", text, "emfUTF8wo"},
      {"utf16.txt", QByteArray("\xff\xfe" "a\0\r\0\n\0", 8), "emfUTF16"},
      {"utf16be.txt", QByteArray("\xfe\xff" "\0a\0\r\0\n", 8), "emfUTF16BE"},
      {"ansi.txt", QByteArray("caf\xe9\r\n"), "emfAnsi"},
  };
  const char* items[] = {"emfAnsi", "emfUTF8", "emfUTF8wo", "emfUTF16", "emfUTF16wo", "emfUTF16BE", "emfUTF16BEwo"};
  for (const auto& c : cases) {
    ASSERT_TRUE(form().OpenDocument(write(QLatin1String(c.file), c.bytes), 50001, false, false, false, false, {}, false)) << c.file;
    for (const char* item : items) {
      QAction* action = form().MainMenus()->Item(item);
      ASSERT_NE(action, nullptr) << item;
      EXPECT_EQ(action->isChecked(), std::string_view(item) == c.ticked) << c.file << ": " << item;
    }
  }
  // A new document takes the default encoding's item: UTF-8 without a mark where the locale
  // speaks UTF-8, the system code page elsewhere.
  const bool localeUtf8 = platform::localeUsesUtf8();
  for (const bool utf8 : {true, false}) {
    platform::setLocaleUsesUtf8(utf8);
    form().emfNewClick();
    EXPECT_TRUE(form().MainMenus()->Item(utf8 ? "emfUTF8wo" : "emfAnsi")->isChecked()) << utf8;
  }
  platform::setLocaleUsesUtf8(localeUtf8);
}

TEST_F(MainWindowWalkTest, FileReopenListsTheRecentFilesAndOpensThem) {
  started();
  const QString path = write(QStringLiteral("recent.txt"), "remembered\r\n");
  ASSERT_TRUE(form().OpenDocument(path, 50001, false, false, false, false, {}, false));
  form().PageControl1Change();
  form().emfNewClick();  // a second tab, so that the window keeps one when the file closes
  form().PageControl1->setCurrentIndex(0);
  form().CloseActiveDocument();  // an unmodified file joins the recent files as it closes
  ASSERT_EQ(form().GetPageCount(), 1);

  QMenu* file = form().MainMenus()->Menu("emFile");
  QMenu* reopen = form().MainMenus()->Menu("mruReopen");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(reopen, nullptr);
  emit file->aboutToShow();  // what opening File does
  QAction* entry = nullptr;
  for (QAction* action : reopen->actions()) {
    if (action->text().endsWith(path)) entry = action;
  }
  ASSERT_NE(entry, nullptr) << "File > Reopen lists the closed file";
  const QList<QAction*> items = reopen->actions();
  ASSERT_GE(items.size(), 3);
  EXPECT_TRUE(items[items.size() - 2]->isSeparator()) << "a separator, then the item that clears the list";
  entry->trigger();
  ASSERT_EQ(form().GetPageCount(), 2);
  EXPECT_EQ(form().windowTitle(), QStringLiteral("Wexo - ") + path);
  EXPECT_EQ(form().GetMemoControl(-1)->Lines().Get(0), u"remembered");
}

// The selection is drawn for a row of wide letters; its background and the darkest text inside
// it must be told apart at a glance.
TEST_F(MainWindowWalkTest, SelectedTextIsReadableInTheDefaultColours) {
  TQXMemo& memo = started();
  memo.SetText(u"MMMMMMMMMM\r\nWWWWWWWWWW\r\nbelow");
  for (const bool transparent : {true, false}) {
    // The selection mode is the colour theme's.
    SettingsIni->WriteBool(u"Theme_Windows", u"SelectionColorTransparent", transparent);
    form().ApplyColorTheme(&memo);
    form().ApplyEditorOptions(&memo);
    EXPECT_EQ(memo.TransparentSelection(), transparent) << "the options keep the selection mode";
    memo.SetHighlightLine(false);  // no frame of the caret's row inside the probe
    memo.SetSelection2(0, 0, 10, 1, false, false);
    memo.show();
    QCoreApplication::processEvents();
    const QImage image = memo.viewport()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QColor background = platform::qt::toQColor(memo.SelBkColor());
    // The first row's letters, clear of the caret at the selection's end.
    const platform::TRect first = memo.GetCharRect(0, 0);
    const platform::TRect last = memo.GetCharRect(9, 0);
    int backgroundPixels = 0;
    double best = 1.0;
    for (int y = first.Top; y < first.Bottom && y < image.height(); ++y) {
      for (int x = first.Left; x < last.Right && x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel == background) {
          ++backgroundPixels;
        } else {
          best = std::max(best, contrast(pixel, background));
        }
      }
    }
    EXPECT_GT(backgroundPixels, 0) << "transparent " << transparent << ": the selection is drawn";
    EXPECT_GE(best, 3.0) << "transparent " << transparent << ": text on the selection is hard to read";
  }
}

TEST_F(MainWindowWalkTest, ReadOnlySwitchesTheActiveTextDocument) {
  started();
  const QString text = write(QStringLiteral("notes.txt"), "first\r\nsecond\r\n");
  ASSERT_TRUE(form().OpenDocument(text, 50001, false, false, false, false, {}, false));
  form().PageControl1Change();
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  QAction* action = form().ActionList()->Action("ReadOnlyAction");
  ASSERT_NE(action, nullptr);
  form().ActionList()->UpdateAll();
  EXPECT_TRUE(action->isEnabled());
  EXPECT_TRUE(action->isCheckable());
  EXPECT_FALSE(action->isChecked());

  ASSERT_TRUE(form().ActionList()->Execute("ReadOnlyAction"));
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_TRUE(action->isChecked());
  EXPECT_EQ(panel(spDocumentState), QStringLiteral("Read only"));
  type(memo, QStringLiteral("x"));
  EXPECT_EQ(memo->Lines().Get(0), u"first") << "a read-only document takes no typing";

  ASSERT_TRUE(form().ActionList()->Execute("ReadOnlyAction"));
  EXPECT_FALSE(memo->ReadOnly());
  EXPECT_FALSE(action->isChecked());
  EXPECT_TRUE(panel(spDocumentState).isEmpty());

  // A binary document is no text document: the command is not offered.
  const QString binary = write(QStringLiteral("program.exe"), QByteArray("MZ\x90\0\3\0\0\0\xff\xff\0\0", 12));
  ASSERT_TRUE(form().OpenDocument(binary, 50001, false, false, false, false, {}, false));
  form().PageControl1Change();
  ASSERT_TRUE(form().GetMemoControl(-1)->BinaryMode());
  form().ActionList()->UpdateAll();
  EXPECT_FALSE(action->isEnabled());
  EXPECT_FALSE(form().ActionList()->Execute("ReadOnlyAction"));
  EXPECT_FALSE(form().GetMemoControl(-1)->ReadOnly());
}

}  // namespace
