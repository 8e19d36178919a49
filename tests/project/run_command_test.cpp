/*
 * Checks RunConversion, the command behind a whole run: it stores the settings, checks the inputs,
 * asks its questions, takes locks, prepares the destination, and hands over to the project or the
 * export file converter. Each test changes the run, its options or the services of a RunFixture
 * and then calls runCommand(). The outcome shows in the returned result, in the state kept between
 * calls, in the recorded messages and questions, and on the disk. Most tests use converters that
 * only count, so a refusal can be seen as zero conversions; a few put in ConvertExportFile to have
 * the file really read.
 */
#include "project/run_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "project/destination_project.h"
#include "project/sample_project.h"
#include "support/recording_run_observer.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;
using namespace tavelin;
using tavelin::testing::DescriptorXml;
using tavelin::testing::ReadText;
using tavelin::testing::RecordingRunObserver;
using tavelin::testing::TestFolder;
using tavelin::testing::WriteSampleProject;
using tavelin::testing::WriteText;

namespace {

// Serves both as the expected wording and as the key of the translation test, so the two cannot
// drift apart.
constexpr const char* kOverwriteQuestion = "Folder already exists. Continue with overwrite?";
// The least an export file holds: models.
constexpr const char* kExportXml = "<Application><Models/></Application>";

// A project "acme" in a test folder, a run aimed at a new destination "out" beside it, and
// converters that only count their calls.
struct RunFixture {
  TestFolder folder;
  RecordingRunObserver ui;
  ConversionRun run;
  // Outlives a single call of runCommand(): it remembers whether a run was completed and why the
  // last one stopped.
  RunCommandState state;
  RunServices services;
  fs::path descriptor;
  fs::path destination;
  int projectRuns = 0;
  std::vector<fs::path> exportRuns;
  // 1048576 MB, so that the question about free space stays away unless a test lowers the figure.
  int32_t freeMegabytes = 1 << 20;

  RunFixture() {
    descriptor = WriteSampleProject(folder.Path(), "acme");
    // The folder is named but not created, so a plain run meets a new destination and has no
    // question to ask.
    destination = folder.Path() / "out";
    run.Observer = &ui;
    run.Settings.ImportFileName = descriptor.string();
    run.Options.ConvertToDestinationFolder = true;
    run.Options.DestinationProjectName = "acme_Converted";
    run.Options.DestinationFolder = destination.string();
    // The converters capture this, so the fixture must not be moved after it is built.
    services.ProjectDriver = [this](ConversionRun&) { ++projectRuns; };
    services.ExportFileDriver = [this](ConversionRun&, const fs::path& file) {
      exportRuns.push_back(file);
    };
    // Reads the member at the time of the call, so a test can still change the figure after
    // construction.
    services.FreeMegabytes = [this](const fs::path&) { return freeMegabytes; };
  }

  // The services are handed over at each call, which lets a test replace a converter up to that
  // moment.
  RunResult runCommand() { return RunConversion(run, state, services); }
  int conversions() const { return projectRuns + static_cast<int>(exportRuns.size()); }
};

}  // namespace

