// One file's search: as bytes (only candidate lines decoded) it must report exactly what the
// search of the whole decoded text reports, for every option, encoding and kind of line break.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/search/engine/TextMatcher.h"
#include "app/search/files/FileSearcher.h"
#include "app/search/files/FolderWalker.h"
#include "platform/Codec.h"

namespace wexo::search {
namespace {

std::unique_ptr<TFileSearcher> searcherFor(const TMatchSpec& spec, bool asBytes, int legacyCodePage = 0) {
  TFileSearchSetup setup;
  setup.Match = spec;
  setup.SearchAsBytes = asBytes;
  setup.Legacy.CodePage = legacyCodePage;
  auto searcher = TFileSearcher::Create(setup);
  EXPECT_TRUE(searcher);
  return searcher;
}

std::vector<TSearchHit> searchBytes(TFileSearcher& searcher, const std::string& bytes) {
  std::vector<TSearchHit> hits;
  const std::atomic<bool> stopped{false};
  const TFileSearcher::TOutcome outcome =
      searcher.Search(bytes, u"f", [&](TSearchHit&& hit) { hits.push_back(std::move(hit)); }, stopped);
  EXPECT_FALSE(outcome.Failed);
  return hits;
}

std::vector<TSearchHit> searchBytes(const std::string& bytes, const TMatchSpec& spec, bool asBytes,
                                    int legacyCodePage = 0) {
  return searchBytes(*searcherFor(spec, asBytes, legacyCodePage), bytes);
}

void expectSameHits(const std::vector<TSearchHit>& actual, const std::vector<TSearchHit>& expected,
                    const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].Line, expected[i].Line) << what << " hit " << i;
    EXPECT_EQ(actual[i].PosX, expected[i].PosX) << what << " hit " << i;
    EXPECT_EQ(actual[i].TextOffset, expected[i].TextOffset) << what << " hit " << i;
    EXPECT_TRUE(actual[i].LineText == expected[i].LineText) << what << " hit " << i;
    EXPECT_TRUE(actual[i].Match == expected[i].Match) << what << " hit " << i;
    EXPECT_EQ(actual[i].Length, expected[i].Length) << what << " hit " << i;
  }
}

class FileSearcherTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::setAnsiCodePage(1252);
    platform::setLocaleUsesUtf8(true);
  }
  void TearDown() override { platform::setAnsiCodePage(0); }
};

