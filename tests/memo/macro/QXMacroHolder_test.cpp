// The macro store: step lines (the table of line forms, old files and the escaped form), macro
// files and the macro list in a private folder, names that would leave the folder, and corrupt or
// unreadable files, which are reported and left as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../common/TemporaryFolder.h"
#include "memo/macro/QXMacroHolder.h"

namespace wexo {
namespace {

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}
std::u16string Wide(std::string_view text) { return {text.begin(), text.end()}; }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(MacroStepLines, ReadAsTheFormSays) {
  struct TRow {
    const char16_t* Line;
    TMacroLineKind Kind;
    int Cmd;
    int Nr;  // the caller passes 99
    const char16_t* Value;
    bool BadNumber;
  };
  const TRow rows[] = {
      {u"0 0 a", TMacroLineKind::Step, 0, 0, u"a", false},
      {u"2 -1 ", TMacroLineKind::Step, 2, -1, u"", false},
      {u"5 -3 ", TMacroLineKind::Step, 5, -3, u"", false},
      {u"1 0 two words", TMacroLineKind::Step, 1, 0, u"two words", false},
      {u"63", TMacroLineKind::Step, 63, 99, u"63", false},       // no space: nr stays
      {u"4 0", TMacroLineKind::Step, 4, 99, u"0", false},        // one space: nr stays
      {u"//comment", TMacroLineKind::NoStep, 0, 99, u"", false},
      {u"", TMacroLineKind::NoStep, 0, 99, u"", false},
      {u"/", TMacroLineKind::BadCommand, 0, 99, u"/", false},
      {u"x 0 a", TMacroLineKind::BadCommand, 0, 0, u"a", false},
      {u"5 z ", TMacroLineKind::Step, 5, 99, u"", true},        // a bad number leaves nr alone
      // A number outside the table names no step (not its low 8 bits: 300 is no copy command).
      {u"300 0 ", TMacroLineKind::UnknownCommand, 0, 0, u"", false},
      {u"131 0 ", TMacroLineKind::UnknownCommand, 0, 0, u"", false},
      {u"-1 0 ", TMacroLineKind::UnknownCommand, 0, 0, u"", false},
      {u"99999999999 0 ", TMacroLineKind::BadCommand, 0, 0, u"", false},
      {u"130 0 ", TMacroLineKind::Step, 130, 0, u"", false},
      {u"0 0 a\\u000D\\u000Ab", TMacroLineKind::Step, 0, 0, u"a\r\nb", false},
      {u"0 0 C:\\\\x\\q", TMacroLineKind::Step, 0, 0, u"C:\\x\\q", false},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(Narrow(row.Line));
    const TMacroStep step = ParseMacroLine(row.Line, 99);
    EXPECT_EQ(step.Kind, row.Kind);
    if (row.Kind == TMacroLineKind::Step) EXPECT_EQ(static_cast<int>(step.Cmd), row.Cmd);
    if (row.Kind != TMacroLineKind::NoStep) {
      EXPECT_EQ(step.Nr, row.Nr);
      EXPECT_EQ(Narrow(step.Value), Narrow(row.Value));
    }
    EXPECT_EQ(step.BadNumber, row.BadNumber);
  }
  EXPECT_EQ(Narrow(MacroStepLine(TMacroCmd::cmdDeleteChar, -1, u"")), "2 -1 ");
  EXPECT_EQ(Narrow(MacroStepLine(TMacroCmd::cmdInsertChar, 0, u"a")), "0 0 a");
  EXPECT_EQ(MacroCmdName(0), u"cmdInsertChar");
  EXPECT_EQ(MacroCmdName(130), u"showInsertAscNumbersInColumns");
  EXPECT_EQ(MacroCmdName(63), u"cmdSelectAll");
  EXPECT_TRUE(MacroCmdName(131).empty());
}

TEST(MacroStepLines, AnyTextComesBackThroughTheFile) {
  // Every control character, a bare LF, the old line mark, backslashes, lone surrogates, a pair.
  std::u16string all;
  for (char16_t c = 0; c < 0x100; ++c) all += c;
  const std::u16string texts[] = {u"a\r\nb", u"a\nb\rc", std::u16string(u"\b\x7f\x85\u2028\uFEFF"), u"\\u0041\\",
                                  std::u16string(1, u'\xD800') + u"x" + std::u16string(1, u'\xDC00'),
                                  u"\U0001F600 ok", all};
  TMacroHolder holder;
  for (const std::u16string& text : texts) holder.AddItem(TMacroCmd::cmdInsertString, 7, text);
  const std::vector<std::u16string> back = DecodeMacroFile(EncodeMacroFile(holder.Items()));
  ASSERT_EQ(back.size(), std::size(texts));
  holder.SetItems(back);
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    TMacroCmd cmd = TMacroCmd::cmdSelectAll;
    int nr = 0;
    std::u16string value;
    ASSERT_TRUE(holder.ReadItem(static_cast<int>(i), cmd, nr, value));
    EXPECT_EQ(cmd, TMacroCmd::cmdInsertString);
    EXPECT_EQ(nr, 7);
    EXPECT_EQ(value, texts[i]) << i;
  }
  // An older file without the mark: U+0008 stands for CR LF, backslashes are plain text.
  const std::vector<std::u16string> old = DecodeMacroFile("0 0 a\x08" "b\r\n1 0 C:\\dir\r\n");
  holder.SetItems(old);
  EXPECT_EQ(holder.Item(0).Value, u"a\r\nb");
  EXPECT_EQ(holder.Item(1).Value, u"C:\\dir");
  // A UTF-16 file with its byte-order mark reads too.
  const std::string utf16("\xFF\xFE" "0\0 \0" "0\0 \0" "\xE9\0", 12);
  ASSERT_EQ(DecodeMacroFile(utf16).size(), 1u);
  EXPECT_EQ(ParseMacroLine(DecodeMacroFile(utf16)[0]).Value, u"\u00E9");
}

