/** @file FileSearcher.cpp
 *  The search as bytes finds candidates only; each line that holds one is decoded and searched by
 *  the same matcher as a whole text, so both ways report the same hits (the tests compare them).
 *  Line breaks are counted between one candidate line and the next, so a file is passed once. */
#include "app/search/files/FileSearcher.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/search/engine/FindTexts.h"
#include "app/search/engine/HitLocation.h"
#include "app/search/files/FolderWalker.h"
#include "text/loadsave/TextCodecs.h"

namespace wexo::search {

namespace {

/** Plain hits are looked for in windows of this many characters, so that a cancel is seen soon
 *  in a large file without hits. */
constexpr std::size_t kSearchWindow = std::size_t{4} << 20;
/** A line buffer larger than this is not kept from file to file. */
constexpr std::size_t kKeptLine = std::size_t{1} << 20;

/** UTF-8 of a find text whose every character a valid UTF-8 sequence stands for alone: no lone
 *  surrogate, no U+FFFD (which the decoding gives bad bytes). */
std::optional<std::string> utf8Needle(std::u16string_view find) {
  for (std::size_t i = 0; i < find.size(); ++i) {
    const char16_t c = find[i];
    if (c == 0xFFFD) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= find.size() || find[i + 1] < 0xDC00 || find[i + 1] > 0xDFFF) return std::nullopt;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return std::nullopt;
    }
  }
  return NativePath(find);
}

/** The first `c` in [from, to), or the size of `bytes` when there is none. */
std::size_t findByte(std::string_view bytes, char c, std::size_t from,
                     std::size_t to = std::string_view::npos) noexcept {
  to = std::min(to, bytes.size());
  if (from >= to) return bytes.size();
  const void* at = std::memchr(bytes.data() + from, c, to - from);
  return at == nullptr ? bytes.size() : static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data());
}

/** The start of the line that holds `pos`, looking back no further than `floor`. */
std::size_t lineStartBefore(std::string_view bytes, std::size_t pos, std::size_t floor) noexcept {
  std::size_t start = floor;
  for (const char c : {'\n', '\r'}) {
    if (pos <= start) break;
    const void* at = memrchr(bytes.data() + start, c, pos - start);
    if (at != nullptr) start = static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data()) + 1;
  }
  return start;
}

}  // namespace

std::size_t CountLineBreaks(std::string_view bytes, std::size_t from, std::size_t to) noexcept {
  std::size_t count = 0;
  std::size_t at = from;
  to = std::min(to, bytes.size());
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; at + 16 <= to; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
    if ((lfs | crs) == 0) continue;
    const unsigned lfAfter = (lfs >> 1) | (at + 16 < bytes.size() && bytes[at + 16] == '\n' ? 0x8000U : 0U);
    count += static_cast<std::size_t>(__builtin_popcount(lfs) + __builtin_popcount(crs & ~lfAfter));
  }
#endif
  for (; at < to; ++at) {
    if (bytes[at] == '\n') {
      ++count;
    } else if (bytes[at] == '\r' && !(at + 1 < bytes.size() && bytes[at + 1] == '\n')) {
      ++count;
    }
  }
  return count;
}

TFileSearcher::TFileSearcher(const TFileSearchSetup& setup) : FSetup(setup) {}

std::unique_ptr<TFileSearcher> TFileSearcher::Create(const TFileSearchSetup& setup, std::u16string* error) {
  std::unique_ptr<TFileSearcher> searcher(new TFileSearcher(setup));
  const std::u16string_view find = setup.Match.Find;
  searcher->FFindHasCR = find.find(u'\r') != std::u16string_view::npos;
  // The find text as it stands must be searchable; its forms for other line breaks then are too.
  auto matcher = TTextMatcher::Create(setup.Match, error);
  if (!matcher) return nullptr;
  searcher->FMatchers.emplace(setup.Match.Find, std::move(matcher));

  const bool plain = !setup.Match.Regular && !find.empty() && find.find_first_of(u"\r\n") == std::u16string_view::npos;
  if (!plain || !setup.SearchAsBytes) return searcher;
  const bool ascii = std::all_of(find.begin(), find.end(), [](char16_t c) { return c < 0x80; });
  if (ascii) {
    searcher->FAsciiFinder.emplace(std::string(find.begin(), find.end()), !setup.Match.Case);
    // Ignoring case, the long s (U+017F) is an "s" and the Kelvin sign (U+212A) a "k": the only
    // characters outside ASCII that fold into it.
    searcher->FMayFoldFromOutsideAscii =
        !setup.Match.Case && find.find_first_of(u"kKsS") != std::u16string_view::npos;
  } else if (setup.Match.Case) {
    if (auto needle = utf8Needle(find)) searcher->FUtf8Finder.emplace(std::move(*needle), false);
  }
  return searcher;
}

