#include "pipeline/driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <iterator>
#include <set>

#include "support/file_size_limit.h"
#include "support/test_project.h"

namespace tavelin {
namespace {

using testing::FileSizeLimit;
using testing::LineXml;
using testing::OnlineTaskXml;
using testing::ProgramXml;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

const std::string kForwardUpdate = LineXml("<Update><Direction val=\"F\"/></Update>");

std::string mainProgramXml(const std::string& events = "") {
  return ProgramXml(
      "<Task MainProgram=\"Y\"><Header description=\"Main\"><TaskType val=\"B\"/>"
      "</Header>" +
      events + "</Task>");
}

std::string onlineProgramXml(const std::string& name) {
  return ProgramXml(OnlineTaskXml(name, kForwardUpdate));
}

struct Fixture {
  TempFolder folder;
  testing::RecordingRunObserver ui;
  ConversionRun run;

  explicit Fixture(const std::vector<std::pair<std::string, std::string>>& programs) {
    testing::WriteProject(folder.Path(), programs);
    run.SourceFolder = folder / "Source";
    run.Observer = &ui;
    run.Options.ConvertToDestinationFolder = false;
  }
  std::filesystem::path Source(const std::string& id) const {
    return folder / "Source" / ("Prg_" + id + ".xml");
  }
  void IntoDestination() {
    run.Options.ConvertToDestinationFolder = true;
    run.DestinationSourceFolder = folder / "Dest" / "Source";
    std::filesystem::create_directories(run.DestinationSourceFolder);
  }
  std::vector<std::string> StatusRows() const {
    std::vector<std::string> rows;
    for (const TLogData_ViewBy& row : run.ProgramStatusList)
      rows.push_back(std::to_string(row.ProgramNumber) + " " + row.ProgramName + " " +
                     row.StatusText);
    return rows;
  }
};

TEST(Driver, DestinationGetsEveryProgramWhateverTheRange) {
  Fixture f({{"1", mainProgramXml()},
             {"7", onlineProgramXml("Customers")},
             {"9", onlineProgramXml("Orders")}});
  f.IntoDestination();
  f.run.Options.ProgramsConvertRange = true;
  f.run.Options.RangeFrom = "3";
  f.run.Options.RangeTo = "3";
  ConvertProject(f.run);
  EXPECT_FALSE(f.run.RunAborted);
  EXPECT_EQ(f.StatusRows(), (std::vector<std::string>{"1 Main Converted", "2 Customers No changes",
                                                      "3 Orders Converted"}));
  for (std::string id : {"1", "7", "9"})
    EXPECT_TRUE(std::filesystem::exists(f.run.DestinationSourceFolder / ("Prg_" + id + ".xml")));
  // The source stays as it was.
  EXPECT_EQ(ReadFile(f.Source("7")), onlineProgramXml("Customers"));
}

// The observer hears of each program before its passes and after its status row, and of
// the passes that run, in the table's order; a program out of range runs none, even the
// main program.
TEST(Driver, ObserverFollowsProgramsAndPassesInOrder) {
  Fixture f({{"1", mainProgramXml()},
             {"7", onlineProgramXml("Customers")},
             {"9", onlineProgramXml("Orders")}});
  f.IntoDestination();
  f.run.Options.ProgramsConvertRange = true;
  f.run.Options.RangeFrom = "3";
  f.run.Options.RangeTo = "3";
  ConvertProject(f.run);

  std::vector<std::string> programEvents;
  std::vector<std::vector<int>> passesPerProgram;
  for (const std::string& event : f.ui.Events) {
    if (event.rfind("pass ", 0) == 0) {
      ASSERT_FALSE(passesPerProgram.empty()) << "a pass before any program";
      passesPerProgram.back().push_back(std::stoi(event.substr(5)));
      continue;
    }
    programEvents.push_back(event);
    if (event.rfind("start ", 0) == 0) passesPerProgram.emplace_back();
  }
  EXPECT_EQ(programEvents, (std::vector<std::string>{"start 1 Main 1/3", "finish 1 Converted",
                                                     "start 2 Customers 2/3", "finish 2 No changes",
                                                     "start 3 Orders 3/3", "finish 3 Converted"}));
  ASSERT_EQ(passesPerProgram.size(), 3u);
  EXPECT_TRUE(passesPerProgram[0].empty());
  EXPECT_TRUE(passesPerProgram[1].empty());
  const std::vector<int>& passes = passesPerProgram[2];
  ASSERT_FALSE(passes.empty());
  EXPECT_EQ(passes.front(), 1);
  EXPECT_EQ(passes.back(), 27);
  EXPECT_TRUE(std::is_sorted(passes.begin(), passes.end()));
  EXPECT_EQ(std::adjacent_find(passes.begin(), passes.end()), passes.end());
}

// A program whose text the conversion leaves as it was is not written in place (bytes and time
// stay) and is copied byte for byte into a destination; one whose text changes is written
// although no pass set the program-changed flag.
TEST(Driver, OnlyFilesWhoseTextChangesAreWritten) {
  const std::string mainWithEvent = mainProgramXml(
      "<EVNT DESC=\"gZoom\" FORCE_EXIT=\"E\" id=\"1\"><Event><EventType val=\"I\"/>"
      "<InternalEventID val=\"34\"/></Event></EVNT>");
  const std::string batch = ProgramXml(
      "<Task><Header description=\"Nightly\"><TaskType val=\"B\"/></Header><TaskLogic>"
      "<LogicUnit id=\"1\"><Level val=\"R\"/><Type val=\"M\"/></LogicUnit></TaskLogic></Task>");
  // A batch task loses its Level-M unit; no pass counts that as a change of the program.
  const std::string batchWithLevelM = ProgramXml(
      "<Task><Header description=\"Weekly\"><TaskType val=\"B\"/></Header><TaskLogic>"
      "<LogicUnit id=\"1\"><Level val=\"M\"/><Type val=\"M\"/></LogicUnit></TaskLogic></Task>");
  Fixture f({{"1", mainWithEvent}, {"2", batch}, {"3", batchWithLevelM}});
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  for (const char* id : {"1", "2", "3"}) std::filesystem::last_write_time(f.Source(id), old);
  ConvertProject(f.run);
  EXPECT_EQ(f.StatusRows(), (std::vector<std::string>{"1 Main No changes", "2 Nightly No changes",
                                                      "3 Weekly No changes"}));
  for (const char* id : {"1", "2"}) EXPECT_EQ(std::filesystem::last_write_time(f.Source(id)), old);
  EXPECT_EQ(ReadFile(f.Source("1")), mainWithEvent);
  EXPECT_NE(ReadFile(f.Source("3")), batchWithLevelM);
  EXPECT_EQ(f.run.FilesChanged, std::vector<std::filesystem::path>{f.Source("3")});

  Fixture into({{"1", mainProgramXml()}, {"2", batch}});
  into.IntoDestination();
  ConvertProject(into.run);
  EXPECT_EQ(ReadFile(into.folder / "Dest" / "Source" / "Prg_2.xml"), batch);
  EXPECT_EQ(into.run.FilesChanged, std::vector<std::filesystem::path>{into.Source("1")});
}

TEST(Driver, InPlaceSavesOnlyProgramsInRangeAndTheMainProgram) {
  Fixture f({{"1", onlineProgramXml("First")},
             {"2", mainProgramXml()},
             {"3", onlineProgramXml("Third")},
             {"4", onlineProgramXml("Fourth")}});
  f.run.Options.ProgramsConvertRange = true;
  f.run.Options.RangeFrom = "3";
  f.run.Options.RangeTo = "3";
  ConvertProject(f.run);
  EXPECT_EQ(f.StatusRows(), (std::vector<std::string>{"2 Main Converted", "3 Third Converted"}));
  EXPECT_EQ(ReadFile(f.Source("1")), onlineProgramXml("First"));
  EXPECT_EQ(ReadFile(f.Source("4")), onlineProgramXml("Fourth"));
  EXPECT_NE(ReadFile(f.Source("3")), onlineProgramXml("Third"));
  // Read on one line without a declaration, and written so.
  EXPECT_EQ(ReadFile(f.Source("3")).rfind("<Application><ProgramsRepository>", 0), 0u);
  EXPECT_EQ(ReadFile(f.Source("3")).find('\n'), std::string::npos);
}

TEST(Driver, MissingInvalidAndUnsafeProgramFilesArePassedOver) {
  Fixture f({{"1", onlineProgramXml("Good")}, {"3", "<Application><ProgramsRepository>"}});
  WriteFile(f.folder / "Source" / "Progs.xml",
            testing::OutlineXml({"1", "2", "3", "../Source/Prg_1", ""}));
  WriteFile(f.folder / "Prg_x.xml", onlineProgramXml("Outside"));
  ConvertProject(f.run);
  EXPECT_FALSE(f.run.RunAborted);
  // The file that does not parse keeps the number it would have had and says why it was not
  // converted; it is reported and never overwritten.
  std::vector<std::string> rows = f.StatusRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "1 Good Converted");
  EXPECT_EQ(rows[1].rfind("2 Prg_3.xml Not converted: XML structure invalid, line 1: ", 0), 0u)
      << rows[1];
  EXPECT_FALSE(f.run.ProgramStatusList[1].Converted);
  EXPECT_EQ(ReadFile(f.Source("3")), "<Application><ProgramsRepository>");
  ASSERT_EQ(f.ui.Messages.size(), 3u);
  EXPECT_EQ(f.ui.Messages[0], "Error: " + f.Source("3").string() + " - XML structure invalid!");
  EXPECT_NE(f.ui.Messages[1].find("../Source/Prg_1"), std::string::npos);
}

TEST(Driver, ADestinationGetsAnUnreadableProgramUnchangedAndAnUnreadableMainProgramEndsTheRun) {
  const std::string broken = "<Application><ProgramsRepository><Task>";
  Fixture f({{"1", mainProgramXml()}, {"2", broken}, {"3", onlineProgramXml("Third")}});
  f.IntoDestination();
  ConvertProject(f.run);
  EXPECT_FALSE(f.run.RunAborted);
  EXPECT_EQ(ReadFile(f.run.DestinationSourceFolder / "Prg_2.xml"), broken);
  EXPECT_TRUE(std::filesystem::exists(f.run.DestinationSourceFolder / "Prg_3.xml"));
  std::vector<std::string> rows = f.StatusRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].rfind("2 Prg_2.xml Not converted: XML structure invalid", 0), 0u) << rows[1];
  EXPECT_EQ(rows[2], "3 Third Converted");

  // A main program that does not parse is copied as well, and no other program is converted.
  const std::string brokenMain = "<Application><ProgramsRepository><Task MainProgram=\"Y\">";
  Fixture m({{"1", onlineProgramXml("First")}, {"2", brokenMain}, {"3", onlineProgramXml("x")}});
  m.IntoDestination();
  ConvertProject(m.run);
  EXPECT_TRUE(m.run.RunAborted);
  EXPECT_EQ(ReadFile(m.run.DestinationSourceFolder / "Prg_2.xml"), brokenMain);
  EXPECT_FALSE(std::filesystem::exists(m.run.DestinationSourceFolder / "Prg_3.xml"));
  EXPECT_EQ(m.StatusRows().size(), 2u);
}

