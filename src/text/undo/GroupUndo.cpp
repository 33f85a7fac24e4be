/** @file GroupUndo.cpp
 *  The group markers' copies (a whole list copied to another editor). */
#include "text/undo/GroupUndo.h"

namespace wexo {

namespace {

// Makes copies of the group markers for another editor, starting from a new record of the same
// class with the same before and after positions. That is all the plain markers need; those with
// contents add them afterwards, carets by value and script items by cloning.
template <class Record>
std::unique_ptr<Record> CopyOf(const Record& from, IUndoEditor* AMemo) {
  auto copy = std::make_unique<Record>(AMemo, from.Before(), from.After(), false);
  return copy;
}

}  // namespace

std::unique_ptr<TUndo> TMacroStartUndo::Clone(IUndoEditor* AMemo) const { return CopyOf(*this, AMemo); }
std::unique_ptr<TUndo> TMacroEndUndo::Clone(IUndoEditor* AMemo) const { return CopyOf(*this, AMemo); }
std::unique_ptr<TUndo> TScriptEndUndo::Clone(IUndoEditor* AMemo) const { return CopyOf(*this, AMemo); }
std::unique_ptr<TUndo> TEnterHexEditUndo::Clone(IUndoEditor* AMemo) const { return CopyOf(*this, AMemo); }

std::unique_ptr<TUndo> TMultiEditStartUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = CopyOf(*this, AMemo);
  copy->SetCursorList(CursorList());
  return copy;
}

std::unique_ptr<TUndo> TMultiEditEndUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = CopyOf(*this, AMemo);
  copy->SetCursorList(CursorList());
  return copy;
}

std::unique_ptr<TUndo> TScriptStartUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = CopyOf(*this, AMemo);
  // Items are cloned in order for the same editor, and a nested script group clones its own items
  // in turn. Entries must not be null.
  for (const auto& item : Items) copy->Items.push_back(item->Clone(AMemo));
  return copy;
}

std::size_t TScriptStartUndo::MemoryBytes() const {
  // sizeof does not evaluate its operand, so front() is harmless on an empty list.
  std::size_t bytes = TUndo::MemoryBytes() + Items.capacity() * sizeof(Items.front());
  for (const auto& item : Items) bytes += item->MemoryBytes();
  return bytes;
}

}  // namespace wexo
