// The abbreviation commands of a main window with the shipped data and highlighters, keys sent to
// the window (its shortcuts compete for them): Tab expansion with the caret in the first field,
// the fields walked with Tab and Shift+Tab, one Undo for the whole expansion, Save during a clip,
// CSS property completion, clips with variables, the preview hint, the abbreviation dialog with
// its history, and the cap's message for an abbreviation too large.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include "../../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/tools/EmmetAbbreviationForm.h"
#include "app/window/MainForm.h"
#include "platform/Codec.h"
#include "memo/clips/QXMemoClips.h"
#include "memo/completion/QXAutoForm.h"
#include "memo/completion/QXMemoCompletion.h"
#include "memo/hints/QXHintWindow.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

std::string WinUtf8(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }

class EmmetWindowTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A fresh installation: the shipped highlighters, abbreviation data and first-start settings.
    for (const char* folder : {"Syntax", "Data"}) CopyTree(QString::fromLatin1(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral(WEXO_SHIPPED_DATA "/Wexo.defaults.ini"), settingsFolder() + QStringLiteral("/Wexo.defaults.ini")));
  }
  void CopyTree(const QString& folder) const {
    const QString from = QStringLiteral(WEXO_SHIPPED_DATA "/") + folder;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString source = it.next();
      const QString target = settingsFolder() + QLatin1Char('/') + folder + source.mid(from.size());
      QDir().mkpath(QFileInfo(target).absolutePath());
      QFile::remove(target);
      ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
    }
  }
  /** A document of that extension, its text, the caret at its start and the window active. */
  TQXMemo& Started(const QString& extension, const QByteArray& text = {}) {
    form().resize(800, 600);
    form().show();
    const QString path = write(QStringLiteral("doc") + QString::number(++FDocuments) + QLatin1Char('.') + extension, text);
    EXPECT_TRUE(form().OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false));
    form().PageControl1Change();
    TQXMemo& memo = *form().GetMemoControl(-1);
    EXPECT_EQ(form().FMemo, &memo);
    memo.SetAutoIndent(false);
    memo.SetTextCursor(0, 0, true);
    form().activateWindow();
    memo.setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
    form().ActionList()->UpdateAll();  // as the window's timer does a moment later
    return memo;
  }
  int FDocuments = 0;
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(form().windowHandle(), static_cast<Qt::Key>(key), mods);
  }
  void Type(const QString& s) {
    for (const QChar c : s) QTest::keyClick(form().windowHandle(), c.toLatin1());
  }
  /** The text with every line break shown as CR LF. */
  static std::string Text(const TQXMemo& memo) {
    std::string t = WinUtf8(memo.GetText()), out;
    for (const char c : t) {
      if (c == '\r') continue;
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }
  static std::pair<int, int> Caret(const TQXMemo& memo) { return {memo.CurX(), memo.CurY()}; }
};

TEST_F(EmmetWindowTest, TabExpandsWalksTheFieldsAndOneUndoTakesItBack) {
  TQXMemo& memo = Started(QStringLiteral("html"));
  Type(QStringLiteral("ul>li.item$*3"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(memo),
            "<ul>\r\n\t<li class=\"item1\"></li>\r\n\t<li class=\"item2\"></li>\r\n\t<li class=\"item3\"></li>\r\n</ul>");
  EXPECT_EQ(Caret(memo), (std::pair{19, 1}));
  EXPECT_TRUE(memo.Clips().Active());
  Type(QStringLiteral("a"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Caret(memo), (std::pair{19, 2}));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Caret(memo), (std::pair{19, 3}));
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Caret(memo), (std::pair{19, 2}));

  // Save while the clip is active: the file holds what the user sees.
  const QString path = file(QStringLiteral("list.html"));
  ASSERT_EQ(memo.SaveToFile(path.toStdString(), TMemoSaveFlags{}).Status, TSaveResult::TStatus::Saved);
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_FALSE(bytes.contains("{#"));
  EXPECT_TRUE(bytes.contains("<li class=\"item1\">a</li>"));

  Key(Qt::Key_Escape);
  EXPECT_FALSE(memo.Clips().Active());
  Key(Qt::Key_Z, Qt::ControlModifier);  // the typed "a"
  Key(Qt::Key_Z, Qt::ControlModifier);  // the whole expansion
  EXPECT_EQ(Text(memo), "ul>li.item$*3");
}

