/** @file SearchPage.cpp
 *  The "Search" page: how find and replace behave, how many recent search texts are kept, and
 *  whether Find opens the modal dialog or the search bar. (The highlight colours of the page
 *  are the colour controls' own.) */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/options/OptionDialog.h"
#include "app/options/OptionPages.h"

namespace wexo::app {

void FillSearchPage(TOptionDialog& dialog) {
  TOptionBinder& b = dialog.Binder();
  QVBoxLayout& body = dialog.Section(TOptionSectionId::SearchOptions).Body();

  struct TSearchCheck {
    TOptionText Caption;
    std::u16string_view Key;
    bool Default;
    const char* Name;
  };
  // The defaults are the ones the find commands read when the key is absent.
  static constexpr TSearchCheck kSearchChecks[] = {
      {{u"FindReplace", u"043", u"Auto complete find/replace text"}, u"AutoComplete", true, "cbSearchAutoComplete"},
      {{u"FindReplace", u"042", u"Continue search"}, u"Continue", true, "cbSearchContinue"},
      {{u"FindReplace", u"049", u"Show message"}, u"ContinueMessage", true, "cbSearchContinueMessage"},
      {{u"FindReplace", u"184", u"Play a beep"}, u"ContinueMessageBeep", false, "cbSearchBeepMessage"},
      {{u"FindReplace", u"041", u"Use selected text with find next"}, u"SelectedText", true, "cbSearchSelectedText"},
  };
  for (const TSearchCheck& check : kSearchChecks) {
    b.Check(body, check.Caption, {u"Search", check.Key}, check.Default)->setObjectName(QString::fromLatin1(check.Name));
  }

  QComboBox* history = b.List(body, {u"Options Customize", u"038", u"Max items in recent lists"}, {u"Search", u"FindHistoryMax"},
                              {QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("25"),
                               QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("75"),
                               QStringLiteral("100")},
                              u"15", false);
  history->setObjectName(QStringLiteral("cboFindHistoryMax"));

  QGroupBox* group = nullptr;
  QVBoxLayout& style = TOptionSection::AddGroup(body, &group);
  group->setObjectName(QStringLiteral("scGroupBox3"));
  b.Caption(group, {u"Options Customize", u"175", u"Find and replace opens"});
  auto* modal = new QRadioButton;
  modal->setObjectName(QStringLiteral("rbSearchDialog"));
  b.Caption(modal, {u"Options Customize", u"176", u"Modal dialog"});
  auto* bar = new QRadioButton;
  bar->setObjectName(QStringLiteral("rbSearchbar"));
  b.Caption(bar, {u"Options Customize", u"042", u"Search bar"});
  style.addWidget(modal);
  style.addWidget(bar);
  constexpr TOptionKey kModalSearch{u"FindReplace", u"ModalSearch"};
  b.Loader([&b, modal, bar] {
    const bool stored = b.ReadBool(kModalSearch, false);
    TOptionBinder::Quietly(modal, [&] { modal->setChecked(stored); });
    TOptionBinder::Quietly(bar, [&] { bar->setChecked(!stored); });
  });
  // Either button's click toggles both; one handler writes the pair's state.
  b.OnChange(modal, &QRadioButton::toggled, [&b, modal] { b.WriteBool(kModalSearch, modal->isChecked()); });
}

}  // namespace wexo::app
