// Find in files over a fixture tree: encodings, binary and unreadable files, links, masks,
// sub-folders and folder lists, each searched as bytes and as decoded text with the same result.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "SearchTree.h"
#include "app/search/files/FolderSearch.h"
#include "app/search/files/FolderWalker.h"
#include "platform/Codec.h"

namespace wexo::search {
namespace {

using test::TemporaryFolder;
using test::writeBytes;

// Where a hit starts, with line and column both counted from 0. The comparison lets whole vectors
// and maps of expected hits be checked at once.
struct Found {
  int Line;
  int PosX;
  bool operator==(const Found&) const = default;
};
// GoogleTest picks this up by argument lookup, so a failed comparison shows "3:14" instead of raw
// bytes.
void PrintTo(const Found& f, std::ostream* out) { *out << f.Line << ':' << f.PosX; }

// What all reports on one file add up to: the hits gathered from each, and the status from the
// final one.
struct FileOutcome {
  TFileStatus Status = TFileStatus::Searched;
  std::vector<Found> Hits;
  bool operator==(const FileOutcome&) const = default;
};
void PrintTo(const FileOutcome& f, std::ostream* out) {
  *out << "status " << static_cast<int>(f.Status) << " hits";
  for (const Found& hit : f.Hits) *out << ' ' << hit.Line << ':' << hit.PosX;
}

// One search as the callback saw it. Hits holds the hits of all files in the order reported, Files
// the same hits split by file.
struct SearchRun {
  std::vector<std::string> Order;            // files as reported, relative to the fixture
  std::map<std::string, FileOutcome> Files;  // by relative path
  std::vector<TSearchHit> Hits;
  TFolderSearchTotals Totals;
};

// The parameter chooses the way of searching: true as bytes, false as decoded text. Expectations
// never look at it, so both ways must give the same results.
class FolderSearchTest : public ::testing::TestWithParam<bool> {
protected:
  // Code page 1252 makes the bytes E9 and E8 in ansi.txt read as "é" and "è" whatever machine runs
  // the test. TearDown sets the process-wide value back to 0.
  void SetUp() override {
    platform::setAnsiCodePage(1252);
    platform::setLocaleUsesUtf8(true);
  }
  void TearDown() override { platform::setAnsiCodePage(0); }

  [[nodiscard]] std::u16string folder(const std::string& relative = "") const {
    return DisplayPath(relative.empty() ? FRoot.path() : FRoot / relative);
  }

  // Searches with the request and gathers the reports into a SearchRun. Way and thread count are
  // set here, over whatever the request holds. The callback fills the result without a lock, so it
  // relies on reports coming one at a time, even with three threads searching.
  SearchRun run(TFolderSearchRequest request) {
    request.SearchAsBytes = GetParam();
    request.Threads = 3;
    SearchRun result;
    const std::atomic<bool> cancel{false};
    const std::string prefix = FRoot.path() + "/";
    result.Totals = SearchFolders(
        request,
        [&](TFileReport& report) {
          std::string path = NativePath(report.File);
          if (path.starts_with(prefix)) path.erase(0, prefix.size());
          // A file may come in several reports in a row and is listed once. Only neighbours are
          // merged, so a file that came back after another one would show up twice and fail the
          // order checks.
          if (result.Order.empty() || result.Order.back() != path) result.Order.push_back(path);
          // Creates the entry even when the report has no hits, which is how empty.txt and the
          // skipped files get into the map.
          FileOutcome& outcome = result.Files[path];
          for (const TSearchHit& hit : report.Hits) {
            outcome.Hits.push_back({hit.Line, hit.PosX});
            result.Hits.push_back(hit);
          }
          if (report.Final) {
            outcome.Status = report.Status;
            // The final report's count covers the whole file, not just the hits that came with
            // that last report.
            EXPECT_EQ(report.HitCount, outcome.Hits.size()) << path;
            if (report.Status == TFileStatus::Unreadable || report.Status == TFileStatus::UnreadableFolder) {
              EXPECT_FALSE(report.Reason.empty()) << path;
            }
          }
        },
        cancel);
    return result;
  }

  // Fills in what the tests share. Case, whole word, regular expression and tag skipping are left
  // at their defaults, for a test to switch on in the returned request.
  static TFolderSearchRequest request(std::u16string folders, std::u16string find, std::u16string types = u"*.*",
                                      bool subFolders = true) {
    TFolderSearchRequest request;
    request.Options.sFolder = std::move(folders);
    request.Options.sFind = std::move(find);
    request.Options.sFileTypes = std::move(types);
    request.Options.bSubFolders = subFolders;
    request.Options.bFolder = true;
    request.Options.bListItemsFound = true;
    return request;
  }