int countZoomEvents(const std::string& text) {
  int count = 0;
  for (std::size_t at = text.find("DESC=\"gZoom\""); at != std::string::npos;
       at = text.find("DESC=\"gZoom\"", at + 1))
    ++count;
  return count;
}

TEST(Driver, GlobalZoomEventIsReusedInPlaceAndAlwaysAddedToADestination) {
  const std::string events = "<EVNT DESC=\"Other\" id=\"4\"/><EVNT DESC=\"x\" id=\"x\"/>";
  Fixture f({{"1", mainProgramXml(events)}});
  ConvertProject(f.run);
  std::string first = ReadFile(f.Source("1"));
  EXPECT_EQ(countZoomEvents(first), 1);
  EXPECT_NE(first.find("<EVNT DESC=\"gZoom\" FORCE_EXIT=\"E\" id=\"5\">"), std::string::npos);
  EXPECT_EQ(f.run.GlobalZoomEventNumber, 5);
  ASSERT_EQ(f.run.ConversionLog.size(), 1u);
  EXPECT_EQ(f.run.ConversionLog[0].ChangeCode, kGlobalZoomEventCreated);
  EXPECT_EQ(f.run.ConversionLog[0].Details, "   Event #5: gZoom");

  ConversionRun again;
  again.SourceFolder = f.run.SourceFolder;
  again.Options.ConvertToDestinationFolder = false;
  ConvertProject(again);
  EXPECT_EQ(again.GlobalZoomEventNumber, 5);
  EXPECT_TRUE(again.ConversionLog.empty());
  EXPECT_EQ(ReadFile(f.Source("1")), first);

  Fixture d({{"1", first}});
  d.IntoDestination();
  ConvertProject(d.run);
  EXPECT_EQ(d.run.GlobalZoomEventNumber, 6);
  EXPECT_EQ(countZoomEvents(ReadFile(d.run.DestinationSourceFolder / "Prg_1.xml")), 2);
}

