// What the printing tests share: a laid-out document printed to a PDF file and read back with
// pdftotext.
#pragma once

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/print/DocumentPrint.h"
#include "app/print/Printer.h"

namespace wexo::test {

/** A run of a program that must succeed; its standard output as UTF-8. */
inline QString RunForOutput(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

/** The pages of a PDF file as pdftotext -layout reads them. */
inline std::vector<QString> PdfPages(const std::string& path) {
  QStringList pages =
      RunForOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(path), QStringLiteral("-")})
          .split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.pop_back();
  return {pages.begin(), pages.end()};
}

/** `doc` laid out for a PDF printer and printed whole to `path`; its pages read back (none when
 *  no file was written). */
inline std::vector<QString> PrintToPdf(app::TDocumentPrint& doc, const std::string& path) {
  app::TQXPrinter printer;
  std::filesystem::remove(path);
  printer.SetPdfFile(QString::fromStdString(path));
  EXPECT_TRUE(doc.Layout(printer.Printer()));
  EXPECT_EQ(printer.PrintPages(doc, 1, doc.PageCount()), u"");
  if (!std::filesystem::exists(path)) return {};
  return PdfPages(path);
}

}  // namespace wexo::test
