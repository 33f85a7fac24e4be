/** @file QXMemoTokenizer.h
 *  The line painter's tokenizer: walks one run of a row from the lexer state at its first
 *  character, recognises blanks, comments, strings, blocks, tags, embedded sections,
 *  here-documents, symbols, numbers, keywords and words, advances the state as it goes and hands
 *  every piece to the painter's segment emitter. The markup and block rules live in
 *  QXMemoTokenizerMarkup.cpp. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "memo/painter/QXMemoTokenizerKeywords.h"
#include "text/linestore/QXLexerState.h"

namespace wexo {

class TLinePainter;
struct TTokenizerPoint;
class TQXCustomMemo;
class TQXCustomMemoStyles;
class TKeyWord;
class TBlock;
class TQXMemoSyntax;

class TLineTokenizer {
public:
  /** The run is Count characters of Text from the painter's CharPos (1-based, in Text). */
  TLineTokenizer(TLinePainter& Painter, const std::u16string& Text, int Count, TStyle& State);
  TLineTokenizer(const TLineTokenizer&) = delete;
  TLineTokenizer& operator=(const TLineTokenizer&) = delete;

  /** Tokenizes and emits the run; EndPos receives the position after the last character handled
   *  when the run ends through the end of the main loop. On return the painter's CharPos is the
   *  row position after the run. */
  void Run(int& EndPos);

  /** Longest word looked up in keyword lists. */
  static constexpr int kMaxWordLength = 50;

