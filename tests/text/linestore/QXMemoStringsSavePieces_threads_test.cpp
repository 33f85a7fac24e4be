// Saving a large document in pieces on several threads writes every byte the one-writer save
// writes (and SaveTextToStream, which always writes in one piece), with the same outcome and the
// same place of the first character lost, in every encoding, break kind and mark choice; a save
// that fails part-way reports it and leaves the old file.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Codec.h"
#include "platform/File.h"
#include "text/strings/Streams.h"
#include "LineStoreTestHost.h"
#include "../TempFolderTest.h"

namespace fs = std::filesystem;
using namespace wexo;

namespace {

class PieceSizeScope {
public:
  explicit PieceSizeScope(std::size_t units) : FBefore(test_hooks::exchangeSavePieceUnits(units)) {}
  ~PieceSizeScope() { test_hooks::exchangeSavePieceUnits(FBefore); }
  PieceSizeScope(const PieceSizeScope&) = delete;
  PieceSizeScope& operator=(const PieceSizeScope&) = delete;

private:
  std::size_t FBefore;
};

constexpr std::size_t kOnePiece = std::numeric_limits<std::size_t>::max();

/** `lines` lines from a fixed seed joined by `breakText` (each line its own of CR, LF and CR LF
 *  when it is empty, with U+2028 and U+2029 between some when `separators`); ends with a break
 *  (an empty last row) when `lastEmpty`. `wide` adds Cyrillic, CJK and surrogate pairs. */
std::u16string documentOf(int lines, const std::u16string& breakText, bool separators, bool lastEmpty, bool wide,
                          unsigned seed) {
  static const std::u16string ascii[] = {u"int main() {", u"return x + y;", u"// comment", u"\t", u"", u"{ }"};
  static const std::u16string others[] = {u"данные", u"文字", u"\U0001F600", u"naïve"};
  static const std::u16string ownBreaks[] = {u"\r", u"\n", u"\r\n"};
  std::mt19937 rng(seed);
  std::u16string text;
  for (int line = 0; line < lines; ++line) {
    const unsigned words = rng() % 7;
    for (unsigned w = 0; w < words; ++w) {
      text += wide && rng() % 3 == 0 ? others[rng() % std::size(others)] : ascii[rng() % std::size(ascii)];
      text += u' ';
    }
    if (line % 997 == 500) text.append(9000, wide ? u'ж' : u'z');  // a line longer than the forced wrap
    if (line + 1 == lines && !lastEmpty) break;
    if (separators && rng() % 50 == 0) text += rng() % 2 == 0 ? u'\u2028' : u'\u2029';
    else text += breakText.empty() ? ownBreaks[rng() % 3] : breakText;
  }
  return text;
}

struct SavePiecesCase {
  const char* name;
  int codePage;
  std::u16string breakText;  // empty: each line its own
  bool separators;
  bool mark;
  bool wide;
  bool binary;
};

class SavePiecesTest : public wexo::test::TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    platform::setAnsiCodePage(1252);
  }
  /** A store holding `text` as `codePage` read it from a file, with two rows changed. */
  std::unique_ptr<TQXMemoStrings> loaded(const std::u16string& text, int codePage) {
    const std::string source = path("source.txt");
    std::string bytes;
    if (codePage == platform::kCodePageUtf16LE) {
      // Unit by unit, so that lone surrogates reach the store as they are.
      for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
      }
    } else {
      bytes = platform::encodeText(codePage, text);
    }
    put(source, bytes);
    auto store = std::make_unique<TQXMemoStrings>(&FHost);
    store->SetCodePage(static_cast<std::uint32_t>(codePage));
    store->LoadFromFile(source, true, nullptr);
    if (store->Count() > 2000) {
      store->SetAt(10, u"edited row \U0001F600 ж");
      store->SetAt(2000, u"");
    }
    return store;
  }
  /** Saves `store` in pieces of `units` into a fresh file and reads it back. */
  std::pair<TSaveResult, std::string> save(TQXMemoStrings& store, std::size_t units, const TSaveOptions& options = {}) {
    const PieceSizeScope size(units);
    const std::string target = path("saved.txt");
    std::error_code ignored;
    fs::remove(target, ignored);
    TSaveResult result = store.SaveToFile(target, nullptr, options);
    return {result, fs::exists(target) ? get(target) : std::string()};
  }
  static void expectSameOutcome(const TSaveResult& parts, const TSaveResult& whole) {
    EXPECT_EQ(parts.Status, whole.Status);
    EXPECT_EQ(parts.Message, whole.Message);
    EXPECT_EQ(parts.Unencodable, whole.Unencodable);
    EXPECT_EQ(parts.FirstUnencodable.Line, whole.FirstUnencodable.Line);
    EXPECT_EQ(parts.FirstUnencodable.Column, whole.FirstUnencodable.Column);
    EXPECT_EQ(parts.FirstUnencodable.Row, whole.FirstUnencodable.Row);
    EXPECT_EQ(parts.BytesWritten, whole.BytesWritten);
  }
  wexo::testing::LineStoreTestHost FHost;
};

}  // namespace

