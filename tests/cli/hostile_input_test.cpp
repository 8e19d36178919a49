// The tavelin command given broken or hostile input: every failure ends in its exit code and
// names its reason, and nothing outside what the run may write is touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "cli/cli_runner.h"

namespace tavelin {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::Quoted;
using testing::ReadFile;
using testing::TempFolder;

const std::string& kCustomers = testing::CustomersProgram();

constexpr const char* kOverlapMessage =
    "Location of destination project must not be the source project's folder, lie inside it or "
    "contain it";

// Runs `shellCommand` in a mount namespace of its own, where bind mounts stay private to it.
// Nullopt when this machine does not allow such a namespace.
std::optional<int> runInPrivateMountNamespace(const std::string& shellCommand) {
  if (std::system("unshare -rm true >/dev/null 2>&1") != 0) return std::nullopt;
  const std::string command = "unshare -rm sh -c " + Quoted(shellCommand) + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

// A destination that is the source project seen through a bind mount, that lies below such a
// view, or that holds one is refused before anything is deleted, even with --overwrite.
TEST(HostileInput, DestinationReachingTheSourceThroughABindMountIsRefused) {
  struct Case {
    const char* what;
    const char* mountedFrom;  // below the test folder: "" the folder holding the project
    const char* mountedAt;    // below the test folder
    const char* destination;  // below the test folder
  } cases[] = {
      {"the project folder itself", "project", "view", "view"},
      {"a folder inside it", "project", "view", "view/Source"},
      {"a new folder inside it", "project", "view", "view/new"},
      {"the folder holding it", "", "view", "view"},
      {"a folder holding the view", "project", "outer/view", "outer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const fs::path project = folder / "project";
    const fs::path descriptor = testing::WriteProject(project, {{"7", kCustomers}});
    const fs::path mountedFrom =
        std::string(c.mountedFrom).empty() ? folder.Path() : folder / c.mountedFrom;
    fs::create_directories(folder / c.mountedAt);
    const std::string command =
        "mount --bind " + Quoted(mountedFrom) + " " + Quoted(folder / c.mountedAt) +
        " && XDG_CONFIG_HOME=" + Quoted(folder / "config") + " " + Quoted(TAVELIN_CLI_PATH) +
        " convert " + Quoted(descriptor) + " --overwrite --dest-name Converted --dest-folder " +
        Quoted(folder / c.destination) + " >" + Quoted(folder / "out.txt") + " 2>&1";
    const std::optional<int> exitCode = runInPrivateMountNamespace(command);
    if (!exitCode) GTEST_SKIP() << "no private mount namespace on this machine";
    EXPECT_EQ(*exitCode, 1);
    EXPECT_TRUE(Contains(ReadFile(folder / "out.txt"), kOverlapMessage))
        << ReadFile(folder / "out.txt");
    EXPECT_EQ(ReadFile(project / "Source" / "Prg_7.xml"), kCustomers);
    EXPECT_TRUE(fs::exists(descriptor));
    EXPECT_TRUE(fs::exists(project / "Source" / "Progs.xml"));
  }
}

// A project with programs 1 and 3 under folder/project; program 3's file is then set up by a
// case.
struct HostileProject {
  TempFolder folder;
  fs::path descriptor =
      testing::WriteProject(folder / "project", {{"1", kCustomers}, {"3", kCustomers}});
  fs::path source = folder / "project" / "Source";
  fs::path program3 = source / "Prg_3.xml";
  fs::path destination = folder / "Converted";

  testing::CliResult convert(const std::string& options) const {
    testing::CliResult r =
        testing::RunTavelin(folder, "convert " + Quoted(descriptor) + " " + options);
    r.out = r.all();
    return r;
  }
  testing::CliResult convertIntoDestination(const std::string& options = "") const {
    return convert("--dest-name Converted --dest-folder " + Quoted(destination) + " " + options);
  }
};

// Program 1 is exactly as long as the size limit allows; this one is a little longer.
const std::string kLargerCustomers = kCustomers + "<!-- one more line -->\n";

// An ASCII text in UTF-16, little-endian, after a byte order mark.
std::string utf16le(const std::string& ascii) {
  std::string text = "\xFF\xFE";
  for (const char c : ascii) text += {c, '\0'};
  return text;
}

std::string nestedProgram(int levels) {
  std::string text = "<Application>\n<ProgramsRepository>\n";
  for (int i = 2; i < levels; ++i) text += "<T>\n";
  for (int i = 2; i < levels; ++i) text += "</T>";
  return text + "</ProgramsRepository></Application>\n";
}

// A program file that cannot or may not be read is passed over by name with its reason (exit
// 3); the others are converted. A destination gets it unchanged only when it is a regular file
// of the project.
TEST(HostileInput, ProgramFilesThatCannotBeReadArePassedOverWithTheirReason) {
  struct Case {
    const char* what;
    std::function<void(const HostileProject&)> setUp;
    std::string options;
    std::string message;
    bool copiedUnchanged;
  } cases[] = {
      {"a FIFO", [](const HostileProject& p) { ASSERT_EQ(::mkfifo(p.program3.c_str(), 0644), 0); },
       "", "Prg_3.xml: File is not a regular file: a FIFO", false},
      {"a folder", [](const HostileProject& p) { fs::create_directory(p.program3); }, "",
       "Prg_3.xml: File is not a regular file: a folder", false},
      {"a link to a device",
       [](const HostileProject& p) { fs::create_symlink("/dev/zero", p.program3); }, "",
       "Prg_3.xml: File is a link leading out of the project: /dev/zero", false},
      {"a link to a program outside the project",
       [](const HostileProject& p) {
         testing::WriteFile(p.folder / "outside.xml", kCustomers);
         fs::create_symlink(p.folder / "outside.xml", p.program3);
       },
       "", "Prg_3.xml: File is a link leading out of the project: ", false},
      {"a file over the size limit",
       [](const HostileProject& p) { testing::WriteFile(p.program3, kLargerCustomers); },
       "--max-file-size " + std::to_string(kCustomers.size()),
       "Prg_3.xml: File is larger than the limit: " + std::to_string(kLargerCustomers.size()) +
           " bytes, limit " + std::to_string(kCustomers.size()) + " bytes",
       true},
      {"elements nested too deeply",
       [](const HostileProject& p) { testing::WriteFile(p.program3, nestedProgram(1001)); }, "",
       "2 Prg_3.xml  Not converted: XML structure invalid, line 1001: Elements nested more than "
       "1000 deep",
       true},
      {"invalid UTF-8",
       [](const HostileProject& p) { testing::WriteFile(p.program3, "<Application>\ncaf\xE9\n"); },
       "", "2 Prg_3.xml  Not converted: XML structure invalid, line 2: Invalid UTF-8", true},
      {"a document type declaration",
       [](const HostileProject& p) {
         testing::WriteFile(p.program3,
                            "<!DOCTYPE Application [<!ENTITY e \"x\">]>\n" + kCustomers);
       },
       "",
       "2 Prg_3.xml  Not converted: XML structure invalid, line 1: Document type declaration: "
       "files with one are not read",
       true},
      {"a document type declaration in UTF-16",
       [](const HostileProject& p) {
         testing::WriteFile(p.program3, utf16le("<!DOCTYPE Application>\n" + kCustomers));
       },
       "", "line 1: Document type declaration: files with one are not read", true},
      {"an entity reference that cannot be expanded",
       [](const HostileProject& p) {
         testing::WriteFile(p.program3, kCustomers + "\n<!-- &amp; --><X>&e;</X>");
       },
       "", "line 2: Entity reference that cannot be expanded: &e;", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostileProject p;
    fs::remove(p.program3);
    c.setUp(p);
    const testing::CliResult r = p.convertIntoDestination(c.options);
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_TRUE(Contains(r.out, c.message)) << r.out;
    EXPECT_TRUE(fs::exists(p.destination / "Source" / "Prg_1.xml"));
    const fs::path copy = p.destination / "Source" / "Prg_3.xml";
    if (c.copiedUnchanged) {
      EXPECT_EQ(ReadFile(copy), ReadFile(p.program3));
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(copy)));
    }
  }
}

// In place, a link leading out of the project is passed over and stays a link to what it
// was; a link within the project is written through and stays a link.
TEST(HostileInput, InPlaceLinksAreNeverReplacedByFiles) {
  HostileProject p;
  fs::remove(p.program3);
  testing::WriteFile(p.folder / "outside.xml", kCustomers);
  fs::create_symlink(p.folder / "outside.xml", p.program3);
  testing::CliResult r = p.convert("--in-place");
  EXPECT_EQ(r.exitCode, 3) << r.out;
  EXPECT_TRUE(Contains(r.out, "File is a link leading out of the project")) << r.out;
  EXPECT_TRUE(fs::is_symlink(p.program3));
  EXPECT_EQ(ReadFile(p.folder / "outside.xml"), kCustomers);
  EXPECT_NE(ReadFile(p.source / "Prg_1.xml"), kCustomers);

  HostileProject inside;
  fs::remove(inside.program3);
  testing::WriteFile(inside.source / "real" / "Program3.xml", kCustomers);
  fs::create_symlink(fs::path("real") / "Program3.xml", inside.program3);
  r = inside.convert("--in-place");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(fs::is_symlink(inside.program3));
  EXPECT_EQ(ReadFile(inside.source / "real" / "Program3.xml"),
            ReadFile(inside.source / "Prg_1.xml"));
  EXPECT_NE(ReadFile(inside.program3), kCustomers);
}

// A program whose file another process holds locked is converted but not saved: the file is
// left as it was, the program is not reported converted, and the run ends with exit 3.
TEST(HostileInput, LockedProgramFileIsLeftAndNotReportedConverted) {
  HostileProject p;
  const int fd = ::open(p.program3.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const testing::CliResult r = p.convert("--in-place");
  ::close(fd);
  EXPECT_EQ(r.exitCode, 3) << r.out;
  EXPECT_TRUE(Contains(r.out, "Prg_3.xml")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Not converted: File is locked.")) << r.out;
  EXPECT_EQ(ReadFile(p.program3), kCustomers);
  EXPECT_NE(ReadFile(p.source / "Prg_1.xml"), kCustomers);
  // The summary counts it as not written, and says what was written.
  EXPECT_TRUE(Contains(r.out, "tavelin: " + p.program3.string() + ": File is locked.\n")) << r.out;
  EXPECT_TRUE(Contains(r.out,
                       "1 converted, 0 unchanged, 0 not converted, 0 missing, 1 not "
                       "written; "))
      << r.out;
  EXPECT_TRUE(Contains(r.out, "; 1 file written in place")) << r.out;
}

// An id too long to be part of a file name is refused by name like any other id that is not
// a plain file name, and the other programs are converted.
TEST(HostileInput, ProgramIdTooLongForAFileNameIsRefusedByName) {
  HostileProject p;
  const std::string longId(300, 'x');
  testing::WriteFile(p.source / "Progs.xml", testing::OutlineXml({"1", longId, "3"}));
  const testing::CliResult r = p.convertIntoDestination();
  EXPECT_EQ(r.exitCode, 3) << r.out;
  EXPECT_TRUE(Contains(r.out, "Program id is not a plain file name: \"" + longId + "\"")) << r.out;
  EXPECT_TRUE(fs::exists(p.destination / "Source" / "Prg_1.xml"));
  EXPECT_TRUE(fs::exists(p.destination / "Source" / "Prg_3.xml"));
}

// An outline that is empty or does not parse stops the run (exit 1), naming the file.
TEST(HostileInput, OutlineThatCannotBeReadStopsTheRun) {
  for (const std::string outline : {"", "<Application><Programs>", "<Application/>"}) {
    SCOPED_TRACE(outline);
    HostileProject p;
    testing::WriteFile(p.source / "Progs.xml", outline);
    const testing::CliResult r = p.convertIntoDestination();
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "Progs.xml: the program outline could not be read")) << r.out;
    EXPECT_FALSE(fs::exists(p.destination / "Source" / "Prg_1.xml"));
  }
}

}  // namespace
}  // namespace tavelin
