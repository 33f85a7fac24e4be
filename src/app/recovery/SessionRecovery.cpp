/** @file SessionRecovery.cpp */
#include "app/recovery/SessionRecovery.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "memo/control/QXMemo.h"
#include "memo/editing/DocumentLines.h"
#include "memo/editing/QXMemoUndo.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::app {

namespace {

/** Logical lines taken between looks at the clock. */
constexpr int kTakeLines = 256;
/** The window's thread spends no longer than this on one step of taking a text. */
constexpr auto kTakeBudget = std::chrono::milliseconds(8);

std::uint64_t textState(TQXMemo& editor) { return editor.InternalUndoList().StateId(); }

}  // namespace

TRecoveryDocument DescribeDocument(TQXMemo& editor, const std::u16string& caption) {
  TRecoveryDocument document;
  document.Name = caption;
  if (!editor.NewDocument()) document.Path = QString::fromStdString(editor.FilePath()).toStdU16String();
  document.Remote = QString::fromStdString(editor.ServerPath()).toStdU16String();
  document.Modified = editor.Modified();
  document.DiskStamp = editor.DiskStamp();
  document.CodePage = static_cast<int>(editor.Lines().CodePage());
  document.UseBOM = editor.UseBOM();
  document.TextType = static_cast<int>(editor.Lines().SysTextType());
  document.CaretX = editor.CurX();
  document.CaretY = editor.CurY();
  document.TopLine = editor.TopLine();
  return document;
}

int TakeDocumentText(TQXMemo& editor, int line, std::u16string& text, std::chrono::steady_clock::time_point deadline) {
  const TQXCustomMemo::HaltScope halt(editor);
  return AppendDocumentLines(editor.UndoEditor(), line, kTakeLines, text, deadline);
}

TSessionRecovery::TTimes TSessionRecovery::Times() {
  TTimes times;
  if (const char* value = std::getenv("WEXO_TEST_RECOVERY_TIMES")) {
    const QStringList parts = QString::fromLatin1(value).split(QLatin1Char(','));
    if (parts.size() == 3) {
      bool ok[3] = {};
      const int numbers[3] = {parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2])};
      if (ok[0] && ok[1] && ok[2] && numbers[0] >= 0 && numbers[1] > 0 && numbers[2] > 0) {
        times = TTimes{numbers[0], numbers[1], numbers[2]};
      }
    }
  }
  return times;
}

TSessionRecovery::TSessionRecovery(const std::string& folder, std::function<std::vector<TRecoveryTab>()> tabs,
                                   QObject* parent)
    : QObject(parent), FStore(folder), FTabs(std::move(tabs)), FLastInput(std::chrono::steady_clock::now()) {
  if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

TSessionRecovery::~TSessionRecovery() {
  FStop = true;
  JoinWorker();
}

void TSessionRecovery::Forget() {
  FTaking = false;
  FTakes.clear();
  FPass = {};
  FStop = true;
  JoinWorker();
  FStop = false;
  FLastCopies.clear();
  ++FGeneration;
}

void TSessionRecovery::JoinWorker() {
  if (FWorker.joinable()) FWorker.join();
}

bool TSessionRecovery::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::InputMethod: NoteInput(); break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

void TSessionRecovery::NoteInput() { FLastInput = std::chrono::steady_clock::now(); }

std::int64_t TSessionRecovery::IdleMilliseconds() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FLastInput).count();
}

TRecoveryPass TSessionRecovery::Describe(bool sessionEnd, std::vector<TTake>& takes) {
  TRecoveryPass pass;
  pass.SessionEnd = sessionEnd;
  for (const TRecoveryTab& tab : FTabs ? FTabs() : std::vector<TRecoveryTab>()) {
    TQXMemo* editor = tab.Editor.data();
    if (editor == nullptr || editor->Closing()) continue;
    TRecoveryDocument document = DescribeDocument(*editor, tab.Caption);
    document.Window = tab.Window;
    document.Active = tab.Active;
    // A binary document's bytes would come back as text: it is named at restore instead.
    if (document.Modified && !editor->BinaryMode()) {
      const std::uint64_t state = textState(*editor);
      const auto last = FLastCopies.find(editor);
      if (last != FLastCopies.end() && last->second.Editor == editor && last->second.State == state) {
        document.ReuseCopy = last->second.Copy;
        document.CopyUnits = last->second.Units;
        document.CopyHash = last->second.Hash;
      }
      TTake take;
      take.Editor = editor;
      take.Index = pass.Documents.size();
      take.State = state;
      take.Rows = editor->Lines().Count();
      take.Text = std::make_shared<std::u16string>();
      // A carried copy still needs its text at hand in case the link cannot be made; it is taken
      // only when that copy is missing.
      if (document.ReuseCopy.empty()) takes.push_back(std::move(take));
      else takes.push_back(TTake{take.Editor, take.Index, take.State, take.Rows, -1, nullptr});
    }
    pass.Documents.push_back(std::move(document));
  }
  return pass;
}

void TSessionRecovery::Tick(QTimer& timer, bool windowShown) {
  FTimer = &timer;
  const TTimes times = Times();
  if (Busy()) return;  // the pass on its way sets the interval when it ends
  if (!IsUserIdle()) {
    timer.setInterval(times.RetryMs);
    return;
  }
  if (!windowShown) {
    timer.setInterval(times.PassMs);
    return;
  }
  FTakes.clear();
  FPass = Describe(false, FTakes);
  if (FPass.Documents.empty()) {
    // Nothing to recover: no pass at all rather than one that asks about nothing.
    FStore.Clear();
    FLastCopies.clear();
    timer.setInterval(times.PassMs);
    emit PassEnded(static_cast<int>(TRecoveryWriteResult::TStatus::Written));
    return;
  }
  timer.setInterval(times.RetryMs);
  FTaking = true;
  FTakeAt = 0;
  QTimer::singleShot(0, this, &TSessionRecovery::TakeStep);
}

