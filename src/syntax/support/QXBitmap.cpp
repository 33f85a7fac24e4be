/** @file QXBitmap.cpp */
#include "syntax/support/QXBitmap.h"

namespace wexo {

// Maps glyph letters to image indexes and builds the completion entries that carry both.
int GlyphImageIndex(char16_t ch) noexcept {
  if (ch >= u'0' && ch <= u'9') return 10 + (ch - u'0');
  switch (ch) {
    case u'l': return 0;
    case u'v': return 1;
    case u'p': return 2;
    case u'e': return 3;
    case u'm': return 4;
    case u'f': return 5;
    case u'o': return 6;
    case u't': return 7;
    case u'n': return 8;
    case u'c': return 9;
    case u'x': return 20;
    case u'a': return 21;
    case u'b': return 22;
    case u'g': return 23;
    case u'h': return 24;
    case u'i': return 25;
    case u'u': return 26;
    case u'w': return 27;
    default: return -1;
  }
}

std::unique_ptr<TQXBitmap> CreateBitmap(char16_t ch) {
  // No entry at all differs from an entry without an image: an unlisted letter such as "z" passes
  // this line and gets an entry with index -1.
  if (ch == 0 || ch == u'-') return nullptr;
  auto entry = std::make_unique<TQXBitmap>();
  entry->ch = ch;
  entry->nr = GlyphImageIndex(ch);
  return entry;
}

}  // namespace wexo
