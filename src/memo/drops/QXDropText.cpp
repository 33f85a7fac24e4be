/** @file QXDropText.cpp
 *  The text of a dropped link. */
#include "memo/drops/QXDropText.h"

#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include "memo/export/QXMemoExportText.h"

namespace wexo::drops {

namespace {

/** An attribute or text of markup, on one line. */
std::u16string markupEscaped(std::u16string_view text) {
  std::u16string line(text);
  // Each carriage return or line feed becomes its own space, so the pair gives two.
  for (char16_t& c : line)
    if (c == u'\r' || c == u'\n') c = u' ';
  return HtmlEscaped(line, true);
}

}  // namespace

TDroppedLink DroppedLink(const QMimeData& mime) {
  TDroppedLink link;
  // A browser's link: address and title on two lines, in UTF-16.
  const QString mozilla = QStringLiteral("text/x-moz-url");
  if (mime.hasFormat(mozilla)) {
    const QByteArray bytes = mime.data(mozilla);
    // The length is passed in units, so no terminator is needed, and an odd last byte is left out.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    const QStringList parts = text.split(QLatin1Char('\n'));
    // value() gives an empty string for a missing part, and trimming also removes the carriage
    // return left by splitting at line feeds.
    const QUrl url(parts.value(0).trimmed());
    // An address that fails here does not end the search; the plain address list below is tried
    // next.
    if (url.isValid() && !url.isLocalFile() && !url.scheme().isEmpty()) {
      link.Url = url.toString().toStdU16String();
      link.Title = parts.value(1).trimmed().toStdU16String();
      return link;
    }
  }
  if (mime.hasUrls()) {
    // This list carries no titles, so Title stays empty.
    for (const QUrl& url : mime.urls()) {
      if (url.isValid() && !url.isLocalFile() && !url.scheme().isEmpty()) {
        link.Url = url.toString().toStdU16String();
        break;
      }
    }
  }
  return link;
}

std::u16string LinkDropText(const TDroppedLink& link, bool bMarkup) {
  if (bMarkup) {
    // An untitled link shows its address, which keeps the anchor's text from being empty.
    const std::u16string title = link.Title.empty() ? link.Url : link.Title;
    return u"<a href=\"" + markupEscaped(link.Url) + u"\">" + markupEscaped(title) + u"</a>";
  }
  if (!link.Title.empty()) return link.Title + u"\r\n" + link.Url;
  return link.Url;
}

}  // namespace wexo::drops