TEST_F(SavePiecesTest, PiecesWriteEveryByteOfTheOneWriterSave) {
  const SavePiecesCase cases[] = {
      {"UTF-8 CR LF", 65001, u"\r\n", false, false, true, false},
      {"UTF-8 LF with mark", 65001, u"\n", false, true, true, false},
      {"UTF-8 CR, separators", 65001, u"\r", true, false, true, false},
      {"UTF-8 mixed", 65001, u"", true, false, true, false},
      {"UTF-16LE with mark", 1200, u"\r\n", true, true, true, false},
      {"UTF-16BE mixed", 1201, u"", true, false, true, false},
      {"1252", 1252, u"\n", false, false, false, false},
      {"Shift-JIS", 932, u"\r\n", false, false, true, false},
      {"ISO-2022-JP (one piece)", 50220, u"\r\n", false, false, true, false},
      {"binary", 1252, u"\n", false, false, false, true},
  };
  for (const SavePiecesCase& c : cases) {
    for (const bool lastEmpty : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (lastEmpty ? ", last row empty" : ""));
      FHost.binaryMode = c.binary;
      FHost.SetUseBOM(c.mark);
      auto store = loaded(documentOf(3000, c.breakText, c.separators, lastEmpty, c.wide, 11), c.codePage);
      ASSERT_GT(store->Count(), 1000);
      FHost.SetUseBOM(c.mark);
      // The edited rows hold characters that not every page has.
      TSaveOptions lossy;
      lossy.AllowLossy = true;
      const auto [whole, wholeBytes] = save(*store, kOnePiece, lossy);
      ASSERT_TRUE(whole.Ok()) << whole.Message;
      for (const std::size_t units : {std::size_t{1}, std::size_t{20000}}) {
        const auto [parts, bytes] = save(*store, units, lossy);
        expectSameOutcome(parts, whole);
        ASSERT_EQ(bytes.size(), wholeBytes.size()) << units;
        EXPECT_TRUE(bytes == wholeBytes) << units;
      }
      TMemoryStream stream;
      store->SaveTextToStream(stream);
      EXPECT_TRUE(stream.View() == wholeBytes) << "the stream writer, which never goes in pieces";
    }
  }
  FHost.binaryMode = false;
}

TEST_F(SavePiecesTest, EmptyAndSmallDocumentsStayAsTheyWere) {
  for (const int codePage : {65001, 1200}) {
    for (const bool mark : {false, true}) {
      FHost.SetUseBOM(mark);
      for (const std::u16string& text : {std::u16string(), std::u16string(u"one"), std::u16string(u"one\r\n")}) {
        auto store = loaded(text, codePage);
        FHost.SetUseBOM(mark);
        const auto [whole, wholeBytes] = save(*store, kOnePiece);
        const auto [parts, bytes] = save(*store, 1);
        expectSameOutcome(parts, whole);
        EXPECT_EQ(bytes, wholeBytes);
      }
    }
  }
}

