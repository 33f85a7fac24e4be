/** @file QXBitmap.h
 *  The completion-list entries: TLSPCompletionItem, shaped after the Language Server Protocol's
 *  completion item, and TQXBitmap, the editor's entry with an image index, the text to insert and
 *  the glyph letter that chose the image (LSPTypes.h holds the protocol's records). A string list
 *  owns the entries attached to its lines. */
#pragma once

#include <memory>
#include <string>

#include "syntax/support/LSPTypes.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

class TQXBitmap : public TLSPCompletionItem {
public:
  TQXBitmap() = default;

  [[nodiscard]] std::unique_ptr<TObject> Clone() const override { return std::make_unique<TQXBitmap>(*this); }

  int nr = -1;  // image index, -1 for none
  std::u16string sValue;
  std::u16string sDetails;
  std::u16string sDocumentation;
  char16_t ch = 0;  // the glyph letter
  bool IsWord = false;
  bool IsEmmet = false;
  bool IsLSPClip = false;
  bool IsLSPClipAsSnippet = false;
};

/** The image a glyph letter shows: "l" 0, "v" 1, "p" 2, "e" 3, "m" 4, "f" 5, "o" 6, "t" 7,
 *  "n" 8, "c" 9, digits 10 .. 19, "x" 20, "a" 21, "b" 22, "g" 23, "h" 24, "i" 25, "u" 26,
 *  "w" 27; -1 (no image) for any other character. */
[[nodiscard]] int GlyphImageIndex(char16_t ch) noexcept;

/** A new entry for a glyph (its image index and letter), or none for #0 and "-". */
[[nodiscard]] std::unique_ptr<TQXBitmap> CreateBitmap(char16_t ch);

}  // namespace wexo