TEST_F(EmmetWindowTest, ShiftEnterExpandsAndUnknownAbbreviationsLeaveTheTab) {
  TQXMemo& memo = Started(QStringLiteral("html"));
  Type(QStringLiteral("p.intro"));
  Key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(Text(memo), "<p class=\"intro\"></p>");
  EXPECT_EQ(Caret(memo), (std::pair{17, 0}));

  // A plain text document has no Emmet syntax: Tab is a tab.
  TQXMemo& plain = Started(QStringLiteral("txt"));
  Type(QStringLiteral("div"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(plain), "div\t");
}

TEST_F(EmmetWindowTest, TabInsideAStringACommentOrATagIsATab) {
  TQXMemo& memo = Started(QStringLiteral("html"), "<a title=\"x p y\">\n<!-- p -->\n<p p >\np ");
  struct Case {
    int X, Y;
    const char* Row;
  };
  for (const Case& c : {Case{13, 0, "<a title=\"x p\t y\">"}, Case{6, 1, "<!-- p\t -->"}, Case{4, 2, "<p p\t >"},
                        Case{1, 3, "<p></p> "}}) {
    memo.SetTextCursor(c.X, c.Y, true);
    Key(Qt::Key_Tab);
    EXPECT_EQ(WinUtf8(memo.Lines().GetLineView(c.Y)), c.Row) << c.Y;
  }
}

TEST_F(EmmetWindowTest, StyleSheetsCompleteAPropertyAndTakeSnippets) {
  TQXMemo& memo = Started(QStringLiteral("css"), "a {\r\n\r\n}");
  memo.SetTextCursor(0, 1, true);
  Type(QStringLiteral("colorx"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(memo), "a {\r\ncolorx: ;\r\n}");
  EXPECT_EQ(Caret(memo), (std::pair{8, 1}));
}

TEST_F(EmmetWindowTest, ClipsResolveTheirVariablesAndTheSelection) {
  write(QStringLiteral("config/Wexo/Data/Clips/Abbreviations.XML"),
        "<?xml version=\"1.0\"?><clips><list>"
        "<syntax text=\"Html\"><clip text=\"bold\" valueA=\"%%&#xC2;&#xA0;&#xC2;&#xBB;&#xC2;&#xA0;[[name]]=@tab foo&#xC2;&#xA0;&#xC2;&#xBB;&#xC2;&#xA0;"
        "%x%=@csel&#xC2;&#xA0;&#xC2;&#xBB;&#xC2;&#xA0;%%&#xC2;&#xA0;&#xC2;&#xBB;&#xC2;&#xA0;&lt;b&gt;[[name]]&lt;/b&gt;%x%\"/>"
        "<clip text=\"div\" valueA=\"no header\"/></syntax></list></clips>");
  TQXMemo& memo = Started(QStringLiteral("html"));
  Type(QStringLiteral("bold"));
  Key(Qt::Key_Tab);
  // "@csel" takes the selection; when Tab expands, the selection is the abbreviation: no text.
  EXPECT_EQ(Text(memo), "<b>foo</b>");
  EXPECT_EQ(WinUtf8(memo.GetSelectionText()), "foo");

  std::vector<app::TMainForm::TAbbreviationEntry> entries;
  form().GetAbbreviationClips(entries);
  form().GetEmmetNames(memo, entries);
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(WinUtf8(entries[0].Text), "bold");
  EXPECT_EQ(entries[0].Image, 1);
  EXPECT_TRUE(entries.back().IsEmmet);

  // A clip without a header expands to nothing; the engine is asked instead.
  memo.SetText(u"");
  Type(QStringLiteral("div"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(memo), "<div></div>");

  // The preview of a clip with title "#" gives its stops.
  std::u16string title = u"#";
  bool multi = false;
  EXPECT_EQ(WinUtf8(form().AbbreviationPreview(u"bold", false, title, false, multi)), "<b>{#1 foo}</b>");
  EXPECT_EQ(WinUtf8(title), "1");
}

TEST_F(EmmetWindowTest, ThePreviewHintAndEnterExpandIt) {
  TQXMemo& memo = Started(QStringLiteral("html"));
  Type(QStringLiteral("span"));
  Key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);

  ASSERT_TRUE(memo.AbbreviationHintVisible());
  EXPECT_TRUE(memo.AbbreviationHintText().contains(QStringLiteral("<span></span>")));
  EXPECT_TRUE(memo.AbbreviationHintText().endsWith(QStringLiteral("Press [ENTER] to expand")));
  // The editor's own hint window: the caption in its header, inside the editor.
  const TQXHintWindow* hint = memo.Hints().HintFormIfAny();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->parentWidget(), memo.viewport());
  EXPECT_EQ(hint->Active, 10);
  EXPECT_TRUE(WinUtf8(hint->list.front()).ends_with("(html)")) << WinUtf8(hint->list.front());
  EXPECT_TRUE(memo.viewport()->rect().contains(hint->geometry()));
  // Beside the caret on its row, not over the text before it.
  const platform::TRect caret = memo.GetCharRect(memo.CurX(), memo.CurY());
  EXPECT_EQ(hint->pos(), QPoint(caret.Left + 2 * memo.CellSize().W, caret.Top));
  Key(Qt::Key_Return);
  EXPECT_FALSE(memo.AbbreviationHintVisible());
  EXPECT_EQ(Text(memo), "<span></span>");

  // A large expansion previews its first lines and still tells how to expand it.
  memo.SetText(u"");
  Type(QStringLiteral("li*500"));
  Key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(memo.AbbreviationHintVisible());
  EXPECT_LE(hint->list.size(), 43u);
  EXPECT_TRUE(memo.AbbreviationHintText().contains(QStringLiteral("\u2026")));
  EXPECT_TRUE(memo.AbbreviationHintText().endsWith(QStringLiteral("Press [ENTER] to expand")));
  EXPECT_LE(hint->height(), memo.viewport()->height());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(memo.AbbreviationHintVisible());
}

TEST_F(EmmetWindowTest, TheDialogExpandsAndKeepsItsHistoryNewestFirst) {
  TQXMemo& memo = Started(QStringLiteral("html"));
  // Types the answer into the dialog once it shows (the shortcut may open it a moment later).
  const auto answer = [this](const QString& abbreviation) {
    auto* poll = new QTimer(&form());
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, abbreviation] {
      app::TEmmetAbbreviationForm* box = form().AbbreviationForm();
      if (box == nullptr || !box->isVisible()) return;
      poll->deleteLater();
      poll->stop();
      box->SetAbbreviation(abbreviation);
      QTest::keyClick(box->ComboBox1->lineEdit(), Qt::Key_Return);
    });
    poll->start(10);
  };
  answer(QStringLiteral("b"));
  Key(Qt::Key_Comma, Qt::ControlModifier);
  ASSERT_TRUE(test::serveUntil([&] { return Text(memo) == "<b></b>"; })) << Text(memo);
  memo.SetText(u"one\r\n  two");
  memo.SetSelection2(0, 0, 5, 1, false, false);
  answer(QStringLiteral("li*"));
  ASSERT_TRUE(form().ActionList()->Execute("WrapWithAbbreviationAction"));
  EXPECT_EQ(Text(memo), "<li>one</li>\r\n<li>two</li>");
  answer(QStringLiteral("b"));
  ASSERT_TRUE(form().ActionList()->Execute("ExpandAbbreviationAction"));
  EXPECT_EQ(form().AbbreviationForm()->History(), (QStringList{QStringLiteral("b"), QStringLiteral("li*")}));
  EXPECT_EQ(WinUtf8(app::SettingsIni->ReadString(u"Customize", u"EmmetAbbrHistory", u"")), "b\x1Fli*\x1F");
  // The tool buttons show pictures, not characters; the two of add and remove differ.
  app::TEmmetAbbreviationForm& box = *form().AbbreviationForm();
  std::vector<QImage> pictures;
  for (QToolButton* button : {box.btnFavorites, box.btnAdd, box.btnDel}) {
    EXPECT_TRUE(button->text().isEmpty()) << button->objectName().toStdString();
    const QImage picture = button->icon().pixmap(QSize(16, 16)).toImage();
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) inked += qAlpha(picture.pixel(x, y)) > 128 ? 1 : 0;
    EXPECT_GT(inked, 20) << button->objectName().toStdString();
    pictures.push_back(picture);
  }
  EXPECT_NE(pictures[1], pictures[2]);
}

