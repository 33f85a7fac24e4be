// The head test before a file is loaded: ASCII art, binary by extension, UTF-16 with and without a
// mark, declared encodings of XML and HTML files, and the encoding display.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "../../common/TemporaryFolder.h"
#include "app/opening/FileType.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

// Takes ints so that values above 0x7F and character literals mix in one braced list; a list of
// char would reject 0xFF as narrowing. Bytes are pushed one by one, so zeros are kept, while a
// std::string made from a plain literal would end at the first zero.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Writes the low byte of each unit first, so "A" becomes 41 00. With `mark` the bytes FF FE go in
// front. Each ASCII character thus leaves a zero at an odd index, which is the pattern the tests
// without a mark rely on.
std::string utf16le(std::u16string_view text, bool mark) {
  std::string out = mark ? bytes({0xFF, 0xFE}) : std::string();
  for (const char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// The mirror of utf16le: high byte first, so "A" becomes 00 41, and the mark is FE FF.
std::string utf16be(std::u16string_view text, bool mark) {
  std::string out = mark ? bytes({0xFE, 0xFF}) : std::string();
  for (const char16_t c : text) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

// One row for TestFileHead, which answers twice: by its return value (`expectedType`) and through
// its last argument (`expectedOpenAs`). The two are independent: a listed extension with binary
// bytes gives oaBinary together with ftText.
struct HeadCase {
  const char* name;
  std::u16string extension;
  std::string head;
  bool allowIllegal;
  TOpenAs expectedOpenAs;
  TFileType expectedType;
};

}  // namespace

// The rows also pin which rule wins. An .nfo or .diz is settled by its extension, even against
// zero bytes or a UTF-16 mark. A listed extension such as .exe still needs bytes that are not
// plain text. A mark outweighs a zero pair, whatever `allowIllegal` says.
TEST(FileTypeHead, TableOfHeads) {
  const std::u16string text = u"Hello world\r\nsecond line\r\n";
  std::u16string withPair = text;
  withPair += u"A\u4200 more";  // 41 00 00 42: two zero bytes in a row
  // Two rows share one head and differ only in `allowIllegal`: the unmarked zero pair stays oaNone
  // when illegal control characters are allowed, and becomes oaBinary when they are not. The
  // latter is also the single row that expects ftBinary.
  const HeadCase cases[] = {
      {"empty file", u".txt", "", true, TOpenAs::oaNone, TFileType::ftText},
      {"empty nfo", u".nfo", "", true, TOpenAs::oaASCII, TFileType::ftText},
      {"nfo skips the binary test", u".nfo", bytes({0x41, 0x00, 0x01, 0x02}), true, TOpenAs::oaASCII, TFileType::ftText},
      {"diz skips the UTF-16 test", u".diz", utf16le(text, true), true, TOpenAs::oaASCII, TFileType::ftText},
      {"exe with a zero byte", u".exe", bytes({'M', 'Z', 0x90, 0x00, 0x03}), true, TOpenAs::oaBinary, TFileType::ftText},
      {"exe of plain text", u".exe", "just text\r\n\tindented\n", true, TOpenAs::oaNone, TFileType::ftText},
      {"svg of plain text stays text", u".svg", "<svg>\n\t<g/>\r\n</svg>", true, TOpenAs::oaNone, TFileType::ftText},
      {"png with control bytes", u".png", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), true, TOpenAs::oaBinary, TFileType::ftText},
      {"no extension never binary by extension", u"", bytes({'a', 0x01, 'b', 0x02, 'c'}), true, TOpenAs::oaNone, TFileType::ftText},
      {".fla is listed (not only as part of .flac)", u".fla", bytes({'F', 'W', 0x01}), true, TOpenAs::oaBinary, TFileType::ftText},
      {"UTF-16 LE with mark", u".txt", utf16le(text, true), true, TOpenAs::oaUnicode, TFileType::ftText},
      {"FF FE 41 00 42 00", u".txt", bytes({0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}), true, TOpenAs::oaUnicode, TFileType::ftText},
      {"UTF-16 LE without mark", u".txt", utf16le(text, false), true, TOpenAs::oaUnicode, TFileType::ftText},
      {"41 00 42 00 without mark", u".txt", bytes({0x41, 0x00, 0x42, 0x00}), true, TOpenAs::oaUnicode, TFileType::ftText},
      {"zero pair without mark stays undecided", u".txt", utf16le(withPair, false), true, TOpenAs::oaNone, TFileType::ftText},
      {"zero pair opens as binary when not allowed", u".txt", utf16le(withPair, false), false, TOpenAs::oaBinary, TFileType::ftBinary},
      {"zero pair with mark is UTF-16", u".txt", utf16le(withPair, true), false, TOpenAs::oaUnicode, TFileType::ftText},
      {"00 41 00 42 is big-endian", u".txt", bytes({0x00, 0x41, 0x00, 0x42}), true, TOpenAs::oaUnicodeBE, TFileType::ftText},
      {"UTF-16 BE with mark", u".txt", utf16be(text, true), true, TOpenAs::oaUnicodeBE, TFileType::ftText},
      {"UTF-16 BE without mark", u".txt", utf16be(text, false), true, TOpenAs::oaUnicodeBE, TFileType::ftText},
      {"8-bit text is no UTF-16", u".txt", "plain 8-bit text\r\nwith lines\r\n", true, TOpenAs::oaNone, TFileType::ftText},
      {"UTF-8 text is no UTF-16", u".txt", "caf\xC3\xA9 \xE2\x82\xAC\n", true, TOpenAs::oaNone, TFileType::ftText},
      {"odd length without mark is no UTF-16", u".txt", bytes({0x41, 0x00, 0x42, 0x00, 0x43}), true, TOpenAs::oaNone, TFileType::ftText},
      {"binary of zeros is no UTF-16", u".dat", std::string(64, '\0'), false, TOpenAs::oaNone, TFileType::ftText},
  };
  for (const HeadCase& c : cases) {
    FileTypeSettings settings;
    settings.AllowIllegalCtrlChars = c.allowIllegal;
    // Fresh for each row, because many rows expect oaNone and would otherwise see the answer of
    // the row before.
    TOpenAs openAs = TOpenAs::oaNone;
    EXPECT_EQ(TestFileHead(c.extension, c.head, settings, openAs), c.expectedType) << c.name;
    EXPECT_EQ(openAs, c.expectedOpenAs) << c.name;
  }
}

// With both detections off even a head that starts with FF FE stays undecided, so the mark alone
// does not force UTF-16.
TEST(FileTypeHead, NoUtf16TestWhenBothDetectionsAreOff) {
  FileTypeSettings settings;
  settings.DetectUTF8 = false;
  settings.DetectAll = false;
  TOpenAs openAs = TOpenAs::oaNone;
  EXPECT_EQ(TestFileHead(u".txt", utf16le(u"a b", true), settings, openAs), TFileType::ftText);
  EXPECT_EQ(openAs, TOpenAs::oaNone);
  settings.DetectAll = true;  // either one switches it on
  // `openAs` is still oaNone from the first call, so the oaUnicode checked next can only come from
  // this one.
  EXPECT_EQ(TestFileHead(u".txt", utf16le(u"a b", true), settings, openAs), TFileType::ftText);
  EXPECT_EQ(openAs, TOpenAs::oaUnicode);
}

TEST(FileTypeHead, UserListInCapitalsAndOwnExtensions) {
  FileTypeSettings settings;
  // The list is one string of extensions, each closed by a blank. Capitals in it do not matter:
  // ".Blob" has to match the lower-case ".blob" passed below.
  settings.OpenAsBinary = u".DAT .Blob ";
  TOpenAs openAs = TOpenAs::oaNone;
  static_cast<void>(TestFileHead(u".blob", bytes({1, 2, 3}), settings, openAs));
  EXPECT_EQ(openAs, TOpenAs::oaBinary);
  // The call before left oaBinary here; without the reset the next check could not show that .exe
  // is no longer matched. With the default list, .exe and such bytes do open as binary.
  openAs = TOpenAs::oaNone;
  static_cast<void>(TestFileHead(u".exe", bytes({1, 2, 3}), settings, openAs));
  EXPECT_EQ(openAs, TOpenAs::oaNone) << "only the configured list counts";
}

// The scan may jump after a lone zero because the byte behind it is known to be non-zero, and no
// pair can begin there. In 41 00 42 00 each zero has a non-zero neighbour, so the answer is false.
TEST(FileTypeHead, ZeroPairScanSkipsTheByteAfterALoneZero) {
  EXPECT_TRUE(HasZeroBytePair(bytes({0x41, 0x00, 0x00, 0x42})));
  EXPECT_FALSE(HasZeroBytePair(bytes({0x41, 0x00, 0x42, 0x00})));
  EXPECT_FALSE(HasZeroBytePair(bytes({0x00, 0x41, 0x00, 0x42})));
  // A zero followed by a non-zero moves two on: the zero at index 2 is passed over.
  EXPECT_FALSE(HasZeroBytePair(bytes({0x00, 0x01, 0x00, 0x07})));
  // A pair in the very last two bytes must still be found, while a single zero at the end has no
  // neighbour to compare with and gives false.
  EXPECT_TRUE(HasZeroBytePair(bytes({0x01, 0x00, 0x00})));
  EXPECT_FALSE(HasZeroBytePair(bytes({0x00})));
}

// `tests` goes both ways: it names the tests to run and comes back holding just those that passed.
// It therefore has to be set again before each call.
TEST(FileTypeHead, StatisticalTestReportsOnlyAskedTests) {
  unsigned tests = IS_TEXT_UNICODE_SIGNATURE;
  EXPECT_TRUE(IsTextUnicode(utf16le(u"a b", true), tests));
  EXPECT_EQ(tests, IS_TEXT_UNICODE_SIGNATURE);
  tests = kFileTypeUnicodeTests;
  EXPECT_TRUE(IsTextUnicode(utf16le(u"a b", false), tests));
  // The bytes are 61 00 20 00 62 00. The zero high bytes account for the ASCII and null-byte
  // flags; the blank counts among the control characters and accounts for the third.
  EXPECT_EQ(tests, IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_CONTROLS | IS_TEXT_UNICODE_NULL_BYTES);
  tests = kFileTypeUnicodeTests;
  // One byte does not make a whole UTF-16 unit, so no test passes and the mask comes back as 0.
  EXPECT_FALSE(IsTextUnicode("A", tests));
  EXPECT_EQ(tests, 0u);
}

// The result keeps its dot, is in lower case and covers only the last part: "a.tar.GZ" gives
// ".gz". The search must not go back past the last slash, or the dot in "/d.dir/Makefile" would be
// taken for the start of an extension.
TEST(FileTypeHead, ExtensionOfTheFileNameOnly) {
  EXPECT_EQ(LowerFileExtension(u"/d/x.EXE"), u".exe");
  EXPECT_EQ(LowerFileExtension(u"/d.dir/Makefile"), u"");
  EXPECT_EQ(LowerFileExtension(u"/d/a.tar.GZ"), u".gz");
  EXPECT_EQ(LowerFileExtension(u"/d/\u00C9T\u00C9.TXT"), u".txt");
}

TEST(FileTypeFile, ReadsTheHeadOfARealFile) {
  test::TemporaryFolder folder;
  const std::string path = folder / "big.exe";
  std::string content(10000, 'x');
  content[5000] = '\0';  // beyond the head: the head is plain text
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before IsFileType reads it.
  std::ofstream(path, std::ios::binary) << content;
  FileTypeResult result = IsFileType(path, TOpenAs::oaNone, FileTypeSettings{});
  EXPECT_EQ(result.FileType, TFileType::ftText);
  EXPECT_EQ(result.OpenAs, TOpenAs::oaNone);
  EXPECT_EQ(result.Head.size(), kFileTypeHeadBytes);
  EXPECT_FALSE(result.Missing);

  const std::string small = folder / "small.exe";
  // Same extension, but now the zero lies within the head, so the answer turns to binary. The file
  // is shorter than kFileTypeHeadBytes, and the head must not be padded to that size.
  std::ofstream(small, std::ios::binary) << bytes({'M', 'Z', 0});
  result = IsFileType(small, TOpenAs::oaNone, FileTypeSettings{});
  EXPECT_EQ(result.OpenAs, TOpenAs::oaBinary);
  EXPECT_EQ(result.Head, bytes({'M', 'Z', 0})) << "head holds exactly the bytes read";
}

// A missing file is no error: it is told by `Missing`, with ftText and no message. A file that
// exists but cannot be read gives ftError, a message and an empty head.
TEST(FileTypeFile, MissingAndUnreadableFiles) {
  test::TemporaryFolder folder;
  FileTypeResult result = IsFileType(folder / "none.txt", TOpenAs::oaNone, FileTypeSettings{});
  EXPECT_TRUE(result.Missing);
  EXPECT_EQ(result.FileType, TFileType::ftText);
  EXPECT_TRUE(result.ErrorMessage.empty());

  const std::string locked = folder / "locked.txt";
  std::ofstream(locked) << "secret";
  ::chmod(locked.c_str(), 0);
  // Root may read a file whatever its mode bits say, so the check would fail there and is left
  // out.
  if (::geteuid() != 0) {
    result = IsFileType(locked, TOpenAs::oaNone, FileTypeSettings{});
    EXPECT_EQ(result.FileType, TFileType::ftError);
    EXPECT_FALSE(result.ErrorMessage.empty());
    EXPECT_TRUE(result.Head.empty());
  }
  // On Linux a folder can be opened for reading and fails only at the read itself, so a successful
  // open is not enough to rule out ftError.
  result = IsFileType(folder.path(), TOpenAs::oaNone, FileTypeSettings{});
  EXPECT_EQ(result.FileType, TFileType::ftError) << "a folder cannot be read as a file";
}

// Three outcomes are kept apart: the declared code page, -1 when no complete declaration is found
// at the start, and `passed` when one is found but not used, as for "utf-16" or an unknown name. A
// `passed` of 1200 or 1201 stays even against a valid "windows-1250".
TEST(DeclaredEncoding, Xml) {
  struct Case {
    std::u16string text;
    int passed;
    int expected;
  };
  const Case cases[] = {
      {u"<?xml version=\"1.0\" encoding=\"windows-1250\"?><a/>", 50001, 1250},
      {u"<?XML version=\"1.0\" ENCODING=\"Windows-1250\"?>", 50001, 1250},
      // Single quotes, blanks around "=", a mark before the declaration: all common forms.
      {u"<?xml version='1.0' encoding='windows-1250'?><a/>", 50001, 1250},
      {u"<?xml version='1.0' encoding='windows-1250'?><a b=\"windows-1251\"/>", 50001, 1250},
      {u"<?xml version = \"1.0\"\r\n  encoding = 'windows-1250' ?>", 50001, 1250},
      {u"\u00EF\u00BB\u00BF<?xml version=\"1.0\" encoding=\"windows-1250\"?>", 50001, 1250},
      {u"<?xml version=\"1.0\" standalone='yes'?>", 50001, -1},
      // Only the declaration at the start counts, not text of the body.
      {u"<?xml version=\"1.0\"?><a>encoding=\"windows-1251\"</a>", 50001, -1},
      {u"\r\n<?xml version=\"1.0\" encoding=\"windows-1250\"?>", 50001, -1},
      {u"<?xml encoding='utf-8\"?>", 50001, -1},
      {u"<?xml version=\"1.0\" encoding=\"utf-16\"?>", 50001, 50001},
      {u"<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>", 50001, 50001},
      {u"<?xml version=\"1.0\" encoding=\"windows-1250\"?>", 1200, 1200},
      {u"<?xml version=\"1.0\" encoding=\"windows-1250\"?>", 1201, 1201},
      {u"<?xml version=\"1.0\" encoding=\"us-ascii\"?>", 50001, 50001},
      {u"<?xml version=\"1.0\" encoding=\"no-such-charset\"?>", 50001, 50001},
      {u"<?xml version=\"1.0\" encoding=\"utf-8\"?>", 50001, 65001},
      {u"<?xml version=\"1.0\" encoding=\"windows-99999\"?>", 50001, 50001},
      {u"<?xml version=\"1.0\"?>", 50001, -1},
      {u"<root encoding=\"utf-8\"/>", 50001, -1},
      {u"<?xml encoding=\"utf-8", 50001, -1},
  };
  for (const Case& c : cases) {
    // The text holds one character per byte of the file, which is why the UTF-8 mark appears as
    // the three characters EF BB BF. Narrowing them for the message gives the bytes back.
    EXPECT_EQ(XMLDeclaredCodePage(c.text, c.passed), c.expected)
        << std::string(c.text.begin(), c.text.end()) << " passed " << c.passed;
  }
}

// Only a charset inside a meta tag counts, so "charset=x" in a title alone gives -1. Unlike the
// XML case, a declaration cut off right after "charset=" counts as found and returns `passed`.
TEST(DeclaredEncoding, Html) {
  struct Case {
    std::u16string text;
    int passed;
    int expected;
  };
  const Case cases[] = {
      {u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>", 50001, 1251},
      {u"<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; CHARSET=windows-1251\"></HEAD>", 50001, 1251},
      // The short form in every common spelling: quotes of either kind, blanks around "=".
      {u"<head><meta charset=\"utf-8\"></head>", 50001, 65001},
      {u"<head><meta charset=\"windows-1251\"></head>", 50001, 1251},
      {u"<head><meta charset='windows-1251'/></head>", 50001, 1251},
      {u"<head><meta charset = \" windows-1251 \" ></head>", 50001, 1251},
      {u"<head><meta content='text/html; charset=windows-1251'></head>", 50001, 1251},
      {u"<head><title>charset=x</title><meta charset=\"windows-1251\"></head>", 50001, 1251},
      {u"<head><meta charset=utf-8></head>", 50001, 65001},
      {u"<head><title>charset=x</title></head>", 50001, -1},
      {u"<p>no declaration</p>", 50001, -1},
      {u"<head><meta content=\"text/html; charset=windows-1251\"><meta content=\"x; charset=windows-1250\"></head>"
       u"<body><meta content=\"x; charset=windows-1252\">",
       50001, 1250},  // the last before the end of the head
      {u"<head></head><body><meta content=\"x; charset=windows-1252\"><meta content=\"x; charset=windows-1250\">", 50001,
       1252},  // none in the head: the first one
      {u"<head><meta content=\"text/html; charset=windows-1251\"></head>", 1201, 1201},
      {u"<meta content=\"charset=", 50001, 50001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HTMLDeclaredCodePage(c.text, c.passed), c.expected) << std::string(c.text.begin(), c.text.end());
  }
}

// The suffix is passed without a leading blank; the blank in the panel text is added by
// EncodingStatusFor. For 1252 the mark changes neither the menu item nor the suffix.
TEST(EncodingDisplay, PanelAndMenuTable) {
  const std::u16string_view suffix = u"w/o BOM";
  struct Case {
    int codePage;
    bool bom;
    TEncodingMenuItem item;
    bool suffixed;
  };
  const Case cases[] = {
      {1200, true, TEncodingMenuItem::emfUTF16, false},     {1200, false, TEncodingMenuItem::emfUTF16wo, true},
      {1201, true, TEncodingMenuItem::emfUTF16BE, false},   {1201, false, TEncodingMenuItem::emfUTF16BEwo, true},
      {65001, true, TEncodingMenuItem::emfUTF8, false},     {65001, false, TEncodingMenuItem::emfUTF8wo, true},
      {1252, true, TEncodingMenuItem::emfAnsi, false},      {1252, false, TEncodingMenuItem::emfAnsi, false},
  };
  for (const Case& c : cases) {
    const EncodingStatus status = EncodingStatusFor(c.codePage, c.bom, suffix);
    EXPECT_EQ(status.MenuItem, c.item) << c.codePage << " " << c.bom;
    EXPECT_FALSE(status.PanelText.empty());
    EXPECT_EQ(status.PanelText.ends_with(u" w/o BOM"), c.suffixed) << c.codePage << " " << c.bom;
  }
  EXPECT_EQ(EncodingStatusFor(65001, false, suffix).PanelText, EncodingStatusFor(65001, true, suffix).PanelText + u" w/o BOM");
}

TEST(OpenAsValues, CodePages) {
  // 1251 differs from the other code pages used here, so the oaAnsi check can only succeed by
  // reading this setting. The value outlives the test, hence the second call at the end, which
  // EXPECT, unlike ASSERT, lets run even after a failed check.
  platform::setAnsiCodePage(1251);
  EXPECT_EQ(OpenAsCodePage(TOpenAs::oaASCII, 50001), 437);
  EXPECT_EQ(OpenAsCodePage(TOpenAs::oaAnsi, 50001), 1251);
  EXPECT_EQ(OpenAsCodePage(TOpenAs::oaUTF8, 50001), 65001);
  EXPECT_EQ(OpenAsCodePage(TOpenAs::oaUnicode, 50001), 1200);
  EXPECT_EQ(OpenAsCodePage(TOpenAs::oaUnicodeBE, 50001), 1201);
  EXPECT_EQ(OpenAsCodePage(TOpenAs::oaNone, 50001), 50001);
  // Binary has no code page of its own. Passing 1252 shows that the argument comes back, not the
  // 1251 set above.
  EXPECT_EQ(OpenAsCodePage(TOpenAs::oaBinary, 1252), 1252);
  platform::setAnsiCodePage(0);
}

TEST(FileTypeSettingsTest, ReadFromTheSettingsWithDefaults) {
  test::TemporaryFolder folder;
  TMemIniFileW settings(folder / "Wexo.ini", IniEncoding::Utf16LE);
  // The file was never written, so each value read here is a default.
  FileTypeSettings read = ReadFileTypeSettings(&settings);
  EXPECT_EQ(read.OpenAsBinary, DefaultOpenAsBinary());
  EXPECT_TRUE(read.DetectUTF8);
  EXPECT_FALSE(read.DetectAll);
  EXPECT_TRUE(read.AllowIllegalCtrlChars);
  // The blank at the end must survive writing and reading, since it closes the last extension of
  // the list.
  settings.WriteString(u"EditorMisc", u"OpenAsBinary", u".bin ");
  settings.WriteString(u"EditorMisc", u"DetectUTF8", u"0");
  settings.WriteString(u"EditorMisc", u"AllowIllegalCtrlChars", u"no");
  // The settings are a copy taken at the time of the call, so changed values show up only after
  // reading again.
  read = ReadFileTypeSettings(&settings);
  EXPECT_EQ(read.OpenAsBinary, u".bin ");
  EXPECT_FALSE(read.DetectUTF8);
  EXPECT_TRUE(read.AllowIllegalCtrlChars) << "not a number: the default";
  // A null settings object is accepted and gives the defaults.
  EXPECT_EQ(ReadFileTypeSettings(nullptr).OpenAsBinary, DefaultOpenAsBinary());
  // The default is exactly as long as both lists together, so nothing is put between them. The
  // blank after ".chm" therefore has to be part of the list itself, or an extension joined behind
  // it would run into it.
  EXPECT_EQ(DefaultOpenAsBinary().size(), kBinaryFileExtensions.size() + kMediaFileExtensions.size());
  EXPECT_TRUE(kBinaryFileExtensions.ends_with(u".chm "));
}
