// Files opened and saved unchanged come back byte for byte where rows are cut: forced wrap, word
// wrap and chunk edges never part a surrogate pair or a CR LF pair. FF FE 00 00 is UTF-32 only
// when the whole file is; a failed open leaves the document as it was; following a log gives
// what a fresh load of the grown file gives.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/Codec.h"
#include "LineStoreTestHost.h"
#include "../TempFolderTest.h"

namespace fs = std::filesystem;
using namespace wexo;
using wexo::testing::RowsOf;

namespace {

class RoundTripHost : public wexo::testing::LineStoreTestHost {
public:
  int defaultEncoding = 1252;
  int clearUndoCalls = 0;
  bool DetectUTF8() const override { return true; }
  int DefaultEncoding() const override { return defaultEncoding; }
  void ClearUndoList() override { ++clearUndoCalls; }
  void SetLetRefresh(bool Value) override { letRefresh = Value; }
  bool letRefresh = true;
};

using Rows = std::vector<std::u16string>;

/** Whether two units belong together: a surrogate pair, or CR LF held as text. */
bool inseparable(char16_t first, char16_t second) {
  return (first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF) || (first == u'\r' && second == u'\n');
}

/** Every row with the break before it and whether it continues a line: what a document is. */
struct RowState {
  std::u16string text;
  TLineBreak before;
  bool wrapped;
  bool operator==(const RowState&) const = default;
};
std::vector<RowState> stateOf(const TQXMemoStrings& store) {
  std::vector<RowState> state;
  for (int i = 0; i < store.Count(); ++i) {
    state.push_back({std::u16string(store.GetLineView(i)), i == 0 ? TLineBreak::None : store.GetLineBreakBefore(i),
                     store.IsLineWrapped(i)});
  }
  return state;
}

class RoundTrip : public wexo::test::TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    platform::setAnsiCodePage(1252);
  }
  /** A fresh store that loaded `bytes` from `name` with `codePage` requested. */
  std::unique_ptr<TQXMemoStrings> load(const std::string& name, const std::string& bytes, int codePage,
                                       std::size_t chunk = kLoadChunkSize) {
    put(path(name), bytes);
    return reload(name, codePage, chunk);
  }
  std::unique_ptr<TQXMemoStrings> reload(const std::string& name, int codePage, std::size_t chunk = kLoadChunkSize) {
    host.SetUseBOM(false);
    host.SetForceWrap(false);
    auto store = std::make_unique<TQXMemoStrings>(&host);
    store->SetCodePage(static_cast<std::uint32_t>(codePage));
    store->SetLoadChunkSize(chunk);
    store->LoadFromFile(path(name), true, nullptr);
    return store;
  }
  /** Saves the store as `name` without agreeing to anything; the bytes written. */
  std::string save(TQXMemoStrings& store, const std::string& name, TSaveResult* result = nullptr) {
    const TSaveResult saved = store.SaveToFile(path(name), nullptr, TSaveOptions{});
    EXPECT_TRUE(saved.Ok()) << saved.Message;
    if (result != nullptr) *result = saved;
    return get(path(name));
  }
  void append(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary | std::ios::app) << bytes;
  }
  /** No row edge inside a logical line parts a pair. */
  static void expectPairsWhole(const TQXMemoStrings& store, const std::string& what) {
    for (int i = 1; i < store.Count(); ++i) {
      if (!store.IsLineWrapped(i)) continue;
      const std::u16string_view before = store.GetLineView(i - 1);
      const std::u16string_view after = store.GetLineView(i);
      if (before.empty() || after.empty()) continue;
      EXPECT_FALSE(inseparable(before.back(), after.front())) << what << ": rows " << i - 1 << " and " << i;
    }
  }
  RoundTripHost host;
};

}  // namespace

