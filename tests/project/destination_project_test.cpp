/*
 * Checks how a project is copied to a destination folder before it is converted: the proposed name
 * and folder, the files that arrive there, the renamed descriptor, and what is refused. Most tests
 * build the fixture, change its descriptor or options, and call open(), which takes the path
 * through OpenProjectDescriptor with a driver that does nothing. The others call CopyProjectFiles
 * directly and first set the run's source folder themselves, because no descriptor has been opened
 * to fill it in. Results are read back from the disk and from the messages the observer recorded.
 */
#include "project/destination_project.h"

#include <gtest/gtest.h>

#include "project/sample_project.h"
#include "support/recording_run_observer.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;
using namespace tavelin;
using tavelin::testing::ReadText;
using tavelin::testing::RecordingRunObserver;
using tavelin::testing::SampleProjectWideFiles;
using tavelin::testing::TestFolder;
using tavelin::testing::WriteSampleProject;
using tavelin::testing::WriteText;

namespace {

// Compared in full with the recorded message, so it must match the reported text letter for
// letter.
constexpr const char* kCopyFailed =
    "Error occured while copying project files to destination folder.";

// A source project "acme" and an existing, empty destination folder, converted through
// OpenProjectDescriptor with a driver that converts nothing.
struct DestinationFixture {
  TestFolder folder;
  RecordingRunObserver ui;
  ConversionRun run;
  fs::path descriptor;
  fs::path destination;

  // The destination folder has to exist before open(), since a missing one is not prepared. The
  // run keeps a pointer to the ui member, so the fixture must stay where it was built.
  explicit DestinationFixture(const std::string& newName = "acme2") {
    descriptor = WriteSampleProject(folder.Path(), "acme");
    destination = folder.Path() / "out";
    fs::create_directory(destination);
    run.Observer = &ui;
    run.Options.ConvertToDestinationFolder = true;
    run.Options.DestinationProjectName = newName;
    run.Options.DestinationFolder = destination.string();
  }

