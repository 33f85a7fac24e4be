/** @file QXMemoScannerMarkup.cpp
 *  The scanner's markup, block and here-document rules: text between tags, HTML tags with their
 *  embedded script and style sections, here-documents and the definition's blocks, and the
 *  bounded block patterns they match with. */
#include <algorithm>
#include <unordered_set>

#include "common/BoundedRegex.h"
#include "memo/lexer/QXMemoScanContext.h"
#include "memo/lexer/QXMemoScanResume.h"
#include "memo/lexer/QXMemoScanner.h"

namespace wexo {

using namespace lexer_detail;

namespace {

// With 32 outer blocks already on the stack, one more nesting erases the front id before it
// pushes, so the vector copied into each row's state never grows past 32 entries.
constexpr std::size_t kMaxOuterBlocks = 32;

// Folds only A to Z; other letters keep their case, so "É" and "é" stay different. Both sides of a
// comparison must go through the same folding.
char16_t FoldCase(char16_t c) noexcept {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::u16string Folded(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r) c = FoldCase(c);
  return r;
}

}  // namespace

// ---- Compiled block patterns and tag groups (per side) ---------------------------------------

struct TLineScanner::TCompiled {
  // The pattern is wrapped in a group before \G is put in front, so that in "a|b" the anchor holds
  // for both alternatives. It is null when only the wrapped form fails to compile; IsBlockRegEx
  // then uses Free.
  std::unique_ptr<common::TBoundedPattern> Anchored;  // matches only at the start offset
  std::unique_ptr<common::TBoundedPattern> Free;
  bool Failed = false;  // a compile error or a limit hit: the pattern never matches again
};

// Index i of either vector stands for group i of the definition's Tags, which is what lets
// TagGroupOf return its loop index as the group number.
struct TLineScanner::TTagGroups {
  std::vector<std::unordered_set<std::u16string>> Exact, Folded;
};

TLineScanner::TLineScanner(TQXMemoSyntax& Syntax, TSyntaxSide Side)
    : FSyntax(Syntax), FSide(Side), FMatcher(std::make_unique<common::TBoundedMatcher>()) {}

// Defined here, where TCompiled, TTagGroups and the resume types are complete: the unique_ptr
// members cannot destroy types that are only declared, as they are in the header.
TLineScanner::~TLineScanner() = default;

// Creates the resume object when there is none yet, so that a setting made before the first scan
// is not lost.
void TLineScanner::SetResumeEnabled(bool Value) {
  if (!FResume) FResume = std::make_unique<lexer_detail::TScanResume>();
  FResume->SetEnabled(Value);
}

bool TLineScanner::KeepsPointsFor(int line, std::u16string_view text) const noexcept {
  return FResume && FResume->Enabled() && FResume->Keeps(line, text);
}

std::size_t TLineScanner::ResumePointCount() const noexcept { return FResume ? FResume->PointCount() : 0; }

// Tag sets are keyed by the address of a definition, and kept points hold states reached under the
// old definitions, so all three go together. Patterns disabled by a failure get a new try, and
// references returned by Compiled are no longer valid.
void TLineScanner::ClearPatterns() noexcept {
  FPatterns.clear();
  FTagGroups.clear();
  if (FResume) FResume->Clear();
}

// Called at the start of both cached lookups: when the syntax generation has moved on, everything
// derived from the former definitions is dropped before it can be found again.
void TLineScanner::FollowGeneration() {
  const std::uint64_t g = FSyntax.Generation();
  if (g != FGeneration) {
    ClearPatterns();
    FGeneration = g;
  }
}

// The returned reference outlives a rehash of the map, since the entries are held by pointer, but
// not a ClearPatterns. A pattern that fails to compile is cached as well, so its error is reported
// once and not at every row.
const TLineScanner::TCompiled& TLineScanner::Compiled(std::u16string_view Pattern) {
  // Must come before the lookup: clearing afterwards would destroy the entry about to be returned.
  FollowGeneration();
  const std::u16string key(Pattern);
  auto it = FPatterns.find(key);
  if (it != FPatterns.end()) return *it->second;
  auto compiled = std::make_unique<TCompiled>();
  // Both forms are compiled with the same options, because IsBlockRegEx may use either one and has
  // to get the same answer.
  const common::TRegexOptions options{/*Caseless=*/true, /*Multiline=*/true};
  common::TBoundedPattern::TError error;
  compiled->Free = common::TBoundedPattern::Compile(Pattern, options, &error);
  if (!compiled->Free) {
    compiled->Failed = true;
    if (OnPatternError)
      OnPatternError(std::u16string(FSide == TSyntaxSide::Worker ? u"GetUpStyleFromThread.IsBlockRegEx() - "
                                                                   : u"GetUpStyleFromThread.IsBlockRegEx() 2 - ") +
                     error.Message);
  } else {
    // \G anchors the match at the start offset while look-behinds still see the text before.
    compiled->Anchored = common::TBoundedPattern::Compile(u"\\G(?:" + key + u")", options);
  }
  return *FPatterns.emplace(key, std::move(compiled)).first->second;
}

int TLineScanner::IsBlockRegEx(std::u16string_view Pattern, std::u16string_view Subject, int Pos) {
  // The lengths compared are those of the texts, whatever the pattern could match: "a.c" (3
  // characters) is tried on a row of 4 or more, not on a row of 3.
  if (Pattern.empty() || Subject.size() <= Pattern.size() || Pos < 1 || Pos > static_cast<int>(Subject.size()))
    return 0;
  const TCompiled& c = Compiled(Pattern);
  if (c.Failed) return -1;
  const std::size_t at = static_cast<std::size_t>(Pos - 1);
  const common::TRegexMatch m = FMatcher->Match(c.Anchored ? *c.Anchored : *c.Free, Subject, at);
  if (m.Status == common::TRegexMatchStatus::LimitHit || m.Status == common::TRegexMatchStatus::Error) {
    // A pattern that runs away once would do so on every row: it is disabled.
    const_cast<TCompiled&>(c).Failed = true;
    if (OnPatternError)
      OnPatternError(std::u16string(FSide == TSyntaxSide::Worker ? u"GetUpStyleFromThread.IsBlockRegEx() - "
                                                                   : u"GetUpStyleFromThread.IsBlockRegEx() 2 - ") +
                     u"the pattern exceeded its limits: " + std::u16string(Pattern));
    // The callers in this file test for a length above 0, so for them a failed pattern behaves
    // like one that does not match.
    return -1;
  }
  // The position test matters when Free stands in for Anchored, since Free may find a match
  // further right. An empty match also yields 0, the same as no match.
  if (!m.Found() || m.From != at) return 0;
  return static_cast<int>(m.To - m.From);
}

// Unlike IsBlockRegEx, this search has no minimum subject length. An empty match returns its
// position with MatchLength 0, which Blocks treats as no stop found.
int TLineScanner::FindBlockRegEx(std::u16string_view Pattern, std::u16string_view Subject, int Start,
                                 int& MatchLength) {
  MatchLength = 0;
  if (Pattern.empty() || Start < 1 || Start > static_cast<int>(Subject.size())) return 0;
  const TCompiled& c = Compiled(Pattern);
  if (c.Failed) return 0;
  const common::TRegexMatch m = FMatcher->Match(*c.Free, Subject, static_cast<std::size_t>(Start - 1));
  if (m.Status == common::TRegexMatchStatus::LimitHit || m.Status == common::TRegexMatchStatus::Error) {
    // The flag belongs to the cached pattern, so a limit hit here also disables it in
    // IsBlockRegEx, and the reverse.
    const_cast<TCompiled&>(c).Failed = true;
    if (OnPatternError)
      OnPatternError(std::u16string(FSide == TSyntaxSide::Worker ? u"GetUpStyleFromThread.FindBlockRegEx() - "
                                                                   : u"GetUpStyleFromThread.FindBlockRegEx() 2 - ") +
                     u"the pattern exceeded its limits: " + std::u16string(Pattern));
    return 0;
  }
  if (!m.Found()) return 0;
  MatchLength = static_cast<int>(m.To - m.From);
  // The matcher counts from 0 and the scanner from 1: a match at offset 4 is reported as position
  // 5.
  return static_cast<int>(m.From) + 1;
}

int TLineScanner::TagGroupOf(const TQXCustomMemoStyles& D, std::u16string_view Name, bool bCaseSensitive) {
  FollowGeneration();
  // Creates an empty slot for a definition seen for the first time; the sets are then built once
  // and reused until the generation changes or ClearPatterns is called.
  auto& slot = FTagGroups[&D];
  if (!slot) {
    // The definition's own hashed lists build their hashes on lookup: each side keeps its own
    // sets instead of sharing them.
    slot = std::make_unique<TTagGroups>();
    for (const auto& group : D.Tags) {
      // Both sets are added before the group is tested, so that a group without words, or with
      // RegEx set, leaves empty sets behind and the indexes of later groups do not shift.
      auto& exact = slot->Exact.emplace_back();
      auto& folded = slot->Folded.emplace_back();
      if (!group || !group->KeyWords || group->RegEx) continue;
      for (int i = 0; i < group->KeyWords->Count(); ++i) {
        const std::u16string word = group->KeyWords->Get(i);
        exact.insert(word);
        folded.insert(Folded(word));
      }
    }
  }
  const std::u16string key = bCaseSensitive ? std::u16string(Name) : Folded(Name);
  const auto& sets = bCaseSensitive ? slot->Exact : slot->Folded;
  for (std::size_t i = 0; i < sets.size(); ++i)
    if (sets[i].contains(key)) return static_cast<int>(i);
  return -1;
}

namespace lexer_detail {

// b is the 1-based start of the name and d its length. Comparing lengths first keeps "scripts"
// from passing as "script".
bool TScanContext::SameTagName(int b, int d, std::u16string_view name) const noexcept {
  if (d != static_cast<int>(name.size())) return false;
  for (int i = 0; i < d; ++i) {
    const char16_t c = Ch(b + i);
    const char16_t m = name[static_cast<std::size_t>(i)];
    if (Opt.TagsCaseSensitive ? c != m : FoldCase(c) != FoldCase(m)) return false;
  }
  return true;
}

// b + d - 1 is the last column of the name. With Size 10 and b 8, a length of 3 ends at column 10
// and is accepted; a length of 4 would end at 11 and gives -1.
int TScanContext::TagGroupOf(int b, int d) const {
  if (d <= 0 || b < 1 || b + d - 1 > Size) return -1;
  return Scanner.TagGroupOf(*D, S.substr(static_cast<std::size_t>(b - 1), static_cast<std::size_t>(d)),
                            Opt.TagsCaseSensitive);
}

// R2: text between tags is passed up to the next "<" (or the next block start). Form 1 is the
// early jump of the loop; forms 2 (HTML) and 3 (XML) end the row when no tag follows.
int TScanContext::BetweenTags(int form) {
  // Since a "<" at Pos is refused here, t can equal Pos further down only through a block start.
  if (D->AllowHighlightBetweenTags || Pos > Size || Ch(Pos) == u'<') return kNone;
  // BlockId is the index in D->Blocks plus one for an open block, and -2 inside a here-document;
  // -1 means that neither is open.
  const bool blockOpen = BlockId >= 1 || BlockId == -2;
  switch (form) {
    case 1:
      if (!(Opt.IsHtml || Opt.XML) || InScript || InTag || InComment || StringOpen() || blockOpen) return kNone;
      break;
    case 2:
      if (!Opt.IsHtml || InScript || InTag || InComment || StringOpen()) return kNone;
      break;
    default:
      if (!Opt.XML || StringOpen() || blockOpen || InComment) return kNone;
      break;
  }
  int nb = 0;
  for (const auto& block : D->Blocks) {
    if (!block || block->Start.empty()) continue;
    const int f = Find(block->Start, Pos);
    if (f == 0) continue;
    nb = f;
    if (f > Pos) break;
  }
  int t = FindChar(u'<', Pos);
  // With "<" at column 20 and a block start at 12, the text is passed up to 12. Without a "<", t
  // stays 0, which form 1 answers with kNone and the other forms with the end of the row.
  if (nb > 0 && t > 0) t = std::min(t, nb);
  if (form == 1) {
    if (Pos < t) {
      Spell(Pos, t);
      Pos = t;
      return kConsumed;
    }
    return kNone;
  }
  if (t == 0) {
    SpellRest();
    Pos = Size + 1;
    return kRowDone;
  }
  if (t == Pos) {
    // A block start here that did not open: step over it.
    ++Pos;
    return kConsumed;
  }
  Spell(Pos, t);
  Pos = t;
  return kConsumed;
}

// R7a: the start of an embedded section (a tag name, or "<?" / "<%").
bool TScanContext::SectionStart(int b, int d) {
  // Inside a here-document (BlockId -2) tag names and "<?" are its text and open no section.
  if (!Opt.HtmlMultiSyntax || BlockId == -2) return false;
  auto& P = Style.Properties;
  TScriptType t = TScriptType::scNone;
  if (SameTagName(b, d, u"script")) {
    // The language comes from the attributes that follow the name.
    const std::u16string around = Folded(S.substr(static_cast<std::size_t>(b - 1),
                                                   std::min<std::size_t>(100, static_cast<std::size_t>(Size - b + 1))));
    // The tests search at most 100 characters from the name, in folded case, and the first hit
    // wins. ASPXLanguage decides only when none of them hits.
    if (around.find(u"vbscript") != std::u16string::npos || around.find(u"vb") != std::u16string::npos)
      t = TScriptType::scVB;
    else if (around.find(u"c#") != std::u16string::npos)
      t = TScriptType::scJS;
    else if (around.find(u"text/hyperscript") != std::u16string::npos)
      t = TScriptType::scHyperscript;
    else
      t = Opt.ASPXLanguage == 2 ? TScriptType::scVB : TScriptType::scJS;
  } else if (SameTagName(b, d, u"style")) {
    t = TScriptType::scCSS;
  } else if (d == 2 && Ch(b) == u'<' && Ch(b + 1) == u'%') {
    // Only step 1 of TagRule leads here: it passes the column of the "<" itself with length 2,
    // whereas tag names are passed without their "<".
    t = TScriptType::scASP;
  } else if (d == 2 && Ch(b) == u'<' && Ch(b + 1) == u'?') {
    t = TScriptType::scPHP;
  } else if (SameTagName(b, d, u"cfscript")) {
    t = TScriptType::scCF;
  } else if (SameTagName(b, d, u"svg")) {
    // The SVG case changes the state but returns false, so that TagRule goes on to look the name
    // up as an ordinary tag and does not set InScript.
    P.ScriptType = TScriptType::scSVG;
    BlockId = -1;
    BlockForce = false;
    BlockIsLine = false;
    P.ScriptTypeOld = TScriptType::scHtml;
    if (Scanner.Syntax().Slots().HtmlStyleSVG &&
        Scanner.Syntax().Current(Scanner.Side()) != Scanner.Syntax().Slots().HtmlStyleSVG.get())
      Switch(TScriptType::scSVG, true);
    return false;
  } else {
    return false;
  }
  // BlockId indexes the block list of the definition in force, so it is reset before the caller
  // switches definitions; kept, the number would name an unrelated block of the new one.
  P.ScriptType = t;
  BlockId = -1;
  BlockForce = false;
  BlockIsLine = false;
  return true;
}

// R7b: the end of the embedded section in force.
bool TScanContext::SectionEnd(int b, int d) {
  if (!Opt.HtmlMultiSyntax || BlockId == -2) return false;
  auto& P = Style.Properties;
  // Tells sections closed by a tag such as "</script>" from those closed by "?>" or "%>", which
  // return to a different definition and do not set the script-closed mark.
  bool tagForm = true;
  bool accepted = false;
  const auto two = [&](char16_t a, char16_t z) { return d == 2 && Ch(b) == a && Ch(b + 1) == z; };
  switch (P.ScriptType) {
    case TScriptType::scASP:
      // Only the delimiter of the section in force counts: a "?>" inside an ASP section does not
      // close it.
      accepted = two(u'%', u'>');
      tagForm = false;
      break;
    case TScriptType::scPHP:
      accepted = two(u'?', u'>');
      tagForm = false;
      break;
    case TScriptType::scJS:
    case TScriptType::scVB:
    case TScriptType::scHyperscript: accepted = SameTagName(b, d, u"/script"); break;
    case TScriptType::scCSS: accepted = SameTagName(b, d, u"/style"); break;
    case TScriptType::scCF: accepted = SameTagName(b, d, u"/cfscript"); break;
    case TScriptType::scSVG:
      if (SameTagName(b, d, u"/svg") && Scanner.Syntax().Slots().HtmlStyleSVG) {
        P.ScriptType = TScriptType::scHtml;
        Switch(TScriptType::scHtml, true);
        P.ScriptType = TScriptType::scHtml;
        BlockId = -1;
        BlockForce = false;
        BlockIsLine = false;
        // TagRule has already moved Pos to the name, so this steps back onto the "<": for a
        // "</svg>" at column 5, Pos goes from 6 to 5. The false result then lets TagRule treat it
        // as an ordinary closing tag.
        Pos = std::max(1, Pos - 1);
      }
      return false;
    default: return false;
  }
  if (!accepted) return false;
  // Cleared here so that TagRule, which derives InScript from ScriptType after a section end, sees
  // that no section is left.
  P.ScriptType = TScriptType::scNone;
  BlockId = -1;
  BlockForce = false;
  BlockIsLine = false;
  if (tagForm) {
    Style.SetScriptClosed(true);
    // A script or style section opened inside an SVG part returns to the SVG definition, any other
    // to the HTML one.
    Switch(P.ScriptTypeOld == TScriptType::scSVG ? TScriptType::scSVG : TScriptType::scHtml, true);
  } else {
    Switch(TScriptType::scNone, true);
  }
  return true;
}

// R7: tags, their attributes and the embedded sections they open and close.
void TScanContext::TagRule() {
  if (!Opt.IsHtml || InLineComment || InComment || Halt()) return;
  // "<<" and "<%--" are left to the other rules; without this test, step 1 would take "<%--" for
  // the start of an ASP section.
  if (Ch(Pos) == u'<' && (Ch(Pos + 1) == u'<' || (Ch(Pos + 1) == u'%' && Ch(Pos + 2) == u'-' && Ch(Pos + 3) == u'-')))
    return;
  auto& P = Style.Properties;
  const auto inScriptFromType = [&] {
    if (P.ScriptType == TScriptType::scNone || P.ScriptType == TScriptType::scHtml) InScript = false;
  };
  // 1. "<?" / "<%" opens a section.
  if (Opt.HtmlMultiSyntax && Pos < Size && Ch(Pos) == u'<' && (Ch(Pos + 1) == u'?' || Ch(Pos + 1) == u'%') &&
      SectionStart(Pos, 2)) {
    Switch(P.ScriptType, true);
    // A "<?" may stand inside a tag, as in <a href="<?= x ?>">. The bracket and InTag are saved so
    // that step 2 can restore them and the tag goes on where it was interrupted. There is one slot
    // for each, not a stack.
    P.CachedBracketId = static_cast<std::int8_t>(BracketId);
    P.SetSavedInTag(InTag);
    BracketId = -1;
    InScript = true;
    Pos = SkipBlanksFrom(Pos + 2);
    return;
  }
  // 2. "?>" / "%>" closes it.
  if (Opt.HtmlMultiSyntax && Pos < Size && Ch(Pos + 1) == u'>' && (Ch(Pos) == u'?' || Ch(Pos) == u'%') &&
      SectionEnd(Pos, 2)) {
    BracketId = P.CachedBracketId;
    InTag = P.SavedInTag();
    inScriptFromType();
    Pos = SkipBlanksFrom(Pos + 2);
    SkipOnce = true;
    return;
  }
  // 3. A tag name.
  if (!InTag && !StringOpen() && !ScriptStringOpen() && Ch(Pos) == u'<') {
    const int b = Pos + 1;
    // A leading slash belongs to the name, a later one ends it: "</b>" at column 1 gives b 2, d 2
    // and the name "/b", while "<br/>" gives "br".
    int e = Ch(b) == u'/' ? b + 1 : b;
    while (e <= Size) {
      const char16_t c = Ch(e);
      if (IsBlank(c) || c == u'/' || c == u'<' || c == u'>') break;
      ++e;
    }
    const int d = e - b;
    // Moves past the "<" even when no branch below accepts the name, so the same "<" is not
    // examined again.
    Pos = b;
    if (Halt() || d <= 0) return;
    // Both calls change the state when they accept; the end is asked for only when the name starts
    // no section.
    if (SectionStart(b, d) || SectionEnd(b, d)) {
      // InScript still describes the text before this tag: set, the tag normally closes a section;
      // unset, it opens one and its attributes have to be walked first.
      if (!Opt.HtmlMultiSyntax || InScript) {
        if (Opt.HtmlMultiSyntax) {
          Switch(P.ScriptType == TScriptType::scSVG ? TScriptType::scSVG : TScriptType::scHtml, true);
          if (P.ScriptType == TScriptType::scNone || P.ScriptType == TScriptType::scHtml ||
              P.ScriptType == TScriptType::scSVG)
            InScript = false;
        }
        // A section tag counts as a tag even when no group lists its name; the -1 then becomes
        // group 0.
        TagNr = std::max(0, TagGroupOf(b, d));
        InTag = true;
        Pos += d;
      } else {
        TagNr = std::max(0, TagGroupOf(b, d));
        InTag = true;
        Pos += d;
        // InTag is set, so the nested call passes step 3 and reaches the attribute walk. It has to
        // run before InScript is set, because the walk tracks quotes only outside a script: in
        // <script data-x="a>b"> the first ">" would otherwise end the tag.
        TagRule();  // walks the attributes of the start tag
        InScript = true;
        Switch(P.ScriptType, true);
      }
      Pos = SkipBlanksFrom(Pos);
      return;
    }
    // Inside a section a "<" is usually an operator, so names after it are not looked up as tags.
    if (!InScript) {
      const int group = TagGroupOf(b, d);
      if (group >= 0) {
        InTag = true;
        TagNr = group;
        Pos = SkipBlanksFrom(Pos + d);
        Switch(TScriptType::scHtml, true);
        inScriptFromType();
      }
    }
    return;
  }
  // 4. The attributes, up to the end of the tag.
  if (Pos > Size) {
    // Stored in the state so that a tag left open at the end of the row is still open when the
    // next row begins.
    P.SetInTag(InTag);
    return;
  }
  if (InTag && !StringOpen() && !ScriptStringOpen() && !Halt()) {
    // Without any character that could end the walk on the rest of the row, the walk would only
    // find the first quote: a long unclosed tag is then not walked again at every token.
    const bool mayStop = FindChar(u'<', Pos) > 0 || FindChar(u'>', Pos) > 0 ||
                         (P.HyperscriptString() && P.HyperscriptEnd != 0 && FindChar(P.HyperscriptEnd, Pos) > 0);
    // No stop of the walk is missed by this shortcut, as "?>" and "%>" contain a ">" too. The jump
    // to the first quote gives the same Pos the full walk would end with.
    if (!mayStop) {
      if (!InScript)
        if (const int q = FindChar(u'"', Pos); q > 0) Pos = q;
      P.SetInTag(InTag);
      return;
    }
    // Outside a script, stop characters between double quotes are ignored. In <a t="x>y">z the
    // walk starts at column 4, passes the ">" at 8 inside the quotes, ends the tag at 11 and
    // leaves Pos at 12.
    bool inQuotes = false;
    int firstQuote = 0;
    bool stopped = false;
    for (int idx = Pos; idx <= Size; ++idx) {
      const char16_t c = Ch(idx);
      if (!inQuotes) {
        // Pos stays on the delimiter and InTag stays set, so that step 2 can close the section the
        // next time the rule runs.
        if ((c == u'?' || c == u'%') && Ch(idx + 1) == u'>') {
          Pos = idx;
          stopped = true;
          break;
        }
        if (P.HyperscriptString() && c == P.HyperscriptEnd) {
          Pos = idx;
          stopped = true;
          break;
        }
        if (c == u'<') {
          Pos = idx;
          stopped = true;
          break;
        }
        if (c == u'>') {
          Pos = idx + 1;
          InTag = false;
          SkipOnce = true;
          stopped = true;
          break;
        }
      }
      if (!InScript && c == u'"') {
        inQuotes = !inQuotes;
        if (firstQuote == 0) firstQuote = idx;
      }
    }
    // Reached without a stop when the stop characters lie inside quotes, as in an attribute value
    // that runs past the row. Pos then goes to the first quote instead of the end of the row.
    if (!stopped && firstQuote > 0) Pos = firstQuote;
  }
  P.SetInTag(InTag);
}

// R8: here-documents.
bool TScanContext::HereDocs() {
  if (InLineComment || InComment || (Opt.IsHtml && !InScript) || D->HereDocSymbol.empty()) return false;
  if (BlockId >= 0 || BlockId == -2 || StringOpen()) {
    if (BlockId == -2 && !HereDoc.empty()) {
      // Until the terminator stands at Pos, the here-document stays open. When it does, only the
      // state changes: Pos remains on the terminator word.
      if (!MatchAt(HereDoc, Pos)) return false;
      BlockId = -1;
      BlockForce = false;
      BlockIsLine = false;
      BracketId = -1;
      HereDoc.clear();
      return true;
    }
    // A block or string is open, or there is no word to wait for; a word left from before must not
    // close anything later.
    HereDoc.clear();
    return false;
  }
  if (!MatchAt(D->HereDocSymbol, Pos)) return false;
  // The symbol inside a longer run of its first character ("<<<" of a shell here-string) opens
  // nothing.
  if (Pos > 1 && Ch(Pos - 1) == D->HereDocSymbol[0]) return false;
  const int after = Pos + static_cast<int>(D->HereDocSymbol.size());
  const std::u16string word = HereDocTerminator(
      after <= Size ? S.substr(static_cast<std::size_t>(after - 1), static_cast<std::size_t>(Size - after + 1))
                    : std::u16string_view());
  if (word.empty()) return false;
  HereDoc = word;
  // From here until the terminator is found, Blocks, SectionStart and SectionEnd all decline, so
  // the body of the here-document is not read as code or markup.
  BlockId = -2;
  BlockForce = false;
  BlockIsLine = false;
  return true;
}

// Applies the opening tests of Blocks to the plain markers and lets the first block that passes
// decide. With Opener "--" and a block starting with "--[[" at Pos, the answer is true; a marker
// equal to Opener gives false. Blocks with patterns are skipped, since their Start is not literal
// text.
bool TScanContext::LongerBlockStarts(std::u16string_view Opener) const noexcept {
  if (BlockId != -1 || D->Blocks.empty() || (Opt.IsHtml && !InScript) || StringOpen() || ScriptStringOpen() ||
      !F->MayStartBlock(Ch(Pos)))
    return false;
  for (const auto& block : D->Blocks) {
    const TBlock* b = block.get();
    if (!b || (!b->Name.empty() && b->Name[0] == u'#') || b->Start.empty() || !MatchBlockMarkerAt(b->Start, Pos)) continue;
    if (b->FirstOnLine && Pos > 1) continue;
    if (Pos > 1 && !b->OnlyAfter.empty()) {
      int q = Pos - 1;
      while (q >= 1 && IsBlank(Ch(q))) --q;
      if (q < 1 || b->OnlyAfter.find(Ch(q)) == std::u16string::npos) continue;
    }
    // An escaped start opens no block, so there is nothing for the opener to give way to.
    if (Pos > 1 && !D->BlockEsc.empty() && Ch(Pos - 1) == D->BlockEsc[0]) return false;
    return b->Start.size() > Opener.size() && std::u16string_view(b->Start).starts_with(Opener);
  }
  return false;
}

// R9: the definition's blocks (plain markers or patterns), with nesting of non-forced blocks.
int TScanContext::Blocks() {
  if (D->Blocks.empty() || InLineComment || InComment || BlockId == -2 || Halt()) return kNone;
  if ((Opt.IsHtml && !InScript) || StringOpen() || ScriptStringOpen()) return kNone;
  const int n = BlockCount();
  // A name beginning with "#" marks a block whose Start and Stop are regular expressions instead
  // of literal markers.
  const auto isPattern = [](const TBlock& b) { return !b.Name.empty() && b.Name[0] == u'#'; };
  // In a line block a Stop of "$" stands for the end of the row, not for a dollar sign, so
  // stopHere never matches it at a column.
  const auto dollarLine = [](const TBlock& b) { return b.LineBlock && b.Stop == u"$"; };
  const auto stopHere = [&](const TBlock& b, int p, int& len) {
    len = 0;
    if (isPattern(b)) {
      len = Scanner.IsBlockRegEx(b.Stop, S.substr(0, static_cast<std::size_t>(Size)), p);
      return len > 0;
    }
    if (dollarLine(b) || !MatchBlockMarkerAt(b.Stop, p)) return false;
    len = static_cast<int>(b.Stop.size());
    return true;
  };
  const std::u16string_view text = S.substr(0, static_cast<std::size_t>(Size));
  const char16_t esc = D->BlockEsc.empty() ? char16_t(0) : D->BlockEsc[0];

  // 1. Opening (only where a block's start may begin).
  for (int k = F->MayStartBlock(Ch(Pos)) ? 0 : n; k < n; ++k) {
    const TBlock* b = D->Blocks[static_cast<std::size_t>(k)].get();
    if (!b) continue;
    // Means column 1 exactly: a marker after leading blanks is refused.
    if (b->FirstOnLine && Pos > 1) continue;
    // The nearest non-blank before the marker must be listed. With OnlyAfter "=(" and the row "x =
    // [", the "[" at column 5 looks back over the blank to the "=" at 3 and is accepted. A marker
    // after nothing but blanks is refused, one at column 1 is not.
    if (Pos > 1 && !b->OnlyAfter.empty()) {
      int q = Pos - 1;
      while (q >= 1 && IsBlank(Ch(q))) --q;
      if (q < 1 || b->OnlyAfter.find(Ch(q)) == std::u16string::npos) continue;
    }
    int startLen = 0;
    if (isPattern(*b)) {
      startLen = Scanner.IsBlockRegEx(b->Start, text, Pos);
      if (startLen <= 0) continue;
    } else {
      if (!MatchBlockMarkerAt(b->Start, Pos)) continue;
      startLen = static_cast<int>(b->Start.size());
    }
    const TBlock* open = OpenBlock();
    // A block with ForceColor set takes no nested blocks; everything up to its stop belongs to it.
    const bool allowed = BlockId <= 0 || !open || !open->ForceColor;
    int ignored = 0;
    // When a block is open and the matched marker is also its own stop, as with equal start and
    // stop markers, it must not nest; step 3 gets the chance to close with it.
    if (allowed && (BlockId <= 0 || !stopHere(*b, Pos, ignored))) {
      BlockIsLine = b->LineBlock;
      if (BlockId > 0) {
        // Every row stores its state: the stack of outer blocks stays short, the outermost
        // giving way first.
        std::vector<std::int8_t>& stack = Style.Block.Cache;
        if (stack.size() >= kMaxOuterBlocks) stack.erase(stack.begin());
        stack.push_back(static_cast<std::int8_t>(BlockId));
        BlockId = k + 1;
      } else if (Pos > 1 && esc != 0 && Ch(Pos - 1) == esc) {
        // An escaped start opens nothing, but Pos still moves past the marker below, so its
        // remaining characters are not tried as another start.
        BlockId = -1;
      } else {
        BlockId = k + 1;
      }
      // A block without a stop is forced, so that even a partial scan goes on to the word walk at
      // the end of step 3.
      BlockForce = b->Stop.empty() ? true : b->ForceColor;
      Pos = SkipBlanksFrom(Pos + startLen);
    }
    // The first block whose start matches ends the search even when it was not allowed to open, so
    // the order of the list matters: "{{" has to be listed before "{" to be recognised.
    break;
  }
  // 2.
  if (Pos > Size) return kRowDone;
  // 3. Closing.
  const TBlock* open = OpenBlock();
  if (!open) return kNone;
  // A partial scan of an unforced block tests the stop only at Pos and otherwise returns kNone,
  // which leaves the character to the other rules. Whole-row scans and forced blocks jump ahead to
  // the stop instead.
  if (!Whole && !BlockForce) {
    int len = 0;
    if (stopHere(*open, Pos, len) && (esc == 0 || Ch(Pos - 1) != esc)) {
      Pos += len;
      BlockForce = false;
      BlockIsLine = false;
      CloseBlock();
      return kConsumed;
    }
    return kNone;
  }
  int f = 0;
  int stopLen = 0;
  if (isPattern(*open)) {
    // From pos itself: a stop at the first column of a row inside the block must be found.
    if (!open->Stop.empty()) f = Scanner.FindBlockRegEx(open->Stop, text, Pos, stopLen);
  } else if (dollarLine(*open)) {
    // For a row of 20 characters, f 20 and length 1 put Pos at 21, just past the end, and the
    // block closes with the row.
    f = Size;
    stopLen = 1;
  } else if (!open->Stop.empty()) {
    f = Find(open->Stop, Pos);
    while (f > 1 && esc != 0 && Ch(f - 1) == esc) f = Find(open->Stop, f + 1);
    stopLen = static_cast<int>(open->Stop.size());
  }
  if (f > 0 && stopLen > 0) {
    // In a run of overlapping stops the last one counts: for the stop """ in x"""" the first match
    // is at column 2, the next at 3, and Pos becomes 6. A one-character stop is taken at once, so
    // "}}" closes one block, not two.
    if (stopLen > 1 || (isPattern(*open) && open->Stop.size() > 1)) {
      if (isPattern(*open)) {
        for (int len = 0; f < Size && (len = Scanner.IsBlockRegEx(open->Stop, text, f + 1)) > 0;) {
          ++f;
          // Successive pattern matches may differ in length; the length of the last one is needed
          // to step past it.
          stopLen = len;
        }
      } else if (!dollarLine(*open)) {
        while (f < Size && MatchBlockMarkerAt(open->Stop, f + 1)) ++f;
      }
    }
    Pos = SkipBlanksFrom(f + stopLen);
    BlockForce = false;
    BlockIsLine = false;
    CloseBlock();
    return kConsumed;
  }
  // A block without a stop covers one word. With the start "@" and no EndOpenBlockAt, "@name(x)"
  // is walked from column 2 to the "(" at 6, where the block closes.
  if (open->Stop.empty()) {
    const auto openWord = [](char16_t c) {
      return c == u'#' || c == u'$' || c == u'%' || c == u'&' || (c >= u'0' && c <= u'9') ||
             (c >= u'A' && c <= u'Z') || c == u'_' || (c >= u'a' && c <= u'z');
    };
    if (!D->EndOpenBlockAt.empty()) {
      while (Pos <= Size && !IsBlank(Ch(Pos)) && D->EndOpenBlockAt.find(Ch(Pos)) == std::u16string::npos) ++Pos;
    } else {
      while (Pos <= Size && openWord(Ch(Pos))) ++Pos;
    }
    Pos = SkipBlanksFrom(Pos);
    BlockForce = false;
    CloseBlock();
    return kConsumed;
  }
  // No stop on this row: the rest belongs to the block, which stays open in the state.
  Pos = Size + 1;
  return kRowDone;
}

}  // namespace lexer_detail

}  // namespace wexo
