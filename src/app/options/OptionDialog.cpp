/** @file OptionDialog.cpp
 *  The options dialog's frame, navigation, life cycle and highlighter entries. */
#include "app/options/OptionDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

constexpr int kOptionsDesignWidth = 921;
constexpr int kOptionsDesignHeight = 699;
constexpr int kOptionsMinimumWidth = 780;
constexpr int kOptionsMinimumHeight = 500;
constexpr int kTreePageRole = Qt::UserRole + 1;  // page index + 1; 0 for a group header
// Must stay the fourth entry of the highlighter list: the fixed positions 0 to 3 are tested by
// number in the activated handler and in SelectHighlighter, and cut out by position for the
// new-document list.
const QString kHighlighterSeparator = QStringLiteral("-----------------------");
// Appended after the sort in FillHighlighterLists, so these four close the list whatever their
// names.
constexpr std::array<const char16_t*, 4> kScriptHighlighters = {u"FastScriptCpp", u"FastScriptJS", u"FastScriptPas",
                                                                u"FastScriptVB"};

// The length goes along with the pointer, because a view need not end in a null character.
[[nodiscard]] QString dialogText(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Falls back to the default while there is no settings table, so callers need no null check of
// their own.
[[nodiscard]] QString optionsSetting(std::u16string_view section, std::u16string_view key, std::u16string_view def) {
  return SettingsIni != nullptr ? dialogText(SettingsIni->ReadString(section, key, def)) : dialogText(def);
}

}  // namespace

// The order matters. BuildFrame makes the sections that the pages are filled into, and the tab
// order comes last because it walks the finished layouts. SetLanguage also records the current
// language here, which lets Prepare skip that work until the language differs. Without an explicit
// parent the owner window becomes the parent.
TOptionDialog::TOptionDialog(TMainForm* owner, QWidget* parent)
    : QDialog(parent != nullptr ? parent : static_cast<QWidget*>(owner)), FOwner(owner) {
  setObjectName(QStringLiteral("OptionDialog"));
  setModal(true);
  setSizeGripEnabled(true);
  setMinimumSize(kOptionsMinimumWidth, kOptionsMinimumHeight);
  resize(kOptionsDesignWidth, kOptionsDesignHeight);
  BuildFrame();
  BuildTree();
  FillOptionPages(*this);
  SetLanguage();
  StyleSectionPanels();
  UpdateTabOrder();
}

namespace {

/** The focusable widgets of a layout in the order they are laid out, nested groups included. */
void collectTabOrder(const QLayout* layout, QList<QWidget*>& order) {
  // Ends the recursion: a plain control has no layout of its own and arrives here as null.
  if (layout == nullptr) return;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->layout() != nullptr) {
      collectTabOrder(item->layout(), order);
    } else if (QWidget* widget = item->widget()) {
      // A widget goes in before its own contents, so a checkable group comes ahead of the controls
      // inside it. Spacers are neither layout nor widget and drop out.
      if ((widget->focusPolicy() & Qt::TabFocus) != 0) order.append(widget);
      collectTabOrder(widget->layout(), order);
    }
  }
}

}  // namespace

