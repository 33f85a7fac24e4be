/** @file QXMemoFind.h
 *  The editor's own find: FindText over the rows forward or backward from the caret or the
 *  selection, limited to a range or a column block, with texts of several lines and hits that
 *  run over a soft-wrap boundary; FindTextPos; and the two handlers of the incremental find bar
 *  with their wrap-around, beep and colour rules. Main thread only. */
#pragma once

#include <QPointer>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "memo/find/QXFindMatcher.h"
#include "memo/find/QXFindForm.h"
#include "memo/find/QXFindOptions.h"


namespace wexo {

class TQXCustomMemo;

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

  /** The find bar, created on first use with the editor as its parent and its handlers hooked. */
  TQFindForm& ShowFindForm();
  [[nodiscard]] TQFindForm* FindForm() const noexcept { return FFindForm; }
  void IncrementSearch(QObject* Sender, bool& bFound);
  void IncrementSearchNext(QObject* Sender, bool bDown, bool& bFound);
  void CloseFindForm(QObject* Sender);

  /** The sound of a failed search and the question before wrapping around (Yes: true); tests
   *  replace them. */
  std::function<void()> OnBeep;
  std::function<bool(const std::u16string& Message)> OnAskContinue;

  /** The colour of the find edit after a failed search. */
  static constexpr int kNotFoundRed = 255, kNotFoundGreen = 220, kNotFoundBlue = 200;

private:
  struct THit {
    int StartX = 0, StartY = 0, EndX = 0, EndY = 0;
  };
  struct TRowWindow;
  [[nodiscard]] bool MatchInRow(const find::TFindPattern& pattern, TQXFindOptions Options, int r, const TRowWindow& w,
                                std::size_t& p);
  [[nodiscard]] bool MatchLinesInRow(const std::vector<std::u16string>& lines, TQXFindOptions Options, int r,
                                     const TRowWindow& w, THit& hit);
  [[nodiscard]] bool Accepted(TQXFindOptions Options, int r, std::size_t p, std::size_t len);
  [[nodiscard]] char16_t CharBefore(int r, std::size_t p) const;
  [[nodiscard]] char16_t CharAfter(int r, std::size_t end) const;
  /** Row and column of the point `offset` characters after the start of row r, walking into
   *  continuation rows. */
  void RowPointAfter(int r, std::size_t offset, int& x, int& y) const;
  [[nodiscard]] TQXFindOptions BarOptions(bool bDown) const;
  void Beep();

  TQXCustomMemo& M;
  QPointer<TQFindForm> FFindForm;
};

}  // namespace wexo
