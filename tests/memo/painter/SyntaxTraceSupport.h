// Colour traces of rows painted with a syntax definition: every token class of every loaded
// definition gets a colour of its own, so that a segment's colour names the class it was drawn
// in ("kw:Types", "comment", "JS:string" ...).
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "LinePainterSupport.h"
#include "../MemoTestSupport.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/painter/QXMemoLinePainter.h"
#include "syntax/QXMemoStyles.h"
#include "syntax/QXSyntax.h"

namespace wexo::test {

class SyntaxTraceMemo : public TQXMemo {
public:
  using TQXCustomMemo::FLeftCol;
};

/** Class numbers carried in the green byte of a traced colour. */
enum TraceClass : int {
  tcText = 1,
  tcComment,
  tcLineComment,
  tcString,
  tcChar,
  tcNumber,
  tcHex,
  tcSymbol,
  tcSymA,
  tcSymB,
  tcSymC,
  tcAttr,
  tcValue,
  tcDelim,
  tcKeyword = 20,
  tcTag,
  tcBlock
};

class SyntaxTracer {
public:
  /** Loads a shipped definition into memo and installs it with traced colours. */
  static bool LoadShipped(TQXMemo& memo, const std::string& file, std::u16string_view name, bool bMulti = false) {
    TQXCustomMemo::HaltScope halt(memo);
    memo.Syntax().FreeSyntaxStyles();
    memo.Syntax().Slots().HtmlMultiSyntax = bMulti;
    TQXSyntax loader;
    const TSyntaxLoadResult r =
        loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/" + file, name);
    if (!r.Ok()) return false;
    Colour(memo.Syntax().Slots());
    memo.Syntax().Installed();
    return true;
  }
  /** Loads a definition written in the test. */
  static bool LoadText(TQXMemo& memo, std::string_view syx, std::u16string_view name = u"Fixture") {
    TQXCustomMemo::HaltScope halt(memo);
    memo.Syntax().FreeSyntaxStyles();
    TQXSyntax loader;
    const TSyntaxLoadResult r = loader.LoadStyleFromText(&memo.Syntax().Slots(), syx, "fixture.syx", name);
    if (!r.Ok()) return false;
    Colour(memo.Syntax().Slots());
    memo.Syntax().Installed();
    return true;
  }

  /** The definitions in the order their colours number them (1-based). */
  static std::vector<TQXCustomMemoStyles*>& Definitions() {
    static std::vector<TQXCustomMemoStyles*> defs;
    return defs;
  }

  static TSyntaxColor Code(int def, int cls, int index) { return colors::RGB(def * 8, cls, index); }

  static void Colour(TSyntaxEditorSlots& s) {
    Definitions().clear();
    for (auto* slot : {&s.SyntaxStyles, &s.HtmlStyle, &s.HtmlStyleJS, &s.HtmlStyleCSS, &s.HtmlStylePHP,
                       &s.HtmlStyleASP, &s.HtmlStyleVB, &s.HtmlStyleCF, &s.HtmlStyleSVG, &s.HtmlStyleHyperscript}) {
      TQXCustomMemoStyles* d = slot->get();
      if (d == nullptr || std::find(Definitions().begin(), Definitions().end(), d) != Definitions().end()) continue;
      Definitions().push_back(d);
      const int n = static_cast<int>(Definitions().size());
      const TSyntaxColor white = colors::RGB(255, 255, 255);
      d->TextColor = Code(n, tcText, 0);
      d->TextColorBK = white;
      d->BkColor = white;
      d->LineHighlightColor = white;
      d->TagColor = Code(n, tcDelim, 0);
      d->TagColorBk = white;
      const auto set = [&](TCharStyle& c, int cls) {
        c.TextColor = Code(n, cls, 0);
        c.BkColor = white;
      };
      set(d->CommentStyle, tcComment);
      set(d->LineCommentStyle, tcLineComment);
      set(d->StringStyle, tcString);
      set(d->CharStyle, tcChar);
      set(d->NumberStyle, tcNumber);
      set(d->HexNumberStyle, tcHex);
      set(d->SymbolsStyle, tcSymbol);
      set(d->SymbolWordsAStyle, tcSymA);
      set(d->SymbolWordsBStyle, tcSymB);
      set(d->SymbolWordsCStyle, tcSymC);
      set(d->AttributeName, tcAttr);
      set(d->AttributeValue, tcValue);
      for (std::size_t g = 0; g < d->KeyWords.size(); ++g) {
        d->KeyWords[g]->Color = Code(n, tcKeyword, static_cast<int>(g));
        d->KeyWords[g]->ColorBk = white;
      }
      for (std::size_t g = 0; g < d->Tags.size(); ++g) {
        d->Tags[g]->Color = Code(n, tcTag, static_cast<int>(g));
        d->Tags[g]->ColorBk = white;
      }
      for (std::size_t b = 0; b < d->Blocks.size(); ++b) {
        d->Blocks[b]->Color = Code(n, tcBlock, static_cast<int>(b));
        d->Blocks[b]->ColorBk = white;
      }
    }
  }

