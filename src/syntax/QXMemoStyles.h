/** @file QXMemoStyles.h
 *  One loaded syntax definition ("highlighter"): the lexical rules of a language, its keyword
 *  and tag groups, highlighted blocks, fold and region definitions, completion and hint settings
 *  and the colour styles the painter draws each token class with.
 *
 *  The loader (TQXSyntax) fills a definition once on the main thread; afterwards the rules,
 *  lists and styles are only read, by the main thread and by the editor's background worker.
 *  Only the support store and its caches change later, on the main thread. */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "syntax/QXKeyWord.h"
#include "syntax/support/QXBitmap.h"
#include "syntax/support/SyntaxSupportLists.h"
#include "text/ini/MemIni.h"
#include "text/ini/QXIniFiles.h"
#include "text/linestore/QXLexerState.h"

namespace wexo {

/** Fold levels of a fold definition. */
enum class TNodeLevelType : std::uint8_t {
  nltNone,
  nltFirst,
  nltNestedOnly,
  nltRegion,
  nltNestedRegion,
  nltRegionIndent,
  nltNestedRegionIndent,
  nltSkip
};

/** The colours and font of one token class. */
class TCharStyle {
public:
  std::int32_t Boldness = 0;
  TSyntaxColor TextColor = 0;
  TSyntaxColor BkColor = 0;
  TSyntaxFontStyles Style = 0;
};

/** Parameter-hint settings and texts. */
class THintParameter {
public:
  TSyntaxColor TextColor = 0;
  TSyntaxColor BkColor = kSyntaxInfoBkColor;
  char16_t HintCharStart = u'(';
  char16_t HintCharEnd = u')';
  char16_t HintCharDelimiter = u';';
  char16_t HintCharWriteDelimiter = u',';
  /** The hint texts of the support store's [Hints] section. */
  TElWideStringList Parameters;
  void SetParameters(const TElWideStrings& Value) { Parameters.Assign(Value); }
};

/** One highlighted block. */
class TBlock {
public:
  std::u16string Name, OnlyAfter, Start, Stop;
  TSyntaxColor Color = 0;
  TSyntaxColor ColorBk = 0;
  std::int32_t Boldness = 0;
  TSyntaxFontStyles Style = 0;
  bool ForceColor = false;
  bool LineBlock = false;
  bool FirstOnLine = false;
  bool HighlightKeywords = false;
  bool HighlightSymbols = false;
  bool HighlightBlocks = false;
  bool HighlightNumbers = false;
  bool HighlightStrings = false;
  bool HighlightChars = false;
};

/** One fold definition. */
class TNodes {
public:
  std::u16string wId, wStart, wEnd, Name;
  std::int32_t nIndent = 0;
  TCEListItemType list_Item = TCEListItemType::ceNone;
  TNodeLevelType level = TNodeLevelType::nltNone;
};

class TQXCustomMemoStyles {
public:
  /** A definition tied to its definition file: the support store is "<file without
   *  extension>.ini" beside it, opened on first use (the file need not exist). */
  explicit TQXCustomMemoStyles(std::string Filename);
  /** A definition without a support store: every support read gives nothing. */
  TQXCustomMemoStyles();
  virtual ~TQXCustomMemoStyles();
  TQXCustomMemoStyles(const TQXCustomMemoStyles&) = delete;
  TQXCustomMemoStyles& operator=(const TQXCustomMemoStyles&) = delete;

  /** A completion entry for a glyph character; nullptr for #0 and "-". Letters and digits of
   *  the glyph table select an image; every other glyph keeps -1. */
  [[nodiscard]] static std::unique_ptr<TQXBitmap> CreateBitmap(char16_t ch);
  /** The image of a glyph character, -1 when it has none. */
  [[nodiscard]] static int ImageOfGlyph(char16_t ch) noexcept;

  void SetSyntaxName(std::u16string Value) {
    SyntaxName = std::move(Value);
    if (FSupport) FSupport->SetSyntaxName(SyntaxName);
  }
  void SetLineHighlightBorderColor(TSyntaxColor Value) noexcept { LineHighlightBorderColor = Value; }
  void SetAutoCompletion(const TElWideStrings& Value) { AutoCompletion.Assign(Value); }

  /** The support store, opened on first use; nullptr for a definition without one. A missing
   *  file is no error: every read from it gives the empty text. Main thread only. */
  [[nodiscard]] TIniFileW* SynIni();
  /** The support store's file name ("" without one). */
  [[nodiscard]] const std::string& SupportFileName() const noexcept { return FSupportFileName; }
  /** Points the support store at another file (the user's writable copy of an installed one);
   *  the store reopens on next use. */
  void SetSupportFileName(std::string Value);
  /** The base of the support files ("<name>.ini", "<name>.Json"). */
  [[nodiscard]] const std::string& SyntaxPathName() const noexcept { return FSyntaxPathName; }

