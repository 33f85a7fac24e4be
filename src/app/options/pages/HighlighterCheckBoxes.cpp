/** @file HighlighterCheckBoxes.cpp
 *  The plain check boxes of "Highlight and margin" and "Font and tabs". Each belongs to one of
 *  the three section families of the highlighter entry being edited (its highlight section S,
 *  S + " Gutter", S + " FontAndTabs"). A change marks the entry's own section of the family as
 *  in use and writes the key there, or for "Source default" into the Default section of the
 *  family. The boxes show the entry's value, else the Default section's, else what an editor
 *  uses when neither holds one; showing writes nothing. */
#include <QCheckBox>
#include <QVBoxLayout>

#include <array>
#include <string>

#include "app/options/OptionDialog.h"
#include "app/options/OptionPages.h"
#include "app/program/Main.h"
#include "text/ini/MemIni.h"

namespace wexo::app {
namespace {

enum class TCheckFamily : std::uint8_t { Highlight, Gutter, Font };

struct THighlighterCheck {
  TOptionSectionId Section;
  TOptionText Caption;
  TCheckFamily Family;
  std::u16string_view Key;
  /** What editors use when neither the entry nor the Default section holds the key. */
  bool Default;
  /** For the highlight switches: the [EditorMisc] key editors fall back on; else empty. */
  std::u16string_view Global;
  const char* Name;
};

constexpr std::array<THighlighterCheck, 16> kHighlighterChecks{{
    {TOptionSectionId::Highlight, {u"Options Text Margin", u"028", u"Line highlighting"}, TCheckFamily::Highlight,
     u"LineHighlightEnabled", true, u"HighlightLine", "cbLineHighlight"},
    {TOptionSectionId::Highlight, {u"Options Text Margin", u"029", u"Show border"}, TCheckFamily::Highlight,
     u"LineHighlightBorder", true, u"HighlightLineBorder", "cbLineHighlightBorder"},
    {TOptionSectionId::Highlight, {u"Options Text Margin", u"030", u"Brace highlighting"}, TCheckFamily::Highlight,
     u"BraceHighlightEnabled", true, u"HighlightBraces", "cbBraceHighlight"},
    {TOptionSectionId::Highlight, {u"Options EditMisc", u"205", u"Always highlight braces when cursor is in between"},
     TCheckFamily::Highlight, u"AlwaysBraceHighlightEnabled", true, u"AlwaysHighlightBraces", "cbAlwaysBraceHighlight"},
    {TOptionSectionId::Highlight, {u"Options Text Margin", u"031", u"Fold highlighting"}, TCheckFamily::Highlight,
     u"FoldHighlightEnabled", true, u"HighlightFolds", "cbFoldHighlight"},
    {TOptionSectionId::Highlight, {u"Options Text Margin", u"033", u"HTML tags"}, TCheckFamily::Highlight,
     u"HighlightHtmlEnabled", true, u"HighlightHtml", "cbHtmlTagsHighlight"},
    {TOptionSectionId::Highlight, {u"Options Text Margin", u"034", u"XML tags"}, TCheckFamily::Highlight,
     u"HighlightXMLEnabled", true, u"HighlightXML", "cbXMLTagsHighlight"},
    {TOptionSectionId::Margins, {u"Options Text Margin", u"023", u"Show left margin"}, TCheckFamily::Gutter, u"Enabled", true,
     {}, "cbShowLeftMargin"},
    {TOptionSectionId::Margins, {u"Options Text Margin", u"019", u"Highlight line changes"}, TCheckFamily::Gutter,
     u"HighlightLineChanges", true, {}, "cbHighlightLineChanges"},
    {TOptionSectionId::Margins, {u"Options Text Margin", u"017", u"Number on every line"}, TCheckFamily::Gutter,
     u"NumEveryLine", false, {}, "cbNumEveryLine"},
    {TOptionSectionId::Margins, {u"Options Text Margin", u"025", u"Wrap markers"}, TCheckFamily::Gutter, u"WrapMarkers", true,
     {}, "cbWrapMarkers"},
    {TOptionSectionId::Margins, {u"Options Text Margin", u"024", u"Line numbers"}, TCheckFamily::Gutter, u"LineNumbers", true,
     {}, "TextLines"},
    {TOptionSectionId::Tabs, {u"Options EditMisc", u"022", u"Preserve tab characters"}, TCheckFamily::Font, u"PreserveTabs",
     true, {}, "cbPreserveTabs"},
    {TOptionSectionId::Tabs, {u"Options EditMisc", u"021", u"Tab insert spaces"}, TCheckFamily::Font, u"TabAsSpaces", false,
     {}, "cbTabAsSpaces"},
    {TOptionSectionId::Tabs, {u"Options EditMisc", u"010", u"Smart tab"}, TCheckFamily::Font, u"SmartTab", false, {},
     "cbEdMiscSmartTab"},
    {TOptionSectionId::AutoBlock, {u"Options EditMisc", u"112", u"Auto block"}, TCheckFamily::Font, u"AutoBlockOnLine", false,
     {}, "cbAutoBlockOnLine"},
}};

constexpr std::size_t kBraceCheck = 2;
constexpr std::size_t kAlwaysBraceCheck = 3;
constexpr std::size_t kPreserveTabsCheck = 12;
constexpr std::size_t kTabAsSpacesCheck = 13;

std::u16string familySection(std::u16string_view stem, TCheckFamily family) {
  std::u16string section(stem);
  if (family == TCheckFamily::Gutter) section += u" Gutter";
  if (family == TCheckFamily::Font) section += u" FontAndTabs";
  return section;
}

/** What the box of `check` shows for the entry `stem`. */
bool storedCheckValue(const THighlighterCheck& check, std::u16string_view stem) {
  if (SettingsIni == nullptr) return check.Default;
  bool fallback = check.Default;
  if (!check.Global.empty()) fallback = SettingsIni->ReadBool(u"EditorMisc", check.Global, fallback);
  fallback = SettingsIni->ReadBool(familySection(u"Default", check.Family), check.Key, fallback);
  if (stem.empty() || stem == u"Default") return fallback;
  return SettingsIni->ReadBool(familySection(stem, check.Family), check.Key, fallback);
}

/** The write rule: the marker into the entry's own section of the family, the key there too, or
 *  into the Default section of the family while "Source default" is being edited. */
void writeHighlighterCheck(const TOptionDialog& dialog, const THighlighterCheck& check, bool value) {
  const std::u16string stem = dialog.Styles().Section.toStdU16String();
  if (stem.empty() || SettingsIni == nullptr) return;
  const std::u16string own = familySection(stem, check.Family);
  SettingsIni->WriteBool(own, u"ThemeColorStyle", true);
  SettingsIni->WriteBool(dialog.HighlighterIndex() > 0 ? own : familySection(u"Default", check.Family), check.Key, value);
}

}  // namespace

void FillHighlighterCheckBoxes(TOptionDialog& dialog) {
  TOptionBinder& b = dialog.Binder();
  std::array<QCheckBox*, kHighlighterChecks.size()> boxes{};
  for (std::size_t i = 0; i < kHighlighterChecks.size(); ++i) {
    const THighlighterCheck& check = kHighlighterChecks[i];
    auto* box = new QCheckBox;
    box->setObjectName(QString::fromLatin1(check.Name));
    b.Caption(box, check.Caption);
    dialog.Section(check.Section).Body().addWidget(box);
    boxes[i] = box;
  }

  const auto load = [&dialog, boxes] {
    const std::u16string stem = dialog.Styles().Section.toStdU16String();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const bool value = storedCheckValue(kHighlighterChecks[i], stem);
      TOptionBinder::Quietly(boxes[i], [&] { boxes[i]->setChecked(value); });
    }
  };
  b.Loader(load);
  dialog.AddHighlighterHook([&b, load] {
    load();
    b.ApplyRules();
  });

