/** @file StylePage.cpp
 *  The "GUI and menu style" page: the menu font and the program's default font with their font
 *  quality, "Use system fonts", and the document tabs (change marks, double-click closing, the
 *  sorted tab list, close buttons). The menu draw styles of the original platform have no
 *  counterpart here and are not offered. */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

#include "app/options/OptionDialog.h"
#include "app/options/OptionPages.h"
#include "app/settings/LanguageFiles.h"

namespace wexo::app {
namespace {

constexpr std::array<TOptionText, 7> kFontQualityTexts{{
    {u"Options Customize", u"127", u"Default"},
    {u"Options Customize", u"128", u"Draft"},
    {u"Options Customize", u"129", u"Proof"},
    {u"Options Customize", u"130", u"NonAntialiased"},
    {u"Options Customize", u"131", u"Antialiased"},
    {u"Options Customize", u"132", u"ClearType"},
    {u"Options Customize", u"133", u"ClearTypeNatural"},
}};

QString styleQualityNote(int index) {
  if (index < 0) return {};
  const std::u16string key = QString::number(134 + index).rightJustified(3, QLatin1Char('0')).toStdU16String();
  return LangString(u"Options Customize", key);
}

const QStringList& styleFontSizes() {
  static const QStringList sizes = {QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9"),
                                    QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"),
                                    QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("22"),
                                    QStringLiteral("24"), QStringLiteral("26"), QStringLiteral("28"), QStringLiteral("36")};
  return sizes;
}

struct TStyleFontRow {
  QFontComboBox* Name = nullptr;
  QComboBox* Size = nullptr;
  QComboBox* Quality = nullptr;
};

/** A font name, its size and its quality list with the note beside it; all three write their
 *  keys as the user changes them. */
TStyleFontRow addStyleFontRow(TOptionBinder& b, QVBoxLayout& body, TOptionText label, TOptionKey nameKey,
                              TOptionKey sizeKey, TOptionKey qualityKey, const QFont& fallback, const char* prefix) {
  TStyleFontRow row;
  QHBoxLayout& line = TOptionSection::AddRow(body);
  auto* caption = new QLabel;
  b.Caption(caption, label);
  row.Name = new QFontComboBox;
  row.Name->setObjectName(QStringLiteral("cbo%1Font").arg(QLatin1String(prefix)));
  caption->setBuddy(row.Name);
  auto* sizeCaption = new QLabel;
  b.Caption(sizeCaption, {u"Options Customize", u"009", u"Size"});
  row.Size = new QComboBox;
  row.Size->setObjectName(QStringLiteral("cbo%1FontSize").arg(QLatin1String(prefix)));
  row.Size->setEditable(true);
  row.Size->addItems(styleFontSizes());
  sizeCaption->setBuddy(row.Size);
  line.addWidget(caption);
  line.addWidget(row.Name, 1);
  line.addWidget(sizeCaption);
  line.addWidget(row.Size);

  row.Quality = new QComboBox;
  row.Quality->setObjectName(QStringLiteral("cbo%1FontQuality").arg(QLatin1String(prefix)));
  for (std::size_t i = 0; i < kFontQualityTexts.size(); ++i) {
    row.Quality->addItem(QString());
    const int item = static_cast<int>(i);
    QComboBox* list = row.Quality;
    b.Text(kFontQualityTexts[i], [list, item](const QString& text) { list->setItemText(item, text); });
  }
  auto* note = new QLabel;
  line.addWidget(row.Quality);
  line.addWidget(note);

  const QString fallbackName = fallback.family();
  const QString fallbackSize = QString::number(fallback.pointSize() > 0 ? fallback.pointSize() : 9);
  QFontComboBox* name = row.Name;
  QComboBox* size = row.Size;
  QComboBox* quality = row.Quality;
  // Name and size are both shown from the table at every showing, so a cancelled size never stays.
  b.Loader([&b, name, size, quality, note, nameKey, sizeKey, qualityKey, fallbackName, fallbackSize] {
    const QString storedName = QString::fromStdU16String(b.ReadString(nameKey, fallbackName.toStdU16String()));
    TOptionBinder::Quietly(name, [&] { name->setCurrentFont(QFont(storedName)); });
    const QString storedSize = QString::fromStdU16String(b.ReadString(sizeKey, fallbackSize.toStdU16String()));
    TOptionBinder::Quietly(size, [&] { size->setEditText(storedSize); });
    const int index = std::clamp(b.ReadInteger(qualityKey, 0), 0, static_cast<int>(kFontQualityTexts.size()) - 1);
    TOptionBinder::Quietly(quality, [&] { quality->setCurrentIndex(index); });
    note->setText(styleQualityNote(index));
  });
  b.OnChange(name, &QFontComboBox::currentFontChanged,
             [&b, name, nameKey] { b.WriteString(nameKey, name->currentFont().family().toStdU16String()); });
  b.OnChange(size, &QComboBox::editTextChanged, [&b, size, sizeKey] { b.WriteString(sizeKey, size->currentText().toStdU16String()); });
  b.OnChange(quality, &QComboBox::currentIndexChanged, [&b, quality, note, qualityKey] {
    note->setText(styleQualityNote(quality->currentIndex()));
    if (quality->currentIndex() >= 0) b.WriteInteger(qualityKey, quality->currentIndex());
  });
  return row;
}

}  // namespace

void FillStylePage(TOptionDialog& dialog) {
  TOptionBinder& b = dialog.Binder();
  QVBoxLayout& fonts = dialog.Section(TOptionSectionId::StyleMenuOptions).Body();
  const TStyleFontRow menu = addStyleFontRow(b, fonts, {u"Options Customize", u"008", u"Menu font"}, {u"Customize", u"Font"},
                                             {u"Customize", u"FontSize"}, {u"Customize", u"FontQuality"},
                                             QApplication::font("QMenu"), "Menu");
  addStyleFontRow(b, fonts, {u"Options Customize", u"103", u"Default font"}, {u"Customize", u"GUIFont"},
                  {u"Customize", u"GUIFontSize"}, {u"Customize", u"GUIFontQuality"}, QApplication::font(), "GUI");
  QCheckBox* system = b.Check(fonts, {u"Options Customize", u"010", u"Use system fonts"}, {u"Customize", u"SystemFont"}, true);
  system->setObjectName(QStringLiteral("cbxSystemFonts"));
  b.Rule([system, menu] {
    menu.Name->setEnabled(!system->isChecked());
    menu.Size->setEnabled(!system->isChecked());
  });

  QVBoxLayout& tabs = dialog.Section(TOptionSectionId::EditorTabs).Body();
  struct TStyleTabCheck {
    TOptionText Caption;
    TOptionKey Key;
    bool Default;
    const char* Name;
  };
  static constexpr TStyleTabCheck kStyleTabChecks[] = {
      {{u"Options Customize", u"159", u"Show change indicator"}, {u"Customize", u"ShowChangedIndicator"}, true, "cbChangedIndicator"},
      {{u"Options Customize", u"160", u"Show changed and saved indicator"},
       {u"Customize", u"ShowChangedSavedIndicator"},
       true,
       "cbChangedAndSavedIndicator"},
      {{u"Options Customize", u"148", u"DblClick close tab"}, {u"Customize", u"CloseTabsByDblClick"}, false, "cbCloseTabByDblClick"},
      {{u"Options Customize", u"188", u"Sort document tab list"}, {u"DocumentListMenu", u"Sorted"}, false, "cbSortDocumentTabList"},
  };
  for (const TStyleTabCheck& check : kStyleTabChecks)
    b.Check(tabs, check.Caption, check.Key, check.Default)->setObjectName(QString::fromLatin1(check.Name));

  QGroupBox* group = nullptr;
  QVBoxLayout& buttons = TOptionSection::AddGroup(tabs, &group);
  group->setObjectName(QStringLiteral("gbTabCloseButtons"));
  b.Caption(group, {u"Options Customize", u"081", u"Close buttons"});
  static constexpr std::array<TOptionText, 3> kCloseButtonTexts{{{u"Options Customize", u"082", u"All"},
                                                                  {u"Options Customize", u"083", u"Active"},
                                                                  {u"Options Customize", u"084", u"None"}}};
  static constexpr std::array<const char*, 3> kCloseButtonNames{"rbTabAll", "rbTabActive", "rbTabNone"};
  std::array<QRadioButton*, 3> radios{};
  for (std::size_t i = 0; i < radios.size(); ++i) {
    radios[i] = new QRadioButton;
    radios[i]->setObjectName(QString::fromLatin1(kCloseButtonNames[i]));
    b.Caption(radios[i], kCloseButtonTexts[i]);
    buttons.addWidget(radios[i]);
    QRadioButton* radio = radios[i];
    const int value = static_cast<int>(i);
    b.OnChange(radio, &QRadioButton::toggled, [&b, radio, value] {
      if (radio->isChecked()) b.WriteInteger({u"Customize", u"TabCloseBtn"}, value);
    });
  }
  // A stored value other than 0, 1 or 2 gives close buttons on every tab, as the tab bar does.
  b.Loader([&b, radios] {
    int stored = b.ReadInteger({u"Customize", u"TabCloseBtn"}, 0);
    if (stored < 0 || stored > 2) stored = 0;
    for (std::size_t i = 0; i < radios.size(); ++i)
      TOptionBinder::Quietly(radios[i], [&] { radios[i]->setChecked(static_cast<int>(i) == stored); });
  });
}

}  // namespace wexo::app
