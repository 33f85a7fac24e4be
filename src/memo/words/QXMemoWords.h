/** @file QXMemoWords.h
 *  Words, tokens and identifiers around a position: the character classes they rest on, the
 *  word, token, identifier and code-expression look-ups, whole-word and tag-name tests, the
 *  structure-line and class look-ups, the small type inference of JavaScript and Python
 *  variables, and the context helpers completion reads (the word or expression left of the
 *  caret, the CSS property and value, the HTML tag around a position, the abbreviation left of
 *  the caret, lookup-key normalisation, declaration tests).
 *
 *  Everything reads rows through TWordRows and never changes text, so the same code runs over
 *  the editor's line store and over plain rows in tests. Positions: rows are 0-based; a "column"
 *  is a 0-based caret column (the character right of it is 1-based index column + 1); an
 *  "index" is 1-based. Walks back through rows stop after a bounded stretch of text. */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/linestore/QXLexerState.h"

namespace wexo {

class TQXCustomMemoStyles;

/** What the helpers read of a document. */
class TWordRows {
public:
  TWordRows() = default;
  TWordRows(const TWordRows&) = delete;
  TWordRows& operator=(const TWordRows&) = delete;
  virtual ~TWordRows() = default;

  [[nodiscard]] virtual int RowCount() const = 0;
  /** The row's text, empty outside the document; valid until the document changes. */
  [[nodiscard]] virtual std::u16string_view Row(int row) const = 0;
  /** The code-structure kind the structure scan gave the row. */
  [[nodiscard]] virtual TCEListItemType RowKind(int /*row*/) const { return TCEListItemType::ceNone; }
  /** The row opens a fold (its NodeHead flag). */
  [[nodiscard]] virtual bool RowIsNodeHead(int /*row*/) const { return false; }
};

/** Rows held in memory (tests, benchmarks, copies). */
class TStringRows final : public TWordRows {
public:
  TStringRows() = default;
  explicit TStringRows(std::vector<std::u16string> rows) : FRows(std::move(rows)) {}
  [[nodiscard]] int RowCount() const override { return static_cast<int>(FRows.size()); }
  [[nodiscard]] std::u16string_view Row(int row) const override {
    return row >= 0 && row < RowCount() ? std::u16string_view(FRows[static_cast<std::size_t>(row)]) : std::u16string_view();
  }
  [[nodiscard]] TCEListItemType RowKind(int row) const override {
    return row >= 0 && static_cast<std::size_t>(row) < FKinds.size() ? FKinds[static_cast<std::size_t>(row)]
                                                                       : TCEListItemType::ceNone;
  }
  [[nodiscard]] bool RowIsNodeHead(int row) const override {
    return row >= 0 && static_cast<std::size_t>(row) < FHeads.size() && FHeads[static_cast<std::size_t>(row)];
  }
  void SetKind(int row, TCEListItemType kind, bool bNodeHead = false) {
    if (row < 0) return;
    if (FKinds.size() <= static_cast<std::size_t>(row)) FKinds.resize(static_cast<std::size_t>(row) + 1);
    if (FHeads.size() <= static_cast<std::size_t>(row)) FHeads.resize(static_cast<std::size_t>(row) + 1);
    FKinds[static_cast<std::size_t>(row)] = kind;
    FHeads[static_cast<std::size_t>(row)] = bNodeHead;
  }
  std::vector<std::u16string>& Rows() noexcept { return FRows; }

private:
  std::vector<std::u16string> FRows;
  std::vector<TCEListItemType> FKinds;
  std::vector<bool> FHeads;
};

/** The document's settings the character classes depend on. */
struct TWordSettings {
  /** The loaded definition (the editor's own, not an embedded one); nullptr without one. */
  const TQXCustomMemoStyles* Syntax = nullptr;
  /** The HTML definition of an HTML document (word-completion tokens read its symbols). */
  const TQXCustomMemoStyles* HtmlSyntax = nullptr;
  std::u16string CachedDelimiters;
  std::u16string UserDelimiters;
  bool IsHtml = false;
};

/** The caret and the anchor of the open completion list (FDotPoint). */
struct TWordCaret {
  int X = 0;
  int Y = 0;
  int DotX = 0;
  int DotY = 0;
};

/** How far the walks back through rows go before they give up (a huge document without the
 *  character they look for must not stall a key). */
struct TWordBudget {
  int MaxRows = 20000;
  long long MaxChars = 1 << 20;
};

class TMemoWords {
public:
  TMemoWords(const TWordRows& rows, TWordSettings settings, TWordCaret caret, TWordBudget budget = {});

