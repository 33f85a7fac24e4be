/** @file QXMemoFoldScan.h
 *  The fold and region scan: finds every foldable block of a document (head row, end row, level,
 *  identity number and code-structure kind) from the fold definitions of the syntax in force at
 *  each row and from the rows' indentation, and writes the rows' "Temp" fold fields only. The
 *  editor commits them in one step, so nobody sees a half-built structure. Also the fold-block
 *  highlight: the innermost committed fold around the caret row.
 *
 *  The scan reads everything through TFoldScanSource, so it runs without the worker: the worker
 *  answers the syntax and lexer-state questions on the main thread, tests answer them directly. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/linestore/QXLexerState.h"

namespace wexo {

class TAttribute;
class TNodes;
class TQXCustomMemo;
class TQXCustomMemoStyles;

/** The editor options the scan reads, taken once per scan. */
struct TFoldScanOptions {
  bool FoldComments = false;
  bool IgnoreSmallFolds = false;
  int IgnoreSmallFoldsNr = 5;
  bool OnlyDisplayNamedFolds = false;
  int TabSize = 4;
};

/** The live fold fields of a row that the scan reads. */
struct TFoldRowFlags {
  bool LiveHead = false;  // NodeHead, SelNodeHead or Rgn_Begin
  bool Folded = false;    // NodeClosed, Rgn_Closed or SelNodeClosed
  bool Enabled = true;
  bool Wrapped = false;
  std::int32_t NodeTopIdNr = 0;
};

/** What the scan reads and writes. Rows outside the document read as empty rows with default
 *  fields; writes outside are dropped. */
class TFoldScanSource {
public:
  TFoldScanSource() = default;
  TFoldScanSource(const TFoldScanSource&) = delete;
  TFoldScanSource& operator=(const TFoldScanSource&) = delete;
  virtual ~TFoldScanSource() = default;

  [[nodiscard]] virtual int RowCount() = 0;
  [[nodiscard]] virtual std::u16string RowText(int row) = 0;
  [[nodiscard]] virtual TFoldRowFlags RowFlags(int row) = 0;
  /** The row's attribute for its Temp fields (created when the row has none); nullptr outside. */
  [[nodiscard]] virtual TAttribute* TempAttribute(int row) = 0;
  /** Clears the Temp fold fields of every row; returns the highest live identity number seen.
   *  Stops early once Interrupted() says so. */
  virtual std::int32_t ClearTemp() = 0;
  /** The definition in force at the start of the row (nullptr: none). */
  [[nodiscard]] virtual const TQXCustomMemoStyles* SyntaxAtRow(int row) = 0;
  /** The lexer state after the first `column` characters of the row, scanned from the row's
   *  stored start state, or with bFresh from a fresh start-of-document state. False: unknown. */
  virtual bool StateBefore(int row, int column, bool bFresh, TStyle& state) = 0;
  /** The lexer state the row starts in (the stored end state of the row above). False when no
   *  valid state is stored: the row then counts as starting in code. */
  virtual bool RowStartState(int row, TStyle& state) = 0;
  /** Asked between rows: true when the scan must be abandoned (nothing is committed then). */
  [[nodiscard]] virtual bool Interrupted() = 0;
};

/** Identity numbers of folds, from 1 to 2,147,483,645: increasing, so that numbers handed out in
 *  one editor never meet again before the range wraps (random numbers collide in large
 *  documents and pair heads with foreign ends). Numbers at or below the highest live number are
 *  skipped. */
class TFoldIdSource {
public:
  static constexpr std::int32_t kMaxId = 2'147'483'645;
  [[nodiscard]] std::int32_t Next() noexcept;
  /** A number in use: later numbers lie above it. */
  void Reserve(std::int32_t id) noexcept;

private:
  std::int32_t FLast = 0;
};

/** How a scan ended. */
enum class TFoldScanResult : std::uint8_t {
  Finished,   // every row scanned: commit
  NoSyntax,   // a row without a definition ended it: commit what was found
  Interrupted // abandoned: commit nothing
};

/** One fold or region as the Temp fields describe it (for tests and diagnostics). */
struct TFoldEntry {
  int Head = -1;
  int End = -1;
  int Level = 0;
  TCEListItemType Kind = TCEListItemType::ceNone;
  bool Comment = false;
  bool Region = false;  // a keyword region (Level is its region depth)
  std::int32_t Id = 0;
  bool operator==(const TFoldEntry&) const = default;
};

class TMemoFoldScan {
public:
  TMemoFoldScan(TFoldScanSource& source, const TFoldScanOptions& options, TFoldIdSource& ids) noexcept
      : FSource(source), FOptions(options), FIds(ids) {}

  /** The whole document into the Temp fields (cleared first). */
  TFoldScanResult Scan();

