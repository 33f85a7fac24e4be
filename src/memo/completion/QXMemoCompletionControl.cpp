/** @file QXMemoCompletionControl.cpp
 *  The editor's members that forward to its completion, and the one event the open list claims
 *  before the window's shortcuts: its keys. */
#include <QKeyEvent>

#include "memo/completion/QXMemoCompletion.h"
#include "memo/control/QXMemo.h"

namespace wexo {

// Passes calls on the editor to its TQXMemoCompletion, which holds the state; nothing is cached
// here. Most forwarders dereference FCompletion unchecked, so they need a constructed editor: the
// constructor creates that object only near its end. CompletionShowing and event test the pointer
// first and so also work before that.
TElWideStringList& TQXCustomMemo::AutoCompleteList() const noexcept { return FCompletion->AutoCompleteList(); }
TAutoCompletion& TQXCustomMemo::AutoCompletion() const noexcept { return FCompletion->AutoCompletion(); }
TAutoCorrect& TQXCustomMemo::AutoCorrect() const noexcept { return FCompletion->AutoCorrect(); }
int TQXCustomMemo::AutoCompletionHeight() const noexcept { return FCompletion->AutoCompletionHeight(); }
void TQXCustomMemo::ShowCompletionList(bool bKeepList) { FCompletion->ShowCompletionList(bKeepList); }
// Takes the default bFocusEditor = true, so closing the list this way also gives the editor the
// focus back.
void TQXCustomMemo::HideAutoCompletion() { FCompletion->HideAutoCompletion(); }
bool TQXCustomMemo::CompletionShowing() const noexcept { return FCompletion && FCompletion->Showing(); }

bool TQXCustomMemo::AutoCompleteIncludeEmmet() const noexcept { return FCompletion->AutoCompleteIncludeEmmet(); }
void TQXCustomMemo::SetAutoCompleteIncludeEmmet(bool Value) { FCompletion->SetAutoCompleteIncludeEmmet(Value); }
bool TQXCustomMemo::FuzzyAutoCompleteSearch() const noexcept { return FCompletion->FuzzyAutoCompleteSearch(); }
void TQXCustomMemo::SetFuzzyAutoCompleteSearch(bool Value) { FCompletion->SetFuzzyAutoCompleteSearch(Value); }
bool TQXCustomMemo::WordCompleteActive() const noexcept { return FCompletion->WordCompleteActive(); }
void TQXCustomMemo::SetWordCompleteActive(bool Value) { FCompletion->SetWordCompleteActive(Value); }
// Active and Delay are kept in the TAutoCompletion settings object, one level below the completion
// object that holds the other switches.
bool TQXCustomMemo::AutoCompletionActive() const noexcept { return FCompletion->AutoCompletion().Active(); }
void TQXCustomMemo::SetAutoCompletionActive(bool Value) { FCompletion->AutoCompletion().SetActive(Value); }
int TQXCustomMemo::AutoCompletionDelay() const noexcept { return FCompletion->AutoCompletion().Delay(); }
void TQXCustomMemo::SetAutoCompletionDelay(int Value) { FCompletion->AutoCompletion().SetDelay(Value); }

bool TQXCustomMemo::event(QEvent* event) {
  // The open list's keys reach the editor before any shortcut of the window takes them.
  if (event->type() == QEvent::ShortcutOverride && FCompletion) {
    // Exceptions must not travel through Qt's event dispatch; after one, the event goes on to the
    // base class as if the list had not claimed it.
    try {
      if (FCompletion->WantsShortcutKey(*static_cast<QKeyEvent*>(event))) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of triggering the matching shortcut.
        event->accept();
        return true;
      }
    } catch (...) {
    }
  }
  return QAbstractScrollArea::event(event);
}

void TQXMemo::acnAutoComplete() { Completion().acnAutoComplete(); }
void TQXMemo::acnShowWordComplete() { Completion().acnShowWordComplete(); }
void TQXMemo::ShowCompletion(bool bSpace) { Completion().ShowCompletion(bSpace); }
void TQXMemo::InsertAutoClassMember(const std::u16string& s) { Completion().InsertAutoClassMember(s); }

}  // namespace wexo
