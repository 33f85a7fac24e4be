/** @file Printer.h
 *  The printer component: one QPrinter (the chosen printer, or a PDF file where there is none),
 *  its job title, and the printing of laid-out pages onto it. Pages are drawn when they are
 *  printed, from the document's page checkpoints. */
#pragma once

#include <QPrinter>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace wexo::app {

class TDocumentPrint;

class TQXPrinter {
public:
  TQXPrinter();
  TQXPrinter(const TQXPrinter&) = delete;
  TQXPrinter& operator=(const TQXPrinter&) = delete;
  ~TQXPrinter();

  [[nodiscard]] QPrinter& Printer() noexcept { return *FPrinter; }
  [[nodiscard]] const QString& Title() const noexcept { return FTitle; }
  void SetTitle(const QString& title) { FTitle = title; }
  /** Prints to a PDF file from now on. */
  void SetPdfFile(const QString& path);
  /** Whether a job is being printed (the document must not change meanwhile). */
  [[nodiscard]] bool Printing() const noexcept { return FPrinting; }

  /** Prints pages `first` .. `last` of `doc` (1-based and inclusive, as in the document's
   *  layout: `first` of 0 or less is 1, `last` above the count is the last page). `beforePage`
   *  is told each page's number and may return false to abort the job. An empty result means
   *  success, otherwise the message of what failed ("Could not initialize printing!"). */
  [[nodiscard]] std::u16string PrintPages(TDocumentPrint& doc, int first, int last,
                                          const std::function<bool(int page)>& beforePage = {});

private:
  std::unique_ptr<QPrinter> FPrinter;
  QString FTitle;
  bool FPrinting = false;
};

}  // namespace wexo::app
