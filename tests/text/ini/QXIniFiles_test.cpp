// The editor library's INI family: the hash table and hashed list, the typed readers and
// writers of TCustomIniFile, the in-memory TQXMemIniFile and the write-through TQXIniFile.
#include "text/ini/QXIniFiles.h"

#include <gtest/gtest.h>

#include <random>

#include "IniTestSupport.h"
#include "platform/LocaleFormats.h"
#include "platform/SafeSave.h"
#include "text/strings/Streams.h"

using namespace wexo;
using wexo::testing::utf16le;
using wexo::testing::utf8;

namespace {

// Tests the INI classes from the bottom up: the hash table and hashed list, the in-memory file,
// the typed readers and writers on top of it, and last the file that writes through. The in-memory
// tests feed in lines or load a file, edit it, and compare the resulting lines, or the file's
// bytes after UpdateFile. The write-through tests compare the bytes with no save step in between.
// Two helpers turn string lists into vectors and back, so one expectation covers content, order
// and count.
std::vector<std::u16string> itemsOf(const TElWideStrings& list) {
  std::vector<std::u16string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Get(i));
  return items;
}

// Replaces what the list held, feeding it through Add line by line, so a hashed list goes through
// its ordinary change path.
void setLines(TElWideStrings& list, const std::vector<std::u16string>& lines) {
  list.Clear();
  for (const auto& line : lines) list.Add(line);
}

// ---------------------------------------------------------------------------------------------
// TStringHash and THashedStringList

class ExposedHash : public TStringHash {
public:
  using TStringHash::HashOf;
};

TEST(StringHashTest, ChainsFindTheNewestOfEqualKeys) {
  ExposedHash hash;
  // Each step shifts the hash left by two bits and folds in the next character: 0x61 << 2 is
  // 0x184, and xor 0x62 gives 0x1E6.
  EXPECT_EQ(hash.HashOf(u"ab"), (static_cast<std::uint32_t>(u'a') << 2) ^ u'b');
  EXPECT_EQ(hash.HashOf(u"\uFFFFabcdefghijklmnopq"), hash.HashOf(u"\uFFFFabcdefghijklmnopq"));
  EXPECT_EQ(hash.BucketCount(), 256U);
  hash.Add(u"key", 1);
  // Equal keys do not overwrite each other: the second entry hides the first until it is removed.
  hash.Add(u"key", 2);
  hash.Add(u"other", 3);
  EXPECT_EQ(hash.ValueOf(u"key"), 2);
  EXPECT_EQ(hash.ValueOf(u"KEY"), -1);
  // Modify changes the newest entry only. The 2 becomes 5, while the 1 behind it stays and comes
  // back after the first Remove.
  EXPECT_TRUE(hash.Modify(u"key", 5));
  EXPECT_FALSE(hash.Modify(u"none", 5));
  EXPECT_EQ(hash.ValueOf(u"key"), 5);
  hash.Remove(u"key");
  EXPECT_EQ(hash.ValueOf(u"key"), 1);
  hash.Remove(u"key");
  // The second Remove took the last entry of this key; a third finds nothing and must do no harm
  // to "other".
  hash.Remove(u"key");
  EXPECT_EQ(hash.ValueOf(u"key"), -1);
  EXPECT_EQ(hash.ValueOf(u"other"), 3);
  hash.Clear();
  EXPECT_EQ(hash.ValueOf(u"other"), -1);
}

TEST(StringHashTest, LooksUpAStretchOfText) {
  TStringHash hash;
  hash.Add(u"begin", 7);
  hash.Add(u"é", 8);
  const std::u16string row = u"x := BEGIN + Begin + begin; É";
  // Offsets into the row: BEGIN starts at 5, Begin at 13, begin at 21 and the accented letter at
  // 28. The last argument asks for an exact match of case.
  EXPECT_EQ(hash.PValueOf(row.data() + 5, 5, false), 7);
  EXPECT_EQ(hash.PValueOf(row.data() + 5, 5, true), -1);
  EXPECT_EQ(hash.PValueOf(row.data() + 13, 5, false), 7);
  EXPECT_EQ(hash.PValueOf(row.data() + 21, 5, true), 7);
  // The length belongs to the match: "begi" must not find "begin", although the text goes on with
  // the missing letter.
  EXPECT_EQ(hash.PValueOf(row.data() + 21, 4, false), -1);
  EXPECT_EQ(hash.PValueOf(row.data() + 28, 1, false), -1);  // only A-Z fold into the hash
  const std::u16string longWord(300, u'Q');
  // Stored in lower case and looked up in upper case, so all 300 characters have to be folded,
  // however long the word is.
  hash.Add(std::u16string(300, u'q'), 9);
  EXPECT_EQ(hash.PValueOf(longWord.data(), longWord.size(), false), 9);
}