TEST_F(RoundTrip, PairAtTheForcedWrapLengthComesBackWhole) {
  // 4,095 characters, then one outside the BMP: the cut at 4,096 would fall between its halves,
  // and each half alone would be saved as a replacement character.
  const std::u16string a4095(4095, u'a');
  const std::u16string line = a4095 + u"\U0001F600b";
  const std::u16string text = line + u"\n" + line + u"\n";
  for (int codePage : {65001, 54936, 1200}) {
    const std::string bytes = platform::encodeText(codePage, text);
    for (std::size_t chunk : {kLoadChunkSize, std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{4098},
                              std::size_t{4099}, std::size_t{8190}, std::size_t{8192}, std::size_t{8193}}) {
      auto store = load("pair.txt", bytes, codePage, chunk);
      EXPECT_EQ(RowsOf(*store), (Rows{a4095, u"\U0001F600b", a4095, u"\U0001F600b", u""})) << codePage << " chunk " << chunk;
      TSaveResult result;
      EXPECT_EQ(save(*store, "pair-out.txt", &result), bytes) << codePage << " chunk " << chunk;
      EXPECT_EQ(result.Unencodable, 0u);
    }
  }
}

TEST_F(RoundTrip, CrLfInAQuotedFieldStaysInOneRow) {
  host.handleCsv = true;
  host.forcewrapLength = 16;
  // The 16-character cut falls between the CR and the LF of the quoted field.
  const std::string bytes = "\"" + std::string(14, 'x') + "\r\ny\",z\r\nnext";
  const Rows expected = {u"\"" + std::u16string(14, u'x'), u"\r\ny\",z", u"next"};
  for (std::size_t chunk = 4; chunk <= 24; ++chunk) {
    auto store = load("field.csv", bytes, 1252, chunk);
    EXPECT_EQ(RowsOf(*store), expected) << "chunk " << chunk;
    EXPECT_EQ(save(*store, "field-out.csv"), bytes) << "chunk " << chunk;
  }
}

TEST_F(RoundTrip, RandomTextsComeBackWhereverRowsAreCut) {
  // Texts full of pairs, quoted breaks and break characters, cut by forced wrap, the monospaced
  // and the pixel cut, loaded in chunks of every small size: what is saved is what was read, and
  // no row edge inside a line parts a pair. Under forced wrap alone the chunking does not show.
  std::mt19937 random(20261214);
  const std::u16string pieces[] = {u"a", u"b", u" ", u"(", u"\u00E9", u"\u4E2D", u"\U0001F600", u"\U00020000",
                                   u"\r", u"\n", u"\r\n", u"\""};
  const int codePages[] = {65001, 54936, 1200, 1201};
  for (int round = 0; round < 48; ++round) {
    // A lone CR and a lone LF first make the document's breaks mixed, so that every row keeps
    // its own (a document of LF with a few CR LF is written with LF throughout, by design).
    std::u16string text = u"p\rq\n";
    const int length = std::uniform_int_distribution<int>(20, 160)(random);
    while (static_cast<int>(text.size()) < length) text += pieces[random() % std::size(pieces)];
    const int codePage = codePages[round % 4];
    const int cut = round % 3;  // forced wrap, monospaced word wrap, pixel word wrap
    host.forcewrapLength = std::uniform_int_distribution<int>(9, 20)(random);
    host.wordWrap = cut != 0;
    host.visiblePosCount = std::uniform_int_distribution<int>(10, 24)(random);
    host.monospaced = cut != 2;
    host.charWidth = [](char16_t c) { return c >= 0x2E80 ? 16 : 8; };
    host.indentWrappedLines = round % 2 == 0;
    host.handleCsv = round % 5 < 2;
    const std::string name = "random" + std::string(host.handleCsv ? ".csv" : ".txt");
    const std::string bytes = platform::encodeText(codePage, text);
    const std::string what = "round " + std::to_string(round) + " code page " + std::to_string(codePage);
    auto whole = load(name, bytes, codePage);
    expectPairsWhole(*whole, what);
    ASSERT_EQ(save(*whole, "out-" + name), bytes) << what;
    for (int k = 0; k < 4; ++k) {
      const std::size_t chunk = std::uniform_int_distribution<std::size_t>(4, 40)(random);
      auto chunked = reload(name, codePage, chunk);
      expectPairsWhole(*chunked, what + " chunk " + std::to_string(chunk));
      ASSERT_EQ(save(*chunked, "out-" + name), bytes) << what << " chunk " << chunk;
      if (cut == 0) {
        EXPECT_EQ(stateOf(*chunked), stateOf(*whole)) << what << " chunk " << chunk;
      }
    }
  }
}

