/** @file MainFormHexView.cpp
 *  View > Hexadecimal view: a text document is reopened as its bytes (the caret on the byte of
 *  its character in the document's encoding) and back as text in the encoding it had. */
#include <QAction>

#include "app/commands/Actions.h"
#include "app/program/Main.h"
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
