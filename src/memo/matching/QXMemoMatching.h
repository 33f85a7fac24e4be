/** @file QXMemoMatching.h
 *  The editor's brace, quote and tag matching: runs the searches over the editor's rows and
 *  lexer states and keeps what the last word-in-method and enclosing-pair scans handed over. */
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "memo/matching/QXBraceMatch.h"
#include "memo/matching/QXTagMatch.h"

namespace wexo {

class TQXCustomMemo;

class TQXMemoMatching {
public:
  explicit TQXMemoMatching(TQXCustomMemo& memo);
  ~TQXMemoMatching();
  TQXMemoMatching(const TQXMemoMatching&) = delete;
  TQXMemoMatching& operator=(const TQXMemoMatching&) = delete;

  /** The bounds of the searches that follow the caret on the window's thread (tests change
   *  them). */
  [[nodiscard]] const TMatchBudget& Budget() const noexcept { return FBudget; }
  void SetBudget(const TMatchBudget& budget) noexcept { FBudget = budget; }
  /** The bounds of the searches of a command the user gave: jump to the partner, select what
   *  the brackets enclose. */
  [[nodiscard]] const TMatchBudget& CommandBudget() const noexcept { return FCommandBudget; }
  void SetCommandBudget(const TMatchBudget& budget) noexcept { FCommandBudget = budget; }

  /** The document as the searches read it: the editor's rows, states and bracket lists. */
  [[nodiscard]] TMatchSource& Source() noexcept;

  /** Rows the last bracket search read past its own, and whether it ran out of budget. */
  [[nodiscard]] int LastRowsVisited() const noexcept { return FLastRowsVisited; }
  [[nodiscard]] bool LastBudgetSpent() const noexcept { return FLastBudgetSpent; }
  /** Characters the last bracket search read one by one. */
  [[nodiscard]] std::int64_t LastCharsRead() const noexcept { return FLastCharsRead; }

  /** What the worker's search for the enclosing pair starts from, taken on the window's thread. */
  struct TEnclosingRequest {
    int X = 0, Y = 0, Rows = 0;
    bool HasSyntax = false, Html = false, Xml = false, SyntaxInStrings = false;
  };
  /** Window's thread: whether the caret moved since the last search for the enclosing pair (the
   *  move is then taken) and where the search starts. */
  bool TakeEnclosingRequest(TEnclosingRequest& request);
  /** Window's thread: the worker's pair for the request; `complete` false: it could not search
   *  to the end (rows changed, states not there yet) and searches again later. */
  void EnclosingFound(const TEnclosingRequest& request, const TBracePair& pair, bool complete);
  /** Results the worker handed over, and the window's time spent taking requests and results
   *  (for measurements). */
  [[nodiscard]] std::uint64_t EnclosingHandOvers() const noexcept { return FHandOvers; }
  [[nodiscard]] std::chrono::nanoseconds EnclosingWindowTime() const noexcept { return FWindowTime; }

  bool CheckBraces(int x, int y);
  bool FindTag(int x, int y, bool bForce);
  void CheckTags();
  void Jump();
  bool ShiftTags(int delta);
  void ScanEnclosing();
  void WordInMethod();

  // ---- Where a position lies in HTML (x: 0-based character index in row y) -------------------
  /** In a tag by the lexer state, or right after "<" or "</"; not inside a script. */
  [[nodiscard]] bool IsHTMLTagAt(int x, int y);
  /** As IsHTMLTagAt, but a tag name alone does not count and a style value does. */
  [[nodiscard]] bool IsInsideTagAt(int x, int y);
  /** In a tag (HTML) or in an embedded block (other languages). */
  [[nodiscard]] bool IsInTagOrBlock(int x, int y);
  /** Inside the quoted value of the style attribute of the tag around the position. */
  [[nodiscard]] bool IsInStyleAttribute(int line, int x);

  /** The word the last word-in-method scan handed over. */
  [[nodiscard]] const std::u16string& WordUnderCursor() const noexcept { return FWordUnderCursor; }

private:
  class TEditorSource;
  TQXCustomMemo& FMemo;
  std::unique_ptr<TEditorSource> FSource;
  TMatchBudget FBudget;
  TMatchBudget FCommandBudget = TMatchBudget::Command();
  int FLastRowsVisited = 0;
  std::int64_t FLastCharsRead = 0;
  bool FLastBudgetSpent = false;
  TBracePair FEnclosing;
  std::uint64_t FHandOvers = 0;
  std::chrono::nanoseconds FWindowTime{0};
  std::u16string FWordUnderCursor;
  int FWordStartY = -1, FWordEndY = -1;
};

}  // namespace wexo
