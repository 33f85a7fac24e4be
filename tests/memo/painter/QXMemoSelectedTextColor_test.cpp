// The colour of selected text: an opaque selection always takes its own text colour; a
// transparent one keeps the text's colour where it stays readable on the selection background,
// and falls back to the selection's text colour, or black or white, where it would vanish.
#include <gtest/gtest.h>

#include "memo/control/QXMemoTypes.h"
#include "memo/painter/QXMemoLinePainter.h"

namespace wexo {
namespace {

TEST(SelectedTextColorTable, TransparentSelectionsStayReadable) {
  using namespace colors;
  const TColor lightGreen = RGB(203, 245, 188);
  const TColor darkBlue = RGB(48, 72, 104);
  const TColor syntaxRed = RGB(200, 0, 0);
  struct Case {
    const char* Name;
    TColor Text;
    bool Transparent;
    TColor SelectionText;
    TColor SelectionBackground;
    TColor Expected;
  };
  const Case cases[] = {
      {"opaque: the selection's text colour", clBlack, false, clWhite, clNavy, clWhite},
      {"opaque even when the text would do", clBlack, false, clYellow, lightGreen, clYellow},
      {"transparent on a light colour keeps the text", clBlack, true, clWhite, lightGreen, clBlack},
      {"transparent keeps a syntax colour it can show", syntaxRed, true, clWhite, lightGreen, syntaxRed},
      {"light text on a dark theme's selection stays", RGB(220, 220, 220), true, clWhite, darkBlue, RGB(220, 220, 220)},
      {"black on the navy default: the selection's white", clBlack, true, clWhite, clNavy, clWhite},
      {"dark blue on navy: white", clBlue, true, clWhite, clNavy, clWhite},
      {"both dark on navy: white", clBlack, true, RGB(0, 0, 64), clNavy, clWhite},
      {"white on a pale selection with white text: black", clWhite, true, clWhite, RGB(250, 250, 210), clBlack},
      {"no selection text colour: black or white", clBlack, true, clNone, clNavy, clWhite},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectedTextColor(c.Text, c.Transparent, c.SelectionText, c.SelectionBackground), c.Expected) << c.Name;
  }
}

}  // namespace
}  // namespace wexo
