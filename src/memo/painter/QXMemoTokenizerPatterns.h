/** @file QXMemoTokenizerPatterns.h
 *  The patterns of keyword groups and blocks as the painter runs them: compiled once per
 *  pattern text and case option, matched bounded, on the window thread only. */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/BoundedRegex.h"

namespace wexo {

class TTokenizerPatterns {
public:
  /** Length of the match of Pattern that starts exactly at Start (0-based) of Subject; 0 when
   *  there is none or it is empty. Error receives the engine's message the first time a
   *  pattern fails to compile and whenever a match hits a limit; such a pattern never matches. */
  int MatchAt(const std::u16string& Pattern, bool bCaseless, std::u16string_view Subject, std::size_t Start,
              std::u16string& Error);
  /** The first match at or after Start: its 0-based position, or -1; Len receives its length. */
  int Find(const std::u16string& Pattern, bool bCaseless, std::u16string_view Subject, std::size_t Start, int& Len,
           std::u16string& Error);

private:
  struct TEntry {
    std::unique_ptr<common::TBoundedPattern> Anchored;
    std::unique_ptr<common::TBoundedPattern> Free;
    bool Reported = false;
  };
  TEntry& Entry(const std::u16string& Pattern, bool bCaseless, std::u16string& Error);

  std::map<std::pair<std::u16string, bool>, TEntry> FEntries;
  common::TBoundedMatcher FMatcher;
};

/** The window thread's pattern store (painting runs only there). */
[[nodiscard]] TTokenizerPatterns& TokenizerPatterns();

}  // namespace wexo
