/** @file MainFormPrint.cpp
 *  The main window's Print and Print Preview commands: the print dialog, the layout with the
 *  abort window, then the preview or the printer; and the Export commands. */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWindow>
#include <QTimer>
#include <QGridLayout>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>

#include "app/commands/Actions.h"
#include "app/opening/FileDialog.h"
#include "app/print/DocumentPrint.h"
#include "app/print/PrintDialog.h"
#include "app/print/PrintPreview.h"
#include "app/print/Printer.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/export/QXMemoExportJob.h"
#include "text/ini/MemIni.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::app {

namespace {

struct TExportKind {
  const char* Action;
  const char16_t* FilterKey;
  const char16_t* FilterDefault;
  const char* Suffix;
  const char* Masks;
  bool (TQXMemoExport::*Save)(const std::string&, bool);
};

constexpr TExportKind kExportKinds[] = {
    {"ExportHtmlAction", u"060", u"HTML files", "html", "*.html *.htm", &TQXMemoExport::SaveToHTML},
    {"ExportXhtmlAction", u"061", u"XHTML files", "xhtml", "*.xhtml *.html *.htm", &TQXMemoExport::SaveToHtmlBW},
    {"ExportRtfAction", u"062", u"RTF files", "rtf", "*.rtf", &TQXMemoExport::SaveToRTF},
};

/** The save dialog for an export; the chosen path, or empty when the user cancels. With a
 *  selection the dialog offers to export only it (`bSelection`, checked at first). */
QString AskExportFileName(QWidget* owner, const TExportKind& kind, const QString& proposed, bool* bSelection) {
  QFileDialog dialog(owner, LangString(u"Print", u"063", u"Export"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({LangString(u"Print", kind.FilterKey, kind.FilterDefault) + QStringLiteral(" (") +
                             QLatin1String(kind.Masks) + QLatin1Char(')'),
                         LangString(u"Print", u"065", u"All files") + QStringLiteral(" (*)")});
  dialog.setDefaultSuffix(QLatin1String(kind.Suffix));
  dialog.setDirectory(QFileInfo(proposed).absolutePath());
  dialog.selectFile(QFileInfo(proposed).fileName());
  QCheckBox* selectionOnly = nullptr;
  if (bSelection != nullptr) {
    selectionOnly = new QCheckBox(LangString(u"Print", u"066", u"Selection only"), &dialog);
    selectionOnly->setObjectName(QStringLiteral("ExportSelectionOnly"));
    selectionOnly->setChecked(*bSelection);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(selectionOnly, grid->rowCount(), 0, 1, -1);
    else selectionOnly->hide();
  }
  if (TOpenSaveDialog::OnDialogReady) TOpenSaveDialog::OnDialogReady(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  if (selectionOnly != nullptr) *bSelection = selectionOnly->isChecked() && selectionOnly->isVisibleTo(&dialog);
  return dialog.selectedFiles().constFirst();
}

/** While an export runs on its own thread: the user's input reaches only the progress window
 *  (the document must take no edits; the window still paints, resizes and serves its timers). */
class TExportInputHold final : public QObject {
public:
  explicit TExportInputHold(QWidget& progress) : FProgress(progress) { qApp->installEventFilter(this); }
  ~TExportInputHold() override { qApp->removeEventFilter(this); }
  TExportInputHold(const TExportInputHold&) = delete;
  TExportInputHold& operator=(const TExportInputHold&) = delete;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::InputMethod:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::Close: {
        if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window() != &FProgress;
        if (auto* window = qobject_cast<QWindow*>(watched)) return window != FProgress.windowHandle();
        return true;
      }
      default: return false;
    }
  }

private:
  QWidget& FProgress;
};

}  // namespace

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
  for (int kind = 0; kind < static_cast<int>(std::size(kExportKinds)); ++kind)
    FActionList->Bind(kExportKinds[kind].Action, [this, kind] { ExportActionExecute(kind); }, hasPages);
}

