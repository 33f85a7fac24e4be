/** @file MainFormPrint.cpp
 *  The main window's Print and Print Preview commands: the print dialog, the layout with the
 *  abort window, then the preview or the printer. */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>

#include "app/commands/Actions.h"
#include "app/print/DocumentPrint.h"
#include "app/print/PrintDialog.h"
#include "app/print/PrintPreview.h"
#include "app/print/Printer.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::app {

TQXPrinter& TMainForm::QXPrinter() {
  if (!FQXPrinter) FQXPrinter = std::make_shared<TQXPrinter>();
  return *FQXPrinter;
}

void TMainForm::BindPrintActions() {
  if (FActionList == nullptr) return;
  const auto hasPages = [this] { return TActionState{PageControl1 != nullptr && PageControl1->count() > 0, false}; };
  FActionList->Bind("PrintAction", [this] { PrintActionExecute(false); }, hasPages,
                    {QKeySequence(QStringLiteral("Ctrl+P"))});
  FActionList->Bind("PrintPreviewAction", [this] { PrintActionExecute(true); }, hasPages);
}

void TMainForm::PrintActionExecute(bool bPreview) {
  TQXMemo* memo = FMemo;
  if (memo == nullptr) return;
  TQXPrintDialog dialog(this, SettingsIni, bPreview);
  dialog.WordWrap->setEnabled(!memo->HexView());
  dialog.cbAutoAdjustFontSize->setEnabled(!memo->HexView());
  const QString path = QString::fromStdString(memo->FilePath());
  dialog.FileLabel->setText(QFileInfo(path).fileName());
  dialog.PdfEdit->setText(path.isEmpty() ? QString() : path + QStringLiteral(".pdf"));
  if (memo->CanCopy()) {
    dialog.PrintSelection->setChecked(true);
  } else {
    dialog.PrintAll->setChecked(true);
    dialog.PrintSelection->setEnabled(false);
  }
  if (dialog.exec() != QDialog::Accepted || FMemo != memo) return;
  TQXPrinter& printer = QXPrinter();
  const QString printerName = dialog.PrinterName();
  if (printerName.isEmpty()) {
    if (!bPreview) printer.SetPdfFile(dialog.PdfFile());
  } else {
    printer.Printer().setOutputFormat(QPrinter::NativeFormat);
    printer.Printer().setPrinterName(printerName);
  }
  const TPrintRequest request = dialog.Request();
  if (!bPreview && request.Range == TPrintRange::All && dialog.cbAllOpen->isChecked() && dialog.cbAllOpen->isEnabled()) {
    for (int i = 0; PageControl1 != nullptr && i < PageControl1->count(); ++i) {
      TQXMemo* each = GetMemoControl(i);
      if (each == nullptr) continue;
      // Each document is a job of its own; with a PDF file, each its own file.
      if (printerName.isEmpty() && !each->FilePath().empty())
        printer.SetPdfFile(QString::fromStdString(each->FilePath()) + QStringLiteral(".pdf"));
      if (!PrintDocument(*each, request, false)) break;
    }
    return;
  }
  static_cast<void>(PrintDocument(*memo, request, bPreview));
}

bool TMainForm::PrintDocument(TQXMemo& memo, const TPrintRequest& request, bool bPreview) {
  TQXPrinter& printer = QXPrinter();
  const QString name = QFileInfo(QString::fromStdString(memo.FilePath())).fileName();
  printer.SetTitle(QStringLiteral("Wexo - ") + name);
  TDocumentPrint doc(memo, ReadPrintingSettings(SettingsIni), request);
  for (;;) {
    bool laidOut = false;
    {
      // The abort window is modal to the application: nothing edits the document meanwhile.
      TPrintAbort abort(this);
      abort.ProgressBar->setRange(0, std::max(1, memo.Lines().Count()));
      abort.show();
      QApplication::processEvents();
      laidOut = doc.Layout(printer.Printer(), [&](int row) {
        abort.ProgressBar->setValue(row);
        QApplication::processEvents();
        return !abort.Aborted();
      });
      if (laidOut) abort.Label1->setText(LangString(u"Messages", u"009", u"Finishing..."));
      abort.close();
    }
    if (!laidOut) return false;
    if (!bPreview) {
      const std::u16string error = printer.PrintPages(doc, 1, doc.PageCount());
      if (!error.empty()) ShowPrintError(this, error);
      return error.empty();
    }
    TQXPrinterPreviewDlg preview(printer, doc, this);
    // A changed page set-up lays the pages out again and shows them anew.
    if (preview.exec() != TQXPrinterPreviewDlg::kSetupChanged) return true;
  }
}

}  // namespace wexo::app
