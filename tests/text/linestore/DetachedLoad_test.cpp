// A document loaded away from its editor and taken over by the editor's store ends up exactly as
// the store's own load of the file would have left it: rows, breaks, encoding, flags and the
// bytes a save writes back. A load read with other settings, one that had to cut a long line,
// or one whose detected code page the store's handler changes is refused and changes nothing.
#include "text/linestore/DetachedLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Codec.h"
#include "LineStoreTestHost.h"
#include "../TempFolderTest.h"

using namespace wexo;

namespace {

// Adds the load settings to the shared host and records what the store calls back during a load or
// a takeover. Note that SetOpeningFile writes opening, not the inherited openingFile, so
// OpeningFile() keeps answering from the base field.
class TestHost : public wexo::testing::LineStoreTestHost {
public:
  bool detectUtf8 = true;
  bool detectAll = false;
  int defaultEncoding = 1252;
  std::string filePath;
  int selectionCleared = 0;
  int undoCleared = 0;
  bool opening = false;

  bool DetectUTF8() const override { return detectUtf8; }
  bool DetectAll() const override { return detectAll; }
  int DefaultEncoding() const override { return defaultEncoding; }
  std::string FilePath() const override { return filePath; }
  void ClearSelection(bool) override { ++selectionCleared; }
  void ClearUndoList() override { ++undoCleared; }
  void SetOpeningFile(bool Value) override { opening = Value; }
};

// Everything the two ways of loading are compared by, held as copies: the rows must outlive later
// changes to the store they came from.
struct Document {
  std::vector<std::u16string> rows;
  std::vector<TLineBreak> breaks;
  std::vector<bool> wrapped;
  std::uint32_t codePage = 0;
  TSysTextType type = TSysTextType::sttWindows;
  bool useBom = false;
  bool hasTabs = false;
  int maxLength = 0;
  bool savedOk = false;
  std::string saved;
};

class DetachedLoadTest : public wexo::test::TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Pins the system code page, so that detection and fallback give the same result whatever the
    // machine's locale is.
    platform::setAnsiCodePage(1252);
  }
  // Reads one store and its host into a Document. The save comes last, after rows, breaks and
  // flags are recorded, so nothing the save does can colour the recorded values. The mark flag,
  // the tab flag and the longest length are taken from the host, which is where a load reports
  // them.
  Document snapshot(TQXMemoStrings& store, const TestHost& host, const std::string& saveAs) const {
    Document document;
    for (int i = 0; i < store.Count(); ++i) {
      document.rows.emplace_back(store.GetLineView(i));
      document.breaks.push_back(store.GetLineBreakBefore(i));
      document.wrapped.push_back(store.IsLineWrapped(i));
    }
    document.codePage = store.CodePage();
    document.type = store.SysTextType();
    document.useBom = host.UseBOM();
    document.hasTabs = host.HasTabs();
    document.maxLength = host.MaxLength();
    document.savedOk = store.SaveToFile(path(saveAs), nullptr, TSaveOptions{}).Ok();
    document.saved = get(path(saveAs));
    return document;
  }
};

// Uses EXPECT throughout, so one failing case lists all the fields that differ, with the case and
// chunk size in the label.
void expectSame(const Document& taken, const Document& loaded, const std::string& label) {
  EXPECT_EQ(taken.rows, loaded.rows) << label;
  EXPECT_EQ(taken.breaks, loaded.breaks) << label;
  EXPECT_EQ(taken.wrapped, loaded.wrapped) << label;
  EXPECT_EQ(taken.codePage, loaded.codePage) << label;
  EXPECT_EQ(taken.type, loaded.type) << label;
  EXPECT_EQ(taken.useBom, loaded.useBom) << label;
  EXPECT_EQ(taken.hasTabs, loaded.hasTabs) << label;
  EXPECT_EQ(taken.maxLength, loaded.maxLength) << label;
  EXPECT_EQ(taken.savedOk, loaded.savedOk) << label;
  EXPECT_EQ(taken.saved, loaded.saved) << label;
}

// Writes the mark FF FE and then each unit with its low byte first: U+4E2D becomes 2D 4E. A
// surrogate pair would simply go out as its two units.
std::string utf16le(std::u16string_view text) {
  std::string bytes = "\xff\xfe";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string shiftJis(std::u16string_view text) {
  platform::Codec codec(932);
  std::string out;
  codec.encode(text, out, true);
  return out;
}

}  // namespace

