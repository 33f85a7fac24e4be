// The program's own INI classes: the in-memory table TMemIniFileW (settings and language
// tables), TIniFileW and TIniFileUTF16.
#include "text/ini/MemIni.h"

#include <gtest/gtest.h>

#include "IniTestSupport.h"
#include "platform/SafeSave.h"
#include "text/strings/Streams.h"

using namespace wexo;
using wexo::testing::utf16le;
using wexo::testing::utf8;

namespace {

// Checks the INI classes on real files in a scratch folder. TMemIniFileW loads a file into a
// table, edits stay in memory, and UpdateFile writes the table and reports failure in its result.
// TIniFileW and TIniFileUTF16 instead write with each changing call, and the latter turns the file
// into UTF-16. Their tests have a fixture of their own that also clears the profile cache, and a
// final group covers mark detection and snapshots.
class MemIniTest : public wexo::testing::IniFolderTest {};

// Holds a comment, characters outside ANSI, a blank line between sections and an empty value, so a
// rewrite that loses one of them shows.
const std::u16string kSettings =
    u"; Wexo settings\r\n"
    u"[Window]\r\n"
    u"OpenInNewWindow=1\r\n"
    u"Caption=Wexo – ☃\r\n"
    u"\r\n"
    u"[Find]\r\n"
    u"History0=needle\r\n"
    u"Empty=\r\n";

TEST_F(MemIniTest, SettingsTableReadsAndWritesBackUtf16) {
  const std::string file = path("Wexo.ini");
  put(file, utf16le(kSettings));
  // The encoding passed in is the one for writing; reading goes by the file's own bytes, as the
  // tests with ANSI and UTF-8 files show.
  TMemIniFileW ini(file, IniEncoding::Utf16LE);
  EXPECT_TRUE(ini.ReadBool(u"Window", u"OpenInNewWindow", false));
  EXPECT_TRUE(ini.ReadBool(u"WINDOW", u"openinnewwindow", false));
  EXPECT_EQ(ini.ReadString(u"window", u"caption", u""), u"Wexo – ☃");
  EXPECT_EQ(ini.ReadInteger(u"Window", u"Missing", 42), 42);

  ini.WriteBool(u"Window", u"OpenInNewWindow", false);
  ini.WriteInteger(u"Find", u"Count", -7);
  ini.WriteString(u"Save", u"Backup", u"ä");
  EXPECT_EQ(ini.ReadInteger(u"find", u"count", 0), -7);
  // Up to here the changes exist in the table alone.
  ini.UpdateFile();
  // Untouched lines keep their place, Count joins the end of its section, and the new section is
  // set off by a blank line.
  EXPECT_EQ(get(file), utf16le(u"; Wexo settings\r\n"
                               u"[Window]\r\n"
                               u"OpenInNewWindow=0\r\n"
                               u"Caption=Wexo – ☃\r\n"
                               u"\r\n"
                               u"[Find]\r\n"
                               u"History0=needle\r\n"
                               u"Empty=\r\n"
                               u"Count=-7\r\n"
                               u"\r\n"
                               u"[Save]\r\n"
                               u"Backup=ä\r\n"));
}

TEST_F(MemIniTest, LanguageTableReadsUtf8WithAndWithoutMark) {
  for (const bool mark : {false, true}) {
    SCOPED_TRACE(mark);
    const std::string file = path("English.ini");
    put(file, (mark ? "\xEF\xBB\xBF" : "") + utf8(u"[Macro]\n018=\"Line: \"\n[Messages]\n172=Fehler – ü\n"));
    TMemIniFileW ini(file, IniEncoding::Utf8);
    EXPECT_EQ(ini.ReadString(u"Macro", u"018", u"?"), u"Line: ");
    EXPECT_EQ(ini.ReadString(u"Messages", u"172", u"?"), u"Fehler – ü");
    EXPECT_EQ(ini.ReadString(u"Messages", u"173", u"default"), u"default");
    ini.WriteString(u"Macro", u"019", u" two ");
    ini.UpdateFile();
    // The written file has a mark in both rounds, even where the one read had none. The LF breaks
    // stay, and " two " gets quotes so that its blanks survive the next read.
    EXPECT_EQ(get(file), "\xEF\xBB\xBF" + utf8(u"[Macro]\n018=\"Line: \"\n019=\" two \"\n[Messages]\n172=Fehler – ü\n"));
    EXPECT_EQ(TMemIniFileW(file).ReadString(u"Macro", u"019", u""), u" two ");
  }
}

TEST_F(MemIniTest, EmptyStoredValuesGiveTheDefault) {
  const std::string file = path("a.ini");
  put(file, "[Hints]\n007=\nopen=&Open\nsave=Save && close\n");
  const TMemIniFileW ini(file);
  std::u16string value = u"unset";
  // An empty stored value counts as no value for the read functions.
  EXPECT_EQ(ini.ReadString(u"Hints", u"007", u"default"), u"default");
  // The result is false when the default was used, though value is filled in either case.
  EXPECT_FALSE(ini.ReadWideString(u"Hints", u"007", u"default", value));
  EXPECT_EQ(value, u"default");
  // The key itself is there, so existence and a usable value are separate questions.
  EXPECT_TRUE(ini.ValueExists(u"Hints", u"007"));
  EXPECT_FALSE(ini.ValueExists(u"Hints", u"008"));
  EXPECT_TRUE(ini.ReadWideStringHint(u"Hints", u"open", u"", value));
  EXPECT_EQ(value, u"Open");
  EXPECT_TRUE(ini.ReadWideStringHint(u"Hints", u"save", u"", value));
  // Both ampersands of the pair are removed, which leaves the two blanks around them side by side.
  EXPECT_EQ(value, u"Save  close");
}

TEST_F(MemIniTest, IntegersAndBooleans) {
  const std::string file = path("n.ini");
  put(file, "[N]\nhex=0x1F\nHEX=0X10\nbare=0x\nword=abc\ntwo=2\nneg=-12\nbig=4294967296\nallbits=0xFFFFFFFF\nspaced= 5 \n");
  TMemIniFileW ini(file);
  // Hexadecimal is read with 0x or 0X, and what is not a number gives the default of -1.
  // 4294967296 is 2 to the power of 32 and too large for an int, so it gives the default too. HEX
  // reads 31 and not 16, because it is the same name as the earlier hex.
  const std::vector<std::pair<std::u16string, int>> cases{{u"hex", 31},  {u"HEX", 31},  {u"bare", -1},    {u"word", -1},
                                                          {u"two", 2},   {u"neg", -12}, {u"big", -1},     {u"allbits", -1},
                                                          {u"spaced", 5}, {u"none", -1}};
  for (const auto& [key, expected] : cases) EXPECT_EQ(ini.ReadInteger(u"N", key, -1), expected) << std::string(key.begin(), key.end());
  EXPECT_EQ(ini.ReadInteger(u"N", u"hex", 0), 31);  // names ignore case: the first "hex" is read
  // A value other than 0 counts as true, not just 1.
  EXPECT_TRUE(ini.ReadBool(u"N", u"two", false));
  EXPECT_TRUE(ini.ReadBool(u"N", u"none", true));
  ini.WriteBool(u"N", u"flag", false);
  EXPECT_EQ(ini.ReadString(u"N", u"flag", u""), u"0");
  ini.WriteBool(u"N", u"flag", true);
  EXPECT_EQ(ini.ReadString(u"N", u"flag", u""), u"1");
}

TEST_F(MemIniTest, AFailedSaveLeavesTheOldFileAndKeepsTheChanges) {
  const std::string file = path("Wexo.ini");
  const std::string bytes = utf16le(kSettings);
  put(file, bytes);
  TMemIniFileW ini(file, IniEncoding::Utf16LE);
  ini.WriteString(u"Window", u"OpenInNewWindow", u"0");
  // Half the old size is reached while the new content is still being written, as that has about
  // the same length.
  platform::test_hooks::failWritesAfter(static_cast<std::int64_t>(bytes.size() / 2));
  const TIniWriteResult failed = ini.UpdateFile();  // reported, never raised
  platform::test_hooks::failWritesAfter(-1);
  EXPECT_FALSE(failed.Ok);
  EXPECT_FALSE(failed.Message.empty());
  EXPECT_EQ(get(file), bytes);
  // The single entry is the settings file itself, so the broken save left no temporary file.
  EXPECT_EQ(entries(), 1U);
  // The failed save must not have marked the table as written; this second call has to write the
  // same change without another edit.
  ini.UpdateFile();
  // A new table is loaded here, so the 0 comes from the file and not from the table that was
  // edited.
  EXPECT_EQ(TMemIniFileW(file).ReadInteger(u"Window", u"OpenInNewWindow", 1), 0);
}

TEST_F(MemIniTest, AReadOnlyFileIsRefusedWithItsReason) {
  const std::string file = path("Wexo.ini");
  put(file, utf16le(kSettings));
  ::chmod(file.c_str(), 0444);
  TMemIniFileW ini(file, IniEncoding::Utf16LE);
  ini.WriteString(u"Window", u"OpenInNewWindow", u"0");
  const TIniWriteResult result = ini.UpdateFile();
  EXPECT_FALSE(result.Ok) << "the read-only file was written";
  // The separate flag lets a caller recognise this case without searching the message.
  EXPECT_TRUE(result.ReadOnlyTarget);
  EXPECT_NE(result.Message.find("read-only"), std::string::npos) << result.Message;
  EXPECT_EQ(get(file), utf16le(kSettings));
}

TEST_F(MemIniTest, ReadingNeverChangesTheFile) {
  const std::string file = path("Deutsch.ini");
  const std::string bytes = "[Messages]\n001=\xE4rger\n";  // ANSI: would be rewritten by a converter
  put(file, bytes);
  age(file);
  const auto before = modified(file);
  {
    // The encoding asked for differs from the file's ANSI on purpose: neither loading nor the end
    // of the table's life may convert the file. The inner block makes sure the table is gone
    // before the checks.
    TMemIniFileW ini(file, IniEncoding::Utf16LE);
    EXPECT_EQ(ini.ReadString(u"Messages", u"001", u""), u"ärger");
    EXPECT_TRUE(ini.SectionExists(u"messages"));
  }
  EXPECT_EQ(get(file), bytes);
  EXPECT_EQ(modified(file), before);
}

TEST_F(MemIniTest, ABrokenFileIsReadAsFarAsItGoesAndKeptOnWrite) {
  const std::string file = path("Wexo.ini");
  // Bad UTF-8 bytes (so the file reads as ANSI), lines without "=", a NUL, a header without "]".
  const std::string bytes = std::string("garbage line\n[Window\n[Window]\nno equals here\nOpenInNewWindow=1\n\x81\x8D\n") +
                            std::string("k=a\0b\n", 6) + "=novalue\n";
  put(file, bytes);
  TMemIniFileW ini(file, IniEncoding::Utf16LE);
  // "[Window" without its bracket must not open a section. Lookups take the first section of a
  // name, so it would hide the real one and its key.
  EXPECT_EQ(ini.ReadInteger(u"Window", u"OpenInNewWindow", 0), 1);
  EXPECT_EQ(ini.ReadString(u"Window", u"k", u""), std::u16string(u"a\0b", 3));
  // A line that starts with the equals sign is stored under the empty key name.
  EXPECT_EQ(ini.ReadString(u"Window", u"", u"d"), u"novalue");
  ini.WriteString(u"Window", u"Added", u"x");
  ini.UpdateFile();
  // Decoded texts are compared instead of bytes, because the save may change the encoding but not
  // the broken lines.
  const std::u16string text = decodeIniBytes(get(file)).text;
  EXPECT_EQ(text, decodeIniBytes(bytes).text + u"Added=x\n");
}

TEST_F(MemIniTest, MissingFileGivesAnEmptyTableAndUpdateFileCreatesIt) {
  const std::string file = path("fresh.ini");
  // Opening a missing file is no error and creates nothing; the file appears with UpdateFile.
  TMemIniFileW ini(file, IniEncoding::Utf16LE);
  EXPECT_FALSE(ini.SectionExists(u"Window"));
  EXPECT_FALSE(std::filesystem::exists(file));
  ini.WriteString(u"Window", u"OpenInNewWindow", u"1");
  ini.UpdateFile();
  EXPECT_EQ(get(file), utf16le(u"[Window]\r\nOpenInNewWindow=1\r\n"));
}

TEST_F(MemIniTest, SectionListsAndWholeTableForms) {
  const std::string file = path("Wexo.ini");
  put(file, utf16le(kSettings));
  TMemIniFileW ini(file, IniEncoding::Utf16LE);
  TElWideStringList list;
  ini.ReadSections(list);
  EXPECT_EQ(list.GetCommaText(), u"Window,Find");
  // The filter ignores case, so "w" picks Window and leaves out Find.
  ini.ReadSections(u"w", list);
  EXPECT_EQ(list.GetCommaText(), u"Window");
  ini.ReadSection(u"find", list);
  // The list is replaced by each call, so nothing of the section names is left in it.
  EXPECT_EQ(list.GetCommaText(), u"History0,Empty");
  ini.ReadSectionValues(u"find", list);
  EXPECT_EQ(list.GetCommaText(), u"History0=needle,Empty=");
  EXPECT_TRUE(ini.SectionExists(u"FIND"));
  EXPECT_FALSE(ini.SectionExists(u"Nothing"));

  ini.EraseSection(u"find");
  ini.DeleteKey(u"window", u"caption");
  ini.GetStrings(list);
  // The blank line before [Find] belongs to the section above it and therefore stays when Find is
  // erased.
  EXPECT_EQ(list.GetText(), u"; Wexo settings\r\n[Window]\r\nOpenInNewWindow=1\r\n\r\n");
  list.Add(u"[Extra]");
  list.Add(u"k=v");
  // The lines are parsed anew, which makes the added [Extra] an ordinary section.
  ini.SetStrings(list);
  EXPECT_EQ(ini.ReadString(u"extra", u"K", u""), u"v");
  ini.Clear();
  EXPECT_FALSE(ini.ValueExists(u"Extra", u"k"));
  // With true the table is loaded again from the file. UpdateFile has not been called, so the file
  // still holds the original settings and undoes the edits above.
  ini.Rename(file, true);
  EXPECT_EQ(ini.ReadString(u"Find", u"History0", u""), u"needle");
  // With false the table keeps its content and just gets a new target, which the next save
  // creates.
  ini.Rename(path("elsewhere.ini"), false);
  ini.UpdateFile();
  EXPECT_EQ(get(path("elsewhere.ini")), get(file));
}

TEST_F(MemIniTest, TypedValuesThroughTheSettingsTable) {
  TMemIniFileW ini(path("t.ini"), IniEncoding::Utf16LE);
  ini.WriteFloat(u"Printing", u"Margin", 2.5);
  ini.WriteDate(u"Save", u"Last", encodeDateTime(2023, 12, 31));
  // The stored texts are checked as well as the values, since they are what other readers of the
  // file see: a point as decimal sign and the date as year, month and day.
  EXPECT_EQ(ini.ReadString(u"Printing", u"Margin", u""), u"2.5");
  EXPECT_EQ(ini.ReadFloat(u"Printing", u"Margin", 0), 2.5);
  EXPECT_EQ(ini.ReadString(u"Save", u"Last", u""), u"2023-12-31");
  EXPECT_EQ(ini.ReadDate(u"Save", u"Last", 0), encodeDateTime(2023, 12, 31));
}

// ---------------------------------------------------------------------------------------------
// TIniFileUTF16 and TIniFileW

class ProfileIniTest : public wexo::testing::IniFolderTest {
protected:
  void SetUp() override {
    IniFolderTest::SetUp();
    // Profile reads are cached across calls, so a test must not start with what an earlier one
    // left there.
    clearProfileCache();
  }
};

TEST_F(ProfileIniTest, ListingLanguageFilesNeverRewritesThem) {
  const std::string file = path("Deutsch.ini");
  const std::string bytes = utf8(u"[Language]\nName=Deutsch\n[Messages]\n172=Rückgängig-Fehler\n");
  put(file, bytes);
  age(file);
  const auto before = modified(file);
  {
    // Opening an existing file of another encoding must not convert it; a listing that opens each
    // language file would otherwise rewrite them.
    TIniFileUTF16 ini(file);
    EXPECT_EQ(ini.ReadString(u"Language", u"Name", u""), u"Deutsch");
    std::u16string value;
    EXPECT_TRUE(ini.ReadWideString(u"Messages", u"172", u"", value));
    EXPECT_EQ(value, u"Rückgängig-Fehler");
    // The result is true even though the default is returned, unlike ReadWideString of
    // TMemIniFileW, which gives false here.
    EXPECT_TRUE(ini.ReadWideString(u"Messages", u"999", u"none", value));
    EXPECT_EQ(value, u"none");
    TElWideStringList list;
    ini.ReadSections(list);
    EXPECT_EQ(list.GetCommaText(), u"Language,Messages");
    ini.ReadSection(u"messages", list);
    EXPECT_EQ(list.GetCommaText(), u"172");
    ini.ReadSectionValues(u"Language", list);
    EXPECT_EQ(list.GetCommaText(), u"Name=Deutsch");
    EXPECT_EQ(ini.FilePath(), file);
  }
  EXPECT_EQ(get(file), bytes);
  EXPECT_EQ(modified(file), before);
}

TEST_F(ProfileIniTest, Utf16IniCreatesMissingFilesAndWritesUtf16) {
  const std::string fresh = path("User defined.ini");
  { TIniFileUTF16 ini(fresh); }
  // Opening a missing file is enough to create it, with nothing but the UTF-16 mark in it.
  EXPECT_EQ(get(fresh), "\xFF\xFE");

  const std::string file = path("English.ini");
  put(file, utf8(u"[Hints]\n007=Cut\n"));
  TIniFileUTF16 ini(file);
  ini.WriteWideString(u"Hints", u"008", u"Copy – ©");
  // The first write converts the whole UTF-8 file to UTF-16, but its LF breaks stay.
  EXPECT_EQ(get(file), utf16le(u"[Hints]\n007=Cut\n008=Copy – ©\n"));
  const std::u16string longValue(10000, u'x');
  ini.WriteString(u"Hints", u"long", longValue);
  EXPECT_EQ(ini.ReadString(u"Hints", u"long", u""), longValue);
  EXPECT_EQ(ini.ReadStringEx(u"Hints", u"LONG", u""), longValue);
  ini.DeleteKey(u"Hints", u"long");
  ini.EraseSection(u"Nothing");
  // Deleting the long value brings back the earlier bytes exactly, and erasing an unknown section
  // changes nothing.
  EXPECT_EQ(get(file), utf16le(u"[Hints]\n007=Cut\n008=Copy – ©\n"));
  EXPECT_EQ(ini.ReadInteger(u"Hints", u"007", -1), -1);
}

TEST_F(ProfileIniTest, LargeReads) {
  const std::string file = path("html.ini");
  put(file, "[Hints]\nempty=\nlong=" + std::string(70000, 'a') + "\n");
  TIniFileW ini(file);
  EXPECT_EQ(ini.ReadLargeString(u"Hints", u"long", u"d").size(), 70000U);
  EXPECT_EQ(ini.ReadString(u"Hints", u"long", u"d").size(), 70000U);
  // A key that exists with an empty value gives the empty text here; the default is for a missing
  // key.
  EXPECT_EQ(ini.ReadLargeString(u"Hints", u"empty", u"d"), u"");
  EXPECT_EQ(ini.ReadLargeString(u"Hints", u"missing", u"d"), u"d");
  std::u16string value;
  // The wide form differs: it treats the empty value as missing, fills in the default and returns
  // false.
  EXPECT_FALSE(ini.ReadLargeWideString(u"Hints", u"empty", u"d", value));
  EXPECT_EQ(value, u"d");
  EXPECT_TRUE(ini.ReadLargeWideString(u"Hints", u"long", u"d", value));
  EXPECT_EQ(value.size(), 70000U);

  std::filesystem::create_directory(path("folder.ini"));
  TIniFileW unreadable(path("folder.ini"));
  // When the file cannot be read, ReadLargeString gives an empty text and ReadString the default,
  // and neither raises. The write below does raise, so that a lost change is noticed.
  EXPECT_EQ(unreadable.ReadLargeString(u"Hints", u"long", u"d"), u"");
  EXPECT_EQ(unreadable.ReadString(u"Hints", u"long", u"d"), u"d");
  EXPECT_THROW(unreadable.WriteString(u"Hints", u"long", u"x"), EIniFileException);
}

TEST(DetectIniBomTest, ReadsAMarkOrGoesBack) {
  struct Case {
    std::string bytes;
    int result;
    std::int64_t position;
  };
  // The result is 1 for FF FE, 2 for FE FF, 3 for EF BB BF and 0 for none. After a mark the stream
  // stands right behind it; after an incomplete one such as EF BB it goes back to where it was.
  const std::vector<Case> cases{{"\xEF\xBB\xBF\x41", 3, 3}, {"\xFF\xFE\x41", 1, 2}, {"\xFE\xFF", 2, 2},
                                {"AB", 0, 0},                {"\xEF\xBB", 0, 0},       {"", 0, 0},
                                {"\xEF", 0, 0}};
  for (const Case& each : cases) {
    TMemoryStream stream(each.bytes);
    EXPECT_EQ(DetectIniBom(stream), each.result) << each.bytes;
    EXPECT_EQ(stream.GetPosition(), each.position) << each.bytes;
  }
  TMemoryStream shifted(std::string_view("x\xFF\xFE"));
  // Detection starts at the current position, not at the beginning: from 1, the two bytes of the
  // mark lead to 3.
  shifted.SetPosition(1);
  EXPECT_EQ(DetectIniBom(shifted), 1);
  EXPECT_EQ(shifted.GetPosition(), 3);
}

}  // namespace

namespace {

// A dialog that edits the table in place puts a snapshot back on Cancel: the table then writes
// the file exactly as it was, comments and line breaks included.
TEST_F(MemIniTest, RestoringASnapshotGivesBackTheTableExactly) {
  const std::string file = path("Snapshot.ini");
  const std::u16string text = u"; kept\n[EditorMisc]\nIndent=1\n\n[Find]\nHistory0=needle\n";
  put(file, utf16le(text));
  TMemIniFileW ini(file, IniEncoding::Utf16LE);
  // The snapshot must be independent of the table, or the three edits below would reach it too.
  const IniDocument snapshot = ini.Snapshot();
  ini.WriteBool(u"EditorMisc", u"Indent", false);
  ini.WriteString(u"New", u"Key", u"value");
  ini.EraseSection(u"Find");
  ini.Restore(snapshot);
  EXPECT_EQ(ini.ReadString(u"Find", u"History0", u""), u"needle");
  EXPECT_FALSE(ini.ValueExists(u"New", u"Key"));
  const std::string copy = path("Copy.ini");
  // The restored table is saved under a second name, so its bytes can be compared with the
  // original file, which was not written to.
  ini.Rename(copy, false);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(get(copy), get(file));
}

}  // namespace
