// The recovery files: every modified document comes back as it was, under names that cannot
// collide, in private files, whole or reported, and never half of one pass with half of another.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../common/TemporaryFolder.h"
#include "app/recovery/RecoveryStore.h"
#include "platform/PrivateFiles.h"

namespace wexo::app {
namespace {

using test::TemporaryFolder;

std::shared_ptr<const std::u16string> shared(std::u16string text) {
  return std::make_shared<const std::u16string>(std::move(text));
}

// A document with unsaved changes, which the store has to keep a copy of. All fields not set here,
// the disk stamp among them, keep their defaults.
TRecoveryDocument modified(std::u16string name, std::u16string path, std::u16string text) {
  TRecoveryDocument document;
  document.Name = std::move(name);
  document.Path = std::move(path);
  document.Modified = true;
  document.Text = shared(std::move(text));
  return document;
}

// Uses lstat, so a link would show its own mode and not that of its target. The mask also keeps
// the set-id and sticky bits, so a stray one fails the comparison. If the path is missing, the
// failure is recorded and 0 is returned.
int modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return static_cast<int>(info.st_mode & 07777);
}

// Reads in binary so that the byte order mark and line ends arrive unchanged. A file that cannot
// be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(RecoveryStore, EveryDocumentComesBackAsItWasWhateverItsName) {
  TemporaryFolder folder;
  TRecoveryStore store(folder / "temp");
  // Names alike, names of the store's own files, names that would break a line-based list.
  const std::u16string lone = std::u16string(u"a") + char16_t(0xD800) + u"b";
  // The texts mix all three kinds of line break and contain a lone surrogate and null characters,
  // which a detour through UTF-8 or C strings would lose. The path with "%25" and "%0A" must not
  // be unescaped once too often. The last document has neither path nor text.
  struct Case {
    std::u16string Name, Path, Text;
  } cases[] = {
      {u"notes.txt", u"/one/notes.txt", u"first\r\nsecond\nthird\rfourth"},
      {u"notes.txt", u"/two/notes.txt", u"other notes"},
      {u"_left.ini", u"/d/_left.ini", u"[0]\r\nPath=/etc/passwd\r\n"},
      {u"_current", u"/d/_current", u"pass-AAAAAA\n"},
      {u"_elevated.txt", u"/d/_elevated.txt", u"1"},
      {u"a\r\n[1]\r\nPath=/x", u"/d/a\r\n[1]\r\nPath=/x", u"line breaks in the name"},
      {u"100%.txt", u"/d/100%25|%0A.txt", lone + std::u16string(3, u'\0') + u"\u2028end"},
      {u"New1.txt", u"", u""},
  };
  TRecoveryPass pass;
  for (const Case& each : cases) pass.Documents.push_back(modified(each.Name, each.Path, each.Text));
  // An unmodified document has no text of its own to save; only its entry in the list has to come
  // back, with its code page, caret and scroll position.
  TRecoveryDocument plain;
  plain.Name = u"plain.txt";
  plain.Path = u"/d/plain.txt";
  // The fourth value is the time in nanoseconds, with digits down to the last place, so that
  // rounding it to seconds or milliseconds on the way would be noticed below.
  plain.DiskStamp = platform::FileStamp{1, 2, 77, 1'700'000'000'123'456'789, 0};
  plain.CodePage = 1252;
  plain.UseBOM = true;
  plain.TextType = 2;
  plain.CaretX = 5;
  plain.CaretY = 40;
  plain.TopLine = 30;
  pass.Documents.push_back(plain);

  const TRecoveryWriteResult result = store.Write(pass);
  ASSERT_EQ(result.Status, TRecoveryWriteResult::TStatus::Written) << QString::fromStdU16String(result.Message).toStdString();
  ASSERT_TRUE(store.HasRecovery());
  const std::optional<TRecoveryPass> read = store.Read();
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->SessionEnd);
  ASSERT_EQ(read->Documents.size(), pass.Documents.size());
  // Runs over the cases only; the unmodified document was added after them and is checked on its
  // own below.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TRecoveryDocument& back = read->Documents[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(back.Name, cases[i].Name);
    EXPECT_EQ(back.Path, cases[i].Path);
    EXPECT_TRUE(back.Modified);
    EXPECT_TRUE(back.CopyError.empty()) << QString::fromStdU16String(back.CopyError).toStdString();
    // An empty modified document must come back as a pointer to an empty text. A null pointer
    // means that there is no text, as for the unmodified document below.
    ASSERT_NE(back.Text, nullptr);
    EXPECT_EQ(*back.Text, cases[i].Text);
  }
  const TRecoveryDocument& back = read->Documents.back();
  EXPECT_FALSE(back.Modified);
  EXPECT_EQ(back.Text, nullptr);
  EXPECT_TRUE(back.Copy.empty());
  ASSERT_TRUE(back.DiskStamp.has_value());
  EXPECT_EQ(back.DiskStamp->modifiedNs, plain.DiskStamp->modifiedNs);
  EXPECT_EQ(back.DiskStamp->size, 77);
  EXPECT_EQ(back.CodePage, 1252);
  EXPECT_TRUE(back.UseBOM);
  EXPECT_EQ(back.TextType, 2);
  EXPECT_EQ(back.CaretX, 5);
  EXPECT_EQ(back.CaretY, 40);
  EXPECT_EQ(back.TopLine, 30);

  // Only the store's own names lie in the pass, whatever the documents are called.
  const std::string pass0 = store.CurrentPassFolder();
  for (const std::string& name : platform::folderNames(pass0)) {
    EXPECT_TRUE(name == "_left.ini" || name.starts_with("copy-")) << name;
  }
}

