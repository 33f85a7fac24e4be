// Loading and saving through the line store: files that are opened and saved unchanged come
// back byte for byte in every encoding, at every chunk edge; failures never cost the file.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Codec.h"
#include "platform/File.h"
#include "LineStoreTestHost.h"
#include "../TempFolderTest.h"

namespace fs = std::filesystem;
using namespace wexo;

namespace {

/** The line-store test host with the settings and calls of loading and saving. */
class LoadSaveHost : public wexo::testing::LineStoreTestHost {
public:
  // Tabs have to stay tabs here: the sample text holds one, and its round trips are compared byte
  // for byte.
  LoadSaveHost() { preserveTab = true; }
  bool detectUtf8 = true;
  bool detectAll = false;
  int defaultEncoding = 1252;
  // Stands for the line-end value of an editor configuration. Empty means none is given, and then
  // the break kind a caller asks for applies.
  std::string endOfLine;
  // Holds the last value the store set. A load has to leave it true, also when it ends in an
  // exception, or the editor would stay frozen.
  bool letRefresh = true;
  std::vector<std::string> messages;
  std::vector<int> bookmarksAnnounced;

  bool DetectUTF8() const override { return detectUtf8; }
  bool DetectAll() const override { return detectAll; }
  int DefaultEncoding() const override { return defaultEncoding; }
  std::string EdCfg_EndOfLine() const override { return endOfLine; }
  void SetLetRefresh(bool Value) override { letRefresh = Value; }
  void ShowErrorMessage(const std::string& Message) override { messages.push_back(Message); }
  void SetBookmarkListValue(int Index, bool Value) override {
    // Notes only bookmarks being set; a call that clears one leaves no trace in the list.
    if (Value) bookmarksAnnounced.push_back(Index);
  }
};

// One host serves all stores of a test. Flags that a load raises in it, such as the mark flag and
// ForceWrap, are still up when the next store loads, which is why many tests lower them between
// loads.
class LoadSaveTest : public wexo::test::TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Expected code pages and bytes depend on the system code page, so it is fixed here; a test
    // that needs another one sets it itself.
    platform::setAnsiCodePage(1252);
  }
  static std::vector<std::u16string> rows(const TQXMemoStrings& store) {
    std::vector<std::u16string> out;
    for (int i = 0; i < store.Count(); ++i) out.emplace_back(store.GetLineView(i));
    return out;
  }
  /** Loads `bytes` from a file named `name` with `codePage` requested, in a fresh store. */
  std::unique_ptr<TQXMemoStrings> load(const std::string& name, const std::string& bytes, int codePage,
                                       std::size_t chunk = kLoadChunkSize) {
    put(path(name), bytes);
    auto store = std::make_unique<TQXMemoStrings>(&FHost);
    // The requested page and the chunk size have to be in place before LoadFromFile, which works
    // from them. The store gets the address of FHost and must not outlive the fixture.
    store->SetCodePage(static_cast<std::uint32_t>(codePage));
    store->SetLoadChunkSize(chunk);
    store->LoadFromFile(path(name), true, nullptr);
    return store;
  }
  /** Loads and saves again; returns the bytes saved. */
  std::string roundTrip(const std::string& name, const std::string& bytes, int codePage, std::size_t chunk) {
    auto store = load(name, bytes, codePage, chunk);
    // Saving under another name keeps the source file as it was, so the bytes returned can only be
    // those of the save.
    const std::string out = path("out-" + name);
    const TSaveResult result = store->SaveToFile(out, nullptr, TSaveOptions{});
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and can't be used in
    // a function that returns one.
    EXPECT_TRUE(result.Ok()) << result.Message;
    return get(out);
  }
  LoadSaveHost FHost;
};

/** A text of every script the tests need, with every break kind between its lines. */
std::u16string sampleText() {
  // CR LF, LF and CR all occur, so the document loads as mixed and a save has to write each break
  // as it was read. The half-width katakana U+FF71 and the two- and three-byte characters give
  // small chunks something to cut.
  return u"plain ASCII line\r\n"
         u"Latin \u00E9\u00E8\u00FC\u00DF \u00A9\u00AE\r\n"
         u"Cyrillic \u0434\u0430\u043D\u043D\u044B\u0435\n"
         u"Greek \u03B1\u03B2\u03B3 Box \u2500\u2502\u2588\r"
         u"Japanese \u65E5\u672C\u8A9E \u30C6\u30AD\u30B9\u30C8 \uFF71\r\n"
         u"Chinese \u4E2D\u6587\u5B57\u7B26 \u6F22\u5B57\r\n"
         u"Korean \uD55C\uAD6D\uC5B4\r\n"
         u"Euro \u20AC tab\there\r\n";
}

/** The characters of `text` that code page `codePage` can hold. */
std::u16string encodable(const std::u16string& text, int codePage) {
  // Tests one character at a time. It is kept if encoding loses nothing and decoding gives the
  // same character back; the second condition drops characters that a page takes without complaint
  // but reads back as something else. For 1252 the euro sign stays and the Cyrillic word goes.
  std::u16string kept;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t lost = 0;
    // A high surrogate is taken together with the unit after it, so a pair is judged as one
    // character. At the very end of the text substr simply returns the one unit left.
    const std::size_t length = (text[i] >= 0xD800 && text[i] <= 0xDBFF) ? 2 : 1;
    const std::u16string one = text.substr(i, length);
    const std::string bytes = platform::encodeText(codePage, one, &lost);
    if (lost == 0 && platform::decodeBytes(codePage, bytes) == one) kept += one;
    // The loop adds one itself, so this adds just the second unit of a pair.
    i += length - 1;
  }
  return kept;
}

}  // namespace

TEST_F(LoadSaveTest, EveryEncodingComesBackByteForByteAtEveryChunkEdge) {
  struct Case {
    std::string name;
    int requested;  // the code page stated when loading (50001: detected)
    std::string bytes;
  };
  // The added emoji lies outside the 16-bit range, so it needs a surrogate pair in UTF-16 and four
  // bytes in UTF-8. The missing final break checks that a save adds none.
  const std::u16string text = sampleText() + u"\U0001F600 last line without break";
  // UTF-8 and UTF-16 marks are put in front as bytes, the UTF-32 ones by encoding U+FEFF with the
  // text. One file carries a UTF-8 mark although 1252 is requested, and it has to come back
  // unchanged as well.
  std::vector<Case> cases = {
      {"utf8.txt", 65001, platform::encodeText(65001, text)},
      {"utf8-detected.txt", 50001, platform::encodeText(65001, text)},
      {"utf8-mark.txt", 50001, std::string("\xEF\xBB\xBF") + platform::encodeText(65001, text)},
      {"utf8-mark-asked-1252.txt", 1252, std::string("\xEF\xBB\xBF") + platform::encodeText(65001, text)},
      {"utf16le-mark.txt", 50001, std::string("\xFF\xFE") + platform::encodeText(1200, text)},
      {"utf16le.txt", 1200, platform::encodeText(1200, text)},
      {"utf16be-mark.txt", 50001, std::string("\xFE\xFF") + platform::encodeText(1201, text)},
      {"utf16be.txt", 1201, platform::encodeText(1201, text)},
      {"utf32le-mark.txt", 50001, platform::encodeText(12000, u"\uFEFF" + text)},
      {"utf32be-mark.txt", 50001, platform::encodeText(12001, u"\uFEFF" + text)},
  };
  // These pages get only the characters they can hold. Otherwise encoding would already replace
  // some while the test data is made, and the comparison would say nothing about the store.
  for (int codePage : {1252, 1251, 437, 932, 936, 949, 950, 20424, 12000}) {
    cases.push_back({"cp" + std::to_string(codePage) + ".txt", codePage,
                     platform::encodeText(codePage, encodable(text, codePage))});
  }
  for (const Case& c : cases) {
    // The host keeps the flag from the file before, so it is lowered here and the load has to find
    // out from the bytes whether there is a mark.
    FHost.SetUseBOM(false);
    const std::string saved = roundTrip(c.name, c.bytes, c.requested, kLoadChunkSize);
    ASSERT_EQ(saved, c.bytes) << c.name;
    // Small chunks put every multi-byte character and every CR LF pair on an edge somewhere.
    for (std::size_t chunk = 4; chunk <= 29; ++chunk) {
      FHost.SetUseBOM(false);
      ASSERT_EQ(roundTrip(c.name, c.bytes, c.requested, chunk), c.bytes) << c.name << " chunk " << chunk;
    }
  }
}

