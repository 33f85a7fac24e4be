/** @file BoundedRegex.h
 *  Every regular expression that comes from a document, a search box or a syntax definition runs
 *  through these two classes: PCRE2 with 16-bit code units, JIT where it compiles, and limits on
 *  backtracking steps and memory, so that no pattern can freeze the program.
 *
 *  A TBoundedPattern is compiled once and then only read: threads may share it. A
 *  TBoundedMatcher holds the per-thread state of a match (its limits, JIT stack and match data),
 *  so each thread has its own. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace wexo::common {

/** Backtracking steps one match may take (the interpreter and the JIT both honour it). */
inline constexpr std::uint32_t kRegexMatchLimit = 10'000'000;
/** Nested backtracking depth of the interpreter, in kilobytes of heap. */
inline constexpr std::uint32_t kRegexHeapLimitKB = 64 * 1024;
/** Longest pattern compiled; longer ones are refused as an error. */
inline constexpr std::size_t kRegexMaxPatternLength = 64 * 1024;

/** What ends a line for "^", "$" and ".". The editor hands its text over with CR LF between
 *  rows, and files hold CR, LF or CR LF, so CR LF counts as one break, never as two. */
enum class TRegexNewline : std::uint8_t {
  AnyCrLf,  // CR, LF or CR LF
  Any,      // those, and also VT, FF, NEL, U+2028 and U+2029
};

struct TRegexOptions {
  bool Caseless = false;
  bool Multiline = true;
  bool PartialMatches = false;  // also JIT-compiled for partial matching, so that it stays fast there
  TRegexNewline Newline = TRegexNewline::AnyCrLf;
};

class TBoundedPattern {
public:
  struct TError {
    std::u16string Message;  // empty after a good compile
    int Offset = -1;         // where in the pattern it failed
  };

  ~TBoundedPattern();
  TBoundedPattern(const TBoundedPattern&) = delete;
  TBoundedPattern& operator=(const TBoundedPattern&) = delete;

  /** The compiled pattern, or nullptr with Error filled. Documents may hold lone surrogates:
   *  they never match a character but do not fail the match. */
  [[nodiscard]] static std::unique_ptr<TBoundedPattern> Compile(std::u16string_view Pattern, TRegexOptions Options,
                                                                TError* Error = nullptr);

  [[nodiscard]] const std::u16string& Pattern() const noexcept { return FPattern; }
  [[nodiscard]] TRegexOptions Options() const noexcept { return FOptions; }
  [[nodiscard]] bool Jitted() const noexcept { return FJitted; }
  /** Capturing groups of the pattern (group 0, the whole match, not counted). */
  [[nodiscard]] int CaptureCount() const noexcept;
  /** The most characters one look-behind of the pattern reaches back ("\b" and "\A" count one). */
  [[nodiscard]] std::size_t MaxLookBehind() const noexcept;
  /** The pattern can match only where a search starts ("\A", "\G", "^" outside multi-line mode). */
  [[nodiscard]] bool Anchored() const noexcept;
  /** The number of the named group, or -1 when the pattern has no group of that name. */
  [[nodiscard]] int GroupNumber(std::u16string_view Name) const;
  /** The PCRE2 code object (pcre2_code_16*), for the matcher. */
  [[nodiscard]] const void* Code() const noexcept { return FCode; }

private:
  TBoundedPattern() = default;
  void* FCode = nullptr;
  std::u16string FPattern;
  TRegexOptions FOptions;
  bool FJitted = false;
};

enum class TRegexMatchStatus : std::uint8_t {
  Found,
  NotFound,
  LimitHit,  // a step, heap, depth or JIT-stack limit stopped the match: no answer
  Error,     // any other failure (a bad offset, out of memory)
};

struct TRegexMatch {
  TRegexMatchStatus Status = TRegexMatchStatus::NotFound;
  std::size_t From = 0;  // the match's first unit
  std::size_t To = 0;    // one past its last unit
  // Only when partial matches were asked for, with Status NotFound: a match may begin at From
  // and needs text beyond the subject's end to be decided.
  bool Partial = false;
  [[nodiscard]] bool Found() const noexcept { return Status == TRegexMatchStatus::Found; }
};

class TBoundedMatcher {
public:
  TBoundedMatcher();
  ~TBoundedMatcher();
  TBoundedMatcher(const TBoundedMatcher&) = delete;
  TBoundedMatcher& operator=(const TBoundedMatcher&) = delete;

  /** The first match of Pattern in Subject at or after Start. bNotEmptyAtStart refuses an empty
   *  match at Start (the next match after an empty one). bPartialHard treats Subject as a piece
   *  of a longer text: as soon as an attempt runs into Subject's end (also at "$", "\b" or "\z"
   *  there), the answer is a partial match from where that attempt began, and every complete
   *  match returned is the one the longer text gives. */
  [[nodiscard]] TRegexMatch Match(const TBoundedPattern& Pattern, std::u16string_view Subject, std::size_t Start,
                                  bool bNotEmptyAtStart = false, bool bPartialHard = false);
  [[nodiscard]] static bool JitAvailable() noexcept;
  /** After a match that was Found: where group n of it lies (From, To); false for a group that
   *  took no part or that the pattern does not have. Group 0 is the match itself. */
  [[nodiscard]] bool Group(int n, std::size_t& From, std::size_t& To) const noexcept;

private:
  struct Resources;
  std::unique_ptr<Resources> FResources;
};

}  // namespace wexo::common
