// Tabs, white space, buffer helpers, character classes and the UTF-8 tests of the wide-string
// utilities.
#include "text/strings/QXUniUtils.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/File.h"

using namespace wexo;

namespace {

std::u16string spaces(std::size_t count) {
  return std::u16string(count, u' ');
}

struct ExpandCase {
  int tabSize;
  std::u16string in;
  std::u16string out;
  bool changed;
};

TEST(QXUniUtilsTabs, ExpandTabsByTabStops) {
  const std::vector<ExpandCase> cases{
      {4, u"a\tb", u"a   b", true},
      {4, u"abc\tx", u"abc x", true},
      {4, u"abcd\tx", u"abcd    x", true},  // a tab on a tab stop fills a whole stop
      {4, u"\t\tx", spaces(8) + u"x", true},
      {4, u"ab", u"ab", false},
      {4, u"", u"", false},
      {4, u"\t", spaces(4), true},
      {8, u"a\tb\tc", u"a" + spaces(7) + u"b" + spaces(7) + u"c", true},
      {8, u"abcdefgh\t", u"abcdefgh" + spaces(8), true},
      {1, u"a\tb\t\t", u"a b  ", true},
      {2, u"\ta\tb", u"  a b", true},
      {3, u"ab\t\t", u"ab    ", true},
      {0, u"a\tb", u"a b", true},  // a tab size below 1 counts as 1
      {4, u"\U0001F600\tx", u"\U0001F600  x", true},  // a surrogate pair is two columns
  };
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "tab size " << c.tabSize << ", case " << (&c - cases.data()));
    bool changed = !c.changed;
    EXPECT_EQ(TQXUniUtils::WConvertTabToSpace(c.in, c.tabSize, changed), c.out);
    EXPECT_EQ(changed, c.changed);
    changed = !c.changed;
    EXPECT_EQ(ExpandTabs(c.in, c.tabSize, changed), c.out);
    EXPECT_EQ(changed, c.changed);
  }
  bool changed = false;
  EXPECT_EQ(ExpandTabs(u"a\tb", 4, changed, u'\u00B7'), u"a\u00B7\u00B7\u00B7b");
}

TEST(QXUniUtilsTabs, ExpandTabsInBuffers) {
  // The text is the first len characters; the rest is spare room that stays.
  std::u16string buffer = u"a\tbJUNK";
  std::u16string target;
  bool changed = false;
  EXPECT_EQ(TQXUniUtils::WConvertTabToSpaceB(buffer, target, 3, 4, changed), 5);
  EXPECT_TRUE(changed);
  EXPECT_EQ(buffer.substr(0, 5), u"a   b");
  EXPECT_EQ(buffer.size(), 7u);
  EXPECT_EQ(target.substr(0, 6), std::u16string(u"a   b\0", 6));
  EXPECT_EQ(target.size(), 205u);  // grown to the needed length + 200

  // Too short a buffer grows to the needed length + 200.
  buffer = u"\t\t";
  target.assign(40, u'x');
  EXPECT_EQ(TQXUniUtils::WConvertTabToSpaceB(buffer, target, 2, 8, changed, u'-'), 16);
  EXPECT_EQ(buffer.size(), 216u);
  EXPECT_EQ(buffer.substr(0, 16), std::u16string(16, u'-'));
  EXPECT_EQ(target.size(), 40u);
  EXPECT_EQ(target[16], u'\0');

  buffer = u"abc";
  EXPECT_EQ(TQXUniUtils::WConvertTabToSpaceB(buffer, target, 3, 4, changed), 3);
  EXPECT_FALSE(changed);
  EXPECT_EQ(buffer, u"abc");

  buffer = u"a\tb";
  EXPECT_EQ(TQXUniUtils::WConvertTabToSpaceB(buffer, target, 0, 4, changed), 0);
  EXPECT_EQ(buffer, u"a\tb");
  // A len beyond the buffer covers only what the buffer holds.
  EXPECT_EQ(TQXUniUtils::WConvertTabToSpaceB(buffer, target, 50, 4, changed), 5);
  EXPECT_EQ(buffer.substr(0, 5), u"a   b");
}

