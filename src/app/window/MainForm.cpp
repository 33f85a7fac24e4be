/** @file MainForm.cpp
 *  The main window's life cycle: creation, first show, the close query and destruction, its
 *  timers, its placement on the screen, the single-instance hand-over and the questions it asks. */
#include "app/window/MainForm.h"
#include "memo/spelling/NHunspell.h"
#include "app/tools/EmmetAbbreviationForm.h"
#include "app/tools/emmet/Emmet.h"
#include "app/tools/emmet/EmmetData.h"
#include "text/ini/QXIniFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>

#include "app/program/CommandLine.h"
#include "app/opening/FileDialog.h"
#include "app/settings/FirstStart.h"
#include "app/settings/LanguageFiles.h"
#include "app/settings/MemoOptions.h"
#include "app/commands/MainMenus.h"
#include "app/commands/QXMRUListMenu.h"
#include "app/filecheck/ExternalChanges.h"
#include "app/program/Main.h"
#include "app/window/RegexService.h"
#include "app/window/StatusBar.h"
#include "app/window/TabBar.h"
#include "app/window/WindowPlacement.h"
#include "app/opening/PipeServing.h"
#include "app/program/cmpRunOnce.h"
#include "app/recovery/SessionRecovery.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "platform/File.h"
#include "platform/qt/Input.h"
#include "platform/qt/WindowMessageServer.h"
#include "syntax/QXSyntax.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// The text of a copy-data record: UTF-16, data size / 2 characters; nothing when the size is odd.
std::optional<QString> copyDataText(const platform::CopyDataStruct& data) {
  if (data.cbData % 2 != 0 || (data.cbData > 0 && data.lpData == nullptr)) return std::nullopt;
  QString text(static_cast<qsizetype>(data.cbData / 2), Qt::Uninitialized);
  qFromLittleEndian<char16_t>(data.lpData, text.size(), text.data());
  return text;
}

QTimer* makeTimer(QObject* owner, int interval, bool singleShot) {
  auto* timer = new QTimer(owner);
  timer->setInterval(interval);
  timer->setSingleShot(singleShot);
  return timer;
}

// The bounding box of all monitors (the offscreen platform has one).
QRect virtualScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), FHandle(platform::newWindowId()) {
  if (MainForm == nullptr) MainForm = this;  // the first window is known before its creation runs
  setWindowTitle(QStringLiteral("Wexo"));
  FormCreate();
}

TMainForm::~TMainForm() {
  // Further windows use the first one's settings and tables: they go before it.
  if (MainForm == this) {
    const std::vector<QPointer<TMainForm>> further = std::move(FExtFormList);
    for (const QPointer<TMainForm>& window : further) delete window.data();
  } else if (MainForm != nullptr) {
    MainForm->DeleteExtForm(this);
  }
  // The events the window's end sends need no answer (MainFormInput.cpp).
  delete findChild<QObject*>(QStringLiteral("wexoWindowInput"), Qt::FindDirectChildrenOnly);
  // A clean end leaves nothing to recover; a session's end keeps what it wrote.
  if (FSessionRecovery != nullptr && PurgeTempOnExit && !FRestorePending) PurgeTempFolder();
  FormDestroy();
  LeaveInstanceBlock();
  if (MainForm == this) MainForm = nullptr;
  if (SettingsIni == FSettingsIni.get()) SettingsIni = nullptr;
}

void TMainForm::FormCreate() {
  FApplicationStarted = false;
  FIsExternalForm = MainForm != this;
  FWndHandle = 0;
  FNewCount = 0;
  FOverwriteMode = false;

  if (MainForm == this) {
    const QString fileName = SettingsPath(QStringLiteral("Wexo.ini"));
    try {
      FSettingsIni = std::make_unique<TMemIniFileW>(QFile::encodeName(fileName).toStdString(), IniEncoding::Utf16LE);
    } catch (const std::exception& error) {
      // Defaults for this run; the file stays as it is, so that nothing of it is lost.
      ShowErrorMessage(QStringLiteral("The settings file cannot be read, the defaults are used: %1")
                           .arg(QString::fromLocal8Bit(error.what())));
      FSettingsUnreadable = true;
      FSettingsIni = std::make_unique<TMemIniFileW>(std::string(), IniEncoding::Utf16LE);
    }
    if (!FSettingsUnreadable) {
      // A first start: the installation's settings activate the highlighters we ship.
      std::string error;
      const QString defaults = FindDataFile(QString::fromStdU16String(std::u16string(kDefaultSettingsFile)));
      SeedFirstStartSettings(*FSettingsIni, QFile::encodeName(defaults).toStdString(), &error);
      if (!error.empty()) ShowErrorMessage(QString::fromStdString(error));
    }
    SettingsIni = FSettingsIni.get();
  }

  ParamsTimer = makeTimer(this, 500, true);
  connect(ParamsTimer, &QTimer::timeout, this, &TMainForm::ParamsTimerTimer);

  FMessageServer = new platform::qt::WindowMessageServer(
      FHandle, [this](const platform::WindowMessage& message) { return HandleWindowMessage(message); }, this);
  if (!FMessageServer->listen()) {
    ShowErrorMessage(QStringLiteral("Later starts of Wexo cannot hand their files to this window: %1")
                         .arg(FMessageServer->errorString()));
  }
  FormCreateWindow();
}

