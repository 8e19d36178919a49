/*
 * Tests the settings file at two levels. SettingsStore reads and writes single name=value lines
 * with escapes, and reports failures as messages to the observer while reads give an empty text.
 * On top of it, ReadUserSettings, LoadStartSettings and SaveUserSettings move a whole
 * ConversionSettings to and from the store, and ApplyStoredSetting takes the same stored forms
 * from the command line. Each store works in its own temporary folder, so no test sees another's
 * file.
 */
#include "shell/settings_store.h"

#include <gtest/gtest.h>

#include "project/sample_project.h"
#include "support/recording_run_observer.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;
using namespace tavelin;
using tavelin::testing::ReadText;
using tavelin::testing::RecordingRunObserver;
using tavelin::testing::TestFolder;
using tavelin::testing::WriteText;

namespace {

// The order of the members matters: store is built from folder's path and ui's address, so both
// must be declared before it.
struct StoreFixture {
  TestFolder folder;
  RecordingRunObserver ui;
  SettingsStore store{folder.Path() / "config" / "tavelin" / "settings", &ui};
};

}  // namespace

// An empty XDG value counts as unset, just like a null one. With neither folder known there is no
// file, and the path is empty.
TEST(SettingsStore, FileLivesUnderXdgConfigHomeElseHomeConfig) {
  EXPECT_EQ(SettingsFileFor("/x/cfg", "/home/u"), fs::path("/x/cfg/tavelin/settings"));
  EXPECT_EQ(SettingsFileFor("", "/home/u"), fs::path("/home/u/.config/tavelin/settings"));
  EXPECT_EQ(SettingsFileFor(nullptr, "/home/u"), fs::path("/home/u/.config/tavelin/settings"));
  EXPECT_TRUE(SettingsFileFor(nullptr, nullptr).empty());
}

TEST(SettingsStore, ValuesRoundTripAndKeepEachOther) {
  StoreFixture f;
  // Holds the characters that could break a line-based file: the separator, the escape character,
  // both line ends, text outside ASCII and a trailing blank.
  const std::string awkward = "a=b\\c\nline two\r顧客 ";
  f.store.WriteRegistryValue("ImportFileName", "/p/acme.ovp");
  f.store.WriteRegistryValue("GlobalZoomEventName", awkward);
  f.store.WriteRegistryValue("importfilename", "/q/other.ovp");  // names ignore case

  EXPECT_EQ(f.store.ReadRegistryValue("ImportFileName"), "/q/other.ovp");
  EXPECT_EQ(f.store.ReadRegistryValue("GlobalZoomEventName"), awkward);
  EXPECT_EQ(f.store.ReadRegistryValue("Language"), "");
  EXPECT_TRUE(f.ui.Messages.empty());
  // The third write replaced the first line in place and kept its original spelling of the name.
  // Only the backslash and line ends are escaped; further equals signs can stay, because the first
  // one ends the name.
  EXPECT_EQ(ReadText(f.store.File()),
            "ImportFileName=/q/other.ovp\n"
            "GlobalZoomEventName=a=b\\\\c\\nline two\\r顧客 \n");
}

TEST(SettingsStore, MissingFileReadsEmptyWithoutMessage) {
  StoreFixture f;
  EXPECT_EQ(f.store.ReadRegistryValue("Language"), "");
  EXPECT_TRUE(f.ui.Messages.empty());
}

// An unknown escape spoils only its own value: Language in the same file still reads, and there is
// one message.
TEST(SettingsStore, UnreadableValuesAreReportedAndReadEmpty) {
  StoreFixture f;
  WriteText(f.store.File(), "Language=JA\nImportFileName=bad\\qescape\n");
  EXPECT_EQ(f.store.ReadRegistryValue("ImportFileName"), "");
  EXPECT_EQ(f.store.ReadRegistryValue("Language"), "JA");
  ASSERT_EQ(f.ui.Messages.size(), 1u);
  EXPECT_EQ(f.ui.Messages[0], "Registry error: Read:ImportFileName");

  fs::remove(f.store.File());
  // Here the path exists but can't be read as a file, so the read is reported, unlike that of a
  // missing file.
  fs::create_directory(f.store.File());  // a folder where the file should be
  EXPECT_EQ(f.store.ReadRegistryValue("Language"), "");
  EXPECT_EQ(f.ui.Messages.back(), "Registry error: Read:Language");
}

