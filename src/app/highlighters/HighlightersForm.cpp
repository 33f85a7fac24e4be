/** @file HighlightersForm.cpp
 *  The highlighters dialog. Unchecking a highlighter takes away its name and its extensions but
 *  keeps its font, tab and colour sections, so one mis-click costs the user nothing. */
#include "app/highlighters/HighlightersForm.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "app/highlighters/Highlighters.h"
#include "app/settings/LanguageFiles.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::app {

namespace {

// Definitions the program uses internally: never offered in the dialog.
const QStringList& hiddenDefinitionFiles() {
  static const QStringList files{QStringLiteral("FastScriptCpp.syx"), QStringLiteral("FastScriptJS.syx"),
                                 QStringLiteral("FastScriptPas.syx"), QStringLiteral("FastScriptVB.syx"),
                                 QStringLiteral("Default.syx")};
  return files;
}

QString hlSettingText(const TCustomIniFile& settings, const QString& section, std::u16string_view key) {
  return QString::fromStdU16String(settings.ReadString(section.toStdU16String(), key, u""));
}

QStringList hlDefinitionNames(const QString& folder) {
  QStringList names;
  // A folder that does not exist yields no entries, so having no "User defined" folder needs no
  // special case.
  const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.syx")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& file : files) {
    if (hiddenDefinitionFiles().contains(file.fileName())) continue;
    // Only the last suffix is cut: "My.Lang.syx" gives "My.Lang", and appending ".syx" leads back
    // to the same file, as EnableHighlighter relies on.
    names.append(file.completeBaseName());
  }
  return names;
}

}  // namespace

bool IsAcceptableExtension(const QString& extension) {
  // The length test turns down a lone ".". The character test below keeps out "|", which would
  // split an Ext list, and "=" and brackets, which have a meaning in an INI file.
  if (extension.size() < 2 || extension.front() != QLatin1Char('.')) return false;
  return std::all_of(extension.begin() + 1, extension.end(), [](QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('+') || c == QLatin1Char('-');
  });
}