TEST(Driver, LongZoomEventNameIsCutToThirtyCharacters) {
  Fixture f({{"1", mainProgramXml()}});
  f.run.Settings.GlobalZoomEventName = "  " + std::string(40, 'z') + " ";
  ConvertProject(f.run);
  EXPECT_NE(ReadFile(f.Source("1")).find("DESC=\"" + std::string(30, 'z') + "\""),
            std::string::npos);
}

TEST(Driver, ReadingErrorIsLoggedAndTheProgramStillSaved) {
  std::string deep = "<Task><Header description=\"Deep\"><TaskType val=\"O\"/></Header>";
  for (int i = 0; i < 600; ++i) deep += "<Task><Header description=\"sub\"/>";
  for (int i = 0; i < 600; ++i) deep += "</Task>";
  deep += "</Task>";
  Fixture f({{"1", ProgramXml(deep)}, {"2", onlineProgramXml("Fine")}});
  ConvertProject(f.run);
  ASSERT_FALSE(f.run.ConversionLog.empty());
  EXPECT_EQ(f.run.ConversionLog[0].ChangeCode, kUndefinedError);
  EXPECT_EQ(f.StatusRows().size(), 2u);
  EXPECT_EQ(f.StatusRows()[1], "2 Fine Converted");
}

TEST(Driver, LockedTargetIsReportedAndLeftAloneWhileTheRunGoesOn) {
  Fixture f({{"1", onlineProgramXml("Locked")}, {"2", onlineProgramXml("Free")}});
  int fd = ::open(f.Source("1").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ConvertProject(f.run);
  ::close(fd);
  EXPECT_FALSE(f.run.RunAborted);
  EXPECT_EQ(f.ui.Messages,
            std::vector<std::string>{"File is locked.\r\n\r\n" + f.Source("1").string()});
  EXPECT_EQ(ReadFile(f.Source("1")), onlineProgramXml("Locked"));
  EXPECT_NE(ReadFile(f.Source("2")), onlineProgramXml("Free"));
  // The program whose file was left alone is not reported converted.
  EXPECT_EQ(f.StatusRows(), (std::vector<std::string>{"1 Locked Not converted: File is locked.",
                                                      "2 Free Converted"}));
}

// A program file the system will not let the run read or write is reported with the system's
// reason, left as it is, and the run goes on.
TEST(Driver, FilesTheSystemRefusesAreReportedWithItsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  struct Case {
    std::filesystem::perms permissions;
    std::string message;  // before the file's path
    std::string status;   // of program 1
  } cases[] = {
      {std::filesystem::perms::owner_read, "File cannot be written: Permission denied\r\n\r\n",
       "1 Locked Not converted: File cannot be written: Permission denied"},
      {std::filesystem::perms::none,
       "Error: ", "1 Prg_1.xml Not converted: File cannot be read: Permission denied"},
  };
  for (const Case& c : cases) {
    Fixture f({{"1", onlineProgramXml("Locked")}, {"2", onlineProgramXml("Free")}});
    std::filesystem::permissions(f.Source("1"), c.permissions);
    ConvertProject(f.run);
    std::filesystem::permissions(f.Source("1"), std::filesystem::perms::owner_all);
    EXPECT_FALSE(f.run.RunAborted);
    ASSERT_EQ(f.ui.Messages.size(), 1u);
    EXPECT_EQ(f.ui.Messages[0].rfind(c.message + f.Source("1").string(), 0), 0u)
        << f.ui.Messages[0];
    EXPECT_EQ(f.StatusRows().at(0), c.status);
    EXPECT_EQ(ReadFile(f.Source("1")), onlineProgramXml("Locked"));
    EXPECT_NE(ReadFile(f.Source("2")), onlineProgramXml("Free"));
  }
}

TEST(Driver, UnwritableTargetFolderAbortsTheRunAndKeepsTheSource) {
  Fixture f({{"1", onlineProgramXml("First")}, {"2", onlineProgramXml("Second")}});
  f.IntoDestination();
  // A folder that cannot hold files: the save fails, the run ends after this program.
  std::filesystem::remove_all(f.run.DestinationSourceFolder);
  testing::WriteFile(f.run.DestinationSourceFolder, "not a folder");
  ConvertProject(f.run);
  EXPECT_TRUE(f.run.RunAborted);
  EXPECT_EQ(f.StatusRows().size(), 1u);
  EXPECT_EQ(f.ui.Messages,
            std::vector<std::string>{std::string(std::strerror(ENOTDIR)) + "\r\n" +
                                     (f.run.DestinationSourceFolder / "Prg_1.xml").string()});
  EXPECT_EQ(ReadFile(f.Source("1")), onlineProgramXml("First"));
}

// Files are read and saved on worker threads up to a size, and on the spot beyond it; both
// ways a run must show the same.
const std::uintmax_t kOverlapSizes[] = {RunOptions().OverlapFileBytes, 0};

TEST(Driver, FailedSaveEndsTheRunWithTheProgramItFailedOn) {
  std::string remarks;
  for (int i = 0; i < 2000; ++i) remarks += LineXml("<Remark><Type val=\"0\"/></Remark>");
  for (std::uintmax_t overlap : kOverlapSizes) {
    SCOPED_TRACE("files overlapped up to " + std::to_string(overlap) + " bytes");
    Fixture f({{"1", onlineProgramXml("First")},
               {"2", ProgramXml(OnlineTaskXml("Large", remarks))},
               {"3", "<Application>"},
               {"4", onlineProgramXml("Fourth")}});
    f.IntoDestination();
    f.run.Options.OverlapFileBytes = overlap;
    {
      // Only the second program's file is larger than the limit.
      FileSizeLimit limit(64 * 1024);
      ConvertProject(f.run);
    }
    EXPECT_TRUE(f.run.RunAborted);
    // The program whose save failed is not converted, whatever its passes did.
    EXPECT_EQ(f.StatusRows(),
              (std::vector<std::string>{"1 First Converted",
                                        "2 Large Not converted: " + std::string(strerror(EFBIG))}));
    EXPECT_TRUE(f.run.ProgramStatusList.back().NotWritten);
    std::set<int> loggedPrograms;
    for (const TLogData& entry : f.run.ConversionLog) loggedPrograms.insert(entry.ProgramNumber);
    EXPECT_EQ(loggedPrograms.count(1), 1u);
    EXPECT_EQ(loggedPrograms.count(3) + loggedPrograms.count(4), 0u)
        << "the programs after the failure were never converted";
    // The failure is told with the system's text, and nothing after it: not even the file
    // after it that does not parse.
    EXPECT_EQ(f.ui.Messages,
              std::vector<std::string>{std::string(std::strerror(EFBIG)) + "\r\n" +
                                       (f.run.DestinationSourceFolder / "Prg_2.xml").string()});
    EXPECT_TRUE(std::filesystem::exists(f.run.DestinationSourceFolder / "Prg_1.xml"));
    EXPECT_FALSE(std::filesystem::exists(f.run.DestinationSourceFolder / "Prg_2.xml"));
    EXPECT_FALSE(std::filesystem::exists(f.run.DestinationSourceFolder / "Prg_4.xml"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.run.DestinationSourceFolder),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left behind";
  }
}

// A file converted in place and read again in the same run (its id listed twice, or another
// id linked to it) is read as its first conversion saved it.
TEST(Driver, ProgramFileReadTwiceInPlaceIsReadAgainAfterItsFirstSave) {
  struct Case {
    const char* name;
    std::vector<std::string> outline;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"id listed twice",
       {"1", "1", "2", "1"},
       {"1 Twice Converted", "2 Twice No changes", "3 Other Converted", "4 Twice No changes"}},
      {"id linked to another", {"1", "3"}, {"1 Twice Converted", "2 Twice No changes"}},
  };
  for (const Case& c : cases) {
    for (std::uintmax_t overlap : kOverlapSizes) {
      Fixture f({{"1", onlineProgramXml("Twice")}, {"2", onlineProgramXml("Other")}});
      std::filesystem::create_symlink("Prg_1.xml", f.Source("3"));
      WriteFile(f.folder / "Source" / "Progs.xml", testing::OutlineXml(c.outline));
      f.run.Options.OverlapFileBytes = overlap;
      ConvertProject(f.run);
      EXPECT_FALSE(f.run.RunAborted) << c.name << ", overlap " << overlap;
      EXPECT_EQ(f.StatusRows(), c.expected) << c.name << ", overlap " << overlap;
    }
  }
}

// The main task of program 3: Select A (ctlA), an Update going forward, Select B (ctlB).
TEST(Driver, TheRoadOfOneTask) {
  Fixture f({{"1", mainProgramXml()},
             {"2", onlineProgramXml("Second")},
             {"3", onlineProgramXml("Customers")}});
  ConvertProject(f.run);
  ASSERT_EQ(f.StatusRows().back(), "3 Customers Converted");

  std::vector<const TLogData*> entries;
  for (const TLogData& e : f.run.ConversionLog)
    if (e.ProgramNumber == 3) entries.push_back(&e);
  ASSERT_EQ(entries.size(), 1u);  // ctlB's empty handler was withdrawn with its entry
  EXPECT_EQ(entries[0]->ChangeCode, kNewHandlerCreated);
  EXPECT_EQ(entries[0]->TaskDisplayNumber, "3");
  EXPECT_EQ(entries[0]->Details, ":   Control Verification on ctlA");

  auto doc = xml::Document::Load(f.Source("3"));
  xml::Node logic = doc->Root().Path("ProgramsRepository/Programs/Task/TaskLogic");
  std::vector<std::string> units;
  for (xml::Node unit = logic.FirstChild(); unit; unit = unit.NextSibling()) {
    std::string kind = std::string(unit.Path("Level").Attribute("val")) +
                       std::string(unit.Path("Type").Attribute("val")) + " " +
                       std::string(unit.Path("TXT").Attribute("val")) + ":";
    for (xml::Node line = unit.Path("LogicLines").FirstChild(); line; line = line.NextSibling())
      kind += " " + std::string(line.FirstChild().Name());
    units.push_back(kind);
  }
  EXPECT_EQ(units, (std::vector<std::string>{"RM : Select Select", "CV ctlA: Update"}));
}

TEST(Driver, DryRunWritesNothing) {
  Fixture f({{"1", mainProgramXml()}, {"2", onlineProgramXml("Customers")}});
  f.run.Options.DryRun = true;
  ConvertProject(f.run);
  EXPECT_EQ(f.StatusRows().size(), 2u);
  EXPECT_EQ(ReadFile(f.Source("1")), mainProgramXml());
  EXPECT_EQ(ReadFile(f.Source("2")), onlineProgramXml("Customers"));
}

// A task whose form shows none of its variables: with the Task Prefix its operations move
// there; ignored, the task keeps its Record Main operations instead of losing them.
TEST(Driver, TaskWithoutControlsKeepsItsOperationsWhenEmptyFormsAreIgnored) {
  std::string noControls = onlineProgramXml("Customers");
  for (const char* control : {"ctlA", "ctlB"}) {
    const std::string name = std::string("<ControlName val=\"") + control + "\"/>";
    noControls.replace(noControls.find(name), name.size(), "");
  }
  for (const std::string& data :
       {std::string("<Data FieldID=\"1\"/>"), std::string("<Data FieldID=\"2\"/>")})
    noControls.replace(noControls.find(data), data.size(), "");
  struct Case {
    int setting;
    bool movedToTaskPrefix;
  };
  for (const Case& c : {Case{kEmptyFormsTaskPrefix, true}, Case{kEmptyFormsIgnore, false}}) {
    Fixture f({{"1", mainProgramXml()}, {"2", noControls}});
    f.run.Settings.ConvertEmptyForms = c.setting;
    ConvertProject(f.run);
    const std::string converted = ReadFile(f.Source("2"));
    EXPECT_NE(converted.find("<Update"), std::string::npos) << c.setting;
    EXPECT_EQ(converted.find("Created by Tavelin") != std::string::npos, c.movedToTaskPrefix)
        << c.setting;
  }
}

TEST(Driver, SecondRunInPlaceChangesNothing) {
  Fixture f({{"1", mainProgramXml()}, {"2", onlineProgramXml("Customers")}});
  ConvertProject(f.run);
  std::string main1 = ReadFile(f.Source("1")), customers1 = ReadFile(f.Source("2"));

  ConversionRun again;
  again.SourceFolder = f.run.SourceFolder;
  again.Options.ConvertToDestinationFolder = false;
  ConvertProject(again);
  for (const TLogData_ViewBy& row : again.ProgramStatusList)
    EXPECT_EQ(row.StatusText, "No changes") << row.ProgramName;
  EXPECT_TRUE(again.ConversionLog.empty());
  EXPECT_EQ(ReadFile(f.Source("1")), main1);
  EXPECT_EQ(ReadFile(f.Source("2")), customers1);
}

// Program 2 of a project, of the given file version: its Record Main moves an If block into
// ctlA's Control Verification, and a Task Suffix holds three blocks of one Update each (task
// lines 7 to 15) with the stored ends given (none where empty).
std::string versionedProgramXml(const std::string& version,
                                const std::vector<std::string>& storedEnds) {
  const std::string between =
      kForwardUpdate +
      LineXml("<BLOCK Type=\"I\"><Condition Exp=\"1\"/><Direction val=\"F\"/></BLOCK>") +
      kForwardUpdate + LineXml("<END_BLK/>");
  std::string suffix = "<LogicUnit id=\"3\"><Level val=\"T\"/><Type val=\"S\"/><LogicLines>";
  for (const std::string& end : storedEnds) {
    const std::string endBlock = end.empty() ? "" : " EndBlock=\"" + end + "\"";
    suffix +=
        LineXml("<BLOCK Type=\"I\"" + endBlock + "/>") + kForwardUpdate + LineXml("<END_BLK/>");
  }
  suffix += "</LogicLines></LogicUnit>";
  std::string program = ProgramXml(OnlineTaskXml("Customers", between));
  program.insert(program.find("</TaskLogic>"), suffix);
  if (!version.empty())
    program.insert(program.find("<ProgramsRepository>"),
                   "<Header><Version val=\"" + version + "\"/></Header>");
  return program;
}

// Each program is written as its file's version writes: from version 13000 on a block's end
// is the closing line's FlowIsn, from 14000 on a new unit has no display properties; a
// program whose blocks clearly follow the other scheme keeps to it.
TEST(Driver, EachProgramFollowsItsFileVersion) {
  struct Case {
    const char* version;
    std::vector<std::string> storedEnds;  // of the Task Suffix blocks (ending at 9, 12 and 15)
    const char* handlerBlockEnd;          // of the moved If, which task line 15 closes
    bool displayProperties;
  };
  const Case cases[] = {
      {"", {"", "", ""}, "15", true},
      {"12050", {"", "", ""}, "15", true},
      {"13010", {"", "", ""}, "16", true},
      {"14120.00", {"", "", ""}, "16", false},
      {"12050", {"10", "13", "16"}, "16", true},     // the blocks say FlowIsn
      {"14120.00", {"9", "12", "15"}, "15", false},  // the blocks say task line numbers
      {"12050", {"10", "13", ""}, "15", true},       // two blocks say too little
      {"14120.00", {"9", "12", "16"}, "16", false},  // the blocks disagree
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.version) + " / " + c.storedEnds[0] + " " +
                             c.storedEnds[1] + " " + c.storedEnds[2];
    Fixture f({{"1", mainProgramXml()}, {"2", versionedProgramXml(c.version, c.storedEnds)}});
    ConvertProject(f.run);
    auto doc = xml::Document::Load(f.Source("2"));
    xml::Node logic = doc->Root().Path("ProgramsRepository/Programs/Task/TaskLogic");
    ASSERT_EQ(logic.ChildCount(), 3) << what;
    xml::Node handler = logic.Child(2);
    ASSERT_EQ(handler.Path("TXT").Attribute("val"), "ctlA") << what;
    xml::Node block = handler.Path("LogicLines").Child(1).FirstChild();
    ASSERT_EQ(block.Name(), "BLOCK") << what;
    EXPECT_EQ(block.Attribute("EndBlock"), c.handlerBlockEnd) << what;
    EXPECT_EQ(static_cast<bool>(handler.FirstChildByName("_DspTemplate")), c.displayProperties)
        << what;
  }
}