TEST_F(LoadSaveTest, BreakKindsSeparatorsAndEndsComeBack) {
  // Some literals are split right after a hex escape, because C++ reads as many hex digits as
  // follow: without the split, the b after A8 would become part of the number.
  const std::vector<std::string> documents = {
      "a\rb\nc\r\nd",                                // mixed: written back break by break
      "a\r\nb\r\n",                                  // a final break
      "a\r\nb",                                      // none
      "",                                            // empty
      "\n",                                          // only a break
      "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c\xE2\x80\xA9\xE2\x80\xA9" "d\xE2\x80\xA8",  // U+2028, U+2029
      "x\r\r\n\n\r",                                 // empty lines of every kind
  };
  for (const std::string& bytes : documents) {
    // Chunks of 4 and 5 bytes put edges inside the three-byte separators and between CR and LF,
    // where a break could be counted twice or lost.
    for (std::size_t chunk : {kLoadChunkSize, std::size_t{4}, std::size_t{5}}) {
      EXPECT_EQ(roundTrip("breaks.txt", bytes, 65001, chunk), bytes) << ::testing::PrintToString(bytes) << " " << chunk;
    }
  }
}

TEST_F(LoadSaveTest, TextInAParagraphSeparatorsEmptyRowReopensAsTheRowsShown) {
  // A U+2029 reads back as an empty row of its own: once that row holds text, the file must
  // still reopen as the rows the editor showed, and left empty the separator is kept.
  struct Case {
    const char* bytes;
    const char* edited;  // after "X" is put into the first separator row
  };
  // The filled row needs ordinary breaks on both sides, in the kind the file uses: LF in the
  // second case, CR in the third, and CR LF where the file holds nothing but separators. In the
  // fifth case just the first separator row is filled, so the second U+2029 and the U+2028 must
  // come out as they were.
  for (const Case& c : {
           Case{"a\xE2\x80\xA9" "b", "a\r\nX\r\nb"},
           Case{"a\nb\xE2\x80\xA9" "c\n", "a\nb\nX\nc\n"},
           Case{"a\rb\xE2\x80\xA9" "c", "a\rb\rX\rc"},
           Case{"a\r\nb\nc\xE2\x80\xA9" "d", "a\r\nb\nc\r\nX\r\nd"},  // mixed
           Case{"a\xE2\x80\xA9\xE2\x80\xA9" "b\xE2\x80\xA8" "c", "a\r\nX\r\n\xE2\x80\xA9" "b\xE2\x80\xA8" "c"},
           Case{"\xE2\x80\xA9", "\r\nX"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    for (std::size_t chunk : {kLoadChunkSize, std::size_t{4}}) {
      auto store = load("ps.txt", c.bytes, 65001, chunk);
      // Finds the first row with a paragraph separator before it. That is the separator's own
      // empty row and not the text row after it, as the check for empty text below confirms.
      int separatorRow = -1;
      for (int i = 0; i < store->Count() && separatorRow < 0; ++i) {
        if (store->GetLineBreakBefore(i) == TLineBreak::ParagraphSeparator) separatorRow = i;
      }
      ASSERT_GE(separatorRow, 0);
      ASSERT_TRUE(store->GetLineView(separatorRow).empty());
      store->Put(separatorRow, u"X");
      // Copied before the save, because these rows are what the reloaded file must show.
      const std::vector<std::u16string> shown = rows(*store);
      ASSERT_TRUE(store->SaveToFile(path("ps-out.txt"), nullptr, TSaveOptions{}).Ok());
      EXPECT_EQ(get(path("ps-out.txt")), c.edited);
      EXPECT_EQ(rows(*load("ps-again.txt", get(path("ps-out.txt")), 65001, chunk)), shown);
      // Emptied again, the row is the separator's own and the bytes are those read.
      store->Put(separatorRow, u"");
      // Saves over the same output file, so the comparison also shows that the earlier edit left
      // nothing behind in the store.
      ASSERT_TRUE(store->SaveToFile(path("ps-out.txt"), nullptr, TSaveOptions{}).Ok());
      EXPECT_EQ(get(path("ps-out.txt")), c.bytes);
    }
  }
}

TEST_F(LoadSaveTest, RowsAndTypeAfterLoading) {
  auto store = load("a.txt", "a\rb\rc\nd", 1252);
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
  // Two CR against one LF: the most frequent kind names the type, and the second kind makes it
  // mixed.
  EXPECT_EQ(store->SysTextType(), TSysTextType::sttMixedMac);
  store = load("a.txt", "a\r\nb\r\n", 1252);
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"a", u"b", u""}));
  // A break is recorded on the row that follows it, so the final CR LF of the file sits on the
  // empty last row.
  EXPECT_TRUE(store->GetLinefeedCR(2));
  EXPECT_TRUE(store->GetLinefeedLF(2));
  EXPECT_EQ(store->SysTextType(), TSysTextType::sttWindows);
  store = load("a.txt", "a\nb\r\nc\r\nd", 1252);
  EXPECT_EQ(store->SysTextType(), TSysTextType::sttMixedWindows);
  store = load("a.txt", "a\xE2\x80\xA9" "b", 65001);
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"a", u"", u"b"}));
  // The paragraph separator takes an empty row of its own and the line separator does not. When
  // the rows are joined again, that empty row must not add a second break to the text.
  store = load("a.txt", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c\r\nd", 65001);
  EXPECT_EQ(store->GetTextWithLinefeeds(), u"a\u2028b\u2029c\r\nd") << "texts built from rows keep the separators";
  EXPECT_EQ(store->GetText(0, 2, 1, 1, false, true, false), u"a\u2028b\u2029") << "also between selected rows";
  std::u16string full;
  store->BuildFullText(full);
  EXPECT_EQ(full, u"a\u2028b\u2029c\r\nd");
  EXPECT_EQ(FHost.linesChangedCalls > 0, true);
  // The load is over, so refreshing must be allowed again.
  EXPECT_TRUE(FHost.letRefresh);
}

