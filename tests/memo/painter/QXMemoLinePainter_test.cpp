// The line painter: rows drawn offscreen and compared with reviewed reference images, and the
// segments it emits (the paint trace) for the run splitting, selection and bounds rules.
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "LinePainterSupport.h"
#include "../MemoTestSupport.h"
#include "memo/painter/QXMemoLinePainter.h"

namespace wexo {
namespace {

using platform::qt::fsUnderline;
using namespace std::string_view_literals;

/** The editor with the fields these tests set directly. */
class TestMemo : public TQXMemo {
public:
  using TQXCustomMemo::FHighlightMatchingWord;
  using TQXCustomMemo::FHighlightMatchingWordColor;
  using TQXCustomMemo::FHighlightMatchingWordEnd;
  using TQXCustomMemo::FHighlightMatchingWordStart;
  using TQXCustomMemo::FLeftCol;
  using TQXCustomMemo::FUrlColor;
};

// GoogleTest builds a new fixture object for each test, so options a test sets on FMemo don't
// reach the next one. Within one test they stay set, so tests that loop over cases have to set
// again whatever a case depends on.
class LinePainterTest : public ::testing::Test {
protected:
  // Runs once per test suite, and the parameterised suite derived from this fixture inherits it,
  // so the helper is called again when both suites run in one process.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override { test::SetUpPaintedEditor(FMemo, 300, 200); }

  /** The segments drawn for rows first .. first + count - 1. */
  std::vector<TPaintSegment> Trace(int first, int count) {
    // The handler below fills this local vector by reference. It has to be taken off the editor
    // before the function returns, otherwise a later paint would write into a vector that no
    // longer exists.
    std::vector<TPaintSegment> segments;
    FMemo.OnPaintSegment = [&](const TPaintSegment& s) { segments.push_back(s); };
    // Each call replaces the image of the previous one, so a test that checks pixels through
    // FLastImage must do so before it traces other rows.
    FLastImage = test::PaintRows(FMemo, first, count);
    FMemo.OnPaintSegment = nullptr;
    return segments;
  }
  static std::vector<std::u16string> Texts(const std::vector<TPaintSegment>& segments) {
    std::vector<std::u16string> texts;
    for (const auto& s : segments) texts.push_back(s.Text);
    return texts;
  }
  // Puts every text in brackets so that the split points take part in the comparison: one run "ab"
  // gives "[ab]", two runs give "[a][b]".
  static std::string Utf8(const std::vector<std::u16string>& texts) {
    std::string out;
    for (const auto& t : texts) out += "[" + QString::fromStdU16String(t).toStdString() + "]";
    return out;
  }

