/** @file QXMemoSyntax.cpp
 *  The editor's definition slots and the switches between embedded languages. */
#include "memo/lexer/QXMemoSyntax.h"

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "memo/lexer/QXMemoScanner.h"

namespace wexo {

namespace {

// Only the letters a to z change, whatever the locale, so the length stays the same: "0x9aF"
// becomes "0X9AF".
std::u16string Upper(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return r;
}

}  // namespace

// Both scanners are given this object while it is still being built. They are declared after
// FSlots in the class, so they are built after the definitions' slots and destroyed before them.
TQXMemoSyntax::TQXMemoSyntax(TQXCustomMemo& memo)
    : FMemo(memo),
      FMainScanner(std::make_unique<TLineScanner>(*this, TSyntaxSide::Main)),
      FWorkerScanner(std::make_unique<TLineScanner>(*this, TSyntaxSide::Worker)) {
  // Pattern failures of the window side reach the editor's debug output; the worker's stay
  // with it (its patterns are disabled all the same).
  FMainScanner->OnPatternError = [this](const std::u16string& message) {
    // The handler is looked up at each message, so one attached after construction is used too;
    // without a handler the message is dropped.
    if (FMemo.OnDebugWrite) FMemo.OnDebugWrite(&FMemo, message, false);
  };
}

// Defined here because the header only forward-declares TLineScanner, and unique_ptr needs the
// complete type to delete it.
TQXMemoSyntax::~TQXMemoSyntax() = default;

const TQXCustomMemoStyles* TQXMemoSyntax::Current(TSyntaxSide side) const noexcept { return Refs(side).Current; }

const TQXCustomMemoStyles* TQXMemoSyntax::Old(TSyntaxSide side) const noexcept { return Refs(side).Old; }

TScriptType TQXMemoSyntax::CurrentScriptType(TSyntaxSide side) const noexcept { return Refs(side).Tag; }

bool TQXMemoSyntax::HasSyntax() const noexcept { return Main() != nullptr && !Main()->SyntaxName.empty(); }

bool TQXMemoSyntax::MainIsJSON() const noexcept { return Main() != nullptr && Main()->SyntaxName == u"JSON"; }

// The order matters: the loader's options go to the editor first, then CopySettings sets the case
// option again from the main definition's KeywordCase. The loader's CaseSensitive is therefore the
// last word only when there is no main definition.
void TQXMemoSyntax::Installed() {
  const TQXCustomMemoStyles* main = FSlots.SyntaxStyles.get();
  // The worker scans with its own copy of the main definition when the loader made one, otherwise
  // with the window side's.
  const TQXCustomMemoStyles* worker = FSlots.SyntaxStylesThread ? FSlots.SyntaxStylesThread.get() : main;
  FGeneration.fetch_add(1, std::memory_order_acq_rel);
  // Old starts empty: at the main object there is no embedded section to return from.
  FMain = {main, nullptr, main ? main->ScriptType : TScriptType::scNone};
  FWorker = {worker, nullptr, worker ? worker->ScriptType : TScriptType::scNone};
  FMemo.SetHtmlMultiSyntax(FSlots.HtmlMultiSyntax);
  FMemo.SetXML(FSlots.XML);
  FMemo.SetCaseSensitive(FSlots.CaseSensitive);
  FMemo.SetTagsCaseSensitive(FSlots.TagsCaseSensitive);
  FMemo.SetUrlAware(FSlots.UrlAware);
  FMemo.SetIsHtml(FSlots.IsHtml);
  if (FSlots.IsHtml) CopyTagColours();
  FMemo.SetIsJSON(MainIsJSON());
  if (main) CopySettings(*main);
  FMemo.SyntaxInstalled(HasSyntax());
}

void TQXMemoSyntax::FreeSyntaxStyles() {
  const bool refresh = FMemo.LetRefresh();
  FMemo.SetLetRefresh(false);
  // The sides hold plain pointers into the slots, so they are cleared before ReleaseAll destroys
  // what they point at. Refresh is off meanwhile and afterwards returns to the value it had on
  // entry.
  FMain = {};
  FWorker = {};
  FGeneration.fetch_add(1, std::memory_order_acq_rel);
  FSlots.ReleaseAll();
  FMemo.SetLetRefresh(refresh);
  FMemo.SetIsJSON(false);
  FMemo.SyntaxInstalled(false);
}

void TQXMemoSyntax::CopyTagColours() {
  if (Main()) {
    FMemo.SetInTagHighlightColor(Main()->HTMLTagHighlightColor1);
    FMemo.SetInTagHighlightColor2(Main()->HTMLTagHighlightColor2);
    FMemo.SetInTagHighlightColor3(Main()->HTMLTagHighlightColor3);
  }
}

// Number characters are kept in upper case, so whoever compares with them must raise the character
// first. NumericChars "0123456789" with HexIdentifier "x" gives the start set "0123456789X", the
// number set "0123456789E" (E for an exponent) and the hex set "X".
void TQXMemoSyntax::CopySettings(const TQXCustomMemoStyles& s) {
  FMemo.SetCaseSensitive(s.KeywordCase);
  FMemo.SetLineHighlightColor(s.LineHighlightColor);
  FMemo.SetSyncEditBkColor(s.SyncEditBkColor);
  FtmpNoStart = Upper(s.NumericChars) + Upper(s.HexIdentifier);
  FtmpNo = Upper(s.NumericChars) + u"E";
  FtmpNoHex = Upper(s.HexIdentifier);
  FTempdelimiters = s.Symbols;
}

const TQXCustomMemoStyles* SlotForScriptType(const TSyntaxEditorSlots& held, TScriptType t) noexcept {
  const TQXCustomMemoStyles* slot = nullptr;
  switch (t) {
    case TScriptType::scASP: slot = held.HtmlStyleASP.get(); break;
    case TScriptType::scPHP: slot = held.HtmlStylePHP.get(); break;
    case TScriptType::scJS: slot = held.HtmlStyleJS.get(); break;
    case TScriptType::scVB: slot = held.HtmlStyleVB.get(); break;
    case TScriptType::scCSS: slot = held.HtmlStyleCSS.get(); break;
    case TScriptType::scCF: slot = held.HtmlStyleCF.get(); break;
    case TScriptType::scSVG: slot = held.HtmlStyleSVG.get(); break;
    case TScriptType::scHyperscript: slot = held.HtmlStyleHyperscript.get(); break;
    case TScriptType::scNone:
    case TScriptType::scHtml: slot = held.HtmlStyle.get(); break;
  }
  // An empty slot falls back to the main definition, so a result that isn't null does not prove
  // that the language has a definition of its own; SlotSet answers that.
  return slot ? slot : held.SyntaxStyles.get();
}

const TQXCustomMemoStyles* TQXMemoSyntax::SyntaxStylesForScriptType(TScriptType t) const noexcept {
  return SlotForScriptType(FSlots, t);
}

TQXMemoSyntax::TSideState TQXMemoSyntax::SaveSide(TSyntaxSide side) const noexcept {
  const TSideRefs& r = Refs(side);
  return {r.Current, r.Old, r.Tag, r.OldTag};
}

void TQXMemoSyntax::RestoreSide(TSyntaxSide side, const TSideState& state) {
  TSideRefs& r = Refs(side);
  // An unchanged side returns early, which spares copying the settings again.
  if (r.Current == state.Current && r.Old == state.Old && r.Tag == state.Tag && r.OldTag == state.OldTag) return;
  r.Current = state.Current;
  r.Old = state.Old;
  r.Tag = state.Tag;
  r.OldTag = state.OldTag;
  // Only the window side's switches reach the editor's settings and the number strings; the worker
  // must leave them alone, as the painter reads them.
  if (side == TSyntaxSide::Main && r.Current) CopySettings(*r.Current);
}

const TQXCustomMemoStyles* TQXMemoSyntax::SetHtmlStylePointer(TSyntaxSide side, TScriptType scType, TStyle& aStyle,
                                                              bool bSetOld) {
  TSideRefs& r = Refs(side);
  // Outside multi-syntax HTML aStyle stays untouched as well.
  if (!FMemo.IsHtml() || !FMemo.HtmlMultiSyntax()) return r.Current;
  // For the worker the lock stays empty. The mutex is recursive, so a window-side caller that
  // already holds it can come in here.
  std::unique_lock<std::recursive_mutex> lock;
  if (side == TSyntaxSide::Main) lock = FMemo.MemoLock();

  const TQXCustomMemoStyles* html = FSlots.HtmlStyle.get();
  const TQXCustomMemoStyles* svg = FSlots.HtmlStyleSVG.get();
  // Embedded languages of the ASP kind: remember the object in force, switch to the slot.
  const auto enter = [&](const TQXCustomMemoStyles* slot, bool setOld) {
    // Asking again for the object in force changes nothing. Otherwise Old would become the
    // embedded language itself and scNone could no longer lead out of it.
    if (!slot || slot == r.Current) return;
    // From HTML into scJS with setOld, Old becomes the HTML object with tag scHtml, and a later
    // scNone goes back there.
    if (setOld) {
      r.Old = r.Current;
      r.OldTag = r.Tag;
    }
    // The state remembers the language to return to whenever there is one.
    if (r.Old) aStyle.Properties.ScriptTypeOld = r.OldTag;
    r.Current = slot;
    r.Tag = scType;
  };
  // A script or style inside SVG: Current is the script's definition, but the tag stays scSVG. The
  // state still says SVG, so the next scNone takes its SVG branch and returns to the SVG object.
  const auto svgOuter = [&](const TQXCustomMemoStyles* slot) {
    if (!slot || slot == r.Current) return;
    r.Current = slot;
    r.Old = svg;
    r.OldTag = TScriptType::scSVG;
    r.Tag = TScriptType::scSVG;
    aStyle.Properties.ScriptTypeOld = TScriptType::scSVG;
  };
  const TQXCustomMemoStyles* slot = SyntaxStylesForScriptType(scType);
  switch (scType) {
    case TScriptType::scASP:
    case TScriptType::scPHP:
    case TScriptType::scCF:
    case TScriptType::scHyperscript:
      // The slot variable may hold the main definition as a fallback, so the language's own slot
      // is tested before entering.
      if (SlotSet(scType)) enter(slot, bSetOld);
      break;
    case TScriptType::scJS:
    case TScriptType::scCSS:
      if (!SlotSet(scType)) break;
      if (aStyle.Properties.ScriptType == TScriptType::scSVG)
        svgOuter(slot);
      else
        enter(slot, bSetOld);
      break;
    case TScriptType::scVB:
      if (!SlotSet(scType)) break;
      if (aStyle.Properties.ScriptType == TScriptType::scSVG)
        svgOuter(slot);
      else
        enter(slot, true);
      break;
    case TScriptType::scHtml:
      // Inside SVG a switch to HTML stays with the SVG object and only sets HTML as the one to
      // return to.
      if (aStyle.Properties.ScriptType == TScriptType::scSVG) {
        r.Old = html;
        r.OldTag = TScriptType::scHtml;
        if (svg) {
          r.Current = svg;
          r.Tag = TScriptType::scSVG;
        }
      } else if (html && html != r.Current) {
        // HTML is the outermost language here, so nothing is left to return to.
        if (bSetOld) r.Old = nullptr;
        r.Current = html;
        aStyle.Properties.ScriptTypeOld = TScriptType::scNone;
        r.Tag = TScriptType::scHtml;
      }
      break;
    case TScriptType::scSVG:
      if (svg && svg != r.Current) {
        if (bSetOld) {
          r.Old = html;
          r.OldTag = TScriptType::scHtml;
        }
        if (r.Old) aStyle.Properties.ScriptTypeOld = TScriptType::scHtml;
        r.Current = svg;
        r.Tag = TScriptType::scSVG;
      }
      break;
    // The end of an embedded section: a state in SVG goes to the SVG object with HTML outside it,
    // else the remembered object comes back, else HTML. Old stays set in the second case, so a
    // further scNone gives the same object.
    case TScriptType::scNone:
      if (aStyle.Properties.ScriptType == TScriptType::scSVG) {
        if (svg) {
          r.Current = svg;
          r.Old = html;
          r.OldTag = TScriptType::scHtml;
          r.Tag = TScriptType::scSVG;
        }
      } else if (r.Old) {
        r.Current = r.Old;
        r.Tag = r.OldTag;
        aStyle.Properties.ScriptTypeOld = r.OldTag;
      } else {
        r.Current = html;
        r.Old = nullptr;
        aStyle.Properties.ScriptTypeOld = TScriptType::scNone;
        r.Tag = html ? TScriptType::scHtml : TScriptType::scNone;
      }
      break;
  }
  // The state gets the language really in force, not the one asked for: scPHP without a PHP slot
  // leaves the earlier tag here.
  aStyle.Properties.ScriptType = r.Current ? r.Tag : TScriptType::scNone;
  if (side == TSyntaxSide::Main && r.Current) CopySettings(*r.Current);
  return r.Current;
}

void TQXMemoSyntax::SetHtmlStylePointerOld(TSyntaxSide side, const TStyle& aStyle) {
  if (!FMemo.IsHtml() || !FMemo.HtmlMultiSyntax()) return;
  std::unique_lock<std::recursive_mutex> lock;
  if (side == TSyntaxSide::Main) lock = FMemo.MemoLock();
  TSideRefs& r = Refs(side);
  const TScriptType t = aStyle.Properties.ScriptTypeOld;
  switch (t) {
    case TScriptType::scNone:
      r.Old = nullptr;
      return;
    default:
      // A language without its own slot leaves Old as it was.
      if (SlotSet(t)) {
        const TQXCustomMemoStyles* slot = SyntaxStylesForScriptType(t);
        if (slot != r.Old) {
          r.Old = slot;
          r.OldTag = t;
        }
      }
      return;
  }
}

bool TQXMemoSyntax::SlotSet(TScriptType t) const noexcept {
  switch (t) {
    case TScriptType::scASP: return FSlots.HtmlStyleASP != nullptr;
    case TScriptType::scPHP: return FSlots.HtmlStylePHP != nullptr;
    case TScriptType::scJS: return FSlots.HtmlStyleJS != nullptr;
    case TScriptType::scVB: return FSlots.HtmlStyleVB != nullptr;
    case TScriptType::scCSS: return FSlots.HtmlStyleCSS != nullptr;
    case TScriptType::scCF: return FSlots.HtmlStyleCF != nullptr;
    case TScriptType::scSVG: return FSlots.HtmlStyleSVG != nullptr;
    case TScriptType::scHyperscript: return FSlots.HtmlStyleHyperscript != nullptr;
    case TScriptType::scHtml: return FSlots.HtmlStyle != nullptr;
    // scNone has no slot of its own, although SlotForScriptType answers it with HtmlStyle.
    case TScriptType::scNone: return false;
  }
  return false;
}

}  // namespace wexo
