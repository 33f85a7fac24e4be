/** @file Fonts.h
 *  A font as the drawing code describes it (family, size in points or height in pixels, style,
 *  weight, colour, quality) and the questions asked of the installed fonts. Families that the
 *  settings name but Linux lacks are drawn with installed look-alikes. */
#pragma once

#include "platform/qt/Colors.h"

#include <QFont>

#include <cstdint>
#include <string>
#include <string_view>

namespace wexo::platform::qt {

using TFontStyles = unsigned;
inline constexpr TFontStyles fsBold = 1u;
inline constexpr TFontStyles fsItalic = 2u;
inline constexpr TFontStyles fsUnderline = 4u;
inline constexpr TFontStyles fsStrikeOut = 8u;

enum class TFontQuality : std::uint8_t {
  fqDefault,
  fqDraft,
  fqProof,
  fqNonAntialiased,
  fqAntialiased,
  fqClearType,
  fqClearTypeNatural
};

/** Windows' MulDiv: a × b / c rounded half away from zero; 0 when c is 0. */
[[nodiscard]] int MulDiv(int a, int b, int c) noexcept;

/** The installed family that stands for `family`: itself when installed, else the look-alike
 *  ("Courier New" → Liberation Mono, "Consolas" → DejaVu Sans Mono, "Tahoma" and "Segoe UI" →
 *  DejaVu Sans), else the name unchanged for the font mapper to resolve. */
[[nodiscard]] std::u16string SubstituteFontFamily(std::u16string_view family);
/** Whether a family of exactly this name (case-insensitive) is installed. */
[[nodiscard]] bool IsFontFamilyInstalled(std::u16string_view family);
/** Whether the installed family has a face of exactly this weight (100 … 900). */
[[nodiscard]] bool HasFontFaceOfWeight(std::u16string_view family, int weight);

class TFont {
public:
  TFont() = default;
  TFont(std::u16string_view name, int size);

  [[nodiscard]] const std::u16string& Name() const noexcept { return FName; }
  void SetName(std::u16string_view value);
  /** Size in points at PixelsPerInch; negative heights (character height) are the usual form. */
  [[nodiscard]] int Size() const noexcept;
  void SetSize(int value);
  /** Height in pixels: negative for the character height, positive for the cell height. */
  [[nodiscard]] int Height() const noexcept { return FHeight; }
  void SetHeight(int value);
  [[nodiscard]] int PixelsPerInch() const noexcept { return FPixelsPerInch; }
  /** Keeps the size in points (the height follows). Values below 1 count as 96. */
  void SetPixelsPerInch(int value);
  [[nodiscard]] TFontStyles Style() const noexcept { return FStyle; }
  void SetStyle(TFontStyles value);
  /** 100 … 1000; 400 is regular. With fsBold and weight 400 the font draws at 700. */
  [[nodiscard]] int Weight() const noexcept { return FWeight; }
  void SetWeight(int value);
  [[nodiscard]] TColor Color() const noexcept { return FColor; }
  void SetColor(TColor value);
  [[nodiscard]] TFontQuality Quality() const noexcept { return FQuality; }
  void SetQuality(TFontQuality value);
  /** Assigns everything but the change count. */
  void Assign(const TFont& source);

  /** Counts the changes, so that a canvas knows when to select the font again. */
  [[nodiscard]] std::uint64_t ChangeCount() const noexcept { return FChangeCount; }
  /** The font for Qt: the substituted family at the pixel size of Height. */
  [[nodiscard]] QFont ToQFont() const;
  /** The weight drawn: Weight, or 700 for a bold font of regular weight. */
  [[nodiscard]] int EffectiveWeight() const noexcept;

  [[nodiscard]] bool SameLook(const TFont& other) const noexcept {
    return FName == other.FName && FHeight == other.FHeight && FStyle == other.FStyle &&
           FWeight == other.FWeight && FQuality == other.FQuality && FPixelsPerInch == other.FPixelsPerInch;
  }

private:
  void Changed() noexcept;

  std::u16string FName = u"DejaVu Sans Mono";
  int FHeight = -13;
  int FPixelsPerInch = 96;
  TFontStyles FStyle = 0;
  int FWeight = 400;
  TColor FColor = clWindowText;
  TFontQuality FQuality = TFontQuality::fqDefault;
  std::uint64_t FChangeCount = 0;
  mutable QFont FQFont;
  mutable std::uint64_t FQFontCount = ~std::uint64_t{0};
};

}  // namespace wexo::platform::qt