TEST(HashedStringListTest, LookupsOfTheOracles) {
  THashedStringList list;
  setLines(list, {u"b", u"a", u"b"});
  // With duplicates the last index wins: "b" stands at 0 and 2, and the lookup gives 2.
  EXPECT_EQ(list.IndexOf(u"b"), 2);
  EXPECT_EQ(list.IndexOf(u"B"), 2);
  EXPECT_EQ(list.IndexOf(u"c"), -1);
  setLines(list, {u"begin", u"é", u"end=1", u"END=2"});
  const std::u16string upper = u"BEGIN";
  EXPECT_EQ(list.PIndexOf(upper.data(), upper.size()), 0);
  EXPECT_EQ(list.IndexOf(u"É"), -1);
  EXPECT_EQ(list.PIndexOf(u"É", 1), -1);
  // Without case both "end=1" at 2 and "END=2" at 3 carry the name, and the later one is found.
  // Once case counts, only index 2 is left.
  EXPECT_EQ(list.IndexOfName(u"end"), 3);
  // An entry without "=" has no name, so it can be found by IndexOf but not by IndexOfName.
  EXPECT_EQ(list.IndexOfName(u"begin"), -1);
  list.SetCaseSensitive(true);  // the setter announces nothing, yet the hashes follow it
  EXPECT_EQ(list.IndexOfName(u"end"), 2);
  EXPECT_EQ(list.IndexOfName(u"End"), -1);
  EXPECT_EQ(list.PIndexOf(upper.data(), upper.size()), -1);
}

// Random changes against a plain scan: a lookup after any change finds what a scan finds.
TEST(HashedStringListTest, LookupsFollowEveryChange) {
  // Few words, chosen to collide: pairs that differ only in case, entries without "=", an empty
  // name, an empty value, and accented letters that do not fold.
  const std::vector<std::u16string> words{u"a", u"B", u"b", u"k=1", u"K=2", u"k", u"x=", u"=y", u"ä", u"Ä", u"long=word"};
  // The fixed seed lets a failure come back at the same step when the same build runs again.
  std::mt19937 random(1113);
  THashedStringList list;
  const auto pick = [&] { return words[random() % words.size()]; };
  const auto scan = [&](std::u16string_view probe, bool byName) {
    const auto fold = [&](std::u16string_view text) {
      std::u16string folded(text);
      if (!list.CaseSensitive()) {
        for (char16_t& c : folded) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
      }
      return folded;
    };
    // Walks from the end, because the hashed lookups return the last of several equal entries.
    for (int i = list.Count() - 1; i >= 0; --i) {
      std::u16string item = list.Get(i);
      if (byName) {
        const std::size_t separator = item.find(u'=');
        if (separator == std::u16string::npos) continue;
        item.resize(separator);
      }
      if (fold(item) == fold(probe)) return i;
    }
    return -1;
  };
  // A table made from the entries trusts the stamp: entries that moved bring a new one.
  const auto entries = [&] {
    std::vector<std::u16string> all;
    for (int i = 0; i < list.Count(); ++i) all.push_back(list.Get(i));
    return all;
  };
  THashedStringList other;
  // Two lists that are both still empty already differ in their stamps, so a stamp also tells one
  // list from another.
  EXPECT_NE(other.Stamp(), list.Stamp());
  for (int step = 0; step < 3000; ++step) {
    // Taken before the change and used as the modulus below; the guards on it keep the modulus
    // from being zero and the indexes in range. Insert uses count + 1, since a position just
    // behind the last entry is valid.
    const int count = list.Count();
    const std::uint64_t stampBefore = list.Stamp();
    const std::vector<std::u16string> before = entries();
    switch (random() % 10) {
      case 0:
      case 1: list.Add(pick()); break;
      case 2: list.Insert(static_cast<int>(random() % (count + 1)), pick()); break;
      case 3: if (count > 0) list.Delete(static_cast<int>(random() % count)); break;
      case 4: if (count > 0) list.Put(static_cast<int>(random() % count), pick()); break;
      case 5: if (count > 1) list.Exchange(static_cast<int>(random() % count), static_cast<int>(random() % count)); break;
      case 6: if (count > 1) list.Move(static_cast<int>(random() % count), static_cast<int>(random() % count)); break;
      case 7: list.SetCaseSensitive(!list.CaseSensitive()); break;
      case 8:
        // The batch adds one entry and deletes another, so the count ends where it began: a lookup
        // that compared only counts would miss the change.
        list.BeginUpdate();
        list.Add(pick());
        if (list.Count() > 0) list.Delete(0);
        list.EndUpdate();
        break;
      default:
        // Only the value 9 gets here. About 300 of the 3000 steps do, which makes some 6 clears
        // and 15 sorts, so the list has time to grow in between.
        if (random() % 50 == 0) list.Clear();
        if (random() % 20 == 0) list.Sort();
        break;
    }
    // Checked in one direction only: changed entries need a new stamp, but a new stamp without a
    // change is allowed.
    if (entries() != before) ASSERT_NE(list.Stamp(), stampBefore) << "step " << step;
    // Looks up after each step, so the tables are in use before the next change and a stale one
    // shows at the step that caused it.
    for (const auto& probe : words) {
      ASSERT_EQ(list.IndexOf(probe), scan(probe, false)) << "step " << step;
      ASSERT_EQ(list.IndexOfName(probe), scan(probe, true)) << "step " << step;
      ASSERT_EQ(list.PIndexOf(probe.data(), probe.size()), scan(probe, false)) << "step " << step;
    }
  }
}

