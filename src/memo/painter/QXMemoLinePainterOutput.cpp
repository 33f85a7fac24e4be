/** @file QXMemoLinePainterOutput.cpp
 *  Segment emission, the screen colour choice and glyph output of the line painter. */
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

#include "memo/control/QXCustomMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/painter/QXMemoGlyphs.h"
#include "memo/painter/QXMemoLinePainter.h"
#include "syntax/QXMemoStyles.h"
#include "text/strings/QXClusters.h"
#include "text/strings/QXUniUtils.h"

namespace wexo {

using platform::qt::fsBold;
using platform::qt::fsItalic;
using platform::qt::fsUnderline;
using platform::qt::TFontStyles;

namespace {

// Longer segments are cut into pieces of at most this many characters, each output by itself.
constexpr int kMaxSegment = 1024;

// Brackets have to stay single segments for level colours and highlighting, so EmitSegment does
// not gather a symbol that starts with one.
bool IsBracket(char16_t c) noexcept {
  return c == u'(' || c == u')' || c == u'[' || c == u']' || c == u'{' || c == u'}';
}

// A piece may end after one of these. Closing brackets count but opening ones do not, which keeps
// an opening bracket with what follows it.
bool IsBreakChar(char16_t c) noexcept {
  return c == u' ' || c == u'\t' || c == u',' || c == u';' || c == u'.' || c == u')' || c == u']' || c == u'}' ||
         c == u'-' || c == u'/' || c == 0x3000;
}

/** White space other than the tab, as visible spaces replace it. */
bool IsSpaceForMark(char16_t c) noexcept {
  return c == u' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0x0B || c == 0x0C;
}

QColor Qc(TColor color) { return platform::qt::toQColor(platform::qt::colorToRGB(color)); }

/** The characters of a piece output from a source of `sourceSize` units: `count` from `start`
 *  (1-based), within the line's `sourceLength` and the forced wrap; a line-break mark is one. */
int PieceLength(std::size_t sourceSize, int sourceLength, int start, int count, int forcewrap,
                bool bLineBreakMark) noexcept {
  // Worked out in 64 bits, then cut to what the source holds: with a line of 10 characters, start
  // 8 and count 5, 3 are available and 3 are output. A start past the end gives 0.
  const std::int64_t available = static_cast<std::int64_t>(sourceLength) - start + 1;
  const std::int64_t wanted = std::min<std::int64_t>(std::min(count, forcewrap), available);
  int n = wanted > 0 ? static_cast<int>(wanted) : 0;
  // The mark of an empty row lies past the line's own length, so the count above is 0 and is
  // raised to 1 here; the next step still limits it to what the source really holds.
  if (bLineBreakMark && n == 0 && start == 1 && count == 1) n = 1;
  n = std::min(n, static_cast<int>(sourceSize) - (start - 1));
  return std::max(n, 0);
}

QString ToQ(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace

// DrawRect.Left moves right as segments are drawn, so the row is full once it meets the right
// edge. Printer and export rows are not cut this way.
bool TLinePainter::RowFull() const noexcept { return DrawMode == TDrawMode::dmScreen && DrawRect.Left >= DrawRect.Right; }

// Drawing other than grid glyphs takes the painter from here, so that held glyphs land on the
// canvas first and the stacking order stays right. DrawCells reads FPainter directly, because
// flushing for each run would undo the gathering.
QPainter& TLinePainter::Painter() {
  if (FPainter != nullptr) {
    // Whatever is drawn next goes over the glyphs held so far.
    M.GlyphCache().FlushRuns();
    return *FPainter;
  }
  return DrawCanvas.Painter();
}

void TLinePainter::FillPixels(int left, int top, int right, int bottom, TColor color) {
  // Empty and inverted areas leave before Painter() is called, so they do not force the held
  // glyphs out.
  if (right <= left || bottom <= top) return;
  Painter().fillRect(QRect(left, top, right - left, bottom - top), Qc(color));
}

// ---- Emission ------------------------------------------------------------------------------

void TLinePainter::ClearSegmentFlags(TStyle& State) {
  // Clears the flags that describe one token. Comment, string and block state stays, since it
  // carries on into the next segment.
  State.Properties.SetNumber(false);
  State.Properties.SetHexNumber(false);
  State.Properties.SetKeyword(false);
  State.Properties.SetTagName(false);
  State.Properties.SetSymbol(false);
  State.Properties.SetUrl(false);
  bLineEndSegment = false;
  bLineBreakMarkSegment = false;
}

void TLinePainter::FillSegmentBuffer(std::u16string_view Source, int SourceLength, int Start, int Count) {
  const int N = PieceLength(Source.size(), SourceLength, Start, Count, M.FForcewrapLength, bLineBreakMarkSegment);
  std::u16string& buffer = FBuffer;
  // The buffer only grows here, with one place kept for the terminator, so its size says nothing
  // about the text: FBufferLength is the valid length.
  if (buffer.size() < static_cast<std::size_t>(N) + 1) buffer.resize(static_cast<std::size_t>(std::max(N, M.FForcewrapLength)) + 10);
  if (N > 0) std::copy_n(Source.data() + (Start - 1), N, buffer.data());
  buffer[static_cast<std::size_t>(N)] = u'\0';
  FBufferLength = N;
}

void TLinePainter::OutputPiece(std::u16string_view Source, int SourceLength, int Start, int Count, TStyle& State) {
  if (DrawMode == TDrawMode::dmHTML || DrawMode == TDrawMode::dmRTF) {
    // The writers read the piece where the line holds it: no copy into the buffer.
    const int N = PieceLength(Source.size(), SourceLength, Start, Count, M.FForcewrapLength, bLineBreakMarkSegment);
    // An empty piece is still handed to the export writer, as an empty view; while the editor is
    // closing nothing is written.
    if (!M.Closing())
      OutputExportSegment(N > 0 ? Source.substr(static_cast<std::size_t>(Start - 1), static_cast<std::size_t>(N))
                                : std::u16string_view(),
                          State);
    return;
  }
  FillSegmentBuffer(Source, SourceLength, Start, Count);
  OutputSegment(State);
}

namespace {

/** The state the symbols a segment gathered are written in: the start of the document, as a
 *  symbol of kind 2. Made once: a copy per segment costs more than the segment's output. */
const TStyle& GatheredSymbolsState() {
  static const TStyle state = [] {
    TStyle s = StartOfDocumentStyle();
    s.Properties.SetSymbol(true);
    s.Properties.Index = 2;
    return s;
  }();
  return state;
}

}  // namespace

// The tokenizer's way out. Non-bracket symbols are gathered in FSymbolBuffer and held until the
// next segment that is not gathered, which outputs them first and then itself. Long segments are
// cut into pieces. Segment flags are cleared at the end, so that each piece sees the same ones.
void TLinePainter::EmitSegment(const std::u16string& Text, int Start, int Count, TStyle& State) {
  if (M.Closing()) return;
  // Rows hidden in a folded region draw nothing, but the flags still have to be cleared or they
  // would leak into the next segment.
  if (DrawMode == TDrawMode::dmScreen && M.FRegionNodes && M.AllowNodes() && M.GetLineAttributes(Line).Hidden()) {
    ClearSegmentFlags(State);
    return;
  }
  const int sourceLength = static_cast<int>(Text.size());
  // Classes 0, 1 and 2 are gathered, so "+" followed by "=" comes out as one "+=" segment. Class 3
  // and those from 10 up have colours of their own and go out directly.
  if (State.Properties.Symbol() && State.Properties.Index < 10 && State.Properties.Index != 3 && Count > 0 &&
      Start >= 1 && Start <= sourceLength && !IsBracket(Text[static_cast<std::size_t>(Start - 1)])) {
    State.Properties.SetSymbol(false);
    FSymbolBuffer.append(Text, static_cast<std::size_t>(Start - 1),
                           static_cast<std::size_t>(std::min(Count, sourceLength - Start + 1)));
    return;
  }
  if (!FSymbolBuffer.empty()) {
    // Output may change the properties of the state it is handed (a brace's mark kind): this
    // thread's copy, its properties set anew each time.
    thread_local TStyle symbolState = GatheredSymbolsState();
    symbolState.Properties = GatheredSymbolsState().Properties;
    const std::u16string symbols = std::move(FSymbolBuffer);
    // A moved-from string has no specified content, so it is cleared explicitly; otherwise the
    // symbols could be output twice.
    FSymbolBuffer.clear();
    const int saved = CharPos;
    // The gathered symbols stand just before the current segment. CharPos is set to their start
    // while they are output, so position tests look at the right column, and is put back
    // afterwards.
    CharPos -= static_cast<int>(symbols.size());
    const bool savedEnd = bLineEndSegment, savedMark = bLineBreakMarkSegment;
    // The line-end flags describe the current segment, not the symbols before it, so they are
    // lowered for this output and restored for the segment itself.
    bLineEndSegment = bLineBreakMarkSegment = false;
    OutputPiece(symbols, static_cast<int>(symbols.size()), 1, static_cast<int>(symbols.size()), symbolState);
    bLineEndSegment = savedEnd;
    bLineBreakMarkSegment = savedMark;
    CharPos = saved;
  }
  if (Count <= kMaxSegment) {
    OutputPiece(Text, sourceLength, Start, Count, State);
  } else {
    int P = Start;
    const int E = Start + Count;
    while (P < E && !RowFull()) {
      int B = E - 1;
      // True when more than 1024 characters remain; exactly 1024 go out as one piece. For 3000
      // characters from position 1 the first piece ends at 1024 or a little before.
      if (E > P + kMaxSegment) {
        // End the piece at a break within the last 20 characters when there is one.
        B = P + kMaxSegment - 1;
        for (int i = B; i > B - 20 && i > P; --i)
          if (i <= sourceLength && IsBreakChar(Text[static_cast<std::size_t>(i - 1)])) {
            B = i;
            break;
          }
        // Never between the halves of a pair or a base and its marks: each piece is drawn alone.
        const int cut = ClusterBoundaryAtOrBefore(Text, B);
        // Taken only when the boundary leaves at least one character in the piece; otherwise B
        // stays, which guarantees that the loop moves on.
        if (cut > P - 1) B = cut;
      }
      // Pieces left of the window pass where they stand: a row of millions of characters
      // scrolled far right is not copied piece by piece to be thrown away.
      if (DrawMode == TDrawMode::dmScreen && !M.Closing()) {
        const int n = PieceLength(Text.size(), sourceLength, P, B - P + 1, M.FForcewrapLength, bLineBreakMarkSegment);
        // The length is limited as OutputPiece would limit it, so that a passed piece moves the
        // pen and the output count by the same amount as a drawn one.
        if (n > 0 && PassUnseenText(Text.data() + (P - 1), n, State)) {
          P = B + 1;
          continue;
        }
      }
      OutputPiece(Text, sourceLength, P, B - P + 1, State);
      P = B + 1;
    }
  }
  // Only after the last piece: clearing earlier would draw the later pieces without their token
  // colours.
  ClearSegmentFlags(State);
}

void TLinePainter::OutputExportSegment(std::u16string_view Segment, TStyle& State) {
  // The writers are told the definition in force before each segment, as it can change within a
  // document of mixed languages.
  FExport.SetStylesInForce(Styles);
  // An export's own scratch hands its segments to that export, not to the editor's hook.
  if (DrawMode == TDrawMode::dmHTML) {
    if (FScratch != nullptr) FExport.WriteHtmlSegment(Segment, State, bDiffLine);
    else M.DrawHTMLSegment(Segment, State, bDiffLine, Line);
  } else {
    if (FScratch != nullptr) FExport.WriteRtfSegment(Segment, State);
    else M.DrawRTFSegment(Segment, State, Line);
  }
  // Exports count their characters too, so positions derived from OutputPos agree with those of
  // the screen.
  OutputPos += static_cast<int>(Segment.size());
}

void TLinePainter::OutputSegment(TStyle& State) {
  if (M.Closing()) return;
  switch (DrawMode) {
    case TDrawMode::dmHTML:
    case TDrawMode::dmRTF:
      OutputExportSegment(std::u16string_view(FBuffer.data(), static_cast<std::size_t>(FBufferLength)), State);
      return;
    case TDrawMode::dmPrinter:
      if (FBufferLength >= 1) PrintSegment(State);
      else OutputPos += FBufferLength;
      return;
    case TDrawMode::dmScreen:
      if (FBufferLength <= 0) return;
      // Comes before the colour choice, so segments left of the window cost neither a colour
      // lookup nor a glyph.
      if (PassUnseenSegment(State)) return;
      ChooseScreenColors(State);
      ScreenOutput(State);
      return;
  }
}

bool TLinePainter::TagHighlightColor(TColor& Color) const {
  // OutputPos counts the characters already output, so the segment's first character is at
  // OutputPos + 1; the colour is decided for that character alone.
  const int P = OutputPos + 1;
  Color = colors::clNone;
  const TTagPosData& t = M.FTagPosData;
  const bool endExists = t.EndY >= 0 && t.EndX >= 0;
  const bool startExists = t.StartY >= 0 && t.StartX >= 0;
  // The tag name and the character that closes the start tag count only when the end tag exists,
  // and the end tag only when the start exists. The name test includes its right end: StartX 5
  // with StartLen 3 covers 5 to 8, while an end tag with the same numbers covers 5 to 7.
  if ((((t.StartY == Line && t.StartX <= P && P <= t.StartX + t.StartLen) || (t.StartEndY == Line && t.StartEndX == P)) &&
       endExists) ||
      (t.EndY == Line && t.EndX <= P && P < t.EndX + t.EndLen && startExists)) {
    Color = M.FInTagHighlightColor;
    return true;
  }
  // What lies between the tag name and the closing character gets the second colour. A start tag
  // spread over rows is covered in parts: the rest of its first row, whole rows between, and the
  // last row up to StartEndX.
  if ((t.StartY == Line && t.StartX + t.StartLen <= P && Line < t.StartEndY) ||
      (t.StartY < Line && Line == t.StartEndY && P < t.StartEndX) || (t.StartY < Line && Line < t.StartEndY) ||
      (t.StartY == Line && t.StartX + t.StartLen < P && P < t.StartEndX)) {
    Color = M.FInTagHighlightColor2;
    return true;
  }
  return false;
}

// Leaves the segment's look in TextColor, BkColor and FontStyle for ScreenOutput. The highlight of
// a matching word comes last, so its background replaces any chosen before; it needs the whole
// segment to equal the word.
void TLinePainter::ChooseScreenColors(TStyle& State) {
  bool bTagHighlighted = false;
  // A definition without a name counts as none, and the editor's own colours are used.
  const bool syntax = Styles != nullptr && !Styles->SyntaxName.empty();
  if (syntax) {
    ChooseSyntaxColors(State, bTagHighlighted);
  } else {
    // Step A: base colours.
    if (!bLineBreakMarkSegment) {
      TextColor = M.FMemoFonts.Font().Color();
      FontStyle = (M.FFont.bold() ? fsBold : 0u) | (M.FFont.italic() ? fsItalic : 0u) |
                  (M.FFont.underline() ? fsUnderline : 0u);
      TColor tag = colors::clNone;
      if (bSyncEditLine && M.FSyncEdit && !bDocumentMap) {
        BkColor = M.FSyncEditBkColor;
      } else if (!bDocumentMap && TagHighlightColor(tag)) {
        BkColor = tag;
        bTagHighlighted = true;
      } else if (bCurrentLine) {
        BkColor = FBkColor;
      } else if (!bDocumentMap) {
        BkColor = M.FBkTextColor;
      } else {
        BkColor = FBkColor;
      }
    }
    // Step B.
    if (bLineEndSegment && !bLineBreakMarkSegment) FontStyle = 0;
    // Step C: plain text.
    const bool tokenBackgrounds = !bDocumentMap && !bCurrentLine && !bTagHighlighted && !bSyncEditLine;
    if (State.Properties.Url()) {
      TextColor = M.FUrlColor;
      FontStyle = M.FUrlFontStyle;
      if (tokenBackgrounds && M.FUrlBkColor != colors::clNone) BkColor = M.FUrlBkColor;
    }
  }
  // Step E: the matching word, case-sensitive.
  if (!M.FHighlightMatchingWord.empty() && Line >= M.FHighlightMatchingWordStart &&
      Line <= M.FHighlightMatchingWordEnd &&
      static_cast<int>(M.FHighlightMatchingWord.size()) == FBufferLength &&
      std::equal(M.FHighlightMatchingWord.begin(), M.FHighlightMatchingWord.end(), FBuffer.begin()))
    BkColor = M.FHighlightMatchingWordColor;
}

// ---- Glyph output --------------------------------------------------------------------------

void TLinePainter::SplitSelection() {
  // Splits the segment into a part before, within and after the selection. Without a selection all
  // lengths stay 0, and CellPath then draws the segment as one unselected part.
  const int L = FBufferLength;
  SelPartStart = SelPartEnd = PreSelLength = SelLength = PostSelLength = 0;
  if (SelStartY == SelEndY && SelStartX == SelEndX) return;
  if (Line < SelStartY || Line > SelEndY) {
    PreSelLength = L;
    return;
  }
  // Selection columns are turned into positions in the row's text, counted like OutputPos, so the
  // two can be subtracted.
  const int S = M.ToRealCursorPos(SelStartX, Line);
  const int E = M.ToRealCursorPos(SelEndX, Line);
  if (Line > SelStartY && Line < SelEndY) {
    SelLength = L;
    return;
  }
  if (SelStartY == SelEndY) {
    if (S == E || S >= OutputPos + L) {
      PreSelLength = L;
      return;
    }
    if (E <= OutputPos) {
      PostSelLength = L;
      return;
    }
    // With OutputPos 10, 8 characters, S 12 and E 15, the part runs from 2 to 5: 2 characters
    // before, 3 selected, 3 after.
    SelPartStart = S - OutputPos;
    SelPartEnd = E - OutputPos;
  } else if (Line == SelStartY) {
    SelPartStart = S - OutputPos;
    SelPartEnd = L;
  } else {
    SelPartStart = 0;
    SelPartEnd = E - OutputPos;
  }
  // A selection may begin before the segment (a negative start) or end beyond it; clamping keeps
  // the three lengths non-negative and their sum equal to L.
  SelPartStart = std::clamp(SelPartStart, 0, L);
  SelPartEnd = std::clamp(SelPartEnd, 0, L);
  if (SelPartEnd < SelPartStart) SelPartEnd = SelPartStart;
  PreSelLength = SelPartStart;
  SelLength = SelPartEnd - SelPartStart;
  PostSelLength = L - SelPartEnd;
}

void TLinePainter::SplitColumnSelection() {
  const int L = FBufferLength;
  SelPartStart = SelPartEnd = PreSelLength = SelLength = PostSelLength = 0;
  if (SelStartY == SelEndY && SelStartX == SelEndX) return;
  // A column selection of no width selects nothing, even over several rows.
  if (Line < SelStartY || Line > SelEndY || SelStartX == SelEndX) {
    PreSelLength = L;
    return;
  }
  // Each row of the block has the same two columns, so first and last rows need no case of their
  // own as in SplitSelection; the conversion is still done per row.
  SelPartStart = std::clamp(M.ToRealCursorPos(SelStartX, Line) - OutputPos, 0, L);
  SelPartEnd = std::clamp(M.ToRealCursorPos(SelEndX, Line) - OutputPos, 0, L);
  if (SelPartEnd < SelPartStart) SelPartEnd = SelPartStart;
  PreSelLength = SelPartStart;
  SelLength = SelPartEnd - SelPartStart;
  PostSelLength = L - SelPartEnd;
}

const QFont& TLinePainter::SegmentFont() {
  if (!FBaseFont) FBaseFont = M.PlainTextFont();
  // An explicit weight is passed only for bold text whose weight is neither unset (0) nor the
  // usual 700; 0 leaves the weight to the bold flag. The document map ignores special weights.
  const int weight = (FontStyle & fsBold) != 0 && FontWeight != 0 && FontWeight != 700 && !bDocumentMap ? FontWeight : 0;
  return M.GlyphCache().StyledFont(*FBaseFont, FontStyle, weight);
}

bool TLinePainter::PassUnseenSegment(TStyle& State) { return PassUnseenText(FBuffer.data(), FBufferLength, State); }

// Returns false unless the text is certain to lie left of the window and to take one cell per
// character. A paint trace, column mode, binary mode, the map and proportional fonts take the full
// way.
bool TLinePainter::PassUnseenText(const char16_t* text, int L, TStyle& State) {
  // A long row scrolled far to the right is tokenized from its start; the segments left of the
  // window only move the pen, by a cell per character, when nothing in them is wider or tabbed.
  if (bDocumentMap || !M.FMonospacedFont || M.BinaryMode() || M.OnPaintSegment || M.FColumnMode) return false;
  const int cellW = std::max(1, M.FCellSize.W);
  // The two extra cells are a margin for glyphs that reach past their cell. With cells of 8
  // pixels, X at 0 and 10 characters, the window has to begin at 96 or later.
  if (static_cast<std::int64_t>(X) + static_cast<std::int64_t>(L + 2) * cellW > RowRect.Left) return false;
  // Blocks without an early exit inside, so that the compiler checks many characters at once.
  constexpr int kUnseenBlock = 256;
  for (int i = 0; i < L; i += kUnseenBlock) {
    const int e = std::min(L, i + kUnseenBlock);
    unsigned outside = 0;
    // One comparison accepts U+0020 to U+00FF: smaller codes wrap round in 16 bits, so a tab
    // becomes 65513 and is refused along with everything above U+00FF.
    for (int k = i; k < e; ++k) outside |= static_cast<unsigned>(static_cast<char16_t>(text[k] - u' ') > 0xDF);
    if (outside != 0) return false;
  }
  if (State.Properties.Index == -100) State.Properties.Index = 0;
  OutputPos += L;
  // Cannot overflow, as the test above has shown that the new X lies left of the window.
  X += L * cellW;
  return true;
}

void TLinePainter::ScreenOutput(TStyle& State) {
  if (M.FColumnMode) SplitColumnSelection();
  else SplitSelection();
  // Styles are dropped here, after all colour rules, so that no token style can bring bold or
  // italic back; the log monitoring mode keeps them.
  if (M.FDisableBoldItalic && !M.FMonitorLogFileMode) FontStyle = 0;
  // A differing row in diff mode has one background throughout, over whatever the token colours
  // chose.
  if (M.FTextDiffMode && bDiffLine) BkColor = LineBkColor;
  if (bDocumentMap && M.FMapRows != nullptr) {
    const int mapW = MapSegmentOutput();
    if (State.Properties.Index == -100) State.Properties.Index = 0;
    OutputPos += FBufferLength;
    // Held to half the int range, so that later sums of a position and a width stay clear of
    // overflow on very long rows.
    X = static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(X) + mapW, INT_MIN / 2, INT_MAX / 2));
    return;
  }
  const std::u16string_view text(FBuffer.data(), static_cast<std::size_t>(FBufferLength));
  bool complex = false;
  // Decides between the fixed grid and shaped layout. Binary mode stays on the grid and a
  // proportional font is always shaped; with a monospaced font the text is examined only when it
  // is not a symbol, a number or ANSI.
  if (M.BinaryMode()) complex = false;
  else if (!M.FMonospacedFont) complex = true;
  else if (State.Properties.Symbol() || State.Properties.Number() ||
           TQXUniUtils::IsAnsi(text, static_cast<int>(text.size())))
    complex = false;
  else complex = TextNeedsShaping(text);
  const int x0 = X;
  // Copied before drawing, because visible spaces are written into FBuffer as dots and the trace
  // should hold the real text.
  const std::u16string traced = M.OnPaintSegment ? std::u16string(text) : std::u16string();
  const int W = complex ? ComplexPath() : CellPath();
  if (M.OnPaintSegment) {
    TPaintSegment segment;
    segment.Line = Line;
    segment.Text = traced;
    segment.OutputPos = OutputPos;
    segment.X = x0;
    segment.Width = W;
    segment.TextColor = TextColor;
    segment.BkColor = BkColor;
    segment.FontStyle = FontStyle;
    segment.PreSelLength = PreSelLength;
    segment.SelLength = SelLength;
    segment.PostSelLength = PostSelLength;
    segment.Url = State.Properties.Url();
    segment.LineEnd = bLineEndSegment;
    segment.LineBreakMark = bLineBreakMarkSegment;
    segment.Shaped = complex;
    M.OnPaintSegment(segment);
  }
  // The frame mark is spent once the segment is drawn; left in place it would put a frame around
  // the next segment.
  if (State.Properties.Index == -100) State.Properties.Index = 0;
  OutputPos += FBufferLength;
  X = static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(X) + W, INT_MIN / 2, INT_MAX / 2));
}

