/** @file QXDropText.h
 *  What a dropped link becomes in a document: an anchor in HTML and XML documents (address and
 *  title escaped), else the title and the address on two lines, or the address alone. */
#pragma once

#include <string>
#include <string_view>

class QMimeData;

namespace wexo::drops {

/** The address and title a drag offers (a browser's link, or a list of addresses). */
struct TDroppedLink {
  std::u16string Url;
  std::u16string Title;
};

/** The first link of `mime` that is not a local file; empty Url when there is none. */
[[nodiscard]] TDroppedLink DroppedLink(const QMimeData& mime);
/** The text to insert for `link` in a document that is HTML-like (`bMarkup`) or not. */
[[nodiscard]] std::u16string LinkDropText(const TDroppedLink& link, bool bMarkup);

}  // namespace wexo::drops