struct CompressCase {
  int tabSize;
  bool leading;
  std::u16string in;
  std::u16string out;
  bool changed;
};

TEST(QXUniUtilsTabs, CompressSpacesToTabs) {
  const std::vector<CompressCase> cases{
      {4, false, spaces(8) + u"x", u"\t\tx", true},
      {4, false, u"   x", u"   x", false},
      {4, false, u"ab  x", u"ab\tx", true},
      {4, false, u"abc\td", u"abc d", false},  // the tab becomes one space; no tab written
      {4, true, u"    x\ty", u"\tx   y", true},  // later tabs come out expanded
      {4, true, u"x    y", u"x    y", false},
      {4, false, u"x    y", u"x\t y", true},
      {4, true, u"\t  x", u"\t  x", false},  // a tab written, but the result equals the text
      {4, false, u"", u"", false},
      {8, false, u"ab", u"ab", false},  // shorter than a tab stop
      {2, false, u"a   b", u"a \tb", true},
      {4, true, spaces(7) + u"x", u"\t   x", true},
      {4, true, spaces(8), u"\t\t", true},
      {4, false, u"abcd    ", u"abcd\t", true},
  };
  for (const CompressCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
    bool changed = !c.changed;
    EXPECT_EQ(TQXUniUtils::WConvertSpaceToTab(c.in, c.tabSize, c.leading, changed), c.out);
    EXPECT_EQ(changed, c.changed);
  }
}

TEST(QXUniUtilsTabs, CountTabsAndLines) {
  EXPECT_EQ(TQXUniUtils::WCalcTabs(u"\ta\t\tb"), 3);
  EXPECT_EQ(TQXUniUtils::WCalcTabs(u""), 0);
  EXPECT_EQ(TQXUniUtils::WCalcLines(u"a\r\nb\rc\n"), 4);
  EXPECT_EQ(TQXUniUtils::WCalcLines(u""), 1);
  EXPECT_EQ(TQXUniUtils::WCalcLines(u"abc"), 1);
  EXPECT_EQ(TQXUniUtils::WCalcLines(u"\n\n"), 3);
  EXPECT_EQ(TQXUniUtils::WCalcLines(u"\r\r\n"), 3);
  EXPECT_EQ(TQXUniUtils::WCalcLines(u"\n\r"), 3);
}

TEST(QXUniUtilsWhiteSpace, RemoveTrailing) {
  bool changed = false;
  EXPECT_EQ(TQXUniUtils::WRemoveTrailing(u"ab \t\r\n\u00A0", changed), u"ab");
  EXPECT_TRUE(changed);
  EXPECT_EQ(TQXUniUtils::WRemoveTrailing(u"a b", changed), u"a b");
  EXPECT_FALSE(changed);
  EXPECT_EQ(TQXUniUtils::WRemoveTrailing(u" \t", changed), u"");
  EXPECT_TRUE(changed);
  EXPECT_EQ(TQXUniUtils::WRemoveTrailing(u"a\u2003", changed), u"a\u2003");
  EXPECT_FALSE(changed);
  EXPECT_EQ(TQXUniUtils::WRemoveTrailing(std::u16string(u"a\0", 2), changed), u"a");
  EXPECT_TRUE(changed);
}

TEST(QXUniUtilsWhiteSpace, RemoveZeroWidthSpaces) {
  bool changed = false;
  EXPECT_EQ(TQXUniUtils::WRemoveZeroWidthSpaces(u"a\u200Bb\uFEFF", changed), u"ab");
  EXPECT_TRUE(changed);
  EXPECT_EQ(TQXUniUtils::WRemoveZeroWidthSpaces(u"\u200C\u200Dx", changed), u"x");
  EXPECT_TRUE(changed);
  EXPECT_EQ(TQXUniUtils::WRemoveZeroWidthSpaces(u"ab\u2060", changed), u"ab\u2060");
  EXPECT_FALSE(changed);
  // Text after a U+0000 is kept.
  EXPECT_EQ(TQXUniUtils::WRemoveZeroWidthSpaces(std::u16string(u"a\0\u200Bb", 4), changed),
            std::u16string(u"a\0b", 3));
  EXPECT_TRUE(changed);
}

