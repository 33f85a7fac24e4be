// The INI engine: decoding by mark, the parsed document, the profile functions.
#include "text/ini/IniEngine.h"
#include "text/ini/IniValues.h"

#include <gtest/gtest.h>

#include <random>

#include "IniTestSupport.h"
#include "platform/FileStamp.h"
#include "platform/SafeSave.h"

using namespace wexo;
using wexo::testing::utf16be;
using wexo::testing::utf16le;
using wexo::testing::utf8;

namespace {

// Checks the INI engine from bytes up to files. Decoding turns bytes into text and a format, and
// encoding takes that format back and may change it when the text would not survive. IniDocument
// keeps the lines as read and changes just those an edit touches. The profile functions join both
// for a file path: they load, look up or edit, and save, with a cache between calls that tests
// clear when they need a read from the file itself.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string text;
  IniTextFormat format;
  std::size_t invalidBytes;
};

TEST(IniDecodeTest, ReadsEveryMarkAndNone) {
  // Bytes that are neither marked, UTF-16 by look nor valid UTF-8 are read in this code page, and
  // it shows up as 1252 in the expected formats.
  wexo::platform::setAnsiCodePage(1252);
  // One wrong sequence makes an unmarked text ANSI, and its bytes then count as valid. After a
  // mark the encoding is settled, so a bad byte becomes U+FFFD and is counted instead. The odd
  // last byte of a UTF-16 text is dropped and counted as 1.
  const std::vector<DecodeCase> cases{
      {"UTF-8 mark", "\xEF\xBB\xBF[\xC3\xA4]", u"[ä]", {IniEncoding::Utf8, true, 0}, 0},
      {"UTF-16 LE mark", utf16le(u"[ä]"), u"[ä]", {IniEncoding::Utf16LE, true, 0}, 0},
      {"UTF-16 BE mark", utf16be(u"[ä]"), u"[ä]", {IniEncoding::Utf16BE, true, 0}, 0},
      {"no mark, valid UTF-8", "[\xC3\xA4]", u"[ä]", {IniEncoding::Utf8, false, 0}, 0},
      {"no mark, ANSI", "[\xE4]", u"[ä]", {IniEncoding::Ansi, false, 1252}, 0},
      {"no mark, an encoded surrogate is no UTF-8", "[\xED\xA0\x80]", u"[\u00ED\u00A0\u20AC]", {IniEncoding::Ansi, false, 1252}, 0},
      {"no mark, an overlong form is no UTF-8", "a=\xC0\xAE", u"a=\u00C0\u00AE", {IniEncoding::Ansi, false, 1252}, 0},
      {"no mark, a sequence cut at the end is no UTF-8", "a=\xC3", u"a=\u00C3", {IniEncoding::Ansi, false, 1252}, 0},
      {"no mark, UTF-16 LE", utf16le(u"[Window]\r\nA=1", false), u"[Window]\r\nA=1", {IniEncoding::Utf16LE, false, 0}, 0},
      {"no mark, UTF-16 BE", utf16be(u"[Window]\r\nA=1", false), u"[Window]\r\nA=1", {IniEncoding::Utf16BE, false, 0}, 0},
      {"UTF-16 with an odd last byte", utf16le(u"[a]") + "x", u"[a]", {IniEncoding::Utf16LE, true, 0}, 1},
      {"bad bytes after a UTF-8 mark", "\xEF\xBB\xBF" "a\xFF" "b", u"a\uFFFDb", {IniEncoding::Utf8, true, 0}, 1},
      {"empty", "", u"", {IniEncoding::Utf8, false, 0}, 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const DecodedIniText decoded = decodeIniBytes(each.bytes);
    EXPECT_EQ(decoded.text, each.text);
    EXPECT_EQ(decoded.format, each.format);
    EXPECT_EQ(decoded.invalidBytes, each.invalidBytes);
  }
}

TEST(IniDecodeTest, EncodingRoundTripsInEveryFormat) {
  const std::u16string text = u"[Sección]\r\nclé=värde ☃\r\n";
  for (const IniTextFormat format : {IniTextFormat{IniEncoding::Utf8, true, 0}, IniTextFormat{IniEncoding::Utf8, false, 0},
                                     IniTextFormat{IniEncoding::Utf16LE, true, 0}, IniTextFormat{IniEncoding::Utf16BE, true, 0}}) {
    // encodeIniText may change the format it is given, so it works on a copy that can be compared
    // with the one asked for.
    IniTextFormat written = format;
    const DecodedIniText decoded = decodeIniBytes(encodeIniText(text, written));
    EXPECT_EQ(written, format);
    EXPECT_EQ(decoded.text, text);
    EXPECT_EQ(decoded.format, format);
  }
}

TEST(IniDecodeTest, AnsiThatCannotHoldTheTextBecomesUtf8) {
  IniTextFormat format{IniEncoding::Ansi, false, 1252};
  EXPECT_EQ(encodeIniText(u"a=\u00e4", format), "a=\xE4");
  EXPECT_EQ(format.encoding, IniEncoding::Ansi);
  // U+2603 has no place in code page 1252, so the format itself is switched to UTF-8 with a mark.
  // Callers must keep the changed format, since it describes the bytes they got.
  const std::string bytes = encodeIniText(u"a=\u00e4\u2603", format);
  EXPECT_EQ(format, (IniTextFormat{IniEncoding::Utf8, true, 0}));
  EXPECT_EQ(decodeIniBytes(bytes).text, u"a=\u00e4\u2603");
}

TEST(IniDecodeTest, WhatIsWrittenReadsBackWhateverTheFormat) {
  wexo::platform::setAnsiCodePage(1252);
  // asked is the format passed in, and written is the one encodeIniText must leave behind so that
  // the bytes decode to the same text.
  struct Case {
    const char* name;
    std::u16string text;
    IniTextFormat asked;
    IniTextFormat written;
  };
  // Unmarked bytes are guessed on reading, so a guess that would go wrong is prevented by adding a
  // mark. A lone surrogate needs UTF-16, which stores the unit as it is.
  const std::vector<Case> cases{
      // Windows-1252 bytes C3 A9 are valid UTF-8 ("é"): without a mark they would read back so.
      {"ANSI that looks like UTF-8", u"[\u00C3\u00A9tat]\r\nk=1\r\n", {IniEncoding::Ansi, false, 1252},
       {IniEncoding::Utf8, true, 0}},
      {"ANSI that reads back as ANSI", u"[\u00E9tat]\r\nk=1\r\n", {IniEncoding::Ansi, false, 1252},
       {IniEncoding::Ansi, false, 1252}},
      {"plain ASCII", u"[S]\r\nk=1\r\n", {IniEncoding::Ansi, false, 1252}, {IniEncoding::Ansi, false, 1252}},
      // Zero bytes every other byte look like UTF-16 without a mark.
      {"UTF-8 that looks like UTF-16", std::u16string(u"a\0b\0c\0d\0e\0f\0", 12), {IniEncoding::Utf8, false, 0},
       {IniEncoding::Utf8, true, 0}},
      {"UTF-16 that no longer looks like UTF-16", u"\u4E2D\u6587\u5B57\u7B26", {IniEncoding::Utf16LE, false, 0},
       {IniEncoding::Utf16LE, true, 0}},
      {"a lone surrogate UTF-8 cannot hold", u"k=\xD800x", {IniEncoding::Utf8, true, 0}, {IniEncoding::Utf16LE, true, 0}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    IniTextFormat format = each.asked;
    const std::string bytes = encodeIniText(each.text, format);
    EXPECT_EQ(format, each.written);
    EXPECT_EQ(decodeIniBytes(bytes).text, each.text);
  }
}

TEST(IniDocumentTest, NamesMatchIgnoringCaseAndValuesReadAsTheProfileFunctionsDo) {
  const IniDocument document(
      u"[Window]\r\n"
      u"OpenInNewWindow = 1 \r\n"
      u"[ÄRGER]\r\n"
      u"Größe=\"  spaced  \"\r\n"
      u"single='x'\r\n"
      u"mixed=\"x'\r\n"
      u"lone=\"\r\n"
      u"empty=\r\n"
      u"  padded  =a=b\r\n");
  EXPECT_EQ(document.value(u"window", u"OPENINNEWWINDOW"), u"1");
  // Blanks around the names asked for are ignored, like those around the names in the text.
  EXPECT_EQ(document.value(u" Window ", u" OpenInNewWindow"), u"1");
  EXPECT_EQ(document.value(u"ärger", u"GRÖSSE"), std::nullopt);  // simple folding: ß is no SS
  EXPECT_EQ(document.value(u"ärger", u"GRÖßE"), u"  spaced  ");
  EXPECT_EQ(document.value(u"Ärger", u"single"), u"x");
  // Quotes are taken off only as a matching pair, so a text that opens with one kind and ends with
  // the other keeps both.
  EXPECT_EQ(document.value(u"Ärger", u"mixed"), u"\"x'");
  // A single quote character is not its own partner and stays.
  EXPECT_EQ(document.value(u"Ärger", u"lone"), u"\"");
  EXPECT_EQ(document.value(u"Ärger", u"empty"), u"");
  // The line is split at its first equals sign; later ones belong to the value.
  EXPECT_EQ(document.value(u"Ärger", u"padded"), u"a=b");
  EXPECT_EQ(document.value(u"Ärger", u"missing"), std::nullopt);
  EXPECT_EQ(document.value(u"Missing", u"padded"), std::nullopt);
}

TEST(IniDocumentTest, ValuesReadBackAsWritten) {
  // These are values that plain storage would alter: blanks at the ends would be trimmed and an
  // outer pair of quotes taken off. setValue has to write them so that reading undoes exactly what
  // was added.
  const std::vector<std::u16string> values{u"plain", u"", u" lead", u"trail ", u"\"quoted\"", u"'single'", u"\"",
                                           u"\"\"", u"a \"b\" c", u"\tx\t", u"a=b;c", u"[x]"};
  IniDocument document;
  for (std::size_t i = 0; i < values.size(); ++i) document.setValue(u"S", u"k" + std::u16string(1, u'a' + i), values[i]);
  // The text is parsed again, so the values come from the written lines and not from what the
  // first document remembers.
  const IniDocument reread(document.text());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(reread.value(u"s", u"K" + std::u16string(1, u'a' + i)), values[i]) << i;
  }
  // A value is one line: its breaks become spaces instead of breaking the file apart.
  document.setValue(u"S", u"multi", u"a\r\n[Injected]\nb");
  const IniDocument after(document.text());
  // CR and LF each become one space, which is why two spaces follow the a and one precedes the b.
  EXPECT_EQ(after.value(u"S", u"multi"), u"a  [Injected] b");
  EXPECT_FALSE(after.hasSection(u"Injected"));
}

TEST(IniDocumentTest, UnchangedLinesAreWrittenBackAsRead) {
  // The last line has no line break, and the text uses LF throughout; both must survive when
  // nothing is changed.
  const std::u16string text =
      u"; preamble comment\n"
      u"stray=before any section\n"
      u"[A]\n"
      u"  key  =  value  \n"
      u"line without equals\n"
      u"; comment\n"
      u"\n"
      u"[B] trailing junk\n"
      u"x=1";
  IniDocument document(text);
  EXPECT_EQ(document.text(), text);
  EXPECT_EQ(document.lineBreak(), u"\n");
  EXPECT_EQ(document.sectionNames(), (std::vector<std::u16string>{u"A", u"B"}));
  // Listed lines lose the blanks around key and value, and comments and empty lines are left out.
  // A line without an equals sign is still listed.
  EXPECT_EQ(document.sectionLines(u"a"), (std::vector<std::u16string>{u"key=value", u"line without equals"}));

  EXPECT_TRUE(document.setValue(u"a", u"KEY", u"new"));
  // The result tells whether the text changed, so writing the same value again gives false.
  EXPECT_FALSE(document.setValue(u"a", u"KEY", u"new"));
  // A new key goes after the section's last line with content, ahead of the trailing comment and
  // blank line, so that these keep their place before the next header.
  EXPECT_TRUE(document.setValue(u"A", u"added", u"2"));
  // The last line must first get the line break it lacks, or y=3 would be joined to x=1.
  EXPECT_TRUE(document.setValue(u"B", u"y", u"3"));
  EXPECT_TRUE(document.setValue(u"C", u"z", u"4"));
  EXPECT_EQ(document.text(),
            u"; preamble comment\n"
            u"stray=before any section\n"
            u"[A]\n"
            u"  key  =  new\n"
            u"line without equals\n"
            u"added=2\n"
            u"; comment\n"
            u"\n"
            u"[B] trailing junk\n"
            u"x=1\n"
            u"y=3\n"
            u"\n"
            u"[C]\n"
            u"z=4\n");
}

TEST(IniDocumentTest, RepeatedNamesReadTheFirstAndDeleteAll) {
  IniDocument document(u"[S]\r\nk=1\r\nK=2\r\n[s]\r\nk=3\r\nother=4\r\n[T]\r\nt=5\r\n");
  EXPECT_EQ(document.value(u"S", u"k"), u"1");
  // Lookups stop at the first section of that name, so a key found solely in the second one is not
  // seen.
  EXPECT_EQ(document.value(u"S", u"other"), std::nullopt);
  EXPECT_EQ(document.sectionNames(), (std::vector<std::u16string>{u"S", u"T"}));
  EXPECT_EQ(document.keyNames(u"S"), (std::vector<std::u16string>{u"k"}));
  // The first k is changed and K=2 stays, which is enough because reads take the first match.
  EXPECT_TRUE(document.setValue(u"S", u"k", u"9"));
  EXPECT_EQ(document.text(), u"[S]\r\nk=9\r\nK=2\r\n[s]\r\nk=3\r\nother=4\r\n[T]\r\nt=5\r\n");
  // Both k=9 and K=2 have to go; if one were left, the next read would bring back 2.
  EXPECT_TRUE(document.deleteKey(u"s", u"K"));
  EXPECT_EQ(document.value(u"S", u"k"), std::nullopt);
  EXPECT_FALSE(document.deleteKey(u"s", u"K"));
  // Erasing covers the repeated [s] as well, or its old keys would come to light once the first
  // section was gone.
  EXPECT_TRUE(document.eraseSection(u"S"));
  EXPECT_FALSE(document.hasSection(u"s"));
  EXPECT_EQ(document.text(), u"[T]\r\nt=5\r\n");
  // T now stands at the top of the text, so its lookup must have followed the lines removed above
  // it.
  EXPECT_EQ(document.value(u"T", u"t"), u"5");
}

TEST(IniDocumentTest, LargeSectionsStayIndexedThroughChanges) {
  IniDocument document;
  for (int i = 0; i < 5000; ++i) document.setValue(u"Big", u"Key" + formatIniInteger(i), formatIniInteger(i));
  EXPECT_EQ(document.keyNames(u"big").size(), 5000U);
  // Deleting the first key moves the 4999 lines behind it, and the lookups below must still find
  // the right ones.
  EXPECT_TRUE(document.deleteKey(u"Big", u"KEY0"));
  EXPECT_TRUE(document.setValue(u"Big", u"key4999", u"last"));
  EXPECT_EQ(document.value(u"BIG", u"key0"), std::nullopt);
  for (const int i : {1, 2500, 4998}) EXPECT_EQ(document.value(u"BIG", u"kEy" + formatIniInteger(i)), formatIniInteger(i));
  EXPECT_EQ(document.value(u"BIG", u"kEy4999"), u"last");
  EXPECT_EQ(IniDocument(document.text()).keyNames(u"Big").size(), 4999U);
}

// Broken input never crashes, and what was read is what is written back.
TEST(IniDocumentTest, RandomTextReadsAndWritesBackUnchanged) {
  const std::vector<std::u16string> pieces{u"[", u"]", u"=", u";", u" ", u"\t", u"\"", u"'", u"a", u"B", u"ä", std::u16string(1, u'\0'),
                                           std::u16string(1, char16_t{0xD800}), u"\uFFFD", u"\r\n", u"\r\n", u"[S]\r\n", u"k=v\r\n"};
  // A fixed seed gives the same texts in each run, so the round number in a failure is enough to
  // find its input.
  std::mt19937 random(20240501);
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    const int count = static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    IniDocument document(text);
    ASSERT_EQ(document.text(), text) << round;
    // The random text may already hold [S] or k=v, possibly more than once. Whatever it holds, the
    // value just set must be the one a new parse finds.
    document.setValue(u"S", u"k", u"w");
    const IniDocument reread(document.text());
    EXPECT_EQ(reread.value(u"S", u"k"), u"w") << round;
  }
}

