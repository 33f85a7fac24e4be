// Fonts, tabs and margins per highlighter: what an entry shows and owns, what its override boxes
// and changes write (never by showing), and that an editor takes what the dialog wrote: the
// dialog's defaults are the editors' own.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/options/HighlighterOptions.h"
#include "app/settings/MemoOptions.h"
#include "text/ini/MemIni.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {
namespace {

using app::THighlighterOptions;

class HighlighterOptionsTest : public ::testing::Test {
protected:
  std::u16string read(std::u16string_view section, std::u16string_view key) { return FIni.ReadString(section, key, u"<none>"); }
  std::u16string dump() {
    TElWideStringList lines;
    FIni.GetStrings(lines);
    return lines.GetText();
  }
  TMemIniFileW FIni{std::string(), IniEncoding::Utf16LE};
  THighlighterOptions FOptions{&FIni};
};

TEST_F(HighlighterOptionsTest, TheDefaultViewShowsWhatEditorsUseAndShowingWritesNothing) {
  FIni.WriteString(u"EditorMisc", u"DocumentMapFontSize", u"3");
  FIni.WriteBool(u"EditorMisc", u"HighlightFolds", false);
  FOptions.Choose(u"Default");
  const std::u16string before = dump();
  // Where the dialog's own defaults differed from the editors', the editors' hold.
  const struct {
    std::u16string_view Key;
    std::u16string_view Shown;
  } cases[] = {
      {u"TabAsSpaces", u"0"},        {u"NumEveryLine", u"0"},         {u"AltFont", app::kDefaultAltFont},
      {u"PrintFont", u"Courier New"}, {u"PrintFontSize", u"10"},       {u"TabSize", u"3"},
      {u"PreserveTabs", u"1"},        {u"DocumentMapFontSize", u"3"},  {u"HexViewFont", app::kDefaultMainFont},
      {u"FoldHighlightEnabled", u"0"}, {u"RightMarginPosition", u"80"}, {u"SelectDelimitersAlt", u",{}<>\"'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FOptions.Shown(c.Key), c.Shown) << std::string(c.Key.begin(), c.Key.end());
    EXPECT_TRUE(FOptions.Editable(c.Key));
  }
  EXPECT_EQ(dump(), before) << "viewing stores nothing";

  // The resolver of the editors gives the same values from the same settings.
  const app::TFontAndTabs editor = app::ResolveFontAndTabs(&FIni, u"HTML", false);
  EXPECT_EQ(std::u16string(FOptions.ShownBool(u"TabAsSpaces") ? u"1" : u"0"), editor.TabAsSpaces ? u"1" : u"0");
  EXPECT_EQ(FOptions.Shown(u"AltFont"), editor.AltFont);
  EXPECT_EQ(FOptions.Shown(u"PrintFont"), editor.PrintFont);
  EXPECT_EQ(FOptions.Shown(u"DocumentMapFontSize"), std::u16string(1, static_cast<char16_t>(u'0' + editor.DocumentMapFontSize)));
}

TEST_F(HighlighterOptionsTest, AHighlighterInheritsUntilItsBoxIsCheckedAndAgainWhenUnchecked) {
  FIni.WriteString(u"Default FontAndTabs", u"TabSize", u"6");
  FOptions.Choose(u"HTML");
  ASSERT_TRUE(FOptions.HasOverrideBoxes());
  EXPECT_FALSE(FOptions.Owns(u"TabSize"));
  EXPECT_FALSE(FOptions.Editable(u"TabSize"));
  EXPECT_EQ(FOptions.Shown(u"TabSize"), u"6");

  FOptions.SetOverride(u"TabSize", true);
  EXPECT_EQ(read(u"HTML FontAndTabs", u"TabSize"), u"6") << "the inherited value is copied in";
  EXPECT_EQ(read(u"HTML FontAndTabs", u"ThemeColorStyle"), u"1");
  EXPECT_TRUE(FOptions.Editable(u"TabSize"));
  FOptions.Write(u"TabSize", u"8");
  EXPECT_EQ(read(u"HTML FontAndTabs", u"TabSize"), u"8");
  EXPECT_EQ(read(u"Default FontAndTabs", u"TabSize"), u"6");
  EXPECT_EQ(app::ResolveFontAndTabs(&FIni, u"HTML", false).TabSize, 8) << "the editor takes the entry's value";

  FOptions.SetOverride(u"TabSize", false);
  EXPECT_EQ(read(u"HTML FontAndTabs", u"TabSize"), u"<none>");
  EXPECT_EQ(FOptions.Shown(u"TabSize"), u"6");
  EXPECT_FALSE(FOptions.Editable(u"TabSize"));
  EXPECT_EQ(app::ResolveFontAndTabs(&FIni, u"HTML", false).TabSize, 6);
}

struct WriteCase {
  std::u16string_view Stem, Key, Value;
  std::u16string_view Section, Stored;  // where the value lands and as what
  std::u16string_view MarkerSection;    // where the marker lands
};

TEST_F(HighlighterOptionsTest, EachChangeWritesItsSectionAndTheMarker) {
  const WriteCase cases[] = {
      {u"Default", u"LineHighlightEnabled", u"0", u"Default", u"0", u"Default"},
      {u"Default", u"TabSize", u"5", u"Default FontAndTabs", u"5", u"Default FontAndTabs"},
      {u"PHP", u"WrapMarkers", u"1", u"PHP Gutter", u"1", u"PHP Gutter"},
      {u"Text", u"Font", u"DejaVu Serif", u"Text FontAndTabs", u"DejaVu Serif", u"Text FontAndTabs"},
      {u"Terminal", u"RightMarginPosition", u"100", u"Terminal Gutter", u"100", u"Terminal Gutter"},
      {u"Text", u"FontEx", u"", u"Text FontAndTabs", u"0", u"Text FontAndTabs"},
      {u"Text", u"TabSize", u"", u"Text FontAndTabs", u"3", u"Text FontAndTabs"},
      {u"Default", u"RightMarginPosition", u"", u"Default Gutter", u"-1", u"Default Gutter"},
  };
  for (const WriteCase& c : cases) {
    FIni.Clear();
    FOptions.Choose(c.Stem);
    FOptions.Write(c.Key, c.Value);
    const std::string what(c.Key.begin(), c.Key.end());
    EXPECT_EQ(read(c.Section, c.Key), c.Stored) << what;
    EXPECT_EQ(read(c.MarkerSection, u"ThemeColorStyle"), u"1") << what;
  }
  // Without an entry only the older global places of the hex font and the map size are written.
  FIni.Clear();
  FOptions.Choose(u"");
  FOptions.Write(u"TabSize", u"9");
  FOptions.Write(u"HexViewFont", u"Liberation Mono");
  FOptions.Write(u"DocumentMapFontSize", u"2");
  EXPECT_EQ(read(u"EditorMisc", u"DocumentMapFontSize"), u"2");
  EXPECT_EQ(read(u"Hex General", u"Font"), u"Liberation Mono");
  EXPECT_FALSE(FIni.SectionExists(u"Default FontAndTabs"));
}

TEST_F(HighlighterOptionsTest, TextOwnsEveryKeyAndTheEditorFollowsOnlyAMarkedSection) {
  FOptions.Choose(u"Text");
  EXPECT_FALSE(FOptions.HasOverrideBoxes());
  EXPECT_TRUE(FOptions.Editable(u"Font"));
  // Keys in a font section without the marker are not read by the editors.
  FIni.WriteString(u"Text FontAndTabs", u"TabSize", u"7");
  EXPECT_EQ(app::ResolveFontAndTabs(&FIni, u"Text", false).TabSize, 3);
  FOptions.Write(u"SmartTab", u"1");
  EXPECT_EQ(app::ResolveFontAndTabs(&FIni, u"Text", false).TabSize, 7);
  EXPECT_TRUE(app::ResolveFontAndTabs(&FIni, u"Text", false).SmartTab);
}

}  // namespace
}  // namespace wexo
