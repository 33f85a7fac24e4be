/** @file MainFormSeams.cpp
 *  Simple bodies for the window's calls into parts that other areas build: menus and actions,
 *  editor options, closing with its questions, session recovery and the
 *  list of open files. Each area replaces its bodies with the real ones. */
#include <QTabWidget>

#include "app/opening/FileType.h"
#include "app/settings/LanguageFiles.h"
#include "text/ini/MemIni.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

void TMainForm::RestoreSession() {}

void TMainForm::ReopenLastFiles() {}

void TMainForm::SaveOpenFileList() {}

}  // namespace wexo::app