TEST_F(SavePiecesTest, LostCharactersAreCountedAndPlacedAsByOneWriter) {
  // Lone surrogates read from UTF-16, to be written as UTF-8; CJK and Cyrillic in 1252.
  std::u16string text = documentOf(3000, u"\r\n", false, false, true, 5);
  text.insert(text.size() * 3 / 4, u"\xD800x\xDC00");
  for (const int target : {65001, 1252}) {
    SCOPED_TRACE(target);
    auto store = loaded(text, 1200);
    store->SetCodePage(static_cast<std::uint32_t>(target));
    const auto [refused, none] = save(*store, kOnePiece);
    ASSERT_EQ(refused.Status, TSaveResult::TStatus::Lossy);
    EXPECT_TRUE(none.empty());
    const auto [partsRefused, noneEither] = save(*store, 1);
    expectSameOutcome(partsRefused, refused);
    EXPECT_TRUE(noneEither.empty()) << "a refused save writes no file";

    TSaveOptions lossy;
    lossy.AllowLossy = true;
    const auto [whole, wholeBytes] = save(*store, kOnePiece, lossy);
    ASSERT_TRUE(whole.Ok()) << whole.Message;
    const auto [parts, bytes] = save(*store, 1, lossy);
    expectSameOutcome(parts, whole);
    EXPECT_TRUE(bytes == wholeBytes);
  }
}

TEST_F(SavePiecesTest, AWideCharacterInAsciiModeIsRefusedAtTheSamePlace) {
  auto store = loaded(documentOf(3000, u"\n", false, false, false, 9), 1252);
  store->SetAt(10, u"plain again");
  store->SetAt(2500, u"late \u0416 character");
  FHost.isAscii = true;
  const auto [whole, none] = save(*store, kOnePiece);
  const auto [parts, noneEither] = save(*store, 1);
  FHost.isAscii = false;
  ASSERT_EQ(whole.Status, TSaveResult::TStatus::WideCharInByteMode);
  expectSameOutcome(parts, whole);
  EXPECT_EQ(parts.FirstUnencodable.Row, 2500);
  EXPECT_TRUE(noneEither.empty());
}

TEST_F(SavePiecesTest, AFullDiskPartWayIsReportedAndLeavesTheOldFile) {
  auto store = loaded(documentOf(3000, u"\r\n", false, false, true, 4), 65001);
  const PieceSizeScope size(1);
  const std::string file = path("doc.txt");
  const std::string old = "the old content\r\n";
  // Replaced by renaming, and written in place after a copy is put aside (a second link).
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "in place" : "by rename");
    put(file, old);
    const std::string link = path("link.txt");
    std::error_code ignored;
    fs::remove(link, ignored);
    if (linked) {
      ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    }
    platform::test_hooks::failWritesAfter(50'000);
    const TSaveResult result = store->SaveToFile(file, nullptr, TSaveOptions{});
    platform::test_hooks::failWritesAfter(-1);
    EXPECT_EQ(result.Status, TSaveResult::TStatus::Failed);
    EXPECT_FALSE(result.Message.empty());
    EXPECT_EQ(get(file), old);
    fs::remove(link, ignored);
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(FFolder)) entries += entry.path().filename() != "source.txt";
    EXPECT_EQ(entries, 1u) << "no temporary file or copy left";
  }
  const TSaveResult result = store->SaveToFile(file, nullptr, TSaveOptions{});
  ASSERT_TRUE(result.Ok()) << result.Message;
  TMemoryStream stream;
  store->SaveTextToStream(stream);
  EXPECT_TRUE(get(file) == stream.View());
}

