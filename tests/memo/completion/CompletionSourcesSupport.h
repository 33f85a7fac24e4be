// The completion engine over plain rows and the shipped syntax definitions, without an editor:
// a host that answers from rows, a caret marked by "|", and a request made as the editor makes
// it (the timer after a trigger, Ctrl+Space, word completion).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "memo/completion/CompletionEngine.h"
#include "memo/completion/DocumentWords.h"
#include "syntax/QXMemoStyles.h"
#include "syntax/QXSyntax.h"
#include "syntax/support/QXBitmap.h"

namespace wexo::test {

// Encodes each UTF-16 unit by itself as one, two or three bytes, for readable failure messages.
// U+00AB, for example, takes the second branch: 0xAB >> 6 is 2, giving 0xC2, and the low six bits
// give 0xAB.
inline std::string U8(std::u16string_view s) {
  std::string out;
  for (const char16_t c : s) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}

/** A document of rows with a caret, and one loaded definition (with its compositions). */
class TRowsCompletionHost final : public TCompletionHost {
public:
  /** file "" leaves the document plain. */
  TRowsCompletionHost(const std::string& file, std::u16string_view name) {
    if (!file.empty()) {
      TQXSyntax loader;
      // The loaded definitions go into FSlots, which outlives the local loader. The accessors
      // below hand out plain pointers from those slots, so these are valid only as long as the
      // host.
      const TSyntaxLoadResult r = loader.LoadStyleFromFile(&FSlots, std::string(WEXO_SHIPPED_SYNTAX) + "/" + file, name);
      // A failed load is reported but does not end the test, since EXPECT lets the constructor
      // finish.
      EXPECT_TRUE(r.Ok()) << U8(r.Reason);
    }
  }

  /** Text with "\n" between rows and "|" at the caret (and optionally U+00AB and U+00BB around
   *  a selection). */
  void SetText(std::u16string_view text) {
    Rows.clear();
    std::u16string row;
    int y = 0;
    // The selection is dropped with each new text, but the caret is not: X and Y change only when
    // the text contains "|".
    Selection = false;
    for (const char16_t c : text) {
      if (c == u'|') {
        // Marks are not copied into the row, so columns count real characters only. An x between
        // the selection marks with "|" behind them gives SelX 0, SelEndX 1 and X 1.
        X = static_cast<int>(row.size());
        Y = y;
      } else if (c == u'\u00AB') {
        Selection = true;
        SelX = static_cast<int>(row.size());
        SelY = y;
      } else if (c == u'\u00BB') {
        SelEndX = static_cast<int>(row.size());
        SelEndY = y;
      } else if (c == u'\n') {
        Rows.push_back(row);
        row.clear();
        ++y;
      } else {
        row.push_back(c);
      }
    }
    // The last row has no "\n" behind it and is added here. Even an empty text therefore gives one
    // row, and "a\n" gives two.
    Rows.push_back(row);
  }
  [[nodiscard]] std::u16string Text() const {
    std::u16string t;
    for (std::size_t i = 0; i < Rows.size(); ++i) {
      if (i > 0) t += u"\n";
      t += Rows[i];
    }
    return t;
  }
  [[nodiscard]] std::u16string SelectedText() const {
    // A selection over several rows yields an empty string, the same as no selection.
    if (!Selection || SelY != SelEndY) return {};
    return Rows[static_cast<std::size_t>(SelY)].substr(static_cast<std::size_t>(SelX), static_cast<std::size_t>(SelEndX - SelX));
  }

