/** @file RegexService.cpp */
#include "app/window/RegexService.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>

namespace wexo::app {

struct TRegexService::Compiled {
  std::u16string Key;
  pcre2_code* Code = nullptr;
  ~Compiled() { pcre2_code_free(Code); }
};

struct TRegexService::Resources {
  pcre2_match_context* Context = nullptr;
  pcre2_jit_stack* JitStack = nullptr;
  pcre2_match_data* MatchData = nullptr;
  ~Resources() {
    pcre2_match_data_free(MatchData);
    pcre2_jit_stack_free(JitStack);
    pcre2_match_context_free(Context);
  }
};

TRegexService::TRegexService() : FResources(std::make_unique<Resources>()) {
  std::uint32_t jit = 0;
  FJitAvailable = pcre2_config(PCRE2_CONFIG_JIT, &jit) >= 0 && jit != 0;
  FResources->Context = pcre2_match_context_create(nullptr);
  if (FResources->Context != nullptr) {
    pcre2_set_match_limit(FResources->Context, kMatchLimit);
    pcre2_set_heap_limit(FResources->Context, kHeapLimitKB);
    if (FJitAvailable) {
      FResources->JitStack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
      if (FResources->JitStack != nullptr) pcre2_jit_stack_assign(FResources->Context, nullptr, FResources->JitStack);
    }
  }
  FResources->MatchData = pcre2_match_data_create(16, nullptr);
}

TRegexService::~TRegexService() = default;

TRegexService::Compiled* TRegexService::Compile(std::u16string_view pattern, bool caseless) {
  std::u16string key;
  key.reserve(pattern.size() + 1);
  key.push_back(caseless ? u'i' : u'c');
  key.append(pattern);
  if (const auto found = FIndex.find(key); found != FIndex.end()) {
    FCache.splice(FCache.begin(), FCache, found->second);
    FLastError.clear();
    FLastErrorOffset = -1;
    return FCache.front().get();
  }

  // Documents may hold lone surrogates: they never match a character but must not fail the match.
  std::uint32_t options = PCRE2_MULTILINE | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (caseless) options |= PCRE2_CASELESS;
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &errorCode,
                                   &errorOffset, nullptr);
  ++FCompileCount;
  if (code == nullptr) {
    PCRE2_UCHAR buffer[256] = {};
    const int length = pcre2_get_error_message(errorCode, buffer, std::size(buffer));
    FLastError.assign(reinterpret_cast<const char16_t*>(buffer), length > 0 ? static_cast<std::size_t>(length) : 0);
    FLastErrorOffset = static_cast<int>(errorOffset);
    return nullptr;
  }
  if (FJitAvailable) pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter on failure
  FLastError.clear();
  FLastErrorOffset = -1;

  auto entry = std::make_unique<Compiled>();
  entry->Key = key;
  entry->Code = code;
  FCache.push_front(std::move(entry));
  FIndex[key] = FCache.begin();
  if (FCache.size() > kCacheSize) {
    Compiled* last = FCache.back().get();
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
  if (FCurrent == nullptr || FResources->MatchData == nullptr || start > FSubjectEnd) return;
  std::uint32_t options = 0;
  // After an empty match the next one may not be empty at the same place, or the scan would stall.
  if (FLastWasEmpty) options |= PCRE2_NOTEMPTY_ATSTART;
  const int rc = pcre2_match(FCurrent->Code, reinterpret_cast<PCRE2_SPTR>(FSubject.data()), FSubjectEnd, start, options,
                             FResources->MatchData, FResources->Context);
  if (rc < 0) {
    FLimitHit = rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
                rc == PCRE2_ERROR_JIT_STACKLIMIT;
    FNextStart = FSubjectEnd + 1;
    return;
  }
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(FResources->MatchData);
  const std::size_t from = vector[0];
  const std::size_t to = std::max(vector[1], vector[0]);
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
  const int end = lenBuf < 0 || index < 0 ? static_cast<int>(std::min<std::size_t>(sBuf.size(), INT32_MAX))
                                          : lenBuf + index;
  SetSubject(sBuf, end);
  FCurrent = Compile(sFind, !bCase);
  if (FCurrent == nullptr) return;
  RunMatch(index < 0 ? 0 : static_cast<std::size_t>(index), sFindExpr, nFindPos);
}

}  // namespace wexo::app
