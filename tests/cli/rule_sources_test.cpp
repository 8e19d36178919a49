// Where the rules of `tavelin convert` and `tavelin settings` come from: the defaults, the
// user's stored settings (only read by a run), a settings file committed with the project and
// --set, each over the one before.
#include <gtest/gtest.h>

#include "cli/cli_runner.h"

namespace tavelin {
namespace {

using testing::Contains;
using testing::ProgramXml;
using testing::Quoted;
using testing::ReadFile;
using testing::RunTavelin;
using testing::TempFolder;
using testing::WriteFile;

// The main program gets the global Zoom event, whose name the log shows: a rule any source
// can set and every run reports.
const std::string kMain = ProgramXml(
    "<Task MainProgram=\"Y\"><Header description=\"Main\"><TaskType val=\"B\"/></Header></Task>");

struct Project {
  TempFolder folder;     // the project, and home of the user's settings (config/tavelin)
  TempFolder elsewhere;  // destinations and settings files
  std::filesystem::path descriptor =
      testing::WriteProject(folder.Path(), {{"1", kMain}, {"2", testing::CustomersProgram()}});
  std::filesystem::path userSettings = folder / "config" / "tavelin" / "settings";

  testing::CliResult Run(const std::string& arguments,
                         const std::filesystem::path& workingFolder = {}) const {
    return RunTavelin(folder, arguments, workingFolder);
  }
  // A dry run into a destination beside the project, with `options`.
  testing::CliResult DryRun(const std::string& options) const {
    return Run("convert " + Quoted(descriptor) + " --dry-run --dest-folder " +
               Quoted(elsewhere / "Out") + " " + options);
  }
  std::filesystem::path Source(const std::string& id) const {
    return folder / "Source" / ("Prg_" + id + ".xml");
  }
};

std::string zoomEventIn(const testing::CliResult& r) {
  const std::string before = "Event #1: ";
  const std::size_t at = r.out.find(before);
  if (at == std::string::npos) return "(no Zoom event in the log)";
  const std::size_t start = at + before.size();
  return r.out.substr(start, r.out.find('\n', start) - start);
}

TEST(RuleSources, SetOverridesTheSettingsFileWhichOverridesTheStoredSettings) {
  Project p;
  WriteFile(p.userSettings, "GlobalZoomEventName=Stored\n");
  // Written on Windows and commented, as a committed file may be.
  const std::filesystem::path naming = p.elsewhere / "naming.settings";
  WriteFile(naming, "# the rules of this project\r\n\r\nGlobalZoomEventName=FromFile\r\n");
  const std::filesystem::path other = p.elsewhere / "other.settings";
  WriteFile(other, "DeleteEmptyHandlers=1\n");
  const std::string namingFile = "--settings " + Quoted(naming);
  const std::string otherFile = "--settings " + Quoted(other);
  const std::string typed = "--set GlobalZoomEventName=Typed";
  const std::pair<std::string, std::string> cases[] = {
      {"", "gZoom"},  // the user's settings count only when asked for
      {"--stored-settings", "Stored"},
      {namingFile, "FromFile"},
      {"--stored-settings " + namingFile, "FromFile"},
      {namingFile + " --stored-settings", "FromFile"},
      // A file sets only the rules it names.
      {"--stored-settings " + otherFile, "Stored"},
      {"--stored-settings " + typed, "Typed"},
      {namingFile + " " + typed, "Typed"},
      {typed + " " + namingFile + " --stored-settings", "Typed"},
  };
  for (const auto& [options, zoomEvent] : cases) {
    testing::CliResult r = p.DryRun(options);
    ASSERT_EQ(r.exitCode, 0) << options << "\n" << r.err;
    EXPECT_EQ(zoomEventIn(r), zoomEvent) << options;
  }

  // The listing puts the sources together the same way.
  testing::CliResult r = p.Run("settings --stored-settings " + otherFile);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "GlobalZoomEventName = \"Stored\"\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "DeleteEmptyHandlers = on (1)\n")) << r.out;
  r = p.Run("settings " + namingFile);
  EXPECT_TRUE(Contains(r.out, "GlobalZoomEventName = \"FromFile\"\n")) << r.out;
}

TEST(RuleSources, AConversionOnlyReadsTheUserSettingsFile) {
  Project p;
  // What storing the run's settings would rewrite: a list index out of range, rules missing,
  // CR LF line ends, a last project file elsewhere, no last line end.
  const std::string userSettings =
      "ImportFileName=/elsewhere/Other.ovp\r\nConvertCombineInto=7\r\nLanguage=EN";
  WriteFile(p.userSettings, userSettings);
  const std::string project = Quoted(p.descriptor);
  const std::string runs[] = {
      "convert " + project + " --in-place --stored-settings --set DeleteEmptyHandlers=yes",
      "convert " + project + " --stored-settings --set ConvertCombineInto=0 --dest-folder " +
          Quoted(p.elsewhere / "Out"),
  };
  const std::string before = ReadFile(p.Source("2"));
  for (const std::string& run : runs) {
    testing::CliResult r = p.Run(run);
    ASSERT_EQ(r.exitCode, 0) << run << "\n" << r.err;
    EXPECT_EQ(ReadFile(p.userSettings), userSettings) << run;
  }
  EXPECT_NE(ReadFile(p.Source("2")), before);  // the run in place did write
  EXPECT_TRUE(std::filesystem::exists(p.elsewhere / "Out" / "Source" / "Prg_2.xml"));

  // Without a settings file the run says so and makes none.
  Project fresh;
  testing::CliResult r =
      fresh.Run("convert " + Quoted(fresh.descriptor) + " --in-place --stored-settings");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, "no stored settings")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(fresh.folder / "config"));
}

