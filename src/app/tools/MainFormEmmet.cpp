/** @file MainFormEmmet.cpp
 *  The main window's abbreviation services: the Emmet syntax of a caret, expansions with the
 *  options of the syntax, clips from the clip file, previews, the entries of the abbreviation
 *  list, and the Format > Abbreviations commands with their dialog. */
#include <QAction>
#include <QKeySequence>
#include <QTimer>

#include <algorithm>

#include "app/commands/Actions.h"
#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/tools/EmmetAbbreviationForm.h"
#include "app/tools/emmet/Emmet.h"
#include "app/tools/emmet/EmmetData.h"
#include "app/window/MainForm.h"
#include "memo/clips/QXClipText.h"
#include "memo/clips/QXMemoClips.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/matching/QXMatchSource.h"
#include "memo/matching/QXMemoMatching.h"
#include "syntax/QXMemoStyles.h"
#include "text/ini/MemIni.h"
#include "text/ini/QXIniFiles.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo::app {

namespace {

// Paths are given relative to the data folder, such as "Data/Lorem.txt", and FindDataFile turns
// them into the path that the engine and the ini reader open.
std::string LocalPath(const QString& relative) { return FindDataFile(relative).toStdString(); }

/** The definition in force at the caret, or nullptr without one. */
const TQXCustomMemoStyles* DefinitionAtCaret(TQXMemo& memo) {
  // The test for an empty document must come first: with no lines the upper bound of the clamp
  // below would be -1, under its lower bound 0, which std::clamp does not allow.
  if (!memo.HasSyntax() || memo.Lines().Count() == 0) return nullptr;
  const int row = std::clamp(memo.CurY(), 0, memo.Lines().Count() - 1);
  // The caret may stand beyond the end of its line. Column 12 on a line of 5 characters is looked
  // up as column 5, so the state is asked for at a place the line has.
  const int x = std::clamp(memo.CurX(), 0, memo.Lines().GetLineLength(row));
  TMatchSource& source = memo.Matching().Source();
  return source.DefinitionFor(source.StateAt(row, x));
}

// Blanks here are the space, the tab and the no-break space (0xA0). Line breaks are not among them
// and stay.
std::u16string TrimmedRight(std::u16string_view s) {
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == 0xA0)) s.remove_suffix(1);
  return std::u16string(s);
}

std::u16string Trimmed(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t' || s.front() == 0xA0)) s.remove_prefix(1);
  return TrimmedRight(s);
}

// The limits fall into two groups: those where a shortened expansion is still there, and those
// where the abbreviation was too large. None gives an empty string, which ExpandEmmet takes as
// nothing to report.
QString LimitMessage(emmet::TEmmetLimit limit) {
  switch (limit) {
    case emmet::TEmmetLimit::Count:
    case emmet::TEmmetLimit::LoremWords:
      return LangString(u"Messages", u"E01", u"The abbreviation asked for more than an expansion may hold; it was cut short.");
    case emmet::TEmmetLimit::Elements:
    case emmet::TEmmetLimit::Characters:
    case emmet::TEmmetLimit::Depth:
      return LangString(u"Messages", u"E02", u"The abbreviation is too large to expand.");
    case emmet::TEmmetLimit::None:
      break;
  }
  return {};
}

}  // namespace

// ---- The engine and its files ------------------------------------------------------------------

emmet::TEmmet& TMainForm::Emmet() {
  // The engine and the options file are made on first use, so a session without abbreviations does
  // not pay for them. ExpandEmmet dereferences FSnippetsConfig directly and relies on this method
  // having run before.
  if (!FEmmet)
    FEmmet = std::make_unique<emmet::TEmmet>(LocalPath(QStringLiteral("Data/Snippets.ini")), LocalPath(QStringLiteral("Data/Lorem.txt")));
  if (!FSnippetsConfig) FSnippetsConfig = std::make_unique<TQXIniFile>(LocalPath(QStringLiteral("Data/SnippetsConfig.ini")));
  return *FEmmet;
}

emmet::TAbbreviationClips& TMainForm::AbbreviationClips() {
  if (!FAbbreviationXML)
    FAbbreviationXML = std::make_unique<emmet::TAbbreviationClips>(LocalPath(QStringLiteral("Data/Clips/Abbreviations.XML")));
  return *FAbbreviationXML;
}

