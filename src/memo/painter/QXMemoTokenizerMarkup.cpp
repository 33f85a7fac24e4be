/** @file QXMemoTokenizerMarkup.cpp
 *  The tokenizer's markup and block rules: text inside a tag, tag names with the script and
 *  style sections they open, text between tags with its character entities, the section
 *  delimiters of ASP and PHP, and the definition's blocks with their pattern variants. */
#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/painter/QXMemoLinePainter.h"
#include "memo/painter/QXMemoTokenizer.h"
#include "memo/painter/QXMemoTokenizerPatterns.h"
#include "syntax/QXMemoStyles.h"

namespace wexo {

namespace {

// Draws the parts of a row that belong to markup and to the definition's blocks, moving CharPos
// forward and updating the shared lexer state FState as it goes. DrawHtmlTag relies on the section
// tests to enter and leave scripts, styles and SVG, and runs a second tokenizer over the
// attributes of a section's opening tag. DrawTagText takes the text between tags and passes it to
// DrawEntities. DrawBlock finds block markers, literal or pattern, and keeps enclosing blocks on a
// stack that PopBlock unwinds. In most places the state is set before Emit, since Emit draws with
// the state as it stands.
constexpr char16_t kMarkupMiddleDot = u'\u00B7';

bool IsMarkupBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == kMarkupMiddleDot; }

// A block whose name begins with "#" has patterns in Start and Stop; the others have literal
// markers. The literal searches must skip such blocks, or they would look for the pattern's own
// text.
bool IsPatternBlock(const TBlock& b) noexcept { return !b.Name.empty() && b.Name[0] == u'#'; }

/** The length a block marker covers from the position it matches at: leading spaces stand
 *  before that position. */
int MarkerLength(std::u16string_view marker) noexcept {
  std::size_t spaces = 0;
  while (spaces < marker.size() && marker[spaces] == u' ') ++spaces;
  // A marker of one space and "rem" covers 3 characters. One made of two spaces alone covers 2
  // rather than 0, because DrawBlock ignores a marker of length 0.
  return static_cast<int>(spaces == marker.size() ? marker.size() : marker.size() - spaces);
}

bool InsideOf(TScriptType t, std::initializer_list<TScriptType> set) noexcept {
  return std::find(set.begin(), set.end(), t) != set.end();
}

// The tag closers stand without "<", since the caller passes the position after it, while "%>" and
// "?>" are whole. An empty result means the type has no closer, and IsScriptTagEnd then answers
// false.
std::u16string_view CloserOf(TScriptType t) noexcept {
  switch (t) {
    case TScriptType::scASP: return u"%>";
    case TScriptType::scPHP: return u"?>";
    case TScriptType::scJS:
    case TScriptType::scVB:
    case TScriptType::scHyperscript: return u"/script";
    case TScriptType::scCSS: return u"/style";
    case TScriptType::scCF: return u"/cfscript";
    case TScriptType::scSVG: return u"/svg";
    default: return {};
  }
}

}  // namespace

// ---- Section tests ----------------------------------------------------------------------------

bool TLineTokenizer::IsScriptTagStart(int Pos, int Len) {
  // This is more than a test: a match sets ScriptType and drops the open block at once, so it may
  // be called only when the section is really being entered.
  TStyleProperties& S = FState.Properties;
  if (!FMulti || HereDocOpen()) return false;
  const auto is = [&](std::u16string_view word) { return Len == static_cast<int>(word.size()) && MatchAt(Pos, word, M.FTagsCaseSensitive); };
  const auto resetBlock = [&] {
    FState.Block.Id = -1;
    FState.Block.Force = false;
    FState.Block.IsLine = false;
  };
  if (is(u"script")) {
    // The language comes from the attributes on the row.
    const int limit = std::min(FCount, 100);
    // Only the run's first 100 characters are read. With Pos 2 in a run of 300 that is 99
    // characters, 2 to 100; with Pos 150 the count would be negative, so it is raised to 0 and no
    // attribute is seen.
    const std::u16string_view rest = FRun.substr(static_cast<std::size_t>(Pos - 1),
                                                 static_cast<std::size_t>(std::max(0, limit - Pos + 1)));
    std::u16string lower(rest);
    for (char16_t& c : lower)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    TScriptType t = TScriptType::scJS;
    // What the attributes say goes before FASPXLanguage, which is asked only when none of the
    // three searches hits. That is why "c#" has a branch of its own although it yields the same
    // type as the default.
    if (lower.find(u"vbscript") != std::u16string::npos || lower.find(u"\"vb\"") != std::u16string::npos) t = TScriptType::scVB;
    else if (lower.find(u"c#") != std::u16string::npos) t = TScriptType::scJS;
    else if (lower.find(u"text/hyperscript") != std::u16string::npos) t = TScriptType::scHyperscript;
    else if (M.FASPXLanguage == 2) t = TScriptType::scVB;
    // Keeps the type around the section; DrawHtmlTag reads it at later tags to tell whether the
    // section stood inside SVG.
    S.ScriptTypeOld = S.ScriptType;
    S.ScriptType = t;
    resetBlock();
    return true;
  }
  if (is(u"style")) {
    S.ScriptTypeOld = S.ScriptType;
    S.ScriptType = TScriptType::scCSS;
    resetBlock();
    return true;
  }
  if (is(u"<%")) {
    S.ScriptType = TScriptType::scASP;
    resetBlock();
    return true;
  }
  if (is(u"<?")) {
    S.ScriptType = TScriptType::scPHP;
    resetBlock();
    return true;
  }
  if (is(u"cfscript")) {
    S.ScriptType = TScriptType::scCF;
    resetBlock();
    return true;
  }
  // Changes the state yet answers false: DrawHtmlTag then draws "svg" as an ordinary tag, with no
  // separate run for its attributes and without marking a script tag as open.
  if (is(u"svg")) {
    S.ScriptType = TScriptType::scSVG;
    S.ScriptTypeOld = TScriptType::scHtml;
    resetBlock();
    return false;
  }
  return false;
}

