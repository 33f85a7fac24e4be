// The line scanner under random definitions and random rows: every scan ends (whole rows and
// every prefix of them), the same rows scan alike twice, and after an edit the states the
// line-style cache gives equal a fresh scan of the whole document from its start.
#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoScanner.h"
#include "memo/lexer/QXMemoSyntax.h"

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

std::shared_ptr<TQXCustomMemoStyles> definition(fuzz::Input& in) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fixProcessSettings();
  static_cast<void>(application());
  static TQXMemo* memo = new TQXMemo();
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

  // An edit in the middle, then the cache against a fresh scan.
  const int row = memo->Lines().Count() / 2;
  memo->SetTextCursor(std::min(memo->GetLineLength(row), 2), row, true);
  memo->SetSelectionText(edit);
  const std::vector<TStyle> after = fresh(*memo);
  for (int r = 0; r < memo->Lines().Count(); ++r)
    WEXO_FUZZ_CHECK(same(memo->GetUpStyle(r, false), after[static_cast<std::size_t>(r)]));
  return 0;
}
