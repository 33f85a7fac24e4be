/** @file ReplaceToolForm.h
 *  The replace prompt: a small tool window, on top of the main window, that steps through the
 *  current search of the active document: Find Next, Replace, Replace All, Once and Close. It
 *  reopens where the user left it, relative to the main window ([Windows] ReplaceToolLeft and
 *  ReplaceToolTop). */
#pragma once

#include <QWidget>

class QPushButton;

namespace wexo::app {
class TMainForm;
}

namespace wexo::search {

class TReplaceToolForm : public QWidget {
public:
  /** Owned by the main window; it frees itself when closed. */
  explicit TReplaceToolForm(app::TMainForm& owner);
  ~TReplaceToolForm() override;
  TReplaceToolForm(const TReplaceToolForm&) = delete;
  TReplaceToolForm& operator=(const TReplaceToolForm&) = delete;

  void btnFindNextClick();
  void btnReplaceClick();
  void btnReplaceAllClick();
  void btnOnceClick();

  QPushButton* btnFindNext = nullptr;
  QPushButton* btnReplace = nullptr;
  QPushButton* btnReplaceAll = nullptr;
  QPushButton* btnOnce = nullptr;
  QPushButton* btnClose = nullptr;

  /** Default offsets from the main window's top left corner. */
  static constexpr int kDefaultLeft = 80;
  static constexpr int kDefaultTop = 90;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void ApplyLanguage();

  app::TMainForm& FOwner;
  bool FPlaced = false;
};

}  // namespace wexo::search
