// The tab colour rules a user writes by hand: extension lists and folder rules, compared
// lower-cased, the first match winning, the list ending at the first empty key, and every bad
// value falling back to the inactive colour.
#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

#include "app/window/TabColorRules.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

using app::LookupTabColors;
using app::ReadTabColorRules;
using app::TabColorExtension;
using app::TTabColors;
using platform::qt::clBtnFace;
using platform::qt::RGB;

constexpr app::TColor kInactive = RGB(1, 2, 3);
constexpr app::TColor kRed = RGB(255, 0, 0);
constexpr app::TColor kGreen = RGB(0, 255, 0);
constexpr app::TColor kBlue = RGB(0, 0, 255);

std::unique_ptr<TMemIniFileW> tabRulesTable(std::initializer_list<std::pair<const char16_t*, const char16_t*>> keys) {
  auto ini = std::make_unique<TMemIniFileW>(std::string(), IniEncoding::Utf16LE);
  for (const auto& [key, value] : keys) ini->WriteString(u"TabColors", key, value);
  return ini;
}

// Written as a user would: letter case mixed, hexadecimal and decimal colours, bad values.
std::unique_ptr<TMemIniFileW> userTabRules() {
  return tabRulesTable({
      {u"0", u".PAS;.dpr;"},       {u"clTop0", u"255"},          {u"clBottom0", u"0x00FF00"},
      {u"1", u"./home/U/Site;"},   {u"clTop1", u"16711680"},     {u"clBottom1", u"16711680"},
      {u"OverrideActive1", u"1"},  {u"2", u".txt;"},             {u"clTop2", u"red"},
      {u"clBottom2", u"65280"},    {u"3", u".pas;.log;"},        {u"clTop3", u"16711680"},
      {u"clBottom3", u"16711680"}, {u"4", u".ini;"},             {u"clTop4", u"536870911"},
      {u"clBottom4", u"-5"},       {u"5", u".cfg;"},             {u"clTop5", u"-16777201"},
      {u"6", u"./;"},              {u"clTop6", u"255"},          {u"clBottom6", u"255"},
      // Key 7 is missing: rule 8 is never read.
      {u"8", u".md;"},             {u"clTop8", u"255"},
  });
}

TEST(TabColorRules, ReadsTheRulesUpToTheFirstMissingKeyLowerCased) {
  const std::vector<app::TTabColorRule> rules = ReadTabColorRules(userTabRules().get());
  ASSERT_EQ(rules.size(), 7U);
  EXPECT_EQ(rules[0].Value, ".pas;.dpr;");
  EXPECT_EQ(rules[1].Value, "./home/u/site;");
  EXPECT_TRUE(rules[1].OverrideActive);
  EXPECT_FALSE(rules[0].OverrideActive);
  EXPECT_EQ(rules[0].Bottom, kGreen) << "hexadecimal values are read";
  EXPECT_FALSE(rules[2].Top.has_value()) << "a text that is no number";
  EXPECT_FALSE(rules[4].Top.has_value()) << "a number that is no colour";
  EXPECT_FALSE(rules[4].Bottom.has_value());
  EXPECT_EQ(rules[5].Top, clBtnFace) << "a system colour is a colour";
  EXPECT_FALSE(rules[5].Bottom.has_value()) << "missing";

  // An empty key ends the list like a missing one; no section at all gives no rules.
  const auto emptyKey = tabRulesTable({{u"0", u".c;"}, {u"1", u""}, {u"2", u".h;"}});
  EXPECT_EQ(ReadTabColorRules(emptyKey.get()).size(), 1U);
  EXPECT_TRUE(ReadTabColorRules(tabRulesTable({{u"1", u".c;"}}).get()).empty());
  EXPECT_TRUE(ReadTabColorRules(nullptr).empty());
}

