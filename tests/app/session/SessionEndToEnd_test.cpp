// The real program under a virtual X server, typed into as a user types: after kill -9 and a new
// start that is told Yes, every modified document (two files of one name, a document never
// saved, documents of a second window) comes back byte for byte, each window's documents in a
// window of their own; SIGTERM keeps everything for the next start, which restores without
// asking; SIGTERM while the restore question is up loses nothing. The texts are compared with the
// recovery pass the program writes at SIGTERM. Tabs are dragged with the real mouse out of the
// window into one of their own: onto the desktop, and onto another program's window standing in
// front of ours. Skips without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../AppTestSupport.h"
#include "../../common/VirtualDisplay.h"
#include "app/recovery/RecoveryStore.h"

extern char** environ;

using namespace std::chrono_literals;
using namespace wexo;

namespace {

/** A shell command's output (trailing blanks removed). */
std::string shellOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    ::pclose(pipe);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

void xdotool(const std::string& arguments) {
  const int rc = std::system(("timeout 20 xdotool " + arguments + " >/dev/null 2>&1").c_str());
  static_cast<void>(rc);
}

template <typename F>
bool waitFor(F condition, std::chrono::milliseconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return condition();
}

class SessionEndToEndTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!test::HaveProgram("Xvfb") || !test::HaveProgram("xdotool") || !test::HaveProgram("openbox")) {
      skipReason = "Xvfb, openbox or xdotool is not installed";
      return;
    }
    skipReason = test::StartVirtualDisplay(xvfb, "1280x1024x24");
    if (!skipReason.empty()) return;
    windowManager = test::SpawnQuietly({"openbox", "--sm-disable"});
    const bool managed = waitFor([] { return !shellOutput("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").empty() &&
                                             shellOutput("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos; },
                                 20s);
    if (!managed) {
      skipReason = "the window manager did not come up";
      return;
    }
    skipReason = makeProgramFolder();
  }
  static void TearDownTestSuite() {
    test::StopProcess(windowManager);
    test::StopProcess(xvfb);
    if (!programFolder.empty()) QDir(QString::fromStdString(programFolder)).removeRecursively();
  }

  /** The program in a folder of its own beside the built one, with the installation's data but
   *  no settings file: a settings file beside the program would make it keep its settings (and
   *  recovery files) there, and the built program's folder may have one. The program is a hard
   *  link, so that it finds itself in the new folder. */
  static std::string makeProgramFolder() {
    const QFileInfo built(QStringLiteral(WEXO_PROGRAM));
    QByteArray pattern = QFile::encodeName(built.absolutePath() + QStringLiteral("/../e2e-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) return "no folder for the program";
    programFolder = pattern.toStdString();
    const QString folder = QString::fromStdString(programFolder);
    program = programFolder + "/wexo";
    if (::link(WEXO_PROGRAM, program.c_str()) != 0 && !QFile::copy(built.absoluteFilePath(), QString::fromStdString(program))) {
      return "the program cannot be linked into a folder of its own";
    }
    for (const QFileInfo& entry : QDir(built.absolutePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      const QString name = entry.fileName();
      if (name == QStringLiteral("wexo") || name == QStringLiteral("Wexo.ini") || name == QStringLiteral("temp")) continue;
      QFile::link(entry.absoluteFilePath(), folder + QLatin1Char('/') + name);
    }
    return {};
  }

  void SetUp() override {
    if (!skipReason.empty()) GTEST_SKIP() << skipReason;
    ::setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", FRoot.path().c_str(), 1);
    // Short idle and pass times: a pass follows the typing within a second.
    ::setenv("WEXO_TEST_RECOVERY_TIMES", "400,800,200", 1);
    // The X keyboard library's strings are read past their ends (not ours); leaks at a kill are none.
    const char* previous = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS",
             ((previous != nullptr ? std::string(previous) + ":" : std::string()) +
              "detect_leaks=0:suppressions=" WEXO_TEST_DATA_DIR "/memo/x11_asan.supp")
                 .c_str(),
             1);
  }
  void TearDown() override {
    if (FProgram > 0) {
      ::kill(FProgram, SIGKILL);
      ::waitpid(FProgram, nullptr, 0);
      FProgram = -1;
    }
  }

  QString path(const char* relative) const { return test::qpath(FRoot) + QLatin1Char('/') + QLatin1String(relative); }
  QString write(const char* relative, const QByteArray& bytes) const {
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    return file;
  }

  /** Starts the program with `arguments` in the test's folder and waits for its window. */
  void start(const std::vector<std::string>& arguments) {
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& each : args) argv.push_back(each.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = FRoot.path() + "/program.log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, FRoot.path().c_str());
    ASSERT_EQ(posix_spawn(&FProgram, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_TRUE(waitFor([this] { return !windows().empty(); })) << "no window came up";
    std::this_thread::sleep_for(700ms);  // its first show's deferred work
  }
  /** The program's visible top-level windows, newest last. */
  std::vector<std::string> windows() const {
    const std::string ids = shellOutput("xdotool search --onlyvisible --pid " + std::to_string(FProgram) + " 2>/dev/null");
    std::vector<std::string> list;
    std::string line;
    for (const char c : ids + "\n") {
      if (c == '\n') {
        if (!line.empty()) list.push_back(line);
        line.clear();
      } else {
        line.push_back(c);
      }
    }
    return list;
  }
  std::string title(const std::string& window) const { return shellOutput("xdotool getwindowname " + window); }
  /** Focuses the window whose title holds `part` and types into it. */
  void typeInto(const std::string& titlePart, const std::string& keys, const std::string& text) {
    // The title follows the active tab once the window has dealt with the last keys.
    std::string target;
    waitFor([&] {
      for (const std::string& window : windows()) {
        if (title(window).find(titlePart) != std::string::npos) target = window;
      }
      return !target.empty();
    }, 10s);
    ASSERT_FALSE(target.empty()) << "no window titled " << titlePart;
    xdotool("windowactivate --sync " + target);
    xdotool("windowfocus --sync " + target);
    std::this_thread::sleep_for(200ms);
    if (!keys.empty()) xdotool("key --clearmodifiers " + keys);
    xdotool("type --delay 20 '" + text + "'");
  }
  int endWith(int signal) {
    ::kill(FProgram, signal);
    int status = 0;
    const bool ended = waitFor([&] { return ::waitpid(FProgram, &status, WNOHANG) == FProgram; });
    EXPECT_TRUE(ended) << "the program did not end after signal " << signal;
    if (!ended) ::kill(FProgram, SIGKILL);
    FProgram = -1;
    return status;
  }
  std::optional<app::TRecoveryPass> pass() const {
    return app::TRecoveryStore(FRoot.path() + "/config/Wexo/temp").Read();
  }
  /** The documents of the pass: path (or name) to text, modified ones only. */
  std::map<std::u16string, std::u16string> modifiedTexts() const {
    std::map<std::u16string, std::u16string> texts;
    if (const auto read = pass()) {
      for (const app::TRecoveryDocument& document : read->Documents) {
        if (!document.Modified) continue;
        texts[document.Path.empty() ? document.Name : document.Path] = document.Text != nullptr ? *document.Text : u"<lost>";
      }
    }
    return texts;
  }
  /** Waits for an idle pass to hold exactly `expected`. */
  bool waitForPass(const std::map<std::u16string, std::u16string>& expected) {
    return waitFor([&] { return modifiedTexts() == expected; });
  }
  /** A new start after a crash: the question is answered Yes (its default button). */
  void restartAndAnswerYes() {
    start({});
    // Return only to the question: typed into a document it would break its line.
    ASSERT_TRUE(waitFor([this] { return windows().size() > 1; }, 5s)) << "the start asked nothing";
    xdotool("key --clearmodifiers Return");
    std::this_thread::sleep_for(1500ms);
  }

  static inline std::string skipReason;
  static inline std::string programFolder;
  static inline std::string program;
  static inline pid_t xvfb = -1;
  static inline pid_t windowManager = -1;
  test::TemporaryFolder FRoot;
  pid_t FProgram = -1;
};

std::string dump(const std::map<std::u16string, std::u16string>& texts) {
  std::string out;
  for (const auto& [key, text] : texts) {
    out += QString::fromStdU16String(key).toStdString() + " = [" + QString::fromStdU16String(text).toStdString() + "]\n";
  }
  return out;
}

TEST_F(SessionEndToEndTest, KillNineThenYesBringsBackEveryTypedDocumentAndSigtermKeepsThemAll) {
  const QString one = write("one/same.txt", "alpha\n");
  const QString two = write("two/same.txt", "beta\n");
  start({one.toStdString(), two.toStdString()});
  // The last file opened is active; Ctrl+Tab goes round to the first; Ctrl+N makes a new one.
  typeInto("two/same.txt", "", "XY");
  typeInto("two/same.txt", "ctrl+Tab", "Q");
  typeInto("one/same.txt", "ctrl+n", "never saved");
  const std::map<std::u16string, std::u16string> expected{
      {one.toStdU16String(), u"Qalpha\n"}, {two.toStdU16String(), u"XYbeta\n"}, {u"New1.txt", u"never saved"}};
  ASSERT_TRUE(waitForPass(expected)) << dump(modifiedTexts());
  endWith(SIGKILL);

  restartAndAnswerYes();
  std::string shown;
  for (const std::string& window : windows()) shown += title(window) + " | ";
  EXPECT_EQ(windows().size(), 1U) << "no question is left: " << shown;
  endWith(SIGTERM);
  const auto afterYes = pass();
  ASSERT_TRUE(afterYes);
  EXPECT_TRUE(afterYes->SessionEnd);
  EXPECT_EQ(modifiedTexts(), expected) << dump(modifiedTexts());

  // A start after SIGTERM asks nothing; the documents are there to be kept again.
  start({});
  std::this_thread::sleep_for(1500ms);
  endWith(SIGTERM);
  EXPECT_EQ(modifiedTexts(), expected) << dump(modifiedTexts());
  // The files themselves were never written.
  QFile first(one);
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), QByteArray("alpha\n"));
}

TEST_F(SessionEndToEndTest, SigtermWhileTheRestoreQuestionIsUpLosesNothing) {
  const QString file = write("a.txt", "base\n");
  start({file.toStdString()});
  typeInto("a.txt", "", "typed ");
  const std::map<std::u16string, std::u16string> expected{{file.toStdU16String(), u"typed base\n"}};
  ASSERT_TRUE(waitForPass(expected)) << dump(modifiedTexts());
  endWith(SIGKILL);

  start({});  // the question is up now, unanswered
  std::this_thread::sleep_for(1500ms);  // longer than an idle pass
  endWith(SIGTERM);
  const auto kept = pass();
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->SessionEnd) << "nobody answered: the next start asks again";
  EXPECT_EQ(modifiedTexts(), expected) << dump(modifiedTexts());
}

TEST_F(SessionEndToEndTest, TwoWindowsComeBackAsTwoWindowsWithTheirOrderAndActiveTabs) {
  const QString a = write("a.txt", "first window\n");
  const QString c = write("c.txt", "also first\n");
  const QString b = write("b.txt", "second window\n");
  const QString d = write("d.txt", "also second\n");
  start({a.toStdString(), c.toStdString()});
  // c.txt, opened last, is active; Ctrl+Tab goes round to a.txt, which stays active.
  typeInto("c.txt", "ctrl+Tab", "1 ");
  // A later start with the new-window switch: the running program opens b.txt and d.txt in a
  // window of their own, where d.txt is active.
  const int rc = std::system((program + " /MULTI '" + b.toStdString() + "' '" + d.toStdString() + "' >/dev/null 2>&1").c_str());
  EXPECT_EQ(rc, 0);
  ASSERT_TRUE(waitFor([this] { return windows().size() == 2; })) << "no second window";
  std::this_thread::sleep_for(500ms);
  typeInto("d.txt", "", "2 ");
  const std::map<std::u16string, std::u16string> expected{{a.toStdU16String(), u"1 first window\n"},
                                                          {d.toStdU16String(), u"2 also second\n"}};
  ASSERT_TRUE(waitForPass(expected)) << dump(modifiedTexts());
  endWith(SIGKILL);

  restartAndAnswerYes();
  ASSERT_TRUE(waitFor([this] { return windows().size() == 2; }, 10s)) << "the documents did not come back in two windows";
  std::vector<std::string> titles;
  for (const std::string& window : windows()) titles.push_back(title(window));
  std::sort(titles.begin(), titles.end());
  ASSERT_EQ(titles.size(), 2U);
  EXPECT_NE(titles[0].find("a.txt"), std::string::npos) << titles[0];
  EXPECT_NE(titles[1].find("d.txt"), std::string::npos) << titles[1];
  endWith(SIGTERM);
  EXPECT_EQ(modifiedTexts(), expected) << dump(modifiedTexts());
  // Kept again as they came back: each window's documents in their order, its active tab marked.
  const auto kept = pass();
  ASSERT_TRUE(kept);
  std::string layout;
  for (const app::TRecoveryDocument& document : kept->Documents) {
    layout += std::to_string(document.Window) + ":" + QFileInfo(QString::fromStdU16String(document.Path)).fileName().toStdString() +
              (document.Active ? "*" : "") + " ";
  }
  EXPECT_EQ(layout, "0:a.txt* 0:c.txt 1:b.txt 1:d.txt* ");
}

/** The settings of a window at (left, top) of width × height, without the toolbar (only the menu
 *  bar then stands above the tab row). */
QByteArray placedWindowSettings(int left, int top, int width, int height) {
  const QString text = QStringLiteral("\uFEFF[Window]\r\nShowToolbar=0\r\nLeft=%1\r\nTop=%2\r\nWidth=%3\r\nHeight=%4\r\n")
                           .arg(left)
                           .arg(top)
                           .arg(width)
                           .arg(height);
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

/** Presses the first tab of `window` (whose title names `firstTitle` once it is active) and drags
 *  it to (toX, toY); `beforeRelease` runs there before the button is let go. False when no tab
 *  was found on the row. */
bool dragFirstTab(const std::string& window, const std::string& firstTitle, int toX, int toY,
                  const std::function<void()>& beforeRelease) {
  const std::string geometry = shellOutput("xdotool getwindowgeometry --shell " + window);
  auto value = [&geometry](const std::string& key) {
    const std::size_t at = geometry.find(key + "=");
    return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + key.size() + 1);
  };
  const int x = value("X"), y = value("Y");
  xdotool("windowactivate --sync " + window);
  // The menu bar stands above the tabs: the row is found by moving down until a click there
  // activates the first tab; a menu opened on the way is closed again.
  for (int rowY = 6; rowY < 120; rowY += 5) {
    xdotool("mousemove " + std::to_string(x + 30) + " " + std::to_string(y + rowY) + " click 1");
    std::this_thread::sleep_for(150ms);
    if (shellOutput("xdotool getwindowname " + window).find(firstTitle) == std::string::npos) {
      xdotool("key Escape");
      continue;
    }
    xdotool("mousedown 1");
    xdotool("mousemove_relative --sync 0 12");
    xdotool("mousemove_relative --sync 0 40");
    xdotool("mousemove --sync " + std::to_string(toX) + " " + std::to_string(toY));
    std::this_thread::sleep_for(300ms);
    if (beforeRelease) beforeRelease();
    xdotool("mouseup 1");
    return true;
  }
  return false;
}

TEST_F(SessionEndToEndTest, ATabDraggedOutOfTheWindowGetsAWindowOfItsOwn) {
  const QString a = write("a.txt", "stays\n");
  const QString b = write("b.txt", "leaves\n");
  write("config/Wexo/Wexo.ini", placedWindowSettings(40, 40, 700, 500));
  start({a.toStdString(), b.toStdString()});
  const std::vector<std::string> before = windows();
  ASSERT_EQ(before.size(), 1U);
  // Out onto the empty desktop.
  ASSERT_TRUE(dragFirstTab(before.front(), "a.txt", 1200, 980, {})) << "no tab found on the window's row";
  ASSERT_TRUE(waitFor([this] { return windows().size() == 2; }, 10s)) << "no window of its own";
  std::vector<std::string> titles;
  for (const std::string& window : windows()) titles.push_back(title(window));
  const bool moved = (titles[0].find("a.txt") != std::string::npos && titles[1].find("b.txt") != std::string::npos) ||
                     (titles[1].find("a.txt") != std::string::npos && titles[0].find("b.txt") != std::string::npos);
  EXPECT_TRUE(moved) << titles[0] << " | " << titles[1];
  endWith(SIGTERM);
}

TEST_F(SessionEndToEndTest, ATabDroppedOnAnotherProgramInFrontOfOurWindowGetsAWindowOfItsOwn) {
  const QString a = write("a.txt", "stays\n");
  const QString b = write("b.txt", "leaves\n");
  write("config/Wexo/Wexo.ini", placedWindowSettings(40, 40, 700, 500));
  // Another program that takes drops: a second Wexo of its own (its own settings and instance),
  // over the lower right part of ours.
  write("other/config/Wexo/Wexo.ini", placedWindowSettings(360, 260, 500, 400));
  const std::string otherRuntime = (FRoot / "other").c_str();
  const std::string otherConfig = (FRoot / "other/config").c_str();
  const std::string otherCommand = "XDG_RUNTIME_DIR='" + otherRuntime + "' XDG_CONFIG_HOME='" + otherConfig + "' exec '" + program +
                                   "' >/dev/null 2>&1";
  pid_t other = test::SpawnQuietly({"sh", "-c", otherCommand});
  ASSERT_GT(other, 0);
  std::string otherWindow;
  ASSERT_TRUE(waitFor([&] {
    otherWindow = shellOutput("xdotool search --onlyvisible --pid " + std::to_string(other) + " 2>/dev/null | head -1");
    return !otherWindow.empty();
  })) << "the other program showed no window";
  start({a.toStdString(), b.toStdString()});
  const std::vector<std::string> before = windows();
  ASSERT_EQ(before.size(), 1U);
  // Our window comes to the front when its tab is pressed; while the tab is dragged over the
  // part both windows cover, the other program's window is raised in front and takes the drop.
  const bool dragged = dragFirstTab(before.front(), "a.txt", 600, 450, [&otherWindow] {
    xdotool("windowraise " + otherWindow);
    std::this_thread::sleep_for(300ms);
    xdotool("mousemove_relative --sync 4 4");
    xdotool("mousemove_relative --sync 4 4");
    std::this_thread::sleep_for(300ms);
  });
  EXPECT_TRUE(dragged) << "no tab found on the window's row";
  const bool ownWindow = waitFor([this] { return windows().size() == 2; }, 10s);
  test::StopProcess(other);
  ASSERT_TRUE(ownWindow) << "no window of its own";
  endWith(SIGTERM);
}

// Killed at random moments around the idle passes: after every new start each modified document
// is one of the states it went through (the chunks typed so far, or fewer of them) with its
// encoding and caret, never a torn mix. Two cycles in the suite; WEXO_KILL_PASSES=100 runs the
// hundred of the acceptance run (about ten minutes).
TEST_F(SessionEndToEndTest, KilledAtRandomMomentsEveryDocumentComesBackWholeOrOlder) {
  const char* configured = std::getenv("WEXO_KILL_PASSES");
  const int cycles = configured != nullptr ? std::max(1, std::atoi(configured)) : 2;
  const QString a = write("a.txt", "base a\n");
  // UTF-16 with its byte-order mark and CR LF line breaks.
  const std::u16string bText = u"base b\r\n";
  QByteArray bBytes("\xff\xfe", 2);
  bBytes.append(reinterpret_cast<const char*>(bText.data()), static_cast<qsizetype>(bText.size() * 2));
  const QString b = write("b.txt", bBytes);
  struct Doc {
    std::u16string Key, Title, Base;
    std::vector<std::u16string> Chunks;  // typed in order at the start of the first line
  };
  std::vector<Doc> docs{{a.toStdU16String(), u"a.txt", u"base a\n", {}}, {b.toStdU16String(), u"b.txt", u"base b\r\n", {}}};
  std::srand(20261217);
  start({a.toStdString(), b.toStdString()});
  int active = 1;  // the last file opened
  int older = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    // A few chunks into one document or the other, then a kill at a random moment.
    const int chunks = 1 + std::rand() % 3;
    for (int i = 0; i < chunks; ++i) {
      const auto titleOf = [&docs](int index) { return QString::fromStdU16String(docs[static_cast<std::size_t>(index)].Title).toStdString(); };
      if (std::rand() % 2 == 0) {
        // The keys of the harness must have arrived before the model follows them (a key sent
        // while the window manager still hands the focus over is tried again).
        const std::string next = titleOf(1 - active);
        const auto arrived = [&] {
          for (const std::string& window : windows()) {
            if (title(window).find(next) != std::string::npos) return true;
          }
          return false;
        };
        bool switched = false;
        for (int attempt = 0; attempt < 3 && !switched; ++attempt) {
          typeInto(titleOf(active), "ctrl+Tab", "");
          switched = waitFor(arrived, 8s);
        }
        std::string shownWindows;
        for (const std::string& window : windows()) shownWindows += title(window) + " | ";
        ASSERT_TRUE(switched) << "the next tab did not come: " << shownWindows;
        active = 1 - active;
      }
      const std::string chunk = "c" + std::to_string(cycle) + "x" + std::to_string(i) + " ";
      typeInto(titleOf(active), "", chunk);
      docs[static_cast<std::size_t>(active)].Chunks.push_back(QString::fromStdString(chunk).toStdU16String());
      std::this_thread::sleep_for(std::chrono::milliseconds(std::rand() % 700));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::rand() % 1500));
    endWith(SIGKILL);
    const bool asked = pass().has_value();
    if (asked) {
      restartAndAnswerYes();
    } else {
      start({a.toStdString(), b.toStdString()});  // no pass yet: nothing to restore
    }
    // What came back, read from the pass SIGTERM writes.
    endWith(SIGTERM);
    const auto kept = pass();
    ASSERT_TRUE(kept) << "cycle " << cycle;
    for (Doc& doc : docs) {
      const app::TRecoveryDocument* found = nullptr;
      for (const app::TRecoveryDocument& each : kept->Documents) {
        if (each.Path == doc.Key) found = &each;
      }
      ASSERT_NE(found, nullptr) << "cycle " << cycle << ": " << QString::fromStdU16String(doc.Title).toStdString() << " is gone";
      const std::u16string text = found->Text != nullptr ? *found->Text : doc.Base;
      ASSERT_TRUE(found->CopyError.empty()) << QString::fromStdU16String(found->CopyError).toStdString();
      // The longest run of chunks the text holds, all of them in order before the base.
      std::u16string prefix;
      std::size_t kept_chunks = 0;
      bool whole = text == doc.Base;
      for (std::size_t j = 0; j < doc.Chunks.size(); ++j) {
        prefix += doc.Chunks[j];
        if (text == prefix + doc.Base) {
          whole = true;
          kept_chunks = j + 1;
        }
      }
      std::u16string model;
      for (const std::u16string& chunk : doc.Chunks) model += chunk;
      const auto shown = [](std::u16string value) {
        return QString::fromStdU16String(value).replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n")).toStdString();
      };
      ASSERT_TRUE(whole) << "cycle " << cycle << (asked ? " (restored)" : " (no pass)") << ": a torn text [" << shown(text)
                         << "], typed [" << shown(model) << "], code page " << found->CodePage << ", line breaks "
                         << found->TextType;
      if (kept_chunks < doc.Chunks.size()) ++older;
      doc.Chunks.resize(kept_chunks);
      std::u16string typed;
      for (const std::u16string& chunk : doc.Chunks) typed += chunk;
      if (!doc.Chunks.empty()) {
        EXPECT_EQ(found->CaretY, 0);
        EXPECT_EQ(found->CaretX, static_cast<int>(typed.size())) << "cycle " << cycle;
      }
      if (doc.Title == u"b.txt") {
        EXPECT_EQ(found->CodePage, 1200);
        EXPECT_TRUE(found->UseBOM);
      }
    }
    // On again: the session's end keeps them, so the start asks nothing.
    start({});
    active = -1;
    for (const std::string& window : windows()) {
      const std::string name = title(window);
      if (name.find("a.txt") != std::string::npos) active = 0;
      if (name.find("b.txt") != std::string::npos) active = 1;
    }
    ASSERT_GE(active, 0) << "no document active after the restore";
  }
  RecordProperty("OlderStates", older);
  endWith(SIGKILL);
}

}  // namespace