// ---- Syntax and expansion ----------------------------------------------------------------------

std::u16string TMainForm::GetStatusSyntaxType(const TQXMemo& memo) const {
  const std::u16string text = DocumentTypeText(memo).toStdU16String();
  // The type is cut at the first bracket and the blank before it goes too: "Name (detail)" gives
  // "Name". Without a bracket find() returns npos and substr() keeps the whole text.
  return TrimmedRight(std::u16string_view(text).substr(0, text.find(u'(')));
}

std::u16string TMainForm::GetEmmetSyntax(TQXMemo& memo) {
  // "svg" is the fallback answer. It holds when there is no definition at the caret, or when the
  // definition's name matches none of the tests below.
  std::u16string result = GetStatusSyntaxType(memo) == u"SVG" ? u"svg" : u"";
  const TQXCustomMemoStyles* def = DefinitionAtCaret(memo);
  if (def == nullptr) return result;
  const std::u16string& name = def->SyntaxName;
  // The definition is that of the caret position and not of the whole document, so a style block
  // inside a page can answer "css" while the markup around it answers "html". An empty answer
  // tells the callers that Emmet does not apply here.
  if (def->ScriptType == TScriptType::scCSS || name == u"css") return u"css";
  if (name == u"Html" || name == u"xHtml") return u"html";
  if (name == u"JScript") return u"jsx";
  if (name == u"XML") return u"xml";
  if (name == u"XSL" || name == u"XSLT") return u"xsl";
  if (name == u"scss" || name == u"sass" || name == u"less") return name;
  if (name == u"Markdown") return u"md";
  return result;
}

// Works in two stages. The engine expands the abbreviation with the options of the syntax; if that
// gives nothing and the syntax is a style sheet, the property on the caret's row is completed
// instead. An empty result means there is nothing to insert. The section for titles is handed to
// the engine to fill.
std::u16string TMainForm::ExpandEmmet(std::u16string_view abbreviation, TQXMemo& memo, std::u16string& section,
                                      bool& bMultiCursorTabs, std::u16string_view selection) {
  // Set before the first return, so that a caller never reads an old value when nothing is
  // expanded.
  bMultiCursorTabs = false;
  const std::u16string syntax = GetEmmetSyntax(memo);
  if (syntax.empty() || abbreviation.empty()) return {};
  // Emmet() has to be called before the options are read below, because it also creates
  // FSnippetsConfig.
  emmet::TEmmet& engine = Emmet();
  const std::u16string optionsSection = emmet::ExpandOptionsSection(GetStatusSyntaxType(memo), syntax);
  const emmet::TExpandOptions options = emmet::ReadExpandOptions(*FSnippetsConfig, optionsSection, memo.TabSize());
  // For HTML the engine gets the tag names of the main definition before it expands, so that it
  // can check names against them. The other syntaxes go without this list.
  if (syntax == u"html") {
    if (const TQXMemoSyntax* styles = memo.SyntaxIfAny(); styles != nullptr && styles->Main() != nullptr) {
      TElWideStringList tags;
      // The tag list is read from the definition's list file on first use.
      const_cast<TQXCustomMemoStyles*>(styles->Main())->LoadTagList(tags);
      std::vector<std::u16string> names;
      for (int i = 0; i < tags.Count(); ++i) names.push_back(tags.Get(i));
      engine.AddHTMLTagListForValidation(names);
    }
  }
  std::u16string result = engine.ExpandAbbreviation(abbreviation, syntax, selection, section, bMultiCursorTabs, options);
  // The limit is asked for after the expansion it belongs to. The message does not end the method:
  // a text that was cut short is still returned and can be inserted.
  if (const QString message = LimitMessage(engine.LimitReached()); !message.isEmpty()) ShowErrorMessage(message);
  if (!result.empty()) return result;

  // Property completion in style sheets: "color" alone on its row becomes "color: |;".
  if (syntax != u"css" && syntax != u"sass" && syntax != u"scss" && syntax != u"less") return result;
  if (memo.Lines().Count() == 0) return result;
  const int row = std::clamp(memo.CurY(), 0, memo.Lines().Count() - 1);
  const std::u16string_view line = memo.Lines().GetLineView(row);
  // Blanks at the end of the row do not count, so a caret that stands after "color" or in the
  // blanks behind it is equally at the end.
  const int end = static_cast<int>(TrimmedRight(line).size());
  const std::u16string trimmed = Trimmed(line);
  // The row must begin with the abbreviation. In "margin: color" the word "color" is a value and
  // not a property, and gets no completion.
  if (!trimmed.starts_with(abbreviation)) return result;
  std::u16string x(abbreviation);
  // What the row already holds is not added again. With the caret at the end, "color" becomes
  // "color: |;". On the row "color: red" the colon is there, so "color" gets " |;" and no second
  // colon. A semicolon on the row, or a caret before the row's end, leaves out the "|;" part.
  const bool colon = trimmed.find(u':') != std::u16string::npos;
  if (!colon) x += u": ";
  if (trimmed.find(u';') == std::u16string::npos && memo.CurX() >= end) x += colon ? u" |;" : u"|;";
  // If nothing was added the result stays empty, so the callers do not replace the abbreviation
  // with itself.
  if (x != abbreviation) result = x;
  return result;
}

