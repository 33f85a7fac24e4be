/** @file FileDialog.cpp */
#include "app/opening/FileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include "app/settings/LanguageFiles.h"
#include "app/program/Main.h"
#include "platform/Codec.h"
#include "text/codepages/unitCharsetMap.h"
#include "text/ini/MemIni.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo::app {

namespace {

// Runs the main window's open and save dialogs and turns between encoding names, code pages and
// the entries of the encoding list. ExecuteOpen and ExecuteSave fill in defaults and then share
// Run, which builds the dialog, preselects an encoding, runs it modally and copies the choices
// back into the members. The encoding is held twice, as a name and as a code page, and
// SetCharsetName and SetCodePage keep the two in step. The byte-order mark is held apart from them
// in UnicodeBOM. Members such as InitialDir and EncodingIndex outlive a call, so the next dialog
// starts from them.
QStringList tableNames() {
  TElWideStringList list;
  unitCharsetMap::FillEncodingList(list, false, false);
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) names.append(QString::fromStdU16String(list.Get(i)));
  return names;
}

QString nameOf(int codePage) { return QString::fromStdU16String(unitCharsetMap::CodePageToCharsetName(codePage)); }

}  // namespace

// Walks the parts in pairs of display name and masks, so "Text Files|*.txt;*.nfo" becomes "Text
// Files (*.txt *.nfo)". An empty filter splits into a single part and gives an empty list.
QStringList FilterToNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList result;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString masks = parts[i + 1];
    masks.replace(QLatin1Char(';'), QLatin1Char(' '));
    result.append(parts[i] + QStringLiteral(" (") + masks + QLatin1Char(')'));
  }
  return result;
}

TOpenSaveDialog::TOpenSaveDialog(QWidget* owner) : FOwner(owner) {}

void TOpenSaveDialog::Init() {
  InitialDir.clear();
  Filter.clear();
  FDefaultExt.clear();
  FileName.clear();
  // -1 stands for no choice; Run then falls back to the first entry of the encoding list, and
  // likewise of the file types.
  EncodingIndex = -1;
  FilterIndex = -1;
  Files.clear();
}

// The stored value is either empty or starts with a dot. Run relies on that when it cuts the first
// character off for Qt's suffix.
void TOpenSaveDialog::SetDefaultExt(const QString& value) {
  FDefaultExt = value.isEmpty() || value.startsWith(QLatin1Char('.')) ? value : QLatin1Char('.') + value;
}

void TOpenSaveDialog::SetCharsetName(const QString& value) {
  QString name = value;
  const qsizetype bracket = name.indexOf(QLatin1Char('['));
  if (bracket >= 0) {
    // Cuts the blank before the bracket as well: with "[" at position 6, five characters stay. The
    // lower bound covers a name that starts with the bracket.
    name.truncate(std::max<qsizetype>(0, bracket - 1));
    // The mark is only ever cleared here, never set, so a caller that wants it on for names
    // without a bracket has to set UnicodeBOM first.
    UnicodeBOM = false;
  }
  FCharsetName = name;
  FCodePage = unitCharsetMap::CharsetNameToCodePage(name.toStdU16String(), platform::kCodePageAutoDetect);
}

// The reverse way of SetCharsetName: the name follows the code page, and UnicodeBOM is left as it
// is.
void TOpenSaveDialog::SetCodePage(int value) {
  FCodePage = value;
  FCharsetName = nameOf(value);
}

QStringList TOpenSaveDialog::OpenEncodings() const {
  const QStringList top{LangString(u"Misc", u"120", u"Auto Detect"), nameOf(platform::ansiCodePage()),
                        nameOf(platform::kCodePageUtf8), nameOf(platform::kCodePageUtf16LE),
                        nameOf(platform::kCodePageUtf16BE)};
  QStringList result = top;
  for (const QString& name : tableNames()) {
    // Keeps the table from listing again what already stands at the top. The automatic entry must
    // stay at index 0, where Run lands when no encoding was chosen.
    if (!result.contains(name)) result.append(name);
  }
  return result;
}

QStringList TOpenSaveDialog::SaveEncodings() const {
  const QString without = QStringLiteral(" [") + LangString(u"Misc", u"123") + QLatin1Char(']');
  const QString ansi = nameOf(platform::ansiCodePage());
  const QString utf8 = nameOf(platform::kCodePageUtf8);
  const QString utf16 = nameOf(platform::kCodePageUtf16LE);
  const QString utf16be = nameOf(platform::kCodePageUtf16BE);
  // Each variant without mark must directly follow its encoding, because Run steps from one to the
  // other by adding 1 to the index.
  QStringList result{ansi, utf8, utf8 + without, utf16, utf16 + without, utf16be, utf16be + without};
  for (const QString& name : tableNames()) {
    if (!result.contains(name)) result.append(name);
  }
  return result;
}

// These choices start afresh with each open, while EncodingIndex and InitialDir survive, so the
// encoding picked last time is preselected again.
bool TOpenSaveDialog::ExecuteOpen() {
  ReadOnly = false;
  AddToMRU = true;
  if (Filter.isEmpty()) Filter = QString::fromUtf16(kDefaultFileFilter);
  UnicodeBOM = true;
  SetCodePage(platform::kCodePageAutoDetect);
  return Run(false);
}