  /** The support lists over the support store, made on first use (lists without a store for a
   *  definition without one). Main thread only. */
  [[nodiscard]] TSyntaxSupportLists& Support();
  void LoadKeyList(std::u16string_view Section, std::u16string_view Key, TElWideStrings& Items) {
    Support().LoadKeyList(Section, Key, Items);
  }
  void LoadSection(std::u16string_view Section, TElWideStrings& Items) { Support().LoadSection(Section, Items); }
  void LoadUserMenu(TElWideStrings& Items, bool bTagComplete, bool bStartTags, bool bStopTags) {
    Support().LoadUserMenu(Items, bTagComplete, bStartTags, bStopTags);
  }
  void LoadHintList(TElWideStrings& Parameters) { Support().LoadHintList(Parameters); }
  void LoadTagList(TElWideStrings& Items) { Support().LoadTagList(Items); }
  void LoadStopTagList(TElWideStrings& Items) { Support().LoadStopTagList(Items); }
  void LoadCSSHint(std::u16string_view ASection, std::u16string_view AKey, std::u16string& sHint, std::u16string& sSyntax) {
    Support().LoadCSSHint(ASection, AKey, sHint, sSyntax);
  }
  void LoadCSSUserMenu(TElWideStringList& AItems, std::u16string_view key) { Support().LoadCSSUserMenu(AItems, key); }
  void LoadHTMLHint(std::u16string_view ATag, std::u16string_view Attribute, std::u16string& sHint, std::u16string_view ASyntax) {
    Support().LoadHTMLHint(ATag, Attribute, sHint, ASyntax);
  }
  void LoadHTMLUserMenu(TElWideStringList& AItems, std::u16string_view tag, std::u16string_view key, bool bTagComplete,
                        bool bStartTags, bool bStopTags) {
    Support().LoadHTMLUserMenu(AItems, tag, key, bTagComplete, bStartTags, bStopTags);
  }

  /** Hooks for descendants; the painter calls DrawTag after a tag when CustomDraw is set. */
  virtual void DrawKeyword(void* Canvas, const std::u16string& AKeyword, void* ARect);
  virtual void DrawTag(void* Canvas, const std::u16string& ATag, void* ARect);

  // Identity.
  std::string FileName;  // the .syx file, set by the loader
  std::u16string SyntaxName;
  TScriptType ScriptType = TScriptType::scNone;

  // Lexical rules.
  std::u16string LineCommentA, LineCommentB;
  std::u16string CommentStartA, CommentEndA, CommentStartB, CommentEndB;
  bool CommentEndA_Line = false;
  bool CommentEndB_Line = false;
  std::u16string CommentDocA, CommentDocB;
  bool AllowNestedComments = false;
  int OnlyLineCommentIfFirstChar = 0;
  int OnlyLineCommentIfFirstCharB = 0;
  bool LineCommentIfFirstChar = false;
  char16_t CharSymbol = 0;
  /** A character literal holds one character or one escape sequence; a CharSymbol that begins
   *  none ("'a" of a Rust lifetime) is text. */
  bool ShortChar = false;
  char16_t StringSymbol = 0;
  char16_t String2Symbol = 0;
  /** Words that open a string with the String2Symbol right after them ("r|b|f|rb" of Python's
   *  r'...'), "|"-separated, compared ignoring A-Z case; after any other word that quote belongs
   *  to the word ("it's"). */
  std::u16string StringPrefixes;
  bool StringLine = false;
  char16_t VerbatimStringStart = 0;
  std::u16string HexIdentifier;
  std::u16string Escape;
  bool AllowEscapeOutsideString = false;
  std::u16string Symbols;
  std::u16string NumericChars = u"0123456789";
  bool NumbersAsSymbols = false;
  bool KeywordCase = false;
  bool TagCase = false;
  std::u16string BlockEsc, CommentEsc;
  std::u16string EndOpenBlockAt;
  bool OnlyHighlightInBlock = false;
  bool AllowHighlightBetweenTags = false;
  std::u16string SymbolWordsA, SymbolWordsB, SymbolWordsC;  // each word between blanks
  std::u16string HereDocSymbol;
  std::u16string DigitSeparator;
  bool HasRegExKeywords = false;

  // Editing and completion aids.
  std::u16string AutoCloseBraceStart, AutoCloseBraceEnd;
  std::u16string AutoCloseBlockStart, AutoCloseBlockEnd;
  char16_t AutoCompleteCharA = 0;
  char16_t AutoCompleteCharB = 0;
  char16_t AutoCompleteCharC = 0;
  int AutoCompleteSort = 0;
  bool AutoCompleteTags = false;
  bool AddProjectClassesToCompletion = false;
  THintParameter HintParameter;
  bool AllowCmdEF = false;
  bool AllowCmdIN = false;
  bool AllowCmdLF = false;
  const void* ImageList = nullptr;  // lent by the editor's host; never owned
  bool CustomDraw = false;
  TElWideStringList AutoCompletion;

