/** @file QXKeyWord.cpp */
#include "syntax/QXKeyWord.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

#include "common/BoundedRegex.h"
#include "platform/Collation.h"

namespace wexo {

void TKeywordList::Sort() {
  if (FSorted || FCount < 2) return;
  const auto count = static_cast<std::size_t>(FCount);
  std::vector<std::string> keys(count);
  for (std::size_t i = 0; i < count; ++i) keys[i] = platform::collationKeyIgnoreCase(FList[i].FString);
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
    return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end(),
                                        [](char x, char y) {
                                          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                        });
  });
  Changing();
  std::vector<TWideStringItem> items(count);
  for (std::size_t i = 0; i < count; ++i) items[i] = std::move(FList[order[i]]);
  for (std::size_t i = 0; i < count; ++i) FList[i] = std::move(items[i]);
  Changed();
}

TKeyWord::TKeyWord() : KeyWords(std::make_unique<TKeywordList>()) {}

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
