// Writing a document in pieces on several threads gives the bytes, the counts and the places of
// one writer going through the whole: in every form, with every kind of break, with surrogate
// pairs that wrapped rows share, rows left out, characters the encoding cannot hold and pieces
// larger than their buffer. Failures of a piece or of the output come back to the caller.
#include "text/loadsave/DocumentWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace wexo;

namespace {

// One row handed to the writers: `before` is the break that stands between the previous row and
// this one, and `wrapped` marks a continuation of the row before. The tests fill it by position,
// as in {text, before, wrapped, enabled}, so the order of the fields matters.
struct PieceRow {
  std::u16string text;
  TLineBreak before = TLineBreak::CRLF;
  bool wrapped = false;
  bool enabled = true;
};

// What both ways of writing give back, so that a test can compare them field by field.
struct PieceWriteOutcome {
  std::string bytes;
  std::uint64_t unencodable = 0;
  TTextPosition first;
};

// The reference result: one writer takes every row in order. The counts are read only after
// Finish, when the whole text has gone through the writer.
PieceWriteOutcome writeWhole(const std::vector<PieceRow>& rows, const TWriteFormat& format) {
  PieceWriteOutcome outcome;
  TDocumentWriter writer(format, [&](const char* data, std::size_t count) { outcome.bytes.append(data, count); });
  for (const PieceRow& row : rows) writer.AddRow(row.text, row.before, row.wrapped, row.enabled);
  writer.Finish();
  outcome.unencodable = writer.Writer().Unencodable();
  outcome.first = writer.Writer().FirstUnencodable();
  return outcome;
}

/** Pieces start at every `step`-th row that may start one (written and not wrapped). */
PieceWriteOutcome writeInPieces(const std::vector<PieceRow>& rows, const TWriteFormat& format, std::size_t step,
                                std::size_t* pieceCount = nullptr) {
  // Piece 0 starts at row 0 even if that row is wrapped, left out or missing, so an empty document
  // still makes one piece.
  std::vector<std::int64_t> firstRows{0};
  // The inner loop moves `r` itself, so the next step counts from the moved start: with step 50, a
  // wrapped row 100 puts the start at 101 and the next candidate at 151.
  for (std::size_t r = step; r < rows.size(); r += step) {
    while (r < rows.size() && (!rows[r].enabled || rows[r].wrapped)) ++r;
    // The inner loop runs off the end when all the remaining rows are wrapped or left out; they
    // then stay in the last piece.
    if (r < rows.size() && static_cast<std::int64_t>(r) > firstRows.back()) firstRows.push_back(static_cast<std::int64_t>(r));
  }
  if (pieceCount != nullptr) *pieceCount = firstRows.size();
  PieceWriteOutcome outcome;
  const TPiecesSummary summary = WriteInPieces(
      format, firstRows,
      [&](std::size_t k, TDocumentWriter& writer) {
        // A piece runs up to the first row of the next one, the last piece to the end of the rows.
        // The pieces run on several threads, so this callback only reads the shared rows and
        // starts and changes nothing but its own writer.
        const auto end = k + 1 < firstRows.size() ? static_cast<std::size_t>(firstRows[k + 1]) : rows.size();
        for (auto r = static_cast<std::size_t>(firstRows[k]); r < end; ++r) {
          writer.AddRow(rows[r].text, rows[r].before, rows[r].wrapped, rows[r].enabled);
        }
        // The break between two pieces belongs to the row that opens the next one, so this writer
        // is shown that row without adding it. The last piece has no such row and skips the call.
        if (end < rows.size()) writer.EndWithBreakBefore(rows[end].text, rows[end].before, rows[end].wrapped, rows[end].enabled);
      },
      [&](const char* data, std::size_t count) { outcome.bytes.append(data, count); });
  outcome.unencodable = summary.Unencodable;
  outcome.first = summary.FirstUnencodable;
  return outcome;
}

/** A document of `count` rows from a fixed seed: ASCII, Cyrillic, CJK, pairs, lone surrogates,
 *  a pair cut between a row and its continuation, empty rows, every break kind and rows left
 *  out; with `long` one row longer than a piece's buffer. */
std::vector<PieceRow> mixedRows(std::size_t count, bool separators, bool longRow, unsigned seed) {
  static const std::u16string fragments[] = {u"for (int i = 0; i < n; ++i)", u"данные", u"文字列", u"\U0001F600",
                                             u"naïve", u"\t", u" ", u"x", u"\uFFFD"};
  // The draws use the engine's raw numbers, which the standard fixes for a given seed, so every
  // platform builds the same rows. An added, removed or reordered draw changes every row after it.
  std::mt19937 rng(seed);
  std::vector<PieceRow> rows;
  for (std::size_t r = 0; r < count; ++r) {
    PieceRow row;
    // Values 0 to 7 pick a special row, each about once in 40, and 8 to 39 leave the row as drawn.
    // Kinds 5 and 6 also give a plain row when `separators` is off, as does kind 0 for the first
    // row.
    const unsigned kind = rng() % 40;
    const unsigned words = rng() % 8;
    for (unsigned w = 0; w < words; ++w) row.text += fragments[rng() % std::size(fragments)];
    const TLineBreak breaks[] = {TLineBreak::CR, TLineBreak::LF, TLineBreak::CRLF, TLineBreak::None};
    row.before = breaks[rng() % 4];
    if (kind == 0 && !rows.empty()) {
      // A pair that the row before and this continuation share.
      rows.back().text += u'\xD83D';
      // D83D and DE00 together are U+1F600: 0x10000 + 0x3D * 0x400 + 0x200. Split this way,
      // neither row holds a whole character. As the second half is in a wrapped row, no later
      // piece can start between the two.
      row.text.insert(row.text.begin(), u'\xDE00');
      row.wrapped = true;
    } else if (kind == 1) {
      row.wrapped = true;
    } else if (kind == 2) {
      row.text += u'\xD800';  // lone high surrogate at the end of a line
    } else if (kind == 3) {
      row.text.insert(row.text.begin(), u'\xDC00');  // lone low surrogate at its start
    } else if (kind == 4) {
      row.enabled = false;
    } else if (kind == 5 && separators) {
      row.before = TLineBreak::LineSeparator;
    } else if (kind == 6 && separators) {
      row.before = TLineBreak::ParagraphSeparator;
      row.text.clear();
      if (rng() % 2 == 0) row.text = u"typed";
      // This kind adds two rows: the paragraph row is stored here and the row after it by the
      // common push below. The result can therefore hold more than `count` rows.
      rows.push_back(row);
      row = PieceRow{u"after", TLineBreak::AfterParagraph};
    } else if (kind == 7) {
      row.text.clear();
    }
    rows.push_back(row);
  }
  // The middle row grows by 70,000 Cyrillic letters, which are 140,000 bytes in UTF-8 and have no
  // place in code page 1252. There must be at least one row for the index to be valid.
  if (longRow) rows[rows.size() / 2].text.append(70000, u'ж');
  return rows;
}

// `name` only labels a failure and `separators` only steers mixedRows; formatOf copies the other
// fields into the format.
struct PieceFormatCase {
  const char* name;
  TTextForm form;
  int codePage;
  bool mark;
  bool binary;
  TLineBreak single;
  bool separators;
};

TWriteFormat formatOf(const PieceFormatCase& c) {
  TWriteFormat format;
  format.Form = c.form;
  format.CodePage = c.codePage;
  format.Mark = c.mark;
  format.Binary = c.binary;
  format.SingleBreak = c.single;
  if (c.form == TTextForm::Utf16LE) format.TrailingOddByte = 0x41;
  return format;
}

// Sets the size of a piece's buffer for one scope. The destructor puts the earlier value back even
// when an ASSERT leaves the test early, so later tests don't inherit the small buffers. A copy
// would restore it a second time, hence the deleted copy operations.
class PiecesOfWriteGuard {
public:
  explicit PiecesOfWriteGuard(std::size_t units) : FBefore(test_hooks::exchangeSavePieceUnits(units)) {}
  ~PiecesOfWriteGuard() { test_hooks::exchangeSavePieceUnits(FBefore); }
  PiecesOfWriteGuard(const PiecesOfWriteGuard&) = delete;
  PiecesOfWriteGuard& operator=(const PiecesOfWriteGuard&) = delete;

private:
  std::size_t FBefore;
};

}  // namespace