// An export file is written as its own version writes.
TEST(Driver, ExportFileFollowsItsVersion) {
  for (const std::string version : {"13010", "14120.00"}) {
    TempFolder folder;
    WriteFile(folder / "export.xml",
              "<Application><Header><Version val=\"" + version +
                  "\"/></Header><Models/><DataObjects/><ProgramsRepository><Programs>" +
                  OnlineTaskXml("Customers", kForwardUpdate) +
                  "</Programs></ProgramsRepository></Application>");
    ConversionRun run;
    run.Options.ConvertToDestinationFolder = false;
    ConvertExportFile(run, folder / "export.xml");
    EXPECT_EQ(run.FileVersion, version == "13010" ? 13010 : 14120);
    const std::string converted = ReadFile(folder / "export.xml");
    EXPECT_NE(converted.find("<TXT val=\"ctlA\"/>"), std::string::npos) << version;
    EXPECT_EQ(converted.find("_DspTemplate") != std::string::npos, version == "13010") << version;
  }
}

TEST(Driver, ExportFileIsConvertedInPlace) {
  TempFolder folder;
  std::string exportXml = "<Application><Models/><DataObjects/><ProgramsRepository><Programs>" +
                          OnlineTaskXml("Customers", kForwardUpdate) +
                          "</Programs></ProgramsRepository></Application>";
  WriteFile(folder / "export.xml", exportXml);
  ConversionRun run;
  run.Options.ConvertToDestinationFolder = false;
  ConvertExportFile(run, folder / "export.xml");
  EXPECT_FALSE(run.RunAborted);
  EXPECT_TRUE(run.ExportMode);
  EXPECT_TRUE(run.ProgramStatusList.empty());
  // Read on one line without a declaration, written so.
  std::string converted = ReadFile(folder / "export.xml");
  EXPECT_NE(converted, exportXml);
  EXPECT_EQ(converted.rfind("<Application><Models/><DataObjects/>", 0), 0u);
  EXPECT_EQ(converted.find('\n'), std::string::npos);

  WriteFile(folder / "bad.xml", "<Application>");
  testing::RecordingRunObserver ui;
  ConversionRun bad;
  bad.Observer = &ui;
  ConvertExportFile(bad, folder / "bad.xml");
  EXPECT_TRUE(bad.RunAborted);
  EXPECT_EQ(ui.Messages, std::vector<std::string>{"Project file seems invalid."});
}

