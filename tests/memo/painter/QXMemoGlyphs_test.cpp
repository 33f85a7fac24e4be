// Text beyond Latin-1 is measured and shaped once and then drawn from the glyph cache: what it
// draws and the widths it gives must be the very pixels and widths the font system gives.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

#include "memo/painter/QXMemoGlyphs.h"
#include "SyntaxTraceSupport.h"
#include "../MemoTestSupport.h"

namespace wexo {
namespace {

class GlyphCacheTextTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  static QFont Font(bool bold, bool italic, bool underline) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(10);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
  }

  template <typename Draw>
  static QImage Drawn(Draw draw) {
    QImage image(360, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(20, 40, 200));
    draw(painter);
    return image;
  }

  TGlyphCache FCache;
};

const std::u16string kTexts[] = {u"данные", u"データ", u"文字 текст", u"→≠≤ ∑", u"ΑΒΓ αβγ", u"中文と日本語", u"x"};

TEST_F(GlyphCacheTextTest, DrawsThePixelsDrawTextDraws) {
  for (const bool bold : {false, true}) {
    for (const bool underline : {false, true}) {
      const QFont font = Font(bold, !bold && underline, underline);
      for (const std::u16string& text : kTexts) {
        const QString q = QString::fromStdU16String(text);
        const QImage expected = Drawn([&](QPainter& p) {
          p.setFont(font);
          p.drawText(QPoint(7, 20), q);
        });
        // Once shaped, once from the cache; the painter's direction left as it starts and set.
        for (int pass = 0; pass < 3; ++pass) {
          const std::uint64_t before = FCache.ShapedDraws();
          const QImage got = Drawn([&](QPainter& p) {
            if (pass == 2) p.setLayoutDirection(Qt::LeftToRight);
            FCache.DrawText(p, font, 7, 20, text);
          });
          EXPECT_TRUE(got == expected) << q.toStdString() << " bold " << bold << " underline " << underline << " pass " << pass;
          if (!underline) {
            EXPECT_EQ(FCache.ShapedDraws(), before + 1) << "drawn without the kept glyphs";
          }
        }
      }
    }
  }
}

TEST_F(GlyphCacheTextTest, AdvancesAreTheFontsOwn) {
  const QFont fonts[] = {Font(false, false, false), Font(true, false, false), Font(false, true, false)};
  for (const QFont& font : fonts) {
    const QFontMetrics metrics(font);
    for (const std::u16string& text : kTexts) {
      const int expected = metrics.horizontalAdvance(QString::fromStdU16String(text));
      EXPECT_EQ(FCache.Advance(font, text), expected);
      EXPECT_EQ(FCache.Advance(font, text), expected);  // from the cache
    }
  }
  EXPECT_EQ(FCache.Advance(fonts[0], u""), 0);
}

// A face full of texts starts afresh and still answers right, also for what it held before.
TEST_F(GlyphCacheTextTest, AFullFaceStartsAfresh) {
  const QFont font = Font(false, false, false);
  const QFontMetrics metrics(font);
  for (std::size_t i = 0; i <= TGlyphCache::kTextCapacity + 10; ++i) {
    std::u16string text = u"ж" + std::u16string(1 + i % 7, u'文');
    text += static_cast<char16_t>(0x4E00 + i % 2000);
    ASSERT_EQ(FCache.Advance(font, text), metrics.horizontalAdvance(QString::fromStdU16String(text))) << i;
  }
  EXPECT_EQ(FCache.Advance(font, u"данные"), metrics.horizontalAdvance(QStringLiteral("данные")));
  FCache.Clear();
  EXPECT_EQ(FCache.Advance(font, u"данные"), metrics.horizontalAdvance(QStringLiteral("данные")));
}

// Neutral characters take their order from a painter set right to left, or from right-to-left
// text when the painter leaves the direction to the text: that order is followed.
TEST_F(GlyphCacheTextTest, RightToLeftDrawsAsDrawTextDoes) {
  const QFont font = Font(false, false, false);
  const struct {
    std::u16string Text;
    Qt::LayoutDirection Direction;
  } cases[] = {{u"→ данные (x) ←", Qt::RightToLeft}, {u"(שלום) → x", Qt::LayoutDirectionAuto}, {u"[مرحبا] 1", Qt::LeftToRight}};
  for (const auto& c : cases) {
    const QString q = QString::fromStdU16String(c.Text);
    for (int pass = 0; pass < 2; ++pass) {
      const QImage expected = Drawn([&](QPainter& p) {
        p.setLayoutDirection(c.Direction);
        p.setFont(font);
        p.drawText(QPoint(5, 20), q);
      });
      const QImage got = Drawn([&](QPainter& p) {
        p.setLayoutDirection(c.Direction);
        FCache.DrawText(p, font, 5, 20, c.Text);
      });
      EXPECT_TRUE(got == expected) << q.toStdString() << " pass " << pass;
    }
  }
}