TEST(HashedStringListTest, LongListsStayHashLookups) {
  THashedStringList list;
  for (int i = 0; i < 20000; ++i) list.Add(u"word" + formatIniInteger(i));
  EXPECT_EQ(list.IndexOf(u"WORD19999"), 19999);
  EXPECT_EQ(list.IndexOf(u"word0"), 0);
  // Deleting the first entry moves all others down by one, so every remembered index is off:
  // word19999 goes to 19998 and word5 to 4.
  list.Delete(0);
  EXPECT_EQ(list.IndexOf(u"word19999"), 19998);
  auto copy = list.Clone();
  // The clone must be a hashed list again, not just a plain list with the same entries. The
  // pointer only borrows; the object lives as long as `copy`.
  auto* cloned = dynamic_cast<THashedStringList*>(copy.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->IndexOf(u"word5"), 4);
}

// ---------------------------------------------------------------------------------------------
// TQXMemIniFile

class QXMemIniFileTest : public wexo::testing::IniFolderTest {};

TEST_F(QXMemIniFileTest, ReadsLinesAsTheListIsFed) {
  TQXMemIniFile ini("");
  TElWideStringList lines;
  // One line of each kind: "x=1" precedes any section and belongs to none, the blanks in "[ A ]"
  // and around "k" are trimmed, the comment is hidden from lookups, and "plain" stays as a line
  // without a name.
  setLines(lines, {u"x=1", u"[ A ]", u";c", u" k =v", u"plain"});
  ini.SetStrings(lines);
  TElWideStringList read;
  ini.ReadSections(read);
  EXPECT_EQ(itemsOf(read), std::vector<std::u16string>{u"A"});
  ASSERT_NE(read.GetObject(0), nullptr);  // a copy of the section's lines, owned by `read`
  EXPECT_EQ(itemsOf(dynamic_cast<const TElWideStrings&>(*read.GetObject(0))), (std::vector<std::u16string>{u"k=v", u"plain"}));
  ini.ReadSectionValues(u"a", read);
  EXPECT_EQ(itemsOf(read), (std::vector<std::u16string>{u"k=v", u"plain"}));
  // ReadSection gives one name per line, so "plain", which has no "=", appears as an empty name
  // rather than being skipped.
  ini.ReadSection(u"A", read);
  EXPECT_EQ(itemsOf(read), (std::vector<std::u16string>{u"k", u""}));
  EXPECT_EQ(ini.ReadString(u"a", u"K", u"d"), u"v");
  // The switch also applies to lines loaded before it: section "a" and key "K" no longer match "A"
  // and "k".
  ini.SetCaseSensitive(true);
  EXPECT_EQ(ini.ReadString(u"a", u"K", u"d"), u"d");
  EXPECT_EQ(ini.ReadString(u"A", u"k", u"d"), u"v");
}

