/** @file QXMemoTokenizerKeywords.cpp */
#include "memo/painter/QXMemoTokenizerKeywords.h"

#include <algorithm>
#include <bit>

#include "syntax/QXKeyWord.h"
#include "text/ini/QXIniFiles.h"

namespace wexo {

// Gathers the words of several keyword groups into one open-addressed hash table whose slots carry
// a bit mask of the groups listing the word. Build records each group's pointer, list, pattern
// flag and list stamp, then has Insert fill the table; Describes compares that record with the
// groups as they stand now, which tells a caller whether Build must run again. Holds answers for
// one group from the mask, falling back on the group's own list where the table alone cannot
// decide.
bool TTokenizerKeywords::Describes(const TGroups& Groups, bool bCase) const noexcept {
  if (!FBuilt || FCase != bCase || FSources.size() != Groups.size()) return false;
  for (std::size_t g = 0; g < Groups.size(); ++g) {
    const TKeyWord* group = Groups[g].get();
    const TSource& source = FSources[g];
    const THashedStringList* list = group != nullptr ? group->KeyWords.get() : nullptr;
    if (source.Group != group || source.List != list || (group != nullptr && source.RegEx != group->RegEx) ||
        (list != nullptr && source.Stamp != list->Stamp()))
      return false;
  }
  return true;
}

void TTokenizerKeywords::Build(const TGroups& Groups, bool bCase) {
  FBuilt = true;
  FCase = bCase;
  FSources.clear();
  FSlots.clear();
  FWords.clear();
  FPatterns = FAsk = 0;
  FFirst[0] = FFirst[1] = 0;
  FFirstWide = false;
  FLengths = 0;
  FMask = 0;
  FShift = 32;
  for (const auto& group : Groups) {
    TSource source;
    source.Group = group.get();
    if (group != nullptr) {
      source.List = group->KeyWords.get();
      source.RegEx = group->RegEx;
      if (source.List != nullptr) source.Stamp = source.List->Stamp();
    }
    FSources.push_back(source);
  }
  // A slot's mask has one bit per group. With 65 groups or more the table stays empty and GroupsOf
  // returns 0 for every word, so Usable must be asked before that 0 is taken as an answer.
  FUsable = Groups.size() <= 64;
  if (!FUsable) return;

  std::size_t words = 0;
  for (const TSource& source : FSources)
    if (source.List != nullptr && !source.RegEx) words += static_cast<std::size_t>(source.List->Count());
  // At most half full: a word that is no keyword mostly meets a free slot at once.
  const std::size_t slotCount = std::bit_ceil(std::max<std::size_t>(16, words * 2));
  FSlots.assign(slotCount, TSlot{});
  FMask = static_cast<std::uint32_t>(slotCount - 1);
  // With 20 words there are 64 slots: the mask is 63 and the shift 26, which leaves the top 6 bits
  // of the multiplied hash as the first slot to try.
  FShift = static_cast<std::uint32_t>(32 - std::countr_zero(slotCount));
  for (std::size_t g = 0; g < FSources.size(); ++g) {
    const TSource& source = FSources[g];
    if (source.Group == nullptr) continue;
    const std::uint64_t bit = std::uint64_t{1} << g;
    if (source.RegEx) {
      FPatterns |= bit;
      continue;
    }
    if (source.List == nullptr) continue;
    for (int i = 0; i < source.List->Count(); ++i) {
      std::u16string key = source.List->Get(i);
      if (!bCase) {
        for (char16_t& c : key) {
          c = FoldAZ(c);
          // A list ignoring case matches a unit past ASCII also by its other case, where its
          // hash lets it: the list answers for itself.
          if (c >= 0x80) FAsk |= bit;
        }
      }
      Insert(key, bit);
    }
  }
}

// Key must come folded when case is ignored, because SameWord folds only the word it is given, not
// the stored one. A word listed by several groups shares one slot and gathers their bits. The
// probing ends because at least half the slots stay free.
void TTokenizerKeywords::Insert(std::u16string_view Key, std::uint64_t Bit) {
  FLengths |= std::uint64_t{1} << std::min<std::size_t>(Key.size(), 63);
  if (!Key.empty()) {
    if (Key[0] < 128) FFirst[Key[0] >> 6] |= std::uint64_t{1} << (Key[0] & 63u);
    else FFirstWide = true;
  }
  const std::uint32_t hash = HashOf(Key);
  for (std::uint32_t i = (hash * 0x9E3779B1u) >> FShift;; i = (i + 1) & FMask) {
    TSlot& slot = FSlots[i];
    if (slot.Groups == 0) {
      slot = TSlot{Bit, hash, static_cast<std::uint32_t>(FWords.size()), static_cast<std::uint32_t>(Key.size())};
      FWords.append(Key);
      return;
    }
    if (slot.Hash == hash && SameWord(slot, Key)) {
      slot.Groups |= Bit;
      return;
    }
  }
}

bool TTokenizerKeywords::Holds(std::uint64_t InGroups, std::size_t g, const THashedStringList& List,
                               std::u16string_view Word) const {
  if (((InGroups >> g) & 1u) != 0) return true;
  // A miss in the table is final unless the group's FAsk bit is set; only then is the list itself
  // searched.
  return ((FAsk >> g) & 1u) != 0 && List.PIndexOf(Word.data(), Word.size()) >= 0;
}

}  // namespace wexo
