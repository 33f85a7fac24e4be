// Saving a document read from a UTF-8 file copies the bytes of rows that did not change from
// the file; whatever was edited, moved or changed on disk, the file saved holds exactly the bytes
// the rows encode to. A save's pieces are written on several threads, so the thread checker runs
// these too.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "platform/File.h"
#include "platform/FileStamp.h"
#include "text/strings/Streams.h"
#include "LineStoreTestHost.h"
#include "../TempFolderTest.h"

using namespace wexo;

namespace {

class SourceRunsTest : public wexo::test::TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    FPieceUnits = test_hooks::exchangeSavePieceUnits(20000);  // many pieces in a small document
  }
  void TearDown() override {
    test_hooks::exchangeSavePieceUnits(FPieceUnits);
    TempFolderTest::TearDown();
  }

  /** Writes `bytes` to `file` and waits until the file's change lies in the past of the clock
   *  file systems stamp with: only then does a load note where its rows stood. */
  static void putSettled(const std::string& file, const std::string& bytes) {
    put(file, bytes);
    const std::optional<platform::FileStamp> identity = platform::regularFileStamp(file);
    ASSERT_TRUE(identity);
    while (platform::fileClockCoarseNowNs() <= identity->changedNs) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::unique_ptr<TQXMemoStrings> loadUtf8(const std::string& file, std::size_t chunk = 4096) {
    auto store = std::make_unique<TQXMemoStrings>(&FHost);
    store->SetCodePage(65001);
    store->SetLoadChunkSize(chunk);
    store->LoadFromFile(file, true, nullptr);
    return store;
  }

  /** The bytes the store's rows encode to, without any copying. */
  static std::string encoded(TQXMemoStrings& store) {
    TMemoryStream stream;
    store.SaveTextToStream(stream);
    return std::string(stream.View());
  }

  /** Random lines of ASCII, Latin, Cyrillic, Japanese and a four-byte character, some empty,
   *  after breaks of `breaks` (cycled through at random). */
  static std::string randomText(std::mt19937& random, int lines, const std::vector<std::string>& breaks) {
    static const std::vector<std::string> words = {"alpha", "if", "{", "}", "x", "\xC3\xA9lan", "Stra\xC3\x9F" "e",
                                                   "\xD0\xB4\xD0\xB0\xD0\xBD", "\xE3\x83\x87\xE3\x83\xBC",
                                                   "\xF0\x9F\x98\x80", "\t"};
    std::string text;
    for (int k = 0; k < lines; ++k) {
      if (k > 0) text += breaks[random() % breaks.size()];
      const int n = static_cast<int>(random() % 9);
      for (int w = 0; w < n; ++w) text += (w > 0 ? " " : "") + words[random() % words.size()];
    }
    return text;
  }

  wexo::testing::LineStoreTestHost FHost;
  std::size_t FPieceUnits = 0;
};

TEST_F(SourceRunsTest, SavesAfterRandomEditsHoldExactlyTheEncodedRowsAndCopyTheRest) {
  // Edits of every kind between saves to the same file and to another; each saved file is
  // compared with the rows encoded without copying, and most of each stays copied.
  std::mt19937 random(2026);
  for (const char* lineBreak : {"\n", "\r\n", "\r"}) {
    const std::string file = path("doc.txt");
    putSettled(file, randomText(random, 20000, {lineBreak}));
    auto store = loadUtf8(file);
    ASSERT_GT(store->SourceRuns().Runs().size(), 60u);
    for (int round = 0; round < 10; ++round) {
      for (int edit = 0; edit < 4; ++edit) {
        const int row = static_cast<int>(random() % static_cast<unsigned>(store->Count()));
        switch (random() % 8) {
          case 0: store->InsertAt(row, u"\u00E9x", 1); break;
          case 1:
            if (store->GetLineLength(row) > 0) store->DeleteAt(row, 1, 1);
            break;
          case 2: store->Delete(row); break;
          case 3: store->Insert(row, u"new \u0434 row"); break;
          case 4: {
            // The same length in place: only the text's hash tells it apart.
            std::u16string text(store->GetLineView(row));
            if (!text.empty()) text[0] = text[0] == u'Z' ? u'Y' : u'Z';
            store->SetAt(row, text);
            break;
          }
          case 5: store->Exchange(row, static_cast<int>(random() % static_cast<unsigned>(store->Count()))); break;
          case 6: store->SetLinefeedFlags(row, true, false); break;
          default:
            for (int k = 0; k < 300 && row < store->Count(); ++k) store->Delete(row);  // whole runs go
            break;
        }
      }
      const std::string target = round % 3 == 2 ? path("other.txt") : file;
      const TSaveResult result = store->SaveToFile(target, nullptr, TSaveOptions{});
      ASSERT_TRUE(result.Ok()) << result.Message;
      ASSERT_EQ(get(target), encoded(*store)) << "round " << round;
      EXPECT_GT(store->SourceRuns().Runs().size(), 20u) << "round " << round;
    }
  }
}

