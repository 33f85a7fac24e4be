/** @file QXMemoExportSink.cpp
 *  The exports' line sinks. */
#include "memo/export/QXMemoExportSink.h"

#include <algorithm>
#include <cstdio>

#include "platform/Codec.h"
#include "platform/SafeSave.h"
#include "text/loadsave/TextWriter.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

namespace {

/** "&#N;" for the character c; a lone surrogate, which no page and no reader holds, as U+FFFD. */
void AppendReference(std::u16string& out, char32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
  char digits[12];
  // The longest value, U+10FFFF, gives "&#1114111;", ten characters and the terminator, so twelve
  // suffice.
  const int n = std::snprintf(digits, sizeof digits, "&#%u;", static_cast<unsigned>(c));
  for (int k = 0; k < n; ++k) out.push_back(static_cast<char16_t>(digits[k]));
}

}  // namespace

void TExportListSink::EndLine() {
  FList.Add(FLine);
  FLine.clear();
}

// The break goes in front of a line's first text instead of after its last, so the string gets no
// break before its first line and none after its last.
void TExportStringSink::Text(std::u16string_view text) {
  if (!FLineOpen) {
    if (FAny) FText.append(u"\r\n");
    FAny = true;
    FLineOpen = true;
  }
  FText.append(text);
}

TExportLineEncoder::TExportLineEncoder(int codePage) {
  // A buffer of its own size: the bytes go to FBytes as it fills.
  FWriter = std::make_unique<TTextWriter>(TextFormOfCodePage(codePage), codePage, [this](const char* bytes, std::size_t count) {
    FBytes.append(bytes, count);
  }, std::size_t{1} << 16);
}

TExportLineEncoder::~TExportLineEncoder() = default;

// For the other forms the caller gets no encoder, and a piece keeps its lines as UTF-16 text until
// the writer takes it.
bool TExportLineEncoder::Encodes(int codePage) noexcept {
  const TTextForm form = TextFormOfCodePage(codePage);
  return form == TTextForm::Utf8 || form == TTextForm::Utf16LE || form == TTextForm::Utf16BE;
}

// Unlike the file sink, this puts a break before its first line too: a piece may be taken from any
// of its lines on, and its bytes then follow straight after the line before.
void TExportLineEncoder::Text(std::u16string_view text) {
  const bool continuation = FLineOpen;
  if (!FLineOpen) {
    FWriter->WriteBreak(TLineBreak::CRLF);
    FLineOpen = true;
  }
  FWriter->WriteRow(text, FLine, continuation);
}

void TExportLineEncoder::EndLine() {
  // A line without text still has to bring its break.
  if (!FLineOpen) Text({});
  // The substitute of a lone high surrogate now, not before the next break: the same bytes.
  if (!FWriter->BetweenLines()) FWriter->EndText();
  FLineOpen = false;
  ++FLine;
}

// BytesWritten runs on over the encoder's life, so the bytes up to the last Take are subtracted:
// with 5000 at that Take and 5300 now, the next line begins at offset 300 of the piece.
std::size_t TExportLineEncoder::Size() const noexcept { return static_cast<std::size_t>(FWriter->BytesWritten() - FBase); }

// Take does not reset this count; a piece's share is the difference of two readings.
std::uint64_t TExportLineEncoder::Unencodable() const noexcept { return FWriter->Unencodable(); }

std::string TExportLineEncoder::Take(std::string buffer) {
  // Flushed first, or this piece's last bytes would arrive in FBytes after it was handed over and
  // open the next piece.
  FWriter->Flush();
  FBase = FWriter->BytesWritten();
  std::string bytes = std::move(FBytes);
  FBytes = std::move(buffer);
  FBytes.clear();
  return bytes;
}

TExportFileSink::TExportFileSink(const std::string& path, int codePage, bool bMark, bool bCharacterReferences)
    : FCodePage(codePage) {
  const TTextForm form = TextFormOfCodePage(codePage);
  if (bCharacterReferences && form == TTextForm::CodePage) {
    FProbe = std::make_unique<platform::Codec>(codePage);
    // One entry for each character below U+10000: 0 not probed yet, 1 the page holds it, 2 it does
    // not.
    FHeld.assign(0x10000, 0);
  }
  FFile = std::make_unique<platform::SafeFileWriter>(path);
  FWriter = std::make_unique<TTextWriter>(form, codePage, [this](const char* bytes, std::size_t count) {
    FFile->write(bytes, count);
  });
  // Both UTF-16 forms get their mark even when the caller asked for none.
  if (bMark || form == TTextForm::Utf16LE || form == TTextForm::Utf16BE) FWriter->WriteMark();
}

TExportFileSink::~TExportFileSink() = default;

