// Text beyond Latin-1 is measured and shaped once and then drawn from the glyph cache: what it
// draws and the widths it gives must be the very pixels and widths the font system gives.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

#include "memo/painter/QXMemoGlyphs.h"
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
          if (!underline) EXPECT_EQ(FCache.ShapedDraws(), before + 1) << "drawn without the kept glyphs";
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

}  // namespace
}  // namespace wexo
