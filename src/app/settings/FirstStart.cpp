/*
 * Copies a defaults file into a settings table that has no sections yet, by way of a list of text
 * lines, and reports a failed read through an optional string instead of an exception.
 */
#include "app/settings/FirstStart.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "text/ini/MemIni.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo::app {

bool SeedFirstStartSettings(TMemIniFileW& settings, const std::string& defaultsFile, std::string* error) {
  TElWideStringList sections;
  settings.ReadSections(sections);
  if (sections.Count() > 0) return false;
  std::error_code missing;
  if (defaultsFile.empty() || !std::filesystem::is_regular_file(defaultsFile, missing)) return false;
  try {
    const TMemIniFileW defaults(defaultsFile, IniEncoding::Utf16LE);
    // The lines are gathered in full before the table is touched, so a failed read leaves it
    // empty.
    TElWideStringList lines;
    defaults.GetStrings(lines);
    settings.SetStrings(lines);
    return true;
  } catch (const std::exception& failure) {
    // The program still starts, with settings of its own built-in defaults.
    if (error != nullptr) *error = "The installation's default settings cannot be read: " + std::string(failure.what());
    return false;
  }
}

}  // namespace wexo::app
