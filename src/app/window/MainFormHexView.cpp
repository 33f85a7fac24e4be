/** @file MainFormHexView.cpp
 *  View > Hexadecimal view: a text document is reopened as its bytes (the caret on the byte of
 *  its character in the document's encoding) and back as text in the encoding it had. Edit >
 *  Insert file puts a file's text at the caret of a text document. */
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

#include "app/commands/Actions.h"
#include "app/commands/MainMenus.h"
#include "app/opening/FileDialog.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexView.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

constexpr int kHexRowWidths[] = {16, 24, 32};

/** The hex menu's ticks and enabled items for `memo` (null: no editor in the active tab). */
void prepareHexMenu(TMainMenus& menus, const TQXMemo* memo) {
  const bool view = memo != nullptr && memo->HexView();
  const bool binary = memo != nullptr && memo->BinaryMode();
  const auto set = [&menus](std::string_view name, bool enabled, bool checked) {
    if (QAction* item = menus.Item(name)) {
      item->setCheckable(true);
      item->setEnabled(enabled);
      item->setChecked(checked);
    }
  };
  // Groups of two bytes are a layout of bytes; a text's units are always four digits.
  const int column = binary ? std::clamp(memo->HexBytesPerColumn(), 1, 2) : 1;
  set("mHexBytesPerColumn1", binary, column == 1);
  set("mHexBytesPerColumn2", binary, column == 2);
  const int row = memo != nullptr ? memo->HexViewer().BytesPerRow() : 16;
  set("mHexBytesPerRow1", memo != nullptr, row == kHexRowWidths[0]);
  set("mHexBytesPerRow2", memo != nullptr, row == kHexRowWidths[1]);
  set("mHexBytesPerRow3", memo != nullptr, row == kHexRowWidths[2]);
  set("mHexAsAscii", memo != nullptr, memo != nullptr && memo->HexTextAsAscii());
  for (const char* name : {"hpCopyAs", "hpCopyAsText", "hpCopyAsBasic", "hpCopyAsCSharp", "hpCopyAsC", "hpCopyAsJava",
                           "hpCopyAsPascal", "hpCopyAsHtml", "hpCopyAsRtf"})
    if (QAction* item = menus.Item(name)) item->setEnabled(view);
}

}  // namespace