TEST(RuleSources, RulesStoredInAProjectSettingsFileConvertAsTheSameSetFlags) {
  Project p;
  // Typed in the project's folder, as the file is kept beside the project.
  const std::filesystem::path& here = p.folder.Path();
  const std::filesystem::path file = here / "tavelin.settings";
  testing::CliResult r = p.Run(
      "settings --store --settings tavelin.settings ConvertCombineInto=Backward "
      "DeleteEmptyHandlers=yes",
      here);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "stored in tavelin.settings\n");
  EXPECT_EQ(ReadFile(file), "ConvertCombineInto=1\nDeleteEmptyHandlers=1\n");
  EXPECT_FALSE(std::filesystem::exists(p.userSettings));

  // A later store keeps the file's other lines and replaces the value of the rule it names.
  WriteFile(file, "# reviewed with the team\n" + ReadFile(file));
  r = p.Run("settings --settings " + Quoted(file) +
            " --store GlobalZoomEventName='Zoom\\Here' DeleteEmptyHandlers=no");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(file),
            "# reviewed with the team\nConvertCombineInto=1\nDeleteEmptyHandlers=0\n"
            "GlobalZoomEventName=Zoom\\\\Here\n");
  EXPECT_FALSE(std::filesystem::exists(p.userSettings));

  r = p.Run("settings --settings tavelin.settings", here);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* line : {"ConvertCombineInto = Backward (1)\n", "DeleteEmptyHandlers = off (0)\n",
                           "GlobalZoomEventName = \"Zoom\\Here\"\n", "SortEventHandlers = Group "})
    EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out;

  const std::string convert = "convert Example.ovp --overwrite --dest-folder ";
  testing::CliResult fromFile =
      p.Run(convert + Quoted(p.elsewhere / "A") + " --settings tavelin.settings", here);
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
  EXPECT_EQ(zoomEventIn(fromFile), "Zoom\\Here");
  testing::CliResult fromFlags =
      p.Run(convert + Quoted(p.elsewhere / "B") +
                " --set ConvertCombineInto=1 --set DeleteEmptyHandlers=0 "
                "--set GlobalZoomEventName='Zoom\\Here'",
            here);
  ASSERT_EQ(fromFlags.exitCode, 0) << fromFlags.err;
  EXPECT_EQ(fromFile.out, fromFlags.out);
  for (const char* program : {"Prg_1.xml", "Prg_2.xml"}) {
    EXPECT_EQ(ReadFile(p.elsewhere / "A" / "Source" / program),
              ReadFile(p.elsewhere / "B" / "Source" / program))
        << program;
  }
}

