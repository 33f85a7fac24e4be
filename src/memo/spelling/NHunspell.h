/** @file NHunspell.h
 *  The spelling dictionary: Hunspell over a pair of ".aff" and ".dic" files, with the user's own
 *  word list beside it. Words come and go as UTF-16; the dictionary's own encoding (named in its
 *  ".aff" file) is the library's side. One object serves every editor of a main window, from the
 *  window's thread and the editors' workers: each operation holds the object's lock for its whole
 *  length, so no two ever overlap. No widget, no exception out of an operation. */
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class Hunspell;

namespace wexo {

/** What every dictionary has: the switches and names. */
class TNHCustomDictionary {
public:
  TNHCustomDictionary() = default;
  TNHCustomDictionary(const TNHCustomDictionary&) = delete;
  TNHCustomDictionary& operator=(const TNHCustomDictionary&) = delete;
  virtual ~TNHCustomDictionary() = default;

  [[nodiscard]] bool Active() const;
  void SetActive(bool Value);
  [[nodiscard]] bool Loaded() const;
  [[nodiscard]] std::u16string DictionaryFileName() const;
  [[nodiscard]] std::u16string DisplayName() const;
  [[nodiscard]] std::uint16_t LangID() const;
  /** Frees the loaded dictionary; Loaded and Active become false. */
  virtual void Unload();

protected:
  mutable std::recursive_mutex FLock;  // every operation of a dictionary holds it
  bool FActive = false;
  bool FLoaded = false;
  std::u16string FDictionaryFileName;
  std::u16string FDisplayName;
  std::uint16_t FLangID = 2048;
};

/** The result of loading a dictionary: Ok, or the reason in words. */
struct TDictionaryLoad {
  bool Ok = false;
  std::u16string Error;
};

class TNHunspell final : public TNHCustomDictionary {
public:
  TNHunspell();
  ~TNHunspell() override;

  /** Loads DictionaryName + ".aff" and ".dic" (DictionaryName: a path without extension) and the
   *  user's word list `userWordList` (empty: DictionaryName + ".user"), whose words the library
   *  then accepts too. A loaded dictionary is freed first, whatever happens. A missing or unreadable
   *  file, or one the library cannot use, leaves nothing loaded and says why. */
  TDictionaryLoad LoadDictionary(const std::u16string& DictionaryName, const std::string& key = {},
                                 const std::u16string& userWordList = {});
  void Unload() override;

  /** True when the word is correct; false when it is not, when it cannot be written in the
   *  dictionary's encoding, or when nothing is loaded. */
  [[nodiscard]] bool Spell(std::u16string_view Word);
  /** Appends the library's suggestions to `list`; false when nothing is loaded. */
  bool Suggest(std::u16string_view Word, std::vector<std::u16string>& list);
  /** Adds the word to the loaded dictionary and to the user's word list file (UTF-8). False when
   *  nothing is loaded or the word cannot be written in the dictionary's encoding; a list file
   *  that cannot be written is said in `error` (the word is still accepted until unloading). */
  bool Add(std::u16string_view Word, std::u16string* error = nullptr);
  /** Adds a word that inflects like AffixModel; the user's list is left alone. */
  bool AddWithAffix(std::u16string_view Word, std::u16string_view AffixModel);
  /** Append the library's morphological analyses or stems of the word. */
  bool Analyze(std::u16string_view Word, std::vector<std::u16string>& list);
  bool Stem(std::u16string_view Word, std::vector<std::u16string>& list);

  /** The last word given to Spell, Suggest, Analyze or Stem. */
  [[nodiscard]] std::u16string CurrentWord() const;
  [[nodiscard]] std::u16string UserWordListFileName() const;
  [[nodiscard]] std::vector<std::u16string> UserWords() const;
  /** The dictionary's encoding as its ".aff" file names it (empty when nothing is loaded). */
  [[nodiscard]] std::string Encoding() const;

  /** Reads a user word list: one word per line; a byte-order mark decides the encoding, else
   *  UTF-8 when the bytes are valid UTF-8, else the system's ANSI code page. */
  [[nodiscard]] static std::vector<std::u16string> ReadWordList(std::string_view bytes);
  /** The list as it is written: UTF-8 with a byte-order mark, one word per line. */
  [[nodiscard]] static std::string WriteWordList(const std::vector<std::u16string>& words);

private:
  /** The word in the dictionary's encoding; false when a character cannot be written in it. */
  [[nodiscard]] bool ToDictionary(std::u16string_view word, std::string& bytes) const;
  [[nodiscard]] std::u16string FromDictionary(const std::string& bytes) const;
  void AppendConverted(const std::vector<std::string>& items, std::vector<std::u16string>& list) const;

  std::unique_ptr<Hunspell> FHandle;
  int FCodePage = 65001;
  std::string FEncoding;
  std::u16string FCurrentWord;
  std::vector<std::u16string> FUserWords;
  std::u16string FUserWordListFileName;
};

/** The code page of a dictionary encoding as ".aff" files name it ("UTF-8", "ISO8859-1",
 *  "KOI8-R", "microsoft-cp1251" …); 0 when unknown. */
[[nodiscard]] int DictionaryEncodingCodePage(std::string_view encoding);

}  // namespace wexo