TEST(RecoveryStore, FilesArePrivateAndTheListKeepsItsFormat) {
  TemporaryFolder folder;
  TRecoveryStore store(folder / "temp");
  TRecoveryPass pass;
  // Set here so that the last check can show that the mark survives writing and reading.
  pass.SessionEnd = true;
  pass.Documents.push_back(modified(u"a.txt", u"/d/a.txt", u"text"));
  ASSERT_EQ(store.Write(pass).Status, TRecoveryWriteResult::TStatus::Written);
  const std::string current = store.CurrentPassFolder();
  // Folders are open to their owner only, and files can be read and written by the owner only,
  // because the copies hold unsaved text.
  EXPECT_EQ(modeOf(folder / "temp"), 0700);
  EXPECT_EQ(modeOf(current), 0700);
  EXPECT_EQ(modeOf(current + "/_left.txt"), 0600);
  EXPECT_EQ(modeOf(current + "/copy-0.u16"), 0600);
  EXPECT_EQ(modeOf(folder / "temp/_current"), 0600);
  const std::string list = slurp(current + "/_left.txt");
  // The list begins with a UTF-8 byte order mark, ends its lines with CR LF and writes true as -1.
  // The helper recorded no disk stamp, and DateTime is 0.
  EXPECT_TRUE(list.starts_with("\xEF\xBB\xBF[0]\r\nName=a.txt\r\nPath=/d/a.txt\r\nRemote=\r\nModified=-1\r\nDateTime=0\r\n"))
      << list;
  EXPECT_TRUE(store.Read()->SessionEnd);
}

TEST(RecoveryStore, DamagedOrMissingCopiesAreReportedNeverShown) {
  // Each row damages the first document's copy in its own way and names the error that Read must
  // report for it. The lambdas capture nothing, so they convert to plain function pointers.
  struct Damage {
    const char* What;
    void (*Apply)(const std::string& copy);
    const char16_t* Reported;
  } damages[] = {
      {"one unit changed",
       [](const std::string& copy) {
         // Opening for both reading and writing keeps the rest of the file. One byte is
         // overwritten and the length stays the same, so only the checksum can reveal the change.
         std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(6);
         file.put('X');
       },
       u"the copy is damaged"},
      {"cut short", [](const std::string& copy) { ASSERT_EQ(::truncate(copy.c_str(), 4), 0); }, u"the copy is incomplete"},
      {"removed", [](const std::string& copy) { ASSERT_EQ(::unlink(copy.c_str()), 0); }, u"the copy is missing"},
      {"replaced by a link",
       [](const std::string& copy) {
         // The link leads to another file on the system. It must not be followed, or foreign
         // content would appear as the document's text; the copy counts as missing instead.
         ASSERT_EQ(::unlink(copy.c_str()), 0);
         ASSERT_EQ(::symlink("/etc/hostname", copy.c_str()), 0);
       },
       u"the copy is missing"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.What);
    TemporaryFolder folder;
    TRecoveryStore store(folder / "temp");
    TRecoveryPass pass;
    pass.Documents.push_back(modified(u"a.txt", u"/d/a.txt", u"the unsaved text"));
    // The second copy is left alone and has to come back whole: one damaged copy must not cost the
    // other documents.
    pass.Documents.push_back(modified(u"b.txt", u"/d/b.txt", u"kept"));
    ASSERT_EQ(store.Write(pass).Status, TRecoveryWriteResult::TStatus::Written);
    damage.Apply(store.CurrentPassFolder() + "/copy-0.u16");
    const auto read = store.Read();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Documents[0].Text, nullptr);
    EXPECT_EQ(read->Documents[0].CopyError, damage.Reported);
    ASSERT_NE(read->Documents[1].Text, nullptr);
    EXPECT_EQ(*read->Documents[1].Text, u"kept");
  }
}

