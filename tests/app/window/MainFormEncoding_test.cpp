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
#include "app/settings/LanguageFiles.h"
#include "text/ini/MemIni.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "text/loadsave/DocumentWriter.h"

using namespace wexo;
using namespace wexo::app;

namespace {

/** The bytes ICU writes for text under a converter name, with the given mark in front. */
QByteArray encodingIcuBytes(const char* converter, std::u16string_view text, const QByteArray& mark) {
  // ICU calls return at once when status already holds a failure, so one variable carries an error
  // from the callback setup through the conversion to the last check. It has to start as
  // U_ZERO_ERROR.
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(converter, &status);
  EXPECT_TRUE(U_SUCCESS(status)) << converter;
  if (U_FAILURE(status)) return {};
  // No substitution: a character the page lacks would be a fault of the test's text.
  ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // Four bytes a unit plus 16 is more than these pages need; UTF-8, for one, takes at most three
  // bytes for a UTF-16 unit. Were it too small, ICU would report an overflow as a failure and the
  // check below would show it.
  std::string out(text.size() * 4 + 16, '\0');
  const int32_t length = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                         static_cast<int32_t>(text.size()), &status);
  ucnv_close(conv);
  EXPECT_TRUE(U_SUCCESS(status)) << converter;
  // Cut to the length ICU returns, because the buffer is larger and padded with zeros. The mark is
  // added by hand, since the converters named with LE or BE write none.
  return mark + QByteArray(out.data(), length);
}