int TLinePainter::CellsWidth(std::u16string_view text, int x) const {
  const int cellW = std::max(1, M.FCellSize.W);
  // FTabInt is the tab width in pixels; when it is not set, the width comes from the cell and the
  // tab size.
  const int tabInt = M.FTabInt > 0 ? M.FTabInt : cellW * std::max(1, M.FTabSize);
  std::int64_t pos = x;
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'\t') {
      const std::int64_t rel = pos - TabOriginX;
      // The next stop after the pen, counted from the row's first column. With stops 32 apart, an
      // offset of 40 gives 64, and an offset of exactly 32 also gives 64, so a tab has some width.
      // Offsets left of the origin round towards it: -40 gives -32.
      const std::int64_t stops = rel >= 0 ? rel / tabInt + 1 : -((-rel) / tabInt);
      pos = TabOriginX + stops * tabInt;
      // An offset of -32 rounds to -32 again and the tab would have no width; when it opens the
      // text it is pushed on to the next stop.
      if (pos <= x && rel < 0) pos += tabInt;
      ++i;
      continue;
    }
    // Latin-1 takes one cell per character whatever the glyph's width, which keeps columns
    // aligned.
    if (c <= 0xFF) {
      pos += cellW;
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] > 0xFF) ++j;
    // Characters above U+00FF are measured together as a stretch with the segment's font.
    // DrawCells splits at the same places, so measured and drawn widths agree.
    pos += M.GlyphCache().Advance(const_cast<TLinePainter*>(this)->SegmentFont(), text.substr(i, j - i));
    i = j;
  }
  return static_cast<int>(std::clamp<std::int64_t>(pos - x, 0, INT_MAX / 4));
}