TEST(SettingsStore, FailedWriteIsReported) {
  TestFolder folder;
  RecordingRunObserver ui;
  // A plain file where a folder is needed keeps the settings folder from being created. The write
  // must report this, with name and value, and not throw.
  WriteText(folder.Path() / "blocked", "a file where the settings folder should be");
  SettingsStore store(folder.Path() / "blocked" / "tavelin" / "settings", &ui);
  store.WriteRegistryValue("ImportFileName", "/p/acme.ovp");
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0], "Registry error: Write:ImportFileName :: /p/acme.ovp");
}

// No settings file exists at this point, which counts as a normal start and gives no message.
TEST(UserSettings, FirstStartShowsTheDefaults) {
  StoreFixture f;
  ConversionSettings settings = LoadStartSettings(f.store);
  ConversionSettings defaults;
  EXPECT_EQ(settings.ImportFileName, "");
  EXPECT_EQ(settings.GlobalZoomEventName, "gZoom");
  EXPECT_EQ(settings.AddNextFieldToZoomAfter, defaults.AddNextFieldToZoomAfter);
  EXPECT_EQ(settings.ConvertCombineInto, kCombineBoth);
  EXPECT_TRUE(settings.FixBlankControlNames);
  EXPECT_FALSE(settings.DeleteEmptyHandlers);
  EXPECT_EQ(settings.ConvertEmptyForms, kEmptyFormsTaskPrefix);
  EXPECT_TRUE(f.ui.Messages.empty());
}

// Each case stores one text, loads it over the defaults and compares the stored form of the
// result. Lists clamp to the range from -1 to the last item, so 7 becomes 2 and -5 becomes -1,
// while text that isn't a number selects item 0. Check boxes look only at the first character, so
// "0abc" is off and " 0" keeps the default.
TEST(UserSettings, StoredValuesLoadByTheRulesOfTheirControl) {
  struct Case {
    const char* name;
    const char* stored;
    const char* loaded;  // stored form after loading over the defaults
  } cases[] = {
      {"ConvertCombineInto", "7", "2"},    // clamped to the last item
      {"ConvertCombineInto", "x", "0"},    // not a number selects the first
      {"ConvertCombineInto", "-1", "-1"},  // no selection
      {"ConvertCombineInto", "-5", "-1"},
      {"ConvertCombineInto", "1", "1"},
      {"ConvertCombineInto", "  ", "2"},  // blank leaves the default
      {"ZoomHandlerPropagate", " 1 ", "1"},
      {"ConvertEmptyForms", "99999999999", "0"},  // does not fit: not a number
      {"FixBlankControlNames", "0abc", "0"},      // first character decides
      {"FixBlankControlNames", "true", "1"},      // a letter leaves the default
      {"AddNextFieldToZoomBefore", "7", "1"},     // any other digit checks
      {"AddNextFieldToZoomAfter", "", "1"},
      {"AddNextFieldToZoomAfter", " 0", "1"},  // a leading blank is no digit
      {"GlobalZoomEventName", " z ", " z "},   // texts are taken as they are
      {"ImportFileName", "", ""},
  };
  for (const Case& c : cases) {
    StoreFixture f;
    f.store.WriteRegistryValue(c.name, c.stored);
    ConversionSettings settings;
    settings.ImportFileName = "/before.ovp";  // a missing value empties the text
    ReadUserSettings(f.store, settings);
    // Comparing stored forms lets one table of cases cover texts, check boxes and lists.
    EXPECT_EQ(StoredSettingValue(settings, c.name), c.loaded) << c.name << "=" << c.stored;
    EXPECT_EQ(settings.ImportFileName, "") << c.name;
  }
}

// A name of blanks only is replaced on loading, and saving then writes the replacement to the
// file. A name with other characters keeps its blanks, as the " z " case above shows.
TEST(UserSettings, BlankZoomEventNameShowsAndStoresAsGZoom) {
  StoreFixture f;
  f.store.WriteRegistryValue("GlobalZoomEventName", "   ");
  ConversionSettings settings = LoadStartSettings(f.store);
  EXPECT_EQ(settings.GlobalZoomEventName, "gZoom");
  SaveUserSettings(f.store, settings);
  EXPECT_EQ(f.store.ReadRegistryValue("GlobalZoomEventName"), "gZoom");
}

