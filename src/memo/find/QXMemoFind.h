/** @file QXMemoFind.h
 *  The editor's own find: FindText over the rows forward or backward from the caret or the
 *  selection, limited to a range or a column block, with texts of several lines and hits that
 *  run over a soft-wrap boundary, also run in bounded steps; FindTextPos; next and previous
 *  occurrence; and the incremental find bar with its handlers (QXIncrementalSearch). Main
 *  thread only. */
#pragma once

#include <QPointer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memo/find/QXFindMatcher.h"
#include "memo/find/QXFindForm.h"
#include "memo/find/QXFindOptions.h"


namespace wexo {

class TQXCustomMemo;
class TQXIncrementalSearch;

class TQXMemoFind {
public:
  explicit TQXMemoFind(TQXCustomMemo& memo);
  ~TQXMemoFind();
  TQXMemoFind(const TQXMemoFind&) = delete;
  TQXMemoFind& operator=(const TQXMemoFind&) = delete;

  /** Selects the next hit (or the previous one with frUpward) and puts the caret at its end;
   *  a range given by the x-arguments (-1: none) limits it. False, the selection cleared and the
   *  caret left where it was, when there is none. */
  bool FindText(std::u16string_view SearchStr, TQXFindOptions Options, int xSelStartX, int xSelStartY, int xSelEndX,
                int xSelEndY, bool bInc);
  /** The character offset (every break 2) of the first hit in trimmed rows; -1 when none. */
  [[nodiscard]] std::int64_t FindTextPos(std::u16string_view SearchStr, TQXFindOptions Options) const;

  // ---- FindText in steps ---------------------------------------------------------------------
  enum class TFindStatus { Found, NotFound, Pending };
  /** How much of the document one step may search: rows, and a point in time. */
  struct TFindBudget {
    std::size_t MaxRows = std::numeric_limits<std::size_t>::max();
    /** Forward, a row longer than this is searched in pieces of this many characters, each
     *  counting as a row (0: whole rows). */
    std::size_t RowChunk = 0;
    std::optional<std::chrono::steady_clock::time_point> Deadline;
    [[nodiscard]] bool Expired() const { return Deadline && std::chrono::steady_clock::now() >= *Deadline; }
  };
  /** One FindText that has begun: where it goes on. It reads the rows afresh at every step. */
  struct TFindRun {
    std::vector<std::u16string> Lines;
    bool Multi = false;
    std::optional<find::TFindPattern> Pattern;
    TQXFindOptions Options;
    bool Down = true;
    int RangeStartX = -1, RangeStartY = -1, RangeEndX = -1, RangeEndY = -1;
    int Row = 0;
    bool Cut = false;
    int CutRow = 0, CutX = 0;
    bool WholeFirstRow = false;
    bool ClearPending = false;
    bool InRow = false;       // row Row is searched on from RowFrom
    std::size_t RowFrom = 0;
    bool Active = false;
  };
  /** FindText's start from the caret and selection as they are now; Pending when there is
   *  something to search (NotFound at once otherwise, with FindText's effects). */
  TFindStatus BeginFind(TFindRun& run, std::u16string_view SearchStr, TQXFindOptions Options, int xSelStartX,
                        int xSelStartY, int xSelEndX, int xSelEndY);
  /** Searches on within the budget; a Found or NotFound end has FindText's effects. */
  TFindStatus ContinueFind(TFindRun& run, const TFindBudget& budget);

  // ---- Occurrences ---------------------------------------------------------------------------
  /** The next (previous) occurrence of W, else of the selected text, else of the token at or
   *  left of the caret; W receives the text searched. */
  bool acnNextOccurrence(std::u16string& W);
  bool acnPreviousOccurrence(std::u16string& W);

  // ---- The incremental find bar ----------------------------------------------------------------
  /** What the bar's setting and language events reach (the host's settings and texts). */
  struct TBarHooks {
    std::function<void(const std::u16string& section, const std::u16string& key, bool& value, bool bDefault)> ReadBool;
    std::function<void(const std::u16string& section, const std::u16string& key, bool value)> WriteBool;
    std::function<void(const std::u16string& section, const std::u16string& key, std::u16string& value)> ReadLanguage;
  };
  /** Opens the bar with ws: a new or hidden bar opens empty; a visible one takes a non-empty ws
   *  into its box and the focus. */
  void acnIncrementalSearch(const std::u16string& ws, const TBarHooks& hooks);
  /** The find bar, created on first use with the editor as its parent and its handlers hooked. */
  TQFindForm& ShowFindForm();
  [[nodiscard]] TQFindForm* FindForm() const noexcept { return FFindForm; }
  void IncrementSearch(QObject* Sender, bool& bFound);
  void IncrementSearchNext(QObject* Sender, bool bDown, bool& bFound);
  void CloseFindForm(QObject* Sender);
  /** The bar's searches, which run in steps between events on a large document. */
  [[nodiscard]] TQXIncrementalSearch& Incremental() const noexcept { return *FIncremental; }

  /** The sound of a failed search and the question before wrapping around (Yes: true); tests
   *  replace them. */
  std::function<void()> OnBeep;
  std::function<bool(const std::u16string& Message)> OnAskContinue;
  /** The beep of a failed search (the test hook or the desktop's). */
  void Beep();

  /** The colour of the find edit after a failed search. */
  static constexpr int kNotFoundRed = 255, kNotFoundGreen = 220, kNotFoundBlue = 200;

private:
  struct THit {
    int StartX = 0, StartY = 0, EndX = 0, EndY = 0;
  };
  struct TRowWindow;
  /** The first (last) accepted hit of the row's window; forward, `resume` receives where the
   *  next piece of the row would go on when there is none. */
  [[nodiscard]] bool MatchInRow(const find::TFindPattern& pattern, TQXFindOptions Options, int r, const TRowWindow& w,
                                std::size_t& p, std::size_t* resume);
  [[nodiscard]] bool MatchLinesInRow(const std::vector<std::u16string>& lines, TQXFindOptions Options, int r,
                                     const TRowWindow& w, THit& hit);
  [[nodiscard]] bool Accepted(TQXFindOptions Options, int r, std::size_t p, std::size_t len);
  [[nodiscard]] char16_t CharBefore(int r, std::size_t p) const;
  [[nodiscard]] char16_t CharAfter(int r, std::size_t end) const;
  /** Row and column of the point `offset` characters after the start of row r, walking into
   *  continuation rows. */
  void RowPointAfter(int r, std::size_t offset, int& x, int& y) const;
  TQFindForm& CreateFindForm();
  bool Occurrence(std::u16string& W, bool bDown);

  TQXCustomMemo& M;
  QPointer<TQFindForm> FFindForm;
  std::unique_ptr<TQXIncrementalSearch> FIncremental;
};

}  // namespace wexo
