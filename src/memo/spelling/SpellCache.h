/** @file SpellCache.h
 *  The answers of the spelling check per word, so that a document's many repeats of a word ask
 *  the dictionary once. One cache serves one thread; a change of generation (the dictionary
 *  or its word list changed) empties it at the next look-up. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace wexo {

class TSpellWordCache {
public:
  /** Whether the word was misspelt at `generation`; nothing when it is not known. */
  [[nodiscard]] std::optional<bool> Find(std::u16string_view word, std::uint64_t generation) {
    if (generation != FGeneration) {
      FWords.clear();
      FGeneration = generation;
      return std::nullopt;
    }
    const auto found = FWords.find(word);
    if (found == FWords.end()) return std::nullopt;
    return found->second;
  }
  void Store(std::u16string_view word, bool misspelt, std::uint64_t generation) {
    if (generation != FGeneration) {
      FWords.clear();
      FGeneration = generation;
    }
    // A text of ever new words (a word list, random data) would grow it without end.
    if (FWords.size() >= kMaxWords) FWords.clear();
    FWords.emplace(std::u16string(word), misspelt);
  }
  [[nodiscard]] std::size_t Size() const noexcept { return FWords.size(); }

  static constexpr std::size_t kMaxWords = 200'000;

private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
  };
  std::unordered_map<std::u16string, bool, Hash, std::equal_to<>> FWords;
  std::uint64_t FGeneration = 0;
};

}  // namespace wexo