namespace {

/** A line of a document built for the save tests below, with the break that stands before it. */
struct SavePiecesLine {
  std::u16string text;
  std::u16string before;  // empty for the first line
};

/** Lines of 0 to 120 characters of one to three bytes in UTF-8 (a few with a surrogate pair), a
 *  stretch of 1500 empty lines and lines longer than the forced wrap, after `breakText` (each its
 *  own of CR, LF and CR LF when empty; never an LF after an empty line that a CR began). */
std::vector<SavePiecesLine> savePiecesLinesOf(const std::u16string& breakText, unsigned seed) {
  static const char16_t pool[] = {u'a', u'z', u' ', u';', u'é', 0x7FF, 0x800, u'ж', u'文', 0xFFFD};
  static const std::u16string ownBreaks[] = {u"\r", u"\n", u"\r\n"};
  std::mt19937 rng(seed);
  std::vector<SavePiecesLine> lines;
  for (int line = 0; line < 6000; ++line) {
    SavePiecesLine next;
    if (line >= 3000 && line < 4500) {
      // empty
    } else if (line % 1000 == 999) {
      next.text.assign(5000, u'q');
    } else {
      const std::uint32_t length = rng() % 121;
      for (std::uint32_t k = 0; k < length; ++k) next.text += rng() % 4 == 0 ? pool[rng() % std::size(pool)] : pool[rng() % 4];
      if (rng() % 200 == 0) next.text += u"\U0001F600";
    }
    if (line > 0) {
      next.before = breakText.empty() ? ownBreaks[rng() % 3] : breakText;
      const SavePiecesLine& last = lines.back();
      if (next.before == u"\n" && last.text.empty() && last.before == u"\r") next.before = u"\r\n";
    }
    lines.push_back(std::move(next));
  }
  return lines;
}

std::string savePiecesBytesOf(const std::vector<SavePiecesLine>& lines) {
  std::u16string text;
  for (const SavePiecesLine& line : lines) text += line.before + line.text;
  return platform::encodeText(65001, text);
}

}  // namespace

TEST_F(SavePiecesTest, LoadedLinesComeBackAsTheFileHeldThemAroundChangedAndMarkedRows) {
  // Rows as a load leaves them go to the writer in runs; a changed, shortened, deleted or marked
  // row, a continuation row and a surrogate pair each end a run or keep it from forming.
  for (const std::u16string& breakText : {std::u16string(u"\r\n"), std::u16string(u"\n"), std::u16string(u"\r"),
                                          std::u16string()}) {
    SCOPED_TRACE(::testing::PrintToString(platform::encodeText(65001, breakText)));
    std::vector<SavePiecesLine> lines = savePiecesLinesOf(breakText, 21);
    const std::string source = path("lines.txt");
    put(source, savePiecesBytesOf(lines));
    auto store = std::make_unique<TQXMemoStrings>(&FHost);
    store->SetCodePage(65001);
    store->LoadFromFile(source, true, nullptr);
    // Rows before the first long line are its lines.
    ASSERT_GT(store->Count(), static_cast<int>(lines.size()));
    const auto [unchanged, unchangedBytes] = save(*store, kOnePiece);
    ASSERT_TRUE(unchanged.Ok()) << unchanged.Message;
    EXPECT_TRUE(unchangedBytes == get(source));

    store->SetAt(10, u"edited \u0436\u6587 \U0001F600");
    lines[10].text = u"edited \u0436\u6587 \U0001F600";
    store->SetAt(11, lines[11].text.substr(0, lines[11].text.size() / 2));
    lines[11].text.resize(lines[11].text.size() / 2);
    store->Delete(20);
    lines.erase(lines.begin() + 20);
    store->GetMutableLineAttribute(40)->Bookmark = 3;
    const std::string expected = savePiecesBytesOf(lines);
    for (const std::size_t units : {kOnePiece, std::size_t{1}, std::size_t{20000}}) {
      const auto [result, bytes] = save(*store, units);
      ASSERT_TRUE(result.Ok()) << result.Message;
      EXPECT_EQ(result.BytesWritten, expected.size()) << units;
      EXPECT_TRUE(bytes == expected) << units;
    }
  }
}