TEST_F(QXMemIniFileTest, UpdateFileWritesUtf16WhateverTheFileWas) {
  const std::string file = path("SnippetsConfig.ini");
  // The file starts with the UTF-8 byte order mark; it is read as such but saved as UTF-16.
  put(file, "\xEF\xBB\xBF" "x=1\r\n[ A ]\r\n;c\r\n k =v\r\nplain\r\n");
  TQXMemIniFile ini(file);
  EXPECT_EQ(ini.ReadString(u"A", u"k", u""), u"v");
  EXPECT_TRUE(ini.UpdateFile().Ok);
  // The lines before the first section and the comment stay; names are written trimmed.
  EXPECT_EQ(get(file), utf16le(u"x=1\r\n[A]\r\n;c\r\nk=v\r\nplain\r\n\r\n"));
}

TEST_F(QXMemIniFileTest, UpdateFileKeepsCommentsBlankLinesAndTheLinesBeforeTheFirstSection) {
  const std::string file = path("Settings.ini");
  put(file, "; Wexo snippets\r\n\r\n[A]\r\n; the first key\r\nk=1\r\n\r\nm=2\r\n; ends A\r\n\r\n"
            "[B]\r\nx=1\r\n");
  TQXMemIniFile ini(file);
  // Lookups see no comments.
  TElWideStringList lines;
  ini.ReadSectionValues(u"A", lines);
  EXPECT_EQ(itemsOf(lines), (std::vector<std::u16string>{u"k=1", u"m=2"}));
  ini.WriteString(u"A", u"n", u"3");  // a new key goes before the section's closing comment
  ini.DeleteKey(u"A", u"k");          // its comment then stands before the next line
  ini.WriteString(u"B", u"y", u"2");
  ASSERT_TRUE(ini.UpdateFile().Ok);
  // Deleting k leaves its comment and the blank line after it. Section A already ended in a blank
  // line and gets no second one, while B had none and gains one.
  EXPECT_EQ(get(file), utf16le(u"; Wexo snippets\r\n\r\n[A]\r\n; the first key\r\n\r\nm=2\r\nn=3\r\n; ends A\r\n\r\n"
                               u"[B]\r\nx=1\r\ny=2\r\n\r\n"));
  // What was written reads back the same.
  TQXMemIniFile again(file);
  EXPECT_EQ(again.ReadString(u"A", u"m", u""), u"2");
  EXPECT_EQ(again.ReadString(u"A", u"n", u""), u"3");
  EXPECT_EQ(again.ReadString(u"B", u"y", u""), u"2");
  // Saving what was just saved must give the same bytes; otherwise blank lines would pile up with
  // every save.
  ASSERT_TRUE(again.UpdateFile().Ok);
  EXPECT_EQ(get(file), utf16le(u"; Wexo snippets\r\n\r\n[A]\r\n; the first key\r\n\r\nm=2\r\nn=3\r\n; ends A\r\n\r\n"
                               u"[B]\r\nx=1\r\ny=2\r\n\r\n"));
  // Sorting and replacing a section keep its comments.
  again.SortSection(u"A");
  // `lines` still holds k=1 and m=2, read from section A above, so B takes over those two; the
  // list may be cleared only after this call.
  again.SetSection(u"B", lines, false);
  lines.Clear();
  again.GetStrings(lines);
  EXPECT_EQ(itemsOf(lines), (std::vector<std::u16string>{u"; Wexo snippets", u"", u"[A]", u"; the first key", u"", u"m=2",
                                                         u"n=3", u"; ends A", u"", u"[B]", u"k=1", u"m=2", u""}));
}

TEST_F(QXMemIniFileTest, RepeatedSectionsFindTheLaterOne) {
  TQXMemIniFile ini("");
  TElWideStringList lines;
  setLines(lines, {u"[S]", u"k=1", u"[s]", u"k=2"});
  ini.SetStrings(lines);
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"2");
  // Erases just the section that a lookup would find, the later one, and so brings k=1 of the
  // first back into view.
  ini.EraseSection(u"S");
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"1");
}