TEST(RunCommand, InputsAreCheckedInTheirOrder) {
  // The long name below is this plus "x" between blanks: trimmed, it has 30 + 1 = 31 characters,
  // one too many. The untrimmed length plays no part.
  const std::string thirty(30, 'n');
  struct Case {
    const char* what;
    // A function rather than a value, because the paths depend on the test folder, which exists
    // only once the fixture is built.
    std::function<void(RunFixture&)> setUp;
    const char* message;
    // The path or name in question ends so; "*": any; empty: there is none.
    std::string subjectEnd;
    const char* reason;  // the system's reason, where there is one
  } cases[] = {
      {"file missing, name blank",
       [](RunFixture& f) {
         f.run.Settings.ImportFileName = (f.folder.Path() / "missing.ovp").string();
         // A second problem on purpose: only the file name is reported, which shows that it is
         // checked before the project name.
         f.run.Options.DestinationProjectName = " ";
       },
       "Incorrect filename!", "/missing.ovp", "No such file or directory"},
      {"a folder instead of a file",
       [](RunFixture& f) { f.run.Settings.ImportFileName = f.folder.Path().string(); },
       "Incorrect filename!", "*", "not a regular file"},
      {"neither .ovp nor .xml",
       [](RunFixture& f) {
         WriteText(f.folder.Path() / "notes.txt", "x");
         f.run.Settings.ImportFileName = (f.folder.Path() / "notes.txt").string();
       },
       "Incorrect filename!", "/notes.txt",
       "neither a project descriptor (.ovp) nor an export file (.xml)"},
      {"name blank, folder blank",
       [](RunFixture& f) {
         f.run.Options.DestinationProjectName = " \t ";
         // The folder is blank as well, yet the message is about the name, so the name is checked
         // first.
         f.run.Options.DestinationFolder = "";
       },
       "Project name must be defined", "", ""},
      {"31 characters after trimming",
       [&](RunFixture& f) { f.run.Options.DestinationProjectName = "  " + thirty + "x "; },
       "Destination project name is limited to 30 characters", thirty + "x", ""},
      {"a path in the name",
       [](RunFixture& f) { f.run.Options.DestinationProjectName = "../acme"; },
       "Destination project name must not contain a path separator", "../acme", ""},
      {"folder blank", [](RunFixture& f) { f.run.Options.DestinationFolder = "   "; },
       "Location of destination project must be defined", "", ""},
      {"folder cannot be created",
       [](RunFixture& f) {
         // A plain file stands where a parent folder is needed, so the system cannot create "out"
         // below it.
         WriteText(f.folder.Path() / "file", "x");
         f.run.Options.DestinationFolder = (f.folder.Path() / "file" / "out").string();
       },
       "Location folder can not be created.", "/file/out", "Not a directory"},
  };
  for (const Case& c : cases) {
    RunFixture f;
    c.setUp(f);
    EXPECT_EQ(f.runCommand(), RunResult::Stopped) << c.what;
    // Exactly one message: the run stops at the first check that fails and does not go on to the
    // next.
    EXPECT_EQ(f.ui.Messages, std::vector<std::string>{c.message}) << c.what;
    EXPECT_TRUE(f.ui.Questions.empty()) << c.what;
    EXPECT_EQ(f.conversions(), 0) << c.what;
    EXPECT_FALSE(f.state.Completed) << c.what;
    // What a front end needs to name the stop: its untranslated text, subject and reason.
    const RunStop& stop = f.state.LastStop;
    EXPECT_EQ(stop.Message, c.message) << c.what;
    EXPECT_EQ(stop.Reason, c.reason) << c.what;
    if (c.subjectEnd.empty()) {
      EXPECT_EQ(stop.Subject, "") << c.what;
    } else if (c.subjectEnd == "*") {
      // Here the subject is the test folder itself, whose name is not known beforehand.
      EXPECT_NE(stop.Subject, "") << c.what;
    } else {
      EXPECT_TRUE(stop.Subject.ends_with(c.subjectEnd)) << c.what << ": " << stop.Subject;
    }
  }
}

TEST(RunCommand, ThirtyCharactersAfterTrimmingAreAccepted) {
  RunFixture f;
  // 28 letters and two characters of three bytes each make 30 characters but 34 bytes, so the
  // limit has to count characters.
  f.run.Options.DestinationProjectName = "  " + std::string(28, 'n') + "顧客 ";
  EXPECT_EQ(f.runCommand(), RunResult::Completed);
  EXPECT_TRUE(f.ui.Messages.empty());
  EXPECT_EQ(f.projectRuns, 1);
}

TEST(RunCommand, NewFolderIsCreatedWithoutAQuestion) {
  RunFixture f;
  // Two missing levels lie above the folder, and they have to be created along with it.
  f.destination = f.folder.Path() / "deep" / "er" / "out";
  f.run.Options.DestinationFolder = f.destination.string();
  EXPECT_EQ(f.runCommand(), RunResult::Completed);
  EXPECT_TRUE(f.ui.Questions.empty());
  // The descriptor is named after the project, not after the folder "out" it lies in.
  EXPECT_TRUE(fs::exists(f.destination / "acme_Converted.ovp"));
  EXPECT_TRUE(f.state.Completed);
}

TEST(RunCommand, OverwriteAnsweredNoLeavesTheFolderAsItWas) {
  RunFixture f;
  WriteText(f.destination / "old.txt", "old");
  // The observer gives this answer when the question comes up.
  f.ui.Answers = {Answer::No};
  EXPECT_EQ(f.runCommand(), RunResult::Stopped);
  ASSERT_EQ(f.ui.Questions.size(), 1u);
  EXPECT_EQ(f.ui.Questions[0].Caption, "Confirmation");
  EXPECT_EQ(f.ui.Questions[0].Text, kOverwriteQuestion);
  EXPECT_TRUE(f.ui.Messages.empty());
  EXPECT_EQ(ReadText(f.destination / "old.txt"), "old");
  EXPECT_EQ(f.conversions(), 0);
}

TEST(RunCommand, OverwriteAnsweredYesReplacesTheFolder) {
  RunFixture f;
  WriteText(f.destination / "old.txt", "old");
  // Nested two levels deep, so that replacing the folder has to clear whole trees and not just
  // files.
  WriteText(f.destination / "sub" / "deeper" / "old.xml", "old");
  f.ui.Answers = {Answer::Yes};
  EXPECT_EQ(f.runCommand(), RunResult::Completed);
  EXPECT_FALSE(fs::exists(f.destination / "old.txt"));
  EXPECT_FALSE(fs::exists(f.destination / "sub"));
  EXPECT_TRUE(fs::exists(f.destination / "Source" / "Progs.xml"));
  EXPECT_EQ(f.projectRuns, 1);
}