TEST_F(LoadSaveTest, AnySecondBreakKindMakesTheDocumentMixed) {
  // A few CR LF among LF (or CR) breaks, and the other way round: every row keeps its own break,
  // untouched lines come back byte for byte after an edit elsewhere, and a new row takes the
  // break of the most frequent kind.
  struct Case {
    const char* bytes;
    TSysTextType type;
    const char* edited;  // after "+" is put into the last row and a row "n" is added
  };
  // In the first case two LF outnumber one CR LF, so the type is mixed Unix. The file ends in a
  // break, so + goes into the empty last row, and n is added after an LF although the file also
  // holds a CR LF.
  for (const Case& c : {
           Case{"a\r\nb\nc\n", TSysTextType::sttMixedUnix, "a\r\nb\nc\n+\nn"},
           Case{"a\rb\rc\r\n", TSysTextType::sttMixedMac, "a\rb\rc\r\n+\rn"},
           Case{"a\nb\nc\r\nd\ne", TSysTextType::sttMixedUnix, "a\nb\nc\r\nd\ne+\nn"},
           Case{"a\r\nb\r\nc\n", TSysTextType::sttMixedWindows, "a\r\nb\r\nc\n+\r\nn"},
           Case{"a\nb\nc\n", TSysTextType::sttUnix, "a\nb\nc\n+\nn"},
           Case{"a\rb\r", TSysTextType::sttMac, "a\rb\r+\rn"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    for (std::size_t chunk : {kLoadChunkSize, std::size_t{3}}) {
      auto store = load("breaks.txt", c.bytes, 65001, chunk);
      EXPECT_EQ(store->SysTextType(), c.type);
      // Saves once before any edit, so a failure after the edit can't come from breaks that were
      // already wrong after loading.
      ASSERT_TRUE(store->SaveToFile(path("out.txt"), nullptr, TSaveOptions{}).Ok());
      EXPECT_EQ(get(path("out.txt")), c.bytes);
      const int last = store->Count() - 1;
      // The row text is copied into a string of its own before Put, since a view into the store
      // should not be relied on while that store changes.
      store->Put(last, std::u16string(store->GetLineView(last)) + u"+");
      store->Add(u"n");
      ASSERT_TRUE(store->SaveToFile(path("out.txt"), nullptr, TSaveOptions{}).Ok());
      EXPECT_EQ(get(path("out.txt")), c.edited);
    }
  }
  // Only the line-break command converts: then every row takes the one kind.
  auto store = load("convert.txt", "a\r\nb\nc\n", 65001);
  // The host gives no line-end value of its own here, so the kind asked for is the one applied.
  store->SetNewlineType(TSysTextType::sttUnix);
  ASSERT_TRUE(store->SaveToFile(path("convert-out.txt"), nullptr, TSaveOptions{}).Ok());
  EXPECT_EQ(get(path("convert-out.txt")), "a\nb\nc\n");
}

TEST_F(LoadSaveTest, Utf8AsTheDefaultEncodingTakesAsciiAndEmptyFilesButNotEightBitText) {
  // Empty and plain ASCII files take the default (UTF-8 where the locale speaks it); 8-bit text
  // that is not UTF-8 is read in the system code page, with detection on or off.
  platform::setAnsiCodePage(1251);
  // The default encoding and the system code page differ on purpose, so the resulting code page
  // shows which of the two was used.
  FHost.defaultEncoding = 65001;
  struct Case {
    std::string bytes;
    bool detect;
    std::uint32_t codePage;
  };
  // CF F0 E8 E2 E5 F2 can't be UTF-8: CF opens a two-byte character, but F0 is no continuation
  // byte. The text therefore falls to 1251. The bytes C3 A9 form a valid pair, so those files stay
  // UTF-8 even with detection off.
  for (const Case& c : {Case{"", true, 65001}, Case{"plain\r\nascii\r\n", true, 65001}, Case{"plain", false, 65001},
                        Case{"\xCF\xF0\xE8\xE2\xE5\xF2\r\n", true, 1251}, Case{"\xCF\xF0\xE8\xE2\xE5\xF2", false, 1251},
                        Case{"caf\xC3\xA9\r\n", true, 65001}, Case{"caf\xC3\xA9", false, 65001}}) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    FHost.detectUtf8 = c.detect;
    auto store = load("default.txt", c.bytes, platform::kCodePageAutoDetect);
    EXPECT_EQ(store->CodePage(), c.codePage);
    // An undecodable byte would make the save below stop and ask, so the count must be zero for
    // the round trip to go through.
    EXPECT_EQ(store->LoadInvalidBytes(), 0u);
    ASSERT_TRUE(store->SaveToFile(path("default-out.txt"), nullptr, TSaveOptions{}).Ok());
    EXPECT_EQ(get(path("default-out.txt")), c.bytes);
  }
  // A typed character beyond ASCII is saved as UTF-8 into a file that was plain ASCII.
  auto store = load("ascii.txt", "abc", platform::kCodePageAutoDetect);
  // The save succeeds without AllowLossy, which shows that nothing was lost: the last character
  // has no place in the system code page 1251.
  store->Put(0, u"abc \u20AC \u65E5");
  ASSERT_TRUE(store->SaveToFile(path("ascii.txt"), nullptr, TSaveOptions{}).Ok());
  EXPECT_EQ(get(path("ascii.txt")), "abc \xE2\x82\xAC \xE6\x97\xA5");
}

TEST_F(LoadSaveTest, EmptyFileKeepsTypeAndMarkFlag) {
  FHost.SetUseBOM(true);
  auto store = std::make_unique<TQXMemoStrings>(&FHost);
  store->SetSysTextType(TSysTextType::sttMac);
  store->SetCodePage(65001);
  put(path("empty.txt"), "");
  store->LoadFromFile(path("empty.txt"), true, nullptr);
  // An empty file gives no row at all, not one empty row.
  EXPECT_EQ(store->Count(), 0);
  // The requested 65001 does not survive the empty file. The host's default encoding and the
  // system code page are both 1252 here, so this check does not tell which of them is taken.
  EXPECT_EQ(store->CodePage(), 1252u);
  EXPECT_EQ(store->SysTextType(), TSysTextType::sttMac);
  EXPECT_TRUE(FHost.UseBOM());
}

TEST_F(LoadSaveTest, BinaryFileComesBackWithEveryByte) {
  FHost.binaryMode = true;
  // In a text file these two bytes would be taken as a UTF-16 mark. In binary mode they are data
  // and must come back like the rest.
  std::string bytes = "\xFF\xFE";
  std::mt19937 random(9);
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(random() % 256);
  // A chunk of 80 ends exactly where a row ends and 81 goes one byte past it; 7 builds each row
  // from many chunks.
  for (std::size_t chunk : {kLoadChunkSize, std::size_t{7}, std::size_t{80}, std::size_t{81}}) {
    auto store = load("bin.dat", bytes, 50001, chunk);
    // 1002 bytes in rows of 80 make 12 full rows and one of 42.
    ASSERT_GE(store->Count(), 13);
    // Leaves out the last row, which may be shorter. The rows before it are full and are not
    // marked as continuations, although no break stands between them.
    for (int row = 0; row + 1 < store->Count(); ++row) {
      EXPECT_EQ(store->GetLineLength(row), 80) << row;
      EXPECT_FALSE(store->IsLineWrapped(row));
    }
    ASSERT_TRUE(store->SaveToFile(path("bin-out.dat"), nullptr, TSaveOptions{}).Ok());
    EXPECT_EQ(get(path("bin-out.dat")), bytes) << chunk;
  }
}

TEST_F(LoadSaveTest, CsvKeepsQuotedBreaksInOneRow) {
  FHost.handleCsv = true;
  const std::string bytes = "x,\"1\r\n2\",y\r\nz\r\n";
  // With 4 bytes the first chunk ends just before the quoted CR LF, with 6 just after it. In both
  // cases the next chunk has to know that the quote is still open.
  for (std::size_t chunk : {kLoadChunkSize, std::size_t{4}, std::size_t{6}}) {
    auto store = load("t.csv", bytes, 1252, chunk);
    EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"x,\"1\r\n2\",y", u"z", u""})) << chunk;
    ASSERT_TRUE(store->SaveToFile(path("out.csv"), nullptr, TSaveOptions{}).Ok());
    EXPECT_EQ(get(path("out.csv")), bytes);
  }
  // The same bytes under another extension: the three breaks all count now, which gives four rows,
  // the last one empty.
  auto store = load("t.txt", bytes, 1252);
  EXPECT_EQ(store->Count(), 4) << "the rule is for .csv, .psv and .tsv only";
}

TEST_F(LoadSaveTest, QuoteLeftOpenByOneTextDoesNotReachTheNext) {
  FHost.handleCsv = true;
  auto store = load("open.csv", "a,\"unclosed\r\nfield", 1252);
  // The quote never closes, so the break after it belongs to the field and the whole file is one
  // row.
  EXPECT_EQ(store->Count(), 1);
  // The new text must start outside quotes. If the open quote were carried over, p and q would end
  // up in one row.
  store->SetTextStr(u"p\r\nq");
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"p", u"q"}));
}

