/** @file MainFormOccurrences.cpp
 *  Next and previous occurrence, the highlight commands, quick find and the incremental find
 *  bar's status text. */
#include <QAction>
#include <QKeySequence>

#include "app/commands/Actions.h"
#include "app/settings/LanguageFiles.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// Serves the occurrence, highlight and quick find commands on the active editor, FMemo, and
// mirrors an incremental search in the status bar. BindOccurrenceActions ties the action names to
// the handlers. Next and previous ask the editor first; when that fails for a known word, they may
// ask the user, put the caret at the opposite end and try once more. Quick find installs its
// change callback before it starts the search, so the search text reaches MemoIncrementalChange.
bool SearchSetting(const char16_t* key, bool bDefault) {
  return SettingsIni != nullptr ? SettingsIni->ReadBool(u"Search", key, bDefault) : bDefault;
}

}  // namespace

void TMainForm::NextOccurenceActionExecute() {
  if (FMemo == nullptr) return;
  std::u16string word;
  // The word is read after a failed call: empty means there was nothing to look for, filled means
  // no further occurrence was found.
  if (FMemo->acnNextOccurrence(word)) return;
  // Without a word there is nothing to look for at the other end either.
  if (word.empty() || !SearchSetting(u"Continue", true)) return;
  // With ContinueMessage off, the search goes round without a question. Both settings count as on
  // when there is no settings file.
  if (SearchSetting(u"ContinueMessage", true) &&
      Prompt(LangString(u"Messages", u"088", u"Message"), QString(), pbYes | pbNo, TPromptType::Confirmation) != mrYes)
    return;
  // The question can stay open for a while, so the active editor is tested again before it is
  // used.
  if (FMemo == nullptr) return;
  FMemo->SetTextCursor(0, 0, true);
  // The result is dropped on purpose: one pass from the other end is enough, and a second failure
  // must not ask again.
  static_cast<void>(FMemo->acnNextOccurrence(word));
}

void TMainForm::PreviousOccurenceActionExecute() {
  if (FMemo == nullptr) return;
  std::u16string word;
  if (FMemo->acnPreviousOccurrence(word)) return;
  if (word.empty() || !SearchSetting(u"Continue", true)) return;
  if (SearchSetting(u"ContinueMessage", true) &&
      Prompt(LangString(u"Messages", u"088", u"Message"), QString(), pbYes | pbNo, TPromptType::Confirmation) != mrYes)
    return;
  if (FMemo == nullptr) return;
  // Line numbers start at 0: with three lines, last is 2 and the caret goes behind that line's
  // final character. Without lines, last is -1 and there is no place to start from.
  const int last = FMemo->Lines().Count() - 1;
  if (last < 0) return;
  FMemo->SetTextCursor(FMemo->Lines().GetLineLength(last), last, true);
  static_cast<void>(FMemo->acnPreviousOccurrence(word));
}

void TMainForm::QuickFindActionExecute() {
  if (FMemo == nullptr) return;
  FMemo->OnIncrementalChange = [this](TQXCustomMemo* sender, const std::u16string& text, bool active) {
    MemoIncrementalChange(sender, text, active);
  };
  const std::u16string word = FMemo->WordAtCursor(false);
  FMemo->acnIncrementalSearch(word);
}

void TMainForm::MemoIncrementalChange(TQXCustomMemo* Sender, const std::u16string& SearchString, bool Active) {
  if (StatusBar == nullptr || FClosingApplication) return;
  // Only the active document's bar speaks in the status bar; any bar's end clears it.
  if (Active && Sender != FMemo) return;
  if (Active) {
    StatusBar->SetSimpleText(LangString(u"FindReplace", u"052") + QLatin1Char(' ') + QString::fromStdU16String(SearchString));
    StatusBar->SetSimplePanel(true);
  } else {
    StatusBar->SetSimpleText(QString());
    StatusBar->SetSimplePanel(false);
  }
}

void TMainForm::BindOccurrenceActions() {
  if (FActionList == nullptr) return;
  // One state function shared by the bindings below, which enables them only while a text editor
  // is active.
  const auto textMemo = [this] {
    TActionState state;
    state.Enabled = IsTextMemoActive();
    return state;
  };
  // Each acts on the active tab's editor, and on nothing without one.
  FActionList->Bind("NextOccurenceAction", [this] { NextOccurenceActionExecute(); }, textMemo);
  FActionList->Bind("PreviousOccurenceAction", [this] { PreviousOccurenceActionExecute(); }, textMemo);
  FActionList->Bind("HighlightWordAction", [this] {
    if (FMemo != nullptr) FMemo->acnHighlightText(false);
  }, textMemo);
  FActionList->Bind("HighlightSelectionAction", [this] {
    if (FMemo != nullptr) FMemo->acnHighlightSelection(false);
  }, textMemo);
  FActionList->Bind("UnhighlightWordAction", [this] {
    if (FMemo != nullptr) FMemo->acnUnHighlightText();
  }, textMemo);
  FActionList->Bind("UnhighlightSelectionAction", [this] {
    if (FMemo != nullptr) FMemo->acnUnHighlightSelection();
  }, textMemo);
  FActionList->Bind("UnhighlightSearchAction", [this] {
    if (FMemo != nullptr) FMemo->acnUnHighlightFoundText();
  }, textMemo);
  FActionList->Bind("UnhighlightAllAction", [this] {
    if (FMemo != nullptr) FMemo->acnUnhighlightAll();
  }, textMemo);
  const QList<QKeySequence> quickFindKeys{QKeySequence(Qt::CTRL | Qt::Key_E)};
  // The state here is fixed and does not ask for an active text editor, so the null test in
  // QuickFindActionExecute covers a window without one.
  FActionList->Bind("QuickFindAction", [this] { QuickFindActionExecute(); }, [] { return TActionState{true, false}; },
                    quickFindKeys);
}

}  // namespace wexo::app