TEST(QXUniUtilsWhiteSpace, TrimAndSubstituteInBuffers) {
  std::u16string buffer = u"\t a b\u00A0 JUNK";
  int len = 7;
  TQXUniUtils::WideTrimBuffer(buffer, len);
  EXPECT_EQ(len, 3);
  EXPECT_EQ(buffer.substr(0, 3), u"a b");

  buffer = u" \t\u00A0";
  len = 3;
  TQXUniUtils::WideTrimBuffer(buffer, len);
  EXPECT_EQ(len, 0);

  buffer = u"  ab";
  len = 99;
  TQXUniUtils::WideTrimBuffer(buffer, len);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(buffer.substr(0, 2), u"ab");

  buffer = u"a.b.c.d";
  TQXUniUtils::WSubstituteCharsB(buffer, 4, u'.', u',');
  EXPECT_EQ(buffer, u"a,b,c.d");
  TQXUniUtils::WSubstituteCharsB(buffer, 99, u'.', u',');
  EXPECT_EQ(buffer, u"a,b,c,d");

  buffer = u"a b\tc\u2003d\u2028e\u00A0f\u0085g\vh\u3000i\u200Bj";
  TQXUniUtils::WSubstituteWhiteSpace(buffer, static_cast<int>(buffer.size()), u'_');
  EXPECT_EQ(buffer, u"a_b\tc_d_e_f_g_h_i\u200Bj");
  buffer = u"a b c";
  TQXUniUtils::WSubstituteWhiteSpace(buffer, 2, u'_');
  EXPECT_EQ(buffer, u"a_b c");
  TQXUniUtils::WSubstituteWhiteSpace(buffer, 0, u'_');
  EXPECT_EQ(buffer, u"a_b c");

  std::u16string s = u"  a  ";
  ReplaceLeadingChar(s, u' ', u'.');
  EXPECT_EQ(s, u"..a  ");
  ReplaceAllChars(s, u' ', u'-');
  EXPECT_EQ(s, u"..a--");
}

TEST(QXUniUtilsBuffers, MoveFillInsertDelete) {
  std::u16string buffer = u"abcdef";
  TQXUniUtils::WMove(buffer.data(), buffer.data() + 2, 4);  // overlapping, forwards
  EXPECT_EQ(buffer, u"ababcd");
  MoveWideChars(buffer.data() + 2, buffer.data(), 4);  // overlapping, backwards
  EXPECT_EQ(buffer, u"abcdcd");
  MoveWideChars(buffer.data(), buffer.data() + 1, 0);
  EXPECT_EQ(buffer, u"abcdcd");
  TQXUniUtils::FillWideChar(buffer.data() + 1, 3, u'x');
  EXPECT_EQ(buffer, u"axxxcd");

  buffer = u"abc";
  EXPECT_EQ(TQXUniUtils::WInsert(u"XY", 2, buffer, 3), 5);  // no room: the buffer grows
  EXPECT_EQ(buffer, u"aXYbc");
  buffer = u"abc....";
  EXPECT_EQ(TQXUniUtils::WInsert(u"XY", 4, buffer, 3), 5);
  EXPECT_EQ(buffer, u"abcXY..");
  buffer = u"abc....";
  EXPECT_EQ(TQXUniUtils::WInsert(u"XY", 1, buffer, 3), 5);
  EXPECT_EQ(buffer, u"XYabc..");
  buffer = u"abc";
  EXPECT_EQ(TQXUniUtils::WInsert(u"XY", 99, buffer, 3), 5);
  EXPECT_EQ(buffer, u"abcXY");

  buffer = u"abcdef";
  EXPECT_EQ(TQXUniUtils::WDelete(buffer, 6, 2, 2), 4);
  EXPECT_EQ(buffer.substr(0, 4), u"adef");
  buffer = u"abcdef";
  EXPECT_EQ(TQXUniUtils::WDelete(buffer, 4, 3, 10), 2);  // cut at len; the spare room stays
  EXPECT_EQ(buffer, u"abcdef");
  EXPECT_EQ(TQXUniUtils::WDelete(buffer, 6, 7, 1), 6);
  EXPECT_EQ(TQXUniUtils::WDelete(buffer, 6, 0, 1), 6);
  EXPECT_EQ(TQXUniUtils::WDelete(buffer, 6, 1, 0), 6);
  EXPECT_EQ(buffer, u"abcdef");
}

