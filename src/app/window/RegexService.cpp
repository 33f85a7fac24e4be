/** @file RegexService.cpp */
#include "app/window/RegexService.h"

#include <algorithm>

namespace wexo::app {

// Runs regular-expression searches over its own copy of a text and returns the offset and text of
// each match. SetSubject, Match and then repeated MatchNext calls walk one subject, while Find
// loads a subject and searches it in one call. Both ways take the pattern from Compile, which
// caches it, and pass it to RunMatch. FCurrent, FNextStart and FLastWasEmpty carry the scan from
// one call to the next.
struct TRegexService::Compiled {
  std::u16string Key;
  std::unique_ptr<common::TBoundedPattern> Pattern;
};

struct TRegexService::Resources {
  common::TBoundedMatcher Matcher;
};

TRegexService::TRegexService()
    : FResources(std::make_unique<Resources>()), FJitAvailable(common::TBoundedMatcher::JitAvailable()) {}

TRegexService::~TRegexService() = default;

// The first unit of the key is the case mode: abc is cached as iabc when caseless, else as cabc. A
// failed compile is not cached; it returns null and leaves its message and offset.
TRegexService::Compiled* TRegexService::Compile(std::u16string_view pattern, bool caseless) {
  std::u16string key;
  key.reserve(pattern.size() + 1);
  key.push_back(caseless ? u'i' : u'c');
  key.append(pattern);
  if (const auto found = FIndex.find(key); found != FIndex.end()) {
    // Splicing keeps list iterators valid, so the one stored in FIndex needs no update.
    FCache.splice(FCache.begin(), FCache, found->second);
    FLastError.clear();
    FLastErrorOffset = -1;
    return FCache.front().get();
  }

  common::TBoundedPattern::TError error;
  auto compiled = common::TBoundedPattern::Compile(pattern, common::TRegexOptions{caseless, true}, &error);
  ++FCompileCount;
  if (compiled == nullptr) {
    FLastError = std::move(error.Message);
    FLastErrorOffset = error.Offset;
    return nullptr;
  }
  FLastError.clear();
  FLastErrorOffset = -1;

  auto entry = std::make_unique<Compiled>();
  entry->Key = key;
  entry->Pattern = std::move(compiled);
  FCache.push_front(std::move(entry));
  FIndex[key] = FCache.begin();
  if (FCache.size() > kCacheSize) {
    Compiled* last = FCache.back().get();
    // MatchNext may still point at the evicted pattern, so the pointer is cleared before the entry
    // is destroyed.
    if (last == FCurrent) FCurrent = nullptr;
    FIndex.erase(last->Key);
    FCache.pop_back();
  }
  return FCache.front().get();
}

void TRegexService::SetSubject(std::u16string_view sBuf, int len) {
  FSubject.assign(sBuf);
  FSubjectEnd = len < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(len), FSubject.size());
  FCurrent = nullptr;
  FNextStart = 0;
  FLastWasEmpty = false;
}

void TRegexService::RunMatch(std::size_t start, std::u16string& sFindExpr, int& nFindPos) {
  sFindExpr.clear();
  nFindPos = -1;
  FLimitHit = false;
  if (FCurrent == nullptr || start > FSubjectEnd) return;
  // After an empty match the next one may not be empty at the same place, or the scan would stall.
  const common::TRegexMatch match = FResources->Matcher.Match(
      *FCurrent->Pattern, std::u16string_view(FSubject).substr(0, FSubjectEnd), start, FLastWasEmpty);
  if (!match.Found()) {
    FLimitHit = match.Status == common::TRegexMatchStatus::LimitHit;
    // One past the end fails the range check above, so further MatchNext calls report nothing
    // until a new search starts.
    FNextStart = FSubjectEnd + 1;
    return;
  }
  const std::size_t from = match.From;
  const std::size_t to = match.To;
  nFindPos = static_cast<int>(from);
  sFindExpr.assign(FSubject, from, to - from);
  FLastWasEmpty = to == from;
  FNextStart = to;
}

void TRegexService::Match(std::u16string_view sFind, int index, std::u16string& sFindExpr, int& nFindPos) {
  sFindExpr.clear();
  nFindPos = -1;
  FLastWasEmpty = false;
  if (sFind.empty()) return;
  FCurrent = Compile(sFind, FCaseless);
  if (FCurrent == nullptr) return;
  RunMatch(index < 0 ? 0 : static_cast<std::size_t>(index), sFindExpr, nFindPos);
}

void TRegexService::MatchNext(std::u16string& sFindExpr, int& nFindPos) {
  if (FCurrent == nullptr) {
    sFindExpr.clear();
    nFindPos = -1;
    return;
  }
  RunMatch(FNextStart, sFindExpr, nFindPos);
}

void TRegexService::Find(std::u16string_view sFind, std::u16string_view sBuf, int lenBuf, int index, bool bCase,
                         std::u16string& sFindExpr, int& nFindPos) {
  sFindExpr.clear();
  nFindPos = -1;
  if (sFind.empty()) return;
  // The end is an offset in sBuf: index 3 with lenBuf 5 stops at 8. A negative value of either
  // takes the whole buffer.
  const int end = lenBuf < 0 || index < 0 ? static_cast<int>(std::min<std::size_t>(sBuf.size(), INT32_MAX))
                                          : lenBuf + index;
  SetSubject(sBuf, end);
  FCurrent = Compile(sFind, !bCase);
  if (FCurrent == nullptr) return;
  RunMatch(index < 0 ? 0 : static_cast<std::size_t>(index), sFindExpr, nFindPos);
}

}  // namespace wexo::app