TEST_F(LoadSaveTest, ForcedWrapCutsLongLinesAcrossChunks) {
  const std::string line(10'000, 'x');
  // 4096 ends a chunk exactly at the cut and 4097 one character after it; 3000 makes a row out of
  // parts of two chunks.
  for (std::size_t chunk : {kLoadChunkSize, std::size_t{3000}, std::size_t{4096}, std::size_t{4097}}) {
    auto store = load("long.txt", line + "\r\nshort", 1252, chunk);
    ASSERT_EQ(store->Count(), 4) << chunk;
    EXPECT_EQ(store->GetLineLength(0), 4096);
    EXPECT_EQ(store->GetLineLength(1), 4096);
    // What is left after two full rows: 1808 characters.
    EXPECT_EQ(store->GetLineLength(2), 10'000 - 8192);
    EXPECT_TRUE(store->IsLineWrapped(1));
    EXPECT_TRUE(store->IsLineWrapped(2));
    EXPECT_FALSE(store->IsLineWrapped(3));
    EXPECT_TRUE(FHost.ForceWrap());
    ASSERT_TRUE(store->SaveToFile(path("long-out.txt"), nullptr, TSaveOptions{}).Ok());
    // Continuation rows are joined without a break when saving, so the cuts leave no trace in the
    // file.
    EXPECT_EQ(get(path("long-out.txt")), line + "\r\nshort");
    // Lowered before the next chunk size, so that the check above shows that this very load raised
    // it.
    FHost.SetForceWrap(false);
  }
}

// A forced cut that would part a cluster moves before it, also where the chunk being read ended
// right at the cut: code page 932 with half-width katakana and their voiced sound marks (which
// join the letter before them), an undecodable byte among them, cut into rows of 40.
TEST_F(LoadSaveTest, ForcedRowsAreTheSameWhateverTheChunkSize) {
  FHost.forcewrapLength = 40;
  // A row of 40 would end after the 36 letters, KA and three of its marks. The cluster would be
  // torn, so the first row stops at 36.
  std::string bytes(36, 'a');
  bytes += "\xB6\xDE\xDE\xDE\xDE\xDE";  // KA and five voiced marks: units 37 .. 42
  bytes += std::string(30, 'b') + "\xB7\xDF" + "\x81" + std::string(26, 'c') + "\xCA\xDF\xDE" + std::string(9, 'd');
  bytes += "\r\nend";
  FHost.SetForceWrap(false);
  // The load in one large chunk is the reference for all the small ones.
  const std::vector<std::u16string> whole = rows(*load("kana.txt", bytes, 932));
  ASSERT_GE(whole.size(), 4u);
  EXPECT_EQ(whole[0], std::u16string(36, u'a')) << "the cut moves before the cluster";
  // A chunk of 1 puts an edge after every byte, also between lead and trail bytes; sizes above 40
  // let a chunk reach past a whole row.
  for (std::size_t chunk = 1; chunk <= 48; ++chunk) {
    FHost.SetForceWrap(false);
    EXPECT_EQ(rows(*load("kana.txt", bytes, 932, chunk)), whole) << "chunk " << chunk;
  }
  FHost.SetForceWrap(false);
}

// A store without editor cuts no rows: a long line read in small chunks goes on in rows of
// about a chunk each (never one row that every chunk makes longer), and saves back whole.
TEST_F(LoadSaveTest, ALongLineWithoutEditorGoesOnInRowsOfAChunk) {
  const std::string line(200'000, 'q');
  put(path("bare.txt"), line + "\r\nend");
  TQXMemoStrings store(nullptr);
  store.SetCodePage(1252);
  store.SetLoadChunkSize(1000);
  store.LoadFromFile(path("bare.txt"), true, nullptr);
  ASSERT_GT(store.Count(), 10);
  std::size_t total = 0;
  for (int row = 0; row < store.Count(); ++row) {
    // A row may pass 4096 by what one chunk brings, but not go on growing with the next one.
    EXPECT_LE(store.GetLineLength(row), 4096 + 1000) << row;
    // The last row is the word after the break, so it is left out and the sum must equal the
    // length of the long line.
    if (row + 1 < store.Count()) total += static_cast<std::size_t>(store.GetLineLength(row));
  }
  EXPECT_EQ(total, line.size());
}

// Lines that fit a row go in as they stand; once a long line has turned forced wrap on, the
// lines after it are cut as well, and tabs are expanded when they are not kept. Every row keeps
// the break that stood before it.
TEST_F(LoadSaveTest, RowsAfterAForcedWrapAndWithTabsExpandedKeepTheirBreaks) {
  struct Case {
    bool preserveTab;
    std::vector<std::u16string> rows;
  };
  // The 45 x become rows of 20, 20 and 5. That turns forced wrap on, so the 25 y after them become
  // 20 and 5.
  const std::string text = "abc\r\n" + std::string(45, 'x') + "\n" + std::string(25, 'y') + "\r" + "t\tz\r\n";
  // With tabs expanded, the tab after t stands in column 1 and fills up to the tab width of 4,
  // which makes three spaces.
  const std::vector<Case> cases = {
      {true, {u"abc", std::u16string(20, 'x'), std::u16string(20, 'x'), std::u16string(5, 'x'),
              std::u16string(20, 'y'), std::u16string(5, 'y'), u"t\tz", u""}},
      {false, {u"abc", std::u16string(20, 'x'), std::u16string(20, 'x'), std::u16string(5, 'x'),
               std::u16string(20, 'y'), std::u16string(5, 'y'), u"t   z", u""}},
  };
  // One entry per row, naming the break before it. The LF after the x line stands at row 4, the
  // first row of y, and not at the continuation rows before it.
  const std::vector<TLineBreak> breaks = {TLineBreak::None, TLineBreak::CRLF, TLineBreak::None, TLineBreak::None,
                                          TLineBreak::LF, TLineBreak::None, TLineBreak::CR, TLineBreak::CRLF};
  const std::vector<bool> wrapped = {false, false, true, true, false, true, false, false};
  FHost.forcewrapLength = 20;
  for (const Case& c : cases) {
    FHost.preserveTab = c.preserveTab;
    FHost.SetForceWrap(false);
    auto store = load("wrap.txt", text, 1252);
    EXPECT_EQ(rows(*store), c.rows) << c.preserveTab;
    // Has to hold before the loop, which uses the row numbers as indexes into the two lists.
    ASSERT_EQ(store->Count(), static_cast<int>(breaks.size()));
    for (int row = 0; row < store->Count(); ++row) {
      EXPECT_EQ(store->IsLineWrapped(row), wrapped[static_cast<std::size_t>(row)]) << row;
      // A continuation row stands after no break of its own.
      if (!wrapped[static_cast<std::size_t>(row)]) {
        EXPECT_EQ(store->GetLineBreakBefore(row), breaks[static_cast<std::size_t>(row)]) << row;
      }
    }
    EXPECT_TRUE(FHost.ForceWrap());
  }
  FHost.SetForceWrap(false);
}

TEST_F(LoadSaveTest, UndecodableBytesAreReportedAndSavingAsksFirst) {
  // The byte FF occurs in no UTF-8 text. It is shown as U+FFFD, so a save would write EF BF BD in
  // its place.
  auto store = load("bad.txt", "a\xFF" "b", 65001);
  EXPECT_EQ(store->LoadInvalidBytes(), 1u);
  TSaveResult result = store->SaveToFile(path("bad.txt"), nullptr, TSaveOptions{});
  EXPECT_EQ(result.Status, TSaveResult::TStatus::Lossy);
  EXPECT_EQ(result.UndecodedBytes, 1u);
  // The refused save has left the file with its original byte.
  EXPECT_EQ(get(path("bad.txt")), "a\xFF" "b");
  TSaveOptions agreed;
  // The agreement belongs to a single call: it is passed in the options and not remembered by the
  // store.
  agreed.AllowLossy = true;
  EXPECT_TRUE(store->SaveToFile(path("bad.txt"), nullptr, agreed).Ok());
  EXPECT_EQ(get(path("bad.txt")), "a\xEF\xBF\xBD" "b");
}

TEST_F(LoadSaveTest, BytesACodePageWritesBackDifferentlyAreReportedAndSavingAsksFirst) {
  struct Case {
    int codePage;
    std::string bytes;
    // Counts bytes of the source file, not characters: one duplicate code of two bytes counts as
    // 2.
    std::uint64_t changed;
    std::string agreedSave;  // what the file holds once the user agreed
  };
  // 87 90 and 81 E0 both read as U+2252, but the converter writes the second. In the JIS case the
  // text itself comes back the same; the added escape sequence of three bytes before the line end
  // is what is counted.
  const std::vector<Case> cases = {
      // An NEC duplicate of U+2252 between ordinary characters; the converter writes 81 E0.
      {932, "\x82\xA0 a\x87\x90" "b\r\n\x88\x9F", 2, "\x82\xA0 a\x81\xE0" "b\r\n\x88\x9F"},
      // An NEC-selected IBM kanji, written as the IBM code.
      {932, "\xED\x40\r\n", 2, "\xFA\x5C\r\n"},
      {950, "\xA2\xA4 x", 2, "\xF9\xF9 x"},
      // JIS text that ends its line in the double-byte state: the converter switches back first.
      {50220, "\x1B$B$\"\r\nb", 3, "\x1B$B$\"\x1B(B\r\nb"},
  };
  for (const Case& c : cases) {
    const std::string name = "dup" + std::to_string(c.codePage) + ".txt";
    auto store = load(name, c.bytes, c.codePage);
    // The bytes can all be read, so they must not be reported as undecodable. The two counts stay
    // apart.
    EXPECT_EQ(store->LoadInvalidBytes(), 0u) << c.codePage;
    EXPECT_EQ(store->LoadChangedBytes(), c.changed) << c.codePage;
    TSaveResult result = store->SaveToFile(path(name), nullptr, TSaveOptions{});
    EXPECT_EQ(result.Status, TSaveResult::TStatus::Lossy) << c.codePage;
    EXPECT_EQ(result.ChangedBytes, c.changed);
    EXPECT_EQ(result.UndecodedBytes, 0u);
    EXPECT_EQ(result.Message, std::to_string(c.changed) + " bytes of \"" + path(name) + "\" were read in code page " +
                                  std::to_string(c.codePage) +
                                  " as characters it writes as other bytes; saving would change them.");
    EXPECT_EQ(get(path(name)), c.bytes) << "nothing is written before the user agrees";
    EXPECT_FALSE(store->SaveToFile(path(name), nullptr)) << "the plain save refuses too";
    TSaveOptions agreed;
    agreed.AllowLossy = true;
    result = store->SaveToFile(path(name), nullptr, agreed);
    ASSERT_TRUE(result.Ok()) << result.Message;
    EXPECT_EQ(get(path(name)), c.agreedSave) << c.codePage;
    // The file now holds the bytes the converter writes, so there is nothing left to ask about and
    // the next plain save goes through.
    EXPECT_EQ(store->LoadChangedBytes(), 0u);
    EXPECT_TRUE(store->SaveToFile(path(name), nullptr, TSaveOptions{}).Ok()) << "once saved, the file is what it shows";
  }
  // One message per case: the overload without options shows the refusal to the user, while the
  // one with options just returns it in the result.
  EXPECT_EQ(FHost.messages.size(), cases.size());
}

TEST_F(LoadSaveTest, UndecodableAndChangedBytesAreBothReported) {
  // 87 90 is a duplicate code that can be read, and bytes after it can't be, so both counts are
  // above zero and the message has to name both.
  auto store = load("both.txt", "\x87\x90\x85\x40x\xFD", 932);
  EXPECT_EQ(store->LoadChangedBytes(), 2u);
  EXPECT_GT(store->LoadInvalidBytes(), 0u);
  const TSaveResult result = store->SaveToFile(path("both.txt"), nullptr, TSaveOptions{});
  EXPECT_EQ(result.Status, TSaveResult::TStatus::Lossy);
  EXPECT_NE(result.Message.find("could not be read in its encoding"), std::string::npos) << result.Message;
  EXPECT_NE(result.Message.find("2 bytes of"), std::string::npos) << result.Message;
  EXPECT_NE(result.Message.find("saving would change them"), std::string::npos) << result.Message;
}

TEST_F(LoadSaveTest, DuplicateCodeCutByAChunkEdgeIsCountedOnce) {
  // The chunk sizes put the edge before, inside and after the pair, and after each lead byte.
  for (std::size_t lead = 0; lead < 6; ++lead) {
    // Two duplicates of two bytes each give a count of 4 wherever the edge falls. With one leading
    // letter and chunks of 4, the first chunk ends between 87 and 90, the place where a pair could
    // be counted twice or missed.
    const std::string bytes = std::string(lead, 'a') + "\x82\xA0\x87\x90\x82\xA2\r\n\x87\x90";
    for (std::size_t chunk = 4; chunk <= 12; ++chunk) {
      auto store = load("edge.txt", bytes, 932, chunk);
      EXPECT_EQ(store->LoadChangedBytes(), 4u) << "lead " << lead << " chunk " << chunk;
      EXPECT_EQ(rows(*store), (std::vector<std::u16string>{std::u16string(lead, u'a') + u"\u3042\u2252\u3044", u"\u2252"}));
    }
  }
}

TEST_F(LoadSaveTest, CanonicalCodesOfPagesWithDuplicatesComeBackUnreported) {
  struct Case {
    int codePage;
    std::string bytes;
  };
  // The opposite of the duplicates: 81 E0, FA 5C and F9 F9 are the codes the converter itself
  // writes, so reporting them would hold up saves that change nothing.
  const std::vector<Case> cases = {
      // The NEC row's own codes, U+2252 by its own code, an IBM kanji by the IBM code.
      {932, "\x87\x40\x87\x54\x81\xE0\r\n\xFA\x5C\xFA\x40 \xB1\r\n"},
      {950, "\xF9\xF9\xA4\x40\r\n"},
      {51932, "\xA1\xC1\xA4\xA2\x8E\xB1\r\n"},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {kLoadChunkSize, std::size_t{4}, std::size_t{5}, std::size_t{7}}) {
      // The flag is lowered so that the page and the bytes alone decide the outcome of each round
      // trip.
      FHost.SetUseBOM(false);
      const std::string name = "canon" + std::to_string(c.codePage) + ".txt";
      ASSERT_EQ(roundTrip(name, c.bytes, c.codePage, chunk), c.bytes) << c.codePage << " chunk " << chunk;
      auto store = load(name, c.bytes, c.codePage, chunk);
      EXPECT_EQ(store->LoadChangedBytes(), 0u);
      EXPECT_EQ(store->LoadInvalidBytes(), 0u);
    }
  }
}

TEST_F(LoadSaveTest, StatefulCodePagesComeBackByteForByte) {
  // Lines longer than a row is wide are cut into continuation rows; the shift state must run on
  // across them, and every break must be written in the state its line ended in.
  const std::vector<std::pair<int, std::u16string>> texts = {
      {50220, u"\u65E5\u672C\u8A9E text\r\n\u30C6\u30AD\u30B9\u30C8\nplain\r"},
      {50225, u"\uD55C\uAD6D\uC5B4 text\r\n\uD55C\nplain\r"},
      {50227, u"\u4E2D\u6587 text\r\n\u6C49\u5B57\nplain\r"},
      {52936, u"\u4E2D\u6587 text ~ tilde\r\n\u6C49\u5B57\nplain\r"},
  };
  for (const auto& [codePage, lines] : texts) {
    std::u16string longLine;
    // 6000 characters are longer than a row of 4096. With a letter at each tenth place, the cut
    // after 4096 falls within a double-byte run, so the shift state has to pass over it.
    for (int i = 0; i < 6000; ++i) longLine += i % 10 == 3 ? u"a" : lines.substr(0, 1);  // cut inside a run
    const std::u16string text = lines + longLine + u"\r\nend";
    const std::string bytes = platform::encodeText(codePage, text);
    // Checks the test data first: if the converter could not return this text, a failed round trip
    // would not be the store's doing. ASSERT_TRUE on a comparison also keeps thousands of
    // characters out of the failure output.
    ASSERT_TRUE(platform::decodeBytes(codePage, bytes) == text) << codePage;
    for (std::size_t chunk : {kLoadChunkSize, std::size_t{5}, std::size_t{13}}) {
      FHost.SetUseBOM(false);
      const std::string name = "stateful" + std::to_string(codePage) + ".txt";
      auto store = load(name, bytes, codePage, chunk);
      EXPECT_EQ(store->LoadChangedBytes(), 0u) << codePage << " chunk " << chunk;
      // The three short lines, two rows of the long one and the last line make six. Without a cut
      // there would be five, and the test would not reach the case it is meant for.
      EXPECT_GT(store->Count(), 5) << "the long line takes continuation rows";
      ASSERT_TRUE(roundTrip(name, bytes, codePage, chunk) == bytes) << codePage << " chunk " << chunk;
    }
  }
}

TEST_F(LoadSaveTest, CharactersTheCodePageCannotHoldAreCountedAndTheFileKept) {
  auto store = load("c.txt", "first\r\nsecond", 1252);
  // Neither the Greek letter nor the Chinese character exists in 1252. The first of them stands at
  // index 2 of row 1.
  store->SetAt(1, u"se\u03A9cond\u4E2D");
  TTextPosition first;
  EXPECT_EQ(store->CountUnencodable(1252, &first), 2u);
  EXPECT_EQ(first.Line, 1);
  EXPECT_EQ(first.Column, 2);
  const TSaveResult result = store->SaveToFile(path("c.txt"), nullptr, TSaveOptions{});
  EXPECT_EQ(result.Status, TSaveResult::TStatus::Lossy);
  EXPECT_EQ(result.Unencodable, 2u);
  // Positions in the code count from zero, those shown to the user from one.
  EXPECT_NE(result.Message.find("line 2, column 3"), std::string::npos) << result.Message;
  EXPECT_EQ(get(path("c.txt")), "first\r\nsecond");
  EXPECT_FALSE(store->SaveToFile(path("c.txt"), nullptr));
  // Only the last save, made without options, speaks to the user.
  ASSERT_EQ(FHost.messages.size(), 1u);
}

TEST_F(LoadSaveTest, AsciiAndBinaryViewsNeverDropAHighByte) {
  FHost.isAscii = true;
  auto store = load("a.nfo", "\xDB\xB0 \x80\r\n", 437);
  // Code page 437 is requested, yet DB shows as U+00DB: this view maps each byte to the character
  // of the same number and decodes nothing.
  EXPECT_EQ(rows(*store)[0], u"\u00DB\u00B0 \u0080") << "one character per byte";
  store->SetAt(0, u"\u00DB\u2591");
  const TSaveResult result = store->SaveToFile(path("a.nfo"), nullptr, TSaveOptions{});
  // U+2591 is above FF and fits no single byte. Cutting it down to its low byte would write 91, so
  // the save is refused and names the column.
  EXPECT_EQ(result.Status, TSaveResult::TStatus::WideCharInByteMode);
  EXPECT_EQ(result.FirstUnencodable.Column, 1);
  EXPECT_EQ(get(path("a.nfo")), "\xDB\xB0 \x80\r\n");
  // U+0100 is the first value that does not fit a byte and U+00FF the last that does.
  EXPECT_THROW((void)TQXMemoStrings::StringToBinary(u"a\u0100"), EWideCharInByteMode);
  EXPECT_EQ(TQXMemoStrings::StringToBinary(u"a\u00FF"), "a\xFF");
}

TEST_F(LoadSaveTest, OddLengthUtf16KeepsItsLastByte) {
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  // Two units after the mark leave the single byte c without a partner.
  const std::string bytes("\xFF\xFE" "a\0b\0" "c", 7);
  EXPECT_EQ(roundTrip("odd.txt", bytes, 50001, kLoadChunkSize), bytes);
  EXPECT_EQ(roundTrip("odd.txt", bytes, 50001, 4), bytes);
  auto store = load("odd.txt", bytes, 50001);
  // The odd byte makes no character and no row. It is kept aside, and the save puts it back at the
  // end.
  ASSERT_TRUE(store->TrailingOddByte().has_value());
  // The first FF FE is the mark; the second is the character U+FEFF and belongs to the text.
  // Taking both as marks would lose two bytes on saving.
  const std::string twoMarks("\xFF\xFE\xFF\xFE" "a\0", 6);
  store = load("marks.txt", twoMarks, 50001);
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"\uFEFFa"})) << "only one mark is taken";
  EXPECT_EQ(roundTrip("marks.txt", twoMarks, 50001, kLoadChunkSize), twoMarks);
}