  /** Rows scanned by the last Scan (for tests and measurements). */
  [[nodiscard]] int RowsVisited() const noexcept { return FRowsVisited; }

private:
  /** How sure a fold is of its rows, for KeepFoldsNested. */
  static constexpr int kByIndent = 1;
  static constexpr int kRegion = 2;
  static constexpr int kSurest = 3;
  struct TMarked {
    int Head = -1;
    int End = -1;
    std::int32_t Id = 0;
    int Priority = kSurest;
    bool Region = false;
  };
  struct TSpan {
    int Start = -1;
    int End = -1;
    int Level = 0;
  };
  struct TWord {
    std::u16string Text;
    bool Caret = false;      // "^"
    bool Tilde = false;      // "~"
    bool Diaeresis = false;  // "¨"
  };
  /** A fold definition as the scan uses it: words with their markers taken off. */
  struct TDefinition {
    const TNodes* Node = nullptr;  // nullptr: the default definition of rows that match none
    TWord Id, Start, End;
    TCEListItemType Kind = TCEListItemType::ceNone;
    int Level = 0;  // TNodeLevelType
    int IdPos = -1; // where the id matched (0-based)
  };
  enum class TCommentFold : std::uint8_t { None, Fold, PassOver, Small, Unclosed };
  struct TCommentResult {
    TCommentFold Kind = TCommentFold::None;
    int End = -1;
  };

  // Rows.
  [[nodiscard]] const std::u16string& Text(int row);
  [[nodiscard]] int Indent(int row);
  [[nodiscard]] bool Blank(int row);
  [[nodiscard]] TFoldRowFlags Flags(int row) { return FSource.RowFlags(row); }

  // Row tests.
  [[nodiscard]] int Find(std::u16string_view text, std::u16string_view word, std::size_t from = 0) const;
  [[nodiscard]] int FindLast(std::u16string_view text, std::u16string_view word) const;
  [[nodiscard]] int FoldWordMatch(std::u16string_view text, std::u16string_view word) const;
  [[nodiscard]] bool WordPrefixBefore(std::u16string_view text, int p) const;
  [[nodiscard]] bool CommentRow(int row, int mode);  // 0 column one, 1 leading, 2 indented
  [[nodiscard]] bool CommentRowUncached(int row, int mode);
  [[nodiscard]] bool Skippable(int row);
  [[nodiscard]] bool RestBlankOrComment(std::u16string_view text, int p) const;
  [[nodiscard]] bool CodeAt(int row, int p, int length);
  /** What the scan knows of a row beyond its text, found once: whether it starts inside a
   *  string, a here-document or a block comment (its text is neither code nor indentation),
   *  whether it is a preprocessor directive. */
  [[nodiscard]] std::uint8_t RowInfo(int row);
  [[nodiscard]] bool InsideText(int row);
  [[nodiscard]] bool Directive(int row);
  [[nodiscard]] bool RegionRow(int row) const;
  /** Rows that are neither code nor the code's indentation: passed over by heads and ends. */
  [[nodiscard]] bool OutsideCode(int row) { return InsideText(row) || Directive(row); }

  // Steps.
  void Definitions(const TQXCustomMemoStyles& syntax);
  /** +1 when the row opens a keyword region of the syntax, -1 when it closes one, else 0. */
  [[nodiscard]] int RegionWord(std::u16string_view text, const TQXCustomMemoStyles& syntax) const;
  /** Before the row loop, once over every row of a definition with keyword regions or a
   *  preprocessor: marks directive rows and pairs the keyword-region rows (nested) into
   *  regions. False when interrupted. */
  bool PrepareRows();
  /** Braces in the code of a row of a language whose blocks are braces: pairs them across rows
   *  with FOpenBraces (the preprocessor's other branches are passed over by the caller). */
  void CountBraces(int row, std::u16string_view text, const TQXCustomMemoStyles& syntax);
  /** The row that closes the outermost brace block the row opens, -1 when none. */
  [[nodiscard]] int BraceClose(int row) const;
  /** The row that opens the outermost brace block the row closes, -1 when none. */
  [[nodiscard]] int BraceOpenOf(int row) const;
  void MarkRegion(int s, int e, int level);
  /** Folds that cross another are taken out, the one less sure of its rows first: a fold by
   *  indentation alone before a region, a region before a fold of a definition or a comment. */
  void KeepFoldsNested();
  void Unmark(int s, int e, std::int32_t id, bool region);
  [[nodiscard]] TDefinition MatchFoldDefinition(int row);
  /** Whether the row's code ends with ";" (before a line comment). */
  [[nodiscard]] bool EndsStatement(std::u16string_view text) const;
  /** Whether the row leaves a parenthesis open (its statement goes on below). */
  [[nodiscard]] bool OpensParenthesis(std::u16string_view text) const;
  [[nodiscard]] std::u16string AutoFoldName(std::u16string_view text) const;
  [[nodiscard]] TCommentResult FindCommentFold(int row);
  void MarkCommentFold(int row, int end);
  [[nodiscard]] bool OneLineNode(int row, const TDefinition& d);
  [[nodiscard]] int FindBeginWordRow(int row, const TDefinition& d, bool* found = nullptr);
  [[nodiscard]] int FindIndentHead(int row);
  [[nodiscard]] int IndentationEnd(int head, int candidate, const TDefinition& d);
  /** One row of the loop; returns the row the scan goes on at. */
  [[nodiscard]] int Step(int i);
  /** Returns the row after which the scan goes on. */
  [[nodiscard]] int FindRegionEnd(int head, const TDefinition& d);
  void MarkFold(int s, int e, int level, TCEListItemType kind, int priority = kSurest);
  [[nodiscard]] std::int32_t IdentityOf(int head);
  void PopSpans();
  [[nodiscard]] static bool Inside(const std::vector<TSpan>& stack, int row) noexcept;

