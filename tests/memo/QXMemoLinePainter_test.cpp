// The line painter: rows drawn offscreen.
#include <QImage>

#include <gtest/gtest.h>

#include "LinePainterSupport.h"
#include "MemoTestSupport.h"

namespace wexo {
namespace {

class LinePainterTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::memoApplication(); }
};

// Passes once painting completes, as no pixel is compared. The text mixes a tab, line ends, a URL
// and right-to-left letters, and the selection runs from column 2 of row 0 to column 3 of row 1.
TEST_F(LinePainterTest, Smoke) {
  TQXMemo memo;
  test::SetUpPaintedEditor(memo, 400, 200);
  memo.SetText(u"int main() {\r\n\treturn 0;\r\n}\r\nhttp://example.org/x y\r\n\u0645\u0631\u062D\u0628\u0627 abc");
  memo.SetSelection(2, 0, 3, 1);
  memo.SetShowTabs(true);
  memo.SetShowCRLF(true);
  memo.SetAllowURLClick(true);
  const QImage image = test::PaintRows(memo, 0, 6);
  image.save("/tmp/lp_smoke.png");
  image.copy(0, 0, 250, image.height()).scaled(750, image.height() * 3).save("/tmp/lp_smoke3.png");
}

}  // namespace
}  // namespace wexo
