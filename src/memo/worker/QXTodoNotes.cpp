/** @file QXTodoNotes.cpp */
#include "memo/worker/QXTodoNotes.h"

namespace wexo {

std::optional<TTodoMarker> FindTodoMarker(std::u16string_view row) {
  TTodoMarker marker;
  std::size_t at = row.find(u"NOTE");
  marker.Kind = TCEListItemType::ceNote;
  if (at == std::u16string_view::npos) {
    at = row.find(u"TODO");
    marker.Kind = TCEListItemType::ceTodo;
  }
  // At least one character must follow the four letters.
  if (at == std::u16string_view::npos || at + 4 >= row.size()) return std::nullopt;
  marker.Column = static_cast<int>(at);
  return marker;
}

std::u16string TodoEntryText(int row, std::u16string_view text, const TTodoMarker& marker, TTodoPlace place,
                             std::u16string_view commentEndA, std::u16string_view commentEndB) {
  if (place == TTodoPlace::Code) return {};
  const auto from = static_cast<std::size_t>(marker.Column);
  std::size_t to = text.size();
  if (place == TTodoPlace::BlockComment) {
    // The comment's end is looked for after the marker: an end before it closed another comment.
    std::size_t end = commentEndA.empty() ? std::u16string_view::npos : text.find(commentEndA, from);
    // An empty end string is skipped because find would match it at `from` and leave the entry
    // without text.
    if (end == std::u16string_view::npos && !commentEndB.empty()) end = text.find(commentEndB, from);
    if (end != std::u16string_view::npos) to = end;
  }
  const std::string number = std::to_string(row + 1);
  std::u16string entry(number.begin(), number.end());
  entry += u". ";
  entry += text.substr(from, to - from);
  return entry;
}

void ReplaceTodoEntries(TElWideStringList& list, const std::vector<TTodoEntry>& entries) {
  list.RunInUpdate([&] {
    list.Clear();
    for (const TTodoEntry& entry : entries) {
      auto object = std::make_unique<TCEListObjectType>();
      object->sShort = entry.Text;
      object->sLong = entry.Row;
      object->itemType = entry.Kind;
      object->idNr = entry.TodoId;
      // release() ends the unique_ptr's ownership, so from here the list entry holds the only
      // pointer to the object.
      list.AddObject(entry.Text, object.release());
    }
  });
}

}  // namespace wexo
