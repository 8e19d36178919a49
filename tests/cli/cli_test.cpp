// The tavelin command as a user runs it: exit codes, what it prints, what it writes.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/cli_runner.h"

namespace tavelin {
namespace {

using testing::ReadFile;
using testing::TempFolder;

using Result = testing::CliResult;

// Puts stderr behind stdout in `out`, so a test can search one text for a message on either
// stream. As stdout comes first, a test that `out` starts with some text still looks at the start
// of stdout whenever stdout is not empty. Tests that must tell the streams apart call
// testing::RunTavelin themselves.
Result runTavelin(const TempFolder& home, const std::string& arguments) {
  Result r = testing::RunTavelin(home, arguments);
  r.out = r.all();
  return r;
}

std::string quoted(const std::filesystem::path& path) {
  return testing::Quoted(path);
}

const std::string& kCustomers = testing::CustomersProgram();

// The outline position and the file's id differ on purpose: the only program is Prg_7.xml but is
// shown as "program 1".
TEST(Cli, InspectShowsTasksSelectsAndControls) {
  TempFolder folder;
  auto descriptor = testing::WriteProject(folder.Path(), {{"7", kCustomers}});
  Result r = runTavelin(folder, "inspect " + quoted(descriptor));
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("program 1  Prg_7.xml  Customers"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(
                "task 1  (task no 0)  Customers  online: yes  Record Main: yes  Level-M unit: yes"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("variable A  Alpha"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("control select: yes  control: ctlB"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("control form 1  data A  name ctlA  AllowParking Y"), std::string::npos);
  // Inspecting only reads; the program file must come out byte for byte as it was written.
  EXPECT_EQ(ReadFile(folder / "Source" / "Prg_7.xml"), kCustomers);
}

TEST(Cli, InspectReportsUnreadableInput) {
  TempFolder folder;
  auto descriptor = testing::WriteProject(folder.Path(), {{"1", "<Application><Programs"}});
  Result r = runTavelin(folder, "inspect " + quoted(descriptor));
  EXPECT_EQ(r.exitCode, 3);
  // One line names the file and the line, and says what to do.
  EXPECT_NE(r.out.find("tavelin: " + (folder / "Source" / "Prg_1.xml").string() +
                       ":1: XML structure invalid! ("),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("tavelin: mend the file at that line"), std::string::npos) << r.out;

  // A descriptor that cannot be parsed leaves no project to show, which ends with 1; the broken
  // program above ended with 3.
  testing::WriteFile(folder / "bad.ovp", "<Project");
  r = runTavelin(folder, "inspect " + quoted(folder / "bad.ovp"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(
      r.out.find("tavelin: " + (folder / "bad.ovp").string() + ": Project file seems invalid. ("),
      std::string::npos)
      << r.out;

  // This descriptor parses, but its source folder does not exist. The message names that folder,
  // resolved against the descriptor's own, and not the descriptor.
  testing::WriteFile(folder / "nosource.ovp",
                     "<A><Project><SourceDirectory val=\"Nope\"/></Project></A>");
  r = runTavelin(folder, "inspect " + quoted(folder / "nosource.ovp"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("tavelin: " + folder.Path().string() +
                       "/Nope: Source files are missing. (No such file or directory)\n"),
            std::string::npos)
      << r.out;
}

// A program file that cannot be read is listed with the reason under the number a conversion
// gives it, and the programs after it are still shown.
TEST(Cli, InspectListsABrokenProgramAndGoesOn) {
  TempFolder folder;
  // Programs 2 and 3 fail in different ways: one is cut off on its second line, the other is
  // well-formed XML without the element that holds programs. Program 4 shows that the listing goes
  // on after both.
  auto descriptor = testing::WriteProject(folder.Path(), {{"1", kCustomers},
                                                          {"2", "<Application>\n<Programs>"},
                                                          {"3", "<Application/>"},
                                                          {"4", kCustomers}});
  // The streams are kept apart here because each failure must appear twice: as a row of the
  // listing on stdout and as a message on stderr.
  testing::CliResult r = testing::RunTavelin(folder, "inspect " + quoted(descriptor));
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_NE(r.out.find("program 1  Prg_1.xml  Customers\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("program 2  Prg_2.xml  not read: XML structure invalid, line 2: "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("program 3  Prg_3.xml  not read: it holds no ProgramsRepository element\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("program 4  Prg_4.xml  Customers\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Prg_2.xml:2: XML structure invalid!"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Prg_3.xml: it holds no ProgramsRepository element"), std::string::npos)
      << r.err;

  // Program 4 itself can be read, yet the exit code stays 3: the unreadable programs of the
  // project count even when only one other is shown.
  r = testing::RunTavelin(folder, "inspect " + quoted(descriptor) + " --program 4");
  EXPECT_EQ(r.exitCode, 3) << r.err;
  // rfind with position 0 can match only at the very start, so a result of 0 means that the output
  // begins with this text.
  EXPECT_EQ(r.out.rfind("program 4  Prg_4.xml  Customers\n", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("program 1"), std::string::npos) << r.out;
}

TEST(Cli, InspectRefusesAProgramOutsideTheOutline) {
  TempFolder folder;
  auto descriptor = testing::WriteProject(folder.Path(), {{"7", kCustomers}, {"8", kCustomers}});
  // With two programs only 1 and 2 are positions. 0 and 3 lie just outside on either side, and
  // "-1" must be taken as the option's value, not as another option.
  for (const char* position : {"0", "3", "999", "-1"}) {
    testing::CliResult r =
        testing::RunTavelin(folder, "inspect " + quoted(descriptor) + " --program " + position);
    EXPECT_EQ(r.exitCode, 2) << position;
    EXPECT_EQ(r.err, "tavelin: --program " + std::string(position) +
                         " lies outside the outline, which lists 2 programs\n"
                         "Run 'tavelin inspect --help' for its options.\n");
    EXPECT_EQ(r.out, "") << position;
  }
  // Position 2 is Prg_8.xml: the number counts rows of the outline and has nothing to do with the
  // 8 in the file name.
  testing::CliResult r =
      testing::RunTavelin(folder, "inspect " + quoted(descriptor) + " --program 2");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("program 2  Prg_8.xml  Customers\n", 0), 0u) << r.out;
}

TEST(Cli, ConvertIntoADestinationPrintsStatusAndLog) {
  TempFolder folder;
  auto descriptor = testing::WriteProject(folder.Path(), {{"7", kCustomers}});
  // The destination gets a temporary folder of its own, as it may not lie inside the source
  // project.
  TempFolder elsewhere;
  auto dest = elsewhere / "Converted";
  Result r =
      runTavelin(folder, "convert " + quoted(descriptor) + " --dest-name Converted --dest-folder " +
                             quoted(dest) + " --log-json " + quoted(folder / "run.json"));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out.rfind("1 (Prg_7.xml) Customers  Converted\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("1 (Prg_7.xml)  Customers\n"
                       "    New Handler created:   Control Verification on ctlA"),
            std::string::npos)
      << r.out;
  // The new descriptor is named after --dest-name, while the program files keep their names.
  EXPECT_TRUE(std::filesystem::exists(dest / "Converted.ovp"));
  EXPECT_TRUE(std::filesystem::exists(dest / "Source" / "Prg_7.xml"));
  EXPECT_EQ(ReadFile(folder / "Source" / "Prg_7.xml"), kCustomers);
  std::string json = ReadFile(folder / "run.json");
  EXPECT_NE(json.find("\"Message\""), std::string::npos);
  EXPECT_NE(json.find("\"StatusText\""), std::string::npos);
  // Entries and status rows name the file the program came from.
  const std::string named = "\"ProgramFile\": \"Prg_7.xml\"";
  // The name has to appear at least twice, for a log entry and for a status row, so the second
  // search starts one character after the first match.
  const std::size_t first = json.find(named);
  ASSERT_NE(first, std::string::npos) << json;
  EXPECT_NE(json.find(named, first + 1), std::string::npos) << json;

  // A second run meets the existing folder: without --overwrite it stops with the question.
  r = runTavelin(folder, "convert " + quoted(descriptor) + " --dest-name Converted --dest-folder " +
                             quoted(dest));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Folder already exists. Continue with overwrite?"), std::string::npos);
  // The same command with --overwrite may now replace the folder the first run left behind.
  r = runTavelin(folder, "convert " + quoted(descriptor) +
                             " --quiet --overwrite --dest-name Converted --dest-folder " +
                             quoted(dest));
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // Quiet leaves only the summary line.
  EXPECT_EQ(r.out.rfind("tavelin: 1 converted, 0 unchanged, 0 not converted, 0 missing, "
                        "0 not written; ",
                        0),
            0u)
      << r.out;
  // `out` holds both streams here, so a single line end proves that neither of them carries
  // anything besides the summary.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

// A dry run reports what a conversion would do but leaves the program as it is. The second half
// collects usage errors, which end with 2.
TEST(Cli, DryRunAndUsageErrors) {
  TempFolder folder;
  auto descriptor = testing::WriteProject(folder.Path(), {{"7", kCustomers}});
  Result r = runTavelin(
      folder, "convert " + quoted(descriptor) + " --in-place --dry-run --set ConvertCombineInto=0");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("1 (Prg_7.xml) Customers  Converted"), std::string::npos);
  EXPECT_EQ(ReadFile(folder / "Source" / "Prg_7.xml"), kCustomers);
  // A rule given with --set holds for this run alone and must not bring a settings folder into
  // being.
  EXPECT_FALSE(std::filesystem::exists(folder / "config"));

  EXPECT_EQ(runTavelin(folder, "convert " + quoted(descriptor) + " --set NoSuchRule=1").exitCode,
            2);
  EXPECT_EQ(runTavelin(folder, "convert").exitCode, 2);
  // x.ovp does not exist either, but the malformed range is reported first: the exit code is 2 for
  // usage, not the 1 of a missing project.
  EXPECT_EQ(runTavelin(folder, "convert x.ovp --range 3x").exitCode, 2);
  EXPECT_EQ(runTavelin(folder, "frobnicate").exitCode, 2);
  Result help = runTavelin(folder, "convert --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--in-place"), std::string::npos);
}

TEST(Cli, InPlaceConversionTwiceChangesNothingTheSecondTime) {
  TempFolder folder;
  auto descriptor = testing::WriteProject(folder.Path(), {{"7", kCustomers}});
  // The first run must really convert, or the second would prove nothing; the program is one that
  // a conversion changes.
  ASSERT_EQ(runTavelin(folder, "convert --in-place " + quoted(descriptor)).exitCode, 0);
  // Read between the two runs, so that the last check compares the second run's result with the
  // first one's.
  std::string first = ReadFile(folder / "Source" / "Prg_7.xml");
  Result r = runTavelin(folder, "convert --in-place " + quoted(descriptor));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.rfind("1 (Prg_7.xml) Customers  No changes\n", 0), 0u) << r.out;
  // Nothing was written, and the summary says so.
  EXPECT_NE(r.out.find("; nothing written\n"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFile(folder / "Source" / "Prg_7.xml"), first);
}

}  // namespace
}  // namespace tavelin
