/** @file Actions.h
 *  The main window's action list: one QAction per command, with its shortcuts, its execute
 *  handler and its update rule. The editor commands forward to the active editor; the commands of
 *  other parts of the window (files, search, views, tools) are bound by their owners through
 *  Bind and stay disabled until then.
 *
 *  Enabled and checked states are a pure function of the active editor's state (ActionState),
 *  recomputed before a key can reach a shortcut, when a menu opens, and on a short timer, the
 *  way idle-time action updates behave on other desktops. */
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QTimer;
class QWidget;

namespace wexo {
class TCustomIniFile;
class TQXMemo;
}  // namespace wexo

namespace wexo::app {

/** What the update rules read of the active editor. */
struct TEditorState {
  bool HasMemo = false;
  bool BinaryMode = false;
  bool HexView = false;
  bool SyncEdit = false;
  bool ColumnMode = false;
  bool MultiEditMode = false;
  int MultiCursorCount = 0;
  bool CanUndo = false;
  bool CanRedo = false;
  bool CanCopy = false;  // there is a selection
  bool CanPaste = false;
};
[[nodiscard]] TEditorState EditorStateOf(TQXMemo* memo);

/** An editor that takes text commands: present, and not binary, hex view or synchronised edit. */
[[nodiscard]] constexpr bool IsTextMemoActive(const TEditorState& state) noexcept {
  return state.HasMemo && !state.BinaryMode && !state.HexView && !state.SyncEdit;
}

enum class TUpdateRule {
  TextMemo,    // the common rule: IsTextMemoActive
  Always,      // no update handler
  Undo,        // CanUndo (also in hex view, binary mode and synchronised editing)
  Redo,        // CanRedo
  CutCopy,     // CanCopy, wherever the keyboard is (a menu or another widget may hold it)
  Paste,       // CanPaste, likewise
  SmartPaste,  // CanPaste
  Delete,      // IsTextMemoActive and CanCopy
  SyncEdit,    // CanCopy or synchronised editing on; checked while it is on
  ColumnMode,  // the common rule; checked in column mode
  Unbound,     // the command comes later: disabled
};

struct TActionState {
  bool Enabled = false;
  bool Checked = false;
};
[[nodiscard]] TActionState ActionState(TUpdateRule rule, const TEditorState& state) noexcept;

/** The settings word commands read when they run ([EditorMisc], all false by default). */
struct TCommandArgs {
  bool WordCursorBeginOnly = false;
  bool WordCursorIgnoreSymbols = false;
  bool WordDeleteBegin = false;
  bool WordDeleteIgnoreSymbols = false;
};
[[nodiscard]] TCommandArgs CommandArgsFrom(const TCustomIniFile* settings);

/** Runs an editor command on `memo`; with a null memo only answers whether the editor has it. */
using TMemoCommand = bool (*)(TQXMemo* memo, const TCommandArgs& args);

/** One action of the list. */
struct TActionDef {
  std::string_view Name;      // "UndoAction"
  std::string_view Category;  // "Edit", "Cursor", "Folding", "Format", "Search", or the owner's
  std::string_view Shortcuts; // "Ctrl+Z" or "Ctrl+X|Shift+Del"; empty for none
  TUpdateRule Rule = TUpdateRule::Unbound;
  TMemoCommand Command = nullptr;  // null: the owner binds the action
};
/** The action's own keys, in order. */
[[nodiscard]] QList<QKeySequence> ShortcutsOf(const TActionDef& def);
/** Every action of the list, editor commands first. */
[[nodiscard]] const std::vector<TActionDef>& ActionDefs();

class TActions : public QObject {
  Q_OBJECT

public:
  using MemoSource = std::function<TQXMemo*()>;
  using SettingsSource = std::function<const TCustomIniFile*()>;

  /** Creates every action on `window` (so their shortcuts work wherever the focus is in it). */
  TActions(QWidget* window, MemoSource activeMemo, SettingsSource settings);
  ~TActions() override;

  [[nodiscard]] QAction* Action(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> Names() const;
  /** The editor commands the editor control does not have yet: their actions stay disabled. */
  [[nodiscard]] std::vector<std::string> MissingEditorCommands() const;

  /** Gives an action its command; `update` decides its state (enabled when empty; the check
   *  applies once the owner made the action checkable). Shortcuts given here replace the
   *  action's own. */
  void Bind(std::string_view name, std::function<void()> execute, std::function<TActionState()> update = {},
            const QList<QKeySequence>& shortcuts = {});

  /** Recomputes every action's state from the active editor. */
  void UpdateAll();
  /** Runs an action as its shortcut or menu item would (the mini toolbar, the status bar and the
   *  macro player call handlers directly). Nothing when it is disabled after an update. */
  bool Execute(std::string_view name);

  [[nodiscard]] TQXMemo* ActiveMemo() const { return FActiveMemo ? FActiveMemo() : nullptr; }
  /** Where the active editor comes from (the window's tabs, or a test's choice). */
  void SetActiveMemoSource(MemoSource source) { FActiveMemo = std::move(source); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Entry {
    const TActionDef* Def = nullptr;
    QAction* Action = nullptr;
    std::function<void()> Execute;
    std::function<TActionState()> Update;
    bool HasCommand = false;
  };
  void Run(Entry& entry);
  void SyncEditModeExecute(TQXMemo& memo);

  QWidget* FWindow;
  MemoSource FActiveMemo;
  SettingsSource FSettings;
  std::map<std::string, Entry, std::less<>> FEntries;
  QTimer* FUpdateTimer = nullptr;
};

}  // namespace wexo::app
