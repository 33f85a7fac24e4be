/** @file GeneralPage.cpp
 *  The "General" page: one instance or a window per start, what happens when the last document
 *  closes, the remembered dictionary, the recent-files menu and the folder that follows the
 *  active document. Options this program has no feature for (system tray, closing to the tray,
 *  dialog positions, update checks) are not offered; their sections stay hidden when empty. */
#include <QCheckBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/options/OptionDialog.h"
#include "app/options/OptionPages.h"

namespace wexo::app {

void FillGeneralPage(TOptionDialog& dialog) {
  TOptionBinder& b = dialog.Binder();

  b.Check(dialog.Section(TOptionSectionId::ProgramStart).Body(),
          {u"Options Customize", u"027", u"Only allow one instance of the program"}, {u"Window", u"OpenInNewWindow"}, false,
          {.Flags = ofInverted})
      ->setObjectName(QStringLiteral("TntCheckBox6"));

  // Closing the last document minimizes the window or closes it, never both.
  QVBoxLayout& closing = dialog.Section(TOptionSectionId::CloseAndMinimize).Body();
  QCheckBox* minimize = b.Check(closing, {u"Options Customize", u"086", u"Minimize if no files open"},
                                {u"Customize", u"MinimizeNoFiles"}, false);
  minimize->setObjectName(QStringLiteral("cbMinimizeNoFiles"));
  QCheckBox* close = b.Check(closing, {u"Options Customize", u"184", u"Close if no files open"},
                             {u"Customize", u"CloseOnNoFiles"}, false);
  close->setObjectName(QStringLiteral("cbCloseNoFiles"));
  b.Rule([minimize, close] {
    minimize->setEnabled(!close->isChecked());
    close->setEnabled(!minimize->isChecked());
  });

  b.Check(dialog.Section(TOptionSectionId::Saved).Body(), {u"Options Customize", u"036", u"Save last used dictionary."},
          {u"Customize", u"SaveDictionary"}, true)
      ->setObjectName(QStringLiteral("cbLastDic"));

  QVBoxLayout& menus = dialog.Section(TOptionSectionId::GeneralMenuOptions).Body();
  b.Check(menus, {u"Options Customize", u"106", u"Remove invalid files from MRU"}, {u"Customize", u"RemoveInvalidMRU"}, false)
      ->setObjectName(QStringLiteral("cbRemoveInvalidMRU"));
  // Recent files shown in the menu; an emptied field stores the default.
  QSpinBox* recent = b.Spin(menus, {u"Options Customize", u"110", u"Recently opened files in menus:"},
                            {u"Customize", u"MenuRecent"}, 20, 0, 100, 1, {.EmptyValue = 20});
  recent->setObjectName(QStringLiteral("txtMenuRecent"));

  b.Check(dialog.Section(TOptionSectionId::GeneralMisc).Body(),
          {u"Options Customize", u"041", u"Last used folder follows active document"}, {u"Customize", u"FollowActive"}, true)
      ->setObjectName(QStringLiteral("cbFollowActive"));

  // Nothing in the program checks for updates.
  dialog.Section(TOptionSectionId::Update).hide();
}

}  // namespace wexo::app
