/** @file MainForm.h
 *  The main window: created at start, registered in the instance block at its first show, left
 *  again when it closes; it receives the command lines later starts hand over. */
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/WindowMessage.h"

class QTimer;

namespace wexo {
class TMemIniFileW;
class TQXMemo;  // menus
}

namespace wexo::platform::qt {
class WindowMessageServer;
}

namespace wexo::app {

// ---- Menus (MainMenus.h, Actions.h) ----
class TActions;
class TMainMenus;

class TMainForm : public QMainWindow {
  Q_OBJECT

public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  /** This window's own id: other processes reach it by this id. */
  [[nodiscard]] platform::WindowId Handle() const noexcept { return FHandle; }

  /** The copy-data message: 1001 appends a command line, 1009 pastes into the active editor; the
   *  answer is 2001 for every identifier, and 0 for data that is not well-formed text. */
  std::uint64_t WMCopyData(const platform::CopyDataStruct& data);

  QTimer* ParamsTimer = nullptr;  // 500 ms, one-shot: processes the pending command line

  // Window state other parts read and write.
  bool FApplicationStarted = false;
  bool FClosingApplication = false;
  bool FIsExternalForm = false;
  platform::WindowId FWndHandle = 0;  // the handle registered in the instance block
  QString FParamStrings;              // the pending command line: arguments, each followed by "|"
  bool FOpenInNewWindow = false;
  int FLine = 0;
  QStringList FParamList;

  // ---- Menus, editor command actions, language and editor options (MainMenus.cpp, MemoOptions.cpp)
  /** Builds the action list, the main menu and the editor context menu on this window and loads
   *  the language; the active editor comes from `activeMemo` (the window's FMemo when not given). */
  void CreateMenus(std::function<TQXMemo*()> activeMemo = {});
  [[nodiscard]] TMainMenus* MainMenus() const noexcept { return FMainMenus; }
  [[nodiscard]] TActions* ActionList() const noexcept { return FActionList; }
  /** An editor is active and takes text commands (not binary, hex view or synchronised edit). */
  [[nodiscard]] bool IsTextMemoActive() const;
  /** Loads the language the settings name and translates the window's texts. */
  void LoadLanguage();
  /** Applies every editor option of the settings to `editor` (null does nothing). */
  void ApplyEditorOptions(TQXMemo* editor);
  void ApplyFontAndTabs(TQXMemo* editor, bool bAltFont);
  TMainMenus* FMainMenus = nullptr;
  TActions* FActionList = nullptr;
  // ---- End of menus

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void ParamsTimerTimer();
  void LeaveInstanceBlock();
  std::uint64_t HandleWindowMessage(const platform::WindowMessage& message);
  [[nodiscard]] bool OpenInNewWindowSetting() const;

  platform::WindowId FHandle;
  std::unique_ptr<TMemIniFileW> FSettingsIni;  // the first window's: SettingsIni points to it
  platform::qt::WindowMessageServer* FMessageServer = nullptr;
  bool FLeftInstanceBlock = false;
};

}  // namespace wexo::app
