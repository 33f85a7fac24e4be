/** @file QXMemoLineStyles.cpp
 *  The editor's side of the line-style cache: the host the cache asks, and the forwarding
 *  methods the painter and the caret code call. */
#include "memo/control/QXCustomMemo.h"
#include "memo/lexer/QXMemoSyntax.h"

namespace wexo {

namespace {

class TMemoLineStyleHost final : public TLineStyleHost {
public:
  explicit TMemoLineStyleHost(TQXCustomMemo& memo) : FMemo(memo) {}
  [[nodiscard]] bool Closing() const override { return FMemo.Closing(); }
  [[nodiscard]] bool HasSyntax() const override { return FMemo.HasSyntax(); }
  bool GetUpLineStyle(int LineNo, int Start, int Stop, TStyle& Style, bool bCheckFolding) override {
    return FMemo.GetUpLineStyle(LineNo, Start, Stop, Style, bCheckFolding);
  }

private:
  TQXCustomMemo& FMemo;
};

}  // namespace

TLineStyleCache& TQXCustomMemo::LineStyles() {
  if (!FLineStyles) {
    FLineStyleHost = std::make_unique<TMemoLineStyleHost>(*this);
    FLineStyles = std::make_unique<TLineStyleCache>(*FLines, *FLineStyleHost);
  }
  return *FLineStyles;
}

TStyle TQXCustomMemo::GetUpStyle(int stopat, bool bFolding) { return LineStyles().GetUpStyle(stopat, bFolding); }

bool TQXCustomMemo::GetUpLineStyle(int LineNo, int Start, int Stop, TStyle& Style, bool bCheckFolding) {
  return GetUpLineStyleFromThread(LineNo, Start, Stop, Style, bCheckFolding, false, false, false);
}

bool TQXCustomMemo::GetUpLineStyleFromThread(int /*LineNo*/, int /*Start*/, int /*Stop*/, TStyle& /*Style*/,
                                             bool /*bCheckFolding*/, bool /*bCheckSpelling*/, bool /*bThread*/,
                                             bool /*bThreadInSync*/) {
  return false;
}

TQXMemoSyntax& TQXCustomMemo::Syntax() {
  if (!FSyntax) FSyntax = std::make_unique<TQXMemoSyntax>(*this);
  return *FSyntax;
}

void TQXCustomMemo::SyntaxInstalled(bool bHasSyntax) {
  FHasSyntaxStyles = bHasSyntax;
  if (FLines) ClearLineStylesFrom(0);
  if (bHasSyntax) SetSyntaxUpdate(true);
  Invalidate();
}

void TQXCustomMemo::SetLineStyle(int Line, const TStyle& Value) { LineStyles().SetLineStyle(Line, Value); }

TGlyphCache& TQXCustomMemo::GlyphCache() {
  if (!FGlyphCache) FGlyphCache = std::make_unique<TGlyphCache>();
  return *FGlyphCache;
}

}  // namespace wexo
