/** @file ColorLiterals.cpp
 *  The row scanner and the point recogniser of colour literals; see ColorLiterals.h.
 *  Columns are 1-based throughout, as the rules are written. */
#include "memo/colors/ColorLiterals.h"

#include <algorithm>
#include <array>

#include "common/ColorMath.h"

namespace wexo {

namespace {

using colors::LimitTo;

// Finds colour literals in a row of text in two ways. FindColorLiteral scans rightwards from a
// column and gives the first literal as "#" with six or eight hex digits, together with its first
// column and the column after it. ColorAtPoint starts from one column, tries the notations in a
// fixed order and fills a TColorHintInfo with every notation of the colour. Both share the
// splitting of functional notations and the host's name look-up, and nothing is kept between
// calls. Columns count from 1 while string views count from 0, hence the many "- 1" terms.
bool IsAsciiAlpha(char16_t c) noexcept { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }
bool IsLiteralAlnum(char16_t c) noexcept { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
// Quotes are included so that the row scan stops at them and can step over strings. Digits are
// not, so a "0x" number is noticed at its "x".
bool IsLiteralStart(char16_t c) noexcept { return c == u'"' || c == u'#' || c == u'\'' || IsAsciiAlpha(c); }
bool IsNameChar(char16_t c) noexcept { return c == u'-' || c == u'_' || IsLiteralAlnum(c); }
bool IsNumberChar(char16_t c) noexcept { return c == u'.' || IsAsciiDigit(c); }
// A word directly after one of these is taken as part of something longer, so FindColorLiteral
// does not look it up as a name.
bool IsJoiningChar(char16_t c) noexcept { return c == u'*' || c == u'+' || c == u'-' || c == u'.' || c == u'_'; }
char16_t FoldLiteralCase(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

/** Whether `word` (lower case) begins at 1-based column i of T, letter case ignored. */
bool KeywordAt(std::u16string_view T, int i, std::u16string_view word) noexcept {
  // Needs i >= 1, since 0 would wrap round to a huge index. A word that would run past the end of
  // the row does not match.
  const auto from = static_cast<std::size_t>(i - 1);
  if (from + word.size() > T.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (FoldLiteralCase(T[from + k]) != word[k]) return false;
  return true;
}

/** 1-based column of the first `c` at or after column `from`; 0 when none. */
int FindCharFrom(std::u16string_view T, char16_t c, int from) noexcept {
  if (from < 1) from = 1;
  if (from > static_cast<int>(T.size())) return 0;
  const std::size_t at = T.find(c, static_cast<std::size_t>(from - 1));
  return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

/** An integer component: false when empty-and-no-default, fractional or too long. */
bool ComponentValue(const std::u16string& text, int& value) noexcept {
  // Expects only digits and dots, which is what ExtractColorNumber leaves. Nine digits at most
  // keep the sum below within an int (999999999), and "12.5" is refused. On failure `value` is
  // untouched.
  if (text.empty() || text.size() > 9 || text.find(u'.') != std::u16string::npos) return false;
  int v = 0;
  for (const char16_t c : text) v = v * 10 + (c - u'0');
  value = v;
  return true;
}

std::u16string HexPair(int channel) { return colors::HexText(static_cast<std::uint32_t>(LimitTo(channel, 0, 255)), 2); }

/** Answers of the host that are a colour: "#" and six hex digits; anything else is ignored. */
std::u16string ColorOfName(const TColorNameLookUp* lookUp, std::u16string_view name) {
  // Both a null pointer and an empty callback mean that there is no look-up.
  if (lookUp == nullptr || !*lookUp) return {};
  std::u16string value = (*lookUp)(name);
  return colors::IsHashRgbText(value) ? value : std::u16string();
}

// The same callback serves the other direction: it is asked with "#" and digits and should answer
// with a name. An answer that itself begins with "#" is no name and is dropped.
std::u16string NameOfColor(const TColorNameLookUp* lookUp, std::u16string_view hash) {
  if (lookUp == nullptr || !*lookUp) return {};
  std::u16string name = (*lookUp)(hash);
  return !name.empty() && name[0] != u'#' ? name : std::u16string();
}

// Components as text with digits and dots only. They stay text so that the callers can decide what
// an empty one means, and so that the alpha can be shown as it was written.
struct TFunctionalParts {
  std::u16string C1, C2, C3, AlphaText;
  bool HasAlpha = false;
  bool SpaceAfterComma = false;
};

/** The components of the inner text of a functional notation; false without two commas. */
bool SplitFunctional(std::u16string_view inner, TFunctionalParts& parts) {
  const std::size_t c1 = inner.find(u',');
  if (c1 == std::u16string_view::npos) return false;
  const std::size_t c2 = inner.find(u',', c1 + 1);
  if (c2 == std::u16string_view::npos) return false;
  bool s1 = false;
  bool s2 = false;
  bool s3 = false;
  parts.C1 = ExtractColorNumber(inner.substr(0, c1), &s1);
  parts.C2 = ExtractColorNumber(inner.substr(c1 + 1, c2 - c1 - 1), &s2);
  // Runs to the end of the inner text; ExtractColorNumber stops by itself at a third comma.
  parts.C3 = ExtractColorNumber(inner.substr(c2 + 1), &s3);
  // One space in any of the three components is enough. ColorHint uses this to write its notations
  // in the same style.
  parts.SpaceAfterComma = s1 || s2 || s3;
  const std::size_t c3 = inner.find(u',', c2 + 1);
  // At least one character must stand between the second and third comma. "1,2,3,0.5" has the
  // alpha "0.5", while "1,2,,0.5" counts as having none.
  if (c3 != std::u16string_view::npos && c3 >= c2 + 2) {
    parts.HasAlpha = true;
    parts.AlphaText = ExtractColorNumber(inner.substr(c3 + 1));
  }
  return true;
}

// The parenthesis is part of each keyword, so "rgb(" cannot match the start of "rgba(" and the
// order does not matter.
constexpr std::array<std::u16string_view, 6> kScanKeywords = {u"rgb(", u"rgba(", u"hsl(", u"hsla(", u"hsv(", u"hsva("};

/** Step 7 of the row scan for one keyword at column i: the value, or false. */
bool ScanFunctional(std::u16string_view T, int i, std::u16string_view keyword, std::u16string& value, int& first,
                    int& after) {
  const int L = static_cast<int>(keyword.size());
  const int Q = FindCharFrom(T, u')', i + L);
  // FindCharFrom gives 0 when the parenthesis is not closed in this row, which ends here too.
  if (Q <= i) return false;
  // Set before the components are checked, so `first` and `after` mean something only when the
  // result is true.
  first = i;
  after = Q + 1;
  TFunctionalParts parts;
  // For "rgb(1,2,3)" at column 1, L is 4 and Q is 10: the inner text starts at index 4 and has 10
  // - 1 - 4 = 5 characters.
  if (!SplitFunctional(T.substr(static_cast<std::size_t>(i - 1 + L), static_cast<std::size_t>(Q - i - L)), parts))
    return false;
  const bool isRgb = keyword[0] == u'r';
  // A missing component gets a default: 0 for a channel or a hue, 100 for a percentage.
  // PointFunctional has no such defaults and reports an error instead.
  const auto component = [&](std::u16string& text, const char16_t* fallback, int& v) {
    if (text.empty()) text = fallback;
    return ComponentValue(text, v);
  };
  int a = 0;
  int b = 0;
  int c = 0;
  if (!component(parts.C1, u"0", a) || !component(parts.C2, isRgb ? u"0" : u"100", b) ||
      !component(parts.C3, isRgb ? u"0" : u"100", c))
    return false;
  colors::TRgb rgb;
  if (isRgb) {
    // Channels are limited to a byte so that the value keeps two digits per channel.
    rgb = {LimitTo(a, 0, 255), LimitTo(b, 0, 255), LimitTo(c, 0, 255)};
  } else if (keyword[2] == u'l') {
    // The third letter tells hsl from hsv. This conversion takes the hue in degrees, the one for
    // hsv below takes it as a fraction of a turn, so 180 is passed as 0.5.
    rgb = colors::HslDegreesToRgb(a, LimitTo(b, 0, 100) / 100.0, LimitTo(c, 0, 100) / 100.0);
  } else if (!colors::HsvFractionsToRgb(a / 360.0, LimitTo(b, 0, 100) / 100.0, LimitTo(c, 0, 100) / 100.0, rgb)) {
    return false;
  }
  // Channels 16, 32 and 48 give "#102030".
  value = u"#" + HexPair(rgb.Red) + HexPair(rgb.Green) + HexPair(rgb.Blue);
  // Only the keywords ending in "a(" have five characters. A fourth component in "rgb(" is
  // ignored, and "rgba(" without one keeps six digits.
  if (keyword.size() == 5 && parts.HasAlpha) value += colors::AlphaToHex(parts.AlphaText);
  return true;
}

}  // namespace

// The comparison is exact, so the name must be given in lower case.
bool IsStyleSheetSyntax(std::u16string_view name) noexcept { return name == u"css" || name == u"sass" || name == u"less"; }

bool IsValuePosition(std::u16string_view row, int c) noexcept {
  // The nearest deciding character to the left wins. In "color: red" with c = 8 the walk meets ":"
  // at column 6 and answers true; a quote or angle bracket met first answers false. Column 1 is
  // not examined, and a c past the end starts at the last character.
  for (int i = std::min(c, static_cast<int>(row.size())); i >= 2; --i) {
    const char16_t ch = row[static_cast<std::size_t>(i - 1)];
    if (ch == u'"' || ch == u'\'' || ch == u'<' || ch == u'>') return false;
    if (ch == u':' || ch == u'=') return true;
  }
  return false;
}

// Characters other than digits and dots are dropped rather than refused, so " 50%" gives "50".
// `passedSpace` is only ever set to true; the caller has to clear it first.
std::u16string ExtractColorNumber(std::u16string_view s, bool* passedSpace) {
  std::u16string out;
  for (const char16_t c : s) {
    if (c == u',' || c == u')') break;
    if (c == u' ' && passedSpace != nullptr) *passedSpace = true;
    if (IsNumberChar(c)) out += c;
  }
  return out;
}

bool FindColorLiteral(const TColorRowScan& scan, int Start, std::u16string& Value, int& First, int& After) {
  const std::u16string_view T = scan.Row;
  const int N = static_cast<int>(T.size());
  // Has no range check: i must lie between 1 and N, so the loops below test i or k against N
  // first.
  const auto at = [&](int i) { return T[static_cast<std::size_t>(i - 1)]; };
  const auto separator = [&](char16_t c) { return scan.IsTokenSeparator ? scan.IsTokenSeparator(c) : c == u' ' || c == u'\t'; };
  const bool styled = scan.Mode != TColorScanMode::scmGeneric;
  // A literal needs more than one character, so a start at the last column or beyond has nothing
  // to find. Starts below 1 count as 1.
  if (Start >= N) return false;
  int i = std::max(Start, 1);
  while (i < N) {
    while (i <= N && !IsLiteralStart(at(i))) ++i;
    if (i > N) break;
    const char16_t c = at(i);
    // The scan stands on the "x" here, with the "0" one column behind it. Only the lower-case "x"
    // counts.
    const bool zeroX = scan.Mode == TColorScanMode::scmGeneric && i > 1 && c == u'x' && at(i - 1) == u'0';
    // Strings are skipped whole. In Html mode a double quote is not, because attribute values hold
    // colours. Without a closing quote only the quote itself is passed, so the rest of the row is
    // still scanned.
    if ((c == u'"' && scan.Mode != TColorScanMode::scmHtml) || c == u'\'') {
      const int close = FindCharFrom(T, c, i + 1);
      i = close > 0 ? close + 1 : i + 1;
      continue;
    }
    if (scan.Mode == TColorScanMode::scmHtml) {
      if (!scan.InTagOrBlock || !scan.InTagOrBlock(i)) {
        // Plain page text is passed word by word. k + 1 moves on by at least one column even when
        // the character at i is a quote or "#".
        int k = i;
        while (k <= N && IsLiteralAlnum(at(k))) ++k;
        i = k + 1;
        continue;
      }
      if (c == u'"') {
        ++i;
        continue;
      }
    }
    if (styled && c == u'#' && (scan.InValueBlock || IsValuePosition(T, i))) {
      int k = i + 1;
      while (k <= N && colors::IsHexDigit(at(k))) ++k;
      const int digits = k - i - 1;
      // Both neighbours must be separators or the edge of the row, so digits inside a longer token
      // are not taken as a colour.
      if ((i == 1 || separator(at(i - 1))) && (k > N || separator(at(k)))) {
        if (digits == 3 || digits == 4) {
          // Short forms have each digit doubled: "#1af" becomes "#11aaff", and a fourth digit
          // becomes the alpha pair. First and After still describe the short text in the row.
          Value.assign(1, u'#');
          for (int d = i + 1; d < k; ++d) Value.append(2, at(d));
          First = i;
          After = k;
          return true;
        }
        if (digits == 6 || digits == 8) {
          Value = std::u16string(T.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(k - i)));
          First = i;
          After = k;
          return true;
        }
      }
    }
    if (zeroX) {
      int k = i + 1;
      while (k <= N && IsLiteralAlnum(at(k))) ++k;
      // Exactly six characters must follow the "x". For "0x102030" at column 1, i is 2 and k is 9,
      // so 9 - 2 - 1 = 6; First is 1 and After is 9. The digits keep their written order, giving
      // "#102030".
      if (k - i - 1 == 6 && std::all_of(T.begin() + i, T.begin() + (k - 1), colors::IsHexDigit)) {
        Value = u"#" + std::u16string(T.substr(static_cast<std::size_t>(i), 6));
        First = i - 1;
        After = k;
        return true;
      }
    }
    if (IsAsciiAlpha(c)) {
      for (const std::u16string_view keyword : kScanKeywords) {
        if (!KeywordAt(T, i, keyword)) continue;
        // A notation that cannot be read is no literal; the scan then goes on with the word
        // handling below.
        if (ScanFunctional(T, i, keyword, Value, First, After)) return true;
      }
    }
    // Stays 0 unless a whole styled name is to be passed over.
    int wordEnd = 0;
    if (styled) {
      int j = i + 1;
      while (j <= N && IsNameChar(at(j))) ++j;
      // A name counts only in a value position and not directly after a joining character. At
      // column 1 there is nothing to the left, so neither test applies.
      if (!(i > 1 && (IsJoiningChar(at(i - 1)) || !IsValuePosition(T, i)))) {
        // Set even when the look-up finds nothing, so an unknown "dark-red" is passed as a whole
        // and its "red" is not found on its own. A "#" word is passed the same way without a
        // look-up.
        wordEnd = j;
        if (c != u'#') {
          std::u16string found = ColorOfName(scan.LookUp, T.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - i)));
          if (!found.empty()) {
            Value = std::move(found);
            First = i;
            After = j;
            return true;
          }
        }
      }
    }
    int k = i;
    while (k <= N && IsLiteralAlnum(at(k))) ++k;
    // The larger end wins, and the + 1 moves at least one column further, which guarantees that
    // the loop ends.
    i = std::max(k, wordEnd) + 1;
  }
  return false;
}

namespace {

constexpr std::array<std::u16string_view, 7> kPointKeywords = {u"color(", u"rgb(",  u"rgba(", u"hsv(",
                                                               u"hsva(",  u"hsl(", u"hsla("};
// Entry n belongs to kPointKeywords[n], so the two tables must be changed together.
constexpr std::array<TColorType, 7> kPointKinds = {TColorType::clrColor, TColorType::clrRGB,  TColorType::clrRGBA,
                                                   TColorType::clrHSV,   TColorType::clrHSVA, TColorType::clrHSL,
                                                   TColorType::clrHSLA};

bool IsAlphaKind(TColorType t) noexcept {
  return t == TColorType::clrRGBA || t == TColorType::clrHSVA || t == TColorType::clrHSLA || t == TColorType::clrHTMLA;
}

/** The HSV and HSL fields from the RGB fields and the colour. */
void FinishInfo(TColorHintInfo& info) {
  const colors::THsv255 hsv = colors::RgbToHsv(info.RGB_Red, info.RGB_Green, info.RGB_Blue);
  info.HSV_Hue = hsv.Hue;
  info.HSV_Sat = colors::PercentOf255(hsv.Sat);
  info.HSV_Val = colors::PercentOf255(hsv.Val);
  const colors::TRgb rgb = colors::ChannelsOf(info.Color);
  const colors::THsl100 hsl = colors::RgbToHsl(rgb.Red, rgb.Green, rgb.Blue);
  info.HSL_Hue = hsl.Hue;
  info.HSL_Sat = hsl.Sat;
  info.HSL_Lum = hsl.Lum;
}

void SetChannels(TColorHintInfo& info, colors::TRgb rgb) {
  info.Color = colors::ColorOf(rgb.Red, rgb.Green, rgb.Blue);
  info.RGB_Red = rgb.Red;
  info.RGB_Green = rgb.Green;
  info.RGB_Blue = rgb.Blue;
}

// Needs at least six hex digits, which the callers have checked, so the results of ReadHex are
// dropped. Digits after the sixth, the alpha, are ignored. "102030" gives 16, 32 and 48.
colors::TRgb RgbOfDigits(std::u16string_view d) {
  std::uint32_t r = 0;
  std::uint32_t g = 0;
  std::uint32_t b = 0;
  static_cast<void>(colors::ReadHex(d.substr(0, 2), r));
  static_cast<void>(colors::ReadHex(d.substr(2, 2), g));
  static_cast<void>(colors::ReadHex(d.substr(4, 2), b));
  return {static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)};
}

std::u16string Hex6Of(const colors::TRgb& rgb) { return HexPair(rgb.Red) + HexPair(rgb.Green) + HexPair(rgb.Blue); }

/** 1-based column of the last `word` (letter case ignored) that ends at or before column X. */
int LastKeywordBefore(std::u16string_view T, int X, std::u16string_view word) noexcept {
  // The first p tried is the one where the word ends exactly at X. A pointer on the letters of
  // "rgb(" is therefore not yet inside the notation; from the parenthesis on it is.
  for (int p = X - static_cast<int>(word.size()) + 1; p >= 1; --p)
    if (KeywordAt(T, p, word)) return p;
  return 0;
}

// NotHere lets ColorAtPoint try its other readings, while Error ends the search without a colour.
enum class TFunctionalOutcome { NotHere, Found, Error };

TFunctionalOutcome PointFunctional(std::u16string_view T, int X, int Y, TColorHintInfo& info,
                                   const TColorPointContext& context) {
  for (std::size_t n = 0; n < kPointKeywords.size(); ++n) {
    const std::u16string_view K = kPointKeywords[n];
    const int P = LastKeywordBefore(T, X, K);
    if (P == 0) continue;
    const int Q = FindCharFrom(T, u')', P + static_cast<int>(K.size()));
    // A closing parenthesis left of X means that the notation ended before the pointer.
    if (Q == 0 || X > Q) continue;
    info.PosY = Y;
    info.PosX = P;
    info.PosLen = Q - P + 1;
    const int innerFrom = P - 1 + static_cast<int>(K.size());
    TFunctionalParts parts;
    if (!SplitFunctional(T.substr(static_cast<std::size_t>(innerFrom), static_cast<std::size_t>(Q - 1 - innerFrom)), parts))
      continue;
    info.SpaceAfterComma = parts.SpaceAfterComma;
    int a = 0;
    int b = 0;
    int c = 0;
    // An empty, fractional or overlong component stops here. The position fields are already
    // filled then, but TypeUnderCursor is still clrNone.
    if (!ComponentValue(parts.C1, a) || !ComponentValue(parts.C2, b) || !ComponentValue(parts.C3, c))
      return TFunctionalOutcome::Error;
    const TColorType kind = kPointKinds[n];
    colors::TRgb rgb;
    switch (kind) {
      case TColorType::clrHSV:
      case TColorType::clrHSVA:
        // This conversion takes saturation and value up to 255 instead of fractions: 50 percent is
        // 127.5, rounded to the even 128.
        rgb = colors::HsvToRgb(a, colors::RoundHalfEven(LimitTo(b, 0, 100) / 100.0 * 255),
                               colors::RoundHalfEven(LimitTo(c, 0, 100) / 100.0 * 255));
        break;
      case TColorType::clrHSL:
      case TColorType::clrHSLA:
        rgb = colors::HslToRgb(a / 360.0, LimitTo(b, 0, 100) / 100.0, LimitTo(c, 0, 100) / 100.0);
        break;
      default:
        // Also serves "color(", whose three components are read as red, green and blue.
        rgb = {LimitTo(a, 0, 255), LimitTo(b, 0, 255), LimitTo(c, 0, 255)};
        break;
    }
    SetChannels(info, rgb);
    info.TypeUnderCursor = kind;
    const std::u16string hex6 = Hex6Of(rgb);
    info.HTML_Hex = u"#" + hex6;
    // Looked up before the alpha digits are added, because names belong to six-digit colours.
    info.HTML_Name = NameOfColor(context.LookUp, info.HTML_Hex);
    if (IsAlphaKind(kind)) {
      info.Alpha = colors::AlphaToByte(parts.AlphaText);
      // The alpha text is kept as written for the rgba, hsva and hsla notations; only the hex
      // forms get it converted to digits.
      info.RGB_Alpha = info.HSV_Alpha = info.HSL_Alpha = parts.AlphaText;
      const std::u16string alphaHex = colors::AlphaToHex(parts.AlphaText);
      info.HTML_Hex += alphaHex;
      info.HEX_Value = std::u16string(context.HexPrefix) + hex6 + alphaHex;
    } else {
      info.HEX_Value = std::u16string(context.HexPrefix) + hex6;
    }
    FinishInfo(info);
    return TFunctionalOutcome::Found;
  }
  return TFunctionalOutcome::NotHere;
}

// Reads hex after "$", "x" or "0x", otherwise decimal. Nine decimal digits at most fit 32 bits,
// and `value` is not written when a decimal number is refused.
bool ReadPlainInteger(std::u16string_view w, std::uint32_t& value) {
  if (w.empty()) return false;
  std::u16string_view digits = w;
  bool hex = false;
  if (digits[0] == u'$' || digits[0] == u'x' || digits[0] == u'X') {
    digits.remove_prefix(1);
    hex = true;
  } else if (digits.size() > 2 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X')) {
    digits.remove_prefix(2);
    hex = true;
  }
  if (hex) return colors::ReadHex(digits, value);
  if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit)) return false;
  std::uint32_t v = 0;
  for (const char16_t c : digits) v = v * 10 + (c - u'0');
  value = v;
  return true;
}

}  // namespace

