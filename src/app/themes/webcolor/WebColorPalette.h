/** @file WebColorPalette.h
 *  The web colour dialog's palettes as data: the 234 web-safe colours, palette entries ("clBlack"
 *  or "$" and six hex digits BBGGRR), the user palette as the settings store it, the palette's
 *  Add rule and .clr palette files. No widgets. */
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "memo/colors/ColorLiterals.h"

namespace wexo::webcolor {

inline constexpr int kWebSafeCount = 234;
inline constexpr int kUserPaletteDefaultCells = 24;
/** More entries than this in a file or the settings are not taken. */
inline constexpr int kMaxPaletteEntries = 256;

/** The web-safe palette in its order (13 rows of 18 cells). */
[[nodiscard]] const std::vector<TColorValue>& WebSafeColors();

/** An entry's colour: a framework colour name or "$" and six hex digits; none for other text. */
[[nodiscard]] std::optional<TColorValue> PaletteEntryColor(const QString& entry);
/** The entry for a colour as the web-safe list stores it: the framework name when it has one. */
[[nodiscard]] QString PaletteEntryOf(TColorValue color);
/** "$" and six upper-case hex digits BBGGRR, as Add writes it. */
[[nodiscard]] QString DollarEntryOf(TColorValue color);

/** The settings text: every entry followed by "|". */
[[nodiscard]] QString JoinPaletteEntries(const std::vector<QString>& entries);
/** The entries of a settings text; only colour entries, at most kMaxPaletteEntries. */
[[nodiscard]] std::vector<QString> SplitPaletteEntries(const QString& text);
[[nodiscard]] std::vector<QString> DefaultUserPalette();
/** Whether a user palette entry is a cell never filled: the "clBlack" the default palette holds
 *  (Add writes every colour, black too, as "$" and digits). */
[[nodiscard]] bool EmptyUserPaletteEntry(const QString& entry);

/** Add: the marked cell (or cell 0) takes the colour, and the next cell becomes the marked one
 *  (wrapping to 0 after the last), so the user's earlier colours are never overwritten. Returns the
 *  new marked cell. */
int AddToPalette(std::vector<QString>& entries, int marked, TColorValue color);

/** How a palette file was encoded, so that exporting writes it back the same way. */
enum class TPaletteFileEncoding { Local8Bit, Utf8Bom, Utf16LeBom, Utf16BeBom };

struct TPaletteFile {
  std::vector<QString> Entries;
  TPaletteFileEncoding Encoding = TPaletteFileEncoding::Local8Bit;
  int SkippedLines = 0;
};
/** Reads a palette file: lines ended by CR LF, CR or LF; a UTF-8 or UTF-16 byte-order mark is
 *  honoured. Lines that are not colour entries are skipped; at most kMaxPaletteEntries are taken.
 *  Nothing when the file cannot be read. */
[[nodiscard]] std::optional<TPaletteFile> ReadPaletteFile(const QString& path);
/** Writes one entry per line, each ended by CR LF; false when the file cannot be written. */
[[nodiscard]] bool WritePaletteFile(const QString& path, const std::vector<QString>& entries,
                                    TPaletteFileEncoding encoding);

}  // namespace wexo::webcolor
