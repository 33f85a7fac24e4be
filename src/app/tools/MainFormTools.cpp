/** @file MainFormTools.cpp
 *  The main window's tool dialogs: word count, go to, the About box, the tab-characters warning
 *  and the encoding question after an unsure detection. */
#include <QAction>
#include <QKeySequence>

#include "app/commands/Actions.h"
#include "app/commands/MainMenus.h"
#include "app/settings/LanguageFiles.h"
#include "app/tools/About.h"
#include "app/tools/AutoDetectFrm.h"
#include "app/tools/GotoDlg.h"
#include "app/tools/TabWarning.h"
#include "app/tools/WordCountForm.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo::app {

// Connects the tool commands to the action list and the main menu and runs them as modal dialogs
// built on the stack. Without an action list nothing is bound, the menu item included. Word count
// and go to receive a callback that reads FMemo whenever it is called, not a pointer fixed at
// opening.
void TMainForm::BindToolActions() {
  if (FActionList == nullptr) return;
  FActionList->Bind("WordCountAction", [this] { WordCountActionExecute(); },
                    [this] { return TActionState{IsTextMemoActive(), false}; });
  FActionList->Bind("GotoAction", [this] { GotoActionExecute(); }, [this] { return TActionState{FMemo != nullptr, false}; },
                    {QKeySequence(Qt::CTRL | Qt::Key_G)});
  if (FMainMenus != nullptr) FMainMenus->BindItem("emhAbout", [this] { emhAboutClick(); });
}

void TMainForm::WordCountActionExecute() {
  TWordCountForm form(this, [this] { return FMemo; });
  form.exec();
}

void TMainForm::GotoActionExecute() {
  TGotoForm form(this, [this] { return FMemo; });
  // The callback gives the caption first and the text second, while Prompt takes them the other
  // way round.
  form.OnMessage = [this](const QString& caption, const QString& text) {
    Prompt(text, caption, pbOk, TPromptType::Confirmation);
  };
  form.exec();
}

void TMainForm::emhAboutClick() {
  TAboutBox box(this);
  box.exec();
}

void TMainForm::ShowTabCharsWarning(const TQXMemo& memo) {
  // The app:: prefix is needed: inside this member the plain name would find the member itself.
  app::ShowTabCharsWarning(this, memo.TabCharsReplaced(), memo.TabCharsChangedLines());
}

void TMainForm::LinesDetectCP(std::uint32_t& codePage, const TElWideStrings& candidates, const std::string& fileName) {
  if (FClosingApplication || candidates.Count() < 2 || DetectionIsCertain(candidates)) return;
  // The tabs' update bracket would hold the window still while the question waits.
  int suspended = 0;
  // Brackets can nest, so the depth is counted: at depth 2 two are ended, and the loop after the
  // question begins two again.
  while (PageUpdating()) {
    EndPageUpdate();
    ++suspended;
  }
  const std::optional<int> chosen =
      ChooseDetectedCodePage(this, QString::fromStdString(fileName), CandidateLines(candidates));
  for (int i = 0; i < suspended; ++i) BeginPageUpdate();
  // No choice leaves codePage as the caller passed it.
  if (chosen) codePage = static_cast<std::uint32_t>(*chosen);
}

}  // namespace wexo::app
