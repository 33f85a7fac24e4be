/** @file Fonts.cpp */
#include "platform/qt/Fonts.h"

#include <QFontDatabase>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace wexo::platform::qt {

namespace {

// Turns a TFont description into a QFont and answers questions about the installed families. A
// requested name goes through SubstituteFontFamily, which looks it up in the font database without
// regard to case and falls back to a small table of look-alikes. TFont's setters bump a change
// count when a value really differs, and ToQFont rebuilds its cached QFont only when that count
// has moved. Points and pixels are converted with MulDiv at the font's own pixels per inch.
QString fontQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string fromQString(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

struct FamilySubstitute {
  const char16_t* Name;
  const char16_t* Installed;
};

// Windows families the settings name, and the installed faces that draw like them.
constexpr std::array<FamilySubstitute, 5> kSubstitutes{{
    {u"Courier New", u"Liberation Mono"},
    {u"Consolas", u"DejaVu Sans Mono"},
    {u"Tahoma", u"DejaVu Sans"},
    {u"Segoe UI", u"DejaVu Sans"},
    {u"Lucida Console", u"DejaVu Sans Mono"},
}};

// Returns the database's own spelling of the name, or an empty string when no family matches.
// Callers use the empty result as "not installed".
QString installedFamily(const QString& family) {
  const QStringList families = QFontDatabase::families();
  for (const QString& candidate : families)
    if (candidate.compare(family, Qt::CaseInsensitive) == 0) return candidate;
  return {};
}

// An installed font that draws emoji in colour; empty when there is none. Fonts that draw text
// commonly hold a few emoji in outline only, and the system's own fallback would take those.
const QString& colourEmojiFamily() {
  // The search runs once per process, so a colour font installed later is not noticed until the
  // next start.
  static const QString family = [] {
    const QStringList families = QFontDatabase::families();
    for (const char* preferred : {"Noto Color Emoji", "Twemoji", "JoyPixels", "EmojiOne Color", "Apple Color Emoji"}) {
      const QString name = QString::fromLatin1(preferred);
      for (const QString& candidate : families)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) return candidate;
    }
    // None of the preferred names is present, so the first family with "Color Emoji" anywhere in
    // its name will do.
    for (const QString& candidate : families)
      if (candidate.contains(QStringLiteral("Color Emoji"), Qt::CaseInsensitive)) return candidate;
    return QString();
  }();
  return family;
}

}  // namespace

int MulDiv(int a, int b, int c) noexcept {
  if (c == 0) return 0;
  const long long product = static_cast<long long>(a) * b;
  // Adding half the divisor before the truncating division rounds to nearest. Signs are set aside
  // first, so halves move away from zero: MulDiv(10, 96, 72) gives (960 + 36) / 72 = 13.
  const long long half = std::llabs(static_cast<long long>(c)) / 2;
  const bool negative = (product < 0) != (c < 0);
  const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
  return static_cast<int>(negative ? -magnitude : magnitude);
}

std::u16string SubstituteFontFamily(std::u16string_view family) {
  const QString name = fontQString(family);
  // An installed family keeps the caller's spelling; only a look-alike from the table comes back
  // in the database's spelling.
  if (!name.isEmpty() && !installedFamily(name).isEmpty()) return std::u16string(family);
  for (const FamilySubstitute& substitute : kSubstitutes) {
    if (name.compare(QString::fromUtf16(substitute.Name), Qt::CaseInsensitive) != 0) continue;
    const QString installed = installedFamily(QString::fromUtf16(substitute.Installed));
    if (!installed.isEmpty()) return fromQString(installed);
  }
  return std::u16string(family);
}

bool IsFontFamilyInstalled(std::u16string_view family) {
  return !family.empty() && !installedFamily(fontQString(family)).isEmpty();
}

bool HasFontFaceOfWeight(std::u16string_view family, int weight) {
  const QString installed = installedFamily(fontQString(family));
  if (installed.isEmpty()) return false;
  const QStringList styles = QFontDatabase::styles(installed);
  for (const QString& style : styles)
    if (QFontDatabase::weight(installed, style) == weight) return true;
  return false;
}

