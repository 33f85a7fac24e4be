/** @file MainFormFind.cpp
 *  Find next and previous, the single replace and the replace prompt in the active document.
 *  The current search lives in the window (FFindText, FReplaceText, FFindOptions, FFindNew), so
 *  the panel, F3, the dialog and the prompt all continue the same one. Plain searches run in the
 *  editor; expressions run here over the document's text, read in growing windows. */
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

#include "app/program/Main.h"
#include "app/search/document/DocumentFind.h"
#include "app/search/document/DocumentFindTask.h"
#include "app/search/document/MemoDocumentText.h"
#include "app/search/engine/FindTexts.h"
#include "app/search/engine/TextMatcher.h"
#include "app/search/panel/FindPanel.h"
#include "app/search/panel/HistoryCombo.h"
#include "app/search/prompt/ReplaceToolForm.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "memo/highlights/QXMemoHighlights.h"
#include "text/ini/MemIni.h"
#include "text/strings/QXUniUtils.h"

namespace wexo::app {

using TO = TQXFindOption;

struct TMainForm::TFindState {
  search::TDocumentRegexFind Regex;
  // An empty expression hit leaves the caret where it was: the next search must not find it again.
  const TQXMemo* EmptyHitMemo = nullptr;
  std::int64_t EmptyHitAt = -1;
};

namespace {

[[nodiscard]] bool readSearchBool(std::u16string_view key, bool fallback) {
  return SettingsIni != nullptr ? SettingsIni->ReadBool(u"Search", key, fallback) : fallback;
}

[[nodiscard]] bool hasSelection(const TQXMemo& memo) {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  memo.GetSelection(sx, sy, ex, ey);
  return sx != ex || sy != ey;
}

/** The selection in document order; a column block's columns are ordered too. */
void orderedSelection(const TQXMemo& memo, int& sx, int& sy, int& ex, int& ey) {
  memo.OrderedSelection(sx, sy, ex, ey);
  if (memo.ColumnMode() && sx > ex) std::swap(sx, ex);
}

[[nodiscard]] TQXFindOptions withDirection(TQXFindOptions options, bool bUp) {
  constexpr std::uint8_t both = TQXFindOptions(TO::frDownward).Byte() | TQXFindOptions(TO::frUpward).Byte();
  const std::uint8_t rest = static_cast<std::uint8_t>(options.Byte() & ~both);
  return TQXFindOptions::FromByte(rest) | (bUp ? TO::frUpward : TO::frDownward);
}

/** Line breaks of either kind compare as one. */
[[nodiscard]] std::u16string sameBreaks(std::u16string text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      out.push_back(u'\n');
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

/** FindOnceInMemo's answer for a search that was stopped before it ended. */
constexpr int kFindStopped = -2;

/** A find that runs long shows how far it has come in the status bar and stops on Escape. */
search::TFindWaitHooks FindWaitHooks(TMainForm& form) {
  search::TFindWaitHooks hooks;
  QPointer<TMainForm> window(&form);
  hooks.Window = &form;
  hooks.Progress = [window](double fraction) {
    if (window == nullptr) return;
    QString text = LangString(u"FindReplace", u"909", u"Searching...");
    if (fraction >= 0) text += QStringLiteral(" %1%").arg(static_cast<int>(fraction * 100));
    text += QStringLiteral("  ") + LangString(u"FindReplace", u"910", u"(Esc stops)");
    window->StatusBar->SetSimpleText(text);
    window->StatusBar->SetSimplePanel(true);
  };
  hooks.Ended = [window] {
    if (window == nullptr) return;
    window->StatusBar->SetSimplePanel(false);
    window->StatusBar->SetSimpleText(QString());
  };
  return hooks;
}

}  // namespace

TMainForm::TFindState& TMainForm::FindState() {
  if (!FFindState) FFindState = std::make_shared<TFindState>();
  return *FFindState;
}

void TMainForm::ShowFindStatus(const QString& text) {
  FReplaceResultString = text;
  StatusBar->SetSimpleText(text);
  StatusBar->SetSimplePanel(true);
  if (ReplaceResultInStatusbarTimer != nullptr) ReplaceResultInStatusbarTimer->start(5000);
}

bool TMainForm::FindNext(bool bUp, const QString& AFindText) {
  StoreFindPanelOptions();
  const search::TAdvSearchOptions& o = FAdvSearchOpt;
  if (o.bMatchWord) FFindOptions |= TO::frWord;
  if (o.bCase) FFindOptions |= TO::frCase;
  if (o.bSkipTags) FFindOptions |= TO::frSkipTags;
  if (o.bSkipStrings) FFindOptions |= TO::frSkipStrings;
  if (o.bSkipComments) FFindOptions |= TO::frSkipComments;
  if (o.bRegular) FFindOptions |= TO::frRegExp;
  if (FFindNew) SetFindText(AFindText);
  return FindNextInMemo(bUp, true, true, false) > 0;
}

void TMainForm::ApplySearchOptions(bool bUp) {
  FReplacementCount = 1;
  const search::TAdvSearchOptions& o = FAdvSearchOpt;
  FFindOptions = TQXFindOptions();
  if (o.bMatchWord) FFindOptions |= TO::frWord;
  if (o.bCase) FFindOptions |= TO::frCase;
  if (TQXMemo* memo = GetMemoControl(-1); memo != nullptr) {
    if (o.bFromSelection) {
      int sx = 0, sy = 0, ex = 0, ey = 0;
      orderedSelection(*memo, sx, sy, ex, ey);
      if (bUp) memo->SetTextCursor(ex, ey, true);
      else memo->SetTextCursor(sx, sy, true);
    } else {
      memo->ClearSelection(true);
      if (!o.bFromCursor) {
        const int last = std::max(memo->Lines().Count() - 1, 0);
        if (bUp) memo->SetTextCursor(memo->Lines().Count() > 0 ? memo->Lines().GetLineLength(last) : 0, last, true);
        else memo->SetTextCursor(0, 0, true);
      }
    }
  }
  if (o.bSkipTags) FFindOptions |= TO::frSkipTags;
  if (o.bSkipStrings) FFindOptions |= TO::frSkipStrings;
  if (o.bSkipComments) FFindOptions |= TO::frSkipComments;
  if (o.bRegular) FFindOptions |= TO::frRegExp;
}

int TMainForm::RegexFindInMemo(TQXMemo& memo, bool bUp) {
  TFindState& state = FindState();
  // The expression as typed: its escapes are the engine's, as for every other search.
  const std::u16string expression = FFindText.toStdU16String();
  std::u16string error;
  if (!state.Regex.Prepare(expression, FFindOptions.Has(TO::frCase), &error)) {
    Prompt(QString::fromStdU16String(error), QString(), pbOk, TPromptType::Error);
    return -1;
  }
  // Offsets of the text as the search reads it, with the document's own breaks.
  std::int64_t caret = 0;
  std::int64_t selectionStart = 0;
  {
    const search::TMemoDocumentText text(memo);
    caret = static_cast<std::int64_t>(text.OffsetOf(memo.CurX(), memo.CurY()));
    int sx = 0, sy = 0, ex = 0, ey = 0;
    memo.OrderedSelection(sx, sy, ex, ey);
    selectionStart = static_cast<std::int64_t>(text.OffsetOf(sx, sy));
  }
  search::TDocumentHit hit;
  search::TDocumentFindStatus status = search::TDocumentFindStatus::NotFound;
  const QPointer<TQXMemo> alive(&memo);
  if (bUp) {
    // Before the selected hit, not at it.
    std::int64_t limit = caret;
    if (hasSelection(memo)) limit = std::min(limit, selectionStart);
    const auto at = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
    status = search::RunRegexFindTask(
        memo, [&](const search::TDocumentText& text) { return state.Regex.Backward(text, at, hit); }, FindWaitHooks(*this));
  } else {
    const bool afterEmpty = state.EmptyHitMemo == &memo && state.EmptyHitAt == caret && !hasSelection(memo);
    const auto at = static_cast<std::size_t>(std::max<std::int64_t>(caret, 0));
    status = search::RunRegexFindTask(
        memo, [&](const search::TDocumentText& text) { return state.Regex.Forward(text, at, afterEmpty, hit); },
        FindWaitHooks(*this));
  }
  if (alive == nullptr) return kFindStopped;
  state.EmptyHitMemo = nullptr;
  state.EmptyHitAt = -1;
  switch (status) {
    case search::TDocumentFindStatus::Found: break;
    case search::TDocumentFindStatus::NotFound: return 0;
    case search::TDocumentFindStatus::Abandoned: return kFindStopped;
    case search::TDocumentFindStatus::LimitHit:
      Prompt(LangString(u"FindReplace", u"902",
                        u"The regular expression needs too many steps on this text; the search was stopped. A simpler "
                        u"expression may find the text."),
             QString(), pbOk, TPromptType::Error);
      return -1;
    case search::TDocumentFindStatus::Failed:
      Prompt(LangString(u"FindReplace", u"906", u"The search failed."), QString(), pbOk, TPromptType::Error);
      return -1;
  }
  int sx = 0, sy = 0, ex = 0, ey = 0;
  {
    const search::TMemoDocumentText text(memo);
    text.PlaceOf(hit.From, sx, sy);
    text.PlaceOf(hit.From + hit.Length, ex, ey);
  }
  memo.SetSelection2(sx, sy, ex, ey, true, true);
  if (hit.Length == 0) {
    state.EmptyHitMemo = &memo;
    state.EmptyHitAt = static_cast<std::int64_t>(hit.From);
  }
  return 1;
}

int TMainForm::FindOnceInMemo(TQXMemo& memo, bool bUp, bool bRange, int sx, int sy, int ex, int ey) {
  if (FFindOptions.Has(TO::frRegExp)) return RegexFindInMemo(memo, bUp);
  const std::u16string text = FFindText.toStdU16String();
  search::TPlainFindResult result = search::TPlainFindResult::NotFound;
  if (bRange) {
    // From the range's near end, so that its first hit in the direction is found.
    if (bUp) memo.SetTextCursor(ex, ey, true);
    else memo.SetTextCursor(sx, sy, true);
    result = search::RunPlainFindTask(memo, text, FFindOptions, sx, sy, ex, ey, FindWaitHooks(*this));
  } else {
    result = search::RunPlainFindTask(memo, text, FFindOptions, -1, -1, -1, -1, FindWaitHooks(*this));
  }
  switch (result) {
    case search::TPlainFindResult::Found: return 1;
    case search::TPlainFindResult::NotFound: return 0;
    case search::TPlainFindResult::Stopped: return kFindStopped;
  }
  return 0;
}

int TMainForm::FindNextInMemo(bool bUp, bool bMessage, bool bSetOptionsIfNew, bool bHaltAtEOF) {
  // A search that waits for its end serves the window's events: one asked for meanwhile waits
  // for nothing, it is not started.
  if (search::FindTaskRunning()) return 0;
  TQXMemo* memo = GetMemoControl(-1);
  if (memo == nullptr) {
    FFindNew = false;
    return 0;
  }
  const QPointer<TQXMemo> alive(memo);
  const int caretX = memo->CurX();
  const int caretY = memo->CurY();
  const bool selected = hasSelection(*memo);
  int rsx = -1, rsy = -1, rex = -1, rey = -1;
  if (selected) orderedSelection(*memo, rsx, rsy, rex, rey);

  memo->SetLetRefresh(true);
  const bool selectedText = !FFindOptions.Has(TO::frRegExp) && readSearchBool(u"SelectedText", true);
  if (!FFindNew && selected && selectedText) FFindText = QString::fromStdU16String(memo->GetSelectionText());
  if (FFindText.isEmpty() && !selected && selectedText) return 0;
  if (selected && rsy == rey && selectedText) FFindText = QString::fromStdU16String(memo->GetSelectionText());
  if (FFindNew && bSetOptionsIfNew) ApplySearchOptions(bUp);

  TFindAllSettings& marks = memo->FindAllSettingsRef();
  if (FFindNew || !marks.bFindReplace) {
    memo->RemoveHighlightFindsFromList();
    if (memo->SearchHighlightEnabled()) {
      marks.bFindReplace = true;
      marks.bCase = FFindOptions.Has(TO::frCase);
      marks.bWord = FFindOptions.Has(TO::frWord);
      marks.bSkipTags = FFindOptions.Has(TO::frSkipTags);
      marks.bSkipStrings = FFindOptions.Has(TO::frSkipStrings);
      marks.bSkipComments = FFindOptions.Has(TO::frSkipComments);
      marks.bRegEx = FFindOptions.Has(TO::frRegExp);
      marks.bColumn = memo->ColumnMode();
      marks.bSelection = FAdvSearchOpt.bFromSelection;
      marks.bCursor = false;
      memo->GetSelection(marks.StartX, marks.StartY, marks.EndX, marks.EndY);
      if (!FFindText.isEmpty()) {
        // Find next marks no rows: the next search need not visit every row to clear them.
        memo->Highlights().AddPlainHighlightFindToList(FFindText.toStdU16String(), marks.bCase, marks.bWord,
                                                       marks.bSkipTags);
      }
      memo->Refresh();
    }
  }
  // Nothing to look for: no search, no question, no message.
  if (FFindText.isEmpty()) return 0;

  FFindOptions = withDirection(FFindOptions, bUp);
  if (memo->RecordMacro()) {
    // The step keeps the text and the option bits, so that playing it searches the same.
    int bits = 0;
    for (const auto& [option, bit] : {std::pair{TO::frCase, 1}, {TO::frWord, 2}, {TO::frSkipTags, 4}, {TO::frRegExp, 8},
                                      {TO::frSkipStrings, 16}, {TO::frSkipComments, 32}}) {
      if (FFindOptions.Has(option)) bits |= bit;
    }
    memo->RecordMacroStep(bUp ? TMacroCmd::cmdFindPrevious : TMacroCmd::cmdFindNext, bits, FFindText.toStdU16String());
  }

  const bool range = FFindNew && rsy >= 0 && rsy != rey;
  int result = FindOnceInMemo(*memo, bUp, range, rsx, rsy, rex, rey);
  // Stopped (Escape, the editor gone or changed): no question, no message.
  if (result == kFindStopped || alive == nullptr) return 0;
  if (result < 0) return -1;

  if (result == 0 && !bHaltAtEOF) {
    if (readSearchBool(u"ContinueMessageBeep", false)) QApplication::beep();
    int answer = mrYes;
    if (readSearchBool(u"ContinueMessage", true)) {
      answer = Prompt(LangString(u"Messages", u"088", u"Message"), QString(), pbYes | pbNo, TPromptType::Confirmation);
    }
    if (answer != mrYes) {
      memo->RedrawLine(memo->CurY());
      memo->SetTextCursor(caretX, caretY, true);
      return 0;
    }
    const int rows = memo->Lines().Count();
    if (bUp) {
      const int last = std::max(rows - 1, 0);
      memo->SetTextCursor(rows > 0 ? memo->Lines().GetLineLength(last) : 0, last, true);
    } else {
      memo->RedrawLine(memo->CurY());
      memo->SetTextCursor(0, 0, true);
    }
    result = FindOnceInMemo(*memo, bUp, false, -1, -1, -1, -1);
    if (result == kFindStopped || alive == nullptr) return 0;
    if (result < 0) return -1;
    if (result == 0) {
      memo->SetTextCursor(caretX, caretY, true);
      memo->SetFocus();
    }
  }

  if (result > 0) {
    if (FFindNew) memo->Refresh();
    memo->SetFocus();
    UpdateCaretStatus();
  } else if (bMessage) {
    Prompt(LangString(u"Messages", u"010") + QLatin1Char(' ') + FFindText, QString(), pbOk, TPromptType::Information);
    if (FFindNew && rsy >= 0) {
      memo->SetTextCursor(caretX, caretY, false);
      memo->SetSelection2(rsx, rsy, rex, rey, true, false);
      memo->SetTextCursor(caretX, caretY, false);
      memo->Refresh();
    } else {
      memo->SetTextCursor(caretX, caretY, true);
    }
  }
  FFindNew = false;
  return result;
}

int TMainForm::ReplaceInMemo(bool /*bText*/) {
  TQXMemo* memo = GetMemoControl(-1);
  if (memo == nullptr) {
    ++FReplacementCount;
    return 0;
  }
  if (memo->ReadOnly()) {
    // Said, not done silently: the caller must not go on as if the hit had been replaced.
    ShowFindStatus(LangString(u"FindReplace", u"904", u"The document is read-only: nothing was replaced."));
    return -2;
  }
  if (!hasSelection(*memo) || FFindText.isEmpty()) return 0;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  memo->OrderedSelection(sx, sy, ex, ey);
  std::u16string replacement = FReplaceText.toStdU16String();
  if (FFindOptions.Has(TO::frRegExp)) {
    TFindState& state = FindState();
    const std::u16string expression = FFindText.toStdU16String();
    std::u16string error;
    if (!state.Regex.Prepare(expression, FFindOptions.Has(TO::frCase), &error)) {
      Prompt(QString::fromStdU16String(error), QString(), pbOk, TPromptType::Error);
      return -1;
    }
    if (search::FindTaskRunning()) return 0;
    std::size_t from = 0;
    std::size_t to = 0;
    {
      const search::TMemoDocumentText text(*memo);
      from = text.OffsetOf(sx, sy);
      to = text.OffsetOf(ex, ey);
    }
    const QPointer<TQXMemo> alive(memo);
    // The selection is replaced only while it is still what the expression matches there; the
    // replacement is computed from that match, against the document.
    const search::TDocumentFindStatus status = search::RunRegexFindTask(
        *memo,
        [&](const search::TDocumentText& text) {
          return state.Regex.MatchesExactly(text, from, to - from);
        },
        FindWaitHooks(*this));
    if (alive == nullptr) return 0;
    switch (status) {
      case search::TDocumentFindStatus::Found: break;
      case search::TDocumentFindStatus::NotFound:
      case search::TDocumentFindStatus::Abandoned: return 0;
      case search::TDocumentFindStatus::LimitHit:
      case search::TDocumentFindStatus::Failed:
        Prompt(LangString(u"FindReplace", u"906", u"The search failed."), QString(), pbOk, TPromptType::Error);
        return -1;
    }
    const search::TMemoDocumentText text(*memo);
    replacement = state.Regex.Replacement(replacement, text);
  } else {
    // Plain: the selection must still be the find text, as the search compares it.
    const std::u16string selectedText = memo->GetSelectionText();
    const bool exact = FFindOptions.Has(TO::frCase) && !FAdvSearchOpt.bReplacePreserveCase;
    std::u16string a = sameBreaks(selectedText);
    std::u16string b = sameBreaks(FFindText.toStdU16String());
    if (!exact) {
      a = search::FoldText(a);
      b = search::FoldText(b);
    }
    if (a != b || (memo->ColumnMode() && sy != ey)) return 0;
    if (FFindOptions.Has(TO::frWord)) {
      const std::u16string_view first = memo->Lines().GetLineView(sy);
      const std::u16string_view last = memo->Lines().GetLineView(ey);
      if (sx > 0 && sx <= static_cast<int>(first.size()) && !search::IsSearchWordDelimiter(first[static_cast<std::size_t>(sx - 1)]))
        return 0;
      if (ex < static_cast<int>(last.size()) && !search::IsSearchWordDelimiter(last[static_cast<std::size_t>(ex)])) return 0;
    }
    if (FAdvSearchOpt.bReplacePreserveCase) TQXUniUtils::MatchCase(selectedText, replacement);
  }
  memo->SetSelectionText(replacement);
  if (hasSelection(*memo)) memo->ClearSelection(true);
  ++FReplacementCount;
  return 0;
}

bool TMainForm::ReplaceNext(bool bUp, const QString& AFindText) {
  StoreFindPanelOptions();
  TQXMemo* memo = GetMemoControl(-1);
  if (FFindNew && memo != nullptr) {
    TakeFindPanelTexts();
  } else if (memo != nullptr && FFindPanel != nullptr && FHasReadSearchOptions) {
    // The replacement is the one in the box now, also when it was typed after the hit was found
    // (a panel never shown has no text of its own).
    const search::THexForm form = memo->BinaryMode() ? search::THexForm::Bytes
                                  : memo->HexView()  ? search::THexForm::HexView
                                                     : search::THexForm::None;
    FReplaceText =
        QString::fromStdU16String(search::ConvertFindText(FFindPanel->cboReplace->currentText().toStdU16String(), form));
  }
  if (memo != nullptr && hasSelection(*memo) && ReplaceInMemo(true) < 0) return false;
  return FindNext(bUp, AFindText);
}

void TMainForm::ShowReplaceToolWindow() {
  if (!FReplaceToolWindow) FReplaceToolWindow = new search::TReplaceToolForm(*this);
  FReplaceToolWindow->show();
  FReplaceToolWindow->raise();
}

void TMainForm::CloseReplaceToolWindow() { FReplaceToolWindow = nullptr; }

}  // namespace wexo::app
