/** @file QXMemoTokenizerKeywords.cpp */
#include "memo/painter/QXMemoTokenizerKeywords.h"

#include <algorithm>
#include <bit>

#include "syntax/QXKeyWord.h"
#include "text/ini/QXIniFiles.h"

namespace wexo {

namespace {

/** The lists fold the letters A-Z alone when they ignore case. */
char16_t KeywordFoldAZ(char16_t c) noexcept {
  return static_cast<char16_t>(c + (static_cast<unsigned>(c - u'A') < 26u ? 32 : 0));
}

}  // namespace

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
  FUsable = Groups.size() <= 64;
  if (!FUsable) return;

  std::size_t words = 0;
  for (const TSource& source : FSources)
    if (source.List != nullptr && !source.RegEx) words += static_cast<std::size_t>(source.List->Count());
  // At most half full: a word that is no keyword mostly meets a free slot at once.
  const std::size_t slotCount = std::bit_ceil(std::max<std::size_t>(16, words * 2));
  FSlots.assign(slotCount, TSlot{});
  FMask = static_cast<std::uint32_t>(slotCount - 1);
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
          c = KeywordFoldAZ(c);
          // A list ignoring case matches a unit past ASCII also by its other case, where its
          // hash lets it: the list answers for itself.
          if (c >= 0x80) FAsk |= bit;
        }
      }
      Insert(key, bit);
    }
  }
}

std::uint32_t TTokenizerKeywords::HashOf(std::u16string_view Word) const noexcept {
  std::uint32_t h = 0x811C9DC5u;
  if (FCase) {
    for (const char16_t c : Word) h = (h ^ c) * 0x01000193u;
  } else {
    for (const char16_t c : Word) h = (h ^ KeywordFoldAZ(c)) * 0x01000193u;
  }
  return h;
}

bool TTokenizerKeywords::SameWord(const TSlot& Slot, std::u16string_view Word) const noexcept {
  if (Slot.Length != Word.size()) return false;
  const char16_t* key = FWords.data() + Slot.Offset;
  if (FCase) return std::u16string_view(key, Slot.Length) == Word;
  for (std::size_t i = 0; i < Word.size(); ++i)
    if (key[i] != KeywordFoldAZ(Word[i])) return false;
  return true;
}

void TTokenizerKeywords::Insert(std::u16string_view Key, std::uint64_t Bit) {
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

std::uint64_t TTokenizerKeywords::GroupsOf(std::u16string_view Word) const noexcept {
  if (FSlots.empty()) return 0;
  const std::uint32_t hash = HashOf(Word);
  for (std::uint32_t i = (hash * 0x9E3779B1u) >> FShift;; i = (i + 1) & FMask) {
    const TSlot& slot = FSlots[i];
    if (slot.Groups == 0) return 0;
    if (slot.Hash == hash && SameWord(slot, Word)) return slot.Groups;
  }
}

bool TTokenizerKeywords::Holds(std::uint64_t InGroups, std::size_t g, const THashedStringList& List,
                               std::u16string_view Word) const {
  if (((InGroups >> g) & 1u) != 0) return true;
  return ((FAsk >> g) & 1u) != 0 && List.PIndexOf(Word.data(), Word.size()) >= 0;
}

}  // namespace wexo