TEST_F(QXMemIniFileTest, EditsSectionsAndLines) {
  TQXMemIniFile ini("");
  ini.WriteString(u"Snippets", u"b", u"2");
  ini.WriteString(u"Snippets", u"A", u"1");
  // The line keeps its place but takes the new spelling of the key, hence "a=one" at index 1.
  ini.WriteString(u"SNIPPETS", u"a", u"one");  // replaces A=1
  // CR and LF each turn into a space, so the value stays on one line and its bracketed part cannot
  // start a section in the saved file.
  ini.WriteString(u"Other", u"multi", u"x\r\n[Injected]");
  TElWideStringList lines;
  ini.ReadSectionValues(u"snippets", lines);
  EXPECT_EQ(itemsOf(lines), (std::vector<std::u16string>{u"b=2", u"a=one"}));
  ini.ReadSectionValues(u"Other", lines);
  EXPECT_EQ(itemsOf(lines), (std::vector<std::u16string>{u"multi=x  [Injected]"}));

  ini.MoveSectionDown(u"Snippets", 0);
  ini.MoveSectionDown(u"Snippets", 1);  // the last line cannot move down
  ini.MoveSectionUp(u"Snippets", 0);    // nor the first up
  ini.ReadSectionValues(u"Snippets", lines);
  EXPECT_EQ(itemsOf(lines), (std::vector<std::u16string>{u"a=one", u"b=2"}));

  ini.DeleteKey(u"Snippets", u"B");
  // The old name is matched without case, and the keys move along to the new name.
  ini.RenameSection(u"snippets", u"Clips");
  EXPECT_EQ(ini.ReadString(u"Clips", u"a", u""), u"one");
  EXPECT_FALSE(ini.SectionExists(u"Snippets"));
  EXPECT_TRUE(ini.ValueExists(u"clips", u"A"));

  TElWideStringList source;
  setLines(source, {u"first", u";comment", u"", u"second"});
  // The name is trimmed and the old lines of Clips are replaced. With true, each line gets "1=" in
  // front, even the blank one, which becomes "1="; the comment line is not among the values.
  ini.SetSection(u" Clips ", source, true);
  ini.ReadSectionValues(u"Clips", lines);
  EXPECT_EQ(itemsOf(lines), (std::vector<std::u16string>{u"1=first", u"1=", u"1=second"}));
  ini.SetSection(u"Plain", source, false);
  ini.ReadSectionValues(u"Plain", lines);
  EXPECT_EQ(itemsOf(lines), (std::vector<std::u16string>{u"first", u"", u"second"}));

  // The last argument says whether to append: false drops what `lines` held, true adds the name
  // from Other behind the three from Clips.
  ini.ReadSectionNames(u"Clips", lines, false);
  ini.ReadSectionNames(u"Other", lines, true);
  EXPECT_EQ(itemsOf(lines), (std::vector<std::u16string>{u"1", u"1", u"1", u"multi"}));
  // Lists only the sections that match the given text, ignoring case: of Clips, Other and Plain,
  // "c" leaves Clips.
  ini.ReadSections(u"c", lines);
  EXPECT_EQ(itemsOf(lines), std::vector<std::u16string>{u"Clips"});
}

TEST_F(QXMemIniFileTest, SortingASectionKeepsEveryLine) {
  TQXMemIniFile ini("");
  TElWideStringList lines;
  setLines(lines, {u"[S]", u"zeta=1", u"plain", u"Alpha=2", u"alpha=3", u"[T]", u"t=1"});
  ini.SetStrings(lines);
  // The sorted section moves behind [T] and takes the spelling passed in, "s". Both alpha lines
  // survive, though their names differ only in case, and so does the line without "=".
  ini.SortSection(u"s");
  lines.Clear();
  ini.GetStrings(lines);
  EXPECT_EQ(itemsOf(lines), (std::vector<std::u16string>{u"[T]", u"t=1", u"", u"[s]", u"Alpha=2", u"alpha=3", u"plain", u"zeta=1", u""}));
}