bool TOpenSaveDialog::ExecuteSave() {
  if (FDefaultExt.isEmpty()) {
    SetDefaultExt(SettingsIni != nullptr
                      ? QString::fromStdU16String(SettingsIni->ReadString(u"EditorMisc", u"DefaultExt", u".txt"))
                      : QStringLiteral(".txt"));
  }
  if (InitialDir.isEmpty() && !FileName.isEmpty()) {
    const QString folder = QFileInfo(FileName).absolutePath();
    // A folder that no longer exists is not used as the starting place.
    if (QFileInfo(folder).isDir()) InitialDir = folder;
  }
  return Run(true);
}

bool TOpenSaveDialog::Run(bool save) {
  QFileDialog dialog(FOwner);
  // The extra controls need Qt's own dialog: the desktop's dialogs take no widgets.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFiles);
  const QStringList filters = FilterToNameFilters(Filter.isEmpty() ? QString::fromUtf16(kDefaultFileFilter) : Filter);
  dialog.setNameFilters(filters);
  // Saving starts with the first file type; opening uses FilterIndex, and an index past the list
  // also ends at the first.
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.value(save || FilterIndex < 0 ? 0 : FilterIndex, filters.first()));
  if (!InitialDir.isEmpty()) dialog.setDirectory(InitialDir);
  // Qt changes the dialog's folder for an absolute path, so opening passes the bare name to stay
  // in InitialDir.
  if (!FileName.isEmpty()) dialog.selectFile(save ? FileName : QFileInfo(FileName).fileName());
  if (save) dialog.setDefaultSuffix(FDefaultExt.mid(1));

  auto* extras = new QWidget(&dialog);
  auto* row = new QHBoxLayout(extras);
  row->setContentsMargins(0, 0, 0, 0);
  QCheckBox* readOnlyBox = nullptr;
  QCheckBox* binaryBox = nullptr;
  QCheckBox* recentBox = nullptr;
  if (!save) {
    readOnlyBox = new QCheckBox(LangString(u"FTP", u"102", u"Read only"), extras);
    readOnlyBox->setObjectName(QStringLiteral("cbReadOnly"));
    readOnlyBox->setChecked(ReadOnly);
    binaryBox = new QCheckBox(LangString(u"FTP", u"486", u"Binary"), extras);
    binaryBox->setObjectName(QStringLiteral("cbBinary"));
    recentBox = new QCheckBox(LangString(u"Misc", u"475", u"Add to recent files"), extras);
    recentBox->setObjectName(QStringLiteral("cbAddToMRU"));
    recentBox->setChecked(AddToMRU);
    row->addWidget(readOnlyBox);
    row->addWidget(binaryBox);
    row->addWidget(recentBox);
  }
  auto* label = new QLabel(LangString(u"Templates", u"013", u"Encoding:"), extras);
  auto* encodings = new QComboBox(extras);
  encodings->setObjectName(QStringLiteral("cbEncoding"));
  QStringList entries = save ? SaveEncodings() : OpenEncodings();
  // The document's own encoding is always on offer, so that saving keeps it unless changed.
  if (save && !FCharsetName.isEmpty() && !entries.contains(FCharsetName)) entries.append(FCharsetName);
  encodings->addItems(entries);
  int index = EncodingIndex;
  if (save && !FCharsetName.isEmpty()) index = static_cast<int>(entries.indexOf(FCharsetName));
  if (index < 0 || index >= entries.size()) index = 0;
  if (save) {
    // The entry may carry a bracket, which makes SetCharsetName clear UnicodeBOM; the document's
    // own value is put back afterwards.
    const bool withMark = UnicodeBOM;
    SetCharsetName(entries.value(index));
    UnicodeBOM = withMark;
    // A document written without a mark preselects its encoding's entry without one.
    if (!withMark && index + 1 < entries.size() &&
        (FCodePage == platform::kCodePageUtf16LE || FCodePage == platform::kCodePageUtf16BE ||
         FCodePage == platform::kCodePageUtf8)) {
      // For example, UTF-8 found at index 1 moves to 2, the entry with the bracket.
      ++index;
    }
  } else {
    UnicodeBOM = true;
    SetCharsetName(entries.value(index));
  }
  encodings->setCurrentIndex(index);
  label->setBuddy(encodings);
  row->addWidget(label);
  row->addWidget(encodings, 1);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(extras, grid->rowCount(), 0, 1, grid->columnCount());
  }

  if (OnDialogReady) OnDialogReady(dialog);
  // After a cancel, FileName, Files and EncodingIndex keep their earlier values, but the charset
  // name and code page already hold the preselected entry.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;

  Files = dialog.selectedFiles();
  FileName = Files.first();
  EncodingIndex = encodings->currentIndex();
  // Has to come before SetCharsetName, which clears it again for an entry with a bracket.
  UnicodeBOM = true;
  SetCharsetName(encodings->currentText());
  if (save) {
    UnicodeBOM = !encodings->currentText().contains(QLatin1Char('['));
    SetDefaultExt(dialog.defaultSuffix());
    InitialDir = QFileInfo(FileName).absolutePath();
  } else {
    // The three boxes exist only in the open dialog and are null when saving, so they may be read
    // in this branch alone.
    ReadOnly = readOnlyBox->isChecked();
    Binary = binaryBox->isChecked();
    AddToMRU = recentBox->isChecked();
    InitialDir = dialog.directory().absolutePath();
  }
  return true;
}

}  // namespace wexo::app
