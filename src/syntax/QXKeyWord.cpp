/** @file QXKeyWord.cpp */
#include "syntax/QXKeyWord.h"

#include <stdexcept>
#include <string>

#include "common/BoundedRegex.h"

namespace wexo {

TKeyWord::TKeyWord() : KeyWords(std::make_unique<THashedStringList>()) {}

TKeyWord::~TKeyWord() = default;

void TSyncRow::AddLinePos(int n) {
  if (LinePosCount > static_cast<int>(LinePositions.size()) - kSpare) LinePositions.resize(LinePositions.size() + kGrowth);
  LinePositions[static_cast<std::size_t>(LinePosCount)] = n;
  ++LinePosCount;
}

void TIntList::Check(int index, bool bInsert) const {
  const int limit = Count() + (bInsert ? 1 : 0);
  if (index < 0 || index >= limit) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

int TIntList::Add(std::int32_t Value) {
  FItems.push_back(Value);
  return Count() - 1;
}

void TIntList::Insert(int index, std::int32_t Value) {
  Check(index, true);
  FItems.insert(FItems.begin() + index, Value);
}

void TIntList::Delete(int index) {
  Check(index, false);
  FItems.erase(FItems.begin() + index);
}

std::int32_t TIntList::GetInteger(int index) const {
  Check(index, false);
  return FItems[static_cast<std::size_t>(index)];
}

void TIntList::SetInteger(int index, std::int32_t Value) {
  Check(index, false);
  FItems[static_cast<std::size_t>(index)] = Value;
}

}  // namespace wexo