TEST(RecoveryStore, ACopyThatCannotBeWrittenIsNamedInTheList) {
  TemporaryFolder folder;
  TRecoveryStore store(folder / "temp");
  TRecoveryPass pass;
  pass.Documents.push_back(modified(u"small.txt", u"/d/small.txt", u"fits"));
  pass.Documents.push_back(modified(u"big.txt", u"/d/big.txt", std::u16string(4000, u'x')));
  // A file-size limit makes the big copy fail part-way, as a full disk would.
  struct sigaction ignore {}, old {};
  // SIGXFSZ ends the process by default. With the signal ignored, a write beyond the limit returns
  // an error instead, which the store can then handle.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
  rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  // The big text has 4000 units of two bytes, 8000 bytes in all, and runs into the limit, while
  // the small copy stays far below it. Only the soft limit is lowered, so that it can be raised
  // again afterwards without special rights.
  limited.rlim_cur = 2000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const TRecoveryWriteResult result = store.Write(pass);
  // Restored before any result is checked, because the limit holds for the whole process and would
  // also hit later files.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  ::sigaction(SIGXFSZ, &old, nullptr);

  // A copy that fails does not fail the pass. The status stays Written, and the error is found in
  // the entry of the document concerned, so callers must look at both.
  ASSERT_EQ(result.Status, TRecoveryWriteResult::TStatus::Written);
  EXPECT_FALSE(result.Written[1].CopyError.empty());
  const auto read = store.Read();
  ASSERT_TRUE(read.has_value());
  ASSERT_NE(read->Documents[0].Text, nullptr);
  EXPECT_EQ(read->Documents[1].Text, nullptr);
  // The error has to be in the list itself, so that a later start can tell the user which text was
  // lost.
  EXPECT_FALSE(read->Documents[1].CopyError.empty());
  // No piece of the failed copy is left behind.
  for (const std::string& name : platform::folderNames(store.CurrentPassFolder())) EXPECT_NE(name, "copy-1.u16");
}

TEST(RecoveryStore, AStoppedPassKeepsThePreviousOneWhole) {
  TemporaryFolder folder;
  TRecoveryStore store(folder / "temp");
  TRecoveryPass first;
  first.Documents.push_back(modified(u"a.txt", u"/d/a.txt", u"first pass"));
  ASSERT_EQ(store.Write(first).Status, TRecoveryWriteResult::TStatus::Written);
  const std::string firstFolder = store.CurrentPassFolder();

  TRecoveryPass second;
  second.Documents.push_back(modified(u"a.txt", u"/d/a.txt", u"second pass"));
  // The flag is already set when Write begins, so this pass can never become the current one.
  const std::atomic<bool> stop{true};
  EXPECT_EQ(store.Write(second, &stop).Status, TRecoveryWriteResult::TStatus::Stopped);
  // The stopped pass must neither move the pointer to the current pass nor leave a folder behind,
  // as the count of names below shows.
  EXPECT_EQ(store.CurrentPassFolder(), firstFolder);
  EXPECT_EQ(platform::folderNames(folder / "temp").size(), 3u);  // _current, .lock and the pass
  EXPECT_EQ(*store.Read()->Documents[0].Text, u"first pass");

  // The next pass replaces it, and the folder of the first goes.
  ASSERT_EQ(store.Write(second).Status, TRecoveryWriteResult::TStatus::Written);
  EXPECT_NE(store.CurrentPassFolder(), firstFolder);
  // The old folder may go only after the new pass has become the current one; otherwise a stop in
  // between would leave no pass at all.
  EXPECT_FALSE(platform::isPrivateFolder(firstFolder));
  EXPECT_EQ(*store.Read()->Documents[0].Text, u"second pass");
}

