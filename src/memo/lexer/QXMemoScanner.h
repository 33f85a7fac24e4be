/** @file QXMemoScanner.h
 *  The line scanner: advances a lexer state (TStyle) over one row, from the state at the start of
 *  the row to the state at its end (or at a given column). The result depends only on the row
 *  text, the incoming state, the definition objects of the scanning side and the editor's options;
 *  what a whole-row scan finds beside the state (brackets, to-do markers, spelling ranges) goes to
 *  a sink the caller chooses, so that painting, search and the worker share one scan. */
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "memo/lexer/QXMemoSyntax.h"
#include "text/linestore/QXLexerState.h"

namespace wexo {

namespace common {
class TBoundedMatcher;
class TBoundedPattern;
}  // namespace common

namespace lexer_detail {
class TScanResume;
struct TScanFacts;
struct TScanFactsEntry;
}  // namespace lexer_detail

/** The editor's options a scan reads (a snapshot taken per call). */
struct TLineScanOptions {
  bool IsHtml = false;
  bool XML = false;
  bool HtmlMultiSyntax = false;
  bool TagsCaseSensitive = false;
  bool isDefault = false;
  bool AllowSyntaxInStrings = false;
  int ASPXLanguage = 0;
};

/** One row to scan. */
struct TLineScanRow {
  std::u16string_view Text;
  int LineNo = 0;
  /** Word wrap or forced wrap is on and the next row continues this one: line comments, line
   *  blocks and strings that end with the row carry over. */
  bool NextIsWrapContinuation = false;
};

/** Where a whole-row scan reports what it finds beside the state. Columns are 1-based. */
class TLineScanSink {
public:
  TLineScanSink() = default;
  TLineScanSink(const TLineScanSink&) = default;
  TLineScanSink& operator=(const TLineScanSink&) = default;
  virtual ~TLineScanSink() = default;
  /** A bracket counted outside comments and strings, in row order. */
  virtual void AddBrace(char16_t Brace) { static_cast<void>(Brace); }
  /** A "TODO" or "NOTE" marker makes the row a to-do row. */
  virtual void MarkTodo() {}
  /** Whether the row is already a to-do row (the block-comment rule marks only the first). */
  [[nodiscard]] virtual bool IsTodo() const { return false; }
  /** Text to spell-check (comments, strings outside tags, text between tags). */
  virtual void SpellCheck(int Column, int Length) {
    static_cast<void>(Column);
    static_cast<void>(Length);
  }
  /** Whether spelling ranges are wanted at all. */
  [[nodiscard]] virtual bool WantsSpelling() const { return false; }
  /** The worker-side rules (the to-do marker of block comments) apply. */
  [[nodiscard]] virtual bool WorkerSide() const { return false; }
};

/** A sink that keeps what it is told: the row's bracket lists, its to-do mark and its spelling
 *  ranges, for a caller that publishes them afterwards. */
class TLineScanMarks final : public TLineScanSink {
public:
  explicit TLineScanMarks(bool bWorkerSide = false, bool bSpelling = false) noexcept
      : FWorkerSide(bWorkerSide), FSpelling(bSpelling) {}
  void AddBrace(char16_t Brace) override;
  void MarkTodo() override { Todo = true; }
  [[nodiscard]] bool IsTodo() const override { return Todo; }
  void SpellCheck(int Column, int Length) override;
  [[nodiscard]] bool WantsSpelling() const override { return FSpelling; }
  [[nodiscard]] bool WorkerSide() const override { return FWorkerSide; }

  std::u16string Braces1, Braces2, Braces3;  // "()", "{}", "[]" in row order
  bool Todo = false;
  struct TRange {
    int Column = 0;
    int Length = 0;
  };
  std::vector<TRange> SpellRanges;

private:
  bool FWorkerSide;
  bool FSpelling;
};

/** The scanner of one side (window thread or worker). Not shared between threads: each side
 *  owns one, with its own compiled block patterns and match state. */
class TLineScanner {
public:
  TLineScanner(TQXMemoSyntax& Syntax, TSyntaxSide Side);
  ~TLineScanner();
  TLineScanner(const TLineScanner&) = delete;
  TLineScanner& operator=(const TLineScanner&) = delete;

  /** Advances Style over Row: the whole row (Stop -1, or Stop at least the row length) or its
   *  first Stop characters. Start is 0 or 1 (both: from the first character; 1 makes the scan a
   *  partial one). Sink receives brackets, to-do markers and spelling ranges of a whole-row scan
   *  (nullptr: nothing is reported). Halt, when given and set, stops the scan: the result is then
   *  false and Style is to be discarded. True when Style holds the state after the scanned text. */
  bool Scan(const TLineScanRow& Row, int Start, int Stop, TStyle& Style, const TLineScanOptions& Options,
            TLineScanSink* Sink = nullptr, const std::atomic<bool>* Halt = nullptr);

  /** Receives the failures of block patterns (a message with the pattern's error). */
  std::function<void(const std::u16string&)> OnPatternError;

  /** Forgets the compiled block patterns (definitions were replaced). */
  void ClearPatterns() noexcept;

