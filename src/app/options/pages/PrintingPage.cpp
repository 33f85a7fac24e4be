/** @file PrintingPage.cpp
 *  The "Printing" page: page margins in millimetres, a header and a footer line of three parts
 *  each with the macro menu beside every part, their switches, and printed line numbers. The
 *  printing code reads every key of the page when it lays a document out. */
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

#include "app/options/OptionDialog.h"
#include "app/options/OptionPages.h"
#include "app/options/PageMacroMenu.h"

namespace wexo::app {
namespace {

constexpr std::u16string_view kPrintingSection = u"Printing";

struct TPrintingPart {
  TOptionText Label;
  std::u16string_view Key;
  const char* EditName;
  const char* ButtonName;
};

struct TPrintingBand {
  TOptionSectionId Section;
  std::u16string_view EnableKey;
  std::u16string_view LineKey;
  const char* EnableName;
  const char* LineName;
  std::array<TPrintingPart, 3> Parts;
};

constexpr TOptionText kPartLeft{u"Options Customize", u"063", u"Left:"};
constexpr TOptionText kPartCenter{u"Options Customize", u"067", u"Center:"};
constexpr TOptionText kPartRight{u"Options Customize", u"064", u"Right:"};

constexpr std::array<TPrintingBand, 2> kPrintingBands{{
    {TOptionSectionId::PageHeader,
     u"EnableHeader",
     u"HeaderLine",
     "cbEnablePageHeader",
     "cbPageHeaderLine",
     {{{kPartLeft, u"HeaderLeft", "txtPageHLeft", "btnPageHLeft"},
       {kPartCenter, u"HeaderCenter", "txtPageHCenter", "btnPageHCenter"},
       {kPartRight, u"HeaderRight", "txtPageHRight", "btnPageHRight"}}}},
    {TOptionSectionId::PageFooter,
     u"EnableFooter",
     u"FooterLine",
     "cbEnablePageFooter",
     "cbPageFooterLine",
     {{{kPartLeft, u"FooterLeft", "txtPageFLeft", "btnPageFLeft"},
       {kPartCenter, u"FooterCenter", "txtPageFCenter", "btnPageFCenter"},
       {kPartRight, u"FooterRight", "txtPageFRight", "btnPageFRight"}}}},
}};

struct TPrintingMargin {
  TOptionText Label;
  std::u16string_view Key;
  const char* Name;
};

constexpr std::array<TPrintingMargin, 4> kPrintingMargins{{
    {kPartLeft, u"MarginLeft", "scSpinEditMarginLeft"},
    {{u"Options Customize", u"065", u"Top:"}, u"MarginTop", "scSpinEditMarginTop"},
    {kPartRight, u"MarginRight", "scSpinEditMarginRight"},
    {{u"Options Customize", u"066", u"Bottom:"}, u"MarginBottom", "scSpinEditMarginBottom"},
}};

/** A header or footer part: its field, and the "≡" button that opens the macro menu for it
 *  (the button stays enabled with its band switched off). */
QLineEdit* addPrintingPart(TOptionBinder& b, QVBoxLayout& body, const TPrintingPart& part, QMenu* macros) {
  QLineEdit* edit = b.Edit(body, part.Label, {kPrintingSection, part.Key}, u"");
  edit->setObjectName(QString::fromLatin1(part.EditName));
  edit->setMinimumWidth(260);
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(part.ButtonName));
  button->setText(QStringLiteral("\u2261"));
  button->setFocusPolicy(Qt::StrongFocus);
  if (QLayoutItem* item = body.itemAt(body.count() - 1); item != nullptr) {
    if (auto* row = qobject_cast<QBoxLayout*>(item->layout())) row->insertWidget(row->indexOf(edit) + 1, button);
  }
  QObject::connect(button, &QToolButton::clicked, button, [macros, edit, button] { PopupPageMacroMenu(macros, edit, button); });
  return edit;
}

}  // namespace

void FillPrintingPage(TOptionDialog& dialog) {
  TOptionBinder& b = dialog.Binder();

  QVBoxLayout& margins = dialog.Section(TOptionSectionId::PageMargin).Body();
  for (const TPrintingMargin& margin : kPrintingMargins) {
    // An emptied field stores 0, the smallest margin.
    QSpinBox* spin = b.Spin(margins, margin.Label, {kPrintingSection, margin.Key}, 10, 0, 100, 1, {.EmptyValue = 0});
    spin->setObjectName(QString::fromLatin1(margin.Name));
    spin->setSuffix(QStringLiteral(" mm"));
  }

  QMenu* macros = CreatePageMacroMenu(&dialog);
  for (const TPrintingBand& band : kPrintingBands) {
    QVBoxLayout& body = dialog.Section(band.Section).Body();
    QCheckBox* enable = b.Check(body, {u"Options Customize", u"068", u"Enable"}, {kPrintingSection, band.EnableKey}, true);
    enable->setObjectName(QString::fromLatin1(band.EnableName));
    QCheckBox* line = b.Check(body, {u"Options Customize", u"069", u"Draw line"}, {kPrintingSection, band.LineKey}, true);
    line->setObjectName(QString::fromLatin1(band.LineName));
    std::array<QLineEdit*, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = addPrintingPart(b, body, band.Parts[i], macros);
    b.Rule([enable, line, parts] {
      const bool on = enable->isChecked();
      line->setEnabled(on);
      for (QLineEdit* part : parts) part->setEnabled(on);
    });
  }

  QCheckBox* numbers = b.Check(dialog.Section(TOptionSectionId::PrintingMisc).Body(),
                               {u"Options Customize", u"070", u"Print line numbers"}, {kPrintingSection, u"LineNumbers"}, true);
  numbers->setObjectName(QStringLiteral("cbPrintLineNumbers"));
}

}  // namespace wexo::app
