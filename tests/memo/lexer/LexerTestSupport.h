// What the lexer tests share: an editor with a definition built in code or loaded from the
// shipped folder, the end states of its rows, and a fresh whole-document scan to compare with.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoScanner.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"

namespace wexo::test {

/** A C-like definition: comment A slash-star, line comment double slash, double-quoted strings,
 *  single-quoted characters, backslash escapes. */
inline void CLike(TQXCustomMemoStyles& d) {
  d.CommentStartA = u"/*";
  d.CommentEndA = u"*/";
  d.LineCommentA = u"//";
  d.StringSymbol = u'"';
  d.CharSymbol = u'\'';
  d.Escape = u"\\";
}

/** Installs one definition named "Test" built by configure (the editor's options stay as they
 *  are unless configure's caller sets them afterwards). */
inline std::shared_ptr<TQXCustomMemoStyles> InstallDefinition(TQXMemo& memo,
                                                             const std::function<void(TQXCustomMemoStyles&)>& configure) {
  auto d = std::make_shared<TQXCustomMemoStyles>();
  d->SyntaxName = u"Test";
  configure(*d);
  memo.Syntax().FreeSyntaxStyles();
  memo.Syntax().Slots().SyntaxStyles = d;
  memo.Syntax().Installed();
  return d;
}

/** Loads a shipped definition file (composing html.syx's languages) into the editor. */
inline bool InstallShipped(TQXMemo& memo, const std::string& file, std::u16string_view name,
                           bool bMultiSyntax = false) {
  memo.Syntax().FreeSyntaxStyles();
  memo.Syntax().Slots().HtmlMultiSyntax = bMultiSyntax;
  TQXSyntax loader;
  const TSyntaxLoadResult r =
      loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/" + file, name);
  if (!r.Ok()) return false;
  memo.Syntax().Installed();
  return true;
}

/** The end states of every row through the line-style cache, asked row by row from the top. */
inline std::vector<TStyle> CachedStates(TQXMemo& memo) {
  std::vector<TStyle> states;
  for (int r = 0; r < memo.Lines().Count(); ++r) states.push_back(memo.GetUpStyle(r, false));
  return states;
}

/** The end states of a fresh scan of every row from the start-of-document state, without the
 *  cache. */
inline std::vector<TStyle> FreshStates(TQXMemo& memo) {
  std::vector<TStyle> states;
  TStyle s = StartOfDocumentStyle();
  for (int r = 0; r < memo.Lines().Count(); ++r) {
    EXPECT_TRUE(memo.GetUpLineStyle(r, 0, -1, s, false));
    states.push_back(s);
  }
  return states;
}

/** The states compared as the next row sees them (the valid mark aside). */
inline bool SameState(TStyle a, TStyle b) {
  a.SetCachedValid(false);
  b.SetCachedValid(false);
  return a == b;
}

/** A readable digest of a state for failure messages. */
inline std::string Describe(const TStyle& s) {
  const auto& p = s.Properties;
  return "InComment=" + std::to_string(p.InComment()) + " CommentStyle=" + std::to_string(p.CommentStyle) +
         " BracketId=" + std::to_string(p.BracketId) + " InTag=" + std::to_string(p.InTag()) +
         " InScript=" + std::to_string(p.InScript()) + " ScriptType=" + std::to_string(static_cast<int>(p.ScriptType)) +
         " Block.Id=" + std::to_string(s.Block.Id) + " Nested=" + std::to_string(p.NestedCommentIndex) +
         " Brace1=" + std::to_string(p.Brace1Level) + " Brace2=" + std::to_string(p.Brace2Level) +
         " flags=" + std::to_string(p.Flags()) + " cache=" + std::to_string(s.Block.Cache.size()) +
         " here=" + std::to_string(s.Block.HereDocString.size());
}

}  // namespace wexo::test
