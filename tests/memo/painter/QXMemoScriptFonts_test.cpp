// Characters the editor's own font lacks are drawn from another installed font: Japanese shows as
// characters, not as empty boxes, and emoji are drawn in colour. (What the set-up installs decides
// this as much as the code does.)
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "LinePainterSupport.h"
#include "../MemoTestSupport.h"

namespace wexo {
namespace {

class ScriptFontsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override { test::SetUpPaintedEditor(FScriptMemo, 400, 100, 14); }

  TQXMemo FScriptMemo;
};

// Glyph 0 is a font's empty box: what a user sees for a character that no installed font has.
TEST_F(ScriptFontsTest, JapaneseAndEmojiFindAFontThatHasThem) {
  const TQXMemo fresh;  // the font a new editor starts with
  const QFont fonts[] = {FScriptMemo.Font(), fresh.Font()};
  const std::u16string texts[] = {u"日本語のテキスト", u"漢字・ひらがな・カタカナ", u"半角ｶﾀｶﾅ", u"😀👍🇯🇵"};
  for (const QFont& font : fonts) {
    for (const std::u16string& text : texts) {
      const QString shown = QString::fromStdU16String(text);
      QTextLayout layout(shown, font);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      int glyphs = 0;
      for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
          EXPECT_NE(glyph, 0U) << shown.toStdString() << " in " << font.family().toStdString() << " via "
                               << run.rawFont().familyName().toStdString();
          ++glyphs;
        }
      }
      EXPECT_GT(glyphs, 0) << shown.toStdString();
    }
  }
}

TEST_F(ScriptFontsTest, EmojiAreDrawnInColour) {
  FScriptMemo.SetText(u"😀 👍 abc");
  const QImage image = test::PaintRows(FScriptMemo, 0, 1);
  // The faces and the hand are yellow; the editor's own colours here are black on white.
  int yellow = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 180 && qGreen(p) > 130 && qBlue(p) < 110) ++yellow;
    }
  }
  EXPECT_GT(yellow, 40) << "the emoji were drawn without their colours";

  // The Latin text beside them keeps the editor's font and colour.
  FScriptMemo.SetText(u"abc");
  const QImage plain = test::PaintRows(FScriptMemo, 0, 1);
  int coloured = 0;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      const QRgb p = plain.pixel(x, y);
      if (std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 60) ++coloured;
    }
  }
  EXPECT_EQ(coloured, 0);
}

}  // namespace
}  // namespace wexo