void TMainForm::ExportActionExecute(int kind) {
  TQXMemo* memo = FMemo;
  if (memo == nullptr || kind < 0 || kind >= static_cast<int>(std::size(kExportKinds))) return;
  const TExportKind& export_ = kExportKinds[kind];
  // The document's own name with the format's suffix, beside it (a new document's, whose name
  // begins with "*", in the current folder).
  QString proposed = QString::fromStdString(memo->FilePath());
  if (proposed.startsWith(QLatin1Char('*'))) proposed.remove(0, 1);
  if (proposed.isEmpty()) proposed = QStringLiteral("export");
  const QFileInfo info(proposed);
  proposed = info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + QLatin1String(export_.Suffix));
  const bool hasSelection = memo->CanCopy() || (memo->HasMultiCarets() && memo->MultiCaretsSelect());
  bool bSelection = hasSelection;
  const QString chosen = AskExportFileName(this, export_, proposed, hasSelection ? &bSelection : nullptr);
  if (chosen.isEmpty() || FMemo != memo) return;
  TQXMemoExport& exporter = memo->Export();
  if (exporter.CanExportInBackground()) {
    RunExportJob(*memo, kind, chosen, bSelection);
    return;
  }
  // On the window's thread, in pieces: the progress window is modal, so nothing edits the
  // document meanwhile. Abort leaves no file.
  TPrintAbort progress(this);
  progress.setWindowTitle(LangString(u"Print", u"067", u"Exporting..."));
  progress.ProgressBar->setRange(0, std::max(1, memo->Lines().Count()));
  QElapsedTimer shown, served;
  shown.start();
  served.start();
  exporter.OnProgress = [&](int done, int total) {
    // The window appears once the export takes a moment; then the events are served every
    // 10 ms or so (the reports come every few hundred rows).
    if (!progress.isVisible() && shown.elapsed() >= 300) progress.show();
    if (!progress.isVisible() || served.elapsed() < 10) return true;  // input waits for the modal window
    served.restart();
    progress.ProgressBar->setMaximum(std::max(1, total));
    progress.ProgressBar->setValue(done);
    QApplication::processEvents();
    return !progress.Aborted() && FMemo == memo;
  };
  try {
    static_cast<void>((exporter.*export_.Save)(chosen.toStdString(), bSelection));
  } catch (const std::exception& e) {
    exporter.OnProgress = nullptr;
    ShowErrorMessage(LangString(u"Print", u"064", u"Could not export the document:") + QLatin1Char('\n') +
                     QString::fromLocal8Bit(e.what()));
    return;
  }
  exporter.OnProgress = nullptr;
}

void TMainForm::RunExportJob(TQXMemo& memo, int kind, const QString& path, bool bSelection) {
  TQXMemoExport& exporter = memo.Export();
  TQXMemoExportJob::TState state = TQXMemoExportJob::TState::Running;
  std::string error;
  {
    // The document takes no edits while its export runs: input goes nowhere but to the
    // progress window, which is modal once shown (after a moment, so that a short export shows
    // none). The window paints, resizes and serves its timers meanwhile.
    TPrintAbort progress(this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(LangString(u"Print", u"067", u"Exporting..."));
    const TExportInputHold hold(progress);
    TQXMemoExportJob& job = exporter.StartJob(static_cast<TQXMemoExport::TKind>(kind), path.toStdString(), bSelection);
    QElapsedTimer shown;
    shown.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(30);
    connect(&tick, &QTimer::timeout, &loop, [&] {
      if (!progress.isVisible() && shown.elapsed() >= 300 && !job.Finished()) progress.show();
      progress.ProgressBar->setRange(0, std::max(1, job.RowsTotal()));
      progress.ProgressBar->setValue(std::min(job.RowsDone(), job.RowsTotal()));
      if (progress.Aborted() || FMemo != &memo) job.Abort();
      if (job.Finished()) loop.quit();
    });
    tick.start();
    loop.exec();
    tick.stop();
    progress.close();
    job.Wait();
    state = job.State();
    error = job.Error();
    exporter.EndJob();
  }
  if (state == TQXMemoExportJob::TState::Failed)
    ShowErrorMessage(LangString(u"Print", u"064", u"Could not export the document:") + QLatin1Char('\n') +
                     QString::fromLocal8Bit(error.c_str()));
}

void TMainForm::PrintActionExecute(bool bPreview) {
  TQXMemo* memo = FMemo;
  if (memo == nullptr) return;
  TQXPrintDialog dialog(this, SettingsIni, bPreview);
  dialog.WordWrap->setEnabled(!memo->HexView() && !memo->BinaryMode());
  dialog.cbAutoAdjustFontSize->setEnabled(!memo->HexView());
  const QString path = QString::fromStdString(memo->FilePath());
  dialog.FileLabel->setText(QFileInfo(path).fileName());
  dialog.PdfEdit->setText(path.isEmpty() ? QString() : path + QStringLiteral(".pdf"));
  if (memo->CanCopy() || (memo->HasMultiCarets() && memo->MultiCaretsSelect())) {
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