// Recognises the one closer that IsScriptTagEnd refuses. DrawHtmlTag needs it to look "/svg" up
// among the HTML tags while every other name inside SVG is looked up in the SVG list, if there is
// one.
bool TLineTokenizer::IsSvgTagEnd(int Pos, int Len) const {
  const TStyleProperties& S = FState.Properties;
  if (!FMulti || HereDocOpen() || S.ScriptType != TScriptType::scSVG) return false;
  return Len == 4 && MatchAt(Pos, u"/svg", M.FTagsCaseSensitive);
}

// Len must equal the closer's length, so in a style section "/style" (6) ends it and "/styles" (7)
// does not. The SVG closer matches here too but is turned down in the last line, as SVG content is
// markup and not script.
bool TLineTokenizer::IsScriptTagEnd(int Pos, int Len) const {
  const TStyleProperties& S = FState.Properties;
  if (!FMulti || HereDocOpen()) return false;
  const std::u16string_view closer = CloserOf(S.ScriptType);
  if (closer.empty() || Len != static_cast<int>(closer.size())) return false;
  if (!MatchAt(Pos, closer, M.FTagsCaseSensitive)) return false;
  return S.ScriptType != TScriptType::scSVG;
}

// ---- Tags -------------------------------------------------------------------------------------

bool TLineTokenizer::DrawAttributeText() {
  // Answers true when the rest of the run holds no quote or angle bracket and has been drawn
  // whole. Otherwise it draws up to that character, stops on it and answers false, unless the
  // character is a quote that opens a hyperscript value, which is drawn as well.
  TStyleProperties& S = FState.Properties;
  int i = 0;
  for (int p = CharPos; p <= FCount && i == 0; ++p) {
    const char16_t c = At(p);
    if (c == u'"' || c == u'\'' || c == u'>' || c == u'<') i = p;
  }
  if (i == 0) {
    Emit(CharPos, FCount - CharPos + 1);
    CharPos = FCount + 1;
    return true;
  }
  Emit(CharPos, i - CharPos);
  CharPos = i;
  const char16_t q = At(i);
  if ((q == u'"' || q == u'\'') && i > 3 && At(i - 1) == u'=') {
    const auto begin = [&] {
      S.SetHyperscriptString(true);
      S.ScriptType = TScriptType::scHyperscript;
      // Remembers which of the two quotes opened the value, as the other kind may occur inside it.
      S.HyperscriptEnd = q;
      S.SetInScript(true);
      Switch(TScriptType::scHyperscript);
    };
    if (At(i - 2) == u'_') {
      // In a run that begins with a space and _=" the quote is at 4, "=" at 3 and "_" at 2. The
      // state changes before the quote is drawn, so it takes the hyperscript colours; the "hs"
      // branch below draws its quote first, still in the tag's state.
      begin();
      Emit(i, 1);
      CharPos = i + 1;
    } else if (i >= 5 && At(i - 3) == u'h' && At(i - 2) == u's' && (At(i - 4) == u' ' || At(i - 4) == u'-')) {
      Emit(i, 1);
      begin();
      CharPos = i + 1;
    }
  }
  return false;
}