TEST(DocumentWriterPiecesTest, PiecesWriteTheBytesCountsAndPlacesOfOneWriter) {
  const PieceFormatCase cases[] = {
      {"UTF-8, own breaks", TTextForm::Utf8, 65001, false, false, TLineBreak::None, true},
      {"UTF-8, mark, LF", TTextForm::Utf8, 65001, true, false, TLineBreak::LF, true},
      {"UTF-8, CR", TTextForm::Utf8, 65001, false, false, TLineBreak::CR, false},
      {"UTF-16LE, mark, odd byte", TTextForm::Utf16LE, 1200, true, false, TLineBreak::CRLF, true},
      {"UTF-16BE", TTextForm::Utf16BE, 1201, false, false, TLineBreak::None, true},
      {"1252, lossy", TTextForm::CodePage, 1252, false, false, TLineBreak::None, false},
      {"Shift-JIS", TTextForm::CodePage, 932, false, false, TLineBreak::CRLF, false},
      {"GB18030, own breaks", TTextForm::CodePage, 54936, false, false, TLineBreak::None, true},
  };
  // Small buffers: the long row and most pieces spill over theirs.
  const PiecesOfWriteGuard small(8);
  for (const PieceFormatCase& c : cases) {
    for (const bool longRow : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (longRow ? ", long row" : ""));
      const std::vector<PieceRow> rows = mixedRows(3000, c.separators, longRow, 7);
      const TWriteFormat format = formatOf(c);
      ASSERT_TRUE(CanWriteInPieces(format));
      const PieceWriteOutcome whole = writeWhole(rows, format);
      // Step 1 starts a piece at nearly every row that may start one. Step 1000 on exactly 3000
      // rows gives starts at 0 and near 1000 and 2000: three pieces, the fewest that the check on
      // `pieces` lets through.
      for (const std::size_t step : {std::size_t{1}, std::size_t{37}, std::size_t{1000}}) {
        std::size_t pieces = 0;
        const PieceWriteOutcome parts = writeInPieces(rows, format, step, &pieces);
        ASSERT_GT(pieces, 2u);
        ASSERT_EQ(parts.bytes.size(), whole.bytes.size()) << "step " << step;
        // Compared as a bool because EXPECT_EQ would print both documents in full on a mismatch.
        EXPECT_TRUE(parts.bytes == whole.bytes) << "step " << step;
        EXPECT_EQ(parts.unencodable, whole.unencodable);
        // The place must count from the start of the document, although the piece that met the
        // character began further down.
        EXPECT_EQ(parts.first.Line, whole.first.Line);
        EXPECT_EQ(parts.first.Column, whole.first.Column);
        EXPECT_EQ(parts.first.Row, whole.first.Row);
      }
    }
  }
}

