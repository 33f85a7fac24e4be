// The invariant of the line-style cache over the scanner: for every shipped highlighter, after
// any edit (typing, deleting, pasting across comment and string openers, blank rows, undo), the
// row states the cache gives equal those of a fresh scan of the whole document from its start.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "LexerTestSupport.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;

// One text with the openers and closers of many languages, so that every highlighter meets
// comments, strings, blocks, tags and here-documents it knows.
const std::u16string kPolyglot =
    u"#include <stdio.h>\r\n"
    u"/* a block comment\r\n"
    u"   over rows */ int x = 1; // line comment\r\n"
    u"char c = '\\''; const char* s = \"a \\\"quoted\\\" /* not a comment */\";\r\n"
    u"# hash comment 'quote\r\n"
    u"-- dash comment \"quote\r\n"
    u"x = \"\"\"triple\r\n"
    u"still\"\"\"\r\n"
    u"cat <<EOF\r\n"
    u"here $x /* text\r\n"
    u"EOF\r\n"
    u"<html><body class=\"a\">text &amp; more</body>\r\n"
    u"<?php $a = 'x'; /* php */ ?>\r\n"
    u"<script type=\"text/javascript\">var s = \"<b>\"; // c\r\n"
    u"</script><style>p { color: red; } /* c */</style>\r\n"
    u"<!-- html comment\r\n"
    u"-->\r\n"
    u"{ [ ( ) ] } $var @\"verbatim \\ \" 0x1F 1_000_ 2024-01-05\r\n"
    u"\r\n"
    u"`backtick` (* pascal *) { brace } --[[ lua\r\n"
    u"]] ; ini ; [section] key=value\r\n"
    u"  - yaml: item # c\r\n"
    u"def f(): return r'raw\\' # end\r\n"
    u"=begin\r\n"
    u"=end\r\n"
    u"<<<EOT\r\n"
    u"EOT;\r\n"
    u"last \"row";

// Pieces typed or pasted by the random edits.
const std::vector<std::u16string> kPieces = {
    u"/*", u"*/", u"\"", u"'", u"//", u"#", u"<", u">", u"<?php ", u"?>", u"<script>", u"</script>",
    u"<style>", u"</style>", u"\\", u"{", u"}", u"(", u")", u"<<EOF", u"EOF", u"<!--", u"-->", u"x", u" ",
    u"word", u"\r\n", u"\r\n\r\n", u"\"\"\"", u"--", u"(*", u"*)", u"`", u"@\"", u"$", u"&amp;", u"=begin", u"=end"};

class ScanInvariantTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  ::testing::AssertionResult CacheAgreesWithFreshScan(const char* what) {
    const std::vector<TStyle> fresh = test::FreshStates(memo);
    // Random rows first (the cache walks back to its nearest valid state), then every row in
    // order as painting asks for them.
    std::uniform_int_distribution<int> anyRow(0, memo.Lines().Count() - 1);
    for (int k = 0; k < 3; ++k) {
      const int r = anyRow(rng);
      const TStyle s = memo.GetUpStyle(r, false);
      if (!test::SameState(s, fresh[static_cast<std::size_t>(r)]))
        return ::testing::AssertionFailure() << what << ": row " << r << " asked alone: " << test::Describe(s)
                                             << " fresh: " << test::Describe(fresh[static_cast<std::size_t>(r)]);
    }
    const std::vector<TStyle> cached = test::CachedStates(memo);
    for (std::size_t r = 0; r < fresh.size(); ++r)
      if (!test::SameState(cached[r], fresh[r]))
        return ::testing::AssertionFailure() << what << ": row " << r << " cached: " << test::Describe(cached[r])
                                             << " fresh: " << test::Describe(fresh[r]);
    return ::testing::AssertionSuccess();
  }

  void RandomEdit() {
    const int rows = memo.Lines().Count();
    std::uniform_int_distribution<int> rowOf(0, rows - 1);
    const int y = rowOf(rng);
    const int len = memo.GetLineLength(y);
    const int x = std::uniform_int_distribution<int>(0, len)(rng);
    const std::u16string& piece = kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(rng)];
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
      case 0:  // typing
        memo.SetTextCursor(x, y, true);
        for (const char16_t c : piece)
          if (c != u'\r' && c != u'\n') static_cast<void>(memo.InsertChar(c));
        break;
      case 1: {  // deleting a range, possibly over rows
        const int y2 = std::min(rows - 1, y + std::uniform_int_distribution<int>(0, 2)(rng));
        const int x2 = std::uniform_int_distribution<int>(0, memo.GetLineLength(y2))(rng);
        memo.SetSelection(x, y, y2 == y ? std::max(x, x2) : x2, y2);
        memo.DeleteSelection(true, true, false, false);
        break;
      }
      case 2:  // pasting
        memo.SetTextCursor(x, y, true);
        memo.SetSelectionText(piece);
        break;
      case 3:  // backspace
        memo.SetTextCursor(x, y, true);
        memo.Backspace();
        break;
      case 4:  // blank rows
        memo.SetTextCursor(x, y, true);
        memo.SetSelectionText(u"\r\n\r\n");
        break;
      default:
        if (memo.CanUndo()) memo.Undo();
        break;
    }
  }

  TQXMemo memo;
  std::mt19937 rng{20261215};
};

TEST_F(ScanInvariantTest, EveryShippedHighlighterAgreesAfterRandomEdits) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(WEXO_SHIPPED_SYNTAX)))
    if (entry.path().extension() == ".syx") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 30u);
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    const bool html = name == "Html.syx";
    ASSERT_TRUE(test::InstallShipped(memo, name, std::u16string(file.stem().u16string()), html));
    ASSERT_TRUE(memo.HasSyntax());
    memo.SetText(kPolyglot);
    ASSERT_TRUE(CacheAgreesWithFreshScan("loaded"));
    for (int step = 0; step < 60; ++step) {
      RandomEdit();
      ASSERT_TRUE(CacheAgreesWithFreshScan(("edit " + std::to_string(step)).c_str()));
    }
  }
}

}  // namespace
}  // namespace wexo
