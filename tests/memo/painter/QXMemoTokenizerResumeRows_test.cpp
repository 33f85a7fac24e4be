// Rows longer than any copy the points could keep (joined files, minified style sheets) painted
// from the tokenizer's points: every window looks exactly as when the row is tokenized from its
// start, on real files of each kind, before and after edits.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "LinePainterSupport.h"
#include "memo/painter/QXMemoTokenizerResume.h"
#include "SyntaxTraceSupport.h"

namespace wexo {
namespace {

using test::SyntaxTracer;

const std::filesystem::path kResumeCorpus("/work/shared/corpus");

/** The file as UTF-16 (the corpus files are ASCII or UTF-8 with a few Latin letters). */
std::u16string ReadCorpusFile(const std::string& name) {
  std::ifstream in(kResumeCorpus / name, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return text.toStdU16String();
}

/** The rows of the text joined into one, as a join of every line leaves them (a blank between). */
std::u16string JoinedRow(const std::u16string& text) {
  std::u16string row;
  row.reserve(text.size());
  bool lastBreak = false;
  for (const char16_t c : text) {
    const bool lineBreak = c == u'\r' || c == u'\n';
    if (lineBreak && !lastBreak) row += u' ';
    else if (!lineBreak) row += c;
    lastBreak = lineBreak;
  }
  return row;
}

struct TResumeCase {
  const char* File;
  const char* Syntax;
  const char16_t* Name;
};

const TResumeCase kResumeCases[] = {
    {"basic.css", "css.syx", u"css"},           {"pygments.css", "css.syx", u"css"},
    {"jquery.min.js", "JavaScript.syx", u"JavaScript"}, {"searchtools.js", "JavaScript.syx", u"JavaScript"},
    {"stl_vector.h", "Cpp.syx", u"C++"},        {"zlib.h", "Cpp.syx", u"C++"},
    {"users-and-groups.html", "Html.syx", u"HTML"},
};

class TokenizerResumeRowsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  void SetUp() override {
    if (!std::filesystem::exists(kResumeCorpus)) GTEST_SKIP() << "no corpus on this machine";
  }

  static void Prepare(test::SyntaxTraceMemo& memo, const TResumeCase& c, const std::u16string& text) {
    test::SetUpPaintedEditor(memo, 700, 120);
    ASSERT_TRUE(SyntaxTracer::LoadShipped(memo, c.Syntax, c.Name)) << c.Syntax;
    memo.SetText(text);
  }
  /** The rows painted once the paints that carry the points on towards the window are done
   *  (a window far right of every point shows plain text for those). */
  static QImage Settled(test::SyntaxTraceMemo& memo, int first, int rows) {
    for (int i = 0; i < 64; ++i) {
      const std::uint64_t before = memo.TokenizerResume().CatchUpPaints();
      QImage image = test::PaintRows(memo, first, rows);
      if (memo.TokenizerResume().CatchUpPaints() == before) return image;
    }
    return {};
  }
  /** The window at leftCol of an editor that keeps no points. */
  static QImage Fresh(const TResumeCase& c, const std::u16string& text, int leftCol, int rows) {
    test::SyntaxTraceMemo fresh;
    Prepare(fresh, c, text);
    fresh.TokenizerResume().SetEnabled(false);
    fresh.FLeftCol = leftCol;
    return test::PaintRows(fresh, 0, rows);
  }
};

// Each file joined into one row of 70,000 characters and more (repeated where it is shorter):
// windows a page apart, then jumps back and forth.
TEST_F(TokenizerResumeRowsTest, JoinedFilesPaintFromPointsAsFromTheRowsStart) {
  for (const TResumeCase& c : kResumeCases) {
    const std::u16string joined = JoinedRow(ReadCorpusFile(c.File));
    ASSERT_FALSE(joined.empty()) << c.File;
    std::u16string row = joined;
    while (row.size() < 70'000) row += u' ' + joined;
    test::SyntaxTraceMemo memo;
    Prepare(memo, c, row);
    const int length = static_cast<int>(row.size());
    std::vector<int> columns;
    for (int k = 1; k <= 5; ++k) columns.push_back(length * k / 6);
    for (int k = 0; k < 4; ++k) columns.push_back(columns.back() + 80);
    for (const int col : {length / 3 + 7, length - 60, 300, length / 2 - 1000}) columns.push_back(col);
    for (const int col : columns) {
      memo.FLeftCol = col;
      ASSERT_EQ(Settled(memo, 0, 1), Fresh(c, row, col, 1)) << c.File << ", left column " << col;
    }
  }
}

// The files as they are: every row, with windows across the long ones.
TEST_F(TokenizerResumeRowsTest, EveryRowOfTheFilesPaintsFromPointsAsFromItsStart) {
  for (const TResumeCase& c : kResumeCases) {
    const std::u16string text = ReadCorpusFile(c.File);
    test::SyntaxTraceMemo memo;
    Prepare(memo, c, text);
    test::SyntaxTraceMemo fresh;
    Prepare(fresh, c, text);
    fresh.TokenizerResume().SetEnabled(false);
    int widest = 0;
    for (int r = 0; r < memo.Lines().Count(); ++r) widest = std::max(widest, memo.GetLineLength(r));
    // Every row at the left edge once, then the long rows' windows.
    const int rows = memo.Lines().Count();
    for (int leftCol = 0; leftCol < widest; leftCol += std::max(80, widest / 12)) {
      memo.FLeftCol = fresh.FLeftCol = leftCol;
      for (int first = 0; first < rows; first += 64) {
        const int count = std::min(64, rows - first);
        ASSERT_EQ(test::PaintRows(memo, first, count), test::PaintRows(fresh, first, count))
            << c.File << ", rows from " << first << ", left column " << leftCol;
      }
      if (widest < TTokenizerResume::kMinRowLength) break;
    }
  }
}

// Typing into a joined row far from its start, and a join that makes a long row of short ones.
TEST_F(TokenizerResumeRowsTest, EditsInALongRowPaintAsFromItsStart) {
  const TResumeCase& c = kResumeCases[1];
  std::u16string row = JoinedRow(ReadCorpusFile(c.File));
  while (row.size() < 70'000) row += u' ' + row.substr(0, 20'000);
  test::SyntaxTraceMemo memo;
  Prepare(memo, c, row);
  const int middle = static_cast<int>(row.size()) / 2;
  struct Edit {
    int column;
    std::u16string typed;
  };
  // Far left of the window, just left of it, inside it; a comment opener that turns everything
  // after it; a character the pen does not pass a cell at a time.
  const Edit edits[] = {{100, u"x"}, {middle - 300, u"#fff;"}, {middle + 20, u"}"}, {middle - 2000, u"/*"},
                        {middle - 50, u"\u4e2d"}, {middle - 2000, u"*/"}};
  for (const Edit& e : edits) {
    memo.FLeftCol = middle;
    static_cast<void>(test::PaintRows(memo, 0, 1));
    memo.SetTextCursor(e.column, 0, true);
    for (const char16_t ch : e.typed) static_cast<void>(memo.InsertChar(ch));
    const std::u16string now = memo.GetText();
    for (const int col : {middle, middle - 400, middle + 300}) {
      memo.FLeftCol = col;
      ASSERT_EQ(Settled(memo, 0, 1), Fresh(c, now, col, 1))
          << "after typing at column " << e.column << ", left column " << col;
    }
  }
}

// A window far right of every point: the first paints show its text plain while they carry the
// points on a stretch at a time; then it paints as from the row's start, and so do its neighbours.
TEST_F(TokenizerResumeRowsTest, AWindowFarRightIsReachedOverSeveralPaints) {
  const TResumeCase& c = kResumeCases[2];
  const std::u16string joined = JoinedRow(ReadCorpusFile(c.File));
  std::u16string row = joined;
  while (row.size() < static_cast<std::size_t>(3 * TTokenizerResume::kCatchUp + 20'000)) row += u' ' + joined;
  test::SyntaxTraceMemo memo;
  Prepare(memo, c, row);
  const int far = 3 * TTokenizerResume::kCatchUp + 5'000;
  const QImage expected = Fresh(c, row, far, 1);
  memo.FLeftCol = far;
  const QImage first = test::PaintRows(memo, 0, 1);
  EXPECT_NE(first, expected) << "the first paint carries the points on and shows the window plain";
  int paints = 1;
  QImage now = first;
  while (now != expected && paints < 8) {
    now = test::PaintRows(memo, 0, 1);
    ++paints;
  }
  EXPECT_EQ(now, expected);
  EXPECT_EQ(paints, 4) << "a stretch of the row per paint";
  for (const int col : {far + 90, far - 3'000, far + 40'000}) {
    memo.FLeftCol = col;
    ASSERT_EQ(Settled(memo, 0, 1), Fresh(c, row, col, 1)) << "left column " << col;
  }
}

}  // namespace
}  // namespace wexo
