/** @file NHunspell.cpp
 *  The dictionary over the Hunspell library, linked with the program (never loaded by name). */
#include "memo/spelling/NHunspell.h"

#include <hunspell.hxx>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/Codec.h"
#include "platform/SafeSave.h"

namespace wexo {

namespace {

// May throw when the path has no narrow form, so the callers here call it inside their try blocks.
std::string NativePath(const std::u16string& path) { return std::filesystem::path(path).string(); }

std::u16string Utf16(std::string_view text) { return platform::decodeBytes(65001, text); }

/** Why a dictionary file cannot be read, or empty when it can. */
std::u16string CheckReadable(const std::u16string& path) {
  // With an error code passed in, the filesystem queries report trouble as false instead of
  // throwing, so a path that cannot even be queried is reported as not existing.
  std::error_code error;
  const std::filesystem::path native(path);
  if (!std::filesystem::exists(native, error)) return u"Cannot open file \"" + path + u"\": it does not exist.";
  if (!std::filesystem::is_regular_file(native, error)) return u"Cannot open file \"" + path + u"\": it is not a file.";
  // Opening the file is the real test of access, since the two checks above say nothing about the
  // right to read it.
  std::ifstream probe(native, std::ios::binary);
  if (!probe) return u"Cannot open file \"" + path + u"\": it cannot be read.";
  return {};
}

bool ValidUtf8(std::string_view bytes) {
  std::size_t invalid = 0;
  static_cast<void>(platform::decodeBytes(65001, bytes, &invalid));
  return invalid == 0;
}

}  // namespace

// Punctuation and case are dropped before comparing, so "ISO8859-15" and "iso-8859-15" both become
// "ISO885915". The seven characters of "ISO8859" are then cut off and the rest, "15", is looked up
// whole, giving 28605; a whole match keeps "1" from catching "15".
int DictionaryEncodingCodePage(std::string_view encoding) {
  std::string name;
  for (const char c : encoding)
    if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (name == "UTF8") return 65001;
  if (name.rfind("ISO8859", 0) == 0) {
    const std::string part = name.substr(7);
    static constexpr struct {
      const char* Part;
      int CodePage;
    } kIso[] = {{"1", 28591},  {"2", 28592},  {"3", 28593},  {"4", 28594},  {"5", 28595},  {"6", 28596},
                {"7", 28597},  {"8", 28598},  {"9", 28599},  {"10", 28600}, {"13", 28603}, {"15", 28605}};
    for (const auto& entry : kIso)
      if (part == entry.Part) return entry.CodePage;
    return 0;
  }
  if (name == "KOI8R") return 20866;
  if (name == "KOI8U") return 21866;
  if (name == "MICROSOFTCP1251" || name == "CP1251" || name == "WINDOWS1251") return 1251;
  // A prefix match, so that a name with a year behind it, such as "TIS620-2533", is recognised
  // too.
  if (name.rfind("TIS620", 0) == 0) return 874;
  return 0;
}

// ---- The common part -----------------------------------------------------------------------------

bool TNHCustomDictionary::Active() const {
  const std::lock_guard lock(FLock);
  return FActive;
}

// Changes the switch alone: nothing is loaded or freed, and the word operations below go by
// FHandle, not by this flag.
void TNHCustomDictionary::SetActive(bool Value) {
  const std::lock_guard lock(FLock);
  FActive = Value;
}

bool TNHCustomDictionary::Loaded() const {
  const std::lock_guard lock(FLock);
  return FLoaded;
}

std::u16string TNHCustomDictionary::DictionaryFileName() const {
  const std::lock_guard lock(FLock);
  return FDictionaryFileName;
}

std::u16string TNHCustomDictionary::DisplayName() const {
  const std::lock_guard lock(FLock);
  return FDisplayName;
}

std::uint16_t TNHCustomDictionary::LangID() const {
  const std::lock_guard lock(FLock);
  return FLangID;
}

void TNHCustomDictionary::Unload() {
  const std::lock_guard lock(FLock);
  FLoaded = false;
}

// ---- Hunspell ----------------------------------------------------------------------------------

TNHunspell::TNHunspell() = default;

// Defined here because the header only forward-declares Hunspell, and the unique_ptr needs the
// complete type to delete it. The qualified name makes plain that no virtual dispatch is meant
// during destruction.
TNHunspell::~TNHunspell() { TNHunspell::Unload(); }

void TNHunspell::Unload() {
  const std::lock_guard lock(FLock);
  // A null FHandle is what the word operations test for "nothing loaded". The user's words and the
  // file names stay readable until the next load replaces them.
  FHandle.reset();
  FActive = false;
  FLoaded = false;
  FEncoding.clear();
}

TDictionaryLoad TNHunspell::LoadDictionary(const std::u16string& DictionaryName, const std::string& key,
                                           const std::u16string& userWordList) {
  // Held until the return, so no other thread sees a half-loaded dictionary. Unload takes the same
  // lock again, which works only because the mutex is recursive.
  const std::lock_guard lock(FLock);
  Unload();
  FDisplayName = DictionaryName;
  FLangID = 2048;
  FUserWordListFileName = userWordList.empty() ? DictionaryName + u".user" : userWordList;
  FUserWords.clear();
  try {
    std::error_code error;
    // A missing word list is no error: the query gives false and the load goes on with no user
    // words.
    if (std::filesystem::is_regular_file(std::filesystem::path(FUserWordListFileName), error)) {
      std::ifstream in(std::filesystem::path(FUserWordListFileName), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      FUserWords = ReadWordList(bytes);
    }
    const std::u16string dic = DictionaryName + u".dic";
    const std::u16string aff = DictionaryName + u".aff";
    for (const std::u16string* file : {&dic, &aff}) {
      std::u16string why = CheckReadable(*file);
      if (!why.empty()) return {false, std::move(why)};
    }
    // The new object stays in a local until its encoding is accepted; an early return destroys it
    // and leaves FHandle null, as Unload set it.
    auto handle = std::make_unique<Hunspell>(NativePath(aff).c_str(), NativePath(dic).c_str(),
                                             key.empty() ? nullptr : key.c_str());
    const char* encoding = handle->get_dic_encoding();
    FEncoding = encoding != nullptr ? encoding : "";
    FCodePage = DictionaryEncodingCodePage(FEncoding);
    if (FCodePage == 0 || !platform::isCodePageSupported(FCodePage)) {
      FEncoding.clear();
      // `encoding` points into the library object, so the message is built while `handle` is still
      // alive.
      return {false, u"The dictionary's encoding \"" + Utf16(encoding != nullptr ? encoding : "") + u"\" is not supported."};
    }
    FHandle = std::move(handle);
    FLoaded = true;
    FActive = true;
    std::string bytes;
    // A word this dictionary's encoding cannot hold is not given to the library, but it stays in
    // FUserWords, so the next write of the list keeps it.
    for (const std::u16string& word : FUserWords)
      if (ToDictionary(word, bytes)) FHandle->add(bytes);
    return {true, {}};
  } catch (const std::exception& e) {
    // The exception may come after FHandle was set, while the user's words were being added, so
    // the handle and both flags are taken back together.
    FHandle.reset();
    FLoaded = FActive = false;
    return {false, Utf16(e.what())};
  }
}

// On false, `bytes` may hold an earlier word or a damaged conversion, so callers must test the
// result before using it.
bool TNHunspell::ToDictionary(std::u16string_view word, std::string& bytes) const {
  if (word.empty()) return false;
  // A lone surrogate has no encoding anywhere; the converters would write a substitute.
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char16_t c = word[i];
    // A high surrogate must be followed by a low one, and the pair is stepped over as a unit: D83D
    // DE00 passes, while D83D at the end or DE00 on its own is refused.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= word.size() || word[i + 1] < 0xDC00 || word[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  std::size_t unmappable = 0;
  bytes = platform::encodeText(FCodePage, word, &unmappable);
  return unmappable == 0;
}

std::u16string TNHunspell::FromDictionary(const std::string& bytes) const { return platform::decodeBytes(FCodePage, bytes); }

void TNHunspell::AppendConverted(const std::vector<std::string>& items, std::vector<std::u16string>& list) const {
  list.reserve(list.size() + items.size());
  for (const std::string& item : items) list.push_back(FromDictionary(item));
}

bool TNHunspell::Spell(std::u16string_view Word) {
  const std::lock_guard lock(FLock);
  // Recorded before the handle is tested, so CurrentWord follows the calls even when nothing is
  // loaded.
  FCurrentWord = Word;
  if (!FHandle) return false;
  try {
    std::string bytes;
    return ToDictionary(Word, bytes) && FHandle->spell(bytes);
  } catch (const std::exception&) {
    return false;
  }
}

bool TNHunspell::Suggest(std::u16string_view Word, std::vector<std::u16string>& list) {
  const std::lock_guard lock(FLock);
  FCurrentWord = Word;
  if (!FHandle) return false;
  try {
    std::string bytes;
    // A word that cannot be encoded simply has no suggestions; false is kept for a missing
    // dictionary or an exception.
    if (!ToDictionary(Word, bytes)) return true;
    AppendConverted(FHandle->suggest(bytes), list);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TNHunspell::Analyze(std::u16string_view Word, std::vector<std::u16string>& list) {
  const std::lock_guard lock(FLock);
  FCurrentWord = Word;
  if (!FHandle) return false;
  try {
    std::string bytes;
    // As in Suggest, a word that cannot be encoded adds nothing to the list and still counts as
    // success.
    if (ToDictionary(Word, bytes)) AppendConverted(FHandle->analyze(bytes), list);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TNHunspell::Stem(std::u16string_view Word, std::vector<std::u16string>& list) {
  const std::lock_guard lock(FLock);
  FCurrentWord = Word;
  if (!FHandle) return false;
  try {
    std::string bytes;
    if (ToDictionary(Word, bytes)) AppendConverted(FHandle->stem(bytes), list);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TNHunspell::Add(std::u16string_view Word, std::u16string* error) {
  const std::lock_guard lock(FLock);
  if (!FHandle) return false;
  try {
    std::string bytes;
    if (!ToDictionary(Word, bytes)) return false;
    const int result = FHandle->add(bytes);
    // The check keeps a word added twice from being listed twice.
    if (std::find(FUserWords.begin(), FUserWords.end(), Word) == FUserWords.end()) FUserWords.emplace_back(Word);
    // A failed write gets its own handler so that it does not undo the addition. `error` is
    // untouched on success, so the caller should pass it in empty.
    try {
      platform::writeFileSafely(NativePath(FUserWordListFileName), WriteWordList(FUserWords));
    } catch (const std::exception& e) {
      if (error != nullptr) *error = u"The word list \"" + FUserWordListFileName + u"\" could not be written: " + Utf16(e.what());
    }
    return result == 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool TNHunspell::AddWithAffix(std::u16string_view Word, std::u16string_view AffixModel) {
  const std::lock_guard lock(FLock);
  if (!FHandle) return false;
  try {
    std::string word, model;
    if (!ToDictionary(Word, word) || !ToDictionary(AffixModel, model)) return false;
    // The word lives only in the library object, so it is gone after Unload and must be added
    // again after a reload.
    return FHandle->add_with_affix(word, model) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

std::u16string TNHunspell::CurrentWord() const {
  const std::lock_guard lock(FLock);
  return FCurrentWord;
}

std::u16string TNHunspell::UserWordListFileName() const {
  const std::lock_guard lock(FLock);
  return FUserWordListFileName;
}

// Returns a copy, so the caller can walk it while another thread's Add grows the original.
std::vector<std::u16string> TNHunspell::UserWords() const {
  const std::lock_guard lock(FLock);
  return FUserWords;
}

std::string TNHunspell::Encoding() const {
  const std::lock_guard lock(FLock);
  return FEncoding;
}

std::vector<std::u16string> TNHunspell::ReadWordList(std::string_view bytes) {
  std::u16string text;
  // The mark is cut off before decoding, or it would become part of the first word.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = platform::decodeBytes(65001, bytes.substr(3));
  } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
    text = platform::decodeBytes(1200, bytes.substr(2));
  } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
    text = platform::decodeBytes(1201, bytes.substr(2));
  } else if (ValidUtf8(bytes)) {
    // Plain ASCII lands here as well, being valid UTF-8.
    text = platform::decodeBytes(65001, bytes);
  } else {
    text = platform::decodeBytes(platform::ansiCodePage(), bytes);
  }
  std::vector<std::u16string> words;
  std::size_t start = 0;
  // For "ab\r\ncd" the pieces are "ab", an empty one between \r and \n, and "cd"; start then
  // becomes 7, past the size of 6, and the loop ends. Empty pieces are dropped below, so every
  // line-ending style works and blank lines do no harm.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string word = text.substr(start, end - start);
    while (!word.empty() && (word.back() == u' ' || word.back() == u'\t')) word.pop_back();
    // The first occurrence keeps its place. The comparison is exact, so words differing only in
    // case are both kept.
    if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
    start = end + 1;
  }
  return words;
}

std::string TNHunspell::WriteWordList(const std::vector<std::u16string>& words) {
  // The mark makes ReadWordList take its first branch, so the list never depends on the guess
  // between UTF-8 and the ANSI code page. An empty list is written as these three bytes alone.
  std::string bytes = "\xEF\xBB\xBF";
  for (const std::u16string& word : words) {
    bytes += platform::encodeText(65001, word);
    bytes += '\n';
  }
  return bytes;
}

}  // namespace wexo
