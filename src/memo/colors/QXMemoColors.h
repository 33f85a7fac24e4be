/** @file QXMemoColors.h
 *  The editor's colour literals: the point recogniser at a row and column (for the colour hint and
 *  the colour dialog), the swatches the painter draws under every literal of a painted row, and
 *  the colour hint that a rest of the mouse on a literal shows. Window thread only. */
#pragma once

#include <QFont>
#include <QStaticText>

#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "memo/colors/ColorLiterals.h"
#include "platform/Geometry.h"

namespace wexo {

class TQXCustomMemo;
class TColorHintForm;
namespace platform::qt {
class TCanvas;
}

class TQXMemoColors {
public:
  explicit TQXMemoColors(TQXCustomMemo& memo);
  TQXMemoColors(const TQXMemoColors&) = delete;
  TQXMemoColors& operator=(const TQXMemoColors&) = delete;
  ~TQXMemoColors();

  /** The colour of the literal covering 1-based column X of row Y; kNoColorValue when none. */
  TColorValue GetColorAtXY(int X, int Y, TColorHintInfo& info);

  /** The swatches of one painted row. */
  void DrawColorValues(platform::qt::TCanvas& canvas, int row, const platform::TRect& band, bool bDocumentMap);
  /** The row scan entry: the next literal of a row from a start column. */
  bool NextColorLiteral(int row, int start, std::u16string& value, int& first, int& after);

  /** The mouse rested: shows the colour hint when a literal lies under the pointer; false when
   *  nothing was shown (the other hints may then answer the rest). */
  bool ShowColorHint();
  void HideColorHint();
  /** Replaces the literal of the last hint by `text`. */
  void ConvertColorUnderCursor(std::u16string_view text);
  /** Selects the literal of the last hint and asks the host for its colour dialog. */
  void OpenColorDialog();
  [[nodiscard]] const TColorHintInfo& HintInfo() const noexcept { return FColorHintInfo; }
  [[nodiscard]] TColorHintForm* ColorHintIfAny() const noexcept { return FColorHint.get(); }

private:
  [[nodiscard]] const QStaticText& LiteralText(const std::u16string& literal, const QFont& font);
  /** Whether the row is Latin-1 without tabs (one cell a character); a long row's answer is the
   *  one its painted copy keeps. */
  [[nodiscard]] bool PlainRow(int row, std::u16string_view text);

  TQXCustomMemo& M;
  std::unordered_map<std::u16string, QStaticText> FLiteralTexts;
  QFont FLiteralFont;
  TColorHintInfo FColorHintInfo;
  std::unique_ptr<TColorHintForm> FColorHint;
  TColorNameLookUp FLookUp;
};

}  // namespace wexo
