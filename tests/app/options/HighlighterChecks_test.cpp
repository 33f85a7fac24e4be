// The plain check boxes of "Highlight and margin" and "Font and tabs": which section of the
// chosen highlighter entry each writes (the entry's own, or the Default section of its family for
// "Source default"), the mark that puts a section in use, the boxes that steer others, and what
// an editor then does.
#include <QCheckBox>
#include <QComboBox>

#include <string>
#include <vector>

#include "../MainWindowFixture.h"
#include "app/options/OptionDialog.h"
#include "app/settings/MemoOptions.h"
#include "app/themes/ThemeApply.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

class HighlighterChecksTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    form();
    ASSERT_NE(SettingsIni, nullptr);
    for (const std::u16string_view section : {u"Default", u"Default Gutter", u"Default FontAndTabs", u"Text", u"Text Gutter",
                                              u"Text FontAndTabs", u"PHP", u"PHP Gutter", u"PHP FontAndTabs"})
      SettingsIni->EraseSection(section);
    SettingsIni->WriteInteger(u"Syntaxlist", u"Count", 1);
    SettingsIni->WriteString(u"Syntaxlist", u"List", u"PHP|");
    FDialog = &form().OptionsDialog();
    FDialog->Prepare(opHighlighters);
  }

  QCheckBox* box(const char* name) {
    auto* found = FDialog->findChild<QCheckBox*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  /** Chooses an entry of the highlighter list as the user does. */
  void choose(int index) {
    QComboBox* combo = FDialog->HighlighterCombo();
    combo->setCurrentIndex(index);
    combo->activated(index);
  }
  int indexOf(const QString& text) const { return FDialog->HighlighterCombo()->findText(text); }

  std::u16string stored(std::u16string_view section, std::u16string_view key) const {
    return SettingsIni->ReadString(section, key, u"<absent>");
  }

  TOptionDialog* FDialog = nullptr;
};

struct THighlighterBoxRow {
  const char* Name;
  std::u16string_view Suffix;  // of the family's section
  std::u16string_view Key;
  bool Default;  // what an editor uses when no section holds the key
};

const std::vector<THighlighterBoxRow> kHighlighterBoxRows = {
    {"switch_LineHighlightEnabled", u"", u"LineHighlightEnabled", true},
    {"switch_LineHighlightBorder", u"", u"LineHighlightBorder", true},
    {"switch_BraceHighlightEnabled", u"", u"BraceHighlightEnabled", true},
    {"switch_AlwaysBraceHighlightEnabled", u"", u"AlwaysBraceHighlightEnabled", true},
    {"switch_FoldHighlightEnabled", u"", u"FoldHighlightEnabled", true},
    {"switch_HighlightHtmlEnabled", u"", u"HighlightHtmlEnabled", true},
    {"switch_HighlightXMLEnabled", u"", u"HighlightXMLEnabled", true},
    {"switch_Enabled", u" Gutter", u"Enabled", true},
    {"switch_HighlightLineChanges", u" Gutter", u"HighlightLineChanges", true},
    {"switch_NumEveryLine", u" Gutter", u"NumEveryLine", false},
    {"switch_WrapMarkers", u" Gutter", u"WrapMarkers", true},
    {"switch_LineNumbers", u" Gutter", u"LineNumbers", true},
    {"switch_PreserveTabs", u" FontAndTabs", u"PreserveTabs", true},
    {"switch_TabAsSpaces", u" FontAndTabs", u"TabAsSpaces", false},
    {"switch_SmartTab", u" FontAndTabs", u"SmartTab", false},
    {"switch_AutoBlockOnLine", u" FontAndTabs", u"AutoBlockOnLine", false},
};

}  // namespace

