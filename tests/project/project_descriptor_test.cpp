/*
 * Checks the path from a project descriptor to a conversion: reading the descriptor, setting the
 * source and destination locations, calling the converter, and turning failures into messages. It
 * also covers the values worked out beforehand, namely the proposed program range, the size of the
 * source files and the free space of the destination. The fixture runs in place with a converter
 * that only counts its calls, so a test can tell a reported problem from a conversion that went
 * ahead. The free-space check takes its figure from a function passed in, which lets the tests
 * choose the number.
 */
#include "project/project_descriptor.h"

#include <gtest/gtest.h>

#include "project/destination_project.h"
#include "project/sample_project.h"
#include "support/recording_run_observer.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;
using namespace tavelin;
using tavelin::testing::DescriptorXml;
using tavelin::testing::OutlineXml;
using tavelin::testing::ReadText;
using tavelin::testing::RecordingRunObserver;
using tavelin::testing::TestFolder;
using tavelin::testing::WriteSampleProject;
using tavelin::testing::WriteText;

namespace {

// The driver captures this and the run points to ui, so a fixture must not be copied or moved once
// it is built.
struct DescriptorFixture {
  TestFolder folder;
  RecordingRunObserver ui;
  ConversionRun run;
  int conversions = 0;
  ProjectConverter driver = [this](ConversionRun&) { ++conversions; };

  DescriptorFixture() {
    run.Observer = &ui;
    run.Options.ConvertToDestinationFolder = false;
  }
};

// Growing an empty file gives it the wanted size without writing that much data, so files of many
// megabytes cost the test next to nothing.
void writeSparseFile(const fs::path& file, uintmax_t bytes) {
  WriteText(file, "");
  fs::resize_file(file, bytes);
}

// Kept in the wide type so that products such as kMegabyte * 25 / 10 are worked out in it,
// multiplying before dividing.
constexpr uintmax_t kMegabyte = 1024 * 1024;

}  // namespace

TEST(ProjectDescriptor, OpeningSetsTheLocationsAndConverts) {
  DescriptorFixture f;
  fs::path descriptor = WriteSampleProject(f.folder.Path(), "acme");
  f.run.Options.DestinationFolder = "/dest/acme_Converted";
  OpenProjectDescriptor(f.run, descriptor, f.driver);
  EXPECT_EQ(f.run.SourceFolder, f.folder.Path() / "acme" / "Source");
  // The destination's source folder is derived from the options even though this run converts in
  // place.
  EXPECT_EQ(f.run.DestinationSourceFolder, fs::path("/dest/acme_Converted/Source"));
  EXPECT_EQ(f.conversions, 1);
  EXPECT_FALSE(f.run.RunAborted);
  EXPECT_TRUE(f.ui.Messages.empty());
}

TEST(ProjectDescriptor, FolderValuesAreAppendedVerbatim) {
  EXPECT_EQ(DestinationSourceFolderFor("/d/x", "Src"), fs::path("/d/x/Src"));
  // A slash at the end of the folder makes no difference to the result.
  EXPECT_EQ(DestinationSourceFolderFor("/d/x/", "Src"), fs::path("/d/x/Src"));
  TestFolder folder;
  WriteText(folder.Path() / "p" / "p.ovp", DescriptorXml("p", "Win\\Source"));
  ProjectDescriptor descriptor = ReadProjectDescriptor(folder.Path() / "p" / "p.ovp");
  EXPECT_EQ(descriptor.SourceDirectory, "Win/Source");
  EXPECT_EQ(descriptor.ExportsDirectory, "Exports");
  // Compared as text rather than as paths, to pin down the exact join: the backslash has become a
  // slash and nothing else has changed.
  EXPECT_EQ(descriptor.SourceFolder.string(), (folder.Path() / "p").string() + "/Win/Source");
}

TEST(ProjectDescriptor, BrokenDescriptorsAreReportedAndConvertNothing) {
  // Text that cannot be parsed is called invalid; well-formed XML that leads to no existing source
  // folder is told as missing source files.
  struct Case {
    const char* what;
    std::string descriptor;
    const char* message;
  } cases[] = {
      {"not XML", "<Orvanta><Project>", "Project file seems invalid."},
      {"empty file", "", "Project file seems invalid."},
      {"no SourceDirectory", "<Orvanta><Project><ProjectName val='p'/></Project></Orvanta>",
       "Source files are missing."},
      {"no Project", "<Orvanta/>", "Source files are missing."},
      {"source folder missing", DescriptorXml("p", "Nowhere"), "Source files are missing."},
  };
  for (const Case& c : cases) {
    DescriptorFixture f;
    // A complete project is written first, so the replaced descriptor is the only thing wrong with
    // it.
    fs::path descriptor = WriteSampleProject(f.folder.Path(), "p");
    WriteText(descriptor, c.descriptor);
    OpenProjectDescriptor(f.run, descriptor, f.driver);
    EXPECT_EQ(f.ui.Messages, std::vector<std::string>{c.message}) << c.what;
    EXPECT_TRUE(f.run.RunAborted) << c.what;
    EXPECT_EQ(f.conversions, 0) << c.what;
  }
}

