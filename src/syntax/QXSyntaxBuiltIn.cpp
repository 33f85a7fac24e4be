/** @file QXSyntaxBuiltIn.cpp
 *  The definitions built in code: "SynFile" for syntax files of the older format. Their support
 *  lists are written only into the user's writable syntax folder, never beside installed data. */
#include <filesystem>
#include <string>

#include "platform/Codec.h"
#include "syntax/QXSyntax.h"

namespace wexo {

namespace {

namespace fs = std::filesystem;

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

constexpr std::u16string_view kSynFileSections[] = {u"[options]",     u"[keywords]", u"[tags]",
                                                     u"[autocomplete]", u"[tagcomplete]", u"[usermenu]",
                                                     u"[autohint]"};

constexpr std::u16string_view kSynFileKeywords[] = {u"[autocomplete]", u"[autohint]",    u"[block]",  u"[end]",
                                                    u"[fold]",         u"[foldoptions]", u"[keywords]", u"[options]",
                                                    u"[region]",       u"[tagcomplete]", u"[tags]",     u"[usermenu]"};

template <std::size_t N>
std::unique_ptr<TKeyWord> keywordGroup(std::u16string_view info, TSyntaxColor color,
                                       const std::u16string_view (&words)[N]) {
  auto group = std::make_unique<TKeyWord>();
  group->Info = info;
  group->Color = color;
  group->KeyWords->SetCaseSensitive(true);
  group->KeyWords->RunInUpdate([&] {
    for (const std::u16string_view word : words) group->KeyWords->Add(word);
    group->KeyWords->SetSorted(true);
  });
  return group;
}

}  // namespace

bool TQXSyntax::PrepareSupportWrites(TQXCustomMemoStyles& d) const {
  if (FUserSupportFolder.empty() || d.SupportFileName().empty()) return false;
  std::error_code error;
  const fs::path user = fs::weakly_canonical(fs::path(FUserSupportFolder), error);
  if (error) return false;
  const fs::path store = fs::weakly_canonical(fs::path(d.SupportFileName()), error);
  if (error) return false;
  if (store.parent_path() != user) {
    // A store beside installed data: the built-in lists go to a file of the same name in the
    // user's folder, which from now on is the definition's store.
    fs::create_directories(user, error);
    if (error) return false;
    d.SetSupportFileName((user / store.filename()).string());
  }
  return true;
}

void TQXSyntax::SetSynFileSyntax(TSyntaxEditorSlots& Memo, const std::string& Filename) {
  auto d = std::make_shared<TQXCustomMemoStyles>(Filename);
  Memo.SyntaxStyles.reset();
  Memo.SyntaxStylesThread.reset();

  d->LineCommentA = u";";
  d->LineCommentB = u"//";
  d->CommentStartA = u"{";
  d->CommentEndA = u"}";
  d->CommentStartB = u"[BeginSample]";
  d->CommentEndB = u"[EndSample]";
  constexpr TSyntaxColor kWhite = 0xFFFFFF;
  d->CommentStyle = TCharStyle{0, 0x8000, kWhite, 0};
  d->NumberStyle = TCharStyle{0, 0xFF, kWhite, 0};
  d->Escape = u"\\";
  d->HexIdentifier.clear();
  d->NumericChars.clear();
  d->StringLine = true;
  d->AutoCompleteTags = d->AddProjectClassesToCompletion = false;
  d->NodeIdList.Clear();
  for (const std::u16string_view section : kSynFileSections) {
    auto node = std::make_unique<TNodes>();
    node->wId = section;
    node->wEnd = u"[end]";
    node->list_Item = TCEListItemType::ceProperty;
    d->NodeIdList.Add(section);
    d->Nodes.push_back(std::move(node));
  }
  d->NodeIdList.Add(u"[end]");
  Memo.CaseSensitive = Memo.TagsCaseSensitive = false;
  Memo.UrlAware = true;
  d->CharSymbol = 0;
  d->CharStyle = TCharStyle{0, 0xFF0000, d->CharStyle.BkColor, 0};
  d->StringSymbol = d->String2Symbol = u'"';
  d->StringStyle = TCharStyle{0, 0xFF00FF, d->StringStyle.BkColor, 0};
  d->Symbols = u"=>#|";
  d->SymbolsStyle = TCharStyle{0, 0xFF, d->SymbolsStyle.BkColor, 0};
  d->KeyWords.push_back(keywordGroup(u"SynFile Keywords", 0xFF0000, kSynFileKeywords));
  d->KeyWords.push_back(keywordGroup(u"SynFile Options", 0x8080, kSynFileOptions));

  if (PrepareSupportWrites(*d)) {
    if (TIniFileW* store = d->SynIni()) {
      try {
        int key = 0;
        const auto write = [&](const std::u16string& entry) { store->WriteString(u"UserMenu", number(++key), entry); };
        write(u"Document|?Document+3");
        for (const std::u16string_view header :
             {u"[AutoComplete]", u"[AutoHint]", u"[BeginSample]", u"[End]", u"[EndSample]", u"[Keywords]",
              u"[Options]", u"[TagComplete]", u"[Tags]", u"[UserMenu]"}) {
          const bool group = header == u"[Keywords]" || header == u"[Tags]";
          write(std::u16string(header) + u"|?" + std::u16string(header) + (group ? u"\r\n>" : u"") + u"+2");
        }
        for (const std::u16string_view option : kSynFileOptions)
          if (option != u"String2") write(std::u16string(option) + u"|" + std::u16string(option) + u" = \"\"+3");
      } catch (const std::exception&) {
        // The menu is a convenience: a folder that cannot be written leaves it incomplete.
      }
    }
  }
  d->SyntaxName = u"SynFile";
  Memo.SyntaxStyles = d;
  Memo.SyntaxStylesThread = d;
}

}  // namespace wexo
