/*
 * Checks FileInUse, IsPlainProgramId and LinkLeadsOutOf against real files, locks and symbolic
 * links, with a TestFolder of its own for each test that touches the disk. The fcntl case needs a
 * second process: lockInChild forks one and returns once it has reported on its lock, the test
 * then probes the file, and releaseChild lets the child go and waits for its end. Only after that
 * wait may the test expect the file to be free again.
 */
#include "base/file_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/test_folder.h"

namespace fs = std::filesystem;
using tavelin::FileInUse;
using tavelin::IsPlainProgramId;
using tavelin::LinkLeadsOutOf;
using tavelin::testing::TestFolder;

namespace {

fs::path writeFile(const fs::path& file) {
  std::ofstream(file) << "<r/>";
  return file;
}

// Holds an fcntl write lock on `file` in a child process until the returned pipe is closed.
struct LockingChild {
  pid_t pid = -1;
  int release = -1;
};

// A process never conflicts with its own fcntl locks, so another one must hold the lock. `ready`
// carries the child's '1' or '0' after its attempt; `hold` keeps it blocked until the parent
// closes its end.
LockingChild lockInChild(const fs::path& file) {
  int ready[2];
  int hold[2];
  if (pipe(ready) != 0 || pipe(hold) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    // With its own copy of the write end open, the child would never see end of file on `hold` and
    // would not exit.
    close(hold[1]);
    int fd = open(file.c_str(), O_RDWR);
    // l_start and l_len stay zero: length 0 from SEEK_SET locks the whole file.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
    char c = ok ? '1' : '0';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    (void)!read(hold[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  close(ready[1]);
  close(hold[0]);
  if (read(ready[0], &c, 1) != 1 || c != '1') ADD_FAILURE() << "child could not lock";
  close(ready[0]);
  return {pid, hold[1]};
}

void releaseChild(const LockingChild& child) {
  // Closing comes first: waiting before it would block forever, as the child is still reading.
  close(child.release);
  int status = 0;
  waitpid(child.pid, &status, 0);
}

}  // namespace

TEST(FileProbe, MissingFileIsNotInUse) {
  TestFolder folder;
  EXPECT_FALSE(FileInUse(folder.Path() / "Prg_1.xml"));
}

TEST(FileProbe, FreeFileIsNotInUse) {
  TestFolder folder;
  EXPECT_FALSE(FileInUse(writeFile(folder.Path() / "Prg_1.xml")));
}

// An flock lock belongs to the open file description, so another open of the file meets it even
// within this process. Closing `fd`, its only descriptor, drops it.
TEST(FileProbe, FileLockedWithFlockIsInUseUntilReleased) {
  TestFolder folder;
  fs::path file = writeFile(folder.Path() / "Prg_1.xml");
  int fd = open(file.c_str(), O_RDONLY);
  ASSERT_EQ(flock(fd, LOCK_SH), 0);
  EXPECT_TRUE(FileInUse(file));
  close(fd);
  EXPECT_FALSE(FileInUse(file));
}

TEST(FileProbe, FileLockedByAnotherProcessWithFcntlIsInUse) {
  TestFolder folder;
  fs::path file = writeFile(folder.Path() / "Prg_1.xml");
  LockingChild child = lockInChild(file);
  ASSERT_GT(child.pid, 0);
  EXPECT_TRUE(FileInUse(file));
  releaseChild(child);
  EXPECT_FALSE(FileInUse(file));
}

TEST(FileProbe, FileThatCannotBeOpenedForWritingIsInUse) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write read-only files";
  TestFolder folder;
  fs::path file = writeFile(folder.Path() / "Prg_1.xml");
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_TRUE(FileInUse(file));
}

TEST(FileProbe, OnlyPlainNamesAreProgramIds) {
  struct Case {
    const char* id;
    bool plain;
  } cases[] = {
      {"1", true},   {"12a", true},   {"a..b", true}, {"", false},     {".", false},
      {"..", false}, {"../1", false}, {"a/b", false}, {"a\\b", false}, {"/etc/x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainProgramId(c.id), c.plain) << c.id;
  // The explicit length keeps the NUL in; as a C string this would be the plain name "a".
  EXPECT_FALSE(IsPlainProgramId(std::string_view("a\0b", 3)));
  // "Prg_" + id + ".xml" must be a name the file system can hold: at most 255 bytes.
  EXPECT_TRUE(IsPlainProgramId(std::string(247, 'x')));
  EXPECT_FALSE(IsPlainProgramId(std::string(248, 'x')));
  EXPECT_FALSE(IsPlainProgramId(std::string(300, 'x')));
}

// A link is out of a folder when what it leads to is, however it is written; a file that is
// not a link never is.
TEST(FileProbe, LinksLeadingOutOfAFolderAreTold) {
  TestFolder folder;
  const fs::path inside = folder.Path() / "project";
  fs::create_directories(inside / "sub");
  std::ofstream(inside / "sub" / "real.xml") << "<a/>";
  std::ofstream(folder.Path() / "outside.xml") << "<a/>";
  struct Case {
    const char* link;
    fs::path target;
    bool out;
  } cases[] = {
      {"within", fs::path("sub") / "real.xml", false},
      {"within-absolute", inside / "sub" / "real.xml", false},
      {"up-and-back", fs::path("..") / "project" / "sub" / "real.xml", false},
      {"up-and-out", fs::path("..") / "outside.xml", true},
      {"absolute-out", folder.Path() / "outside.xml", true},
      {"device", "/dev/zero", true},
      {"dangling-out", "/nonexistent/x.xml", true},
  };
  for (const Case& c : cases) {
    // A relative target counts from the link's own folder: "../outside.xml" in project/ leads to
    // the file beside project/.
    fs::create_symlink(c.target, inside / c.link);
    EXPECT_EQ(LinkLeadsOutOf(inside / c.link, inside), c.out) << c.link;
  }
  EXPECT_FALSE(LinkLeadsOutOf(inside / "sub" / "real.xml", inside));
  fs::create_directory_symlink(inside / "sub", inside / "subLink");
  EXPECT_FALSE(LinkLeadsOutOf(inside / "subLink", inside));
}

TEST(FileProbe, FolderInPlaceOfTheFileIsInUse) {
  TestFolder folder;
  fs::create_directory(folder.Path() / "Prg_1.xml");
  EXPECT_TRUE(FileInUse(folder.Path() / "Prg_1.xml"));
}