TEST_F(RoundTrip, Utf16FileWhoseFirstCharacterIsNulKeepsItsMark) {
  // FF FE 00 00 begins UTF-32 text, and UTF-16 text whose first character is U+0000: only a file
  // that reads as UTF-32 throughout is taken for one.
  struct Case {
    std::string name;
    int requested;
    std::string bytes;
    int codePage;
    bool useBOM;
    std::u16string first;
  };
  const std::u16string text = std::u16string(1, u'\0') + u"lead\r\nsecond line \U0001F600\r\n";
  const std::string utf16 = "\xFF\xFE" + platform::encodeText(1200, std::u16string(text));
  const std::string utf32 = platform::encodeText(12000, u"\uFEFF" + text);
  ASSERT_EQ(utf16.size() % 4, 0u) << "a length UTF-32 could have";
  const std::vector<Case> cases = {
      {"detected", 50001, utf16, 1200, true, std::u16string(u"\0lead", 5)},
      {"asked-1200", 1200, utf16, 1200, true, std::u16string(u"\0lead", 5)},
      {"asked-1252", 1252, utf16, 1200, true, std::u16string(u"\0lead", 5)},
      {"odd-length", 50001, std::string("\xFF\xFE\0\0" "a\0", 6), 1200, true, std::u16string(u"\0a", 2)},
      {"utf32", 50001, utf32, 12000, false, u"\uFEFF" + std::u16string(u"\0lead", 5)},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {kLoadChunkSize, std::size_t{4}, std::size_t{5}, std::size_t{8}, std::size_t{13}}) {
      auto store = load(c.name + ".txt", c.bytes, c.requested, chunk);
      const std::string what = c.name + " chunk " + std::to_string(chunk);
      EXPECT_EQ(static_cast<int>(store->CodePage()), c.codePage) << what;
      EXPECT_EQ(store->UseBOM(), c.useBOM) << what;
      ASSERT_GT(store->Count(), 0) << what;
      EXPECT_EQ(store->Get(0), c.first) << what;
      EXPECT_EQ(store->LoadInvalidBytes(), 0u) << what;
      EXPECT_EQ(save(*store, "out-" + c.name + ".txt"), c.bytes) << what;
    }
  }
  // A file that reads as UTF-32 up to its last unit, which is no character, is UTF-16.
  const std::string almost = utf32 + std::string("a\0b\0", 4);
  for (std::size_t chunk : {kLoadChunkSize, std::size_t{8}, std::size_t{12}}) {
    auto store = load("almost.txt", almost, 50001, chunk);
    EXPECT_EQ(store->CodePage(), 1200u) << chunk;
    EXPECT_EQ(save(*store, "out-almost.txt"), almost) << chunk;
  }
}

namespace {

/** A stream whose first read fails. */
class UnreadableStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  std::size_t Read(void*, std::size_t) override { throw std::runtime_error("Input/output error"); }
};

}  // namespace