int TLinePainter::DrawCells(int x, std::u16string_view text) {
  // Text drawn on the grid: Latin-1 stretches cell by cell, other characters with their own
  // advances, tabs to the next stop counted from the row's first column.
  const int cellW = std::max(1, M.FCellSize.W);
  // Glyphs on the grid may be held back by the cache while the row is drawn (not Painter()).
  QPainter& painter = FPainter != nullptr ? *FPainter : DrawCanvas.Painter();
  const QFont& font = SegmentFont();
  const int baseline = DrawRect.Top + M.FTextLead + FAscent;
  const QColor pen = Qc(TextColor);  // set on the painter only when something is drawn at once
  int pos = x;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u'\t') {
      pos += CellsWidth(text.substr(i, 1), pos);
      ++i;
      continue;
    }
    std::size_t j = i;
    const bool latin = text[i] <= 0xFF;
    while (j < text.size() && text[j] != u'\t' && (text[j] <= 0xFF) == latin) ++j;
    const std::u16string_view part = text.substr(i, j - i);
    const int w = CellsWidth(part, pos);
    const int right = DrawRect.Right;
    // A stretch outside the window is not drawn, but its width is still added below so that what
    // follows lands in the right place.
    if (pos < right && pos + w > RowRect.Left) {
      bool drawn = false;
      if (latin) {
        // Only the part that can show is handed over.
        std::size_t skip = 0;
        // Skips whole cells left of the window, keeping one spare: with the row starting at 100,
        // cells of 10 and pos 0, 9 cells are skipped and drawing starts at 90.
        if (pos < RowRect.Left - cellW) skip = static_cast<std::size_t>((RowRect.Left - pos) / cellW - 1);
        std::size_t take = part.size() - skip;
        // Counts the cells up to the right edge plus two, less those skipped: for a right edge of
        // 300 in the same example, 30 + 2 - 9 = 23 characters.
        const std::int64_t visible = (static_cast<std::int64_t>(right) - pos) / cellW + 2 - static_cast<std::int64_t>(skip);
        if (visible < static_cast<std::int64_t>(take)) take = static_cast<std::size_t>(std::max<std::int64_t>(0, visible));
        drawn = M.GlyphCache().DrawCells(painter, font, pos + static_cast<int>(skip) * cellW, baseline,
                                         part.substr(skip, take), cellW, &pen);
      }
      // Reached for characters above U+00FF, or when the cache does not take the Latin stretch.
      // Held glyphs go out first, since the painter is used directly from here.
      if (!drawn) {
        M.GlyphCache().FlushRuns();
        painter.setPen(pen);
        if (latin) {
          painter.setFont(font);
          // Character by character, because drawing the string whole would let the font's advances
          // pull the glyphs off the grid.
          for (std::size_t k = 0; k < part.size(); ++k)
            painter.drawText(QPoint(pos + static_cast<int>(k) * cellW, baseline), QString(QChar(part[k])));
        } else {
          M.GlyphCache().DrawText(painter, font, pos, baseline, part);
        }
      }
    }
    pos += w;
    i = j;
  }
  return pos - x;
}