  /** Off, long rows are scanned from their first character every time (to measure what the
   *  points inside them save); on by default. */
  void SetResumeEnabled(bool Value);
  /** Whether a scan of row line with this text would start inside it (its points are kept). */
  [[nodiscard]] bool KeepsPointsFor(int line, std::u16string_view text) const noexcept;
  /** Points kept inside long rows (for tests and measurements). */
  [[nodiscard]] std::size_t ResumePointCount() const noexcept;

  /** The side this scanner switches definition objects on. */
  [[nodiscard]] TSyntaxSide Side() const noexcept { return FSide; }
  [[nodiscard]] TQXMemoSyntax& Syntax() const noexcept { return FSyntax; }

  // Block-pattern matching over a subject (1-based positions), as the block rules use it; the
  // painter's block rules may call them with the same meaning.
  /** The length of a match of Pattern beginning exactly at Pos; 0 when none; -1 when the
   *  pattern fails (bad pattern, or a match limit was hit). Never tried when the subject is not
   *  longer than the pattern text. */
  int IsBlockRegEx(std::u16string_view Pattern, std::u16string_view Subject, int Pos);
  /** The 1-based position of the first match of Pattern at or after Start, with its length in
   *  MatchLength; 0 when none or on failure. */
  int FindBlockRegEx(std::u16string_view Pattern, std::u16string_view Subject, int Start, int& MatchLength);

  /** What D's markers leave alone (for the scan's rules): kept per definition, checked against
   *  its markers at every use, so that a definition changed in place or another at the same
   *  address gets facts of its own. */
  [[nodiscard]] const lexer_detail::TScanFacts& Facts(const TQXCustomMemoStyles& D);

  /** The index of the first tag group of D that lists the tag name Name; -1 when none. */
  [[nodiscard]] int TagGroupOf(const TQXCustomMemoStyles& D, std::u16string_view Name, bool bCaseSensitive);

private:
  struct TCompiled;
  struct TTagGroups;
  void FollowGeneration();
  const TCompiled& Compiled(std::u16string_view Pattern);

  TQXMemoSyntax& FSyntax;
  TSyntaxSide FSide;
  std::unique_ptr<common::TBoundedMatcher> FMatcher;
  std::unordered_map<std::u16string, std::unique_ptr<TCompiled>> FPatterns;
  std::unordered_map<const TQXCustomMemoStyles*, std::unique_ptr<TTagGroups>> FTagGroups;
  std::uint64_t FGeneration = 0;
  std::unique_ptr<lexer_detail::TScanResume> FResume;
  std::vector<std::unique_ptr<lexer_detail::TScanFactsEntry>> FFacts;
};

/** The terminator word of a here-document from the text after its symbol: up to and including
 *  the closing quote when it begins with a quote, else up to the first space. */
[[nodiscard]] std::u16string GetHereDocWord(std::u16string_view s);

/** Whether the definition's language writes regular expressions as literals between slashes
 *  (JavaScript and TypeScript). */
[[nodiscard]] bool HasRegExLiterals(const TQXCustomMemoStyles& D) noexcept;

/** The length of a regular-expression literal ("/ab+c/gi") whose opening slash stands at Pos
 *  (1-based) of Row; 0 when the slash there divides (it follows an operand), opens a comment, or
 *  has no closing slash on the row. A slash starts a literal at the row's first non-blank, after
 *  one of = ( , : [ ! & | ? { } ; and after the word return. Reach, when given, receives the
 *  last position the answer depends on (at least Pos). */
[[nodiscard]] int RegExLiteralLength(std::u16string_view Row, int Pos, int* Reach = nullptr) noexcept;

/** The length of the character literal whose opening quote stands at Pos (1-based) of Row in a
 *  language whose literals hold one character (ShortChar): the quote, one character or one
 *  escape sequence (Escape and a character, then the letters, digits and braces of a hexadecimal
 *  or braced code point escape), and the closing quote; 0 when the quote begins none (a Rust
 *  lifetime "'a"). */
[[nodiscard]] int ShortCharLength(std::u16string_view Row, int Pos, char16_t Escape) noexcept;

/** Whether the definition's language names header files after "#include" (a keyword group of
 *  it lists that word). */
[[nodiscard]] bool HasHeaderNames(const TQXCustomMemoStyles& D);

/** The length of the header name "<...>" whose "<" stands at Pos (1-based) of Row: after
 *  "#include", "#include_next", "#import" or "#embed" (blanks allowed after the "#"), or after
 *  "__has_include(", "__has_include_next(" and "__has_embed("; 0 otherwise, or when no ">"
 *  closes it on the row. Reach, when given, receives the last position the answer depends on. */
[[nodiscard]] int HeaderNameLength(std::u16string_view Row, int Pos, int* Reach = nullptr) noexcept;

/** The terminator a here-document opened by the text after its symbol waits for: the word of
 *  GetHereDocWord without a leading "-" or "~" and without its quotes, cut to the identifier it
 *  begins with; empty (no here-document) when it begins with no letter or underscore, so that a
 *  shift such as "1 << 2" or "a << $b" opens none. */
[[nodiscard]] std::u16string HereDocTerminator(std::u16string_view rest);

}  // namespace wexo
