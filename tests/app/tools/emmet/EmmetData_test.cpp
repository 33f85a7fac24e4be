// The data files around the engine: the expansion options read per syntax, the clip file with
// its reload when the file changes and its refusal when it is not well-formed, the clip texts'
// markers and variables, and the tag pattern the editor finds abbreviations with.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "EmmetTestSupport.h"
#include "app/tools/emmet/EmmetData.h"
#include "common/BoundedRegex.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::emmet::test {
namespace {

TEST(EmmetOptionsFile, SectionsDefaultsAndIntegers) {
  wexo::test::TemporaryFolder folder;
  const std::string path = folder / "SnippetsConfig.ini";
  TQXIniFile config(path);
  // No file: the defaults.
  TExpandOptions options = ReadExpandOptions(config, u"html", 3);
  EXPECT_TRUE(options.AddSlashToEmptyTags);
  EXPECT_FALSE(options.AlwaysAddNewLine);
  EXPECT_TRUE(options.AlwaysReturnIndexedTabStops);
  EXPECT_FALSE(options.CommentTags);
  EXPECT_TRUE(options.IndentChilds);
  EXPECT_FALSE(options.SingleLine);
  EXPECT_FALSE(options.TrimLineMarkers);
  EXPECT_FALSE(options.Wordwrap);
  EXPECT_EQ(options.WordwrapAt, 80);
  EXPECT_EQ(options.TabSize, 3);

  WriteFile(path, "[html]\nAddSlashToEmptyTags=0\nCommentTags=2\nWordwrap=-1\nWordwrapAt=60\nIndentChilds=yes\n"
                  "[xml]\nAlwaysAddNewLine=1\n");
  options = ReadExpandOptions(config, u"html", 4);
  EXPECT_FALSE(options.AddSlashToEmptyTags);
  EXPECT_TRUE(options.CommentTags);
  EXPECT_TRUE(options.Wordwrap);
  EXPECT_EQ(options.WordwrapAt, 60);
  EXPECT_TRUE(options.IndentChilds);  // not a number: the default
  // Read at every expansion: an edit takes effect at once.
  WriteFile(path, "[html]\nAddSlashToEmptyTags=1\n");
  EXPECT_TRUE(ReadExpandOptions(config, u"html", 4).AddSlashToEmptyTags);

  EXPECT_EQ(ExpandOptionsSection(u"PHP", u"html"), u"php");
  EXPECT_EQ(ExpandOptionsSection(u"ASP", u"css"), u"asp");
  EXPECT_EQ(ExpandOptionsSection(u"JSP", u"html"), u"jsp");
  EXPECT_EQ(ExpandOptionsSection(u"php", u"html"), u"html");
  EXPECT_EQ(ExpandOptionsSection(u"HTML", u"html"), u"html");
}

TEST(EmmetClipTexts, MarkersAndVariables) {
  // The markers as stored, and as a UTF-8 reading of the same bytes gives them.
  EXPECT_EQ(Visible(DecodeClipText(u"a\u00C2\u00A0\u00C2\u00BB\u00C2\u00A0\u00C2\u00A6b")), Visible(u"a\r\n\tb"));
  EXPECT_EQ(Visible(DecodeClipText(u"a\u00A0\u00BB\u00A0\u00A6b")), Visible(u"a\r\n\tb"));
  // A file in the stored form keeps other characters as they are.
  EXPECT_EQ(Visible(DecodeClipText(u"\u00A6\u00C2\u00A6")), Visible(u"\u00A6\t"));

  struct ClipRow {
    const char* Name;
    std::u16string_view Clip;
    std::u16string_view Expected;
    int Tabs;
  };
  const ClipRow rows[] = {
      {"both kinds", u"%%\r\n[[name]]=@tab foo\r\n%x%=@csel\r\n%%\r\n<b>[[name]]</b>%x%", u"<b>{#1 foo}</b>SEL", 1},
      {"in the order they stand", u"%%\r\n[[a]]=A\r\n%b%=B\r\n%%\r\n%b% and [[a]]", u"B and A", 0},
      {"either order", u"%%\r\n[[a]]=A\r\n%b%=B\r\n%%\r\n[[a]] and %b%", u"A and B", 0},
      {"stops numbered in header order", u"%%\r\n%y%=@tab\r\n%x%=@tab x\r\n%%\r\n%x%-%y%-%x%", u"{#2 x}-{#1}-{#2 x}", 2},
      {"names ignore case", u"%%\r\n[[Name]]=v\r\n%%\r\n[[NAME]]", u"v", 0},
      {"unknown names stay", u"%%\r\n%a%=1\r\n%%\r\n100% sure %a%", u"100% sure 1", 0},
      {"a closing % opens the next", u"%%\r\n%b%=B\r\n%%\r\n%x%b%", u"%xB", 0},
      {"@tab alone with a letter", u"%%\r\n%a%=@tabs\r\n%%\r\n%a%", u"@tabs", 0},
      {"no variables in the body", u"%%\r\n%a%=1\r\n%%\r\nplain", u"plain", 0},
      {"without a header", u"<b>x</b>", u"", 0},
      {"without the closing %%", u"%%\r\n%a%=1\r\nbody", u"", 0},
      {"too short", u"%%", u"", 0},
  };
  for (const ClipRow& row : rows) {
    int tabs = -1;
    EXPECT_EQ(Visible(ResolveClipText(row.Clip, u"SEL", tabs)), Visible(row.Expected)) << row.Name;
    EXPECT_EQ(tabs, row.Tabs) << row.Name;
  }

  std::u16string text = u"%%\r\n%a%=@tab\r\n%%\r\nbody %a%";
  std::vector<TClipVariable> variables;
  int tabs = 0;
  ASSERT_TRUE(ParseClipVariables(text, variables, tabs, u""));
  EXPECT_EQ(text, u"body %a%");
  ASSERT_EQ(variables.size(), 1u);
  EXPECT_EQ(variables[0].Name, u"%a%");
  EXPECT_EQ(variables[0].Value, u"{#1}");
}

// The clip file in the stored form, with a line-break marker in a clip.
constexpr std::string_view kClips =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<abbreviations><syntaxes>\n"
    "  <syntax text=\"Html\">\n"
    "    <clip text=\"bold\" valueA=\"%%\xC3\x82\xC2\xA0\xC3\x82\xC2\xBB\xC3\x82\xC2\xA0[[t]]=@tab\xC3\x82\xC2\xA0\xC3\x82"
    "\xC2\xBB\xC3\x82\xC2\xA0%%\xC3\x82\xC2\xA0\xC3\x82\xC2\xBB\xC3\x82\xC2\xA0<b>[[t]]</b>\"/>\n"
    "    <clip text=\"raw\" valueA=\"&lt;i&gt;\"/>\n"
    "    <clip text=\"bold\" valueA=\"second\"/>\n"
    "  </syntax>\n"
    "  <syntax text=\"Html\"><clip text=\"later\" valueA=\"x\"/></syntax>\n"
    "  <syntax text=\"css\"><clip text=\"c\" valueA=\"y\"/></syntax>\n"
    "</syntaxes></abbreviations>\n";

TEST(EmmetClipFile, ReadReloadedAndRefused) {
  wexo::test::TemporaryFolder folder;
  TAbbreviationClips clips(folder / "Abbreviations.XML");
  std::vector<std::u16string> names;
  EXPECT_EQ(clips.Refresh(), TAbbreviationClips::TState::Missing);
  clips.GetClipNames(u"Html", names);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(clips.GetAbbreviationClip(u"Html", u"bold"), u"");

  WriteFile(folder / "Abbreviations.XML", kClips);
  EXPECT_EQ(clips.Refresh(), TAbbreviationClips::TState::Loaded);
  // The first entry of a name counts; names compare ignoring case for the list only.
  clips.GetClipNames(u"HTML", names);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"bold", u"raw", u"bold"}));
  EXPECT_EQ(clips.GetAbbreviationClip(u"HTML", u"bold"), u"");
  EXPECT_EQ(clips.GetAbbreviationClip(u"Html", u"later"), u"");
  EXPECT_EQ(clips.GetAbbreviationClip(u"Html", u"raw"), u"<i>");
  int tabs = 0;
  EXPECT_EQ(Visible(ResolveClipText(clips.GetAbbreviationClip(u"Html", u"bold"), u"", tabs)), "<b>{#1}</b>");
  EXPECT_EQ(tabs, 1);

  // A file that is not well-formed is no clips, reported once for that state of the file.
  WriteFile(folder / "Abbreviations.XML", "<abbreviations><syntaxes><syntax text=\"Html\">");
  std::filesystem::last_write_time(folder / "Abbreviations.XML",
                                   std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
  EXPECT_EQ(clips.Refresh(), TAbbreviationClips::TState::Malformed);
  EXPECT_FALSE(clips.Error().empty());
  EXPECT_TRUE(clips.TakeNewError());
  EXPECT_EQ(clips.GetAbbreviationClip(u"Html", u"raw"), u"");
  EXPECT_FALSE(clips.TakeNewError());

  // A replaced file is read again.
  WriteFile(folder / "Abbreviations.XML", "<a><b><syntax text=\"Html\"><clip text=\"new\" valueA=\"n\"/></syntax></b></a>");
  std::filesystem::last_write_time(folder / "Abbreviations.XML",
                                   std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));
  names.clear();
  clips.GetClipNames(u"html", names);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"new"}));
  EXPECT_EQ(clips.State(), TAbbreviationClips::TState::Loaded);
  EXPECT_TRUE(clips.Error().empty());

  std::filesystem::remove(folder / "Abbreviations.XML");
  EXPECT_EQ(clips.Refresh(), TAbbreviationClips::TState::Missing);
}

