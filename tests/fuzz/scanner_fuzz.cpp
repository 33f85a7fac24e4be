// The line scanner under random definitions and random rows: every scan ends (whole rows and
// every prefix of them), the same rows scan alike twice, and after an edit the states the
// line-style cache gives equal a fresh scan of the whole document from its start, and every row
// the edited editor paints has the segments (text, colour, font style) a fresh editor paints.
#include <QApplication>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "../memo/painter/LinePainterSupport.h"
#include "FuzzSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoScanner.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/painter/QXMemoLinePainter.h"

using namespace wexo;

namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "scanner_fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

const std::vector<std::u16string> kMarkers = {u"",   u"/*", u"*/", u"(*", u"*)", u"<!--", u"-->", u"{",   u"}",
                                              u"//", u"#",  u"--", u"'",  u";",  u"<<",   u">>",  u"$",   u"end",
                                              u"  ~", u"@", u"\"", u"=",  u"<",  u">",    u"%",   u"\\",  u"<<<"};
const std::vector<std::u16string> kPatterns = {u"#re\\w*", u"[0-9]+", u"(a|b)+c", u"^x", u"y$", u"(", u""};
const std::u16string kChars = u"ab \t\"'\\/*#-<>?%{}[]()=;$@_0123456789\u00E9\u4E2D";

std::u16string marker(fuzz::Input& in) { return kMarkers[in.pick(kMarkers.size())]; }
char16_t quote(fuzz::Input& in) {
  static const char16_t q[] = {0, u'"', u'\'', u'`', u'1'};
  return q[in.pick(5)];
}

/** Every class of the definition in a colour of its own (the number `def` tells definitions
 *  apart), some bold or italic, so that a segment drawn in the wrong class shows. */
void colour(TQXCustomMemoStyles& d, int def) {
  int cls = 0;
  const auto next = [&] { return static_cast<TSyntaxColor>(def * 64 + ++cls); };
  d.TextColor = next();
  d.TagColor = next();
  for (TCharStyle* c : {&d.CommentStyle, &d.LineCommentStyle, &d.StringStyle, &d.CharStyle, &d.NumberStyle,
                        &d.HexNumberStyle, &d.SymbolsStyle, &d.AttributeName, &d.AttributeValue}) {
    c->TextColor = next();
    c->Style = static_cast<TSyntaxFontStyles>(cls % 3);
  }
  for (const auto& b : d.Blocks) {
    b->Color = next();
    b->Style = static_cast<TSyntaxFontStyles>(cls % 3);
  }
  for (const auto& t : d.Tags) t->Color = next();
}

std::shared_ptr<TQXCustomMemoStyles> definition(fuzz::Input& in) {
  static int made = 0;
  auto d = std::make_shared<TQXCustomMemoStyles>();
  d->SyntaxName = u"Fuzz";
  d->CommentStartA = marker(in);
  d->CommentEndA = marker(in);
  if (in.flag()) {
    d->CommentStartB = marker(in);
    d->CommentEndB = marker(in);
  }
  d->CommentEndA_Line = in.pick(8) == 0;
  d->AllowNestedComments = in.flag();
  d->LineCommentA = marker(in) + (in.flag() ? u"|" + marker(in) : u"");
  d->LineCommentB = in.flag() ? marker(in) : u"";
  d->OnlyLineCommentIfFirstChar = static_cast<int>(in.pick(3));
  d->CharSymbol = quote(in);
  d->StringSymbol = quote(in);
  d->String2Symbol = quote(in);
  d->StringLine = in.flag();
  d->VerbatimStringStart = in.flag() ? u'@' : char16_t(0);
  d->Escape = in.flag() ? u"\\" : u"";
  d->AllowEscapeOutsideString = in.flag();
  d->DigitSeparator = in.flag() ? u"_" : u"";
  d->HereDocSymbol = in.pick(4) == 0 ? marker(in) : u"";
  d->BlockEsc = in.pick(4) == 0 ? u"\\" : u"";
  d->EndOpenBlockAt = in.pick(4) == 0 ? u";," : u"";
  d->AllowHighlightBetweenTags = in.flag();
  const std::size_t blocks = in.pick(4);
  for (std::size_t i = 0; i < blocks; ++i) {
    auto b = std::make_unique<TBlock>();
    const bool pattern = in.pick(4) == 0;
    b->Name = pattern ? u"#P" : u"B";
    b->Start = pattern ? kPatterns[in.pick(kPatterns.size())] : marker(in);
    b->Stop = pattern ? kPatterns[in.pick(kPatterns.size())] : marker(in);
    b->OnlyAfter = in.pick(4) == 0 ? u"=(" : u"";
    b->ForceColor = in.flag();
    b->LineBlock = in.pick(4) == 0;
    if (b->LineBlock && in.flag()) b->Stop = u"$";
    b->FirstOnLine = in.pick(4) == 0;
    b->HighlightBlocks = in.flag();
    d->Blocks.push_back(std::move(b));
  }
  if (in.flag()) {
    auto tags = std::make_unique<TKeyWord>();
    tags->Name = u"Tags";
    for (const char16_t* t : {u"a", u"p", u"div", u"script", u"style", u"svg"}) tags->KeyWords->Add(t);
    d->Tags.push_back(std::move(tags));
  }
  colour(*d, ++made % 1000);
  return d;
}

