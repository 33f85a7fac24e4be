/** @file PrintDialog.cpp
 *  The print dialog. */
#include "app/print/PrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "app/settings/LanguageFiles.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::app {

namespace {

// Builds the print dialog and turns its controls into a print request. The constructor fills the
// controls from the printer list and the settings, then RangeChanged keeps the page fields and the
// all-open-files box in step with the range buttons. On OK, accept() checks the input and stores
// three options before it lets the dialog close. The caller then reads Request(), PrinterName()
// and PdfFile(), where an empty printer name stands for the PDF file. The settings pointer may be
// null: the dialog then starts with its defaults and stores nothing.
constexpr std::u16string_view kPrinter = u"Printer";
constexpr std::u16string_view kPrinting = u"Printing";

// Lets the constructor load its check boxes without a settings object: a null `s` gives the
// fallback.
bool ReadFlag(const TCustomIniFile* s, std::u16string_view section, std::u16string_view key, bool fallback) {
  return s != nullptr ? s->ReadBool(section, key, fallback) : fallback;
}

QString Text(std::u16string_view section, std::u16string_view key, std::u16string_view fallback) {
  return LangString(section, key, fallback);
}

}  // namespace

// Without a settings object the result is a default-constructed TPrintingSettings, so the
// fallbacks below apply only to keys read from an existing one.
TPrintingSettings ReadPrintingSettings(const TCustomIniFile* s) {
  TPrintingSettings p;
  if (s == nullptr) return p;
  p.LineNumbers = s->ReadBool(kPrinting, u"LineNumbers", true);
  p.EnableHeader = s->ReadBool(kPrinting, u"EnableHeader", true);
  p.EnableFooter = s->ReadBool(kPrinting, u"EnableFooter", true);
  p.HeaderLine = s->ReadBool(kPrinting, u"HeaderLine", true);
  p.FooterLine = s->ReadBool(kPrinting, u"FooterLine", true);
  p.HeaderLeft = s->ReadString(kPrinting, u"HeaderLeft", u"");
  p.HeaderCenter = s->ReadString(kPrinting, u"HeaderCenter", u"");
  p.HeaderRight = s->ReadString(kPrinting, u"HeaderRight", u"");
  p.FooterLeft = s->ReadString(kPrinting, u"FooterLeft", u"");
  p.FooterCenter = s->ReadString(kPrinting, u"FooterCenter", u"");
  p.FooterRight = s->ReadString(kPrinting, u"FooterRight", u"");
  // Margins in millimetres, held to what a sheet can take.
  const auto margin = [&](std::u16string_view key) { return std::clamp(s->ReadInteger(kPrinting, key, 10), 0, 100); };
  // The lambda passes 10 as the default and clamps what it reads: a stored 250 becomes 100, and -5
  // becomes 0.
  p.MarginLeft = margin(u"MarginLeft");
  p.MarginTop = margin(u"MarginTop");
  p.MarginRight = margin(u"MarginRight");
  p.MarginBottom = margin(u"MarginBottom");
  return p;
}

void ShowPrintError(QWidget* parent, std::u16string_view message) {
  // The view is copied into a std::u16string because fromStdU16String takes a string object. The
  // box is modal, so the call returns only once the user has closed it.
  QMessageBox::critical(parent, QStringLiteral("Wexo"), QString::fromStdU16String(std::u16string(message)));
}

