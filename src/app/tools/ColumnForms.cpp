/** @file ColumnForms.cpp
 *  The insert-numbers, column-statistics and aligned-columns dialogs. */
#include "app/tools/ColumnForms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/tools/DialogInput.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// Holds three dialogs for column work and the text helpers they share. The numbers dialog checks
// its boxes on OK and converts them again when asked for the start or increment. The statistics
// dialog only displays figures it is given. The align dialog loads its options from SettingsIni
// when built and stores them on OK, before it closes; without SettingsIni it still works, from
// defaults.
constexpr long long kMaxNumber = 999999999;  // every such number fits an int

/** The box's number: 1 when it is empty (or, never after OK, holds no number). */
[[nodiscard]] int BoxValue(const QLineEdit* box) {
  if (box->text().trimmed().isEmpty()) return 1;
  long long value = 1;
  // The bounds make the cast to int lossless. Negative numbers are let through here because the
  // tighter limits are applied on OK, in btnOkClick.
  return ReadWholeNumber(box->text(), -kMaxNumber, kMaxNumber, value) ? static_cast<int>(value) : 1;
}

/** The locale's long time without its time-zone part. */
[[nodiscard]] QString LongTime(const QTime& time, const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::LongFormat);
  // A QTime carries no zone, so the zone mark is cut from the pattern together with its brackets
  // and the space before it: "HH:mm:ss (t)" becomes "HH:mm:ss". The trim below covers a zone that
  // stood first.
  format.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
  return locale.toString(time, format.trimmed());
}

[[nodiscard]] QString Figure(double value, const QLocale& locale) {
  // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 shows as 0.3 and not
  // 0.30000000000000004. From 1e15 on the figure switches to exponent form.
  return locale.toString(value, 'g', 15);
}

// Buttons stand in the row in the order of the calls. The name becomes the object name and is not
// shown; the visible text comes from the language files or the fallback.
QPushButton* AddButton(QHBoxLayout* row, QDialog* dialog, const char16_t* key, const char16_t* fallback, const char* name) {
  auto* button = new QPushButton(LangString(u"Buttons", key, fallback), dialog);
  button->setObjectName(QString::fromLatin1(name));
  row->addWidget(button);
  return button;
}

}  // namespace

// The long form includes the time even at midnight. The short form shortens just the date, and its
// time still uses the long pattern.
QString DateTimeText(const QDateTime& at, bool longDateTime, const QLocale& locale) {
  if (longDateTime) return locale.toString(at.date(), QLocale::LongFormat) + QLatin1Char(' ') + LongTime(at.time(), locale);
  const QString date = locale.toString(at.date(), QLocale::ShortFormat);
  // Midnight exactly counts as a date without a time; one second later the time is shown.
  if (at.time() == QTime(0, 0)) return date;
  return date + QLatin1Char(' ') + LongTime(at.time(), locale);
}

// ---- Insert numbers ------------------------------------------------------------------------------

