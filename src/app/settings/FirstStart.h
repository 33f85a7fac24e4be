/** @file FirstStart.h
 *  The installation's settings for a first start: the file "Wexo.defaults.ini" of the data folder
 *  activates every highlighter we ship and opens each file extension with its highlighter. A
 *  settings table that is still empty when the main window opens it (no Wexo.ini yet, or an empty
 *  one) is filled from it, so that a fresh user gets highlighting without being asked; the table
 *  is written to Wexo.ini as usual when the program ends. */
#pragma once

#include <string>
#include <string_view>

namespace wexo {
class TMemIniFileW;
}  // namespace wexo

namespace wexo::app {

/** The defaults file, relative to the data folder. */
inline constexpr std::u16string_view kDefaultSettingsFile = u"Wexo.defaults.ini";

/** Fills `settings` with the sections and keys of `defaultsFile` when the table holds no section
 *  yet; true when it did. A table that holds anything is left alone. A missing defaults file
 *  leaves the table empty; one that cannot be read does too, with the reason in `error`. */
bool SeedFirstStartSettings(TMemIniFileW& settings, const std::string& defaultsFile, std::string* error);

}  // namespace wexo::app
