/** @file PageMacroMenu.h
 *  The menu of header and footer macros of the printing page: which macros a page header or
 *  footer part may hold, in the menu's order, and appending one to a part's field. */
#pragma once

#include <array>
#include <string_view>

class QLineEdit;
class QMenu;
class QWidget;

namespace wexo::app {

/** One entry of the macro menu; an empty macro is a separator. */
struct TPageMacro {
  std::u16string_view Macro;
  std::u16string_view LanguageKey;  // [Print]
  std::u16string_view Caption;      // the English text
};

/** The menu's entries, in order; each macro is what the printing code expands. */
inline constexpr std::array<TPageMacro, 9> kPageMacros = {{
    {u"$(FileName)", u"035", u"File name"},
    {u"$(FilePath)", u"036", u"File path"},
    {u"$(FileDir)", u"037", u"File dir"},
    {{}, {}, {}},
    {u"$(PageNumber)", u"038", u"Page number"},
    {u"$(TotalPage)", u"039", u"Total page"},
    {{}, {}, {}},
    {u"$(CurrDate)", u"040", u"Current date"},
    {u"$(CurrTime)", u"041", u"Current time"},
}};

/** Appends `macro` to the end of the field's text (not at the caret, replacing nothing); the
 *  field's change signal stores the whole text. A null field does nothing. */
void InsertPageMacro(QLineEdit* field, std::u16string_view macro);

/** The macro menu, owned by `parent`. Choosing an item appends its macro to the field that the
 *  menu's property "target" names at that moment (a QLineEdit*). */
[[nodiscard]] QMenu* CreatePageMacroMenu(QWidget* parent);

/** Opens the menu for `field` against the right edge of `button`, level with its top. */
void PopupPageMacroMenu(QMenu* menu, QLineEdit* field, const QWidget* button);

}  // namespace wexo::app