TEST(TabColorRules, LooksFilesUpByExtensionThenFolderFirstMatchWinning) {
  const std::vector<app::TTabColorRule> rules = ReadTabColorRules(userTabRules().get());
  struct Case {
    const char* path;
    bool ruled;
    app::TColor top, bottom;
    bool overrideActive;
  };
  const Case cases[] = {
      {"/w/unit.pas", true, kRed, kGreen, false},
      {"/w/UNIT.PAS", true, kRed, kGreen, false},  // both sides lower-cased
      {"/w/project.dpr", true, kRed, kGreen, false},
      {"/w/trace.log", true, kBlue, kBlue, false},  // rule 3; rule 0 came first only for .pas
      {"/w/a.pa", false, kInactive, kInactive, false},  // ".pa;" is no entry of ".pas;"
      {"/w/a.as", false, kInactive, kInactive, false},
      {"/home/u/site/index.html", true, kBlue, kBlue, true},
      {"/HOME/u/SITE/style.css", true, kBlue, kBlue, true},
      {"/home/u/site/unit.pas", true, kRed, kGreen, false},  // the extension rule comes first
      {"/home/u/site/sub/index.html", false, kInactive, kInactive, false},  // not its subfolders
      {"/home/u/sit/index.html", false, kInactive, kInactive, false},
      {"/home/u/sites/index.html", false, kInactive, kInactive, false},
      {"/home/u/site/Makefile", false, kInactive, kInactive, false},  // no extension: no rule at all
      {"/home/u/site/name.", false, kInactive, kInactive, false},     // "." alone
      {"/home/u/site.d/x", false, kInactive, kInactive, false},       // a period of the folder only
      {"/w/notes.txt", true, kInactive, kGreen, false},               // clTop2 is no number
      {"/w/setup.ini", true, kInactive, kInactive, false},            // neither value is a colour
      {"/w/app.cfg", true, clBtnFace, kInactive, false},              // clBottom5 is missing
      {"/top.c", true, kRed, kRed, false},                            // the root's own rule "./;"
      {"/w/readme.md", false, kInactive, kInactive, false},           // after the gap
  };
  for (const Case& c : cases) {
    const QString path = QString::fromUtf8(c.path);
    const TTabColors found = LookupTabColors(rules, TabColorExtension(path), path, kInactive);
    EXPECT_EQ(found.Ruled, c.ruled) << c.path;
    EXPECT_EQ(found.Top, c.top) << c.path;
    EXPECT_EQ(found.Bottom, c.bottom) << c.path;
    EXPECT_EQ(found.OverrideActive, c.overrideActive) << c.path;
  }
  EXPECT_FALSE(LookupTabColors({}, QStringLiteral(".pas"), QStringLiteral("/w/a.pas"), kInactive).Ruled);
}

TEST(TabColorRules, AFolderRuleIsTheFolderAndExactlyOneCharacterMore) {
  const auto table = tabRulesTable({{u"0", u"./srv/site"}, {u"clTop0", u"255"}, {u"1", u"./srv/www;;"}, {u"clTop1", u"255"}});
  const std::vector<app::TTabColorRule> rules = ReadTabColorRules(table.get());
  const auto ruled = [&](const char* path) {
    const QString p = QString::fromUtf8(path);
    return LookupTabColors(rules, TabColorExtension(p), p, kInactive).Ruled;
  };
  // Without its last character the value names the folder one character shorter.
  EXPECT_FALSE(ruled("/srv/site/a.html"));
  EXPECT_TRUE(ruled("/srv/sit/a.html"));
  EXPECT_FALSE(ruled("/srv/www/a.html")) << "two more characters";
}

TEST(TabColorRules, TheExtensionIsTheNameFromItsLastPeriod) {
  EXPECT_EQ(TabColorExtension("/a/b.tar.GZ"), ".GZ");
  EXPECT_EQ(TabColorExtension("/a/.bashrc"), ".bashrc");
  EXPECT_EQ(TabColorExtension("/a/x."), ".");
  EXPECT_EQ(TabColorExtension("/a.d/README"), "");
  EXPECT_EQ(TabColorExtension("plain"), "");
}

}  // namespace
}  // namespace wexo
