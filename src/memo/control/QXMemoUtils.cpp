/** @file QXMemoUtils.cpp */
#include "memo/control/QXMemoUtils.h"

#include "platform/NaturalCompare.h"
#include "platform/qt/Canvas.h"
#include "text/codepages/CharsetMap.h"
#include "text/strings/QXUnicodeStrings.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace wexo {

namespace {

// SkipBlanks is the one caller; the two Trim functions carry their own lists because they treat
// tabs differently, so a further blank character has to be added there as well.
constexpr bool isBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\u00A0'; }

/** floor(a / b) for b > 0. */
constexpr int floorDiv(int a, int b) noexcept {
  const int q = a / b;
  // Integer division truncates toward zero, so a negative quotient with a remainder goes one
  // lower: -7 / 2 gives q = -3 and returns -4.
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The function-local static is built on first use, thread-safely, so a call during static
// initialization also finds a live mutex.
std::mutex& dataFolderLock() {
  static std::mutex lock;
  return lock;
}

// Hands out a bare reference: hold dataFolderLock() for as long as it is used.
std::u16string& dataFolder() {
  static std::u16string folder;
  return folder;
}

}  // namespace

int SkipBlanks(std::u16string_view S, int Index) noexcept {
  const int length = static_cast<int>(S.size());
  // An Index already past the end comes back unchanged, because the loop never runs.
  if (Index < 1) Index = 1;
  while (Index <= length && isBlank(S[static_cast<std::size_t>(Index - 1)])) ++Index;
  return Index;
}

bool MatchMarkerAt(std::u16string_view Marker, std::u16string_view Line, int Index, int LineLen, bool bCaseSensitive) {
  const int length = static_cast<int>(Marker.size());
  // A length beyond the text handed in would read past it.
  LineLen = std::min(LineLen, static_cast<int>(Line.size()));
  // The last unit compared is Index + length - 1: with LineLen 5, a two-unit marker fits at 4 but
  // not at 5. An empty marker never matches.
  if (length == 0 || length > LineLen || Index < 1 || Index + length - 1 > LineLen) return false;
  const std::u16string_view part = Line.substr(static_cast<std::size_t>(Index - 1), Marker.size());
  if (bCaseSensitive) return part == Marker;
  // Case is folded one UTF-16 unit at a time, so letters stored as surrogate pairs must match
  // exactly.
  for (std::size_t i = 0; i < Marker.size(); ++i)
    if (u_tolower(part[i]) != u_tolower(Marker[i])) return false;
  return true;
}

bool MatchBlockMarker(std::u16string_view Marker, std::u16string_view Line, int Index, int LineLen) noexcept {
  LineLen = std::min(LineLen, static_cast<int>(Line.size()));
  if (Marker.empty() || Index < 1) return false;
  std::size_t spaces = 0;
  while (spaces < Marker.size() && Marker[spaces] == u' ') ++spaces;
  // With LineLen at 0 or below this branch returns false, as Index + size - 1 is at least 1.
  if (spaces == 0 || LineLen <= 0) {
    if (Index + static_cast<int>(Marker.size()) - 1 > LineLen) return false;
    return Line.substr(static_cast<std::size_t>(Index - 1), Marker.size()) == Marker;
  }
  // The leading spaces stand before Index: only the rest of the marker must fit from there.
  const std::u16string_view rest = Marker.substr(spaces);
  // For a marker of spaces alone, rest is empty and Index may be LineLen + 1. The check also keeps
  // the backward scan and the substr inside Line.
  if (Index + static_cast<int>(rest.size()) - 1 > LineLen) return false;
  std::size_t before = 0;
  // Counts the whole run of spaces, not just the number needed: a marker of two spaces and "x"
  // matches "a  x" at 4, but three spaces before the "x" fail.
  for (int i = Index - 1; i >= 1 && Line[static_cast<std::size_t>(i - 1)] == u' '; --i) ++before;
  return before == spaces && Line.substr(static_cast<std::size_t>(Index - 1), rest.size()) == rest;
}

TColor BlendColorsByAlpha(TColor Color1, TColor Color2, int Alpha) {
  const TColor c1 = platform::qt::colorToRGB(Color1);
  const TColor c2 = platform::qt::colorToRGB(Color2);
  // Only the low byte counts: 256 becomes 0 and -1 becomes 255.
  const int alpha = Alpha & 0xFF;
  // Flooring keeps the result between b and a, so no clamp is needed. As alpha stops at 255,
  // mixing 255 over 0 reaches 254, while 0 over 255 does reach 0.
  const auto mix = [alpha](int a, int b) { return b + floorDiv((a - b) * alpha, 256); };
  return platform::qt::RGB(mix(platform::qt::GetRValue(c1), platform::qt::GetRValue(c2)),
                           mix(platform::qt::GetGValue(c1), platform::qt::GetGValue(c2)),
                           mix(platform::qt::GetBValue(c1), platform::qt::GetBValue(c2)));
}

TColor BlendColorsByPercent(TColor Color1, TColor Color2, int Percent) {
  // Percent × 2.55 in exact arithmetic, halves to even: 50 % is 127.5, which gives 128.
  const int scaled = std::clamp(Percent, 0, 100) * 255;
  int alpha = scaled / 100;
  const int remainder = scaled % 100;
  // 10 % is 25 remainder 50, and odd 25 goes up to 26; 30 % is 76 remainder 50, and even 76 stays.
  if (remainder > 50 || (remainder == 50 && alpha % 2 != 0)) ++alpha;
  return BlendColorsByAlpha(Color1, Color2, alpha);
}

TColor IndentGuideColor(int Level) noexcept {
  using platform::qt::RGB;
  // Colours do not cycle past 9: a level without a case, such as 10 or -4, gets the default blue.
  switch (Level) {
    case -3: return RGB(255, 0, 0);
    case -2: return RGB(255, 140, 0);
    case -1: return RGB(0, 191, 255);
    case 0: case 4: case 8: return RGB(34, 139, 34);
    case 1: return RGB(147, 112, 219);
    case 2: case 6: return RGB(255, 140, 0);
    case 3: case 7: return RGB(65, 105, 225);
    case 5: case 9: return RGB(106, 90, 205);
    default: return RGB(0, 0, 255);
  }
}

std::string UnicodeToCodePageString(std::u16string_view Text, int CodePage) {
  if (Text.empty()) return {};
  return CharsetMap::UnicodeToMultiByteString(Text, CodePage & 0xFFFF);
}

int CodePageToUnicodeString(std::string_view Source, std::u16string& Dest, int CodePage) {
  if (Source.empty()) return 0;
  std::u16string text;
  // Decoding goes to a local string so that a failure leaves Dest as it was; success replaces its
  // contents.
  if (!CharsetMap::MultiByteToUnicodeString(Source, text, CodePage & 0xFFFF)) return 0;
  Dest = std::move(text);
  return static_cast<int>(Dest.size());
}

std::u16string GetMemoDataFolder() {
  const std::lock_guard guard(dataFolderLock());
  // The returned copy is made before the guard releases the lock.
  return dataFolder();
}

void SetMemoDataFolder(std::u16string_view folder) {
  const std::lock_guard guard(dataFolderLock());
  dataFolder() = folder;
}

std::u16string TrimLeadingBlanks(std::u16string_view S, bool bTabs) {
  std::size_t i = 0;
  while (i < S.size() && (S[i] == u' ' || S[i] == u'\u00A0' || (bTabs && S[i] == u'\t'))) ++i;
  return std::u16string(S.substr(i));
}

std::u16string TrimTrailingBlanks(std::u16string_view S) {
  // n is the count of units kept; testing n > 0 first stops the unsigned index from wrapping on an
  // all-blank string.
  std::size_t n = S.size();
  while (n > 0 && (S[n - 1] == u' ' || S[n - 1] == u'\u00A0')) --n;
  return std::u16string(S.substr(0, n));
}

std::int64_t GetFileSizeByName(std::u16string_view Path) {
  if (Path.empty()) return -1;
  std::error_code error;
  const std::filesystem::path path{std::u16string(Path)};
  // The error_code overloads report failure without throwing, so a missing file ends here as -1.
  if (!std::filesystem::is_regular_file(path, error)) return -1;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // The file can vanish after the check above. An empty file gives 0, so callers must test for a
  // negative value.
  if (error) return -1;
  return static_cast<std::int64_t>(size);
}

void DrawGradientRect(platform::qt::TCanvas& Canvas, TColor FromColor, TColor ToColor, int Bands,
                      const platform::TRect& Rect, bool bHorizontal) {
  int bands = Bands & 0xFFFF;
  if (bands == 0) bands = 1;
  const TColor from = platform::qt::colorToRGB(FromColor);
  const TColor to = platform::qt::colorToRGB(ToColor);
  // Dividing by bands, not bands - 1, leaves the last band one step short of ToColor: 0 to 255 in
  // 4 bands gives 0, 64, 128, 191. A single band is plain FromColor.
  const double stepR = static_cast<double>(platform::qt::GetRValue(to) - platform::qt::GetRValue(from)) / bands;
  const double stepG = static_cast<double>(platform::qt::GetGValue(to) - platform::qt::GetGValue(from)) / bands;
  const double stepB = static_cast<double>(platform::qt::GetBValue(to) - platform::qt::GetBValue(from)) / bands;
  const double bandSize =
      static_cast<double>(bHorizontal ? Rect.Right - Rect.Left : Rect.Bottom - Rect.Top) / bands;
  // The extra pixel closes gaps left by rounded starts: 10 pixels in 4 bands start at 0, 2, 5, 8
  // with length 3, and each later band paints over the overlap.
  const int bandLength = static_cast<int>(std::trunc(bandSize)) + 1;
  const int start = bHorizontal ? Rect.Left : Rect.Top;
  const int farEdge = bHorizontal ? Rect.Right : Rect.Bottom;
  for (int i = 0; i < bands; ++i) {
    const auto channel = [i](int base, double step) {
      return std::clamp(base + static_cast<int>(std::nearbyint(step * i)), 0, 255);
    };
    const TColor color = platform::qt::RGB(channel(platform::qt::GetRValue(from), stepR),
                                           channel(platform::qt::GetGValue(from), stepG),
                                           channel(platform::qt::GetBValue(from), stepB));
    // The pen takes the fill colour so that no outline shows between bands.
    Canvas.Pen().Color = color;
    Canvas.Pen().Style = platform::qt::TPenStyle::psSolid;
    Canvas.Brush().Color = color;
    Canvas.Brush().Style = platform::qt::TBrushStyle::bsSolid;
    const int bandStart = start + static_cast<int>(std::nearbyint(i * bandSize));
    const int bandEnd = std::min(bandStart + bandLength, farEdge);
    // Skips bands that round onto the far edge, and all bands of an empty or reversed Rect.
    if (bandEnd <= bandStart) continue;
    if (bHorizontal)
      Canvas.Rectangle({bandStart, Rect.Top, bandEnd, Rect.Bottom});
    else
      Canvas.Rectangle({Rect.Left, bandStart, Rect.Right, bandEnd});
  }
}

int CompareStringsLogical(std::u16string_view S1, std::u16string_view S2) {
  return platform::naturalCompare(S1, S2);
}

int CompareStringsLogical(const TElWideStrings& List, int Index1, int Index2) {
  const int count = List.Count();
  // These indexes are 0-based, unlike string indexes. A bad one yields 0, the same result as equal
  // items.
  if (Index1 < 0 || Index1 >= count || Index2 < 0 || Index2 >= count) return 0;
  return platform::naturalCompare(List.Get(Index1), List.Get(Index2));
}

}  // namespace wexo
