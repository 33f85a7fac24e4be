/** @file MainFormHooks.cpp
 *  The editor's events connected to the main window: settings and language texts on request,
 *  the status bar kept current, the context menu, the regular-expression services, the code-page
 *  choice after an uncertain detection, and links clicked in a document. */
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "app/commands/MainMenus.h"
#include "app/settings/LanguageFiles.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/window/RegexService.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// The integer after `marker` in a candidate line, up to the next `end` (0 when there is none).
int numberIn(const std::u16string& line, char16_t marker, char16_t end) {
  const std::size_t at = line.find(marker);
  if (at == std::u16string::npos) return 0;
  const std::size_t stop = end == 0 ? line.size() : line.find(end, at + 1);
  const QString text = QString::fromStdU16String(line.substr(at + 1, stop == std::u16string::npos ? std::u16string::npos : stop - at - 1));
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

}  // namespace

bool DetectionIsCertain(const TElWideStrings& candidates) {
  if (candidates.Count() < 2) return true;
  const std::u16string first = candidates.Get(0);
  const std::u16string second = candidates.Get(1);
  const int firstConfidence = numberIn(first, u'#', 0);
  const int secondConfidence = numberIn(second, u'#', 0);
  if (firstConfidence >= 75 && secondConfidence <= 0) return numberIn(first, u'|', u'#') > 50;
  return false;
}

bool IsSafeLinkToOpen(const QString& link) {
  const QUrl url(link, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https") ||
                           scheme == QStringLiteral("mailto"));
}

TRegexService* TMainForm::ThreadRegex(const TQXCustomMemo* memo) const {
  const auto found = FThreadRegex.find(memo);
  return found != FThreadRegex.end() ? found->second.get() : nullptr;
}