// Size 10 gives height -13, which equals the default, so the change count can still be 0 after
// construction.
TFont::TFont(std::u16string_view name, int size) : FName(name) { SetSize(size); }

void TFont::Changed() noexcept { ++FChangeCount; }

void TFont::SetName(std::u16string_view value) {
  if (FName == value) return;
  FName = value;
  Changed();
}

int TFont::Size() const noexcept { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int value) { SetHeight(-MulDiv(value, FPixelsPerInch, 72)); }

void TFont::SetHeight(int value) {
  if (FHeight == value) return;
  FHeight = value;
  Changed();
}

void TFont::SetPixelsPerInch(int value) {
  if (value < 1) value = 96;
  if (FPixelsPerInch == value) return;
  // The point size must be read before the resolution changes, since Size() divides by it.
  // Rounding to whole points can shift the height: -14 at 96 reads as 11 points and becomes -29 at
  // 192, not -28.
  const int size = Size();
  FPixelsPerInch = value;
  FHeight = -MulDiv(size, FPixelsPerInch, 72);
  Changed();
}

void TFont::SetStyle(TFontStyles value) {
  if (FStyle == value) return;
  FStyle = value;
  Changed();
}

void TFont::SetWeight(int value) {
  value = std::clamp(value, 1, 1000);
  if (FWeight == value) return;
  FWeight = value;
  Changed();
}

void TFont::SetColor(TColor value) {
  if (FColor == value) return;
  FColor = value;
  Changed();
}

void TFont::SetQuality(TFontQuality value) {
  if (FQuality == value) return;
  FQuality = value;
  Changed();
}

void TFont::Assign(const TFont& source) {
  if (this == &source) return;
  FName = source.FName;
  FHeight = source.FHeight;
  FPixelsPerInch = source.FPixelsPerInch;
  FStyle = source.FStyle;
  FWeight = source.FWeight;
  FColor = source.FColor;
  FQuality = source.FQuality;
  // Counts as a change even when the source looks the same, so the cached QFont is rebuilt at the
  // next use.
  Changed();
}

int TFont::EffectiveWeight() const noexcept {
  // Only the regular weight is lifted by fsBold; an explicit 300 or 600 is drawn as set, bold or
  // not.
  return (FStyle & fsBold) != 0 && FWeight == 400 ? 700 : FWeight;
}

QFont TFont::ToQFont() const {
  // The cached count starts at the largest 64-bit value, so a new font with change count 0 does
  // not match and is built on first use.
  if (FQFontCount == FChangeCount) return FQFont;
  QFont font(fontQString(SubstituteFontFamily(FName)));
  // Characters the family lacks look for emoji in the colour font before any other.
  if (!colourEmojiFamily().isEmpty()) font.setFamilies({font.family(), colourEmojiFamily()});
  // A zero height asks for the default size, as the system font mapper does.
  const int pixels = FHeight == 0 ? MulDiv(10, FPixelsPerInch, 72) : std::abs(FHeight);
  // Qt accepts only pixel sizes above zero, and the default size can round down to 0 at a tiny
  // resolution: MulDiv(10, 3, 72) is 66 / 72 = 0.
  font.setPixelSize(std::max(1, pixels));
  font.setWeight(static_cast<QFont::Weight>(EffectiveWeight()));
  font.setItalic((FStyle & fsItalic) != 0);
  font.setUnderline((FStyle & fsUnderline) != 0);
  font.setStrikeOut((FStyle & fsStrikeOut) != 0);
  // Whole-pixel advances keep the columns of a fixed-pitch font on its cells.
  font.setHintingPreference(QFont::PreferFullHinting);
  // The default and proof qualities set no strategy and leave smoothing to Qt.
  switch (FQuality) {
    case TFontQuality::fqNonAntialiased:
    case TFontQuality::fqDraft: font.setStyleStrategy(QFont::NoAntialias); break;
    case TFontQuality::fqAntialiased:
    case TFontQuality::fqClearType:
    case TFontQuality::fqClearTypeNatural: font.setStyleStrategy(QFont::PreferAntialias); break;
    default: break;
  }
  FQFont = font;
  FQFontCount = FChangeCount;
  return FQFont;
}

}  // namespace wexo::platform::qt
