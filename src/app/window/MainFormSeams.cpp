/** @file MainFormSeams.cpp
 *  Simple bodies for the window's calls into parts that other areas build: menus and actions,
 *  editor options, highlighter choice, closing with its questions, session recovery and the
 *  list of open files. Each area replaces its bodies with the real ones. */
#include <QTabWidget>

#include "app/opening/FileType.h"
#include "app/settings/LanguageFiles.h"
#include "text/ini/MemIni.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

QString TMainForm::ChooseHighlighterByExtension(TQXMemo* memo, const QString& /*extension*/) {
  if (memo != nullptr) memo->SetSyntaxType(u"Text");
  return QString::fromStdU16String(LangText(u"Templates", u"0001"));
}

void TMainForm::RestoreSession() {}

void TMainForm::ReopenLastFiles() {}

void TMainForm::SaveOpenFileList() {}

}  // namespace wexo::app