// Looks the abbreviation up among the user's clips. The section is the syntax name at the caret,
// or "Text File" without a definition, and it is also handed back for the preview's title. An
// empty result sends the callers on to ExpandEmmet, so a clip wins over an Emmet abbreviation of
// the same name.
std::u16string TMainForm::GetClipExpansion(std::u16string_view abbreviation, int& tabCount, TQXMemo& memo,
                                           std::u16string& section, bool bUseSelection) {
  tabCount = 0;
  const TQXCustomMemoStyles* def = DefinitionAtCaret(memo);
  section = def != nullptr ? def->SyntaxName : u"Text File";
  emmet::TAbbreviationClips& clips = AbbreviationClips();
  const std::u16string raw = clips.GetAbbreviationClip(section, abbreviation);
  // The error is asked for before the test for an empty clip, since a file that could not be read
  // may well yield no clip and the method would return without a word.
  if (clips.TakeNewError())
    ShowErrorMessage(LangString(u"Messages", u"E03", u"The clip file could not be read:") + QLatin1Char(' ') +
                     QString::fromStdU16String(clips.Error()));
  if (raw.empty()) return {};
  // With bUseSelection false the clip is resolved with an empty selection. tabCount is filled here
  // and stays 0 on the earlier return.
  return emmet::ResolveClipText(raw, bUseSelection ? memo.GetSelectionText() : std::u16string(), tabCount);
}

// Returns the text an abbreviation would expand to, without changing the document. sTitle works
// both ways: on entry "#" asks for the clip's tab count in place of a title, and on return it
// holds that count or a title with the section in brackets.
std::u16string TMainForm::AbbreviationPreview(std::u16string_view sAbbrev, bool bIncludeSelection, std::u16string& sTitle,
                                              bool bEmmetSnippet, bool& bMultiCursorTabs) {
  bMultiCursorTabs = false;
  if (FMemo == nullptr) return {};
  TQXMemo& memo = *FMemo;
  // Read now, because sTitle is overwritten below and the request would be lost.
  const bool countOnly = sTitle == u"#";
  std::u16string section;
  int tabs = 0;
  std::u16string titleText;
  std::u16string result = GetClipExpansion(sAbbrev, tabs, memo, section);
  if (!result.empty()) {
    titleText = LangString(u"Misc", u"465", u"").toStdU16String();
    if (countOnly) {
      // The digits are plain ASCII, so copying them one by one into UTF-16 units is exact.
      const std::string n = std::to_string(tabs);
      sTitle.assign(n.begin(), n.end());
    }
  } else {
    const std::u16string selection = bIncludeSelection ? memo.GetSelectionText() : std::u16string();
    result = ExpandEmmet(sAbbrev, memo, section, bMultiCursorTabs, selection);
    titleText = LangString(u"Misc", bEmmetSnippet ? u"467" : u"466", u"").toStdU16String();
    // An Emmet expansion has no clip tab count, so a caller that asked with "#" gets an empty
    // string. This tells it apart from a clip without tabs, which gives "0".
    if (countOnly) sTitle.clear();
  }
  if (!countOnly) sTitle = titleText + u" (" + section + u")";
  // At least one space: a tab size of 0 would remove the tabs and join the words around them, and
  // a negative size would become a huge length in the cast.
  const std::u16string spaces(static_cast<std::size_t>(std::max(1, memo.TabSize())), u' ');
  // The search goes on behind the inserted spaces. With a tab size of 4 the tab in "a\tb" is found
  // at 1, and the next search starts at 5, on the "b".
  for (std::size_t at = result.find(u'\t'); at != std::u16string::npos; at = result.find(u'\t', at + spaces.size()))
    result.replace(at, 1, spaces);
  return result;
}

