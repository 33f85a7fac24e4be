// The bytes a save writes, pinned down: for every encoding, mark choice and break kind, with rows
// changed after the load among rows that were not, a row the code page cannot hold and rows that
// wrap, the file (and the outcome) must stay exactly what the writer wrote before its fast paths,
// whether the document goes in one piece or in many, and through the stream writer too.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/Codec.h"
#include "text/strings/Streams.h"
#include "LineStoreTestHost.h"
#include "../TempFolderTest.h"

namespace fs = std::filesystem;
using namespace wexo;

namespace {

class PieceUnitsScope {
public:
  explicit PieceUnitsScope(std::size_t units) : FBefore(test_hooks::exchangeSavePieceUnits(units)) {}
  ~PieceUnitsScope() { test_hooks::exchangeSavePieceUnits(FBefore); }
  PieceUnitsScope(const PieceUnitsScope&) = delete;
  PieceUnitsScope& operator=(const PieceUnitsScope&) = delete;

private:
  std::size_t FBefore;
};

constexpr std::size_t kInOnePiece = std::numeric_limits<std::size_t>::max();

/** 400 lines from a fixed seed: ASCII, Latin, Cyrillic, CJK and emoji words of every length
 *  around the encoders' steps, joined by `breakText` (each line its own of CR, LF and CR LF when
 *  it is empty, with U+2028 and U+2029 between some when `separators`); two lines are longer
 *  than the forced wrap. Only characters up to U+00FF when `narrow`. */
std::u16string pinnedDocument(const std::u16string& breakText, bool separators, bool narrow) {
  static const std::u16string wide[] = {u"данные", u"文字", u"\U0001F600", u"naïve", u"データ", u"Straße", u"\u07FF\u0800"};
  static const std::u16string plain[] = {u"int", u"return x + y;", u"// comment", u"\t", u"", u"{ }", u"\u00E9\u00FF"};
  static const std::u16string ownBreaks[] = {u"\r", u"\n", u"\r\n"};
  std::mt19937 rng(7);
  std::u16string text;
  for (int line = 0; line < 400; ++line) {
    const unsigned words = rng() % 12;
    for (unsigned w = 0; w < words; ++w) {
      text += !narrow && rng() % 3 == 0 ? wide[rng() % std::size(wide)] : plain[rng() % std::size(plain)];
      if (rng() % 4 != 0) text += u' ';
    }
    if (line == 150) text.append(9000, narrow ? u'\u00E4' : u'ж');
    if (line == 151) text.append(5000, u'z');
    if (line == 399) break;
    if (separators && rng() % 20 == 0) text += rng() % 2 == 0 ? u'\u2028' : u'\u2029';
    else text += breakText.empty() ? ownBreaks[rng() % 3] : breakText;
  }
  return text;
}

std::string savedDigest(const TSaveResult& result, const std::string& bytes) {
  std::uint64_t hash = 1469598103934665603ull;
  for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
  char text[160];
  std::snprintf(text, sizeof text, "%d/%llu/%lld:%lld:%lld/%zu/%016llx", static_cast<int>(result.Status),
                static_cast<unsigned long long>(result.Unencodable), static_cast<long long>(result.FirstUnencodable.Line),
                static_cast<long long>(result.FirstUnencodable.Column), static_cast<long long>(result.FirstUnencodable.Row),
                bytes.size(), static_cast<unsigned long long>(hash));
  return text;
}

struct SavedBytesCase {
  const char* name;
  int codePage;
  std::u16string breakText;  // empty: each line its own
  bool separators;
  bool mark;
  bool binary;
  bool ascii;
  const char* digest;  // status/unencodable/first line:column:row/size/FNV-1a of the file
};

class SavedBytesTest : public wexo::test::TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    platform::setAnsiCodePage(1252);
  }
  void TearDown() override {
    FHost.binaryMode = false;
    FHost.isAscii = false;
    TempFolderTest::TearDown();
  }
  /** Saves `store` in pieces of `units` into a fresh file and reads it back. */
  std::pair<TSaveResult, std::string> save(TQXMemoStrings& store, std::size_t units) {
    const PieceUnitsScope size(units);
    const std::string target = path("saved.txt");
    std::error_code ignored;
    fs::remove(target, ignored);
    TSaveOptions lossy;
    lossy.AllowLossy = true;
    TSaveResult result = store.SaveToFile(target, nullptr, lossy);
    return {result, fs::exists(target) ? get(target) : std::string()};
  }
  wexo::testing::LineStoreTestHost FHost;
};

}  // namespace

