/** @file PerHighlighterControls.h
 *  Controls of the options dialog that edit one highlighter entry's value (pages "Highlight and
 *  margin" and "Font and tabs"), each with its override box, and the bound colour controls.
 *
 *  A per-highlighter control shows what the chosen entry uses (its own value, else the Default
 *  entry's, else the editors' default) and writes through THighlighterOptions; its override box,
 *  shown for a highlighter's entry only, copies the value into the entry or gives it back to the
 *  Default entry. Showing an entry writes nothing. */
#pragma once

#include <string_view>

#include "app/options/OptionPages.h"
#include "platform/qt/Colors.h"

class QBoxLayout;
class QCheckBox;

namespace wexo::app {

class TOptionBinder;
class TOptionColorButton;
class TOptionColorEdit;
class TOptionDialog;
struct TOptionKey;

/** A per-highlighter Boolean box with its override box, added to `into`. */
QCheckBox* AddHighlighterSwitch(TOptionDialog& dialog, QBoxLayout& into, TOptionText caption, std::u16string_view key,
                                int help = 0);

/** A colour button bound to an Integer key: its "Automatic" is `automatic`, an absent key shows
 *  `defaultValue`. */
TOptionColorButton* BindColorButton(TOptionBinder& binder, QBoxLayout& into, TOptionKey key,
                                    platform::qt::TColor automatic, platform::qt::TColor defaultValue, int help = 0);
/** A colour edit bound to an Integer key. */
TOptionColorEdit* BindColorEdit(TOptionBinder& binder, QBoxLayout& into, TOptionText label, TOptionKey key,
                                platform::qt::TColor defaultValue, int help = 0);

/** The eleven colour rows: "Highlight colors" of the Search page, the indent-line, fold and
 *  spelling colours of Editor 3. */
void FillOptionColourRows(TOptionDialog& dialog);

}  // namespace wexo::app
