/** @file QXMemoStructure.h
 *  The code-structure lists of the editor: the function list of the go-to dialog, the two lists
 *  of a code explorer, the look-ups between the caret and the items, selection folds, and the
 *  size limit above which the tag lists are built only when asked for.
 *
 *  Everything reads the committed fold marks of the rows (head, end, id, level and kind, which
 *  the fold scan sets) and runs on the main thread. */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "memo/control/QXMemoTypes.h"
#include "memo/worker/QXTodoNotes.h"
#include "text/linestore/QXLexerState.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

class TQXMemo;
class TAttribute;

/** One entry of the function list. */
class TFunctionListObject : public TObject {
public:
  std::u16string Name;
  int Line = 0;
  TCEListItemType ListType = TCEListItemType::ceNone;
  int Level = 0;  // enclosing items listed before it
  [[nodiscard]] std::unique_ptr<TObject> Clone() const override { return std::make_unique<TFunctionListObject>(*this); }
};

/** The set bit of one kind in a TCEListItemTypes. */
[[nodiscard]] constexpr TCEListItemTypes CEListTypeBit(TCEListItemType kind) noexcept {
  return TCEListItemTypes{1} << static_cast<unsigned>(kind);
}

/** How a head row reads in the lists: `text` is the trimmed row. bMember cleans a member of the
 *  code explorer's second list (property rows stay whole, the "=" rule also for functions and
 *  in "Reason", no namespace and class rules). */
[[nodiscard]] std::u16string CleanStructureName(std::u16string_view text, TCEListItemType kind,
                                                std::u16string_view syntaxName, bool bMember);

/** The function list's name of a head: CleanStructureName, then cut by kind, with the class
 *  separator of the syntax; empty for no entry. */
[[nodiscard]] std::u16string FunctionListName(std::u16string_view text, TCEListItemType kind,
                                              std::u16string_view syntaxName, std::u16string_view classSeparator);

class TQXMemoStructure {
public:
  /** Documents larger than this (in characters) get their tag list only when asked for. */
  static constexpr std::int64_t kDefaultTagListLimit = std::int64_t{50} * 1024 * 1024;

  explicit TQXMemoStructure(TQXMemo& memo);
  TQXMemoStructure(const TQXMemoStructure&) = delete;
  TQXMemoStructure& operator=(const TQXMemoStructure&) = delete;

  // ---- Lists -----------------------------------------------------------------------------------
  void GetFunctionList(TElWideStrings& AList);
  void GetMainFoldList(bool bSort, bool bClassesLast, TCEListItemTypes ListTypes);
  void GetMethodFoldList(const TCEListObjectType& obj, bool bSort, bool bMethodsFirst, TCEListItemTypes ListTypes,
                         bool bFind, bool bParams);

  // ---- Look-ups ---------------------------------------------------------------------------------
  [[nodiscard]] int GetCurrentMethodID(int& nLine, int& nLevel);
  void GetCurrentClassAndMethodID(int& nClassId, int& nMethodId);
  [[nodiscard]] int GetCurrentTagID();
  [[nodiscard]] int FindIdItemLine(int id, TCEListItemType itemType) const;
  void GotoIdItem(int id, TCEListItemType itemType);
  void FindMethodInFoldList(const TObject* obj1, const TObject* obj2);
  [[nodiscard]] int FindModuleFunction(std::u16string_view s, bool bDecl, int Start);
  void FindTagFromId(int id, std::u16string_view s, int nr);
  void FindTodoItem(int index);
  /** The row's tag id (the number of the last tag-list entry its line added; 0 none). */
  [[nodiscard]] int TagIdOf(int row) const;
  /** A logical line that added entries to the tag list: its first row and the number of the
   *  last entry it added. */
  struct TTagRow {
    int Row = 0;
    int Id = 0;
    bool operator==(const TTagRow&) const = default;
  };
  /** The ids of the list last handed over, in row order (main thread, in the hand-over). They
   *  are kept here rather than in the rows: a row object for every element of a large document
   *  would cost some 300 bytes a row. */
  void SetTagRows(std::vector<TTagRow>&& rows) noexcept { FTagRows.swap(rows); }

  // ---- Indentation ------------------------------------------------------------------------------
  /** Re-indents the selected lines (every line without a selection) by their fold depth: one
   *  undo step that gives back every line's former blanks. */
  void acnIndentByFold();

  // ---- Selection folds --------------------------------------------------------------------------
  void SelNodesAdd(int ns, int ne);
  void SelNodesRemove(int line);

  // ---- Tag lists of large documents ---------------------------------------------------------------
  /** Read by the worker: documents above the limit are scanned only on demand. */
  [[nodiscard]] std::int64_t TagListLimit() const noexcept { return FTagListLimit.load(std::memory_order_relaxed); }
  void SetTagListLimit(std::int64_t Value) noexcept { FTagListLimit.store(Value, std::memory_order_relaxed); }
  /** Asks the worker for the tag list once, whatever the document's size. */
  void RequestTagList();
  /** Whether the worker may scan a document of `size` characters now (worker thread). */
  [[nodiscard]] bool TagListAllowed(std::int64_t size) const noexcept {
    return size <= TagListLimit() || FTagListOnDemand.load(std::memory_order_relaxed);
  }
  /** The asked-for scan has been handed over (worker thread). */
  void TagListDelivered() noexcept { FTagListOnDemand.store(false, std::memory_order_relaxed); }

private:
  [[nodiscard]] int Count() const;
  [[nodiscard]] const TAttribute& Attr(int row) const;
  [[nodiscard]] std::u16string TrimmedRow(int row) const;
  /** The row without a line comment that follows its text. */
  [[nodiscard]] std::u16string_view WithoutLineComment(std::u16string_view text) const;
  [[nodiscard]] std::u16string_view SyntaxName() const;
  [[nodiscard]] std::u16string_view ClassSeparator() const;
  /** The end row of the node headed at `row` (the row itself when none is found). */
  [[nodiscard]] int NodeEnd(int row);
  /** The caret to (x, y) with the selection cleared, scrolled as a search hit is. */
  void MoveCaret(int x, int y);

  TQXMemo& M;
  std::atomic<std::int64_t> FTagListLimit{kDefaultTagListLimit};
  std::atomic<bool> FTagListOnDemand{false};
  std::vector<TTagRow> FTagRows;
  int FNextSelFoldId = 1;
};

}  // namespace wexo
