/** @file HighlighterOptions.cpp
 *  Fonts, tabs, margins and highlight switches per highlighter. */
#include "app/options/HighlighterOptions.h"

#include <array>

#include "app/settings/MemoOptions.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::app {

namespace {

// Resolves a per-highlighter setting by finding its key in one table, turning the key's family and
// the chosen stem into a section name, and trying the sources in turn until one holds a value.
// Choose has to come first, since the stem decides which section is read and written. Reads end in
// EditorDefaultOf, which answers even without settings. Keys outside the table stop early: Shown
// gives empty text, and SetOverride and Write leave the settings alone.
constexpr std::u16string_view kHighlighterMarkerKey = u"ThemeColorStyle";

// The family decides the section a key is read from and written to, so moving a row to another
// family makes values already stored under the old section unreachable. A row without the third
// value is not boolean.
constexpr std::array kHighlighterKeys{
    THighlighterKey{u"Font", TOptionFamily::Font},
    THighlighterKey{u"FontSize", TOptionFamily::Font},
    THighlighterKey{u"AltFont", TOptionFamily::Font},
    THighlighterKey{u"AltFontSize", TOptionFamily::Font},
    THighlighterKey{u"PrintFont", TOptionFamily::Font},
    THighlighterKey{u"PrintFontSize", TOptionFamily::Font},
    THighlighterKey{u"FontEx", TOptionFamily::Font},
    THighlighterKey{u"TabSize", TOptionFamily::Font},
    THighlighterKey{u"TabAsSpaces", TOptionFamily::Font, true},
    THighlighterKey{u"PreserveTabs", TOptionFamily::Font, true},
    THighlighterKey{u"SmartTab", TOptionFamily::Font, true},
    THighlighterKey{u"SelectDelimiters", TOptionFamily::Font},
    THighlighterKey{u"SelectDelimitersAlt", TOptionFamily::Font},
    THighlighterKey{u"AutoBlockOnLine", TOptionFamily::Font, true},
    THighlighterKey{u"DocumentMapFontSize", TOptionFamily::Font},
    THighlighterKey{u"HexViewFont", TOptionFamily::Font},
    THighlighterKey{u"HexViewFontSize", TOptionFamily::Font},
    THighlighterKey{u"Enabled", TOptionFamily::Gutter, true},
    THighlighterKey{u"HighlightLineChanges", TOptionFamily::Gutter, true},
    THighlighterKey{u"NumEveryLine", TOptionFamily::Gutter, true},
    THighlighterKey{u"LineNumbers", TOptionFamily::Gutter, true},
    THighlighterKey{u"WrapMarkers", TOptionFamily::Gutter, true},
    THighlighterKey{u"RightMarginPosition", TOptionFamily::Gutter},
    THighlighterKey{u"LineHighlightEnabled", TOptionFamily::Highlight, true},
    THighlighterKey{u"LineHighlightBorder", TOptionFamily::Highlight, true},
    THighlighterKey{u"BraceHighlightEnabled", TOptionFamily::Highlight, true},
    THighlighterKey{u"AlwaysBraceHighlightEnabled", TOptionFamily::Highlight, true},
    THighlighterKey{u"WordHighlightEnabled", TOptionFamily::Highlight, true},
    THighlighterKey{u"FoldHighlightEnabled", TOptionFamily::Highlight, true},
    THighlighterKey{u"HighlightHtmlEnabled", TOptionFamily::Highlight, true},
    THighlighterKey{u"HighlightXMLEnabled", TOptionFamily::Highlight, true},
};

/** The [EditorMisc] switch an editor falls back to for a highlight key (none: on). */
std::u16string_view globalHighlightSwitchOf(std::u16string_view key) {
  // The two sets of names follow no common pattern (FoldHighlightEnabled becomes HighlightFolds),
  // so each pair is spelled out. WordHighlightEnabled has no partner and gets the empty result.
  if (key == u"LineHighlightEnabled") return u"HighlightLine";
  if (key == u"LineHighlightBorder") return u"HighlightLineBorder";
  if (key == u"BraceHighlightEnabled") return u"HighlightBraces";
  if (key == u"AlwaysBraceHighlightEnabled") return u"AlwaysHighlightBraces";
  if (key == u"FoldHighlightEnabled") return u"HighlightFolds";
  if (key == u"HighlightHtmlEnabled") return u"HighlightHtml";
  if (key == u"HighlightXMLEnabled") return u"HighlightXML";
  return {};
}

std::u16string switchText(bool value) { return value ? u"1" : u"0"; }

}  // namespace