// Expands what stands at the caret without a dialog. bExpanded tells the caller whether the text
// was changed; it stays false for a read-only editor, for no abbreviation, and when neither a clip
// nor Emmet knows it.
void TMainForm::ExpandAbbreviationAtCursor(bool& bExpanded) {
  bExpanded = false;
  TQXMemo* memo = FMemo;
  if (memo == nullptr || memo->ReadOnly()) return;
  const std::u16string abbreviation = memo->ExtractAbbreviationAtCursor(true);
  if (abbreviation.empty()) return;
  int tabs = 0;
  std::u16string section;
  // The selection is the abbreviation, which the clip replaces: it is no text to wrap.
  const std::u16string clip = GetClipExpansion(abbreviation, tabs, *memo, section, false);
  if (!clip.empty()) {
    memo->ExpandClip(abbreviation, clip, tabs);
    memo->SetFocus();
    bExpanded = true;
    return;
  }
  bool multi = false;
  // The last argument is empty for the same reason as above: the selected text is the abbreviation
  // itself and must not be wrapped into its own expansion.
  const std::u16string result = ExpandEmmet(abbreviation, *memo, section, multi, u"");
  if (result.empty()) return;
  memo->InsertExpandedAbbreviation(result, multi);
  bExpanded = true;
}

// ---- Completion entries ------------------------------------------------------------------------

void TMainForm::GetAbbrevFavorites(std::vector<TAbbreviationEntry>& list) const {
  if (SettingsIni == nullptr) return;
  // The entry's text has a space before the stored favourite, so it is not equal to the item in
  // the settings. Code that looks a favourite up again has to allow for that space.
  for (const QString& item : TEmmetAbbreviationForm::SplitItems(SettingsIni->ReadString(u"Customize", u"AbbrevFavorites", u"")))
    list.push_back({u" " + item.toStdU16String(), 29, false});
}

// Adds two groups in order, first the abbreviations and then the snippets, each with its own
// number in the entry. A caret where Emmet does not apply adds nothing.
void TMainForm::GetEmmetNames(TQXMemo& memo, std::vector<TAbbreviationEntry>& list) {
  const std::u16string syntax = GetEmmetSyntax(memo);
  if (syntax.empty()) return;
  std::vector<std::u16string> names;
  Emmet().GetAbbreviationNames(syntax, names);
  for (std::u16string& name : names) list.push_back({std::move(name), 2, true});
  // The strings were moved out in the loop above and only empty shells may remain, so the vector
  // is cleared before it is filled again.
  names.clear();
  Emmet().GetSnippetNames(syntax, names);
  for (std::u16string& name : names) list.push_back({std::move(name), 12, true});
}

void TMainForm::GetAbbreviationClips(std::vector<TAbbreviationEntry>& list) {
  std::vector<std::u16string> names;
  // The section comes from the syntax caption the window keeps, so no editor is needed to fill
  // this part of the list.
  AbbreviationClips().GetClipNames(FSyntaxCaption.toStdU16String(), names);
  for (std::u16string& name : names) list.push_back({std::move(name), 1, false});
}

// ---- Commands ------------------------------------------------------------------------------------

