/** @file OptionHelpers.h
 *  Small helpers the options pages share: colours as hexadecimal text, and the description of a
 *  delimiter character shown beside the delimiter box. */
#pragma once

#include <QString>

#include <optional>

#include "platform/qt/Colors.h"

namespace wexo::app {

using platform::qt::TColor;

/** "#RRGGBB" (without "#" when !bHash) of a colour; -1 and "no colour" give "#-1" / "-1". System
 *  colours are written as their current RGB value. */
[[nodiscard]] QString ColorToHexText(TColor color, bool bHash);
/** The colour of "#RRGGBB" or "RRGGBB" ("#-1": no colour); nothing for any other text. */
[[nodiscard]] std::optional<TColor> HexTextToColor(const QString& text);

/** The description of a character code written as four or more uppercase hexadecimal digits:
 *  [Descriptions] of Data/UnicodeData.ini in the settings folder when it names it, else the
 *  character's Unicode name; empty when neither knows it. */
[[nodiscard]] QString GetUnicodeDescription(const QString& key);
/** What the delimiter display shows for the character after `caret` in `text`: the character,
 *  two blanks, "($HEX=decimal) " and its description; "-" when no character stands there. */
[[nodiscard]] QString DelimiterCharInfo(const QString& text, int caret);

}  // namespace wexo::app
