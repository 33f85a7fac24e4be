/** @file MainFormHexView.cpp
 *  View > Hexadecimal view: a text document is reopened as its bytes (the caret on the byte of
 *  its character in the document's encoding) and back as text in the encoding it had. Edit >
 *  Insert file puts a file's text at the caret of a text document. */
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>

#include "app/commands/Actions.h"
#include "app/opening/FileDialog.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexTextOffsets.h"
#include "memo/hexview/QXHexView.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

void TMainForm::BindHexViewAction() {
  HookDropEvents(nullptr);
  if (FActionList == nullptr) return;
  QAction* action = FActionList->Action("ToggleHexViewAction");
  if (action == nullptr) return;
  action->setCheckable(true);
  FActionList->Bind("ToggleHexViewAction", [this] { ToggleHexViewActionExecute(); }, [this] {
    TActionState state;
    const TQXMemo* memo = GetMemoControl(-1);
    state.Enabled = memo != nullptr;
    state.Checked = memo != nullptr && memo->HexView();
    return state;
  });
  FActionList->Bind("InsertFileAction", [this] { InsertFileActionExecute(); }, [this] {
    TActionState state;
    state.Enabled = IsTextMemoActive();
    return state;
  });
}

void TMainForm::InsertFileActionExecute() {
  if (GetMemoControl(-1) == nullptr || !IsTextMemoActive()) return;
  QFileDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name that does not exist is accepted, so that it can be named in the message.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(FilterToNameFilters(QStringLiteral("All Files|*.*")));
  if (TOpenSaveDialog::OnDialogReady) TOpenSaveDialog::OnDialogReady(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString name = dialog.selectedFiles().front();
  TQXMemo* memo = GetMemoControl(-1);  // the dialog served events: the document may be gone
  if (memo == nullptr || !IsTextMemoActive()) return;
  if (!QFileInfo::exists(name)) {
    Prompt(LangString(u"Messages", u"011") + QStringLiteral("\r\n\r\n") + name, QString(), pbOk, TPromptType::Warning);
    return;
  }
  memo->AcnInsertFile(name.toStdU16String());
}

void TMainForm::ToggleHexViewActionExecute() {
  TQXMemo* memo = GetMemoControl(-1);
  if (memo == nullptr) {
    SetSearchHexMode(0);
    return;
  }
  FMemo = memo;
  const bool on = !memo->HexView();
  if (on) SetActiveMemoActive(false);
  const bool reopen = SettingsIni == nullptr || SettingsIni->ReadBool(u"EditorMisc", u"HexViewReopen", true);
  if (reopen && !memo->IsOpenedAsBinaryFile() && !memo->FilePath().empty()) {
    if (on) {
      const int codePage = static_cast<int>(memo->Lines().CodePage());
      const std::int64_t offset =
          hexview::ByteOffsetOfTextPos(memo->Lines(), memo->CurX(), memo->CurY(), codePage, memo->UseBOM());
      memo->HexEditBegin();
      ReopenActiveDocument(0, false, -1);
      memo->HexViewer().HexGotoAddress(offset, false);
      memo->Invalidate();
      return;
    }
    const std::int64_t offset = memo->HexViewer().CaretOffset();
    memo->HexEditEnd();
    const int codePage = static_cast<int>(memo->TextModeEncoding());
    const bool bom = memo->TextModeEncodingBOM();
    ReopenActiveDocument(codePage, bom, memo->TextModeWordWrap() ? 1 : 0);
    int x = 0, y = 0;
    hexview::TextPosOfByteOffset(memo->Lines(), offset, codePage, bom, x, y);
    memo->SetFindScroll(true);
    memo->SetTextCursor(x, y, true);
    memo->SetFindScroll(false);
    return;
  }
  memo->SetHexView(on);
  SetSearchHexMode(on ? 2 : 0);
}

}  // namespace wexo::app