void TLinePainter::DrawTabMark(int x) {
  QPainter& painter = Painter();
  painter.setPen(Qc(TextColor));
  painter.setFont(SegmentFont());
  painter.save();
  // Intersecting keeps any clip already set, and the mark cannot spill out of what is left of the
  // row when the tab is narrower than the glyph.
  painter.setClipRect(QRect(DrawRect.Left, DrawRect.Top, std::max(0, DrawRect.Width()), std::max(0, DrawRect.Height())),
                      Qt::IntersectClip);
  painter.drawText(QPoint(x, DrawRect.Top + M.FTextLead + FAscent), QString(QChar(u'\u00BB')));
  painter.restore();
}

int TLinePainter::DrawCharRun(int Start, int Count, int ClipLeft, int AX, bool bOpaque, bool bSelected,
                              bool bBraceRect) {
  // Draws Count characters from Start (1-based) with the pen at AX and returns the width used.
  // ClipLeft is where the undrawn part of the row begins. Colours and style are changed along the
  // way and restored at the end, so the caller can draw its next part with its own.
  if (M.Closing() || Count <= 0) return 0;
  bool ShowSpaces = M.FShowSpaces, ShowTabs = M.FShowTabs, ShowLineEnds = M.FShowCRLF;
  const TColor SavedBk = BkColor, SavedText = TextColor;
  const TFontStyles SavedStyle = FontStyle;
  std::u16string_view run(FBuffer.data() + (Start - 1), static_cast<std::size_t>(Count));
  const int cellW = std::max(1, M.FCellSize.W);
  int W = 0;

  if (M.BinaryMode()) {
    W = Count * cellW;
    FillPixels(ClipLeft, DrawRect.Top, AX + W, DrawRect.Bottom, BkColor);
  }
  // A fill is needed for a selection, a caller's request, or a background that differs from the
  // row's; other runs leave the background as it is.
  const bool opaque = bOpaque || bSelected || BkColor != FBkColor || BkColor == M.FHighlightMatchingWordColor;
  const bool italic = (FontStyle & fsItalic) != 0;
  const int width = CellsWidth(run, AX);
  // Nothing of a run left of what is drawn already, or right of the row, can show.
  const bool visible = AX + width > RowRect.Left && AX < DrawRect.Right;
  // The fill reaches one pixel past the run on the right, and also one to the left unless the run
  // is italic.
  if (opaque && visible && !M.BinaryMode())
    FillPixels(italic ? ClipLeft : ClipLeft - 1, DrawRect.Top, AX + width + 1, DrawRect.Bottom, BkColor);
  // A selection can reveal spaces and tabs that are otherwise not shown; line ends need the
  // extended selection as well.
  if (bSelected && M.FShowControlCharactersInSelection) {
    ShowSpaces = ShowTabs = true;
    if (M.FExtendedSelection) ShowLineEnds = true;
  }
  if (M.BinaryMode()) {
    FontStyle = 0;
    // One character at a time at fixed cell positions, so that even a character above U+00FF
    // cannot shift those after it.
    for (int i = 0; i < Count && visible; ++i) DrawCells(AX + i * cellW, run.substr(static_cast<std::size_t>(i), 1));
  } else {
    // A quote mark alone is drawn upright, even where the string it encloses is italic.
    if (Count == 1 && (run[0] == u'"' || run[0] == u'\'')) FontStyle &= ~fsItalic;
    // This branch gives control characters a colour of their own; when they follow the syntax
    // colours, the run is drawn in one go further down.
    if (!M.FCtrlColorFollowSyntax && (ShowSpaces || ShowTabs || ShowLineEnds)) {
      W = 0;
      int done = 0;
      int x = AX;
      auto controlColours = [&]() {
        TextColor = M.FCtrlColor;
        // Within a selection the selection's background stays, so that marks do not tear holes in
        // it.
        if (M.FCtrlColorBk != colors::clNone && SavedBk != M.FSelBkColor) BkColor = M.FCtrlColorBk;
      };
      auto restore = [&]() {
        BkColor = SavedBk;
        TextColor = SavedText;
      };
      const char16_t c0 = run[0];
      // A one-character line-end segment holding one of the mark characters. Setting done to 1
      // keeps the code below from drawing it a second time.
      if (ShowLineEnds && bLineEndSegment && Count == 1 && (c0 == 0xA4 || c0 == 0xAC || c0 == 0xB6)) {
        controlColours();
        const int w = CellsWidth(run, x);
        if (BkColor != SavedBk) FillPixels(x, DrawRect.Top, x + w, DrawRect.Bottom, BkColor);
        if (visible) DrawCells(x, run);
        restore();
        W += w;
        done = 1;
      } else if (ShowTabs && Count == 1 && c0 == u'\t') {
        controlColours();
        const int w = CellsWidth(run, x);
        if (BkColor != SavedBk) FillPixels(x, DrawRect.Top, x + w, DrawRect.Bottom, BkColor);
        if (visible) DrawTabMark(x);
        restore();
        W += w;
        done = 1;
      }
      if (ShowSpaces) {
        // Alternates between stretches of text and of white space: "a  b" is drawn as "a", two
        // dots and "b". The tab counts as text here, so DrawCells moves it to its stop.
        while (done < Count) {
          int e = done;
          while (e < Count && (run[static_cast<std::size_t>(e)] == u'\t' || !IsSpaceForMark(run[static_cast<std::size_t>(e)]))) ++e;
          if (e > done) {
            const std::u16string_view part = run.substr(static_cast<std::size_t>(done), static_cast<std::size_t>(e - done));
            W += visible ? DrawCells(x, part) : CellsWidth(part, x);
            x = AX + W;
            done = e;
          }
          if (done < Count) {
            int s = done;
            while (s < Count && run[static_cast<std::size_t>(s)] != u'\t' && IsSpaceForMark(run[static_cast<std::size_t>(s)])) ++s;
            // The dots replace the spaces in FBuffer itself and are measured afterwards, so a wide
            // space such as U+3000 takes a single cell here.
            for (int k = done; k < s; ++k) FBuffer[static_cast<std::size_t>(Start - 1 + k)] = u'\u00B7';
            const std::u16string_view dots(FBuffer.data() + (Start - 1 + done), static_cast<std::size_t>(s - done));
            controlColours();
            const int w = CellsWidth(dots, x);
            if (BkColor != SavedBk) FillPixels(x, DrawRect.Top, x + w, DrawRect.Bottom, BkColor);
            if (visible) DrawCells(x, dots);
            restore();
            W += w;
            done = s;
            x = AX + W;
          }
        }
      } else if (done < Count) {
        const std::u16string_view part = run.substr(static_cast<std::size_t>(done));
        W += visible ? DrawCells(x, part) : CellsWidth(part, x);
      }
    } else {
      W = visible ? DrawCells(AX, run) : width;
      // The tab itself draws nothing, so its mark is added on top, in the run's own colour.
      if (ShowTabs && Count == 1 && run[0] == u'\t' && visible) DrawTabMark(AX);
    }
    if (bBraceRect && visible) {
      const TColor pen = M.FBraceHighlightTextColor;
      QPainter& painter = Painter();
      const QColor c = Qc(pen);
      // The frame starts one pixel left of the undrawn area, in line with the fill of a non-italic
      // run.
      const int l = ClipLeft - 1, r = AX + W;
      painter.fillRect(QRect(l, DrawRect.Top, std::max(0, r - l), 1), c);
      painter.fillRect(QRect(l, DrawRect.Bottom - 1, std::max(0, r - l), 1), c);
      painter.fillRect(QRect(l, DrawRect.Top, 1, DrawRect.Height()), c);
      painter.fillRect(QRect(r - 1, DrawRect.Top, 1, DrawRect.Height()), c);
    }
  }
  BkColor = SavedBk;
  TextColor = SavedText;
  FontStyle = SavedStyle;
  return W;
}

