/** @file PageMacroMenu.cpp
 *  The header/footer macro menu of the printing page. */
#include "app/options/PageMacroMenu.h"

#include <QLineEdit>
#include <QMenu>

#include "app/settings/LanguageFiles.h"

namespace wexo::app {
namespace {

constexpr const char* kMacroTarget = "target";

// Gives null when the property is unset, holds null or names an object that is not a line edit;
// InsertPageMacro then does nothing.
QLineEdit* macroTargetOf(const QMenu* menu) {
  return qobject_cast<QLineEdit*>(menu->property(kMacroTarget).value<QObject*>());
}

}  // namespace

void InsertPageMacro(QLineEdit* field, std::u16string_view macro) {
  if (field == nullptr || macro.empty()) return;
  field->setText(field->text() + QString::fromUtf16(macro.data(), static_cast<qsizetype>(macro.size())));
  field->setCursorPosition(static_cast<int>(field->text().size()));
}

QMenu* CreatePageMacroMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("popPageOptions"));
  for (const TPageMacro& entry : kPageMacros) {
    if (entry.Macro.empty()) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(LangString(u"Print", entry.LanguageKey, entry.Caption));
    // The copied view points at a string literal in kPageMacros, so the lambda may keep it after
    // the loop has ended.
    const std::u16string_view macro = entry.Macro;
    QObject::connect(action, &QAction::triggered, menu, [menu, macro] { InsertPageMacro(macroTargetOf(menu), macro); });
  }
  return menu;
}

void PopupPageMacroMenu(QMenu* menu, QLineEdit* field, const QWidget* button) {
  if (menu == nullptr || button == nullptr) return;
  // Must come before the popup: the actions read the target only when triggered, which lets one
  // menu serve several fields. popup() returns at once, without waiting for a choice.
  menu->setProperty(kMacroTarget, QVariant::fromValue<QObject*>(field));
  menu->popup(button->mapToGlobal(QPoint(button->width() + 1, 0)));
}

}  // namespace wexo::app