void TMainForm::HookEditorEvents(TQXMemo* memo) {
  if (memo == nullptr) memo = GetMemoControl(-1);
  if (memo == nullptr) return;
  HookWrapProgress(memo);
  HookCompletionEvents(memo);
  HookColorEvents(memo);
  HookDropEvents(memo);
  HookHexEditChange(memo);

  memo->OnSelectionChange = [this](TQXCustomMemo* sender, bool multiSelection) {
    if (sender != FMemo) return;
    UpdateCaretStatus();
    if (multiSelection) UpdateModeStatus();
  };
  memo->OnCursorChange = [this](TQXCustomMemo* sender) {
    if (sender == FMemo) UpdateCaretStatus();
  };
  memo->OnColumnModeChange = [this](TQXCustomMemo* sender, bool) {
    if (sender == FMemo) UpdateModeStatus();
  };
  memo->OnOverwriteToggle = [this](TQXCustomMemo* sender, bool& overwrite) {
    if (sender != FMemo) return;
    // The Insert key switches the window's mode, as a click on the mode panel does: the next tab
    // activated keeps it.
    FOverwriteMode = overwrite;
    UpdateModeStatus();
  };
  memo->OnGetKeyboardCodePage = [this](TQXCustomMemo*, int& value) { value = FKeyboardCodePage; };
  memo->OnDebugWrite = [](TQXCustomMemo*, const std::u16string&, bool) {};
  memo->OnFocused = [this](TQXCustomMemo*, TQXCustomMemo* focused, std::u16string& spellLanguage) {
    if (FClosingApplication || focused == nullptr) return;
    spellLanguage = FSpellLanguage.toStdU16String();
    auto* editor = qobject_cast<TQXMemo*>(focused);
    FActiveMemo = editor != nullptr && !editor->Closing() ? editor : nullptr;
  };
  // The right button and the menu key open the editor context menu; its items act on the
  // active editor, which the click has just made this one.
  if (FMainMenus != nullptr) FMainMenus->AttachPopupMenu(memo);
  memo->OnExpandAbbreviationAtCursor = [this](TQXCustomMemo* sender, bool& expanded) {
    expanded = false;
    if (sender == FMemo) ExpandAbbreviationAtCursor(expanded);
  };
  memo->OnExpandAbbreviation = [this](TQXCustomMemo* sender, const std::u16string& abbrev, std::u16string& value,
                                      std::u16string& title, bool bEmmetSnippet, bool& bMultiCursorTabs) {
    bMultiCursorTabs = false;
    if (sender != FMemo) return;
    value = AbbreviationPreview(abbrev, value == u"1", title, bEmmetSnippet, bMultiCursorTabs);
  };
  memo->OnURLClick = [this](TQXCustomMemo*, const std::u16string& link) {
    OpenDocumentLink(QString::fromStdU16String(link));
  };
  memo->OnFollowTail = [this](TQXCustomMemo* sender, bool follow) {
    if (follow) {
      FollowTailTimer->start();
    } else {
      FollowTailTimer->stop();
    }
    if (auto* editor = qobject_cast<TQXMemo*>(sender)) SetDocumentReadOnly(editor->ReadOnly(), editor);
  };
  // Ctrl+wheel zooms every editor of the window by one step, as the View menu does.
  auto zoom = [this](TShiftState shift, int lines, int step) {
    if (FClosingApplication || lines <= 0 || !shift.testFlag(Qt::ControlModifier) || SettingsIni == nullptr) return;
    if (!SettingsIni->ReadBool(u"EditorMisc", u"AllowWheelZoom", true)) return;
    ZoomBy(step);
  };
  memo->OnMouseWheelUp = [zoom](TQXCustomMemo*, TShiftState shift, int lines) { zoom(shift, lines, 1); };
  memo->OnMouseWheelDown = [zoom](TQXCustomMemo*, TShiftState shift, int lines) { zoom(shift, lines, -1); };
  HookEditorSpelling(memo);
  memo->OnGetAutoCompletionHeight = [this](TQXCustomMemo*, int& value) {
    if (!FClosingApplication && SettingsIni != nullptr) value = SettingsIni->ReadInteger(u"TextMemo", u"AutoFormHeight", value);
  };
  memo->OnSaveAutoCompletionHeight = [this](TQXCustomMemo*, int value) {
    if (!FClosingApplication && SettingsIni != nullptr) SettingsIni->WriteInteger(u"TextMemo", u"AutoFormHeight", value);
  };
  memo->OnMemoReadBooleanSetting = [](TQXCustomMemo*, const std::u16string& section, const std::u16string& key,
                                      bool& value, bool bDefault) {
    if (SettingsIni != nullptr) value = SettingsIni->ReadBool(section, key, bDefault);
  };
  memo->OnMemoWriteBooleanSetting = [](TQXCustomMemo*, const std::u16string& section, const std::u16string& key,
                                       bool value) {
    if (SettingsIni != nullptr) SettingsIni->WriteBool(section, key, value);
  };
  memo->OnMemoReadLanguageValue = [](TQXCustomMemo*, const std::u16string& section, const std::u16string& key,
                                     std::u16string& value) {
    const std::u16string text = LangText(section, key);
    if (!text.empty()) value = text;
  };
  memo->OnMemoErrorMessage = [](TQXCustomMemo*, const std::u16string& text) {
    ShowErrorMessage(QString::fromStdU16String(text));
  };

  // The main thread's scanning and painting share the window's object; calls never interleave.
  memo->OnRegExSubject = [this](const std::u16string& buffer, int length) {
    FPerlMemoRegEx->SetCaseless(true);
    FPerlMemoRegEx->SetSubject(buffer, length);
  };
  memo->OnRegExMatch = [this](const std::u16string& find, int index, std::u16string& found, int& position) {
    FPerlMemoRegEx->Match(find, index, found, position);
  };
  memo->OnRegExMatchNext = [this](std::u16string& found, int& position) { FPerlMemoRegEx->MatchNext(found, position); };
  // The worker has an object of its own, which no other thread touches; it lives as long as the
  // handlers that hold it.
  auto threadRegex = std::make_shared<TRegexService>();
  FThreadRegex[memo] = threadRegex;
  memo->OnRegExSubjectThread = [threadRegex](const std::u16string& buffer, int length) {
    threadRegex->SetCaseless(true);
    threadRegex->SetSubject(buffer, length);
  };
  memo->OnRegExMatchThread = [threadRegex](const std::u16string& find, int index, std::u16string& found, int& position) {
    threadRegex->Match(find, index, found, position);
  };
  memo->OnRegExMatchNextThread = [threadRegex](std::u16string& found, int& position) {
    threadRegex->MatchNext(found, position);
  };
  memo->Lines().SetOnRegExFind([this](std::u16string_view find, std::u16string_view buffer, int length, int index,
                                      std::u16string& found, int& position) {
    FPerlMemoRegEx->Find(find, buffer, length, index, FSearchCaseSensitive, found, position);
  });
  memo->Lines().SetOnDetectCP([this](TObject*, std::uint32_t& codePage, const TElWideStrings& candidates,
                                      const std::string& fileName) { LinesDetectCP(codePage, candidates, fileName); });
  connect(memo, &QObject::destroyed, this, [this, memo] { FThreadRegex.erase(memo); });
}

}  // namespace wexo::app