// Whatever was there before, nothing appears at the destination's place until the run is
// complete: the project is built in a hidden folder beside it, which a completed run renames into
// place (replacing an old folder the user agreed to lose) and a failed or interrupted run removes,
// leaving an old folder as it was.
TEST(RunCommand, ADestinationAppearsWholeOrNotAtAll) {
  struct Outcome {
    const char* what;
    // Called as the last act of the converter; it sets the flag that decides how the run ends.
    std::function<void(ConversionRun&)> end;
    RunResult result;
  } outcomes[] = {
      {"completed", [](ConversionRun&) {}, RunResult::Completed},
      {"interrupted", [](ConversionRun& run) { run.Interrupted = true; }, RunResult::Interrupted},
      {"failed", [](ConversionRun& run) { run.RunAborted = true; }, RunResult::Aborted},
  };
  for (const Outcome& outcome : outcomes) {
    // Each outcome is played with and without an old folder, six runs in all.
    for (const bool oldFolder : {false, true}) {
      SCOPED_TRACE(std::string(outcome.what) + (oldFolder ? ", over an old folder" : ""));
      RunFixture f;
      if (oldFolder) WriteText(f.destination / "old.txt", "old");
      // Used only when there is an old folder to ask about.
      f.ui.Answers = {Answer::Yes};
      fs::path staging;
      // The checks sit inside the converter because the hidden folder can be seen only while the
      // conversion is going on.
      f.services.ProjectDriver = [&](ConversionRun& run) {
        // During the conversion the options name the hidden folder. The path is kept to check
        // later that it has gone.
        staging = DestinationFolderOf(run.Options);
        // Both share a parent folder, so moving into place is a plain rename that need not cross
        // to another file system.
        EXPECT_EQ(staging.parent_path(), f.destination.parent_path());
        EXPECT_TRUE(staging.filename().string().starts_with(".out.tmp-")) << staging;
        EXPECT_EQ(run.DestinationSourceFolder, staging / "Source");
        EXPECT_TRUE(fs::exists(staging / "acme_Converted.ovp"));
        // An old folder is still at its place at this point, which is why a failed run can leave
        // it untouched.
        EXPECT_EQ(fs::exists(f.destination), oldFolder);
        // A mark of this run's work: it may turn up at the destination only if the run was
        // completed.
        WriteText(run.DestinationSourceFolder / "Prg_1.xml", "new");
        outcome.end(run);
      };
      EXPECT_EQ(f.runCommand(), outcome.result);
      // Shows that the converter was really called; otherwise the checks inside it would have been
      // passed over in silence.
      EXPECT_FALSE(staging.empty());
      EXPECT_FALSE(fs::exists(staging));
      // The options name the user's folder again however the run ended, so it can be repeated with
      // them.
      EXPECT_EQ(f.run.Options.DestinationFolder, f.destination.string());
      const bool completed = outcome.result == RunResult::Completed;
      EXPECT_EQ(f.state.Completed, completed);
      if (completed) {
        EXPECT_EQ(f.run.DestinationSourceFolder, f.destination / "Source");
      }
      EXPECT_EQ(fs::exists(f.destination / "Source" / "Prg_1.xml"), completed);
      // The old file survives a run that did not finish, and is gone after one that did.
      EXPECT_EQ(fs::exists(f.destination / "old.txt"), oldFolder && !completed);
      // Nothing temporary may stay behind beside the destination, under whatever name it was made.
      for (const fs::directory_entry& entry : fs::directory_iterator(f.folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
    }
  }
}

TEST(RunCommand, QuestionsAreTranslated) {
  RunFixture f;
  // An existing folder raises the question even when it is empty.
  fs::create_directory(f.destination);
  Translator translator = Translator::FromFileContent(std::string("Confirmation\nBestätigung\n") +
                                                      kOverwriteQuestion + "\nÜberschreiben?\n");
  f.run.Texts = &translator;
  f.runCommand();
  ASSERT_EQ(f.ui.Questions.size(), 1u);
  EXPECT_EQ(f.ui.Questions[0].Caption, "Bestätigung");
  EXPECT_EQ(f.ui.Questions[0].Text, "Überschreiben?");
}

TEST(RunCommand, LowFreeSpaceAsksToAbortOrIgnore) {
  for (Answer answer : {Answer::Abort, Answer::Ignore}) {
    RunFixture f;
    // The source files now take 3 MB against the 2 MB said to be free, which is what brings up the
    // warning.
    fs::resize_file(f.folder.Path() / "acme" / "Source" / "Models.xml", 3 * 1024 * 1024);
    f.freeMegabytes = 2;
    f.ui.Answers = {answer};
    RunResult result = f.runCommand();
    ASSERT_EQ(f.ui.Questions.size(), 1u);
    EXPECT_EQ(f.ui.Questions[0].Caption, "Warning");
    EXPECT_EQ(f.ui.Questions[0].Text, "Destination disk free space is too low.");
    // Abort ends the run before any conversion; Ignore lets it go on to the end.
    EXPECT_EQ(result, answer == Answer::Abort ? RunResult::Stopped : RunResult::Completed);
    EXPECT_EQ(f.projectRuns, answer == Answer::Abort ? 0 : 1);
  }
}

TEST(RunCommand, CompletedRunOnlyShowsTheLogAgain) {
  RunFixture f;
  ASSERT_EQ(f.runCommand(), RunResult::Completed);
  // This name would stop a new run at its first check. The result ShowLog without a message shows
  // that the completed state is looked at before anything else.
  f.run.Settings.ImportFileName = "/no/such/file.ovp";
  EXPECT_EQ(f.runCommand(), RunResult::ShowLog);
  EXPECT_EQ(f.projectRuns, 1);
  EXPECT_TRUE(f.ui.Messages.empty());
}

TEST(RunCommand, AbortedRunMayBeRepeated) {
  RunFixture f;
  f.run.Options.ConvertToDestinationFolder = false;
  f.services.ProjectDriver = [&f](ConversionRun& run) {
    ++f.projectRuns;
    // Only the first call fails; the second is the repetition.
    run.RunAborted = f.projectRuns == 1;
  };
  EXPECT_EQ(f.runCommand(), RunResult::Aborted);
  // The flag is cleared again by the time the command returns, and only the result tells of the
  // abort. Left set, it would spoil the next run.
  EXPECT_FALSE(f.run.RunAborted);
  EXPECT_FALSE(f.state.Completed);
  EXPECT_EQ(f.runCommand(), RunResult::Completed);
  EXPECT_EQ(f.projectRuns, 2);
}

// A project that cannot be opened ends the run like a stop: its message, the file or folder
// in question and the system's reason are kept for the front end.
TEST(RunCommand, AProjectThatCannotBeOpenedNamesItsFileOrFolder) {
  struct Case {
    const char* what;
    // Most of these cases replace the descriptor of a project that is otherwise complete, so one
    // thing is wrong at a time.
    std::function<void(RunFixture&)> setUp;
    const char* message;
    std::string subjectEnd;  // the path in question ends so
    const char* reason;      // "*": any text
  } cases[] = {
      {"descriptor not XML", [](RunFixture& f) { WriteText(f.descriptor, "<Orvanta><Project>"); },
       "Project file seems invalid.", "/acme/acme.ovp", "*"},
      {"descriptor without a source folder",
       [](RunFixture& f) { WriteText(f.descriptor, "<Orvanta><Project/></Orvanta>"); },
       "Source files are missing.", "/acme/acme.ovp", "it names no source folder"},
      {"source folder missing",
       [](RunFixture& f) { WriteText(f.descriptor, DescriptorXml("acme", "Nowhere")); },
       "Source files are missing.", "/acme/Nowhere", "No such file or directory"},
      {"source folder a file",
       [](RunFixture& f) { WriteText(f.descriptor, DescriptorXml("acme", "acme.ovp")); },
       "Source files are missing.", "/acme/acme.ovp", "not a folder"},
      {"source folder outside the project",
       [](RunFixture& f) {
         // The folder is created so that it is refused for where it lies and not for being
         // missing.
         fs::create_directories(f.folder.Path() / "Elsewhere");
         WriteText(f.descriptor, DescriptorXml("acme", "../Elsewhere"));
       },
       "The project's source and exports folders must lie inside its folder to be copied to a "
       "destination project.",
       "/acme/acme.ovp", ""},
      {"export file not XML",
       [](RunFixture& f) {
         const fs::path exportFile = f.folder.Path() / "export.xml";
         // It starts like an export and does hold models, but it is never closed, so it gets as
         // far as the converter and fails when parsed there.
         WriteText(exportFile, "<Application><Models/><Programs>");
         f.run.Settings.ImportFileName = exportFile.string();
         // The real converter is put in, because the counting one does not read the file.
         f.services.ExportFileDriver = ConvertExportFile;
       },
       "Project file seems invalid.", "/export.xml", "*"},
  };
  for (const Case& c : cases) {
    RunFixture f;
    c.setUp(f);
    // Aborted and not Stopped: these problems get past the checks of the inputs and come up only
    // when the project is opened.
    EXPECT_EQ(f.runCommand(), RunResult::Aborted) << c.what;
    EXPECT_EQ(f.ui.Messages, std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(f.projectRuns, 0) << c.what;
    const RunStop& stop = f.state.LastStop;
    EXPECT_EQ(stop.Message, c.message) << c.what;
    EXPECT_TRUE(stop.Subject.ends_with(c.subjectEnd)) << c.what << ": " << stop.Subject;
    // Turned into a string first, since comparing two character pointers would compare addresses
    // and not text.
    if (std::string(c.reason) == "*") {
      EXPECT_NE(stop.Reason, "") << c.what;
    } else {
      EXPECT_EQ(stop.Reason, c.reason) << c.what;
    }
  }
}

TEST(RunCommand, ExtensionChoosesTheConversion) {
  // The extension counts in whatever case it is written, and the converter is given the file name
  // as the user wrote it.
  for (const char* name : {"export.xml", "EXPORT.XML", "Export.Xml"}) {
    RunFixture f;
    fs::path exportFile = f.folder.Path() / name;
    WriteText(exportFile, kExportXml);
    f.run.Settings.ImportFileName = exportFile.string();
    EXPECT_EQ(f.runCommand(), RunResult::Completed) << name;
    EXPECT_EQ(f.exportRuns, std::vector<fs::path>{exportFile}) << name;
    EXPECT_EQ(f.projectRuns, 0) << name;
  }
  RunFixture upper;
  fs::path descriptor = upper.folder.Path() / "acme" / "ACME.OVP";
  // Only the descriptor file is renamed; the project around it stays the same, so the upper-case
  // ".OVP" is all that is tested.
  fs::rename(upper.descriptor, descriptor);
  upper.run.Settings.ImportFileName = descriptor.string();
  EXPECT_EQ(upper.runCommand(), RunResult::Completed);
  EXPECT_EQ(upper.projectRuns, 1);
}

TEST(RunCommand, CombineFlagsFollowTheSetting) {
  struct Case {
    int combineInto;
    bool forward;
    bool backward;
  } cases[] = {
      {kCombineForward, true, false}, {kCombineBackward, false, true}, {kCombineBoth, true, true}};
  for (const Case& c : cases) {
    RunFixture f;
    f.run.Settings.ConvertCombineInto = c.combineInto;
    // Both flags start as the opposite of what is expected, so a run that left them alone would be
    // noticed. For kCombineForward they start as false and true and must reach the converter as
    // true and false.
    f.run.CombineForward = !c.forward;
    f.run.CombineBackward = !c.backward;
    bool seenForward = false;
    bool seenBackward = false;
    f.services.ProjectDriver = [&](ConversionRun& run) {
      // Noted inside the converter, because what matters is the value in force while it works.
      seenForward = run.CombineForward;
      seenBackward = run.CombineBackward;
    };
    f.runCommand();
    EXPECT_EQ(seenForward, c.forward) << c.combineInto;
    EXPECT_EQ(seenBackward, c.backward) << c.combineInto;
  }
}

TEST(RunCommand, SettingsAreStoredBeforeAnyCheck) {
  RunFixture f;
  SettingsStore store(f.folder.Path() / "config" / "settings", &f.ui);
  f.services.Store = &store;
  // A missing file stops the run at its first check, so whatever is in the store afterwards was
  // saved before that.
  f.run.Settings.ImportFileName = "/no/such/file.ovp";
  f.run.Settings.DeleteEmptyHandlers = true;
  EXPECT_EQ(f.runCommand(), RunResult::Stopped);
  EXPECT_EQ(store.ReadRegistryValue("ImportFileName"), "/no/such/file.ovp");
  // A setting that is switched on is stored as the text "1".
  EXPECT_EQ(store.ReadRegistryValue("DeleteEmptyHandlers"), "1");
}

TEST(RunCommand, DryRunWritesNothing) {
  RunFixture f;
  SettingsStore store(f.folder.Path() / "config" / "settings", &f.ui);
  f.services.Store = &store;
  f.run.Options.DryRun = true;
  EXPECT_EQ(f.runCommand(), RunResult::Completed);
  EXPECT_EQ(f.projectRuns, 1);
  EXPECT_FALSE(fs::exists(f.destination));
  // The settings file counts as writing too, so a dry run does not create it.
  EXPECT_FALSE(fs::exists(store.File()));
  // Names the user's folder and not a hidden one beside it, since a dry run builds nothing.
  EXPECT_EQ(f.run.DestinationSourceFolder, f.destination / "Source");

  // It writes nothing there, so it asks nothing either: neither about an existing folder nor
  // about free space.
  RunFixture existing;
  WriteText(existing.destination / "old.txt", "old");
  existing.run.Options.DryRun = true;
  // No free space against 3 MB of source files, and an old folder as well: either would raise a
  // question in a real run.
  existing.freeMegabytes = 0;
  fs::resize_file(existing.folder.Path() / "acme" / "Source" / "Models.xml", 3 * 1024 * 1024);
  EXPECT_EQ(existing.runCommand(), RunResult::Completed);
  EXPECT_TRUE(existing.ui.Questions.empty());
  EXPECT_EQ(ReadText(existing.destination / "old.txt"), "old");
  EXPECT_EQ(existing.projectRuns, 1);
}

TEST(RunCommand, DestinationOverlappingTheSourceProjectIsRefusedBeforeAnythingIsDeleted) {
  struct Case {
    const char* what;
    // Works out the path from the test folder of the fixture; the link case also creates its link
    // here.
    std::function<fs::path(const RunFixture&)> destination;
  } cases[] = {
      {"the project folder", [](const RunFixture& f) { return f.folder.Path() / "acme"; }},
      {"the project folder, written oddly",
       [](const RunFixture& f) { return f.folder.Path() / "acme" / "Source" / ".." / ""; }},
      {"inside it", [](const RunFixture& f) { return f.folder.Path() / "acme" / "Source"; }},
      {"a new folder inside it",
       [](const RunFixture& f) { return f.folder.Path() / "acme" / "new"; }},
      {"containing it", [](const RunFixture& f) { return f.folder.Path(); }},
      {"a link to it",
       [](const RunFixture& f) {
         // Going by its text this path has nothing to do with the project; only resolving the link
         // shows that both are the same folder.
         fs::create_directory_symlink(f.folder.Path() / "acme", f.folder.Path() / "link");
         return f.folder.Path() / "link";
       }},
  };
  for (const Case& c : cases) {
    RunFixture f;
    f.run.Options.DestinationFolder = c.destination(f).string();
    // The user would agree to an overwrite. That no question is recorded shows the refusal comes
    // earlier, before consent could cost the source project.
    f.ui.Answers = {Answer::Yes};
    EXPECT_EQ(f.runCommand(), RunResult::Stopped) << c.what;
    ASSERT_EQ(f.ui.Messages.size(), 1u) << c.what;
    EXPECT_EQ(f.ui.Messages[0],
              "Location of destination project must not be the source project's folder, lie "
              "inside it or contain it")
        << c.what;
    EXPECT_TRUE(f.ui.Questions.empty()) << c.what;
    EXPECT_TRUE(fs::exists(f.descriptor)) << c.what;
    EXPECT_TRUE(fs::exists(f.folder.Path() / "acme" / "Source" / "Prg_10.xml")) << c.what;
    EXPECT_EQ(f.conversions(), 0) << c.what;
  }
}

TEST(RunCommand, SourceFolderOutsideTheProjectIsKeptClearOfTooAndExportFilesToo) {
  RunFixture f;
  // The descriptor names a source folder beside the project. The destination "shared/out" is
  // outside "acme" but inside that source folder, so comparing with the project folder alone would
  // let it through.
  WriteText(f.descriptor, tavelin::testing::DescriptorXml("acme", "../shared"));
  fs::create_directories(f.folder.Path() / "shared");
  f.run.Options.DestinationFolder = (f.folder.Path() / "shared" / "out").string();
  EXPECT_EQ(f.runCommand(), RunResult::Stopped);
  EXPECT_EQ(f.ui.Messages.size(), 1u);

  RunFixture exportRun;
  fs::path exportFile = exportRun.folder.Path() / "exports" / "export.xml";
  WriteText(exportFile, kExportXml);
  exportRun.run.Settings.ImportFileName = exportFile.string();
  // The destination is the folder the export file lies in, so replacing it would delete the very
  // file to be converted.
  exportRun.run.Options.DestinationFolder = exportFile.parent_path().string();
  exportRun.ui.Answers = {Answer::Yes};
  EXPECT_EQ(exportRun.runCommand(), RunResult::Stopped);
  EXPECT_TRUE(fs::exists(exportFile));
}

TEST(RunCommand, EmptyingTheDestinationNeverFollowsLinks) {
  RunFixture f;
  fs::path outside = f.folder.Path() / "outside";
  WriteText(outside / "precious.txt", "keep");
  WriteText(f.destination / "old.txt", "old");
  // One link stands at the top and another below a sub-folder, since emptying can go astray at
  // either level. Walking through any of them would delete precious.txt.
  fs::create_directory_symlink(outside, f.destination / "linked-folder");
  fs::create_symlink(outside / "precious.txt", f.destination / "linked-file");
  fs::create_directories(f.destination / "sub");
  fs::create_directory_symlink(outside, f.destination / "sub" / "deep-link");
  f.ui.Answers = {Answer::Yes};
  EXPECT_EQ(f.runCommand(), RunResult::Completed);
  EXPECT_EQ(ReadText(outside / "precious.txt"), "keep");
  // Asks about the link itself. Plain exists() follows links, so one whose target had gone would
  // wrongly pass as removed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(f.destination / "linked-folder")));
  EXPECT_FALSE(fs::exists(f.destination / "old.txt"));
}

TEST(RunCommand, DestinationThatIsALinkLosesOnlyTheLink) {
  RunFixture f;
  fs::path target = f.folder.Path() / "elsewhere";
  WriteText(target / "precious.txt", "keep");
  // The destination itself is a link to a folder with content. Agreeing to the overwrite gives up
  // the link, which a real folder replaces, but not what it points to.
  fs::create_directory_symlink(target, f.destination);
  f.ui.Answers = {Answer::Yes};
  EXPECT_EQ(f.runCommand(), RunResult::Completed);
  EXPECT_EQ(ReadText(target / "precious.txt"), "keep");
  EXPECT_FALSE(fs::is_symlink(f.destination));
  EXPECT_TRUE(fs::exists(f.destination / "acme_Converted.ovp"));
}

namespace {

// A lock another run holds on a file or folder, until it goes.
class HeldLock {
 public:
  // A flock lock belongs to the opened file and not to the process, so this one stands in the way
  // of the run although both live in the same test program.
  HeldLock(const fs::path& path, int operation) : fd_(::open(path.c_str(), O_RDONLY)) {
    EXPECT_GE(fd_, 0) << path;
    // LOCK_NB makes a lock that is already taken fail at once; without it the test would hang.
    EXPECT_EQ(::flock(fd_, operation | LOCK_NB), 0) << path;
  }
  // Closing the only descriptor of the opened file gives up the lock.
  ~HeldLock() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

}  // namespace

// A run that would write what another run writes, or rewrite what another run reads, is refused
// before anything is deleted; runs that only read the same project go side by side.
TEST(RunCommand, ARunIsRefusedWhileAnotherHoldsWhatItWouldWrite) {
  // A run in place is refused by a lock of either kind on the descriptor, because it rewrites what
  // others read. A run into a destination only reads the project, so a shared lock is no obstacle
  // and only an exclusive one refuses it.
  struct Case {
    const char* what;
    bool inPlace;
    bool lockDestination;  // else the descriptor
    int heldLock;
    bool refused;
    const char* message;
  } cases[] = {
      {"in place, another run reading", true, false, LOCK_SH, true,
       "The project is being converted by another run."},
      {"in place, another run rewriting", true, false, LOCK_EX, true,
       "The project is being converted by another run."},
      {"into a destination, another run reading", false, false, LOCK_SH, false, ""},
      {"into a destination, another run rewriting", false, false, LOCK_EX, true,
       "The project is being converted by another run."},
      {"into a destination another run writes", false, true, LOCK_EX, true,
       "Location is being written by another run."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFixture f;
    f.run.Options.ConvertToDestinationFolder = !c.inPlace;
    // Creates the destination folder, so that it can be locked, and holds a file that a refused
    // run must not delete.
    WriteText(f.destination / "theirs.txt", "theirs");
    // Needed by the case that is let through, which finds an old folder and asks about it.
    f.ui.Answers = {Answer::Yes};
    {
      // Held just for this block, so the other run is over by the time the results are checked.
      HeldLock other(c.lockDestination ? f.destination : f.descriptor, c.heldLock);
      EXPECT_EQ(f.runCommand(), c.refused ? RunResult::Stopped : RunResult::Completed);
    }
    EXPECT_EQ(f.conversions(), c.refused ? 0 : 1);
    if (c.refused) {
      EXPECT_EQ(f.ui.Messages, std::vector<std::string>{c.message});
      EXPECT_EQ(f.state.LastStop.Message, c.message);
      EXPECT_EQ(ReadText(f.destination / "theirs.txt"), "theirs");
    }
  }
}

// An export file rewritten in place is replaced by its save, so a lock on the file alone would
// stay with the old file: the run that rewrites it holds its folder, and a second such run is
// refused. A run that only reads the export is not.
TEST(RunCommand, ARunIsRefusedWhileAnotherRewritesTheSameExportFolder) {
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "into a destination");
    RunFixture f;
    const fs::path exports = f.folder.Path() / "exports";
    const fs::path exportFile = exports / "export.xml";
    WriteText(exportFile, kExportXml);
    f.run.Settings.ImportFileName = exportFile.string();
    f.run.Options.ConvertToDestinationFolder = !inPlace;
    {
      // The lock is on the folder and not on the export file in it.
      HeldLock other(exports, LOCK_EX);
      EXPECT_EQ(f.runCommand(), inPlace ? RunResult::Stopped : RunResult::Completed);
    }
    EXPECT_EQ(f.exportRuns.size(), inPlace ? 0u : 1u);
    if (inPlace) {
      EXPECT_EQ(f.state.LastStop.Message, "The project is being converted by another run.");
      // The stop names the export file the user gave, although it was the folder that was locked.
      EXPECT_EQ(f.state.LastStop.Subject, exportFile.string());
    }
  }
}

// An export file converted in place is saved although the run itself holds a lock on it.
TEST(RunCommand, AnExportFileIsConvertedInPlace) {
  RunFixture f;
  const fs::path exportFile = f.folder.Path() / "export.xml";
  // A batch task with a Level-M unit, which the conversion removes; that gives the run a reason to
  // save the file.
  const std::string text =
      "<Application><Models/><ProgramsRepository><Programs><Task><Header><TaskType "
      "val=\"B\"/></Header><TaskLogic><LogicUnit id=\"1\"><Level val=\"M\"/></LogicUnit>"
      "</TaskLogic></Task></Programs></ProgramsRepository></Application>";
  WriteText(exportFile, text);
  f.run.Settings.ImportFileName = exportFile.string();
  f.run.Options.ConvertToDestinationFolder = false;
  // The real converter is needed here, since the counting one would save nothing.
  f.services.ExportFileDriver = ConvertExportFile;
  EXPECT_EQ(f.runCommand(), RunResult::Completed);
  EXPECT_TRUE(f.ui.Messages.empty()) << f.ui.Messages.front();
  // The batch task's Level-M unit is gone.
  EXPECT_EQ(ReadText(exportFile).find("\"M\""), std::string::npos) << ReadText(exportFile);
  // The run lists the file it rewrote, exactly once.
  EXPECT_EQ(f.run.FilesChanged, std::vector<fs::path>{exportFile});
}

// A file given as an export file that holds neither models nor data sources (an outline, a
// program file) is not converted as an export without models: it is refused, naming it,
// before anything is written.
TEST(RunCommand, AnXmlFileThatIsNoProjectExportIsRefusedBeforeAnythingIsWritten) {
  // An outline, a program file, and a file whose element names merely begin like those of an
  // export. The last one shows that names are compared whole: a search for "<Models" alone would
  // accept it.
  const char* const texts[] = {
      "<Application><ProgramsRepositoryOutLine><Programs><Program id=\"1\"/></Programs>"
      "</ProgramsRepositoryOutLine></Application>",
      "<Application><ProgramsRepository><Programs><Task/></Programs></ProgramsRepository>"
      "</Application>",
      "<Application><ModelsX/><DataObjectsY/></Application>",
  };
  for (const char* text : texts) {
    RunFixture f;
    const fs::path file = f.folder.Path() / "Prg_1.xml";
    WriteText(file, text);
    f.run.Settings.ImportFileName = file.string();
    EXPECT_EQ(f.runCommand(), RunResult::Stopped) << text;
    EXPECT_EQ(f.state.LastStop.Message, "Project file seems invalid.") << text;
    EXPECT_EQ(f.state.LastStop.Subject, file.string()) << text;
    EXPECT_TRUE(f.exportRuns.empty()) << text;
    // The refusal comes before the destination is prepared, so not even an empty folder is left.
    EXPECT_FALSE(fs::exists(f.destination)) << text;
    EXPECT_EQ(ReadText(file), text);
  }
}

// A run in place removes the temporary files that a killed save left in the source folder,
// and nothing else; a run that only reads the project leaves them.
TEST(RunCommand, RunInPlaceRemovesTemporaryFilesOfKilledSaves) {
  // The pattern is a leading dot, a file name, ".tmp-" and exactly six letters or digits.
  const char* stale[] = {".Prg_10.xml.tmp-a1B2c3", ".Models.xml.tmp-XXXXXX"};
  // Each of the first four misses the pattern in one point: no leading dot, five characters at the
  // end, seven, and a hyphen among the six. The last two are ordinary files.
  const char* kept[] = {"Prg_10.xml.tmp-a1B2c3",
                        ".Prg_10.xml.tmp-a1B2c",
                        ".Prg_10.xml.tmp-a1B2c3d",
                        ".Prg_10.xml.tmp-a1B2-3",
                        ".notes",
                        "Prg_10.xml"};
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "into a destination");
    RunFixture f;
    const fs::path source = f.folder.Path() / "acme" / "Source";
    // Cut off in the middle of a tag, as a save that was killed would leave it.
    for (const char* name : stale) WriteText(source / name, "<App");
    for (const char* name : kept) WriteText(source / name, "<Application/>");
    f.run.Options.ConvertToDestinationFolder = !inPlace;
    EXPECT_EQ(f.runCommand(), RunResult::Completed);
    // Present afterwards only if the run went into a destination: such a run does not own the
    // source folder, and the file may belong to a save still under way.
    for (const char* name : stale) EXPECT_EQ(fs::exists(source / name), !inPlace) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(source / name)) << name;
  }
}
