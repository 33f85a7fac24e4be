/** @file QXMemoExportText.cpp
 *  Colours, font styles, escapes and the fixed lines of the exports. */
#include "memo/export/QXMemoExportText.h"

#include <cstdint>
#include <cstdio>

namespace wexo {

namespace {

void AppendAscii(std::u16string& out, const char* text) {
  for (; *text != '\0'; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

void AppendNumber(std::u16string& out, long long value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%lld", value);
  AppendAscii(out, buffer);
}

}  // namespace

std::u16string ColorToHtml(TColor Color) {
  const auto rgb = static_cast<std::uint32_t>(platform::qt::colorToRGB(Color));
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
  if ((Style & platform::qt::fsBold) != 0) add(u"bold");
  if ((Style & platform::qt::fsItalic) != 0) add(u"italic");
  if ((Style & platform::qt::fsUnderline) != 0) add(u"underline");
  if (words.empty()) return {};
  return u"class=\"" + words + u"\" ";
}

void AppendRtfUnicodeText(std::u16string& Out, std::u16string_view Text) {
  for (const char16_t c : Text) {
    Out.append(u"\\uc1\\u");
    const int n = c <= 32767 ? static_cast<int>(c) : static_cast<int>(c) - 65536;
    AppendNumber(Out, n);
    Out.push_back(u'?');
  }
}

std::u16string RtfUnicodeText(std::u16string_view Text) {
  std::u16string out;
  out.reserve(Text.size() * 10);
  AppendRtfUnicodeText(out, Text);
  return out;
}

std::u16string RtfStyleOn(TFontStyles Style) {
  std::u16string out;
  if ((Style & platform::qt::fsBold) != 0) out += u"\\b";
  if ((Style & platform::qt::fsItalic) != 0) out += u"\\i";
  if ((Style & platform::qt::fsUnderline) != 0) out += u"\\ul";
  if (!out.empty()) out.push_back(u' ');
  return out;
}

std::u16string RtfStyleOff(TFontStyles Style) {
  std::u16string out;
  if ((Style & platform::qt::fsBold) != 0) out += u"\\b0";
  if ((Style & platform::qt::fsItalic) != 0) out += u"\\i0";
  if ((Style & platform::qt::fsUnderline) != 0) out += u"\\ul0";
  if (!out.empty()) out.push_back(u' ');
  return out;
}

bool IsBlankText(std::u16string_view Text) noexcept {
  for (const char16_t c : Text)
    if (c != u'\t' && c != u' ' && c != u'\u00A0') return false;
  return true;
}

void AppendHtmlEscaped(std::u16string& Out, std::u16string_view Text, bool bAttribute) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    std::u16string_view entity;
    switch (Text[i]) {
      case u'&': entity = u"&amp;"; break;
      case u'<': entity = u"&lt;"; break;
      case u'>': entity = u"&gt;"; break;
      case u'"':
        if (bAttribute) entity = u"&quot;";
        break;
      case u'\'':
        if (bAttribute) entity = u"&#39;";
        break;
      default: break;
    }
    if (entity.empty()) continue;
    Out.append(Text.substr(from, i - from));
    Out.append(entity);
    from = i + 1;
  }
  Out.append(Text.substr(from));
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
      AppendRtfUnicodeText(out, std::u16string_view(&c, 1));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u16string RtfColorLine(TColor Color) {
  const auto rgb = static_cast<std::uint32_t>(platform::qt::colorToRGB(Color));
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
  if (bFragment)
    return {u"<!-- You may want to put these lines in your style sheet section",
            u"<style type=\"text/css\">",
            u"  .bold {font-weight: bold}",
            u"  .italic {font-style: italic}",
            u"  .underline {text-decoration: underline}",
            u"</style>",
            u"-->"};
  const std::u16string link = ColorToHtml(linkColor);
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
  std::u16string out = u"<pre style=\"font-family: " + HtmlEscaped(fontName, true) + u";font-size: ";
  AppendNumber(out, pointSize);
  out += u"pt;\">";
  return out;
}

std::u16string RtfHeaderLine(std::u16string_view fontName) {
  return u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 " + RtfEscapedName(fontName) + u";}}";
}

}  // namespace wexo