// The array has static storage, so the span, and the pointers FindHighlighterKey returns into it,
// stay valid for the whole run.
std::span<const THighlighterKey> HighlighterKeys() { return kHighlighterKeys; }

// Compares exactly, case included: "TabSize" is found, "tabsize" gives null.
const THighlighterKey* FindHighlighterKey(std::u16string_view key) {
  for (const THighlighterKey& entry : kHighlighterKeys) {
    if (entry.Key == key) return &entry;
  }
  return nullptr;
}

std::u16string EditorDefaultOf(const TCustomIniFile* settings, std::u16string_view key) {
  // Reads one of the older global values, and yields the fallback when there are no settings or
  // the value is absent.
  const auto stored = [settings](std::u16string_view section, std::u16string_view name, std::u16string_view fallback) {
    if (settings == nullptr || !settings->ValueExists(section, name)) return std::u16string(fallback);
    return settings->ReadString(section, name, fallback);
  };
  if (key == u"Font") return std::u16string(kDefaultMainFont);
  if (key == u"AltFont") return std::u16string(kDefaultAltFont);
  if (key == u"PrintFont") return std::u16string(kDefaultPrintFont);
  if (key == u"FontSize" || key == u"AltFontSize" || key == u"PrintFontSize") return u"10";
  if (key == u"FontEx") return u"0";
  if (key == u"TabSize") return u"3";
  if (key == u"TabAsSpaces" || key == u"SmartTab" || key == u"AutoBlockOnLine" || key == u"NumEveryLine") return u"0";
  if (key == u"SelectDelimiters") return std::u16string(kDefaultSelectDelimiters);
  if (key == u"SelectDelimitersAlt") return std::u16string(kDefaultSelectDelimitersAlt);
  if (key == u"DocumentMapFontSize") return stored(u"EditorMisc", u"DocumentMapFontSize", u"0");
  if (key == u"HexViewFont") return stored(u"Hex General", u"Font", kDefaultMainFont);
  if (key == u"HexViewFontSize") return stored(u"Hex General", u"FontSize", u"10");
  if (key == u"RightMarginPosition") return u"80";
  const std::u16string_view global = globalHighlightSwitchOf(key);
  // Without settings, or for a key with no global switch, control falls through to the "1" below.
  if (!global.empty() && settings != nullptr) return switchText(settings->ReadBool(u"EditorMisc", global, true));
  return u"1";  // PreserveTabs, the gutter's switches, the highlight switches
}

std::u16string THighlighterOptions::SectionOf(std::u16string_view stem, TOptionFamily family) {
  switch (family) {
    case TOptionFamily::Font: return std::u16string(stem) + u" FontAndTabs";
    case TOptionFamily::Gutter: return std::u16string(stem) + u" Gutter";
    // The highlight family adds no suffix, so its keys share the section named by the bare stem:
    // for "Text", the gutter keys lie in "Text Gutter" and the highlight keys in "Text".
    case TOptionFamily::Highlight: break;
  }
  return std::u16string(stem);
}

void THighlighterOptions::Choose(std::u16string_view stem) { FStem = stem; }

// Tells an absent key (nullopt) from one stored with empty text: the latter still counts as a
// value and ends the fallback in Shown.
std::optional<std::u16string> THighlighterOptions::Stored(std::u16string_view section, std::u16string_view key) const {
  if (FSettings == nullptr || section.empty() || !FSettings->ValueExists(section, key)) return std::nullopt;
  return FSettings->ReadString(section, key, u"");
}