TQXPrintDialog::TQXPrintDialog(QWidget* parent, TCustomIniFile* settings, bool bPreview)
    : QDialog(parent), FSettings(settings), FPreview(bPreview) {
  setWindowTitle(Text(u"Print", u"000", u"Print"));
  auto* layout = new QVBoxLayout(this);

  auto* device = new QGroupBox(Text(u"Print", u"001", u"Device"), this);
  auto* deviceGrid = new QGridLayout(device);
  ComboBox = new QComboBox(device);
  // The name is added twice, as the visible text and as the item's data. PrinterName() reads the
  // data, so the PDF entry can show a text and still give an empty name.
  for (const QString& name : QPrinterInfo::availablePrinterNames()) ComboBox->addItem(name, name);
  // A machine without a printer still prints to a PDF file.
  ComboBox->addItem(QStringLiteral("PDF file"), QString());
  const QString fallback = QPrinterInfo::defaultPrinterName();
  // An empty default name is not searched for, since it could match the PDF entry, whose data is
  // empty too. Without a match the first entry is taken: the first printer, or the PDF entry when
  // there are no printers.
  const int chosen = fallback.isEmpty() ? -1 : ComboBox->findData(fallback);
  ComboBox->setCurrentIndex(chosen >= 0 ? chosen : 0);
  FileLabel = new QLabel(device);
  PdfEdit = new QLineEdit(device);
  deviceGrid->addWidget(new QLabel(Text(u"Print", u"010", u"Name:"), device), 0, 0);
  deviceGrid->addWidget(ComboBox, 0, 1);
  deviceGrid->addWidget(new QLabel(Text(u"Print", u"011", u"File:"), device), 1, 0);
  deviceGrid->addWidget(FileLabel, 1, 1);
  deviceGrid->addWidget(new QLabel(QStringLiteral("PDF:"), device), 2, 0);
  deviceGrid->addWidget(PdfEdit, 2, 1);
  layout->addWidget(device);

  auto* range = new QGroupBox(Text(u"Print", u"002", u"Print"), this);
  auto* rangeGrid = new QGridLayout(range);
  PrintAll = new QRadioButton(Text(u"Print", u"013", u"All"), range);
  PrintPages = new QRadioButton(Text(u"Print", u"014", u"Pages"), range);
  PrintSelection = new QRadioButton(Text(u"Print", u"015", u"Selection"), range);
  EditFrom = new QLineEdit(range);
  EditTo = new QLineEdit(range);
  // Only digits are taken.
  for (QLineEdit* e : {EditFrom, EditTo}) {
    // The pattern also accepts an empty field, so a field can still lack a number when OK is
    // pressed; accept() tests for that.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaximumWidth(60);
  }
  rangeGrid->addWidget(PrintAll, 0, 0);
  rangeGrid->addWidget(PrintPages, 1, 0);
  rangeGrid->addWidget(new QLabel(Text(u"Print", u"016", u"From:"), range), 1, 1, Qt::AlignRight);
  rangeGrid->addWidget(EditFrom, 1, 2);
  rangeGrid->addWidget(new QLabel(Text(u"Print", u"017", u"To:"), range), 1, 3, Qt::AlignRight);
  rangeGrid->addWidget(EditTo, 1, 4);
  rangeGrid->addWidget(PrintSelection, 2, 0);
  layout->addWidget(range);

  auto* options = new QGroupBox(Text(u"Print", u"003", u"Options"), this);
  auto* optionsGrid = new QGridLayout(options);
  cbAllOpen = new QCheckBox(Text(u"Print", u"024", u"Print all open files"), options);
  WordWrap = new QCheckBox(Text(u"Print", u"022", u"Wrap text"), options);
  Syntax = new QCheckBox(Text(u"Print", u"018", u"Syntax Print"), options);
  cbAutoAdjustFontSize = new QCheckBox(Text(u"Print", u"034", u"Auto adjust font size"), options);
  optionsGrid->addWidget(cbAllOpen, 0, 0);
  optionsGrid->addWidget(WordWrap, 0, 1);
  optionsGrid->addWidget(Syntax, 1, 0);
  optionsGrid->addWidget(cbAutoAdjustFontSize, 2, 0);
  layout->addWidget(options);

  auto* buttons = new QDialogButtonBox(this);
  btnOk = buttons->addButton(bPreview ? Text(u"Buttons", u"103", u"Preview") : Text(u"Buttons", u"100", u"OK"),
                             QDialogButtonBox::AcceptRole);
  BitBtn2 = buttons->addButton(Text(u"Buttons", u"101", u"Cancel"), QDialogButtonBox::RejectRole);
  btnOk->setDefault(true);
  // QDialog::accept is virtual, so this connection reaches the override below with its checks.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  Syntax->setChecked(ReadFlag(settings, kPrinter, u"Syntax print", true));
  WordWrap->setChecked(ReadFlag(settings, kPrinter, u"Wordwrap", true));
  cbAutoAdjustFontSize->setChecked(ReadFlag(settings, kPrinter, u"AutoAdjustFontSize", true));
  // Checked before the toggled handlers are connected, so no handler runs for it. The call to
  // RangeChanged at the end sets the first enabled states instead.
  PrintAll->setChecked(true);
  for (QRadioButton* r : {PrintAll, PrintPages, PrintSelection})
    connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
      // Changing the range toggles two buttons, one off and one on. Only the one going on is
      // handled, so the fields are updated once for each change.
      if (!on) return;
      if (r == PrintPages) {
        // Choosing Pages starts again at 1 to 1 each time: a range of 3 to 7 is gone after a
        // switch to All and back.
        EditFrom->setText(QStringLiteral("1"));
        EditTo->setText(QStringLiteral("1"));
      }
      RangeChanged();
    });
  // The file name is editable only while the PDF entry is chosen. The index was set before this
  // connection, so the next line applies the same rule once by hand.
  connect(ComboBox, &QComboBox::currentIndexChanged, this, [this] { PdfEdit->setEnabled(PrinterName().isEmpty()); });
  PdfEdit->setEnabled(PrinterName().isEmpty());
  RangeChanged();
}

