/** @file QXTagMatch.h
 *  The tag pair around a position in HTML and XML documents: a start tag with its end tag (or
 *  with itself when it closes itself or names a void element), and an embedded section's opener
 *  with its closer ("<?" … "?>", "<%" … "%>"). Tags inside comments and strings do not pair with
 *  tags outside them. Columns are 1-based; a missing part is -1 with length 0. */
#pragma once

#include <string>
#include <string_view>

#include "memo/matching/QXMatchSource.h"

namespace wexo {

struct TTagPair {
  int StartY = -1, StartX = -1, StartLen = 0;
  int StartEndY = -1, StartEndX = -1, StartEndLen = 0;
  int EndY = -1, EndX = -1, EndLen = 0;
  bool operator==(const TTagPair&) const = default;
  [[nodiscard]] bool SamePositions(const TTagPair& o) const noexcept {
    return StartY == o.StartY && StartX == o.StartX && StartEndY == o.StartEndY && StartEndX == o.StartEndX &&
           EndY == o.EndY && EndX == o.EndX;
  }
};

/** The script-delimiter token around caret column x (0-based) of a row, such as "<?php", "<?=",
 *  "?>" or "%>", with its 1-based start column; empty when the caret lies beyond the row. */
[[nodiscard]] std::u16string ScriptTagAt(std::u16string_view row, int x, int& start);

/** Whether "/"+name (lower case) names an element that never has an end tag in HTML. */
[[nodiscard]] bool IsVoidElement(std::u16string_view slashName) noexcept;

class TTagMatcher {
public:
  TTagMatcher(TMatchSource& Source, const TMatchBudget& Budget);

  /** The name of the tag that contains the position before 1-based column cx of row cy ("/p"
   *  for an end tag, "!--" inside a comment); cx and cy end at its "<". Empty when the
   *  position is not inside a tag. */
  [[nodiscard]] std::u16string TagFromCursor(int& cx, int& cy);

  /** The tag pair at caret column x (0-based) of row y; false when the position gives none
   *  (no tag, a comment or string, an XML declaration). */
  bool FindPair(int x, int y, TTagPair& pair);

  /** The search ended because the budget ran out. */
  [[nodiscard]] bool BudgetSpent() const noexcept { return FSpent; }

private:
  bool NextRow();
  [[nodiscard]] bool CodeAt(int y, int index);
  [[nodiscard]] std::u16string_view Row(int y) const { return FSource.Row(y); }
  /** The end of the start tag whose "<" is at (x, y): ">" (length 1) or "/>" (length 2). */
  bool FindStartTagEnd(int x, int y, int& ex, int& ey, int& len);
  /** The start tag named `name` for the end tag whose "<" is at (x, y). */
  bool FindStartTag(std::u16string_view name, int x, int y, int& sx, int& sy);
  /** Whether the start tag named tagName whose "<" is at (x, y) opens an element that waits for
   *  an end tag: not a declaration, a void element of HTML or a tag that closes itself. */
  bool OpensElement(std::u16string_view tagName, int x, int y);
  /** The end tag of `name` after (x, y). */
  bool FindEndTag(std::u16string_view name, int x, int y, int& ex, int& ey);
  bool FindSection(int x, int y, const std::u16string& token, int start, TTagPair& pair);

  TMatchSource& FSource;
  TMatchBudget FBudget;
  std::chrono::steady_clock::time_point FStart;
  int FRowsVisited = 0;
  bool FSpent = false;
};

}  // namespace wexo
