/** @file HighlighterOptions.h
 *  Fonts, tabs, margins and highlight switches per highlighter, as the options dialog edits them:
 *  which value an entry shows, which keys it owns, what an override box and a change write.
 *  Free of widgets; the dialog's sections drive it.
 *
 *  Each entry (the "Default" entry, "Text", "Terminal" or a highlighter's name, its stem S) has
 *  three sections: S + " FontAndTabs", S + " Gutter" and S. A key present in the entry's section
 *  is its own; an absent one falls back to the Default entry's section ("Default FontAndTabs",
 *  "Default Gutter", "Default"), then to the value editors use without any setting, so the dialog
 *  shows what the editors do. Showing an entry writes nothing; only changes and override boxes
 *  write, each time with the marker ThemeColorStyle in the entry's section of that family, which
 *  tells the editors the section is in use. */
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wexo {
class TCustomIniFile;
}

namespace wexo::app {

enum class TOptionFamily { Font, Gutter, Highlight };

/** One per-highlighter key. */
struct THighlighterKey {
  std::u16string_view Key;
  TOptionFamily Family;
  bool IsBool = false;
};

/** Every per-highlighter key, fonts first, then the gutter's, then the highlight switches. */
[[nodiscard]] std::span<const THighlighterKey> HighlighterKeys();
/** The key's entry in that table; null for a key that is not per highlighter. */
[[nodiscard]] const THighlighterKey* FindHighlighterKey(std::u16string_view key);

/** The value editors use for a key that neither the entry's nor the Default section holds (for
 *  the document-map size, the hex-view font and the highlight switches it comes from the older
 *  global keys of the settings). Booleans as "1" and "0". */
[[nodiscard]] std::u16string EditorDefaultOf(const TCustomIniFile* settings, std::u16string_view key);

class THighlighterOptions {
public:
  explicit THighlighterOptions(TCustomIniFile* settings) : FSettings(settings) {}

  /** The entry being edited: "Default", "Text", "Terminal" or a highlighter's name; empty for
   *  none (every change then writes nothing). */
  void Choose(std::u16string_view stem);
  [[nodiscard]] const std::u16string& Stem() const noexcept { return FStem; }
  [[nodiscard]] bool IsDefaultEntry() const noexcept { return FStem == u"Default"; }
  /** "Text" and "Terminal" own every key: no override boxes. */
  [[nodiscard]] bool OwnsEveryKey() const noexcept { return FStem == u"Text" || FStem == u"Terminal"; }
  /** A highlighter's entry: each key has its override box. */
  [[nodiscard]] bool HasOverrideBoxes() const noexcept { return !FStem.empty() && !IsDefaultEntry() && !OwnsEveryKey(); }

  [[nodiscard]] static std::u16string SectionOf(std::u16string_view stem, TOptionFamily family);
  [[nodiscard]] std::u16string EntrySection(TOptionFamily family) const { return SectionOf(FStem, family); }

  /** The key is held by the entry's own section (for a highlighter: its override box is checked). */
  [[nodiscard]] bool Owns(std::u16string_view key) const;
  /** The control of the key can be edited: always, but for a highlighter's inherited key. */
  [[nodiscard]] bool Editable(std::u16string_view key) const;
  /** The value shown: the entry's own, else the Default entry's, else the editors' default. */
  [[nodiscard]] std::u16string Shown(std::u16string_view key) const;
  [[nodiscard]] bool ShownBool(std::u16string_view key) const;

  /** An override box: checked copies the shown value into the entry's section (it owns it from
   *  now on), unchecked deletes the entry's key (it inherits again). */
  void SetOverride(std::u16string_view key, bool own);
  /** A change of a control: the marker into the entry's section of the key's family, the value
   *  into the Default section for the Default entry, else into the entry's. An emptied line
   *  space is 0, an emptied tab size 3, an emptied right margin -1 (no margin line). */
  void Write(std::u16string_view key, std::u16string_view value);
  void WriteBool(std::u16string_view key, bool value) { Write(key, value ? u"1" : u"0"); }

private:
  [[nodiscard]] std::optional<std::u16string> Stored(std::u16string_view section, std::u16string_view key) const;
  void MarkInUse(TOptionFamily family);

  TCustomIniFile* FSettings;
  std::u16string FStem;
};

}  // namespace wexo::app