void TExportFileSink::Text(std::u16string_view text) {
  const bool continuation = FLineOpen;
  if (!FLineOpen) {
    if (FLine > 0) FWriter->WriteBreak(TLineBreak::CRLF);
    FLineOpen = true;
  }
  if (FProbe) {
    WriteWithReferences(text, continuation);
    return;
  }
  FWriter->WriteRow(text, FLine, continuation);
}

bool TExportFileSink::Encodable(char32_t c) {
  if (c < 0x80) return true;
  // Characters from U+10000 on have no entry and are probed each time.
  if (c < 0x10000 && FHeld[c] != 0) return FHeld[c] == 1;
  char16_t units[2];
  std::size_t count = 1;
  if (c < 0x10000) {
    units[0] = static_cast<char16_t>(c);
  } else {
    // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its lower ten bits 0x200 give
    // DE00.
    units[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    count = 2;
  }
  FProbe->reset();
  std::string bytes;
  FProbe->encode(std::u16string_view(units, count), bytes, true);
  const bool held = FProbe->unmappableChars() == 0;
  if (c < 0x10000) FHeld[c] = held ? 1 : 2;
  return held;
}

// Replaces what the page cannot hold by references. Markup characters such as & pass unchanged, so
// escaping them is not done here. A pair may be split between two calls, so a high surrogate at
// the end waits in FHigh.
void TExportFileSink::WriteWithReferences(std::u16string_view text, bool continuation) {
  FPiece.clear();
  const auto reference = [this](char32_t c) { AppendReference(FPiece, c); };
  std::size_t i = 0;
  if (FHigh != 0) {
    const char16_t high = FHigh;
    FHigh = 0;
    if (!text.empty() && text[0] >= 0xDC00 && text[0] <= 0xDFFF) {
      const char32_t c = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (text[0] - 0xDC00);
      if (Encodable(c)) {
        FPiece += high;
        FPiece += text[0];
      } else {
        reference(c);
      }
      i = 1;
    } else {
      // No low half followed, so the held surrogate becomes "&#65533;".
      reference(high);
    }
  }
  for (; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u < 0x80) {
      FPiece += u;
    } else if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 == text.size()) {
        FHigh = u;  // the pair may go on in the line's next piece
      } else if (text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        if (Encodable(c)) FPiece.append(text.substr(i, 2));
        else reference(c);
        ++i;
      } else {
        reference(u);
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      reference(u);
    } else if (Encodable(u)) {
      FPiece += u;
    } else {
      reference(u);
    }
  }
  FWriter->WriteRow(FPiece, FLine, continuation);
}

void TExportFileSink::EndLine() {
  if (!FLineOpen) Text({});
  if (FHigh != 0) {
    // A high surrogate that ends the line has no low half to wait for.
    std::u16string ref;
    AppendReference(ref, FHigh);
    FHigh = 0;
    // Written as a continuation, since the line's earlier text has already gone out.
    FWriter->WriteRow(ref, FLine, true);
  }
  FLineOpen = false;
  ++FLine;
}

void TExportFileSink::Commit() {
  // Finish comes before the commit because the writer hands its remaining bytes to FFile through
  // the callback.
  FWriter->Finish();
  FFile->commit();
}

std::uint64_t TExportFileSink::Unencodable() const noexcept { return FWriter->Unencodable() + FUnencodableElsewhere; }

std::unique_ptr<TExportLineEncoder> TExportFileSink::LineEncoder() const {
  // With references each character is probed against the page here; the other forms encode
  // the same anywhere.
  if (FProbe || !TExportLineEncoder::Encodes(FCodePage)) return nullptr;
  return std::make_unique<TExportLineEncoder>(FCodePage);
}

// Takes whole lines from a TExportLineEncoder, so it must be called between lines: the bytes begin
// with the break that ends the line before.
void TExportFileSink::Encoded(std::string_view bytes, std::int64_t lines, std::uint64_t unencodable) {
  if (lines <= 0) return;
  // What the line before still holds goes first, as the next break would write it.
  if (!FWriter->BetweenLines()) FWriter->EndText();
  if (FLine == 0) {
    // The file's first line has no break before it.
    const std::size_t skip = std::min<std::size_t>(bytes.size(), FCodePage == 65001 ? 2 : 4);
    bytes.remove_prefix(skip);
  }
  FWriter->WriteBytes(bytes);
  // The writer is told of the lines before FLine moves on, so rows written later carry the right
  // line numbers.
  FWriter->SkipLines(lines, 0, FLine);
  FLine += lines;
  // These substitutes were counted by the piece's encoder, so Unencodable adds them to the
  // writer's own.
  FUnencodableElsewhere += unencodable;
}

}  // namespace wexo
