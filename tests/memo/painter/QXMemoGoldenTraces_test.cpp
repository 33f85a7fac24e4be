// Golden colour traces: one small reviewed fixture per shipped language, painted row after row
// as a screen asks for them, each row's segments ("[text]class") compared with the trace kept
// beside the fixture. Set WEXO_UPDATE_GOLDEN=1 to write the traces anew, then review the diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SyntaxTraceSupport.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;
using test::SyntaxTracer;

/** Fixtures are named after the definition they are painted with: "Cpp.cpp" with Cpp.syx. */
std::vector<fs::path> GoldenFixtures() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(WEXO_GOLDEN_TRACES)))
    if (entry.is_regular_file() && entry.path().extension() != ".trace") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class GoldenTracesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  /** A fresh editor per fixture: a loader leaves editor flags (IsHtml, XML ...) that the next
   *  definition would otherwise inherit. */
  static std::unique_ptr<test::SyntaxTraceMemo> NewMemo() {
    auto memo = std::make_unique<test::SyntaxTraceMemo>();
    test::SetUpPaintedEditor(*memo, 1400, 200);
    return memo;
  }

  /** Every row of the fixture, "row: trace", in order from the top. */
  static std::string Trace(test::SyntaxTraceMemo& memo, const fs::path& fixture) {
    const std::string bytes = test::KeptFileText(fixture);
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    memo.SetText(text.toStdU16String());
    std::string out;
    for (int row = 0; row < memo.Lines().Count(); ++row)
      out += std::to_string(row + 1) + ": " + SyntaxTracer::Row(memo, row) + "\n";
    return out;
  }
};

TEST_F(GoldenTracesTest, EveryShippedLanguagePaintsItsFixtureAsReviewed) {
  const bool update = std::getenv("WEXO_UPDATE_GOLDEN") != nullptr;
  const std::vector<fs::path> fixtures = GoldenFixtures();
  ASSERT_FALSE(fixtures.empty());
  for (const fs::path& fixture : fixtures) {
    const std::string stem = fixture.stem().string();
    SCOPED_TRACE(fixture.filename().string());
    ASSERT_TRUE(fs::exists(fs::path(WEXO_SHIPPED_SYNTAX) / (stem + ".syx"))) << "no highlighter named " << stem;
    const auto memo = NewMemo();
    // The two compositions are loaded as the editor's default setting has them: multi-language.
    const bool multi = stem == "Html" || stem == "ASPX";
    ASSERT_TRUE(SyntaxTracer::LoadShipped(*memo, stem + ".syx", fs::path(stem).u16string(), multi));
    const std::string actual = Trace(*memo, fixture);
    fs::path golden = fixture;
    golden += ".trace";
    if (update) {
      std::ofstream(golden, std::ios::binary) << actual;
      continue;
    }
    ASSERT_TRUE(fs::exists(golden)) << "no trace: run with WEXO_UPDATE_GOLDEN=1 and review it";
    test::ExpectSameRows(actual, test::KeptFileText(golden));
  }
}

// Every shipped highlighter has a fixture: a new language comes with its reviewed trace.
TEST_F(GoldenTracesTest, EveryShippedHighlighterHasAFixture) {
  std::vector<std::string> covered;
  for (const fs::path& fixture : GoldenFixtures()) covered.push_back(fixture.stem().string());
  for (const auto& entry : fs::directory_iterator(fs::path(WEXO_SHIPPED_SYNTAX))) {
    if (entry.path().extension() != ".syx") continue;
    const std::string stem = entry.path().stem().string();
    EXPECT_NE(std::find(covered.begin(), covered.end(), stem), covered.end()) << "no fixture for " << stem;
  }
}

}  // namespace
}  // namespace wexo