// Links each widget to the next in one chain: search box, roll buttons, tree, the controls of the
// pages in page order, then the bottom buttons. Qt passes over hidden widgets when tabbing, so the
// pages that are not showing do no harm in the chain. It has to run again whenever a control moves
// to another layout, as the highlighter combo does.
void TOptionDialog::UpdateTabOrder() {
  QList<QWidget*> order{FFindBox, FOpenAllButton, FCloseAllButton, FTree};
  for (QWidget* body : FPageBodies) collectTabOrder(body->layout(), order);
  order.append({FOkButton, FCancelButton, FHelpButton, FApplyButton});
  for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

TOptionDialog::~TOptionDialog() = default;

void TOptionDialog::BuildFrame() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  auto* middle = new QHBoxLayout;
  outer->addLayout(middle, 1);

  // Left: the search box with the roll buttons, then the tree.
  auto* left = new QVBoxLayout;
  auto* searchRow = new QHBoxLayout;
  FFindBox = new QLineEdit(this);
  FFindBox->setObjectName(QStringLiteral("txtFind"));
  FFindBox->setClearButtonEnabled(true);
  searchRow->addWidget(FFindBox, 1);
  FOpenAllButton = new QToolButton(this);
  FOpenAllButton->setObjectName(QStringLiteral("btnOpenAllPanels"));
  FOpenAllButton->setText(QStringLiteral("\u25BC"));
  FCloseAllButton = new QToolButton(this);
  FCloseAllButton->setObjectName(QStringLiteral("btnCloseAllPanels"));
  FCloseAllButton->setText(QStringLiteral("\u25B2"));
  searchRow->addWidget(FOpenAllButton);
  searchRow->addWidget(FCloseAllButton);
  connect(FOpenAllButton, &QToolButton::clicked, this, [this] { ExpandAllSections(true); });
  connect(FCloseAllButton, &QToolButton::clicked, this, [this] { ExpandAllSections(false); });
  left->addLayout(searchRow);
  FTree = new QTreeWidget(this);
  FTree->setObjectName(QStringLiteral("ElTree1"));
  FTree->setHeaderHidden(true);
  FTree->setRootIsDecorated(false);
  // The user cannot fold the groups; BuildTree expands them once and they stay open.
  FTree->setItemsExpandable(false);
  FTree->setIndentation(12);
  FTree->setMinimumWidth(190);
  FTree->setMaximumWidth(240);
  left->addWidget(FTree, 1);
  middle->addLayout(left);

  // Right: the pages, each a scroll area over a column of sections.
  FPages = new QStackedWidget(this);
  FPages->setObjectName(QStringLiteral("PageControl"));
  for (int page = 0; page < kOptionPageCount; ++page) {
    auto* scroll = new QScrollArea(FPages);
    scroll->setObjectName(QStringLiteral("OptionPage%1").arg(page));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("OptionPageBody%1").arg(page));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    scroll->setWidget(body);
    // eventFilter recognises a page by its viewport, so the filter has to sit there and not on the
    // scroll area.
    scroll->viewport()->installEventFilter(this);
    FScrollAreas[static_cast<std::size_t>(page)] = scroll;
    FPageBodies[static_cast<std::size_t>(page)] = body;
    FPages->addWidget(scroll);
  }
  // Sections stack on their page in table order. Section() looks them up by id and dereferences
  // the pointer, so an id without a row in this table must not be asked for.
  for (const TOptionSectionInfo& info : kOptionSections) {
    QWidget* body = FPageBodies[static_cast<std::size_t>(info.Page)];
    auto* section = new TOptionSection(body);
    section->setObjectName(QStringLiteral("Section%1").arg(static_cast<int>(info.Id)));
    static_cast<QVBoxLayout*>(body->layout())->addWidget(section);
    FSections[static_cast<std::size_t>(info.Id)] = section;
    FBinder.Text(info.Caption, [section](const QString& caption) { section->SetCaption(caption); });
  }
  // Added only after the last section, so the spare height of a tall window gathers below the
  // sections instead of between them.
  for (QWidget* body : FPageBodies) static_cast<QVBoxLayout*>(body->layout())->addStretch(1);
  middle->addWidget(FPages, 1);

  // The highlighter combos: the one of the highlighter pages moves between their first sections.
  FHighlighterCombo = new QComboBox(this);
  FHighlighterCombo->setObjectName(QStringLiteral("cboHighlighter"));
  FHighlighterCombo->setMaxVisibleItems(24);
  Section(TOptionSectionId::Highlighter).Body().addWidget(FHighlighterCombo);
  // The activated signal comes only from a choice by the user. Code that sets the index itself
  // must call SelectHighlighter afterwards, as TreeItemChosen does.
  connect(FHighlighterCombo, &QComboBox::activated, this, [this](int index) {
    // The separator stands for nothing: it picks the entry above it.
    if (index == 3) {
      const QSignalBlocker blocker(FHighlighterCombo);
      FHighlighterCombo->setCurrentIndex(2);
    }
    SelectHighlighter();
  });
  FBlankHighlighterCombo = new QComboBox(this);
  FBlankHighlighterCombo->setObjectName(QStringLiteral("cboBlankHighlighter"));

  // Bottom: OK, Cancel, "?" and Apply.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FOkButton = new QPushButton(this);
  FOkButton->setObjectName(QStringLiteral("BitBtn1"));
  FOkButton->setDefault(true);
  FOkButton->setAutoDefault(true);
  FCancelButton = new QPushButton(this);
  FCancelButton->setObjectName(QStringLiteral("BitBtn2"));
  // An auto-default button takes over the Enter key while it has the focus. Turning that off here
  // and on the next two buttons leaves Enter with OK.
  FCancelButton->setAutoDefault(false);
  FHelpButton = new QPushButton(QStringLiteral("?"), this);
  FHelpButton->setObjectName(QStringLiteral("btnHelp"));
  FHelpButton->setAutoDefault(false);
  FApplyButton = new QPushButton(this);
  FApplyButton->setObjectName(QStringLiteral("btnApply"));
  FApplyButton->setAutoDefault(false);
  FApplyButton->setEnabled(false);
  for (QPushButton* button : {FOkButton, FCancelButton, FHelpButton, FApplyButton}) buttons->addWidget(button);
  outer->addLayout(buttons);
  // Both accept and reject end in done(), so the close guards, the saving and the restoring live
  // there and not in these handlers.
  connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(FApplyButton, &QPushButton::clicked, this, &TOptionDialog::Apply);
  connect(FHelpButton, &QPushButton::clicked, this, [] { QWhatsThis::enterWhatsThisMode(); });

  FBinder.Caption(FOkButton, {u"Buttons", u"100", u"OK"});
  FBinder.Caption(FCancelButton, {u"Buttons", u"101", u"Cancel"});
  FBinder.Caption(FApplyButton, {u"Buttons", u"153", u"Apply"});
  FBinder.Text({u"Misc", u"364", u"Search"}, [this](const QString& text) { FFindBox->setPlaceholderText(text); });
  FBinder.Text({u"Hints", u"013", u"Options"}, [this](const QString& text) {
    QString caption = text;
    // A window title would show the accelerator mark as a plain character: "&Options" becomes
    // "Options".
    caption.remove(QLatin1Char('&'));
    setWindowTitle(caption);
  });
}