TEST_F(RoundTrip, FailedOpenLeavesTheDocumentAsItWas) {
  auto store = load("kept.txt", "kept\r\n", 1252);
  const int undoClears = host.clearUndoCalls;
  auto expectUnchanged = [&](const std::string& what) {
    EXPECT_EQ(RowsOf(*store), (Rows{u"kept", u""})) << what;
    EXPECT_EQ(store->FileName(), path("kept.txt")) << what;
    EXPECT_FALSE(store->LoadIncomplete()) << what;
    EXPECT_EQ(host.clearUndoCalls, undoClears) << what << ": the undo list belongs to the old document";
    EXPECT_TRUE(host.letRefresh) << what;
  };
  fs::create_directory(path("folder.txt"));
  EXPECT_ANY_THROW(store->LoadFromFile(path("folder.txt"), true, nullptr));
  expectUnchanged("a folder");

  put(path("other.txt"), "other");
  store->SetCodePage(99999);
  EXPECT_THROW(store->LoadFromFile(path("other.txt"), true, nullptr), platform::UnsupportedCodePage);
  expectUnchanged("a code page without converter");
  store->SetCodePage(1252);

  TMemoryStream beyond("abc");
  beyond.SetPosition(10);
  EXPECT_THROW(store->LoadFromFile(path("other.txt"), true, &beyond), EStreamError);
  expectUnchanged("a stream read beyond its end");

  UnreadableStream unreadable("other");
  EXPECT_THROW(store->LoadFromFile(path("other.txt"), true, &unreadable), std::runtime_error);
  expectUnchanged("a stream that cannot be read");

  // Saving writes the rows under their own name.
  EXPECT_EQ(save(*store, "kept.txt"), "kept\r\n");
  EXPECT_EQ(get(path("other.txt")), "other");
}

TEST_F(RoundTrip, TailOfAnEmptyDocumentBeginsItsFirstRow) {
  struct Case {
    std::string name;
    int requested;
    std::string start;
    std::string tail;
  };
  const std::vector<Case> cases = {
      {"empty", 65001, "", "\r\nfirst\r\n"},
      {"utf8-mark", 50001, "\xEF\xBB\xBF", "\r\nfirst\r\n"},
      {"utf16-mark", 50001, "\xFF\xFE", platform::encodeText(1200, u"\r\nfirst\r\n")},
  };
  host.defaultEncoding = 65001;
  for (const Case& c : cases) {
    auto store = load(c.name + ".log", c.start, c.requested);
    ASSERT_EQ(store->Count(), 0) << c.name;
    append(c.name + ".log", c.tail);
    store->AppendTail();
    EXPECT_EQ(RowsOf(*store), (Rows{u"", u"first", u""})) << c.name;
    EXPECT_EQ(save(*store, "out-" + c.name + ".log"), c.start + c.tail) << c.name;
  }
}

TEST_F(RoundTrip, TailThenSaveGivesWhatAFreshLoadGives) {
  // A log grows in random steps, cut anywhere: inside a character, between CR and LF. Whenever
  // the file ends on a whole character that is not a CR, the followed document is the one a
  // fresh load of the file gives; at the end, saving writes the file again.
  std::mt19937 random(1214);
  const std::u16string pieces[] = {u"a", u"b", u"\u00E9", u"\u4E2D", u"\U0001F600", u"\r", u"\n", u"\r\n", u"\t"};
  struct Form {
    int requested;
    std::string mark;
    int codePage;
  };
  const Form forms[] = {{65001, "", 65001}, {50001, "\xEF\xBB\xBF", 65001}, {50001, "\xFF\xFE", 1200}};
  host.defaultEncoding = 65001;
  host.forcewrapLength = 9;
  for (int round = 0; round < 60; ++round) {
    const Form& form = forms[round % 3];
    // The bytes, and where whole characters end (not after a CR, whose LF may still come).
    std::string bytes = form.mark;
    std::set<std::size_t> clean = {bytes.size()};
    const int count = std::uniform_int_distribution<int>(1, 40)(random);
    for (int k = 0; k < count; ++k) {
      const std::u16string& piece = k + 1 == count ? pieces[0] : pieces[random() % std::size(pieces)];
      bytes += platform::encodeText(form.codePage, piece);
      if (piece != u"\r") clean.insert(bytes.size());
    }
    // The log is opened on a whole character; the steps after that may end anywhere.
    std::vector<std::size_t> cuts = {*std::next(clean.begin(), static_cast<std::ptrdiff_t>(random() % clean.size()))};
    while (cuts.back() < bytes.size()) {
      cuts.push_back(std::min(bytes.size(), cuts.back() + std::uniform_int_distribution<std::size_t>(1, 12)(random)));
    }
    const std::string what = "round " + std::to_string(round);
    auto store = load("grow.log", bytes.substr(0, cuts[0]), form.requested);
    for (std::size_t k = 1; k < cuts.size(); ++k) {
      append("grow.log", bytes.substr(cuts[k - 1], cuts[k] - cuts[k - 1]));
      store->AppendTail();
      if (clean.count(cuts[k]) == 0) continue;
      auto fresh = reload("grow.log", form.requested);
      ASSERT_EQ(stateOf(*store), stateOf(*fresh)) << what << " at " << cuts[k];
      EXPECT_EQ(store->SysTextType(), fresh->SysTextType()) << what;
    }
    EXPECT_EQ(save(*store, "grow-out.log"), bytes) << what;
  }
}

