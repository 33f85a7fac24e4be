/** @file QXDocumentMapMetrics.cpp
 *  The document map's arithmetic. */
#include "memo/docmap/QXDocumentMapMetrics.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace wexo::docmap {

namespace {

// Converts between pixels of the map strip and rows of the text. The font height and the bar's
// position give the map's first row, and a pointer height gives the rows to scroll, each worked
// out from the arguments alone with no state kept. Row products are widened before they are
// multiplied, and line heights below 1 count as 1, so no division meets zero.
int scaled(int value, int dpi) noexcept { return static_cast<int>(std::nearbyint(static_cast<double>(value) * dpi / 96.0)); }

}  // namespace

int MapFontHeight(int fontSize, int width, int dpi) noexcept {
  if (fontSize > 0) return fontSize;
  // The unit is a whole pixel count over 15: at 144 dpi it is 22/15, so a width of 300, between
  // the scaled limits 255 and 315, gives 5.87, rounded to 6 pixels.
  const double unit = std::nearbyint(15.0 * dpi / 96.0) / 15.0;
  if (width <= scaled(170, dpi)) return 1;
  if (width <= scaled(210, dpi)) return static_cast<int>(std::nearbyint(unit * 4));
  if (width <= scaled(250, dpi)) return static_cast<int>(std::nearbyint(unit * 5));
  if (width <= scaled(290, dpi)) return static_cast<int>(std::nearbyint(unit * 6));
  if (width <= scaled(350, dpi)) return static_cast<int>(std::nearbyint(unit * 7));
  return static_cast<int>(std::nearbyint(unit * 8));
}

int MapTopLine(const TMapBar& bar, int mapHeight, int lineHeight) noexcept {
  lineHeight = std::max(1, lineHeight);
  if (bar.Maximum <= bar.Page || static_cast<long long>(bar.Maximum) * lineHeight < mapHeight) return 0;
  const long long last = static_cast<long long>(bar.Maximum) + bar.Page / 2 - mapHeight / lineHeight;
  const long long span = static_cast<long long>(bar.Maximum) - bar.Page / 2;
  if (span <= 0 || last <= 0) return 0;
  // With Maximum 1000, Page 40 and 100 map rows, last is 920 and span 980; Position 960 then gives
  // row 901, so the map's rows reach the text's end.
  const double top = std::floor(static_cast<double>(last) / static_cast<double>(span) * bar.Position);
  return static_cast<int>(std::clamp(top, 0.0, static_cast<double>(last)));
}

int ScrollRowsForMapY(const TMapBar& bar, int y, int height, int lineHeight, int pageStartTop) noexcept {
  lineHeight = std::max(1, lineHeight);
  double n = 0;
  if (static_cast<long long>(bar.Maximum) * lineHeight > height) {
    const double half = (static_cast<double>(lineHeight) * bar.Page + lineHeight) / 2.0;
    // A large font and a large page leave no track: the click then goes by the frame's place.
    const double track = height - 2.0 * half;
    // The result is a distance from Position, not a place. With height 400, line height 4, Page 40
    // and Maximum 1000, half is 82 and track 236; y 100 maps to row 76, so Position 50 scrolls by
    // 26.
    if (track >= 1.0) n = std::floor((y - half) * (bar.Maximum / track)) - bar.Position;
    else n = std::floor(static_cast<double>(y - pageStartTop) / lineHeight - bar.Page / 2.0);
  } else {
    n = std::floor(static_cast<double>(y - pageStartTop) / lineHeight - bar.Page / 2.0);
  }
  // Clamping first keeps the cast to int defined; it does not hold the scroll inside the document.
  return static_cast<int>(std::clamp(n, static_cast<double>(INT_MIN / 2), static_cast<double>(INT_MAX / 2)));
}

}  // namespace wexo::docmap
