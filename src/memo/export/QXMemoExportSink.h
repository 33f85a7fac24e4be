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

private:
  std::unique_ptr<platform::SafeFileWriter> FFile;
  std::unique_ptr<TTextWriter> FWriter;
  /** The text with every character the page cannot hold as a reference. */
  void WriteWithReferences(std::u16string_view text, bool continuation);
  [[nodiscard]] bool Encodable(char32_t c);

  std::int64_t FLine = 0;
  bool FLineOpen = false;
  // With references: a converter of the page that tries single characters, what it found for
  // each unit of the basic plane (0 not yet tried, 1 held, 2 not), and a high surrogate whose
  // low half the next piece of the line brings.
  std::unique_ptr<platform::Codec> FProbe;
  std::vector<std::uint8_t> FHeld;
  std::u16string FPiece;
  char16_t FHigh = 0;
};

}  // namespace wexo