int TLinePainter::CellPath() {
  const int L = FBufferLength;
  // BraceBkColor leaves this mark in the row's Style, which is why it is read there and not from a
  // parameter.
  const bool braceRect = Style.Properties.Index == -100;
  const bool plainOpaque = M.FTextDiffMode && bDiffLine;
  struct Part {
    int Start, Count;
    bool Selected;
  };
  Part parts[3];
  int n = 0;
  if (SelLength <= 0) {
    parts[n++] = {1, L, false};
  } else if (SelLength >= L) {
    parts[n++] = {1, L, true};
  } else {
    // With 8 characters, 2 before and 3 selected, the parts are 1 to 2, 3 to 5 (selected) and 6 to
    // 8. Empty parts are left out, so at most three exist.
    if (PreSelLength > 0) parts[n++] = {1, PreSelLength, false};
    parts[n++] = {PreSelLength + 1, SelLength, true};
    if (PreSelLength + SelLength < L) parts[n++] = {PreSelLength + SelLength + 1, L - PreSelLength - SelLength, false};
  }
  int W = 0;
  for (int i = 0; i < n; ++i) {
    const Part& p = parts[i];
    int w = 0;
    if (p.Selected) {
      const TColor savedBk = BkColor, savedText = TextColor;
      // DrawCharRun and SegmentFont read the colours from the members, so the selection's colours
      // are set there for this part and taken back after it.
      BkColor = M.FSelBkColor;
      TextColor = SelectedTextColor(TextColor, M.FTransparentSelection, M.FSelColor, M.FSelBkColor);
      w = DrawCharRun(p.Start, p.Count, DrawRect.Left, X + W, !M.FTransparentSelection, true, false);
      BkColor = savedBk;
      TextColor = savedText;
    } else {
      w = DrawCharRun(p.Start, p.Count, DrawRect.Left, X + W, plainOpaque, false, braceRect);
    }
    W += w;
    // The next part's fill starts from here, so it does not cover the glyphs of the part before.
    // The last part is handled below, with its italic allowance.
    if (i < n - 1) DrawRect.Left = std::max(DrawRect.Left, X + W);
  }
  const char16_t last = L > 0 ? FBuffer[static_cast<std::size_t>(L - 1)] : u' ';
  // A slanted last glyph leans past its cell. If the segment ends at 200, the left edge becomes
  // 201, and the next non-italic fill, which begins one pixel earlier, starts at 200 instead of
  // 199.
  const int italicExtra = (FontStyle & fsItalic) != 0 && last != u' ' && last != u'\t' ? 1 : 0;
  DrawRect.Left = std::max(DrawRect.Left, static_cast<int>(std::min<std::int64_t>(
                                              static_cast<std::int64_t>(X) + W + italicExtra, INT_MAX / 2)));
  return W;
}