TEST_F(SavedBytesTest, EveryEncodingBreakAndMarkWritesTheBytesItAlwaysWrote) {
  const SavedBytesCase cases[] = {
      {"UTF-8 CR LF", 65001, u"\r\n", false, false, false, false, "0/1/197:5:200/37573/0c58632ba4551ace"},
      {"UTF-8 LF with mark", 65001, u"\n", false, true, false, false, "0/1/197:5:200/37177/0ac443b037488c10"},
      {"UTF-8 CR, separators", 65001, u"\r", true, false, false, false, "0/1/197:5:200/37762/672bb7f763875c64"},
      {"UTF-8 mixed", 65001, u"", true, true, false, false, "0/1/197:5:200/37473/99218b2bf7b5ff43"},
      {"UTF-16LE with mark", 1200, u"\r\n", true, true, false, false, "0/0/-1:-1:-1/52830/ce29700ac8f62fee"},
      {"UTF-16BE mixed", 1201, u"", true, false, false, false, "0/0/-1:-1:-1/51080/f61bd5a20baa0671"},
      {"1252 LF", 1252, u"\n", false, false, false, false, "0/6/3:7:3/25418/e6ef1ba4ae3be369"},
      {"1252 mixed", 1252, u"", true, false, false, false, "0/6/3:7:3/25428/1477eb32d96dbf43"},
      {"Shift-JIS CR LF", 932, u"\r\n", false, false, false, false, "0/2/3:7:3/35912/75226090f0369bca"},
      {"ISO-2022-JP CR LF", 50220, u"\r\n", false, false, false, false, "0/4/3:7:3/37706/7100927e9963da93"},
      {"ASCII view LF", 1252, u"\n", false, false, false, true, "0/0/-1:-1:-1/26926/b11631b1429569cd"},
      {"binary", 1252, u"\n", false, false, true, false, "0/0/-1:-1:-1/26836/4cb76c9c9db412ba"},
  };
  for (const SavedBytesCase& c : cases) {
    SCOPED_TRACE(c.name);
    FHost.binaryMode = c.binary;
    FHost.isAscii = c.ascii;
    const bool narrow = c.binary || c.ascii;
    const std::u16string text = pinnedDocument(c.breakText, c.separators, narrow);
    // The file as the code page writes it (UTF-16 unit by unit, so that nothing is replaced).
    std::string bytes;
    if (c.codePage == platform::kCodePageUtf16LE || c.codePage == platform::kCodePageUtf16BE) {
      const bool big = c.codePage == platform::kCodePageUtf16BE;
      for (const char16_t unit : text) {
        bytes += static_cast<char>(big ? unit >> 8 : unit & 0xFF);
        bytes += static_cast<char>(big ? unit & 0xFF : unit >> 8);
      }
    } else {
      bytes = platform::encodeText(c.codePage, text);
    }
    put(path("source.txt"), bytes);
    TQXMemoStrings store(&FHost);
    store.SetCodePage(static_cast<std::uint32_t>(c.codePage));
    store.LoadFromFile(path("source.txt"), true, nullptr);
    ASSERT_GT(store.Count(), 300);
    FHost.SetUseBOM(c.mark);
    // Rows changed after the load, among rows that were not: one the narrow pages cannot hold,
    // one emptied, one with a surrogate pair cut from its mate where the page is Unicode.
    if (narrow) {
      store.SetAt(3, u"edited \u00FF\u00E9 row");
    } else {
      store.SetAt(3, u"edited \U0001F600 ж 文字 Ω row");
      store.SetAt(200, std::u16string(u"lone \xD83D here"));
    }
    store.SetAt(7, u"");
    store.SetAt(8, std::u16string(100, u'x'));

    const auto [whole, wholeBytes] = save(store, kInOnePiece);
    EXPECT_EQ(savedDigest(whole, wholeBytes), c.digest);
    for (const std::size_t units : {std::size_t{1}, std::size_t{3000}}) {
      const auto [parts, partBytes] = save(store, units);
      EXPECT_EQ(savedDigest(parts, partBytes), c.digest) << "in pieces of " << units;
    }
    TMemoryStream stream;
    store.SaveTextToStream(stream);
    EXPECT_EQ(std::string(stream.View()), wholeBytes) << "the stream writer";
  }
}

