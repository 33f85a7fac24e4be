/** @file MainFormFindPanel.cpp
 *  The find and replace rows of the search panel, their histories and settings, and the modal
 *  find dialog that replaces them when the user prefers it. */
#include <QAbstractButton>
#include <QLayout>
#include <QToolButton>

#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/search/dialogs/SearchForm.h"
#include "app/search/engine/FindTexts.h"
#include "app/search/panel/FindPanel.h"
#include "app/search/panel/HistoryCombo.h"
#include "app/search/panel/HistoryList.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// The panel's histories and toggles are read from and written to this section; the modal search
// and auto-complete switches live in other sections.
constexpr std::u16string_view kFindSection = u"Find";

// The settings key of each toggle.
struct TPanelToggleKey {
  QToolButton* TFindPanel::*Toggle;
  std::u16string_view Key;
};
// One table drives both the reading in ShowSearchPanel and the writing in StoreFindPanelState, so
// a toggle added here is restored and saved under the same key.
constexpr TPanelToggleKey kPanelToggleKeys[] = {
    {&TFindPanel::cbCase, u"MatchCase"},           {&TFindPanel::cbPreserveCase, u"PreserveCase"},
    {&TFindPanel::cbWholeWord, u"MatchWord"},      {&TFindPanel::cbRegEx, u"RegEx"},
    {&TFindPanel::cbSkipComments, u"SkipComments"}, {&TFindPanel::cbSkipStrings, u"SkipStrings"},
    {&TFindPanel::cbSkipTags, u"SkipTags"},
};

// Binary mode is tested first, so a memo that reports both binary mode and hex view gives Bytes.
search::THexForm hexFormOf(const TQXMemo& memo) {
  if (memo.BinaryMode()) return search::THexForm::Bytes;
  if (memo.HexView()) return search::THexForm::HexView;
  return search::THexForm::None;
}

// The result fits the form the memo has at the time of the call; a text kept from before a change
// of view is not converted again.
QString convertedText(const QString& text, const TQXMemo& memo) {
  return QString::fromStdU16String(search::ConvertFindText(text.toStdU16String(), hexFormOf(memo)));
}

// The set is edited through its byte. With options 0x05 and an option bit of 0x04, off gives 0x05
// & ~0x04 = 0x01, and on leaves 0x05. The outer cast is needed because ~ widens the byte to int.
TQXFindOptions withOption(TQXFindOptions options, TQXFindOption option, bool on) {
  const auto bit = static_cast<std::uint8_t>(TQXFindOptions(option).Byte());
  return TQXFindOptions::FromByte(static_cast<std::uint8_t>(on ? (options.Byte() | bit) : (options.Byte() & ~bit)));
}

// Read anew at each call, so a changed setting counts from the next search command. Without
// settings the panel is used.
bool modalSearch() { return SettingsIni != nullptr && SettingsIni->ReadBool(u"FindReplace", u"ModalSearch", false); }

}  // namespace

