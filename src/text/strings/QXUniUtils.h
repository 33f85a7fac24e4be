/** @file QXUniUtils.h
 *  UTF-16 string routines for the line store, the editor, the syntax engine and the search:
 *  forward and backward search (exact, case-insensitive, "?" wildcard in the searched text),
 *  comparison, case conversion, replacing, fuzzy finding, tab expansion and compression, white
 *  space, buffer helpers, character-class and UTF-8 tests and the visible-character views.
 *
 *  Conventions shared by every routine:
 *  - a character is one UTF-16 code unit (a surrogate pair is two characters);
 *  - positions are 1-based and 0 means "not found";
 *  - a buffer is a string whose first `len` characters are the text; no routine reads or writes
 *    outside the string it is given, whatever `len` says;
 *  - case conversion maps each code unit on its own with the simple Unicode mappings, so a
 *    converted string always keeps its length (and every position in it stays valid).
 *  The routines keep no state apart from the two regular-expression hooks and may be called
 *  from any thread. */
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {

/** Flags of WStringReplace; only rfReplaceAll is honoured (the search is always exact). */
enum TReplaceFlag : unsigned { rfReplaceAll = 1u << 0, rfIgnoreCase = 1u << 1 };
using TReplaceFlags = unsigned;

/** A regular-expression search handed to the host: (find text, buffer, buffer length, start,
 *  var expression found, var position found). */
using TRegExMemoFindEvent =
    std::function<void(std::u16string_view sFind, std::u16string_view sBuf, int lenBuf, int index,
                       std::u16string& sFindExpr, int& nFindPos)>;
/** A regular-expression replace handed to the host: (find text, replacement, buffer, buffer
 *  length, var result text). */
using TRegExMemoReplaceEvent =
    std::function<void(std::u16string_view sFind, std::u16string_view sReplace, std::u16string_view sBuf,
                       int lenBuf, std::u16string& sResult)>;

/** The value of a hexadecimal digit (either case), or -1 for any other character. */
[[nodiscard]] inline constexpr int HexDigitValue(char16_t c) noexcept {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

/** Bytes that LooksLikeUtf8 looks at, at most. */
inline constexpr std::size_t kLooksLikeUtf8Limit = 50000;

// ---- Forward search in strings ---------------------------------------------------------------
// A start below 0 gives 0, a start of 0 counts as 1. A limit above 0 is the last column a match
// may end on; 0 or below means the end of the string. An empty pattern gives 0.

/** Exact; with bWild a "?" in `s` matches any character of `sub`. */
[[nodiscard]] int WidePosRange(std::u16string_view sub, std::u16string_view s, int start, int limit,
                               bool bWild = false) noexcept;
/** Case-insensitive: a character of `s` matches when it equals the pattern character's upper- or
 *  lower-case form. */
[[nodiscard]] int WidePosRangeText(std::u16string_view sub, std::u16string_view s, int start, int limit);
[[nodiscard]] int WideCharPosRange(char16_t ch, std::u16string_view s, int start, int limit) noexcept;
[[nodiscard]] int WideCharPosRangeText(char16_t ch, std::u16string_view s, int start, int limit) noexcept;
/** WidePosRangeText when bCaseInsensitive, else WidePosRange without wildcard. */
[[nodiscard]] int WidePosEx(std::u16string_view sub, std::u16string_view s, int start, int limit,
                            bool bCaseInsensitive);
[[nodiscard]] int WidePosText(std::u16string_view sub, std::u16string_view s, int start);
[[nodiscard]] int WideCharPosText(char16_t ch, std::u16string_view s, int start) noexcept;
[[nodiscard]] int WidePosFrom(std::u16string_view sub, std::u16string_view s, int start,
                              bool bWild = false) noexcept;
/** Case-insensitive for the letters a..z and A..Z only. */
[[nodiscard]] int WidePosTextAscii(std::u16string_view sub, std::u16string_view s, int start) noexcept;

// ---- Backward search ------------------------------------------------------------------------

/** The largest p with end <= p <= start at which `sub` starts (exact). A start beyond the last
 *  possible match is lowered to it; an end of 0 or below, or beyond the string, counts as 1. */
[[nodiscard]] int WideBackPosEx(std::u16string_view sub, std::u16string_view s, int start, int end) noexcept;
/** The last occurrence of `sub` in `s`. */
[[nodiscard]] int WideBackPos(std::u16string_view sub, std::u16string_view s) noexcept;
/** Case-insensitive: the largest p >= 1 whose match ends at or before column `start`, within
 *  the first `lengthLimit` characters (the whole string when 0 or below). */
[[nodiscard]] int WideBackPosText(std::u16string_view sub, std::u16string_view s, int start, int lengthLimit);

// ---- Comparison and case --------------------------------------------------------------------

/** True when both are null, False when one is; else whether the first `count` characters agree
 *  (exactly with bCase, else after lower-casing each character). */
[[nodiscard]] bool WideCompareBuffers(const char16_t* p, const char16_t* q, int count, bool bCase) noexcept;
/** Whether characters Index .. Index + len - 1 of both strings exist and agree. */
[[nodiscard]] bool WideCompareAt(std::u16string_view s1, std::u16string_view s2, int Index, int len,
                                 bool bCase) noexcept;
/** The first index in 0 .. high whose string equals `s` by the locale's case-sensitive
 *  collation; -1 when none. */
[[nodiscard]] int WideIndexOfStr(std::u16string_view s, std::span<const std::u16string> list, int high);
[[nodiscard]] int WideIndexOfStr(std::u16string_view s, std::initializer_list<std::u16string_view> list,
                                 int high);
[[nodiscard]] std::u16string WideLowerCopy(std::u16string_view s);
[[nodiscard]] std::u16string WideUpperCopy(std::u16string_view s);

// ---- Tabs, characters and buffers -----------------------------------------------------------

/** Every tab replaced by SpaceChar up to the next multiple of TabSize (a TabSize below 1 counts
 *  as 1); bChanged tells whether `S` held a tab. */
[[nodiscard]] std::u16string ExpandTabs(std::u16string_view S, int TabSize, bool& bChanged,
                                        char16_t SpaceChar = u' ');
/** The run of c1 at the start of `s` becomes c2. */
void ReplaceLeadingChar(std::u16string& s, char16_t c1, char16_t c2) noexcept;
void ReplaceAllChars(std::u16string& s, char16_t c1, char16_t c2) noexcept;
/** Copies `count` code units; the ranges may overlap. */
void MoveWideChars(const char16_t* source, char16_t* dest, std::ptrdiff_t count) noexcept;
/** Sets the length to n when n is above 0 (cutting or extending with U+0000). */
void WSetLength(std::u16string& s, int n);

// ---- Encoding tests -------------------------------------------------------------------------

/** Whether a block of 8-bit text looks like UTF-8. Only the first kLooksLikeUtf8Limit bytes
 *  decide. It needs more continuation bytes after lead bytes than after ASCII bytes, and every
 *  sequence well formed by RFC 3629; a sequence cut off by the limit (not by the end of `bytes`)
 *  counts as well formed. isPlain becomes True when no byte after the first is 0x80 or above; it
 *  is left alone for blocks of 0 or 1 byte. */
[[nodiscard]] bool LooksLikeUtf8(std::string_view bytes, bool& isPlain) noexcept;
/** Whether every sequence of `bytes` is well formed by RFC 3629; one that runs past the end
 *  counts as well formed when `cutOff` says that more bytes follow. */
[[nodiscard]] bool IsWellFormedUtf8(std::string_view bytes, bool cutOff) noexcept;

// ---- Visible characters (in place) ----------------------------------------------------------

/** Control characters as glyphs, U+007F .. U+00FF as the bytes of that value in `codePage` (0 the
 *  system ANSI code page, 1 the OEM code page), breaks as markers when bBreaks. */
void ShowControlChars(std::span<char16_t> s, bool bBreaks, int codePage);
inline void ShowControlChars(std::u16string& s, bool bBreaks, int codePage) {
  ShowControlChars(std::span<char16_t>(s), bBreaks, codePage);
}
/** Control characters as ".", U+0080 .. U+009F as Windows-1252 reads those bytes. */
void ShowControlCharsAnsi(std::span<char16_t> s, bool bBreaks);
inline void ShowControlCharsAnsi(std::u16string& s, bool bBreaks) {
  ShowControlCharsAnsi(std::span<char16_t>(s), bBreaks);
}
/** Spaces, tabs and control characters made visible; bOEM shows U+007F .. U+00FE as code page
 *  437 reads those bytes. */
void ShowWhitespace(std::u16string& s, bool bSpaces, bool bOEM, bool bTab);

/** Class methods only; never instantiated. */
class TQXUniUtils {
public:
  TQXUniUtils() = delete;

  // Forward search in strings.
  [[nodiscard]] static int WPosEx(std::u16string_view SubStr, std::u16string_view S, int Offset,
                                  bool bWildcards = false) noexcept;
  /** The flag has no effect on a single character. */
  [[nodiscard]] static int WPosEx(char16_t ch, std::u16string_view S, int Offset, bool bWildcards = false) noexcept;
  [[nodiscard]] static int WNCPosEx(std::u16string_view SubStr, std::u16string_view S, int Offset);
  [[nodiscard]] static int WNCPosEx(char16_t ch, std::u16string_view S, int Offset) noexcept;
  [[nodiscard]] static int NCPosEx(std::u16string_view SubStr, std::u16string_view S, int Offset) noexcept;
  /** The first position of SubStr in the tail of S from StartIndex on, as a position in S. */
  [[nodiscard]] static int WPosEx2(std::u16string_view SubStr, std::u16string_view S, int StartIndex) noexcept;
  /** Case-insensitive when bLowerCase, else exact; `max` is the limit column. */
  [[nodiscard]] static int WTextPos(std::u16string_view sub, std::u16string_view s, int index, int max,
                                    bool bLowerCase);
  [[nodiscard]] static int WTextPos(char16_t ch, std::u16string_view s, int index, int max,
                                    bool bLowerCase) noexcept;

  // Forward search in buffers of `len` characters. The substring forms give 0 when the buffer
  // is shorter than `len`, when `len` is shorter than the pattern or when the pattern cannot fit
  // between Offset and `len`; the character forms stop at `len` and at the end of the buffer.
  [[nodiscard]] static int WPosExBuffer(std::u16string_view SubStr, std::u16string_view s, int len, int Offset,
                                        bool bWildcards = false) noexcept;
  [[nodiscard]] static int WPosExBuffer(char16_t ch, std::u16string_view s, int len, int Offset,
                                        bool bWildcards = false) noexcept;
  [[nodiscard]] static int WNCPosExBuffer(std::u16string_view SubStr, std::u16string_view S, int len, int Offset);
  [[nodiscard]] static int WNCPosExBuffer(char16_t ch, std::u16string_view S, int len, int Offset) noexcept;
  [[nodiscard]] static int WTextPos(std::u16string_view sub, std::u16string_view s, int len, int index, int max,
                                    bool bLowerCase);
  [[nodiscard]] static int WTextPos(char16_t ch, std::u16string_view s, int len, int index, int max,
                                    bool bLowerCase) noexcept;

  // Backward search in buffers: the largest p >= 1 whose match ends at or before column Offset
  // (an Offset beyond `len` counts as `len`).
  [[nodiscard]] static int WRPosExBuffer(std::u16string_view SubStr, std::u16string_view S, int len,
                                         int Offset) noexcept;
  [[nodiscard]] static int WNCRPosExBuffer(std::u16string_view SubStr, std::u16string_view S, int len, int Offset);

  /** The first CR or LF at or after Offset; len becomes 2 for CR LF, 1 for a lone break and 0
   *  when there is none. */
  [[nodiscard]] static int WPosLFCR(std::u16string_view S, int Offset, int& len) noexcept;
  /** Non-overlapping exact occurrences, left to right. */
  [[nodiscard]] static int WCountStringsInString(std::u16string_view sub, std::u16string_view s) noexcept;

  // Comparison.
  /** Null rules as WideCompareBuffers; without bCase a character of P2 may also equal the
   *  lower- or upper-case form of P1's character. */
  [[nodiscard]] static bool QXWStrLComp(const char16_t* P1, const char16_t* P2, int Len, bool bCase) noexcept;
  /** Equal, and not empty. */
  [[nodiscard]] static bool QXWideStrComp(std::u16string_view s1, std::u16string_view s2) noexcept;
  /** s1 is not empty and s2 begins with it. */
  [[nodiscard]] static bool QXWideLStrComp(std::u16string_view s1, std::u16string_view s2) noexcept;
  [[nodiscard]] static bool CompInStrings(std::u16string_view s1, std::u16string_view s2, int Index, int len,
                                          bool bCase) noexcept;
  /** Edit distance with unit costs, characters compared exactly. */
  [[nodiscard]] static int LevenshteinDistance(std::u16string_view s, std::u16string_view t);
  /** True when the characters of `sub` occur in `s` in order (case-insensitive); then eDistance
   *  is the edit distance of the two whole strings. The positions found are appended to inList. */
  static bool WNCFuzzyFind(std::u16string_view sub, std::u16string_view s, int& eDistance,
                           std::vector<int>* inList = nullptr);

  // Case.
  [[nodiscard]] static std::u16string QXWideLowercase(std::u16string_view s);
  [[nodiscard]] static std::u16string QXWideUppercase(std::u16string_view s);
  /** Upper-case letters lowered, everything else raised. */
  [[nodiscard]] static std::u16string QXWideInvertCase(std::u16string_view s);
  /** Gives sReplace the letter case of sFind, letter by letter. */
  static void MatchCase(std::u16string_view sFind, std::u16string& sReplace);

  // Replacing and the regular-expression hooks.
  /** Exact replace of the first (or, with rfReplaceAll, every) occurrence of Search. */
  [[nodiscard]] static std::u16string WStringReplace(std::u16string_view S, std::u16string_view Search,
                                                     std::u16string_view Replace, TReplaceFlags Flags);
  /** The find hook's position for SubStr in S from `start`; -1 (and sx empty) without a hook. */
  static int PosRegEx(std::u16string_view SubStr, std::u16string_view S, int start, std::u16string& sx);
  /** The replace hook's result; S itself without a hook. */
  [[nodiscard]] static std::u16string RegExReplace(std::u16string_view sFind, std::u16string_view sReplace,
                                                   std::u16string_view S);
  /** Installs (or, with an empty function, removes) a hook. */
  static void SetRegExFindHook(TRegExMemoFindEvent Hook);
  static void SetRegExReplaceHook(TRegExMemoReplaceEvent Hook);

  // Tabs.
  [[nodiscard]] static std::u16string WConvertTabToSpace(std::u16string_view S, int TabSize, bool& bChanged,
                                                         char16_t SpaceChar = u' ');
  /** Expands the tabs of the first `len` characters of S through ST back into S and returns the
   *  new length; either buffer that is too short grows to the needed length + 200. */
  static int WConvertTabToSpaceB(std::u16string& S, std::u16string& ST, int len, int TabSize, bool& bChanged,
                                 char16_t SpaceChar = u' ');
  /** Runs of spaces that reach a tab stop become tabs (only the leading run with bLeading). */
  [[nodiscard]] static std::u16string WConvertSpaceToTab(std::u16string_view S, int TabSize, bool bLeading,
                                                         bool& bChanged);
  [[nodiscard]] static int WCalcTabs(std::u16string_view s) noexcept;
  /** 1 + the number of line breaks (CR LF, CR and LF each count once). */
  [[nodiscard]] static int WCalcLines(std::u16string_view s) noexcept;

  // White space and special characters.
  /** Without trailing characters up to U+0020 and U+00A0. */
  [[nodiscard]] static std::u16string WRemoveTrailing(std::u16string_view s, bool& bChanged);
  /** Without U+200B, U+200C, U+200D and U+FEFF. */
  [[nodiscard]] static std::u16string WRemoveZeroWidthSpaces(std::u16string_view S, bool& bChanged);
  /** Trims tab, space and U+00A0 from both ends of the first `len` characters and moves the
   *  rest to the start. */
  static void WideTrimBuffer(std::u16string& S, int& len) noexcept;
  static void WSubstituteCharsB(std::u16string& s, int len, char16_t cs, char16_t cr) noexcept;
  /** Every white-space character but the tab becomes `cr`. */
  static void WSubstituteWhiteSpace(std::u16string& s, int len, char16_t cr) noexcept;

  // Buffer helpers.
  static void WMove(const char16_t* Source, char16_t* Dest, std::ptrdiff_t Count) noexcept;
  static void FillWideChar(char16_t* Buffer, std::ptrdiff_t Count, char16_t Value) noexcept;
  /** Inserts Sub before position x of the first `len` characters and returns the new length;
   *  the buffer grows when it lacks the room. */
  static int WInsert(std::u16string_view Sub, int x, std::u16string& S, int len);
  /** Removes `l` characters at position x of the first `len` characters and returns the new
   *  length; a range reaching past `len` is cut there. */
  static int WDelete(std::u16string& S, int len, int x, int l) noexcept;
  [[nodiscard]] static std::u16string WBCopy(std::u16string_view S, int index, int len);
  static void StrRemoveRight(std::u16string& s, int len);
  /** Unit for unit: each byte widened, each code unit cut to its low byte. */
  [[nodiscard]] static std::u16string ASCIITostring(std::string_view s);
  [[nodiscard]] static std::string stringToASCII(std::u16string_view w);

  // Character classes (True for an empty range).
  [[nodiscard]] static bool IsAnsi(std::u16string_view w, int len) noexcept;
  [[nodiscard]] static bool IsBufferAnsi(std::u16string_view w, int len) noexcept;
  [[nodiscard]] static bool IsStringAnsi(std::u16string_view w) noexcept;
  [[nodiscard]] static bool IsBufferAnsiBetween(std::u16string_view w, int len, int x1, int x2) noexcept;
  [[nodiscard]] static bool IsStringAnsiBetween(std::u16string_view w, int x1, int x2) noexcept;
  /** At least one tab, space, digit or ASCII letter. */
  [[nodiscard]] static bool IsAlphaNumeric(std::u16string_view w) noexcept;

  /** False for a missing file; else whether continuation bytes follow lead bytes at least as
   *  often as ASCII bytes (pairs counted inside 128-byte blocks). Throws platform::FileError
   *  when the file exists but cannot be read. */
  [[nodiscard]] static bool FileMayBeUTF8(const std::string& FileName);

  /** ShowWhitespace over the first `len` characters, with bAscii for bOEM; the tab has no marker
   *  of its own and shows as a control glyph with bViewTab or bAscii. */
  static void WSubstituteControlCharsB(std::u16string& s, int len, bool bViewSpaces, bool bAscii,
                                       bool bViewTab) noexcept;

private:
  static int WBufPosRange(std::u16string_view sub, std::u16string_view buf, int len, int start, int limit,
                          bool bWild) noexcept;
  static int WBufPosRangeText(std::u16string_view sub, std::u16string_view buf, int len, int start, int limit);
  static int WBufCharPosRange(char16_t ch, std::u16string_view buf, int len, int start, int limit) noexcept;
  static int WBufCharPosRangeText(char16_t ch, std::u16string_view buf, int len, int start, int limit) noexcept;
};

}  // namespace wexo
