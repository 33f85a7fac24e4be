/** @file FindTexts.h
 *  How a typed find or replace text becomes the text searched for: the two-character markers of
 *  the find boxes, hex digits in binary documents and hex view, and line breaks adapted to the
 *  breaks the searched text uses. */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wexo::search {

/** The marker prefix; followed by U+00BB it stands for a tab, by U+00A6 for CR LF. */
inline constexpr char16_t kFindMarker = u'\u001F';
inline constexpr char16_t kTabMarkerMark = u'\u00BB';
inline constexpr char16_t kBreakMarkerMark = u'\u00A6';

/** Every marker turned into its character (tab, or CR LF). */
[[nodiscard]] std::u16string ExpandFindMarkers(std::u16string_view text);

/** True when every character is a blank or a hex digit (also for an empty text). */
[[nodiscard]] bool IsHexDigitText(std::u16string_view text) noexcept;

/** Each group of `groupWidth` hex digits becomes one UTF-16 unit; a trailing incomplete group is
 *  dropped. No value when a group holds a character that is not a hex digit or the width is not
 *  1 to 4. */
[[nodiscard]] std::optional<std::u16string> HexToText(std::u16string_view text, int groupWidth);

enum class THexForm {
  None,
  Bytes,    // binary document: groups of 2 digits
  HexView,  // hex view of a text document: groups of 4 digits
};

/** Markers expanded; then, in a hex form and when the text is made of hex digits and blanks,
 *  the blanks removed, a "0" added to an odd count of digits and the groups converted. */
[[nodiscard]] std::u16string ConvertFindText(std::u16string_view text, THexForm form);

/** A find text holding CR searched in a text without CR LF: its CR LF pairs become CR when the
 *  text has no LF either, else LF. Otherwise the find text is returned unchanged. */
[[nodiscard]] std::u16string AdaptLineBreaks(std::u16string_view find, bool textHasCRLF, bool textHasLF);

struct TLineBreakKinds {
  bool CRLF = false;
  bool LF = false;  // a lone LF, or the LF of a CR LF
};

/** Which breaks a text uses. */
[[nodiscard]] TLineBreakKinds ScanLineBreakKinds(std::u16string_view text) noexcept;

/** AdaptLineBreaks against `text`, which is scanned only when the find text holds a CR. */
[[nodiscard]] std::u16string AdaptLineBreaksToText(std::u16string_view find, std::u16string_view text);

}  // namespace wexo::search