void TMainForm::BindHexViewAction() {
  HookDropEvents(nullptr);
  if (FMainMenus != nullptr) {
    const auto copyAs = [this](void (*copy)(TQXHexView&)) {
      return [this, copy] {
        TQXMemo* memo = GetMemoControl(-1);
        if (memo != nullptr && memo->HexView()) copy(memo->HexViewer());
      };
    };
    FMainMenus->BindItem("hpCopyAsText", copyAs([](TQXHexView& hex) { hex.CopyAsAnsiToClipboard(); }));
    FMainMenus->BindItem("hpCopyAsBasic", copyAs([](TQXHexView& hex) { hex.CopyAsArrayToClipboard(hexview::THexArrayFormat::Basic); }));
    FMainMenus->BindItem("hpCopyAsCSharp", copyAs([](TQXHexView& hex) { hex.CopyAsArrayToClipboard(hexview::THexArrayFormat::CSharp); }));
    FMainMenus->BindItem("hpCopyAsC", copyAs([](TQXHexView& hex) { hex.CopyAsArrayToClipboard(hexview::THexArrayFormat::C); }));
    FMainMenus->BindItem("hpCopyAsJava", copyAs([](TQXHexView& hex) { hex.CopyAsArrayToClipboard(hexview::THexArrayFormat::Java); }));
    FMainMenus->BindItem("hpCopyAsPascal", copyAs([](TQXHexView& hex) { hex.CopyAsArrayToClipboard(hexview::THexArrayFormat::Pascal); }));
    FMainMenus->BindItem("hpCopyAsHtml", copyAs([](TQXHexView& hex) { hex.CopyAsHtmlToClipboard(); }));
    FMainMenus->BindItem("hpCopyAsRtf", copyAs([](TQXHexView& hex) { hex.CopyAsRTFToClipboard(); }));
    FMainMenus->BindItem("mHexBytesPerColumn1", [this] { HexLayoutItemClick(u"BytesPerColumn", 1); });
    FMainMenus->BindItem("mHexBytesPerColumn2", [this] { HexLayoutItemClick(u"BytesPerColumn", 2); });
    FMainMenus->BindItem("mHexBytesPerRow1", [this] { HexLayoutItemClick(u"BytesPerRow", kHexRowWidths[0]); });
    FMainMenus->BindItem("mHexBytesPerRow2", [this] { HexLayoutItemClick(u"BytesPerRow", kHexRowWidths[1]); });
    FMainMenus->BindItem("mHexBytesPerRow3", [this] { HexLayoutItemClick(u"BytesPerRow", kHexRowWidths[2]); });
    FMainMenus->BindItem("mHexAsAscii", [this] {
      const TQXMemo* memo = GetMemoControl(-1);
      if (memo != nullptr) HexLayoutItemClick(u"Ascii", memo->HexTextAsAscii() ? 0 : 1);
    });
    FMainMenus->PrepareHexMenu = [this] { prepareHexMenu(*FMainMenus, GetMemoControl(-1)); };
  }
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

void TMainForm::HookHexEditChange(TQXMemo* memo) {
  // Undo and redo replay each step in the view it was made in.
  memo->OnHexEditChange = [this](TQXCustomMemo* sender, bool) {
    if (sender == GetMemoControl(-1)) ToggleHexView(true);
  };
}

void TMainForm::HexLayoutItemClick(std::u16string_view key, int value) {
  TQXMemo* active = GetMemoControl(-1);
  if (active == nullptr) return;
  // A setting of documents of the active one's kind (bytes or text): they all take it, as new
  // ones will.
  const bool binary = active->BinaryMode();
  if (key == u"BytesPerColumn" && !binary) return;
  const std::u16string name = (binary ? u"Binary" : u"Text") + std::u16string(key);
  if (SettingsIni != nullptr) {
    if (key == u"Ascii") static_cast<void>(SettingsIni->WriteBool(u"Hex General", name, value != 0));
    else static_cast<void>(SettingsIni->WriteInteger(u"Hex General", name, value));
  }
  for (int tab = 0; tab < GetPageCount(); ++tab) {
    TQXMemo* memo = GetMemoControl(tab);
    if (memo == nullptr || memo->BinaryMode() != binary) continue;
    if (key == u"Ascii") {
      memo->SetHexTextAsAscii(value != 0);
    } else if (key == u"BytesPerRow") {
      memo->SetHexBytesPerRow(value);
    } else {
      memo->SetHexBytesPerColumn(value);
      memo->SetHexBytesPerRow(memo->HexBytesPerRow());  // the caret's digit under the new grouping
    }
    memo->Invalidate();
  }
  if (FMainMenus != nullptr) prepareHexMenu(*FMainMenus, active);
}

void TMainForm::InsertFileActionExecute() {
  if (GetMemoControl(-1) == nullptr || !IsTextMemoActive()) return;
  QFileDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name that does not exist is accepted, so that it can be named in the message.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(FilterToNameFilters(QStringLiteral("All Files|*.*")));
  // The file to insert is most often beside the document.
  if (const QString path = QString::fromStdString(GetMemoControl(-1)->FilePath()); !path.isEmpty()) {
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (folder.isDir()) dialog.setDirectory(folder.absoluteFilePath());
  }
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

void TMainForm::ToggleHexView(bool bFromUndo) {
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
    // The caret's byte offset is taken on the reopen's own pass over the text as it writes the
    // bytes; its character, by the thread that reads them as text.
    std::int64_t offset = 0;
    const bool keepUndo = bFromUndo || memo->Modified();
    if (on) {
      // The undo list is kept across a phase whose start it records (a modified document),
      // and always while undo runs through it; any other list would replay text steps on bytes.
      memo->HexEditBegin();
      ReopenActiveDocument(0, false, -1, keepUndo, &offset);
      memo->HexViewer().HexGotoAddress(offset, false);
      memo->Invalidate();
      return;
    }
    offset = memo->HexViewer().CaretOffset();
    memo->HexEditEnd();
    ReopenActiveDocument(static_cast<int>(memo->TextModeEncoding()), memo->TextModeEncodingBOM(),
                         memo->TextModeWordWrap() ? 1 : 0, keepUndo, &offset);
    return;
  }
  memo->SetHexView(on);
  SetSearchHexMode(on ? 2 : 0);
}

}  // namespace wexo::app