TEST_F(RoundTrip, TailCompletesTheUnitAUtf16FileEndedHalfway) {
  auto store = load("half.log", std::string("\xFF\xFE" "a", 3), 50001);
  append("half.log", std::string("\0b\0", 3));
  store->AppendTail();
  EXPECT_EQ(RowsOf(*store), Rows{u"ab"});
  EXPECT_FALSE(store->TrailingOddByte().has_value());
  EXPECT_EQ(save(*store, "half-out.log"), std::string("\xFF\xFE" "a\0b\0", 6));
}

TEST_F(RoundTrip, TailTakesAgainWhatTheOpenShowedOfAnUnfinishedEnd) {
  // The log was opened while its writer was in the middle of a character or between the CR and
  // the LF of a break. The open shows the bytes as they stand (the half character as U+FFFD,
  // counted as undecodable); the tail that brings the rest reads them again with it.
  struct Case {
    std::string name;
    int requested;
    std::string bytes;
    std::size_t open;  // bytes the file held when it was opened
    int wrap;
  };
  const std::string gb18030 = platform::encodeText(54936, u"a\U0001F600b\r\n");
  const std::string big5 = platform::encodeText(950, u"a\u4E2Dx\r\n");
  const std::string utf32 = platform::encodeText(12000, u"ab\r\nc");
  const std::vector<Case> cases = {
      {"utf8", 65001, "a\xC3\xA9\r\nb\r\n", 2, 4096},
      {"utf8-after-cr", 65001, "x\r\xC3\xA9", 3, 4096},
      {"utf8-on-the-wrap-edge", 65001, "abcdefghi\xE4\xB8\xAD\r\nz", 11, 9},
      {"lone-cr", 1252, "x\r\ny\r\n", 2, 4096},
      {"lone-cr-utf16-odd", 50001, std::string("\xFF\xFE" "x\0\r\0\n\0y\0", 10), 7, 4096},
      {"gb18030", 54936, gb18030, 3, 4096},
      {"big5", 950, big5, 2, 4096},
      {"utf32", 12000, utf32, 6, 4096},
  };
  for (const Case& c : cases) {
    host.forcewrapLength = c.wrap;
    const std::string name = c.name + ".log";
    auto store = load(name, c.bytes.substr(0, c.open), c.requested);
    const auto opened = stateOf(*store);
    store->AppendTail();  // nothing new: the open's rows stay as they were
    EXPECT_EQ(stateOf(*store), opened) << c.name;
    append(name, c.bytes.substr(c.open));
    store->AppendTail();
    host.SetUseBOM(false);
    auto fresh = reload(name, static_cast<int>(store->CodePage()));
    EXPECT_EQ(stateOf(*store), stateOf(*fresh)) << c.name;
    EXPECT_EQ(store->SysTextType(), fresh->SysTextType()) << c.name;
    EXPECT_EQ(store->LoadInvalidBytes(), 0u) << c.name;
    EXPECT_EQ(store->LoadChangedBytes(), fresh->LoadChangedBytes()) << c.name;
    EXPECT_EQ(store->CurrentStreamPos(), static_cast<std::int64_t>(c.bytes.size())) << c.name;
    EXPECT_EQ(save(*store, "out-" + name), c.bytes) << c.name;
  }
  host.forcewrapLength = 4096;

  // Opened and never followed, a file that ends in half a character shows and counts it.
  auto half = load("half.log", "a\xE4", 65001);
  EXPECT_EQ(RowsOf(*half), Rows{u"a\uFFFD"});
  EXPECT_EQ(half->LoadInvalidBytes(), 1u);
  // A tail that still does not finish the character leaves it waiting, shown no more.
  append("half.log", "\xB8");
  half->AppendTail();
  EXPECT_EQ(RowsOf(*half), Rows{u"a"});
  EXPECT_EQ(half->LoadInvalidBytes(), 0u);
  EXPECT_EQ(half->CurrentStreamPos(), 1);
  append("half.log", "\xAD");
  half->AppendTail();
  EXPECT_EQ(RowsOf(*half), Rows{u"a\u4E2D"});
}