// The panel is built and connected once; a second call skips that block, so no button gets a
// second handler. The panel does not depend on the action list, which is checked only afterwards.
void TMainForm::BindFindPanelActions() {
  if (FindRowsHost != nullptr && FFindPanel == nullptr) {
    FFindPanel = new TFindPanel(FindRowsHost);
    // The host must already have a layout. Adding the panel makes it a child of the host, which
    // then deletes it.
    FindRowsHost->layout()->addWidget(FFindPanel);
    TFindPanel* panel = FFindPanel;
    connect(panel->btnFindNext, &QToolButton::clicked, this, [this, panel] { FindNext(false, panel->cboFind->currentText()); });
    connect(panel->btnFindUp, &QToolButton::clicked, this, [this, panel] { FindNext(true, panel->cboFind->currentText()); });
    connect(panel->btnCount, &QToolButton::clicked, this, [this, panel] {
      // FindAll is given no text, so the box and the toggles are stored first. Counting and
      // finding all differ only in its last argument.
      FFindText = panel->cboFind->currentText();
      StoreFindPanelOptions();
      FindAll(false, false, true);
    });
    connect(panel->btnFindAll, &QToolButton::clicked, this, [this, panel] {
      FFindText = panel->cboFind->currentText();
      StoreFindPanelOptions();
      FindAll(false, false, false);
    });
    connect(panel->btnReplace, &QToolButton::clicked, this, [this, panel] { ReplaceNext(false, panel->cboFind->currentText()); });
    connect(panel->btnReplaceAll, &QToolButton::clicked, this, [this, panel] {
      FFindText = panel->cboFind->currentText();
      FReplaceText = panel->cboReplace->currentText();
      StoreFindPanelOptions();
      ReplaceAll(false, FFindText, FReplaceText);
    });
    connect(panel->btnCloseSearchPanel, &QToolButton::clicked, this, [this] {
      if (SearchPanel != nullptr) SearchPanel->hide();
      // Back to the text, where the search left its hit.
      if (FMemo != nullptr) FMemo->setFocus(Qt::OtherFocusReason);
    });
    // The clicked signal comes from the user and not from setChecked, so restoring the saved
    // states does not run these handlers. The regular-expression toggle is left out because it has
    // a handler of its own below.
    for (QToolButton* toggle : {panel->cbCase, panel->cbWholeWord, panel->cbSkipTags, panel->cbSkipStrings,
                                panel->cbSkipComments, panel->cbPreserveCase}) {
      connect(toggle, &QToolButton::clicked, this, [this] { FFindNew = true; });
    }
    connect(panel->cbRegEx, &QToolButton::clicked, this, [this, panel] {
      FFindNew = true;
      const bool regex = panel->cbRegEx->isChecked();
      panel->UpdateToggleStates();
      // The regular-expression choice goes into both option sets at once, while the other toggles
      // wait for StoreFindPanelOptions.
      FFindOptions = withOption(FFindOptions, TQXFindOption::frRegExp, regex);
      FAdvSearchOpt.bRegular = regex;
      panel->ConvertTextsForRegEx(regex);
    });
    // Qt sends this signal for text set by code too, not just for typing.
    connect(panel->cboFind, &QComboBox::editTextChanged, this, [this, panel] {
      panel->UpdateFindButtons();
      FFindNew = true;
    });
    connect(panel->cboReplace, &QComboBox::editTextChanged, this, [panel] { panel->UpdateReplaceButtons(); });
  }
  if (FActionList == nullptr) return;
  const auto anyDocument = [this] { return TActionState{GetPageCount() > 0, false}; };
  // Enabling looks at FFindText, whereas the action itself reads the box when it runs.
  const auto anyFindText = [this] { return TActionState{!FFindText.isEmpty(), false}; };
  const auto panelText = [this] { return FFindPanel != nullptr ? FFindPanel->cboFind->currentText() : QString(); };
  FActionList->Bind("FindAction", [this] { ShowSearchPanel(false); }, anyDocument, {QKeySequence(Qt::CTRL | Qt::Key_F)});
  FActionList->Bind("ReplaceAction", [this] { ShowSearchPanel(true); }, anyDocument, {QKeySequence(Qt::CTRL | Qt::Key_R)});
  FActionList->Bind("FindNextAction", [this, panelText] { FindNext(false, panelText()); }, anyFindText,
                    {QKeySequence(Qt::Key_F3)});
  FActionList->Bind("FindPreviousAction", [this, panelText] { FindNext(true, panelText()); }, anyFindText,
                    {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
}

// Opens the dialog instead when the user prefers it. Otherwise it loads the saved state on first
// use, fills the boxes from the selection or the history, and sizes the panel for one row or two.
void TMainForm::ShowSearchPanel(bool bReplace) {
  if (modalSearch()) {
    ShowSearchDialog(bReplace);
    return;
  }
  if (FFindPanel == nullptr || SearchPanel == nullptr) return;
  TFindPanel& panel = *FFindPanel;
  LoadLanguage();
  ShowSearchResults(false);

  if (!FHasReadSearchOptions) {
    // Once per run: what the last run left.
    if (SettingsIni != nullptr) {
      panel.cboFind->SetHistory(search::ParseHistory(SettingsIni->ReadString(kFindSection, u"FindMRU", u"")));
      panel.cboReplace->SetHistory(search::ParseHistory(SettingsIni->ReadString(kFindSection, u"ReplaceMRU", u"")));
      const bool complete = SettingsIni->ReadBool(u"Search", u"AutoComplete", true);
      panel.cboFind->SetAutoComplete(complete);
      panel.cboReplace->SetAutoComplete(complete);
      for (const TPanelToggleKey& toggle : kPanelToggleKeys) {
        (panel.*toggle.Toggle)->setChecked(SettingsIni->ReadBool(kFindSection, toggle.Key, false));
      }
      // Called by hand, since setChecked did not trigger the click handlers.
      panel.UpdateToggleStates();
    }
    // Set even when there are no settings to read. From here on the two Store methods take the
    // panel's toggles as the user's choices.
    FHasReadSearchOptions = true;
  }

  // Whatever the boxes still hold goes into their histories before it is overwritten below.
  panel.cboFind->AddCurrentText();
  panel.cboReplace->AddCurrentText();
  if (FMemo != nullptr) {
    int sx = 0;
    int sy = 0;
    int ex = 0;
    int ey = 0;
    FMemo->OrderedSelection(sx, sy, ex, ey);
    if (FMemo->CanCopy() && sy == ey) {
      panel.cboFind->setEditText(QString::fromStdU16String(FMemo->GetSelectionText()));
      panel.cboReplace->setEditText(QString());
    } else {
      panel.cboFind->ShowFirstItem();
      panel.cboReplace->ShowFirstItem();
    }
    // A box set to the text it already shows sends no change signal, so the buttons and FFindNew
    // are brought up to date here in any case.
    panel.UpdateFindButtons();
    panel.UpdateReplaceButtons();
    FFindNew = true;
  }

  panel.ToolBarFind->show();
  FindRowsHost->show();
  const int rowHeight = panel.ToolBarFind->sizeHint().height();
  panel.ToolBarReplace->setVisible(bReplace);
  SearchPanel->show();
  // With a row height of 28, find alone takes 29 and find with replace 58.
  SetSearchPanelHeight(bReplace ? 2 * rowHeight + 2 : rowHeight + 1);
  panel.MatchButtonWidths();
  panel.cboFind->setFocus(Qt::OtherFocusReason);
}

// Find and replace open the same dialog. The call returns only when it is closed, because exec
// runs an event loop of its own.
void TMainForm::ShowSearchDialog(bool /*bReplace*/) {
  // A new dialog every time: everything it keeps is in the settings and in the window.
  TSearchForm dialog(*this, this);
  dialog.exec();
}

// The box's own text goes into the history even when AFindText is a different one. Without a memo
// nothing changes, as the conversion needs its form.
void TMainForm::SetFindText(const QString& AFindText) {
  if (FMemo == nullptr) return;
  if (FFindPanel != nullptr) FFindPanel->cboFind->AddCurrentText();
  FMemo->ClearSelection(false);
  FFindText = convertedText(AFindText, *FMemo);
}

// Like SetFindText, but for both boxes, with their texts as the source.
void TMainForm::TakeFindPanelTexts() {
  if (FMemo == nullptr || FFindPanel == nullptr) return;
  TFindPanel& panel = *FFindPanel;
  panel.cboFind->AddCurrentText();
  panel.cboReplace->AddCurrentText();
  FMemo->ClearSelection(false);
  FFindText = convertedText(panel.cboFind->currentText(), *FMemo);
  FReplaceText = convertedText(panel.cboReplace->currentText(), *FMemo);
}

// The count, find-all and replace-all buttons call this before they search, so the search sees the
// toggles as they stand.
void TMainForm::StoreFindPanelOptions() {
  // A panel that was never shown has no choices of its own: the dialog's stay.
  if (FFindPanel == nullptr || !FHasReadSearchOptions) return;
  const TFindPanel& panel = *FFindPanel;
  FAdvSearchOpt.bCase = panel.cbCase->isChecked();
  FAdvSearchOpt.bReplacePreserveCase = panel.cbPreserveCase->isChecked();
  FAdvSearchOpt.bMatchWord = panel.cbWholeWord->isChecked();
  FAdvSearchOpt.bRegular = panel.cbRegEx->isChecked();
  FAdvSearchOpt.bSkipComments = panel.cbSkipComments->isChecked();
  FAdvSearchOpt.bSkipStrings = panel.cbSkipStrings->isChecked();
  FAdvSearchOpt.bSkipTags = panel.cbSkipTags->isChecked();
}

// Accepts 0 to 2 and ignores other values, keeping the mode it had. ToggleHexView passes 2 for hex
// view and 0 for text. The mode is kept even when there is no panel to tell.
void TMainForm::SetSearchHexMode(int mode) {
  if (mode < 0 || mode > 2) return;
  FHexViewMode = mode;
  if (FFindPanel != nullptr) FFindPanel->SetHexMode(mode);
}

void TMainForm::StoreFindPanelState() {
  // Before the first showing the boxes have not been filled from the settings, so writing them
  // would replace the saved histories and toggles with blank ones.
  if (!FHasReadSearchOptions || FFindPanel == nullptr || SettingsIni == nullptr || modalSearch()) return;
  const TFindPanel& panel = *FFindPanel;
  const int maxItems = search::FindHistoryMax(SettingsIni);
  SettingsIni->WriteString(kFindSection, u"FindMRU", search::FormatHistory(panel.cboFind->History(), maxItems));
  SettingsIni->WriteString(kFindSection, u"ReplaceMRU", search::FormatHistory(panel.cboReplace->History(), maxItems));
  for (const TPanelToggleKey& toggle : kPanelToggleKeys) {
    SettingsIni->WriteBool(kFindSection, toggle.Key, (panel.*toggle.Toggle)->isChecked());
  }
}

}  // namespace wexo::app