TEST_F(EmmetWindowTest, AnAbbreviationTooLargeGivesTheCapsMessageNotAStall) {
  TQXMemo& memo = Started(QStringLiteral("html"));
  Type(QStringLiteral("(a*1000)*1000"));
  Key(Qt::Key_Tab);
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_EQ(Text(memo), "(a*1000)*1000\t");
}

/** The names the open completion list shows, top to bottom; empty when it is closed. */
std::vector<std::string> ListedNames(TQXMemo& memo) {
  std::vector<std::string> names;
  if (!memo.Completion().Showing()) return names;
  TCompletionEngine& engine = memo.Completion().Engine();
  for (const int i : engine.Visible()) names.push_back(WinUtf8(engine.Collected().View(i)));
  return names;
}

/** Down until the list's selected entry is `name`; false when the list has none of that name. */
bool Pick(TQXMemo& memo, const std::string& name) {
  const std::vector<std::string> names = ListedNames(memo);
  const auto at = std::find(names.begin(), names.end(), name);
  if (at == names.end()) return false;
  for (auto i = names.begin(); i != at; ++i) QTest::keyClick(memo.window()->windowHandle(), Qt::Key_Down);
  return memo.Completion().FormAutoCompletion().list()->ItemIndex() == at - names.begin();
}

