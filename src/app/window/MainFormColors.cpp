/** @file MainFormColors.cpp
 *  The main window's colour services: the CSS colour names it answers every editor's look-up
 *  with, and the web colour dialog command for the literal at the caret. */
#include <QClipboard>
#include <QGuiApplication>

#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/themes/webcolor/WebColorDialog.h"
#include "app/window/MainForm.h"
#include "common/CssColorNames.h"
#include "memo/control/QXMemo.h"
#include "memo/hints/QXMemoHints.h"
#include "syntax/QXMemoStyles.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

void TMainForm::BindColorActions() {
  if (FActionList == nullptr) return;
  FActionList->Bind("OpenColorDlgAction", [this] { static_cast<void>(ShowWebColorDialog(true, true)); },
                    [this] { return TActionState{IsTextMemoActive(), false}; });
}

void TMainForm::HookColorEvents(TQXMemo* memo) {
  memo->OnGetHTMLColor = [](TQXCustomMemo*, const std::u16string& name, std::u16string& value) {
    value = colors::CssColorLookUp(name);
  };
  memo->OnShowColorDialog = [this](TQXCustomMemo* sender) {
    if (sender == FMemo) static_cast<void>(ShowWebColorDialog(true, true));
  };
}

QString TMainForm::ShowWebColorDialog(bool bFromCaret, bool bInsert) {
  QString result;
  webcolor::TWebColorForm form(this, SettingsIni, {});
  const auto storeNotation = [&form] {
    if (SettingsIni != nullptr)
      static_cast<void>(SettingsIni->WriteInteger(u"OptionsEditMisc", u"ColorOutputIndex", form.NotationIndex()));
  };
  TQXMemo* memo = FMemo;
  if (memo == nullptr || memo->Closing()) {
    storeNotation();
    return result;
  }
  webcolor::TWebColorRequest request;
  request.ShowOutput = true;
  if (const TQXCustomMemoStyles* styles = memo->Hints().StyleAt(memo->CurX(), memo->CurY());
      styles != nullptr && !styles->HexIdentifier.empty() && memo->CaretVisible())
    request.Prefix = QString::fromStdU16String(styles->HexIdentifier);
  if (bFromCaret) {
    TColorHintInfo info;
    // The character right of the caret, or the one left of it when the caret ends a literal.
    TColorValue color = memo->GetColorAtXY(memo->CurX() + 1, memo->CurY(), info);
    if (color == kNoColorValue && memo->CurX() > 0) color = memo->GetColorAtXY(memo->CurX(), memo->CurY(), info);
    if (color != kNoColorValue && !memo->CanCopy())
      memo->SetSelection(info.PosX - 1, info.PosY, info.PosX - 1 + info.PosLen, info.PosY);
    request.SelColor = color;
    request.HintInfo = info;
  } else {
    request.SelColor = 0xFFFFFF;
    if (SettingsIni != nullptr) request.Notation = SettingsIni->ReadInteger(u"OptionsEditMisc", u"ColorOutputIndex", 0);
  }
  form.Setup(request);
  if (form.exec() == QDialog::Accepted && !memo->Closing() && !memo->SyncEdit()) {
    const webcolor::TWebColorResult chosen = form.Result();
    memo->RecordMacroStep(TMacroCmd::showColorDlg);
    if (bInsert) {
      if (chosen.ToEditor) {
        // The step above stands for the whole command; the insert records nothing of its own.
        const TQXCustomMemo::MacroRecordPause pause(*memo);
        memo->SetSelectionText(chosen.Output.toStdU16String());
      } else {
        QGuiApplication::clipboard()->setText(chosen.Output);
      }
    }
    result = chosen.Output;
  }
  storeNotation();
  return result;
}

}  // namespace wexo::app