// Runs of grid glyphs held back and drawn one per face and colour put every pixel where one
// draw call per token put it: tokens of alternating colours and faces, glyphs that fill their
// cell ('W', 'm', '_') or reach out of it (italic), blanks, and a run with a glyph the face lacks.
TEST_F(GlyphCacheTextTest, HeldRunsDrawThePixelsOfOneCallPerToken) {
  const QFont faces[] = {Font(false, false, false), Font(true, false, false), Font(false, true, false),
                         Font(false, false, true)};
  const QColor colours[] = {QColor(20, 40, 200), QColor(200, 30, 30), QColor(0, 130, 0)};
  const std::u16string tokens[] = {u"Wm_j", u"if", u"(", u"x", u" ", u"==", u"\u00e9t\u00e9", u"0x1F", u";}", u"MW", u"\u00ad"};
  const int cell = QFontMetrics(faces[0]).horizontalAdvance(QChar(u'x'));
  const auto draw = [&](QPainter& p, TGlyphCache& cache) {
    int x = 3;
    for (int i = 0; i < 40; ++i) {
      const std::u16string& token = tokens[static_cast<std::size_t>(i * 7 % std::size(tokens))];
      p.setPen(colours[static_cast<std::size_t>(i % 3)]);
      if (!cache.DrawCells(p, faces[static_cast<std::size_t>(i / 8 % std::size(faces))], x, 20, token, cell)) {
        cache.FlushRuns();
        p.drawText(QPoint(x, 20), QString::fromStdU16String(token));
      }
      x += static_cast<int>(token.size()) * cell;
    }
  };
  TGlyphCache direct;
  const QImage expected = Drawn([&](QPainter& p) { draw(p, direct); });
  const QImage got = Drawn([&](QPainter& p) {
    FCache.HoldRuns(&p);
    draw(p, FCache);
    FCache.HoldRuns(nullptr);
  });
  EXPECT_TRUE(got == expected);
  EXPECT_GT(FCache.RunsMerged(), 10U);
}

// The editor's rows drawn with held runs look as they did drawn a call per segment (a segment
// observer makes the painter draw each segment at once): coloured C++ with bold and italic
// classes, tabs, wide and combining characters, a selection, a matched word, and rows scrolled
// sideways.
TEST(HeldRunsEditorTest, RowsLookAsWhenEverySegmentWasDrawnAtOnce) {
  test::guiApplication();
  test::SyntaxTraceMemo memo;
  test::useTestFont(memo);
  memo.resize(520, 260);
  ASSERT_TRUE(test::SyntaxTracer::LoadShipped(memo, "Cpp.syx", u"Cpp"));
  memo.SetText(u"#include <vector>\r\n"
               u"int main(int argc, char** argv) {\t// \u65e5\u672c\u8a9e comment\r\n"
               u"\tconst char* s = \"caf\u00e9 e\u0301 W_m\";\treturn 0x1F + 42;\r\n"
               u"  /* block \u4e2d\u6587 */ if (argc == 2) { argv[1][0] = 'W'; }\r\n"
               u"\t\tstd::vector<int> values{1, 2, 3};  // tail \u00bb\u00ab\r\n"
               u"}\r\n");
  TQXCustomMemoStyles* styles = memo.Syntax().Slots().SyntaxStyles.get();
  ASSERT_NE(styles, nullptr);
  styles->CommentStyle.Style = styles->LineCommentStyle.Style = styles->StringStyle.Style = kSyntaxItalic;
  ASSERT_FALSE(styles->KeyWords.empty());
  styles->KeyWords[0]->Style = kSyntaxBold;
  memo.Syntax().Installed();
  memo.SetSelection(4, 2, 12, 3);
  memo.show();
  QCoreApplication::processEvents();
  for (const int left : {0, 3}) {
    memo.SetLeftCol(left);
    QCoreApplication::processEvents();
    const std::uint64_t merged = memo.GlyphCache().RunsMerged();
    const QImage held = memo.viewport()->grab().toImage();
    EXPECT_GT(memo.GlyphCache().RunsMerged(), merged) << left;
    memo.OnPaintSegment = [](const TPaintSegment&) {};
    const QImage direct = memo.viewport()->grab().toImage();
    memo.OnPaintSegment = nullptr;
    EXPECT_TRUE(held == direct) << "scrolled " << left;
  }
}

}  // namespace
}  // namespace wexo