// The double-byte pages write stretches of rows in one converter call a piece: whatever the piece
// size, so wherever a piece edge falls, the file is what the converter makes of the whole text,
// with the same count of substitutes and the first one at the same place; rows that begin or end
// with half of a surrogate pair among them.
TEST_F(SavedBytesTest, DoubleBytePagesWriteWhatTheConverterMakesOfTheWholeTextAtEveryPieceEdge) {
  const auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  for (const int codePage : {932, 936, 949, 950}) {
    for (const std::u16string breakText : {u"\r\n", u"\n"}) {
      SCOPED_TRACE(std::to_string(codePage) + (breakText.size() == 2 ? " CR LF" : " LF"));
      // The document's lines, three of them replaced: the rows of those lines (before the long
      // lines that wrap) are changed in the store the same way.
      std::vector<std::u16string> lines;
      const std::u16string text = pinnedDocument(breakText, false, false);
      for (std::size_t from = 0;;) {
        const std::size_t end = text.find(breakText, from);
        lines.push_back(text.substr(from, end == std::u16string::npos ? std::u16string::npos : end - from));
        if (end == std::u16string::npos) break;
        from = end + breakText.size();
      }
      const std::pair<int, std::u16string> changed[] = {{5, std::u16string(u"ends with a lone \xD83D")},
                                                         {6, std::u16string(u"\xDE00 begins with a lone low half")},
                                                         {9, u"a pair \U0001F600 inside"}};
      put(path("source.txt"), platform::encodeText(platform::kCodePageUtf8, text));
      TQXMemoStrings store(&FHost);
      store.SetCodePage(platform::kCodePageUtf8);
      store.LoadFromFile(path("source.txt"), true, nullptr);
      ASSERT_GT(store.Count(), 300);
      for (const auto& [row, replaced] : changed) {
        store.SetAt(row, replaced);
        lines[static_cast<std::size_t>(row)] = replaced;
      }
      store.SetCodePage(static_cast<std::uint32_t>(codePage));
      FHost.SetUseBOM(false);

      std::u16string whole;
      TTextPosition first{-1, -1, -1};
      for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        if (r > 0) whole += breakText;
        const std::u16string& row = lines[static_cast<std::size_t>(r)];
        whole += row;
        for (std::size_t i = 0; i < row.size() && first.Row < 0; ++i) {
          const std::size_t length = isHigh(row[i]) && i + 1 < row.size() ? 2 : 1;
          std::size_t lost = 0;
          static_cast<void>(platform::encodeText(codePage, row.substr(i, length), &lost));
          if (lost != 0) first = {r, static_cast<std::int64_t>(i), r};
          i += length - 1;
        }
      }
      std::size_t lost = 0;
      const std::string expected = platform::encodeText(codePage, whole, &lost);
      ASSERT_GT(lost, 0u);
      for (const std::size_t units : {std::size_t{1}, std::size_t{50}, std::size_t{700}, std::size_t{3000}, kInOnePiece}) {
        const auto [result, bytes] = save(store, units);
        EXPECT_TRUE(result.Ok()) << units;
        EXPECT_TRUE(bytes == expected) << "in pieces of " << units << ": " << bytes.size() << " bytes, " << expected.size()
                                       << " expected";
        EXPECT_EQ(result.Unencodable, lost) << units;
        EXPECT_EQ(result.FirstUnencodable.Line, first.Line) << units;
        EXPECT_EQ(result.FirstUnencodable.Column, first.Column) << units;
        EXPECT_EQ(result.FirstUnencodable.Row, first.Row) << units;
      }
    }
  }
}