private:
  /** What a handler tells the main loop. */
  enum TAnswer : int { aNo = 0, aConsumed = 1, aStop = 2, aDone = 3 };

  // ---- Text access (positions are 1-based within the run) ----
  [[nodiscard]] char16_t At(int p) const noexcept {
    return p >= 1 && p <= FCount ? FRun[static_cast<std::size_t>(p - 1)] : u'\0';
  }
  [[nodiscard]] bool MatchAt(int p, std::u16string_view marker, bool bCaseSensitive) const noexcept;
  /** First position at or after From where marker stands; 0 when none. */
  [[nodiscard]] int Find(int From, std::u16string_view marker, bool bCaseSensitive) const noexcept;
  [[nodiscard]] int FindChar(int From, char16_t c) const noexcept;
  /** The same, for a match that starts before Limit: a search per word must not read the rest of
   *  a long row, or a minified file's row costs its length squared. */
  [[nodiscard]] int FindBefore(int From, int Limit, std::u16string_view marker) const noexcept;
  [[nodiscard]] int FindCharBefore(int From, int Limit, char16_t c) const noexcept;
  /** Notes that what the row draws depends on the text up to run position p: a point of the
   *  row holds only while that text stays. */
  void Reached(int p) const noexcept;
  [[nodiscard]] bool MatchBlock(std::u16string_view marker, int p) const noexcept;
  [[nodiscard]] bool IsEscaped(int p) const noexcept;
  [[nodiscard]] bool OnlyBlanksBefore(int p) const noexcept;
  /** The row is drawn up to the window's right edge (never in the export modes). */
  [[nodiscard]] bool RightEdge() const noexcept { return !FToTheEnd && RightEdgeReached(); }
  [[nodiscard]] bool RightEdgeReached() const noexcept;
  [[nodiscard]] bool StringOpen() const noexcept { return FState.Properties.BracketId >= 0; }
  [[nodiscard]] bool BlockOpen() const noexcept { return FState.Block.Id > 0; }
  [[nodiscard]] bool HereDocOpen() const noexcept {
    return FState.Block.Id == -2 && !FState.Block.HereDocString.empty();
  }
  [[nodiscard]] bool DocTagsDefined() const noexcept;
  [[nodiscard]] char16_t EscapeChar() const noexcept { return FEscape; }

  /** Takes up the state a point of the row kept (instead of the run's start). */
  void Resume(const TTokenizerPoint& Point);
  /** Keeps the state at the loop's top as a point of the row. */
  void NotePoint();

  /** Emits the characters From .. From + Len - 1 with the state as it stands. */
  void Emit(int From, int Len);
  void SetStyles(const TQXCustomMemoStyles* s);
  /** Keeps what the per-token rules read of the definition in force. */
  void TakeStyles() noexcept;
  void Switch(TScriptType t);

  /** The main loop, from CharPos. */
  void Loop(int& EndPos);

  // ---- Handlers ----
  bool DrawBlanks();
  bool DrawEscape();
  /** A regular-expression literal of JavaScript and TypeScript, as the scanner passes it. */
  bool DrawRegExLiteral();
  /** A header name after "#include" ("<map>"), in the string colours as a quoted one. */
  bool DrawHeaderName();
  /** Emits Len characters from CharPos as one token in the string colours and moves past them. */
  void EmitAsString(int Len);
  /** The row as the scanner sees it, for the rules that look past the run. */
  [[nodiscard]] std::u16string_view RowText() const noexcept;
  int DrawComment();
  int StartComment();
  int DrawNestedComment(bool Opening);
  int DrawDocCommentTag(int AtPos, int Last);
  void EmitCommentText(int From, int To);
  int DrawLineComment();
  int StartLineComment(std::u16string_view Opener, int Mode);
  int DrawString();
  /** String text From .. To; PHP variables inside double quotes in their block's colours. */
  void EmitStringText(int From, int To, char16_t Q);
  [[nodiscard]] bool InPhp();
  bool DrawHereDoc();
  /** Here-documents of a definition that declares its HereDocSymbol (shell, Perl, Ruby). */
  bool DrawDeclaredHereDoc();
  bool DrawSymbol();
  int GetWordLength();
  bool DrawKeyword(int WordLen);
  bool DrawNumber();
  /** Length of a literal's type suffix at From ("ul", "f", "_u32"); 0 when none. */
  [[nodiscard]] int NumberSuffixLength(int From) const noexcept;
  int WordRunEnd();

  // ---- Markup and blocks (QXMemoTokenizerMarkup.cpp) ----
  bool DrawAttributeText();
  bool DrawHtmlTag();
  int DrawTagText();
  /** In a plain XML document: the position lies inside a tag (its name, attributes and values
   *  are tokens, not text between tags). */
  [[nodiscard]] bool InsideXmlTag() const noexcept;
  void DrawEntities(int From, int Stop, bool bDotEnds);
  bool DrawScriptDelimiter();
  int DrawBlock();
  /** A block whose Start begins with Opener and is longer starts here ("{$" over the comment
   *  "{", "--[==[" over the line comment "--"): the longer marker wins. */
  [[nodiscard]] bool LongerBlockStarts(std::u16string_view Opener) const;
  int IsBlockRegEx(const std::u16string& Pattern, int From);
  int FindBlockRegEx(const std::u16string& Pattern, int From, int& MatchedLen);
  void PopBlock();
  void TakeBlockFlags(int n);
  [[nodiscard]] bool IsScriptTagStart(int Pos, int Len);
  [[nodiscard]] bool IsScriptTagEnd(int Pos, int Len) const;
  [[nodiscard]] bool IsSvgTagEnd(int Pos, int Len) const;
  void ReportEngineError(std::u16string_view Prefix, std::u16string_view Message);

  /** What the per-token rules ask of the definition in force, worked out once per definition a
   *  run meets instead of once per word: the characters that may begin a marker cutting a word
   *  (block markers, comment openers, escape, quotes), the symbol characters and the first
   *  characters of line-comment openers. Sets of ASCII characters as bits, the rest listed. */
  struct TCharBits {
    std::uint64_t Ascii[2] = {0, 0};
    std::u16string Wide;
    void Add(char16_t c);
    [[nodiscard]] bool Has(char16_t c) const noexcept {
      if (c < 128) return ((Ascii[c >> 6] >> (c & 63u)) & 1u) != 0;
      return !Wide.empty() && Wide.find(c) != std::u16string::npos;
    }
  };
  struct TStylesFacts {
    const TQXCustomMemoStyles* For = nullptr;
    /** A character that may begin a marker GetWordLength cuts a word at. */
    TCharBits WordCut;
    /** A block marker of blanks alone matches anywhere: every word takes the full search. */
    bool WordCutAlways = false;
    /** Styles->Symbols, the NUL character left out as Contains leaves it out. */
    TCharBits Symbols;
    /** A-Z folded first characters of the line-comment openers. */
    TCharBits LineCommentFirst;
    /** A-Z folded first characters of the block comment openers. */
    TCharBits CommentFirst;
    /** First characters (after leading blanks) of the block markers; a pattern block or a
     *  marker of blanks alone may match anywhere. */
    TCharBits BlockFirst;
    bool BlockAnywhere = false;
    /** The editor's delimiters and the blanks: what ends a word. */
    TCharBits WordStop;
    /** The editor's number start characters, a point and a minus: what a number may begin
     *  with. */
    TCharBits NumberStart;
    bool AspOrPhp = false;
    bool PhpName = false;
    /** The keyword groups' words, made when a word is first looked up (checked per run
     *  against the groups' lists and the editor's case mode). */
    mutable TTokenizerKeywords Keywords;
  };
  /** The facts of the definition in force (Styles) and the editor's word and number
   *  characters, kept per thread for the definitions met last and checked against their text
   *  when a run first asks. Asked by every
   *  token: the answer kept for the run is returned without a call. */
  const TStylesFacts& Facts() {
    if (FFacts != nullptr && FFacts->For == Styles) [[likely]]
      return *FFacts;
    return LookUpFacts();
  }
  const TStylesFacts& LookUpFacts();

  /** The keyword table of the definition in force, checked once per run and definition;
   *  nullptr where it cannot answer (more groups than it holds). */
  const TTokenizerKeywords* Keywords() {
    if (FKeywordsFor == Styles) [[likely]]
      return FKeywords;
    return BuildKeywords();
  }
  const TTokenizerKeywords* BuildKeywords();
  /** Quick tests of the character here that every rule they guard makes first. */
  [[nodiscard]] bool StringMayOpen() const noexcept;

  TLinePainter& P;
  TQXCustomMemo& M;
  /** The editor's syntax component (made once with the editor), asked on every word. */
  TQXMemoSyntax& Syn;
  const std::u16string& FText;
  /** Text position of the run's first character, minus one. */
  int FBase = 0;
  std::u16string_view FRun;
  int FCount = 0;
  TStyle& FState;
  /** Next position to tokenize (the painter's CharPos, relative to the run). */
  int CharPos = 1;
  const TQXCustomMemoStyles* Styles = nullptr;
  /** The escape character of Styles (NUL when none). */
  char16_t FEscape = u'\0';
  /** An export mode: no right edge ends the row. */
  bool FToTheEnd = false;
  bool bScriptTagOpen = false;
  bool FHtml = false;
  bool FXml = false;
  bool FMulti = false;
  bool FDefault = false;
  /** The facts of the definition in force for this run (a definition does not change while
   *  a row is drawn). */
  const TStylesFacts* FFacts = nullptr;
  const TQXCustomMemoStyles* FKeywordsFor = nullptr;
  const TTokenizerKeywords* FKeywords = nullptr;
};

}  // namespace wexo
