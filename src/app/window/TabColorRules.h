/** @file TabColorRules.h
 *  The user's document tab colours by extension or folder: the rules of [TabColors], written by
 *  hand in the settings, read once per applying of the options and looked up for every tab. */
#pragma once

#include <QString>

#include <optional>
#include <span>
#include <vector>

#include "platform/qt/Colors.h"

namespace wexo {
class TCustomIniFile;
}

namespace wexo::app {

using platform::qt::TColor;

/** Rule i of [TabColors]: key i lower-cased ("." + extension + ";" items, or "." + a folder +
 *  one more character), its colours (none where clTop<i> or clBottom<i> is missing or no colour)
 *  and OverrideActive<i>. */
struct TTabColorRule {
  QString Value;
  std::optional<TColor> Top;
  std::optional<TColor> Bottom;
  bool OverrideActive = false;
};

/** The rules in their order: keys 0, 1, 2, … up to the first missing or empty one. */
[[nodiscard]] std::vector<TTabColorRule> ReadTabColorRules(const TCustomIniFile* settings);

/** A tab's colours: its gradient from Top to Bottom, whether they come from a rule, and whether
 *  that rule keeps them on the active tab too. */
struct TTabColors {
  TColor Top = 0;
  TColor Bottom = 0;
  bool OverrideActive = false;
  bool Ruled = false;
};

/** The extension a tab is coloured by: the file name from its last period on, as written ("" when
 *  the name has no period). */
[[nodiscard]] QString TabColorExtension(const QString& path);

/** The colours of the first rule that matches the file: one whose value holds the lower-cased
 *  extension followed by ";", or names the file's own folder (not a parent of it). `inactive`
 *  where no rule matches, the extension is empty or "." alone, or a colour of the rule is
 *  missing. */
[[nodiscard]] TTabColors LookupTabColors(std::span<const TTabColorRule> rules, const QString& extension,
                                         const QString& path, TColor inactive);

}  // namespace wexo::app
