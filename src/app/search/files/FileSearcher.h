/** @file FileSearcher.h
 *  The search of one file's bytes, one searcher per worker thread (it owns its matchers). A plain
 *  find text without line breaks is first looked for in the bytes where the encoding allows it
 *  (UTF-8, most code pages): a file without a candidate is done without decoding a byte, and only
 *  the lines that hold a candidate are decoded and searched. Every other search decodes the whole
 *  text and runs on it, as the search of an open document does. */
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/search/engine/SearchHit.h"
#include "app/search/engine/TextMatcher.h"
#include "app/search/files/ByteFinder.h"
#include "app/search/files/SearchFileReader.h"

namespace wexo::search {

struct TFileSearchSetup {
  TMatchSpec Match;
  TLegacyDecoding Legacy;
  bool SearchAsBytes = true;
};

class TFileSearcher {
public:
  /** nullptr and *error filled when the find text cannot be searched. */
  static std::unique_ptr<TFileSearcher> Create(const TFileSearchSetup& setup, std::u16string* error = nullptr);

  using THitSink = std::function<void(TSearchHit&& hit)>;
  struct TOutcome {
    bool Failed = false;  // the search of this text stopped: Message says why
    std::u16string Message;
  };
  /** Reports the hits of a file's bytes to `sink` in text order; `stopped` is read now and then
   *  and ends the search early. */
  TOutcome Search(std::string_view bytes, const std::u16string& file, const THitSink& sink,
                  const std::atomic<bool>& stopped);
  /** The same over a text decoded already; `oneLine`: the text holds no line break. */
  TOutcome SearchText(std::u16string_view text, const std::u16string& file, const THitSink& sink,
                      const std::atomic<bool>& stopped, bool oneLine = false);

private:
  explicit TFileSearcher(const TFileSearchSetup& setup);

  /** The matcher of a find text as adapted to a text's line breaks. */
  TTextMatcher* MatcherFor(std::u16string_view text, std::u16string* error);
  TOutcome SearchLines(std::string_view body, std::size_t first, const TSearchEncoding& encoding,
                       const TByteFinder& finder, const std::u16string& file, const THitSink& sink,
                       const std::atomic<bool>& stopped);

  TFileSearchSetup FSetup;
  bool FFindHasCR = false;
  std::map<std::u16string, std::unique_ptr<TTextMatcher>> FMatchers;
  std::optional<TByteFinder> FAsciiFinder;  // a plain ASCII find text without breaks
  std::optional<TByteFinder> FUtf8Finder;   // any other plain find text without breaks, case kept
  bool FMayFoldFromOutsideAscii = false;    // a letter that a character outside ASCII folds to
  TByteFinder FLongS{"\xC5\xBF", false};
  TByteFinder FKelvin{"\xE2\x84\xAA", false};
  TByteBuffer FLine;  // the text of a line searched as bytes
};

/** The line breaks of `bytes` (an ASCII-transparent encoding) in [from, to): LF, CR LF and a
 *  lone CR count one each; a CR at `to` - 1 looks at the byte after it. */
[[nodiscard]] std::size_t CountLineBreaks(std::string_view bytes, std::size_t from, std::size_t to) noexcept;

}  // namespace wexo::search