TTextMatcher* TFileSearcher::MatcherFor(std::u16string_view text, std::u16string* error) {
  std::u16string find = FFindHasCR ? AdaptLineBreaksToText(FSetup.Match.Find, text) : FSetup.Match.Find;
  auto found = FMatchers.find(find);
  if (found == FMatchers.end()) {
    TMatchSpec spec = FSetup.Match;
    spec.Find = find;
    auto matcher = TTextMatcher::Create(spec, error);
    if (!matcher) return nullptr;
    found = FMatchers.emplace(std::move(find), std::move(matcher)).first;
  }
  return found->second.get();
}

TFileSearcher::TOutcome TFileSearcher::SearchText(std::u16string_view text, const std::u16string& file,
                                                  const THitSink& sink, const std::atomic<bool>& stopped,
                                                  bool oneLine) {
  TOutcome outcome;
  TTextMatcher* matcher = MatcherFor(text, &outcome.Message);
  if (matcher == nullptr) {
    outcome.Failed = true;
    return outcome;
  }
  const bool plain = !FSetup.Match.Regular;
  const std::size_t findLength = matcher->Spec().Find.size();
  TLineTracker tracker(text);
  std::size_t from = 0;
  while (from <= text.size()) {
    if (stopped.load(std::memory_order_relaxed)) return outcome;
    // A regular expression sees the whole text in one call; a plain search goes window by window,
    // each taking the hits that end inside it. A pass ends with "not found", after which the
    // matcher takes the next text as new even in the same memory (the reused line buffer).
    const std::size_t to = plain && text.size() - from > kSearchWindow ? from + kSearchWindow : text.size();
    THit hit;
    switch (matcher->Next(text, from, to, hit)) {
      case TMatchStatus::Found: {
        THitLocation location;
        if (oneLine) {
          // A line without breaks: no need to look for them around every hit.
          location.PosX = static_cast<int>(hit.From);
          location.LineText = CutHitLine(text, hit.From, location.TextOffset);
        } else {
          location = tracker.Locate(hit.From);
        }
        TSearchHit found;
        found.File = file;
        found.LineText = std::move(location.LineText);
        found.Match = std::u16string(text.substr(hit.From, hit.Length));
        found.Line = location.Line;
        found.PosX = location.PosX;
        found.FoundLength = static_cast<int>(hit.Length);
        found.Length = static_cast<int>(hit.Length);
        found.TextOffset = location.TextOffset;
        sink(std::move(found));
        from = hit.From + hit.Length;
        break;
      }
      case TMatchStatus::NotFound:
        if (to == text.size()) return outcome;
        from = std::max(from + 1, to + 1 - std::min(findLength, to + 1));
        break;
      case TMatchStatus::LimitHit:
        outcome.Failed = true;
        outcome.Message = u"The regular expression took too many steps; the search of this text was stopped";
        return outcome;
      case TMatchStatus::BadPattern:
        outcome.Failed = true;
        outcome.Message = u"The regular expression could not be run";
        return outcome;
    }
  }
  return outcome;
}