TColorValue ColorAtPoint(std::u16string_view T, int X, int Y, TColorHintInfo& info, const TColorPointContext& context) {
  // The record may still hold an earlier colour, so these fields are put back to an opaque white
  // without a position before any return.
  info.TypeUnderCursor = TColorType::clrNone;
  info.SpaceAfterComma = false;
  info.HTML_Name.clear();
  info.Color = 0xFFFFFF;
  info.Alpha = 255;
  info.HEX_Value = u"#ffffff";
  info.RGB_Red = info.RGB_Green = info.RGB_Blue = 255;
  info.PosLen = info.PosX = info.PosY = 0;

  const bool lookUps = context.LookUp != nullptr && static_cast<bool>(*context.LookUp);
  const int N = static_cast<int>(T.size());
  if (N == 0 || X < 1 || X > N) return kNoColorValue;
  const bool isHtml = context.HasSyntax && context.SyntaxName == u"Html";
  // Names can be resolved only through the host, so without a look-up there is no style context.
  // Html counts only inside a tag and at a value position.
  const bool styleContext =
      context.HasSyntax && lookUps && (IsStyleSheetSyntax(context.SyntaxName) || (isHtml && context.InTag && IsValuePosition(T, X)));
  const std::u16string_view prefix = context.HexPrefix.empty() ? std::u16string_view(u"#") : context.HexPrefix;
  info.HEX_Value = std::u16string(prefix);
  // PointFunctional reads the prefix from its context, so it gets a copy in which an empty prefix
  // has become "#".
  TColorPointContext ctx = context;
  ctx.HexPrefix = prefix;

  // Must come first: with the pointer on the 20 of "rgb(10,20,30)" the steps below would see only
  // a plain number.
  switch (PointFunctional(T, X, Y, info, ctx)) {
    case TFunctionalOutcome::Found: return info.Color;
    case TFunctionalOutcome::Error: return kNoColorValue;
    case TFunctionalOutcome::NotHere: break;
  }

  const auto at = [&](int i) { return T[static_cast<std::size_t>(i - 1)]; };
  const auto inPrefix = [&](char16_t c) { return prefix.find(c) != std::u16string_view::npos; };
  // In a style context any letter or digit extends the word, so that names are read whole.
  // Elsewhere only hex digits and characters of the prefix do.
  const auto takenLeft = [&](char16_t c) {
    if (c == u'#' || inPrefix(c)) return true;
    return styleContext ? IsLiteralAlnum(c) : colors::IsHexDigit(c);
  };
  // S and E start crossed, so E < S means that no word was found. In "a #1af" with X = 5, S moves
  // to 3 and stops at the "#", E moves to 6, and the word is "#1af". E grows over letters and
  // digits only, so a pointer on the "#" itself finds nothing.
  int S = X + 1;
  for (int i = X; i >= 1 && takenLeft(at(i)); --i) {
    S = i;
    if (at(i) == u'#') break;
  }
  int E = X - 1;
  for (int i = X; i <= N && IsLiteralAlnum(at(i)); ++i) E = i;
  if (E < S) return kNoColorValue;
  const std::u16string_view W = T.substr(static_cast<std::size_t>(S - 1), static_cast<std::size_t>(E - S + 1));
  info.PosY = Y;
  info.PosX = S;
  info.PosLen = E - S + 1;

  // "#" literal.
  if (W[0] == u'#' && (!isHtml || (context.InTag && IsValuePosition(T, X)))) {
    std::u16string digits;
    std::size_t k = 1;
    while (k < W.size() && colors::IsHexDigit(W[k])) digits += W[k++];
    // A letter or digit after the hex digits makes it another kind of word, so "#12g" is not read
    // as a short form.
    const bool clean = k == W.size() || !IsLiteralAlnum(W[k]);
    if (clean && (digits.size() == 3 || digits.size() == 4)) {
      std::u16string doubled;
      for (const char16_t c : digits) doubled.append(2, c);
      digits = doubled;
    }
    if (clean && (digits.size() == 6 || digits.size() == 8)) {
      const colors::TRgb rgb = RgbOfDigits(digits);
      SetChannels(info, rgb);
      std::u16string alphaText;
      if (digits.size() == 8) {
        std::uint32_t a = 255;
        static_cast<void>(colors::ReadHex(std::u16string_view(digits).substr(6, 2), a));
        info.TypeUnderCursor = TColorType::clrHTMLA;
        info.Alpha = static_cast<int>(a);
        // The byte is turned into text for the functional notations. With six digits the text
        // stays empty and Alpha keeps the 255 set at the start.
        alphaText = colors::AlphaText(info.Alpha);
      } else {
        info.TypeUnderCursor = TColorType::clrHTML;
      }
      info.RGB_Alpha = info.HSV_Alpha = info.HSL_Alpha = alphaText;
      info.HTML_Name = NameOfColor(context.LookUp, u"#" + digits.substr(0, 6));
      info.HTML_Hex = u"#" + digits;
      info.HEX_Value = std::u16string(prefix) + digits;
      FinishInfo(info);
      return info.Color;
    }
  }

  // Colour name.
  if (styleContext) {
    const int colon = FindCharFrom(T, u':', 1);
    // With a colon in the row only words after the first one are names: in "color: red" the word
    // at column 8 is looked up and "color" is not. A row without a colon has no such limit.
    if (colon == 0 || info.PosX > colon) {
      const std::u16string value = ColorOfName(context.LookUp, W);
      // An unknown name ends the search; the word is not tried as a number afterwards.
      if (value.empty()) return kNoColorValue;
      info.HTML_Hex = value;
      SetChannels(info, RgbOfDigits(std::u16string_view(value).substr(1)));
      info.TypeUnderCursor = TColorType::clrHTMLName;
      // Asked again from the colour, so the record holds the host's name for it and not the word
      // as typed.
      info.HTML_Name = NameOfColor(context.LookUp, info.HTML_Hex);
      info.HEX_Value = std::u16string(prefix) + value.substr(1);
      FinishInfo(info);
      return info.Color;
    }
  }

  // A number in the syntax's hex notation.
  {
    // First place in the word where the prefix stands, letter case ignored; npos when there is
    // none.
    std::size_t F = std::u16string_view::npos;
    for (std::size_t p = 0; p + prefix.size() <= W.size() && F == std::u16string_view::npos; ++p) {
      if (std::equal(prefix.begin(), prefix.end(), W.begin() + static_cast<std::ptrdiff_t>(p),
                     [](char16_t x, char16_t y) { return FoldLiteralCase(x) == FoldLiteralCase(y); }))
        F = p;
    }
    if (F != std::u16string_view::npos) {
      std::size_t end = F + prefix.size();
      while (end < W.size() && colors::IsHexDigit(W[end])) ++end;
      info.PosY = Y;
      // The position is narrowed from the word to the prefix and its digits. It stays so even when
      // the digit count is not six and the search goes on.
      info.PosX = S + static_cast<int>(F);
      info.PosLen = static_cast<int>(end - F);
      const std::u16string_view literal = W.substr(F, end - F);
      if (literal.size() == prefix.size() + 6) {
        const std::u16string_view digits = literal.substr(prefix.size());
        info.HEX_Value = std::u16string(literal);
        info.HTML_Hex = u"#" + std::u16string(digits);
        SetChannels(info, RgbOfDigits(digits));
        info.TypeUnderCursor = TColorType::clrRGB;
        info.HTML_Name = NameOfColor(context.LookUp, info.HTML_Hex);
        FinishInfo(info);
        return info.Color;
      }
    }
  }

  // A plain integer fills the record but is never shown as a colour.
  std::uint32_t n = 0;
  // A plain number holds red in its lowest byte, so the pairs are swapped for the web form: 16 is
  // "000010" in hex and becomes "#100000". HEX_Value keeps the order of the number.
  if (ReadPlainInteger(W, n) && n <= 0xFFFFFFu) {
    const std::u16string hx = colors::HexText(n, 6);
    info.HTML_Hex = u"#" + hx.substr(4, 2) + hx.substr(2, 2) + hx.substr(0, 2);
    info.HEX_Value = std::u16string(prefix) + hx;
    info.TypeUnderCursor = TColorType::clrRGB;
    SetChannels(info, colors::ChannelsOf(static_cast<TColorValue>(n)));
    info.HTML_Name = NameOfColor(context.LookUp, info.HTML_Hex);
    FinishInfo(info);
  }
  return kNoColorValue;
}

}  // namespace wexo
