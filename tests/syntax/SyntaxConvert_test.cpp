// The converter of the older "[Section] ... [End]" syntax format.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "syntax/QXSyntax.h"
#include "text/ini/QXIniFiles.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;

struct TConvertedEntry {
  bool Syx;  // in the .syx result, else in the support file
  const char16_t* Section;
  const char16_t* Key;
  const char16_t* Value;  // nullptr: no such entry
};

TEST(SyntaxConvert, OldFormatBecomesSyxAndSupportEntries) {
  TQXMemIniFile syx("/nonexistent-wexo/converted.syx");
  TQXMemIniFile ini("/nonexistent-wexo/converted.ini");
  TQXSyntax loader;
  ASSERT_TRUE(loader.ConvertToNew((fs::path(WEXO_SYNTAX_FIXTURES) / "old" / "demo.old").string(), syx, ini));

  const TConvertedEntry table[] = {
      {false, u"MultiHighlight", u"Syntax", u"Demo Lang"},
      {false, u"MultiHighlight", u"File", u"demo.syx"},
      {false, u"Comment", u"1", u"A demo language"},
      {false, u"Comment", u"2", u"second comment line"},
      {true, u"Options", u"LineCommentA", u"//"},
      {true, u"Options", u"LineCommentB", u"#"},   // the comment after ";" outside the quotes goes
      {true, u"Options", u"CommentStartA", u""},   // unquoted "//" is a comment
      {true, u"Options", u"Case", u"1"},
      {true, u"Options", u"StringOnLine", nullptr},
      {true, u"Options", u"Escape", u"\\"},
      {true, u"Options", u"SymbolWordsA", nullptr},  // recognised, not converted
      {true, u"Options", u"Symbols", u"+-"},         // the last line is converted too
      {true, u"Block", u"0_OnLine", nullptr},        // blockonline before any blockname
      {true, u"Block", u"1_Name", u"Heredoc"},
      {true, u"Block", u"1_OnLine", u"1"},
      {true, u"Block", u"1_AsString", u"0"},
      {true, u"Block", u"1_Start", u"<<<"},
      {true, u"Block", u"1_End", u""},
      {true, u"Fold", u"1_Id", u"function"},
      {true, u"Fold", u"1_Begin", u"{"},
      {true, u"Fold", u"1_NoParentOfId", u"1"},
      {true, u"FoldOptions", u"Case", u"1"},
      {true, u"FoldOptions", u"List_Exclude", u"if|for"},
      {true, u"Region", u"Start", u"#region"},
      {true, u"Keywords", u"1", u"if|else|"},  // no ">" line: named by its number
      {true, u"Keywords", u"Types", u"int|char|"},
      {true, u"Tags", u"Html", u"div|span|"},
      {false, u"Hints", u"1", u"printf(fmt, ...)"},
      {false, u"Hints", u"2", u"puts(s)"},
      // "#12" became CR LF, which the INI table keeps on its one line as two blanks.
      {false, u"AutoComplete", u"Math.", u"abs(x)|abs()+f##pi|pi+v##line|a  b+t##"},
      {false, u"AutoComplete", u"Str.", u"len|len()+p##"},  // a glyph of two letters becomes "p"
      {false, u"UserMenu", u"1", u"Document|Document+3"},
      {false, u"UserMenu", u"2", nullptr},  // an empty display text adds nothing
      {false, u"Sample", u"1", u"int main() { return 0; } // kept"},
  };
  constexpr std::u16string_view kAbsent = u"<absent>";
  for (const TConvertedEntry& row : table) {
    const TQXMemIniFile& file = row.Syx ? syx : ini;
    const std::u16string found = file.ReadString(row.Section, row.Key, kAbsent);
    const std::u16string expected = row.Value == nullptr ? std::u16string(kAbsent) : std::u16string(row.Value);
    EXPECT_EQ(found, expected) << std::string(row.Section, row.Section + std::char_traits<char16_t>::length(row.Section))
                               << " / " << std::string(row.Key, row.Key + std::char_traits<char16_t>::length(row.Key));
  }
  // The empty [Tags] section wrote nothing.
  TElWideStringList tags;
  syx.ReadSection(u"Tags", tags);
  EXPECT_EQ(tags.Count(), 1);
}

TEST(SyntaxConvert, AnUnreadableFileAddsNothing) {
  TQXMemIniFile syx("/nonexistent-wexo/a.syx");
  TQXMemIniFile ini("/nonexistent-wexo/a.ini");
  TQXSyntax loader;
  EXPECT_FALSE(loader.ConvertToNew("/nonexistent-wexo/old.syn", syx, ini));
  TElWideStringList sections;
  syx.ReadSections(sections);
  ini.ReadSections(sections);
  EXPECT_EQ(sections.Count(), 0);
}

}  // namespace
}  // namespace wexo