  // Structure lists, in file order.
  std::vector<std::unique_ptr<TKeyWord>> KeyWords;
  std::vector<std::unique_ptr<TKeyWord>> Tags;
  std::vector<std::unique_ptr<TBlock>> Blocks;
  std::vector<std::unique_ptr<TNodes>> Nodes;
  /** Every word that opens or closes a fold or a region; sorted, duplicates ignored. */
  THashedStringList NodeIdList;
  TElWideStringList Rgn_Start, Rgn_End;
  std::u16string Rgn_CommentStart;
  bool NodeOpt_Case = false;
  std::u16string NodeOpt_DefaultBegin, NodeOpt_DefaultEnd;
  std::u16string NodeOpt_AllowedWordSymbols;
  bool NodeOpt_FoldLineComments = false;
  bool NodeOpt_FoldOnIndention = false;
  bool NodeOpt_AlwaysAllowNesting = false;
  /** What a preprocessor directive row starts with (after blanks): such rows stand outside the
   *  code's indentation and take no part in indentation folds. */
  std::u16string NodeOpt_Preprocessor;
  TElWideStringList NodeOpt_AutoIdExcludes;
  TElWideStringList FoldListExclude;
  TElWideStringList NodeOpt_AsBegin, NodeOpt_Sections;
  std::u16string NodeOpt_Seperators;
  std::u16string List_Class_Separator;
  std::u16string List_Class, List_Enum, List_Method, List_NS, List_Property, List_Struct;
  /** One line per code-structure category: the digit, "=" and the name of its first fold. */
  TElWideStringList CodeExplorerHintList;

  // Colour styles.
  TCharStyle CommentStyle, LineCommentStyle, NumberStyle, HexNumberStyle, CharStyle, StringStyle, SymbolsStyle,
      SymbolWordsAStyle, SymbolWordsBStyle, SymbolWordsCStyle, AttributeName, AttributeValue, FoldMarkStyle;

  // Plain colours and styles, set by the colour-theme code.
  TSyntaxColor BkColor = 0, TextColor = 0, TextColorBK = 0;
  TSyntaxFontStyles TextStyle = 0;
  std::int32_t TextBoldness = 0;
  TSyntaxColor SelColor = 0, SelBkColor = 0, LineHighlightColor = 0;
  TSyntaxColor LineHighlightBorderColor = kSyntaxNoColor;
  TSyntaxColor SyncEditColor = 0, SyncEditBkColor = 0;
  TSyntaxColor BraceHighlightColor = 0, BraceHighlightColorE = 0, BraceHighlightTextColor = 0,
               BraceHighlightTextColorE = 0;
  TSyntaxFontStyles BraceHighlightStyle = 0, BraceHighlightStyleE = 0;
  bool BraceHighlightBold = false;
  bool BraceHighlightUnderline = false;
  TSyntaxColor ControlCharColor = 0, ControlCharColorBk = 0;
  bool ControlCharFollowSyntax = false;
  TSyntaxColor FoldHighlightColor = 0, FoldHighlightColor2 = 0;
  TSyntaxColor Hint1Color = kSyntaxNoColor, Hint1ColorBk = kSyntaxNoColor, Hint2Color = kSyntaxNoColor,
               Hint2ColorBk = kSyntaxNoColor, Hint3Color = kSyntaxNoColor, Hint3ColorBk = kSyntaxNoColor;
  TSyntaxColor HTMLTagHighlightColor1 = 0, HTMLTagHighlightColor2 = 0, HTMLTagHighlightColor3 = 0;
  TSyntaxColor XMLTagHighlightColor1 = 0, XMLTagHighlightColor2 = 0, XMLTagHighlightColor3 = 0;
  TSyntaxColor TagColor = 0, TagColorBk = 0;
  TSyntaxFontStyles TagStyle = 0;
  std::int32_t TagBoldness = 0;

  std::u16string HtmlHighlighterASP, HtmlHighlighterCF, HtmlHighlighterCSS, HtmlHighlighterJS, HtmlHighlighterPHP,
      HtmlHighlighterVB;

  // Caches of the support lists, filled on first use by the support-list code.
  TElWideStringList FMenuList, FTagList, FEndTagList;
  /** The caches exist (a definition tied to a file); without them support reads give nothing. */
  [[nodiscard]] bool HasSupportCaches() const noexcept { return FHasSupportStore; }

private:
  void InitDefaultStyles();

  std::string FSyntaxPathName;
  std::string FSupportFileName;
  bool FHasSupportStore = false;
  std::unique_ptr<TIniFileW> FSynIni;
  std::unique_ptr<TSyntaxSupportLists> FSupport;
};

}  // namespace wexo
