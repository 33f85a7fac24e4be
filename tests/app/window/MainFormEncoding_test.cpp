// Format > Encoding and Newline format in the real main window: a document opened, given another
// encoding, saved and opened again holds the bytes ICU makes of its text; a code page that cannot
// hold some characters is not taken without asking; line-break commands, the .editorconfig that
// fixes them, reopening a document's own bytes under another code page, and the status panels
// that open the same menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <unicode/ucnv.h>

#include "../MainWindowFixture.h"
#include "app/commands/MainMenus.h"
#include "app/saving/Saving.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"

using namespace wexo;
using namespace wexo::app;

namespace {

/** The bytes ICU writes for text under a converter name, with the given mark in front. */
QByteArray encodingIcuBytes(const char* converter, std::u16string_view text, const QByteArray& mark) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(converter, &status);
  EXPECT_TRUE(U_SUCCESS(status)) << converter;
  if (U_FAILURE(status)) return {};
  // No substitution: a character the page lacks would be a fault of the test's text.
  ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  std::string out(text.size() * 4 + 16, '\0');
  const int32_t length = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                         static_cast<int32_t>(text.size()), &status);
  ucnv_close(conv);
  EXPECT_TRUE(U_SUCCESS(status)) << converter;
  return mark + QByteArray(out.data(), length);
}