TEST(QXUniUtilsBuffers, CopyLengthAndConversions) {
  EXPECT_EQ(TQXUniUtils::WBCopy(u"abc", 1, 3), u"abc");
  EXPECT_EQ(TQXUniUtils::WBCopy(u"abc", 3, 5), u"c");
  EXPECT_EQ(TQXUniUtils::WBCopy(u"abc", 4, 1), u"");
  EXPECT_EQ(TQXUniUtils::WBCopy(u"abc", 0, 2), u"ab");
  EXPECT_EQ(TQXUniUtils::WBCopy(u"abc", 2, 0), u"");
  EXPECT_EQ(TQXUniUtils::WBCopy(u"abc", 2, -1), u"");

  std::u16string s = u"abc";
  TQXUniUtils::StrRemoveRight(s, 2);
  EXPECT_EQ(s, u"ab");
  TQXUniUtils::StrRemoveRight(s, 0);
  EXPECT_EQ(s, u"ab");
  WSetLength(s, -1);
  EXPECT_EQ(s, u"ab");
  WSetLength(s, 1);
  EXPECT_EQ(s, u"a");
  WSetLength(s, 3);
  EXPECT_EQ(s.size(), 3u);

  EXPECT_EQ(TQXUniUtils::ASCIITostring("\xE9" "a"), u"\u00E9a");
  EXPECT_EQ(TQXUniUtils::stringToASCII(u"\u00E9a"), "\xE9" "a");
}

TEST(QXUniUtilsClasses, AnsiAndAlphaNumeric) {
  EXPECT_FALSE(TQXUniUtils::IsStringAnsi(u"a\tb"));
  EXPECT_TRUE(TQXUniUtils::IsAnsi(u"a\tb", 3));
  EXPECT_TRUE(TQXUniUtils::IsStringAnsi(u"caf\u00E9 \u00FF"));
  EXPECT_FALSE(TQXUniUtils::IsStringAnsi(u"\u0100"));
  EXPECT_TRUE(TQXUniUtils::IsStringAnsi(u""));
  EXPECT_FALSE(TQXUniUtils::IsAnsi(u"ab\u0416", 3));
  EXPECT_TRUE(TQXUniUtils::IsAnsi(u"ab\u0416", 2));
  EXPECT_TRUE(TQXUniUtils::IsAnsi(u"ab", 99));
  EXPECT_TRUE(TQXUniUtils::IsBufferAnsi(u"ab\u0001", 2));
  EXPECT_FALSE(TQXUniUtils::IsBufferAnsi(u"ab\u0001", 3));
  EXPECT_TRUE(TQXUniUtils::IsBufferAnsi(u"ab", 0));

  EXPECT_TRUE(TQXUniUtils::IsStringAnsiBetween(u"\u0416ab\tc", 2, 3));
  EXPECT_FALSE(TQXUniUtils::IsStringAnsiBetween(u"\u0416ab\tc", 2, 4));
  EXPECT_FALSE(TQXUniUtils::IsStringAnsiBetween(u"\u0416ab\tc", 0, 2));
  EXPECT_TRUE(TQXUniUtils::IsStringAnsiBetween(u"ab", 1, 99));
  EXPECT_TRUE(TQXUniUtils::IsStringAnsiBetween(u"ab", 3, 1));
  EXPECT_TRUE(TQXUniUtils::IsBufferAnsiBetween(u"ab\t\u0416", 2, 1, 4));
  EXPECT_FALSE(TQXUniUtils::IsBufferAnsiBetween(u"ab\t\u0416", 3, 1, 4));
  EXPECT_TRUE(TQXUniUtils::IsBufferAnsiBetween(u"ab\t\u0416", 99, 1, 2));

  EXPECT_FALSE(TQXUniUtils::IsAlphaNumeric(u""));
  EXPECT_FALSE(TQXUniUtils::IsAlphaNumeric(u"-.,\u00E9\u0416"));
  EXPECT_TRUE(TQXUniUtils::IsAlphaNumeric(u"-\t"));
  EXPECT_TRUE(TQXUniUtils::IsAlphaNumeric(u"-7"));
  EXPECT_TRUE(TQXUniUtils::IsAlphaNumeric(u"\u0416Z"));
}

