/** @file QXMemoExportSink.cpp
 *  The exports' line sinks. */
#include "memo/export/QXMemoExportSink.h"

#include "platform/Codec.h"
#include "platform/SafeSave.h"
#include "text/loadsave/TextWriter.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

void TExportListSink::EndLine() {
  FList.Add(FLine);
  FLine.clear();
}

void TExportStringSink::Text(std::u16string_view text) {
  if (!FLineOpen) {
    if (FAny) FText.append(u"\r\n");
    FAny = true;
    FLineOpen = true;
  }
  FText.append(text);
}

TExportFileSink::TExportFileSink(const std::string& path, int codePage, bool bMark) {
  const TTextForm form = TextFormOfCodePage(codePage);
  FFile = std::make_unique<platform::SafeFileWriter>(path);
  FWriter = std::make_unique<TTextWriter>(form, codePage, [this](const char* bytes, std::size_t count) {
    FFile->write(bytes, count);
  });
  if (bMark || form == TTextForm::Utf16LE || form == TTextForm::Utf16BE) FWriter->WriteMark();
}

TExportFileSink::~TExportFileSink() = default;

void TExportFileSink::Text(std::u16string_view text) {
  const bool continuation = FLineOpen;
  if (!FLineOpen) {
    if (FLine > 0) FWriter->WriteBreak(TLineBreak::CRLF);
    FLineOpen = true;
  }
  FWriter->WriteRow(text, FLine, continuation);
}

void TExportFileSink::EndLine() {
  if (!FLineOpen) Text({});
  FLineOpen = false;
  ++FLine;
}

void TExportFileSink::Commit() {
  FWriter->Finish();
  FFile->commit();
}

std::uint64_t TExportFileSink::Unencodable() const noexcept { return FWriter->Unencodable(); }

}  // namespace wexo