TEST_F(FileSearcherTest, BytesAndDecodedTextGiveTheSameHits) {
  // Pieces of text: letters that fold into ASCII from outside it (long s, Kelvin sign), word and
  // tag delimiters inside and outside ASCII, every break, a surrogate pair, and a bad UTF-8 byte.
  const std::vector<std::string> pieces = {
      "a",  "b",  "A",  "k",  "K",  "s",  "S",  "\xC5\xBF", "\xE2\x84\xAA", " ", "-", "_", "<", "/", "\xC3\xA9",
      "\r", "\n", "\r\n", "\xF0\x9F\x98\x80", "\xC2\xA0", "ab", "ka", "sa", "\xFF",
  };
  const std::vector<std::u16string> finds = {u"a", u"ab", u"k", u"Ka", u"ss", u"\u00E9", u"a b", u"<a", u"b\u00E9",
                                             u"\U0001F600a", u"a-b", u"A_"};
  std::mt19937 random(11);
  std::vector<std::string> files;
  for (int round = 0; round < 100; ++round) {
    std::string bytes = round % 7 == 0 ? "\xEF\xBB\xBF" : "";
    const std::size_t count = random() % (round % 10 == 0 ? 400 : 40);
    const bool withBadByte = round % 5 == 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& piece = pieces[random() % pieces.size()];
      if (piece == "\xFF" && !withBadByte) continue;
      bytes += piece;
    }
    files.push_back(std::move(bytes));
  }
  for (const std::u16string& find : finds) {
    for (int options = 0; options < 8; ++options) {
      TMatchSpec spec;
      spec.Find = find;
      spec.Case = (options & 1) != 0;
      spec.Word = (options & 2) != 0;
      spec.SkipTags = (options & 4) != 0;
      // One searcher each way for every file, as a worker keeps one from file to file.
      const auto asBytes = searcherFor(spec, true);
      const auto decoded = searcherFor(spec, false);
      for (std::size_t round = 0; round < files.size(); ++round) {
        const std::string what = "file " + std::to_string(round) + " find " + NativePath(find) + " options " +
                                 std::to_string(options);
        expectSameHits(searchBytes(*asBytes, files[round]), searchBytes(*decoded, files[round]), what);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST_F(FileSearcherTest, LongLinesAndCodePages) {
  // A hit far into a long line: its line text is cut the same way both ways.
  std::string longLine = "x\r\n" + std::string(1000, 'y') + " needle " + std::string(600, 'z') + " needle\n";
  TMatchSpec spec;
  spec.Find = u"needle";
  const std::vector<TSearchHit> hits = searchBytes(longLine, spec, true);
  ASSERT_EQ(hits.size(), 2U);
  EXPECT_EQ(hits[0].Line, 1);
  EXPECT_EQ(hits[0].PosX, 1001);
  EXPECT_TRUE(hits[0].LineText.starts_with(u"..."));
  expectSameHits(hits, searchBytes(longLine, spec, false), "long line");
  // Shift-JIS, whose second bytes may be ASCII: "ソ" is 83 5C, and 5C is a backslash.
  const std::string shiftJis = "\x83\x5C\\\r\n\\ \x83\x5C";
  spec.Find = u"\\";
  const std::vector<TSearchHit> backslashes = searchBytes(shiftJis, spec, true, 932);
  expectSameHits(backslashes, searchBytes(shiftJis, spec, false, 932), "shift-jis");
  ASSERT_EQ(backslashes.size(), 2U);
  EXPECT_EQ(backslashes[0].PosX, 1);
  EXPECT_EQ(backslashes[1].Line, 1);
  EXPECT_EQ(backslashes[1].PosX, 0);
}

TEST_F(FileSearcherTest, LettersFoldedFromOutsideAsciiAreFoundIgnoringCase) {
  TMatchSpec spec;
  spec.Find = u"SS";
  const std::string longS = "x \xC5\xBF\xC5\xBF y";  // "ſſ": no ASCII "ss" in the bytes at all
  ASSERT_EQ(searchBytes(longS, spec, true).size(), 1U);
  EXPECT_EQ(searchBytes(longS, spec, true)[0].PosX, 2);
  spec.Find = u"k";
  EXPECT_EQ(searchBytes("\xE2\x84\xAA", spec, true).size(), 1U);
  spec.Case = true;
  EXPECT_TRUE(searchBytes("\xE2\x84\xAA", spec, true).empty());
}

TEST(LineBreakCountTest, AgreesWithOneByOneCounting) {
  std::mt19937 random(5);
  const char alphabet[] = {'a', '\r', '\n', 'b', '\r', '\n'};
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 80, 'a');
    for (char& c : bytes) c = alphabet[random() % sizeof alphabet];
    const std::size_t from = bytes.empty() ? 0 : random() % bytes.size();
    const std::size_t to = from + (bytes.size() == from ? 0 : random() % (bytes.size() - from + 1));
    std::size_t expected = 0;
    for (std::size_t i = from; i < to; ++i) {
      if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++expected;
    }
    ASSERT_EQ(CountLineBreaks(bytes, from, to), expected) << "round " << round;
  }
}

TEST(CaseFoldTest, OnlyTheLongSAndTheKelvinSignFoldIntoAscii) {
  // The search as bytes ignores case for ASCII find texts and looks closer where these two occur.
  std::vector<char32_t> intoAscii;
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (FoldCase(c) < 0x80) intoAscii.push_back(c);
  }
  EXPECT_EQ(intoAscii, (std::vector<char32_t>{0x17F, 0x212A}));
}

}  // namespace
}  // namespace wexo::search
