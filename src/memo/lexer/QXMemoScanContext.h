/** @file QXMemoScanContext.h
 *  The working state of one row scan, shared by the scanner's two units (the lexical rules, and
 *  the markup, block and here-document rules). Private to src/memo/lexer. */
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "memo/control/QXMemoUtils.h"
#include "memo/lexer/QXMemoScanner.h"
#include "syntax/QXMemoStyles.h"

namespace wexo::lexer_detail {

/** Rule results: nothing applied, consumed (pos moved), or the rest of the row is done. */
enum : int { kNone = 0, kConsumed = 1, kRowDone = 2 };

/** What a definition's markers leave alone, made once per definition and scanner: the characters
 *  at which, outside comments, strings, blocks and markup, no rule acts but the bracket count and
 *  the word skip, and the first characters of the block starts. */
struct TScanFacts {
  using TBits = std::array<std::uint64_t, 4>;  // characters below 256
  TBits Plain{};
  bool HighPlain = true;  // characters from 256 up
  TBits BlockFirst{};
  bool HighBlockFirst = false;
  /** A pattern block, or a start of blanks alone, may begin anywhere. */
  bool BlockAnywhere = false;
  /** The last kind of string the definition has (what the string rule leaves in Index at a
   *  character that opens none); -1 when it has none. */
  int LastQuoteKind = -1;

  static bool Has(const TBits& bits, char16_t c) noexcept { return ((bits[c >> 6] >> (c & 63)) & 1u) != 0; }
  static void Set(TBits& bits, char16_t c, bool on) noexcept {
    if (on) bits[c >> 6] |= std::uint64_t{1} << (c & 63);
    else bits[c >> 6] &= ~(std::uint64_t{1} << (c & 63));
  }
  [[nodiscard]] bool IsPlain(char16_t c) const noexcept { return c < 256 ? Has(Plain, c) : HighPlain; }
  [[nodiscard]] bool MayStartBlock(char16_t c) const noexcept {
    return BlockAnywhere || (c < 256 ? Has(BlockFirst, c) : HighBlockFirst);
  }
  /** The facts of d. */
  void Build(const TQXCustomMemoStyles& d);
};

/** A definition's facts with the markers they were made from. */
struct TScanFactsEntry {
  const TQXCustomMemoStyles* D = nullptr;
  std::u16string LineCommentA, LineCommentB, CommentStartA, CommentStartB, Escape, HereDocSymbol;
  char16_t CharSymbol = 0, StringSymbol = 0, String2Symbol = 0;
  struct TBlockStart {
    std::u16string Start;
    bool Present = false;
    bool Pattern = false;
    bool operator==(const TBlockStart&) const = default;
  };
  std::vector<TBlockStart> Blocks;
  TScanFacts Facts;

  /** Whether the facts still describe d (its address and its markers). */
  [[nodiscard]] bool Describes(const TQXCustomMemoStyles& d) const noexcept;
  void Take(const TQXCustomMemoStyles& d);
};

/** Working copies of the state a scan carries along the row, written back at the row end. */
struct TScanCarry {
  bool InComment = false, InLineComment = false, InTag = false, InScript = false, StringToEol = false,
       DocComment = false;
  int BracketId = -1, CommentStyle = 0, BlockId = -1, Index = -1, TagNr = 0;
  bool BlockForce = false, BlockIsLine = false;
  std::u16string HereDoc;
  int Brace1 = 0, Brace2 = 0, Brace3 = 0;
  bool operator==(const TScanCarry&) const = default;
};

struct TScanContext : TScanCarry {
  TScanContext(TLineScanner& scanner, TStyle& style, const TLineScanOptions& options, TLineScanSink* sink,
               const std::atomic<bool>* halt) noexcept
      : Scanner(scanner), Style(style), Opt(options), Sink(sink), HaltFlag(halt) {}

  TLineScanner& Scanner;
  TStyle& Style;
  const TLineScanOptions& Opt;
  TLineScanSink* Sink;
  const std::atomic<bool>* HaltFlag;
  const TQXCustomMemoStyles* D = nullptr;  // the definition object in force
  const TScanFacts* F = nullptr;           // its facts

  std::u16string_view S;  // the scanned text
  int Size = 0;
  int Pos = 1;  // 1-based
  int LineNo = 0;
  bool Whole = false;
  bool NextWrap = false;


  // The farthest position a search for a closing mark read (what the state here depends on).
  int Reach = 0;

  // Each of these rules runs at most once per position.
  int LastBrace = 0, LastComment = 0, LastTag = 0, LastHereBlock = 0, LastString = 0;
  bool SkipOnce = false;  // the tag rule moved pos onto a new token
  bool Halted = false;

