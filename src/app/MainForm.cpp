/** @file MainForm.cpp */
#include "app/MainForm.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QtEndian>

#include "app/CommandLine.h"
#include "app/Main.h"
#include "app/cmpRunOnce.h"
#include "platform/File.h"
#include "platform/qt/Input.h"
#include "platform/qt/WindowMessageServer.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// The text of a copy-data record: UTF-16, data size / 2 characters; nothing when the size is odd.
std::optional<QString> copyDataText(const platform::CopyDataStruct& data) {
  // A null pointer passes only together with a size of 0. An empty record therefore gives an empty
  // string, not nullopt, and callers can tell "no text" from "bad data".
  if (data.cbData % 2 != 0 || (data.cbData > 0 && data.lpData == nullptr)) return std::nullopt;
  // The buffer is left unfilled because the copy on the next line writes every character: 6 bytes
  // give 3 UTF-16 units.
  QString text(static_cast<qsizetype>(data.cbData / 2), Qt::Uninitialized);
  qFromLittleEndian<char16_t>(data.lpData, text.size(), text.data());
  return text;
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), FHandle(platform::newWindowId()) {
  if (MainForm == nullptr) MainForm = this;  // the first window is known before its creation runs
  setWindowTitle(QStringLiteral("Wexo"));
  FormCreate();
}

TMainForm::~TMainForm() {
  // Covers a window destroyed without a close event; after a normal close this second call returns
  // at once.
  LeaveInstanceBlock();
  if (MainForm == this) MainForm = nullptr;
  // The global points into a member that is destroyed after this body, so it is cleared while the
  // comparison still holds.
  if (SettingsIni == FSettingsIni.get()) SettingsIni = nullptr;
}

void TMainForm::FormCreate() {
  FApplicationStarted = false;
  FIsExternalForm = false;
  FWndHandle = 0;

  // Only the first window loads and owns the settings; further windows go through the shared
  // SettingsIni pointer.
  if (MainForm == this) {
    const QString fileName = SettingsPath(QStringLiteral("Wexo.ini"));
    try {
      FSettingsIni = std::make_unique<TMemIniFileW>(QFile::encodeName(fileName).toStdString(), IniEncoding::Utf16LE);
    } catch (const platform::FileError& error) {
      ShowErrorMessage(QStringLiteral("The settings file cannot be read, the defaults are used: %1")
                           .arg(QString::fromLocal8Bit(error.what())));
      // An object is created on the failure path too, so SettingsIni is not null once the first
      // window exists.
      FSettingsIni = std::make_unique<TMemIniFileW>(std::string(), IniEncoding::Utf16LE);
    }
    SettingsIni = FSettingsIni.get();
  }

  ParamsTimer = new QTimer(this);
  ParamsTimer->setInterval(500);
  ParamsTimer->setSingleShot(true);
  connect(ParamsTimer, &QTimer::timeout, this, &TMainForm::ParamsTimerTimer);

  // Until the window's placement is restored from the settings: three quarters of the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->virtualGeometry();
    resize(area.width() * 3 / 4, area.height() * 3 / 4);
  }

  FMessageServer = new platform::qt::WindowMessageServer(
      FHandle, [this](const platform::WindowMessage& message) { return HandleWindowMessage(message); }, this);
  if (!FMessageServer->listen()) {
    ShowErrorMessage(QStringLiteral("Later starts of Wexo cannot hand their files to this window: %1")
                         .arg(FMessageServer->errorString()));
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt sends a show event each time the window reappears; the flag keeps registration and command
  // line reading to the first one.
  if (!FApplicationStarted) FormShow();
}

void TMainForm::FormShow() {
  FApplicationStarted = true;

  if (!SessionEnding && RunOnce != nullptr) {
    // An existing registration is updated first. A new one is added only when that fails and this
    // window has never registered, which FWndHandle == 0 tells.
    if (!RunOnce->UpdateHandle(FHandle, FWndHandle) && FWndHandle == 0) RunOnce->AddHandle(FHandle);
    FWndHandle = FHandle;
  }

  if (!FIsExternalForm && ParamCount() > 0) {
    QStringList refused;
    for (int index = 1; index <= ParamCount(); ++index) {
      const QString argument = ParamStr(index);
      if (CanPassInCommandLine(argument)) {
        // Arguments "a.txt" and "b.txt" become "a.txt|b.txt|". An argument that fails the check
        // above must stay out, or the list would split in the wrong place.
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
    ParamsTimer->start();
  } else {
    FParamStrings.clear();
  }
}

void TMainForm::ParamsTimerTimer() {
  ParamsTimer->stop();
  // The pending command line stays in FParamStrings until documents can be opened from it.
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

bool TMainForm::FormCloseQuery() {
  FClosingApplication = true;
  LeaveInstanceBlock();
  return true;
}

void TMainForm::LeaveInstanceBlock() {
  // Reached from both the close query and the destructor; the flag lets the steps below run once
  // per window.
  if (FLeftInstanceBlock) return;
  FLeftInstanceBlock = true;
  if (FMessageServer != nullptr) FMessageServer->close();
  // A zero FWndHandle means the first show never registered this window, so there is no handle to
  // remove.
  if (RunOnce == nullptr || FWndHandle == 0) return;
  RunOnce->RemoveHandle(FHandle);
  // The last window out also releases the shared block. RunOnce is cleared before the delete, so
  // code running during the destruction finds null, not a dying object.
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

std::uint64_t TMainForm::WMCopyData(const platform::CopyDataStruct& data) {
  // Every message is answered 2001; a payload that is no text (odd size) or no command line
  // (a NUL inside) is dropped.
  if (data.dwData == kCopyDataCommandLine) {
    const auto text = copyDataText(data);
    if (!text || text->contains(QChar(u'\0'))) return kCopyDataResult;
    FOpenInNewWindow = platform::qt::isControlKeyDown() || OpenInNewWindowSetting();
    // Text is appended, not replaced, so several starts in quick succession build one list.
    FParamStrings += *text;
    if (isVisible() || isMinimized()) {
      // Restarting puts the timeout off to 500 ms after the latest record: with arrivals at 0 and
      // 200 ms it fires at about 700 ms.
      ParamsTimer->stop();
      ParamsTimer->start();
    }
  } else if (data.dwData == kCopyDataPaste) {
    // Pasted into the active editor once documents have editors; until then there is none.
    if (!copyDataText(data)) return kCopyDataResult;
  }
  return kCopyDataResult;
}

std::uint64_t TMainForm::HandleWindowMessage(const platform::WindowMessage& message) {
  if (message.message == platform::WM_COPYDATA) {
    platform::CopyDataStruct data;
    data.dwData = message.dwData;
    data.cbData = static_cast<std::uint32_t>(message.data.size());
    // Points into the message's own buffer without copying, so the record must not outlive this
    // call.
    data.lpData = message.data.data();
    return WMCopyData(data);
  }
  if (message.message == platform::WM_BRING_TO_FRONT) {
    // A minimised window is not in front, even while it still holds the focus.
    if (isVisible() && (isMinimized() || !isActiveWindow())) platform::qt::bringWindowToFront(this);
    // Answered with 1 whether or not the window had to be raised; 0 below marks a message that is
    // not handled.
    return 1;
  }
  return 0;
}

}  // namespace wexo::app
