/** @file MainFormSeams.cpp
 *  Simple bodies for the window's calls into parts that other areas build: menus and actions,
 *  editor options, highlighter choice, closing with its questions, session recovery and the
 *  list of open files. Each area replaces its bodies with the real ones. */
#include <QTabWidget>

#include "app/FileType.h"
#include "app/LanguageFiles.h"
#include "text/ini/MemIni.h"
#include "app/Main.h"
#include "app/MainForm.h"
#include "memo/QXMemo.h"

namespace wexo::app {

QString TMainForm::ChooseHighlighterByExtension(TQXMemo* memo, const QString& /*extension*/) {
  if (memo != nullptr) memo->SetSyntaxType(u"Text");
  return QString::fromStdU16String(LangText(u"Templates", u"0001"));
}

void TMainForm::RestoreSession() {}

void TMainForm::ReopenLastFiles() {}

void TMainForm::SaveOpenFileList() {}

bool TMainForm::CloseAllDocuments() {
  for (int index = 0; index < GetPageCount(); ++index) {
    const TQXMemo* memo = GetMemoControl(index);
    if (memo == nullptr || !memo->Modified()) continue;
    const int answer = Prompt(QString::fromStdU16String(LangText(u"Messages", u"014", u"Save changes made to file ?")) +
                                  QStringLiteral("\r\n\r\n") + QString::fromStdString(memo->FilePath()),
                              QString::fromStdU16String(LangText(u"Messages", u"001", u"Wexo Message")),
                              pbYes | pbNo | pbCancel, TPromptType::Confirmation);
    if (answer == mrCancel) return false;
    if (answer == mrYes) {
      PageControl1->setCurrentIndex(index);
      if (!memo->Lines().SaveToFile(memo->FilePath(), nullptr)) return false;
    }
  }
  while (GetPageCount() > 0) RemoveDocumentTab(GetPageCount() - 1);
  return true;
}

void TMainForm::CloseActiveDocument() {
  const int index = PageControl1->currentIndex();
  const TQXMemo* memo = GetMemoControl(index);
  if (memo != nullptr && memo->Modified()) {
    const int answer = Prompt(QString::fromStdU16String(LangText(u"Messages", u"002", u"The current file has changed. Save changes?")),
                              QString::fromStdU16String(LangText(u"Messages", u"021", u"Message")),
                              pbYes | pbNo | pbCancel, TPromptType::Confirmation);
    if (answer == mrCancel) return;
    if (answer == mrYes && !memo->Lines().SaveToFile(memo->FilePath(), nullptr)) return;
  }
  RemoveDocumentTab(index);
  PageControl1Change();
}

}  // namespace wexo::app