// For each box and each kind of entry: the shown default, the section a click writes with the
// mark, and the stored value shown when the entry is chosen again.
TEST_F(HighlighterChecksTest, EveryBoxWritesItsFamilyOfTheChosenEntry) {
  struct Entry {
    int Index;
    std::u16string Stem;       // the entry's sections
    std::u16string KeyStem;    // where the key goes
  };
  const int php = indexOf(QStringLiteral("PHP"));
  ASSERT_GE(php, 4);
  const std::vector<Entry> entries = {{0, u"Default", u"Default"}, {1, u"Text", u"Text"}, {php, u"PHP", u"PHP"}};
  for (const Entry& entry : entries) {
    for (const THighlighterBoxRow& row : kHighlighterBoxRows) {
      SCOPED_TRACE(std::string(row.Name) + " " + QString::fromStdU16String(entry.Stem).toStdString());
      choose(entry.Index);
      QCheckBox* check = box(row.Name);
      ASSERT_NE(check, nullptr);
      const std::u16string own = entry.Stem + std::u16string(row.Suffix);
      const std::u16string target = entry.KeyStem + std::u16string(row.Suffix);
      if (row.Key == u"PreserveTabs" && !box("switch_TabAsSpaces")->isChecked()) box("switch_TabAsSpaces")->click();  // it is only free with spaces for tabs
      if (row.Key == u"AlwaysBraceHighlightEnabled" && !box("switch_BraceHighlightEnabled")->isChecked()) box("switch_BraceHighlightEnabled")->click();
      // A highlighter's own value is free once its override box says so.
      if (!check->isEnabled()) {
        auto* own = FDialog->findChild<QCheckBox*>(QStringLiteral("override_") + QString::fromStdU16String(std::u16string(row.Key)));
        if (own != nullptr && !own->isChecked()) own->click();
      }
      ASSERT_TRUE(check->isEnabled());
      const bool before = check->isChecked();
      check->click();
      EXPECT_EQ(stored(target, row.Key), before ? u"0" : u"1");
      EXPECT_EQ(stored(own, u"ThemeColorStyle"), u"1");
      // Chosen again, the entry shows what it stores.
      SettingsIni->WriteBool(target, row.Key, before);
      choose(2);
      choose(entry.Index);
      EXPECT_EQ(box(row.Name)->isChecked(), before);
    }
  }
}

TEST_F(HighlighterChecksTest, DefaultsShowWhatEditorsUseAndShowingWritesNothing) {
  choose(indexOf(QStringLiteral("PHP")));
  for (const THighlighterBoxRow& row : kHighlighterBoxRows) EXPECT_EQ(box(row.Name)->isChecked(), row.Default) << row.Name;
  for (const std::u16string_view section : {u"Default", u"Default Gutter", u"Default FontAndTabs", u"PHP", u"PHP Gutter",
                                            u"PHP FontAndTabs"})
    EXPECT_FALSE(SettingsIni->SectionExists(section)) << QString::fromStdU16String(std::u16string(section)).toStdString();
  // An entry without a value of its own shows the Default section's.
  SettingsIni->WriteBool(u"Default Gutter", u"NumEveryLine", true);
  choose(1);
  EXPECT_TRUE(box("switch_NumEveryLine")->isChecked());
}

TEST_F(HighlighterChecksTest, BoxesThatSteerOthers) {
  // Brace highlighting off: "always" is off too, before any entry is chosen as after.
  box("switch_BraceHighlightEnabled")->click();
  EXPECT_FALSE(box("switch_AlwaysBraceHighlightEnabled")->isEnabled());
  box("switch_BraceHighlightEnabled")->click();
  EXPECT_TRUE(box("switch_AlwaysBraceHighlightEnabled")->isEnabled());

  // Tabs inserted as tabs: they are preserved, and the entry stores so.
  choose(1);
  box("switch_TabAsSpaces")->click();
  box("switch_PreserveTabs")->click();
  EXPECT_EQ(stored(u"Text FontAndTabs", u"PreserveTabs"), u"0");
  box("switch_TabAsSpaces")->click();
  EXPECT_TRUE(box("switch_PreserveTabs")->isChecked());
  EXPECT_FALSE(box("switch_PreserveTabs")->isEnabled());
  EXPECT_EQ(stored(u"Text FontAndTabs", u"PreserveTabs"), u"1");

  // The separator line of the list stands for "ASCII Art".
  choose(3);
  EXPECT_EQ(FDialog->HighlighterCombo()->currentIndex(), 2);
  EXPECT_EQ(FDialog->Styles().Section, QStringLiteral("Terminal"));
}

// The boxes change a plain-text editor: line highlighting, wrap markers, spaces for tabs.
TEST_F(HighlighterChecksTest, PlainTextEditorsFollowTheTextEntry) {
  choose(1);
  box("switch_LineHighlightEnabled")->click();
  box("switch_WrapMarkers")->click();
  box("switch_TabAsSpaces")->click();
  TQXMemo memo;
  ApplyPlainTextColors(memo, TThemeReader(SettingsIni, {}));
  EXPECT_FALSE(memo.HighlightLine());
  form().ApplyGutterSettings(&memo);
  EXPECT_FALSE(memo.DisplayWrapMarkers());
  EXPECT_TRUE(ResolveFontAndTabs(SettingsIni, u"Text", false).TabAsSpaces);
  // "Source default" steers every entry that keeps no value of its own.
  choose(0);
  box("switch_LineHighlightEnabled")->click();
  box("switch_LineHighlightEnabled")->click();
  EXPECT_EQ(stored(u"Default", u"LineHighlightEnabled"), u"1");
  EXPECT_EQ(stored(u"Text", u"LineHighlightEnabled"), u"0");
}