TEST_F(QXMemIniFileTest, AFailedUpdateLeavesTheOldFile) {
  const std::string file = path("SnippetsConfig.ini");
  const std::string bytes = utf16le(u"[A]\r\nk=v\r\n\r\n");
  put(file, bytes);
  TQXMemIniFile ini(file);
  ini.WriteString(u"A", u"k", u"changed");
  // The hook stays armed until it is set back, so it is reset right after the call, before
  // anything else writes.
  platform::test_hooks::failWritesAfter(5);
  const TIniWriteResult failed = ini.UpdateFile();  // reported, never raised
  platform::test_hooks::failWritesAfter(-1);
  EXPECT_FALSE(failed.Ok);
  EXPECT_FALSE(failed.Message.empty());
  EXPECT_EQ(get(file), bytes);
  // The folder still has a single entry, so the broken save left no partial file beside the old
  // one.
  EXPECT_EQ(entries(), 1U);
  // Loads the file again under the same name, which drops the unsaved "changed" and shows the
  // value on disk.
  ini.Rename(file, true);
  EXPECT_EQ(ini.ReadString(u"A", u"k", u""), u"v");
}

// ---------------------------------------------------------------------------------------------
// Typed readers and writers (shared by every class of the family)

class TypedValuesTest : public wexo::testing::IniFolderTest {
protected:
  void TearDown() override {
    // The format locale outlives the fixture; without the reset, a later test would run with the
    // one chosen here.
    platform::setFormatLocale("");
    IniFolderTest::TearDown();
  }
};

TEST_F(TypedValuesTest, IntegersAndBooleans) {
  TQXMemIniFile ini("");
  // The whole text must be a number, or the default -9 comes back. Decimal 2147483648 is one above
  // the int range and is refused, while hex is taken as a 32-bit pattern, so 0xFFFFFFFF reads as
  // -1.
  const std::vector<std::pair<std::u16string, int>> cases{
      {u"0x1F", 31}, {u"0X10", 16}, {u"0x", -9},  {u"abc", -9},      {u"12", 12},         {u"-3", -3},
      {u"", -9},     {u"0x1g", -9}, {u"1.5", -9}, {u"2147483648", -9}, {u"-2147483648", INT32_MIN}, {u"0xFFFFFFFF", -1}};
  for (const auto& [text, expected] : cases) {
    ini.WriteString(u"N", u"v", text);
    EXPECT_EQ(ini.ReadInteger(u"N", u"v", -9), expected) << std::string(text.begin(), text.end());
  }
  ini.WriteString(u"N", u"v", u"2");
  // Any number but zero counts as true, here 2; WriteBool itself stores false as "0".
  EXPECT_TRUE(ini.ReadBool(u"N", u"v", false));
  ini.WriteString(u"N", u"v", u"0");
  EXPECT_FALSE(ini.ReadBool(u"N", u"v", true));
  EXPECT_TRUE(ini.ReadBool(u"N", u"missing", true));
  ini.WriteBool(u"N", u"v", false);
  EXPECT_EQ(ini.ReadString(u"N", u"v", u""), u"0");
  ini.WriteInteger(u"N", u"v", -42);
  EXPECT_EQ(ini.ReadString(u"N", u"v", u""), u"-42");
}

