/** @file WrapLinesDlg.cpp
 *  The wrap dialog and the wrap and unwrap of lines it leads to. */
#include "app/tools/WrapLinesDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/tools/DialogInput.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// Asks where long lines should break, and performs the breaking and the joining. The constructor
// presets the dialog from the memo and the settings; OK checks the column, stores the choice and
// accepts. The dialog itself never edits the memo: WrapLinesInMemo and UnwrapLinesInMemo are
// separate functions that receive the choice and the column text as arguments. The settings hold
// the choice as the number of its TWrapAt value.
constexpr int kDefaultColumn = 80;
constexpr int kMaxColumn = 999999;
// Room the text area keeps free at the window's edge, in pixels.
constexpr int kWindowEdgeReserve = 20;

/** The column box as a number: 0 when empty, 80 when it holds no number. */
[[nodiscard]] int ColumnOf(const QString& text) {
  // " 72 " gives 72, an empty box 0 and "abc" 80. Range is not checked here: "-5" comes back as
  // -5, and the caller tests for values above zero.
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return 0;
  bool ok = false;
  const int value = trimmed.toInt(&ok);
  return ok ? value : kDefaultColumn;
}

}  // namespace

void WrapLinesInMemo(TQXMemo& memo, TWrapAt at, const QString& column, bool indentWrapped) {
  const int columnValue = ColumnOf(column);
  // These four properties are read before the first setter runs and written back at the end. Word
  // wrap is not among them: it is off afterwards, whatever it was before.
  const int rightMargin = memo.RightMargin();
  const bool wrapAtRightMargin = memo.WrapAtRightMargin();
  const bool hardWrap = memo.HardWrapAtRightMargin();
  const bool indentWrappedLines = memo.IndentWrappedLines();
  // Without a selection to copy, the whole document is wrapped.
  const bool all = !memo.CanCopy();
  // This branch needs word wrap still on, since the displayed breaks exist only then; the other
  // branches switch it off before splitting. With word wrap off, this choice falls through to the
  // last branch.
  if (at == TWrapAt::AsDisplayed && memo.WordWrap()) {
    memo.SplitAllLinesAtMargin(0, false);
  } else if (at == TWrapAt::Column && columnValue > 0) {
    memo.SetWordWrap(false);
    memo.SplitLinesAtColumn(all, columnValue, indentWrapped);
  } else {
    memo.SetWordWrap(false);
    // The column value is only the starting margin; the right margin and window edge choices
    // replace it.
    int margin = columnValue;
    if (at == TWrapAt::RightMargin) {
      margin = memo.RightMargin();
    } else if (at == TWrapAt::WindowEdge) {
      // Pixels become whole columns: a width of 820 less a gutter of 40 and the reserve of 20
      // leaves 760, which at 8 per cell gives 95. The inner maximum keeps a very narrow window
      // from going negative, the outer one prevents a division by zero.
      margin = std::max(0, memo.width() - memo.GutterWidth() - kWindowEdgeReserve) / std::max(1, memo.CellWidth());
    }
    memo.SplitLines(all, margin, indentWrapped);
  }
  // Only the as-displayed branch can arrive here with word wrap on. Its breaks are now real lines,
  // so the display wrap is no longer needed.
  if (memo.WordWrap()) memo.SetWordWrap(false);
  memo.SetRightMargin(rightMargin);
  memo.SetWrapAtRightMargin(wrapAtRightMargin);
  memo.SetHardWrapAtRightMargin(hardWrap);
  memo.SetIndentWrappedLines(indentWrappedLines);
  // Set on every path, even when no line was long enough to break.
  memo.SetModified(true);
}

// Follows the same rule as the wrap: the selection if there is one, otherwise the whole document.
void UnwrapLinesInMemo(TQXMemo& memo) { memo.JoinLines(!memo.CanCopy(), false, true, false, false); }

