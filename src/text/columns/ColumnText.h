/** @file ColumnText.h
 *  The text work of the column commands, free of the editor: the number formats of the running
 *  numbers (decimal, Roman, letters) with their padding, the reading of a column's numbers into
 *  statistics, and the alignment of delimited fields over a set of rows. */
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {

// ---- Running numbers ---------------------------------------------------------------------------

enum class TNumberFormat { Decimal, Roman, Letters };

struct TNumberOptions {
  int StartAt = 1;
  int IncBy = 1;
  TNumberFormat Format = TNumberFormat::Decimal;
  bool LowerCase = false;
  bool RightAlign = false;
  bool LeadingZeros = false;
};

/** Roman numerals by greedy subtraction (4000 is MMMM); empty below 1. */
[[nodiscard]] std::u16string RomanNumber(long long value, bool lowerCase);
/** 1 A, 26 Z, 27 AA, 52 AZ, 53 BA; empty below 1. */
[[nodiscard]] std::u16string LetterNumber(long long value, bool lowerCase);
[[nodiscard]] std::u16string FormatNumber(long long value, TNumberFormat format, bool lowerCase);
/** The count texts of a run: value StartAt + k * IncBy for k = 0 .. count - 1, each padded to the
 *  widest (at least 1): trailing spaces, or leading spaces or zeros when right-aligned (zeros go
 *  after a minus sign). */
[[nodiscard]] std::vector<std::u16string> NumberTexts(const TNumberOptions& options, int count);

// ---- Statistics --------------------------------------------------------------------------------

struct TColumnStat {
  double nSum = 0;
  double nMin = 0;
  double nMax = 0;
  double nAverage = 0;
  int nNr = 0;
};

/** One line of a column read as a number with the decimal separator `separator`: trimmed; "."
 *  and "," become the separator when the line holds none; the characters before the number and
 *  after it are dropped, a minus sign right before it kept. False when no number remains. */
[[nodiscard]] bool ReadColumnNumber(std::u16string_view line, char16_t separator, double& value);
/** Statistics over the lines of text (CR LF, LF or CR between them); lines that hold no number
 *  are skipped; the average is the sum over the count whenever a number was read. */
[[nodiscard]] TColumnStat ColumnStatistics(std::u16string_view text, char16_t separator);

// ---- Aligned columns ---------------------------------------------------------------------------

struct TAlignOptions {
  std::u16string Delimiter;
  /** Pad with one tab per step (else spaces up to the next multiple of Size). */
  bool UseTabs = false;
  /** Take the delimiter out after aligning. */
  bool RemoveDelimiter = false;
  /** The space step; below 1 counts as 1. */
  int Size = 2;
  /** The tab stops: tabs are expanded with them in space mode and measured with them. */
  int TabSize = 8;
};

/** The width of a row's text up to a position, as it is painted; a null measure counts display
 *  columns (a tab to the next stop, every other UTF-16 unit one), the path monospaced fonts take. */
using TAlignMeasure = std::function<int(std::u16string_view prefix)>;

/** Aligns the fields of rows at each occurrence of the delimiter in turn: every row's field after
 *  its k-th delimiter starts at the same width, the widest of the rows after one pad. Later rows'
 *  leading blanks become the first row's; a delimiter as a row's first character is not one; a
 *  single-space delimiter takes a run of spaces and tabs as one (not at the row's end). Rows are
 *  changed in place. */
void AlignColumns(std::vector<std::u16string>& rows, const TAlignOptions& options, const TAlignMeasure& measure = {});

}  // namespace wexo
