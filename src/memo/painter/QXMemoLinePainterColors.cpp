/** @file QXMemoLinePainterColors.cpp
 *  The screen colours of a segment drawn with a syntax definition: the definition's text
 *  colours, then comments, forced blocks, the token classes, strings, symbols and brackets. */
#include "memo/control/QXCustomMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/painter/QXMemoLinePainter.h"
#include "syntax/QXMemoStyles.h"

#include <algorithm>
#include <cmath>

namespace wexo {

using platform::qt::fsBold;
using platform::qt::fsItalic;
using platform::qt::fsUnderline;
using platform::qt::TFontStyles;

namespace {

/** Colours of the multi-coloured bracket levels. */
TColor LevelColor(int V, TColor Fallback) noexcept {
  // The key joins level and bracket kind: at level 1 a round bracket looks up 1 (orange), a curly
  // one 2 (blue) and a square one 3 (green). A closing bracket met at level 0 looks up 0 and shows
  // red; a negative level, or a key above 12, gives the fallback.
  switch (V) {
    case 0: return colors::RGB(255, 0, 0);
    case 1:
    case 5:
    case 9: return colors::RGB(255, 140, 0);
    case 2: return colors::RGB(0, 191, 255);
    case 3:
    case 7:
    case 11: return colors::RGB(34, 139, 34);
    case 4: return colors::RGB(147, 112, 219);
    case 6:
    case 10: return colors::RGB(65, 105, 225);
    case 8:
    case 12: return colors::RGB(106, 90, 205);
    default: return Fallback;
  }
}

/** Relative luminance of an sRGB colour, 0 (black) to 1 (white). */
double Luminance(TColor color) {
  const TColor rgb = platform::qt::colorToRGB(color);
  const auto linear = [](int channel) {
    // The channel weights used below hold for linear light, so the sRGB transfer curve is undone
    // first; its straight piece near black covers values up to 0.04045.
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(platform::qt::GetRValue(rgb)) + 0.7152 * linear(platform::qt::GetGValue(rgb)) +
         0.0722 * linear(platform::qt::GetBValue(rgb));
}

// The WCAG contrast ratio, from 1 (same luminance) to 21 (black on white: 1.05 / 0.05). The order
// of the arguments does not matter, and the added 0.05 keeps a black colour from dividing by zero.
double Contrast(TColor a, TColor b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Below this ratio text is hard to tell from its background (the level large text needs).
constexpr double kReadableContrast = 3.0;

}  // namespace

TColor SelectedTextColor(TColor text, bool transparent, TColor selectionText, TColor selectionBackground) {
  if (!transparent) return selectionText;
  // clNone names no real colour, so no contrast can be worked out and the text keeps its own.
  if (text == colors::clNone || selectionBackground == colors::clNone) return text;
  if (Contrast(text, selectionBackground) >= kReadableContrast) return text;
  if (selectionText != colors::clNone && Contrast(selectionText, selectionBackground) >= kReadableContrast) {
    return selectionText;
  }
  // Black and white contrast equally with a luminance of about 0.179, where (L + 0.05) squared is
  // 1.05 * 0.05; above that black reads better, below it white.
  return Luminance(selectionBackground) > 0.18 ? colors::clBlack : colors::clWhite;
}

// Reads Styles without a test, so a caller that may run without a definition has to check for null
// first, as the brace routines do.
bool TLinePainter::PlainDefinitionColors() const noexcept {
  // A definition whose own text colours were never set (they are the theme's to set) would draw
  // black on black: the editor's colours stand in for them, and unset backgrounds are left out.
  return Styles->TextColor == Styles->TextColorBK;
}

// Goes by CharPos, so the position has to be that of the segment being coloured; EmitSegment moves
// it back while it outputs gathered symbols for this reason.
bool TLinePainter::AtHighlightedBrace() const noexcept {
  return (M.FLeftBrace.Y == Line && M.FLeftBrace.x == CharPos) || (M.FRightBrace.Y == Line && M.FRightBrace.x == CharPos);
}

// Works in layers: step A sets base colours and background, then the first class that applies
// (comment, forced block, text outside strings, string) writes over them and returns. The results
// are left in TextColor, BkColor, FontStyle and FontWeight. bTagHighlighted tells the later steps
// that the background belongs to the tag highlight.
void TLinePainter::ChooseSyntaxColors(TStyle& State, bool& bTagHighlighted) {
  const TQXCustomMemoStyles& s = *Styles;
  const TStyleProperties& S = State.Properties;
  const bool plain = PlainDefinitionColors();
  const auto applyStyle = [&](TSyntaxFontStyles style, int boldness) {
    FontStyle = static_cast<TFontStyles>(style);
    // FontWeight is left as it was for styles without bold; SegmentFont reads it for bold text
    // alone.
    if ((FontStyle & fsBold) != 0) FontWeight = boldness;
  };
  // An unset background leaves the one chosen before in place. Zero counts as unset only under
  // plain definition colours, since elsewhere black may be what the definition asks for.
  const auto background = [&](TSyntaxColor bk) {
    if (plain && bk == 0) return;
    if (bk == colors::clNone) return;
    BkColor = bk;
  };

  // Step A.
  if (!bLineBreakMarkSegment) {
    if (plain) {
      TextColor = M.FMemoFonts.Font().Color();
      FontStyle = (M.FFont.bold() ? fsBold : 0u) | (M.FFont.italic() ? fsItalic : 0u) |
                  (M.FFont.underline() ? fsUnderline : 0u);
    } else {
      TextColor = s.TextColor;
      applyStyle(s.TextStyle, s.TextBoldness);
    }
    TColor tag = colors::clNone;
    // The first match wins: sync edit, then the tag pair, then the current line, then the ordinary
    // background.
    if (bSyncEditLine && M.FSyncEdit && !bDocumentMap) {
      BkColor = plain ? M.FSyncEditBkColor : s.SyncEditBkColor;
    } else if (!bDocumentMap && TagHighlightColor(tag)) {
      BkColor = tag;
      bTagHighlighted = true;
    } else if (bCurrentLine) {
      BkColor = FBkColor;
    } else if (!bDocumentMap) {
      BkColor = plain ? M.FBkTextColor : s.TextColorBK;
    }
  }
  // Step B.
  TColor RegionColor = colors::RGB(128, 128, 128);
  bool UseTokenColors = true;
  if (bLineEndSegment && !bLineBreakMarkSegment) FontStyle = 0;
  // Step D.
  if (DrawMode == TDrawMode::dmScreen && M.IsClosedRegion(Line)) {
    // Text in a closed region takes the region colour. Clearing this flag also makes the token
    // styles below keep to that colour and add no background, though their font styles still
    // apply.
    UseTokenColors = false;
    RegionColor = M.FRgnColor;
    TextColor = M.FRgnColor;
  }
  // A line-break mark skipped step A and leaves here, so it keeps the colours it came with, apart
  // from the text colour of a closed region.
  if (bLineBreakMarkSegment) return;
  // Has to follow step A, which may set bTagHighlighted. Token backgrounds give way to the current
  // line, the tag pair and sync edit, and are left out of the document map.
  const bool allowBk = !bDocumentMap && !bCurrentLine && !bTagHighlighted && !bSyncEditLine;
  const auto source = [&](TSyntaxColor text, TSyntaxColor bk, TSyntaxFontStyles style, int boldness) {
    TextColor = UseTokenColors ? text : RegionColor;
    if (UseTokenColors && allowBk) background(bk);
    applyStyle(style, boldness);
  };
  const auto charStyle = [&](const TCharStyle& c) { source(c.TextColor, c.BkColor, c.Style, c.Boldness); };
  const int nBlocks = static_cast<int>(s.Blocks.size());
  const TBlockStyle& B = State.Block;

  // 1. Comments.
  if (S.InComment() && !S.Url()) {
    // A line-comment style the definition never set (all zero) takes the block comments'.
    const TCharStyle& lc = s.LineCommentStyle;
    const bool lineUnset = lc.TextColor == 0 && lc.BkColor == 0 && lc.Style == 0 && lc.Boldness == 0;
    const TCharStyle& c = S.InLineComment() && !lineUnset ? lc : s.CommentStyle;
    if (!UseTokenColors) {
      TextColor = RegionColor;
      // Block id -2 is coloured as string text even in a comment. Italic is added to the base font
      // style here, while charStyle would replace that style.
      applyStyle(c.Style, c.Boldness);
    } else if (B.Id == -2) {
      TextColor = s.StringStyle.TextColor;
      if (allowBk) background(s.StringStyle.BkColor);
      FontStyle |= fsItalic;
    } else {
      charStyle(c);
    }
    return;
  }
  // 2. Forced blocks.
  if (B.Force && B.Id >= 1) {
    // Block ids count from 1 and the list from 0, so id 1 is Blocks[0]. An id past the end of the
    // list keeps the base colours, but still stops the token classes below from applying.
    if (B.Id <= nBlocks) {
      const TBlock& b = *s.Blocks[static_cast<std::size_t>(B.Id - 1)];
      source(b.Color, b.ColorBk, b.Style, b.Boldness);
    }
    return;
  }
  // 3. Outside strings.
  if (S.BracketId < 0 || S.Url()) {
    // For id -2 the last test compares -3 with the number of blocks, so it passes even when the
    // definition has no blocks.
    if (!B.Force && (B.Id >= 1 || B.Id == -2) && B.Id - 1 < nBlocks) {
      if (B.Id >= 1) {
        const TBlock& b = *s.Blocks[static_cast<std::size_t>(B.Id - 1)];
        source(b.Color, b.ColorBk, b.Style, b.Boldness);
      } else {
        charStyle(s.StringStyle);
      }
    }
    // From here on each match writes over the one before, so the order is the priority: number,
    // hexadecimal number, attribute name, symbol, tag, keyword, URL. Moving a line changes which
    // colour a segment with several flags gets.
    if (S.Number()) charStyle(s.NumberStyle);
    if (S.HexNumber()) charStyle(s.HexNumberStyle);
    // A markup definition loaded on its own carries no language tag: its tag lists make it one.
    const bool markup = s.ScriptType == TScriptType::scHtml || s.ScriptType == TScriptType::scSVG ||
                        (M.IsHtml() && s.ScriptType == TScriptType::scNone && !s.Tags.empty());
    if (M.IsHtml() && S.InTag() && !S.Keyword() && !S.InScript() && markup) charStyle(s.AttributeName);
    if (S.Symbol()) SetSymbolColors(State, bTagHighlighted, UseTokenColors, RegionColor);
    // Index has a different meaning per flag: a place in Tags for a tag name, a place in KeyWords
    // for a keyword, and a symbol class in SetSymbolColors. The range tests guard the list access.
    if (S.TagName() && markup && S.Index >= 0 && S.Index < static_cast<int>(s.Tags.size())) {
      const TKeyWord& t = *s.Tags[static_cast<std::size_t>(S.Index)];
      source(t.Color, t.ColorBk, t.Style, t.Boldness);
      TColor tag = colors::clNone;
      // Step A prefers the sync edit background, so the tag highlight is applied once more here to
      // win on tag names.
      if (!bDocumentMap && TagHighlightColor(tag)) BkColor = tag;
    }
    if (S.Keyword() && S.Index >= 0 && S.Index < static_cast<int>(s.KeyWords.size())) {
      const TKeyWord& k = *s.KeyWords[static_cast<std::size_t>(S.Index)];
      source(k.Color, k.ColorBk, k.Style, k.Boldness);
    }
    // Comes last so that a URL keeps its own look whatever other flags the segment carries; the
    // URL font style replaces the token's.
    if (S.Url()) {
      TextColor = UseTokenColors ? M.FUrlColor : RegionColor;
      if (UseTokenColors && allowBk && M.FUrlBkColor != colors::clNone) BkColor = M.FUrlBkColor;
      FontStyle = M.FUrlFontStyle;
    }
    return;
  }
  // 4. Inside a string.
  const bool markup = s.ScriptType == TScriptType::scHtml || s.ScriptType == TScriptType::scSVG ||
                      (M.IsHtml() && s.ScriptType == TScriptType::scNone && !s.Tags.empty());
  // In markup, text in quotes within a tag is an attribute value; other strings are coloured by
  // their symbol class, where 0 and 1 are the two string styles.
  if (markup && S.InTag() && !S.Keyword())
    charStyle(s.AttributeValue);
  else
    SetSymbolColors(State, bTagHighlighted, UseTokenColors, RegionColor);
}

// Serves symbols outside strings as well as the text of strings. It chooses the background anew
// first, because a number or attribute style applied just before may have left its own.
void TLinePainter::SetSymbolColors(TStyle& State, bool& bTagHighlighted, bool UseTokenColors, TColor RegionColor) {
  const TQXCustomMemoStyles& s = *Styles;
  const bool plain = PlainDefinitionColors();
  const bool allowBk = !bDocumentMap && !bCurrentLine && !bTagHighlighted && !bSyncEditLine;
  const auto applyStyle = [&](TSyntaxFontStyles style, int boldness) {
    FontStyle = static_cast<TFontStyles>(style);
    if ((FontStyle & fsBold) != 0) FontWeight = boldness;
  };
  const auto background = [&](TSyntaxColor bk) {
    if ((plain && bk == 0) || bk == colors::clNone) return;
    BkColor = bk;
  };
  const auto charStyle = [&](const TCharStyle& c) {
    TextColor = UseTokenColors ? c.TextColor : RegionColor;
    if (allowBk) background(c.BkColor);
    applyStyle(c.Style, c.Boldness);
  };
  // 1. Background.
  TColor tag = colors::clNone;
  // The same priority as in step A of ChooseSyntaxColors; the two have to stay alike, or symbols
  // would stand out from the text around them.
  if (bSyncEditLine && M.FSyncEdit && !bDocumentMap) {
    BkColor = plain ? M.FSyncEditBkColor : s.SyncEditBkColor;
  } else if (!bDocumentMap && TagHighlightColor(tag)) {
    BkColor = tag;
    bTagHighlighted = true;
  } else if (bCurrentLine && !bDocumentMap) {
    BkColor = FBkColor;
  } else if (!bDocumentMap) {
    BkColor = plain ? M.FBkTextColor : s.TextColorBK;
  }
  // 2. By the segment's class.
  const int index = State.Properties.Index;
  const bool hereDoc = State.Block.Id == -2;
  switch (index) {
    case 3:
      TextColor = s.TagColor;
      if (allowBk) background(s.TagColorBk);
      applyStyle(s.TagStyle, s.TagBoldness);
      return;
    case 0: charStyle(s.CharStyle); return;
    case 1: charStyle(s.StringStyle); return;
    case 10: charStyle(s.SymbolWordsAStyle); return;
    case 11: charStyle(s.SymbolWordsBStyle); return;
    case 12: charStyle(s.SymbolWordsCStyle); return;
    case 2: {
      if (!UseTokenColors) {
        TextColor = RegionColor;
        applyStyle(s.SymbolsStyle.Style, s.SymbolsStyle.Boldness);
        return;
      }
      if (hereDoc) {
        charStyle(s.StringStyle);
        return;
      }
      TextColor = s.SymbolsStyle.TextColor;
      applyStyle(s.SymbolsStyle.Style, s.SymbolsStyle.Boldness);
      TFontStyles S = FontStyle;
      // The first character alone decides whether this is a bracket. EmitSegment keeps segments
      // that start with a bracket out of the gathered symbols, so they arrive here separately.
      const char16_t first = FBufferLength > 0 ? FBuffer[0] : u'\0';
      int* level = nullptr;
      int kind = 0;
      bool opening = false;
      switch (first) {
        case u'(': level = &Brace1Level; kind = 0; opening = true; break;
        case u')': level = &Brace1Level; kind = 0; break;
        case u'{': level = &Brace2Level; kind = 1; opening = true; break;
        case u'}': level = &Brace2Level; kind = 1; break;
        case u'[': level = &Brace3Level; kind = 2; opening = true; break;
        case u']': level = &Brace3Level; kind = 2; break;
        default: break;
      }
      if (level != nullptr) {
        // An opening bracket raises the level before its colour is taken and a closing one lowers
        // it afterwards, so both ends of a pair match: from level 0, "(" is coloured at 1, and ")"
        // at 1 before the level drops back to 0.
        if (opening) ++*level;
        TextColor = BraceTextColor(kind, *level, S);
        if (!opening) --*level;
        FontStyle = S;
      }
      // Applies to every symbol of class 2, bracket or not: the background comes from BraceBkColor
      // instead of the symbol style.
      if (!bDocumentMap && !bTagHighlighted && !bSyncEditLine) {
        const TColor bk = BraceBkColor();
        if (!(plain && bk == 0)) BkColor = bk;
      }
      return;
    }
    default:
      if (!UseTokenColors) {
        TextColor = RegionColor;
      } else if (hereDoc) {
        TextColor = s.StringStyle.TextColor;
        if (allowBk) background(s.StringStyle.BkColor);
      } else {
        TextColor = plain ? M.FMemoFonts.Font().Color() : s.TextColor;
      }
      // With plain definition colours the font style from step A, taken from the editor's font,
      // stays in force.
      if (!plain) applyStyle(s.TextStyle, s.TextBoldness);
      return;
  }
}

// Returns the text colour and changes Style only for a bracket at a highlighted position. A
// rectangle highlight leaves the text alone, as the frame is drawn later.
TColor TLinePainter::BraceTextColor(int Kind, int Level, TFontStyles& Style) {
  const bool at = AtHighlightedBrace();
  // A side with both coordinates negative has no partner, which selects the error colours. This
  // matters only when the other side is at this segment.
  const bool unmatched = (M.FLeftBrace.x < 0 && M.FLeftBrace.Y < 0) || (M.FRightBrace.x < 0 && M.FRightBrace.Y < 0);
  const bool own = Styles != nullptr && !PlainDefinitionColors();
  const TColor braceText = own ? (unmatched ? Styles->BraceHighlightTextColorE : Styles->BraceHighlightTextColor)
                                  : (unmatched ? M.FBraceHighlightTextColorE : M.FBraceHighlightTextColor);
  const TColor braceBk = own ? (unmatched ? Styles->BraceHighlightColorE : Styles->BraceHighlightColor)
                                : (unmatched ? M.FBraceHighlightColorE : M.FBraceHighlightColor);
  const bool colourSet = braceBk != colors::clNone;
  // With a highlight background set and neither frame nor underline asked for, the bracket takes
  // the highlight text colour in place of its level colour.
  if (colourSet && !M.FBraceHighlightRectangle && !M.FBraceHighlightUnderline && at) {
    if (M.FBraceHighlightBold) Style = fsBold;
    return braceText;
  }
  if (!colourSet && M.FMultiColorBraces && !M.FBraceHighlightRectangle && !M.FBraceHighlightBold &&
      !M.FBraceHighlightUnderline && at)
    return braceText;
  TColor color = Styles ? static_cast<TColor>(Styles->SymbolsStyle.TextColor) : TextColor;
  // The kind shifts the key so that brackets of different kinds at the same level differ; levels
  // of 0 and below go in unshifted to reach the red or the fallback.
  if (M.FMultiColorBraces) color = LevelColor(Level <= 0 ? Level : Level + Kind, color);
  if (!M.FBraceHighlightRectangle && at) {
    if (M.FBraceHighlightUnderline) Style = fsUnderline;
    else if (M.FBraceHighlightBold) Style = fsBold;
  }
  return color;
}

TColor TLinePainter::BraceBkColor() {
  const bool at = AtHighlightedBrace();
  if (at) {
    // The value -100 in the row's Style is a mark, not a symbol class: CellPath reads it to have
    // the frame drawn around the bracket.
    if (M.FBraceHighlightRectangle) Style.Properties.Index = -100;
    const bool unmatched = (M.FLeftBrace.x < 0 && M.FLeftBrace.Y < 0) || (M.FRightBrace.x < 0 && M.FRightBrace.Y < 0);
    const bool own = Styles != nullptr && !PlainDefinitionColors();
    TColor color = colors::clNone;
    if (unmatched) {
      color = own ? Styles->BraceHighlightColorE : M.FBraceHighlightColorE;
    } else if (own) {
      color = Styles->BraceHighlightColor;
      if (M.FIndentGuideColor != colors::clNone && M.FHighlightCurrentNode && M.FCurFoldStart != M.FCurFoldEnd &&
          ((M.FCurFoldStart <= Line && Line <= M.FCurFoldEnd && M.FRightBrace.Y - M.FLeftBrace.Y > 1) ||
           (Line == M.FCurFoldEnd + 1 && Line >= M.FCurFoldStart && M.FRightBrace.Y == M.FCurFoldEnd + 1 &&
            M.FLeftBrace.Y >= M.FCurFoldStart)))
        color = M.FIndentGuideColor;
    } else {
      color = M.FBraceHighlightColor;
    }
    if (color != colors::clNone) return color;
  }
  // Reached away from a highlighted bracket, or when its highlight colour is clNone: the bracket
  // then blends with its row.
  if (Styles && !PlainDefinitionColors()) return bCurrentLine ? Styles->LineHighlightColor : Styles->BkColor;
  return bCurrentLine ? M.FLineHighlightColor : M.FBkTextColor;
}

}  // namespace wexo
