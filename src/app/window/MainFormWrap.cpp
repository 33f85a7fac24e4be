/** @file MainFormWrap.cpp
 *  View > Word wrap, and the share of a long wrap pass (or of a large undo or redo run in
 *  steps) in the status line. */
#include <QAction>

#include <algorithm>

#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "memo/editing/SteppedUndo.h"
#include "memo/wrap/QXMemoRewrap.h"

namespace wexo::app {

void TMainForm::WordwrapModeActionExecute() {
  if (FMemo == nullptr) return;
  // The editor may refuse (binary mode keeps its rows wrapped): the check shows what it did.
  FMemo->SetWordWrap(!FMemo->WordWrap());
  if (FActionList != nullptr) {
    if (QAction* action = FActionList->Action("WordwrapModeAction")) action->setChecked(FMemo->WordWrap());
  }
}

void TMainForm::BindWordwrapAction() {
  if (FActionList == nullptr) return;
  QAction* action = FActionList->Action("WordwrapModeAction");
  if (action == nullptr) return;
  action->setCheckable(true);
  FActionList->Bind("WordwrapModeAction", [this] { WordwrapModeActionExecute(); }, [this] {
    TActionState state;
    state.Enabled = IsTextMemoActive();
    state.Checked = FMemo != nullptr && FMemo->WordWrap();
    return state;
  });
}

void TMainForm::HookWrapProgress(TQXMemo* memo) {
  memo->Rewrap().SetProgress([this, memo](int percent) { WrapProgress(memo, percent); });
  // The document is held read-only meanwhile: the line says why, and how far it is.
  SetUndoStepProgress(*memo, [this, memo](bool undo, double fraction, bool ended) {
    PassProgress(memo, undo ? QStringLiteral("Undoing") : QStringLiteral("Redoing"),
                 ended ? 100 : std::clamp(static_cast<int>(fraction * 100), 0, 99));
  });
}

void TMainForm::WrapProgress(TQXMemo* memo, int percent) { PassProgress(memo, QStringLiteral("Wrapping"), percent); }

void TMainForm::PassProgress(TQXMemo* memo, const QString& verb, int percent) {
  if (StatusBar == nullptr) return;
  if (percent >= 100) {
    // The caption comes back unless something else wrote the panel meanwhile.
    if (FWrapProgressMemo != nullptr && StatusBar->PanelText(spDocumentType) == FWrapProgressText) {
      StatusBar->SetPanelText(spDocumentType, FWrapProgressCaption);
    }
    if (FWrapProgressMemo == memo) FWrapProgressMemo = nullptr;
    return;
  }
  if (memo != FMemo) return;
  if (FWrapProgressMemo != memo || StatusBar->PanelText(spDocumentType) != FWrapProgressText) {
    FWrapProgressMemo = memo;
    FWrapProgressCaption = StatusBar->PanelText(spDocumentType);
  }
  FWrapProgressText = QStringLiteral("%1 \"%2\": %3%")
                          .arg(verb, BareFileName(QString::fromStdString(memo->FilePath())))
                          .arg(percent);
  StatusBar->SetPanelText(spDocumentType, FWrapProgressText);
  // A whole-document pass keeps the window's thread until it ends: the line is drawn now.
  StatusBar->repaint();
}

}  // namespace wexo::app