void TSessionRecovery::TakeStep() {
  if (!FTaking) return;
  const auto deadline = std::chrono::steady_clock::now() + kTakeBudget;
  while (FTakeAt < FTakes.size()) {
    // The user came back: the pass waits for the next quiet moment.
    if (!IsUserIdle()) {
      EndPass(TRecoveryWriteResult::TStatus::Stopped);
      return;
    }
    TTake& take = FTakes[FTakeAt];
    TQXMemo* editor = take.Editor.data();
    // A document closed or changed under the pass would give a copy of no state it ever had.
    if (editor == nullptr || editor->Closing() || textState(*editor) != take.State ||
        editor->Lines().Count() != take.Rows) {
      EndPass(TRecoveryWriteResult::TStatus::Stopped);
      return;
    }
    if (take.Line < 0) {
      ++FTakeAt;  // carried over
      continue;
    }
    // Room for the whole text at once: growing a string of many megabytes copies it in one step.
    if (take.Line == 0 && take.Text->empty()) {
      take.Text->reserve(editor->Lines().TextUnits() + 2 * static_cast<std::size_t>(take.Rows));
    }
    take.Line = TakeDocumentText(*editor, take.Line, *take.Text, deadline);
    if (take.Line >= editor->UndoEditor().UndoLineCount()) {
      FPass.Documents[take.Index].Text = take.Text;
      ++FTakeAt;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      QTimer::singleShot(0, this, &TSessionRecovery::TakeStep);
      return;
    }
  }
  StartWriting();
}

void TSessionRecovery::StartWriting() {
  FTaking = false;
  FStop = false;
  JoinWorker();
  auto pass = std::make_shared<TRecoveryPass>(std::move(FPass));
  FPass = {};
  std::vector<TTake> takes = std::move(FTakes);
  FTakes.clear();
  const unsigned generation = FGeneration;
  FWorker = std::thread([this, pass, generation, takes = std::move(takes)]() mutable {
    TRecoveryWriteResult result;
    try {
      result = FStore.Write(*pass, &FStop);
    } catch (const std::exception& error) {
      result.Status = TRecoveryWriteResult::TStatus::Failed;
      result.Message = QString::fromLocal8Bit(error.what()).toStdU16String();
    } catch (...) {
      result.Status = TRecoveryWriteResult::TStatus::Failed;
    }
    // The texts are let go here: handing hundreds of megabytes back costs the window's thread.
    for (TTake& take : takes) take.Text.reset();
    pass.reset();
    QMetaObject::invokeMethod(
        this, [this, generation, result = std::move(result), takes = std::move(takes)] { Written(result, takes, generation); },
        Qt::QueuedConnection);
  });
}

void TSessionRecovery::Written(const TRecoveryWriteResult& result, const std::vector<TTake>& takes, unsigned generation) {
  JoinWorker();
  if (result.Status == TRecoveryWriteResult::TStatus::Written && generation == FGeneration) {
    FLastCopies.clear();
    for (const TTake& take : takes) {
      if (take.Index >= result.Written.size()) continue;
      const TRecoveryDocument& written = result.Written[take.Index];
      if (written.Copy.empty()) continue;
      FLastCopies[take.Editor.data()] = TLastCopy{take.Editor, take.State, written.Copy, written.CopyUnits, written.CopyHash};
    }
  }
  EndPass(result.Status);
}

void TSessionRecovery::EndPass(TRecoveryWriteResult::TStatus status) {
  FTaking = false;
  FTakes.clear();
  FPass = {};
  const TTimes times = Times();
  if (FTimer != nullptr) {
    FTimer->setInterval(status == TRecoveryWriteResult::TStatus::Written ? times.PassMs : times.RetryMs);
  }
  emit PassEnded(static_cast<int>(status));
}

TRecoveryWriteResult TSessionRecovery::SaveNow(bool sessionEnd) {
  // A pass on its way is given up: this one takes everything as it is now.
  FTaking = false;
  FStop = true;
  JoinWorker();
  FStop = false;
  std::vector<TTake> takes;
  TRecoveryPass pass = Describe(sessionEnd, takes);
  for (TTake& take : takes) {
    TQXMemo* editor = take.Editor.data();
    if (editor == nullptr) continue;
    auto text = std::make_shared<std::u16string>();
    TakeDocumentText(*editor, 0, *text, std::chrono::steady_clock::time_point::max());
    // The text is at hand anyway: no copy is carried over from a pass that may be gone.
    pass.Documents[take.Index].ReuseCopy.clear();
    pass.Documents[take.Index].Text = std::move(text);
  }
  TRecoveryWriteResult result = FStore.Write(pass);
  if (result.Status == TRecoveryWriteResult::TStatus::Written) {
    FLastCopies.clear();
    for (const TTake& take : takes) {
      const TRecoveryDocument& written = result.Written[take.Index];
      if (!written.Copy.empty()) {
        FLastCopies[take.Editor.data()] = TLastCopy{take.Editor, take.State, written.Copy, written.CopyUnits, written.CopyHash};
      }
    }
  }
  return result;
}

}  // namespace wexo::app