TWrapLinesForm::TWrapLinesForm(QWidget* owner, const TQXMemo& memo) : QDialog(owner) {
  setWindowTitle(LangString(u"Misc", u"366", u"Wrap"));
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(LangString(u"Misc", u"367", u"Break the long lines of the selection, or of the whole document, into lines of their own."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  layout->addWidget(Label1);

  GroupBox1 = new QGroupBox(LangString(u"Misc", u"368", u"Wrap At"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* grid = new QGridLayout(GroupBox1);
  // The four radio buttons share GroupBox1 as parent, which makes them mutually exclusive. Choice
  // relies on that.
  rbWrapAtWindowEdge = new QRadioButton(LangString(u"Misc", u"369", u"Window edge"), GroupBox1);
  rbWrapAtWindowEdge->setObjectName(QStringLiteral("rbWrapAtWindowEdge"));
  rbWrapAtRightMargin = new QRadioButton(LangString(u"Misc", u"370", u"Right margin"), GroupBox1);
  rbWrapAtRightMargin->setObjectName(QStringLiteral("rbWrapAtRightMargin"));
  rbWrapAtColumn = new QRadioButton(LangString(u"Misc", u"371", u"At column #"), GroupBox1);
  rbWrapAtColumn->setObjectName(QStringLiteral("rbWrapAtColumn"));
  txtColumn = new QLineEdit(QStringLiteral("80"), GroupBox1);
  txtColumn->setObjectName(QStringLiteral("txtColumn"));
  txtColumn->setAlignment(Qt::AlignRight);
  // What is typed stays as typed: OK says what is wrong with it rather than dropping characters.
  txtColumn->setMaxLength(12);
  txtColumn->setMaximumWidth(80);
  cbIndentWrapped = new QCheckBox(LangString(u"Misc", u"373", u"Indent wrapped lines"), GroupBox1);
  cbIndentWrapped->setObjectName(QStringLiteral("cbIndentWrapped"));
  rbWrapAsDisplayed = new QRadioButton(LangString(u"Misc", u"372", u"As displayed with wordwrap on"), GroupBox1);
  rbWrapAsDisplayed->setObjectName(QStringLiteral("rbWrapAsDisplayed"));
  grid->addWidget(rbWrapAtWindowEdge, 0, 0, 1, 2);
  grid->addWidget(rbWrapAtRightMargin, 1, 0, 1, 2);
  grid->addWidget(rbWrapAtColumn, 2, 0);
  grid->addWidget(txtColumn, 2, 1, Qt::AlignLeft);
  grid->addWidget(cbIndentWrapped, 3, 0, 1, 2);
  grid->setRowMinimumHeight(3, 28);
  grid->addWidget(rbWrapAsDisplayed, 4, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  cbIndentWrapped->setContentsMargins(20, 0, 0, 0);
  layout->addWidget(GroupBox1);
  layout->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOk = new QPushButton(LangString(u"Buttons", u"100", u"OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(LangString(u"Buttons", u"101", u"Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  // OK does not go straight to accept, so that btnOkClick can refuse the column and leave the
  // dialog open.
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The edit box belongs to its radio button: typing in it chooses the column.
  connect(txtColumn, &QLineEdit::textEdited, this, [this] { rbWrapAtColumn->setChecked(true); });

  // Breaking as displayed makes sense only while the memo shows wrapped lines.
  rbWrapAsDisplayed->setEnabled(memo.WordWrap());
  cbIndentWrapped->setChecked(memo.IndentWrappedLines());
  const int option = SettingsIni != nullptr ? SettingsIni->ReadInteger(u"EditorMisc", u"FormatWrapLinesOption", 1) : 1;
  // The numbers are the TWrapAt values that FormCloseOk writes. Any value other than 0, 1 or 2
  // selects "as displayed"; with nothing stored it is 1, the right margin.
  switch (option) {
    case 0: rbWrapAtWindowEdge->setChecked(true); break;
    case 1: rbWrapAtRightMargin->setChecked(true); break;
    case 2: rbWrapAtColumn->setChecked(true); break;
    default: rbWrapAsDisplayed->setChecked(true); break;
  }
  if (SettingsIni != nullptr) {
    // setText does not emit textEdited, so loading the stored column leaves the radio button
    // chosen above alone.
    txtColumn->setText(QString::fromStdU16String(SettingsIni->ReadString(u"EditorMisc", u"FormatWrapLinesColumn", u"80")));
  }
  // Must come after the layout is filled, because sizeHint then covers longer translations: the
  // size is at least 385 by 281 and grows where the texts need more.
  setFixedSize(QSize(385, 281).expandedTo(sizeHint()));
}

TWrapAt TWrapLinesForm::Choice() const {
  if (rbWrapAtWindowEdge->isChecked()) return TWrapAt::WindowEdge;
  if (rbWrapAtRightMargin->isChecked()) return TWrapAt::RightMargin;
  if (rbWrapAtColumn->isChecked()) return TWrapAt::Column;
  return TWrapAt::AsDisplayed;
}

void TWrapLinesForm::btnOkClick() {
  long long column = 0;
  // The column is checked only when it will be used. With another choice, text such as "abc"
  // passes and is stored as typed; ColumnOf reads it as 80.
  if (Choice() == TWrapAt::Column && !ReadWholeNumber(txtColumn->text(), 1, kMaxColumn, column)) {
    RefuseInput(this, txtColumn,
                LangString(u"Messages", u"740", u"The column must be a whole number from 1 to %1.").arg(kMaxColumn), OnMessage);
    return;
  }
  // Stored only once the input has passed, so neither Cancel nor a refused column changes the
  // settings.
  FormCloseOk();
  accept();
}

void TWrapLinesForm::FormCloseOk() {
  if (SettingsIni == nullptr) return;
  // The enum's numbers are a storage format: renumbering TWrapAt would change the meaning of
  // settings already saved. Write results are dropped on purpose, so a failed save does not keep
  // the dialog open.
  static_cast<void>(SettingsIni->WriteInteger(u"EditorMisc", u"FormatWrapLinesOption", static_cast<int>(Choice())));
  static_cast<void>(SettingsIni->WriteString(u"EditorMisc", u"FormatWrapLinesColumn", txtColumn->text().toStdU16String()));
}

}  // namespace wexo::app
