/** @file Printer.cpp
 *  The printer component. */
#include "app/print/Printer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinterInfo>

#include <algorithm>

#include "app/print/DocumentPrint.h"

namespace wexo::app {

TQXPrinter::TQXPrinter() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  // The margins are the layout's own, counted from the paper's edge.
  FPrinter->setFullPage(true);
  if (QPrinterInfo::availablePrinterNames().isEmpty()) FPrinter->setOutputFormat(QPrinter::PdfFormat);
}

TQXPrinter::~TQXPrinter() = default;

void TQXPrinter::SetPdfFile(const QString& path) {
  FPrinter->setOutputFormat(QPrinter::PdfFormat);
  FPrinter->setOutputFileName(path);
}

std::u16string TQXPrinter::PrintPages(TDocumentPrint& doc, int first, int last,
                                      const std::function<bool(int page)>& beforePage) {
  const int count = doc.PageCount();
  if (count == 0) return {};
  first = std::max(1, first);
  last = std::min(count, last);
  if (first > last) return {};
  FPrinter->setDocName(FTitle);
  FPrinter->setCopyCount(1);
  FPrinting = true;
  QPainter painter;
  if (!painter.begin(FPrinter.get())) {
    FPrinting = false;
    return u"Could not initialize printing!";
  }
  // The pages were laid out at the document's resolution; the printer may have another.
  const double scale = static_cast<double>(FPrinter->resolution()) / std::max(1, doc.Dpi());
  painter.scale(scale, scale);
  for (int page = first; page <= last; ++page) {
    if (beforePage && !beforePage(page)) {
      FPrinter->abort();
      break;
    }
    painter.save();
    doc.DrawPage(painter, page - 1);
    painter.restore();
    if (page < last && !FPrinter->newPage()) break;
  }
  painter.end();
  FPrinting = false;
  return {};
}

}  // namespace wexo::app
