// Typing aids: closing brackets, quotes, blocks and tags, stepping over a closer that is already
// there, enclosing a selection in a typed pair. Each aid reads the switches, the syntax at the
// caret and the lexer state there at the moment of the key; one that does not apply leaves the
// character to the normal typing path.
#include <algorithm>
#include <string>

#include "memo/control/QXCustomMemo.h"

namespace wexo {

namespace {

constexpr std::u16string_view kTextBraceStart = u"({[\"";
constexpr std::u16string_view kTextBraceEnd = u")}]\"";

bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }
bool IsAsciiAlnum(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsWordChar(char16_t c) { return IsAsciiAlnum(c) || c == u'_' || c > 0x7F; }

/** The closer of an opener that EncloseSelection may use, or 0. */
char16_t EncloseCloser(char16_t c, bool parentheses, bool quotes) {
  if (parentheses) {
    if (c == u'(') return u')';
    if (c == u'[') return u']';
    if (c == u'{') return u'}';
  }
  if (quotes) {
    if (c == u'\'' || c == u'"' || c == u'`') return c;
    if (c == u'\u2018') return u'\u2019';
    if (c == u'\u201C') return u'\u201D';
  }
  return 0;
}

}  // namespace

TQXCustomMemo::TTypingAidState TQXCustomMemo::TypingAidStateAt(int x, int Y) const {
  if (OnTypingAidState) return OnTypingAidState(x, Y);
  return {};
}

std::u16string TQXCustomMemo::LeftWordAtCursor() const {
  if (Lines().Count() == 0) return {};
  const std::u16string_view row = Lines().GetLineView(std::clamp(FCurY, 0, Lines().Count() - 1));
  const int end = std::clamp(FCurX, 0, static_cast<int>(row.size()));
  int start = end;
  while (start > 0 && IsWordChar(row[static_cast<std::size_t>(start) - 1])) --start;
  return std::u16string(row.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

namespace {

/** What both brace aids share; `state` is nullptr without a syntax (every position allowed). */
struct BraceAid {
  TQXCustomMemo& memo;
  std::u16string_view start, end;
  bool withState;

  [[nodiscard]] std::u16string_view Row() const { return memo.Lines().GetLineView(memo.CurY()); }
  [[nodiscard]] char16_t At(int x) const {
    const std::u16string_view row = Row();
    return x >= 0 && x < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(x)] : char16_t(0);
  }
  void Type(char16_t c) const {
    const bool carets = memo.HasMultiCarets();
    if (memo.Overwrite()) {
      if (carets) memo.MultiEditOverwriteChar(c);
      else memo.OverwriteChar(c);
    } else {
      if (carets) memo.MultiEditInsertChar(c);
      else memo.InsertChar(c);
    }
  }
  /** Where a pair may be closed or stepped over. */
  [[nodiscard]] bool Allowed(int x) const {
    if (!withState) return true;
    const TQXCustomMemo::TTypingAidState st = memo.TypingAidStateAt(x, memo.CurY());
    if (!st.CodePosition()) return false;
    if (memo.IsHtml() && !st.Flag10 && !st.InTag) return false;
    if (memo.XML() && st.BlockId < 0) return false;
    return true;
  }
  [[nodiscard]] bool InTag(int x) const { return withState && memo.TypingAidStateAt(x, memo.CurY()).InTag; }
  /** The caret stands between an opener and the closer wc: it steps over the closer. */
  bool StepOver(char16_t wc) const {
    const std::size_t q = end.find(wc);
    if (q == std::u16string_view::npos || q >= start.size()) return false;
    const int x = memo.CurX();
    const int n = static_cast<int>(Row().size());
    if (x <= 0 || x >= n || At(x - 1) != start[q] || At(x) != wc) return false;
    memo.SetTextCursor(x + 1, memo.CurY(), true);
    return true;
  }

  bool Run(char16_t wc) const {
    if (memo.Lines().Count() == 0) return false;
    const std::size_t p = start.find(wc);
    if (p != std::u16string_view::npos && p < end.size()) {
      const bool allow = Allowed(memo.CurX());
      if (allow && StepOver(wc)) return true;
      const char16_t d = At(memo.CurX() - 1);
      Type(wc);
      const int n = static_cast<int>(Row().size());
      const int c = memo.CurX();
      const char16_t next = At(c);
      if (c <= n && IsQuote(wc) && (IsAsciiAlnum(d) || d > 0xFF)) return true;  // an apostrophe in a word
      if (c < n && !memo.IsBlankChar(next) && !IsQuote(wc)) return true;        // an opener before text
      if (c < n && IsQuote(wc) && !InTag(c) && (end.find(next) == std::u16string_view::npos || IsQuote(next))) return true;
      if (allow) {
        Type(end[p]);
        memo.SetTextCursor(memo.CurX() - 1, memo.CurY(), true);
      }
      return true;
    }
    if (memo.CurX() > 0 && end.find(wc) != std::u16string_view::npos && Allowed(memo.CurX())) return StepOver(wc);
    return false;
  }
};

}  // namespace

bool TQXCustomMemo::AutoCloseBrace(char16_t wc) {
  const TTypingAidSyntax* syntax = TypingAidSyntax();
  if (!FAutoCloseBraces || syntax == nullptr || syntax->AutoCloseBraceStart.empty() || syntax->AutoCloseBraceEnd.empty())
    return false;
  if (FReadOnly || !CanModify()) return false;
  return BraceAid{*this, syntax->AutoCloseBraceStart, syntax->AutoCloseBraceEnd, true}.Run(wc);
}

bool TQXCustomMemo::AutoCloseBraceText(char16_t wc) {
  if (!FAutoCloseBracesText || FReadOnly || !CanModify()) return false;
  return BraceAid{*this, kTextBraceStart, kTextBraceEnd, false}.Run(wc);
}

void TQXCustomMemo::AutoCloseBlock(char16_t wc) {
  const TTypingAidSyntax* syntax = TypingAidSyntax();
  if (!FAutoCloseBlocks || syntax == nullptr || syntax->AutoCloseBlockStart.empty() || syntax->AutoCloseBlockEnd.empty())
    return;
  if (FReadOnly || !CanModify() || Lines().Count() == 0) return;
  const std::u16string_view startWord = syntax->AutoCloseBlockStart;
  if (wc != startWord.back()) return;
  const int Y = std::clamp(FCurY, 0, Lines().Count() - 1);
  const std::u16string_view row = Lines().GetLineView(Y);
  const int x = FCurX;
  const int n = static_cast<int>(row.size());
  const int from = x - static_cast<int>(startWord.size());
  // The start word stands whole left of the caret (a word start not glued to a longer word).
  if (from < 0 || x > n || row.substr(static_cast<std::size_t>(from), startWord.size()) != startWord) return;
  if (IsWordChar(startWord.front()) && from > 0 && IsWordChar(row[static_cast<std::size_t>(from) - 1])) return;
  if (x < n && !IsBlankChar(row[static_cast<std::size_t>(x)])) return;
  const TTypingAidState st = TypingAidStateAt(x - 1, Y);
  if (!st.CodePosition() || st.InTag) return;
  if (FAutoBlockOnLine) {
    // The caret stays in front of the inserted end (right of the start word).
    InsertSelection(syntax->AutoCloseBlockEnd, false, false, false, false, false, false);
    SetTextCursor(x, Y, true);
    return;
  }
  std::size_t lead = 0;
  while (lead < row.size() && (row[lead] == u' ' || row[lead] == u'\t')) ++lead;
  const std::u16string ind(row.substr(0, lead));
  std::u16string inner = ind + u'\t';
  if (FTabAsSpaces) {
    std::u16string spaces;
    const int tab = std::max(FTabSize, 1);
    for (const char16_t c : inner) {
      if (c == u'\t') spaces.append(static_cast<std::size_t>(tab - static_cast<int>(spaces.size()) % tab), u' ');
      else spaces.push_back(c);
    }
    inner = std::move(spaces);
  }
  InsertSelection(u"\r\n" + inner + u"\r\n" + ind + syntax->AutoCloseBlockEnd, false, false, false, false, false, false);
  SetTextCursor(Lines().GetLineLength(Y + 1), Y + 1, true);
}

bool TQXCustomMemo::GetOpenTagName(std::u16string& Name) const {
  Name.clear();
  const TQXMemoStrings& store = Lines();
  if (store.Count() == 0) return false;
  int y = std::clamp(FCurY, 0, store.Count() - 1);
  std::u16string_view row = store.GetLineView(y);
  const int gt = FCurX - 1;  // the typed ">"
  if (gt < 0 || gt >= static_cast<int>(row.size())) return false;
  int i = gt - 1;
  if (i >= 0 && row[static_cast<std::size_t>(i)] == u'/') return false;  // "/>"
  if (i >= 1 && row[static_cast<std::size_t>(i)] == u' ' && row[static_cast<std::size_t>(i) - 1] == u'/') return false;
  // Back to the "<", over rows above when the tag spans them.
  while (true) {
    while (i >= 0 && row[static_cast<std::size_t>(i)] != u'<') --i;
    if (i >= 0) break;
    if (y == 0) return false;
    --y;
    row = store.GetLineView(y);
    i = static_cast<int>(row.size()) - 1;
  }
  if (i + 1 < static_cast<int>(row.size()) && row[static_cast<std::size_t>(i) + 1] == u'/') return false;  // a closing tag
  // The name ends at the first blank, row end or ">" (on the caret's row: at the ">").
  int e = i + 1;
  const int limit = y == FCurY ? gt : static_cast<int>(row.size());
  while (e < limit) {
    const char16_t c = row[static_cast<std::size_t>(e)];
    if (c == u' ' || c == u'\t' || c == u'>' || c == u'/') break;
    ++e;
  }
  Name.assign(row.substr(static_cast<std::size_t>(i) + 1, static_cast<std::size_t>(e - i - 1)));
  // "<>" or "<!...>" and "<?...>" have no end tag.
  return !Name.empty() && Name.front() != u'!' && Name.front() != u'?';
}

void TQXCustomMemo::AutoCloseTag() {
  if (FReadOnly || !CanModify() || Lines().Count() == 0) return;
  const int Y = std::clamp(FCurY, 0, Lines().Count() - 1);
  const TTypingAidState st = TypingAidStateAt(FCurX - 1, Y);
  if (IsHtml()) {
    if (!st.InTag) return;
  } else {
    const TTypingAidSyntax* syntax = TypingAidSyntax();
    if (syntax == nullptr || !syntax->HasTagBlock || st.BlockId < 0) return;
  }
  const std::u16string_view row = Lines().GetLineView(Y);
  if (FCurX < static_cast<int>(row.size())) {
    const char16_t c = row[static_cast<std::size_t>(FCurX)];
    if (c > u' ' && c != u'<') return;
  }
  std::u16string name;
  if (!GetOpenTagName(name)) return;
  constexpr int cmdInsertTag = 11;
  InsertTagShortcut(u"</" + name + u">", 0, cmdInsertTag);
}

bool TQXCustomMemo::EncloseSelection(char16_t AStartChar) {
  if (FColumnMode || FSyncEdit || FReadOnly || !CanModify()) return false;
  const char16_t closer = EncloseCloser(AStartChar, FEncloseSelectionWithParenthesis, FEncloseSelectionWithQuotes);
  if (closer == 0) return false;
  const std::u16string selected = GetSelectionText();
  if (selected.empty()) return false;
  SetSelectionText(std::u16string(1, AStartChar) + selected + closer);
  return true;
}

bool TQXCustomMemo::EncloseSelection(std::u16string_view AStartString) {
  return AStartString.size() == 1 && EncloseSelection(AStartString.front());
}

bool TQXCustomMemo::TypeCharWithAids(char16_t C) {
  if (FReadOnly || !CanModify()) return false;
  if (FSyncEdit) {
    // The character belongs to the sync word: no pairs, block ends or tags come with it.
    SyncInsertChar(C);
    return true;
  }
  if (HasMultiCarets()) {
    // The aids look at one caret's surroundings: every caret gets the plain character.
    if (FOverwrite && !MultiCaretsSelect()) MultiEditOverwriteChar(C);
    else MultiEditInsertChar(C);
    return true;
  }
  if (EncloseSelection(C)) return true;
  const bool hadSelection = CanCopy();
  const bool hasSyntax = TypingAidSyntax() != nullptr;
  if (!FRecordMacro && !hadSelection && !FColumnMode) {
    if (hasSyntax ? AutoCloseBrace(C) : AutoCloseBraceText(C)) return true;
  }
  const bool carets = HasMultiCarets();
  // A column block over several rows is typed into, never overwritten, and gets no block end.
  const bool columnRows = FColumnMode && FSelStartY != FSelEndY;
  if (!hadSelection && FOverwrite && !columnRows) {
    if (carets) MultiEditOverwriteChar(C);
    else OverwriteChar(C);
  } else {
    if (carets) MultiEditInsertChar(C);
    else InsertChar(C);
  }
  if (!FRecordMacro && hasSyntax && !hadSelection && !columnRows) AutoCloseBlock(C);
  if (!FRecordMacro && C == u'>' && ((hasSyntax && TypingAidSyntax()->AutoCompleteTags) || FEndTagsAtCompletion)) AutoCloseTag();
  return true;
}

}  // namespace wexo
