/** @file QXMemoStyles.cpp */
#include "syntax/QXMemoStyles.h"

#include <filesystem>

namespace wexo {

namespace {

void setStyle(TCharStyle& style, TSyntaxColor text, TSyntaxColor back, TSyntaxFontStyles fontStyle = 0) noexcept {
  style.TextColor = text;
  style.BkColor = back;
  style.Style = fontStyle;
}

}  // namespace

TQXCustomMemoStyles::TQXCustomMemoStyles() { InitDefaultStyles(); }

TQXCustomMemoStyles::TQXCustomMemoStyles(std::string Filename)
    : FSyntaxPathName(std::move(Filename)), FHasSupportStore(true) {
  FSupportFileName = std::filesystem::path(FSyntaxPathName).replace_extension(".ini").string();
  InitDefaultStyles();
}

TQXCustomMemoStyles::~TQXCustomMemoStyles() = default;

void TQXCustomMemoStyles::InitDefaultStyles() {
  ScriptType = TScriptType::scNone;
  NodeIdList.SetSorted(true);
  NodeIdList.SetDuplicates(TDuplicates::dupIgnore);
  AutoCompleteTags = false;
  constexpr TSyntaxColor kWhite = 0xFFFFFF;
  setStyle(CommentStyle, 0xC0C0C0, kWhite);
  setStyle(NumberStyle, 0xFF00FF, kWhite, kSyntaxBold);
  setStyle(HexNumberStyle, 0x800000, kWhite);
  setStyle(CharStyle, 0x800000, kWhite);
  setStyle(StringStyle, 0x800000, kWhite);
  for (TCharStyle* style : {&SymbolsStyle, &SymbolWordsAStyle, &SymbolWordsBStyle, &SymbolWordsCStyle})
    setStyle(*style, 0, kWhite);
  setStyle(AttributeName, 0xFF, kWhite);
  setStyle(AttributeValue, 0xFF0000, kWhite);
  setStyle(FoldMarkStyle, 0xFFFF, 0xFF, kSyntaxBold);
  NumericChars = u"0123456789";
  HexIdentifier.clear();
  HasRegExKeywords = false;
}

TIniFileW* TQXCustomMemoStyles::SynIni() {
  if (!FHasSupportStore) return nullptr;
  if (!FSynIni) FSynIni = std::make_unique<TIniFileW>(FSupportFileName);
  return FSynIni.get();
}

void TQXCustomMemoStyles::SetSupportFileName(std::string Value) {
  FSupportFileName = std::move(Value);
  FHasSupportStore = true;
  FSynIni.reset();
}

int TQXCustomMemoStyles::ImageOfGlyph(char16_t ch) noexcept {
  if (ch >= u'0' && ch <= u'9') return ch - u'0' + 10;
  switch (ch) {
    case u'l': return 0;
    case u'v': return 1;
    case u'p': return 2;
    case u'e': return 3;
    case u'm': return 4;
    case u'f': return 5;
    case u'o': return 6;
    case u't': return 7;
    case u'n': return 8;
    case u'c': return 9;
    case u'x': return 20;
    case u'a': return 21;
    case u'b': return 22;
    case u'g': return 23;
    case u'h': return 24;
    case u'i': return 25;
    case u'u': return 26;
    case u'w': return 27;
    default: return -1;
  }
}

std::unique_ptr<TQXBitmap> TQXCustomMemoStyles::CreateBitmap(char16_t ch) {
  if (ch == 0 || ch == u'-') return nullptr;
  return std::make_unique<TQXBitmap>(ImageOfGlyph(ch), ch);
}

void TQXCustomMemoStyles::DrawKeyword(void* Canvas, const std::u16string& AKeyword, void* ARect) {
  static_cast<void>(Canvas);
  static_cast<void>(AKeyword);
  static_cast<void>(ARect);
}

void TQXCustomMemoStyles::DrawTag(void* Canvas, const std::u16string& ATag, void* ARect) {
  static_cast<void>(Canvas);
  static_cast<void>(ATag);
  static_cast<void>(ARect);
}

}  // namespace wexo