TInsertNumbersForm::TInsertNumbersForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle(LangString(u"Misc", u"263", u"Insert Numbers"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  TntLabel1 = new QLabel(LangString(u"Misc", u"264", u"Start at:"), this);
  txtStart = new QLineEdit(this);
  txtStart->setObjectName(QStringLiteral("txtStart"));
  TntLabel2 = new QLabel(LangString(u"Misc", u"265", u"Increment by:"), this);
  txtInc = new QLineEdit(this);
  txtInc->setObjectName(QStringLiteral("txtInc"));
  // What is typed stays as typed: OK says what is wrong with it rather than dropping characters.
  for (QLineEdit* box : {txtStart, txtInc}) {
    // Twelve characters leave room beyond the nine digits allowed, so 1000000000 can be typed and
    // is then refused with a message instead of being cut short.
    box->setMaxLength(12);
    // Shows the number that an empty box stands for.
    box->setPlaceholderText(QStringLiteral("1"));
  }
  TntLabel1->setBuddy(txtStart);
  TntLabel2->setBuddy(txtInc);
  grid->addWidget(TntLabel1, 0, 0);
  grid->addWidget(txtStart, 0, 1);
  grid->addWidget(TntLabel2, 1, 0);
  grid->addWidget(txtInc, 1, 1);
  layout->addLayout(grid);

  cbRoman = new QCheckBox(LangString(u"Misc", u"295", u"Roman"), this);
  cbRoman->setObjectName(QStringLiteral("cbRoman"));
  cbAlpha = new QCheckBox(LangString(u"Misc", u"296", u"Alpha"), this);
  cbAlpha->setObjectName(QStringLiteral("cbAlpha"));
  cbLowerCase = new QCheckBox(LangString(u"Misc", u"297", u"Lowercase"), this);
  cbLowerCase->setObjectName(QStringLiteral("cbLowerCase"));
  // Letter case matters only for Roman or Alpha, and neither is ticked at the start.
  cbLowerCase->setEnabled(false);
  cbRightAlign = new QCheckBox(LangString(u"Misc", u"266", u"RightAlign"), this);
  cbRightAlign->setObjectName(QStringLiteral("cbRightAlign"));
  cbLeadingZeros = new QCheckBox(LangString(u"Misc", u"311", u"Leading zero's"), this);
  cbLeadingZeros->setObjectName(QStringLiteral("cbLeadingZeros"));
  cbLeadingZeros->setEnabled(false);
  for (QCheckBox* box : {cbRoman, cbAlpha, cbLowerCase, cbRightAlign}) layout->addWidget(box);
  // Leading zeros belongs to right alignment: indented under it.
  auto* indented = new QHBoxLayout;
  indented->addSpacing(20);
  indented->addWidget(cbLeadingZeros);
  layout->addLayout(indented);
  layout->addStretch(1);
  // Uses clicked, not toggled: unticking the other box from code emits no clicked, so the handler
  // does not call itself.
  connect(cbRoman, &QCheckBox::clicked, this, [this] { UpdateCaseOption(cbRoman); });
  connect(cbAlpha, &QCheckBox::clicked, this, [this] { UpdateCaseOption(cbAlpha); });
  // Switching right alignment off disables this box but leaves its tick, so the tick alone does
  // not show that right alignment is on.
  connect(cbRightAlign, &QCheckBox::toggled, cbLeadingZeros, &QCheckBox::setEnabled);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOk = AddButton(buttons, this, u"100", u"OK", "btnOk");
  btnOk->setDefault(true);
  btnCancel = AddButton(buttons, this, u"101", u"Cancel", "btnCancel");
  layout->addLayout(buttons);
  // OK does not accept directly; btnOkClick decides whether the dialog may close.
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Comes after the layout is filled, so that sizeHint counts the translated texts and long ones
  // enlarge the fixed size.
  setFixedSize(QSize(348, 262).expandedTo(sizeHint()));
  txtStart->setFocus();
}

void TInsertNumbersForm::btnOkClick() {
  // Empty boxes count as 1; otherwise the start is 0 or more and the increment 1 or more.
  long long value = 0;
  // The number read into value is thrown away; this only tests the box, and StartAt and IncBy read
  // it again later.
  const auto valid = [&](const QLineEdit* box, long long low) {
    return box->text().trimmed().isEmpty() || ReadWholeNumber(box->text(), low, kMaxNumber, value);
  };
  // The start is tested first and each refusal returns, so with two bad boxes only the first is
  // reported and the dialog stays open.
  if (!valid(txtStart, 0)) {
    RefuseInput(this, txtStart,
                LangString(u"Messages", u"741", u"Start at: enter a whole number from 0 to %1.").arg(kMaxNumber), OnMessage);
    return;
  }
  if (!valid(txtInc, 1)) {
    RefuseInput(this, txtInc,
                LangString(u"Messages", u"742", u"Increment by: enter a whole number from 1 to %1.").arg(kMaxNumber),
                OnMessage);
    return;
  }
  accept();
}

int TInsertNumbersForm::StartAt() const { return BoxValue(txtStart); }
int TInsertNumbersForm::IncBy() const { return BoxValue(txtInc); }

// Keeps Roman and Alpha exclusive while allowing neither. With Roman ticked, clicking Alpha
// unticks Roman and keeps the case box enabled; clicking Alpha again disables it.
void TInsertNumbersForm::UpdateCaseOption(QCheckBox* clicked) {
  if (clicked == cbRoman && cbRoman->isChecked()) cbAlpha->setChecked(false);
  if (clicked == cbAlpha && cbAlpha->isChecked()) cbRoman->setChecked(false);
  cbLowerCase->setEnabled(cbRoman->isChecked() || cbAlpha->isChecked());
}

// ---- Column statistics ---------------------------------------------------------------------------

TColumnStatForm::TColumnStatForm(QWidget* owner, const TColumnStat& stat) : QDialog(owner), AWC(stat) {
  setWindowTitle(LangString(u"Misc", u"214", u"ColumnStatForm"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const QLocale locale;
  // Adds one caption and figure to the grid and returns the figure's label, so that the caller can
  // keep it in its field.
  const auto row = [&](int at, const char16_t* key, const char16_t* fallback, const QString& value, const char* name) {
    auto* caption = new QLabel(LangString(u"Misc", key, fallback), this);
    caption->setMinimumWidth(190);
    auto* figure = new QLabel(value, this);
    figure->setObjectName(QString::fromLatin1(name));
    figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figure->setMinimumWidth(50);
    // Lets the user mark a figure with the mouse and copy it.
    figure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(caption, at, 0);
    grid->addWidget(figure, at, 1);
    return figure;
  };
  lblSum = row(0, u"215", u"Sum", Figure(AWC.nSum, locale), "lblSum");
  lblMin = row(1, u"216", u"Min", Figure(AWC.nMin, locale), "lblMin");
  lblMax = row(2, u"217", u"Max", Figure(AWC.nMax, locale), "lblMax");
  lblAverage = row(3, u"218", u"Average", Figure(AWC.nAverage, locale), "lblAverage");
  // The count is written as plain digits, without the locale's group separators that the other
  // figures may have.
  lblValues = row(4, u"219", u"Number of values", QString::number(AWC.nNr), "lblValues");
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOk = AddButton(buttons, this, u"100", u"OK", "btnOk");
  btnOk->setDefault(true);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(QSize(283, 188).expandedTo(sizeHint()));
}

// ---- Aligned columns -----------------------------------------------------------------------------

TAlignColumnsForm::TAlignColumnsForm(QWidget* owner, bool monospaced) : QDialog(owner) {
  setWindowTitle(LangString(u"Misc", u"225", u"Align Columns"));
  auto* layout = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox(LangString(u"Misc", u"061", u"Options"), this);
  auto* grid = new QGridLayout(GroupBox1);
  TntLabel1 = new QLabel(LangString(u"Misc", u"226", u"del"), GroupBox1);
  txtDel = new QLineEdit(GroupBox1);
  txtDel->setObjectName(QStringLiteral("txtDel"));
  TntLabel1->setBuddy(txtDel);
  cbRemove = new QCheckBox(LangString(u"Misc", u"231", u"Remove"), GroupBox1);
  cbRemove->setObjectName(QStringLiteral("cbRemove"));
  cbSpaces = new QCheckBox(LangString(u"Misc", u"227", u"Spaces"), GroupBox1);
  cbSpaces->setObjectName(QStringLiteral("cbSpaces"));
  TntLabel2 = new QLabel(LangString(u"Misc", u"254", u"Space"), GroupBox1);
  scSpinEdit1 = new QSpinBox(GroupBox1);
  scSpinEdit1->setObjectName(QStringLiteral("scSpinEdit1"));
  // A step of 0 would pad nothing: spaces need at least one.
  scSpinEdit1->setRange(1, 20);
  TntLabel2->setBuddy(scSpinEdit1);
  grid->addWidget(TntLabel1, 0, 0);
  grid->addWidget(txtDel, 0, 1);
  grid->addWidget(cbRemove, 1, 0, 1, 2);
  grid->addWidget(cbSpaces, 2, 0, 1, 2);
  grid->addWidget(TntLabel2, 3, 0);
  grid->addWidget(scSpinEdit1, 3, 1, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);
  layout->addWidget(GroupBox1);
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOk = AddButton(buttons, this, u"100", u"OK", "btnOk");
  btnOk->setDefault(true);
  // There is nothing to align by without a delimiter, so OK stays off until the box has text.
  btnOk->setEnabled(false);
  btnCancel = AddButton(buttons, this, u"101", u"Cancel", "btnCancel");
  layout->addLayout(buttons);
  connect(txtDel, &QLineEdit::textChanged, this, [this](const QString& text) { btnOk->setEnabled(!text.isEmpty()); });
  connect(cbSpaces, &QCheckBox::toggled, scSpinEdit1, &QSpinBox::setEnabled);
  connect(btnOk, &QPushButton::clicked, this, [this] {
    // The options are stored before the dialog closes; Cancel skips this and leaves the settings
    // as they were.
    FormCloseOk();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  if (SettingsIni != nullptr) {
    txtDel->setText(QString::fromStdU16String(SettingsIni->ReadString(u"AlignColumns", u"Delimiter", u"")));
    cbRemove->setChecked(SettingsIni->ReadBool(u"AlignColumns", u"RemoveDelimiter", false));
    cbSpaces->setChecked(SettingsIni->ReadBool(u"AlignColumns", u"UseSpaces", false));
    // The spin box's range also limits a stored number: 0 becomes 1 and 50 becomes 20.
    scSpinEdit1->setValue(SettingsIni->ReadInteger(u"AlignColumns", u"TabSize", 2));
  } else {
    scSpinEdit1->setValue(2);
  }
  // Has to follow the loading above, which could otherwise tick the box again for a font that is
  // not monospaced.
  if (!monospaced) {
    cbSpaces->setChecked(false);
    cbSpaces->setEnabled(false);
  }
  // toggled fires only on a change, so a box that was unticked from the start would leave the spin
  // box enabled without this line.
  scSpinEdit1->setEnabled(cbSpaces->isChecked());
  btnOk->setEnabled(!txtDel->text().isEmpty());
  setFixedSize(QSize(423, 228).expandedTo(sizeHint()));
  txtDel->setFocus();
}

// Results of the writes are dropped on purpose of the casts, so a failed write does not keep the
// dialog from closing. The size is stored even when spaces are off.
void TAlignColumnsForm::FormCloseOk() {
  if (SettingsIni == nullptr) return;
  static_cast<void>(SettingsIni->WriteString(u"AlignColumns", u"Delimiter", txtDel->text().toStdU16String()));
  static_cast<void>(SettingsIni->WriteBool(u"AlignColumns", u"RemoveDelimiter", cbRemove->isChecked()));
  static_cast<void>(SettingsIni->WriteBool(u"AlignColumns", u"UseSpaces", cbSpaces->isChecked()));
  static_cast<void>(SettingsIni->WriteInteger(u"AlignColumns", u"TabSize", scSpinEdit1->value()));
}

}  // namespace wexo::app