TEST_F(DetachedLoadTest, ATakenLoadIsTheStoresOwnLoad) {
  std::string manyRows;
  // Numbers divisible by 7 end in CR LF, the others in LF: 429 of one kind and 2571 of the other,
  // spread over far more rows than one tiny block holds.
  for (int i = 0; i < 3000; ++i) manyRows += "row " + std::to_string(i) + (i % 7 == 0 ? "\r\n" : "\n");
  struct Case {
    const char* label;
    std::string name;
    std::string bytes;
    // 50001 asks the load to detect the code page; another value requests that page.
    std::uint32_t codePage = 50001;
    bool preserveTab = true;
    bool csv = false;
    // The break kind the store has before the load. It shows in the result where the file holds no
    // break to tell the kind from.
    TSysTextType typeBefore = TSysTextType::sttWindows;
    bool detectAll = false;
  };
  // The cases fill the members by position and leave the rest at their defaults, so a new member
  // belongs at the end of Case or the values here shift.
  const std::vector<Case> cases = {
      {"utf-8 with CR LF", "a.txt", "caf\xc3\xa9\r\nna\xc3\xafve\r\n\xe2\x82\xac 5\r\n"},
      {"LF only, no final break", "b.txt", "one\ntwo\nthree"},
      {"CR only", "c.txt", "one\rtwo\r"},
      {"mixed breaks over many blocks", "d.txt", manyRows},
      {"UTF-16 with its mark", "e.txt", utf16le(u"\u00e9t\u00e9\r\n\u4e2d\u6587\r\n")},
      {"Shift-JIS detected", "f.txt",
       shiftJis(u"\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3067\u3059\u3002\r\n\u3053\u308c\u306f\u30c6\u30b9\u30c8\u3067\u3059\u3002\r\n"),
       50001, true, false, TSysTextType::sttWindows, true},
      {"requested code page", "g.txt", "\xe9t\xe9\r\n", 1252},
      {"tabs expanded", "h.txt", "\tone\n\t\ttwo\n", 50001, false},
      {"quoted break in a CSV", "i.csv", "a,\"b\nc\",d\r\ne,f,g\r\n", 50001, true, true},
      {"an unfinished character at the end", "j.txt", "abc\ndef\xe2\x82", 65001},
      {"no breaks with Unix default", "k.txt", "just one row", 50001, true, false, TSysTextType::sttUnix},
      {"empty", "l.txt", ""},
  };
  // Chunks of 7 bytes cut CR LF pairs, characters and quoted fields; whole chunks keep them.
  for (const std::size_t chunk : {std::size_t{7}, kLoadChunkSize}) {
    for (const Case& c : cases) {
      const std::string label = std::string(c.label) + ", chunks of " + std::to_string(chunk);
      const std::string file = path(c.name);
      put(file, c.bytes);
      // Gives both stores the same settings. It has to run before LoadSettings() is called,
      // because a takeover compares the settings the load used with those of the store.
      auto prepare = [&](TestHost& host, TQXMemoStrings& store) {
        host.filePath = file;
        host.preserveTab = c.preserveTab;
        host.handleCsv = c.csv;
        host.detectAll = c.detectAll;
        // Both hosts start with the flag on, so a takeover that failed to pass on a cleared flag
        // would differ from the store's own load.
        host.SetUseBOM(true);
        store.SetCodePage(c.codePage);
        store.SetSysTextType(c.typeBefore);
        store.SetLoadChunkSize(chunk);
      };

      TestHost ownHost;
      TQXMemoStrings own(&ownHost, wexo::testing::TinyStorage());
      prepare(ownHost, own);
      own.LoadFromFile(file, true, nullptr);

      TestHost host;
      TQXMemoStrings store(&host, wexo::testing::TinyStorage());
      // This row must be gone after the takeover; if rows were appended instead of replaced, the
      // comparison would find one too many.
      store.DoAdd(u"what was there before");
      prepare(host, store);
      TLoadSettings settings = store.LoadSettings();
      settings.FileName = file;
      TDetachedLoad detached(settings);
      detached.Load({});
      ASSERT_TRUE(detached.Complete()) << label;
      ASSERT_TRUE(store.TakeLoadedDocument(detached, true)) << label;
      // The detached store ends up empty after handing its document over, so its rows can't be
      // read from it afterwards.
      EXPECT_EQ(detached.Store().Count(), 0) << label;
      EXPECT_EQ(host.undoCleared, 1) << label;
      EXPECT_FALSE(host.opening) << label;
      EXPECT_EQ(store.FileName(), file) << label;
      // The two saves go to different names, so each snapshot reads back the bytes its own store
      // wrote.
      expectSame(snapshot(store, host, c.name + ".taken"), snapshot(own, ownHost, c.name + ".own"), label);
    }
  }
}

