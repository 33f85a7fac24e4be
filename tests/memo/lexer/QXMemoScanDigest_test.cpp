// The scanner's results over real files, pinned: a digest of every field of every row's end state
// (window side and worker side, whole rows and partial scans, through the line-style cache with
// folding on and off) and of what the worker's scan reports beside it (brackets, to-do marks,
// spelling ranges). The values were taken before the scanner and the state table were made
// faster; any change of behaviour shows as a changed digest, and the message names the case.
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LexerTestSupport.h"
#include "text/linestore/QXLineStyles.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;

const fs::path kDigestCorpus("/work/shared/corpus");
const fs::path kDigestFixtures = fs::path(__FILE__).parent_path() / "../../data/memo/scanner";

/** FNV-1a over the fields fed to it. */
class TDigest {
public:
  void Add(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      FValue ^= (v >> (8 * i)) & 0xFF;
      FValue *= 0x100000001b3ull;
    }
  }
  void Add(std::u16string_view s) {
    Add(s.size());
    for (const char16_t c : s) Add(c);
  }
  void Add(const TStyle& s) {
    const TStyleProperties& p = s.Properties;
    Add(s.Flags());
    Add(static_cast<std::uint64_t>(s.NodeSection));
    Add(p.Flags());
    for (const int v :
         {static_cast<int>(p.ScriptType), static_cast<int>(p.ScriptTypeOld), static_cast<int>(p.HyperscriptEnd),
          int(p.BracketId), int(p.CachedBracketId), int(p.Index), int(p.TagNr), int(p.CommentStyle),
          int(p.NestedCommentIndex), int(p.ScriptStringId), int(p.Brace1Level), int(p.Brace2Level), int(p.Brace3Level)})
      Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    const TBlockStyle& b = s.Block;
    Add(b.HereDocString);
    Add(b.Cache.size());
    for (const std::int8_t v : b.Cache) Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    for (const int v :
         {int(b.Id), int(b.Force), int(b.IsLine), int(b.HighlightKeywords), int(b.HighlightSymbols),
          int(b.HighlightBlocks), int(b.HighlightNumbers), int(b.HighlightStrings), int(b.HighlightChars)})
      Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    Add(s.NodeStyles.size());
    for (const TNodeStyle& n : s.NodeStyles) {
      for (const std::int64_t v :
           {std::int64_t(n.FBooleanArray), std::int64_t(n.EndBegin), std::int64_t(n.nIndent), std::int64_t(n.nr),
            std::int64_t(n.ceListItem), std::int64_t(n.scType), std::int64_t(n.NodeEndBefore), std::int64_t(n.Id),
            std::int64_t(n.Start), std::int64_t(n.Stop)})
        Add(static_cast<std::uint64_t>(v));
      Add(n.sTag);
    }
    Add(s.RegionStyles.size());
    for (const TRegionStyle& r : s.RegionStyles)
      for (const std::int64_t v : {std::int64_t(r.nBegin), std::int64_t(r.nEnd), std::int64_t(r.nr),
                                   std::int64_t(r.NodeHead), std::int64_t(r.NodeEnd)})
        Add(static_cast<std::uint64_t>(v));
  }
  [[nodiscard]] std::uint64_t Value() const { return FValue; }

private:
  std::uint64_t FValue = 0xcbf29ce484222325ull;
};

struct TDigestCase {
  const char* Label;
  fs::path File;
  const char* Syntax;
  const char16_t* Name;
  bool MultiSyntax;
  int Rows;  // the slice: the file's first rows
  std::uint64_t Expected;
};

std::u16string Slice(const fs::path& path, int rows) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  std::size_t at = 0;
  for (int r = 0; r < rows && at != std::string::npos; ++r) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at != std::string::npos) text.resize(at);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
}

/** Every scan the editor makes of a row, over the whole text. */
std::uint64_t DigestOf(TQXMemo& memo) {
  TDigest digest;
  const TLineScanOptions options = memo.LineScanOptions();
  TLineScanner& main = memo.Syntax().Scanner(TSyntaxSide::Main);
  TLineScanner& worker = memo.Syntax().Scanner(TSyntaxSide::Worker);
  const int rows = memo.Lines().Count();
  digest.Add(static_cast<std::uint64_t>(rows));
  // Whole rows from the state above, window side; partial scans from the same start.
  TStyle s = StartOfDocumentStyle();
  for (int r = 0; r < rows; ++r) {
    const std::u16string_view text = memo.Lines().GetLineView(r);
    const int n = static_cast<int>(text.size());
    for (const int stop : {n / 3, (2 * n) / 3 + 1}) {
      if (stop <= 0 || stop >= n) continue;
      TStyle part = s;
      EXPECT_TRUE(main.Scan({text, r, false}, stop % 2, stop, part, options));
      digest.Add(part);
    }
    EXPECT_TRUE(main.Scan({text, r, false}, 0, -1, s, options));
    digest.Add(s);
  }
  // Worker side, with what it reports beside the state; rows continued by a wrap once.
  s = StartOfDocumentStyle();
  for (int r = 0; r < rows; ++r) {
    TLineScanMarks marks(true, true);
    EXPECT_TRUE(worker.Scan({memo.Lines().GetLineView(r), r, r % 7 == 3}, 0, -1, s, options, &marks));
    digest.Add(s);
    digest.Add(marks.Braces1);
    digest.Add(marks.Braces2);
    digest.Add(marks.Braces3);
    digest.Add(marks.Todo ? 1 : 0);
    for (const auto& range : marks.SpellRanges)
      digest.Add(static_cast<std::uint64_t>(range.Column) << 32 | range.Length);
  }
  // Through the cache, with folding off and on.
  for (const bool folding : {false, true}) {
    memo.LineStyles().ClearLineStyles();
    for (int r = 0; r < rows; ++r) digest.Add(memo.GetUpStyle(r, folding));
  }
  return digest.Value();
}

class ScanDigestTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
};

TEST_F(ScanDigestTest, RowStatesOverRealFilesStayAsTheyWere) {
  const fs::path& c = kDigestCorpus;
  const fs::path& f = kDigestFixtures;
  const std::vector<TDigestCase> cases = {
      {"C header", c / "stdio.h", "C.syx", u"C", false, 400, 0xd3a76f5c5814bd9eull},
      {"C++ header", c / "stl_vector.h", "Cpp.syx", u"C++", false, 500, 0xc2c0e22b992381ebull},
      {"C++ zlib", c / "zlib.h", "Cpp.syx", u"C++", false, 400, 0x284480928cdecb03ull},
      {"HTML multi", c / "users-and-groups.html", "Html.syx", u"HTML", true, 400, 0x54871dd2e285697cull},
      {"HTML script", c / "The-Closure-API.html", "Html.syx", u"HTML", true, 300, 0x8f1359454e06730cull},
      {"HTML single", c / "The-Closure-API.html", "Html.syx", u"HTML", false, 300, 0xf8fbb41262abb26ull},
      {"PHP in HTML", f / "sample.php", "Html.syx", u"HTML", true, 100, 0x32ac3f54039e49c0ull},
      {"PHP", f / "sample.php", "PHP.syx", u"PHP", false, 100, 0x3dafe1f387f41999ull},
      {"CSS", c / "basic.css", "css.syx", u"CSS", false, 400, 0x4d9668f7ab305bd3ull},
      {"CSS small", c / "pygments.css", "css.syx", u"CSS", false, 100, 0x7ce96e7c991c16f2ull},
      {"JavaScript", c / "searchtools.js", "JavaScript.syx", u"JavaScript", false, 400, 0x4b28aba1471e96e2ull},
      {"JavaScript doc", c / "doctools.js", "JavaScript.syx", u"JavaScript", false, 200, 0x1ed70e83e917f218ull},
      {"JavaScript minified", c / "jquery.min.js", "JavaScript.syx", u"JavaScript", false, 3, 0xfd248bcdf81d02e1ull},
      {"Python", c / "argparse.py", "Python.syx", u"Python", false, 500, 0xadce4caba590023full},
      {"Python dataclasses", c / "dataclasses.py", "Python.syx", u"Python", false, 400, 0x9f88d1bbaa5cc021ull},
      {"XML", c / "apache.-29-site.xml", "XML.syx", u"XML", false, 200, 0xbdc36718870f5cdull},
      {"Markdown", c / "BUILDING.md", "Markdown.syx", u"Markdown", false, 400, 0x8e518063be8e3881ull},
      {"Perl", c / "Version.pm", "Perl.syx", u"Perl", false, 400, 0xb612aa35c4bbcb13ull},
      {"Shell", c / "bashbug.sh", "Shell.syx", u"Shell", false, 300, 0x1df566608d9c9afcull},
      {"JSON", c / "v142_CL.json", "JSON.syx", u"JSON", false, 300, 0x6a988f34e4901cc6ull},
      {"bench code-like C++", f / "code_like_slice.cpp", "Cpp.syx", u"C++", false, 400, 0x8ed3d683296d1f47ull},
      {"bench source-like", f / "source_like_slice.txt", "Cpp.syx", u"C++", false, 300, 0x4ed206173626ee05ull},
  };
  for (const TDigestCase& k : cases) {
    SCOPED_TRACE(k.Label);
    ASSERT_TRUE(fs::exists(k.File)) << k.File;
    // An editor of its own per case: one that showed HTML stays an HTML editor until its theme
    // says otherwise.
    TQXMemo memo;
    ASSERT_TRUE(test::InstallShipped(memo, k.Syntax, k.Name, k.MultiSyntax));
    memo.SetText(Slice(k.File, k.Rows));
    ASSERT_GT(memo.Lines().Count(), 1);
    EXPECT_EQ(memo.LineScanOptions().IsHtml, std::string_view(k.Syntax) == "Html.syx");
    const std::uint64_t digest = DigestOf(memo);
    EXPECT_EQ(digest, k.Expected) << k.Label << ": 0x" << std::hex << digest;
  }
}

}  // namespace
}  // namespace wexo