int TLinePainter::ComplexPath() {
  std::u16string_view text(FBuffer.data(), static_cast<std::size_t>(FBufferLength));
  if (M.FShowSpaces)
    for (int i = 0; i < FBufferLength; ++i)
      if (FBuffer[static_cast<std::size_t>(i)] == u' ' || FBuffer[static_cast<std::size_t>(i)] == 0xA0)
        FBuffer[static_cast<std::size_t>(i)] = u'\u00B7';
  // Taken after the dots are written; they replace spaces one for one in the buffer, so the text
  // view and the selection lengths remain valid.
  const QFont& font = SegmentFont();
  const int tabInt = M.FTabInt > 0 ? M.FTabInt : std::max(1, M.FCellSize.W) * std::max(1, M.FTabSize);
  // The offset from the row's first column lets tabs inside the layout reach the same stops as on
  // the grid.
  QTextLayout& layout = M.GlyphCache().Layout(ToQ(text), font, X - TabOriginX, tabInt, M.FUseRTL);
  if (layout.lineCount() < 1) return 0;
  const QTextLine line = layout.lineAt(0);
  // Rounds up to whole pixels but forgives tiny excesses: 40.004 gives 40, not 41, so noise in the
  // measurement does not add a pixel to each segment.
  const int W = static_cast<int>(std::ceil(line.naturalTextWidth() - 0.01));
  // When nothing can show, drawing is skipped but the width is still returned, as ScreenOutput has
  // to move the pen.
  if (static_cast<std::int64_t>(X) + W > DrawRect.Left && DrawRect.Left < DrawRect.Right) {
    QPainter& painter = Painter();
    const int left = DrawRect.Left;
    const int right = std::min<std::int64_t>(static_cast<std::int64_t>(X) + W, DrawRect.Right);
    if (BkColor != FBkColor || (M.FTextDiffMode && bDiffLine))
      FillPixels(left, DrawRect.Top, static_cast<int>(right), DrawRect.Bottom, BkColor);
    QList<QTextLayout::FormatRange> selections;
    // The layout is drawn whole with the selection as a format range, because cutting the text at
    // the selection's edges could change how it is shaped.
    if (SelLength > 0) {
      QTextLayout::FormatRange range;
      range.start = PreSelLength;
      range.length = SelLength;
      range.format.setBackground(Qc(M.FSelBkColor));
      range.format.setForeground(Qc(SelectedTextColor(TextColor, M.FTransparentSelection, M.FSelColor, M.FSelBkColor)));
      selections.append(range);
    }
    painter.setPen(Qc(TextColor));
    const qreal baseline = DrawRect.Top + M.FTextLead + FAscent;
    const QRectF clip(DrawRect.Left, DrawRect.Top, std::max(0, DrawRect.Width()), std::max(0, DrawRect.Height()));
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    // The layout is placed by its top, so the line's ascent is taken off to set its baseline level
    // with that of the grid text.
    layout.draw(&painter, QPointF(X, baseline - line.ascent()), selections);
    painter.restore();
    const bool singleTab = FBufferLength == 1 && text[0] == u'\t';
    if (singleTab && (M.FShowTabs || (M.FShowControlCharactersInSelection && SelLength > 0))) {
      const TColor savedBk = BkColor, savedText = TextColor;
      // The layout colours only its own glyphs, so the mark drawn over a selected tab needs the
      // selection's colours set by hand.
      if (SelLength > 0) {
        BkColor = M.FSelBkColor;
        TextColor = SelectedTextColor(TextColor, M.FTransparentSelection, M.FSelColor, M.FSelBkColor);
      }
      DrawTabMark(X);
      BkColor = savedBk;
      TextColor = savedText;
    }
    const char16_t last = text.empty() ? u' ' : text.back();
    const int italicExtra = (FontStyle & fsItalic) != 0 && last != u' ' && last != u'\t' ? 1 : 0;
    DrawRect.Left = std::max<int>(DrawRect.Left, static_cast<int>(std::min<std::int64_t>(
                                                     static_cast<std::int64_t>(X) + W + italicExtra, INT_MAX / 2)));
  }
  FSegmentShaped = true;
  return W;
}