  /** The tree every test searches. */
  void buildTree() {
    writeBytes(FRoot / "utf8.txt", "alpha\nbeta needle\r\ngamma\rneedle Needle needle\n");
    // The four Cyrillic letters take eight bytes, yet the hit is at column 5: columns count
    // characters of the decoded text, not bytes.
    writeBytes(FRoot / "utf8bom.txt", "\xEF\xBB\xBF" "x\n\xD1\x86\xD0\xB5\xD0\xBB\xD1\x8C needle\n");
    writeBytes(FRoot / "utf16le.txt", test::utf16Bytes(u"one\r\ntwo needle\r\n\u00E9t\u00E9 needle", false, true));
    writeBytes(FRoot / "utf16be.txt", test::utf16Bytes(u"needle at start\nsecond\n", true, true));
    // "日本語" CR LF "needle テキスト" CR LF in Shift-JIS, and lines of "日本語のテキスト" for the detector.
    std::string shiftJis = "\x93\xFA\x96\x7B\x8C\xEA\r\nneedle \x83\x65\x83\x4C\x83\x58\x83\x67\r\n";
    for (int i = 0; i < 20; ++i) shiftJis += "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\r\n";
    writeBytes(FRoot / "sjis.txt", shiftJis);
    // E9 followed by a blank is not valid UTF-8, so the file has to be read in the legacy code
    // page.
    writeBytes(FRoot / "ansi.txt", "caf\xE9 needle\ncr\xE8me\n");
    // This file and the next contain the find text, so a hit would show that they had been read in
    // spite of their extension.
    writeBytes(FRoot / "program.exe", "MZ needle");
    writeBytes(FRoot / "archive.ZIP", "PK needle");
    // The explicit length keeps the zero bytes; without it the string would end at the first and
    // be empty. The two leading zeros count as characters, so the hit is at column 2.
    writeBytes(FRoot / "blob.dat", std::string("\0\0needle\0", 9));
    writeBytes(FRoot / "sub/deep.txt", "\n\nneedle");
    writeBytes(FRoot / "sub/notes.md", "needle");
    writeBytes(FRoot / ".hidden/x.txt", "needle");
    writeBytes(FRoot / "empty.txt", "");
    // A link from "sub" back to the top. A walk that followed it blindly would report the same
    // files again and again under sub/loop.
    ASSERT_EQ(::symlink(FRoot.path().c_str(), (FRoot / "sub/loop").c_str()), 0);
    // A link to itself can't be opened, even by root, so it gives an unreadable file for every
    // user.
    ASSERT_EQ(::symlink("self.txt", (FRoot / "self.txt").c_str()), 0);
  }

