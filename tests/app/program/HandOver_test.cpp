// The single instance across processes: a later start hands its files to the first main window,
// the window answers every message with 2001, refuses what is malformed or comes from another
// user, a silent first instance is given up on, and a crashed one leaves nothing to wait for.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalBlocker>
#include <QTimer>

#include <cstring>
#include <future>
#include <memory>
#include <random>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "../AppTestSupport.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/program/Startup.h"
#include "app/program/cmpRunOnce.h"
#include "memo/control/QXMemo.h"
#include "platform/qt/WindowMessageServer.h"

using namespace wexo;
using namespace wexo::app;
using namespace std::chrono_literals;

namespace {

// What finish() collects from an ended process. The output holds standard output and standard
// error together, as startProcess() merges them.
struct ProcessResult {
  int exitCode = -1;
  QString output;
};

// This process plays the first instance and child processes play the later starts. Both sides get
// the same XDG_RUNTIME_DIR, a temporary folder of the test, so they can find each other there.
class HandOverTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::guiApplication();
    SetProgramArguments({QStringLiteral("wexo")});
    // This sink and the prompt handler below are process-wide and capture this fixture, so
    // TearDown has to reset them before it goes away. Tests expect FMessages to be empty when
    // nothing was reported.
    SetErrorMessageSink([this](const QString& text) { FMessages.append(text); });
    // Nobody could answer a question of the window: it is noted, and answered No.
    TMainForm::PromptHandler = [this](const QString& text, const QString&, unsigned) {
      FMessages.append(QStringLiteral("question: ") + text);
      return mrNo;
    };
    FOptions.BlockName = QStringLiteral("HandOverTest");
    // Pauses are added up instead of waited for, so a test can poll through seconds at no cost and
    // still check how long the wait would have been.
    FOptions.Sleep = [this](std::chrono::milliseconds pause) { FSlept += pause; };
  }
  // The order matters: child processes end first, then the window, then the instance object, and
  // the hooks are reset last because a closing window may still call them. The blocks are cleaned
  // once no process of the test holds them.
  void TearDown() override {
    for (QProcess* process : FProcesses) {
      process->kill();
      process->waitForFinished(5000);
      delete process;
    }
    FForm.reset();
    delete RunOnce;
    RunOnce = nullptr;
    TMainForm::PromptHandler = nullptr;
    SetErrorMessageSink({});
    // Blocks of processes ended above are removed by the next creator.
    for (const QString& name : {FOptions.BlockName, QStringLiteral("Wexo")}) {
      // The list has two names: the one given to the helper program and "Wexo", under which the
      // real program registers in the last test.
      TRunOnce cleaner(nullptr, name);
      cleaner.Check(0);
    }
  }

  // This process as the first instance with its main window shown.
  void startFirstInstance() {
    // The id passed here is a provisional one. Showing the form must replace it in the block with
    // the form's own handle, which the last check confirms.
    const InstanceOutcome outcome = RunSingleInstance(FOptions, platform::newWindowId());
    ASSERT_EQ(outcome.kind, InstanceOutcome::Kind::FirstInstance);
    FForm = std::make_unique<TMainForm>();
    FForm->show();
    ASSERT_NE(RunOnce, nullptr);
    ASSERT_EQ(RunOnce->GetWinHandle(), FForm->Handle()) << "registered at the first show";
  }

  // The process goes into FProcesses before it is started, so TearDown deletes it even when the
  // start fails. Callers must not delete the returned pointer.
  QProcess* startProcess(const QString& program, const QStringList& arguments, const QString& folder = {}) {
    auto* process = new QProcess;
    FProcesses.append(process);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), test::qpath(FRuntime));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), test::qpath(FRuntime) + QStringLiteral("/config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    // The folder matters to the result: a later start resolves relative file names against it.
    process->setWorkingDirectory(folder.isEmpty() ? test::qpath(FRuntime) : folder);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(program, arguments);
    EXPECT_TRUE(process->waitForStarted(10000)) << program.toStdString();
    return process;
  }

  // Waits with serveUntil instead of a blocking waitForFinished, because a second start itself
  // waits for an answer that the window in this process has to give.
  ProcessResult finish(QProcess* process) {
    EXPECT_TRUE(test::serveUntil([process] { return process->state() == QProcess::NotRunning; }))
        << "the process " << process->program().toStdString() << " did not end within a minute";
    return {process->exitCode(), QString::fromLocal8Bit(process->readAll())};
  }

  // Runs the helper as a later start on the fixture's block, giving it the role "second", the
  // block name and then the arguments under test.
  ProcessResult runSecond(const QStringList& arguments, const QString& folder = {}) {
    return finish(startProcess(QStringLiteral(WEXO_INSTANCE_HELPER),
                               QStringList{QStringLiteral("second"), FOptions.BlockName} + arguments, folder));
  }

  // Waits until a process of its own has registered a window in the block; 0 when it ended or
  // the wait's bound passed first.
  platform::WindowId waitForRegisteredWindow(QProcess* process, const QString& blockName) {
    platform::WindowId window = 0;
    const bool ended = test::serveUntil([&] {
      TRunOnce probe(nullptr, blockName);  // joins the block only while it looks
      window = probe.GetWinHandle();
      return window != 0 || process->state() == QProcess::NotRunning;
    });
    // The wait also counts as ended when the process stopped without a window. Then 0 is returned,
    // so callers have to check for it.
    EXPECT_TRUE(ended) << "a started program registered no window within a minute";
    return window;
  }

  // Sends from the process that also owns the receiving window. The blocking send therefore runs
  // while this process keeps serving; otherwise it would wait out its 10 seconds for an answer
  // nobody could give.
  platform::SendResult send(platform::WindowId window, std::uint64_t identifier, const std::string& data) {
    platform::WindowMessage message;
    message.message = platform::WM_COPYDATA;
    message.dwData = identifier;
    message.data = data;
    return test::callWhileServing([&] { return platform::sendWindowMessage(window, message, 10s); });
  }

  // Two bytes for each UTF-16 code unit in the machine's byte order, with no terminator: "a|"
  // gives 4 bytes.
  static std::string utf16(const QString& text) {
    return std::string(reinterpret_cast<const char*>(text.utf16()), static_cast<std::size_t>(text.size()) * 2);
  }

  // FRuntime must stay declared before FRuntimeVariable, which is initialised from its path.
  // Members are destroyed in reverse order, so the folder goes after the variable that names it.
  test::TemporaryFolder FRuntime;
  test::ScopedEnvironment FRuntimeVariable{"XDG_RUNTIME_DIR", FRuntime.path()};
  StartupOptions FOptions;
  std::chrono::milliseconds FSlept{0};
  QStringList FMessages;
  std::unique_ptr<TMainForm> FForm;
  // Owned here as plain pointers and deleted in TearDown.
  QList<QProcess*> FProcesses;
};

}  // namespace