// Fixture for the profile functions. Their cache outlives a single test, so it is emptied after
// the base class has prepared the folder and the code page.
class IniProfileTest : public wexo::testing::IniFolderTest {
protected:
  void SetUp() override {
    IniFolderTest::SetUp();
    clearProfileCache();
  }
};

TEST_F(IniProfileTest, AnAnsiFileKeepsItsSectionsWhenItsOnlyNonUtf8BytesAreReplaced) {
  wexo::platform::setAnsiCodePage(1252);
  const std::string file = path("ansi.ini");
  // Read as ANSI because of the one byte E9; the section name's bytes C3 A9 read "Ã©" there.
  put(file, "[\xC3\xA9tat]\r\nk=1\r\n[Other]\r\nv=caf\xE9\r\n");
  ASSERT_EQ(getProfileSectionNames(file), (std::vector<std::u16string>{u"\u00C3\u00A9tat", u"Other"}));
  // Replacing E9 takes away the byte that made the file ANSI. The C3 A9 left in the header would
  // then pass as UTF-8 and the section would turn into "état", so the write has to pick a format
  // that keeps the name.
  writeProfileString(file, u"Other", u"v", u"cafe");
  // Without this the names could come from memory instead of the bytes just written.
  clearProfileCache();
  EXPECT_EQ(getProfileSectionNames(file), (std::vector<std::u16string>{u"\u00C3\u00A9tat", u"Other"}));
  EXPECT_EQ(getProfileString(file, u"\u00C3\u00A9tat", u"k"), u"1");
  EXPECT_EQ(getProfileString(file, u"Other", u"v"), u"cafe");

  // The in-memory table of an ANSI file likewise.
  put(file, "[\xC3\xA9tat]\r\nk=1\r\n[Other]\r\nv=caf\xE9\r\n");
  IniFileContent content = loadIniFile(file);
  ASSERT_EQ(content.format, (IniTextFormat{IniEncoding::Ansi, false, 1252}));
  content.document.setValue(u"Other", u"v", u"cafe");
  // Loading and saving a whole document has to keep the section name in the same way as the single
  // write above.
  saveIniFile(file, content.document, content.format);
  const IniFileContent again = loadIniFile(file);
  EXPECT_EQ(again.document.sectionNames(), (std::vector<std::u16string>{u"\u00C3\u00A9tat", u"Other"}));
  EXPECT_EQ(again.document.value(u"\u00C3\u00A9tat", u"k"), std::optional<std::u16string_view>(u"1"));
  EXPECT_EQ(again.document.value(u"Other", u"v"), std::optional<std::u16string_view>(u"cafe"));
}

