/** @file QXMemoTokenizerKeywords.h
 *  The words of a definition's keyword groups in one open-addressed table, made once per
 *  definition and case mode: the tokenizer hashes a word once and learns every group that
 *  lists it, instead of asking each group's list in turn. */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {

class TKeyWord;
class THashedStringList;

class TTokenizerKeywords {
public:
  using TGroups = std::vector<std::unique_ptr<TKeyWord>>;

  /** Whether the table was made from these groups and their lists as they stand, for this case
   *  mode (the lists' stamps tell a change without reading the words). */
  [[nodiscard]] bool Describes(const TGroups& Groups, bool bCase) const noexcept;
  /** Takes every word of the groups' lists; a list's word matches as its own lookup in this case
   *  mode matches it (without bCase the letters A-Z folded). */
  void Build(const TGroups& Groups, bool bCase);
  /** The table answers for the groups (there are at most 64). */
  [[nodiscard]] bool Usable() const noexcept { return FUsable; }
  /** Bit g: group g's list holds Word. */
  [[nodiscard]] std::uint64_t GroupsOf(std::u16string_view Word) const noexcept {
    if (FSlots.empty()) return 0;
    // Most words that are none begin with a character no listed word begins with, or have a
    // length none has: they are told without hashing.
    if (!Word.empty()) {
      const char16_t first = FCase ? Word[0] : FoldAZ(Word[0]);
      if (first < 128 ? ((FFirst[first >> 6] >> (first & 63u)) & 1u) == 0 : !FFirstWide) return 0;
      if (((FLengths >> std::min<std::size_t>(Word.size(), 63)) & 1u) == 0) return 0;
    }
    const std::uint32_t hash = HashOf(Word);
    for (std::uint32_t i = (hash * 0x9E3779B1u) >> FShift;; i = (i + 1) & FMask) {
      const TSlot& slot = FSlots[i];
      if (slot.Groups == 0) return 0;
      if (slot.Hash == hash && SameWord(slot, Word)) return slot.Groups;
    }
  }
  /** The groups the table alone does not answer for: pattern groups and, without case, lists
   *  with letters past ASCII, whose own lookup may also take a word in another case of them. */
  [[nodiscard]] std::uint64_t Others() const noexcept { return FPatterns | FAsk; }
  /** Whether group g (with its list) holds Word as the list's own lookup finds it, given
   *  InGroups = GroupsOf(Word). */
  [[nodiscard]] bool Holds(std::uint64_t InGroups, std::size_t g, const THashedStringList& List,
                           std::u16string_view Word) const;

private:
  struct TSource {
    const TKeyWord* Group = nullptr;
    const THashedStringList* List = nullptr;
    std::uint64_t Stamp = 0;
    bool RegEx = false;
  };
  struct TSlot {
    /** The groups holding the word; 0 marks a free slot. */
    std::uint64_t Groups = 0;
    std::uint32_t Hash = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;
  };
  /** The lists fold the letters A-Z alone when they ignore case. */
  [[nodiscard]] static char16_t FoldAZ(char16_t c) noexcept {
    return static_cast<char16_t>(c + (static_cast<unsigned>(c - u'A') < 26u ? 32 : 0));
  }
  [[nodiscard]] std::uint32_t HashOf(std::u16string_view Word) const noexcept {
    std::uint32_t h = 0x811C9DC5u;
    if (FCase) {
      for (const char16_t c : Word) h = (h ^ c) * 0x01000193u;
    } else {
      for (const char16_t c : Word) h = (h ^ FoldAZ(c)) * 0x01000193u;
    }
    return h;
  }
  [[nodiscard]] bool SameWord(const TSlot& Slot, std::u16string_view Word) const noexcept {
    if (Slot.Length != Word.size()) return false;
    const char16_t* key = FWords.data() + Slot.Offset;
    if (FCase) return std::u16string_view(key, Slot.Length) == Word;
    for (std::size_t i = 0; i < Word.size(); ++i)
      if (key[i] != FoldAZ(Word[i])) return false;
    return true;
  }
  void Insert(std::u16string_view Key, std::uint64_t Bit);

  std::vector<TSource> FSources;
  bool FBuilt = false;
  bool FCase = false;
  bool FUsable = false;
  std::uint64_t FPatterns = 0;
  std::uint64_t FAsk = 0;
  /** The first characters of the words (those past ASCII as one) and their lengths (63: 63
   *  or more). */
  std::uint64_t FFirst[2] = {0, 0};
  bool FFirstWide = false;
  std::uint64_t FLengths = 0;
  std::vector<TSlot> FSlots;
  std::uint32_t FMask = 0;
  std::uint32_t FShift = 32;
  /** The words one after another (folded without case). */
  std::u16string FWords;
};

}  // namespace wexo
