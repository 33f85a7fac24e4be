/** @file Opener.cpp
 *  Opening files: the document opener through which every existing file becomes a tab, the open
 *  commands (File > Open, one file from the command line or a drop), the command line's
 *  processing, and the encoding panel. The window keeps serving events while a large file
 *  loads, so that it repaints and may be closed; nothing opened ever runs a program. */
#include <QApplication>
#include <QCollator>
#include <QEventLoop>
#include <QFile>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTabWidget>
#include <QLayout>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "app/settings/MemoOptions.h"
#include "app/program/CommandLine.h"
#include "app/opening/BackgroundLoad.h"
#include "app/opening/DocumentPreload.h"
#include "app/opening/PipeRead.h"
#include "app/opening/FileDialog.h"
#include "app/opening/FileType.h"
#include "app/settings/LanguageFiles.h"
#include "app/program/Main.h"
#include "app/settings/EditCfgApply.h"
#include "app/window/MainForm.h"
#include "app/commands/QXMRUList.h"
#include "app/filememory/FileQ.h"
#include "app/saving/Saving.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "platform/FileStamp.h"
#include "text/ini/MemIni.h"
#include "text/strings/Streams.h"

namespace wexo::app {

namespace {

template <typename F>
struct Finally {
  F f;
  ~Finally() { f(); }
};
template <typename F>
Finally(F) -> Finally<F>;

/** Thrown from the load's progress when the window is asked to close meanwhile. */
struct LoadCancelled {};

// Days since 1899-12-30, as the line store keeps file times.
double fileDateTime(const QFileInfo& info) {
  const QDateTime time = info.lastModified().toUTC();
  if (!time.isValid()) return 0;
  return static_cast<double>(time.toMSecsSinceEpoch()) / 86'400'000.0 + 25569.0;
}

bool sortedByName(const QString& a, const QString& b) {
  static const QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  const int order = collator.compare(BareFileName(a), BareFileName(b));
  return order != 0 ? order < 0 : a < b;
}

}  // namespace

void TMainForm::LoadProgress(std::int64_t position, std::int64_t /*total*/) {
  if (position < 0) return;  // the end of the load: nothing may be thrown from there
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  // A repaint and the window's messages now and then; keys and clicks wait for the document.
  if (clock.elapsed() - FLastLoadEvents >= 40 || position == 0) {
    FLastLoadEvents = clock.elapsed();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  if (FCloseRequested) throw LoadCancelled{};
}

bool TMainForm::CancelLoadOf(int tabIndex) {
  if (!Loading() || FLoadingSheet == nullptr) return false;
  QWidget* page = tabIndex < 0 ? PageControl1->currentWidget() : PageControl1->widget(tabIndex);
  if (page != FLoadingSheet) return false;
  FLoadCancelled = true;
  return true;
}

void TMainForm::LoadAway(TQXMemo* memo, const QString& path, bool pipe) {
  TLoadSettings settings = memo->Lines().LoadSettings();
  settings.FileName = QFile::encodeName(path).toStdString();
  const std::unique_ptr<TBackgroundLoad> job = FHandedBytes != nullptr
                                                   ? std::make_unique<TBackgroundLoad>(settings, std::move(*FHandedBytes))
                                                   : std::make_unique<TBackgroundLoad>(settings, pipe);
  // The window serves every event meanwhile: typing in other tabs, menus, closing this tab
  // (which stops the load) or the window.
  const QString caption = StatusBar->PanelText(spDocumentType);
  {
    QEventLoop wait;
    QTimer tick;
    QElapsedTimer shown;
    shown.start();
    QObject::connect(&tick, &QTimer::timeout, &wait, [&] {
      if (FCloseRequested || FLoadCancelled) job->Stop();
      if (job->Finished()) {
        wait.quit();
        return;
      }
      if (shown.elapsed() >= 100) {
        shown.restart();
        const std::int64_t total = job->Total();
        const QString text = total > 0 ? QStringLiteral("%1%").arg(job->Position() * 100 / total)
                                       : QStringLiteral("%1 KB").arg(job->Position() / 1024);
        StatusBar->SetPanelText(spDocumentType, QStringLiteral("Loading \"%1\": %2").arg(BareFileName(path), text));
      }
    });
    tick.start(10);
    if (!job->Finished()) wait.exec();
    StatusBar->SetPanelText(spDocumentType, caption);
  }
  if (FCloseRequested || FLoadCancelled) throw LoadCancelled{};

  if (!job->Error().empty()) {
    throw std::runtime_error(QStringLiteral("Cannot read \"%1\": %2").arg(path, QString::fromLocal8Bit(job->Error().c_str())).toStdString());
  }
  if (TDetachedLoad* load = job->Result(); load != nullptr && memo->Lines().TakeLoadedDocument(*load, true)) {
    // The rows are the editor's now.
  } else if (pipe) {
    // A document the store could not take as it was read (a long line to cut, another code
    // page chosen on detection) is read again here, from the bytes in memory.
    TMemoryStream stream(job->PipeBytes());
    memo->Lines().LoadFromFile(settings.FileName, true, &stream);
  } else {
    memo->Lines().LoadFromFile(settings.FileName, true, nullptr);
  }
  if (job->Capped()) {
    ShowErrorMessage(QStringLiteral("Only the first %1 MB of \"%2\" were read; the rest was left unread.")
                         .arg(kPipeReadCap >> 20)
                         .arg(path));
  }
}

void TMainForm::UpdateEncodingStatus() {
  int codePage = ReadDefaultOpenEncoding(SettingsIni);
  bool bom = true;
  if (FMemo != nullptr) {
    codePage = static_cast<int>(FMemo->Lines().CodePage());
    bom = FMemo->UseBOM();
  }
  const EncodingStatus status = EncodingStatusFor(codePage, bom, LangText(u"Misc", u"123"));
  StatusBar->SetPanelText(spEncoding, QString::fromStdU16String(status.PanelText));
  StatusBar->ResizePanels();
  if (FMemo != nullptr) TickEncodingMenu(codePage, bom);
}

bool TMainForm::OpenDocument(const QString& FileName, int CodePage, bool bUseDialogReadOnly, bool bReadOnly,
                             bool bReload, bool bNoRecent, const QString& DocumentPath, bool bCreateIfMissing) {
  if (Loading() || FIsCreatingNewDocument) return false;  // one document is built at a time
  const TOpenAs requestedOpenAs = FOpenAs;
  Finally resetOpenAs{[this] { FOpenAs = TOpenAs::oaNone; }};

  if (isHidden() && !isMinimized()) ShowForDocuments();

  // 2. The absolute path.
  const bool handed = FHandedBytes != nullptr;
  const QString path = FileName.isEmpty() || handed ? FileName : ExpandFileArgument(FileName);
  // A pipe is read once, as a new document each time; devices and sockets are never opened,
  // since opening or reading them may wait for ever.
  const TPathKind pathKind = handed ? TPathKind::Pipe : PathKindOf(QFile::encodeName(path).toStdString());
  const bool pipe = pathKind == TPathKind::Pipe;
  if (pathKind == TPathKind::Special) {
    ShowErrorMessage(QStringLiteral("\"%1\" is a device, a socket or another special file, not a document: it is not opened.")
                         .arg(path));
    return false;
  }

  // 4. Already open: its tab is activated, never loaded twice.
  int page = -1;
  if (!pipe && IsFileOpen(path, page)) {
    PageControl1->setCurrentIndex(page);
    // The reload of the File commands: it asks first when the document was edited, and keeps
    // the caret, marks and the document's state in step with the new text.
    if (bReload) Saving().ReloadCurrentDocument();
    if (TQXMemo* memo = GetMemoControl(page); memo != nullptr && memo->isVisible()) memo->SetFocus();
    return true;
  }

  // 5. Missing file.
  if (!handed && !QFileInfo::exists(path)) {
    if (bCreateIfMissing) {
      const TNewDocumentEncoding encoding = ReadNewDocumentEncoding(SettingsIni);
      CreateDocumentTab(path, encoding.CodePage, encoding.UseBOM, false, false, false, nullptr, -1, false);
      return false;
    }
    const bool updating = PageUpdating();
    if (updating) EndPageUpdate();
    const QString question = LangString(u"Messages", u"011") + QStringLiteral("  \"") + BareFileName(path) +
                             QStringLiteral("\"\r\n\r\n") + LangString(u"Messages", u"094");
    const int answer = Prompt(question, QString(), pbYes | pbNo, TPromptType::Confirmation);
    if (updating) BeginPageUpdate();
    if (answer == mrYes) {
      static const QString forbidden = QStringLiteral("*<>?|\"");
      const bool usable = !BareFileName(path).isEmpty() &&
                          std::none_of(path.begin(), path.end(), [](QChar c) { return forbidden.contains(c); });
      if (usable) {
        CreateDocumentTab(path, -1, true, false, false, false, nullptr, -1, false);
      } else {
        ++FNewCount;
        CreateDocumentTab(LangString(u"Misc", u"248", u"New") + QString::number(FNewCount) + FDefaultTextExtension, -1, true,
                          false, false, false, nullptr, -1, false);
      }
    }
    return false;
  }

  if (!handed && QFileInfo(path).isDir()) {
    ShowErrorMessage(QStringLiteral("%1 is a folder, not a file.").arg(path));
    return false;
  }

  // 6. The untouched blank start-up document gives way to the first file opened.
  TQXMemo* blank = nullptr;
  if (GetPageCount() == 1) {
    TQXMemo* only = GetMemoControl(0);
    if (only != nullptr && only->NewAtStartup() && !only->Modified() && only->Lines().Count() <= 1 &&
        only->Lines().Get(0).empty()) {
      blank = only;
    }
  }

  // 7. Building.
  FIsCreatingNewDocument = true;
  ++FLoadDepth;
  FCloseRequested = false;
  FLoadCancelled = false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QWidget* sheet = nullptr;
  TQXMemo* memo = nullptr;
  bool result = false;
  Finally building{[&] {
    QApplication::restoreOverrideCursor();
    FLoadingSheet = nullptr;
    FIsCreatingNewDocument = false;
    --FLoadDepth;
    if (sheet != nullptr) sheet->setVisible(true);
    if (FCloseRequested) QTimer::singleShot(0, this, [this] { close(); });
  }};

  FOpenSaveDialog->FileName = path;
  FOpenSaveDialog->InitialDir = QFileInfo(path).absolutePath();

  // 10. File kind, open-as value and code page.
  const FileTypeSettings typeSettings = ReadFileTypeSettings(SettingsIni);
  TFileType kind = TFileType::ftText;
  std::string head;
  FOpenAs = requestedOpenAs;
  if (FOpenAs == TOpenAs::oaNone && !pipe) {
    FileTypeResult type = IsFileType(path.toStdString(), TOpenAs::oaNone, typeSettings);
    if (type.Missing) return false;
    if (type.FileType == TFileType::ftError) {
      ShowErrorMessage(QString::fromLocal8Bit(type.ErrorMessage.c_str()));
      return false;
    }
    kind = type.FileType;
    FOpenAs = type.OpenAs;
    head = std::move(type.Head);
    // A file last seen in hex view comes back in it, unless it is opened some way on purpose.
    if (FOpenAs == TOpenAs::oaNone && !handed) {
      const int hexView = FileMemoryOf(*this).GetHexView(path.toStdString());
      if (hexView == 1 && kind != TFileType::ftBinary) FOpenAs = TOpenAs::oaHex;
      if (hexView == 2) kind = TFileType::ftBinary;
    }
  }
  int codePage = CodePage;
  switch (FOpenAs) {
    case TOpenAs::oaASCII: codePage = 437; break;
    case TOpenAs::oaAnsi: codePage = platform::ansiCodePage(); break;
    case TOpenAs::oaUTF8: codePage = platform::kCodePageUtf8; break;
    case TOpenAs::oaUnicode: codePage = platform::kCodePageUtf16LE; break;
    case TOpenAs::oaUnicodeBE: codePage = platform::kCodePageUtf16BE; break;
    case TOpenAs::oaBinary: kind = TFileType::ftBinary; break;
    case TOpenAs::oaNone:
    case TOpenAs::oaHex: break;
  }
  FOpenSaveDialog->SetCodePage(codePage);

  // 11. The tab sheet.
  if (blank != nullptr) {
    memo = blank;
    sheet = PageControl1->widget(0);
    memo->SetNewAtStartup(false);
    memo->SetNewDocument(false);
    PageControl1->setTabText(0, QString(BareFileName(path)).replace(QLatin1Char('&'), QStringLiteral("&&")));
  } else {
    sheet = NewTabSheet(BareFileName(path), true);
  }
  FLoadingSheet = sheet;
  StatusBar->SetSimplePanel(false);

  try {
    // 12. The editor, held hidden and without its worker until the document is complete.
    if (memo == nullptr) {
      memo = TQXMemo::CreateAndSetDataFolder(sheet, GetSettingsFolder().toStdU16String());
      memo->setObjectName(QStringLiteral("Memo"));
      memo->setVisible(false);
      sheet->layout()->addWidget(memo);
    } else {
      memo->setVisible(false);
    }
    memo->SuspendThread(true);
    memo->SetLetRefresh(false);
    memo->SetReadOnly(false);
    memo->SetHasLoaded(false);
    if (kind == TFileType::ftBinary) {
      memo->SetBinaryMode(true);
      memo->SetHexView(true);
      memo->SetIsOpenedAsBinaryFile(true);
    } else if (FOpenAs == TOpenAs::oaHex) {
      memo->SetBinaryMode(false);
      memo->SetHexView(true);
    }
    memo->Lines().SetCodePage(static_cast<std::uint32_t>(platform::ansiCodePage()));
    // The kind a file without a break of its own takes.
    memo->Lines().SetSysTextType(ReadDefaultLineBreaks(SettingsIni, true));
    memo->SetCodePageXML(-1);
    memo->SetLoadedFromServer(false);
    HookEditorEvents(memo);
    memo->SetFilePath(path.toStdString());
    memo->SetOverwriteMode(FOverwriteMode);
    // The editor's own command keys (Home, End, page and word moves …) and its completion list.
    memo->SetAutoCompletionActive(true);
    memo->SetProcessShortcuts(true);

    // 13. Highlighter and options.
    const QString extension = QString::fromStdU16String(LowerFileExtension(path.toStdU16String()));
    QString statusText;
    if (memo->BinaryMode() || FOpenAs == TOpenAs::oaBinary) {
      ChooseHighlighterByExtension(memo, QStringLiteral(".txt"));
      statusText = LangString(u"Templates", u"0005");
    } else {
      statusText = ChooseHighlighterByExtension(memo, extension);
    }
    ApplyEditorOptions(memo);
    if (!handed) memo->Lines().SetFileDateTime(fileDateTime(QFileInfo(path)));
    // The remembered word wrap before the rows are made, so they are wrapped as they load; a
    // remembered encoding stands in for detection only.
    std::optional<bool> rememberedBOM;
    if (!handed && !pipe && !memo->BinaryMode()) {
      const TFileQue& memory = FileMemoryOf(*this);
      if (const std::optional<bool> wrap = memory.GetWordWrap(path.toStdString())) memo->SetWordWrap(*wrap);
      int enc = codePage;
      bool bom = false;
      int encXML = memo->CodePageXML();
      memory.GetEncoding(path.toStdString(), enc, bom, encXML);
      if (enc != codePage && enc > 0) {
        codePage = enc;
        memo->SetCodePageXML(encXML);
        rememberedBOM = bom;
      }
    }

    // 14. Loading.
    if (!memo->BinaryMode() &&
        (FOpenAs == TOpenAs::oaASCII || extension == QStringLiteral(".nfo") || extension == QStringLiteral(".diz"))) {
      memo->Lines().SetCodePage(static_cast<std::uint32_t>(FOpenAs == TOpenAs::oaASCII ? codePage : 437));
      memo->SetIsASCII(true);
      codePage = static_cast<int>(memo->Lines().CodePage());
    } else {
      memo->SetIsASCII(false);
    }
    if (codePage == platform::kCodePageAutoDetect && !head.empty()) {
      const QString headText = QString::fromLatin1(head.data(), static_cast<qsizetype>(head.size()));
      if (extension == QStringLiteral(".xml") && SettingsIni->ReadBool(u"EditorMisc", u"CheckXMLTagEncoding", true)) {
        memo->SetCodePageXML(XMLDeclaredCodePage(headText.toStdU16String(), codePage));
      } else if ((extension == QStringLiteral(".shtml") || extension == QStringLiteral(".htm") ||
                  extension == QStringLiteral(".html")) &&
                 SettingsIni->ReadBool(u"EditorMisc", u"CheckHTMLTagEncoding", true)) {
        memo->SetCodePageXML(HTMLDeclaredCodePage(headText.toStdU16String(), codePage));
      }
    }
    if (!memo->BinaryMode() && !memo->IsASCII()) {
      memo->SetUseBOM(rememberedBOM.value_or(FOpenSaveDialog->UnicodeBOM));
      memo->Lines().SetCodePage(static_cast<std::uint32_t>(codePage));
    }
    Saving().ApplyEditorConfig(*memo, path.toStdString(), false);
    static_cast<void>(ApplyEditorConfigCharset(*memo));
    memo->Lines().SetOnProgress([this](std::int64_t position, std::int64_t total) { LoadProgress(position, total); });
    // The file's state before it is read: a change while it is read shows as a change later.
    const std::optional<platform::FileStamp> loadedStamp = platform::fileStamp(path.toStdString());
    {
      // The worker would read the rows while they arrive and slow the load; it starts after.
      const TQXCustomMemo::HaltScope halt(*memo);
      const auto progress = [this](std::int64_t position, std::int64_t total) { LoadProgress(position, total); };
      // While the start-up load still has a while to go, the editor's first paint is prepared.
      if (StartupPreloadEarly(path.toStdString())) memo->PrepareFirstPaint();
      if (pipe || !TakeStartupPreload(memo->Lines(), path.toStdString(), progress)) LoadAway(memo, path, pipe);
    }
    memo->Lines().SetOnProgress(nullptr);
    // What a pipe gave has no file behind it: saving asks for one, and no outside change is watched.
    if (pipe) {
      memo->SetNewDocument(true);
    } else {
      memo->SetDiskStamp(loadedStamp);
    }

    // 15. After loading.
    if (!DocumentPath.isEmpty()) memo->SetFilePath(DocumentPath.toStdString());
    if (!memo->BinaryMode()) {
      statusText += QLatin1Char(' ') + QString::fromStdU16String(LineBreakStatusText(memo->Lines().SysTextType()));
    }
    memo->SetAddToMRU(!bNoRecent && !pipe);
    // The file joins the recent files now; bNoRecent only spares it the addition when its tab closes.
    // A pipe cannot be opened again, so it never joins.
    if (!pipe) MRU().AddFile(path.toStdU16String());
    setWindowTitle(QStringLiteral("Wexo - ") + path);
    StatusBar->SetPanelText(spDocumentType, statusText);
    FMemo = memo;
    if (bReadOnly || (bUseDialogReadOnly && FOpenSaveDialog->ReadOnly)) {
      SetDocumentReadOnly(true, memo);
    } else if (!pipe) {
      const QFileInfo info(path);
      if (info.exists()) SetDocumentReadOnly(!info.isWritable(), memo);
    }
    UpdateEncodingStatus();
    FOpenSaveDialog->FileName = FileName;
    PageControl1->setTabToolTip(PageControl1->indexOf(sheet), QString());
    result = true;
  } catch (const LoadCancelled&) {
    result = false;
  } catch (const std::exception& error) {
    result = false;
    ShowErrorMessage(QString::fromLocal8Bit(error.what()));
  }
  if (!result) {
    if (memo != nullptr) memo->Lines().SetOnProgress(nullptr);
    // A failed load leaves no half-built tab.
    const int index = PageControl1->indexOf(sheet);
    if (memo != nullptr && FMemo == memo) FMemo = nullptr;
    sheet = nullptr;
    RemoveDocumentTab(index);
    return false;
  }

  // 16. Showing the document.
  memo->setVisible(true);
  FActiveMemo = memo;
  FMemo = memo;
  FileStatusTimer->start();
  memo->SetHasLoaded(true);
  if (SettingsIni != nullptr && SettingsIni->ReadBool(u"EditorMisc", u"OpenWithWordwrap", false)) memo->SetWordWrap(true);
  // Caret, selection, folds and marks of the last visit; the worker applies them with its fold data.
  if (!pipe && !handed) FileMemoryOf(*this).GetFileData(*memo);
  memo->SetLetRefresh(true);
  memo->SuspendThread(false);
  // A save of this file that was interrupted inside its write left the former content aside.
  if (!pipe && !handed) Saving().OfferKeptCopy(*memo);
  return result;
}

bool TMainForm::OpenPipeBytes(const QString& name, std::string bytes) {
  if (Loading() || FIsCreatingNewDocument) return false;
  FHandedBytes = &bytes;
  Finally handedGone{[this] { FHandedBytes = nullptr; }};
  return OpenDocument(name, platform::kCodePageAutoDetect, false, false, false, true, QString(), false);
}

bool TMainForm::OpenFileWithErrorPrompt(const QString& FileName, int CodePage, bool bReadOnly, bool bReload,
                                        bool bHex, bool bBinary, bool bMonitor) {
  QString name = FileName;
  if (!name.contains(QLatin1Char('|')) && !name.contains(QLatin1Char('/'))) name = ExpandFileArgument(name);
  bool opened = false;
  try {
    if (bHex || bBinary) {
      FOpenAs = bBinary ? TOpenAs::oaBinary : TOpenAs::oaHex;
      opened = OpenDocument(name, CodePage, false, bReadOnly, bReload, false, QString(), false);
    } else if (bMonitor) {
      opened = OpenDocument(name, CodePage, false, bReadOnly, bReload, false, QString(), false);
      if (opened) SetMonitorLogFileMode(true, FActiveMemo);
    } else {
      opened = OpenDocument(name, CodePage, false, bReadOnly, bReload, false, QString(), true);
    }
  } catch (const std::exception&) {
    Prompt(LangString(u"Messages", u"011", u"Could not open the file!"), QString(), pbOk, TPromptType::Confirmation);
  }
  FOpenAs = TOpenAs::oaNone;
  return opened;
}

void TMainForm::emfOpenClick() {
  if (FMacroRecording && !FStopMacroRecording) return;
  try {
    FOpenSaveDialog->Init();
    const bool followActive = SettingsIni == nullptr || SettingsIni->ReadBool(u"Customize", u"FollowActive", true);
    if (followActive && FMemo != nullptr && !FMemo->FilePath().empty()) {
      const QFileInfo active(QString::fromStdString(FMemo->FilePath()));
      if (active.isAbsolute()) FOpenSaveDialog->InitialDir = active.absolutePath();
    }
    FOpenSaveDialog->EncodingIndex = 0;
    FOpenSaveDialog->SetCodePage(platform::ansiCodePage());
    if (!FOpenSaveDialog->ExecuteOpen()) {
      FOpenAs = TOpenAs::oaNone;
      return;
    }
    if (FOpenSaveDialog->Binary) {
      FOpenAs = TOpenAs::oaBinary;
    } else {
      static constexpr TOpenAs byEntry[] = {TOpenAs::oaNone, TOpenAs::oaAnsi, TOpenAs::oaUTF8, TOpenAs::oaUnicode,
                                            TOpenAs::oaUnicodeBE};
      const int entry = FOpenSaveDialog->EncodingIndex;
      FOpenAs = entry >= 0 && entry < 5 ? byEntry[entry] : TOpenAs::oaNone;
    }
    const TOpenAs openAs = FOpenAs;
    const bool addToMRU = FOpenSaveDialog->AddToMRU;
    const bool readOnly = FOpenSaveDialog->ReadOnly;
    const int codePage = FOpenSaveDialog->CodePage();
    if (FMemo != nullptr) FMemo->SetMemoActive(false);
    QStringList files = FOpenSaveDialog->Files;
    std::sort(files.begin(), files.end(), sortedByName);
    BeginPageUpdate();
    try {
      for (const QString& file : files) {
        FOpenAs = openAs;
        OpenDocument(file, codePage, true, readOnly, false, !addToMRU, QString(), false);
      }
    } catch (const std::exception&) {
      EndPageUpdate();
      PageControl1Change();
      Prompt(LangString(u"Messages", u"011", u"Could not open the file!"), QString(), pbOk, TPromptType::Confirmation);
      FOpenSaveDialog->Files.clear();
      FOpenAs = TOpenAs::oaNone;
      return;
    }
    EndPageUpdate();
    PageControl1Change();
    FOpenSaveDialog->Files.clear();
  } catch (const std::exception& error) {
    ShowErrorMessage(QString::fromLocal8Bit(error.what()));
  }
  FOpenAs = TOpenAs::oaNone;
}

void TMainForm::OpenStartFiles() {
  if (FParamList.isEmpty()) return;
  QStringList files = FParamList;
  FParamList.clear();
  std::sort(files.begin(), files.end(), sortedByName);
  for (const QString& file : files) OpenDocument(file, platform::kCodePageAutoDetect, true, false, false, false, QString(), false);
  if (FMemo != nullptr) FMemo->SetFocus();
  TrimWorkingSet();
}

void TMainForm::ProcessCommandLine(bool bNewWindow) {
  const QString text = FParamStrings;
  FParamStrings.clear();
  const QStringList pieces = SplitPendingCommandLine(text);
  const bool multi = !pieces.isEmpty() && IsSwitchArgument(pieces.front()) &&
                     pieces.front().mid(1).startsWith(QStringLiteral("MULTI"), Qt::CaseInsensitive);
  if (bNewWindow || multi) {
    // The whole command line goes to a window of its own, which opens it at once.
    QStringList rest = pieces;
    if (multi) rest.removeFirst();
    TMainForm* window = CreateExtraWindow({});
    window->FParamStrings = rest.isEmpty() ? QString() : rest.join(QLatin1Char('|')) + QLatin1Char('|');
    window->ProcessCommandLine(false);
    return;
  }
  if (isHidden() && !isMinimized()) ShowForDocuments();

  BeginPageUpdate();
  TCommandLineRun run;
  FLine = 0;  // a line applies to its own command line only
  QStringList openList;
  try {
    for (const QString& argument : SplitPendingCommandLine(text)) {
      if (ApplyCommandLineSwitch(argument, run)) continue;
      if (run.Line > 0) FLine = run.Line;
      const QString name = QFileInfo(argument).fileName();
      auto closeNamed = [this](const QString& file) {
        const int index = FindDocMemo(ExpandFileArgument(file));
        if (index < 0) return;
        EndPageUpdate();
        PageControl1->setCurrentIndex(index);
        CloseActiveDocument();
        BeginPageUpdate();
      };
      if (name.contains(QLatin1Char('*'))) {
        QStringList matches = GetDirList(QFileInfo(argument).path(), name);
        std::sort(matches.begin(), matches.end(), sortedByName);
        for (const QString& match : matches) {
          if (run.Close) {
            closeNamed(match);
          } else {
            EndPageUpdate();
            OpenFileWithErrorPrompt(match, run.CodePage, run.ReadOnly, run.Reload, run.Hex, false, run.Monitor);
            BeginPageUpdate();
          }
        }
      } else if (run.Close) {
        closeNamed(argument);
      } else {
        openList.append(argument);
      }
    }
    if (run.Line > 0) FLine = run.Line;
    std::sort(openList.begin(), openList.end(), sortedByName);
    EndPageUpdate();
    for (const QString& file : openList) {
      OpenFileWithErrorPrompt(file, run.CodePage, run.ReadOnly, run.Reload, run.Hex, false, run.Monitor);
    }
    BeginPageUpdate();
  } catch (const std::exception& error) {
    ShowErrorMessage(QString::fromLocal8Bit(error.what()));
  }
  EndPageUpdate();
  DropStartupPreload();  // a file read at start-up that was not opened after all
  PageControl1Change();
  FParamStrings.clear();
  TrimWorkingSet();
  if (FMemo != nullptr && FMemo->isVisible()) {
    if (FLine > 0) FMemo->SetTextCursor(0, std::min(FLine - 1, std::max(0, FMemo->Lines().Count() - 1)), true);
    FMemo->SetFocus();
  }
}

}  // namespace wexo::app
