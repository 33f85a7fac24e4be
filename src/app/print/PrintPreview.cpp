/** @file PrintPreview.cpp
 *  The print preview and the abort window. */
#include "app/print/PrintPreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/print/DocumentPrint.h"
#include "app/print/PrintDialog.h"
#include "app/print/Printer.h"
#include "app/settings/LanguageFiles.h"

namespace wexo::app {

namespace {

// Shows a laid-out document one page at a time and lets the user scale, page, print or change the
// page set-up. A scale goes from ApplyScaleText, which reads the box, to SetScale, which turns a
// fit mode into a percentage, and on to ArrangePaper, which sizes the paper widget; its paintEvent
// then has the document draw the page. FRealIdx keeps the scale that was asked for and FScale the
// percentage that resulted. Paging goes through SetCurrentPage. The printer and the document are
// held by reference and must outlive the dialog.
constexpr int kMinScale = 1;
constexpr int kMaxScale = 1000;
// Positions matter: these eight entries are followed by the three fit modes at 8, 9 and 10, and
// the code below tests for 8 and picks the start entry by index. Adding or moving an entry means
// changing those numbers too.
const char* const kScales[] = {"500%", "200%", "150%", "100%", "75%", "50%", "25%", "10%"};

}  // namespace

/** The paper: white, with the page drawn scaled onto it when it is painted. */
class TPreviewPage : public QWidget {
public:
  TPreviewPage(TDocumentPrint& doc, QWidget* parent) : QWidget(parent), FDoc(doc) {
    // Qt then does not erase the background first, so paintEvent has to cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  // Counted from 0, as DrawPage takes it, while the dialog's FCurrentPage counts from 1.
  int Page = 0;
  double Zoom = 1.0;  // screen pixels per layout pixel

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Filled before the scaling, because rect() is in widget pixels while the page is drawn in
    // layout pixels.
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(Zoom, Zoom);
    FDoc.DrawPage(painter, Page);
  }

private:
  TDocumentPrint& FDoc;
};

TQXPrinterPreviewDlg::TQXPrinterPreviewDlg(TQXPrinter& printer, TDocumentPrint& doc, QWidget* parent)
    : QDialog(parent), FPrinter(printer), FDoc(doc) {
  setWindowTitle(QStringLiteral("Print Preview"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  const auto button = [&](const QString& text, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(bar);
    b->setText(text);
    b->setIcon(style()->standardIcon(icon));
    // The arrow buttons pass an empty text and show just their icon.
    b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    bar->addWidget(b);
    return b;
  };
  btnPrint = button(QStringLiteral("Print..."), QStyle::SP_DialogOkButton);
  btnSetup = button(QStringLiteral("Setup..."), QStyle::SP_FileDialogDetailedView);
  bar->addSeparator();
  ScaleCombo = new QComboBox(bar);
  ScaleCombo->setEditable(true);
  ScaleCombo->setFixedWidth(110);
  for (const char* s : kScales) ScaleCombo->addItem(QString::fromLatin1(s));
  ScaleCombo->addItem(QStringLiteral("Page width"));
  ScaleCombo->addItem(QStringLiteral("Text width"));
  ScaleCombo->addItem(QStringLiteral("Whole Page"));
  bar->addWidget(ScaleCombo);
  bar->addSeparator();
  PrevPageBtn = button({}, QStyle::SP_ArrowLeft);
  PageSpin = new QSpinBox(bar);
  PageSpin->setFixedWidth(80);
  bar->addWidget(PageSpin);
  NextPageBtn = button({}, QStyle::SP_ArrowRight);
  bar->addSeparator();
  CloseBtn = button(QStringLiteral("Close"), QStyle::SP_DialogCloseButton);
  layout->addWidget(bar);

  ScrollBox = new QScrollArea(this);
  ScrollBox->setFrameShape(QFrame::NoFrame);
  ScrollBox->setAlignment(Qt::AlignCenter);
  ScrollBox->setBackgroundRole(QPalette::Dark);
  QPalette pal = ScrollBox->palette();
  pal.setColor(QPalette::Dark, QColor(160, 180, 140));
  ScrollBox->setPalette(pal);
  ScrollBox->setAutoFillBackground(true);
  FPage = new TPreviewPage(FDoc, ScrollBox);
  ScrollBox->setWidget(FPage);
  // The scroll area must leave the widget's size alone, since ArrangePaper sets it from the scale.
  ScrollBox->setWidgetResizable(false);
  layout->addWidget(ScrollBox, 1);

  // An empty document still gets the range 1 to 1. This runs before valueChanged is connected, so
  // the change of range does not call SetCurrentPage.
  PageSpin->setRange(1, std::max(1, FDoc.PageCount()));
  connect(PageSpin, &QSpinBox::valueChanged, this, [this](int v) { SetCurrentPage(v); });
  connect(NextPageBtn, &QToolButton::clicked, this, [this] { SetCurrentPage(FCurrentPage + 1); });
  connect(PrevPageBtn, &QToolButton::clicked, this, [this] { SetCurrentPage(FCurrentPage - 1); });
  connect(CloseBtn, &QToolButton::clicked, this, &QDialog::reject);
  connect(btnPrint, &QToolButton::clicked, this, [this] { PrintClick(); });
  connect(btnSetup, &QToolButton::clicked, this, [this] { SetupClick(); });
  // `activated` reports a pick from the list, `editingFinished` a typed scale. Neither is sent for
  // changes made by code, which is why the constructor calls ApplyScaleText itself.
  connect(ScaleCombo, &QComboBox::activated, this, [this](int) { ApplyScaleText(); });
  connect(ScaleCombo->lineEdit(), &QLineEdit::editingFinished, this, [this] { ApplyScaleText(); });

  // The scale the screen's resolution suggests.
  const double dpi = ScreenDpi();
  // These are indices into kScales: from 192 dpi 200%, from 144 dpi 150%, otherwise 100%.
  const int start = dpi >= 192 ? 1 : (dpi >= 144 ? 2 : 3);
  ScaleCombo->setCurrentIndex(start);
  // FCurrentPage starts at 0, so this first call is not dropped as "no change" and sets the arrow
  // buttons.
  SetCurrentPage(1);
  ApplyScaleText();
}

double TQXPrinterPreviewDlg::ScreenDpi() const {
  const QScreen* s = screen();
  return s != nullptr ? s->logicalDotsPerInchX() : 96.0;
}

void TQXPrinterPreviewDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    // Nearly fills the free screen area: 1920 x 1080 gives a window of 1870 x 980, and never less
    // than 400 x 300.
    setGeometry(area.left() + 20, area.top() + 20, std::max(400, area.width() - 50), std::max(300, area.height() - 100));
  }
}

void TQXPrinterPreviewDlg::SetCurrentPage(int page) {
  const int count = std::max(1, FDoc.PageCount());
  page = std::clamp(page, 1, count);
  if (page == FCurrentPage) return;
  FCurrentPage = page;
  FPage->Page = page - 1;
  // Compared with the real count, not the raised one, so an empty document leaves the button
  // disabled.
  NextPageBtn->setEnabled(page < FDoc.PageCount());
  PrevPageBtn->setEnabled(page > 1);
  {
    // Without the blocker, setValue would send valueChanged and enter this method again.
    const QSignalBlocker block(PageSpin);
    PageSpin->setValue(page);
  }
  FPage->update();
}

void TQXPrinterPreviewDlg::ArrangePaper() {
  // For example, a 96 dpi screen, a 600 dpi layout and 50% give 96 * 50 / (100 * 600) = 0.08, so a
  // paper 4800 layout pixels wide takes 384 on screen.
  FPage->Zoom = ScreenDpi() * FScale / (100.0 * std::max(1, FDoc.Dpi()));
  const QSize paper = FDoc.Paper();
  FPage->resize(std::max(1, static_cast<int>(std::lround(paper.width() * FPage->Zoom))),
                std::max(1, static_cast<int>(std::lround(paper.height() * FPage->Zoom))));
  FPage->update();
}

void TQXPrinterPreviewDlg::SetScale(int value) {
  // Stored as asked, before any fitting or clamping, so resizeEvent can work out a fit mode anew
  // for the new window size.
  FRealIdx = value;
  const QSize view = ScrollBox->viewport()->size();
  const QSize paper = FDoc.Paper();
  const double perScreen = ScreenDpi() / std::max(1, FDoc.Dpi());  // screen pixels per layout pixel at 100 %
  const auto fit = [&](int screenPixels, int layoutPixels) {
    // Rounded down so that the paper does not outgrow the view: at 0.16 screen pixels per layout
    // pixel, a view of 1000 and a paper of 4800 give 130.2, thus 130%, which is 998 pixels wide.
    return static_cast<int>(std::floor(100.0 * screenPixels / (perScreen * std::max(1, layoutPixels))));
  };
  int percent = value;
  // The text width uses the print rectangle, so the paper's margins may run out of view. The whole
  // page takes the smaller of both fits, so that neither side is cut off.
  if (value == kPageWidth) percent = fit(view.width(), paper.width());
  else if (value == kTextWidth) percent = fit(view.width(), FDoc.PrintRect().width());
  else if (value == kWholePage) percent = std::min(fit(view.width(), paper.width()), fit(view.height(), paper.height()));
  // Zero, negative and absurd scales are held to what can be drawn.
  percent = std::clamp(percent, kMinScale, kMaxScale);
  const auto fraction = [](const QScrollBar* bar) {
    return bar->maximum() > 0 ? static_cast<double>(bar->value()) / bar->maximum() : 0.0;
  };
  // Read before ArrangePaper changes the bars' ranges. A bar at 300 of 600 gives 0.5 and is put at
  // 500 when its new maximum is 1000. A bar that cannot scroll counts as 0, which also avoids a
  // division by zero.
  const double fx = fraction(ScrollBox->horizontalScrollBar()), fy = fraction(ScrollBox->verticalScrollBar());
  FScale = percent;
  ArrangePaper();
  ScrollBox->horizontalScrollBar()->setValue(static_cast<int>(fx * ScrollBox->horizontalScrollBar()->maximum()));
  ScrollBox->verticalScrollBar()->setValue(static_cast<int>(fy * ScrollBox->verticalScrollBar()->maximum()));
  // The name of a fit mode stays in the box while that entry is current; otherwise the percentage
  // is written. As it is the clamped one, a typed 5000 comes back as 1000%.
  if (value >= 0 || ScaleCombo->currentIndex() < 8) {
    const QSignalBlocker block(ScaleCombo);
    ScaleCombo->setEditText(QString::number(FScale) + QLatin1Char('%'));
  }
}

void TQXPrinterPreviewDlg::ApplyScaleText() {
  QString text = ScaleCombo->currentText().trimmed();
  // Only the fit modes are handled by index. A listed percentage goes through the number parsing
  // below, just as a typed one does.
  const int index = ScaleCombo->findText(text);
  if (index >= 8) {
    SetScale(index == 8 ? kPageWidth : (index == 9 ? kTextWidth : kWholePage));
    return;
  }
  // The sign is optional: "120", "120%" and "120 %" all give 120.
  if (text.endsWith(QLatin1Char('%'))) text.chop(1);
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (ok) {
    SetScale(value);
  } else {
    // Not a number: the current scale's text comes back.
    const QSignalBlocker block(ScaleCombo);
    // Maps the fit modes back to their entries: -5 to 8, -4 to 9 and -3 to 10.
    if (FRealIdx < 0) ScaleCombo->setCurrentIndex(8 + FRealIdx + 5);
    else ScaleCombo->setEditText(QString::number(FScale) + QLatin1Char('%'));
  }
}

void TQXPrinterPreviewDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A fixed percentage stays as it is when the window changes size; a fit depends on the view and
  // is worked out again.
  if (FRealIdx < 0) SetScale(FRealIdx);
}