TEST(DocumentWriterPiecesTest, RowsLeftOutBeforeTheFirstPieceEndsAndEmptyDocuments) {
  // The first piece writes nothing: the first row written gets no break in the next piece either.
  std::vector<PieceRow> rows = {{u"gone", TLineBreak::CRLF, false, false}, {u"gone", TLineBreak::LF, false, false}};
  for (int r = 0; r < 50; ++r) rows.push_back({u"row" + std::u16string(1, static_cast<char16_t>(u'a' + r % 26)), TLineBreak::LF});
  rows.push_back({u"", TLineBreak::LF});  // an empty last row
  for (const bool mark : {false, true}) {
    TWriteFormat format;
    format.Mark = mark;
    // Step 2 starts a piece at each even row from 0 to 52. Piece 0 holds just the two rows left
    // out, and the last piece just the empty row 52.
    EXPECT_EQ(writeInPieces(rows, format, 2).bytes, writeWhole(rows, format).bytes);
    EXPECT_EQ(writeInPieces({}, format, 1).bytes, writeWhole({}, format).bytes);
  }
}

// ISO-2022-JP switches character sets with escape sequences, so the bytes of a piece would depend
// on the state in which the text before it ended.
TEST(DocumentWriterPiecesTest, StatefulPagesAreNotCutIntoPieces) {
  TWriteFormat format;
  format.Form = TTextForm::CodePage;
  format.CodePage = 50220;  // ISO-2022-JP
  EXPECT_FALSE(CanWriteInPieces(format));
  format.CodePage = 1252;
  EXPECT_TRUE(CanWriteInPieces(format));
  format.Form = TTextForm::BytePerChar;
  EXPECT_TRUE(CanWriteInPieces(format));
}

