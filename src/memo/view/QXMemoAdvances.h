/** @file QXMemoAdvances.h
 *  How much of a row fits a width in pixels, measured as the line painter draws it: on a
 *  fixed-pitch grid Latin-1 takes one cell a character and every other character its own
 *  advance in the font (a CJK ideograph takes about two cells); with a proportional font every
 *  character takes its advance. Advances are measured once per character and font and kept, so
 *  that cutting a large document into rows costs a table look-up a character. */
#pragma once

#include <QFont>

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wexo {

class TQXMemoAdvances {
public:
  /** What the measure depends on besides the characters. */
  struct TKey {
    int CellWidth = 0;
    int TabWidth = 0;
    bool Monospaced = true;
    bool AltFont = false;
    bool operator==(const TKey&) const = default;
  };

  /** The font changed: advances are measured again when next needed. */
  void Forget() noexcept { FReady = false; }
  [[nodiscard]] bool Ready(const TKey& key) const noexcept { return FReady && key == FKey; }
  /** Starts over for `font` (the painter's plain font) and `key`. */
  void Reset(const QFont& font, const TKey& key);

  /** How many leading UTF-16 units of `text` fit into maxWidth pixels (never half a surrogate
   *  pair). A tab reaches the next multiple of the tab width counted from the text's start.
   *  The measure errs wide: each run of characters the painter measures as one piece may round
   *  up by a pixel, and a shaped run is checked against its shaped width. */
  [[nodiscard]] int Fit(std::u16string_view text, int maxWidth);

private:
  /** Advance of the code point in 1/64 pixel. */
  [[nodiscard]] std::uint32_t Advance(char32_t c);
  [[nodiscard]] std::uint32_t MeasureAdvance(char32_t c) const;
  /** Walks text until maxWidth (in 1/64 px) is passed; the units that fit and the width used. */
  [[nodiscard]] std::size_t Walk(std::u16string_view text, std::int64_t limit, std::int64_t& used);
  /** Width of text in 1/64 px with its complex pieces shaped, each rounded up as the painter
   *  rounds a shaped piece. */
  [[nodiscard]] std::int64_t ShapedWidth(std::u16string_view text) const;

  bool FReady = false;
  TKey FKey;
  QFont FFont;
  /** Advances of the basic plane in 1/64 px, 0 while not measured. */
  std::vector<std::uint32_t> FBasic;
  std::unordered_map<char32_t, std::uint32_t> FSupplementary;
};

}  // namespace wexo
