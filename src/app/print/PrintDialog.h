/** @file PrintDialog.h
 *  The print dialog in front of Print and Print Preview: the printer (or a PDF file), what to
 *  print (all, pages, the selection, all open files) and the options (syntax colours, word
 *  wrap, font fitting) that it keeps in the [Printer] settings. It prints nothing itself. */
#pragma once

#include <QDialog>

#include <string_view>

#include "app/print/DocumentPrint.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wexo {
class TCustomIniFile;
}

namespace wexo::app {

class TQXPrintDialog : public QDialog {
  Q_OBJECT
public:
  /** bPreview: the dialog of Print Preview (its OK button reads "Preview", no all-open-files). */
  TQXPrintDialog(QWidget* parent, TCustomIniFile* settings, bool bPreview);

  /** What was chosen (after OK). */
  [[nodiscard]] TPrintRequest Request() const;
  /** The printer chosen: its name, or empty for a PDF file. */
  [[nodiscard]] QString PrinterName() const;
  [[nodiscard]] QString PdfFile() const;

  QComboBox* ComboBox = nullptr;
  QLabel* FileLabel = nullptr;
  QLineEdit* PdfEdit = nullptr;
  QRadioButton* PrintAll = nullptr;
  QRadioButton* PrintPages = nullptr;
  QRadioButton* PrintSelection = nullptr;
  QLineEdit* EditFrom = nullptr;
  QLineEdit* EditTo = nullptr;
  QCheckBox* cbAllOpen = nullptr;
  QCheckBox* WordWrap = nullptr;
  QCheckBox* Syntax = nullptr;
  QCheckBox* cbAutoAdjustFontSize = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* BitBtn2 = nullptr;

  void accept() override;

private:
  void RangeChanged();
  TCustomIniFile* FSettings;
  bool FPreview;
};

/** The [Printing] settings. */
[[nodiscard]] TPrintingSettings ReadPrintingSettings(const TCustomIniFile* settings);
/** A message box with a printing error. */
void ShowPrintError(QWidget* parent, std::u16string_view message);

}  // namespace wexo::app
