/** @file QXMemoFonts.h
 *  Fonts of the editor: the list of weights of a font family. */
#pragma once

#include <QFont>

#include <string>
#include <vector>

namespace wexo {

/** The fonts of one family at its weights: the family itself and the family followed by each of
 *  the weight suffixes (" Thin" ... " UltraBlack"). */
class TFontWeight {
public:
  TFontWeight(const std::u16string& FontName, int Size, int Quality);
  [[nodiscard]] const std::vector<QFont>& Fonts() const noexcept { return FFonts; }

private:
  std::vector<QFont> FFonts;
};

}  // namespace wexo