  static std::string Utf8(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())).toStdString();
  }

  /** The class a traced colour names; embedded definitions are prefixed by their name. */
  static std::string Label(TColor color, platform::qt::TFontStyles style) {
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    const int def = r / 8;
    if (r % 8 != 0 || def < 1 || def > static_cast<int>(Definitions().size())) return "?";
    const TQXCustomMemoStyles& d = *Definitions()[static_cast<std::size_t>(def - 1)];
    std::string name = Utf8(d.SyntaxName);
    if (name.size() > 4 && name.ends_with(".syx")) name.resize(name.size() - 4);
    std::string label = def == 1 ? std::string() : name + ":";
    static const char* const kNames[] = {"",      "text",  "comment", "linecomment", "string", "char", "number", "hex",
                                         "symbol", "symA", "symB",    "symC",        "attr",   "value", "delim"};
    if (g >= tcText && g <= tcDelim) label += kNames[g];
    else if (g == tcKeyword && b < static_cast<int>(d.KeyWords.size())) label += "kw:" + Utf8(d.KeyWords[static_cast<std::size_t>(b)]->Name);
    else if (g == tcTag && b < static_cast<int>(d.Tags.size())) label += "tag:" + Utf8(d.Tags[static_cast<std::size_t>(b)]->Name);
    else if (g == tcBlock && b < static_cast<int>(d.Blocks.size())) label += "block:" + Utf8(d.Blocks[static_cast<std::size_t>(b)]->Name);
    else return "?";
    if (style & platform::qt::fsBold) label += "+b";
    if (style & platform::qt::fsItalic) label += "+i";
    if (style & platform::qt::fsUnderline) label += "+u";
    return label;
  }

  /** "[text]label" per segment, blanks drawn as plain text left out. */
  static std::string Format(const std::vector<TPaintSegment>& segments) {
    std::string out;
    for (const TPaintSegment& s : segments) {
      const std::string label = Label(s.TextColor, s.FontStyle);
      if (s.Text.find_first_not_of(u" \t") == std::u16string::npos && label.ends_with("text")) continue;
      if (!out.empty()) out += ' ';
      out += "[" + Utf8(s.Text) + "]" + label;
    }
    return out;
  }

  /** The trace of one row painted from the state `start` (start of document when null). */
  static std::string Row(TQXMemo& memo, int line, const TStyle* start = nullptr) {
    if (start != nullptr && line > 0) memo.SetLineStyle(line - 1, *start);
    std::vector<TPaintSegment> segments;
    memo.OnPaintSegment = [&](const TPaintSegment& s) { segments.push_back(s); };
    static_cast<void>(PaintRows(memo, line, 1));
    memo.OnPaintSegment = nullptr;
    return Format(segments);
  }
};

/** A kept file's bytes (a fixture, a kept trace). */
inline std::string KeptFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

/** Compares a trace with the kept one row by row, so that a failure names the rows that differ. */
inline void ExpectSameRows(const std::string& actual, const std::string& kept) {
  const auto rows = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) out.push_back(row);
    return out;
  };
  const std::vector<std::string> want = rows(kept);
  const std::vector<std::string> got = rows(actual);
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i)
    EXPECT_EQ(i < got.size() ? got[i] : "(no row)", i < want.size() ? want[i] : "(no row)");
}

}  // namespace wexo::test