  // Searches from a later position give the same answer as an earlier search whose hit lies at
  // or after it: remembering them keeps rows with many tokens linear.
  // Markers longer than a memo's key are searched afresh every time. Only the first NextMemo
  // entries (at most all) are filled.
  struct TFindMemo {
    static constexpr std::size_t kMaxKey = 12;
    std::array<char16_t, kMaxKey> Key;
    std::size_t KeyLength;
    int From;
    int Result;
  };
  std::array<TFindMemo, 16> FindMemos;
  unsigned NextMemo = 0;

  // ---- helpers ----
  [[nodiscard]] bool Halt() noexcept {
    if (!Halted && HaltFlag && HaltFlag->load(std::memory_order_relaxed)) Halted = true;
    return Halted;
  }
  [[nodiscard]] char16_t Ch(int p) const noexcept {
    return p >= 1 && p <= Size ? S[static_cast<std::size_t>(p - 1)] : char16_t(0);
  }
  [[nodiscard]] static bool IsBlank(char16_t c) noexcept { return c == u'\t' || c == u' '; }
  [[nodiscard]] int SkipBlanksFrom(int p) const noexcept {
    while (p <= Size && IsBlank(Ch(p))) ++p;
    return p;
  }
  [[nodiscard]] bool MatchAt(std::u16string_view marker, int p) const noexcept {
    if (marker.empty() || p < 1 || p + static_cast<int>(marker.size()) - 1 > Size) return false;
    return S.substr(static_cast<std::size_t>(p - 1), marker.size()) == marker;
  }
  /** The 1-based position of marker at or after p; 0 when none. */
  [[nodiscard]] int Find(std::u16string_view marker, int p);
  [[nodiscard]] int FindChar(char16_t c, int p) { return Find(std::u16string_view(&c, 1), p); }
  [[nodiscard]] bool MatchBlockMarkerAt(std::u16string_view marker, int p) const noexcept {
    return MatchBlockMarker(marker, S, p, Size);
  }
  [[nodiscard]] bool StringOpen() const noexcept { return BracketId >= 0; }
  /** Outside comments, strings and blocks: where a plain character leaves every rule idle. */
  [[nodiscard]] bool PlainState() const noexcept {
    return !InComment && !InLineComment && BracketId < 0 && Style.Properties.ScriptStringId < 0 && BlockId == -1 &&
           !SkipOnce;
  }
  /** Sets the definition in force and its facts. */
  void SetDefinition(const TQXCustomMemoStyles* d);
  [[nodiscard]] bool ScriptStringOpen() const noexcept { return Style.Properties.ScriptStringId >= 0; }
  [[nodiscard]] int BlockCount() const noexcept { return static_cast<int>(D->Blocks.size()); }
  [[nodiscard]] const TBlock* OpenBlock() const noexcept {
    return BlockId >= 1 && BlockId <= BlockCount() ? D->Blocks[static_cast<std::size_t>(BlockId - 1)].get() : nullptr;
  }
  [[nodiscard]] char16_t EscapeChar() const noexcept { return D->Escape.empty() ? char16_t(0) : D->Escape[0]; }
  [[nodiscard]] bool Escaped(int p) const noexcept;
  /** The quote character of string kind i (0 char, 1 string, 2 second string). */
  [[nodiscard]] char16_t Quote(int kind) const noexcept;
  void Spell(int from, int to) {
    if (Whole && Sink && Sink->WantsSpelling() && to > from) Sink->SpellCheck(from, to - from);
  }
  void SpellRest() { Spell(Pos, Size + 1); }
  /** A to-do marker ("TODO", else "NOTE") at or after p: its position, 0 when none. */
  [[nodiscard]] int FindTodo(int p);
  void MarkTodo() {
    if (Sink) Sink->MarkTodo();
  }
  [[nodiscard]] TScriptType ScriptType() const noexcept { return Style.Properties.ScriptType; }
  /** Switches the side's definition object (multi-syntax documents). */
  void Switch(TScriptType t, bool bSetOld);
  void CloseBlock() noexcept;

  // ---- rules (QXMemoScanner.cpp) ----
  void NumberSkip();
  void CountBracket();
  bool EscapeOutsideString();
  bool RegExLiteral();
  bool HeaderName();
  int BlockComments();
  bool LineComments();
  int Strings();
  void WordSkip();

  // ---- rules (QXMemoScannerMarkup.cpp) ----
  /** Text between tags; returns true when it applied (pos may have jumped). form: 1, 2 or 3. */
  int BetweenTags(int form);
  void TagRule();
  bool SectionStart(int b, int d);
  bool SectionEnd(int b, int d);
  /** True when an open or a close ends the row's loop. */
  bool HereDocs();
  int Blocks();
  /** The first block that starts at pos has a Start that begins with Opener and is longer
   *  ("{$" over the comment "{"): the longer marker wins over the comment opener. */
  [[nodiscard]] bool LongerBlockStarts(std::u16string_view Opener) const noexcept;
  [[nodiscard]] bool SameTagName(int b, int d, std::u16string_view name) const noexcept;
  [[nodiscard]] int TagGroupOf(int b, int d) const;

};

}  // namespace wexo::lexer_detail