  // ---- Character classes ----------------------------------------------------------------------
  [[nodiscard]] static bool IsWordSeparatorChar(char16_t c) noexcept;
  [[nodiscard]] bool IsTokenSeparator(char16_t c) const noexcept;
  [[nodiscard]] bool IsSymbolBoundary(char16_t c) const noexcept;
  [[nodiscard]] static bool IsBlankChar(char16_t c) noexcept;
  [[nodiscard]] static bool CharIsWhiteSpace(char16_t c, bool bIncludeTab) noexcept;
  [[nodiscard]] static bool IsIdentifierChar(char16_t c) noexcept;
  [[nodiscard]] static bool IsWholeWordDelimiter(char16_t c) noexcept;
  [[nodiscard]] static bool IsTagNameDelimiter(char16_t c) noexcept;

  // ---- Words, tokens and identifiers ----------------------------------------------------------
  /** The space-delimited word around the caret ("<" and ">" also stop it in HTML). */
  [[nodiscard]] std::u16string FullWordAtCursor() const;
  [[nodiscard]] std::u16string FullWordAtXY(int x, int Y) const;
  [[nodiscard]] std::u16string TokenAtXY(int x, int Y, bool bSymbolBoundary) const;
  [[nodiscard]] std::u16string TokenAtCursor() const { return TokenAtXY(FCaret.X, FCaret.Y, false); }
  /** The token that ends at column x of row Y. */
  [[nodiscard]] std::u16string TokenAtLeftOfXY(int x, int Y, bool bCheckLeftPoint, bool bWordComplete,
                                               std::u16string_view strAllow) const;
  [[nodiscard]] int FindBeginOfToken() const;
  /** The column after the identifier right of the caret; bracket gets the "(", "[" or "{" that
   *  directly follows it, else empty. */
  [[nodiscard]] int FindEndOfIdentifier(std::u16string& bracket) const;
  [[nodiscard]] std::u16string IdentifierAtCursor() const;
  /** The code expression at column cx of row cy with bracket contents folded away ("a().d"),
   *  and its start column in the folded text. */
  [[nodiscard]] std::u16string CodeAtPosXY(int cx, int cy, int& xstart) const;
  [[nodiscard]] bool IsWholeWordAt(int line, int col, int len) const;
  [[nodiscard]] static bool IsWholeWordInText(std::u16string_view text, int index, int len) noexcept;
  [[nodiscard]] bool IsTagNameAt(int line, int col) const;

  // ---- Structure and classes ------------------------------------------------------------------
  [[nodiscard]] int FindMethodStartLine(int Y) const;
  [[nodiscard]] std::u16string FindMethodClass(int nStart) const;
  [[nodiscard]] static std::u16string ExtractClassName(std::u16string_view text);
  /** Where FindClassMethod finds the name: (row, 0-based column), or row -1. codeAt tells
   *  whether a position (row, 0-based column) lies in code (neither comment nor string). */
  struct TFoundName {
    int Row = -1;
    int Column = 0;
  };
  template <class CodeAt>
  [[nodiscard]] TFoundName FindClassMethodPosition(std::u16string_view sClass, std::u16string_view sMethod, int nStart,
                                                   CodeAt codeAt) const;
  /** The type of the variable that starts expr ("s.len": the last assignment of s above line),
   *  as typePrefix ("string."); JavaScript and Python only. line -1: the caret row. */
  bool InferVariableType(std::u16string_view expr, std::u16string& typePrefix, std::u16string_view syntaxName,
                         int line) const;