TEST(RecoveryStore, AnUnchangedCopyIsCarriedOverWithoutWritingItAgain) {
  TemporaryFolder folder;
  TRecoveryStore store(folder / "temp");
  TRecoveryPass first;
  first.Documents.push_back(modified(u"a.txt", u"/d/a.txt", u"unchanged since"));
  const TRecoveryWriteResult written = store.Write(first);
  ASSERT_EQ(written.Status, TRecoveryWriteResult::TStatus::Written);

  TRecoveryPass second;
  // The new document comes first, so the carried one moves from place 0 to place 1 and its copy
  // has to change its name from copy-0.u16 to copy-1.u16.
  second.Documents.push_back(modified(u"new.txt", u"/d/new.txt", u"a new one first"));
  TRecoveryDocument carried = first.Documents[0];
  // Without a text the store cannot write the copy anew and has to take over the one named in
  // ReuseCopy. Length and checksum come from the first result, because Read compares the copy with
  // them.
  carried.Text = nullptr;
  carried.ReuseCopy = written.Written[0].Copy;
  carried.CopyUnits = written.Written[0].CopyUnits;
  carried.CopyHash = written.Written[0].CopyHash;
  second.Documents.push_back(carried);
  ASSERT_EQ(store.Write(second).Status, TRecoveryWriteResult::TStatus::Written);
  const auto read = store.Read();
  // The folder of the first pass goes once the second is current, so the text can be read here
  // only if its copy was brought into the new pass.
  ASSERT_NE(read->Documents[1].Text, nullptr);
  EXPECT_EQ(*read->Documents[1].Text, u"unchanged since");
  EXPECT_EQ(read->Documents[1].Copy, "copy-1.u16");
}

TEST(RecoveryStore, OnlyAPassOfOursCounts) {
  TemporaryFolder folder;
  TRecoveryStore store(folder / "temp");
  TRecoveryPass pass;
  pass.Documents.push_back(modified(u"a.txt", u"/d/a.txt", u"text"));
  ASSERT_EQ(store.Write(pass).Status, TRecoveryWriteResult::TStatus::Written);
  const std::string current = store.CurrentPassFolder();
  const std::string pointer = folder / "temp/_current";
  // The pointer file names the current pass. Each of these values would lead out of the folder or
  // to something that is not a pass, so it has to count as no recovery at all.
  struct Plant {
    const char* What;
    std::string Pointer;
  } plants[] = {{"a path out of the folder", "../../etc\n"}, {"an absolute path", "/tmp\n"}, {"another name", "x-AAAAAA\n"}};
  for (const Plant& plant : plants) {
    SCOPED_TRACE(plant.What);
    platform::replacePrivateFile(pointer, plant.Pointer);
    EXPECT_FALSE(store.HasRecovery());
    EXPECT_FALSE(store.Read().has_value());
  }
  // A pass folder others may enter is not trusted.
  platform::replacePrivateFile(pointer, current.substr(current.rfind('/') + 1) + "\n");
  // With the true name back in place the pass is found again, which shows that the refusals above
  // came from the pointer and not from a lost pass.
  ASSERT_TRUE(store.HasRecovery());
  ASSERT_EQ(::chmod(current.c_str(), 0755), 0);
  EXPECT_FALSE(store.HasRecovery());
  ASSERT_EQ(::chmod(current.c_str(), 0700), 0);
  // A marker planted beside the passes changes nothing.
  std::ofstream(folder / "temp/_elevated.txt") << "1";
  std::ofstream(folder / "temp/_QueryEndSession.txt") << "1";
  // The end of the session is known from the pass itself, so a file lying beside it cannot pretend
  // one.
  EXPECT_FALSE(store.Read()->SessionEnd);

  // Clear takes the planted files along with the passes; only the lock file stays.
  store.Clear();
  EXPECT_FALSE(store.HasRecovery());
  for (const std::string& name : platform::folderNames(folder / "temp")) EXPECT_EQ(name, ".lock");
}