void TMainForm::FormCreateWindow() {
  if (MainForm == this && LanguageIni == nullptr) {
    static TMemIniFileW languageTable{std::string(), IniEncoding::Utf8};
    languageTable.Clear();
    LanguageIni = &languageTable;
    const TLanguageLoadResult loaded = app::LoadLanguage(languageTable, SettingsIni, ProgramLanguageFolders());
    if (!loaded.Message.empty()) ShowErrorMessage(QString::fromStdString(loaded.Message));
  }
  FPerlMemoRegEx = std::make_unique<TRegexService>();
  FDefaultTextExtension = QStringLiteral(".txt");
  FOpenSaveDialog = std::make_unique<TOpenSaveDialog>(this);
  FKeyboardCodePage = platform::ansiCodePage();

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  PageControl1 = new TPageControl(*this, central);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setDocumentMode(true);
  PageControl1->setTabsClosable(true);
  PageControl1->setMovable(false);
  PageControl1->setUsesScrollButtons(true);
  // The tabs and the search panel share the height; the panel is hidden until a search shows it.
  Splitter1 = new QSplitter(Qt::Vertical, central);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(PageControl1);
  SearchPanel = new QWidget(Splitter1);
  SearchPanel->setObjectName(QStringLiteral("SearchPanel"));
  auto* panelLayout = new QVBoxLayout(SearchPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->setSpacing(0);
  FindRowsHost = new QWidget(SearchPanel);
  FindRowsHost->setObjectName(QStringLiteral("FindRowsHost"));
  auto* rowsLayout = new QVBoxLayout(FindRowsHost);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(0);
  ResultsHost = new QWidget(SearchPanel);
  ResultsHost->setObjectName(QStringLiteral("ResultsHost"));
  auto* resultsLayout = new QVBoxLayout(ResultsHost);
  resultsLayout->setContentsMargins(0, 0, 0, 0);
  resultsLayout->setSpacing(0);
  panelLayout->addWidget(FindRowsHost);
  panelLayout->addWidget(ResultsHost, 1);
  Splitter1->addWidget(SearchPanel);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  SearchPanel->hide();
  layout->addWidget(Splitter1, 1);
  StatusBar = new TStatusBar(central);
  layout->addWidget(StatusBar);
  setCentralWidget(central);
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
    if (FIsCreatingNewDocument) return;  // the builder runs the activation when it is done
    if (KeepMacroTab()) return;
    PageControl1Changing();
    PageControl1Change();
  });
  // Ctrl+Tab and Ctrl+Shift+Tab step through the tabs wherever the focus is in the window.
  auto* nextTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  nextTab->setObjectName(QStringLiteral("NextTabShortcut"));
  connect(nextTab, &QShortcut::activated, this, [this] { SelectNextDocumentTab(true); });
  auto* previousTab = new QShortcut(this);
  // Shift+Tab arrives as Backtab on some platforms and as Tab on others.
  previousTab->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
  previousTab->setObjectName(QStringLiteral("PreviousTabShortcut"));
  connect(previousTab, &QShortcut::activated, this, [this] { SelectNextDocumentTab(false); });
  StatusBar->OnPanelClick = [this](int panel) { StatusBarClick(panel); };
  StatusBar->OnCaretHint = [this]() -> QString {
    if (FMemo == nullptr) return {};
    return QString::fromStdU16String(CaretHintText(*FMemo, FReplaceResultString.toStdU16String()));
  };

  CreateTimers();
  CreateMenus();
  CreateSpelling();
  CreateHighlighters();
  CreateThemeMenus();
  BindFileActions();
  BindStatusActions();
  BindAnnotationBarAction();
  BindHexViewAction();
  BindWordwrapAction();
  BindRecentFilesMenu();
  BindFindPanelActions();
  BindResultsActions();
  BindOccurrenceActions();
  BindToolActions();
  BindOptionsCommands();
  BindSortActions();
  BindWrapLinesActions();
  BindEmmetActions();
  BindPrintActions();
  BindColumnActions();
  BindMacroActions();
  BindColorActions();
  BindEncodingMenus();
  BindViewActions();
  CreateTabBar();
  CreateWindowInput();

  // Until the first show places it: where the settings say.
  const QRect placement = RestoreWindowPlacement();
  resize(placement.size());
  PurgeTempOnExit = true;
}

