/** @file FindTexts.cpp */
#include "app/search/engine/FindTexts.h"

#include "app/search/engine/UnitScan.h"
#include "text/strings/QXUniUtils.h"

namespace wexo::search {

namespace {

}  // namespace

// A marker prefix that ends the text, or is followed by some other character, is copied as it
// stands.
std::u16string ExpandFindMarkers(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kFindMarker && i + 1 < text.size()) {
      if (text[i + 1] == kTabMarkerMark) {
        result += u'\t';
        ++i;
        continue;
      }
      if (text[i + 1] == kBreakMarkerMark) {
        result += u"\r\n";
        ++i;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}

bool IsHexDigitText(std::u16string_view text) noexcept {
  for (const char16_t c : text)
    if (c != u' ' && HexDigitValue(c) < 0) return false;
  return true;
}

std::optional<std::u16string> HexToText(std::u16string_view text, int groupWidth) {
  // Four hex digits reach at most 0xFFFF, which is what one UTF-16 unit holds; a fifth would
  // overflow it.
  if (groupWidth < 1 || groupWidth > 4) return std::nullopt;
  const auto width = static_cast<std::size_t>(groupWidth);
  std::u16string result;
  result.reserve(text.size() / width);
  // The condition asks for a whole group, so the loop ends before an incomplete one: "414" at
  // width 2 gives the single unit 0x41.
  for (std::size_t i = 0; i + width <= text.size(); i += width) {
    unsigned value = 0;
    for (std::size_t j = 0; j < width; ++j) {
      const int digit = HexDigitValue(text[i + j]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    result += static_cast<char16_t>(value);
  }
  return result;
}

std::u16string ConvertFindText(std::u16string_view text, THexForm form) {
  std::u16string expanded = ExpandFindMarkers(text);
  // The test sees the text after its markers are expanded, so a tab or line break from a marker
  // makes it ordinary text, which is searched for as typed.
  if (form == THexForm::None || !IsHexDigitText(expanded)) return expanded;
  std::u16string digits;
  digits.reserve(expanded.size() + 1);
  for (const char16_t c : expanded)
    if (c != u' ') digits += c;
  // The zero goes at the end, so the last digit typed becomes the high half of its byte: "4 1 5"
  // becomes "4150", which as bytes gives 0x41 and 0x50.
  if (digits.size() % 2 != 0) digits += u'0';
  std::optional<std::u16string> converted = HexToText(digits, form == THexForm::Bytes ? 2 : 4);
  return converted ? std::move(*converted) : expanded;
}

std::u16string AdaptLineBreaks(std::u16string_view find, bool textHasCRLF, bool textHasLF) {
  std::u16string result(find);
  if (textHasCRLF || find.find(u'\r') == std::u16string_view::npos) return result;
  const char16_t single = textHasLF ? u'\n' : u'\r';
  // The text is compacted in place: `out` never gets ahead of `i`, so no unit is overwritten
  // before it is read. With LF as the single break, "a", CR, LF, "b" shrinks from 4 units to 3. A
  // CR without an LF after it is kept.
  std::size_t out = 0;
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (result[i] == u'\r' && i + 1 < result.size() && result[i + 1] == u'\n') {
      result[out++] = single;
      ++i;
    } else {
      result[out++] = result[i];
    }
  }
  result.resize(out);
  return result;
}

TLineBreakKinds ScanLineBreakKinds(std::u16string_view text) noexcept {
  TLineBreakKinds kinds;
  const char16_t* data = text.data();
  std::size_t pos = 0;
  // A CR LF sets both flags, so the scan ends at the first one. A text with lone LFs, or with
  // none, is read to its end.
  while (pos < text.size() && !(kinds.CRLF && kinds.LF)) {
    // The scanner looks for either of two units; giving LF twice makes it look for LF alone.
    pos = detail::FindEitherUnit(data, pos, text.size(), u'\n', u'\n');
    if (pos >= text.size()) break;
    kinds.LF = true;
    if (pos > 0 && data[pos - 1] == u'\r') kinds.CRLF = true;
    ++pos;
  }
  return kinds;
}

std::u16string AdaptLineBreaksToText(std::u16string_view find, std::u16string_view text) {
  // Without a CR there is nothing to adapt, which saves scanning a text that may be long.
  if (find.find(u'\r') == std::u16string_view::npos) return std::u16string(find);
  const TLineBreakKinds kinds = ScanLineBreakKinds(text);
  return AdaptLineBreaks(find, kinds.CRLF, kinds.LF);
}

}  // namespace wexo::search