TEST_F(TypedValuesTest, FloatsAndDatesAreWrittenInvariantAndReadInvariantFirst) {
  // German formats use a decimal comma, so a writer that followed the locale would store "1,5" and
  // fail the next check.
  platform::setFormatLocale("de_DE");
  TQXMemIniFile ini("");
  ini.WriteFloat(u"V", u"f", 1.5);
  EXPECT_EQ(ini.ReadString(u"V", u"f", u""), u"1.5");
  EXPECT_EQ(ini.ReadFloat(u"V", u"f", 0), 1.5);
  ini.WriteFloat(u"V", u"f", 0.1);
  // Compared exactly: the text written must carry enough digits to give back the same double.
  EXPECT_EQ(ini.ReadFloat(u"V", u"f", 0), 0.1);

  const TDateTime moment = encodeDateTime(2024, 3, 1, 13, 5, 9, 250);
  ini.WriteDate(u"V", u"d", moment);
  ini.WriteTime(u"V", u"t", moment);
  ini.WriteDateTime(u"V", u"dt", moment);
  EXPECT_EQ(ini.ReadString(u"V", u"d", u""), u"2024-03-01");
  EXPECT_EQ(ini.ReadString(u"V", u"t", u""), u"13:05:09.250");
  EXPECT_EQ(ini.ReadString(u"V", u"dt", u""), u"2024-03-01 13:05:09.250");
  EXPECT_EQ(ini.ReadDate(u"V", u"d", 0), encodeDateTime(2024, 3, 1));
  // Taking the day off leaves 13:05:09.250 as about 0.54525 of a day, with a rounding error; 1e-9
  // of a day is some 86 microseconds, well below the millisecond that is stored.
  EXPECT_NEAR(ini.ReadTime(u"V", u"t", 0), moment - encodeDateTime(2024, 3, 1), 1e-9);
  EXPECT_NEAR(ini.ReadDateTime(u"V", u"dt", 0), moment, 1e-9);
  // Day 0 is 1899-12-30. In a negative value the whole part counts days back, but the fraction
  // still counts forward: -1 gives the 29th and .25 gives 06:00. Zero milliseconds are left out of
  // the text.
  ini.WriteDateTime(u"V", u"old", -1.25);
  EXPECT_EQ(ini.ReadString(u"V", u"old", u""), u"1899-12-29 06:00:00");
  EXPECT_EQ(ini.ReadDateTime(u"V", u"old", 0), -1.25);

  // What older files hold in the locale's form reads as well.
  ini.WriteString(u"V", u"f", u"1,5");
  EXPECT_EQ(ini.ReadFloat(u"V", u"f", 0), 1.5);
  ini.WriteString(u"V", u"d", u"01.03.2024");
  EXPECT_EQ(ini.ReadDate(u"V", u"d", 0), encodeDateTime(2024, 3, 1));
  platform::setFormatLocale("en_US");
  EXPECT_EQ(ini.ReadFloat(u"V", u"f", -1), -1);  // "," is no decimal point here, nor grouping
  ini.WriteString(u"V", u"d", u"3/1/2024");
  EXPECT_EQ(ini.ReadDate(u"V", u"d", 0), encodeDateTime(2024, 3, 1));
  // Has the right shape but names a day that does not exist, so the default is returned rather
  // than a date rolled over into March.
  ini.WriteString(u"V", u"d", u"2024-02-30");
  EXPECT_EQ(ini.ReadDate(u"V", u"d", 7), 7);
  ini.WriteString(u"V", u"d", u"");
  EXPECT_EQ(ini.ReadDateTime(u"V", u"d", 7), 7);
}

TEST_F(TypedValuesTest, BinaryStreams) {
  TQXMemIniFile ini("");
  // The length is passed because the data starts with a zero byte, at which a plain C string would
  // end.
  TMemoryStream source(std::string_view("\x00\x01\xAB\xFF", 4));
  // Writing starts at the stream's current position, not at its beginning, so the first byte is
  // left out of the hex text.
  source.SetPosition(1);
  ini.WriteBinaryStream(u"B", u"data", source);
  EXPECT_EQ(ini.ReadString(u"B", u"data", u""), u"01ABFF");

  TMemoryStream target(std::string_view("xy", 2));
  // Reading inserts at the current position too: behind "xy" the three decoded bytes make five,
  // and the return value counts only the three.
  target.SetPosition(2);
  EXPECT_EQ(ini.ReadBinaryStream(u"B", u"data", target), 3);
  EXPECT_EQ(target.View(), std::string_view("xy\x01\xAB\xFF", 5));

  const std::string file = path("bin.dat");
  {
    // The inner scope closes the stream before the file's bytes are compared.
    TFileStream stream(file, platform::File::Mode::CreateTruncate);
    EXPECT_EQ(ini.ReadBinaryStream(u"B", u"data", stream), 3);
  }
  EXPECT_EQ(get(file), "\x01\xAB\xFF");
  EXPECT_EQ(ini.ReadBinaryStream(u"B", u"missing", target), 0);
}

// ---------------------------------------------------------------------------------------------
// TQXIniFile

class QXIniFileTest : public wexo::testing::IniFolderTest {
protected:
  void SetUp() override {
    IniFolderTest::SetUp();
    // Parsed files are shared between objects and outlast a test, so each test starts with an
    // empty cache.
    clearProfileCache();
  }
};

