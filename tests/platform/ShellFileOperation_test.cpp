// File operations as the desktop's file manager does them: move, copy, delete (for good or to the
// freedesktop.org trash) and rename, with wildcards, folders and questions before replacing.
#include "platform/ShellFileOperation.h"

#include "../common/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <cctype>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace wexo::platform;

namespace {

// Runs shellFileOperation and moveToTrash on real files and checks both the returned result and
// what is left at source and destination. A call names the operation, the sources, the
// destinations and FOF_ flags, and may pass a callback that answers questions. A declined question
// is no failure: ok stays true and anyAborted is set. XDG_DATA_HOME points into the test's folder,
// so trashed files land there and not in the user's own trash.
class ShellFileOperationTest : public ::testing::Test {
protected:
  std::string path(const std::string& name) const { return FFolder + "/" + name; }
  void put(const std::string& name, const std::string& bytes) const {
    fs::create_directories(fs::path(path(name)).parent_path());
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, so tests check for absence with exists and not with
  // this.
  std::string get(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Looks at the name itself without following links, so a dangling link counts as existing.
  bool exists(const std::string& name) const { return fs::exists(fs::symlink_status(path(name))); }
  // A fresh folder on another file system than the test's (removed by the caller); nothing when
  // there is none.
  std::optional<std::string> folderElsewhere() const {
    struct stat here {};
    struct stat shm {};
    // Different device numbers mean different file systems. If the test's folder is itself on the
    // one behind /dev/shm, a move would be a plain rename and prove nothing.
    if (::stat(FFolder.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
      return std::nullopt;
    }
    // mkdtemp replaces the six X in place, so the string must be writable and holds the real name
    // afterwards.
    std::string folder = "/dev/shm/wexo-shell-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) return std::nullopt;
    return folder;
  }

  wexo::test::TemporaryFolder FTemporary;
  const std::string FFolder = FTemporary.path();
  // Has to be declared after FFolder, whose value it uses. It is also destroyed before the
  // temporary folder, so the variable never names a removed folder.
  wexo::test::ScopedEnvironment FDataHome{"XDG_DATA_HOME", FFolder + "/data"};
};

constexpr unsigned kQuiet = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;

}  // namespace

TEST_F(ShellFileOperationTest, CopiesFilesAndFoldersIntoAFolderKeepingModeAndTime) {
  put("a.txt", "alpha");
  put("tree/sub/b.txt", "beta");
  ::chmod(path("a.txt").c_str(), 0640);
  // Two days back, so a copy that simply got the current time would not pass the comparison below.
  fs::last_write_time(path("a.txt"), fs::last_write_time(path("a.txt")) - std::chrono::hours(48));
  fs::create_directory(path("target"));
  const ShellResult result =
      shellFileOperation(ShellOperation::Copy, {path("a.txt"), path("tree")}, {path("target")}, kQuiet);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(get("target/a.txt"), "alpha");
  EXPECT_EQ(get("target/tree/sub/b.txt"), "beta");
  EXPECT_EQ(get("a.txt"), "alpha") << "the source stays";
  struct stat info {};
  ASSERT_EQ(::stat(path("target/a.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(fs::last_write_time(path("target/a.txt")), fs::last_write_time(path("a.txt")));
}

TEST_F(ShellFileOperationTest, DestinationsForOneSourceAndForEach) {
  put("a.txt", "a");
  put("b.txt", "b");
  // The destination does not exist, so with one source it is taken as the new file's name and not
  // as a folder to create.
  ShellResult result = shellFileOperation(ShellOperation::Copy, {path("a.txt")}, {path("renamed.txt")}, kQuiet);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(get("renamed.txt"), "a") << "a single source onto a name that is not a folder";
  // The flag pairs sources and destinations by position: a.txt goes to x.txt and b.txt to y.txt.
  result = shellFileOperation(ShellOperation::Copy, {path("a.txt"), path("b.txt")}, {path("x.txt"), path("y.txt")},
                              kQuiet | FOF_MULTIDESTFILES);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(get("x.txt"), "a");
  EXPECT_EQ(get("y.txt"), "b");
  result = shellFileOperation(ShellOperation::Copy, {path("a.txt"), path("b.txt")}, {path("new folder")}, kQuiet);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(get("new folder/a.txt"), "a") << "several sources go into a folder, made when missing";
  EXPECT_EQ(get("new folder/b.txt"), "b");
}

TEST_F(ShellFileOperationTest, ReplacingAsksFirst) {
  put("a.txt", "new");
  put("target/a.txt", "old");
  std::vector<std::string> questions;
  bool answer = false;
  // Captures answer by reference, so the same callback says No to the first operation and Yes to
  // the second.
  const ShellConfirm confirm = [&](const std::string& question) {
    questions.push_back(question);
    return answer;
  };
  // Flags of 0 leave questions on; kQuiet would replace the file without calling the callback.
  ShellResult result = shellFileOperation(ShellOperation::Copy, {path("a.txt")}, {path("target")}, 0, confirm);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.anyAborted);
  EXPECT_EQ(get("target/a.txt"), "old") << "No keeps the existing file";
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "The destination already contains \"a.txt\". Replace it?");
  answer = true;
  result = shellFileOperation(ShellOperation::Move, {path("a.txt")}, {path("target")}, 0, confirm);
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_FALSE(result.anyAborted);
  EXPECT_EQ(get("target/a.txt"), "new");
  EXPECT_FALSE(exists("a.txt"));
}

TEST_F(ShellFileOperationTest, CollisionsAndCopiesOntoThemselvesGetNewNames) {
  put("a.txt", "new");
  put("target/a.txt", "old");
  // The number goes before the extension, so a.txt becomes "a (2).txt" and keeps its type.
  ShellResult result =
      shellFileOperation(ShellOperation::Copy, {path("a.txt")}, {path("target")}, kQuiet | FOF_RENAMEONCOLLISION);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(get("target/a.txt"), "old");
  EXPECT_EQ(get("target/a (2).txt"), "new");
  // The rename flag is absent here. A file copied into its own folder gets a new name regardless,
  // since opening it as its own destination would empty it before it was read.
  result = shellFileOperation(ShellOperation::Copy, {path("a.txt")}, {FFolder}, kQuiet);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(get("a.txt"), "new") << "copying a file onto itself never truncates it";
  EXPECT_EQ(get("a (2).txt"), "new");
}

TEST_F(ShellFileOperationTest, FolderIntoItselfIsRefused) {
  put("tree/a.txt", "a");
  // The destination lies inside the source, so a copy that went ahead would keep meeting its own
  // output.
  const ShellResult result = shellFileOperation(ShellOperation::Copy, {path("tree")}, {path("tree/inner")}, kQuiet);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("into itself"), std::string::npos) << result.error;
}

TEST_F(ShellFileOperationTest, MovingMergesFoldersAndAcrossFileSystems) {
  put("from/a.txt", "a");
  put("from/sub/b.txt", "b");
  put("to/from/c.txt", "c");
  // to/from already exists, so the folders are merged: a.txt and sub join c.txt, and the emptied
  // source folder goes away.
  ShellResult result = shellFileOperation(ShellOperation::Move, {path("from")}, {path("to")}, kQuiet);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(get("to/from/a.txt"), "a");
  EXPECT_EQ(get("to/from/sub/b.txt"), "b");
  EXPECT_EQ(get("to/from/c.txt"), "c");
  EXPECT_FALSE(exists("from"));

  const std::optional<std::string> elsewhere = folderElsewhere();
  // The merge above has been checked by now; only the second half needs another file system.
  if (!elsewhere) GTEST_SKIP() << "no second file system to move to";
  const std::string& other = *elsewhere;
  // A rename cannot cross file systems, so the tree has to be copied and the source deleted
  // afterwards.
  result = shellFileOperation(ShellOperation::Move, {path("to/from")}, {other}, kQuiet);
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(fs::exists(other + "/from/sub/b.txt"));
  EXPECT_FALSE(exists("to/from"));
  // This folder lies outside the fixture's temporary folder, which therefore does not clean it up.
  fs::remove_all(other);
}

TEST_F(ShellFileOperationTest, MovingOntoAFileOfAnotherFileSystemAsksOnce) {
  const std::optional<std::string> elsewhere = folderElsewhere();
  if (!elsewhere) GTEST_SKIP() << "no second file system to move to";
  const std::string& other = *elsewhere;
  std::ofstream(other + "/a.txt", std::ios::binary) << "old";
  put("a.txt", "new");
  // Only the first answer is a yes: a second question would find the copy declined after the
  // move was agreed, and the source gone.
  int questions = 0;
  // Says yes once and no from then on, so a repeated question would change the outcome as well as
  // the count.
  const ShellConfirm confirm = [&questions](const std::string&) { return ++questions == 1; };
  const ShellResult result = shellFileOperation(ShellOperation::Move, {path("a.txt")}, {other}, 0, confirm);
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(questions, 1);
  std::ifstream moved(other + "/a.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(moved), {}), "new");
  EXPECT_FALSE(exists("a.txt"));
  fs::remove_all(other);
}

TEST_F(ShellFileOperationTest, DeletesWildcardFilesOnlyAndAsksFirst) {
  put("temp/_left.txt", "1");
  put("temp/copy", "2");
  put("temp/.hidden", "3");
  put("temp/sub/keep.txt", "4");
  bool asked = false;
  // The callback's comma expression first notes that it was asked, then answers No.
  ShellResult result = shellFileOperation(ShellOperation::Delete, {path("temp/*.*")}, {}, FOF_FILESONLY,
                                          [&](const std::string&) { return asked = true, false; });
  EXPECT_TRUE(asked);
  EXPECT_TRUE(result.anyAborted);
  EXPECT_TRUE(exists("temp/copy")) << "No deletes nothing";

  // No callback is passed this time, and the files go without a question.
  result = shellFileOperation(ShellOperation::Delete, {path("temp/*.*")}, {}, 0x494);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_FALSE(exists("temp/_left.txt"));
  EXPECT_FALSE(exists("temp/copy")) << "\"*.*\" also matches names without a dot";
  EXPECT_FALSE(exists("temp/.hidden"));
  EXPECT_EQ(get("temp/sub/keep.txt"), "4") << "folders stay with files only";
  EXPECT_FALSE(fs::exists(path("data/Trash"))) << "not to the trash";

  result = shellFileOperation(ShellOperation::Delete, {path("temp")}, {}, kQuiet);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_FALSE(exists("temp")) << "a named folder goes whole";
  // A source that does not exist is an error even with kQuiet, which silences questions and
  // messages but not the result.
  result = shellFileOperation(ShellOperation::Delete, {path("missing.txt")}, {}, kQuiet);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("Cannot find"), std::string::npos) << result.error;
}

TEST_F(ShellFileOperationTest, DeletesToTheTrashWithTrashInfo) {
  put("docs/a b%.txt", "first");
  put("docs/sub/x", "folder content");
  ShellResult result = shellFileOperation(ShellOperation::Delete, {path("docs/a b%.txt"), path("docs/sub")}, {},
                                          kQuiet | FOF_ALLOWUNDO);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_FALSE(exists("docs/a b%.txt"));
  EXPECT_EQ(get("data/Trash/files/a b%.txt"), "first");
  EXPECT_EQ(get("data/Trash/files/sub/x"), "folder content");

  const std::string info = get("data/Trash/info/a b%.txt.trashinfo");
  std::string encodedFolder;
  // Only blanks in the folder's path are encoded here. In the file name the percent sign is
  // encoded too, so "a b%.txt" is expected as "a%20b%25.txt".
  for (const char c : path("docs")) encodedFolder += c == ' ' ? std::string("%20") : std::string(1, c);
  const std::string head = "[Trash Info]\nPath=" + encodedFolder + "/a%20b%25.txt\nDeletionDate=";
  ASSERT_EQ(info.substr(0, head.size()), head) << info;
  const std::string date = info.substr(head.size());
  ASSERT_EQ(date.size(), 20u) << date;  // YYYY-MM-DDThh:mm:ss and a line break
  for (std::size_t i = 0; i < 19; ++i) {
    // Gives the fixed character for each position: dashes at 4 and 7, T at 10, colons at 13 and
    // 16. '0' stands for any digit, so the test does not depend on the clock.
    const char expected = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : i == 13 || i == 16 ? ':' : '0';
    if (expected == '0') {
      // The cast is needed because isdigit is undefined for negative values, which a plain char
      // can have.
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date[i]))) << date;
    } else {
      EXPECT_EQ(date[i], expected) << date;
    }
  }
  EXPECT_EQ(date.back(), '\n');
  EXPECT_TRUE(exists("data/Trash/info/sub.trashinfo"));

