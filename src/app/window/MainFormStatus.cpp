/** @file MainFormStatus.cpp
 *  The window's side of the status bar: the caret, mode and document-state panels of the active
 *  editor, the read-only switch, and the clicks on the mode panels. */
#include <QAction>
#include <QTabBar>
#include <QTabWidget>

#include "app/commands/Actions.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

// Rebuilds the caret panel from the active editor's current caret. With no editor, or one that is
// closing, it returns early and the old text stays.
void TMainForm::UpdateCaretStatus() {
  if (FMemo == nullptr || FMemo->Closing()) return;
  StatusBar->SetPanelText(spCaret, QString::fromStdU16String(CaretStatusText(CaretInfoOf(*FMemo))));
  StatusBar->ResizePanels();
}

void TMainForm::UpdateModeStatus() {
  if (FMemo != nullptr) {
    StatusBar->SetPanelText(spInsertMode, FMemo->Overwrite() ? LangString(u"Misc", u"127", u"Overwrite") : LangString(u"Misc", u"126", u"Insert"));
    QString mode = LangString(u"Misc", u"128", u"Row");
    // Multi-edit is tested before column mode, so it wins when both are on: three cursors give
    // "Row (3)" with the default captions, and column mode alone gives "Column".
    if (FMemo->MultiEditMode()) {
      mode += QStringLiteral(" (") + QString::number(FMemo->MultiCursorList().size()) + QLatin1Char(')');
    } else if (FMemo->ColumnMode()) {
      mode = LangString(u"Misc", u"129", u"Column");
    }
    StatusBar->SetPanelText(spSelectionMode, mode);
    StatusBar->SetPanelText(spUnused, QString());
    StatusBar->SetModeColours(FMemo->Overwrite(), FMemo->MultiEditMode(), FMemo->ColumnMode());
  }
  // Runs without an editor too, in which case the panels keep their last texts.
  StatusBar->ResizePanels();
}

// Read only takes precedence over modified: with both flags set the panel shows only the first,
// and with neither it is emptied.
void TMainForm::UpdateDocumentStateStatus(bool bModified, bool bReadOnly) {
  StatusBar->SetPanelText(spDocumentState, bReadOnly   ? LangString(u"Messages", u"016", u"Read only")
                                           : bModified ? LangString(u"Messages", u"015", u"Modified")
                                                       : QString());
  StatusBar->ResizePanels();
}

// A null memo stands for the active editor. For another editor only the flag changes, since the
// action's check and the panel describe the active one.
void TMainForm::SetDocumentReadOnly(bool Value, TQXMemo* memo) {
  if (memo == nullptr) memo = FMemo;
  if (memo == nullptr) return;
  memo->SetReadOnly(Value);
  if (memo != FMemo) return;
  if (QAction* action = FActionList != nullptr ? FActionList->Action("ReadOnlyAction") : nullptr) action->setChecked(Value);
  if (Value) {
    UpdateDocumentStateStatus(memo->Modified(), true);
  } else {
    UpdateDocumentStateStatus(false, false);
  }
  PageControl1->tabBar()->update();
}

void TMainForm::ReadOnlyActionExecute() {
  bool checked = false;
  if (!ReadOnlyActionUpdate(checked)) return;
  SetDocumentReadOnly(!checked, FMemo);
}

// Writes checked even when it returns false. The result says whether the switch may be used, and
// ReadOnlyActionExecute relies on it as its guard.
bool TMainForm::ReadOnlyActionUpdate(bool& checked) const {
  checked = FMemo != nullptr && FMemo->ReadOnly();
  return IsTextMemoActive();
}

void TMainForm::BindStatusActions() {
  if (FActionList == nullptr) return;
  QAction* action = FActionList->Action("ReadOnlyAction");
  if (action == nullptr) return;
  action->setCheckable(true);
  FActionList->Bind("ReadOnlyAction", [this] { ReadOnlyActionExecute(); }, [this] {
    TActionState state;
    state.Enabled = ReadOnlyActionUpdate(state.Checked);
    return state;
  });
}

void TMainForm::StatusBarClick(int panel) {
  if (panel == spInsertMode) InsertModeActionExecute();
  if (panel == spSelectionMode) ColumnModeActionExecute();
}

void TMainForm::InsertModeActionExecute() {
  if (FMemo == nullptr) return;
  // The window keeps the new mode in FOverwriteMode besides setting it on the editor.
  FOverwriteMode = !FMemo->Overwrite();
  FMemo->SetOverwriteMode(FOverwriteMode);
  UpdateModeStatus();
}

void TMainForm::ColumnModeActionExecute() {
  // A binary document keeps its mode, so a click on the panel does nothing there.
  if (FMemo == nullptr || FMemo->BinaryMode()) return;
  FMemo->SetColumnMode(!FMemo->ColumnMode());
  UpdateModeStatus();
}

}  // namespace wexo::app
