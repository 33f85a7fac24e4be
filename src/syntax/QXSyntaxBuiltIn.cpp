/** @file QXSyntaxBuiltIn.cpp
 *  The definitions built in code: the script editor's completion for the objects scripts use, and
 *  "SynFile" for syntax files of the older format. Their support lists are written only into the
 *  user's writable syntax folder, never beside installed data. */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Codec.h"
#include "syntax/QXSyntax.h"

namespace wexo {

namespace {

namespace fs = std::filesystem;

// Turns a counter into a section key: 12 becomes "12", in plain decimal without padding. Decimal
// digits are ASCII, so decoding them as UTF-8 cannot fail or change them.
std::u16string number(int n) { return platform::decodeBytes(platform::kCodePageUtf8, std::to_string(n)); }

/** The option keys of the older format, in the order of its keyword group and user menu. */
constexpr std::u16string_view kSynFileOptions[] = {
    u"AddProjectClassesToCompletion", u"AutoCompleteTags", u"BlockAsString", u"BlockEnd", u"BlockEsc", u"BlockName",
    u"BlockOnLine", u"BlockStart", u"CaseSensitive", u"Char", u"CommentEndA", u"CommentEndB", u"CommentEsc",
    u"CommentStartA", u"CommentStartB", u"Escape", u"Fold_Begin", u"Fold_End", u"Fold_Id", u"Fold_List_AsClass",
    u"Fold_List_AsEnum", u"Fold_List_AsMethod", u"Fold_List_AsNS", u"Fold_List_AsProperty", u"Fold_List_AsStruct",
    u"Fold_List_ClassSeparator", u"Fold_List_Exclude", u"Fold_List_Item", u"Fold_NoParentOfId", u"Fold_Opt_AsBegin",
    u"Fold_Opt_AutoIdExcludes", u"Fold_Opt_Case", u"Fold_Opt_FoldAllTags", u"Fold_Opt_Sections",
    u"Fold_Opt_Separators", u"Fold_Section", u"HexIdentifier", u"HighlightUrl", u"HtmlHighlightASP",
    u"HtmlHighlightCF", u"HtmlHighlightCSS", u"HtmlHighlightJS", u"HtmlHighlightPHP", u"HtmlHighlightVB",
    u"LineCommentA", u"LineCommentB", u"Numbers", u"Rgn_CommentStart", u"Rgn_End", u"Rgn_Start", u"String",
    u"String2", u"StringOnLine", u"Symbols", u"TagsCaseSensitive",
};

// The sections SetSynFileSyntax makes foldable: one fold node for each, all closed by "[end]". A
// header added here should also go into kSynFileKeywords, since the two tables are not linked and
// this one gives no colour.
constexpr std::u16string_view kSynFileSections[] = {u"[options]",     u"[keywords]", u"[tags]",
                                                     u"[autocomplete]", u"[tagcomplete]", u"[usermenu]",
                                                     u"[autohint]"};

// Holds the seven headers of kSynFileSections plus "[block]", "[end]", "[fold]", "[foldoptions]"
// and "[region]". Those five are coloured as keywords but get no fold node of their own.
constexpr std::u16string_view kSynFileKeywords[] = {u"[autocomplete]", u"[autohint]",    u"[block]",  u"[end]",
                                                    u"[fold]",         u"[foldoptions]", u"[keywords]", u"[options]",
                                                    u"[region]",       u"[tagcomplete]", u"[tags]",     u"[usermenu]"};

// Builds a complete keyword group from one of the tables above. The table is taken by reference to
// an array, so its length is deduced and a word can be added without a count to keep in step. The
// caller owns the result and moves it into the definition's KeyWords.
template <std::size_t N>
std::unique_ptr<TKeyWord> keywordGroup(std::u16string_view info, TSyntaxColor color,
                                       const std::u16string_view (&words)[N]) {
  // The code relies on a new TKeyWord already having its KeyWords list, which is used at once
  // without a check.
  auto group = std::make_unique<TKeyWord>();
  group->Info = info;
  group->Color = color;
  group->KeyWords->SetCaseSensitive(true);
  // The words go in as a plain list and sorting is switched on only after the last one, inside the
  // same update bracket. The case rule is set beforehand, so it is already in force when the words
  // arrive.
  group->KeyWords->RunInUpdate([&] {
    for (const std::u16string_view word : words) group->KeyWords->Add(word);
    group->KeyWords->SetSorted(true);
  });
  // Ownership passes to the caller here; the group must be fully set up by now, because callers
  // push it straight into the definition.
  return group;
}


// ---- The script editor's completion --------------------------------------------------------

/** A member of a script object: a property (indexed, or of string type) or a method; the
 *  methods with parameters take no caret mark after "()". */
struct TScriptMember {
  // Serves as both the shown text and the inserted text; memberEntries adds the suffixes that Kind
  // calls for. It is a view, so it must point at text that outlives the table, as the literals
  // below do.
  std::u16string_view Name;
  enum : std::uint8_t { Property, IndexedProperty, StringProperty, Method, MethodWithParameters } Kind;
};

// Written to the completion list in this order, without sorting. Kind decides the brackets, the
// caret mark and the glyph, so a wrong Kind gives a wrong insertion. Each indexed property and
// each method with parameters here also has a "Document." line in kScriptMemberHints; nothing ties
// the two tables together, so a new member of these kinds needs an entry in both.
constexpr TScriptMember kDocumentMembers[] = {
    {u"CanRedo", TScriptMember::Property},
    {u"CanUndo", TScriptMember::Property},
    {u"CursorX", TScriptMember::Property},
    {u"CursorY", TScriptMember::Property},
    {u"FileName", TScriptMember::StringProperty},
    {u"LineCount", TScriptMember::Property},
    {u"Lines", TScriptMember::IndexedProperty},
    {u"WideLines", TScriptMember::IndexedProperty},
    {u"Modified", TScriptMember::Property},
    {u"SelLength", TScriptMember::Property},
    {u"SelStart", TScriptMember::Property},
    {u"SelText", TScriptMember::StringProperty},
    {u"WideSelText", TScriptMember::StringProperty},
    {u"Text", TScriptMember::StringProperty},
    {u"WideText", TScriptMember::StringProperty},
    {u"WideFileName", TScriptMember::StringProperty},
    {u"Wordwrap", TScriptMember::Property},
    {u"BeginUpdate", TScriptMember::Method},
    {u"Clear", TScriptMember::Method},
    {u"Close", TScriptMember::Method},
    {u"CopyToClipboard", TScriptMember::Method},
    {u"CursorLeft", TScriptMember::MethodWithParameters},
    {u"CursorRight", TScriptMember::MethodWithParameters},
    {u"CursorWordLeft", TScriptMember::MethodWithParameters},
    {u"CursorWordRight", TScriptMember::MethodWithParameters},
    {u"CursorDown", TScriptMember::MethodWithParameters},
    {u"CursorUp", TScriptMember::MethodWithParameters},
    {u"CursorPageDown", TScriptMember::MethodWithParameters},
    {u"CursorPageUp", TScriptMember::MethodWithParameters},
    {u"CursorDocStart", TScriptMember::MethodWithParameters},
    {u"CursorDocEnd", TScriptMember::MethodWithParameters},
    {u"CursorLineStart", TScriptMember::MethodWithParameters},
    {u"CursorLineEnd", TScriptMember::MethodWithParameters},
    {u"CutToClipboard", TScriptMember::Method},
    {u"DeleteBlankLines", TScriptMember::Method},
    {u"DuplicateLineNTimes", TScriptMember::MethodWithParameters},
    {u"EndUpdate", TScriptMember::Method},
    {u"FoldAll", TScriptMember::Method},
    {u"FoldNode", TScriptMember::MethodWithParameters},
    {u"FoldRegion", TScriptMember::MethodWithParameters},
    {u"GetMethodAtCursor", TScriptMember::Method},
    {u"GetSelection", TScriptMember::MethodWithParameters},
    {u"GetTagAtCursor", TScriptMember::Method},
    {u"GotoNextEndTag", TScriptMember::Method},
    {u"GotoNextMethod", TScriptMember::Method},
    {u"GotoNextStartTag", TScriptMember::Method},
    {u"GotoPreviousEndTag", TScriptMember::Method},
    {u"GotoPreviousMethod", TScriptMember::Method},
    {u"GotoPreviousStartTag", TScriptMember::Method},
    {u"HighlightText", TScriptMember::MethodWithParameters},
    {u"Indent", TScriptMember::MethodWithParameters},
    {u"InsertTag", TScriptMember::MethodWithParameters},
    {u"InsertText", TScriptMember::MethodWithParameters},
    {u"IsColumnModeActive", TScriptMember::Method},
    {u"JoinLines", TScriptMember::MethodWithParameters},
    {u"LastSavedDate", TScriptMember::Method},
    {u"MoveLinesDown", TScriptMember::Method},
    {u"MoveLinesUp", TScriptMember::Method},
    {u"PasteFromClipboard", TScriptMember::Method},
    {u"Print", TScriptMember::MethodWithParameters},
    {u"Redo", TScriptMember::Method},
    {u"Reload", TScriptMember::Method},
    {u"ReplaceAll", TScriptMember::MethodWithParameters},
    {u"Save", TScriptMember::Method},
    {u"SaveAs", TScriptMember::MethodWithParameters},
    {u"SaveAsNoMRU", TScriptMember::MethodWithParameters},
    {u"SelectAll", TScriptMember::Method},
    {u"SelectCurrentLine", TScriptMember::Method},
    {u"SelectLine", TScriptMember::MethodWithParameters},
    {u"SetColumnMode", TScriptMember::MethodWithParameters},
    {u"SetSelection", TScriptMember::MethodWithParameters},
    {u"SplitLines", TScriptMember::MethodWithParameters},
    {u"Undo", TScriptMember::Method},
    {u"UnfoldAll", TScriptMember::Method},
    {u"UnfoldNode", TScriptMember::MethodWithParameters},
    {u"UnfoldRegion", TScriptMember::MethodWithParameters},
    {u"UnhighlightText", TScriptMember::MethodWithParameters},
    {u"Unindent", TScriptMember::MethodWithParameters},
};

// Same layout and rules as kDocumentMembers, stored under the key "MainApp.". The methods with
// parameters have their hints under the "MainApp." prefix in kScriptMemberHints.
constexpr TScriptMember kMainAppMembers[] = {
    {u"AppPath", TScriptMember::StringProperty},
    {u"AppDataPath", TScriptMember::StringProperty},
    {u"CurrentFolder", TScriptMember::StringProperty},
    {u"CurrentView", TScriptMember::Property},
    {u"DocumentCount", TScriptMember::Property},
    {u"DocumentIndex", TScriptMember::Property},
    {u"ExeName", TScriptMember::StringProperty},
    {u"Height", TScriptMember::Property},
    {u"HInstance", TScriptMember::Property},
    {u"hWnd", TScriptMember::Property},
    {u"Left", TScriptMember::Property},
    {u"Top", TScriptMember::Property},
    {u"Width", TScriptMember::Property},
    {u"WindowState", TScriptMember::Property},
    {u"BringToFront", TScriptMember::Method},
    {u"ClearMessageText", TScriptMember::Method},
    {u"CloseAll", TScriptMember::Method},
    {u"GetClipboard", TScriptMember::Method},
    {u"GetCurrentLanguageFileName", TScriptMember::Method},
    {u"InputBox", TScriptMember::MethodWithParameters},
    {u"NewDocument", TScriptMember::MethodWithParameters},
    {u"NextDoc", TScriptMember::Method},
    {u"OpenFile", TScriptMember::MethodWithParameters},
    {u"PreviousDoc", TScriptMember::Method},
    {u"Quit", TScriptMember::Method},
    {u"RunApp", TScriptMember::MethodWithParameters},
    {u"RunAppAndWait", TScriptMember::MethodWithParameters},
    {u"RunAppAndWaitF", TScriptMember::MethodWithParameters},
    {u"SaveAll", TScriptMember::Method},
    {u"SendToBack", TScriptMember::Method},
    {u"SetClipboard", TScriptMember::MethodWithParameters},
    {u"SetHighlighter", TScriptMember::MethodWithParameters},
    {u"SetMessageText", TScriptMember::MethodWithParameters},
    {u"SetStatusText", TScriptMember::MethodWithParameters},
    {u"Wait", TScriptMember::MethodWithParameters},
};

// Bare names without a kind: SetScriptSyntax adds "()" to each, for display and insertion alike,
// with no caret mark. What parameters a method takes is told only by the "WStrings." lines of
// kScriptMemberHints.
constexpr std::u16string_view kWStringsMethods[] = {
    u"AddObject", u"Add",       u"Clear",        u"Delete",       u"Find",          u"GetCount",
    u"GetName",   u"GetObject", u"GetString",    u"GetText",      u"GetValue",      u"IndexOfObject",
    u"IndexOfName", u"IndexOf", u"InsertObject", u"Insert",       u"LoadFromFile",  u"LoadFromStream",
    u"SaveToFile", u"SaveToStream", u"SetObject", u"SetString",   u"SetText",       u"Sort",
};

/** The ScriptUtils methods: their signature is their display text. */
constexpr std::u16string_view kScriptUtilsSignatures[] = {
    u"AnsiToUTF8(string): string",
    u"UTF8ToAnsi(string): string",
    u"WideToUTF8(WideString): string",
    u"UTF8ToWide(string): WideString",
    u"WPos(SubStr, S: WideString): Integer",
    u"WPosAt(SubStr, S: WideString; Offset: Integer): Integer",
    u"WPosFrom(SubStr, S: WideString; Offset: Integer): Integer",
    u"WRightPos(SubStr, S: WideString): Integer",
    u"WRightPosFrom(SubStr, S: WideString; Offset: Integer): Integer",
    u"WStringReplaceAll(S, OldPattern, NewPattern: WideString): WideString",
};

/** The routines every script may call, in the order of the user menu: the signature, or the
 *  bare name of a routine without parameters. */
constexpr std::u16string_view kScriptRoutines[] = {
    u"IntToStr(i: Integer)",
    u"FloatToStr(e: Extended)",
    u"DateToStr(d: TDateTime)",
    u"TimeToStr(t: TDateTime)",
    u"DateTimeToStr(d: TDateTime)",
    u"VarToStr(v: Variant)",
    u"StrToInt(s: string)",
    u"StrToFloat(s: string)",
    u"StrToDate(s: string)",
    u"StrToTime(s: string)",
    u"StrToDateTime(s: string)",
    u"Format(Fmt: string; Args: array)",
    u"FormatFloat(Fmt: string; Value: Extended)",
    u"FormatDateTime(Fmt: string; DateTime: TDateTime)",
    u"FormatMaskText(EditMask: string; Value: string)",
    u"EncodeDate(Year, Month, Day: Word)",
    u"DecodeDate(Date: TDateTime; var Year, Month, Day: Word)",
    u"EncodeTime(Hour, Min, Sec, MSec: Word)",
    u"DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)",
    u"Date",
    u"Time",
    u"Now",
    u"DayOfWeek(aDate: TDateTime)",
    u"IsLeapYear(Year: Word)",
    u"DaysInMonth(nYear, nMonth: Integer)",
    u"Length(s: Variant)",
    u"Copy(s: string; from, count: Integer)",
    u"Pos(substr, s: string)",
    u"Delete(var s: string; from, count: Integer)",
    u"Insert(s: string; var s2: string; pos: Integer)",
    u"Uppercase(s: string)",
    u"Lowercase(s: string)",
    u"Trim(s: string)",
    u"NameCase(s: string)",
    u"CompareText(s, s1: string)",
    u"Chr(i: Integer)",
    u"Ord(ch: Char)",
    u"SetLength(var S: Variant; L: Integer)",
    u"Round(e: Extended)",
    u"Trunc(e: Extended)",
    u"Int(e: Extended)",
    u"Frac(X: Extended)",
    u"Sqrt(e: Extended)",
    u"Abs(e: Extended)",
    u"Sin(e: Extended)",
    u"Cos(e: Extended)",
    u"ArcTan(X: Extended)",
    u"Tan(X: Extended)",
    u"Exp(X: Extended)",
    u"Ln(X: Extended)",
    u"Pi",
    u"Inc(var i: Integer; incr: Integer = 1)",
    u"Dec(var i: Integer; decr: Integer = 1)",
    u"RaiseException(Param: string)",
    u"ShowMessage(Msg: Variant)",
    u"Randomize",
    u"Random",
    u"ValidInt(cInt: string)",
    u"ValidFloat(cFlt: string)",
    u"ValidDate(cDate: string)",
    u"CreateOleObject(ClassName: string)",
    u"VarArrayCreate(Bounds: array; Typ: Integer)",
};

/** Parameter hints of the object members, in the order of the hint list. */
constexpr std::u16string_view kScriptMemberHints[] = {
    u"Document.Lines(Index: Integer)",
    u"Document.CursorLeft(bSelect: Boolean)",
    u"Document.CursorRight(bSelect: Boolean)",
    u"Document.CursorWordLeft(bSelect: Boolean)",
    u"Document.CursorWordRight(bSelect: Boolean)",
    u"Document.CursorDown(bSelect: Boolean)",
    u"Document.CursorUp(bSelect: Boolean)",
    u"Document.CursorPageDown(bSelect: Boolean)",
    u"Document.CursorPageUp(bSelect: Boolean)",
    u"Document.CursorDocStart(bSelect: Boolean)",
    u"Document.CursorDocEnd(bSelect: Boolean)",
    u"Document.CursorLineStart(bSelect: Boolean)",
    u"Document.CursorLineEnd(bSelect: Boolean)",
    u"Document.WideLines(Index: Integer)",
    u"Document.DuplicateLineNTimes(Count: Integer)",
    u"Document.FoldNode(Line: Integer)",
    u"Document.FoldRegion(Line: Integer)",
    u"Document.UnfoldNode(Line: Integer)",
    u"Document.UnfoldRegion(Line: Integer)",
    u"Document.GetSelection(var StartX, StartY, EndX, EndY: Integer)",
    u"Document.SetSelection(StartX, StartY, EndX, EndY: Integer)",
    u"Document.HighlightText(Text: string)",
    u"Document.UnhighlightText(Text: string)",
    u"Document.CursorLeft(bSelect: Boolean)",
    u"Document.InsertTag(StartTag, EndTag: string)",
    u"Document.InsertText(Text: string)",
    u"Document.ReplaceAll(FindText, ReplaceText: string; bMatchCase: Boolean)",
    u"Document.SaveAs(FileName: string)",
    u"Document.SaveAsNoMRU(FileName: string)",
    u"Document.SelectLine(Line: Integer)",
    u"Document.SetColumnMode(bActive: Boolean)",
    u"Document.Indent(Count: Integer)",
    u"Document.Unindent(Count: Integer)",
    u"Document.Print(bShowDialog: Boolean)",
    u"Document.JoinLines(bAddSpace: Boolean)",
    u"Document.SplitLines(Width: Integer)",
    u"MainApp.InputBox(Caption, Prompt, Default: string): string",
    u"MainApp.NewDocument(Highlighter: string)",
    u"MainApp.OpenFile(FileName: string)",
    u"MainApp.RunApp(FileName, Parameters: string)",
    u"MainApp.RunAppAndWait(FileName, Parameters: string)",
    u"MainApp.RunAppAndWaitF(FileName, Parameters, Folder: string)",
    u"MainApp.SetClipboard(Text: string)",
    u"MainApp.SetHighlighter(Name: string)",
    u"MainApp.SetMessageText(Text: string)",
    u"MainApp.SetStatusText(Text: string)",
    u"MainApp.Wait(Milliseconds: Integer)",
    u"ScriptUtils.AnsiToUTF8(S: string): string",
    u"ScriptUtils.UTF8ToAnsi(S: string): string",
    u"ScriptUtils.WideToUTF8(S: WideString): string",
    u"ScriptUtils.UTF8ToWide(S: string): WideString",
    u"ScriptUtils.WPos(SubStr, S: WideString): Integer",
    u"ScriptUtils.WStringReplaceAll(S, OldPattern, NewPattern: WideString): WideString",
    u"WStrings.AddObject(S: WideString; AObject: TObject): Integer",
    u"WStrings.Add(S: WideString): Integer",
    u"WStrings.Delete(Index: Integer)",
    u"WStrings.Find(S: WideString; var Index: Integer): Boolean",
    u"WStrings.GetName(Index: Integer): WideString",
    u"WStrings.GetObject(Index: Integer): TObject",
    u"WStrings.GetString(Index: Integer): WideString",
    u"WStrings.GetValue(Name: WideString): WideString",
    u"WStrings.IndexOfObject(AObject: TObject): Integer",
    u"WStrings.IndexOfName(Name: WideString): Integer",
    u"WStrings.IndexOf(S: WideString): Integer",
    u"WStrings.InsertObject(Index: Integer; S: WideString; AObject: TObject)",
    u"WStrings.Insert(Index: Integer; S: WideString)",
    u"WStrings.LoadFromFile(FileName: string)",
    u"WStrings.LoadFromStream(Stream: TStream)",
    u"WStrings.SaveToFile(FileName: string)",
    u"WStrings.SaveToStream(Stream: TStream)",
    u"WStrings.SetObject(Index: Integer; AObject: TObject)",
    u"WStrings.SetString(Index: Integer; S: WideString)",
    u"WStrings.SetText(Text: WideString)",
};

/** The name of a routine signature: what stands before its parameters. */
std::u16string_view routineName(std::u16string_view signature) {
  // "IntToStr(i: Integer)" gives "IntToStr". For "Pi" the search finds no bracket and returns the
  // largest size value, which the minimum cuts down to the text's length, so the whole signature
  // is the name. The result is a view into the argument and must not outlive its text.
  return signature.substr(0, std::min(signature.find(u'('), signature.size()));
}

/** One completion entry: display text, insert text and glyph. */
std::u16string completionEntry(std::u16string_view display, std::u16string_view insert, char16_t glyph) {
  // The layout is display, "|", insert, "+", glyph: CanRedo becomes "CanRedo|CanRedo+p". Nothing
  // is escaped, so the tables have to keep "|" and the entry separator "##" out of their texts.
  std::u16string entry(display);
  entry += u'|';
  entry += insert;
  entry += u'+';
  entry += glyph;
  return entry;
}

/** The entry list of an object's members: a method without parameters puts the caret after
 *  "()", an indexed property between its brackets. */
template <std::size_t N>
std::u16string memberEntries(const TScriptMember (&members)[N]) {
  // Worked entries, one for each kind: CursorX gives "CursorX|CursorX+p", Lines gives
  // "Lines[index]|Lines[?]+p", FileName gives "FileName: string|FileName+p", Clear gives
  // "Clear()|Clear()?+m" and CursorLeft gives "CursorLeft()|CursorLeft()+m".
  std::u16string list;
  for (const TScriptMember& m : members) {
    std::u16string name(m.Name);
    // Both texts start as the bare name and the switch only appends to them, so a plain property
    // needs no work in its case.
    std::u16string display = name, insert = name;
    // The three property kinds keep this glyph; the two method kinds replace it with "m".
    char16_t glyph = u'p';
    switch (m.Kind) {
      case TScriptMember::Property: break;
      case TScriptMember::IndexedProperty:
        display += u"[index]";
        insert += u"[?]";
        break;
      case TScriptMember::StringProperty: display += u": string"; break;
      case TScriptMember::Method:
        display += u"()";
        insert += u"()?";
        glyph = u'm';
        break;
      case TScriptMember::MethodWithParameters:
        display += u"()";
        insert += u"()";
        glyph = u'm';
        break;
    }
    // The separator goes before every entry but the first, so the list neither starts nor ends
    // with "##". Testing for an empty list is enough, because an entry holds at least its "|" and
    // "+" and is never empty itself.
    if (!list.empty()) list += u"##";
    list += completionEntry(display, insert, glyph);
  }
  return list;
}

}  // namespace

// A false result means the caller must skip its writes. That happens when no user folder is set,
// the definition has no support store name, a path cannot be resolved or the folder cannot be
// created; the store name of d is then unchanged. On true, d may have been pointed at another
// file, although the loader itself is not modified.
bool TQXSyntax::PrepareSupportWrites(TQXCustomMemoStyles& d) const {
  if (FUserSupportFolder.empty() || d.SupportFileName().empty()) return false;
  std::error_code error;
  // Both paths are brought to the same absolute form before they are compared, so symbolic links
  // or ".." do not make one folder look like two. The weak form also accepts a path whose last
  // parts do not exist yet, as with a user folder that is still to be created.
  const fs::path user = fs::weakly_canonical(fs::path(FUserSupportFolder), error);
  if (error) return false;
  const fs::path store = fs::weakly_canonical(fs::path(d.SupportFileName()), error);
  if (error) return false;
  // Only a store directly in the user's folder counts as already there; one in a subfolder is
  // redirected too. With the user folder /u/syntax, a store /app/syntax/a.ini becomes
  // /u/syntax/a.ini, while /u/syntax/b.ini stays as it is.
  if (store.parent_path() != user) {
    // A store beside installed data: the built-in lists go to a file of the same name in the
    // user's folder, which from now on is the definition's store.
    fs::create_directories(user, error);
    // The error code is tested rather than the call's result, because create_directories also
    // returns false when the folder already exists, which is fine here.
    if (error) return false;
    d.SetSupportFileName((user / store.filename()).string());
  }
  return true;
}

// The work has two halves: the completion and hint characters are set on the definition in any
// case, while the lists are written only if the support store can be used. The lists are rebuilt
// from the tables above on each such call.
void TQXSyntax::SetScriptSyntax(TSyntaxEditorSlots& Memo, int /*nLanguage*/, const std::string& Filename) {
  // This shares the installed definition rather than copying it, so the changes below are also
  // seen through any other slot that holds the same object.
  std::shared_ptr<TQXCustomMemoStyles> d = Memo.SyntaxStyles;
  if (!d) d = std::make_shared<TQXCustomMemoStyles>(Filename);
  d->AutoCompleteCharA = u'.';
  d->HintParameter.HintCharStart = u'(';
  d->HintParameter.HintCharEnd = u')';

  if (PrepareSupportWrites(*d)) {
    // The store is asked for only after PrepareSupportWrites, which may have changed its file
    // name. Fetching it earlier could send the writes to the file beside the installed data. A
    // null store skips the lists and nothing else.
    if (TIniFileW* store = d->SynIni()) {
      try {
        // The menu is rebuilt from key 1, so the old section goes first; otherwise entries of a
        // longer earlier menu would survive under the higher numbers. Whatever else stood in this
        // section is lost as well.
        store->EraseSection(u"UserMenu");
        int key = 0;
        // The counter is raised before use, so the first key is "1". It is captured by reference
        // and shared with the hint writer below.
        const auto menu = [&](const std::u16string& entry) { store->WriteString(u"UserMenu", number(++key), entry); };
        // The four objects take keys 1 to 4, as in "Document|Document+3", and the routines follow
        // from key 5.
        for (const std::u16string_view object : {u"Document", u"MainApp", u"WStrings", u"ScriptUtils"})
          menu(std::u16string(object) + u"|" + std::u16string(object) + u"+3");
        // "IntToStr(i: Integer)" becomes "IntToStr(i: Integer)|IntToStr()+m". When the name is as
        // long as the signature there were no parameters, so "Date" becomes "Date|Date+m" without
        // brackets.
        for (const std::u16string_view routine : kScriptRoutines) {
          const std::u16string name(routineName(routine));
          menu(std::u16string(routine) + u"|" + name + (name.size() == routine.size() ? u"" : u"()") + u"+m");
        }

        // The key is the object's name including the dot, the character set above as
        // AutoCompleteCharA.
        store->WriteString(u"AutoComplete", u"Document.", memberEntries(kDocumentMembers));
        store->WriteString(u"AutoComplete", u"MainApp.", memberEntries(kMainAppMembers));
        std::u16string list;
        // Unlike memberEntries, this shows the full signature and puts the caret mark between the
        // brackets: "UTF8ToAnsi(string): string|UTF8ToAnsi(?)+m".
        for (const std::u16string_view signature : kScriptUtilsSignatures) {
          if (!list.empty()) list += u"##";
          list += completionEntry(signature, std::u16string(routineName(signature)) + u"(?)", u'm');
        }
        store->WriteString(u"AutoComplete", u"ScriptUtils.", list);
        // The same string is used again for the next object; without clearing it, the ScriptUtils
        // entries would also appear under "WStrings.".
        list.clear();
        for (const std::u16string_view method : kWStringsMethods) {
          if (!list.empty()) list += u"##";
          list += completionEntry(std::u16string(method) + u"()", std::u16string(method) + u"()", u'm');
        }
        store->WriteString(u"AutoComplete", u"WStrings.", list);

        // Hints are numbered from 1 in their own section. Because the counter is shared, the menu
        // writer must not be used after this point, or it would overwrite the first menu entries.
        key = 0;
        const auto hint = [&](std::u16string_view text) { store->WriteString(u"Hints", number(++key), text); };
        // One running number covers both tables: the object members come first and the general
        // routines continue the count. The routines are written as they stand, including those
        // without parameters.
        for (const std::u16string_view text : kScriptMemberHints) hint(text);
        for (const std::u16string_view routine : kScriptRoutines) hint(routine);
      } catch (const std::exception&) {
        // The lists are a convenience: a folder that cannot be written leaves them incomplete.
      }
    }
  }
  // Reached whether or not the lists could be written, so the editor gets its completion
  // characters even without a usable store. For a definition taken from the slot this changes
  // nothing; a newly made one is installed here.
  Memo.SyntaxStyles = d;
  // Only an empty worker slot is filled; one that is already set is left alone.
  if (!Memo.SyntaxStylesThread) Memo.SyntaxStylesThread = d;
}

// Builds the definition from the constants here and installs it at the very end. Of the editor's
// slots and flags it changes only the main and worker definitions, the two case flags and
// UrlAware; the embedded-language slots keep what they hold.
void TQXSyntax::SetSynFileSyntax(TSyntaxEditorSlots& Memo, const std::string& Filename) {
  auto d = std::make_shared<TQXCustomMemoStyles>(Filename);
  // Drops this editor's hold on the old definition, which is freed here unless another owner, such
  // as an embedded-language slot, still shares it. Both slots stay empty until the last two
  // assignments, so an exception in between leaves the editor without a main definition.
  Memo.SyntaxStyles.reset();
  Memo.SyntaxStylesThread.reset();

  d->LineCommentA = u";";
  d->LineCommentB = u"//";
  d->CommentStartA = u"{";
  d->CommentEndA = u"}";
  // The sample block is declared as the second comment pair, so the text between the two markers
  // counts as a comment.
  d->CommentStartB = u"[BeginSample]";
  d->CommentEndB = u"[EndSample]";
  constexpr TSyntaxColor kWhite = 0xFFFFFF;
  // Comments and numbers get a fixed white background, whereas the character, string and symbol
  // styles further down keep the background the new definition already has.
  d->CommentStyle = TCharStyle{0, 0x8000, kWhite, 0};
  d->NumberStyle = TCharStyle{0, 0xFF, kWhite, 0};
  d->Escape = u"\\";
  // Cleared explicitly, so the result does not depend on what the constructor puts into these
  // fields.
  d->HexIdentifier.clear();
  d->NumericChars.clear();
  d->StringLine = true;
  d->AutoCompleteTags = d->AddProjectClassesToCompletion = false;
  // Emptied first, so that it ends up with exactly the seven section headers and "[end]".
  d->NodeIdList.Clear();
  // Each section adds one node and one identifier, in the same order. The node is moved into the
  // definition, so its fields have to be set before the push.
  for (const std::u16string_view section : kSynFileSections) {
    auto node = std::make_unique<TNodes>();
    node->wId = section;
    node->wEnd = u"[end]";
    node->list_Item = TCEListItemType::ceProperty;
    d->NodeIdList.Add(section);
    d->Nodes.push_back(std::move(node));
  }
  // All the nodes share this closing word, so it is added once after the loop instead of once for
  // each section.
  d->NodeIdList.Add(u"[end]");
  // These flags belong to the editor and not to the definition. If they were not set here, the
  // values of the previously loaded syntax would stay in force.
  Memo.CaseSensitive = Memo.TagsCaseSensitive = false;
  Memo.UrlAware = true;
  d->CharSymbol = 0;
  // The old background is read while the new style is being built, before the assignment replaces
  // it, so it carries over unchanged. The string and symbol styles below are set the same way.
  d->CharStyle = TCharStyle{0, 0xFF0000, d->CharStyle.BkColor, 0};
  d->StringSymbol = d->String2Symbol = u'"';
  d->StringStyle = TCharStyle{0, 0xFF00FF, d->StringStyle.BkColor, 0};
  d->Symbols = u"=>#|";
  d->SymbolsStyle = TCharStyle{0, 0xFF, d->SymbolsStyle.BkColor, 0};
  // The definition takes ownership of both groups, headers first and option keys second.
  d->KeyWords.push_back(keywordGroup(u"SynFile Keywords", 0xFF0000, kSynFileKeywords));
  d->KeyWords.push_back(keywordGroup(u"SynFile Options", 0x8080, kSynFileOptions));

  // The menu has a fixed length of 65 entries: "Document" is key 1, the ten headers are keys 2 to
  // 11 and the options are keys 12 to 65. Repeated calls therefore write to the same keys, and the
  // section is not erased first.
  if (PrepareSupportWrites(*d)) {
    if (TIniFileW* store = d->SynIni()) {
      try {
        int key = 0;
        const auto write = [&](const std::u16string& entry) { store->WriteString(u"UserMenu", number(++key), entry); };
        write(u"Document|?Document+3");
        for (const std::u16string_view header :
             {u"[AutoComplete]", u"[AutoHint]", u"[BeginSample]", u"[End]", u"[EndSample]", u"[Keywords]",
              u"[Options]", u"[TagComplete]", u"[Tags]", u"[UserMenu]"}) {
          // These two headers also insert a line break and a ">" to start the next line; the
          // others insert the header alone, as in "[Options]|?[Options]+2".
          const bool group = header == u"[Keywords]" || header == u"[Tags]";
          write(std::u16string(header) + u"|?" + std::u16string(header) + (group ? u"\r\n>" : u"") + u"+2");
        }
        // Each option is inserted as an assignment with an empty quoted value, so Char becomes
        // "Char|Char = ""+3". String2 is left out of the menu, though it stays in the keyword
        // group and is coloured like the rest.
        for (const std::u16string_view option : kSynFileOptions)
          if (option != u"String2") write(std::u16string(option) + u"|" + std::u16string(option) + u" = \"\"+3");
      } catch (const std::exception&) {
        // The menu is a convenience: a folder that cannot be written leaves it incomplete.
      }
    }
  }
  // The name is set outside the store block, so it does not depend on whether the menu could be
  // written.
  d->SyntaxName = u"SynFile";
  // Both slots receive the same object, now completely filled in, so a later change through one is
  // seen through the other.
  Memo.SyntaxStyles = d;
  Memo.SyntaxStylesThread = d;
}

}  // namespace wexo