TEST(ProjectDescriptor, MissingSourceDirectoryIsReportedAfterAnEarlierGoodRun) {
  DescriptorFixture f;
  fs::path good = WriteSampleProject(f.folder.Path(), "good");
  fs::path bad = f.folder.Path() / "good" / "bad.ovp";
  WriteText(bad, "<Orvanta><Project/></Orvanta>");
  // Both descriptors go through the same run. If the source folder of the first were kept, the
  // second would convert the earlier project instead of being reported.
  OpenProjectDescriptor(f.run, good, f.driver);
  ASSERT_EQ(f.conversions, 1);
  OpenProjectDescriptor(f.run, bad, f.driver);
  EXPECT_TRUE(f.run.SourceFolder.empty());
  EXPECT_EQ(f.ui.Messages, std::vector<std::string>{"Source files are missing."});
  EXPECT_EQ(f.conversions, 1);
}

TEST(ProjectDescriptor, MessagesAreTranslated) {
  DescriptorFixture f;
  // The text holds pairs of lines: a message, then its translation.
  Translator translator = Translator::FromFileContent("Source files are missing.\nQuelle fehlt.\n");
  f.run.Texts = &translator;
  fs::path descriptor = f.folder.Path() / "p.ovp";
  WriteText(descriptor, DescriptorXml("p", "Nowhere"));
  OpenProjectDescriptor(f.run, descriptor, f.driver);
  EXPECT_EQ(f.ui.Messages, std::vector<std::string>{"Quelle fehlt."});
}

TEST(ProjectDescriptor, InputOutputErrorsOfTheRunAbortIt) {
  DescriptorFixture f;
  fs::path descriptor = WriteSampleProject(f.folder.Path(), "p");
  // Builds a converter that throws the given error. The code is captured by value because the
  // converter outlives this call.
  auto failing = [](std::errc code) {
    return
        [code](ConversionRun&) { throw fs::filesystem_error("save", std::make_error_code(code)); };
  };
  OpenProjectDescriptor(f.run, descriptor, failing(std::errc::no_space_on_device));
  EXPECT_TRUE(f.run.RunAborted);
  EXPECT_EQ(f.ui.Messages,
            std::vector<std::string>{
                "Disk full!\r\n" + std::make_error_code(std::errc::no_space_on_device).message()});

  // Cleared by hand, as otherwise the checks below would be met by what the first failure left
  // behind.
  f.run.RunAborted = false;
  f.ui.Messages.clear();
  // Any other error is told in the system's words: a run never fails without a word.
  OpenProjectDescriptor(f.run, descriptor, failing(std::errc::io_error));
  EXPECT_TRUE(f.run.RunAborted);
  EXPECT_EQ(f.ui.Messages,
            std::vector<std::string>{std::make_error_code(std::errc::io_error).message()});

  // Errors that are not about input or output are the caller's.
  EXPECT_THROW(OpenProjectDescriptor(f.run, descriptor,
                                     [](ConversionRun&) { throw std::logic_error("bug"); }),
               std::logic_error);
}

TEST(ProjectDescriptor, ProgramRangeCountsTheOutline) {
  TestFolder folder;
  fs::path three = WriteSampleProject(folder.Path(), "three", 3);
  fs::path none = WriteSampleProject(folder.Path(), "none", 0);
  fs::path noOutline = WriteSampleProject(folder.Path(), "nooutline", 1);
  fs::remove(folder.Path() / "nooutline" / "Source" / "Progs.xml");
  fs::path brokenOutline = WriteSampleProject(folder.Path(), "broken", 1);
  WriteText(folder.Path() / "broken" / "Source" / "Progs.xml", "<Application>");
  fs::path exportFile = folder.Path() / "export.xml";
  // This file holds an outline of two programs, yet it is no descriptor, so it yields no range.
  WriteText(exportFile, OutlineXml(2));

  // Three programs in the outline give the range "1" to "3", as text. Wherever nothing can be
  // counted, both ends stay empty.
  ProgramRange range = ProposeProgramRange(three);
  EXPECT_EQ(range.From, "1");
  EXPECT_EQ(range.To, "3");
  for (const fs::path& file :
       {none, noOutline, brokenOutline, exportFile, folder.Path() / "missing.ovp"}) {
    ProgramRange empty = ProposeProgramRange(file);
    EXPECT_EQ(empty.From, "") << file;
    EXPECT_EQ(empty.To, "") << file;
  }
}