namespace {

/** A stream whose third read fails, as a disk might. */
class FailingStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  std::size_t Read(void* buffer, std::size_t count) override {
    // The counter is compared before it is raised, so the reads counted 0 and 1 deliver data and
    // the third one throws.
    if (FReads++ == 2) throw std::runtime_error("Input/output error");
    return TMemoryStream::Read(buffer, count);
  }

private:
  int FReads = 0;
};

}  // namespace

TEST_F(LoadSaveTest, FailedLoadMarksTheDocumentAndSavingOverItAsks) {
  const std::string original(2000, 'x');
  put(path("big.txt"), original);
  TQXMemoStrings store(&FHost);
  store.SetCodePage(1252);
  store.SetLoadChunkSize(100);
  // Holds the same bytes as the file. The store is given the file's name but reads from the
  // stream, so the failure still counts for that file.
  FailingStream stream(original);
  EXPECT_THROW(store.LoadFromFile(path("big.txt"), true, &stream), std::runtime_error);
  EXPECT_TRUE(store.LoadIncomplete());
  EXPECT_TRUE(FHost.letRefresh) << "the editor is not left frozen";
  TSaveResult result = store.SaveToFile(path("big.txt"), nullptr, TSaveOptions{});
  // The store holds just the first part of the text, so writing it over its source would cost the
  // rest. The status asks the caller to decide.
  EXPECT_EQ(result.Status, TSaveResult::TStatus::IncompleteDocument);
  EXPECT_EQ(get(path("big.txt")), original);
  EXPECT_TRUE(store.SaveToFile(path("elsewhere.txt"), nullptr, TSaveOptions{}).Ok()) << "another file is fine";
  TSaveOptions agreed;
  // With this set the caller accepts that the file will hold no more than the part that was read.
  agreed.OverwriteIncomplete = true;
  EXPECT_TRUE(store.SaveToFile(path("big.txt"), nullptr, agreed).Ok());
}