  for (std::size_t i = 0; i < boxes.size(); ++i) {
    QCheckBox* box = boxes[i];
    const THighlighterCheck& check = kHighlighterChecks[i];
    b.OnChange(box, &QCheckBox::toggled, [&dialog, box, &check, boxes, i] {
      writeHighlighterCheck(dialog, check, box->isChecked());
      // Without spaces for tabs, tab characters are kept: the box shows it and the entry stores it.
      if (i == kTabAsSpacesCheck && !box->isChecked() && !dialog.Styles().Section.isEmpty()) {
        QCheckBox* preserve = boxes[kPreserveTabsCheck];
        TOptionBinder::Quietly(preserve, [&] { preserve->setChecked(true); });
        writeHighlighterCheck(dialog, kHighlighterChecks[kPreserveTabsCheck], true);
      }
      dialog.MarkModified();
    });
  }
  b.Rule([boxes] {
    boxes[kAlwaysBraceCheck]->setEnabled(boxes[kBraceCheck]->isChecked());
    const bool spaces = boxes[kTabAsSpacesCheck]->isChecked();
    if (!spaces) TOptionBinder::Quietly(boxes[kPreserveTabsCheck], [&] { boxes[kPreserveTabsCheck]->setChecked(true); });
    boxes[kPreserveTabsCheck]->setEnabled(spaces);
  });
}

}  // namespace wexo::app
