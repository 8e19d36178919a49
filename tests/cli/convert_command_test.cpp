// `tavelin convert` and `tavelin settings` as a user runs them: rules by name, usage errors,
// exit codes, messages that name their path, dry runs, checks and diffs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "cli/cli_runner.h"
#include "log/openpyxl_reader.h"
#include "xml/document.h"

namespace tavelin {
namespace {

using testing::Contains;
using testing::OutlineXml;
using testing::ProgramXml;
using testing::Quoted;
using testing::ReadFile;
using testing::RunTavelin;
using testing::TempFolder;
using testing::WriteFile;

const std::string& kCustomers = testing::CustomersProgram();
// A main program, for tests whose project should have one besides the customers program.
const std::string kMain = ProgramXml(
    "<Task MainProgram=\"Y\"><Header description=\"Main\"><TaskType val=\"B\"/></Header></Task>");

// A project on disk with a destination that does not exist yet. The members are initialised in the
// order they are declared, so both folders must stay above `descriptor` and `dest`, which are
// built from them. When a Project goes out of scope its folders go with it, so each test or case
// starts from untouched files.
struct Project {
  TempFolder folder;
  TempFolder elsewhere;  // a destination may not lie inside the source project
  std::filesystem::path descriptor;
  std::filesystem::path dest;