class MainFormEncodingTest : public test::MainWindowFixture {
protected:
  TQXMemo& openAs(const QString& path, int codePage) {
    EXPECT_TRUE(form().OpenDocument(path, codePage, false, false, false, false, {}, false));
    form().PageControl1Change();
    TQXMemo* memo = form().GetMemoControl(-1);
    EXPECT_NE(memo, nullptr);
    return *memo;
  }
  static QByteArray readBytes(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  QAction* item(const char* name) { return form().MainMenus()->Item(name); }
  /** The item of a code page in the list of every code page. */
  QAction* codePageItem(int codePage) {
    QMenu* encoding = form().MainMenus()->Menu("emfEncoding");
    QMenu* pages = encoding != nullptr ? encoding->findChild<QMenu*>(QStringLiteral("emfCodePages")) : nullptr;
    if (pages == nullptr) return nullptr;
    for (QAction* action : pages->actions()) {
      if (action->property("wexoCodePage").toInt() == codePage) return action;
    }
    return nullptr;
  }
};

TEST_F(MainFormEncodingTest, EachEncodingIsSavedAsIcuWritesItAndReadsBackTheSameText) {
  const std::u16string latin = u"Gr\u00fc\u00dfe, caf\u00e9 \u20ac 5\r\nzweite Zeile";
  const std::u16string japanese = u"\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8 abc\r\n\u4e8c\u884c\u76ee";
  struct Case {
    const char* item;     // a Format > Encoding item, or nullptr for the code-page list
    int codePage;         // the list's code page; the page the file is read back with
    const char* converter;
    QByteArray mark;
    const std::u16string* text;
    const char* ticked;
  };
  const Case cases[] = {
      {"emfUTF8", 65001, "UTF-8", QByteArray("\xEF\xBB\xBF"), &latin, "emfUTF8"},
      {"emfUTF16", 1200, "UTF-16LE", QByteArray("\xFF\xFE"), &latin, "emfUTF16"},
      {"emfUTF16wo", 1200, "UTF-16LE", QByteArray(), &japanese, "emfUTF16wo"},
      {"emfUTF16BE", 1201, "UTF-16BE", QByteArray("\xFE\xFF"), &japanese, "emfUTF16BE"},
      {"emfUTF16BEwo", 1201, "UTF-16BE", QByteArray(), &latin, "emfUTF16BEwo"},
      {nullptr, 1252, "windows-1252", QByteArray(), &latin, "emfAnsi"},
      {nullptr, 932, "Shift_JIS", QByteArray(), &japanese, "emfAnsi"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.converter);
    // The document starts as UTF-8 with a mark except where that is the encoding wanted.
    const bool plainStart = c.item == nullptr || std::string_view(c.item) != "emfUTF8";
    const QByteArray utf8 = QString::fromStdU16String(*c.text).toUtf8();
    const QString path = write(QStringLiteral("enc%1.txt").arg(index++), plainStart ? utf8 : QByteArray("\xEF\xBB\xBF") + utf8);
    TQXMemo& memo = openAs(path, 65001);
    if (!plainStart) {
      // UTF-8 without mark first, so that the UTF-8 item is a change.
      item("emfUTF8wo")->trigger();
      ASSERT_FALSE(memo.UseBOM());
    }
    QAction* command = c.item != nullptr ? item(c.item) : codePageItem(c.codePage);
    ASSERT_NE(command, nullptr);
    command->trigger();
    EXPECT_EQ(memo.Lines().CodePage(), static_cast<std::uint32_t>(c.codePage));
    EXPECT_TRUE(memo.Modified());
    EXPECT_TRUE(item(c.ticked)->isChecked());
    if (c.item == nullptr) EXPECT_TRUE(codePageItem(c.codePage)->isChecked());
    EXPECT_TRUE(FPrompts.isEmpty()) << FPrompts.join(QLatin1Char('\n')).toStdString();

    ASSERT_TRUE(form().Saving().SaveDocumentAndReport());
    EXPECT_EQ(readBytes(path), encodingIcuBytes(c.converter, *c.text, c.mark));

    form().Saving().CloseDocument();
    TQXMemo& again = openAs(path, c.codePage);
    EXPECT_EQ(again.GetText(), *c.text);
    form().Saving().CloseDocument();
  }
}

TEST_F(MainFormEncodingTest, ACodePageThatCannotHoldTheTextIsTakenOnlyWhenTheUserSaysSo) {
  const QString path = write(QStringLiteral("loss.txt"), QString::fromStdU16String(u"ok\r\na\u6f22b\u5b57").toUtf8());
  TQXMemo& memo = openAs(path, 65001);
  ASSERT_EQ(memo.Lines().CodePage(), 65001u);

  FAnswer = mrNo;
  codePageItem(1252)->trigger();
  ASSERT_EQ(FPrompts.size(), 1);
  EXPECT_TRUE(FPrompts[0].contains(QStringLiteral("2 character"))) << FPrompts[0].toStdString();
  EXPECT_TRUE(FPrompts[0].contains(QStringLiteral("line 2, column 2"))) << FPrompts[0].toStdString();
  EXPECT_EQ(memo.Lines().CodePage(), 65001u) << "No keeps the encoding";
  EXPECT_FALSE(memo.Modified());
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_FALSE(codePageItem(1252)->isChecked());
  EXPECT_TRUE(item("emfUTF8wo")->isChecked());

  FAnswer = mrYes;
  codePageItem(1252)->trigger();
  EXPECT_EQ(FPrompts.size(), 2);
  EXPECT_EQ(memo.Lines().CodePage(), 1252u);
  EXPECT_TRUE(memo.Modified());

  // A Unicode form holds everything: no question.
  item("emfUTF16")->trigger();
  EXPECT_EQ(FPrompts.size(), 2);
  EXPECT_EQ(memo.Lines().CodePage(), 1200u);
}

TEST_F(MainFormEncodingTest, LineBreakCommandsConvertEveryBreakAndMarkOnlyDocumentsWithBreaks) {
  const QString path = write(QStringLiteral("breaks.txt"), "one\r\ntwo\nthree\r\n");
  TQXMemo& memo = openAs(path, 65001);
  EXPECT_TRUE(item("emfMixed")->isChecked());

  item("emfLF")->trigger();
  EXPECT_EQ(memo.Lines().SysTextType(), TSysTextType::sttUnix);
  EXPECT_TRUE(item("emfLF")->isChecked());
  EXPECT_FALSE(item("emfMixed")->isChecked());
  EXPECT_TRUE(memo.Modified());
  EXPECT_TRUE(panel(spDocumentType).endsWith(QStringLiteral("(Unix)"))) << panel(spDocumentType).toStdString();
  ASSERT_TRUE(form().Saving().SaveDocumentAndReport());
  EXPECT_EQ(readBytes(path), QByteArray("one\ntwo\nthree\n"));

  item("emfCR")->trigger();
  ASSERT_TRUE(form().Saving().SaveDocumentAndReport());
  EXPECT_EQ(readBytes(path), QByteArray("one\rtwo\rthree\r"));

  const QString single = write(QStringLiteral("single.txt"), "only row");
  TQXMemo& one = openAs(single, 65001);
  item("emfLF")->trigger();
  EXPECT_EQ(one.Lines().SysTextType(), TSysTextType::sttUnix);
  EXPECT_FALSE(one.Modified()) << "a single row has no break to write";
}

TEST_F(MainFormEncodingTest, AnEditorConfigEndOfLineKeepsTheMenuAndPanelsTruthful) {
  const QString path = write(QStringLiteral("fixed.txt"), "a\r\nb\r\n");
  TQXMemo& memo = openAs(path, 65001);
  memo.SetEdCfg_EndOfLine("CRLF");
  item("emfLF")->trigger();
  EXPECT_EQ(memo.Lines().SysTextType(), TSysTextType::sttWindows);
  EXPECT_TRUE(item("emfCRLF")->isChecked());
  EXPECT_FALSE(item("emfLF")->isChecked());
  EXPECT_FALSE(memo.Modified());
  EXPECT_TRUE(panel(spDocumentType).endsWith(QStringLiteral("(Windows)"))) << panel(spDocumentType).toStdString();
  EXPECT_TRUE(form().StatusBar->SimpleText().contains(QStringLiteral(".editorconfig")));
}

TEST_F(MainFormEncodingTest, ReopeningUnderAnotherCodePageKeepsEditsBookmarksAndLineMarks) {
  // "Privet" in code page 1251, opened as 1252.
  const QString path = write(QStringLiteral("cyr.txt"), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\nsecond\r\nthird"));
  TQXMemo& memo = openAs(path, 1252);
  ASSERT_EQ(memo.Lines().GetLineView(0), u"\u00cf\u00f0\u00e8\u00e2\u00e5\u00f2");
  memo.SetTextCursor(0, 1, true);
  memo.InsertChar(u'X');
  memo.SetBookmark(2, 4);
  memo.Lines().GetMutableLineAttribute(1)->SetLinemark(true);

  form().ReopenActiveDocument(1251, false, -1);
  TQXMemo* reopened = form().GetMemoControl(-1);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->Lines().CodePage(), 1251u);
  EXPECT_EQ(reopened->GetText(), u"\u041f\u0440\u0438\u0432\u0435\u0442\r\nXsecond\r\nthird");
  EXPECT_TRUE(reopened->Modified()) << "the unsaved edit is still unsaved";
  EXPECT_EQ(reopened->GetBookmark(2), 4);
  EXPECT_TRUE(reopened->Lines().GetLineAttribute(1).Linemark());
  EXPECT_TRUE(item("emfAnsi")->isChecked());
  EXPECT_EQ(readBytes(path), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\nsecond\r\nthird")) << "the file is not touched";

  // As binary data and back.
  form().ReopenActiveDocument(0, false, -1);
  EXPECT_TRUE(reopened->BinaryMode());
  EXPECT_TRUE(reopened->HexView());
  form().ReopenActiveDocument(1251, false, -1);
  EXPECT_FALSE(reopened->BinaryMode());
  EXPECT_FALSE(reopened->HexView());
  EXPECT_EQ(reopened->GetText(), u"\u041f\u0440\u0438\u0432\u0435\u0442\r\nXsecond\r\nthird");
}

TEST_F(MainFormEncodingTest, TheEncodingAndLineBreakPanelsOpenTheFormatSubmenus) {
  const QString path = write(QStringLiteral("panels.txt"), "x\r\ny");
  openAs(path, 65001);
  QMenu* encoding = form().MainMenus()->Menu("emfEncoding");
  QMenu* newline = form().MainMenus()->Menu("emfNewlineFormat");
  ASSERT_NE(encoding, nullptr);
  ASSERT_NE(newline, nullptr);
  form().StatusBar->OnPanelClick(spEncoding);
  EXPECT_TRUE(encoding->isVisible());
  encoding->hide();
  form().StatusBar->OnPanelClick(spDocumentType);
  EXPECT_TRUE(newline->isVisible());
  newline->hide();
}

}  // namespace