bool THighlighterOptions::Owns(std::u16string_view key) const {
  const THighlighterKey* entry = FindHighlighterKey(key);
  // The Default entry never owns a key in this sense; its values are what the others inherit.
  if (entry == nullptr || FStem.empty() || IsDefaultEntry()) return false;
  return Stored(EntrySection(entry->Family), key).has_value();
}

// With no entry chosen this is true as well, since there are no override boxes then.
bool THighlighterOptions::Editable(std::u16string_view key) const {
  return !HasOverrideBoxes() || Owns(key);
}

std::u16string THighlighterOptions::Shown(std::u16string_view key) const {
  const THighlighterKey* entry = FindHighlighterKey(key);
  if (entry == nullptr) return {};
  // The Default entry skips this step because the next one reads that very section. With no stem
  // chosen, the Default values are shown too.
  if (!FStem.empty() && !IsDefaultEntry()) {
    if (auto own = Stored(EntrySection(entry->Family), key)) return *own;
  }
  if (auto shared = Stored(SectionOf(u"Default", entry->Family), key)) return *shared;
  // For example, TabSize held by neither "Text FontAndTabs" nor "Default FontAndTabs" is shown as
  // "3".
  return EditorDefaultOf(FSettings, key);
}

bool THighlighterOptions::ShownBool(std::u16string_view key) const {
  int value = 0;
  // Text that does not parse as an integer counts as off; a number other than 0 counts as on.
  if (!ParseSettingInteger(Shown(key), value)) return false;
  return value != 0;
}

// Needs settings and a chosen stem; both callers check these before they get here.
void THighlighterOptions::MarkInUse(TOptionFamily family) {
  FSettings->WriteString(EntrySection(family), kHighlighterMarkerKey, u"1");
}

void THighlighterOptions::SetOverride(std::u16string_view key, bool own) {
  const THighlighterKey* entry = FindHighlighterKey(key);
  if (entry == nullptr || FSettings == nullptr || !HasOverrideBoxes()) return;
  const std::u16string section = EntrySection(entry->Family);
  if (own) {
    // Taken before the key is written, while it may still be inherited. Checking the box therefore
    // leaves the shown value as it was and merely pins it against later changes of the Default
    // entry.
    const std::u16string value = Shown(key);
    MarkInUse(entry->Family);
    FSettings->WriteString(section, key, value);
  } else {
    // The marker stays behind; just this key goes, and Shown falls back to the Default section
    // again.
    FSettings->DeleteKey(section, key);
  }
}

void THighlighterOptions::Write(std::u16string_view key, std::u16string_view value) {
  const THighlighterKey* entry = FindHighlighterKey(key);
  if (entry == nullptr || FSettings == nullptr) return;
  std::u16string text(value);
  // Three keys get a number in place of empty text; another key, such as Font, is stored empty as
  // given.
  if (text.empty()) {
    if (key == u"FontEx") text = u"0";
    else if (key == u"TabSize") text = u"3";
    else if (key == u"RightMarginPosition") text = u"-1";
  }
  // These are the places EditorDefaultOf reads, so a value written here becomes the last fallback
  // for the entries. No marker is written on this path.
  if (FStem.empty()) {
    // No entry chosen: only the older global places of these two are written.
    if (key == u"HexViewFont") FSettings->WriteString(u"Hex General", u"Font", text);
    else if (key == u"HexViewFontSize") FSettings->WriteString(u"Hex General", u"FontSize", text);
    else if (key == u"DocumentMapFontSize") FSettings->WriteString(u"EditorMisc", u"DocumentMapFontSize", text);
    return;
  }
  MarkInUse(entry->Family);
  const std::u16string target = IsDefaultEntry() ? SectionOf(u"Default", entry->Family) : EntrySection(entry->Family);
  FSettings->WriteString(target, key, text);
}

}  // namespace wexo::app