// Works in three stages: a section delimiter, a tag name, then the closing ">". False does not
// mean that nothing was drawn: after "<p" in "<p class" CharPos has moved past the name and the
// answer is still false. The definition in force is settled again before the last return, so an
// early return must leave it right by itself.
bool TLineTokenizer::DrawHtmlTag() {
  TStyleProperties& S = FState.Properties;
  const int Start = CharPos;
  TScriptType Opened = TScriptType::scNone;
  if (StringOpen()) return false;
  if (Styles->OnlyHighlightInBlock && !S.InTag() && At(CharPos) != u'<' && FState.Block.Id < 0) return false;
  // Must come before the delimiter test, which would otherwise draw "<%" and leave "--" behind.
  if (MatchAt(CharPos, u"<%--", true)) return false;
  const char16_t c = At(CharPos), next = At(CharPos + 1);
  const auto emitDelimiter = [&](int len) {
    const std::int8_t saved = S.Index;
    S.SetSymbol(true);
    S.Index = 3;
    Emit(CharPos, len);
    S.Index = saved;
    CharPos += len;
  };
  // Section opener and closer.
  if (FMulti && CharPos < FCount && c == u'<' && (next == u'?' || next == u'%') && IsScriptTagStart(CharPos, 2)) {
    // The longest opener is tried first: "<?php" covers 5 characters in either case, "<?=" covers
    // 3, and a bare "<?" or "<%" covers 2.
    const int len = MatchAt(CharPos, u"<?php", false) ? 5 : MatchAt(CharPos, u"<?=", false) ? 3 : 2;
    S.CachedBracketId = S.BracketId;
    // The closer takes this back, so in "<td <?= $a ?> id=x>" the text after "?>" is inside the
    // tag again.
    S.SetSavedInTag(S.InTag());
    S.SetInScript(true);
    Switch(S.ScriptType);
    emitDelimiter(len);
    return true;
  }
  if (FMulti && CharPos < FCount && (c == u'?' || c == u'%') && next == u'>' && IsScriptTagEnd(CharPos, 2)) {
    S.BracketId = S.CachedBracketId;
    S.SetInTag(S.SavedInTag());
    // Drawn before the switch, so that the closer is still emitted under the section's own
    // definition.
    emitDelimiter(2);
    Switch(TScriptType::scNone);
    if (InsideOf(S.ScriptType, {TScriptType::scNone, TScriptType::scHtml})) S.SetInScript(false);
    // An id of 0 or more becomes the open string again, over the value restored from the cache
    // above. It is cleared so that it is taken up only once.
    if (S.ScriptStringId >= 0) {
      S.BracketId = S.ScriptStringId;
      S.ScriptStringId = -1;
    }
    return true;
  }
  if (CharPos > FCount || (c != u'<' && c != u'>')) return false;

  // Tag name.
  if (c == u'<' && (!S.InScript() || next == u'/')) {
    // Inside a script section only "</" gets this far, so the "<" of a comparison such as "a<b"
    // does not start a tag.
    int TagEnd = CharPos + 1;
    if (At(TagEnd) == u'/') ++TagEnd;
    while (TagEnd <= FCount) {
      const char16_t t = At(TagEnd);
      if (IsMarkupBlank(t) || t == u'/' || t == u'<' || t == u'>') break;
      ++TagEnd;
    }
    // The length counts a leading slash but not "<". For "</p>" at position 1 the scan stops at 4,
    // which gives 2 and the name "/p"; for "<>" it gives 0 and no name is looked up.
    const int NameLen = TagEnd - CharPos - 1;
    if (NameLen > 0) {
      const TSyntaxEditorSlots& syn = Syn.Slots();
      const TQXCustomMemoStyles* html = syn.HtmlStyle ? syn.HtmlStyle.get() : Syn.Main();
      const TQXCustomMemoStyles* list = html;
      const bool inSvg = S.ScriptType == TScriptType::scSVG ||
                         (S.InScript() && S.ScriptTypeOld == TScriptType::scSVG);
      if (inSvg && syn.HtmlStyleSVG && !IsSvgTagEnd(CharPos + 1, NameLen)) list = syn.HtmlStyleSVG.get();
      const std::u16string_view name = FRun.substr(static_cast<std::size_t>(CharPos), static_cast<std::size_t>(NameLen));
      const bool closesSection = IsScriptTagEnd(CharPos + 1, NameLen);
      for (std::size_t g = 0; list != nullptr && g < list->Tags.size(); ++g) {
        const TKeyWord& group = *list->Tags[g];
        // In a script section the closer of that section is the one name that counts, so "</b>"
        // within script text is not drawn as a tag here.
        if (S.InScript() && !closesSection) break;
        if (!group.KeyWords) continue;
        if (group.KeyWords->CaseSensitive() != M.FTagsCaseSensitive) group.KeyWords->SetCaseSensitive(M.FTagsCaseSensitive);
        // Lists name their tags without the closing form: "/p" is found as "p".
        if (group.KeyWords->PIndexOf(name.data(), name.size()) < 0 &&
            (name.size() < 2 || name[0] != u'/' || group.KeyWords->PIndexOf(name.data() + 1, name.size() - 1) < 0))
          continue;
        S.SetTagName(true);
        S.SetInTag(true);
        S.Index = static_cast<std::int8_t>(g);
        // Index is used by other tokens before the tag ends. TagNr keeps the group's number for
        // the closing ">", which then gets the same colours as the name.
        S.TagNr = static_cast<std::int8_t>(g);
        S.SetInScript(false);
        if (IsScriptTagStart(CharPos + 1, NameLen)) {
          // The inner run below works on the same FState and may change ScriptType, so the type
          // just chosen is kept here and put back after the attributes.
          Opened = S.ScriptType;
          Emit(CharPos, NameLen + 1);
          CharPos += NameLen + 1;
          const int Gt = FindChar(CharPos, u'>');
          // Without a ">" the attributes reach the end of the run. In "<script src=x>" the name
          // ends at 7 and ">" is at 14, so the inner run takes the 6 characters from 8 to 13.
          const int attrEnd = Gt == 0 ? FCount + 1 : Gt;
          if (attrEnd > CharPos) {
            // The attributes are a run of their own, drawn in the tag state.
            P.CharPos = FBase + CharPos;
            int endPos = 0;
            TLineTokenizer inner(P, FText, attrEnd - CharPos, FState);
            inner.Run(endPos);
            SetStyles(P.Styles);
          } else {
            SetStyles(Syn.Main());
            if (FMulti) {
              Syn.SetHtmlStylePointerOld(TSyntaxSide::Main, FState);
              const TScriptType t = S.InScript() || S.ScriptType == TScriptType::scSVG ||
                                            S.ScriptType == TScriptType::scHyperscript
                                        ? S.ScriptType
                                        : TScriptType::scNone;
              Switch(t);
            }
          }
          // The inner run moved its own CharPos and the painter's, not this one.
          CharPos = attrEnd;
          S.SetInScript(true);
          // Tells the ">" stage that this tag opens a section, so that ">" is accepted as the
          // tag's end although InScript is already set.
          bScriptTagOpen = true;
          S.ScriptType = Opened;
          Switch(Opened);
        } else {
          if (closesSection) {
            if (S.ScriptTypeOld != TScriptType::scSVG) Switch(TScriptType::scHtml);
          } else {
            Switch(S.ScriptTypeOld == TScriptType::scSVG ? TScriptType::scSVG : TScriptType::scHtml);
          }
          if (InsideOf(S.ScriptType, {TScriptType::scNone, TScriptType::scHtml, TScriptType::scSVG,
                                      TScriptType::scHyperscript}))
            S.SetInScript(false);
          if (Styles->CustomDraw) {
            Emit(CharPos + 1, NameLen);
          } else {
            Emit(CharPos, NameLen + 1);
          }
          CharPos += NameLen + 1;
          if (bScriptTagOpen) S.SetInScript(true);
        }
        break;
      }
    }
  }

  // The tag's closing ">".
  bool result = false;
  if (CharPos > FCount) return false;
  // In a script section with neither a tag nor a section's opening tag pending, ">" is an operator
  // and is left to the other rules.
  if (At(CharPos) == u'>' && !(S.InScript() && !bScriptTagOpen && !S.InTag())) {
    // The ">" of a script or style tag belongs to the tag: it takes the markup's colours, not
    // those of the section it opens.
    const TQXCustomMemoStyles* section = P.Styles;
    if (bScriptTagOpen) P.Styles = Syn.Slots().HtmlStyle ? Syn.Slots().HtmlStyle.get() : Syn.Main();
    bScriptTagOpen = false;
    if (S.InTag()) {
      S.SetTagName(true);
      S.Index = S.TagNr;
    }
    Emit(CharPos, 1);
    P.Styles = section;
    S.SetInTag(false);
    S.SetTagName(false);
    S.Index = -1;
    ++CharPos;
    result = true;
  } else if (CharPos > Start && At(CharPos) == u'<' && (!S.InScript() || bScriptTagOpen)) {
    result = S.InTag();
  }
  // The definition in force after the tag.
  if (S.InScript() && Opened != TScriptType::scNone) Switch(Opened);
  else if (S.InScript()) Switch(S.ScriptType);
  else Switch(TScriptType::scHtml);
  // InScript is worked out anew from the type, because the stages above set it for their own needs
  // along the way.
  S.SetInScript(!InsideOf(S.ScriptType, {TScriptType::scNone, TScriptType::scHtml, TScriptType::scSVG,
                                         TScriptType::scHyperscript}));
  return result;
}