TEST_F(HandOverTest, FileOfTheFirstStartAndFileOfASecondStartOpenInTabs) {
  const QString work = test::qpath(FRuntime) + QStringLiteral("/work");
  QDir().mkpath(work);
  for (const char* name : {"a.txt", "b.txt"}) {
    QFile file(work + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text of ");
    file.write(name);
  }
  const QString a = work + QStringLiteral("/a.txt");
  const QString b = work + QStringLiteral("/b.txt");
  // Has to come before startFirstInstance(), as the first start takes its file from these
  // arguments.
  SetProgramArguments({QStringLiteral("wexo"), a});
  startFirstInstance();
  // The file is opened from the event loop, not inside show(), so its tab has to be waited for.
  // FindDocMemo gives a negative index until then.
  ASSERT_TRUE(test::serveUntil([&] { return FForm->FindDocMemo(a) >= 0; }, 20s));
  EXPECT_EQ(FForm->GetPageCount(), 1) << "the file alone, no blank document beside it";

  // The name is relative to the second start's folder, which is not this process's folder. Finding
  // the full path below shows that it was resolved before the hand-over.
  const ProcessResult second = runSecond({QStringLiteral("b.txt")}, work);
  EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
  ASSERT_TRUE(test::serveUntil([&] { return FForm->FindDocMemo(b) >= 0; }, 20s));
  EXPECT_EQ(FForm->GetPageCount(), 2);
  EXPECT_EQ(FForm->windowTitle(), QStringLiteral("Wexo - ") + b);
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HandOverTest, APipeOfASecondStartIsReadThereAndItsTextOpensInTheFirstWindow) {
  startFirstInstance();
  const QString work = test::qpath(FRuntime) + QStringLiteral("/work");
  QDir().mkpath(work);
  const std::string fifo = (work + QStringLiteral("/fifo")).toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string sent = "from the second start\nthrough a pipe\n";
  // The writer waits for its reader, which must be the second start: the pipe's name means
  // nothing to the first window's process once the second has ended.
  auto writer = std::async(std::launch::async, [&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The 37 bytes are far below what a pipe takes in one piece, so a single write is enough.
    // Closing the descriptor afterwards gives the reader its end of file.
    const bool whole = ::write(fd, sent.data(), sent.size()) == static_cast<ssize_t>(sent.size());
    ::close(fd);
    return whole;
  });
  const ProcessResult second = runSecond({QStringLiteral("fifo")}, work);
  // Checked with a bound before get(), which would block for as long as nobody had opened the pipe
  // for reading.
  ASSERT_EQ(writer.wait_for(10s), std::future_status::ready) << second.output.toStdString();
  EXPECT_TRUE(writer.get());
  EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
  EXPECT_FALSE(FForm->FParamStrings.contains(QStringLiteral("fifo"))) << "the name is not handed over as a file";
  ASSERT_TRUE(test::serveUntil(
      [&] {
        TQXMemo* memo = FForm->GetMemoControl(-1);
        // Two lines were sent, and the break after the second leaves an empty third one. Waiting
        // for Loading() to end as well keeps the checks below from reading a half-filled memo.
        return !FForm->Loading() && memo != nullptr && memo->Lines().Count() == 3;
      },
      20s))
      << FMessages.join(QLatin1Char('\n')).toStdString();
  TQXMemo* memo = FForm->GetMemoControl(-1);
  EXPECT_EQ(memo->Lines().Get(0), u"from the second start");
  EXPECT_EQ(memo->Lines().Get(1), u"through a pipe");
  // The text has no file of its own, so it counts as a new document although it came from a named
  // pipe.
  EXPECT_TRUE(memo->NewDocument());
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HandOverTest, SecondStartHandsItsFilesToTheFirstWindow) {
  startFirstInstance();
  // The handed command lines stay pending: on a slow machine the window's timer would otherwise
  // open them while a later start is still ending.
  const QSignalBlocker pending(FForm->ParamsTimer);
  const QString work = test::qpath(FRuntime) + QStringLiteral("/work");
  QDir().mkpath(work);
  const ProcessResult second = runSecond({QStringLiteral("a.txt"), QStringLiteral("b.txt")}, work);
  EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
  EXPECT_TRUE(second.output.contains(QStringLiteral("kind=1 reply=2001 rounds=0"))) << second.output.toStdString();
  // Each name is made absolute and closed with a '|', so the next hand-over can simply be
  // appended.
  EXPECT_EQ(FForm->FParamStrings, work + QStringLiteral("/a.txt|") + work + QStringLiteral("/b.txt|"));
  EXPECT_TRUE(FForm->ParamsTimer->isActive()) << "processed 500 ms after the last hand-over";

  // Seen from the work folder, "../c.txt" is c.txt in the runtime folder. The two switches must
  // not be taken for file names and given a folder.
  const ProcessResult third = runSecond({QStringLiteral("/L:20"), QStringLiteral("-hex"), QStringLiteral("../c.txt")}, work);
  EXPECT_EQ(third.exitCode, 0) << third.output.toStdString();
  EXPECT_TRUE(FForm->FParamStrings.endsWith(QStringLiteral("/L:20|-hex|") + test::qpath(FRuntime) + QStringLiteral("/c.txt|")))
      << "appended in arrival order, switches unchanged: " << FForm->FParamStrings.toStdString();
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HandOverTest, EveryIdentifierIsAnswered2001) {
  startFirstInstance();
  // The rows run in order against one window, and its string is kept between them. The first row
  // adds "/x/a.txt|"; the paste, the unknown identifier and the empty command line must leave that
  // unchanged.
  const struct {
    std::uint64_t identifier;
    QString text;
    QString expected;
  } cases[] = {
      {kCopyDataCommandLine, QStringLiteral("/x/a.txt|"), QStringLiteral("/x/a.txt|")},
      {kCopyDataPaste, QStringLiteral("xyz"), QStringLiteral("/x/a.txt|")},
      {4242, QStringLiteral("anything"), QStringLiteral("/x/a.txt|")},
      {kCopyDataCommandLine, QString(), QStringLiteral("/x/a.txt|")},
  };
  for (const auto& c : cases) {
    const platform::SendResult result = send(FForm->Handle(), c.identifier, utf16(c.text));
    EXPECT_TRUE(result.answered()) << c.identifier << ": " << result.error;
    EXPECT_EQ(result.result, kCopyDataResult) << c.identifier;
    EXPECT_EQ(FForm->FParamStrings, c.expected) << c.identifier;
  }
}

TEST_F(HandOverTest, SettingDecidesWhetherHandedFilesOpenInANewWindow) {
  // The settings folder is redirected as well, so the window started here reads the ini file
  // written below.
  test::ScopedEnvironment config("XDG_CONFIG_HOME", FRuntime / "config");
  UseAppData = true;
  FinalizeMainUnit();
  QDir().mkpath(test::qpath(FRuntime) + QStringLiteral("/config/Wexo"));
  QFile ini(test::qpath(FRuntime) + QStringLiteral("/config/Wexo/Wexo.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // The byte order mark of UTF-16LE. The text after it is written as raw code units: 10 for the
  // section line and 19 for the setting, 29 in all, at 2 bytes each.
  ini.write("\xff\xfe");
  ini.write(reinterpret_cast<const char*>(u"[Window]\r\nOpenInNewWindow=1\r\n"), 29 * 2);
  ini.close();
  startFirstInstance();
  // The setting is not taken over when the window is made but when a command line arrives, so the
  // flag is still false here and true after the message.
  EXPECT_FALSE(FForm->FOpenInNewWindow);
  EXPECT_EQ(send(FForm->Handle(), kCopyDataCommandLine, utf16(QStringLiteral("/x/a.txt|"))).result, kCopyDataResult);
  EXPECT_TRUE(FForm->FOpenInNewWindow);

  // Ends the first instance completely, window before RunOnce as in TearDown, so that the next
  // startFirstInstance() is again the first one.
  FForm.reset();
  delete RunOnce;
  RunOnce = nullptr;
  ASSERT_TRUE(QFile::remove(ini.fileName()));
  startFirstInstance();
  EXPECT_EQ(send(FForm->Handle(), kCopyDataCommandLine, utf16(QStringLiteral("/x/a.txt|"))).result, kCopyDataResult);
  EXPECT_FALSE(FForm->FOpenInNewWindow) << "off by default";
  // UseAppData is process-wide and would carry over into later tests.
  UseAppData = false;
  FinalizeMainUnit();
}

TEST_F(HandOverTest, MalformedDataIsRefusedAndTheWindowCarriesOn) {
  startFirstInstance();
  // A malformed payload is dropped, but the message is answered 2001 like every other.
  const struct {
    std::uint64_t identifier;
    std::string data;
    const char* why;
  } payloads[] = {
      {kCopyDataCommandLine, "abc", "odd length is no UTF-16 text"},
      {kCopyDataCommandLine, utf16(QString::fromUtf16(u"a\0b|", 4)), "a NUL cannot be part of a file name"},
      {kCopyDataPaste, "x", "odd length is no UTF-16 text"},
  };
  // The second payload was built with an explicit length of 4, as the conversion would otherwise
  // stop at the NUL and drop the very character under test.
  for (const auto& payload : payloads) {
    const platform::SendResult result = send(FForm->Handle(), payload.identifier, payload.data);
    EXPECT_TRUE(result.answered()) << payload.why << ": " << result.error;
    EXPECT_EQ(result.result, kCopyDataResult) << payload.why;
  }
  EXPECT_TRUE(FForm->FParamStrings.isEmpty()) << FForm->FParamStrings.toStdString();

  const std::string socketPath = platform::windowSocketPath(FForm->Handle());
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(7);
  // Writes the bytes straight to the window's socket, without the encoding that sendWindowMessage
  // would add, and returns whatever comes back. The result is empty when the window closes without
  // answering, when the read times out or when the connection fails.
  const auto rawExchange = [&socketPath](const std::string& bytes) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval bound{10, 0};  // a window that never answers ends the read, not the test
    ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    std::string answer;
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      (void)!::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      ::shutdown(descriptor, SHUT_WR);
      char buffer[64];
      // Stops at 0, when the window has closed its side, and at -1, when the read failed or its 10
      // seconds ran out.
      for (ssize_t got = 0; (got = ::recv(descriptor, buffer, sizeof buffer, 0)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(got));
      }
    }
    ::close(descriptor);
    return answer;
  };
  // Keeps the first 24 bytes of a well-formed message and follows them with four bytes that read
  // as 2147483647 in little-endian order, with no such amount of data behind them.
  std::string oversized = platform::encodeWindowMessage(platform::WindowMessage{}).substr(0, 24);
  oversized += std::string("\xff\xff\xff\x7f", 4);
  // One frame with a wrong beginning, the oversized one, and one that breaks off after 5 bytes.
  const std::string frames[] = {std::string("NOPE") + std::string(40, 'x'), oversized, std::string("WXM1\x4a", 5)};
  for (const std::string& frame : frames) {
    EXPECT_TRUE(test::callWhileServing([&] { return rawExchange(frame); }).empty()) << "no answer to a malformed frame";
  }
  // Even rounds keep the "WXM1" beginning and add 0 to 59 random bytes, so they get past a check
  // of the first four; odd rounds are random from the first byte. Their answers are not looked at:
  // what counts is that the window still works afterwards.
  for (int round = 0; round < 30; ++round) {
    std::string bytes = round % 2 == 0 ? std::string("WXM1") : std::string();
    bytes.resize(bytes.size() + random() % 60);
    for (std::size_t i = round % 2 == 0 ? 4 : 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(random());
    test::callWhileServing([&] { return rawExchange(bytes); });
  }
  const platform::SendResult after = send(FForm->Handle(), kCopyDataCommandLine, utf16(QStringLiteral("/x/ok.txt|")));
  EXPECT_EQ(after.result, kCopyDataResult) << after.error;
  EXPECT_EQ(FForm->FParamStrings, QStringLiteral("/x/ok.txt|"));
}

TEST_F(HandOverTest, AHandlerThatRaisesIsReportedAndTheServerCarriesOn) {
  const platform::WindowId window = platform::newWindowId();
  // Captured by reference, so the same running server can be switched from raising to answering.
  bool raise = true;
  platform::qt::WindowMessageServer server(window, [&raise](const platform::WindowMessage&) -> std::uint64_t {
    if (raise) throw std::runtime_error("settings unreadable");
    return 2001;
  });
  ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
  QStringList reasons;
  QObject::connect(&server, &platform::qt::WindowMessageServer::refused, [&reasons](const QString& reason) { reasons.append(reason); });
  const platform::SendResult failed = send(window, kCopyDataCommandLine, utf16(QStringLiteral("/x/a.txt|")));
  EXPECT_TRUE(failed.answered()) << failed.error;
  // The sender still gets an answer and does not have to wait for its timeout, but 0 instead of
  // 2001 tells it that the message was not handled.
  EXPECT_EQ(failed.result, 0u);
  // An ASSERT, because front() below needs an element.
  ASSERT_EQ(reasons.size(), 1);
  EXPECT_TRUE(reasons.front().contains(QStringLiteral("settings unreadable"))) << reasons.front().toStdString();
  raise = false;
  EXPECT_EQ(send(window, kCopyDataCommandLine, utf16(QStringLiteral("/x/a.txt|"))).result, 2001u);
}

TEST_F(HandOverTest, ProcessOfAnotherUserIsNotHeard) {
  int handled = 0;
  platform::qt::WindowMessageServer server(platform::newWindowId(), [&handled](const platform::WindowMessage&) {
    ++handled;
    return kCopyDataResult;
  });
  ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
  // The same message is first accepted from the real user, so the refusal below can only come from
  // the changed user id.
  const platform::SendResult heard = send(server.window(), kCopyDataPaste, utf16(QStringLiteral("x")));
  EXPECT_TRUE(heard.answered());
  EXPECT_EQ(handled, 1);

  server.setAllowedUserId(::geteuid() + 1);  // as if the sender were another user
  const platform::SendResult refused = send(server.window(), kCopyDataPaste, utf16(QStringLiteral("x")));
  EXPECT_FALSE(refused.answered());
  EXPECT_EQ(handled, 1) << "the handler never saw it";
  EXPECT_EQ(server.refusedCount(), 1);

  const QString socketPath = server.socketPath();
  // Masks out the owner's rights and expects nothing to remain: neither the group nor others may
  // read or write the socket.
  EXPECT_EQ(QFileInfo(socketPath).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
  server.close();
  EXPECT_FALSE(QFileInfo::exists(socketPath)) << "the socket goes with the window";
}

TEST_F(HandOverTest, SilentOrTooManySendersAreDropped) {
  int handled = 0;
  platform::qt::WindowMessageServer server(platform::newWindowId(), [&handled](const platform::WindowMessage&) {
    ++handled;
    return kCopyDataResult;
  });
  // Short, so that silent connections are dropped quickly, and set before the server starts to
  // listen.
  server.setIdleTimeout(50ms);
  ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
  const std::string path = server.socketPath().toStdString();
  std::vector<int> silent;
  // Opens one connection more than the server holds at a time and sends nothing on any of them.
  for (int i = 0; i < platform::qt::WindowMessageServer::kMaxConnections + 1; ++i) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The kernel completes the connection and queues it, so this succeeds before the server's
    // event loop has run.
    ASSERT_EQ(::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    silent.push_back(descriptor);
  }
  EXPECT_TRUE(test::serveUntil([&server] { return server.refusedCount() >= 1; }));
  // Both reasons add up in one counter: one refusal for the connection over the limit and
  // kMaxConnections for those that ran into the idle timeout.
  EXPECT_TRUE(test::serveUntil([&server] {
    return server.refusedCount() == platform::qt::WindowMessageServer::kMaxConnections + 1;
  })) << "one was over the limit, the others stayed silent";
  // Closed after the counting, so the drops above cannot come from senders that hung up.
  for (const int descriptor : silent) ::close(descriptor);
  const platform::SendResult after = send(server.window(), kCopyDataPaste, utf16(QStringLiteral("x")));
  EXPECT_EQ(after.result, kCopyDataResult) << "the window still answers: " << after.error;
  EXPECT_EQ(handled, 1);
}

TEST_F(HandOverTest, BringToFrontRestoresAMinimisedWindow) {
  startFirstInstance();
  FForm->showMinimized();
  ASSERT_TRUE(FForm->isMinimized());
  platform::WindowMessage message;
  message.message = platform::WM_BRING_TO_FRONT;
  // Sent directly, because the fixture's send() builds WM_COPYDATA messages.
  const platform::SendResult result =
      test::callWhileServing([&] { return platform::sendWindowMessage(FForm->Handle(), message, 10s); });
  EXPECT_TRUE(result.answered()) << result.error;
  // Checked right after the answer without further waiting, so the window has to be restored
  // before it answers.
  EXPECT_FALSE(FForm->isMinimized());
  EXPECT_TRUE(FForm->isVisible());
}

TEST_F(HandOverTest, SilentFirstInstanceIsGivenUpWithAMessage) {
  // Plays the first instance with an object of its own, not the global RunOnce, so
  // RunSingleInstance below acts as a later start within the same process.
  TRunOnce first(nullptr, FOptions.BlockName);
  ASSERT_TRUE(first.Check(platform::newWindowId()));
  const platform::WindowId silent = platform::newWindowId();
  first.UpdateHandle(silent, 0);
  // The listener is bound to the path where senders look for this window id. They can connect, so
  // the failure tested is a missing answer and not a missing window.
  const std::string path = platform::windowSocketPath(silent);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);  // never accepts, never answers

  // Shortens the wait and shows up in the message below: 200 ms are reported as 0.2 seconds.
  FOptions.SendTimeout = 200ms;
  SetProgramArguments({QStringLiteral("wexo"), QStringLiteral("/tmp/a.txt")});
  const InstanceOutcome outcome = RunSingleInstance(FOptions, platform::newWindowId());
  EXPECT_EQ(outcome.kind, InstanceOutcome::Kind::HandOverFailed);
  EXPECT_NE(outcome.ExitCode(), 0);
  EXPECT_EQ(outcome.Error,
            QStringLiteral("Wexo is already running, but its window did not answer within 0.2 seconds. "
                           "The files were not handed over."));
  // A start that could not hand over must not leave an instance object behind.
  EXPECT_EQ(RunOnce, nullptr);
  ::close(listener);
}

TEST_F(HandOverTest, FirstInstanceThatNeverShowsAWindowIsTakenOver) {
  // The block exists, but no window handle is ever put into it, so a later start finds an instance
  // and has nothing to send to.
  TRunOnce first(nullptr, FOptions.BlockName);
  ASSERT_TRUE(first.Check(platform::newWindowId()));
  const platform::WindowId own = platform::newWindowId();
  const InstanceOutcome outcome = RunSingleInstance(FOptions, own);
  EXPECT_EQ(outcome.kind, InstanceOutcome::Kind::FirstInstance);
  EXPECT_TRUE(outcome.TookOver);
  EXPECT_EQ(outcome.RoundsPolled, 100);
  // 100 rounds of 50 ms make 5 seconds, which the replaced Sleep only adds up.
  EXPECT_EQ(FSlept, 100 * 50ms);
  // Read through the old object, which looks at the same block: the new instance has put in its
  // own id, and its one window entry is still empty.
  const TInstanceInfo info = first.ReadInstanceInfo();
  EXPECT_EQ(info.AppWnd, own);
  EXPECT_EQ(info.WndCount, 1);
  EXPECT_EQ(info.WndList[0], 0u);

  FForm = std::make_unique<TMainForm>();
  FForm->show();
  EXPECT_EQ(first.GetWinHandle(), FForm->Handle()) << "the new first window takes entry 0";
}

TEST_F(HandOverTest, KilledFirstInstanceLeavesNothingToWaitFor) {
  // A process of its own, because it has to be killed without a chance to clean up.
  QProcess* first = startProcess(QStringLiteral(WEXO_INSTANCE_HELPER), {QStringLiteral("first"), FOptions.BlockName});
  const platform::WindowId window = waitForRegisteredWindow(first, FOptions.BlockName);
  ASSERT_NE(window, 0u) << QString::fromLocal8Bit(first->readAll()).toStdString();

  const QString work = test::qpath(FRuntime);
  // Shows that the instance was alive and answering before the kill, so the result further down is
  // due to its death.
  const ProcessResult second = runSecond({QStringLiteral("a.txt")}, work);
  EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
  EXPECT_TRUE(second.output.contains(QStringLiteral("reply=2001"))) << second.output.toStdString();

  ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
  // Waits until the killed process is really gone; before that, the start below could still find
  // it alive.
  finish(first);

  const InstanceOutcome outcome = RunSingleInstance(FOptions, platform::newWindowId());
  EXPECT_EQ(outcome.kind, InstanceOutcome::Kind::FirstInstance);
  EXPECT_EQ(outcome.RoundsPolled, 0) << "the dead instance's block counts as absent";
  EXPECT_FALSE(outcome.TookOver);
  // No pause at all, unlike a living instance without a window, which is polled for 100 rounds.
  EXPECT_EQ(FSlept, 0ms);
  ASSERT_NE(RunOnce, nullptr);
  EXPECT_TRUE(RunOnce->IsFirstInstance());
}

TEST_F(HandOverTest, ProgramStartsItsWindowAndStaysUpUntilEnded) {
  QProcess* program = startProcess(QStringLiteral(WEXO_PROGRAM), {});
  // The real program registers under its own block name, not the fixture's.
  const platform::WindowId window = waitForRegisteredWindow(program, QStringLiteral("Wexo"));
  ASSERT_NE(window, 0u) << QString::fromLocal8Bit(program->readAll()).toStdString();
  EXPECT_EQ(program->state(), QProcess::Running);

  // The same program started again with a file must hand it over and end with 0 instead of staying
  // up with a second window.
  const ProcessResult second = finish(startProcess(QStringLiteral(WEXO_PROGRAM), {QStringLiteral("a.txt")}));
  EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
  EXPECT_EQ(program->state(), QProcess::Running) << "the hand-over leaves the first running";

  // Asks the program to end with SIGTERM. Just the end itself is checked, not the exit code.
  program->terminate();
  finish(program);
  EXPECT_EQ(program->state(), QProcess::NotRunning);
}
