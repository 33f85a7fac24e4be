/** @file WebColorNotation.cpp
 *  The web colour dialog's notations; see WebColorNotation.h. */
#include "app/themes/webcolor/WebColorNotation.h"

#include <algorithm>
#include <cmath>

namespace wexo::webcolor {

namespace {

using colors::ChannelsOf;
using colors::HexText;
using colors::PercentOf255;
using colors::TRgb;

// Turns a colour and its alpha into the notation and information texts and the slider positions,
// and turns typed entries and slider positions back into a colour. The functions keep no state:
// the caller holds colour, alpha and wheel and passes them in. The wheel travels beside the colour
// because a grey or black has no hue to read back; ColorOfSliders updates it, and SliderPositions
// and OutputText read it for HSV.
std::u16string NotationNumber(int v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

std::u16string LowerNotationAscii(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

std::u16string UpperNotationAscii(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return s;
}

// Navy, stored as 0x800000, comes out as 000080: the channels are written red first, whereas
// printing the value itself as hex would put blue first.
std::u16string NotationHex6(TColorValue color) {
  const TRgb c = ChannelsOf(color);
  return HexText(static_cast<std::uint32_t>(c.Red), 2) + HexText(static_cast<std::uint32_t>(c.Green), 2) +
         HexText(static_cast<std::uint32_t>(c.Blue), 2);
}

}  // namespace

std::u16string_view FixedNotationCaption(int index) noexcept {
  static constexpr std::array<std::u16string_view, 8> kCaptions = {u"RGB(r,g,b)",    u"RGBA(r,g,b,a)", u"HSL(h,s,l)",
                                                                  u"HSLA(h,s,l,a)", u"HSV(h,s,v)",    u"HSVA(h,s,v,a)",
                                                                  u"Color(r.g.b)",  u"r,g,b"};
  // Row 4 maps to element 0 and row 11 to element 7; the range test turns -1 and rows 0 to 3 into
  // an empty view.
  return index >= 4 && index <= 11 ? kCaptions[static_cast<std::size_t>(index - 4)] : std::u16string_view();
}

// Prepares the number parts first and lets the switch only assemble them. An index outside 0 to 11
// leaves the text empty, or a bare pair of quotes when Enclosed is set.
std::u16string OutputText(int index, const TNotationState& state, const TNameLookUp& names) {
  const TRgb c = ChannelsOf(state.Color);
  const std::u16string rgb = NotationNumber(c.Red) + u"," + NotationNumber(c.Green) + u"," + NotationNumber(c.Blue);
  const std::u16string alphaText = colors::AlphaText(state.Alpha);
  const colors::THsl100 hsl = colors::RgbToHsl(c.Red, c.Green, c.Blue);
  const std::u16string hslText = NotationNumber(hsl.Hue) + u"," + NotationNumber(hsl.Sat) + u"%," + NotationNumber(hsl.Lum) + u"%";
  // The HSV numbers come from the wheel, not from Color, so a hue set while the colour is black or
  // grey still appears here; the HSL numbers above are worked out from the colour and cannot keep
  // it.
  const std::u16string hsvText =
      NotationNumber(state.Wheel.Hue) + u"," + NotationNumber(PercentOf255(state.Wheel.Sat)) + u"%," + NotationNumber(PercentOf255(state.Wheel.Val)) + u"%";
  const auto cased = [&](std::u16string_view lower, std::u16string_view upper) {
    return std::u16string(state.Lowercase ? lower : upper);
  };
  std::u16string text;
  switch (index) {
    // Red sits in the low byte, so pure red prints as 255 and pure blue as 16711680.
    case onDecimal: text = NotationNumber(state.Color & 0xFFFFFF); break;
    case onHex: text = state.Lowercase ? LowerNotationAscii(state.Entry) : state.Entry; break;
    case onHtmlName: {
      std::u16string name = state.SelectedName;
      if (name.empty() && names) {
        name = names(state.Entry);
        if (!name.empty() && name[0] == u'#') name.clear();  // an answer that is a value is no name
      }
      // With no name found the entry stands in, in the case it was typed unless Lowercase is set,
      // while a found name is raised to capitals when Lowercase is off.
      if (name.empty()) text = state.Lowercase ? LowerNotationAscii(state.Entry) : state.Entry;
      else text = state.Lowercase ? LowerNotationAscii(name) : UpperNotationAscii(name);
      break;
    }
    case onHtml: {
      std::u16string hex = u"#" + NotationHex6(state.Color);
      // Alpha 128 appends 80, and 255 appends nothing. The clamp keeps a negative alpha from
      // turning into a huge unsigned number in the cast.
      if (state.Alpha < 255) hex += HexText(static_cast<std::uint32_t>(std::max(state.Alpha, 0)), 2);
      text = state.Lowercase ? LowerNotationAscii(hex) : hex;
      break;
    }
    case onRgb: text = cased(u"rgb(", u"RGB(") + rgb + u")"; break;
    case onRgba: text = cased(u"rgba(", u"RGBA(") + rgb + u"," + alphaText + u")"; break;
    case onHsl: text = cased(u"hsl(", u"HSL(") + hslText + u")"; break;
    case onHsla: text = cased(u"hsla(", u"HSLA(") + hslText + u"," + alphaText + u")"; break;
    case onHsv: text = cased(u"hsv(", u"HSV(") + hsvText + u")"; break;
    case onHsva: text = cased(u"hsva(", u"HSVA(") + hsvText + u"," + alphaText + u")"; break;
    case onColor: text = cased(u"color(", u"Color(") + rgb + u")"; break;
    case onPlainRgb: text = rgb; break;
    default: break;
  }
  if (state.Enclosed) text = u"\"" + text + u"\"";
  return text;
}

// An empty text passes, so a caller that needs digits must check the length itself, as ParseEntry
// does beforehand.
bool IsDigitText(std::u16string_view text, bool hex) noexcept {
  return std::all_of(text.begin(), text.end(),
                     [hex](char16_t c) { return hex ? colors::IsHexDigit(c) : (c >= u'0' && c <= u'9'); });
}

// A failed test returns the untouched result with Ok false. With prefix #, the text #F80 is
// doubled to FF8800 and gives red 255, green 136, blue 0; #F808 adds alpha 136.
TEntryParse ParseEntry(std::u16string_view text, std::u16string_view prefix) {
  TEntryParse out;
  const std::size_t L = text.size();
  const std::size_t P = prefix.size();
  if (L != P + 3 && L != P + 4 && L != P + 6 && L != P + 8) return out;
  if (text.substr(0, P) != prefix) return out;
  std::u16string digits(text.substr(P));
  if (!IsDigitText(digits, true)) return out;
  if (digits.size() <= 4) {
    std::u16string doubled;
    for (const char16_t c : digits) doubled.append(2, c);
    digits = doubled;
  }
  std::uint32_t rgb = 0;
  // The digits were checked above, so the result of ReadHex is dropped. The number read has red in
  // its high byte, the reverse of a colour value, hence the split that follows.
  static_cast<void>(colors::ReadHex(std::u16string_view(digits).substr(0, 6), rgb));
  out.Color = colors::ColorOf(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
  if (digits.size() == 8) {
    std::uint32_t a = 255;
    static_cast<void>(colors::ReadHex(std::u16string_view(digits).substr(6, 2), a));
    out.HasAlpha = true;
    out.Alpha = static_cast<int>(a);
  }
  out.Ok = true;
  return out;
}

std::u16string EntryText(std::u16string_view prefix, TColorValue color, int alpha, bool withAlpha) {
  std::u16string text = std::u16string(prefix) + NotationHex6(color);
  if (withAlpha && alpha <= 254) text += HexText(static_cast<std::uint32_t>(std::max(alpha, 0)), 2);
  return text;
}

std::u16string InfoText(TColorValue color, std::u16string_view prefix) {
  const TRgb c = ChannelsOf(color);
  const THsv255 hsv = colors::RgbToHsv(c.Red, c.Green, c.Blue);
  const colors::THsl100 hsl = colors::RgbToHsl(c.Red, c.Green, c.Blue);
  return std::u16string(prefix) + NotationHex6(color) + u"\r\nRGB(" + NotationNumber(c.Red) + u"," + NotationNumber(c.Green) + u"," + NotationNumber(c.Blue) +
         u")\r\nHSV(" + NotationNumber(hsv.Hue) + u"," + NotationNumber(PercentOf255(hsv.Sat)) + u"%," + NotationNumber(PercentOf255(hsv.Val)) +
         u"%)\r\nHSL(" + NotationNumber(hsl.Hue) + u"," + NotationNumber(hsl.Sat) + u"%," + NotationNumber(hsl.Lum) + u"%)";
}

std::u16string PickerText(TColorValue color, std::u16string_view prefix) {
  const TRgb c = ChannelsOf(color);
  const THsv255 hsv = colors::RgbToHsv(c.Red, c.Green, c.Blue);
  return std::u16string(prefix) + NotationHex6(color) + u"\r\nRGB(" + NotationNumber(c.Red) + u"," + NotationNumber(c.Green) + u"," + NotationNumber(c.Blue) +
         u")\r\nHSV(" + NotationNumber(hsv.Hue) + u"," + NotationNumber(PercentOf255(hsv.Sat)) + u"," + NotationNumber(PercentOf255(hsv.Val)) + u")";
}

THsv255 WheelOf(TColorValue color) noexcept {
  const TRgb c = ChannelsOf(color);
  return colors::RgbToHsv(c.Red, c.Green, c.Blue);
}

TSliderPositions SliderPositions(TSliderMode mode, TColorValue color, const THsv255& wheel) noexcept {
  TSliderPositions out;
  const TRgb c = ChannelsOf(color);
  switch (mode) {
    case TSliderMode::RGB:
      out.Pos = {c.Red, c.Green, c.Blue};
      out.Shown = out.Pos;
      return out;
    case TSliderMode::HSV:
      out.FirstMaximum = 360;
      // Reading the wheel rather than the colour keeps the hue slider in place when the colour
      // turns grey or black.
      out.Pos = {wheel.Hue, wheel.Sat, wheel.Val};
      break;
    case TSliderMode::HSL: {
      out.FirstMaximum = 360;
      const colors::THsl100 hsl = colors::RgbToHsl(c.Red, c.Green, c.Blue);
      // Percentages are stretched to the 0..255 slider range: 50 gives 127.5, which rounds to the
      // even 128.
      out.Pos = {hsl.Hue, colors::RoundHalfEven(hsl.Sat * 255.0 / 100), colors::RoundHalfEven(hsl.Lum * 255.0 / 100)};
      break;
    }
  }
  out.Shown = {out.Pos[0], PercentOf255(out.Pos[1]), PercentOf255(out.Pos[2])};
  return out;
}

TColorValue ColorOfSliders(TSliderMode mode, const std::array<int, 3>& pos, THsv255& wheel) noexcept {
  switch (mode) {
    case TSliderMode::RGB: {
      // The remainder folds a position beyond 255 back into a channel, so 300, possible on a
      // slider with the 360 maximum, becomes 44.
      const TColorValue color = colors::ColorOf(pos[0] % 256, pos[1] % 256, pos[2] % 256);
      wheel = WheelOf(color);
      return color;
    }
    case TSliderMode::HSV: {
      // The positions are stored as they are instead of going through WheelOf: with value at 0 the
      // colour is black, yet hue and saturation survive and return when value is raised.
      wheel = {pos[0], pos[1], pos[2]};
      const TRgb c = colors::HsvToRgb(pos[0], pos[1], pos[2]);
      return colors::ColorOf(c.Red, c.Green, c.Blue);
    }
    case TSliderMode::HSL: {
      // HslToRgb takes fractions, so hue 180 goes in as 0.5, unlike HsvToRgb, which gets the
      // slider positions unscaled.
      const TRgb c = colors::HslToRgb(pos[0] / 360.0, pos[1] / 255.0, pos[2] / 255.0);
      const TColorValue color = colors::ColorOf(c.Red, c.Green, c.Blue);
      wheel = WheelOf(color);
      return color;
    }
  }
  return 0;
}

TStartNotation StartNotation(TColorType kind) noexcept {
  switch (kind) {
    case TColorType::clrNone: return {-1, TSliderMode::RGB};
    case TColorType::clrColor: return {onColor, TSliderMode::RGB};
    case TColorType::clrRGB: return {onRgb, TSliderMode::RGB};
    case TColorType::clrRGBA: return {onRgba, TSliderMode::RGB};
    case TColorType::clrHSV: return {onHsv, TSliderMode::HSV};
    case TColorType::clrHSVA: return {onHsva, TSliderMode::HSV};
    case TColorType::clrHSL: return {onHsl, TSliderMode::HSL};
    case TColorType::clrHSLA: return {onHsla, TSliderMode::HSL};
    case TColorType::clrHTML:
    case TColorType::clrHTMLA: return {onHtml, TSliderMode::RGB};
    case TColorType::clrHTMLName: return {onHtmlName, TSliderMode::RGB};
    case TColorType::clrInt: return {onDecimal, TSliderMode::RGB};
    case TColorType::clrHex: return {onHex, TSliderMode::RGB};
  }
  return {};
}

TColorValue AlphaBlendColor(TColorValue fore, TColorValue back, int alpha) noexcept {
  alpha = colors::LimitTo(alpha, 0, 255);
  if (alpha == 255) return fore & 0xFFFFFF;  // full opacity is the colour itself, not one step short
  const TRgb f = ChannelsOf(fore);
  const TRgb b = ChannelsOf(back);
  const auto mix = [alpha](int fc, int bc) {
    // Floor matters when the fore channel is darker: black over white at alpha 128 gives 255 +
    // floor(-127.5) = 127, where truncation would give 128. Alpha 0 gives exactly the back colour.
    return bc + static_cast<int>(std::floor(alpha * (fc - bc) / 256.0));
  };
  return colors::ColorOf(mix(f.Red, b.Red), mix(f.Green, b.Green), mix(f.Blue, b.Blue));
}

}  // namespace wexo::webcolor