  // GoogleTest makes a new fixture object for each test, so each one starts with its own folder
  // and no files from another.
  TemporaryFolder FRoot;
};

TEST_P(FolderSearchTest, FixtureTreeWithEveryEncodingAndKindOfFile) {
  buildTree();
  // The local variable hides the method of the same name even inside its own initializer, hence
  // `this->`.
  const SearchRun run = this->run(request(folder(), u"needle"));
  const std::map<std::string, FileOutcome> expected = {
      {"ansi.txt", {TFileStatus::Searched, {{0, 5}}}},
      {"archive.ZIP", {TFileStatus::SkippedBinary, {}}},
      {"blob.dat", {TFileStatus::Searched, {{0, 2}}}},
      {".hidden", {TFileStatus::SkippedHidden, {}}},
      {"empty.txt", {TFileStatus::Searched, {}}},
      {"program.exe", {TFileStatus::SkippedBinary, {}}},
      {"self.txt", {TFileStatus::Unreadable, {}}},
      {"sjis.txt", {TFileStatus::Searched, {{1, 0}}}},
      {"sub/deep.txt", {TFileStatus::Searched, {{2, 0}}}},
      {"sub/notes.md", {TFileStatus::Searched, {{0, 0}}}},
      {"utf16be.txt", {TFileStatus::Searched, {{0, 0}}}},
      {"utf16le.txt", {TFileStatus::Searched, {{1, 4}, {2, 4}}}},
      {"utf8.txt", {TFileStatus::Searched, {{1, 5}, {3, 0}, {3, 7}, {3, 14}}}},
      {"utf8bom.txt", {TFileStatus::Searched, {{1, 5}}}},
  };
  // Compares the whole map, so a file reported without being expected fails as well as a missing
  // one. Nothing under sub/loop may appear.
  EXPECT_EQ(run.Files, expected);
  // Walk order: names sorted byte-wise in each folder, sub-folders where they stand.
  EXPECT_EQ(run.Order, (std::vector<std::string>{".hidden", "ansi.txt", "archive.ZIP", "blob.dat", "empty.txt", "program.exe",
                                                 "self.txt", "sjis.txt", "sub/deep.txt", "sub/notes.md",
                                                 "utf16be.txt", "utf16le.txt", "utf8.txt", "utf8bom.txt"}));
  // Four hits in utf8.txt, two in utf16le.txt and one each in seven other files make 13. The ten
  // files searched are those nine and empty.txt.
  EXPECT_EQ(run.Totals.Hits, 13U);
  EXPECT_EQ(run.Totals.FilesSearched, 10U);
  EXPECT_EQ(run.Totals.FilesWithHits, 9U);
  EXPECT_EQ(run.Totals.FilesUnreadable, 1U);
  EXPECT_EQ(run.Totals.FilesSkippedBinary, 2U);
  // The hidden folder counts once, as a folder; the file inside is not reported.
  EXPECT_EQ(run.Totals.HiddenSkipped, 1U);
  EXPECT_FALSE(run.Totals.Cancelled);
  EXPECT_TRUE(run.Totals.ErrorMessage.empty());
}

TEST_P(FolderSearchTest, HitsCarryTheirLineTextsAndMatches) {
  buildTree();
  // The find text is in capitals and case is not asked for, so hits must come back in the files'
  // own spelling. Without sub-folders, only files directly in the top folder are searched.
  const SearchRun run = this->run(request(folder(), u"NEEDLE", u"utf8*.txt;ansi.txt", false));
  ASSERT_FALSE(run.Hits.empty());
  // The type list "utf8*.txt;ansi.txt" reads as the extension .txt: every .txt file of the folder.
  EXPECT_EQ(run.Files.count("utf16le.txt"), 1U);
  // The first hit belongs to ansi.txt because reports keep the walk order, in which it is the
  // first file with a hit.
  const TSearchHit& first = run.Hits.front();  // ansi.txt
  EXPECT_EQ(first.File, folder("ansi.txt"));
  EXPECT_EQ(first.LineText, u"caf\u00E9 needle");
  EXPECT_EQ(first.Match, u"needle");
  EXPECT_EQ(first.FoundLength, 6);
  EXPECT_EQ(first.Length, 6);
  // "Needle" keeps its capital here, which shows that Match is taken from the file and not from
  // the find text.
  std::vector<std::u16string> matches;
  for (const TSearchHit& hit : run.Hits) {
    if (hit.File == folder("utf8.txt")) matches.push_back(hit.Match);
  }
  EXPECT_EQ(matches, (std::vector<std::u16string>{u"needle", u"needle", u"Needle", u"needle"}));
}

TEST_P(FolderSearchTest, SearchesTheTextInTheFilesEncoding) {
  buildTree();
  // Non-ASCII find texts: in UTF-8, UTF-16, the legacy code page and a declared one.
  EXPECT_EQ(run(request(folder(), u"\u0446\u0435\u043B\u044C")).Files.at("utf8bom.txt").Hits,
            (std::vector<Found>{{1, 0}}));
  // Case is ignored outside ASCII too: "ÉTÉ" finds "été" in UTF-16, and the next search finds
  // "crème" through code page 1252.
  EXPECT_EQ(run(request(folder(), u"\u00C9T\u00C9")).Files.at("utf16le.txt").Hits, (std::vector<Found>{{2, 0}}));
  EXPECT_EQ(run(request(folder(), u"CR\u00C8ME")).Files.at("ansi.txt").Hits, (std::vector<Found>{{1, 0}}));
  TFolderSearchRequest japanese = request(folder(), u"\u30C6\u30AD\u30B9\u30C8");
  EXPECT_TRUE(run(japanese).Files.at("sjis.txt").Hits.empty());  // read as 1252
  japanese.Legacy.CodePage = 932;
  std::vector<Found> everyLine{{1, 7}};
  for (int line = 2; line < 22; ++line) everyLine.push_back({line, 4});
  EXPECT_EQ(run(japanese).Files.at("sjis.txt").Hits, everyLine);
  japanese.Legacy = {0, true};  // the detector recognises it
  EXPECT_EQ(run(japanese).Files.at("sjis.txt").Hits, everyLine);
}

TEST_P(FolderSearchTest, MasksSubFoldersAndFolderLists) {
  buildTree();
  auto filesOf = [](const SearchRun& run) { return run.Order; };
  // A hidden folder is said to be left out whatever the masks: it may hold what they take.
  EXPECT_EQ(filesOf(run(request(folder(), u"needle", u"*.md"))), (std::vector<std::string>{".hidden", "sub/notes.md"}));
  EXPECT_EQ(filesOf(run(request(folder(), u"needle", u"*.md;*.dat"))),
            (std::vector<std::string>{".hidden", "blob.dat", "sub/notes.md"}));
  // Without sub-folders the hidden folder is not reported either, since the walk would not have
  // gone into it anyway.
  EXPECT_EQ(filesOf(run(request(folder(), u"needle", u"*.md", false))), std::vector<std::string>{});
  // Folders are searched in the order listed, not sorted, so "sub" comes before the top folder.
  // The empty entry between the two semicolons is passed over and gives no report.
  EXPECT_EQ(filesOf(run(request(folder("sub") + u";;" + folder(), u"needle", u"*.md;*.dat", false))),
            (std::vector<std::string>{"sub/notes.md", "blob.dat"}));
  // A folder that is not there is reported, and the next one searched.
  const SearchRun missing = run(request(folder("none") + u";" + folder("sub"), u"needle", u"*.md"));
  // (The link back to the top folder shows its hidden folder there.)
  EXPECT_EQ(missing.Order, (std::vector<std::string>{"none/", "sub/loop/.hidden", "sub/notes.md"}));
  // A folder's report ends in a slash, unlike a file's, so the key is "none/".
  EXPECT_EQ(missing.Files.at("none/").Status, TFileStatus::UnreadableFolder);
  EXPECT_EQ(missing.Totals.FoldersUnreadable, 1U);
}

TEST_P(FolderSearchTest, OptionsOfTheMatcherApply) {
  writeBytes(FRoot / "words.txt", "needles needle_x (needle) <needle> </needle>\r\nNEEDLE");
  writeBytes(FRoot / "lines.txt", test::utf16Bytes(u"a needle\nnext line\nneedle\nnext", false, true));
  TFolderSearchRequest words = request(folder(), u"needle", u"words.txt");
  words.Options.bMatchWord = true;
  EXPECT_EQ(run(words).Files.at("words.txt").Hits, (std::vector<Found>{{0, 18}, {0, 27}, {0, 37}, {1, 0}}));
  words.Options.bCase = true;
  words.Options.bSkipTags = true;
  // Case drops NEEDLE. Skipping tags drops column 27, right after "<", but keeps column 37, where
  // a "/" stands between.
  EXPECT_EQ(run(words).Files.at("words.txt").Hits, (std::vector<Found>{{0, 18}, {0, 37}}));
  TFolderSearchRequest regex = request(folder(), u"needle\\nnext", u"*.txt");
  regex.Options.bRegular = true;
  EXPECT_EQ(run(regex).Files.at("lines.txt").Hits, (std::vector<Found>{{0, 2}, {2, 0}}));
  // A find text with CR LF finds LF breaks too.
  EXPECT_EQ(run(request(folder(), u"needle\r\nnext", u"*.txt")).Files.at("lines.txt").Hits,
            (std::vector<Found>{{0, 2}, {2, 0}}));
}

TEST_P(FolderSearchTest, LargeAndUnreadableFilesAreListedNotSkippedSilently) {
  writeBytes(FRoot / "big.txt", std::string(2000, 'x') + "needle");
  writeBytes(FRoot / "small.txt", "needle");
  writeBytes(FRoot / "closed.txt", "needle");
  ASSERT_EQ(::chmod((FRoot / "closed.txt").c_str(), 0), 0);
  TFolderSearchRequest limited = request(folder(), u"needle");
  // Lies between the two sizes: big.txt has 2006 bytes and small.txt 6.
  limited.SizeLimit = 1000;
  const SearchRun run = this->run(limited);
  EXPECT_EQ(run.Files.at("big.txt").Status, TFileStatus::SkippedTooLarge);
  EXPECT_EQ(run.Totals.FilesSkippedTooLarge, 1U);
  EXPECT_EQ(run.Files.at("small.txt").Hits.size(), 1U);
  // Root can open a file whatever its mode, so only the checks below depend on the user. Those
  // above have already run for everyone.
  if (test::runningAsRoot()) GTEST_SKIP() << "root reads every file";
  EXPECT_EQ(run.Files.at("closed.txt").Status, TFileStatus::Unreadable);
  EXPECT_EQ(run.Totals.FilesUnreadable, 1U);
}

TEST_P(FolderSearchTest, AFindTextThatCannotBeSearchedSearchesNothing) {
  buildTree();
  // An unclosed group is no valid expression. The error must come back in the totals, with no file
  // reported at all, and the same goes for the empty find text below.
  TFolderSearchRequest bad = request(folder(), u"(");
  bad.Options.bRegular = true;
  const SearchRun badRun = run(bad);
  EXPECT_FALSE(badRun.Totals.ErrorMessage.empty());
  EXPECT_TRUE(badRun.Order.empty());
  const SearchRun empty = run(request(folder(), u""));
  EXPECT_FALSE(empty.Totals.ErrorMessage.empty());
  EXPECT_TRUE(empty.Order.empty());
}

// Runs each test above twice, with false and with true, and names the runs "Decoded" and "AsBytes"
// so that a failure tells which way went wrong.
INSTANTIATE_TEST_SUITE_P(BytesAndText, FolderSearchTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "AsBytes" : "Decoded"; });

}  // namespace
}  // namespace wexo::search
