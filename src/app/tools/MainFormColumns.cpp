/** @file MainFormColumns.cpp
 *  The main window's column commands: running numbers, the date and time, fill and clear of a
 *  column block, column statistics and aligned columns. */
#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>

#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/tools/ColumnForms.h"
#include "app/tools/QXInputDialog.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

// The actions use two state tests. "text" needs a text editor to be active. "column" also needs
// that editor to be in column mode, because statistics, fill and clear work on a column block.
// FMemo is tested before ColumnMode() is asked, so the test holds without an editor.
void TMainForm::BindColumnActions() {
  if (FActionList == nullptr) return;
  const auto text = [this] { return TActionState{IsTextMemoActive(), false}; };
  const auto column = [this] { return TActionState{IsTextMemoActive() && FMemo != nullptr && FMemo->ColumnMode(), false}; };
  FActionList->Bind("InsertAscNumbersAction", [this] { InsertAscNumbersActionExecute(); }, text);
  FActionList->Bind("InsertDateTimeAction", [this] { InsertDateTimeActionExecute(); }, text);
  FActionList->Bind("AlignedColumnsAction", [this] { AlignedColumnsActionExecute(); }, text);
  FActionList->Bind("ColumnsStatisticsAction", [this] { ColumnsStatisticsActionExecute(); }, column);
  FActionList->Bind("ColumnsInsertAction", [this] { ColumnsInsertActionExecute(); }, column);
  FActionList->Bind("ColumnsClearAction", [this] { ColumnsClearActionExecute(); }, column);
}

void TMainForm::InsertAscNumbersActionExecute() {
  if (FMemo == nullptr) return;
  TInsertNumbersForm form(this);
  // exec() runs its own event loop, so the current editor can change or go while the dialog is
  // open. FMemo is therefore tested again before the numbers go in.
  if (form.exec() != QDialog::Accepted || FMemo == nullptr) return;
  FMemo->acnColumnInsertNumbers(form.StartAt(), form.IncBy(), form.cbRightAlign->isChecked(), form.cbRoman->isChecked(),
                                form.cbAlpha->isChecked(), form.cbLowerCase->isChecked(), form.cbLeadingZeros->isChecked());
}

void TMainForm::InsertDateTimeActionExecute() {
  if (FMemo == nullptr) return;
  // The long form is the default, both when the settings are missing and when the key is not set.
  const bool longDateTime = SettingsIni == nullptr || SettingsIni->ReadBool(u"EditorMisc", u"LongDateTime", true);
  FMemo->InsertText(DateTimeText(QDateTime::currentDateTime(), longDateTime, QLocale()).toStdU16String(), false);
}

void TMainForm::ColumnsStatisticsActionExecute() {
  if (FMemo == nullptr) return;
  TColumnStat stat;
  // The figures are gathered before the form is built, since the form takes them in its
  // constructor.
  FMemo->acnColumnStatistics(stat);
  TColumnStatForm form(this, stat);
  form.exec();
}

void TMainForm::ColumnsInsertActionExecute() {
  if (FMemo == nullptr) return;
  QString value;
  // The title is the menu command's own text without the '&' that marks its mnemonic. Cancelling
  // leaves the block as it is, while an accepted empty value is still passed on to the fill.
  if (!ShowInputQuery(LangString(u"Menu", u"1024").remove(QLatin1Char('&')), LangString(u"Misc", u"051"), value, false, false, this)) return;
  if (FMemo != nullptr) FMemo->acnColumnFill(value.toStdU16String());
}

void TMainForm::ColumnsClearActionExecute() {
  if (FMemo != nullptr) FMemo->acnColumnClear();
}

void TMainForm::AlignedColumnsActionExecute() {
  if (FMemo == nullptr) return;
  TAlignColumnsForm form(this, FMemo->MonospacedFont());
  if (form.exec() != QDialog::Accepted || FMemo == nullptr) return;
  // cbSpaces is passed inverted: a checked box gives false for the second argument. The other
  // values go through as the dialog holds them.
  FMemo->acnColumnAlignText(form.txtDel->text().toStdU16String(), !form.cbSpaces->isChecked(), form.cbRemove->isChecked(),
                            form.scSpinEdit1->value());
}

}  // namespace wexo::app