// Only builds the widgets and connections; the lists are filled when the dialog is shown. The
// settings are held by reference and must outlive the dialog. The reader may be an empty function,
// which EnableHighlighter checks for.
THighlightersForm::THighlightersForm(TCustomIniFile& settings, QString syntaxFolder,
                                     TStandardExtensionsReader readStandardExtensions, QWidget* parent)
    : QDialog(parent), FSettings(settings), FSyntaxFolder(std::move(syntaxFolder)),
      FReadStandardExtensions(std::move(readStandardExtensions)) {
  setObjectName(QStringLiteral("HighlightersForm"));
  setWindowTitle(LangString(u"Addons", u"005").remove(QLatin1Char('&')));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(480, 457);

  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
  Label1 = new QLabel(LangString(u"Addons", u"011"), this);
  txtExt = new QLineEdit(this);
  txtExt->setObjectName(QStringLiteral("txtExt"));
  ExtListBox = new QListWidget(this);
  ExtListBox->setObjectName(QStringLiteral("ExtListBox"));
  btnAdd = new QPushButton(LangString(u"Addons", u"025"), this);
  btnDelete = new QPushButton(LangString(u"Addons", u"013"), this);
  btnOk = new QPushButton(LangString(u"Buttons", u"108"), this);
  btnOk->setDefault(true);
  // Push buttons in a dialog are auto-default, so without these two lines a focused Add or Delete
  // button would take over from OK as the default.
  btnAdd->setAutoDefault(false);
  btnDelete->setAutoDefault(false);

  auto* right = new QGridLayout;
  right->addWidget(Label1, 0, 0, 1, 2);
  right->addWidget(txtExt, 1, 0);
  right->addWidget(btnAdd, 1, 1);
  right->addWidget(ExtListBox, 2, 0);
  auto* side = new QVBoxLayout;
  side->addWidget(btnDelete);
  side->addStretch();
  right->addLayout(side, 2, 1);
  auto* columns = new QHBoxLayout;
  columns->addWidget(CheckListBox1, 1);
  columns->addLayout(right, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnOk);
  auto* page = new QVBoxLayout(this);
  page->addLayout(columns);
  page->addLayout(bottom);

  connect(CheckListBox1, &QListWidget::currentRowChanged, this, [this] { ShowExtensions(); });
  connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // itemChanged also fires when code sets a check mark, flag or size hint. FFilling tells those
    // changes from a user's click, which alone may change the settings.
    if (!FFilling && item != nullptr) itemCheckChanged(CheckListBox1->row(item));
  });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(txtExt, &QLineEdit::returnPressed, this, [this] { btnAddClick(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

QString THighlightersForm::ItemName(const QString& itemText) {
  return itemText.endsWith(QLatin1Char('*')) ? itemText.chopped(1) : itemText;
}

void THighlightersForm::showEvent(QShowEvent* event) {
  // The active names must be loaded first, because filling the list decides each check mark by
  // them.
  LoadActiveList();
  FillHighlighterList();
  QDialog::showEvent(event);
}

// This is the working copy that isActive consults. EnableHighlighter and DisableHighlighter have
// to update it along with the settings, or the check marks drift from what is stored.
void THighlightersForm::LoadActiveList() { FSyntaxActiveList = ActiveHighlighters(&FSettings); }

bool THighlightersForm::isActive(const QString& name) const { return FSyntaxActiveList.contains(name, Qt::CaseInsensitive); }

void THighlightersForm::FillHighlighterList() {
  FFilling = true;
  CheckListBox1->clear();
  QStringList texts;
  for (const QString& name : hlDefinitionNames(FSyntaxFolder + QStringLiteral("/User defined"))) {
    if (!texts.contains(name + QLatin1Char('*'))) texts.append(name + QLatin1Char('*'));
  }
  // A definition present in both folders gets two rows, "Foo*" and "Foo". Both stand for the one
  // name "Foo" and so share one active state.
  texts.append(hlDefinitionNames(FSyntaxFolder));
  for (const QString& text : texts) {
    // Passing the list as parent inserts the item at once and gives the list ownership of it.
    auto* item = new QListWidgetItem(text, CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(isActive(ItemName(text)) ? Qt::Checked : Qt::Unchecked);
    item->setSizeHint(QSize(item->sizeHint().width(), 20));
  }
  FFilling = false;
}

QString THighlightersForm::selectedName() const {
  const QListWidgetItem* item = CheckListBox1->currentItem();
  return item != nullptr ? ItemName(item->text()) : QString();
}

QStringList THighlightersForm::shownExtensions() const {
  QStringList shown;
  for (int i = 0; i < ExtListBox->count(); ++i) shown.append(ExtListBox->item(i)->text());
  return shown;
}

void THighlightersForm::ShowExtensions() {
  // Selecting row 0 raises currentRowChanged and runs this method a second time, nested in the
  // first. The clear that follows keeps the extensions from being listed twice.
  if (CheckListBox1->count() > 0 && CheckListBox1->currentRow() < 0) CheckListBox1->setCurrentRow(0);
  ExtListBox->clear();
  const QString name = selectedName();
  if (name.isEmpty()) return;
  QStringList parts = hlSettingText(FSettings, name, u"Ext").split(QLatin1Char('|'));
  // Splitting ".c|.h|" leaves an empty last part, and splitting an empty value leaves a single
  // empty part; dropping it avoids a blank row in both cases.
  if (!parts.isEmpty() && parts.back().isEmpty()) parts.removeLast();
  ExtListBox->addItems(parts);
}

void THighlightersForm::itemCheckChanged(int row) {
  if (row < 0) return;
  // The clicked item becomes the selected one, so the extensions shown are its own.
  if (CheckListBox1->currentRow() != row) CheckListBox1->setCurrentRow(row);
  const QListWidgetItem* item = CheckListBox1->item(row);
  const QString name = ItemName(item->text());
  // The box has already flipped when this runs, so its state is the one wanted. Both methods
  // return at once if the active list agrees with it, so other changes to an item write nothing.
  if (item->checkState() == Qt::Checked) EnableHighlighter(name);
  else DisableHighlighter(name);
}

void THighlightersForm::EnableHighlighter(const QString& name) {
  if (name.isEmpty() || isActive(name)) return;
  QString path = FSyntaxFolder + QStringLiteral("/User defined/") + name + QStringLiteral(".syx");
  // A user-defined definition takes precedence over one of the same name in the main folder.
  if (!QFileInfo::exists(path)) path = FSyntaxFolder + QLatin1Char('/') + name + QStringLiteral(".syx");
  const QString standard = FReadStandardExtensions ? FReadStandardExtensions(path) : QString();
  FSyntaxActiveList.append(name);
  ExtListBox->clear();
  for (const QString& raw : standard.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
    // A downloaded definition's list is outside input: only extensions fit for a settings key.
    const QString extension = NormalizedExtension(raw);
    // Normalizing first makes an exact comparison enough. From ".C|c|*.h" only ".c" is added: "c"
    // is then a duplicate, and "*.h" turns into ".*.h", which is refused for its "*".
    if (IsAcceptableExtension(extension) && shownExtensions().indexOf(extension) < 0) ExtListBox->addItem(extension);
  }
  // Writes the rows just filled in and takes those extensions from their former owners. It flushes
  // too, but the keys ActivateHighlighter writes next need the flush further down.
  saveExtensions(name);
  ActivateHighlighter(FSettings, name);
  FChanged = true;
  flush();
  repaintChecks();
}

void THighlightersForm::saveExtensions(const QString& name) {
  QString joined;
  // The bar after the last extension is harmless, since the receiving function drops empty parts.
  for (const QString& extension : shownExtensions()) joined += extension + QLatin1Char('|');
  AssignExtensionsToHighlighter(FSettings, name, joined);
  FChanged = true;
  flush();
}

// Walks the rows of ExtListBox rather than the stored list, so `name` has to be the selected
// highlighter. itemCheckChanged ensures this by selecting the row first.
void THighlightersForm::DisableHighlighter(const QString& name) {
  if (name.isEmpty() || !isActive(name)) return;
  FSyntaxActiveList.removeIf([&](const QString& entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
  for (const QString& extension : shownExtensions()) {
    // Only the associations that are still this highlighter's own.
    if (hlSettingText(FSettings, QStringLiteral("FileExt"), extension.toStdU16String()).compare(name, Qt::CaseInsensitive) == 0) {
      FSettings.DeleteKey(u"FileExt", extension.toStdU16String());
    }
  }
  // The extension list goes with the associations; fonts, tabs and colours stay for next time.
  FSettings.DeleteKey(name.toStdU16String(), u"Ext");
  ExtListBox->clear();
  txtExt->clear();
  QStringList written;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    const QString itemName = ItemName(CheckListBox1->item(i)->text());
    // The second test keeps a name with both a "Foo*" and a "Foo" row from being written twice.
    if (isActive(itemName) && !written.contains(itemName, Qt::CaseInsensitive)) written.append(itemName);
  }
  // Names active in the settings whose definition file is gone stay active.
  for (const QString& other : FSyntaxActiveList) {
    if (!written.contains(other, Qt::CaseInsensitive)) written.append(other);
  }
  FSettings.DeleteKey(u"Syntaxlist", u"List");
  FSettings.DeleteKey(u"Syntaxlist", u"Count");
  // The names go out in row order, then those without a row. ActiveHighlighters sorts on reading,
  // so this order has no effect on it.
  FSettings.WriteString(u"Syntaxlist", u"List", written.join(QLatin1Char('|')).toStdU16String());
  FSettings.WriteInteger(u"Syntaxlist", u"Count", static_cast<int>(written.size()));
  FChanged = true;
  flush();
  repaintChecks();
}

void THighlightersForm::btnAddClick() {
  const QString name = selectedName();
  QString extension = txtExt->text().trimmed();
  // One character is not enough, even without a period: "h" is ignored and stays in the field,
  // while ".h" goes on.
  if (name.isEmpty() || extension.size() <= 1) return;
  extension = NormalizedExtension(extension);
  if (!IsAcceptableExtension(extension)) {
    txtExt->selectAll();
    return;
  }
  if (shownExtensions().indexOf(extension) < 0) ExtListBox->addItem(extension);
  txtExt->clear();
  // For an unchecked highlighter the new row exists only in the list box, and the next
  // ShowExtensions rebuilds the rows from the settings.
  if (isActive(name)) saveExtensions(name);
}

void THighlightersForm::btnDeleteClick() {
  const QString name = selectedName();
  QListWidgetItem* item = ExtListBox->currentItem();
  if (name.isEmpty() || item == nullptr) return;
  // The text is copied because the item is gone after the next line. Deleting the item also takes
  // it out of the list, so shownExtensions() below returns only the remaining rows.
  const QString extension = item->text();
  delete item;
  if (!isActive(name)) return;
  // The extension may have passed to another highlighter; its association is then left alone and
  // only this Ext list shrinks.
  if (hlSettingText(FSettings, QStringLiteral("FileExt"), extension.toStdU16String()).compare(name, Qt::CaseInsensitive) == 0) {
    FSettings.DeleteKey(u"FileExt", extension.toStdU16String());
  }
  FSettings.WriteString(name.toStdU16String(), u"Ext", shownExtensions().join(QLatin1Char('|')).toStdU16String());
  FChanged = true;
  flush();
}

void THighlightersForm::flush() {
  const TIniWriteResult written = FSettings.UpdateFile();
  // A later successful flush does not clear the message, so a failure can still be read after the
  // dialog has closed.
  if (!written.Ok) FWriteError = QString::fromStdString(written.Message);
}

void THighlightersForm::repaintChecks() {
  // Changing a row from code raises itemChanged. Without the guard, correcting the second row of a
  // doubled name would run itemCheckChanged and move the selection there.
  FFilling = true;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    QListWidgetItem* item = CheckListBox1->item(i);
    item->setCheckState(isActive(ItemName(item->text())) ? Qt::Checked : Qt::Unchecked);
  }
  FFilling = false;
}

}  // namespace wexo::app