void TOptionDialog::BuildTree() {
  // The first group takes pages 0 up to but not including kFirstPageOfSecondGroup, the second
  // takes the rest. Each entry carries its page index plus one, so page 0 is stored as 1 and
  // cannot be mistaken for a header.
  for (int group = 0; group < 2; ++group) {
    auto* header = new QTreeWidgetItem(FTree);
    header->setData(0, kTreePageRole, 0);
    QFont bold = header->font(0);
    bold.setBold(true);
    header->setFont(0, bold);
    FBinder.Text(kOptionGroupTexts[group], [header](const QString& text) { header->setText(0, text); });
    const int first = group == 0 ? 0 : kFirstPageOfSecondGroup;
    const int last = group == 0 ? kFirstPageOfSecondGroup : kOptionPageCount;
    for (int page = first; page < last; ++page) {
      auto* entry = new QTreeWidgetItem(header);
      entry->setData(0, kTreePageRole, page + 1);
      FBinder.Text(kOptionPageTexts[page], [entry](const QString& text) { entry->setText(0, text); });
    }
  }
  FTree->expandAll();
  connect(FTree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeItemChosen(current); });
  // Clicking the entry that is already current changes nothing and sends no currentItemChanged, so
  // clicks are handled too. A click on another entry therefore gets here twice, and TreeItemChosen
  // has to give the same result when repeated.
  connect(FTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { TreeItemChosen(item); });
}

