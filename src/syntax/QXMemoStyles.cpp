/** @file QXMemoStyles.cpp */
#include "syntax/QXMemoStyles.h"

#include <filesystem>

namespace wexo {

namespace {

// Gives a syntax definition its starting rules and colours and opens its support data on demand.
// Both constructors end in the same defaults; the one with a file name also derives the store's
// path. The store and the support lists are each created at first request and kept until the path
// changes, which discards both together.
void setStyle(TCharStyle& style, TSyntaxColor text, TSyntaxColor back, TSyntaxFontStyles fontStyle = 0) noexcept {
  style.TextColor = text;
  style.BkColor = back;
  style.Style = fontStyle;
}

}  // namespace

TQXCustomMemoStyles::TQXCustomMemoStyles() { InitDefaultStyles(); }

TQXCustomMemoStyles::TQXCustomMemoStyles(std::string Filename)
    : FSyntaxPathName(std::move(Filename)), FHasSupportStore(true) {
  // Only the last extension changes: "lang/pascal.syx" gives "lang/pascal.ini".
  FSupportFileName = std::filesystem::path(FSyntaxPathName).replace_extension(".ini").string();
  InitDefaultStyles();
}

TQXCustomMemoStyles::~TQXCustomMemoStyles() = default;

void TQXCustomMemoStyles::InitDefaultStyles() {
  ScriptType = TScriptType::scNone;
  // Ignoring duplicates relies on the sorted lookup, so the two settings belong together.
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
  // Red is the low byte: 0xFF is red, 0xFF0000 blue, and the fold mark's 0xFFFF yellow on red.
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

// Also gives a store to a definition built without one. Pointers and references obtained earlier
// from SynIni or Support dangle after this call.
void TQXCustomMemoStyles::SetSupportFileName(std::string Value) {
  FSupportFileName = std::move(Value);
  FHasSupportStore = true;
  FSynIni.reset();
  FSupport.reset();
}

// The lists receive SyntaxName as it stands at creation; SetSyntaxName passes later changes on.
// Without a store they are made empty-handed, so callers get a valid reference either way.
TSyntaxSupportLists& TQXCustomMemoStyles::Support() {
  if (!FSupport) {
    // The lists find "<base>.ini" and the custom data beside the support store, wherever it was
    // pointed (a user's writable copy included).
    FSupport = FHasSupportStore ? std::make_unique<TSyntaxSupportLists>(TSyntaxSupportSettings{
                                      std::filesystem::path(FSupportFileName).replace_extension(".syx").string(), SyntaxName})
                                : std::make_unique<TSyntaxSupportLists>();
  }
  return *FSupport;
}

int TQXCustomMemoStyles::ImageOfGlyph(char16_t ch) noexcept { return GlyphImageIndex(ch); }

// The qualifier picks the free function; unqualified, the name would find this member and recurse
// without end.
std::unique_ptr<TQXBitmap> TQXCustomMemoStyles::CreateBitmap(char16_t ch) { return wexo::CreateBitmap(ch); }

// Draws nothing by default; the casts only mark the parameters as used.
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