void TMainForm::BindEmmetActions() {
  if (FActionList == nullptr) return;
  const auto textMemo = [this] { return TActionState{IsTextMemoActive(), false}; };
  const auto keys = [](const char* text) { return QList<QKeySequence>{QKeySequence(QString::fromLatin1(text))}; };
  FActionList->Bind("ExpandAbbreviationAction", [this] { ExpandAbbreviationActionExecute(); }, textMemo, keys("Ctrl+,"));
  FActionList->Bind("WrapWithAbbreviationAction", [this] { WrapWithAbbreviationActionExecute(); }, textMemo,
                    keys("Ctrl+Shift+,"));
  // This command has no use for the answer, but the method reports through a reference and needs a
  // variable to write to.
  FActionList->Bind("ExpandAbbrevAtCursorAction", [this] {
    bool expanded = false;
    ExpandAbbreviationAtCursor(expanded);
  }, textMemo, keys("Shift+Return"));
  FActionList->Bind("DisplayAbbrevListAction", [this] {
    if (FMemo != nullptr) FMemo->acnAutoCompleteEmmet();
  }, textMemo, keys("Alt+Return"));
  FActionList->Bind("DisplayAbbrevHintAction", [this] { DisplayAbbrevHintActionExecute(); }, textMemo,
                    keys("Ctrl+Shift+Return"));
  // The trigger keys of the Keys submenu: check marks from the settings, toggled into them.
  const auto trigger = [this](const char* item, const char16_t* key, bool byDefault) {
    QAction* action = FMainMenus != nullptr ? FMainMenus->Item(item) : nullptr;
    // A menu without this item, or a run without settings, leaves the trigger unbound, since there
    // would be nowhere to show or keep the choice.
    if (action == nullptr || SettingsIni == nullptr) return;
    action->setCheckable(true);
    action->setChecked(SettingsIni->ReadBool(u"EditorMisc", key, byDefault));
    // The connection is to triggered and not to toggled, so setChecked() above does not write the
    // default into the settings. The key is captured as a pointer, which holds because the callers
    // pass string literals.
    QObject::connect(action, &QAction::triggered, this, [key](bool on) {
      if (SettingsIni != nullptr) SettingsIni->WriteBool(u"EditorMisc", key, on);
    });
  };
  trigger("emfTabTrigger", u"ExpandAbbreviationWithTab", true);
  trigger("emfSpaceTrigger", u"ExpandAbbreviationWithSpace", false);
}

namespace {

/** The selection to wrap: every line without its leading blanks and control characters; lines
 *  of nothing but blanks go with their break. */
std::u16string WrapSelection(std::u16string_view text) {
  std::u16string out;
  std::size_t start = 0;
  // The comparison includes the end of the text, so an empty text or one that ends in a break gets
  // a last pass with an empty line. The loop leaves through "last" and not through this test.
  while (start <= text.size()) {
    std::size_t at = text.find(u'\n', start);
    const bool last = at == std::u16string_view::npos;
    // The line keeps its '\n', so that the break is copied or dropped together with the line it
    // ends.
    std::u16string_view line = text.substr(start, last ? std::u16string_view::npos : at - start + 1);
    std::size_t lead = 0;
    while (lead < line.size() && line[lead] != u'\r' && line[lead] != u'\n' && (line[lead] <= u' ' || line[lead] == 0xA0)) ++lead;
    const std::u16string_view rest = line.substr(lead);
    const bool blank = rest.empty() || rest == u"\n" || rest == u"\r\n";
    // Only lines that had blanks to remove are dropped when nothing remains; a truly empty line
    // keeps its break. The text "  a\n \t\nb" gives "a\nb", while "a\n\nb" comes back unchanged.
    if (!(blank && lead > 0)) out += rest;
    if (last) break;
    start = at + 1;
  }
  return out;
}

}  // namespace