void TOptionDialog::TreeItemChosen(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  const int tag = item->data(0, kTreePageRole).toInt();
  if (tag == 0) {
    // A group header opens its first page.
    if (item->childCount() > 0) FTree->setCurrentItem(item->child(0));
    // Making the child current has already come back into this method through currentItemChanged
    // and opened the page.
    return;
  }
  const int page = tag - 1;
  // These two pages share one highlighter combo. It is moved to the top of the page being opened,
  // which also changes the tab order, and is put back to its first entry.
  if (page == opHighlighters || page == opFonts) {
    TOptionSection& host = Section(page == opHighlighters ? TOptionSectionId::Highlighter : TOptionSectionId::Highlighters);
    if (FHighlighterCombo->parentWidget() != host.BodyWidget()) {
      host.Body().insertWidget(0, FHighlighterCombo);
      UpdateTabOrder();
    }
    // Prepare empties FStyles, so the first visit loads the entry although the index is already 0.
    // On a second call the index is 0 and the section is "Default", so nothing is loaded again.
    const bool changed = FHighlighterCombo->currentIndex() != 0 || FStyles.Section.isEmpty();
    {
      // The reset is silent; SelectHighlighter is called below, and only when there is something
      // to load.
      const QSignalBlocker blocker(FHighlighterCombo);
      FHighlighterCombo->setCurrentIndex(0);
    }
    FHighlighterIndex = 0;
    if (changed) SelectHighlighter();
  }
  FPages->setCurrentIndex(page);
}

TOptionSection& TOptionDialog::Section(TOptionSectionId id) const { return *FSections[static_cast<std::size_t>(id)]; }

QWidget* TOptionDialog::Page(int index) const {
  return index >= 0 && index < kOptionPageCount ? FPageBodies[static_cast<std::size_t>(index)] : nullptr;
}

QScrollArea* TOptionDialog::PageScrollArea(int index) const {
  return index >= 0 && index < kOptionPageCount ? FScrollAreas[static_cast<std::size_t>(index)] : nullptr;
}

// An index out of range opens page 0. The page is opened by way of the tree, so that the selected
// entry and the visible page agree: index 3 looks for the entry tagged 4.
void TOptionDialog::ShowPage(int index) {
  if (index < 0 || index >= kOptionPageCount) index = 0;
  for (int group = 0; group < FTree->topLevelItemCount(); ++group) {
    QTreeWidgetItem* header = FTree->topLevelItem(group);
    for (int child = 0; child < header->childCount(); ++child) {
      if (header->child(child)->data(0, kTreePageRole).toInt() == index + 1) {
        // Setting the current item again sends no signal, so the page has to be opened directly.
        // This happens when the dialog is shown a second time on the same page.
        if (FTree->currentItem() == header->child(child)) {
          TreeItemChosen(header->child(child));
        } else {
          FTree->setCurrentItem(header->child(child));
        }
        return;
      }
    }
  }
}

int TOptionDialog::CurrentPage() const { return FPages->currentIndex(); }

void TOptionDialog::ExpandAllSections(bool expand) {
  for (const TOptionSectionInfo& info : kOptionSections) {
    if (info.Page == CurrentPage()) Section(info.Id).SetExpanded(expand);
  }
}

// ---- Life cycle

void TOptionDialog::Prepare(int startPage) {
  // The snapshot is taken before the loaders and show hooks run, so Cancel can also undo what is
  // written from here on. The highlighter lists are filled before LoadAll, since a loader can only
  // select an entry that is already there. ShowPage follows once FStyles is empty, which makes a
  // highlighter page load its first entry afresh.
  FShowing = true;
  if (SettingsIni != nullptr) FSnapshot = SettingsIni->Snapshot();
  FModified = false;
  FApplyButton->setEnabled(false);
  StyleSectionPanels();  // the theme may have changed since the last showing
  SetLanguage();         // only when the language changed while the dialog lived
  FillHighlighterLists();
  FStyles = {};
  FBinder.LoadAll();
  for (const auto& hook : FShowHooks) hook();
  for (QScrollArea* scroll : FScrollAreas) scroll->verticalScrollBar()->setValue(0);
  ShowPage(startPage);
  // The size is kept in 96-DPI units, which are Qt's logical pixels.
  const int width = SettingsIni != nullptr ? SettingsIni->ReadInteger(u"Window", u"OptionsWidth", this->width()) : this->width();
  const int height =
      SettingsIni != nullptr ? SettingsIni->ReadInteger(u"Window", u"OptionsHeight", this->height()) : this->height();
  // A stored width of 600 opens at 780; the stored size can enlarge the dialog but not shrink it
  // below the minimum.
  resize(std::max(width, kOptionsMinimumWidth), std::max(height, kOptionsMinimumHeight));
  // Taken after the resize, so FormClose sees a difference only when the size changed while the
  // dialog was open.
  FShownSize = size();
  FFindBox->setFocus();
}