// Follows the same class order as ChooseSyntaxColors, but takes its colours from the print styles.
// Style receives italic or underline alone; other font styles are not taken over. A change to the
// order of one should be made in both.
TColor TLinePainter::PrintColor(const TStyle& State, TFontStyles& Style) const {
  const StylesRecord& ps = FExport.PrintStyles();
  const TStyleProperties& p = State.Properties;
  TColor color = ps.TextStyle.Color;
  Style = 0;
  const auto symbolColor = [&]() -> TColor {
    // Index is a symbol class here, with the same numbers as in SetSymbolColors.
    switch (p.Index) {
      case 0: return ps.CharStyle.Color;
      case 1: return ps.StringStyle.Color;
      case 2: return State.Block.Id == -2 ? ps.StringStyle.Color : ps.SymbolStyle.Color;
      case 3: return ps.PHPTagStyle.Color;
      case 10: return ps.SymbolStyleA.Color;
      case 11: return ps.SymbolStyleB.Color;
      case 12: return ps.SymbolStyleC.Color;
      default: return State.Block.Id == -2 ? ps.StringStyle.Color : ps.TextStyle.Color;
    }
  };
  if (Styles != nullptr && !Styles->SyntaxName.empty()) {
    const int blocks = static_cast<int>(Styles->Blocks.size());
    if (p.InComment() && !p.Url()) {
      if (State.Block.Id == -2) {
        color = ps.StringStyle.Color;
        Style = fsItalic;
      } else {
        color = p.InLineComment() ? ps.LineCommentStyle.Color : ps.CommentStyle.Color;
      }
    } else if (State.Block.Force && State.Block.Id >= 1) {
      // Ids count from 1 and the print list from 0, hence the subtraction; an id past the
      // definition's blocks keeps the text colour.
      if (State.Block.Id <= blocks) color = PrintListColor(ps.BlockStyles, State.Block.Id - 1);
    } else if (p.BracketId >= 0 && !p.Url()) {
      color = M.IsHtml() && p.InTag() && !p.Keyword() ? ps.AttributeValueStyle.Color : symbolColor();
    } else {
      if (State.Block.Id >= 1 && State.Block.Id <= blocks) color = PrintListColor(ps.BlockStyles, State.Block.Id - 1);
      else if (State.Block.Id == -2) color = ps.StringStyle.Color;
      // Later matches replace earlier ones, so a URL outranks a keyword and a keyword outranks a
      // number, as on the screen.
      if (p.Number()) color = ps.NumberStyle.Color;
      if (p.HexNumber()) color = ps.HexNumberStyle.Color;
      if (M.IsHtml() && p.InTag() && !p.Keyword() && !p.InScript()) color = ps.AttributeStyle.Color;
      if (p.Symbol()) color = symbolColor();
      if (p.TagName() && (Styles->ScriptType == TScriptType::scHtml || Styles->ScriptType == TScriptType::scSVG) &&
          p.Index >= 0 && p.Index < static_cast<int>(Styles->Tags.size()))
        color = PrintListColor(ps.TagStyles, p.Index);
      if (p.Keyword() && p.Index >= 0 && p.Index < static_cast<int>(Styles->KeyWords.size()))
        color = PrintListColor(ps.KeywordStyles, p.Index);
      if (p.Url()) {
        color = ps.URLStyle.Color;
        Style = fsUnderline;
      }
    }
  } else if (p.Url()) {
    color = ps.URLStyle.Color;
    Style = fsUnderline;
  }
  if (bLineEndSegment) color = colors::RGB(128, 128, 128);
  // White text would vanish on paper, so it is printed black. The colour is resolved to RGB first,
  // so that a system colour that comes out white is caught too.
  if (platform::qt::colorToRGB(color) == colors::clWhite) color = colors::clBlack;
  return color;
}