// Reads the whole text rather than the run, so a "<" before the run's first character counts. In
// "<a>x</a>" the position of "x" finds ">" first and answers false, while the "a" before it finds
// "<" and answers true.
bool TLineTokenizer::InsideXmlTag() const noexcept {
  // The nearest "<" or ">" before the position on the row tells; the lexer state keeps no tag
  // of a plain XML document, so attributes going on from the row above stay text.
  for (int q = FBase + CharPos - 1; q >= 1; --q) {
    const char16_t c = FText[static_cast<std::size_t>(q - 1)];
    if (c == u'>') return false;
    if (c == u'<') return true;
  }
  return false;
}

// Takes plain text up to the next "<", ">" or block marker. It answers aNo where a tag, script,
// comment, string or block has charge of the position, and also where it already stands on ">", so
// that the text drawn is not empty.
int TLineTokenizer::DrawTagText() {
  const TStyleProperties& S = FState.Properties;
  if (FDefault || Styles->AllowHighlightBetweenTags || At(CharPos) == u'<' || S.InScript() || S.InTag() ||
      S.InComment() || StringOpen() || FState.Block.Id >= 0)
    return aNo;
  if (FXml && !FHtml && InsideXmlTag()) return aNo;
  int BlockAt = 0;
  for (const auto& b : Styles->Blocks) {
    if (b->Start.empty() || IsPatternBlock(*b)) continue;
    const int at = Find(CharPos, b->Start, true);
    if (at != 0) {
      BlockAt = at;
      break;
    }
  }
  int Lt = FindChar(CharPos, u'<');
  // A block marker before the next "<" ends the text as well: with the marker at 5 and "<" at 9
  // the text stops at 5, and DrawBlock can still see the marker.
  if (Lt != 0 && BlockAt != 0 && Lt >= BlockAt) Lt = BlockAt;
  const int Gt = FindChar(CharPos, u'>');
  const bool ltAfter = Lt > CharPos, gtAfter = Gt > CharPos;
  int Stop = 0;
  bool exactlyOne = false;
  if (ltAfter && Gt == 0) {
    Stop = Lt;
    exactlyOne = true;
  } else if (gtAfter && Lt == 0) {
    Stop = Gt;
    exactlyOne = true;
  } else if (ltAfter && gtAfter) {
    // In "ab <b>" the brackets are at 4 and 6, so the text is the first 3 characters. With only
    // one kind of bracket ahead, as in "ab<c", exactlyOne is set and the middle dot does not end
    // an entity.
    Stop = std::min(Lt, Gt);
  }
  if (Stop != 0) {
    DrawEntities(CharPos, Stop, !exactlyOne);
    CharPos = Stop;
    return aConsumed;
  }
  if (Lt != 0 || Gt != 0 || BlockAt != 0) return aNo;
  DrawEntities(CharPos, FCount + 1, true);
  CharPos = FCount + 1;
  return aConsumed;
}