int TOptionDialog::Execute(int startPage) {
  Prepare(startPage);
  return exec();
}

// Also decides what Cancel does: done() restores the snapshot only when this flag is set, so a
// change to the table that should be undone has to be reported here.
void TOptionDialog::MarkModified() {
  FModified = true;
  FApplyButton->setEnabled(true);
}

// The save hooks run first, so that what they put into the table still reaches the file. When
// writing fails the flag and the old snapshot are kept, and Cancel can still go back. Without a
// table there is nothing to write and that counts as success.
bool TOptionDialog::SaveDialogSettings() {
  for (const auto& hook : FSaveHooks) hook();
  WriteStartOptions();
  if (SettingsIni == nullptr) return true;
  const TIniWriteResult written = SettingsIni->UpdateFile();
  if (!written.Ok) {
    ShowErrorMessage(QStringLiteral("The settings cannot be saved to %1: %2")
                         .arg(QString::fromStdString(SettingsIni->FileName()), QString::fromStdString(written.Message)));
    return false;
  }
  // From here on Cancel returns to the state just saved, not to the one at showing.
  FSnapshot = SettingsIni->Snapshot();
  FModified = false;
  FApplyButton->setEnabled(false);
  return true;
}

// Runs the same guards as OK, with true for accepting; the first guard that returns true stops it
// and nothing is saved.
void TOptionDialog::Apply() {
  for (const auto& guard : FCloseGuards) {
    if (guard(true)) return;
  }
  if (!SaveDialogSettings()) return;
  try {
    // Called only after a successful save. An exception is turned into a message here, because it
    // must not travel through the Qt event loop that called this slot; the saved settings stay as
    // they are.
    if (OnApply) OnApply(FHighlighterOptionsChanged, FFoldingOptionsChanged);
  } catch (const std::exception& error) {
    ShowErrorMessage(QString::fromUtf8(error.what()));
  }
}

// Copies two settings under other names: LoadInTab becomes OnlyOneInstance,
// AllowOneInstanceOnVirtualDesktop becomes AllowOneInstancePerDesktop. They are read from the
// table in memory, so this can run before the table itself is written. A failed write here is
// ignored and does not hold up the saving of the settings.
void TOptionDialog::WriteStartOptions() {
  // A start-options file for readers outside the program is kept up to date, never created.
  const QString path = SettingsPath(QStringLiteral("Data/StartOptions.ini"));
  if (SettingsIni == nullptr || !QFileInfo(path).isFile()) return;
  TMemIniFileW start(path.toStdString(), IniEncoding::Utf16LE);
  start.WriteBool(u"Misc", u"OnlyOneInstance", SettingsIni->ReadBool(u"Customize", u"LoadInTab", true));
  start.WriteBool(u"Misc", u"AllowOneInstancePerDesktop",
                  SettingsIni->ReadBool(u"Customize", u"AllowOneInstanceOnVirtualDesktop", false));
  (void)start.UpdateFile();
}

// Returning without calling QDialog::done keeps the dialog open. That happens when a guard returns
// true, on OK and on Cancel alike, or when saving fails.
void TOptionDialog::done(int result) {
  const bool accepted = result == QDialog::Accepted;
  for (const auto& guard : FCloseGuards) {
    if (guard(accepted)) return;
  }
  if (accepted) {
    if (!SaveDialogSettings()) return;  // the message is shown; the user may cancel
  } else if (FModified && SettingsIni != nullptr) {
    // Cancel, Escape and the close box: the table returns to the state at showing or last Apply.
    SettingsIni->Restore(FSnapshot);
    FModified = false;
  }
  // Comes after the restore, so a new dialog size is kept even when the user cancels.
  FormClose();
  QDialog::done(result);
}

