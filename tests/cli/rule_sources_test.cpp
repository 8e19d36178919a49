// Where the rules of `tavelin convert` come from: the defaults, the user's stored settings
// (only read by a run) and --set.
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
  TempFolder elsewhere;  // destinations
  std::filesystem::path descriptor =
      testing::WriteProject(folder.Path(), {{"1", kMain}, {"2", testing::CustomersProgram()}});
  std::filesystem::path userSettings = folder / "config" / "tavelin" / "settings";

  testing::CliResult Run(const std::string& arguments) const {
    return RunTavelin(folder, arguments);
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

}  // namespace
}  // namespace tavelin