// Draws From to Stop - 1, with each "&...;" in the keyword state. For "a&amp;b" with Stop 8 the
// "&" is at 2 and ";" at 6, so pieces of 1, 5 and 1 characters go out. An "&" that meets a blank
// or Stop before a ";" ends the loop, and the rest is emitted as one plain piece.
void TLineTokenizer::DrawEntities(int From, int Stop, bool bDotEnds) {
  TStyleProperties& S = FState.Properties;
  int p = From;
  while (p < Stop) {
    const int amp = FindChar(p, u'&');
    if (amp == 0 || amp >= Stop) break;
    int semi = 0;
    for (int q = amp + 1; q < Stop; ++q) {
      const char16_t c = At(q);
      if (c == u';') {
        semi = q;
        break;
      }
      if (c == u' ' || c == u'\t' || (bDotEnds && c == kMarkupMiddleDot)) break;
    }
    if (semi == 0) break;
    Emit(p, amp - p);
    const std::int8_t saved = S.Index;
    S.SetKeyword(true);
    S.Index = 0;
    Emit(amp, semi - amp + 1);
    S.Index = saved;
    p = semi + 1;
  }
  Emit(p, Stop - p);
}

// The simpler relative of DrawHtmlTag's first stage: it marks the delimiters but neither switches
// definitions nor saves InTag. True is the answer for an opener only; a closer moves CharPos past
// its two characters and answers false.
bool TLineTokenizer::DrawScriptDelimiter() {
  TStyleProperties& S = FState.Properties;
  if (StringOpen()) return false;
  if (Styles->OnlyHighlightInBlock && !S.InTag() && At(CharPos) != u'<' && FState.Block.Id < 0) return false;
  if (MatchAt(CharPos, u"<%--", true)) return false;
  const char16_t c = At(CharPos), next = At(CharPos + 1);
  const auto emitDelimiter = [&](int len) {
    const std::int8_t saved = S.Index;
    S.SetSymbol(true);
    S.Index = 3;
    Emit(CharPos, len);
    S.Index = saved;
    CharPos += len;
  };
  if (c == u'<' && (next == u'?' || next == u'%') && CharPos < FCount) {
    const int len = MatchAt(CharPos, u"<?php", false) ? 5 : MatchAt(CharPos, u"<?=", false) ? 3 : 2;
    S.SetInScript(true);
    emitDelimiter(len);
    return true;
  }
  if ((c == u'?' || c == u'%') && next == u'>') {
    emitDelimiter(2);
    if (S.ScriptStringId >= 0) {
      S.BracketId = S.ScriptStringId;
      S.ScriptStringId = -1;
    }
  }
  return false;
}

