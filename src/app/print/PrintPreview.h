/** @file PrintPreview.h
 *  The print preview (one page at a time on a paper-coloured view at a chosen scale, paging,
 *  printing all or some pages, the page set-up) and the abort window shown while pages are laid
 *  out. The preview draws each page when it is shown, from the document's page checkpoints. */
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace wexo::app {

class TDocumentPrint;
class TQXPrinter;
class TPreviewPage;

class TQXPrinterPreviewDlg : public QDialog {
  Q_OBJECT
public:
  /** The result when the page set-up was changed: the caller lays the pages out again. */
  static constexpr int kSetupChanged = 3;
  /** The fit modes of the scale: the paper's width, the text's width, the whole page. */
  static constexpr int kPageWidth = -5, kTextWidth = -4, kWholePage = -3;

  TQXPrinterPreviewDlg(TQXPrinter& printer, TDocumentPrint& doc, QWidget* parent = nullptr);

  [[nodiscard]] int CurrentPage() const noexcept { return FCurrentPage; }
  void SetCurrentPage(int page);
  [[nodiscard]] int Scale() const noexcept { return FScale; }
  /** A percentage, or one of the fit modes. Scales are held between 1 and 1000 %. */
  void SetScale(int value);
  /** Applies the scale box's text as on leaving it. */
  void ApplyScaleText();

  QToolButton* btnPrint = nullptr;
  QToolButton* btnSetup = nullptr;
  QComboBox* ScaleCombo = nullptr;
  QToolButton* PrevPageBtn = nullptr;
  QSpinBox* PageSpin = nullptr;
  QToolButton* NextPageBtn = nullptr;
  QToolButton* CloseBtn = nullptr;
  QScrollArea* ScrollBox = nullptr;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void PrintClick();
  void SetupClick();
  /** The paper's size on screen at the current scale. */
  void ArrangePaper();
  [[nodiscard]] double ScreenDpi() const;

  TQXPrinter& FPrinter;
  TDocumentPrint& FDoc;
  TPreviewPage* FPage = nullptr;
  int FScale = 100;
  int FRealIdx = 100;
  int FCurrentPage = 0;
};

/** The window shown while pages are laid out: its Abort button asks the layout to stop. */
class TPrintAbort : public QDialog {
  Q_OBJECT
public:
  explicit TPrintAbort(QWidget* parent = nullptr);
  [[nodiscard]] bool Aborted() const noexcept { return FAborted; }
  QLabel* Label1 = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* BtnAbort = nullptr;

private:
  bool FAborted = false;
};

}  // namespace wexo::app
