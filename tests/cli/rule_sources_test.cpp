// Where the rules of `tavelin convert` come from: the defaults, the user's stored settings
// (only read by a run) and --set; and where `tavelin settings --store` puts them.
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
  std::filesystem::path Source(const std::string& id) const {
    return folder / "Source" / ("Prg_" + id + ".xml");
  }
};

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

TEST(RuleSources, StoreWritesTheRulesNamedIntoAProjectSettingsFile) {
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