// ---- Blocks -----------------------------------------------------------------------------------

int TLineTokenizer::IsBlockRegEx(const std::u16string& Pattern, int From) {
  if (Pattern.empty() || CharPos > FCount) return 0;
  if (From == 0) From = CharPos;
  std::u16string error;
  const int len = TokenizerPatterns().MatchAt(Pattern, true, FRun, static_cast<std::size_t>(From - 1), error);
  // A pattern may look ahead as far as it likes.
  Reached(FCount + 1);
  if (!error.empty()) {
    ReportEngineError(u"DrawSegments.IsBlockRegEx() 1 - ", error);
    return -1;
  }
  return len;
}

// Turns the engine's offset from 0 into a run position from 1, so a hit at offset 0 gives 1 and 0
// is left to mean none. MatchedLen is cleared first, which keeps it defined on the early return.
int TLineTokenizer::FindBlockRegEx(const std::u16string& Pattern, int From, int& MatchedLen) {
  MatchedLen = 0;
  if (Pattern.empty() || From > FCount) return 0;
  std::u16string error;
  const int at = TokenizerPatterns().Find(Pattern, true, FRun, static_cast<std::size_t>(From - 1), MatchedLen, error);
  Reached(FCount + 1);
  if (!error.empty()) ReportEngineError(u"DrawSegments.FindBlockRegEx() - ", error);
  return at < 0 ? 0 : at + 1;
}

// Cache is the stack of blocks around the open one. With block 2 open inside block 1 it holds 1,
// and popping makes 1 the open block; popping again gives -1, no block. Only Id changes, so
// callers clear Force and reload the flags themselves.
void TLineTokenizer::PopBlock() {
  TBlockStyle& B = FState.Block;
  if (B.Cache.empty()) {
    B.Id = -1;
  } else {
    B.Id = B.Cache.back();
    B.Cache.pop_back();
  }
}

void TLineTokenizer::TakeBlockFlags(int n) {
  // Block numbers count from 1. After the outermost block ends n is -1, and the flags are left as
  // they were.
  if (n < 1 || n > static_cast<int>(Styles->Blocks.size())) return;
  const TBlock& b = *Styles->Blocks[static_cast<std::size_t>(n - 1)];
  TBlockStyle& B = FState.Block;
  B.HighlightKeywords = b.HighlightKeywords;
  B.HighlightSymbols = b.HighlightSymbols;
  B.HighlightBlocks = b.HighlightBlocks;
  B.HighlightNumbers = b.HighlightNumbers;
  B.HighlightStrings = b.HighlightStrings;
  B.HighlightChars = b.HighlightChars;
}

// The first block that starts here decides, and later ones are not tried. With Opener "{" a Start
// of "{$" is longer (2 against 1) and wins, whereas a Start of "{" is not and leaves the place to
// the comment. The position and escape conditions follow those of DrawBlock, so that both agree on
// what starts.
bool TLineTokenizer::LongerBlockStarts(std::u16string_view Opener) const {
  const TQXCustomMemoStyles& s = *Styles;
  // Only where the scanner's block rule runs too.
  if (s.Blocks.empty() || FState.Block.Id != -1 || StringOpen() || (FHtml && !FState.Properties.InScript())) return false;
  for (const auto& block : s.Blocks) {
    const TBlock& b = *block;
    if (IsPatternBlock(b) || b.Start.empty() || !MatchBlock(b.Start, CharPos)) continue;
    if (b.FirstOnLine && CharPos > 1) continue;
    if (!b.OnlyAfter.empty()) {
      int q = CharPos - 1;
      while (q >= 1 && IsMarkupBlank(At(q))) --q;
      if (q < 1 || b.OnlyAfter.find(At(q)) == std::u16string::npos) continue;
    }
    if (CharPos > 1 && !s.BlockEsc.empty() && At(CharPos - 1) == s.BlockEsc[0]) return false;
    return b.Start.size() > Opener.size() && std::u16string_view(b.Start).starts_with(Opener);
  }
  return false;
}