TEST(DocumentWriterPiecesTest, AWideCharacterInByteModeStopsAtTheDocumentsPlace) {
  std::vector<PieceRow> rows;
  // Every third row continues the one before it, so row numbers and line numbers drift apart: 134
  // of the rows up to 401 are continuations. U+00E9 and U+00FF still fit in a byte; U+0416 in row
  // 401 does not.
  for (int r = 0; r < 500; ++r) rows.push_back({u"bytes \u00E9\u00FF", TLineBreak::CRLF, r % 3 == 1});
  rows[401].text += u"\u0416";
  TWriteFormat format;
  format.Form = TTextForm::BytePerChar;
  format.CodePage = 1252;
  TTextPosition whole;
  std::string wholeMessage;
  try {
    static_cast<void>(writeWhole(rows, format));
    FAIL() << "the whole write went through";
  } catch (const EWideCharInByteMode& error) {
    whole = error.Position();
    wholeMessage = error.what();
  }
  // With step 1, row 401 opens a piece of its own. With step 50 the starts are 0, 50, 101, 152,
  // 203, 254, 305 and 356, so it lies 45 rows into the eighth piece.
  for (const std::size_t step : {std::size_t{1}, std::size_t{50}}) {
    try {
      static_cast<void>(writeInPieces(rows, format, step));
      FAIL() << "the pieces went through";
    } catch (const EWideCharInByteMode& error) {
      EXPECT_EQ(error.Position().Line, whole.Line);
      EXPECT_EQ(error.Position().Column, whole.Column);
      EXPECT_EQ(error.Position().Row, whole.Row);
      EXPECT_EQ(error.Character(), u'\u0416');
      EXPECT_EQ(std::string(error.what()), wholeMessage);
    }
  }
}

TEST(DocumentWriterPiecesTest, AFailingOutputStopsEveryPieceAndIsRethrown) {
  const std::vector<PieceRow> rows = mixedRows(4000, true, false, 3);
  // A plain counter without a lock: the test relies on the output being called by one thread at a
  // time.
  std::size_t calls = 0;
  const std::vector<std::int64_t> firstRows = [&] {
    std::vector<std::int64_t> starts{0};
    for (std::size_t r = 100; r < rows.size(); r += 100) {
      // Unlike writeInPieces, a candidate that cannot start a piece is dropped rather than moved
      // on, so some pieces are 200 rows or longer.
      if (rows[r].enabled && !rows[r].wrapped) starts.push_back(static_cast<std::int64_t>(r));
    }
    return starts;
  }();
  const auto writePiece = [&](std::size_t k, TDocumentWriter& writer) {
    const auto end = k + 1 < firstRows.size() ? static_cast<std::size_t>(firstRows[k + 1]) : rows.size();
    for (auto r = static_cast<std::size_t>(firstRows[k]); r < end; ++r) {
      writer.AddRow(rows[r].text, rows[r].before, rows[r].wrapped, rows[r].enabled);
    }
    if (end < rows.size()) writer.EndWithBreakBefore(rows[end].text, rows[end].before, rows[end].wrapped, rows[end].enabled);
  };
  EXPECT_THROW(WriteInPieces(TWriteFormat{}, firstRows, writePiece,
                             [&](const char*, std::size_t) {
                               if (++calls == 3) throw std::runtime_error("disk full");
                             }),
               std::runtime_error);
  EXPECT_EQ(calls, 3u) << "nothing is written after the failure";
  // A piece that fails: its error, in order, and nothing of the pieces after it.
  std::string bytes;
  EXPECT_THROW(WriteInPieces(
                   TWriteFormat{}, firstRows,
                   [&](std::size_t k, TDocumentWriter& writer) {
                     // Piece 5 fails before its writer gets a row. A length_error is not a
                     // runtime_error, so this failure cannot pass for the one above.
                     if (k == 5) throw std::length_error("piece 5");
                     writePiece(k, writer);
                   },
                   [&](const char* data, std::size_t count) { bytes.append(data, count); }),
               std::length_error);
  // The rows before the start of piece 5 are exactly those of pieces 0 to 4.
  std::vector<PieceRow> firstFive(rows.begin(), rows.begin() + firstRows[5]);
  const std::string before = writeWhole(firstFive, TWriteFormat{}).bytes;
  // Must hold before the sizes are subtracted below: they are unsigned, and a shorter output would
  // wrap to a huge number.
  ASSERT_GE(bytes.size(), before.size());
  EXPECT_EQ(bytes.substr(0, before.size()), before);
  // The reference ends without a break, while piece 4 may have written the one before piece 5: in
  // UTF-8 two bytes for CR LF, three for a line or paragraph separator.
  EXPECT_LE(bytes.size() - before.size(), 3u) << "the five pieces before it and their last break, no more";
}
