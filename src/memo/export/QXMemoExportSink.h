/** @file QXMemoExportSink.h
 *  Where the exports' lines go: a string list (the editor's export list, the callers' lists) or
 *  a file, encoded and written as it is built, so that exporting a large document never holds
 *  its whole output. A line may arrive in several pieces (a very long line is handed on before
 *  it ends). */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

namespace wexo {

class TElWideStrings;
class TTextWriter;
class TExportLineEncoder;

namespace platform {
class Codec;
class SafeFileWriter;
}

class TExportSink {
public:
  TExportSink() = default;
  TExportSink(const TExportSink&) = delete;
  TExportSink& operator=(const TExportSink&) = delete;
  virtual ~TExportSink() = default;
  /** A piece of the current line. */
  virtual void Text(std::u16string_view text) = 0;
  /** Ends the current line. */
  virtual void EndLine() = 0;
  /** A whole line. */
  void Line(std::u16string_view text) {
    Text(text);
    EndLine();
  }
  /** An encoder that turns lines into this sink's bytes on another thread, so that the sink only
   *  writes them (Encoded); null where the sink takes text only. */
  [[nodiscard]] virtual std::unique_ptr<TExportLineEncoder> LineEncoder() const { return nullptr; }
  /** Writes `lines` lines that an encoder of LineEncoder made (each after its line break, the
   *  sink's first line not among them), `unencodable` of their characters written as the
   *  encoding's substitute. Called between lines only. */
  virtual void Encoded(std::string_view /*bytes*/, std::int64_t /*lines*/, std::uint64_t /*unencodable*/) {}
};

/** Encodes lines as a file sink of a Unicode form would write them, a CR LF break before each,
 *  into memory: another thread encodes ahead and the sink only writes the bytes. Nothing waits
 *  between two lines (a high surrogate that ends a line is written as the substitute at once,
 *  where the sink writes it before the next break: the same bytes). */
class TExportLineEncoder final : public TExportSink {
public:
  /** `codePage` of the form UTF-8, UTF-16 LE or BE. */
  explicit TExportLineEncoder(int codePage);
  ~TExportLineEncoder() override;
  void Text(std::u16string_view text) override;
  void EndLine() override;
  /** Bytes of the lines since the last Take. */
  [[nodiscard]] std::size_t Size() const noexcept;
  /** Characters written as the substitute so far (all lines). */
  [[nodiscard]] std::uint64_t Unencodable() const noexcept;
  /** The bytes since the last Take; the bytes from now on go to `buffer` (emptied; a buffer
   *  given back, whose memory is used again). */
  [[nodiscard]] std::string Take(std::string buffer = {});
  /** Whether `codePage` has an encoder (the Unicode forms). */
  [[nodiscard]] static bool Encodes(int codePage) noexcept;

private:
  std::string FBytes;
  std::unique_ptr<TTextWriter> FWriter;
  std::uint64_t FBase = 0;
  std::int64_t FLine = 0;
  bool FLineOpen = false;
};

/** Appends each line to a list as an entry. */
class TExportListSink final : public TExportSink {
public:
  explicit TExportListSink(TElWideStrings& list) : FList(list) {}
  void Text(std::u16string_view text) override { FLine.append(text); }
  void EndLine() override;

private:
  TElWideStrings& FList;
  std::u16string FLine;
};

/** Collects the lines as one text, CR LF between them. */
class TExportStringSink final : public TExportSink {
public:
  void Text(std::u16string_view text) override;
  void EndLine() override { FLineOpen = false; }
  [[nodiscard]] const std::u16string& Result() const noexcept { return FText; }

private:
  std::u16string FText;
  bool FLineOpen = false;
  bool FAny = false;
};

/** Writes the lines to a file through the safe save, in a code page, CR LF between them. Nothing
 *  reaches the target until Commit; a failure throws platform::SaveError (or the code page's
 *  error) and leaves the target as it was. */
class TExportFileSink final : public TExportSink {
public:
  /** bMark writes the code page's byte-order mark first (always for UTF-16). With
   *  bCharacterReferences a character the code page cannot hold is written as "&#N;" (HTML and
   *  XML read it back as the character) instead of the page's substitute. */
  TExportFileSink(const std::string& path, int codePage, bool bMark, bool bCharacterReferences = false);
  ~TExportFileSink() override;
  void Text(std::u16string_view text) override;
  void EndLine() override;
  void Commit();
  [[nodiscard]] std::uint64_t Unencodable() const noexcept;
  [[nodiscard]] std::unique_ptr<TExportLineEncoder> LineEncoder() const override;
  void Encoded(std::string_view bytes, std::int64_t lines, std::uint64_t unencodable) override;

private:
  std::unique_ptr<platform::SafeFileWriter> FFile;
  std::unique_ptr<TTextWriter> FWriter;
  /** The text with every character the page cannot hold as a reference. */
  void WriteWithReferences(std::u16string_view text, bool continuation);
  [[nodiscard]] bool Encodable(char32_t c);

  int FCodePage = 0;
  std::int64_t FLine = 0;
  bool FLineOpen = false;
  std::uint64_t FUnencodableElsewhere = 0;
  // With references: a converter of the page that tries single characters, what it found for
  // each unit of the basic plane (0 not yet tried, 1 held, 2 not), and a high surrogate whose
  // low half the next piece of the line brings.
  std::unique_ptr<platform::Codec> FProbe;
  std::vector<std::uint8_t> FHeld;
  std::u16string FPiece;
  char16_t FHigh = 0;
};

}  // namespace wexo