// Picks the block n that the position concerns, then ends it, starts it, or draws its content.
// B.Id is the open block's number from 1, -1 for none, -2 in a here-document. A block that does
// not force its colour has only its markers drawn here, and its content is left to the other
// rules. The answer aDone means the run is used up.
int TLineTokenizer::DrawBlock() {
  const TQXCustomMemoStyles& s = *Styles;
  TStyleProperties& S = FState.Properties;
  TBlockStyle& B = FState.Block;
  const int N = static_cast<int>(s.Blocks.size());
  if (N == 0) return aNo;
  if (!s.OnlyHighlightInBlock && (S.InComment() || StringOpen())) return aNo;
  // Outside a block, only a marker that begins here can start one.
  if (B.Id <= 0) {
    const TStylesFacts& facts = Facts();
    if (!facts.BlockAnywhere && !facts.BlockFirst.Has(At(CharPos))) return aNo;
  }

  // Whether block i starts or ends here, and how long the marker is.
  const auto endsHere = [&](const TBlock& b, int& len) {
    len = 0;
    if (IsPatternBlock(b)) {
      const int r = IsBlockRegEx(b.Stop, 0);
      len = std::max(r, 0);
      return r > 0;
    }
    // For a line block a Stop of "$" stands for the end of the row, not for a dollar sign, so it
    // is not compared with the text.
    if (b.Stop.empty() || (b.LineBlock && b.Stop == u"$")) return false;
    if (!MatchBlock(b.Stop, CharPos)) return false;
    len = MarkerLength(b.Stop);
    return true;
  };
  const auto startsHere = [&](const TBlock& b, int& len) {
    len = 0;
    if (IsPatternBlock(b)) {
      const int r = IsBlockRegEx(b.Start, 0);
      len = std::max(r, 0);
      if (r <= 0) return false;
    } else {
      if (b.Start.empty() || !MatchBlock(b.Start, CharPos)) return false;
      len = MarkerLength(b.Start);
    }
    if (b.FirstOnLine && CharPos > 1) return false;
    if (!b.OnlyAfter.empty()) {
      // Steps back over blanks to the last real character. If OnlyAfter is "=(", the block may
      // start after "x = " because the step ends on "="; with nothing but blanks before it, it may
      // not.
      int q = CharPos - 1;
      while (q >= 1 && IsMarkupBlank(At(q))) --q;
      if (q < 1 || b.OnlyAfter.find(At(q)) == std::u16string::npos) return false;
    }
    return true;
  };

  int n = 0, StartLen = 0, StopLen = 0;
  bool starts = false, ends = false;
  for (int i = 1; i <= N; ++i) {
    const TBlock& b = *s.Blocks[static_cast<std::size_t>(i - 1)];
    int sl = 0, el = 0;
    const bool st = startsHere(b, sl);
    const bool en = endsHere(b, el);
    // A block is taken if it starts while none is open, if it is the open one and ends here, or if
    // it starts inside an open block that does not force its colour. Within a forced block, other
    // starts are plain content.
    const bool taken = (st && B.Id < 0) || (en && B.Id == i) || (st && !(B.Id > 0 && B.Force));
    if (!taken) continue;
    if (B.Id == -1 && CharPos > 1 && !s.BlockEsc.empty() && At(CharPos - 1) == s.BlockEsc[0]) return aNo;
    if (B.Id == -2 && At(CharPos - 1) == u'\\') continue;
    n = i;
    starts = st;
    ends = en && B.Id == i;
    StartLen = sl;
    StopLen = el;
    break;
  }
  // A block still open from an earlier token or row becomes n even where no marker stands,
  // otherwise its forced content could not be reached below.
  if (n == 0 && B.Id > 0 && B.Id <= N) {
    n = B.Id;
    ends = endsHere(*s.Blocks[static_cast<std::size_t>(n - 1)], StopLen);
  }
  if (n == 0) return aNo;
  const TBlock& b = *s.Blocks[static_cast<std::size_t>(n - 1)];
  // Without a Stop there is no marker to wait for, so such a block is treated as forced and ends
  // by the word-like rule below.
  const bool ForceN = b.Stop.empty() ? true : b.ForceColor;

  // End of the open block.
  if (B.Id == n && ends && StopLen > 0) {
    // Ending is tried before starting, so a block whose Start and Stop are the same text closes at
    // the second marker instead of nesting. The marker is drawn before the pop to keep the block's
    // state.
    Emit(CharPos, StopLen);
    CharPos += StopLen;
    if (b.LineBlock) {
      B.IsLine = false;
      P.bLineBlockOpen = false;
    }
    PopBlock();
    B.Force = false;
    // Has to follow PopBlock, which has put the enclosing block's number into B.Id.
    TakeBlockFlags(B.Id);
    return aConsumed;
  }
  // Start of block n.
  if (starts && StartLen > 0) {
    // The enclosing block, or the here-document, is stored for PopBlock. Having none open needs no
    // entry, as an empty stack already means -1.
    if (B.Id > 0 || B.Id == -2) B.Cache.push_back(B.Id);
    B.Id = static_cast<std::int8_t>(n);
    B.Force = ForceN;
    B.IsLine = b.LineBlock;
    TakeBlockFlags(n);
    P.bLineBlockOpen = B.IsLine;
    Emit(CharPos, StartLen);
    CharPos += StartLen;
    if (CharPos > FCount) return aDone;
    if (!ForceN) return aConsumed;
  } else if (!(B.Id == n && ForceN)) {
    return aNo;
  }

  // Forced content, drawn in the block's state up to its end.
  int E = 0;
  StopLen = 0;
  const bool toRowEnd = b.LineBlock && b.Stop == u"$";
  if (IsPatternBlock(b)) {
    E = FindBlockRegEx(b.Stop, CharPos, StopLen);
    // A match of no length would not move the position on, so it counts as no end found.
    if (StopLen <= 0) E = 0;
  } else if (!toRowEnd && !b.Stop.empty()) {
    StopLen = MarkerLength(b.Stop);
    for (int p = CharPos; p <= FCount; ++p) {
      if (!MatchBlock(b.Stop, p)) continue;
      // A Stop right after the definition's escape character is content, and the search goes on
      // behind it.
      if (p > 1 && !s.BlockEsc.empty() && At(p - 1) == s.BlockEsc[0]) continue;
      E = p;
      break;
    }
  }
  if (E == 0) {
    if (b.Stop.empty()) {
      // A word-like block: what follows its start up to a blank or an end character.
      int e = CharPos;
      // EndOpenBlockAt, when set, replaces the built-in set of name characters. With Start "@" and
      // the text "@name1, x" the scan runs from 2 to the comma at 7, and "name1" is drawn in the
      // block's colours before the block is closed.
      while (e <= FCount) {
        const char16_t c = At(e);
        if (IsMarkupBlank(c)) break;
        if (!s.EndOpenBlockAt.empty()) {
          if (s.EndOpenBlockAt.find(c) != std::u16string::npos) break;
        } else if (!(c == u'#' || c == u'$' || c == u'%' || c == u'&' || c == u'_' || (c >= u'0' && c <= u'9') ||
                     (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) {
          break;
        }
        ++e;
      }
      Emit(CharPos, e - CharPos);
      CharPos = e;
      B.IsLine = false;
      P.bLineBlockOpen = false;
      PopBlock();
      B.Force = false;
      TakeBlockFlags(B.Id);
      return aConsumed;
    }
    // No end on this run, or a line block that lasts to the row's end: everything left is drawn
    // and the block stays open in the state.
    B.Id = static_cast<std::int8_t>(n);
    B.Force = ForceN;
    Emit(CharPos, FCount - CharPos + 1);
    CharPos = FCount + 1;
    return aDone;
  }
  // Moves to the last overlapping match, so that the closer is the end of a row of equal
  // characters. In "a]]]" with Stop "]]" the first match is at 2 and the next at 3, so "a]" is
  // content and 3 to 4 the closer. Markers of one character are left out, or a run of them would
  // be taken as a single end.
  if (StopLen > 1 && !IsPatternBlock(b)) {
    while (E + StopLen <= FCount && MatchBlock(b.Stop, E + 1)) ++E;
  } else if (StopLen > 1) {
    while (true) {
      const int r = IsBlockRegEx(b.Stop, E + 1);
      if (r <= 0) break;
      ++E;
      // Each pattern match may have its own length, so the length has to follow the position.
      StopLen = r;
    }
  }
  B.Force = ForceN;
  Emit(CharPos, E - CharPos);
  Emit(E, StopLen);
  CharPos = E + StopLen;
  if (b.LineBlock) {
    B.IsLine = false;
    P.bLineBlockOpen = false;
  }
  PopBlock();
  B.Force = false;
  TakeBlockFlags(B.Id);
  return aConsumed;
}

}  // namespace wexo
