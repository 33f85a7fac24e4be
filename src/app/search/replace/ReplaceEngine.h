/** @file ReplaceEngine.h
 *  Replace-all over one text, on the search thread: every accepted occurrence of the find text
 *  (or every match of the expression) between two offsets is replaced, and the result comes
 *  back as a structured list of replacements, which is also the undo record of the pass
 *  (TReplaceAllUndo). The document itself is never touched here: the main thread applies a
 *  successful result in one step (ReplaceApply.h), and a pass that fails or is cancelled leaves
 *  nothing to apply.
 *
 *  The text is the document as the editor writes it (TQXCustomMemo::GetText, or ReplaceSnapshot
 *  of ReplaceApply.h, which takes it far faster: each logical line followed by its own break). Lines are counted as the line store cuts them (CR LF, CR, LF and
 *  U+2028 one break, U+2029 two), so each replacement carries its logical line and column
 *  before and after the pass. A replacement never splits a CR LF pair: a match that begins or
 *  ends between CR and LF takes the other half along, unchanged, so the bytes are those of the
 *  plain replace and every recorded place lies between characters of one line. */
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/undo/ReplaceAllUndo.h"

namespace wexo::search {

struct TAdvSearchOptions;

/** What a replace pass looks for and what it puts in. */
struct TReplaceSpec {
  std::u16string Find;
  std::u16string Replace;
  bool Case = false;          // match case (a plain replace with PreserveCase ignores case anyway)
  bool PreserveCase = false;  // a plain replacement takes the letter case of the found text
  bool Word = false;          // whole words (plain only)
  bool Regular = false;       // Find is an expression, Replace a template (ReplaceTemplate.h)
  bool SkipTags = false;      // plain hits that are tag names are left alone
};

/** The spec of a replace request. */
[[nodiscard]] TReplaceSpec ReplaceSpecOf(const TAdvSearchOptions& options);

/** The caller's skip-comments/strings test of a plain candidate: true keeps it. */
using TReplaceAccept = std::function<bool(std::size_t from, std::size_t length)>;

/** One replaced item for the results list, as its line reads after the replacement. */
struct TReplacedItem {
  std::size_t OldPos = 0;  // 0-based offset of the found text in the searched text
  std::size_t NewPos = 0;  // 0-based offset of the replacement in the replaced text
  std::u16string_view Found;
  std::u16string_view Replacement;
  int Line = 0;        // 0-based logical line of the replacement in the text after the pass
  int PosX = 0;        // 0-based column of the replacement in its line after the pass
  int TextOffset = 0;  // what the line text's cut took off its start (0: uncut)
  std::u16string LineText;
};
using TReplaceHit = std::function<void(const TReplacedItem&)>;

enum class TReplaceStatus : std::uint8_t {
  Replaced,      // Record holds at least one replacement
  NothingFound,  // nothing to apply
  Cancelled,     // the cancel flag was raised: nothing to apply
  Failed         // Error says why (a bad expression, a match that ran into its limits, memory)
};

struct TReplaceResult {
  TReplaceStatus Status = TReplaceStatus::NothingFound;
  std::u16string Error;
  /** Occurrences replaced (each match once, however CR LF halves were taken along). */
  std::size_t Count = 0;
  /** The replacements, in text order, as the undo record that the apply step hands to the
   *  editor's undo list; set only with Replaced. */
  std::unique_ptr<TReplaceAllUndo> Record;
  /** Offset in the searched text of each of Record's replacements. */
  std::vector<std::size_t> OldOffsets;
  /** Length of the text after the pass. */
  std::size_t NewLength = 0;
};

/** The same test for a candidate in a row of the column replace. */
using TReplaceAcceptInRow = std::function<bool(int line, std::size_t column, std::size_t length)>;

struct TReplaceRun {
  TReplaceAccept Accept;          // plain candidates only; none: every candidate
  TReplaceAcceptInRow AcceptInRow;  // the column replace's plain candidates
  TReplaceHit OnHit;              // none: nothing is listed (and no line text is built)
  const std::atomic<bool>* Cancel = nullptr;
  /** How far the pass has come (0 to 1), told every few hundred milliseconds of a long pass. */
  std::function<void(double)> OnProgress;
};

/** Replaces in text[start, stop) (stop npos: to the end; an expression's match must begin at or
 *  before stop). An empty find text replaces nothing. */
[[nodiscard]] TReplaceResult ReplaceAllInText(std::u16string_view text, const TReplaceSpec& spec, std::size_t start,
                                              std::size_t stop, const TReplaceRun& run = {});
[[nodiscard]] TReplaceResult ReplaceAllInText(std::u16string_view text, const TAdvSearchOptions& options,
                                              std::size_t start, std::size_t stop, const TReplaceRun& run = {});

/** The column replace: rows[k] is logical line firstLine + k; occurrences inside columns
 *  [startColumn, endColumn] (0-based, both included: a plain hit lies wholly inside, a match of
 *  an expression begins inside) are replaced row by row. Case is honoured as in the text
 *  replace; plain candidates go through run.AcceptInRow. Items report their line and column
 *  (OldPos and NewPos are columns in the row before and after its replacements). */
[[nodiscard]] TReplaceResult ReplaceInColumns(const std::vector<std::u16string>& rows, int firstLine,
                                              std::size_t startColumn, std::size_t endColumn, const TReplaceSpec& spec,
                                              const TReplaceRun& run = {});

/** The text after the pass (for a preview or a check): text with every replacement made. */
[[nodiscard]] std::u16string BuildReplacedText(std::u16string_view text, const TReplaceResult& result);

}  // namespace wexo::search