TEST_F(IniProfileTest, ReadsTrackTheFileAndWritesKeepItsEncoding) {
  const std::string file = path("a.ini");
  put(file, utf16be(u"[S]\r\nk=1\r\n"));
  EXPECT_EQ(getProfileString(file, u"s", u"K"), u"1");
  put(file, utf16be(u"[S]\r\nk=2\r\n"));  // same size, same second: still seen
  EXPECT_EQ(getProfileString(file, u"s", u"K"), u"2");
  writeProfileString(file, u"S", u"new", u"ü");
  // The big-endian order, the mark and the CR LF breaks of the existing file are all kept.
  EXPECT_EQ(get(file), utf16be(u"[S]\r\nk=2\r\nnew=ü\r\n"));
  put(file, "[S]\nk=\xE4\n");
  writeProfileString(file, u"S", u"k", u"\u00f6");
  EXPECT_EQ(get(file), "[S]\nk=\xF6\n");  // ANSI stays ANSI
  writeProfileString(file, u"S", u"k", u"\u2603");
  EXPECT_EQ(get(file), "\xEF\xBB\xBF[S]\nk=\xE2\x98\x83\n");  // unless ANSI cannot hold it

  const std::string fresh = path("new.ini");
  writeProfileString(fresh, u"S", u"k", u"ä");
  // A new file gets UTF-8 without a mark and CR LF unless the caller passes a format.
  EXPECT_EQ(get(fresh), "[S]\r\nk=\xC3\xA4\r\n");
  writeProfileString(fresh, u"S", u"k", u"ö", &kIniUtf16Format);
  // A format passed along with a changed value converts the whole existing file, here from UTF-8
  // to UTF-16.
  EXPECT_EQ(get(fresh), utf16le(u"[S]\r\nk=ö\r\n"));
  EXPECT_EQ(getProfileKeyNames(fresh, u"s"), std::vector<std::u16string>{u"k"});
  deleteProfileKey(fresh, u"S", u"K");
  EXPECT_EQ(getProfileSection(fresh, u"S"), std::vector<std::u16string>{});
  eraseProfileSection(fresh, u"s");
  EXPECT_EQ(getProfileSectionNames(fresh), std::vector<std::u16string>{});
  // A missing file reads as having no values, and the read must not create it.
  EXPECT_EQ(getProfileString(path("missing.ini"), u"S", u"k"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(path("missing.ini")));
}

TEST_F(IniProfileTest, ReadingAndUnchangedWritesLeaveTheFileAlone) {
  const std::string file = path("lang.ini");
  const std::string bytes = "\xEF\xBB\xBF[Macro]\r\n018=\"Line: \"\r\n";
  put(file, bytes);
  // With the time an hour back, a rewrite with identical bytes would still show in the
  // modification time.
  age(file);
  const auto before = modified(file);
  EXPECT_EQ(getProfileString(file, u"Macro", u"018"), u"Line: ");
  (void)getProfileSectionNames(file);
  (void)getProfileSection(file, u"Macro");
  writeProfileString(file, u"Macro", u"018", u"Line: ", &kIniUtf16Format);  // same value: no write
  deleteProfileKey(file, u"Macro", u"none");
  eraseProfileSection(file, u"None");
  EXPECT_EQ(get(file), bytes);
  EXPECT_EQ(modified(file), before);
}

TEST_F(IniProfileTest, AWriteKilledHalfWayLeavesTheOldFile) {
  const std::string file = path("Wexo.ini");
  const std::string bytes = utf16le(u"[Window]\r\nOpenInNewWindow=0\r\n");
  put(file, bytes);
  // The file is 60 bytes long, so a limit of 7 breaks the save in the middle of the content.
  platform::test_hooks::failWritesAfter(7);
  EXPECT_THROW(writeProfileString(file, u"Window", u"OpenInNewWindow", u"1"), platform::SaveError);
  // -1 switches the limit off again; the hook is not tied to one file and would go on to break
  // later saves.
  platform::test_hooks::failWritesAfter(-1);
  EXPECT_EQ(get(file), bytes);
  EXPECT_EQ(entries(), 1U);  // no temporary file left behind
  // The value that failed to reach the disk must not be served from the cache either.
  EXPECT_EQ(getProfileString(file, u"Window", u"OpenInNewWindow"), u"0");
}

TEST_F(IniProfileTest, AReadOnlyFileIsRefusedWithItsReason) {
  const std::string file = path("ro.ini");
  put(file, "[S]\nk=1\n");
  ::chmod(file.c_str(), 0444);
  // The exception is caught by hand because its kind is checked: a read-only target has to be told
  // apart from other failed saves.
  try {
    writeProfileString(file, u"S", u"k", u"2");
    FAIL() << "the write went through";
  } catch (const platform::SaveError& error) {
    EXPECT_EQ(error.kind(), platform::SaveError::Kind::ReadOnlyTarget);
  }
  EXPECT_EQ(get(file), "[S]\nk=1\n");
  EXPECT_EQ(getProfileString(file, u"S", u"k"), u"1");
}

TEST_F(IniProfileTest, AFileThatCannotBeReadIsNeverOverwritten) {
  const std::string folder = path("folder.ini");
  // A folder under the file's name exists but cannot be read, unlike a missing file, which counts
  // as empty.
  std::filesystem::create_directory(folder);
  EXPECT_THROW((void)getProfileString(folder, u"S", u"k"), platform::FileError);
  // A write starts from the present content. If the failed read passed for an empty file, the save
  // would replace content it had never seen.
  EXPECT_THROW(writeProfileString(folder, u"S", u"k", u"v"), platform::FileError);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