void TOptionDialog::FormClose() {
  QWhatsThis::hideText();
  // Written only when the user resized it: closing an untouched dialog leaves the table as it was.
  if (SettingsIni != nullptr && size() != FShownSize) {
    SettingsIni->WriteInteger(u"Window", u"OptionsHeight", height());
    SettingsIni->WriteInteger(u"Window", u"OptionsWidth", width());
  }
  FStyles = {};
  FActiveListSection.clear();
  FShowing = false;
}

// ---- Highlighter entries

void TOptionDialog::FillHighlighterLists() {
  QStringList names;
  const int count = SettingsIni != nullptr ? SettingsIni->ReadInteger(u"Syntaxlist", u"Count", 0) : 0;
  const QString list = optionsSetting(u"Syntaxlist", u"List", u"");
  // Count only switches the list on or off and does not limit it: a Count of 1 with "A|B" still
  // offers both names.
  if (count > 0 && !list.isEmpty()) {
    for (const QString& name : list.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
      const QString caption = HighlighterCaption(name.trimmed());
      // Names without a caption are left out, and two names that give the same caption appear
      // once.
      if (!caption.isEmpty() && !names.contains(caption)) names.append(caption);
    }
  }
  // Sorted before the fixed entries go in front. Those are prepended in reverse, which gives 0
  // source default, 1 text, 2 ASCII art, 3 separator and the highlighters from 4 on.
  // SelectHighlighter relies on these positions.
  names.sort(Qt::CaseInsensitive);
  names.prepend(kHighlighterSeparator);
  names.prepend(LangString(u"Options EditMisc", u"221", u"ASCII Art"));
  names.prepend(LangString(u"Options EditMisc", u"220", u"Text"));
  names.prepend(LangString(u"Options EditMisc", u"218", u"Source default"));
  for (const char16_t* script : kScriptHighlighters) names.append(QString::fromUtf16(script));
  {
    const QSignalBlocker blocker(FHighlighterCombo);
    FHighlighterCombo->clear();
    FHighlighterCombo->addItems(names);
    FHighlighterCombo->setCurrentIndex(0);
  }
  {
    // New documents: plain text ("0"), ASCII art ("1") or a highlighter; the separator is no choice.
    const QSignalBlocker blocker(FBlankHighlighterCombo);
    FBlankHighlighterCombo->clear();
    // Takes entries 1 and 2, then everything from 4 on, leaving out the source default and the
    // separator. The positions shift with that: entry 4 of the first combo is entry 2 here.
    FBlankHighlighterCombo->addItems(names.mid(1, 2) + names.mid(4));
  }
  FHighlighterIndex = 0;
}

QString TOptionDialog::SyntaxFromCaption(const QString& caption) const {
  return FOwner != nullptr ? FOwner->SyntaxFromCaption(caption) : caption;
}

QString TOptionDialog::HighlighterCaption(const QString& name) const {
  return FOwner != nullptr ? FOwner->HighlighterCaption(name) : name;
}

// Turns the chosen position into a settings section and a syntax file, then tells the hooks. The
// old state is cleared first, so an entry without a file leaves FSyntaxPath empty instead of
// keeping the previous one.
void TOptionDialog::SelectHighlighter() {
  FStyles = {};
  FActiveListSection.clear();
  FSyntaxPath.clear();
  const int index = FHighlighterCombo->currentIndex();
  FHighlighterIndex = index;
  // Also covers -1, the index of a combo with nothing selected.
  if (index <= 0) {
    FStyles.Section = QStringLiteral("Default");
  } else if (index == 1) {
    FStyles.Section = QStringLiteral("Text");
  } else if (index == 2) {
    FStyles.Section = QStringLiteral("Terminal");
  } else if (index > 3) {
    FStyles.Section = SyntaxFromCaption(FHighlighterCombo->currentText().trimmed());
    const std::u16string section = FStyles.Section.toStdU16String();
    FStyles.SyntaxFile = optionsSetting(section, u"File", u"");
    // A name from the settings is only ever a file of the syntax folders.
    if (!FStyles.SyntaxFile.isEmpty() && IsBareFileName(FStyles.SyntaxFile.toStdU16String())) {
      const QString userDefined = SettingsPath(QStringLiteral("Syntax/User defined/") + FStyles.SyntaxFile);
      // A file in the user-defined folder wins over one of the same name in the Syntax folder. The
      // second path is passed on without checking that it exists.
      FSyntaxPath = QFileInfo::exists(userDefined) ? userDefined : SettingsPath(QStringLiteral("Syntax/") + FStyles.SyntaxFile);
    }
  }
  // Last, so that the hooks find the section, the file name and the path already set.
  for (const auto& hook : FHighlighterHooks) hook();
}