void TMainForm::SetSearchPanelHeight(int height) {
  if (Splitter1 == nullptr) return;
  // Before the first layout the splitter has no height: the proportions are kept until it has.
  const int total = Splitter1->height() > 0 ? Splitter1->height() : std::max(height * 5, 1000);
  const int panel = std::clamp(height, 0, std::max(0, total - 40));
  Splitter1->setSizes({std::max(0, total - panel), panel});
}

void TMainForm::BindRecentFilesMenu() {
  QMenu* reopen = FMainMenus != nullptr ? FMainMenus->Menu("mruReopen") : nullptr;
  if (reopen == nullptr) return;
  // Filled again whenever the File menu or the submenu opens: an empty submenu would not open.
  const auto refill = [this, reopen] {
    FillRecentMenu(*reopen, MRU(), TMRUMenu::RecentMenu,
                   [this](const std::u16string& path) { RecentFileClick(QString::fromStdU16String(path)); });
  };
  if (QMenu* file = FMainMenus->Menu("emFile")) connect(file, &QMenu::aboutToShow, this, refill);
  connect(reopen, &QMenu::aboutToShow, this, refill);
}

void TMainForm::RecentFileClick(const QString& path) {
  if (path.isEmpty() || FIsCreatingNewDocument || Loading()) return;
  OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, QString(), false);
  PageControl1Change();
}

void TMainForm::CreateTimers() {
  CrashOpenTimer = makeTimer(this, 500, false);
  connect(CrashOpenTimer, &QTimer::timeout, this, &TMainForm::CrashOpenTimerTimer);
  LastOpenTimer = makeTimer(this, 500, false);
  connect(LastOpenTimer, &QTimer::timeout, this, &TMainForm::LastOpenTimerTimer);
  TempSaveTimer = makeTimer(this, 10000, false);
  FileStatusTimer = makeTimer(this, 5000, false);
  connect(FileStatusTimer, &QTimer::timeout, this, &TMainForm::FileStatusTimerTimer);
  TimerExternal = makeTimer(this, 400, false);
  FExternalChanges = new TExternalChangeCheck(*this);
  connect(TimerExternal, &QTimer::timeout, this, [this] {
    TimerExternal->stop();
    FExternalChanges->TimerFired();
  });
  ReplaceResultInStatusbarTimer = makeTimer(this, 5000, false);
  connect(ReplaceResultInStatusbarTimer, &QTimer::timeout, this, [this] { ReplaceResultInStatusbarTimer->stop(); });
  FollowTailTimer = makeTimer(this, 2000, false);
  StateRefreshTimer = makeTimer(this, 250, false);
  connect(StateRefreshTimer, &QTimer::timeout, this, &TMainForm::RefreshDocumentStates);
  CreateSessionRecovery();
  TempSaveTimer->start();
  StateRefreshTimer->start();
}

void TMainForm::CrashOpenTimerTimer() {
  CrashOpenTimer->stop();
  FCrashOpen = true;
  RestoreSession();
  FCrashOpen = false;
  PageControl1Change();
}

void TMainForm::LastOpenTimerTimer() {
  if (CrashOpenTimer->isActive()) return;  // the recovered documents come first
  LastOpenTimer->stop();
  ReopenLastFiles();
  PageControl1Change();
}

void TMainForm::FileStatusTimerTimer() {
  FileStatusTimer->stop();
  if (SettingsIni != nullptr && SettingsIni->ReadBool(u"EditorMisc", u"ReopenLastDoc", false)) SaveOpenFileList();
}

