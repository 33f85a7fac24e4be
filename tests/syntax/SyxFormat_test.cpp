// The ".syx" format, one small fixture per rule: each loads (with an editor and without one)
// into the reviewed dump beside it. WEXO_UPDATE_GOLDEN=1 rewrites the dumps for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "syntax/QXSyntax.h"
#include "syntax/SyntaxDump.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;

// Turns every .syx fixture in the format folder into one test that compares a text dump of the
// loaded definition with the .dump file of the same name. The folder listing supplies the test
// parameters, dumpOf loads each file with and without an editor, and the golden test compares the
// two texts exactly.
const fs::path kFormatFixtures = fs::path(WEXO_SYNTAX_FIXTURES) / "format";

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> formatFixtures() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kFormatFixtures))
    if (entry.path().extension() == ".syx") names.push_back(entry.path().stem().string());
  // Directory iteration has no defined order, so sorting keeps the order of the tests the same on
  // every machine.
  std::sort(names.begin(), names.end());
  return names;
}

/** The dump of a load with an editor, then the loader's lists of a load without one. */
std::string dumpOf(const fs::path& file) {
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  const TSyntaxLoadResult result = loader.LoadStyleFromFile(&memo, file.string(), u"Fixture");
  std::string dump = "Result=" + std::to_string(static_cast<int>(result.Status)) + "\n";
  for (const std::u16string& warning : result.Warnings)
    dump += "Warning=" + platform::encodeText(platform::kCodePageUtf8, warning) + "\n";
  dump += DumpSyntaxLoad(loader, memo);
  TQXSyntax plain;
  const TSyntaxLoadResult plainResult = plain.LoadStyleFromFile(nullptr, file.string(), u"Fixture");
  dump += "NoEditor.Result=" + std::to_string(static_cast<int>(plainResult.Status)) + "\n";
  TSyntaxEditorSlots none;
  // The dump needs slots as well, so it gets empty ones; the loop below keeps only the "Loader."
  // lines, which do not depend on them.
  const std::string lists = DumpSyntaxLoad(plain, none);
  std::istringstream lines(lists);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("Loader.")) dump += "NoEditor." + line + "\n";
  return dump;
}

class SyxFormatGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(SyxFormatGolden, LoadsIntoTheReviewedDump) {
  const fs::path syx = kFormatFixtures / (GetParam() + ".syx");
  const fs::path golden = kFormatFixtures / (GetParam() + ".dump");
  const std::string dump = dumpOf(syx);
  // The rewrite comes before the comparison and its stream closes with the statement, so an update
  // run compares the dump with itself and passes.
  if (std::getenv("WEXO_UPDATE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << dump;
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(dump, readAll(golden)) << "fixture " << syx;
}

// The file stem becomes part of the test name, so a fixture's name may use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, SyxFormatGolden, ::testing::ValuesIn(formatFixtures()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
}  // namespace wexo