class MainFormEncodingTest : public test::MainWindowFixture {
protected:
  // Opens a file and returns the editor that is active afterwards, so menu commands triggered next
  // act on it. EXPECT is used because the ASSERT macros do not compile in a function that returns
  // a value.
  TQXMemo& openAs(const QString& path, int codePage) {
    EXPECT_TRUE(form().OpenDocument(path, codePage, false, false, false, false, {}, false));
    form().PageControl1Change();
    TQXMemo* memo = form().GetMemoControl(-1);
    EXPECT_NE(memo, nullptr);
    return *memo;
  }
  // Opened without the Text flag, so CR and LF arrive exactly as they are on disk. A file that
  // cannot be opened gives an empty array, which then differs from the expected bytes.
  static QByteArray readBytes(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  QAction* item(const char* name) { return form().MainMenus()->Item(name); }
  /** The item of a code page in the list of every code page. */
  QAction* codePageItem(int codePage) {
    // The list is a submenu found by its object name below the Encoding menu. A missing menu or
    // page gives nullptr.
    QMenu* encoding = form().MainMenus()->Menu("emfEncoding");
    QMenu* pages = encoding != nullptr ? encoding->findChild<QMenu*>(QStringLiteral("emfCodePages")) : nullptr;
    if (pages == nullptr) return nullptr;
    for (QAction* action : pages->actions()) {
      // An action without this property reads as 0, which matches none of the pages asked for
      // here.
      if (action->property("wexoCodePage").toInt() == codePage) return action;
    }
    return nullptr;
  }
};

// Each case starts from a UTF-8 file, changes the encoding by menu, saves, compares the bytes on
// disk with ICU's, then opens the file again and compares the text. The first half checks writing
// against an independent encoder, the second checks reading.
TEST_F(MainFormEncodingTest, EachEncodingIsSavedAsIcuWritesItAndReadsBackTheSameText) {
  // The euro sign lies outside Latin-1 but has a byte of its own in windows-1252, so plain Latin-1
  // output would not match.
  const std::u16string latin = u"Gr\u00fc\u00dfe, caf\u00e9 \u20ac 5\r\nzweite Zeile";
  const std::u16string japanese = u"\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8 abc\r\n\u4e8c\u884c\u76ee";
  const std::u16string chinese = u"\u4e2d\u6587\u6587\u672c abc\r\n\u7b2c\u4e8c\u884c \u00b7";
  // Characters beyond the first 65,536 are two units each.
  const std::u16string wide = u"smile \U0001F600 \u00e9\r\n\U00020BB7 line two";
  const QByteArray utf8Mark("\xEF\xBB\xBF");
  struct Case {
    const char* item;     // a Format > Encoding item, or nullptr for the code-page list
    int codePage;         // the list's code page; the page the file is read back with
    // Also the label that a failed check prints for its case.
    const char* converter;
    // The bytes expected in front of the text; empty when the file must start with the text
    // itself.
    QByteArray mark;
    const std::u16string* text;
    // The item that must be ticked afterwards. Pages taken from the list share emfAnsi, and their
    // entry in the list is ticked as well.
    const char* ticked;
    bool markedStart;     // the file starts as UTF-8 with a mark, else without
  };
  // The two UTF-8 cases start in the opposite state, without a mark for emfUTF8 and with one for
  // emfUTF8wo. The code page stays 65001 there, so the mark is the one thing that changes and that
  // can set Modified.
  const Case cases[] = {
      {"emfUTF8", 65001, "UTF-8", utf8Mark, &wide, "emfUTF8", false},
      {"emfUTF8wo", 65001, "UTF-8", QByteArray(), &wide, "emfUTF8wo", true},
      {"emfUTF16", 1200, "UTF-16LE", QByteArray("\xFF\xFE"), &latin, "emfUTF16", false},
      {"emfUTF16wo", 1200, "UTF-16LE", QByteArray(), &japanese, "emfUTF16wo", true},
      {"emfUTF16BE", 1201, "UTF-16BE", QByteArray("\xFE\xFF"), &wide, "emfUTF16BE", false},
      {"emfUTF16BEwo", 1201, "UTF-16BE", QByteArray(), &latin, "emfUTF16BEwo", false},
      {nullptr, 1252, "windows-1252", QByteArray(), &latin, "emfAnsi", true},
      {nullptr, 932, "Shift_JIS", QByteArray(), &japanese, "emfAnsi", false},
      {nullptr, 936, "windows-936", QByteArray(), &chinese, "emfAnsi", false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.converter);
    SCOPED_TRACE(c.item != nullptr ? c.item : "code-page list");
    const QByteArray utf8 = QString::fromStdU16String(*c.text).toUtf8();
    // The index gives each case its own file, enc0.txt to enc8.txt, so no case reads what another
    // has saved.
    const QString path = write(QStringLiteral("enc%1.txt").arg(index++), c.markedStart ? utf8Mark + utf8 : utf8);
    TQXMemo& memo = openAs(path, 65001);
    ASSERT_EQ(memo.UseBOM(), c.markedStart);
    QAction* command = c.item != nullptr ? item(c.item) : codePageItem(c.codePage);
    ASSERT_NE(command, nullptr);
    command->trigger();
    EXPECT_EQ(memo.Lines().CodePage(), static_cast<std::uint32_t>(c.codePage));
    EXPECT_TRUE(memo.Modified());
    EXPECT_TRUE(item(c.ticked)->isChecked());
    if (c.item == nullptr) {
      EXPECT_TRUE(codePageItem(c.codePage)->isChecked());
    }
    // Each text fits its target page, so the question about characters that would be lost must not
    // appear.
    EXPECT_TRUE(FPrompts.isEmpty()) << FPrompts.join(QLatin1Char('\n')).toStdString();

    ASSERT_TRUE(form().Saving().SaveDocumentAndReport());
    EXPECT_EQ(readBytes(path), encodingIcuBytes(c.converter, *c.text, c.mark));

    form().Saving().CloseDocument();
    // The page is named because several cases leave a file without a mark, such as UTF-16 from
    // emfUTF16wo.
    TQXMemo& again = openAs(path, c.codePage);
    EXPECT_EQ(again.GetText(), *c.text);
    form().Saving().CloseDocument();
  }
}

namespace {

/** Saves cut into pieces of this many units, so that a few hundred rows make several. */
class EncodingSavePieces {
public:
  // Sets the new piece size and keeps the value the hook hands back. The destructor restores it
  // even when an ASSERT leaves the test early; a copy would restore it a second time, so copying
  // is deleted.
  explicit EncodingSavePieces(std::size_t units) : FBefore(test_hooks::exchangeSavePieceUnits(units)) {}
  ~EncodingSavePieces() { test_hooks::exchangeSavePieceUnits(FBefore); }
  EncodingSavePieces(const EncodingSavePieces&) = delete;
  EncodingSavePieces& operator=(const EncodingSavePieces&) = delete;

private:
  std::size_t FBefore;
};

/** Rows of every length up to 120 from a few characters, one of them edited after the load. */
std::u16string encodingLongText(std::u16string_view characters, std::size_t rows) {
  std::u16string text;
  for (std::size_t row = 0; row < rows; ++row) {
    // Rows 7, 14 and so on are preceded by a bare LF, the others by CR LF, so the breaks are mixed
    // and a save that made them uniform would change the bytes.
    if (row > 0) text += row % 7 == 0 ? u"\n" : u"\r\n";
    // Row lengths run from 0 to 120 and start again: row 120 has 120 units, row 121 none. The
    // choice depends on row and k alone, so each run builds the same text; with eight characters
    // row 2 takes number 62 % 8 = 6, then 69 % 8 = 5.
    for (std::size_t k = 0; k < row % 121; ++k) text += characters[(row * 31 + k * 7) % characters.size()];
  }
  return text;
}

}  // namespace

// The 700 rows come to 42,064 units with their breaks, far more than one piece of 1,024, so each
// save crosses many piece borders at shifting places within the rows.
TEST_F(MainFormEncodingTest, ALongDocumentSavedInPiecesHoldsTheBytesIcuWrites) {
  // A named object, so the small piece size holds until the test ends; a temporary would restore
  // the old size before the first save.
  const EncodingSavePieces pieces(1024);
  struct Case {
    const char* item;
    int codePage;
    const char* converter;
    QByteArray mark;
    std::u16string_view characters;
  };
  const Case cases[] = {
      {"emfUTF16wo", 1200, "UTF-16LE", QByteArray(), u"ab c\t\u00e9\u6f22\U0001F600"},
      {"emfUTF16BE", 1201, "UTF-16BE", QByteArray("\xFE\xFF"), u"ab c\t\u00e9\u6f22\U0001F600"},
      {nullptr, 1252, "windows-1252", QByteArray(), u"ab c\t\u00e9\u20ac\u00ff"},
      {nullptr, 1251, "windows-1251", QByteArray(), u"ab c\t\u0436\u042f\u2116"},
      {nullptr, 932, "Shift_JIS", QByteArray(), u"ab c\t\u65e5\u30c6\uff71"},
      {nullptr, 936, "windows-936", QByteArray(), u"ab c\t\u4e2d\u6587\u00b7"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.converter);
    const std::u16string text = encodingLongText(c.characters, 700);
    const QString path = write(QStringLiteral("long%1.txt").arg(index++), QString::fromStdU16String(text).toUtf8());
    TQXMemo& memo = openAs(path, 65001);
    // One edited row among the loaded ones.
    memo.SetTextCursor(0, 350, true);
    memo.InsertChar(u'x');
    // The expected text is read from the editor after the edit, and the check below proves that
    // the x arrived.
    std::u16string expected = memo.GetText();
    ASSERT_NE(expected, text);
    QAction* command = c.item != nullptr ? item(c.item) : codePageItem(c.codePage);
    ASSERT_NE(command, nullptr);
    command->trigger();
    ASSERT_EQ(memo.Lines().CodePage(), static_cast<std::uint32_t>(c.codePage));
    EXPECT_TRUE(FPrompts.isEmpty()) << FPrompts.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(form().Saving().SaveDocumentAndReport());
    // Compared inside EXPECT_TRUE, so a mismatch does not print tens of thousands of bytes.
    EXPECT_TRUE(readBytes(path) == encodingIcuBytes(c.converter, expected, c.mark));
    form().Saving().CloseDocument();
    TQXMemo& again = openAs(path, c.codePage);
    EXPECT_TRUE(again.GetText() == expected);
    form().Saving().CloseDocument();
  }
}

TEST_F(MainFormEncodingTest, ACodePageThatCannotHoldTheTextIsTakenOnlyWhenTheUserSaysSo) {
  const QString path = write(QStringLiteral("loss.txt"), QString::fromStdU16String(u"ok\r\na\u6f22b\u5b57").toUtf8());
  TQXMemo& memo = openAs(path, 65001);
  ASSERT_EQ(memo.Lines().CodePage(), 65001u);

  // The answer has to be set before the trigger, because the question is asked and answered while
  // the command runs. FPrompts keeps growing, so the sizes below count from the start of the test.
  FAnswer = mrNo;
  codePageItem(1252)->trigger();
  ASSERT_EQ(FPrompts.size(), 1);
  EXPECT_TRUE(FPrompts[0].contains(QStringLiteral("2 character"))) << FPrompts[0].toStdString();
  EXPECT_TRUE(FPrompts[0].contains(QStringLiteral("line 2, column 2"))) << FPrompts[0].toStdString();
  EXPECT_EQ(memo.Lines().CodePage(), 65001u) << "No keeps the encoding";
  EXPECT_FALSE(memo.Modified());
  EXPECT_FALSE(memo.CanUndo());
  // A checkable QAction flips its own tick when triggered, so after No the menu has to be put
  // right as well as the document.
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

TEST_F(MainFormEncodingTest, TheCodePageListTakesItsCaptionFromTheLanguage) {
  openAs(write(QStringLiteral("caption.txt"), "x"), 65001);
  QMenu* encoding = form().MainMenus()->Menu("emfEncoding");
  ASSERT_NE(encoding, nullptr);
  QMenu* pages = encoding->findChild<QMenu*>(QStringLiteral("emfCodePages"));
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(LanguageIni, nullptr);
  LanguageIni->WriteString(u"Menu", u"4056", u"&Codetabellen");
  // Emitting the signal is enough to refresh the caption; the menu need not appear on screen.
  encoding->aboutToShow();
  EXPECT_EQ(pages->title(), QStringLiteral("&Codetabellen"));
  // Without the entry the built-in caption must return. Deleting it also takes the test's entry
  // out of the shared language table.
  LanguageIni->DeleteKey(u"Menu", u"4056");
  encoding->aboutToShow();
  EXPECT_EQ(pages->title(), QStringLiteral("Code &pages"));
}

TEST_F(MainFormEncodingTest, LineBreakCommandsConvertEveryBreakAndMarkOnlyDocumentsWithBreaks) {
  // Two CR LF and one LF, which is why the document counts as mixed.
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
  // The type changes but the bytes to be saved would not, so the document must not ask to be
  // saved.
  EXPECT_FALSE(one.Modified()) << "a single row has no break to write";
}

TEST_F(MainFormEncodingTest, AnEditorConfigEndOfLineKeepsTheMenuAndPanelsTruthful) {
  const QString path = write(QStringLiteral("fixed.txt"), "a\r\nb\r\n");
  TQXMemo& memo = openAs(path, 65001);
  // The rule is set on the editor directly, so no .editorconfig file is needed on disk.
  memo.SetEdCfg_EndOfLine("CRLF");
  // The command is refused: type, tick and panel stay with CRLF, the document stays unmodified,
  // and the status bar names the reason.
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
  // The edit goes into an ASCII row, where X is the same byte in both pages. The first row stays
  // as loaded, so it shows whether the original bytes are decoded anew.
  memo.SetTextCursor(0, 1, true);
  memo.InsertChar(u'X');
  memo.SetBookmark(2, 4);
  memo.Lines().GetMutableLineAttribute(1)->SetLinemark(true);

  // Reopening works from the document's own bytes with the unsaved X in them. Reading the file
  // again would lose the edit, and the file itself must still lack the X afterwards.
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
  // The click handler is called directly with the panel's number. Each menu is hidden again before
  // the next step, since an open popup would stay up.
  form().StatusBar->OnPanelClick(spEncoding);
  EXPECT_TRUE(encoding->isVisible());
  encoding->hide();
  form().StatusBar->OnPanelClick(spDocumentType);
  EXPECT_TRUE(newline->isVisible());
  newline->hide();
}

}  // namespace