TEST_F(LoadSaveTest, RowsReadBeforeAFailedLoadAreAllThereAndHoldAllTheText) {
  // Many short lines: rows join the table in batches, and the failure comes between two.
  std::string original;
  for (int k = 0; original.size() < 6000; ++k) original += std::to_string(k) + (k % 7 == 0 ? "\r\n" : "\n");
  put(path("lines.txt"), original);
  TQXMemoStrings store(&FHost);
  store.SetCodePage(1252);
  store.SetLoadChunkSize(1000);
  FailingStream stream(original);
  EXPECT_THROW(store.LoadFromFile(path("lines.txt"), true, &stream), std::runtime_error);
  ASSERT_TRUE(store.LoadIncomplete());
  // Two chunks were read: every line they finished is a row, in order, and the last one read
  // goes on as far as the chunk reached.
  std::size_t units = 0;
  for (int row = 0; row < store.Count(); ++row) {
    const std::u16string_view text = store.GetLineView(row);
    units += text.size();
    const std::string number = std::to_string(row);
    // The last row is left out because the end of the chunk may have cut its number short.
    if (row + 1 < store.Count()) { EXPECT_TRUE(text == std::u16string(number.begin(), number.end())) << row; }
  }
  // Two chunks of 1000 bytes hold well over 300 of these short lines, so the rows span several
  // batches.
  EXPECT_GT(store.Count(), 300);
  // The sum over the rows must equal what the store says it holds; text of a batch that did not
  // make it into the table would show as a difference.
  EXPECT_EQ(units, store.TextUnits()) << "no text is held for a row that is not there";
  for (const int row : {1, 8, 295}) EXPECT_EQ(store.GetLineBreakBefore(row), TLineBreak::CRLF) << row;
  for (const int row : {2, 9, 296}) EXPECT_EQ(store.GetLineBreakBefore(row), TLineBreak::LF) << row;
}

TEST_F(LoadSaveTest, FailedLoadIsKnownUnderAnotherSpellingOfItsPath) {
  const std::string original(2000, 'x');
  put(path("big.txt"), original);
  ASSERT_EQ(::symlink("big.txt", path("link.txt").c_str()), 0);
  TQXMemoStrings store(&FHost);
  store.SetCodePage(1252);
  store.SetLoadChunkSize(100);
  FailingStream stream(original);
  EXPECT_THROW(store.LoadFromFile(path("big.txt"), true, &stream), std::runtime_error);
  // Neither spelling equals the loaded name as a string: one has an extra dot folder and the other
  // is a symbolic link. A comparison of the names alone would let the partial text through.
  for (const std::string& spelling : {FFolder + "/./big.txt", path("link.txt")}) {
    EXPECT_EQ(store.SaveToFile(spelling, nullptr, TSaveOptions{}).Status, TSaveResult::TStatus::IncompleteDocument)
        << spelling;
  }
  EXPECT_EQ(get(path("big.txt")), original);
}

TEST_F(LoadSaveTest, SaveThatCannotWriteLeavesTheOldFile) {
  auto store = load("doc.txt", "line one\r\nline two\r\n", 1252);
  store->SetAt(0, u"changed");
  const std::string file = path("doc.txt");

  platform::test_hooks::failWritesAfter(5);
  TSaveResult result = store->SaveToFile(file, nullptr, TSaveOptions{});
  // The hook works on the whole process, so it is switched off right after the save; otherwise the
  // later saves in this test would fail as well.
  platform::test_hooks::failWritesAfter(-1);
  EXPECT_EQ(result.Status, TSaveResult::TStatus::Failed);
  EXPECT_FALSE(result.Message.empty());
  // The old content is complete, although writing of the new one had begun.
  EXPECT_EQ(get(file), "line one\r\nline two\r\n");

  ::chmod(file.c_str(), 0444);
  result = store->SaveToFile(file, nullptr, TSaveOptions{});
  EXPECT_EQ(result.Status, TSaveResult::TStatus::ReadOnlyTarget);
  EXPECT_EQ(get(file), "line one\r\nline two\r\n");

  ::chmod(FFolder.c_str(), 0555);
  // Now the folder is read-only too. The answer must still be that the target is read-only, so the
  // user gets the same question as before.
  result = store->SaveToFile(file, nullptr, TSaveOptions{});
  EXPECT_EQ(result.Status, TSaveResult::TStatus::ReadOnlyTarget);
  EXPECT_EQ(get(file), "line one\r\nline two\r\n");
  ::chmod(FFolder.c_str(), 0755);

  TSaveOptions agreed;
  // The agreement covers this one save. The file is replaced in spite of its mode and gets the
  // mode back afterwards.
  agreed.OverwriteReadOnly = true;
  result = store->SaveToFile(file, nullptr, agreed);
  EXPECT_TRUE(result.Ok()) << result.Message;
  EXPECT_EQ(get(file), "changed\r\nline two\r\n");
  EXPECT_EQ(modeOf(file), 0444u) << "read-only again";
}

TEST_F(LoadSaveTest, CodePageWithoutConverterIsRefusedAndTheFileKept) {
  auto store = load("doc.txt", "text\r\n", 1252);
  // 50001 is a request to detect, not an encoding. A load puts a real page in its place, but set
  // after the load it leaves the store with nothing to write in.
  store->SetCodePage(50001);  // never settled by a load
  const TSaveResult result = store->SaveToFile(path("doc.txt"), nullptr, TSaveOptions{});
  EXPECT_EQ(result.Status, TSaveResult::TStatus::Failed);
  EXPECT_NE(result.Message.find("50001"), std::string::npos) << result.Message;
  EXPECT_EQ(get(path("doc.txt")), "text\r\n");
  // The document is the one entry left in the folder, so the refused save has cleaned up after
  // itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(LoadSaveTest, SetNewlineTypeFollowsEditorConfig) {
  auto store = load("a.txt", "a\rb\nc", 1252);
  // The configured value wins over the kind the caller asks for: Unix is requested and Windows
  // comes out.
  FHost.endOfLine = "crlf";
  store->SetNewlineType(TSysTextType::sttUnix);
  EXPECT_EQ(store->SysTextType(), TSysTextType::sttWindows);
  // The loop includes row 0, which carries the flags of the new kind although no break stands
  // before it.
  for (int row = 0; row < store->Count(); ++row) {
    EXPECT_TRUE(store->GetLinefeedCR(row));
    EXPECT_TRUE(store->GetLinefeedLF(row));
  }
  // The comparison minds upper and lower case. An unrecognised value blocks the change altogether:
  // the Mac kind asked for is not applied either.
  FHost.endOfLine = "CRLF";
  store->SetNewlineType(TSysTextType::sttMac);
  EXPECT_EQ(store->SysTextType(), TSysTextType::sttWindows) << "an unknown value leaves the type";
  FHost.endOfLine.clear();
  store->SetNewlineType(TSysTextType::sttUnix);
  ASSERT_TRUE(store->SaveToFile(path("b.txt"), nullptr, TSaveOptions{}).Ok());
  EXPECT_EQ(get(path("b.txt")), "a\nb\nc");
}

