/** @file MainFormAnnotation.cpp
 *  View > Annotation bar: the setting, the action, and the bar on every editor of the window. */
#include <QAction>
#include <QScreen>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "platform/Dpi.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// Shows or hides the annotation bar on the window's editors from one stored flag, which reads as
// off when there are no settings. The action's handler inverts that flag, stores it and passes the
// new value to the editor of each page. The action's state callback reads the flag again, so the
// check mark follows the setting, not the panels.
bool AnnotationBarSetting() {
  return SettingsIni != nullptr && SettingsIni->ReadBool(u"EditorMisc", u"ShowAnnotationBar", false);
}

}  // namespace

void TMainForm::ApplyAnnotationBar(TQXMemo* memo, bool bShow) {
  if (memo == nullptr) return;
  if (!bShow) {
    memo->FreeAnnotationPanel();
    return;
  }
  const int value = SettingsIni != nullptr ? SettingsIni->ReadInteger(u"EditorMisc", u"AnnotationBarWidth", 20) : 20;
  const QScreen* monitor = screen();
  const int dpi = monitor != nullptr ? static_cast<int>(std::lround(monitor->logicalDotsPerInch())) : platform::kDefaultDpi;
  // The limits apply before scaling: a stored 0 becomes 1 and 900 becomes 500, then the screen's
  // dpi enlarges the result. A dpi that rounds to zero or less falls back to the default.
  memo->CreateAnnotationPanel(memo->parentWidget(), platform::ScaleByDpi(std::clamp(value, 1, 500), dpi > 0 ? dpi : platform::kDefaultDpi));
}

void TMainForm::ShowAnnotationBarActionExecute() {
  const bool show = !AnnotationBarSetting();
  if (SettingsIni != nullptr) static_cast<void>(SettingsIni->WriteBool(u"EditorMisc", u"ShowAnnotationBar", show));
  // A page without an editor may give null here, which ApplyAnnotationBar ignores.
  for (int i = 0; i < GetPageCount(); ++i) ApplyAnnotationBar(GetMemoControl(i), show);
}

void TMainForm::BindAnnotationBarAction() {
  if (FActionList == nullptr) return;
  QAction* action = FActionList->Action("ShowAnnotationBarAction");
  if (action == nullptr) return;
  action->setCheckable(true);
  action->setChecked(AnnotationBarSetting());
  FActionList->Bind("ShowAnnotationBarAction", [this] { ShowAnnotationBarActionExecute(); }, [this] {
    TActionState state;
    state.Enabled = IsTextMemoActive();
    state.Checked = AnnotationBarSetting();
    return state;
  });
}

}  // namespace wexo::app
