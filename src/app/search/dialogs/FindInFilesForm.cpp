/** @file FindInFilesForm.cpp
 *  The find-in-files dialog. */
#include "app/search/dialogs/FindInFilesForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/search/panel/HistoryList.h"
#include "app/settings/LanguageFiles.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::search {

namespace {

/** The items of a combo box's list, top first. */
QStringList ItemsOf(const QComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

void Fill(QComboBox& box, const QStringList& items) {
  box.clear();
  box.addItems(items);
  // The top entry is the one remembered last, so it becomes the text shown.
  if (!items.isEmpty()) box.setCurrentIndex(0);
  else box.setEditText(QString());
}

/** A non-empty text that is not in the list yet goes to its top. */
void Remember(QComboBox& box) {
  const QString text = box.currentText();
  // MatchFixedString alone ignores case; with the second flag "Foo" and "foo" are two entries. A
  // text already in the list keeps its place and is not moved to the top.
  if (text.isEmpty() || box.findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) return;
  box.insertItem(0, text);
  box.setCurrentIndex(0);
}

// Removing the current entry would change the text in the box, so the text is kept aside and put
// back. With entries a, b, c, the text c and a max of 2, the list becomes a, b while the box still
// shows c.
void CutTo(QComboBox& box, int max) {
  const QString text = box.currentText();
  while (box.count() > max) box.removeItem(box.count() - 1);
  box.setEditText(text);
}

QString Read(const TCustomIniFile* settings, std::u16string_view section, std::u16string_view key) {
  return settings != nullptr ? QString::fromStdU16String(settings->ReadString(section, key, u"")) : QString();
}

// The section is fixed to FindInFiles; a setting from another section has to be read directly, as
// FormShow does for AutoComplete.
bool ReadBool(const TCustomIniFile* settings, std::u16string_view key, bool fallback = false) {
  return settings != nullptr ? settings->ReadBool(u"FindInFiles", key, fallback) : fallback;
}

// `folder` is both the directory the dialog starts in and the result. It stays unchanged on
// cancel, when false is returned.
bool DefaultSelectFolder(QWidget* parent, QString& folder) {
  const QString chosen = QFileDialog::getExistingDirectory(parent, app::LangString(u"Misc", u"411"), folder);
  if (chosen.isEmpty()) return false;
  folder = chosen;
  return true;
}

}  // namespace

QStringList ReadFindHistory(const QString& value) {
  QStringList items;
  for (const std::u16string& item : ParseHistory(value.toStdU16String())) items << QString::fromStdU16String(item);
  return items;
}

QString WriteFindHistory(const QStringList& items) {
  THistoryItems list;
  list.reserve(static_cast<std::size_t>(items.size()));
  for (const QString& item : items) list.push_back(item.toStdU16String());
  // The limit passed is the list's own length, so nothing is to be cut here; CutTo has shortened
  // the list before.
  return QString::fromStdU16String(FormatHistory(list, static_cast<int>(list.size())));
}

// The widgets are made first, mostly without texts, then the signals are connected, and FormShow
// fills in texts and stored values. FormShow has to stay last, since it uses nearly every widget
// made here.
TFindInFilesForm::TFindInFilesForm(TCustomIniFile* settings, QWidget* parent) : QDialog(parent), FSettings(settings) {
  setObjectName(QStringLiteral("FindInFilesForm"));
  setWindowTitle(QStringLiteral("Find in files"));
  auto* layout = new QVBoxLayout(this);

  auto* findRow = new QHBoxLayout();
  lblFind = new QLabel(this);
  lblFind->setObjectName(QStringLiteral("lblFind"));
  cboFind = new QComboBox(this);
  cboFind->setObjectName(QStringLiteral("cboFind"));
  cboFind->setEditable(true);
  // Enter must not add to the list by itself: new entries come in through Remember when the dialog
  // is confirmed. The other two combo boxes are set the same way.
  cboFind->setInsertPolicy(QComboBox::NoInsert);
  cboFind->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  lblFind->setBuddy(cboFind);
  findRow->addWidget(lblFind);
  findRow->addWidget(cboFind, 1);
  layout->addLayout(findRow);

  auto* middle = new QHBoxLayout();
  gbOptions = new QGroupBox(this);
  gbOptions->setObjectName(QStringLiteral("gbOptions"));
  auto* options = new QVBoxLayout(gbOptions);
  // The pointer is taken by reference because the helper stores the new check box in the member.
  // The order of the calls below is the order on screen.
  const auto box = [this, options](QCheckBox*& target, const char* name) {
    target = new QCheckBox(gbOptions);
    target->setObjectName(QString::fromLatin1(name));
    options->addWidget(target);
  };
  box(cbMatchCase, "cbMatchCase");
  box(cbMatchWord, "cbMatchWord");
  box(cbRegEx, "cbRegEx");
  box(cbSkipComments, "cbSkipComments");
  box(cbSkipStrings, "cbSkipStrings");
  box(cbSkipTags, "cbSkipTags");
  gbScope = new QGroupBox(this);
  gbScope->setObjectName(QStringLiteral("gbScope"));
  auto* scope = new QVBoxLayout(gbScope);
  rbAllOpen = new QRadioButton(gbScope);
  rbAllOpen->setObjectName(QStringLiteral("rbAllOpen"));
  rbAllOpen->setChecked(true);
  rbFolder = new QRadioButton(gbScope);
  rbFolder->setObjectName(QStringLiteral("rbFolder"));
  scope->addWidget(rbAllOpen);
  scope->addWidget(rbFolder);
  scope->addStretch(1);
  middle->addWidget(gbOptions, 1);
  middle->addWidget(gbScope, 1);
  layout->addLayout(middle);

  gbFolderOptions = new QGroupBox(this);
  gbFolderOptions->setObjectName(QStringLiteral("gbFolderOptions"));
  // Matches rbAllOpen being checked above. The signal that links the two is connected only later,
  // so both starting states are set by hand and must agree.
  gbFolderOptions->setEnabled(false);
  auto* folders = new QGridLayout(gbFolderOptions);
  lblFileMask = new QLabel(gbFolderOptions);
  lblFileMask->setObjectName(QStringLiteral("lblFileMask"));
  cboFileMask = new QComboBox(gbFolderOptions);
  cboFileMask->setObjectName(QStringLiteral("cboFileMask"));
  cboFileMask->setEditable(true);
  cboFileMask->setInsertPolicy(QComboBox::NoInsert);
  lblFolder = new QLabel(gbFolderOptions);
  lblFolder->setObjectName(QStringLiteral("lblFolder"));
  cboFolder = new QComboBox(gbFolderOptions);
  cboFolder->setObjectName(QStringLiteral("cboFolder"));
  cboFolder->setEditable(true);
  cboFolder->setInsertPolicy(QComboBox::NoInsert);
  btnFolder = new QPushButton(QStringLiteral("..."), gbFolderOptions);
  btnFolder->setObjectName(QStringLiteral("btnFolder"));
  // A push button in a dialog would otherwise become the default while it has the focus, and Enter
  // would press it instead of btnOk. The same holds for btnCancel.
  btnFolder->setAutoDefault(false);
  cbIncludeSubFolders = new QCheckBox(gbFolderOptions);
  cbIncludeSubFolders->setObjectName(QStringLiteral("cbIncludeSubFolders"));
  lblFileMask->setBuddy(cboFileMask);
  lblFolder->setBuddy(cboFolder);
  folders->addWidget(lblFileMask, 0, 0);
  folders->addWidget(cboFileMask, 0, 1, 1, 2);
  folders->addWidget(lblFolder, 1, 0);
  folders->addWidget(cboFolder, 1, 1);
  folders->addWidget(btnFolder, 1, 2);
  folders->addWidget(cbIncludeSubFolders, 2, 1, 1, 2);
  folders->setColumnStretch(1, 1);
  layout->addWidget(gbFolderOptions);

  auto* buttons = new QHBoxLayout();
  btnOk = new QPushButton(this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  // Listening to one radio button is enough, since the two exclude each other: choosing rbFolder
  // unchecks rbAllOpen, which sends false here and enables the group.
  connect(rbAllOpen, &QRadioButton::toggled, this, [this](bool on) { gbFolderOptions->setEnabled(!on); });
  connect(cbRegEx, &QCheckBox::toggled, this, [this] { UpdateOptionStates(); });
  connect(btnFolder, &QPushButton::clicked, this, [this] { btnFolderClick(); });
  // Not connected to accept() directly: btnOkClick has to store the settings and build the request
  // first, and accepts the dialog itself.
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  FormShow();
}

// Sets the texts in the current language, then the stored values. Another call would replace
// whatever the user has entered in these boxes with the stored settings. The choice between open
// files and folder is neither stored nor restored.
void TFindInFilesForm::FormShow() {
  using app::LangString;
  setWindowTitle(LangString(u"FindReplace", u"201"));
  lblFind->setText(LangString(u"FindReplace", u"003"));
  gbScope->setTitle(LangString(u"FindReplace", u"030"));
  rbAllOpen->setText(LangString(u"FindReplace", u"021"));
  rbFolder->setText(LangString(u"FindReplace", u"036"));
  gbOptions->setTitle(LangString(u"FindReplace", u"142"));
  cbMatchCase->setText(LangString(u"FindReplace", u"006"));
  cbMatchWord->setText(LangString(u"FindReplace", u"005"));
  cbRegEx->setText(LangString(u"FindReplace", u"015"));
  cbSkipComments->setText(LangString(u"FindReplace", u"210"));
  cbSkipStrings->setText(LangString(u"FindReplace", u"211"));
  cbSkipTags->setText(LangString(u"FindReplace", u"016"));
  gbFolderOptions->setTitle(LangString(u"FindReplace", u"143"));
  lblFileMask->setText(LangString(u"FindReplace", u"014"));
  lblFolder->setText(LangString(u"FindReplace", u"151"));
  cbIncludeSubFolders->setText(LangString(u"FindReplace", u"023"));
  btnOk->setText(LangString(u"Buttons", u"100"));
  btnCancel->setText(LangString(u"Buttons", u"101"));

  cbMatchCase->setChecked(ReadBool(FSettings, u"Case"));
  cbMatchWord->setChecked(ReadBool(FSettings, u"Word"));
  cbRegEx->setChecked(ReadBool(FSettings, u"RegEx"));
  cbSkipComments->setChecked(ReadBool(FSettings, u"SkipComments"));
  cbSkipStrings->setChecked(ReadBool(FSettings, u"SkipStrings"));
  cbSkipTags->setChecked(ReadBool(FSettings, u"SkipTags"));
  // Needed besides the signal: setChecked sends toggled only when the state changes, so a box that
  // was unchecked and stays so would not update the others.
  UpdateOptionStates();
  Fill(*cboFind, ReadFindHistory(Read(FSettings, u"FindInFiles", u"FindMRU")));
  Fill(*cboFileMask, ReadFindHistory(Read(FSettings, u"FindInFiles", u"FileMaskMRU")));
  // The box shows the mask the search uses: an empty one searches every file.
  if (cboFileMask->currentText().isEmpty()) cboFileMask->setEditText(QStringLiteral("*.*"));
  Fill(*cboFolder, ReadFindHistory(Read(FSettings, u"FindInFiles", u"FolderMRU")));
  const bool complete = FSettings == nullptr || FSettings->ReadBool(u"Search", u"AutoComplete", true);
  // An editable combo box has a completer from Qt by default; this takes it away from the find box
  // only. Without settings, completion stays on.
  if (!complete) cboFind->setCompleter(nullptr);
  cbIncludeSubFolders->setChecked(ReadBool(FSettings, u"IncludeSubFolders"));
}

// A regular expression search switches off whole words and the three skip options, while match
// case stays available. The check marks are kept, so they apply again when cbRegEx is cleared.
void TFindInFilesForm::UpdateOptionStates() {
  const bool plain = !cbRegEx->isChecked();
  for (QCheckBox* box : {cbMatchWord, cbSkipComments, cbSkipStrings, cbSkipTags}) box->setEnabled(plain);
}

void TFindInFilesForm::btnFolderClick() {
  QString folder = cboFolder->currentText();
  // SelectFolder, when set, stands in for the folder dialog and follows the same contract: true
  // with the new folder in its argument, or false.
  const auto& pick = SelectFolder ? SelectFolder : DefaultSelectFolder;
  // Only the text changes here; the folder enters the history when the dialog is confirmed.
  if (pick(this, folder)) cboFolder->setEditText(folder);
}

void TFindInFilesForm::btnOkClick() {
  // The order matters: remember, then cut, then write. With a max of 3 and the entries a, b, c, a
  // new text d first gives d, a, b, c and then d, a, b, so the newest entry survives and the
  // oldest drops out.
  for (QComboBox* box : {cboFind, cboFileMask, cboFolder}) Remember(*box);
  const int max = FindHistoryMax(FSettings);
  for (QComboBox* box : {cboFind, cboFileMask, cboFolder}) CutTo(*box, max);
  // Without settings nothing is stored, but the search still runs.
  if (FSettings != nullptr) {
    FSettings->WriteString(u"FindInFiles", u"FindMRU", WriteFindHistory(ItemsOf(*cboFind)).toStdU16String());
    FSettings->WriteString(u"FindInFiles", u"FileMaskMRU", WriteFindHistory(ItemsOf(*cboFileMask)).toStdU16String());
    FSettings->WriteString(u"FindInFiles", u"FolderMRU", WriteFindHistory(ItemsOf(*cboFolder)).toStdU16String());
    FSettings->WriteBool(u"FindInFiles", u"IncludeSubFolders", cbIncludeSubFolders->isChecked());
    FSettings->WriteBool(u"FindInFiles", u"Case", cbMatchCase->isChecked());
    // The raw check mark is stored, even for a box that is disabled. With cbRegEx and cbMatchWord
    // both checked, Word is stored as true while the request below gets false, so the mark is back
    // the next time.
    FSettings->WriteBool(u"FindInFiles", u"Word", cbMatchWord->isChecked());
    FSettings->WriteBool(u"FindInFiles", u"RegEx", cbRegEx->isChecked());
    FSettings->WriteBool(u"FindInFiles", u"SkipComments", cbSkipComments->isChecked());
    FSettings->WriteBool(u"FindInFiles", u"SkipStrings", cbSkipStrings->isChecked());
    FSettings->WriteBool(u"FindInFiles", u"SkipTags", cbSkipTags->isChecked());
  }
  TFindInFilesRequest request;
  request.FindText = cboFind->currentText();
  request.Case = cbMatchCase->isChecked();
  // A disabled box does not apply.
  request.RegEx = cbRegEx->isChecked();
  request.Word = cbMatchWord->isEnabled() && cbMatchWord->isChecked();
  request.SkipComments = cbSkipComments->isEnabled() && cbSkipComments->isChecked();
  request.SkipStrings = cbSkipStrings->isEnabled() && cbSkipStrings->isChecked();
  request.SkipTags = cbSkipTags->isEnabled() && cbSkipTags->isChecked();
  // Folder, mask and subfolders are filled in for a search of the open files too, so OpenFiles
  // tells the receiver which scope was chosen.
  request.Folder = cboFolder->currentText();
  // FormShow already shows *.* for an empty mask, but the user can clear the box again, so the
  // fallback is repeated here.
  request.FileMask = cboFileMask->currentText().isEmpty() ? QStringLiteral("*.*") : cboFileMask->currentText();
  request.OpenFiles = rbAllOpen->isChecked();
  request.SubFolders = cbIncludeSubFolders->isChecked();
  // The request is complete by now, so the dialog can be accepted before the search starts.
  // OnSearch may be unset; then the settings are stored and no search runs.
  accept();
  if (OnSearch) OnSearch(request);
}

}  // namespace wexo::search