TEST_F(LoadSaveTest, SaveTextToStreamWritesUtf16BigEndianAndLeavesRows) {
  auto store = load("a.txt", "a\r\nb", 1252);
  store->SetCodePage(1201);
  FHost.SetUseBOM(true);
  store->SetSysTextType(TSysTextType::sttMixedWindows);
  TMemoryStream stream;
  // With a stream given, the name may be empty; the text goes to the stream and no file is
  // involved.
  EXPECT_TRUE(store->SaveToFile("", &stream));
  // Ten bytes: the mark FE FF and four units with the high byte first. The length is stated
  // because of the zero bytes.
  EXPECT_EQ(std::string(stream.View()), std::string("\xFE\xFF\0a\0\r\0\n\0b", 10));
  // Swapping the bytes for the big-endian stream must not touch the text in the store.
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(store->CurrentStreamPos(), 10);
}

TEST_F(LoadSaveTest, RowConversions) {
  auto store = load("a.txt", "\xE2\x82\xAC\r\nz", 65001);
  store->SetCodePage(1252);
  // Replaces each character by the one numbered like its byte: the euro sign is byte 80 in 1252
  // and becomes U+0080. The conversion below reads that number as a byte again.
  store->ConvertStringLinesToAscii(1252);
  EXPECT_EQ(rows(*store)[0], u"\u0080");
  store->ConvertAsciiLinesToString();
  EXPECT_EQ(rows(*store)[0], u"\u20AC");
  // Two control characters. Turned back into text they become visible signs, a filled circle and a
  // full stop, and not characters that can't be shown.
  store->SetAt(0, std::u16string(u"\x07\x1A", 2));
  store->ConvertAsciiLinesToString();
  EXPECT_EQ(rows(*store)[0], u"\u25CF.");
  // Writes the character as the byte E4 in the store's page 1252 and reads that byte in 1251,
  // where it is U+0434.
  store->SetAt(1, u"\u00E4");  // read as 1252, it was meant as 1251
  EXPECT_EQ(store->LineConvertAnsiToAnsi(1, 1251), 0u);
  EXPECT_EQ(rows(*store)[1], u"\u0434");
  store->SetAt(1, u"\u00E4\u00FF");  // read as 1252; the bytes E4 FF are no Shift-JIS character
  EXPECT_GT(store->LineConvertAnsiToAnsi(1, 932), 0u) << "what the new code page cannot read is counted";
  // In Latin-1 these two characters are the bytes 87 and 90, which Shift-JIS reads as one. The
  // count is 2 because it would be written back as 81 E0.
  store->SetCodePage(28591);
  store->SetAt(1, u"\u0087\u0090");  // read as Latin-1, meant as Shift-JIS: an NEC duplicate
  EXPECT_EQ(store->LineConvertAnsiToAnsi(1, 932), 2u) << "bytes the new code page writes back differently are counted";
  EXPECT_EQ(rows(*store)[1], u"\u2252");
  store->SetCodePage(1252);
  store->SetAt(1, u"ab\tc");
  EXPECT_FALSE(store->IsAnsiBetween(1, 1, 0));
  EXPECT_TRUE(store->IsAnsiBetween(1, 1, 2));
  // Space, no-break space and tab together still count as blank.
  store->SetAt(1, u" \u00A0\t");
  EXPECT_TRUE(store->IsLineBlank(1));
  // A row number beyond the end is answered as blank and does not throw.
  EXPECT_TRUE(store->IsLineBlank(99));
}

TEST_F(LoadSaveTest, AsciiViewOfADoubleByteCodePageTurnsBackByteByByte) {
  FHost.isAscii = true;
  // Read as a stream, 82 A1 would be one character. Here each byte stands for itself, so on the
  // way back A1 turns into its own half-width sign and 82 stays what it is.
  auto store = load("kana.txt", "\xB1\x82\xA1\xDF", 932);
  EXPECT_EQ(rows(*store)[0], u"\u00B1\u0082\u00A1\u00DF");
  store->ConvertAsciiLinesToString();
  EXPECT_EQ(rows(*store)[0], u"\uFF71\u0082\uFF61\uFF9F") << "a lead byte alone is no character; it keeps its value";
}

TEST_F(LoadSaveTest, SetTextStrSilentKeepsMarksByRow) {
  auto store = load("a.txt", std::string(), 1252);
  std::u16string text;
  for (int i = 0; i < 12; ++i) text += u"line\r\n";
  store->SetTextStr(text);
  // The marks are tied to the row number and not to the text, so they must be on rows 5 and 9
  // again after the whole text is exchanged.
  store->GetMutableLineAttribute(5)->Bookmark = 3;
  store->GetMutableLineAttribute(9)->SetLinemark(true);
  std::u16string twenty;
  for (int i = 0; i < 19; ++i) twenty += u"x\r\n";
  // 19 lines and this one make 20 rows: the U+2028 inside it does not start another.
  store->SetTextStrSilent(twenty + u"y\u2028z");
  EXPECT_EQ(store->Count(), 20);
  EXPECT_EQ(store->GetLineAttribute(5).Bookmark, 3);
  EXPECT_TRUE(store->GetLineAttribute(9).Linemark());
  EXPECT_EQ(rows(*store).back(), u"y\u2028z") << "separators are ordinary characters here";
  EXPECT_EQ(FHost.bookmarksAnnounced, std::vector<int>{3});
  // With seven rows left, row 5 still exists and keeps its bookmark, while the mark of row 9 has
  // no row to stand on.
  store->SetTextStrSilent(u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");
  EXPECT_EQ(store->GetLineAttribute(5).Bookmark, 3);
  EXPECT_EQ(store->Count(), 7);
}

TEST_F(LoadSaveTest, AppendTailContinuesTheLastRowAndWaitsForHalfCharacters) {
  const std::string file = path("log.txt");
  auto store = load("log.txt", "x\r\n", 65001);
  // The stream is a temporary and closes at the end of the statement, so the bytes are in the file
  // before AppendTail looks.
  std::ofstream(file, std::ios::binary | std::ios::app) << "y\r\nz";
  store->AppendTail();
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"x", u"y", u"z"}));

  store = load("log.txt", "x", 65001);
  // The last row had no break after it, so new text goes on in that row: x and y become one row.
  std::ofstream(file, std::ios::binary | std::ios::app) << "y\r\n";
  store->AppendTail();
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"xy", u""}));

  store = load("log.txt", "a", 65001);
  // C3 is the first half of a two-byte character. Showing it now would give a replacement sign
  // that the second half could no longer mend, so it waits.
  std::ofstream(file, std::ios::binary | std::ios::app) << "\xC3";
  store->AppendTail();
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"a"}));
  // The second half completes the character. The CR is held back in turn, because an LF may still
  // follow and make the pair one break.
  std::ofstream(file, std::ios::binary | std::ios::app) << "\xA9\r";
  store->AppendTail();
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"a\u00E9"}));
  // CR and LF arrive in different tails and must still count as a single CR LF before the new row.
  std::ofstream(file, std::ios::binary | std::ios::app) << "\nb";
  store->AppendTail();
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"a\u00E9", u"b"}));
  EXPECT_TRUE(store->GetLinefeedCR(1));
  EXPECT_TRUE(store->GetLinefeedLF(1));

  // The file is now shorter than what was already read, so there is no tail to append.
  put(file, "new");  // the log was rotated: read afresh
  store->AppendTail();
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"new"}));
}

TEST_F(LoadSaveTest, AppendTailAfterAParagraphSeparatorBeginsTheRowAfterItsEmptyRow) {
  // The tail holds what a fresh load of the grown file holds: rows, the break before each, and
  // the bytes a save writes.
  const std::string ps = "\xE2\x80\xA9";
  struct Case {
    std::string start;
    std::vector<std::string> tails;
  };
  // The tails come after a separator, after a separator with a CR LF, and as separators
  // themselves. In each case the new text has to start a row after the separator's empty one and
  // not fill that row.
  for (const Case& c : {Case{"a" + ps, {"b"}}, Case{"a" + ps, {"\r\nb"}}, Case{"a" + ps, {ps, "c"}},
                        Case{"a\r\n", {ps, "b\r\n", "c"}}}) {
    const std::string file = path("log.txt");
    auto store = load("log.txt", c.start, 65001);
    std::string all = c.start;
    for (const std::string& tail : c.tails) {
      std::ofstream(file, std::ios::binary | std::ios::app) << tail;
      all += tail;
      store->AppendTail();
    }
    SCOPED_TRACE(::testing::PrintToString(all));
    // The grown content loaded in one go is the measure, so the test need not spell out the rows.
    auto fresh = load("fresh.txt", all, 65001);
    // Stops on a difference, since the loop below asks both stores for the same row numbers.
    ASSERT_EQ(rows(*store), rows(*fresh));
    for (int row = 0; row < fresh->Count(); ++row)
      EXPECT_EQ(store->GetLineBreakBefore(row), fresh->GetLineBreakBefore(row)) << row;
    ASSERT_TRUE(store->SaveToFile(path("log-out.txt"), nullptr, TSaveOptions{}).Ok());
    EXPECT_EQ(get(path("log-out.txt")), all);
  }
}