// Disabling a control keeps its content: a tick in cbAllOpen survives a change to Pages. A reader
// of that box therefore has to look at its enabled state as well as its tick.
void TQXPrintDialog::RangeChanged() {
  EditFrom->setEnabled(PrintPages->isChecked());
  EditTo->setEnabled(PrintPages->isChecked());
  cbAllOpen->setEnabled(PrintAll->isChecked() && !FPreview);
}

QString TQXPrintDialog::PrinterName() const { return ComboBox->currentData().toString(); }

QString TQXPrintDialog::PdfFile() const { return PdfEdit->text().trimmed(); }

// Gathers the options and the range only; the printer, the PDF file and the all-open-files box are
// not put into the request and are read separately.
TPrintRequest TQXPrintDialog::Request() const {
  TPrintRequest r;
  r.Syntax = Syntax->isChecked();
  // A ticked box counts only while it is enabled.
  r.WordWrap = WordWrap->isChecked() && WordWrap->isEnabled();
  r.AutoAdjustFontSize = cbAutoAdjustFontSize->isChecked() && cbAutoAdjustFontSize->isEnabled();
  r.Range = PrintSelection->isChecked() ? TPrintRange::Selection
                                         : (PrintPages->isChecked() ? TPrintRange::Pages : TPrintRange::All);
  // Both are filled in for every range, with 0 for an empty field, so they mean something only
  // when Range is Pages.
  r.From = EditFrom->text().toInt();
  r.To = EditTo->text().toInt();
  return r;
}

// A failed check returns without calling QDialog::accept, which leaves the dialog open with the
// user's input in place.
void TQXPrintDialog::accept() {
  if (PrintPages->isChecked()) {
    bool okFrom = false, okTo = false;
    // Only the success flags matter here. They are false for an empty field and for a number too
    // large for an int, such as 99999999999, which the digits-only validator lets through.
    EditFrom->text().toInt(&okFrom);
    EditTo->text().toInt(&okTo);
    if (!okFrom || !okTo) {
      ShowPrintError(this, u"Enter the first and the last page as whole numbers.");
      return;
    }
  }
  // A preview writes no file, so it may go on without a PDF name. PdfFile() trims its text, so a
  // name made of blanks counts as empty.
  if (PrinterName().isEmpty() && !FPreview && PdfFile().isEmpty()) {
    ShowPrintError(this, u"Enter the name of the PDF file to print to.");
    return;
  }
  // A failure to store the options is shown but does not stop the printing: control goes on to
  // QDialog::accept, and the choices still hold for this run. The first write that throws skips
  // those after it.
  if (FSettings != nullptr) try {
    static_cast<void>(FSettings->WriteBool(kPrinter, u"Syntax print", Syntax->isChecked()));
    static_cast<void>(FSettings->WriteBool(kPrinter, u"Wordwrap", WordWrap->isChecked()));
    static_cast<void>(FSettings->WriteBool(kPrinter, u"AutoAdjustFontSize", cbAutoAdjustFontSize->isChecked()));
  } catch (const std::exception& e) {
    ShowPrintError(this, QString::fromUtf8(e.what()).toStdU16String());
  }
  QDialog::accept();
}

}  // namespace wexo::app
