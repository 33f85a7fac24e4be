// Long rows scanned from the window scanner's points: after any edit, the state a row hands on
// is exactly the state a scan from the row's first character finds (the worker's scanner, which
// keeps no points, is the reference).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LexerTestSupport.h"
#include "memo/lexer/QXMemoScanner.h"

namespace wexo {
namespace {

using test::Describe;

/** Pieces whose tokens run long or decide by what follows far to the right: comments and
 *  strings longer than the spacing of the points, slashes that open a regular expression only
 *  when a closing slash follows, escape runs, line comments, brackets and include lines. */
std::u16string Piece(std::mt19937& random) {
  static const char16_t* const pieces[] = {
      u"a=b+c;", u"x=/y", u"/", u"\"", u"'", u"`", u"/*", u"*/", u"//", u"\\", u"\\\\", u"${", u"}", u"(", u")",
      u" ", u"return ", u"if(a<b){c()}", u"0x1F", u"1'000", u"12.5e3", u"#include <a.h>", u"<", u">", u"\u00e9", u"\t",
      u"TODO", u";",
  };
  std::u16string s = pieces[random() % std::size(pieces)];
  if (random() % 5 == 0) s += std::u16string(100 + random() % 400, random() % 3 == 0 ? u' ' : u'q');
  return s;
}

std::u16string Row(std::mt19937& random, int length) {
  std::u16string row;
  while (static_cast<int>(row.size()) < length) row += Piece(random);
  return row;
}

/** The end state of row text from start: by the window's scanner (with its points) and by the
 *  worker's (from the first character). */
struct Scans {
  TQXMemo& memo;
  TStyle Window(std::u16string_view text, int line, const TStyle& start) const {
    TStyle s = start;
    EXPECT_TRUE(memo.Syntax().Scanner(TSyntaxSide::Main).Scan({text, line, false}, 0, -1, s, {}));
    return s;
  }
  TStyle Fresh(std::u16string_view text, int line, const TStyle& start) const {
    TStyle s = start;
    EXPECT_TRUE(memo.Syntax().Scanner(TSyntaxSide::Worker).Scan({text, line, false}, 0, -1, s, {}));
    return s;
  }
};

class ScanResumeTest : public ::testing::TestWithParam<const char*> {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    const std::string file = GetParam();
    if (file == "CLike") {
      test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) { test::CLike(d); });
    } else {
      const std::u16string name(file.begin(), file.end() - 4);
      ASSERT_TRUE(test::InstallShipped(memo, file, name));
    }
  }
  TQXMemo memo;
};

// Random rows, each edited again and again (typed pieces, deleted ranges, near the start, the
// middle and the end), from a plain start and from one inside a comment and a string.
TEST_P(ScanResumeTest, EditedRowsHandOnWhatAScanFromTheirStartFinds) {
  std::mt19937 random(41);
  const Scans scans{memo};
  std::vector<TStyle> starts(3, StartOfDocumentStyle());
  starts[1] = scans.Fresh(u"/* open", 0, starts[0]);
  starts[2] = scans.Fresh(u"x=\"open", 0, starts[0]);
  int keys = 0;
  for (int line = 0; line < 6; ++line) {
    std::u16string text = Row(random, 1500 + static_cast<int>(random() % 3000));
    const TStyle& start = starts[static_cast<std::size_t>(line) % starts.size()];
    for (int edit = 0; edit < 40; ++edit) {
      const TStyle window = scans.Window(text, line, start);
      const TStyle fresh = scans.Fresh(text, line, start);
      ASSERT_TRUE(window == fresh) << GetParam() << " row " << line << " edit " << edit << "\nwindow " << Describe(window)
                                   << "\nfresh  " << Describe(fresh);
      const std::size_t at = random() % (text.size() + 1);
      if (random() % 3 == 0 && at + 2 < text.size()) {
        text.erase(at, 1 + random() % std::min<std::size_t>(40, text.size() - at - 1));
      } else if (random() % 2 == 0) {
        text.insert(at, 1, u'x');  // a key that changes no token but its word
        ++keys;
      } else {
        text.insert(at, Piece(random).substr(0, 12));
      }
    }
  }
  EXPECT_GT(keys, 0);
  // Definitions with blocks of their own scan their rows whole.
  const std::string file = GetParam();
  if (file == "CLike" || file == "JavaScript.syx" || file == "Go.syx") {
    EXPECT_GT(memo.Syntax().Scanner(TSyntaxSide::Main).ResumePointCount(), 0u);
  }
}

// A slash that divides until a closing slash is typed far to its right: the points left of the
// key (taken before a string that opened after the slash) no longer hold, though their text did
// not change.
TEST_P(ScanResumeTest, AKeyFarRightOfATokenThatLooksAheadRescansIt) {
  const Scans scans{memo};
  std::u16string text = u"x=/ab";
  while (text.size() < 1500) text += u"a+b;c-d;";
  text += u"\"";
  while (text.size() < 3000) text += u"a+b;c-d;";
  const TStyle start = StartOfDocumentStyle();
  ASSERT_TRUE(scans.Window(text, 0, start) == scans.Fresh(text, 0, start));
  text.insert(2900, u"/");
  const TStyle window = scans.Window(text, 0, start);
  const TStyle fresh = scans.Fresh(text, 0, start);
  EXPECT_TRUE(window == fresh) << "window " << Describe(window) << "\nfresh  " << Describe(fresh);
}

// A slash after a long run of blanks looks back over them to what stands before: an edit there
// turns it from a regular expression (whose quote opens nothing) into a division, though the
// state where the run ends is the old one.
TEST_P(ScanResumeTest, AnEditLeftOfALongBlankRunRescansWhatLooksBackOverIt) {
  const Scans scans{memo};
  const TStyle start = StartOfDocumentStyle();
  // Every place of the run against the spacing of the points.
  for (int pad = 0; pad < 130; ++pad) {
    std::u16string text;
    while (text.size() < 1000u + pad) text += u"a+b;c-d;";
    text.resize(1000u + pad);
    text += u";";
    const std::size_t operatorAt = text.size() + 1;
    text += u"a=" + std::u16string(600, u' ') + u"/b\"c/;";
    while (text.size() < 3000) text += u"a+b;c-d;";
    ASSERT_TRUE(scans.Window(text, 0, start) == scans.Fresh(text, 0, start));
    text[operatorAt] = u'1';
    const TStyle window = scans.Window(text, 0, start);
    const TStyle fresh = scans.Fresh(text, 0, start);
    ASSERT_TRUE(window == fresh) << "pad " << pad << "\nwindow " << Describe(window) << "\nfresh  " << Describe(fresh);
  }
}

INSTANTIATE_TEST_SUITE_P(Definitions, ScanResumeTest,
                         ::testing::Values("CLike", "JavaScript.syx", "Cpp.syx", "Java.syx", "CSharp.syx", "Rust.syx",
                                           "Go.syx", "Python.syx", "Pascal.syx", "Lua.syx", "SQL.syx"));

}  // namespace
}  // namespace wexo