// ---- UTF-8 ----

struct Utf8Case {
  std::string bytes;
  bool expected;
  int plain;  // 1 true, 0 false, -1 left alone
};

TEST(QXUniUtilsUtf8, LooksLikeUtf8) {
  const std::vector<Utf8Case> cases{
      {"", false, -1},
      {"A", false, -1},
      {"\xC3", false, -1},
      {"plain ascii", false, 1},
      {"A\xC3\xA9", true, 0},
      {"\xC3\xA9", true, 0},
      {"\x80\x41", false, 1},  // the first byte is not looked at
      {"A\xE2\x82\xAC and \xF0\x9F\x98\x80", true, 0},
      {"caf\xE9 au lait", false, 0},          // Latin-1: no pairs at all
      {"A\xA9" "B\xA9\xC3\xA9", false, 0},   // more ASCII pairs than lead pairs
      {"A\xC3\xA9\xA9", false, 0},            // a continuation byte where a character begins
      {"A\xC3\xA9\xC3", false, 0},            // cut by the end of the block itself
      {"A\xC3\xA9\xE2\x82", false, 0},
      // RFC 3629 rejects.
      {"A\xC0\x80", false, 0},                  // overlong NUL
      {"A\xC1\xBF", false, 0},                  // overlong
      {"A\xE0\x80\x80\xC3\xA9", false, 0},      // overlong 3-byte form
      {"A\xE0\x9F\xBF\xC3\xA9", false, 0},
      {"A\xF0\x80\x80\x80", false, 0},          // overlong 4-byte form
      {"A\xF0\x8F\xBF\xBF", false, 0},
      {"A\xED\xA0\x80", false, 0},              // encoded surrogate D800
      {"A\xED\xBF\xBF", false, 0},              // encoded surrogate DFFF
      {"A\xF4\x90\x80\x80", false, 0},          // above U+10FFFF
      {"A\xF5\x80\x80\x80", false, 0},
      {"A\xF8\x88\x80\x80\x80", false, 0},      // a 5-byte form
      {"A\xFC\x84\x80\x80\x80\x80", false, 0},  // a 6-byte form
      {"A\xC3\xA9\xFE", false, 0},
      {"A\xC3\xA9\xFF", false, 0},
      // The edges that stay valid.
      {"A\xE0\xA0\x80", true, 0},      // U+0800
      {"A\xED\x9F\xBF", true, 0},      // U+D7FF
      {"A\xEE\x80\x80", true, 0},      // U+E000
      {"A\xF0\x90\x80\x80", true, 0},  // U+10000
      {"A\xF4\x8F\xBF\xBF", true, 0},  // U+10FFFF
      {"A\xDF\xBF", true, 0},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
    bool plain = false;
    EXPECT_EQ(LooksLikeUtf8(c.bytes, plain), c.expected);
    bool plainFromTrue = true;
    EXPECT_EQ(LooksLikeUtf8(c.bytes, plainFromTrue), c.expected);
    if (c.plain < 0) {
      EXPECT_FALSE(plain);
      EXPECT_TRUE(plainFromTrue);
    } else {
      EXPECT_EQ(plain, c.plain == 1);
      EXPECT_EQ(plainFromTrue, c.plain == 1);
    }
  }
}

/** An "é" to tip the pair counts, ASCII up to `at`, then `tail` from byte index `at`. */
std::string withTailAt(std::size_t at, const std::string& tail) {
  std::string bytes = "\xC3\xA9";
  bytes.append(at - bytes.size(), 'x');
  return bytes + tail;
}