void TQXPrinterPreviewDlg::PrintClick() {
  // The same QPrinter goes to the dialog and is used by PrintPages, so the user's choice of
  // printer and options reaches the job without copying.
  QPrinter& printer = FPrinter.Printer();
  printer.setFromTo(1, FDoc.PageCount());
  QPrintDialog dialog(&printer, this);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setMinMax(1, std::max(1, FDoc.PageCount()));
  if (dialog.exec() != QDialog::Accepted) return;
  int from = printer.fromPage();
  int to = printer.toPage();
  // Unless a page range was chosen, the whole document is printed. With 12 pages, a range of 3 to
  // 40 becomes 3 to 12, and an unset 0 becomes the first or last page.
  if (printer.printRange() != QPrinter::PageRange || from <= 0) from = 1;
  if (printer.printRange() != QPrinter::PageRange || to <= 0 || to > FDoc.PageCount()) to = FDoc.PageCount();
  const std::u16string error = FPrinter.PrintPages(FDoc, from, to);
  if (!error.empty()) ShowPrintError(this, error);
}

void TQXPrinterPreviewDlg::SetupClick() {
  QPageSetupDialog dialog(&FPrinter.Printer(), this);
  // Closes the preview with its own result, distinct from the 0 of the Close button, because the
  // pages on show were laid out for the old set-up.
  if (dialog.exec() == QDialog::Accepted) done(kSetupChanged);
}

TPrintAbort::TPrintAbort(QWidget* parent) : QDialog(parent) {
  setWindowTitle(LangString(u"Messages", u"007", u"Printing..."));
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(LangString(u"Messages", u"008", u"Working..."), this);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setMinimumWidth(257);
  BtnAbort = new QPushButton(LangString(u"Buttons", u"107", u"Abort"), this);
  BtnAbort->setDefault(true);
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(BtnAbort);
  row->addStretch();
  layout->addLayout(row);
  // The click only sets a flag; the window stays open, and the code doing the work has to ask
  // Aborted() and let events be processed meanwhile. The flag is not reset, so each job needs a
  // new window.
  connect(BtnAbort, &QPushButton::clicked, this, [this] { FAborted = true; });
  // Covers Esc and the window's close button, which would otherwise hide the window without
  // stopping the work.
  connect(this, &QDialog::rejected, this, [this] { FAborted = true; });
}

}  // namespace wexo::app