  explicit Project(const std::vector<std::pair<std::string, std::string>>& programs)
      : descriptor(testing::WriteProject(folder.Path(), programs)), dest(elsewhere / "Out") {}
  // The path of a program file by its id, not by its position in the outline: "7" gives
  // Source/Prg_7.xml.
  std::filesystem::path Source(const std::string& id) const {
    return folder / "Source" / ("Prg_" + id + ".xml");
  }
  // "convert PROJECT --dest-name Out --dest-folder DIR " followed by `options`.
  testing::CliResult Convert(const std::string& options) const {
    // `options` reaches the shell as it stands, so several options fit into one text, but a path
    // or a caption with blanks must come quoted. The project folder also serves as home: settings
    // would go to its "config" folder.
    return RunTavelin(folder, "convert " + Quoted(descriptor) + " --dest-name Out --dest-folder " +
                                  Quoted(dest) + " " + options);
  }
};

// Each pair says the same thing in two ways, by caption or word on the left and by stored form on
// the right. Both runs must print the same and write the same file. "sorteventhandlers" also shows
// that the case of a rule's name does not matter.
TEST(ConvertCommand, RulesSetByCaptionIndexOrWordConvertAlike) {
  Project p({{"7", kCustomers}});
  const std::pair<const char*, const char*> sameRules[] = {
      {"--set ConvertCombineInto=backward --set DeleteEmptyHandlers=yes",
       "--set ConvertCombineInto=1 --set DeleteEmptyHandlers=1"},
      {"--set SortEventHandlers='Group Events together' --set FixBlankControlNames=off",
       "--set sorteventhandlers=1 --set FixBlankControlNames=false"},
      {"--set ConvertEmptyForms='new logic unit' --set ZoomHandlerPropagate=Yes",
       "--set ConvertEmptyForms=1 --set ZoomHandlerPropagate=1"},
  };
  for (const auto& [byName, byForm] : sameRules) {
    // --overwrite is needed from the second run on, because every run writes to the same
    // destination.
    testing::CliResult a = p.Convert(std::string("--overwrite ") + byName);
    ASSERT_EQ(a.exitCode, 0) << byName << "\n" << a.err;
    // Must be read before the next run replaces the file.
    const std::string converted = ReadFile(p.dest / "Source" / "Prg_7.xml");
    testing::CliResult b = p.Convert(std::string("--overwrite ") + byForm);
    ASSERT_EQ(b.exitCode, 0) << byForm << "\n" << b.err;
    EXPECT_EQ(a.out, b.out) << byName;
    EXPECT_EQ(ReadFile(p.dest / "Source" / "Prg_7.xml"), converted) << byName;
  }
}

TEST(ConvertCommand, UsageErrorsExitWithTwoAndSayWhatWouldDo) {
  Project p({{"7", kCustomers}});
  const std::string project = Quoted(p.descriptor);
  // The options of each case and a part of the message that must answer them. The project holds
  // one program, so "2", "0:1" and ":3" all reach outside the outline. The case with two empty
  // texts runs "convert" without even a project; as an empty text is found in any message, only
  // its exit code and its empty stdout count.
  const std::pair<std::string, std::string> cases[] = {
      {"--set ConvertCombineInto=Sideways", "valid values: Forward|Backward|Both or 0|1|2"},
      {"--set FixBlankControlNames=2", "valid values: 1|0, true|false, yes|no, on|off"},
      {"--set NoSuchRule=1", "no rule is named NoSuchRule"},
      {"--overwrit", "unknown option --overwrit; did you mean --overwrite?"},
      {"--in-place --dest-name X", "--in-place excludes --dest-name"},
      {"--in-place --dest-folder X", "--in-place excludes --dest-folder"},
      {"--range 2", "--range 2 lies outside the outline, which lists 1 program"},
      {"--range 0:1", "lies outside the outline"},
      {"--range :3", "lies outside the outline"},
      {"--range 1-2", "--range takes N, N:, :M or N:M, not 1-2"},
      {"--diff", "--diff needs --dry-run or --check"},
      {"--dry-run --diff --log-json -", "both write to stdout"},
      {"--log-json", "--log-json"},
      {"", ""},
      {"--set ConvertCombineIntp=Forward",
       "no rule is named ConvertCombineIntp; did you mean ConvertCombineInto?"},
      {"--set deleteemptyhandler=1", "did you mean DeleteEmptyHandlers?"},
      // Only the JSON log goes to stdout; the spreadsheets would make a file named "-".
      {"--log-xlsx -", "--log-xlsx - would write a file named \"-\"; only --log-json writes"},
      {"--log-xls -", "--log-xls - would write a file named \"-\""},
  };
  for (const auto& [options, message] : cases) {
    // Without options the project is left out too, which makes the bare command.
    std::string arguments = "convert " + (options.empty() ? "" : project + " " + options);
    testing::CliResult r = RunTavelin(p.folder, arguments);
    EXPECT_EQ(r.exitCode, 2) << arguments << "\n" << r.err;
    EXPECT_TRUE(Contains(r.err, message)) << arguments << "\n" << r.err;
    EXPECT_EQ(r.out, "") << arguments;
  }
  // Checked once after all cases: had any of them gone on to convert, the destination would exist.
  EXPECT_FALSE(std::filesystem::exists(p.dest));
  EXPECT_EQ(ReadFile(p.Source("7")), kCustomers);
}

// A log file may not overwrite the project: neither the descriptor nor any file of the
// source folder, also when it is reached through a link, nor a file yet to come there.
TEST(ConvertCommand, ALogFileInsideTheProjectIsAUsageError) {
  Project p({{"7", kCustomers}});
  const std::filesystem::path source = p.folder / "Source";
  // Three ways to reach the project by a path outside it: a link to the descriptor, a link to the
  // source folder and a hard link to a program. The hard link is the hard one to tell, since no
  // path leads from it back into the source folder; only the identity of the file does.
  std::filesystem::create_symlink(p.descriptor, p.elsewhere / "descriptor-link.json");
  std::filesystem::create_directory_symlink(source, p.elsewhere / "source-link");
  std::filesystem::create_hard_link(p.Source("7"), p.elsewhere / "hard-link.xls");
  const std::string inSource = " lies in the project's source folder " + source.string();
  // Not every target exists. "Source/new/../run.json" passes through a folder that is not there
  // and must still be seen to lie in the source folder, as must run.xls behind the folder link.
  const std::pair<std::string, std::string> cases[] = {
      {"--log-json " + Quoted(p.descriptor), " would overwrite the project file"},
      {"--log-json " + Quoted(p.elsewhere / "descriptor-link.json"),
       " would overwrite the project file"},
      {"--log-xls " + Quoted(p.Source("7")), inSource},
      {"--log-xlsx " + Quoted(source / "Progs.xml"), inSource},
      {"--log-json " + Quoted(source / "new" / ".." / "run.json"), inSource},
      {"--log-xls " + Quoted(p.elsewhere / "source-link" / "run.xls"), inSource},
      {"--log-xls " + Quoted(p.elsewhere / "hard-link.xls"), inSource},
  };
  // Kept for the comparison after the loop, as WriteProject made up the contents of these two
  // files.
  const std::string descriptor = ReadFile(p.descriptor);
  const std::string outline = ReadFile(source / "Progs.xml");
  for (const auto& [options, problem] : cases) {
    // A real conversion in place, not a dry run: the refusal has to come before the first program
    // is saved, or the checks after the loop would find a changed file.
    const std::string arguments = "convert --in-place " + Quoted(p.descriptor) + " " + options;
    testing::CliResult r = RunTavelin(p.folder, arguments);
    EXPECT_EQ(r.exitCode, 2) << arguments << "\n" << r.err;
    // The text up to the first blank is the option's name, so the message has to start by naming
    // the option at fault, for example "tavelin: --log-xls".
    EXPECT_TRUE(Contains(r.err, "tavelin: " + options.substr(0, options.find(' ')))) << r.err;
    EXPECT_TRUE(Contains(r.err, problem)) << arguments << "\n" << r.err;
  }
  EXPECT_EQ(ReadFile(p.descriptor), descriptor);
  EXPECT_EQ(ReadFile(source / "Progs.xml"), outline);
  EXPECT_EQ(ReadFile(p.Source("7")), kCustomers);
  // The folder link leads here, so a log written through it would have left a run.xls.
  EXPECT_FALSE(std::filesystem::exists(source / "run.json"));
  EXPECT_FALSE(std::filesystem::exists(source / "run.xls"));

  // Beside the source folder, in the project's own folder, a log is welcome.
  testing::CliResult r =
      RunTavelin(p.folder, "convert --in-place --dry-run --quiet " + Quoted(p.descriptor) +
                               " --log-xls " + Quoted(p.folder / "Source.xls"));
  // "Source.xls" begins with the same letters as the path of the source folder. Comparing paths as
  // mere text would refuse it; they have to be compared part by part.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(p.folder / "Source.xls"));
}

// An export file is project and program source in one, so there is no source folder to protect,
// only the file itself.
TEST(ConvertCommand, ALogFileNamingTheExportFileIsAUsageError) {
  TempFolder folder;
  const std::string exportText =
      "<Application><Models/><ProgramsRepository><Programs/></ProgramsRepository></Application>";
  WriteFile(folder / "Export.xml", exportText);
  testing::CliResult r = RunTavelin(folder, "convert --in-place " + Quoted(folder / "Export.xml") +
                                                " --log-json " + Quoted(folder / "Export.xml"));
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_TRUE(Contains(r.err, " would overwrite the project file")) << r.err;
  // An export without programs is enough, because the run has to stop before it looks at them.
  EXPECT_EQ(ReadFile(folder / "Export.xml"), exportText);
}

// A slip of the fingers in a command or rule name is answered with the name meant.
TEST(ConvertCommand, MistypedNamesAreAnsweredWithTheNearestOne) {
  TempFolder home;
  // The told text is compared from the start of stderr and ends with its line end. For
  // "frobnicate" this proves that nothing is suggested, since a suggestion would stand before that
  // line end.
  const std::pair<const char*, std::string> cases[] = {
      {"convret x.ovp", "tavelin: unknown command convret; did you mean convert?\n"},
      {"log-exprot a.json b.xls",
       "tavelin: unknown command log-exprot; did you mean log-export?\n"},
      {"--verison", "tavelin: unknown command --verison; did you mean --version?\n"},
      {"frobnicate", "tavelin: unknown command frobnicate\n"},
      {"settings --store ConvertCombineIntp=Forward",
       "tavelin: no rule is named ConvertCombineIntp; did you mean ConvertCombineInto?\n"},
      {"settings --store Colour=1",
       "tavelin: no rule is named Colour; 'tavelin settings' lists them\n"},
  };
  for (const auto& [arguments, told] : cases) {
    testing::CliResult r = RunTavelin(home, arguments);
    EXPECT_EQ(r.exitCode, 2) << arguments;
    EXPECT_EQ(r.err.rfind(told, 0), 0u) << arguments << "\n" << r.err;
    EXPECT_EQ(r.out, "") << arguments;
  }
  // Two of the cases ask to store a rule; a refused one must not leave a settings folder behind.
  EXPECT_FALSE(std::filesystem::exists(home / "config"));
}

TEST(ConvertCommand, HelpAndVersionExitWithZero) {
  TempFolder home;
  testing::CliResult help = RunTavelin(home, "convert --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(Contains(help.out, "--dest-folder")) << help.out;
  // Scripts rely on this code, so the help must explain it;
  // CheckExitsWithFourWhenAProgramWouldChange tests that it is kept.
  EXPECT_TRUE(Contains(help.out, "4  with --check: the run would change something")) << help.out;
  // The version is told after a command as well, without the project that "convert" otherwise
  // demands.
  for (const char* arguments : {"--version", "convert --version", "settings --version"}) {
    testing::CliResult version = RunTavelin(home, arguments);
    EXPECT_EQ(version.exitCode, 0) << arguments;
    EXPECT_EQ(version.out.rfind("tavelin ", 0), 0u) << arguments << ": " << version.out;
  }
  EXPECT_EQ(RunTavelin(home, "frobnicate").exitCode, 2);
  // A shortened option is not completed to --store but refused as a usage error.
  EXPECT_EQ(RunTavelin(home, "settings --stor").exitCode, 2);
}

// All four forms of a range, with both ends included: of three programs, "2:" takes 2 and 3, and
// "1:2" takes 1 and 2.
TEST(ConvertCommand, RangesSelectOutlinePositions) {
  Project p({{"1", kCustomers}, {"2", kCustomers}, {"3", kCustomers}});
  const std::pair<const char*, const char*> cases[] = {
      {"2", "2 (Prg_2.xml) Customers  Converted\n"},
      {"2:", "2 (Prg_2.xml) Customers  Converted\n3 (Prg_3.xml) Customers  Converted\n"},
      {":1", "1 (Prg_1.xml) Customers  Converted\n"},
      {"1:2", "1 (Prg_1.xml) Customers  Converted\n2 (Prg_2.xml) Customers  Converted\n"},
  };
  for (const auto& [range, rows] : cases) {
    // In place only the programs in range are saved, so only they have a status row.
    testing::CliResult r =
        RunTavelin(p.folder, "convert --in-place --dry-run --range " + std::string(range) + " " +
                                 Quoted(p.descriptor));
    EXPECT_EQ(r.exitCode, 0) << range << "\n" << r.err;
    // An empty line parts the status rows from the log. The search finds the line end of the last
    // row, and the 1 added keeps that line end in the text compared. Were there no empty line,
    // npos + 1 would wrap to 0, leaving an empty text that matches no case.
    EXPECT_EQ(r.out.substr(0, r.out.find("\n\n") + 1), rows) << range;
  }
}

// Each case stops a run before it converts anything, always with exit code 1. The first line has
// to name the path that is wrong, which is often not the project given: a missing source folder or
// the destination, for instance. Where an option would help, a further line names it.
TEST(ConvertCommand, StopsNameThePathTheReasonAndTheOption) {
  Project p({{"7", kCustomers}});
  // The constructor leaves the destination out; here it must exist to provoke the question about
  // overwriting.
  std::filesystem::create_directories(p.dest);
  // The two blockers play different parts. This one is given as the project although it is neither
  // kind of project file; the one in `elsewhere` stands where a parent folder of the destination
  // would have to be.
  WriteFile(p.folder / "blocker", "a file where a folder should be");
  WriteFile(p.elsewhere / "blocker", "a file where a folder should be");
  WriteFile(p.folder / "broken.ovp", "<Orvanta><Project>");
  WriteFile(p.folder / "broken.xml", "<Application><Programs>");
  // Well-formed, but without a SourceDirectory, unlike elsewhere.ovp below, which names a folder
  // that does not exist.
  WriteFile(p.folder / "nameless.ovp", "<Orvanta><Project/></Orvanta>");
  WriteFile(p.folder / "elsewhere.ovp",
            "<Orvanta><Project><SourceDirectory val=\"Nowhere\"/></Project></Orvanta>");
  // A source folder named by a path that climbs out of the project and back in.
  WriteFile(p.folder / "climbing.ovp", "<Orvanta><Project><SourceDirectory val=\"../" +
                                           p.folder.Path().filename().string() +
                                           "/Source\"/></Project></Orvanta>");
  struct Case {
    std::string arguments;
    // The first of them must also open stderr.
    std::vector<std::string> lines;  // in this order on stderr
  };
  const std::string project = "convert " + Quoted(p.descriptor) + " ";
  // One line "tavelin: PATH: text (reason)", then what to do where there is something to do.
  auto line = [](const std::filesystem::path& path, const std::string& text) {
    // For a bad destination name the "path" is the name itself, as in "tavelin: a/b: ...".
    return "tavelin: " + path.string() + ": " + text;
  };
  // The name of 31 characters is the shortest one that breaks the limit of 30. The climbing
  // project does reach its real source folder, but by a path through the parent folder; that is
  // refused for a copy, and the answer points to --in-place.
  const Case cases[] = {
      {"convert " + Quoted(p.folder / "missing.ovp"),
       {line(p.folder / "missing.ovp", "Incorrect filename! (No such file or directory)\n"),
        "tavelin: give the path of a project descriptor (.ovp) or export file (.xml)\n"}},
      {"convert " + Quoted(p.folder / "blocker"),
       {line(p.folder / "blocker", "Incorrect filename! (neither")}},
      {project + "--dest-name Out --dest-folder " + Quoted(p.dest),
       {line(p.dest, "Folder already exists. Continue with overwrite?\n"),
        "tavelin: use --overwrite"}},
      {project + "--dest-name " + std::string(31, 'n'),
       {line(std::string(31, 'n'), "Destination project name is limited to 30 characters\n"),
        "tavelin: use --dest-name NAME with at most 30 characters\n"}},
      {project + "--dest-name Out --dest-folder " + Quoted(p.elsewhere / "blocker" / "x"),
       {line(p.elsewhere / "blocker" / "x", "Location folder can not be created. ("),
        "tavelin: use --dest-folder DIR\n"}},
      {project + "--dest-name a/b",
       {line("a/b", "Destination project name must not contain a path separator\n"),
        "tavelin: use --dest-name NAME\n"}},
      {project + "--dest-name Out --dest-folder " + Quoted(p.folder / "Source" / "Out"),
       {line(p.folder / "Source" / "Out",
             "Location of destination project must not be the source project's folder"),
        "tavelin: use --dest-folder DIR outside the source project\n"}},
      {"convert --in-place " + Quoted(p.folder / "broken.ovp"),
       {line(p.folder / "broken.ovp", "Project file seems invalid. (")}},
      {"convert --in-place " + Quoted(p.folder / "nameless.ovp"),
       {line(p.folder / "nameless.ovp",
             "Source files are missing. (it names no source folder)\n")}},
      {"convert --in-place " + Quoted(p.folder / "elsewhere.ovp"),
       {line(p.folder / "Nowhere", "Source files are missing. (No such file or directory)\n")}},
      {"convert --in-place " + Quoted(p.folder / "broken.xml"),
       {line(p.folder / "broken.xml", "Project file seems invalid. (")}},
      {"convert " + Quoted(p.folder / "climbing.ovp") + " --dest-name Out --dest-folder " +
           Quoted(p.elsewhere / "Out2"),
       {line(p.folder / "climbing.ovp",
             "The project's source and exports folders must lie inside its folder"),
        "tavelin: use --in-place"}},
  };
  for (const Case& c : cases) {
    testing::CliResult r = RunTavelin(p.folder, c.arguments);
    EXPECT_EQ(r.exitCode, 1) << c.arguments << "\n" << r.err;
    EXPECT_EQ(r.err.rfind(c.lines.front(), 0), 0u) << c.arguments << "\n" << r.err;
    // `at` moves behind each line found, so the lines must come in the order listed, though others
    // may stand between them.
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      std::size_t found = r.err.find(line, at);
      EXPECT_NE(found, std::string::npos) << c.arguments << "\nwanted: " << line << "\n" << r.err;
      // After a miss the search goes on from the same place, so one missing line does not hide
      // what became of the rest.
      if (found != std::string::npos) at = found + line.size();
    }
  }
  EXPECT_EQ(ReadFile(p.Source("7")), kCustomers);
}

// One bad program does not stop the run: the programs before and after it are converted, and it is
// carried over so that the copy of the project stays complete. Exit code 3 tells that something
// was left undone.
TEST(ConvertCommand, AnUnparsableProgramIsCopiedUnchangedAndTheRunExitsWithThree) {
  const std::string broken = "<Application><ProgramsRepository><Programs>";
  Project p({{"1", kMain}, {"2", broken}, {"3", kCustomers}});
  testing::CliResult r = p.Convert("--log-json " + Quoted(p.folder / "run.json"));
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_TRUE(Contains(r.err, "tavelin: " + p.Source("2").string() + ":1: XML structure invalid!"))
      << r.err;
  // Byte for byte, since a file that cannot be parsed cannot be written anew either.
  EXPECT_EQ(ReadFile(p.dest / "Source" / "Prg_2.xml"), broken);
  // This row has neither brackets nor a program name, unlike the next one: the name stands inside
  // the file that could not be read.
  EXPECT_TRUE(Contains(r.out, "2 Prg_2.xml  Not converted: XML structure invalid")) << r.out;
  EXPECT_TRUE(Contains(r.out, "3 (Prg_3.xml) Customers  Converted")) << r.out;
  // The counts add up to the three programs of the outline; the main program is among the
  // converted.
  EXPECT_TRUE(Contains(r.err,
                       "tavelin: 2 converted, 0 unchanged, 1 not converted, 0 missing, 0 not "
                       "written; "))
      << r.err;
  EXPECT_TRUE(Contains(r.err, "written to " + p.dest.string())) << r.err;
  EXPECT_TRUE(Contains(r.err, "JSON log " + p.folder.Path().string() + "/run.json")) << r.err;
  EXPECT_TRUE(Contains(ReadFile(p.folder / "run.json"), "Not converted: XML structure invalid"));
}

// Damages one thing in a sound project and runs the conversion. It ends with 1 where the run
// cannot go on, as with an unreadable main program or outline, and with 3 where it gets to its end
// but something was missing or unreadable. Either way the message names the file.
TEST(ConvertCommand, FailuresOfTheProjectExitWithOneOrThree) {
  struct Case {
    const char* name;
    // Runs after the project is written and before it is converted; it may change or remove any
    // file.
    std::function<void(const Project&)> spoil;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {"unparsable main program",
       [](const Project& p) { WriteFile(p.Source("1"), "<Application><Task MainProgram=\"Y\">"); },
       1, "Prg_1.xml:1: XML structure invalid!"},
      {"unparsable outline",
       [](const Project& p) { WriteFile(p.folder / "Source" / "Progs.xml", "<Application>"); }, 1,
       "Progs.xml: the program outline could not be read; no program was converted"},
      {"program missing from the folder",
       [](const Project& p) { std::filesystem::remove(p.Source("3")); }, 3,
       "Prg_3.xml: listed in Progs.xml but missing"},
      {"unparsable models",
       [](const Project& p) {
         WriteFile(p.folder / "Source" / "Models.xml", "<Application><ModelsRepository>");
       },
       3, "Models.xml:1: XML structure invalid!"},
      // Without them controls would be named otherwise: never without a word.
      {"models missing",
       [](const Project& p) { std::filesystem::remove(p.folder / "Source" / "Models.xml"); }, 3,
       "Models.xml: Project file is missing; the conversion goes on without it.\n"},
      {"data sources missing",
       [](const Project& p) { std::filesystem::remove(p.folder / "Source" / "DataSources.xml"); },
       3, "DataSources.xml: Project file is missing; the conversion goes on without it.\n"},
      // The run cannot go past it, and never ends as if it had converted everything.
      {"program file without programs",
       [](const Project& p) { WriteFile(p.Source("3"), "<Application/>"); }, 1,
       "Prg_3.xml: Program file holds no ProgramsRepository element.\n"},
      {"outline listing no programs",
       [](const Project& p) { WriteFile(p.folder / "Source" / "Progs.xml", OutlineXml({})); }, 3,
       "Progs.xml: The program outline lists no programs.\n"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that the damage of one does not reach the next. The ids 1 and 3
    // leave a gap, so a message that confused position and id would name Prg_2.xml.
    Project p({{"1", kMain}, {"3", kCustomers}});
    c.spoil(p);
    testing::CliResult r = p.Convert("--quiet");
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << c.name << "\n" << r.err;
    // With --quiet there are no rows, and the problems belong on stderr alone.
    EXPECT_EQ(r.out, "") << c.name;
  }
}

// The same command is run as a check, for real, and as a check again. The code goes from 4 to 0
// because a second conversion finds nothing to change.
TEST(ConvertCommand, CheckExitsWithFourWhenAProgramWouldChange) {
  Project p({{"7", kCustomers}});
  const std::string inPlace = "convert --in-place --quiet " + Quoted(p.descriptor);
  testing::CliResult r = RunTavelin(p.folder, inPlace + " --check");
  EXPECT_EQ(r.exitCode, 4) << r.err;
  EXPECT_TRUE(Contains(r.err,
                       "1 converted, 0 unchanged, 0 not converted, 0 missing, 0 not written; 1 "
                       "change; nothing written (dry run)"))
      << r.err;
  // The check counts the program as converted in its summary, but the file must still be the old
  // one.
  EXPECT_EQ(ReadFile(p.Source("7")), kCustomers);
  ASSERT_EQ(RunTavelin(p.folder, inPlace).exitCode, 0);
  EXPECT_EQ(RunTavelin(p.folder, inPlace + " --check").exitCode, 0);
}

TEST(ConvertCommand, DryRunWritesOnlyTheLogFilesAskedFor) {
  Project p({{"7", kCustomers}});
  // Logs are written in a dry run too, as they were asked for by name; everything else on disk
  // stays as it was.
  testing::CliResult r = p.Convert("--dry-run --log-json " + Quoted(p.folder / "run.json") +
                                   " --log-xls " + Quoted(p.folder / "run.xls"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Contains(ReadFile(p.folder / "run.json"), "\"StatusText\""));
  EXPECT_GT(std::filesystem::file_size(p.folder / "run.xls"), 0u);
  // The destination folder must not even be created empty.
  EXPECT_FALSE(std::filesystem::exists(p.dest));
  EXPECT_FALSE(std::filesystem::exists(p.folder / "config"));
  EXPECT_EQ(ReadFile(p.Source("7")), kCustomers);

  // The JSON log on stdout is all that goes there.
  r = p.Convert("--dry-run --log-json -");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // This compares the logs of two separate runs, so the JSON must not hold anything that changes
  // from run to run, such as a time of day.
  EXPECT_EQ(r.out, ReadFile(p.folder / "run.json"));
  // The note on where the log went has to use stderr, or stdout would no longer be pure JSON.
  EXPECT_TRUE(Contains(r.err, "JSON log to stdout")) << r.err;

  // A log file that cannot be written is named, and the run did not do all it was asked.
  const std::filesystem::path nowhere = p.folder / "no-such-folder" / "run.json";
  // The folder is missing and is not created for the log. The dry run itself succeeds, so the code
  // is 3 and not 1.
  r = p.Convert("--dry-run --quiet --log-json " + Quoted(nowhere));
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_TRUE(Contains(r.err, nowhere.string() + ": No such file or directory")) << r.err;
}

TEST(ConvertCommand, LogXlsxWritesEveryEntryOrNamesTheFileAndReason) {
  Project p({{"7", kCustomers}});
  const std::filesystem::path xlsx = p.folder / "run.xlsx";
  testing::CliResult r = p.Convert("--dry-run --quiet --log-xlsx " + Quoted(xlsx));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, "spreadsheet log " + xlsx.string())) << r.err;
  // The file is read back with openpyxl, a reader independent of the code that wrote it, so a
  // mistake shared by writer and reader cannot go unseen.
  std::vector<testing::XlsxSheet> sheets = testing::ReadWithOpenpyxl(xlsx);
  ASSERT_EQ(sheets.size(), 1u);
  // A heading row and the one entry that converting this program yields. The entry is split over
  // two columns: "New Handler created" and the details with their leading colon, which together
  // make the line that the text log prints. "1" is the position in the outline, Prg_7.xml the
  // file.
  EXPECT_EQ(
      sheets[0].Rows,
      (std::vector<std::vector<std::string>>{
          {"Program", "Program File", "Task", "Task Name", "Change Code", "Message", "Details"},
          {"1", "Prg_7.xml", "1", "Customers", "10", "New Handler created",
           ":   Control Verification on ctlA"}}));

  const std::filesystem::path nowhere = p.folder / "no-such-folder" / "run.xlsx";
  r = p.Convert("--dry-run --quiet --log-xlsx " + Quoted(nowhere));
  // As with the JSON log, a spreadsheet that cannot be written turns the result into 3.
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_TRUE(Contains(r.err, "tavelin: the log could not be exported: Cannot write " +
                                  nowhere.string() + ": No such file or directory\n"))
      << r.err;
}

TEST(ConvertCommand, DiffShowsEveryProgramFileTheExampleWouldChange) {
  TempFolder work;
  // Works on a copy, so that a run that wrote in spite of --dry-run could not alter the example in
  // the source tree.
  std::filesystem::copy(std::filesystem::path(TAVELIN_SOURCE_DIR) / "examples" / "Example",
                        work / "Example", std::filesystem::copy_options::recursive);
  const std::filesystem::path source = work / "Example" / "Source";
  const std::string before = ReadFile(source / "Prg_2.xml");
  testing::CliResult r =
      RunTavelin(work, "convert " + Quoted(work / "Example" / "Example.ovp") +
                           " --dry-run --diff --quiet --dest-folder " + Quoted(work / "Out"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int files = 0;
  // Counts the file headers that follow a line end. The one that opens the output has none before
  // it, so 3 counted headers mean at least 4 files in the diff.
  for (std::size_t at = r.out.find("\n--- "); at != std::string::npos;
       at = r.out.find("\n--- ", at + 1))
    ++files;
  EXPECT_GE(files, 3) << r.out;  // a "--- " at the very start counts below
  // Paths from the project folder on, as `git apply` takes them.
  EXPECT_EQ(r.out.rfind("--- a/Source/Prg_1.xml\n+++ b/Source/Prg_1.xml\n", 0), 0u)
      << r.out.substr(0, 200);
  EXPECT_TRUE(Contains(r.out, "\n@@ -")) << r.out.substr(0, 400);
  // Prg_2.xml was read before the run; neither the dry run nor the diff may touch it.
  EXPECT_EQ(ReadFile(source / "Prg_2.xml"), before);
  EXPECT_FALSE(std::filesystem::exists(work / "Out"));
}

// A program file of version 14 in the platform's layout with LF line ends, as a git checkout
// holds it.
std::string platformLayoutCustomers() {
  // Parsed from one long line; the layout set afterwards shapes the text only when ToString writes
  // it.
  auto doc = xml::Document::Parse(
      "<Application><Header><Version val=\"14120.00\"/></Header><ProgramsRepository><Programs>" +
      testing::OnlineTaskXml("Customers",
                             testing::LineXml("<Update><Direction val=\"F\"/></Update>")) +
      "</Programs></ProgramsRepository></Application>");
  // Has to match what the test below expects at both ends of the file: the declaration first, LF
  // everywhere, blank lines around the children of the root and a line end after the last tag.
  xml::TextLayout layout;
  layout.Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>";
  layout.LineEnd = "\n";
  layout.FinalLineEnd = "\n";
  layout.BlankLinesAroundRootChildren = true;
  doc->SetTextLayout(layout);
  return doc->ToString();
}

// A converted file keeps its layout and line ends, and the diff of a conversion shows the lines
// of what the conversion changed and no other.
TEST(ConvertCommand, AConvertedFileKeepsItsLayoutAndOnlyChangedLinesDiffer) {
  const std::string text = platformLayoutCustomers();
  Project p({{"7", text}});
  const std::string inPlace = "convert --in-place --quiet " + Quoted(p.descriptor);
  // The preview must come before the real conversion, which leaves nothing to show in a diff.
  testing::CliResult preview = RunTavelin(p.folder, inPlace + " --dry-run --diff");
  ASSERT_EQ(preview.exitCode, 0) << preview.err;
  ASSERT_EQ(RunTavelin(p.folder, inPlace).exitCode, 0);
  const std::string converted = ReadFile(p.Source("7"));
  // Without a real change the layout checks that follow would hold for any file left alone.
  EXPECT_NE(converted, text);
  EXPECT_EQ(converted.find('\r'), std::string::npos);
  // Everything ahead of the programs, so the declaration, the header and the blank lines between
  // them must come through unchanged.
  const std::string head = text.substr(0, text.find("<ProgramsRepository>"));
  EXPECT_EQ(converted.substr(0, head.size()), head);
  // The end of the file keeps its blank line after the last child of the root and its single final
  // line end.
  EXPECT_TRUE(converted.ends_with("  </ProgramsRepository>\n\n</Application>\n")) << converted;

  // One hunk: the Record Main's selects get their flow numbers, the Update leaves for the
  // handler that takes the Level-M unit's place; nothing else differs.
  std::vector<std::string> removed;
  int hunks = 0;
  std::istringstream lines(preview.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("@@")) ++hunks;
    // The header line "--- a/..." starts with a minus too and is left out. Cutting up to the first
    // character that is neither blank nor minus takes off the diff's mark and the indentation
    // together: "-      <Update>" becomes "<Update>".
    if (line.starts_with("-") && !line.starts_with("---"))
      removed.push_back(line.substr(line.find_first_not_of(" -")));
  }
  EXPECT_EQ(hunks, 1) << preview.out;
  // Only removed lines are listed, in file order. Were layout or line ends altered, unchanged
  // elements would turn up here as well.
  EXPECT_EQ(removed,
            (std::vector<std::string>{
                "<Select FieldID=\"1\" Name=\"A\">", "<Update>", "<Direction val=\"F\"/>",
                "</Update>", "</LogicLine>", "<LogicLine>", "<Select FieldID=\"2\" Name=\"B\">",
                "<LogicUnit id=\"2\" propagate=\"N\">", "<Level val=\"M\"/>", "<Type val=\"M\"/>"}))
      << preview.out;
}

TEST(SettingsCommand, ListsTheRulesAndStoresThemByName) {
  TempFolder home;
  testing::CliResult r = RunTavelin(home, "settings");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The heading line, the caption and the values of a rule are compared as one text, which fixes
  // their order and indentation too.
  EXPECT_TRUE(Contains(r.out,
                       "ConvertCombineInto = Both (2)\n"
                       "    \"Convert operations with Combine direction in Verification to:\"\n"
                       "    values: Forward|Backward|Both or 0|1|2; default: Both (2)\n"))
      << r.out;
  EXPECT_TRUE(Contains(r.out, "GlobalZoomEventName = \"gZoom\"\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "DeleteEmptyHandlers = off (0)\n")) << r.out;
  // Each of the 12 rules has one "=" in its heading line, and two captions contain one, which
  // makes 14. A new rule, or a caption with "=" in it, changes the sum.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '='), 12 + 2);  // 2 in captions

  // Asking for stored settings before any were stored is not an error; stderr just names the file
  // that was looked for.
  r = RunTavelin(home, "settings --stored-settings");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(Contains(r.err, "no stored settings: " + (home / "config").string() +
                                  "/tavelin/settings does not exist"))
      << r.err;

  // One --store takes several rules, each in any form that --set accepts.
  r = RunTavelin(home, "settings --store ConvertCombineInto=forward DeleteEmptyHandlers=yes");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string stored = ReadFile(home / "config" / "tavelin" / "settings");
  // The file holds the stored form, not the word typed: "forward" becomes 0 and "yes" becomes 1.
  EXPECT_TRUE(Contains(stored, "ConvertCombineInto=0\n")) << stored;
  EXPECT_TRUE(Contains(stored, "DeleteEmptyHandlers=1\n")) << stored;
  // Only the rules named are written, so the others keep following the defaults.
  EXPECT_FALSE(Contains(stored, "SortEventHandlers")) << stored;

  r = RunTavelin(home, "settings --stored-settings");
  // Now that the file exists, the note about missing settings must be gone.
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(Contains(r.out, "ConvertCombineInto = Forward (0)\n"));
  EXPECT_TRUE(Contains(r.out, "    values: Forward|Backward|Both or 0|1|2; default: Both (2)\n"));
  EXPECT_TRUE(Contains(r.out, "DeleteEmptyHandlers = on (1)\n"));
  // Without --stored-settings the defaults are in effect.
  EXPECT_TRUE(Contains(RunTavelin(home, "settings").out, "ConvertCombineInto = Both (2)\n"));

  r = RunTavelin(home, "settings --store ConvertCombineInto=sideways");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(Contains(r.err, "valid values: Forward|Backward|Both or 0|1|2")) << r.err;
  // A refused value leaves the file as the earlier --store wrote it, with both of its rules.
  EXPECT_EQ(ReadFile(home / "config" / "tavelin" / "settings"), stored);
}

// The conversion goes on without the file and succeeds, but it has to say so, as the user asked
// for settings that were never stored.
TEST(ConvertCommand, StoredSettingsWithoutAFileSaySo) {
  Project p({{"7", kCustomers}});
  testing::CliResult r = p.Convert("--dry-run --stored-settings");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, "no stored settings")) << r.err;
}

}  // namespace
}  // namespace tavelin