TEST_F(SourceRunsTest, ARunThatBecameTheFirstRowsIsCopiedWithoutItsBreak) {
  // The rows before the first run go, so that the run begins the document: its break is not
  // written, with or without a byte-order mark.
  for (const bool mark : {false, true}) {
    std::string lines = mark ? "\xEF\xBB\xBF" : "";
    for (int k = 0; k < 3000; ++k) lines += "row \xD0\xB4 " + std::to_string(k) + "\r\n";
    putSettled(path("doc.txt"), lines);
    auto store = loadUtf8(path("doc.txt"));
    ASSERT_FALSE(store->SourceRuns().Empty());
    const char16_t* firstRun = store->SourceRuns().Runs().front().Text;
    int row = 0;
    while (row < store->Count() && store->GetLineView(row).data() != firstRun) ++row;
    ASSERT_LT(row, store->Count());
    while (row-- > 0) store->Delete(0);
    const std::size_t runs = store->SourceRuns().Runs().size();
    ASSERT_TRUE(store->SaveToFile(path("out.txt"), nullptr, TSaveOptions{}).Ok());
    const std::string saved = get(path("out.txt"));
    EXPECT_EQ(saved, encoded(*store)) << mark;
    EXPECT_EQ(saved.substr(mark ? 3 : 0, 4), "row ") << mark;
    // The runs stand in the new file again, but for the first and those a piece's edge cuts.
    EXPECT_GE(store->SourceRuns().Runs().size(), runs - 3) << mark;
    EXPECT_LT(store->SourceRuns().Runs().size(), runs) << mark;
  }
}

TEST_F(SourceRunsTest, AFileChangedOnDiskIsNeverCopiedFrom) {
  // Same size, new bytes; replaced by another file; removed: the save encodes every row.
  std::mt19937 random(7);
  const std::vector<std::string> lf = {"\n"};
  for (int way = 0; way < 3; ++way) {
    const std::string file = path("doc.txt");
    const std::string text = randomText(random, 3000, lf);
    putSettled(file, text);
    auto store = loadUtf8(file);
    ASSERT_FALSE(store->SourceRuns().Empty());
    store->InsertAt(5, u"edit", 1);
    std::string changed = text;
    for (char& c : changed) {
      if (c == 'a') c = 'b';
    }
    if (way == 0) {
      put(file, changed);
    } else if (way == 1) {
      put(path("new.txt"), changed);
      ASSERT_EQ(std::rename(path("new.txt").c_str(), file.c_str()), 0);
    } else {
      ASSERT_EQ(std::remove(file.c_str()), 0);
    }
    const std::string target = path("out.txt");
    ASSERT_TRUE(store->SaveToFile(target, nullptr, TSaveOptions{}).Ok());
    EXPECT_EQ(get(target), encoded(*store)) << "way " << way;
  }
}

TEST_F(SourceRunsTest, RunsAreNotedOnlyForPlainUtf8ReadFromAFile) {
  struct Case {
    const char* name;
    std::string bytes;
    int codePage;
    bool noted;
  };
  std::string lines;
  for (int k = 0; k < 2000; ++k) lines += "line " + std::to_string(k) + "\n";
  const std::vector<Case> cases = {
      {"utf8.txt", lines, 65001, true},
      {"mark.txt", "\xEF\xBB\xBF" + lines, 65001, true},
      {"invalid.txt", lines + "\xFF\n" + lines, 65001, false},  // bytes that do not read back
      {"latin.txt", lines, 1252, false},
  };
  for (const Case& c : cases) {
    putSettled(path(c.name), c.bytes);
    auto store = std::make_unique<TQXMemoStrings>(&FHost);
    store->SetCodePage(static_cast<std::uint32_t>(c.codePage));
    store->LoadFromFile(path(c.name), true, nullptr);
    EXPECT_EQ(!store->SourceRuns().Empty(), c.noted) << c.name;
    TSaveOptions options;
    options.AllowLossy = true;
    ASSERT_TRUE(store->SaveToFile(path(std::string("out-") + c.name), nullptr, options).Ok()) << c.name;
    EXPECT_EQ(get(path(std::string("out-") + c.name)), encoded(*store)) << c.name;
    if (c.noted) {
      EXPECT_EQ(get(path(std::string("out-") + c.name)), c.bytes) << c.name;
    }
  }
  // Read from a stream of the caller's, rows are not the file's.
  putSettled(path("stream.txt"), lines);
  TFileStream stream(path("stream.txt"), platform::File::Mode::Read);
  TQXMemoStrings store(&FHost);
  store.SetCodePage(65001);
  store.LoadFromFile(path("stream.txt"), true, &stream);
  EXPECT_TRUE(store.SourceRuns().Empty());
}

TEST_F(SourceRunsTest, ANewBreakKindOrEncodingIsWrittenNotCopied) {
  std::string lines;
  for (int k = 0; k < 3000; ++k) lines += "line \xD0\xB4 " + std::to_string(k) + "\n";
  putSettled(path("doc.txt"), lines);
  auto store = loadUtf8(path("doc.txt"));
  ASSERT_FALSE(store->SourceRuns().Empty());
  store->SetSysTextType(TSysTextType::sttWindows);
  ASSERT_TRUE(store->SaveToFile(path("crlf.txt"), nullptr, TSaveOptions{}).Ok());
  EXPECT_EQ(get(path("crlf.txt")), encoded(*store));
  EXPECT_NE(get(path("crlf.txt")).find("\r\n"), std::string::npos);

  putSettled(path("doc.txt"), lines);
  store = loadUtf8(path("doc.txt"));
  store->SetCodePage(platform::kCodePageUtf16LE);
  ASSERT_TRUE(store->SaveToFile(path("utf16.txt"), nullptr, TSaveOptions{}).Ok());
  EXPECT_EQ(get(path("utf16.txt")), encoded(*store));
  EXPECT_EQ(get(path("utf16.txt")).size() % 2, 0u);
}

}  // namespace
