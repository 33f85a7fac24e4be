/** @file WebColorNotation.h
 *  The notation layer of the web colour dialog: the entry parse, the twelve output notations, the
 *  information texts, the slider positions of the three modes, the starting notation for the kind
 *  of literal under the caret, and the alpha preview blend. Pure rules over a colour, an alpha and
 *  a few texts; no widgets. */
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "common/ColorMath.h"
#include "memo/colors/ColorLiterals.h"

namespace wexo::webcolor {

using colors::THsv255;

inline constexpr int kOutputNotationCount = 12;
enum TOutputNotation : int {
  onDecimal = 0, onHex, onHtmlName, onHtml, onRgb, onRgba, onHsl, onHsla, onHsv, onHsva, onColor, onPlainRgb
};
enum class TSliderMode : int { RGB, HSV, HSL };

/** Everything the output text depends on. */
struct TNotationState {
  TColorValue Color = 0xFFFFFF;
  int Alpha = 255;
  std::u16string Entry = u"#FFFFFF";
  /** The name of the selected row of the HTML colour list; empty when none is selected. */
  std::u16string SelectedName;
  /** The colour wheel's state (hue in degrees, saturation and value 0..255). */
  THsv255 Wheel;
  bool Lowercase = true;
  bool Enclosed = false;
};

using TNameLookUp = std::function<std::u16string(std::u16string_view)>;

/** The fixed captions of the output list, rows 4 to 11. */
[[nodiscard]] std::u16string_view FixedNotationCaption(int index) noexcept;
/** The text of notation `index` for the state. */
[[nodiscard]] std::u16string OutputText(int index, const TNotationState& state, const TNameLookUp& names);

/** Every character a decimal digit, or with `hex` a hex digit; true for an empty text. */
[[nodiscard]] bool IsDigitText(std::u16string_view text, bool hex) noexcept;

struct TEntryParse {
  bool Ok = false;
  TColorValue Color = 0;
  bool HasAlpha = false;
  int Alpha = 255;
};
/** The entry box's text: the prefix (letter case counts) and 3, 4, 6 or 8 hex digits. */
[[nodiscard]] TEntryParse ParseEntry(std::u16string_view text, std::u16string_view prefix);
/** The prefix and RRGGBB, with two alpha digits when `withAlpha` and the alpha is below 255. */
[[nodiscard]] std::u16string EntryText(std::u16string_view prefix, TColorValue color, int alpha, bool withAlpha);

/** The four-line information text, lines joined by CR LF. */
[[nodiscard]] std::u16string InfoText(TColorValue color, std::u16string_view prefix);
/** The screen picker's three-line text (no "%" signs, no HSL line). */
[[nodiscard]] std::u16string PickerText(TColorValue color, std::u16string_view prefix);

/** The wheel's state for a colour. */
[[nodiscard]] THsv255 WheelOf(TColorValue color) noexcept;

struct TSliderPositions {
  std::array<int, 3> Pos{};
  int FirstMaximum = 255;
  /** The number each caption shows after its label. */
  std::array<int, 3> Shown{};
};
/** The three sliders for the current colour in a mode (HSV from the wheel's state). */
[[nodiscard]] TSliderPositions SliderPositions(TSliderMode mode, TColorValue color, const THsv255& wheel) noexcept;
/** The colour the sliders spell in a mode; in HSV mode `wheel` takes the positions. */
[[nodiscard]] TColorValue ColorOfSliders(TSliderMode mode, const std::array<int, 3>& pos, THsv255& wheel) noexcept;

struct TStartNotation {
  int OutputIndex = -1;  // -1: unchanged
  TSliderMode Mode = TSliderMode::RGB;
};
[[nodiscard]] TStartNotation StartNotation(TColorType kind) noexcept;

/** The alpha preview: each channel back + floor(alpha × (fore − back) / 256); full opacity gives
 *  the colour itself. */
[[nodiscard]] TColorValue AlphaBlendColor(TColorValue fore, TColorValue back, int alpha) noexcept;

}  // namespace wexo::webcolor