TEST_F(LoadSaveTest, AppendTailCountsDuplicateCodesOfTheTail) {
  const std::string file = path("log.txt");
  auto store = load("log.txt", "a\r\n", 932);
  // The tail ends after the lead byte 87. Neither a character nor a changed byte may be counted
  // until its partner is there.
  std::ofstream(file, std::ios::binary | std::ios::app) << "\x82\xA0\x87";
  store->AppendTail();
  EXPECT_EQ(store->LoadChangedBytes(), 0u) << "the half-written pair waits";
  std::ofstream(file, std::ios::binary | std::ios::app) << "\x90\r\n";
  store->AppendTail();
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"a", u"\u3042\u2252", u""}));
  EXPECT_EQ(store->LoadChangedBytes(), 2u);
  // Duplicate codes that came with the tail hold up a save just like those found by the load.
  EXPECT_EQ(store->SaveToFile(file, nullptr, TSaveOptions{}).Status, TSaveResult::TStatus::Lossy);
}

TEST_F(LoadSaveTest, AppendTailOfAStatefulPageTakesTheCrItWithheld) {
  const std::string file = path("log.txt");
  const std::string header = platform::encodeText(50225, u"x\r\n");
  auto store = load("log.txt", header, 50225);
  // The CR is withheld because an LF may follow; it must be neither lost nor read twice when the
  // next tail begins.
  std::ofstream(file, std::ios::binary | std::ios::app) << "a\r";
  store->AppendTail();
  std::ofstream(file, std::ios::binary | std::ios::app) << "\nb\r\n";
  store->AppendTail();
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"x", u"a", u"b", u""}));
  // Reading on in the middle of a stateful text must not look like bytes the converter would write
  // differently.
  EXPECT_EQ(store->LoadChangedBytes(), 0u);
  ASSERT_TRUE(store->SaveToFile(path("log-out.txt"), nullptr, TSaveOptions{}).Ok());
  EXPECT_EQ(get(path("log-out.txt")), get(file));
}

TEST_F(LoadSaveTest, AppendTailInBinaryModeKeepsEveryByte) {
  FHost.binaryMode = true;
  const std::string file = path("log.bin");
  auto store = load("log.bin", std::string(78, 'a'), 50001);
  std::ofstream(file, std::ios::binary | std::ios::app) << "b\r\nc\r";
  store->AppendTail();
  // 78 bytes and two of the tail fill the first row, so CR and LF end up in different rows. In
  // binary mode they are plain data, and the CR at the end is not held back either.
  EXPECT_EQ(rows(*store), (std::vector<std::u16string>{std::u16string(78, u'a') + u"b\r", u"\nc\r"}));
  EXPECT_FALSE(store->IsLineWrapped(1));
  ASSERT_TRUE(store->SaveToFile(path("log-out.bin"), nullptr, TSaveOptions{}).Ok());
  EXPECT_EQ(get(path("log-out.bin")), std::string(78, 'a') + "b\r\nc\r");
}

TEST_F(LoadSaveTest, ProgressStartsAtZeroAndEndsWithMinusOne) {
  TQXMemoStrings store(&FHost);
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  store.SetOnProgress([&](std::int64_t i, std::int64_t len) { reports.emplace_back(i, len); });
  store.SetCodePage(1252);
  put(path("p.txt"), std::string(250'000, 'x'));
  store.LoadFromFile(path("p.txt"), true, nullptr);
  ASSERT_GE(reports.size(), 2u);
  // The first report names the whole size in bytes, so a progress bar knows its range before any
  // text is read.
  EXPECT_EQ(reports.front(), std::make_pair(std::int64_t{0}, std::int64_t{250'000}));
  EXPECT_EQ(reports.back(), std::make_pair(std::int64_t{-1}, std::int64_t{0}));
}

TEST_F(LoadSaveTest, RowConversionsToACodePageOutsideTheTableAreRefusedInTheirCount) {
  // No error reaches the user: the rows stay as they are and the count says all was lost.
  auto store = load("a.txt", "abc\r\nde", 1252);
  // One number that is no code page in the table, and the request for detection, which can't be
  // converted to.
  for (const int codePage : {12345, 50001}) {
    SCOPED_TRACE(codePage);
    std::size_t lost = 0;
    EXPECT_NO_THROW(lost = store->LineConvertAnsiToAnsi(0, codePage));
    // The three characters of abc count as lost; the calls over the whole store below give 5 for
    // both rows together.
    EXPECT_EQ(lost, 3u);
    EXPECT_NO_THROW(lost = store->ConvertStringLinesToAnsi(codePage));
    EXPECT_EQ(lost, 5u);
    EXPECT_NO_THROW(lost = store->ConvertStringLinesToAscii(codePage));
    EXPECT_EQ(lost, 5u);
    // This conversion returns no count, so the unchanged rows in the next check are the evidence
    // that it did nothing.
    EXPECT_NO_THROW(store->LineConvertAsciiToString(1, codePage));
    EXPECT_EQ(rows(*store), (std::vector<std::u16string>{u"abc", u"de"}));
    TTextPosition first;
    EXPECT_NO_THROW(lost = store->CountUnencodable(codePage, &first));
    EXPECT_EQ(lost, 5u);
    EXPECT_EQ(first.Line, 0);
    EXPECT_EQ(first.Column, 0);
  }
}

TEST_F(LoadSaveTest, ProgressFollowsALargeLoad) {
  // 270,000 bytes in rows of 50 characters and CR LF: reports at the start, every 10,000 or so
  // characters, at the end of the file, and (-1, 0) when the load is over.
  TQXMemoStrings store(&FHost);
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  store.SetOnProgress([&](std::int64_t i, std::int64_t len) { reports.emplace_back(i, len); });
  store.SetCodePage(1252);
  std::string bytes;
  while (bytes.size() < 270'000) bytes.append(50, 'x').append("\r\n");
  // Cuts the text to a round size in the middle of a row, so the file ends without a break and the
  // last step is a short one.
  bytes.resize(270'000);
  put(path("p.txt"), bytes);
  store.LoadFromFile(path("p.txt"), true, nullptr);
  ASSERT_GE(reports.size(), 28u) << "start, 26 steps, the end of the file and the end of the load";
  EXPECT_EQ(reports.front(), std::make_pair(std::int64_t{0}, std::int64_t{270'000}));
  EXPECT_EQ(reports.back(), std::make_pair(std::int64_t{-1}, std::int64_t{0}));
  // The report before the closing one must reach the full size, although the last step is shorter
  // than the others.
  EXPECT_EQ(reports[reports.size() - 2], std::make_pair(std::int64_t{270'000}, std::int64_t{270'000}));
  // Leaves out the last two reports: the one for the end of the file, which may come early, and
  // (-1, 0), which is no position.
  for (std::size_t i = 1; i + 2 < reports.size(); ++i) {
    EXPECT_GT(reports[i].first - reports[i - 1].first, 10'000) << i;
    // A report waits for the end of a row, so it can overshoot 10,000 by one row of 50 characters
    // and its CR LF: 10,052.
    EXPECT_LE(reports[i].first - reports[i - 1].first, 10'052) << i;
  }
}

TEST_F(LoadSaveTest, MissingFileChangesNothing) {
  auto store = load("a.txt", "kept", 1252);
  // Returns without an exception, and the store still holds the document it had.
  store->LoadFromFile(path("missing.txt"), true, nullptr);
  EXPECT_EQ(rows(*store), std::vector<std::u16string>{u"kept"});
}

TEST_F(LoadSaveTest, SaveToStreamWritesTheWholeTextWithOneBreakKind) {
  auto store = load("a.txt", "a\rb\nc", 1252);
  // One CR and one LF: neither kind leads, and the type falls to mixed Windows. That is why the
  // stream below gets CR LF throughout, while SaveToFile would keep each break as read.
  EXPECT_EQ(store->SysTextType(), TSysTextType::sttMixedWindows);
  TMemoryStream stream;
  store->SaveToStream(stream);
  EXPECT_EQ(std::string(stream.View()), "a\r\nb\r\nc");
  auto empty = load("e.txt", "", 1200);
  empty->SetCodePage(1200);
  FHost.SetUseBOM(true);
  TMemoryStream marked;
  empty->SaveToStream(marked);
  EXPECT_EQ(std::string(marked.View()), "\xFF\xFE") << "UTF-16 writes its mark even for no text";
  // In UTF-8 an empty text writes nothing at all, although the mark flag is still on in the host.
  empty->SetCodePage(65001);
  TMemoryStream nothing;
  empty->SaveToStream(nothing);
  EXPECT_EQ(nothing.View().size(), 0u);
}