// Asks its run to stop when it hears the events it waits for, one request per event.
class StoppingObserver : public testing::RecordingRunObserver {
 public:
  StopRequest Stop;
  std::deque<std::string> StopAt;

  void ProgramStarted(int number, const std::string& name, int position, int total) override {
    RecordingRunObserver::ProgramStarted(number, name, position, total);
    stopIfAwaited();
  }
  void PassStarted(int number, const std::string& name) override {
    RecordingRunObserver::PassStarted(number, name);
    stopIfAwaited();
  }

 private:
  void stopIfAwaited() {
    if (StopAt.empty() || Events.back() != StopAt.front()) return;
    Stop.Request();
    StopAt.pop_front();
  }
};

// Asked once, the run finishes and saves the program in hand and reads no further one; asked
// twice, it leaves the program in hand as it was. The programs not finished have a status row
// saying so, and the log holds only what was saved.
TEST(Driver, AStopRequestEndsTheRunBetweenProgramsOrWithinOne) {
  const std::vector<std::pair<std::string, std::string>> programs = {
      {"1", mainProgramXml()},
      {"7", onlineProgramXml("Customers")},
      {"9", onlineProgramXml("Orders")},
      {"11", onlineProgramXml("Items")}};
  const std::string notReached = " Not converted: run interrupted";
  struct Case {
    const char* what;
    int requestsBefore;
    std::deque<std::string> stopAt;
    std::vector<std::string> rows;
    std::set<std::string> changed;  // the program files the run wrote
  } cases[] = {
      {"asked before the run",
       1,
       {},
       {"1 Prg_1.xml" + notReached, "2 Prg_7.xml" + notReached, "3 Prg_9.xml" + notReached,
        "4 Prg_11.xml" + notReached},
       {}},
      {"asked while the second program is read",
       0,
       {"start 2 Customers 2/4"},
       {"1 Main Converted", "2 Customers Converted", "3 Prg_9.xml" + notReached,
        "4 Prg_11.xml" + notReached},
       {"1", "7"}},
      {"asked again during its passes",
       0,
       {"start 2 Customers 2/4", "pass 1"},
       {"1 Main Converted", "2 Customers" + notReached, "3 Prg_9.xml" + notReached,
        "4 Prg_11.xml" + notReached},
       {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(programs);
    StoppingObserver ui;
    ui.StopAt = c.stopAt;
    for (int i = 0; i < c.requestsBefore; ++i) ui.Stop.Request();
    f.run.Observer = &ui;
    f.run.Stop = &ui.Stop;
    ConvertProject(f.run);
    EXPECT_TRUE(f.run.Interrupted);
    EXPECT_FALSE(f.run.RunAborted);
    EXPECT_EQ(f.StatusRows(), c.rows);
    for (const auto& [id, xml] : programs)
      EXPECT_EQ(ReadFile(f.Source(id)) != xml, c.changed.count(id) == 1) << "Prg_" << id;
    // The log tells only of the programs saved.
    const int saved = static_cast<int>(c.changed.size());
    for (const TLogData& entry : f.run.ConversionLog)
      EXPECT_LE(entry.ProgramNumber, saved) << entry.ChangeCode;
    EXPECT_EQ(std::count(ui.Events.begin(), ui.Events.end(), "start 3 Orders 3/4"), 0);
  }
}

// An export file is one program in hand: asked once it is converted and saved whole, asked
// twice it stays as it was.
TEST(Driver, AnExportFileIsLeftAsItWasOnlyWhenAskedTwiceToStop) {
  const std::string exportXml =
      "<Application><Models/><DataObjects/><ProgramsRepository><Programs>" +
      OnlineTaskXml("Customers", kForwardUpdate) + "</Programs></ProgramsRepository></Application>";
  for (int requests : {1, 2}) {
    SCOPED_TRACE(requests);
    TempFolder folder;
    WriteFile(folder / "export.xml", exportXml);
    StopRequest stop;
    for (int i = 0; i < requests; ++i) stop.Request();
    ConversionRun run;
    run.Stop = &stop;
    run.Options.ConvertToDestinationFolder = false;
    ConvertExportFile(run, folder / "export.xml");
    EXPECT_EQ(run.Interrupted, requests == 2);
    EXPECT_EQ(ReadFile(folder / "export.xml") == exportXml, requests == 2);
    EXPECT_EQ(run.ConversionLog.empty(), requests == 2);
  }
}

}  // namespace
}  // namespace tavelin
