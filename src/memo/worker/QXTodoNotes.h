/** @file QXTodoNotes.h
 *  The to-do list's entries: the NOTE or TODO marker of a row and the text an entry shows, and
 *  the object each entry of the editor's TodoList carries. The worker builds the entries apart
 *  and the window swaps them into the list, so the host never reads a list being written. */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/linestore/QXLexerState.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

/** The object of a code-structure or to-do list entry. */
class TCEListObjectType : public TObject {
public:
  std::u16string sShort;
  std::u16string sLong;
  std::u16string sLongParent;
  TCEListItemType itemType = TCEListItemType::ceNone;
  TCEListItemType itemTypeB = TCEListItemType::ceNone;
  TCEListItemType itemTypeParent = TCEListItemType::ceNone;
  int nLevel = 0;
  int idNr = 0;

  [[nodiscard]] std::unique_ptr<TObject> Clone() const override { return std::make_unique<TCEListObjectType>(*this); }
};

/** The marker of a row: the first "NOTE", else the first "TODO" (both case-sensitive). */
struct TTodoMarker {
  TCEListItemType Kind = TCEListItemType::ceNone;
  int Column = 0;  // 0-based
};

/** The row's marker, when it has one with at least one character after its four letters. */
[[nodiscard]] std::optional<TTodoMarker> FindTodoMarker(std::u16string_view row);

/** Where the marker stands, from the lexer state just after its first letter. */
enum class TTodoPlace : std::uint8_t { Code, LineComment, BlockComment };

/** The text of an entry: the row number (1-based), ". ", and the row from the marker on; in a
 *  block comment only up to the comment's end (commentEndA, else commentEndB) when it closes on
 *  the row after the marker. Empty for a marker in code: no entry. */
[[nodiscard]] std::u16string TodoEntryText(int row, std::u16string_view text, const TTodoMarker& marker, TTodoPlace place,
                                           std::u16string_view commentEndA, std::u16string_view commentEndB);

/** One entry as the worker hands it over. */
struct TTodoEntry {
  std::u16string Text;
  std::u16string Row;  // the whole row
  TCEListItemType Kind = TCEListItemType::ceNone;
  int TodoId = 0;
};

/** Replaces the list's entries (main thread): the list the host was given is not written while
 *  the worker builds the next one. */
void ReplaceTodoEntries(TElWideStringList& list, const std::vector<TTodoEntry>& entries);

}  // namespace wexo