TEST_F(QXIniFileTest, WritesThroughAndKeepsComments) {
  const std::string file = path("SnippetsConfig.ini");
  put(file, "; snippets\n[General]\nLast = \"two words\" \n");
  TQXIniFile ini(file);
  // The quotes and the blank after them are not part of the value, yet the line itself stays byte
  // for byte as it was when another key is written.
  EXPECT_EQ(ini.ReadString(u"general", u"LAST", u""), u"two words");
  ini.WriteString(u"General", u"Count", u"3");
  EXPECT_EQ(get(file), "; snippets\n[General]\nLast = \"two words\" \nCount=3\n");
  TQXIniFile other(file);
  EXPECT_EQ(other.ReadInteger(u"General", u"Count", 0), 3);
  ini.DeleteKey(u"General", u"last");
  // Erasing a section that does not exist raises nothing and leaves the file alone.
  ini.EraseSection(u"None");
  EXPECT_EQ(get(file), "; snippets\n[General]\nCount=3\n");
  TElWideStringList lines;
  ini.ReadSectionValues(u"General", lines);
  EXPECT_EQ(itemsOf(lines), std::vector<std::u16string>{u"Count=3"});
  EXPECT_TRUE(ini.SectionExists(u"general"));
  // Takes the heading and its keys, but the comment above the heading belongs to no section and
  // stays.
  ini.EraseSection(u"GENERAL");
  EXPECT_EQ(get(file), "; snippets\n");
}

TEST_F(QXIniFileTest, AFailedWriteRaisesWithTheFileName) {
  const std::string file = path("ro.ini");
  put(file, "[S]\nk=1\n");
  ::chmod(file.c_str(), 0444);
  TQXIniFile ini(file);
  const auto expectRefused = [&](const auto& write) {
    try {
      write();
      // FAIL leaves only this lambda and throws nothing by default, so the handler below sees just
      // the error of the write itself. An exception of another type passes through and fails the
      // test.
      FAIL() << "the write went through";
    } catch (const EIniFileException& error) {
      EXPECT_EQ(std::string(error.what()), "Unable to write to " + file);
      EXPECT_NE(error.Reason().find("read-only"), std::string::npos) << error.Reason();
    }
  };
  expectRefused([&] { ini.WriteString(u"S", u"k", u"2"); });
  expectRefused([&] { ini.EraseSection(u"S"); });
  // DeleteKey reports its failure instead: its callers expect no error.
  TIniWriteResult deleted;
  EXPECT_NO_THROW(deleted = ini.DeleteKey(u"S", u"k"));
  EXPECT_FALSE(deleted.Ok);
  EXPECT_TRUE(deleted.ReadOnlyTarget);
  EXPECT_NE(deleted.Message.find("read-only"), std::string::npos) << deleted.Message;
  EXPECT_EQ(get(file), "[S]\nk=1\n");
  // A refused write must not linger in the shared parse either: the reader still gets the old
  // value, as the file does.
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"1");
}

TEST_F(QXIniFileTest, LongValuesAndLongNameListsAreNeverCut) {
  const std::string file = path("big.ini");
  TQXIniFile ini(file);
  const std::u16string longValue(100000, u'v');
  ini.WriteString(u"S", u"long", longValue);
  std::u16string text = u"[Keys]\r\n";
  for (int i = 0; i < 20000; ++i) text += u"key" + formatIniInteger(i) + u"=x\r\n";
  for (int i = 0; i < 5000; ++i) text += u"[Section number " + formatIniInteger(i) + u"]\r\n";
  put(path("names.ini"), utf8(text));
  TQXIniFile names(path("names.ini"));
  EXPECT_EQ(ini.ReadString(u"S", u"long", u""), longValue);
  TElWideStringList list;
  names.ReadSection(u"Keys", list);
  // ASSERT rather than EXPECT, so a shortened list stops the test before the last index is read.
  ASSERT_EQ(list.Count(), 20000);
  EXPECT_EQ(list.Get(19999), u"key19999");
  names.ReadSections(list);
  // The 5000 numbered sections plus Keys, which comes first; the last index, 5000, therefore holds
  // number 4999.
  ASSERT_EQ(list.Count(), 5001);
  EXPECT_EQ(list.Get(5000), u"Section number 4999");
}

}  // namespace