QRect TMainForm::RestoreWindowPlacement() const {
  const QRect screen = virtualScreen();
  const TMemIniFileW* ini = SettingsIni;
  const int left = ini != nullptr ? ini->ReadInteger(u"Window", u"Left", 20) : 20;
  const int top = ini != nullptr ? ini->ReadInteger(u"Window", u"Top", 20) : 20;
  // Sizes are logical pixels: Qt scales them for the monitor's density.
  const int width = ini != nullptr ? ini->ReadInteger(u"Window", u"Width", screen.width() * 3 / 4) : screen.width() * 3 / 4;
  const int height = ini != nullptr ? ini->ReadInteger(u"Window", u"Height", screen.height() * 3 / 4) : screen.height() * 3 / 4;
  // A place on a monitor that is gone comes back onto one that is there.
  QList<QRect> screens;
  int primary = 0;
  for (const QScreen* each : QGuiApplication::screens()) {
    if (each == QGuiApplication::primaryScreen()) primary = static_cast<int>(screens.size());
    screens.append(each->geometry());
  }
  return PlaceOnScreens(QRect(left, top, width, height), screens, primary);
}

void TMainForm::StoreWindowPlacement() {
  if (SettingsIni == nullptr) return;
  // The client area, as the first show restores it: the frame the window manager adds around
  // it would move the window by the frame's size at every start.
  const bool maximized = isMaximized() || isFullScreen();
  QRect normal = maximized ? normalGeometry() : geometry();
  if (!normal.isValid()) normal = geometry();
  SettingsIni->WriteInteger(u"Window", u"Left", normal.left());
  SettingsIni->WriteInteger(u"Window", u"Top", normal.top());
  SettingsIni->WriteInteger(u"Window", u"Width", normal.width());
  SettingsIni->WriteInteger(u"Window", u"Height", normal.height());
  SettingsIni->WriteBool(u"Window", u"Maximized", isMaximized());
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!FApplicationStarted) FormShow();
}

void TMainForm::FormShow() {
  FApplicationStarted = true;
  SetCustomize(false, false, false);
  LoadRecentFiles();
  FMemo = nullptr;
  FHasReadSearchOptions = false;

  if (!SessionEnding && RunOnce != nullptr) {
    if (!RunOnce->UpdateHandle(FHandle, FWndHandle) && FWndHandle == 0) RunOnce->AddHandle(FHandle);
    FWndHandle = FHandle;
  }

  if (!FIsExternalForm && FindSessionToRestore()) {
    FRestorePending = true;
    CrashOpenTimer->start();
  }

  LoadViewSwitches();
  UpdateCaretStatus();
  UpdateEncodingStatus();
  UpdateModeStatus();

  // The client area's rectangle: the window manager puts its frame around it.
  setGeometry(RestoreWindowPlacement());
  KeepTitleBarOnScreen(*this);
  if (SettingsIni != nullptr && SettingsIni->ReadBool(u"Window", u"Maximized", false)) {
    setWindowState(windowState() | Qt::WindowMaximized);
    FMaximized = true;
  }

  if (!FIsExternalForm && SettingsIni != nullptr && SettingsIni->ReadBool(u"EditorMisc", u"ReopenLastDoc", false)) {
    LastOpenTimer->start();
  }

  OpenStartFiles();

  if (!FIsExternalForm && ParamCount() > 0) {
    QStringList refused;
    for (int index = 1; index <= ParamCount(); ++index) {
      const QString argument = ParamStr(index);
      if (CanPassInCommandLine(argument)) {
        FParamStrings += argument + QLatin1Char('|');
      } else {
        refused.append(argument);
      }
    }
    if (!refused.isEmpty()) {
      ShowErrorMessage(QStringLiteral("A file name holding \"|\" cannot be opened from the command line:\n%1")
                           .arg(refused.join(QLatin1Char('\n'))));
    }
    FOpenInNewWindow = false;
    // With nothing to recover or reopen first, the files need not wait for later hand-overs:
    // they open at once, before the window's first paint.
    if (!CrashOpenTimer->isActive() && !LastOpenTimer->isActive()) {
      ParamsTimer->start(0);
    } else {
      ParamsTimer->start();
    }
  } else {
    FParamStrings.clear();
    if (FLine > 0 && FMemo != nullptr && FMemo->isVisible()) {
      FMemo->SetTextCursor(0, FLine - 1, true);
      FMemo->SetFocus();
    }
  }
  if (!FIsExternalForm && !FShowingForDocuments && FParamStrings.isEmpty() && !CrashOpenTimer->isActive() && !LastOpenTimer->isActive() &&
      GetPageCount() == 0) {
    CreateStartupDocument();
  }
}

