/** @file QXMemoExportText.cpp
 *  Colours, font styles, escapes and the fixed lines of the exports. */
#include "memo/export/QXMemoExportText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <utility>

namespace wexo {

// Literal lengths known when compiling: a plain u"" literal is measured on every append.
using namespace std::string_view_literals;

namespace {

// Builds the strings the exports are put together from: colours, style words, escapes and the
// fixed lines around a document. The Append functions write onto the end of the caller's string,
// and the variants that return a string wrap them around a fresh one. The page and header
// functions send names, titles and charsets through the HTML or RTF escape before placing them.
// Apart from a table of ASCII escapes made on first use, no state outlives a call.
void AppendAscii(std::u16string& out, const char* text) {
  // The step through unsigned char keeps a byte above 127 from being sign-extended to 0xFFxx where
  // char is signed.
  for (; *text != '\0'; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

void AppendNumber(std::u16string& out, long long value) {
  // Room for the longest 64-bit value: a sign, 19 digits and the closing zero take 21.
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%lld", value);
  AppendAscii(out, buffer);
}

}  // namespace

std::u16string ColorToHtml(TColor Color) {
  const auto rgb = static_cast<std::uint32_t>(platform::qt::colorToRGB(Color));
  // Exactly "#", six digits and the closing zero; the masks below hold each part to two digits.
  // Red is the low byte, so 0x00FF8000 gives "#0080FF".
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", rgb & 0xFFu, (rgb >> 8) & 0xFFu, (rgb >> 16) & 0xFFu);
  std::u16string out;
  AppendAscii(out, buffer);
  return out;
}

std::u16string FontStyleToClass(TFontStyles Style) {
  std::u16string words;
  const auto add = [&words](std::u16string_view word) {
    if (!words.empty()) words.push_back(u' ');
    words.append(word);
  };
  // The three words are the class names that the style rules of HtmlPageHead define; both have to
  // change together.
  if ((Style & platform::qt::fsBold) != 0) add(u"bold");
  if ((Style & platform::qt::fsItalic) != 0) add(u"italic");
  if ((Style & platform::qt::fsUnderline) != 0) add(u"underline");
  if (words.empty()) return {};
  return u"class=\"" + words + u"\" ";
}

namespace {

/** "\uc1\u" + the signed 16-bit value + "?" of a unit, into `at`; returns its length. */
std::size_t WriteRtfUnitEscape(char16_t* at, char16_t c) noexcept {
  std::size_t n = 0;
  for (const char16_t head : u"\\uc1\\u"sv) at[n++] = head;
  unsigned value = c;
  // RTF takes the number as signed 16-bit, so a unit above 32767 is written as itself minus 65536:
  // U+FFFD is 65533 and becomes -3.
  if (c > 32767) {
    at[n++] = u'-';
    value = 65536u - c;
  }
  char16_t digits[5];
  int count = 0;
  // The digits come out lowest first and are copied back in reverse; testing at the end gives the
  // value 0 its one digit.
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) at[n++] = digits[--count];
  at[n++] = u'?';
  return n;
}

/** The escapes of the ASCII units, made once: most of a document's text. */
struct TRtfAsciiEscapes {
  static constexpr std::size_t kWidth = 10;  // \uc1\u127?
  char16_t Text[128][kWidth] = {};
  std::uint8_t Length[128] = {};
  TRtfAsciiEscapes() noexcept {
    for (char16_t c = 0; c < 128; ++c) Length[c] = static_cast<std::uint8_t>(WriteRtfUnitEscape(Text[c], c));
  }
};

}  // namespace

void AppendRtfUnicodeText(std::u16string& Out, std::u16string_view Text) {
  // Built by the first call, which the language guards against concurrent calls, and only read
  // afterwards.
  static const TRtfAsciiEscapes ascii;
  // Written through a buffer of whole escapes: one append per few dozen characters.
  constexpr std::size_t kLongestEscape = 13;  // \uc1\u-32768?
  char16_t buffer[512];
  std::size_t at = 0;
  for (const char16_t c : Text) {
    // Flushes unless the longest escape still fits: at 499 units used, 13 more end exactly at 512,
    // while at 500 the buffer is emptied first.
    if (at > std::size(buffer) - kLongestEscape) {
      Out.append(buffer, at);
      at = 0;
    }
    if (c < 128) {
      std::copy_n(ascii.Text[c], TRtfAsciiEscapes::kWidth, buffer + at);
      at += ascii.Length[c];
    } else {
      at += WriteRtfUnitEscape(buffer + at, c);
    }
  }
  Out.append(buffer, at);
}

std::u16string RtfUnicodeText(std::u16string_view Text) {
  std::u16string out;
  // An estimate that is exact for three-digit values; longer escapes make the string grow.
  out.reserve(Text.size() * 10);
  AppendRtfUnicodeText(out, Text);
  return out;
}

namespace {

/** "\b", "\i", "\ul" as the set holds them, each followed by `end` ("0" switches off), and a
 *  blank after them when any was written. */
void AppendRtfStyleWords(std::u16string& Out, TFontStyles Style, std::u16string_view end) {
  const std::size_t before = Out.size();
  for (const auto& [flag, word] : {std::pair{platform::qt::fsBold, u"\\b"sv}, std::pair{platform::qt::fsItalic, u"\\i"sv},
                                   std::pair{platform::qt::fsUnderline, u"\\ul"sv}})
    if ((Style & flag) != 0) Out.append(word).append(end);
  // The blank ends the last control word and is swallowed by the reader. With no word written it
  // would show up as a blank in the document, hence the length test.
  if (Out.size() != before) Out.push_back(u' ');
}

}  // namespace

void AppendRtfStyleOn(std::u16string& Out, TFontStyles Style) { AppendRtfStyleWords(Out, Style, {}); }

void AppendRtfStyleOff(std::u16string& Out, TFontStyles Style) { AppendRtfStyleWords(Out, Style, u"0"sv); }

std::u16string RtfStyleOn(TFontStyles Style) {
  std::u16string out;
  AppendRtfStyleOn(out, Style);
  return out;
}

std::u16string RtfStyleOff(TFontStyles Style) {
  std::u16string out;
  AppendRtfStyleOff(out, Style);
  return out;
}

bool IsBlankText(std::u16string_view Text) noexcept {
  for (const char16_t c : Text)
    if (c != u'\t' && c != u' ' && c != u'\u00A0') return false;
  return true;
}

void AppendHtmlEscaped(std::u16string& Out, std::u16string_view Text, bool bAttribute) {
  // Start of the text not yet copied. Unescaped stretches go out in one append: for "a<b" the loop
  // writes "a" and "&lt;" and sets this to 2, and the append after the loop writes "b".
  std::size_t from = 0;
  const std::size_t n = Text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = Text[i];
    // Letters and most text lie above '>', the last character that may need an entity.
    if (c > u'>') continue;
    std::u16string_view entity;
    switch (c) {
      case u'&': entity = u"&amp;"sv; break;
      case u'<': entity = u"&lt;"sv; break;
      case u'>': entity = u"&gt;"sv; break;
      case u'"':
        if (bAttribute) entity = u"&quot;"sv;
        break;
      case u'\'':
        if (bAttribute) entity = u"&#39;"sv;
        break;
      default: break;
    }
    // Still empty for characters that need no entity, including quotes outside an attribute; they
    // stay in the pending stretch.
    if (entity.empty()) continue;
    Out.append(Text.data() + from, i - from);
    Out.append(entity);
    from = i + 1;
  }
  Out.append(Text.data() + from, n - from);
}

std::u16string HtmlEscaped(std::u16string_view Text, bool bAttribute) {
  std::u16string out;
  out.reserve(Text.size() + 16);
  AppendHtmlEscaped(out, Text, bAttribute);
  return out;
}

std::u16string RtfEscapedName(std::u16string_view Name) {
  std::u16string out;
  for (const char16_t c : Name) {
    if (c == u'\\' || c == u'{' || c == u'}') {
      out.push_back(u'\\');
      out.push_back(c);
    } else if (c < 0x20 || c > 0x7E) {
      // A character beyond the basic plane is escaped as its two surrogates, one per pass: U+1F600
      // gives the values -10179 and -8704.
      AppendRtfUnicodeText(out, std::u16string_view(&c, 1));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u16string RtfColorLine(TColor Color) {
  const auto rgb = static_cast<std::uint32_t>(platform::qt::colorToRGB(Color));
  // A pure red, 0x0000FF, gives "\red255\green0\blue0;", where the semicolon closes the colour
  // table entry.
  std::u16string out = u"\\red";
  AppendNumber(out, rgb & 0xFFu);
  out += u"\\green";
  AppendNumber(out, (rgb >> 8) & 0xFFu);
  out += u"\\blue";
  AppendNumber(out, (rgb >> 16) & 0xFFu);
  out.push_back(u';');
  return out;
}

std::vector<std::u16string> HtmlPageHead(bool bFragment, std::u16string_view charset, std::u16string_view title,
                                         TColor background, TColor linkColor) {
  // A fragment has no head of its own, so charset, title and both colours go unused here.
  if (bFragment)
    return {u"<!-- You may want to put these lines in your style sheet section",
            u"<style type=\"text/css\">",
            u"  .bold {font-weight: bold}",
            u"  .italic {font-style: italic}",
            u"  .underline {text-decoration: underline}",
            u"</style>",
            u"-->"};
  const std::u16string link = ColorToHtml(linkColor);
  // The charset stands inside a quoted attribute and needs its quotes escaped too; the title is
  // character data and does not.
  return {u"<!DOCTYPE html>",
          u"<html>",
          u"<head>",
          u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + HtmlEscaped(charset, true) + u"\" />",
          u"<title>" + HtmlEscaped(title) + u"</title>",
          u"<style type=\"text/css\">",
          u"  BODY {background: " + ColorToHtml(background) + u"}",
          u"  A:link { color: " + link + u"}",
          u"  A:visited { color: " + link + u"}",
          u"  A:Active { color: " + link + u"}",
          u"  .bold {font-weight: bold}",
          u"  .italic {font-style: italic}",
          u"  .underline {text-decoration: underline}",
          u"</style>",
          u"</head>",
          u"<body>"};
}

std::vector<std::u16string> XhtmlPageHead(std::u16string_view charset, std::u16string_view title) {
  return {u"<!DOCTYPE html",
          u"PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"",
          u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
          u"<html>",
          u"<head>",
          u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + HtmlEscaped(charset, true) + u"\" />",
          u"<title>" + HtmlEscaped(title) + u"</title>",
          u"<style type=\"text/css\">",
          u"  BODY {background: white}",
          u"</style>",
          u"</head>",
          u"<body>"};
}

std::u16string XhtmlPreLine(std::u16string_view fontName, int pointSize) {
  // The name sits inside a double-quoted attribute, so a quotation mark in it must not end the
  // attribute.
  std::u16string out = u"<pre style=\"font-family: " + HtmlEscaped(fontName, true) + u";font-size: ";
  AppendNumber(out, pointSize);
  out += u"pt;\">";
  return out;
}

std::u16string RtfHeaderLine(std::u16string_view fontName) {
  // Opens three groups and closes two: the outer "{\rtf1" group stays open for the document, and
  // whoever writes the end has to close it.
  return u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 " + RtfEscapedName(fontName) + u";}}";
}

}  // namespace wexo