std::u16string text(fuzz::Input& in, std::size_t limit) {
  std::u16string out;
  while (!in.empty() && out.size() < limit) {
    const std::uint8_t b = in.byte();
    if (b < 24) out += u"\r\n";
    else if (b < 48) out += kMarkers[b % kMarkers.size()];
    else out += kChars[b % kChars.size()];
  }
  return out;
}

bool same(TStyle a, TStyle b) {
  a.SetCachedValid(false);
  b.SetCachedValid(false);
  return a == b;
}

std::vector<TStyle> fresh(TQXMemo& memo) {
  std::vector<TStyle> states;
  TStyle s = StartOfDocumentStyle();
  for (int r = 0; r < memo.Lines().Count(); ++r) {
    WEXO_FUZZ_CHECK(memo.GetUpLineStyle(r, 0, -1, s, false));
    states.push_back(s);
  }
  return states;
}

struct Seen {
  std::u16string Text;
  TColor Color = 0;
  platform::qt::TFontStyles Style = 0;
  bool operator==(const Seen&) const = default;
};

/** The segments of rows first .. first + count - 1 painted as a screen (the state above the
 *  first row from the cache), by row; every row is drawn into the same one-row image. */
void paint(TQXMemo& memo, int first, int count, std::vector<std::vector<Seen>>& rows) {
  rows.resize(static_cast<std::size_t>(memo.Lines().Count()));
  for (int r = first; r < first + count; ++r) rows[static_cast<std::size_t>(r)].clear();
  memo.OnPaintSegment = [&](const TPaintSegment& s) {
    if (s.Line >= 0 && s.Line < static_cast<int>(rows.size()))
      rows[static_cast<std::size_t>(s.Line)].push_back({s.Text, s.TextColor, s.FontStyle});
  };
  const platform::TRect area = memo.EditorRect(false, -1);
  const int h = memo.CellSize().H;
  static QImage image;
  if (image.width() != area.Right || image.height() != h) image = QImage(area.Right, h, QImage::Format_RGB32);
  {
    platform::qt::TCanvas canvas(&image);
    TStyle style = memo.GetUpStyle(first - 1, false);
    for (int line = first; line < first + count; ++line)
      memo.DrawTextLine(canvas, line, style, TDrawMode::dmScreen, {area.Left, 0, area.Right, h}, false, false);
    canvas.EndPaint();
  }
  memo.OnPaintSegment = nullptr;
}

void setUpPainted(TQXMemo& memo, int width) {
  test::SetUpPaintedEditor(memo, width, 200);
  memo.SetTextCursor(0, 0, true);
}

/** One row painted alone (the cache walks back to a valid state) and then every row, against a
 *  second editor given the same definitions and then the text, which keeps no state from before;
 *  both carets at the start, so that neither draws a matched bracket the other does not. (A new
 *  editor per input would cost most of the run: the painter tests make a new one every time.) */