  [[nodiscard]] int RowCount() const override { return static_cast<int>(Rows.size()); }
  [[nodiscard]] std::u16string_view Row(int row) const override {
    // A row number outside the document gives an empty view instead of an error. The view points
    // into Rows and must not be kept across a change of the text.
    return row >= 0 && row < RowCount() ? std::u16string_view(Rows[static_cast<std::size_t>(row)]) : std::u16string_view();
  }
  [[nodiscard]] int CaretX() const override { return X; }
  [[nodiscard]] int CaretY() const override { return Y; }
  [[nodiscard]] bool HasSelection() const override { return Selection; }
  [[nodiscard]] TQXCustomMemoStyles* MainSyntax() const override { return FSlots.SyntaxStyles.get(); }
  [[nodiscard]] TQXCustomMemoStyles* HtmlSyntax() const override { return FSlots.HtmlStyle.get(); }
  // Chooses the definition for the caret and fills in the state that goes with it. For a document
  // that is not HTML this is the main syntax with a default state.
  TQXCustomMemoStyles* SyntaxAtCaret(TStyle& state) override {
    state = TStyle{};
    if (!IsHtml()) return MainSyntax();
    // Inside a tag: the last "<" before the caret stands after the last ">".
    const std::u16string_view row = Row(Y).substr(0, static_cast<std::size_t>(X));
    const std::size_t open = row.rfind(u'<');
    const std::size_t close = row.rfind(u'>');
    // For "<a cl|" there is a "<" and no ">", so the caret is in a tag. For "<div>|" the ">" at 4
    // follows the "<" at 0, so it is not.
    state.Properties.SetInTag(open != std::u16string_view::npos && (close == std::u16string_view::npos || close < open));
    // A test switches this on by hand; the host does not search for style blocks. It has an effect
    // only in HTML documents, because the others have returned already.
    if (CssAtCaret) {
      state.Properties.ScriptType = TScriptType::scCSS;
      return FSlots.HtmlStyleCSS.get();
    }
    return FSlots.HtmlStyle ? FSlots.HtmlStyle.get() : MainSyntax();
  }
  [[nodiscard]] bool IsHtml() const override { return FSlots.IsHtml; }
  [[nodiscard]] bool CaseSensitive() const override { return FSlots.CaseSensitive; }
  [[nodiscard]] bool TagsCaseSensitive() const override { return FSlots.TagsCaseSensitive; }
  [[nodiscard]] bool EndTagsAtCompletion() const override { return EndTags; }
  [[nodiscard]] bool AutoCompleteIncludeEmmet() const override { return true; }
  [[nodiscard]] bool WordCompleteActive() const override { return WordsWhileTyping; }
  [[nodiscard]] bool FuzzyAutoCompleteSearch() const override { return Fuzzy; }
  [[nodiscard]] std::u16string CachedDelimiters() const override { return u"!\"#\u00A4%&/()=?@\u00A3${}[]*;:,.<>|\\-+~'"; }
  [[nodiscard]] std::u16string UserDelimiters() const override { return {}; }
  [[nodiscard]] bool HasHostList() const override { return static_cast<bool>(OnHostList); }
  void HostList(std::u16string_view token, TElWideStringList& list, bool bUserMenu) override {
    // The token is recorded even when no callback is set, so a test can check what the engine
    // asked for.
    HostTokens.emplace_back(token);
    if (OnHostList) OnHostList(token, list, bUserMenu);
  }
  void DocumentWords(std::u16string_view sub, std::vector<std::u16string>& words) override {
    // The helper is needed only for its separators, which it works out from the current syntax
    // settings and the caret; the pass over all rows then splits the text with them.
    const TMemoWords helpers(*this, WordSettingsFor(), TWordCaret{X, Y, 0, 0});
    CollectWordsByPass(*this, 0, RowCount() - 1, sub, TWordSeparators(helpers.DocumentWordSeparators()), X, Y, words);
  }
  // Built anew on each call, so it reflects the definitions loaded at that moment.
  [[nodiscard]] TWordSettings WordSettingsFor() const {
    TWordSettings s;
    s.Syntax = MainSyntax();
    s.HtmlSyntax = HtmlSyntax();
    s.CachedDelimiters = CachedDelimiters();
    s.IsHtml = IsHtml();
    return s;
  }