// Shows the abbreviation dialog and returns true when the user accepted and an editor is still
// there. The two callers rely on that when they dereference FMemo and FAbbrevInputForm without a
// test of their own.
bool TMainForm::AskAbbreviation() {
  if (FMemo == nullptr || SettingsIni == nullptr) return false;
  // The dialog is made once and used again, with the window as its parent. The callbacks read the
  // window's state when they are called, so the preview follows the editor that is current at that
  // time.
  if (FAbbrevInputForm == nullptr) {
    FAbbrevInputForm = new TEmmetAbbreviationForm(this, *SettingsIni, [this] { return height(); });
    FAbbrevInputForm->OnPreview = [this](const std::u16string& text, std::u16string& title) {
      bool multi = false;
      // The preview includes the selection and has its field marks taken out, as it is shown and
      // not inserted. The multi-cursor flag has no meaning for it and is dropped.
      return clips::WithoutFields(AbbreviationPreview(text, true, title, false, multi));
    };
  }
  // The dialog is placed anew each time, because the editor or the window may have moved since the
  // last use.
  FAbbrevInputForm->move(FMemo->mapToGlobal(QPoint(1, 0)));
  return FAbbrevInputForm->exec() == QDialog::Accepted && FMemo != nullptr;
}

void TMainForm::ExpandAbbreviationActionExecute() {
  if (!AskAbbreviation()) return;
  TQXMemo& memo = *FMemo;
  const std::u16string abbreviation = FAbbrevInputForm->Abbreviation().toStdU16String();
  int tabs = 0;
  std::u16string section;
  // Clips come first, as in ExpandAbbreviationAtCursor, so that typing an abbreviation here or in
  // the text leads to the same kind of result.
  const std::u16string clip = GetClipExpansion(abbreviation, tabs, memo, section);
  if (!clip.empty()) {
    memo.ExpandClip(abbreviation, clip, tabs);
    memo.SetFocus();
    return;
  }
  bool multi = false;
  const std::u16string result = ExpandEmmet(abbreviation, memo, section, multi, u"");
  if (!result.empty()) memo.InsertExpandedAbbreviation(result, multi);
}

// Wraps the selection, or the caret's row when nothing is selected, in the abbreviation from the
// dialog. The clip file is not asked here; the text goes straight to ExpandEmmet as the selection.
void TMainForm::WrapWithAbbreviationActionExecute() {
  if (!AskAbbreviation()) return;
  TQXMemo& memo = *FMemo;
  std::u16string selection;
  if (!memo.CanCopy()) {
    // The inner max keeps the upper bound at 0 for a document without lines, where Count() - 1
    // would be -1.
    const int row = std::clamp(memo.CurY(), 0, std::max(0, memo.Lines().Count() - 1));
    const std::u16string_view line = memo.Lines().Count() > 0 ? memo.Lines().GetLineView(row) : u"";
    std::size_t first = 0;
    while (first < line.size() && (line[first] == u' ' || line[first] == u'\t' || line[first] == 0xA0)) ++first;
    // The row is selected from its first character that is not blank, so its indentation stays
    // outside. In "\t\tfoo" first is 2, columns 2 to 5 are selected and "foo" is wrapped.
    memo.SetSelection2(static_cast<int>(first), row, static_cast<int>(line.size()), row, false, false);
    selection = std::u16string(line.substr(first));
  } else {
    selection = WrapSelection(memo.GetSelectionText());
  }
  std::u16string section;
  bool multi = false;
  const std::u16string result = ExpandEmmet(FAbbrevInputForm->Abbreviation().toStdU16String(), memo, section, multi, selection);
  if (!result.empty()) memo.InsertExpandedAbbreviation(result, multi);
}

// Shows the expansion of the abbreviation at the caret as a hint and leaves the text alone. The
// title starts empty and not as "#", so AbbreviationPreview fills in the caption.
void TMainForm::DisplayAbbrevHintActionExecute() {
  if (FMemo == nullptr) return;
  const std::u16string abbreviation = FMemo->ExtractAbbreviationAtCursor(false);
  std::u16string title;
  bool multi = false;
  std::u16string text = clips::WithoutFields(AbbreviationPreview(abbreviation, false, title, false, multi));
  if (text.empty()) return;
  // The result is one blank line between the preview and the key hint: a preview that already ends
  // in a break gets one more, any other gets two.
  text += !text.empty() && text.back() == u'\n' ? u"\r\n" : u"\r\n\r\n";
  text += LangString(u"Misc", u"464", u"Press [ENTER] to expand").toStdU16String();
  FMemo->ShowAbbreviationHint(title, text);
}

}  // namespace wexo::app