void TMainForm::ShowForDocuments() {
  // Documents are on their way: no blank start-up document.
  FShowingForDocuments = true;
  show();
  FShowingForDocuments = false;
}

void TMainForm::CreateStartupDocument() {
  ++FNewCount;
  const QString name = QString::fromStdU16String(LangText(u"Misc", u"248", u"New")) + QString::number(FNewCount) +
                       FDefaultTextExtension;
  const TNewDocumentEncoding encoding = ReadNewDocumentEncoding(SettingsIni);
  CreateDocumentTab(name, encoding.CodePage, encoding.UseBOM, true, false, false, nullptr, -1, false);
}

void TMainForm::ParamsTimerTimer() {
  if (CrashOpenTimer->isActive() || Loading() || FIsCreatingNewDocument) {
    ParamsTimer->start(500);  // again once the recovery, or the file being loaded, is done
    return;
  }
  if (LastOpenTimer->isActive()) {
    LastOpenTimer->stop();
    ReopenLastFiles();
  }
  ParamsTimer->stop();
  ParamsTimer->setInterval(500);
  ProcessCommandLine(FOpenInNewWindow);
  FParamStrings.clear();
  PageControl1Change();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (Loading()) {
    // The load stops at its next step and the window closes then.
    FCloseRequested = true;
    event->ignore();
    return;
  }
  bool allowed = false;
  try {
    allowed = FormCloseQuery();
  } catch (const std::exception& error) {
    ShowErrorMessage(QString::fromLocal8Bit(error.what()));
    allowed = true;
  } catch (...) {
    allowed = true;
  }
  if (!allowed) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && TimerExternal != nullptr) {
    TimerExternal->setInterval(400);
    TimerExternal->start();
  }
}

bool TMainForm::FormCloseQuery() {
  if (FIsExternalForm) return ExternalFormCloseQuery();
  if (!SessionEnding && GetLastExtForm() != nullptr) {
    CloseFirstWindowWithOthers();
    return false;
  }
  // Every step is guarded: a failing step never keeps the window open nor the settings unwritten.
  auto guarded = [](const auto& step) {
    try {
      step();
    } catch (const std::exception& error) {
      ShowErrorMessage(QString::fromLocal8Bit(error.what()));
    } catch (...) {
    }
  };
  if (SettingsIni != nullptr && SettingsIni->ReadBool(u"EditorMisc", u"ReopenLastDoc", false)) {
    guarded([this] { SaveOpenFileList(); });
  }
  FClosingApplication = true;
  FSpellAllowed = false;
  if (!SessionEnding) {
    if (!CloseAllDocuments()) {
      FClosingApplication = false;
      UpdateSpellAllowed();
      return false;
    }
    LeaveInstanceBlock();
  }
  if (TimerExternal != nullptr) TimerExternal->stop();
  PurgeTempOnExit = !SessionEnding;
  guarded([this] { StoreWindowPlacement(); });
  guarded([this] { StoreFindPanelState(); });
  guarded([this] { StoreSpellLanguage(); });
  if (SettingsIni != nullptr && SettingsIni == FSettingsIni.get() && !FSettingsUnreadable) {
    guarded([this] {
      const TIniWriteResult written = SettingsIni->UpdateFile();
      if (!written.Ok) ShowErrorMessage(QString::fromStdString(written.Message));
    });
  }
  return true;
}

void TMainForm::FormDestroy() {
  // Editors go first: their workers may still call into the window's regular-expression objects.
  FClosingApplication = true;
  if (PageControl1 != nullptr) {
    while (PageControl1->count() > 0) {
      QWidget* page = PageControl1->widget(0);
      PageControl1->removeTab(0);
      delete page;
    }
  }
  FMemo = nullptr;
  FActiveMemo = nullptr;
  FThreadRegex.clear();
  FPerlMemoRegEx.reset();
  FOpenSaveDialog.reset();
}