  struct stat folder {};
  ASSERT_EQ(::stat(path("data/Trash").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);

  put("docs/a b%.txt", "second");
  // The name is taken in the trash, so the second file becomes "a b%.2.txt". Its trashinfo carries
  // the same new name, which is what ties the two together.
  result = moveToTrash(path("docs/a b%.txt"));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(get("data/Trash/files/a b%.txt"), "first") << "an earlier trashed file is kept";
  EXPECT_EQ(get("data/Trash/files/a b%.2.txt"), "second");
  EXPECT_TRUE(exists("data/Trash/info/a b%.2.txt.trashinfo"));
}

TEST_F(ShellFileOperationTest, RenamesInPlaceButNeverOverAnotherFile) {
  put("a.txt", "a");
  put("b.txt", "b");
  // A bare name is placed in the source's folder and not in the working directory.
  ShellResult result = shellFileOperation(ShellOperation::Rename, {path("a.txt")}, {"c.txt"}, kQuiet);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(get("c.txt"), "a");
  EXPECT_FALSE(exists("a.txt"));
  // kQuiet answers questions in advance, yet a rename onto an existing file is still refused, and
  // both files keep their content.
  result = shellFileOperation(ShellOperation::Rename, {path("c.txt")}, {path("b.txt")}, kQuiet);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("already exists"), std::string::npos) << result.error;
  EXPECT_EQ(get("b.txt"), "b");
  EXPECT_EQ(get("c.txt"), "a");
  result = shellFileOperation(ShellOperation::Copy, {path("b.txt")}, {}, kQuiet);
  EXPECT_FALSE(result.ok) << "a copy needs a destination";
}