// No selection is a value of its own: it must survive a load and a save without turning into the
// default, 2.
TEST(UserSettings, NoSelectionStoresMinusOne) {
  StoreFixture f;
  f.store.WriteRegistryValue("ConvertCombineInto", "-1");
  ConversionSettings settings = LoadStartSettings(f.store);
  SaveUserSettings(f.store, settings);
  EXPECT_EQ(f.store.ReadRegistryValue("ConvertCombineInto"), "-1");
}

// Fields left alone are written too, with their defaults, so the file has a line for each setting
// after one save. Check boxes are stored as 0 or 1 and lists as the item's index. The expected
// text also fixes the order of the lines.
TEST(UserSettings, StoringWritesEveryValueInTableOrder) {
  StoreFixture f;
  ConversionSettings settings;
  settings.ImportFileName = "/p/acme.ovp";
  settings.RemoveNonExecutedOperations = true;
  settings.SortEventHandlers = kSortGroupEventsTogether;
  SaveUserSettings(f.store, settings);
  EXPECT_EQ(ReadText(f.store.File()),
            "ImportFileName=/p/acme.ovp\n"
            "GlobalZoomEventName=gZoom\n"
            "AddNextFieldToZoomAfter=1\n"
            "AddNextFieldToZoomBefore=0\n"
            "ZoomHandlerPropagate=0\n"
            "ConvertCombineInto=2\n"
            "ConvertVerifyErrorInto=0\n"
            "FixBlankControlNames=1\n"
            "RemoveNonExecutedOperations=1\n"
            "ChangeTheProgramsLastUpdateDate=1\n"
            "SortEventHandlers=1\n"
            "DeleteEmptyHandlers=0\n"
            "ConvertEmptyForms=0\n");
  // Loads into fresh settings, so the changed values can only have come from the file.
  ConversionSettings reloaded;
  ReadUserSettings(f.store, reloaded);
  EXPECT_TRUE(reloaded.RemoveNonExecutedOperations);
  EXPECT_EQ(reloaded.SortEventHandlers, kSortGroupEventsTogether);
  EXPECT_EQ(reloaded.ImportFileName, "/p/acme.ovp");
}

// The bad escape makes ConvertCombineInto read as empty, and an empty text leaves a list at its
// default. The settings around it load normally, and names missing from the file add no message.
TEST(UserSettings, OneUnreadableValueLeavesTheOthersToLoad) {
  StoreFixture f;
  WriteText(f.store.File(), "DeleteEmptyHandlers=1\nConvertCombineInto=\\x\nSortEventHandlers=1\n");
  ConversionSettings settings;
  ReadUserSettings(f.store, settings);
  EXPECT_TRUE(settings.DeleteEmptyHandlers);
  EXPECT_EQ(settings.ConvertCombineInto, kCombineBoth);
  EXPECT_EQ(settings.SortEventHandlers, kSortGroupEventsTogether);
  EXPECT_EQ(f.ui.Messages, std::vector<std::string>{"Registry error: Read:ConvertCombineInto"});
}

TEST(UserSettings, CommandLineAssignmentsUseTheLoadRules) {
  ConversionSettings settings;
  EXPECT_TRUE(ApplyStoredSetting(settings, "convertcombineinto=0"));
  EXPECT_EQ(settings.ConvertCombineInto, kCombineForward);
  EXPECT_TRUE(ApplyStoredSetting(settings, "DeleteEmptyHandlers=1"));
  EXPECT_TRUE(settings.DeleteEmptyHandlers);
  // Only the first equals sign separates name and value, so the rest stays in the text.
  EXPECT_TRUE(ApplyStoredSetting(settings, "GlobalZoomEventName=z=1"));
  EXPECT_EQ(settings.GlobalZoomEventName, "z=1");
  // Clamped to the last item, as when loading from the file.
  EXPECT_TRUE(ApplyStoredSetting(settings, "ConvertEmptyForms=9"));
  EXPECT_EQ(settings.ConvertEmptyForms, kEmptyFormsIgnore);

  // Refused are a name the store can hold but that is no conversion setting, an unknown name, and
  // a text without an equals sign.
  EXPECT_FALSE(ApplyStoredSetting(settings, "Language=JA"));
  EXPECT_FALSE(ApplyStoredSetting(settings, "NoSuchSetting=1"));
  EXPECT_FALSE(ApplyStoredSetting(settings, "DeleteEmptyHandlers"));
  EXPECT_FALSE(StoredSettingValue(settings, "NoSuchSetting").has_value());
}
