// The tokenizer over slices of real files of several languages (C, C++, HTML with embedded CSS,
// JavaScript and PHP, CSS, JavaScript and a minified row, Python, XML, Markdown, Perl, shell,
// JSON), against the token streams kept beside them: every segment of every painted row, blanks
// included, "[text]class", and a hash of the whole document's HTML export in the same colours.
// The kept streams were recorded before the tokenizer was made faster; a faster tokenizer must
// give them unchanged. Set WEXO_UPDATE_TOKENS=1 to write them anew, then review the diff.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SyntaxTraceSupport.h"
#include "memo/export/QXMemoExport.h"
#include "memo/export/QXMemoExportSink.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;
using test::SyntaxTracer;

/** A fixture "Cpp.stl_vector.h" is painted with Cpp.syx: the name up to the first dot. */
std::vector<fs::path> TokenFixtures() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(WEXO_TOKEN_STREAMS)))
    if (entry.is_regular_file() && entry.path().extension() != ".tokens") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

/** Every segment of a painted row, blank ones too: a change of where a token ends shows. */
std::string AllSegments(TQXMemo& memo, int line) {
  std::vector<TPaintSegment> segments;
  memo.OnPaintSegment = [&](const TPaintSegment& s) { segments.push_back(s); };
  static_cast<void>(test::PaintRows(memo, line, 1));
  memo.OnPaintSegment = nullptr;
  std::string out;
  for (const TPaintSegment& s : segments) {
    if (!out.empty()) out += ' ';
    out += "[" + SyntaxTracer::Utf8(s.Text) + "]" + SyntaxTracer::Label(s.TextColor, s.FontStyle);
  }
  return out;
}

std::string ExportHash(TQXMemo& memo) {
  TExportStringSink sink;
  memo.Export().OutputHTML(false, sink);
  std::uint64_t hash = 14695981039346656037ull;
  for (const char16_t c : sink.Result()) hash = (hash ^ c) * 1099511628211ull;
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

class TokenizerCorpusTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
};

TEST_F(TokenizerCorpusTest, CorpusSlicesTokenizeAsRecorded) {
  const bool update = std::getenv("WEXO_UPDATE_TOKENS") != nullptr;
  const std::vector<fs::path> fixtures = TokenFixtures();
  ASSERT_GE(fixtures.size(), 10u);
  for (const fs::path& fixture : fixtures) {
    const std::string name = fixture.filename().string();
    const std::string definition = name.substr(0, name.find('.'));
    SCOPED_TRACE(name);
    auto memo = std::make_unique<test::SyntaxTraceMemo>();
    // Wide enough that the rows of the slices are painted whole, but for the minified one: the
    // export's hash covers the rest of it.
    test::SetUpPaintedEditor(*memo, 3000, 200);
    ASSERT_TRUE(SyntaxTracer::LoadShipped(*memo, definition + ".syx", fs::path(definition).u16string(),
                                          definition == "Html"));
    const std::string bytes = test::KeptFileText(fixture);
    memo->SetText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdU16String());
    std::string actual;
    for (int row = 0; row < memo->Lines().Count(); ++row)
      actual += std::to_string(row + 1) + ": " + AllSegments(*memo, row) + "\n";
    actual += "export: " + ExportHash(*memo) + "\n";
    fs::path kept = fixture;
    kept += ".tokens";
    if (update) {
      std::ofstream(kept, std::ios::binary) << actual;
      continue;
    }
    ASSERT_TRUE(fs::exists(kept)) << "no token stream: run with WEXO_UPDATE_TOKENS=1 and review it";
    test::ExpectSameRows(actual, test::KeptFileText(kept));
  }
}

}  // namespace
}  // namespace wexo