TFileSearcher::TOutcome TFileSearcher::Search(std::string_view bytes, const std::u16string& file,
                                              const THitSink& sink, const std::atomic<bool>& stopped) {
  const bool marked = bytes.starts_with(kUtf16LEMark) || bytes.starts_with(kUtf16BEMark);
  std::optional<TSearchEncoding> encoding;
  // Ignoring case, the long s and the Kelvin sign in the text are an "s" and a "k": UTF-8 bytes
  // of them, or a code page that has them, rule the search as bytes out.
  auto foldableInUtf8 = [&](std::string_view text) {
    return FMayFoldFromOutsideAscii &&
           (FLongS.Find(text, 0) != std::string_view::npos || FKelvin.Find(text, 0) != std::string_view::npos);
  };
  auto foldableInPage = [&](int codePage) { return FMayFoldFromOutsideAscii && CodePageFoldsIntoAscii(codePage); };
  std::size_t first = std::string_view::npos;
  if (FAsciiFinder && !marked && !FSetup.Legacy.DetectCodePage) {
    // Without a mark the bytes are UTF-8 or the legacy code page. When both have the ASCII text as
    // these bytes and nothing else folds into it, there is nothing to find without them.
    first = FAsciiFinder->Find(bytes, 0);
    if (first == std::string_view::npos && !foldableInUtf8(bytes) && !foldableInPage(LegacyCodePage(FSetup.Legacy)) &&
        CanSearchAsBytes({TTextForm::CodePage, LegacyCodePage(FSetup.Legacy)}, FAsciiFinder->Needle())) {
      return {};
    }
  }
  encoding = DecideSearchEncoding(bytes, FSetup.Legacy);
  const std::string_view body = bytes.substr(std::min(encoding->Skip, bytes.size()));
  if (FAsciiFinder && CanSearchAsBytes(*encoding, FAsciiFinder->Needle())) {
    const bool foldable =
        encoding->Form == TTextForm::Utf8 ? foldableInUtf8(body) : foldableInPage(encoding->CodePage);
    if (!foldable) {
      if (first == std::string_view::npos || encoding->Skip != 0) first = FAsciiFinder->Find(body, 0);
      if (first == std::string_view::npos) return {};
      return SearchLines(body, first, *encoding, *FAsciiFinder, file, sink, stopped);
    }
  } else if (FUtf8Finder && encoding->Form == TTextForm::Utf8) {
    first = FUtf8Finder->Find(body, 0);
    if (first == std::string_view::npos) return {};
    return SearchLines(body, first, *encoding, *FUtf8Finder, file, sink, stopped);
  }
  const std::u16string text = DecodeSearchText(bytes, *encoding);
  return SearchText(text, file, sink, stopped);
}

TFileSearcher::TOutcome TFileSearcher::SearchLines(std::string_view body, std::size_t first,
                                                   const TSearchEncoding& encoding, const TByteFinder& finder,
                                                   const std::u16string& file, const THitSink& sink,
                                                   const std::atomic<bool>& stopped) {
  std::size_t line = 0;
  std::size_t counted = 0;  // breaks before this offset are in `line`
  // The next LF and CR at or after the last candidate (the size when there is none), so that a
  // file is looked through for breaks once, however many candidates it has.
  std::size_t nextLF = 0;
  std::size_t nextCR = 0;
  std::size_t crLookedTo = 0;
  bool breaksKnown = false;
  for (std::size_t candidate = first; candidate != std::string_view::npos;) {
    if (stopped.load(std::memory_order_relaxed)) return {};
    const std::size_t start = lineStartBefore(body, candidate, counted);
    if (!breaksKnown || nextLF < candidate) nextLF = findByte(body, '\n', candidate);
    // A CR matters only before that LF: looked for up to it, and again once past it.
    if (!breaksKnown || nextCR < candidate || (nextCR == body.size() && crLookedTo <= candidate)) {
      nextCR = findByte(body, '\r', candidate, nextLF);
      crLookedTo = nextLF;
    }
    breaksKnown = true;
    const std::size_t end = std::min(nextLF, nextCR);
    line += CountLineBreaks(body, counted, start);
    counted = start;
    const std::u16string_view text = DecodeLine(body.substr(start, end - start), encoding, FLine);
    TOutcome outcome = SearchText(text, file, [&](TSearchHit&& hit) {
      hit.Line += static_cast<int>(line);
      sink(std::move(hit));
    }, stopped, true);
    if (outcome.Failed) return outcome;
    candidate = end < body.size() ? finder.Find(body, end + 1) : std::string_view::npos;
  }
  FLine.Shrink(kKeptLine);  // one very long line: give its room back
  return {};
}

}  // namespace wexo::search