// ---- Texts, styling and help

void TOptionDialog::SetLanguage() {
  // An empty FCurrentLang means no texts have been set yet, so the first call goes through.
  const QString language = dialogText(LanguageFileSetting(SettingsIni));
  if (!FCurrentLang.isEmpty() && FCurrentLang == language) return;
  // Holds back painting while the captions change, so the dialog redraws once and not label by
  // label.
  setUpdatesEnabled(false);
  FBinder.SetLanguage();
  setUpdatesEnabled(true);
  FCurrentLang = language;
}

// Derives the section colours from the application palette. On a light theme the header is
// darkened by 8 and the body lightened by 4; when the window colour's lightness is below 128 the
// header is lightened by 8 and the body keeps the window colour.
void TOptionDialog::StyleSectionPanels() {
  const QPalette palette = QApplication::palette();
  const TColor panel = platform::qt::fromQColor(palette.color(QPalette::Window));
  const QColor text = palette.color(QPalette::WindowText);
  const bool dark = palette.color(QPalette::Window).lightness() < 128;
  const QColor header = platform::qt::toQColor(dark ? LightenColor(panel, 8) : DarkenColor(panel, 8));
  const QColor body = platform::qt::toQColor(dark ? panel : LightenColor(panel, 4));
  for (TOptionSection* section : FSections) section->SetColors(header, body, text);
}

bool TOptionDialog::ShowHelpFor(QWidget* control, const QPoint& globalPos) {
  // Climbs from the control to its parents and stops at the dialog, so an inner part, such as the
  // edit field inside a spin box, finds the help number of the control around it.
  for (QWidget* widget = control; widget != nullptr && widget != this; widget = widget->parentWidget()) {
    if (TOptionBinder::HelpNumber(widget) <= 0) continue;
    FLastHelpText = FBinder.HelpText(widget);
    QWhatsThis::showText(globalPos, FLastHelpText.isEmpty() ? QStringLiteral(" ") : FLastHelpText, widget);
    return true;
  }
  return false;
}

bool TOptionDialog::eventFilter(QObject* watched, QEvent* event) {
  // Shift and the wheel still scroll a page up and down (Qt would turn it sideways), faster.
  if (event->type() == QEvent::Wheel && (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ShiftModifier) != 0) {
    for (QScrollArea* scroll : FScrollAreas) {
      if (scroll->viewport() != watched) continue;
      const auto* wheel = static_cast<QWheelEvent*>(event);
      // Some platforms report a wheel turned with a modifier key on the horizontal axis, so x is
      // used when y is zero.
      const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
      QScrollBar* bar = scroll->verticalScrollBar();
      // Three single steps for each full notch of 120, and at least three for a smaller movement:
      // a delta of -240 goes down six steps, a delta of 30 goes up three.
      bar->setValue(bar->value() + (delta < 0 ? 3 : -3) * bar->singleStep() * std::max(1, std::abs(delta) / 120));
      return true;
    }
  }
  if (event->type() == QEvent::QueryWhatsThis || event->type() == QEvent::WhatsThis) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && TOptionBinder::HelpNumber(widget) > 0) {
      // QueryWhatsThis only asks whether there is help here, and accepting it answers yes. The
      // text is shown for the WhatsThis event alone.
      if (event->type() == QEvent::WhatsThis) ShowHelpFor(widget, static_cast<QHelpEvent*>(event)->globalPos());
      event->accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TOptionDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    QWidget* focus = focusWidget();
    // The hint opens at the middle of the control's lower edge. When neither the control nor a
    // parent has a help number, the key goes on to QDialog.
    if (focus != nullptr && ShowHelpFor(focus, focus->mapToGlobal(QPoint(focus->width() / 2, focus->height())))) return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace wexo::app