TEST(ProjectDescriptor, FreeSpaceComparesWholeMegabytesOfTheSourceFilesOnly) {
  // Sizes are cut down to whole megabytes before they are compared: 2.5 MB counts as 2, which is
  // too much for 1 free megabyte but fits into 2.
  struct Case {
    uintmax_t sourceBytes;
    int32_t freeMegabytes;
    bool enough;
  } cases[] = {
      {kMegabyte * 19 / 10, 1, true},  // 1.9 MB counts as 1 against 1
      {kMegabyte * 25 / 10, 1, false},
      {kMegabyte * 25 / 10, 2, true},
      {0, 0, true},
  };
  for (const Case& c : cases) {
    TestFolder folder;
    fs::path descriptor = WriteSampleProject(folder.Path(), "p", 0);
    fs::path source = folder.Path() / "p" / "Source";
    // The files of the sample project would add to the sum, so only the file of known size is left
    // to count.
    for (const auto& entry : fs::directory_iterator(source)) fs::remove(entry.path());
    writeSparseFile(source / "Prg_1.xml", c.sourceBytes);
    // Counting these 50 MB would make every case fail, since at most 2 MB are free.
    writeSparseFile(source / "Sub" / "big.bin", 50 * kMegabyte);  // sub-folders do not count
    fs::path asked;
    auto freeSpace = [&](const fs::path& path) {
      asked = path;
      return c.freeMegabytes;
    };
    EXPECT_EQ(HasEnoughFreeSpace(descriptor, "/dest", freeSpace), c.enough) << c.sourceBytes;
    EXPECT_EQ(asked, fs::path("/dest"));
  }
}

TEST(ProjectDescriptor, FreeSpaceIsNotCheckedWithoutAReadableDescriptor) {
  TestFolder folder;
  fs::path broken = folder.Path() / "p.ovp";
  WriteText(broken, "<Orvanta>");
  fs::path exportFile = folder.Path() / "export.xml";
  WriteText(exportFile, "<Application/>");
  // With no free space at all and 10 MB lying beside the files, a true answer can only mean that
  // the comparison was skipped.
  auto noSpace = [](const fs::path&) { return 0; };
  writeSparseFile(folder.Path() / "big.bin", 10 * kMegabyte);
  EXPECT_TRUE(HasEnoughFreeSpace(broken, "/dest", noSpace));
  EXPECT_TRUE(HasEnoughFreeSpace(exportFile, "/dest", noSpace));
}

TEST(ProjectDescriptor, FolderSizeNeverFollowsLinks) {
  TestFolder folder;
  fs::path measured = folder.Path() / "measured";
  writeSparseFile(measured / "a.bin", 1000);
  writeSparseFile(measured / "sub" / "b.bin", 200);
  writeSparseFile(folder.Path() / "outside" / "c.bin", 5000);
  fs::create_directory_symlink(folder.Path() / "outside", measured / "link");
  fs::create_symlink(folder.Path() / "outside" / "c.bin", measured / "c.bin");
  // Only a.bin counts without sub-folders, and b.bin makes it 1000 + 200 = 1200. Following either
  // link would add 5000.
  EXPECT_EQ(GetFolderSize(measured, false), 1000);
  EXPECT_EQ(GetFolderSize(measured, true), 1200);
  EXPECT_EQ(GetFolderSize(folder.Path() / "missing", true), 0);
}

TEST(ProjectDescriptor, DriveFreeSpaceIsAskedOfTheNearestExistingFolder) {
  TestFolder folder;
  // Neither "not" nor "yet" exists, so the question has to climb to the test folder to get an
  // answer.
  int32_t free = GetDriveFreeMegabytes(folder.Path() / "not" / "yet");
  EXPECT_GT(free, 0);
  // The two readings are taken one after the other and the disk may be in use meanwhile, so they
  // may differ by up to 1024 MB.
  EXPECT_NEAR(free, GetDriveFreeMegabytes(folder.Path()), 1024);
}