TEST(MacroFiles, SaveLoadDeleteAndTheList) {
  test::TemporaryFolder folder;
  const std::string macros = folder / "Macros";
  TMacroHolder holder(Wide(macros));  // no trailing separator
  EXPECT_EQ(TMacroHolder(Wide(macros + "/")).SavePath(), holder.SavePath());
  holder.AddItem(TMacroCmd::cmdInsertChar, 0, u"a");
  holder.AddItem(TMacroCmd::cmdDeleteChar, -1, u"");
  holder.AddItem(TMacroCmd::cmdNewLine, 0, u"");
  EXPECT_FALSE(holder.Loaded());
  ASSERT_TRUE(holder.SaveMacro(u"One").Ok);
  EXPECT_TRUE(holder.Loaded());
  EXPECT_EQ(ReadBytes(macros + "/One.mcr"), "\xEF\xBB\xBF//wexo-macro 2\n0 0 a\n2 -1 \n4 0 \n");

  TMacroHolder other(Wide(macros));
  ASSERT_TRUE(other.LoadMacro(u"One"));
  EXPECT_EQ(other.Items(), holder.Items());
  EXPECT_EQ(other.MacroName(), u"One");
  // A missing macro after a loaded one: nothing, no name, no message.
  TMacroFileResult result;
  EXPECT_FALSE(other.LoadMacro(u"Two", &result));
  EXPECT_TRUE(result.Ok);
  EXPECT_FALSE(other.Loaded());
  EXPECT_EQ(other.ItemCount(), 0);

  // The list stays sorted ignoring case; an entry without "|" is a name with no shortcut.
  ASSERT_TRUE(holder.SetMacroList({u"zeta|0", u"One|16449", u"alpha"}).Ok);
  const std::vector<std::u16string> list = holder.GetMacroList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], u"alpha");
  EXPECT_EQ(list[1], u"One|16449");
  EXPECT_EQ(ParseMacroListLine(list[1]).Shortcut, 16449);
  EXPECT_EQ(ParseMacroListLine(u"x|abc").Shortcut, 0);
  EXPECT_EQ(ParseMacroListLine(u"alpha").Name, u"alpha");

  // Deleting removes the file and the entry; the steps in memory stay.
  ASSERT_TRUE(holder.DeleteMacro(u"One").Ok);
  EXPECT_FALSE(std::filesystem::exists(macros + "/One.mcr"));
  EXPECT_EQ(holder.GetMacroList().size(), 2u);
  EXPECT_EQ(holder.ItemCount(), 3);
  EXPECT_TRUE(holder.DeleteMacro(u"NoSuch").Ok);
  holder.SaveMacro(u"One");
  holder.DeleteCurrentMacro();
  EXPECT_EQ(holder.ItemCount(), 0);
  EXPECT_FALSE(holder.Loaded());
}

