/** @file QXClipText.h
 *  The texts of snippet clips, free of the editor: an expansion with "|" caret marks and "${n}"
 *  fields, or a snippet in the completion-item syntax ("$n", "${n:text}", "${n|a,b|}", "$0"),
 *  becomes clip text with "{#n}" and "{#n default}" fields; clip text becomes the plain text the
 *  document receives and the places of its fields. Also the abbreviation that ends at a caret and
 *  the edit points of generated markup. Nothing here raises: a malformed field is plain text. */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wexo::clips {

/** One field of a clip: its line within the clip text (0 the first), its column on that line,
 *  its length and its stop number. Several fields may share a number. */
struct TClipField {
  int Line = 0;
  int Column = 0;
  int Length = 0;
  int Number = 0;
  friend bool operator==(const TClipField&, const TClipField&) = default;
};

/** Clip text with its fields taken out: what the document receives and where the fields are. */
struct TPlainClip {
  std::u16string Text;  // lines joined by CR LF
  std::vector<TClipField> Fields;
};

/** Clip text ready for the editor: "{#n}" fields and the number of tab stops. */
struct TClipText {
  std::u16string Text;
  int Tabs = 0;
};

/** How an expansion is laid out where it goes in. */
struct TClipLayout {
  int BaseColumn = 0;     // display column of the insertion point
  bool TabAsSpaces = false;
  int TabSize = 4;
};

/** An expansion: "|" marks and "${n}" / "${n:text}" fields become "{#n}" / "{#n text}"; lines
 *  after the first are indented to the base column. With bMultiCursorTabs every line numbers its
 *  stops from 1, so that the lines share them. */
[[nodiscard]] TClipText ConvertExpansion(std::u16string_view text, bool bMultiCursorTabs, const TClipLayout& layout);

/** A snippet in the completion-item syntax: "$n", "${n}", "${n:text}", "${n|a,b|}" and "$0"
 *  (the final position). Tabs become spaces. */
[[nodiscard]] TClipText ConvertSnippet(std::u16string_view snippet, const TClipLayout& layout);

/** Takes the "{#n}" and "{#n default}" fields out of clip text: each leaves its default text,
 *  trimmed of blanks. A "{#" that is not a well-formed field stays text. */
[[nodiscard]] TPlainClip ParseClipFields(std::u16string_view clip);

/** The text an expansion or clip shows the user: "${n}", "${n:text}", "{#n}" and "{#n text}"
 *  fields replaced by their default texts ("|" marks stay). For previews. */
[[nodiscard]] std::u16string WithoutFields(std::u16string_view text);

/** The characters an abbreviation is made of besides letters and digits. */
inline constexpr std::u16string_view kAbbreviationSymbols = u"<#.*:$-_!@|%+^";

/** Whether the ">" at `gt` of `row` closes a tag that opens at the last "<" before it: "<", then
 *  runs of characters other than ">" and quotes or quoted strings, then this ">". A hand scanner,
 *  linear in the distance, so that no row can make it backtrack. */
[[nodiscard]] bool ClosesTag(std::u16string_view row, std::size_t gt);

/** The abbreviation that ends at column `caret` of `row`: its start column and text (empty when
 *  there is none). Balanced bracket groups, with their blanks, belong to it; an unmatched opening
 *  bracket, a character outside the abbreviation set or a ">" that closes a tag ends it; leading
 *  spaces and no-break spaces are dropped. Looks back at most kAbbreviationReach characters. */
struct TAbbreviationAt {
  int Start = 0;
  std::u16string Text;
};
inline constexpr int kAbbreviationReach = 65'536;
[[nodiscard]] TAbbreviationAt ExtractAbbreviation(std::u16string_view row, int caret);

/** The blanks around an abbreviation that allow its expansion: tab, space, the Unicode spaces,
 *  the byte-order mark and line breaks. */
[[nodiscard]] bool IsExpansionBlank(char16_t c) noexcept;

/** The next (bForward) or previous edit point of generated markup from the caret (x, y): between
 *  the quotes of an empty attribute value, between ">" and "<" of empty content, or the end of an
 *  empty or blank row. `rowAt` gives a row's text, `rows` their number. False when there is none. */
struct TEditPoint {
  int X = 0;
  int Y = 0;
};
template <class RowAt>
bool FindEditPoint(const RowAt& rowAt, int rows, int x, int y, bool bForward, TEditPoint& point);

// ---- Implementation of the template ------------------------------------------------------------

namespace detail {
/** The edit point of one row scanned from `from` (forward) or down to `from` (backward), or -1. */
int EditPointInRow(std::u16string_view row, int from, bool bForward);
}  // namespace detail

template <class RowAt>
bool FindEditPoint(const RowAt& rowAt, int rows, int x, int y, bool bForward, TEditPoint& point) {
  if (rows <= 0 || y < 0 || y >= rows) return false;
  if (bForward) {
    for (int r = y, from = x; r < rows; ++r, from = 0) {
      const std::u16string_view row = rowAt(r);
      const int at = detail::EditPointInRow(row, from, true);
      if (at >= 0) {
        point = {at, r};
        return true;
      }
    }
  } else {
    for (int r = y, from = x - 2; r >= 0; --r, from = -1) {
      const std::u16string_view row = rowAt(r);
      const int at = detail::EditPointInRow(row, from < 0 && r != y ? static_cast<int>(row.size()) - 1 : from, false);
      if (at >= 0) {
        point = {at, r};
        return true;
      }
    }
  }
  return false;
}

}  // namespace wexo::clips