TEST_F(EmmetWindowTest, TheAbbreviationListOffersTheNamesAndEnterExpandsWithTheFields) {
  struct Case {
    const char* Typed;
    const char* Pick;  // the entry Down moves to
    const char* Text;  // after Enter
    std::pair<int, int> Caret, AfterTab;
  };
  const Case cases[] = {
      // Emmet abbreviations and snippets come in through the letters typed.
      {"img", "img", "<img src=\"\" alt=\"\" />", {10, 0}, {17, 0}},
      {"pi", "pic", "<picture>\r\n\t<source srcset=\"\" type=\"\" />\r\n\t<img src=\"\" alt=\"\" />\r\n</picture>", {17, 1}, {25, 1}},
      // With nothing typed only the favourites show (the Emmet names wait for a first letter).
      {"", " ul>li*2", "<ul>\r\n\t<li></li>\r\n\t<li></li>\r\n</ul>", {5, 1}, {5, 2}},
  };
  for (const Case& c : cases) {
    TQXMemo& memo = Started(QStringLiteral("html"));
    app::SettingsIni->WriteString(u"Customize", u"AbbrevFavorites", u"ul>li*2\x1F");
    Type(QString::fromLatin1(c.Typed));
    Key(Qt::Key_Return, Qt::AltModifier);
    const std::vector<std::string> names = ListedNames(memo);
    ASSERT_FALSE(names.empty()) << c.Typed;
    for (const std::string& name : names) EXPECT_TRUE(name.starts_with(c.Typed) || name.starts_with(' ')) << name;
    // The favourites come first, then the names of the engine and the clips of the highlighter.
    if (c.Typed[0] == 0) {
      EXPECT_EQ(names.front(), " ul>li*2");
    }
    ASSERT_TRUE(Pick(memo, c.Pick));
    Key(Qt::Key_Return);
    EXPECT_FALSE(memo.Completion().Showing());
    EXPECT_EQ(Text(memo), c.Text) << c.Typed;
    EXPECT_EQ(Caret(memo), c.Caret) << c.Typed;
    Key(Qt::Key_Tab);
    EXPECT_EQ(Caret(memo), c.AfterTab) << c.Typed;
    // The name put in and its expansion are one step: one Undo gives back what was typed.
    Key(Qt::Key_Escape);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(memo), c.Typed);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(memo), c.Text) << c.Typed;
  }
}

TEST_F(EmmetWindowTest, TheAbbreviationListPreviewsTheSelectedEntryAndWrapsASelectionInAClip) {
  write(QStringLiteral("config/Wexo/Data/Clips/Abbreviations.XML"),
        "<?xml version=\"1.0\"?><clips><list>"
        "<syntax text=\"Html\"><clip text=\"bold\" valueA=\"%%&#xC2;&#xA0;&#xC2;&#xBB;&#xC2;&#xA0;[[name]]=@tab foo&#xC2;&#xA0;&#xC2;&#xBB;&#xC2;&#xA0;"
        "%x%=@csel&#xC2;&#xA0;&#xC2;&#xBB;&#xC2;&#xA0;%%&#xC2;&#xA0;&#xC2;&#xBB;&#xC2;&#xA0;&lt;b&gt;[[name]]&lt;/b&gt;%x%\"/>"
        "</syntax></list></clips>");
  TQXMemo& memo = Started(QStringLiteral("html"), "word");
  // The preview of the selected name shows beside the popup a moment after the list opens;
  // Escape closes both, Enter takes the selected entry (not the letters typed).
  memo.SetTextCursor(4, 0, true);
  Type(QStringLiteral(" b"));
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
    Key(Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(Pick(memo, "bold"));
    ASSERT_TRUE(test::serveUntil([&] { return memo.AbbreviationHintVisible(); }));
    EXPECT_TRUE(memo.AbbreviationHintText().contains(QStringLiteral("<b>foo</b>"))) << memo.AbbreviationHintText().toStdString();
    EXPECT_FALSE(memo.AbbreviationHintText().contains(QStringLiteral("{#")));
    Key(key);
    EXPECT_FALSE(memo.Completion().Showing());
    EXPECT_FALSE(memo.AbbreviationHintVisible());
  }
  EXPECT_EQ(Text(memo), "word <b>foo</b>");
  EXPECT_EQ(WinUtf8(memo.GetSelectionText()), "foo");
  Key(Qt::Key_Escape);
  memo.SetText(u"word");

  // Over a selection the clip takes it in and its field is the first stop.
  memo.SetSelection2(0, 0, 4, 0, false, false);
  Key(Qt::Key_Return, Qt::AltModifier);
  ASSERT_EQ(ListedNames(memo), (std::vector<std::string>{"bold"}));
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(memo), "<b>foo</b>word");
  EXPECT_EQ(WinUtf8(memo.GetSelectionText()), "foo");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(memo), "word");
}

}  // namespace
}  // namespace wexo
