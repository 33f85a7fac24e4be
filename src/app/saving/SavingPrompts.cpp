// The saving code's questions as message boxes and its file dialog.
#include "app/saving/SavingPrompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include <exception>

#include "app/opening/FileDialog.h"
#include "platform/Codec.h"

namespace wexo::app {

// The type picks the icon and the fallback caption, the button bits are turned into Qt buttons,
// and the clicked button is turned back into a modal result. With pbYes | pbNo | pbCancel the box
// gets three buttons, and a click on No returns mrNo.
int TQtSavingPrompts::Prompt(const std::u16string& caption, const std::u16string& text, unsigned buttons,
                             TPromptType type) {
  try {
    // These starting values are the ones for Confirmation, which is why its case below sets
    // nothing.
    QMessageBox::Icon icon = QMessageBox::Question;
    QString typeCaption = QStringLiteral("Confirm");
    switch (type) {
      case TPromptType::Warning: icon = QMessageBox::Warning; typeCaption = QStringLiteral("Warning"); break;
      case TPromptType::Error: icon = QMessageBox::Critical; typeCaption = QStringLiteral("Error"); break;
      case TPromptType::Information: icon = QMessageBox::Information; typeCaption = QStringLiteral("Information"); break;
      case TPromptType::Confirmation: break;
    }
    QMessageBox box(icon, caption.empty() ? typeCaption : QString::fromStdU16String(caption),
                    QString::fromStdU16String(text), QMessageBox::NoButton, FParent);
    struct Pair {
      TPromptButton button;
      QMessageBox::StandardButton standard;
      int result;
    };
    // One table serves both directions, so a button added here has its result too. A new button
    // kind needs just one more entry.
    static constexpr Pair kPairs[] = {
        {pbYes, QMessageBox::Yes, mrYes},           {pbNo, QMessageBox::No, mrNo},
        {pbOk, QMessageBox::Ok, mrOk},              {pbCancel, QMessageBox::Cancel, mrCancel},
        {pbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {pbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    };
    for (const Pair& pair : kPairs) {
      if ((buttons & pair.button) != 0) box.addButton(pair.standard);
    }
    // Escape and the window's close button then count as Cancel. Without pbCancel, Qt chooses the
    // escape button itself.
    if ((buttons & pbCancel) != 0) box.setEscapeButton(QMessageBox::Cancel);
    const int clicked = box.exec();
    for (const Pair& pair : kPairs) {
      if (clicked == pair.standard) return pair.result;
    }
    // Reached when exec() returns something that is no button of the table: it counts as a
    // refusal, so the caller stops.
    return mrCancel;
  } catch (const std::exception&) {
    return mrCancel;
  }
}

std::optional<std::string> TQtSavingPrompts::AskSaveFileName(const std::string& proposed) {
  const QString chosen = QFileDialog::getSaveFileName(FParent, QString(), QString::fromStdString(proposed));
  // Qt returns an empty name when the user cancels.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

// The dialog carries values both ways: its fields are set before it runs and read back after it.
// An accepted dialog with an empty name counts as cancelled.
std::optional<TSavingPrompts::TSaveAsChoice> RunSaveAsDialog(TOpenSaveDialog& dialog, const std::string& proposed,
                                                              int codePage, bool useBOM) {
  dialog.FileName = QString::fromStdString(proposed);
  dialog.UnicodeBOM = useBOM;
  dialog.SetCodePage(codePage);
  if (!dialog.ExecuteSave() || dialog.FileName.isEmpty()) return std::nullopt;
  TSavingPrompts::TSaveAsChoice choice;
  choice.FileName = dialog.FileName.toStdString();
  // Auto-detect names no encoding to write in, so CodePage stays empty, which means the document's
  // own.
  if (dialog.CodePage() != platform::kCodePageAutoDetect) choice.CodePage = dialog.CodePage();
  choice.UseBOM = dialog.UnicodeBOM;
  return choice;
}

std::optional<TSavingPrompts::TSaveAsChoice> TQtSavingPrompts::AskSaveAs(const std::string& proposed, int codePage,
                                                                         bool useBOM) {
  try {
    // A new dialog for each question; a failure while making or running it is answered as if the
    // user had cancelled.
    TOpenSaveDialog dialog(FParent);
    return RunSaveAsDialog(dialog, proposed, codePage, useBOM);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace wexo::app