TEST_F(RoundTrip, TailOfALogEmptyAtOpenSettlesTheEncodingAsALoadDoes) {
  // Nothing was read at the open: the first bytes decide the encoding and the mark, and a
  // stateful page counts the header its save adds, as a load of the grown file does.
  struct Case {
    std::string name;
    std::string start;
    std::string tail;
    int codePage;
    bool mark;
    Rows rows;
  };
  const std::vector<Case> cases = {
      {"utf8-mark", "", "\xEF\xBB\xBFhello\r\nworld", 65001, true, {u"hello", u"world"}},
      {"utf16-mark", "", std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), 1200, true, {u"a", u"b"}},
      {"mark-begun-at-open", "\xEF\xBB", "\xBFhi", 65001, true, {u"hi"}},
      {"iso2022kr", "", "g\r\n", 50225, false, {u"g", u""}},
  };
  for (const Case& c : cases) {
    host.defaultEncoding = c.name == "iso2022kr" ? 50225 : 65001;
    const std::string name = c.name + ".log";
    auto store = load(name, c.start, 65001);
    append(name, c.tail);
    store->AppendTail();
    EXPECT_EQ(RowsOf(*store), c.rows) << c.name;
    EXPECT_EQ(static_cast<int>(store->CodePage()), c.codePage) << c.name;
    EXPECT_EQ(store->UseBOM(), c.mark) << c.name;
    auto fresh = reload(name, static_cast<int>(store->CodePage()));
    EXPECT_EQ(stateOf(*store), stateOf(*fresh)) << c.name;
    EXPECT_EQ(store->LoadChangedBytes(), fresh->LoadChangedBytes()) << c.name;
  }
  // ISO-2022-KR text without its header would be saved with it: the tail says so.
  auto korean = reload("iso2022kr.log", 50225);
  EXPECT_EQ(korean->LoadChangedBytes(), 4u);
  host.defaultEncoding = 1252;
}

TEST_F(RoundTrip, EmptyDocumentOfAStatefulPageSavesAsNoBytes) {
  for (const int codePage : {50220, 50225, 50227, 52936}) {
    auto store = load("empty.txt", "", codePage);
    host.defaultEncoding = 1252;
    store->SetCodePage(static_cast<std::uint32_t>(codePage));
    EXPECT_EQ(save(*store, "empty-out.txt"), "") << codePage;
    // A document with text still gets what the page writes first.
    store->SetTextStr(u"a");
    EXPECT_EQ(save(*store, "a-out.txt"), platform::encodeText(codePage, u"a")) << codePage;
  }
}

TEST_F(RoundTrip, TailOfALogEmptyAtOpenKeepsWhatWasTypedSince) {
  auto store = load("typed.log", "", 65001);
  store->SetTextStr(u"typed");
  append("typed.log", "\xEF\xBB\xBFline");
  store->AppendTail();
  ASSERT_GE(store->Count(), 1);
  EXPECT_EQ(store->GetLineView(0).substr(0, 5), u"typed");
}