TEST(RecoveryStore, AKilledWriterLeavesAWholePass) {
  // A child writes passes without end; killed at random moments, the store must always hold one
  // whole pass: every copy present, of the right length and checksum, all of one generation.
  TemporaryFolder folder;
  const std::string temp = folder / "temp";
  // The fixed seed gives the same delays on every run, though the point inside a pass that a kill
  // hits still depends on the machine.
  std::mt19937 random(20261217);
  constexpr int kDocuments = 4;
  // The letter repeats after 26 generations, so the number on the last line is what identifies a
  // text exactly. The length grows with the document, from 200,000 units to 350,000 for the
  // fourth, which gives a kill enough time to land inside a pass.
  const auto textOf = [](int generation, int document) {
    std::u16string text(200'000 + document * 50'000, u'a' + static_cast<char16_t>(generation % 26));
    const std::string number = std::to_string(generation);
    text += u"\r\n" + std::u16string(number.begin(), number.end());
    return text;
  };
  int generation = 0;
  int wholeSeen = 0;
  for (int round = 0; round < 12; ++round) {
    const int start = generation;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must never leave this block, or it would go on to run the remaining tests a second
    // time. It writes until it is killed, and a failed write ends it with code 3 through _exit,
    // which skips the parent's exit handlers.
    if (child == 0) {
      TRecoveryStore store(temp);
      for (int g = start;; ++g) {
        TRecoveryPass pass;
        for (int d = 0; d < kDocuments; ++d) {
          pass.Documents.push_back(modified(u"d" + std::u16string(1, u'0' + d), u"/d", textOf(g, d)));
        }
        if (store.Write(pass).Status != TRecoveryWriteResult::TStatus::Written) ::_exit(3);
      }
    }
    // Each round gives the writer time for a pass or two, and kills it somewhere inside one.
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(20'000, 400'000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exit with code 3 is not an end by signal, so a write that failed in the child is reported
    // here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    // A new store opens the folder just as the killed writer left it, as the next start of the
    // program would.
    TRecoveryStore store(temp);
    const auto read = store.Read();
    if (!read) continue;  // killed before its first pass was whole
    ASSERT_EQ(read->Documents.size(), static_cast<std::size_t>(kDocuments));
    const std::u16string& last = *read->Documents[0].Text;
    // The generation is the number after the last line feed. It is taken from the first document
    // and then expected in all four, so a pass mixed from two generations fails.
    const int seen = std::stoi(std::string(last.begin() + static_cast<std::ptrdiff_t>(last.rfind(u'\n')) + 1, last.end()));
    for (int d = 0; d < kDocuments; ++d) {
      ASSERT_NE(read->Documents[d].Text, nullptr) << round << " " << d;
      EXPECT_EQ(*read->Documents[d].Text, textOf(seen, d));
    }
    ++wholeSeen;
    generation = seen + 1000;  // each round's child writes generations of its own
  }
  EXPECT_GT(wholeSeen, 0) << "no writer lived long enough to finish a pass";
}

TEST(RecoveryStore, DiskTimesAreComparedExactly) {
  TRecoveryDocument document;
  // The third value is the size and the fourth the time in nanoseconds; the rows below change one
  // of them at a time.
  document.DiskStamp = platform::FileStamp{0, 0, 10, 1'000'000'000'000, 0};
  // Any difference in time or size counts as a change, even a single nanosecond. A file that is
  // gone does not count as changed, so callers have to deal with that case separately.
  struct Case {
    const char* What;
    std::optional<platform::FileStamp> Now;
    bool Changed;
  } cases[] = {
      {"the same", platform::FileStamp{0, 0, 10, 1'000'000'000'000, 0}, false},
      {"one nanosecond later", platform::FileStamp{0, 0, 10, 1'000'000'000'001, 0}, true},
      {"two seconds later", platform::FileStamp{0, 0, 10, 1'002'000'000'000, 0}, true},
      {"same time, other size", platform::FileStamp{0, 0, 11, 1'000'000'000'000, 0}, true},
      {"file gone", std::nullopt, false},
  };
  for (const Case& each : cases) EXPECT_EQ(DiskFileChanged(document, each.Now), each.Changed) << each.What;
  // Without a recorded stamp there is nothing to compare with, so even a row that counted as
  // changed above no longer does.
  document.DiskStamp.reset();
  EXPECT_FALSE(DiskFileChanged(document, cases[1].Now)) << "nothing recorded";
}

TEST(RecoveryStore, OpenFilesValueCannotBeSplitByAName) {
  // The names contain the separator itself, an escape sequence as plain text, a line feed and
  // brackets. "100%7C.txt" must come back with its "%7C" and not with a "|".
  const std::vector<std::u16string> paths = {u"/d/a.txt", u"/d/a|/C|b.txt", u"/d/100%7C.txt", u"/d/two\nlines", u"/d/[x]"};
  const std::u16string value = JoinOpenFiles(paths);
  // The joined value has to fit on one line of a settings file, so the line feed in the fourth
  // name must be escaped.
  EXPECT_EQ(value.find(u'\n'), std::u16string::npos);
  EXPECT_EQ(SplitOpenFiles(value), paths);
  // Values written before escaping read as they always did.
  EXPECT_EQ(SplitOpenFiles(u"/d/a.txt||/d/b.txt|"), (std::vector<std::u16string>{u"/d/a.txt", u"/d/b.txt"}));
  // A percent sign that does not begin an escape sequence stays as it is: ".t" is no pair of
  // hexadecimal digits.
  EXPECT_EQ(SplitOpenFiles(u"/d/50%.txt"), (std::vector<std::u16string>{u"/d/50%.txt"}));
  EXPECT_EQ(UnescapeListValue(EscapeListValue(u"a%0Ab\r\n%")), u"a%0Ab\r\n%");
}

}  // namespace
}  // namespace wexo::app