TEST_F(DetachedLoadTest, OtherSettingsALongLineOrAnotherCodePageAreRefused) {
  const std::string file = path("a.txt");
  put(file, "caf\xc3\xa9\nsecond\n");
  TestHost host;
  TQXMemoStrings store(&host, wexo::testing::TinyStorage());
  store.DoAdd(u"kept");
  host.filePath = file;
  store.SetCodePage(50001);
  TLoadSettings settings = store.LoadSettings();
  settings.FileName = file;

  // Settings that differ in anything the load reads.
  for (auto change : std::vector<void (*)(TLoadSettings&)>{
           [](TLoadSettings& s) { s.CodePage = 1252; }, [](TLoadSettings& s) { s.DetectUTF8 = !s.DetectUTF8; },
           [](TLoadSettings& s) { s.PreserveTab = false; }, [](TLoadSettings& s) { s.ForcewrapLength = 100; },
           [](TLoadSettings& s) { s.FilePath = "/elsewhere.txt"; }, [](TLoadSettings& s) { s.BlockRows = 512; }}) {
    // Each round starts from matching settings and changes one field, so a refusal can be put down
    // to that field alone. BlockRows counts too: 512 differs from the 4 of the tiny storage.
    TLoadSettings other = settings;
    change(other);
    TDetachedLoad detached(other);
    detached.Load({});
    EXPECT_FALSE(store.TakeLoadedDocument(detached, true));
    // Stops here if the count is wrong, since the next check reads row 0.
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.GetLineView(0), u"kept");
  }

  // A line longer than the forced-wrap length: the cut asks the editor more than the settings hold.
  put(file, std::string(5000, 'x') + "\n");
  {
    // The settings match this time. The refusal comes from the line of 5000 characters, which is
    // longer than the host's forced-wrap length of 4096 and leaves the load not complete.
    TLoadSettings wide = settings;
    TDetachedLoad detached(wide);
    detached.Load({});
    EXPECT_FALSE(detached.Complete());
    EXPECT_FALSE(store.TakeLoadedDocument(detached, true));
    EXPECT_EQ(store.GetLineView(0), u"kept");
  }

  // The store's detection handler sees the detached detection; choosing another code page means
  // reading the bytes again.
  const std::string japanese = shiftJis(u"\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3067\u3059\u3002\r\n");
  put(file, japanese);
  host.detectAll = true;
  // The settings are taken again because detectAll has changed; with the old ones the refusal
  // below would come from the mismatch and prove nothing about the handler.
  settings = store.LoadSettings();
  settings.FileName = file;
  std::vector<std::u16string> seen;
  // Changes whatever page was detected: 1252 becomes 437 and any other page becomes 1252. The
  // refusal therefore doesn't depend on what the detection finds.
  store.SetOnDetectCP([&](TObject*, std::uint32_t& codePage, const TElWideStrings& candidates, const std::string&) {
    seen.push_back(candidates.Count() > 0 ? candidates.Get(0) : u"");
    codePage = codePage == 1252 ? 437 : 1252;
  });
  {
    TDetachedLoad detached(settings);
    detached.Load({});
    ASSERT_TRUE(detached.Detection().has_value());
    EXPECT_FALSE(store.TakeLoadedDocument(detached, true));
    // One call shows that the handler is asked during the takeover and not a second time when its
    // answer leads to the refusal.
    EXPECT_EQ(seen.size(), 1U);
    EXPECT_EQ(store.GetLineView(0), u"kept");
  }
  // A handler that leaves the code page alone must not stand in the way: the same bytes and
  // settings are now taken over.
  store.SetOnDetectCP([](TObject*, std::uint32_t&, const TElWideStrings&, const std::string&) {});
  TDetachedLoad detached(settings);
  detached.Load({});
  ASSERT_TRUE(store.TakeLoadedDocument(detached, true));
  EXPECT_EQ(store.CodePage(), detached.Detection()->CodePage);
  EXPECT_NE(store.GetLineView(0), u"kept");
}