TEST(MacroFiles, NamesCannotLeaveTheFolder) {
  test::TemporaryFolder folder;
  const std::string macros = folder / "Macros";
  TMacroHolder holder(Wide(macros));
  holder.AddItem(TMacroCmd::cmdInsertChar, 0, u"a");
  WriteBytes(folder / "outside.mcr", "0 0 secret\n");
  for (const char16_t* name : {u"../outside", u"..", u".", u"", u"a/b", u"a\\b", u"a|b", u"a\nb", u"/tmp/x"}) {
    SCOPED_TRACE(Narrow(name));
    EXPECT_FALSE(IsValidMacroName(name));
    EXPECT_FALSE(holder.SaveMacro(name).Ok);
    TMacroFileResult result;
    EXPECT_FALSE(holder.LoadMacro(name, &result));
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(holder.DeleteMacro(name).Ok);
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "outside.mcr"));
  EXPECT_FALSE(std::filesystem::exists(folder / "Macros"));
  EXPECT_TRUE(IsValidMacroName(u"_QuickMacro"));
  EXPECT_TRUE(IsValidMacroName(u"..x"));
  EXPECT_FALSE(IsValidMacroName(std::u16string(300, u'a')));
  // A relative folder would be the program's current folder: nothing is written there.
  TMacroHolder relative(u"Macros");
  EXPECT_FALSE(relative.SaveMacro(u"x").Ok);
}

TEST(MacroFiles, ACorruptFileIsReportedAndKept) {
  test::TemporaryFolder folder;
  const std::string macros = folder / "Macros";
  std::filesystem::create_directories(macros);
  const std::string corrupt = "0 0 a\n300 0 \nq 0 x\n5 z \n6 1 \n\xFF\xFE\xFD";
  WriteBytes(macros + "/Bad.mcr", corrupt);
  TMacroHolder holder(Wide(macros));
  ASSERT_TRUE(holder.LoadMacro(u"Bad"));
  const TMacroCheck check = CheckMacroLines(holder.Items());
  EXPECT_EQ(check.UnknownCommands, 1);
  EXPECT_EQ(check.BadCommands, 2);  // "q" and the undecodable line
  EXPECT_EQ(check.BadNumbers, 1);
  EXPECT_EQ(check.FirstBadLine, 2);
  EXPECT_EQ(ReadBytes(macros + "/Bad.mcr"), corrupt);

  // A file that cannot be read: a message, no steps, and the file as it was.
  WriteBytes(macros + "/Locked.mcr", "0 0 a\n");
  std::filesystem::permissions(macros + "/Locked.mcr", std::filesystem::perms::none);
  TMacroFileResult result;
  if (::geteuid() != 0) {
    EXPECT_FALSE(holder.LoadMacro(u"Locked", &result));
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Message.empty());
    EXPECT_EQ(holder.ItemCount(), 0);
  }
  std::filesystem::permissions(macros + "/Locked.mcr", std::filesystem::perms::owner_all);
  // Saving into a folder that cannot be written reports it.
  std::filesystem::permissions(macros, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  holder.AddItem(TMacroCmd::cmdNewLine, 0, u"");
  if (::geteuid() != 0) EXPECT_FALSE(holder.SaveMacro(u"New").Ok);
  std::filesystem::permissions(macros, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace wexo