void TMainForm::LeaveInstanceBlock() {
  if (FLeftInstanceBlock) return;
  FLeftInstanceBlock = true;
  if (FMessageServer != nullptr) FMessageServer->close();
  if (RunOnce == nullptr || FWndHandle == 0) return;
  RunOnce->RemoveHandle(FHandle);
  if (RunOnce->GetWinCount() == 0) {
    RunOnce->FreeFiles();
    TRunOnce* component = RunOnce;
    RunOnce = nullptr;
    delete component;
  }
}

bool TMainForm::OpenInNewWindowSetting() const {
  return SettingsIni != nullptr && SettingsIni->ReadBool(u"Window", u"OpenInNewWindow", false);
}

int TMainForm::Prompt(const QString& text, const QString& caption, unsigned buttons, TPromptType type) {
  LastPromptType = type;
  if (PromptHandler) return PromptHandler(text, caption, buttons);
  QMessageBox box(this);
  switch (type) {
    case TPromptType::Information: box.setIcon(QMessageBox::Information); break;
    case TPromptType::Confirmation: box.setIcon(QMessageBox::Question); break;
    case TPromptType::Warning: box.setIcon(QMessageBox::Warning); break;
    case TPromptType::Error: box.setIcon(QMessageBox::Critical); break;
  }
  const QString typeCaption = type == TPromptType::Error     ? QStringLiteral("Error")
                              : type == TPromptType::Warning ? QStringLiteral("Warning")
                              : type == TPromptType::Confirmation ? QStringLiteral("Confirm")
                                                                  : QStringLiteral("Information");
  box.setWindowTitle(caption.isEmpty() ? typeCaption : caption);
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box.setText(shown);
  struct Choice {
    unsigned flag;
    QMessageBox::StandardButton button;
    int result;
  };
  const Choice choices[] = {{pbYes, QMessageBox::Yes, mrYes},           {pbNo, QMessageBox::No, mrNo},
                            {pbOk, QMessageBox::Ok, mrOk},              {pbCancel, QMessageBox::Cancel, mrCancel},
                            {pbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {pbYesToAll, QMessageBox::YesToAll, mrYesToAll}};
  QMessageBox::StandardButtons standard;
  for (const Choice& choice : choices) {
    if ((buttons & choice.flag) != 0) standard |= choice.button;
  }
  box.setStandardButtons(standard);
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const Choice& choice : choices) {
    if (choice.button == pressed) return choice.result;
  }
  return (buttons & pbCancel) != 0 ? mrCancel : mrNone;
}

std::uint64_t TMainForm::WMCopyData(const platform::CopyDataStruct& data) {
  // Every message is answered 2001; a payload that is no text (odd size) or no command line
  // (a NUL inside) is dropped.
  if (data.dwData == kCopyDataCommandLine) {
    const auto text = copyDataText(data);
    if (!text || text->contains(QChar(u'\0'))) return kCopyDataResult;
    FOpenInNewWindow = platform::qt::isControlKeyDown() || OpenInNewWindowSetting();
    FParamStrings += *text;
    if (isVisible() || isMinimized()) {
      ParamsTimer->stop();
      ParamsTimer->start(500);
    }
  } else if (data.dwData == kCopyDataPipe) {
    // A later start read a pipe (its name means nothing here) and sends what it read.
    if (auto handed = DecodeHandedPipe(std::string_view(static_cast<const char*>(data.lpData), data.cbData))) {
      OpenHandedPipeLater(*this, handed->Name, std::move(handed->Bytes));
    }
  } else if (data.dwData == kCopyDataPaste) {
    const auto text = copyDataText(data);
    if (!text) return kCopyDataResult;
    // Text is pasted as text: it never runs anything, whatever it holds.
    if (FMemo != nullptr && !FMemo->ReadOnly() && !FMemo->Closing()) {
      FMemo->InsertSelection(text->toStdU16String(), false, false, false, false, false, true);
    }
  }
  return kCopyDataResult;
}

std::uint64_t TMainForm::HandleWindowMessage(const platform::WindowMessage& message) {
  if (message.message == platform::WM_COPYDATA) {
    platform::CopyDataStruct data;
    data.dwData = message.dwData;
    data.cbData = static_cast<std::uint32_t>(message.data.size());
    data.lpData = message.data.data();
    return WMCopyData(data);
  }
  if (message.message == platform::WM_BRING_TO_FRONT) {
    // A minimised window is not in front, even while it still holds the focus.
    if (isVisible() && (isMinimized() || !isActiveWindow())) platform::qt::bringWindowToFront(this);
    return 1;
  }
  return 0;
}

}  // namespace wexo::app