TEST(RuleSources, ASettingsFileThatDoesNotFitStopsTheCommandNamingFileAndLine) {
  Project p;
  const std::filesystem::path file = p.elsewhere / "tavelin.settings";
  const std::string name = file.string();
  struct Case {
    std::string content;  // empty: no file at all
    std::string message;
  };
  const Case cases[] = {
      {"", "tavelin: the settings file " + name +
               " cannot be read: No such file or directory; 'tavelin settings --store --settings " +
               name + " NAME=VALUE...' makes one\n"},
      {"# rules\nConvertCombineInto=Sideways\n",
       "tavelin: " + name +
           ":2: ConvertCombineInto does not take \"Sideways\"; valid values: "
           "Forward|Backward|Both or 0|1|2\n"},
      {"DeleteEmptyHandlers=maybe",
       name + ":1: DeleteEmptyHandlers does not take \"maybe\"; valid values: 1|0, true|false"},
      {"Colour=blue\n", name + ":1: no rule is named Colour; 'tavelin settings' lists them\n"},
      // The project file is the command's argument, not a rule.
      {"ImportFileName=Other.ovp\n", name + ":1: no rule is named ImportFileName"},
      {"\nConvertCombineInto\n",
       name + ":2: a line holds NAME=VALUE or a # comment, not \"ConvertCombineInto\"\n"},
      {"ConvertCombineInto=0\r\nconvertcombineinto=1\r\n",
       name + ":2: ConvertCombineInto is set again; line 1 sets it first\n"},
      {"GlobalZoomEventName=C:\\Zoom\n",
       name + ":1: the value of GlobalZoomEventName holds a backslash that starts none of"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(file);
    if (!c.content.empty()) WriteFile(file, c.content);
    for (const std::string& command :
         {"convert " + Quoted(p.descriptor) + " --in-place --settings " + Quoted(file),
          "settings --settings " + Quoted(file)}) {
      testing::CliResult r = p.Run(command);
      EXPECT_EQ(r.exitCode, 2) << c.content << "\n" << command;
      EXPECT_TRUE(Contains(r.err, c.message)) << c.content << "\n" << r.err;
      EXPECT_EQ(r.out, "") << c.content << "\n" << command;
    }
  }
  EXPECT_EQ(ReadFile(p.Source("2")), testing::CustomersProgram());

  // A folder is no settings file.
  testing::CliResult r = p.DryRun("--settings " + Quoted(p.elsewhere.Path()));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(Contains(r.err, p.elsewhere.Path().string() + " cannot be read: not a regular file"))
      << r.err;
}

TEST(RuleSources, StoringNeedsRulesAndAFileItMayWrite) {
  Project p;
  WriteFile(p.elsewhere / "blocker", "a file where a folder should be");
  const std::filesystem::path unwritable = p.elsewhere / "blocker" / "tavelin.settings";
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {"settings --store", 2, "--store needs NAME=VALUE"},
      {"settings ConvertCombineInto=0", 2,
       "rules are stored with --store NAME=VALUE..., not ConvertCombineInto=0"},
      {"settings --store --settings " + Quoted(unwritable) + " ConvertCombineInto=0", 1,
       "tavelin: the rules could not all be stored in " + unwritable.string()},
  };
  for (const Case& c : cases) {
    testing::CliResult r = p.Run(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments << "\n" << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << c.arguments << "\n" << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(p.userSettings));
}

}  // namespace
}  // namespace tavelin
