/** @file RegexService.h
 *  The regular-expression object the main window lends its editors and line stores: PCRE2 with
 *  16-bit code units, JIT where the platform has it, a cache of compiled patterns and a match
 *  limit, so that no pattern from a document or a syntax file can freeze the program. The
 *  compiling and bounded matching are common::TBoundedPattern's and TBoundedMatcher's.
 *
 *  One object serves one thread: the window's own object serves the main thread, and every
 *  editor's background worker gets an object of its own. Compiled patterns are never shared. */
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/BoundedRegex.h"

namespace wexo::app {

class TRegexService {
public:
  /** Patterns kept compiled, least recently used dropped first. */
  static constexpr std::size_t kCacheSize = 64;
  /** Backtracking steps one match may take (the interpreter and the JIT both honour it). */
  static constexpr std::uint32_t kMatchLimit = common::kRegexMatchLimit;
  /** Nested backtracking depth of the interpreter, in kilobytes of heap. */
  static constexpr std::uint32_t kHeapLimitKB = common::kRegexHeapLimitKB;

  TRegexService();
  ~TRegexService();
  TRegexService(const TRegexService&) = delete;
  TRegexService& operator=(const TRegexService&) = delete;

  /** Case-insensitive matching (on by default, as the editors' scanning expects). */
  void SetCaseless(bool Value) noexcept { FCaseless = Value; }
  [[nodiscard]] bool Caseless() const noexcept { return FCaseless; }

  /** The text later matches run over: its first `len` units (bounded by its size). */
  void SetSubject(std::u16string_view sBuf, int len);
  /** The first match of sFind at or after `index` of the subject: its offset and text; -1 and
   *  an empty text when there is none, the pattern is empty or invalid, or a limit was hit. */
  void Match(std::u16string_view sFind, int index, std::u16string& sFindExpr, int& nFindPos);
  /** The next match of the last pattern after the last match. */
  void MatchNext(std::u16string& sFindExpr, int& nFindPos);
  /** One search over sBuf from index to index + lenBuf (bounded by its size). */
  void Find(std::u16string_view sFind, std::u16string_view sBuf, int lenBuf, int index, bool bCase,
            std::u16string& sFindExpr, int& nFindPos);

  /** Why the last compile failed (empty after a good one), with the offending offset. */
  [[nodiscard]] const std::u16string& LastError() const noexcept { return FLastError; }
  [[nodiscard]] int LastErrorOffset() const noexcept { return FLastErrorOffset; }
  /** The last match stopped at the match limit rather than finding nothing. */
  [[nodiscard]] bool LimitHit() const noexcept { return FLimitHit; }
  /** Patterns compiled so far (a cache hit compiles nothing). */
  [[nodiscard]] std::uint64_t CompileCount() const noexcept { return FCompileCount; }
  [[nodiscard]] bool JitAvailable() const noexcept { return FJitAvailable; }

private:
  struct Compiled;
  struct Resources;

  Compiled* Compile(std::u16string_view pattern, bool caseless);
  void RunMatch(std::size_t start, std::u16string& sFindExpr, int& nFindPos);

  std::unique_ptr<Resources> FResources;
  std::list<std::unique_ptr<Compiled>> FCache;  // most recently used first
  std::unordered_map<std::u16string, std::list<std::unique_ptr<Compiled>>::iterator> FIndex;
  bool FCaseless = true;
  bool FJitAvailable = false;
  std::u16string FSubject;
  std::size_t FSubjectEnd = 0;
  Compiled* FCurrent = nullptr;
  std::size_t FNextStart = 0;
  bool FLastWasEmpty = false;
  std::u16string FLastError;
  int FLastErrorOffset = -1;
  bool FLimitHit = false;
  std::uint64_t FCompileCount = 0;
};

}  // namespace wexo::app