void TLinePainter::PrintSegment(TStyle& State) {
  // Text past the right edge is not drawn but is still counted, so that positions further on in
  // the row stay right.
  if (FBufferLength <= 0 || DrawRect.Left >= DrawRect.Right) {
    OutputPos += FBufferLength;
    return;
  }
  TFontStyles style = 0;
  const TColor color = PrintColor(State, style);
  const std::u16string_view text(FBuffer.data(), static_cast<std::size_t>(FBufferLength));
  QPainter& painter = Painter();
  QFont font = DrawCanvas.CurrentQFont();
  font.setUnderline((style & fsUnderline) != 0);
  // The slant of the canvas font is kept and can be added to, while the underline is set from the
  // segment alone.
  font.setItalic((style & fsItalic) != 0 || font.italic());
  const int origin = LineRectParam.Left;
  // At least 1, because it divides the pen's offset at each tab.
  const int tabInt = std::max(1, M.FTabInt);
  painter.save();
  painter.setPen(Qc(color));
  painter.setClipRect(QRect(DrawRect.Left, DrawRect.Top, std::max(0, DrawRect.Width()), std::max(0, DrawRect.Height())),
                      Qt::IntersectClip);
  // Tab stops count from the printed row's left edge.
  std::size_t from = 0;
  // Lays out the text between tabs piece by piece and advances X after each. The loop ends at the
  // piece that has no tab after it, which may be empty when the text ends in a tab.
  while (from <= text.size()) {
    const std::size_t tab = text.find(u'\t', from);
    const std::size_t to = tab == std::u16string_view::npos ? text.size() : tab;
    if (to > from) {
      // Made for the canvas's device, so the widths are those of the printer's resolution and not
      // the screen's.
      QTextLayout layout(ToQ(text.substr(from, to - from)), font, DrawCanvas.Device());
      QTextOption option;
      option.setWrapMode(QTextOption::NoWrap);
      layout.setTextOption(option);
      layout.beginLayout();
      const QTextLine line = layout.createLine();
      layout.endLayout();
      if (line.isValid()) {
        layout.draw(&painter, QPointF(X, DrawRect.Top));
        X += static_cast<int>(std::ceil(line.naturalTextWidth()));
      }
    }
    if (tab == std::u16string_view::npos) break;
    // Moves to the next stop: with the row's left at 50, stops 48 apart and X at 130, the offset
    // 80 lies past the first stop, and X becomes 50 + 2 * 48 = 146.
    X = origin + ((X - origin) / tabInt + 1) * tabInt;
    from = tab + 1;
  }
  painter.restore();
  // Narrows what is left of the row; once it is used up, the test at the top passes over the
  // segments that follow.
  DrawRect.Left = std::max(DrawRect.Left, X);
  OutputPos += FBufferLength;
}

}  // namespace wexo