TEST(QXUniUtilsUtf8, OnlyTheFirst50000BytesDecide) {
  ASSERT_EQ(kLooksLikeUtf8Limit, 50000u);
  bool plain = true;
  // A character across byte 50,000: the cap cuts it, the file is still UTF-8.
  EXPECT_TRUE(LooksLikeUtf8(withTailAt(49999, "\xC3\xA9 more"), plain));
  EXPECT_FALSE(plain);
  EXPECT_TRUE(LooksLikeUtf8(withTailAt(49998, "\xE2\x82\xAC more"), plain));
  EXPECT_TRUE(LooksLikeUtf8(withTailAt(49999, "\xE2\x82\xAC more"), plain));
  EXPECT_TRUE(LooksLikeUtf8(withTailAt(49997, "\xF0\x9F\x98\x80"), plain));
  // What the cap cuts must still be valid as far as it goes.
  EXPECT_FALSE(LooksLikeUtf8(withTailAt(49998, "\xF4\x90\x80\x80"), plain));
  EXPECT_FALSE(LooksLikeUtf8(withTailAt(49998, "\xED\xA0\x80"), plain));
  EXPECT_FALSE(LooksLikeUtf8(withTailAt(49999, "\xC0\x80"), plain));
  // Bytes after the cap are never looked at.
  EXPECT_TRUE(LooksLikeUtf8(withTailAt(50000, "\xFF\xFE"), plain));
  // Exactly 50,000 bytes ending inside a character: cut by the data, not by the cap.
  EXPECT_FALSE(LooksLikeUtf8(withTailAt(49999, "\xC3"), plain));
  // Plain ASCII is never UTF-8 by this test, however long.
  plain = false;
  EXPECT_FALSE(LooksLikeUtf8(std::string(60000, 'a'), plain));
  EXPECT_TRUE(plain);
}

class QXUniUtilsFile : public testing::Test {
protected:
  void SetUp() override {
    FFolder = std::filesystem::path(testing::TempDir()) /
              ("QXUniUtils_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FFolder);
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }

  std::string write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path path = FFolder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::filesystem::path FFolder;
};

TEST_F(QXUniUtilsFile, FileMayBeUtf8) {
  EXPECT_FALSE(TQXUniUtils::FileMayBeUTF8((FFolder / "missing.txt").string()));
  EXPECT_TRUE(TQXUniUtils::FileMayBeUTF8(write("empty.txt", "")));
  EXPECT_TRUE(TQXUniUtils::FileMayBeUTF8(write("ascii.txt", "plain text\n")));
  EXPECT_TRUE(TQXUniUtils::FileMayBeUTF8(write("utf8.txt", "caf\xC3\xA9 \xE2\x82\xAC")));
  EXPECT_FALSE(TQXUniUtils::FileMayBeUTF8(write("latin.txt", "caf\xA9 \xC3\xA9 x\xA9")));
  // Pairs are counted inside 128-byte blocks only.
  EXPECT_FALSE(TQXUniUtils::FileMayBeUTF8(write("inside.txt", std::string(127, 'a') + "\xA9")));
  EXPECT_TRUE(TQXUniUtils::FileMayBeUTF8(write("across.txt", std::string(128, 'a') + "\xA9")));
  // Larger than one read: blocks keep their places across reads.
  std::string big;
  while (big.size() < 300000) big += "d\xC3\xA9j\xC3\xA0 vu ";
  EXPECT_TRUE(TQXUniUtils::FileMayBeUTF8(write("big.txt", big)));
  std::string latin(200000, 'a');
  for (std::size_t at = 1; at < latin.size(); at += 1000) latin[at] = '\xA9';
  EXPECT_FALSE(TQXUniUtils::FileMayBeUTF8(write("biglatin.txt", latin)));
  // A path that exists but cannot be read as a file is an error, not an answer.
  EXPECT_THROW((void)TQXUniUtils::FileMayBeUTF8(FFolder.string()), platform::FileError);
}

}  // namespace