TEST(EmmetTagPattern, ClosesTagsWithoutBacktrackingWithoutBound) {
  common::TBoundedPattern::TError error;
  const auto pattern = common::TBoundedPattern::Compile(kTagPattern, {}, &error);
  ASSERT_NE(pattern, nullptr) << Visible(error.Message);
  common::TBoundedMatcher matcher;
  const auto closesAtEnd = [&](std::u16string_view row) {
    const common::TRegexMatch match = matcher.Match(*pattern, row, row.rfind(u'<'));
    EXPECT_NE(match.Status, common::TRegexMatchStatus::LimitHit) << Visible(row.substr(0, 40));
    return match.Found() && match.To == row.size();
  };
  EXPECT_TRUE(closesAtEnd(u"<div>"));
  EXPECT_TRUE(closesAtEnd(u"</div>"));
  EXPECT_TRUE(closesAtEnd(u"<a title=\"x > y\" href='a>b'>"));
  EXPECT_FALSE(closesAtEnd(u"<a title=\"x>"));
  EXPECT_FALSE(closesAtEnd(u"ul>"));
  // A crafted row: a long run with an unmatched quote answers at once.
  std::u16string crafted = u"<a ";
  for (int i = 0; i < 20000; ++i) crafted += u"x=\"y' ";
  crafted += u"\">";
  EXPECT_FALSE(closesAtEnd(crafted));
}

}  // namespace
}  // namespace wexo::emmet::test