  TestMemo FMemo;
  QImage FLastImage;
};

// ---- Reference images ------------------------------------------------------------------------

/** How far an offscreen grab may differ from its reference: anti-aliased glyph edges may shift
 *  a little between builds of the font stack, whole glyphs may not. */
struct ImageDifference {
  // Number of pixels counted as different; Size is the number of pixels compared, from which the
  // caller derives its tolerance.
  int Pixels = 0;
  int Size = 0;
};

// Walks the area of the first image and reads the same positions in the second, so both must have
// the same size. The caller asserts that first.
ImageDifference Compare(const QImage& a, const QImage& b) {
  ImageDifference d;
  d.Size = a.width() * a.height();
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      // The largest difference of the three colour channels decides, alpha is left out. White
      // against (200, 170, 255) differs by 55, 85 and 0, so it gives 85 and counts; a difference
      // of exactly 80 does not.
      const int diff = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
      if (diff > 80) ++d.Pixels;
    }
  return d;
}

// One image case. Name serves both as the file name of the reference and as the suffix of the test
// name, so it must be unique and consist of letters, digits and underscores.
struct ReferenceCase {
  const char* Name;
  std::u16string Text;
  // Rows painted from row 0 on. It also fixes the height of the image, so changing it makes the
  // stored reference fail the size check.
  int Rows;
  // Called after the text is set, so a selection made here refers to positions in that text.
  std::function<void(TQXMemo&)> Setup;
};

class LinePainterReferenceTest : public LinePainterTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(LinePainterReferenceTest, RowsMatchTheReviewedImage) {
  const ReferenceCase& c = GetParam();
  FMemo.SetText(c.Text);
  c.Setup(FMemo);
  // Only the left 240 pixels of the painted rows are compared. The stored references have this
  // same size, so the crop and the cell height can't change without writing them anew.
  const QImage image = test::PaintRows(FMemo, 0, c.Rows).copy(0, 0, 240, c.Rows * FMemo.CellSize().H);
  const QString path = QStringLiteral(WEXO_TEST_DATA_DIR "/memo/linepaint/%1.png").arg(QString::fromLatin1(c.Name));
  // Only the presence of the variable counts, whatever its value. The case then writes its image
  // as the new reference and ends as skipped, so a run that compared nothing isn't reported as
  // passed.
  if (std::getenv("WEXO_UPDATE_REFERENCE_IMAGES") != nullptr) {
    QDir().mkpath(QStringLiteral(WEXO_TEST_DATA_DIR "/memo/linepaint"));
    ASSERT_TRUE(image.save(path));
    GTEST_SKIP() << "reference written: " << path.toStdString();
  }
  QImage reference(path);
  ASSERT_FALSE(reference.isNull()) << path.toStdString();
  reference = reference.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(reference.size(), image.size());
  const ImageDifference d = Compare(image, reference);
  // Up to half a percent of the pixels may differ, rounded down: three rows of 16 pixels give 240
  // * 48 = 11520 pixels, so 57 are accepted. Above that the painted image is kept in the temporary
  // directory, to be looked at beside the reference.
  if (d.Pixels > d.Size / 200) image.save(QDir::tempPath() + QStringLiteral("/%1-actual.png").arg(QString::fromLatin1(c.Name)));
  EXPECT_LE(d.Pixels, d.Size / 200) << c.Name << ": " << d.Pixels << " pixels differ";
}

// The control character text is built from a string view literal because it contains U+0000; a
// constructor taking a plain pointer would end the text there. The function at the end names each
// test after its case, so a single image can be chosen with a test filter.
INSTANTIATE_TEST_SUITE_P(
    Screen, LinePainterReferenceTest,
    ::testing::Values(
        ReferenceCase{"plain", u"The quick brown fox\r\njumps over 12 lazy dogs;\r\n{ x = y + 1; }", 3,
                      [](TQXMemo&) {}},
        ReferenceCase{"selection_across_rows", u"The quick brown fox\r\njumps over 12 lazy dogs;\r\n{ x = y + 1; }", 3,
                      [](TQXMemo& m) { m.SetSelection(4, 0, 5, 2); }},
        ReferenceCase{"tabs_and_spaces", u"a\tb  c\r\n\tx y\r\nend", 3,
                      [](TQXMemo& m) {
                        m.SetShowTabs(true);
                        m.SetShowSpaces(true);
                      }},
        ReferenceCase{"control_characters", std::u16string(u"A\u0001B\u0007C\u001BD\r\nnul\u0000x\u0008y"sv), 2, [](TQXMemo&) {}},
        ReferenceCase{"line_ends", u"crlf\r\nlf only\ncr only\rlast", 4, [](TQXMemo& m) { m.SetShowCRLF(true); }},
        ReferenceCase{"complex_script_selection",
                      u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645\r\n"
                      u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E ok",
                      2,
                      [](TQXMemo& m) {
                        // The selection covers the third and fourth of the five letters of the
                        // first word, so both of its edges fall inside a joined word that runs
                        // from right to left.
                        m.SetTransparentSelection(false);
                        m.SetSelection(2, 0, 4, 0);
                      }},
        ReferenceCase{"url", u"see http://example.org/a(b) and\r\nMAILTO:x@y.z, ftp://h/p", 2,
                      [](TQXMemo& m) { m.SetAllowURLClick(true); }}),
    [](const ::testing::TestParamInfo<ReferenceCase>& reference) { return std::string(reference.param.Name); });

// ---- Runs, URLs and line ends (the paint trace) ----------------------------------------------

TEST_F(LinePainterTest, RunsSplitAtShownTabsAndAroundUrls) {
  struct Case {
    const char* Name;
    std::u16string Text;
    bool ShowTabs;
    bool Urls;
    // The expected runs in the bracketed form that Utf8 produces.
    std::string Segments;
  };
  const Case cases[] = {
      {"hidden tabs: one run", u"a\tb", false, false, "[a\tb]"},
      {"shown tabs: the tab alone", u"a\tb", true, false, "[a][\t][b]"},
      {"url ends before a parenthesis", u"see http://a.b/c(d) x", false, true, "[see ][http://a.b/c][(d) x]"},
      {"two urls in one run, any case", u"HTTP://a b FtP://c", false, true, "[HTTP://a][ b ][FtP://c]"},
      {"url clicking off: no split", u"see http://a.b/c(d) x", false, false, "[see http://a.b/c(d) x]"},
      {"url after a shown tab", u"\thttps://x.y z", true, true, "[\t][https://x.y][ z]"},
  };
  // All cases share one editor, so each sets the text and both options, including those that are
  // off; a value left from the case before would change the split.
  for (const Case& c : cases) {
    FMemo.SetText(c.Text);
    FMemo.SetShowTabs(c.ShowTabs);
    FMemo.SetAllowURLClick(c.Urls);
    const auto segments = Trace(0, 1);
    EXPECT_EQ(Utf8(Texts(segments)), c.Segments) << c.Name;
    for (const auto& s : segments) {
      // A text containing "://" must be marked as a URL only while URL clicking is on. With
      // clicking off, the whole row is one run that contains "://" and its Url flag must still be
      // false.
      const bool isUrl = s.Text.find(u"://") != std::u16string::npos;
      EXPECT_EQ(s.Url, isUrl && c.Urls) << c.Name;
      if (s.Url) {
        EXPECT_EQ(s.TextColor, FMemo.FUrlColor);
        EXPECT_EQ(s.FontStyle, fsUnderline);
      }
    }
  }
}

TEST_F(LinePainterTest, ARowFlaggedAsInsideAUrlIsAUrlUpToItsFirstTerminator) {
  FMemo.SetText(u"rest/of/url more\r\nnext/no/terminator");
  FMemo.SetAllowURLClick(true);
  for (int row : {0, 1}) FMemo.Lines().GetMutableLineAttribute(row)->SetURL(true);
  const auto segments = Trace(0, 2);
  // The space ends the URL in row 0, and the rest of that row is a plain run. Row 1 has no
  // terminator and stays one URL run to its end. The assertion also guards the three indexed
  // accesses below.
  ASSERT_EQ(Utf8(Texts(segments)), "[rest/of/url][ more][next/no/terminator]");
  EXPECT_TRUE(segments[0].Url);
  EXPECT_FALSE(segments[1].Url);
  EXPECT_TRUE(segments[2].Url);
}

TEST_F(LinePainterTest, LineEndMarksFollowTheBreakOfEachRow) {
  FMemo.SetText(u"crlf\r\nlf\ncr\rlast");
  FMemo.SetShowCRLF(true);
  const auto segments = Trace(0, 4);
  // Each kind of break has its own mark: CR LF the pilcrow, a lone LF the not sign, a lone CR the
  // currency sign. The last row has no break and so no mark.
  EXPECT_EQ(Utf8(Texts(segments)), "[crlf][\u00B6][lf][\u00AC][cr][\u00A4][last]");
  // The row texts are plain ASCII, so a single character above 0x7F can only be a mark. That makes
  // the check work both ways: marks carry the LineEnd flag, texts don't.
  for (const auto& s : segments) EXPECT_EQ(s.LineEnd, s.Text.size() == 1 && s.Text[0] > 0x7F) << Utf8({s.Text});
}

TEST_F(LinePainterTest, ASelectedLineEndShowsItsMarkPastTheTextWithExtendedSelection) {
  FMemo.SetText(u"one\r\ntwo\nthree\rfour");
  FMemo.SetShowControlCharactersInSelection(true);
  FMemo.SetExtendedSelection(true);
  // From column 1 of row 0 to column 2 of row 3. The breaks of rows 0, 1 and 2 lie inside this
  // range, which gives three marks, one for each kind of break.
  FMemo.SetSelection(1, 0, 2, 3);
  const auto segments = Trace(0, 4);
  std::u16string marks;
  for (const auto& s : segments)
    if (s.LineBreakMark) marks += s.Text;
  EXPECT_EQ(marks, u"\u00B6\u00AC\u00A4");  // the last selected row's end is not selected
  // Without extended selection the marks stay away.
  FMemo.SetExtendedSelection(false);
  for (const auto& s : Trace(0, 4)) EXPECT_FALSE(s.LineBreakMark);
}

TEST_F(LinePainterTest, ControlCharactersInTheSelectionShowTabsThere) {
  FMemo.SetText(u"a\tb\tc");
  FMemo.SetShowControlCharactersInSelection(true);
  // A run starting inside the selection ends at a tab; one starting outside runs on over tabs.
  FMemo.SetSelection(0, 0, 2, 0);
  // Columns 0 and 1 are selected. The run starting at "a" stops before the tab, the selected tab
  // stands alone, and the run starting at column 2 is outside the selection and so passes over the
  // second tab.
  EXPECT_EQ(Utf8(Texts(Trace(0, 1))), "[a][\t][b\tc]");
  FMemo.SetSelection(2, 0, 5, 0);
  // Here the row's first run starts at column 0, outside the selection, so even the selected tab
  // at column 3 doesn't split it.
  EXPECT_EQ(Utf8(Texts(Trace(0, 1))), "[a\tb\tc]");
}

// ---- Selection split and segment pieces ------------------------------------------------------

TEST_F(LinePainterTest, TheSelectionSplitsASegmentIntoAtMostThreeRuns) {
  struct Case {
    // The selection as start column, start row, end column and end row, then the row to paint. The
    // end column is exclusive: 2 to 5 in a row of eight letters gives 2 before, 3 selected and 3
    // after.
    int sx, sy, ex, ey, row;
    // The expected lengths add up to the eight letters of the row, except for an empty selection,
    // where all three are 0. A row that a selection elsewhere doesn't touch counts wholly as the
    // part before it.
    int pre, sel, post;
  };
  FMemo.SetText(u"abcdefgh\r\nijklmnop\r\nqrstuvwx");
  const Case cases[] = {
      {2, 0, 5, 0, 0, 2, 3, 3},  // inside one row
      {0, 0, 3, 0, 0, 0, 3, 5},  // at the start
      {5, 0, 8, 0, 0, 5, 3, 0},  // at the end
      {5, 0, 2, 0, 0, 2, 3, 3},  // given backwards
      {3, 0, 3, 0, 0, 0, 0, 0},  // empty: nothing
      {6, 0, 2, 2, 1, 0, 8, 0},  // a row inside a longer selection
      {6, 0, 2, 2, 0, 6, 2, 0},  // its first row
      {6, 0, 2, 2, 2, 0, 2, 6},  // its last row
      {6, 0, 2, 1, 2, 8, 0, 0},  // a row below the selection
  };
  for (const Case& c : cases) {
    FMemo.SetSelection(c.sx, c.sy, c.ex, c.ey);
    const auto segments = Trace(c.row, 1);
    ASSERT_FALSE(segments.empty());
    // The rows hold only letters, with no tab or URL to split them, so the first segment is the
    // whole row.
    const TPaintSegment& s = segments[0];
    EXPECT_EQ(std::make_tuple(s.PreSelLength, s.SelLength, s.PostSelLength), std::make_tuple(c.pre, c.sel, c.post))
        << c.sx << "," << c.sy << " - " << c.ex << "," << c.ey << " row " << c.row;
  }
}

TEST_F(LinePainterTest, SelectedCellsShowTheSelectionColourAndOneCellAfterFullySelectedRows) {
  FMemo.SetText(u"abc\r\ndef\r\nghi");
  // Starts at column 1 of row 0 and ends before column 1 of row 2, so the breaks of rows 0 and 1
  // are selected and that of row 2 isn't.
  FMemo.SetSelection(1, 0, 1, 2);
  const QImage image = test::PaintRows(FMemo, 0, 3);
  // The samples below take column n to begin at x = 1 + n * w. Adding w / 2 and h / 2 moves a
  // sample to the middle of its cell, away from the edges.
  const int w = FMemo.CellSize().W, h = FMemo.CellSize().H;
  const QRgb selection = QColor(0, 0, 128).rgb();
  // Row 0: text from column 1; the cell after the row's end (column 3) selected, column 5 not.
  EXPECT_EQ(image.pixel(1 + w, 0), selection);
  EXPECT_EQ(image.pixel(1 + 3 * w + w / 2, h / 2), selection);
  EXPECT_NE(image.pixel(1 + 5 * w, h / 2), selection);
  EXPECT_NE(image.pixel(w / 2, h / 2), selection);
  // Row 2 (the last selected row, and the document's last): no cell after its text.
  EXPECT_NE(image.pixel(1 + 3 * w + w / 2, 2 * h + h / 2), selection);
  // With extended selection the selected rows run to the right edge.
  FMemo.SetExtendedSelection(true);
  const QImage wide = test::PaintRows(FMemo, 0, 3);
  // Sampled just inside the right edge, far past the three letters, so only a fill of the whole
  // row can give the selection colour there.
  EXPECT_EQ(wide.pixel(wide.width() - 2, h / 2), selection);
  EXPECT_NE(wide.pixel(wide.width() - 2, 2 * h + h / 2), selection);
}

TEST_F(LinePainterTest, LongSegmentsAreDrawnInPiecesEndingAtBreaks) {
  std::u16string row;
  for (int i = 0; i < 300; ++i) row += u"word ";  // 1500 characters
  FMemo.SetText(row);
  // 20000 pixels for 1500 characters leaves about 13 pixels for each. In a narrower window the end
  // of the row would be out of view and the lengths might not add up. Pending events are handled
  // before painting, so the new size is in effect.
  FMemo.resize(20000, 100);  // wide enough to show the whole row
  QCoreApplication::processEvents();
  const auto segments = Trace(0, 1);
  // A piece holds at most 1024 characters, so 1500 need two.
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_LE(segments[0].Text.size(), 1024u);
  EXPECT_EQ(segments[0].Text.back(), u' ');
  EXPECT_EQ(segments[0].Text.size() + segments[1].Text.size(), row.size());
  // OutputPos counts characters from the start of the row, so the second piece starts at the
  // length of the first. The X check after it demands that the pieces meet without a gap or
  // overlap.
  EXPECT_EQ(segments[1].OutputPos, static_cast<int>(segments[0].Text.size()));
  EXPECT_EQ(segments[1].X, segments[0].X + segments[0].Width);
}

TEST_F(LinePainterTest, LongPiecesWithoutBreaksEndBetweenWholeCharacters) {
  // No break character anywhere: the cut falls where the length says, unless that splits a
  // character.
  const struct {
    const char* what;
    std::u16string row;
  } cases[] = {
      {"emoji after one letter", u"x" + [] {
         std::u16string r;
         // Each emoji takes two UTF-16 units. The single letter in front puts the pairs at 1-2,
         // 3-4 and so on, so index 1024 is a low surrogate and a plain cut at 1024 units would
         // split a pair.
         for (int i = 0; i < 800; ++i) r += u"\U0001F600";
         return r;
       }()},
      {"letters with two marks each", [] {
         std::u16string r;
         // Three units for each visible character. 1024 = 3 * 341 + 1, so index 1024 is the first
         // mark of a letter, and a plain cut there would part the letter from its marks.
         for (int i = 0; i < 500; ++i) r += u"e\u0301\u0302";
         return r;
       }()},
  };
  for (const auto& c : cases) {
    FMemo.SetText(c.row);
    FMemo.resize(60000, 100);
    QCoreApplication::processEvents();
    const auto segments = Trace(0, 1);
    ASSERT_GE(segments.size(), 2u) << c.what;
    std::u16string joined;
    for (const auto& segment : segments) {
      // An empty piece would make the call of front() below undefined, so the test stops here.
      ASSERT_FALSE(segment.Text.empty()) << c.what;
      EXPECT_LE(segment.Text.size(), 1024u) << c.what;
      const char16_t first = segment.Text.front();
      EXPECT_FALSE(first >= 0xDC00 && first <= 0xDFFF) << c.what << ": a piece starts with a low surrogate";
      EXPECT_FALSE(first == 0x0301 || first == 0x0302) << c.what << ": a piece starts with a mark";
      joined += segment.Text;
    }
    // Joined again, the pieces must give the row exactly: moving a cut to a character boundary may
    // neither drop nor repeat a unit.
    EXPECT_EQ(joined, c.row) << c.what;
  }
}

TEST_F(LinePainterTest, TheMatchingWordIsMarkedCaseSensitively) {
  FMemo.SetText(u"Foo\r\nfoo");
  FMemo.FHighlightMatchingWord = u"Foo";
  FMemo.FHighlightMatchingWordStart = 0;
  FMemo.FHighlightMatchingWordEnd = 1;
  FMemo.FHighlightMatchingWordColor = colors::RGB(1, 200, 3);
  const auto segments = Trace(0, 2);
  ASSERT_EQ(segments.size(), 2u);
  // Both rows hold the same letters and differ only in the case of the first one, so a comparison
  // that ignored case would colour row 1 too.
  EXPECT_EQ(segments[0].BkColor, colors::RGB(1, 200, 3));
  EXPECT_NE(segments[1].BkColor, colors::RGB(1, 200, 3));
}

// ---- Bounds ----------------------------------------------------------------------------------

TEST_F(LinePainterTest, RowsOutsideTheDocumentPaintTheBackgroundOnly) {
  for (const std::u16string& text : {std::u16string(), std::u16string(u"one row")}) {
    FMemo.SetText(text);
    FMemo.SetBkColor(colors::RGB(10, 20, 30));
    const int h = FMemo.CellSize().H;
    // Rows 1 and 2 lie below the store (an empty document still holds one empty row).
    const auto segments = Trace(0, 3);
    // The one row of an empty document has nothing to draw and emits no segment; the other text
    // emits one. The two rows below add none in either case.
    EXPECT_EQ(segments.size(), text.empty() ? 0u : 1u);
    for (int band : {1, 2})
      for (int x : {0, 50, FLastImage.width() - 1})
        EXPECT_EQ(FLastImage.pixel(x, band * h + h / 2), QColor(10, 20, 30).rgb()) << band << " " << x;
    // A negative row is drawn as row 0's background, without text.
    EXPECT_TRUE(Trace(-1, 1).empty());
    EXPECT_EQ(FLastImage.pixel(2, h / 2), QColor(10, 20, 30).rgb());
  }
}

TEST_F(LinePainterTest, AHugeRowIsReadOnlyAsFarAsTheViewShowsIt) {
  // 20 million characters in one row: painting must not walk the whole row.
  std::u16string row(20'000'000, u'x');
  row[5] = u'\t';
  FMemo.SetText(row);
  const auto segments = Trace(0, 1);
  std::size_t drawn = 0;
  for (const auto& s : segments) drawn += s.Text.size();
  // The lower bound keeps an empty trace from passing. The upper one is a thousandth of the row,
  // far more than a window of this size shows and far less than the whole row.
  EXPECT_GT(drawn, 10u);
  EXPECT_LT(drawn, 20'000u);
}

TEST_F(LinePainterTest, ARowScrolledFarRightStillPaintsWithoutOverflow) {
  // A view scrolled past 2^31 pixels: positions are clamped, nothing wraps around.
  FMemo.SetText(std::u16string(5000, u'y'));
  // About 537 million columns. With cells of five pixels or more, the start of the row lies
  // further left than a 32-bit int can express.
  FMemo.FLeftCol = INT_MAX / 4;
  const auto segments = Trace(0, 1);
  for (const auto& s : segments) EXPECT_LE(s.X, 0);
  FMemo.FLeftCol = 0;
}

// Pieces of a long plain row left of the window pass where they stand: the window looks as the
// row's tail does painted from its start, also where it holds wide characters and marks.
TEST_F(LinePainterTest, APlainRowScrolledFarRightPaintsAsItsTail) {
  const std::u16string words[] = {u"lorem ", u"ipsum, ", u"d\u00E9j\u00E0 ", u"vu; ", u"x=1+2 ", u"\u00BFqu\u00E9? "};
  std::u16string row;
  // The word index comes from a fixed sequence, not a random source, so the row is the same on
  // each run: k goes 0, 3, 24, 171, which picks words 0, 3, 0, 3. Later k wraps around, which is
  // well defined for an unsigned type.
  for (std::size_t k = 0; row.size() < 60'000; k = k * 7 + 3) row += words[k % std::size(words)];
  // Wider characters and a mark only right of where the windows start.
  for (const std::size_t at : {40'010u, 40'050u, 40'200u}) row.replace(at, 3, u"\u4E2Da\u0301");
  // The columns start just past the 1024 characters of one piece, then much further right. Left of
  // 40010 each character takes one unit and one column, so a left column and an index into the
  // string mean the same. The replacements put three units in place of three and keep the length.
  for (const int column : {1030, 20'000, 40'000}) {
    TestMemo scrolled, tail;
    test::SetUpPaintedEditor(scrolled, 900, 60);
    test::SetUpPaintedEditor(tail, 900, 60);
    scrolled.SetText(row);
    tail.SetText(row.substr(static_cast<std::size_t>(column)));
    scrolled.FLeftCol = column;
    // Compared pixel for pixel without a tolerance, since both images come from the same fonts in
    // the same run.
    EXPECT_EQ(test::PaintRows(scrolled, 0, 1), test::PaintRows(tail, 0, 1)) << "left column " << column;
  }
}

// ---- Hooks of later features -----------------------------------------------------------------

class HookedMemo : public TQXMemo {
public:
  // The hooks add to this list as they are called, so it shows the order within a row as well as
  // the order of the rows.
  std::vector<std::string> Calls;
  // Reports row 1 as folded, whatever the text, so the collapsed-row marker can be tested without
  // folding anything.
  bool IsClosedRegion(int Line) const override { return Line == 1; }
  void DrawIndentGuides(platform::qt::TCanvas&, int Line, const platform::TRect&) override {
    Calls.push_back("guides " + std::to_string(Line));
  }
  void DrawSpellErrors(platform::qt::TCanvas&, int Line, const platform::TRect&) override {
    Calls.push_back("spell " + std::to_string(Line));
  }
  void DrawDiagnosticErrors(platform::qt::TCanvas&, int Line, const platform::TRect&) override {
    Calls.push_back("diagnostics " + std::to_string(Line));
  }
  void DrawHighlights(platform::qt::TCanvas& canvas, int Line, const platform::TRect& band, bool) override {
    Calls.push_back("highlights " + std::to_string(Line));
    if (Line == 0) {
      canvas.Brush().Color = colors::RGB(255, 255, 0);
      // A bar three pixels wide at the left of the row. Its colour shows in the image only if the
      // hook runs after the row's background has been painted.
      canvas.FillRect({band.Left, band.Top, band.Left + 3, band.Bottom});
    }
  }
  void DrawColorValues(platform::qt::TCanvas&, int Line, const platform::TRect&, bool) override {
    Calls.push_back("colours " + std::to_string(Line));
  }
  void DrawClipLineMarks(platform::qt::TCanvas&, int Line, const platform::TRect&) override {
    Calls.push_back("clip " + std::to_string(Line));
  }
  void DrawMultiCursorSelections(platform::qt::TCanvas&, int Line, const platform::TRect&, bool) override {
    Calls.push_back("carets " + std::to_string(Line));
  }
  // The flag is not public, so the test switches the mode on through this method.
  void EnterMultiEdit() { FMultiEditMode = true; }
};

TEST_F(LinePainterTest, OverlaysOfOtherFeaturesAreDrawnOverTheRowInOrder) {
  HookedMemo memo;
  test::SetUpPaintedEditor(memo, 300, 100);
  memo.SetText(u"first\r\nfolded\r\nthird");
  memo.EnterMultiEdit();
  const QImage image = test::PaintRows(memo, 0, 2);
  // All seven overlays of row 0 come before the first one of row 1. A new hook, or a changed
  // order, has to be entered here for both rows.
  const std::vector<std::string> expected{
      "guides 0", "spell 0", "diagnostics 0", "highlights 0", "colours 0", "clip 0", "carets 0",
      "guides 1", "spell 1", "diagnostics 1", "highlights 1", "colours 1", "clip 1", "carets 1"};
  EXPECT_EQ(memo.Calls, expected);
  const int h = memo.CellSize().H;
  EXPECT_EQ(image.pixel(1, h / 2), QColor(255, 255, 0).rgb());  // the highlight over the text start
  // The folded row gets the collapsed-row marker behind its text, the other row none.
  auto markerPixels = [&](int band) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
      for (int y = band * h; y < (band + 1) * h; ++y) n += image.pixel(x, y) == QColor(102, 204, 102).rgb() ? 1 : 0;
    return n;
  };
  // A minimum rather than an exact count, since the marker's size depends on the font and the text
  // covers part of it.
  EXPECT_GT(markerPixels(1), 20);
  EXPECT_EQ(markerPixels(0), 0);
}

TEST_F(LinePainterTest, TheCurrentRowGetsItsColourAndDottedFrameWithoutASelection) {
  FMemo.SetHighlightLine(true);
  FMemo.SetHighlightLineBorder(true);
  FMemo.SetText(u"a\r\nb");
  FMemo.SetaCurY(1);
  const QImage image = test::PaintRows(FMemo, 0, 2);
  const int h = FMemo.CellSize().H;
  const QRgb gray = QColor(128, 128, 128).rgb();
  EXPECT_EQ(image.pixel(100, h + h / 2), QColor(255, 251, 240).rgb());
  // Column 100 lies well to the right of the single letter, so only background and frame can be
  // there. The frame is checked on the first and the last pixel line of the row.
  EXPECT_EQ(image.pixel(100, h), gray);
  EXPECT_NE(image.pixel(101, h), gray);  // dotted: every other pixel
  EXPECT_EQ(image.pixel(100, 2 * h - 1), gray);
  EXPECT_EQ(image.pixel(100, h / 2), QColor(255, 255, 255).rgb());
  // A selection takes the frame away.
  FMemo.SetSelection(0, 1, 1, 1);
  // The selection must leave the caret in row 1. Otherwise the row would no longer be the current
  // one, and the check below would say nothing about the frame.
  ASSERT_EQ(FMemo.CurY(), 1);
  const QImage selected = test::PaintRows(FMemo, 0, 2);
  // Only the frame goes: the pixel that was gray now has the current row's background colour.
  EXPECT_EQ(selected.pixel(100, h), QColor(255, 251, 240).rgb());
}

TEST_F(LinePainterTest, TheDottedFrameTakesEachNewColourAndRunsToTheRowsEnd) {
  FMemo.SetHighlightLine(true);
  FMemo.SetHighlightLineBorder(true);
  FMemo.SetText(u"a\r\nb");
  FMemo.SetaCurY(0);
  const int h = FMemo.CellSize().H;
  platform::TRect area = FMemo.EditorRect(false, 0);  // the row's own rectangle
  if (area.Left < 2) area.Left = 0;                      // a margin under two pixels is drawn over
  // Each colour in turn, and the first again: a frame never keeps the previous row's colour.
  for (const QColor color : {QColor(200, 0, 0), QColor(0, 0, 200), QColor(200, 0, 0)}) {
    FMemo.SetLineHighlightBorderColor(colors::RGB(color.red(), color.green(), color.blue()));
    const QImage image = test::PaintRows(FMemo, 0, 2);
    for (const int y : {0, h - 1}) {
      EXPECT_EQ(image.pixel(area.Left, y), color.rgb()) << y;
      EXPECT_NE(image.pixel(area.Left + 1, y), color.rgb()) << y;
      const int last = area.Right - 1;
      // The dots stand at even distances from the left edge, so the last pixel is coloured only if
      // its distance is even. With a left edge of 0 and a right edge of 300 the last pixel is 299
      // and stays free; with 299 it is 298 and is coloured.
      EXPECT_EQ(image.pixel(last, y) == color.rgb(), (last - area.Left) % 2 == 0) << y;
    }
    EXPECT_NE(image.pixel(area.Left, h), color.rgb());  // the next row has none
  }
}


// ---- Exports through the same entry ---------------------------------------------------------

class ExportMemo : public TQXMemo {
public:
  std::vector<std::pair<std::u16string, bool>> Segments;
  void DrawHTMLSegment(std::u16string_view Text, const TStyle& State, bool, int) override {
    // The text arrives as a view, so it is copied; the list is read only after all lines have been
    // written.
    Segments.emplace_back(std::u16string(Text), State.Properties.Url());
  }
};

TEST_F(LinePainterTest, AnExportedLineSplitsAroundItsUrlAtTheExportTerminators) {
  ExportMemo memo;
  test::SetUpPaintedEditor(memo, 300, 100);
  memo.SetText(u"word http://x.y/z, more\r\nhttp://to/the/end");
  memo.SetAllowURLClick(true);
  QImage image(10, 10, QImage::Format_RGB32);
  platform::qt::TCanvas canvas(&image);
  TStyle style;
  for (int line : {0, 1, 2}) memo.DrawTextLine(canvas, line, style, TDrawMode::dmHTML, {0, 0, 10, 10}, false, false);
  const std::vector<std::pair<std::u16string, bool>> expected{
      {u"word ", false}, {u"http://x.y/z", true}, {u", more", false}, {u"http://to/the/end", true}};
  EXPECT_EQ(memo.Segments, expected);  // the row past the store writes nothing
}

}  // namespace
}  // namespace wexo
