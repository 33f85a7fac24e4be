/** @file LineSplitter.h
 *  Cuts UTF-16 text into logical lines at CR, LF, CR LF, U+2028 and U+2029, remembering the kind
 *  of every break, chunk after chunk: a break or a line that a chunk's end cuts is completed by
 *  the next chunk. In CSV mode breaks inside double quotes belong to the line. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace wexo {

/** The break that stands before a row. `AfterParagraph` is the row that follows the empty row a
 *  U+2029 makes: no character of its own stands before it. */
enum class TLineBreak : std::uint8_t { None, CR, LF, CRLF, LineSeparator, ParagraphSeparator, AfterParagraph };

/** A line decoded straight into a sink's room: its length in code units and the break before it. */
struct TDirectLine {
  std::uint32_t Length = 0;
  TLineBreak Before = TLineBreak::None;
};

/** Where lines taken straight stood in the stream: from the break before the first line to the
 *  end of the last line's text. `Begin` is -1 when the first line is the text's first. */
struct TDirectBytes {
  std::int64_t Begin = -1;
  std::int64_t End = -1;
};

/** Where split lines go (the line store). */
class TLineSink {
public:
  virtual ~TLineSink() = default;
  /** The text is about to begin: a load calls it once it has settled how to read the bytes,
   *  before the first line (also when there is none); nothing before it changed the sink. */
  virtual void BeginText() {}
  /** A new logical line with the break that stood before it. */
  virtual void AddSplitLine(std::u16string_view text, TLineBreak before) = 0;
  /** More text of the last line (a chunk's end had cut it). */
  virtual void ContinueSplitLine(std::u16string_view text) = 0;

  /** Lines decoded straight into place: the longest line the sink takes so, as it stands, with a
   *  break before it of CR, LF, CR LF or none; 0 when lines come only through AddSplitLine. */
  [[nodiscard]] virtual std::size_t DirectLineLimit() const { return 0; }
  /** Room for `units` code units where the text of the next direct lines is written, one line
   *  after another; what is written there and not handed over with TakeDirectLines is not kept.
   *  Only called when DirectLineLimit is not 0. */
  [[nodiscard]] virtual char16_t* DirectRoom(std::size_t units) {
    static_cast<void>(units);
    return nullptr;
  }
  /** Takes the next `count` lines whose texts lie one after another in the room, from the end of
   *  the lines taken before (from the room's start after a call of DirectRoom); `bytes` tells
   *  where they stood. */
  virtual void TakeDirectLines(const TDirectLine* lines, std::size_t count, const TDirectBytes& bytes) {
    static_cast<void>(lines);
    static_cast<void>(count);
    static_cast<void>(bytes);
  }
};

/** Break counts and measures of one split (over all chunks of a load). */
struct TSplitTotals {
  std::uint64_t CR = 0;
  std::uint64_t LF = 0;
  std::uint64_t CRLF = 0;
  bool HasTabs = false;
  std::int64_t LongestLine = 80;  // characters between two line starts, the break included
};

class TLineSplitter {
public:
  explicit TLineSplitter(TLineSink& sink) : FSink(sink) {}

  /** Starts a new text: the first line will be a new line (no break before it). Without
   *  `separators` U+2028 and U+2029 are ordinary characters. */
  void Reset(bool csv, bool separators = true);
  /** Starts a text that continues the sink's last line (a log file's tail). When that line is
   *  the empty row of a paragraph separator (`afterParagraph`), the text begins the line after
   *  it instead, as it would in one split. */
  void ResetContinuing(bool csv, bool inQuotes, bool afterParagraph = false);
  /** Whole lines of `characters` characters in all (breaks included) went to the sink straight
   *  (TakeDirectLines) with these totals: the next text begins a new line after `before`. */
  void ContinueAfterDirectLines(const TSplitTotals& totals, TLineBreak before, std::int64_t characters) noexcept;
  /** Splits the next chunk. */
  void Split(std::u16string_view text);
  /** Ends the text: a final CR, LF or CR LF (or U+2028) gets its empty last row. */
  void Finish();

  [[nodiscard]] const TSplitTotals& Totals() const noexcept { return FTotals; }
  [[nodiscard]] bool InQuotes() const noexcept { return FInString; }
  /** Finish took a CR that ended the text as a break of its own (an LF may still follow it). */
  [[nodiscard]] bool EndedWithLoneCR() const noexcept { return FEndedWithLoneCR; }

  /** Called with (characters split so far, `ProgressTotal`) at most once per 10,000 characters. */
  std::function<void(std::int64_t, std::int64_t)> OnProgress;
  std::int64_t ProgressTotal = 0;

private:
  void EndLine(std::size_t length);
  void TakeBreak(TLineBreak kind, std::size_t length);
  void Place(std::u16string_view piece);

  TLineSink& FSink;
  TSplitTotals FTotals;
  TLineBreak FBefore = TLineBreak::None;
  bool FCsv = false;
  bool FSeparators = true;
  bool FInString = false;
  bool FPendingCR = false;
  bool FEndedWithLoneCR = false;
  bool FLineOpen = false;  // the sink's last line takes more text
  std::int64_t FLineLength = 0;
  std::int64_t FPassed = 0;
  std::int64_t FReported = 0;
};

}  // namespace wexo
