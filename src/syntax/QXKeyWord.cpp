/** @file QXKeyWord.cpp */
#include "syntax/QXKeyWord.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/BoundedRegex.h"
#include "platform/Collation.h"

namespace wexo {

// Sorts keyword groups by precomputed collation keys and supplies the growing position array and
// bounds-checked integer list that go with them. The sort builds one byte key per word, orders
// small index entries over those keys, and only then moves the list items, so the collator is not
// asked during comparisons. The integer list sends its indexed access through one check before
// touching the vector.
void TKeywordList::Sort() {
  if (FSorted || FCount < 2) return;
  const auto count = static_cast<std::size_t>(FCount);
  // The keys side by side in one buffer, each entry led by its key's first eight bytes as a
  // number: most comparisons end there, without reading the buffer.
  struct TEntry {
    std::uint64_t Head;
    std::uint32_t Offset, Length, Index;
  };
  std::string keys;
  keys.reserve(count * 12);
  std::vector<TEntry> entries(count);
  // Words of printable ASCII alone take their keys from the characters' ranks, without asking
  // the collator word by word.
  const std::array<std::uint8_t, 95>* ranks = platform::asciiRanksIgnoreCase();
  // One character outside 0x20 to 0x7E sends the whole list to the collator, since keys from the
  // two sources need not compare with each other.
  for (std::size_t i = 0; i < count && ranks != nullptr; ++i)
    for (const char16_t c : FList[i].FString)
      if (c < 0x20 || c > 0x7E) {
        ranks = nullptr;
        break;
      }
  std::string key;
  for (std::size_t i = 0; i < count; ++i) {
    if (ranks != nullptr) {
      const std::u16string& word = FList[i].FString;
      key.resize(word.size());
      for (std::size_t k = 0; k < word.size(); ++k) key[k] = static_cast<char>((*ranks)[word[k] - 0x20]);
    } else {
      key = platform::collationKeyIgnoreCase(FList[i].FString);
    }
    // Big-endian, so comparing numbers equals comparing bytes; short keys are padded with zeros. A
    // key of bytes 05 09 gives 0x0509000000000000.
    std::uint64_t head = 0;
    for (std::size_t b = 0; b < 8; ++b)
      head = (head << 8) | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
    entries[i] = {head, static_cast<std::uint32_t>(keys.size()), static_cast<std::uint32_t>(key.size()),
                  static_cast<std::uint32_t>(i)};
    keys += key;
  }
  const auto before = [&keys](const TEntry& a, const TEntry& b) {
    // Equal heads prove nothing about longer or zero-padded keys, so the full bytes decide,
    // unsigned; a key that is a prefix of another comes first.
    if (a.Head != b.Head) return a.Head < b.Head;
    const std::string_view x(keys.data() + a.Offset, a.Length);
    const std::string_view y(keys.data() + b.Offset, b.Length);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
      return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
    });
  };
  // A group written in order needs no moving.
  if (!std::is_sorted(entries.begin(), entries.end(), before)) {
    // Stable, so words with equal keys keep their present order.
    std::stable_sort(entries.begin(), entries.end(), before);
    Changing();
    std::vector<TWideStringItem> items(count);
    // Goes through a second vector, as moving within FList would overwrite items still waiting for
    // their turn.
    for (std::size_t i = 0; i < count; ++i) items[i] = std::move(FList[entries[i].Index]);
    for (std::size_t i = 0; i < count; ++i) FList[i] = std::move(items[i]);
    Changed();
  }
}

// Held through the base pointer, yet created as TKeywordList so that Sort reaches the override.
TKeyWord::TKeyWord() : KeyWords(std::make_unique<TKeywordList>()) {}

TKeyWord::~TKeyWord() = default;

void TSyncRow::AddLinePos(int n) {
  // With 10 entries, the ninth store finds 8 used, 8 > 7, and grows the array to 20 first.
  if (LinePosCount > static_cast<int>(LinePositions.size()) - kSpare) LinePositions.resize(LinePositions.size() + kGrowth);
  LinePositions[static_cast<std::size_t>(LinePosCount)] = n;
  ++LinePosCount;
}

// An insert may also name the end: with 3 items, index 3 appends, while reading, setting or
// deleting there throws.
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