  TFoldScanSource& FSource;
  TFoldScanOptions FOptions;
  TFoldIdSource& FIds;
  const TQXCustomMemoStyles* FSyntax = nullptr;
  const TQXCustomMemoStyles* FDefinitionsOf = nullptr;
  std::vector<TDefinition> FDefinitions;
  TDefinition FDefault;
  int FCount = 0;
  int FLevel = 1;
  int FCurrent = 0;
  int FLastContent = 0;  // the end search's last row with content
  int FRowsVisited = 0;
  // The scan's own copy of what it wrote: levels and end marks are read back row by row.
  std::vector<std::int16_t> FTempLevel;
  std::vector<std::uint8_t> FTempMarks;
  std::vector<TSpan> FNamespaces, FClasses, FMethods;
  std::unordered_map<std::uint64_t, bool> FCodeAt;  // (row, position) -> code
  std::vector<std::uint8_t> FCommentModes;            // per row: comment-row answers, one bit per mode
  std::vector<std::uint8_t> FRowInfo;                 // per row: RowInfo bits
  std::vector<TMarked> FMarked;                       // every fold and region marked, for KeepFoldsNested
  // Brace blocks spanning rows, by PrepareRows (empty for documents without brace languages).
  std::vector<int> FBraceClose, FBraceOpenOf;
  std::vector<int> FOpenBraces;  // while PrepareRows runs: the rows of the braces still open
  const TQXCustomMemoStyles* FCommentModesOf = nullptr;
  // One row's text at a time; the scan reads the same rows over and over.
  int FTextRow = -1;
  std::u16string FText;
};

/** The live fields of a row that the fold-block search reads. */
struct TFoldBlockRow {
  bool NodeHead = false, SelNodeHead = false, Rgn_Begin = false;
  bool NodeEnd = false, SelNodeEnd = false, Rgn_End = false;
  bool Hidden = false;
  std::int32_t NodeTopIdNr = 0;
  std::int32_t SelNodeTopIdNr = 0;
  std::vector<std::int32_t> NodeTopIdNrList;
};

class TFoldBlockSource {
public:
  TFoldBlockSource() = default;
  TFoldBlockSource(const TFoldBlockSource&) = delete;
  TFoldBlockSource& operator=(const TFoldBlockSource&) = delete;
  virtual ~TFoldBlockSource() = default;
  [[nodiscard]] virtual int RowCount() = 0;
  [[nodiscard]] virtual TFoldBlockRow Row(int row) = 0;
};

/** The innermost visible committed fold whose head is at or above `caretRow` and whose end is
 *  at or below it: {head, end}, or {-1, -1}. */
struct TFoldBlock {
  int Start = -1;
  int End = -1;
  bool operator==(const TFoldBlock&) const = default;
};
[[nodiscard]] TFoldBlock FindFoldBlockAt(TFoldBlockSource& rows, int caretRow);

/** A source over an editor, called on the thread that owns it (tests, benchmarks, the main
 *  thread): rows and attributes under the store's lock, syntax and states from its caches. */
class TMemoFoldScanSource : public TFoldScanSource {
public:
  explicit TMemoFoldScanSource(TQXCustomMemo& memo) noexcept : FMemo(memo) {}
  [[nodiscard]] int RowCount() override;
  [[nodiscard]] std::u16string RowText(int row) override;
  [[nodiscard]] TFoldRowFlags RowFlags(int row) override;
  [[nodiscard]] TAttribute* TempAttribute(int row) override;
  std::int32_t ClearTemp() override;
  [[nodiscard]] const TQXCustomMemoStyles* SyntaxAtRow(int row) override;
  bool StateBefore(int row, int column, bool bFresh, TStyle& state) override;
  bool RowStartState(int row, TStyle& state) override;
  [[nodiscard]] bool Interrupted() override { return false; }

protected:
  TQXCustomMemo& FMemo;
};

/** The editor shows documents with embedded languages (the syntax changes from row to row). */
[[nodiscard]] bool HasEmbeddedLanguages(const TQXCustomMemo& memo);
/** The definition in force at the start of the row (main thread); nullptr for a plain editor. */
[[nodiscard]] const TQXCustomMemoStyles* SyntaxAtRowOf(TQXCustomMemo& memo, int row);

/** The options of the editor (main thread). */
[[nodiscard]] TFoldScanOptions FoldScanOptionsOf(const TQXCustomMemo& memo);

/** Every fold and region the rows' Temp fields describe, by head row (for tests and
 *  diagnostics). */
[[nodiscard]] std::vector<TFoldEntry> TempFolds(TQXCustomMemo& memo);

}  // namespace wexo