void paintsLikeAFreshEditor(TQXMemo& memo, const TSyntaxEditorSlots& slot, std::size_t pick) {
  static TQXMemo* other = [] {
    auto* made = new TQXMemo();
    setUpPainted(*made, 640);
    return made;
  }();
  const int rows = memo.Lines().Count();
  memo.SetTextCursor(0, 0, true);
  other->Syntax().FreeSyntaxStyles();
  other->Syntax().Slots() = slot;
  other->Syntax().Installed();
  other->SetAllowSyntaxInStrings(memo.AllowSyntaxInStrings());
  other->SetisDefault(memo.isDefault());
  other->SetText(memo.GetText());
  other->SetTextCursor(0, 0, true);
  WEXO_FUZZ_CHECK(other->Lines().Count() == rows);
  if (rows == 0) return;
  std::vector<std::vector<Seen>> expected, painted;
  paint(*other, 0, rows, expected);
  const int alone = static_cast<int>(pick % static_cast<std::size_t>(rows));
  paint(memo, alone, 1, painted);
  fuzz::show("edited", memo.GetText());
  WEXO_FUZZ_CHECK(painted[static_cast<std::size_t>(alone)] == expected[static_cast<std::size_t>(alone)]);
  paint(memo, 0, rows, painted);
  for (int r = 0; r < rows; ++r) WEXO_FUZZ_CHECK(painted[static_cast<std::size_t>(r)] == expected[static_cast<std::size_t>(r)]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fixProcessSettings();
  static_cast<void>(application());
  static TQXMemo* memo = [] {
    auto* made = new TQXMemo();
    setUpPainted(*made, 640);
    return made;
  }();
  fuzz::Input in(data, size);

  TQXMemoSyntax& syntax = memo->Syntax();
  syntax.FreeSyntaxStyles();
  TSyntaxEditorSlots& slot = syntax.Slots();
  slot.SyntaxStyles = definition(in);
  slot.IsHtml = in.pick(4) == 0;
  slot.XML = in.pick(4) == 0;
  if (slot.IsHtml && in.flag()) {
    // Embedded languages: the main object for HTML and other random definitions in the slots.
    slot.HtmlMultiSyntax = true;
    slot.HtmlStyle = slot.SyntaxStyles;
    slot.HtmlStylePHP = definition(in);
    slot.HtmlStyleJS = definition(in);
    if (in.flag()) slot.HtmlStyleCSS = slot.HtmlStyleJS;
    if (in.flag()) slot.HtmlStyleSVG = definition(in);
  }
  syntax.Installed();
  memo->SetAllowSyntaxInStrings(in.flag());
  memo->SetisDefault(in.pick(4) == 0);

  const std::u16string first = text(in, 600);
  const std::u16string edit = text(in, 60);
  memo->SetText(first);
  fuzz::show("document", first);

  // Every prefix of the first rows ends.
  for (int r = 0; r < std::min(3, memo->Lines().Count()); ++r) {
    const TStyle above = memo->GetUpStyle(r - 1, false);
    for (int stop = 0; stop <= memo->GetLineLength(r); ++stop) {
      TStyle s = above;
      WEXO_FUZZ_CHECK(memo->GetUpLineStyle(r, 1, stop, s, false));
    }
  }

  const std::vector<TStyle> once = fresh(*memo);
  const std::vector<TStyle> twice = fresh(*memo);
  WEXO_FUZZ_CHECK(once.size() == twice.size());
  for (std::size_t r = 0; r < once.size(); ++r) WEXO_FUZZ_CHECK(same(once[r], twice[r]));
  for (int r = 0; r < memo->Lines().Count(); ++r) WEXO_FUZZ_CHECK(same(memo->GetUpStyle(r, false), once[static_cast<std::size_t>(r)]));

  // The window painted every row before the edit.
  std::vector<std::vector<Seen>> painted;
  paint(*memo, 0, memo->Lines().Count(), painted);

  // An edit in the middle; then the rows painted, and the cache against a fresh scan.
  const int row = memo->Lines().Count() / 2;
  memo->SetTextCursor(std::min(memo->GetLineLength(row), 2), row, true);
  memo->SetSelectionText(edit);

  const auto statesAgree = [&] {
    const std::vector<TStyle> after = fresh(*memo);
    for (int r = 0; r < memo->Lines().Count(); ++r)
      WEXO_FUZZ_CHECK(same(memo->GetUpStyle(r, false), after[static_cast<std::size_t>(r)]));
  };
  paintsLikeAFreshEditor(*memo, slot, (size * 31 + edit.size()) % 997);
  statesAgree();
  // Half the time the edit is undone as well (its rows lose their states again).
  if (size % 2 == 0 && memo->CanUndo()) {
    memo->Undo();
    paintsLikeAFreshEditor(*memo, slot, size % 991);
    statesAgree();
  }
  // The editors outlive the input: their rows go, so that the attributes the edit gave them do
  // not stay behind where a leak check cannot see them.
  memo->SetText(u"");
  return 0;
}