  // Starts with one empty row, so the caret at 0, 0 is on an existing row before any SetText.
  std::vector<std::u16string> Rows{u""};
  int X = 0, Y = 0;
  bool Selection = false;
  int SelX = 0, SelY = 0, SelEndX = 0, SelEndY = 0;
  bool EndTags = false;
  bool WordsWhileTyping = false;
  bool Fuzzy = false;
  bool CssAtCaret = false;
  std::vector<std::u16string> HostTokens;
  std::function<void(std::u16string_view, TElWideStringList&, bool)> OnHostList;
  TSyntaxEditorSlots FSlots;
};

/** How the request was made. */
enum class TRequest { Timer, CtrlSpace, WordTimer, WordCommand };

/** The engine with its settings as an editor has them (completion active). */
struct TEngineRig {
  explicit TEngineRig(TRowsCompletionHost& host) : Host(host), Engine(host, Settings) {}
  /** Makes the request; the visible entries' texts. */
  std::vector<std::u16string> Request(TRequest kind) {
    TCompletionState& st = Engine.State();
    // Reset first, so that an earlier request's result cannot pass for this one's.
    Built = false;
    switch (kind) {
      case TRequest::Timer:
        Settings.WordComplete = false;
        // Remains set after the build, unlike the flags of the other requests; each of those
        // clears it before building.
        st.AutoCompleteDot = true;
        // The caret's position at the request becomes the start of the text that is filtered and
        // later replaced.
        st.DotX = Host.X;
        st.DotY = Host.Y;
        Built = Engine.Build(false);
        break;
      case TRequest::CtrlSpace:
        st.AutoCompleteDot = false;
        // Set only around the build, so the next request does not look like Ctrl+Space as well.
        st.SpaceComplete = true;
        Built = Engine.Build(false);
        st.SpaceComplete = false;
        break;
      case TRequest::WordTimer:
        // This setting stays on after the request. A later Timer request turns it off again, while
        // CtrlSpace runs with whatever it finds.
        Settings.WordComplete = true;
        st.AutoCompleteDot = false;
        st.WordComplete = true;
        Built = Engine.Build(false);
        st.WordComplete = false;
        break;
      case TRequest::WordCommand: {
        // The command needs word completion for this one build only, so the former setting is put
        // back afterwards.
        const bool previous = Settings.WordComplete;
        Settings.WordComplete = true;
        st.AutoCompleteDot = false;
        st.WordComplete = true;
        Built = Engine.Build(false);
        st.WordComplete = false;
        Settings.WordComplete = previous;
        break;
      }
    }
    // The list is returned whether or not the build succeeded; Built tells the two apart.
    return Visible();
  }
  [[nodiscard]] std::vector<std::u16string> Visible() {
    std::vector<std::u16string> v;
    // The engine's visible list holds indexes into the collected entries, so each text takes two
    // lookups.
    for (const int i : Engine.Visible()) v.emplace_back(Engine.Collected().View(i));
    return v;
  }
  /** Accepts the visible entry with this text; the document as it then reads, with "|" at the
   *  caret. */
  std::u16string Accept(std::u16string_view entryText) {
    int row = -1;
    // The loop does not stop at a match, so of several visible entries with the same text the last
    // one is taken.
    for (std::size_t i = 0; i < Engine.Visible().size(); ++i)
      if (Engine.Collected().View(Engine.Visible()[i]) == entryText) row = static_cast<int>(i);
    EXPECT_GE(row, 0) << "no entry " << U8(entryText);
    // EXPECT only reports the missing entry; without this return the index below would be -1.
    if (row < 0) return {};
    const int collected = Engine.Visible()[static_cast<std::size_t>(row)];
    // Gives null for an entry without a bitmap, and the plan is then made from the entry's text
    // alone.
    const auto* bitmap = dynamic_cast<const TQXBitmap*>(Engine.Collected().GetObject(collected));
    const TAcceptPlan plan = Engine.PlanPlainAccept(entryText, bitmap, Host.SelectedText(), Host.SelX, Host.SelY,
                                                    Host.SelEndX, Host.SelEndY);
    // Applied to a one-row range (what the tables use).
    std::u16string& line = Host.Rows[static_cast<std::size_t>(plan.StartY)];
    // The edit is written into the host's row, but the host's caret and selection keep their old
    // values; a second Accept on the same host would start from those.
    line.replace(static_cast<std::size_t>(plan.StartX), static_cast<std::size_t>(plan.EndX - plan.StartX), plan.Text);
    // A positive offset counts from the start of the inserted text, otherwise the caret goes
    // behind it. With StartX 4, the text "foo()" and offset 4, the caret is at 8, between the
    // brackets.
    const int caret = plan.CaretOffset > 0 ? plan.StartX + plan.CaretOffset : plan.StartX + static_cast<int>(plan.Text.size());
    std::u16string out = line;
    // The mark goes into the copy only, so the stored row stays free of it. The position is
    // limited to the row's length, as insert throws beyond the end.
    out.insert(static_cast<std::size_t>(std::min<int>(caret, static_cast<int>(out.size()))), u"|");
    return out;
  }

  // Held by reference, so the host must be declared before the rig and outlive it.
  TRowsCompletionHost& Host;
  // Must stay above Engine: members are constructed in the order of declaration, and the engine's
  // constructor receives these settings.
  TAutoCompletion Settings;
  TCompletionEngine Engine;
  bool Built = false;
};

/** The first n texts. */
inline std::vector<std::u16string> First(const std::vector<std::u16string>& v, std::size_t n) {
  // An n larger than the list returns the whole list, so a short result shows up as a failed
  // comparison and not as a read past the end.
  return std::vector<std::u16string>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size())));
}

}  // namespace wexo::test