  void open() {
    // The driver leaves the disk alone, so whatever is in the destination afterwards was put there
    // by the preparation.
    OpenProjectDescriptor(run, descriptor, [](ConversionRun&) {});
  }
};

// Lists files and folders of one level only. The directory iterator promises no order, hence the
// sort; in byte order capitals come first, so "Source" stands before "acme2.ovp".
std::vector<std::string> fileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(DestinationProject, ProposalIsNamedAfterTheProjectFolder) {
  // The name comes from the folder that holds the file, not from the file:
  // "/projects/test29/other.ovp" gives "test29_Converted". The third path has to be normalised
  // first, to "/projects/test29/t.xml", before its parent folder can be named.
  struct Case {
    const char* importFile;
    const char* name;
    const char* folder;
  } cases[] = {
      {"/work/acme/acme.ovp", "acme_Converted", "/work/acme_Converted"},
      {"/projects/test29/other.ovp", "test29_Converted", "/projects/test29_Converted"},
      {"/projects/./test29/../test29/t.xml", "test29_Converted", "/projects/test29_Converted"},
  };
  for (const Case& c : cases) {
    std::optional<DestinationProposal> proposal = ProposeDestination(c.importFile);
    ASSERT_TRUE(proposal) << c.importFile;
    EXPECT_EQ(proposal->ProjectName, c.name);
    EXPECT_EQ(proposal->Folder, c.folder);
  }
  // A name of blanks only has no folder to derive a proposal from.
  EXPECT_FALSE(ProposeDestination("   "));
}

TEST(DestinationProject, LayoutCarriesTheNewNameAndTheProjectWideFiles) {
  DestinationFixture f;
  f.open();
  ASSERT_TRUE(f.ui.Messages.empty()) << f.ui.Messages.front();
  EXPECT_FALSE(f.run.RunAborted);

  // Helps.xml is missing in the source: the other nine are copied; program files are not.
  std::vector<std::string> expected = SampleProjectWideFiles();
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(fileNames(f.destination / "Source"), expected);
  EXPECT_TRUE(fs::is_directory(f.destination / "Exports"));
  EXPECT_TRUE(fs::is_empty(f.destination / "Exports"));
  // The full list also shows that no "acme.ovp" is left beside the renamed descriptor.
  EXPECT_EQ(fileNames(f.destination), (std::vector<std::string>{"Exports", "Source", "acme2.ovp"}));
  EXPECT_EQ(ReadText(f.destination / "Source" / "Models.xml"),
            ReadText(f.folder.Path() / "acme" / "Source" / "Models.xml"));

  std::string descriptor = ReadText(f.destination / "acme2.ovp");
  // With the line ends of the descriptor it was copied from.
  EXPECT_NE(descriptor.find("\n  <Project>\n"), std::string::npos) << descriptor;
  EXPECT_EQ(descriptor.find('\r'), std::string::npos) << descriptor;
  EXPECT_NE(descriptor.find("<ProjectName val=\"acme2\""), std::string::npos);
  EXPECT_NE(descriptor.find("<SourceDirectory val=\"Source\""), std::string::npos);

  std::string properties = ReadText(f.destination / "Source" / "ProjProps.xml");
  EXPECT_NE(properties.find("<ProjectName val=\"acme2\"/><Other val=\"1\"/>"), std::string::npos)
      << properties;
  // From the root element to the end of the file there is no line break, unlike in the descriptor
  // above.
  EXPECT_EQ(properties.find('\n', properties.find("<Application")), std::string::npos);

  // The source project is left as it was.
  EXPECT_NE(ReadText(f.descriptor).find("<ProjectName val=\"acme\""), std::string::npos);
  EXPECT_NE(ReadText(f.folder.Path() / "acme" / "Source" / "ProjProps.xml").find("val=\"acme\""),
            std::string::npos);
}

TEST(DestinationProject, NameEqualToTheDescriptorFileKeepsTheRenamedDescriptor) {
  // With the new name equal to the old one, the copied descriptor and the renamed one share a
  // single path. Removing the copy after the renaming would therefore lose the descriptor
  // altogether.
  DestinationFixture f("acme");
  f.open();
  EXPECT_EQ(ReadText(f.destination / "acme.ovp"), ReadText(f.descriptor));
  EXPECT_TRUE(fs::exists(f.destination / "acme.ovp"));
}

TEST(DestinationProject, DescriptorWithoutProjectNameKeepsItsCopy) {
  DestinationFixture f;
  // Without a ProjectName element there is nothing to rename in the descriptor, so its copy keeps
  // the old file name. The project properties take the new name all the same.
  WriteText(f.descriptor,
            "<Orvanta><Project><SourceDirectory val=\"Source\"/></Project></Orvanta>");
  f.open();
  EXPECT_TRUE(fs::exists(f.destination / "acme.ovp"));
  EXPECT_FALSE(fs::exists(f.destination / "acme2.ovp"));
  EXPECT_NE(ReadText(f.destination / "Source" / "ProjProps.xml").find("val=\"acme2\""),
            std::string::npos);
}

TEST(DestinationProject, NotPreparedWhenTheFolderIsMissingOrInADryRun) {
  DestinationFixture missing;
  fs::remove(missing.destination);
  missing.open();
  EXPECT_FALSE(fs::exists(missing.destination));

  DestinationFixture dry;
  dry.run.Options.DryRun = true;
  dry.open();
  EXPECT_TRUE(fs::is_empty(dry.destination));
  // A dry run still works out where the source files would go, although it creates nothing there.
  EXPECT_EQ(dry.run.DestinationSourceFolder, dry.destination / "Source");
}

TEST(DestinationProject, CopyIntoAMissingFolderIsReported) {
  DestinationFixture f;
  f.run.SourceFolder = f.folder.Path() / "acme" / "Source";
  // The parent "gone" does not exist; the copy answers false and reports one message instead of
  // throwing.
  EXPECT_FALSE(CopyProjectFiles(f.run, f.folder.Path() / "gone", "Source", f.descriptor));
  EXPECT_EQ(f.ui.Messages, std::vector<std::string>{kCopyFailed});
}

TEST(DestinationProject, FolderValuesThatClimbOutOfTheProjectAreRefused) {
  // Three ways out of the project: a leading "..", an absolute path, and a value that starts
  // inside but climbs further than it went down, as "Source/../../x" comes to "../x". The source
  // folder itself stays valid, so only this value can cause the refusal.
  for (const char* value : {"../Elsewhere", "/tmp/abs", "Source/../../x"}) {
    DestinationFixture f;
    WriteText(f.descriptor, tavelin::testing::DescriptorXml("acme", "Source", value));
    f.open();
    EXPECT_TRUE(f.run.RunAborted) << value;
    EXPECT_EQ(f.ui.Messages.size(), 1u) << value;
    EXPECT_TRUE(fs::is_empty(f.destination)) << value;
    EXPECT_FALSE(fs::exists(f.folder.Path() / "Elsewhere")) << value;
  }
  EXPECT_TRUE(StaysInsideProjectFolder("Source"));
  // Dots alone are no reason to refuse: "a/../b" comes to "b", which is still inside.
  EXPECT_TRUE(StaysInsideProjectFolder("a/../b"));
  EXPECT_TRUE(StaysInsideProjectFolder(""));
}

TEST(DestinationProject, CopyNeverWritesThroughALinkInTheDestination) {
  DestinationFixture f;
  fs::path outside = f.folder.Path() / "outside.xml";
  WriteText(outside, "keep me");
  fs::create_directories(f.destination / "Source");
  // Links are planted at two places the copy writes to. Opening them for writing would overwrite
  // outside.xml, so each has to be replaced by a file of its own.
  fs::create_symlink(outside, f.destination / "Source" / "Progs.xml");
  fs::create_symlink(outside, f.destination / "acme.ovp");
  f.run.SourceFolder = f.folder.Path() / "acme" / "Source";
  EXPECT_TRUE(CopyProjectFiles(f.run, f.destination, "Source", f.descriptor));
  EXPECT_EQ(ReadText(outside), "keep me");
  EXPECT_FALSE(fs::is_symlink(f.destination / "Source" / "Progs.xml"));
  EXPECT_EQ(ReadText(f.destination / "Source" / "Progs.xml"),
            ReadText(f.run.SourceFolder / "Progs.xml"));
  EXPECT_FALSE(fs::is_symlink(f.destination / "acme.ovp"));
}

TEST(DestinationProject, CopyNeverFollowsALinkOutOfTheSourceFolder) {
  DestinationFixture f;
  fs::path secret = f.folder.Path() / "secret.txt";
  WriteText(secret, "not part of the project");
  fs::path models = f.folder.Path() / "acme" / "Source" / "Models.xml";
  fs::remove(models);
  // Models.xml now leads out of the project. Copying what it points to would carry foreign content
  // into the destination, so the whole copy fails.
  fs::create_symlink(secret, models);
  f.run.SourceFolder = models.parent_path();
  // Made beforehand, so that the failure below comes from the link and not from a missing folder.
  fs::create_directories(f.destination / "Source");
  EXPECT_FALSE(CopyProjectFiles(f.run, f.destination, "Source", f.descriptor));
  EXPECT_EQ(f.ui.Messages, std::vector<std::string>{kCopyFailed});
  EXPECT_FALSE(fs::exists(f.destination / "Source" / "Models.xml"));

  // A link that stays inside the source folder is an ordinary file of the project.
  fs::remove(models);
  // A relative target is resolved from the folder of the link, so this one means Source/Comps.xml.
  // The destination receives the content of that file.
  fs::create_symlink("Comps.xml", models);
  f.ui.Messages.clear();
  EXPECT_TRUE(CopyProjectFiles(f.run, f.destination, "Source", f.descriptor));
  EXPECT_EQ(ReadText(f.destination / "Source" / "Models.xml"),
            ReadText(f.run.SourceFolder / "Comps.xml"));
}