  // ---- Completion context ---------------------------------------------------------------------
  [[nodiscard]] std::u16string LeftWordAtXY(int x, int Line, bool bCheckTokenBoundary, bool bNoTokenCheck,
                                            bool bIgnoreLeftSpace) const;
  [[nodiscard]] std::u16string LeftWordAtCursor(bool bCheckTokenBoundary, bool bNoTokenCheck, bool bIgnoreLeftSpace) const {
    return LeftWordAtXY(FCaret.X, FCaret.Y, bCheckTokenBoundary, bNoTokenCheck, bIgnoreLeftSpace);
  }
  /** The expression left of the caret for member completion ("foo().ba", "color:"). */
  [[nodiscard]] std::u16string LeftAutoCompleteWordAtCursor(std::u16string_view scType) const;
  /** The CSS property with its colon and the value typed, or no property and the word typed. */
  void GetCssCompletionContext(std::u16string& sProperty, std::u16string& sTyped) const;
  /** The name of the HTML tag around (Line, 1-based Col); Line and Col become its first
   *  character. With bCaretRule the name being typed at the start position gives nothing. */
  [[nodiscard]] std::u16string GetTagNameAt(int& Line, int& Col, bool bCaretRule) const;
  [[nodiscard]] std::u16string LeftAbbreviationAtCursor() const;
  [[nodiscard]] bool IsCaretAfterTagOpen() const;
  [[nodiscard]] static std::u16string NormalizeCompletionKey(std::u16string_view Text);
  [[nodiscard]] bool IsDeclarationAt(int Line, int Col, std::u16string_view Name) const;
  [[nodiscard]] bool IsClassNameAt(int Line, int Col, std::u16string_view Name) const;

  /** The separators of document words: the definition's symbols (or the delimiters without
   *  one) with space, tab, apostrophe and double quote. */
  [[nodiscard]] std::u16string DocumentWordSeparators() const;

  [[nodiscard]] const TWordCaret& Caret() const noexcept { return FCaret; }
  [[nodiscard]] const TWordSettings& Settings() const noexcept { return FSettings; }
  [[nodiscard]] const TWordRows& Rows() const noexcept { return FRows; }

private:
  [[nodiscard]] int CaretRow() const;
  /** Name at 1-based Col of the row starts the row or follows one of `before`, and ends the row
   *  or is followed by one of `after`. */
  [[nodiscard]] bool NameStandsAt(int Line, int Col, std::u16string_view Name, std::u16string_view before,
                                  std::u16string_view after) const;
  [[nodiscard]] bool HasSymbols() const noexcept;

  const TWordRows& FRows;
  TWordSettings FSettings;
  TWordCaret FCaret;
  TWordBudget FBudget;
};

/** Case-insensitive match of `sub` at 0-based position `at` of `text`, as the line store's
 *  case-insensitive search compares (a character matches the pattern character's upper- or
 *  lower-case form). */
[[nodiscard]] bool MatchTextAt(std::u16string_view sub, std::u16string_view text, std::size_t at) noexcept;
/** The same test for a whole prefix: text begins with sub. */
[[nodiscard]] inline bool StartsWithText(std::u16string_view text, std::u16string_view sub) noexcept {
  return MatchTextAt(sub, text, 0);
}

template <class CodeAt>
TMemoWords::TFoundName TMemoWords::FindClassMethodPosition(std::u16string_view sClass, std::u16string_view sMethod,
                                                           int nStart, CodeAt codeAt) const {
  TFoundName found;
  std::u16string cls(sClass), method(sMethod);
  if (cls.empty() && method.empty()) return found;
  const int count = FRows.RowCount();
  long long spent = 0;
  for (int row = std::max(nStart, 0); row < count; ++row) {
    const std::u16string_view text = FRows.Row(row);
    spent += static_cast<long long>(text.size()) + 1;
    if (spent > FBudget.MaxChars * 8) break;
    const std::u16string& name = cls.empty() ? method : cls;
    for (std::size_t at = 0; at + name.size() <= text.size(); ++at) {
      if (!MatchTextAt(name, text, at)) continue;
      if (!IsWholeWordInText(text, static_cast<int>(at) + 1, static_cast<int>(name.size()))) continue;
      if (!codeAt(row, static_cast<int>(at))) continue;
      if (!cls.empty() && !method.empty()) {
        cls.clear();  // the class is found; the method follows on a later row
        break;
      }
      found.Row = row;
      found.Column = static_cast<int>(at);
      return found;
    }
  }
  return found;
}

}  // namespace wexo
