/*
 * Checks how a text is replaced by its translation: the first line of the language file equal to
 * the text is found and the line after it is returned, while a text that is blank, has no match or
 * is followed by an empty line comes back as it is. Translators are built with no language, from
 * content in memory, or from a language code and a folder, and a ConversionRun is shown to look
 * texts up through the translator it points to.
 */
#include "shell/translation.h"

#include <gtest/gtest.h>

#include "conversion/run.h"
#include "project/sample_project.h"
#include "support/test_folder.h"

using tavelin::ConversionRun;
using tavelin::Translator;
using tavelin::testing::TestFolder;
using tavelin::testing::WriteText;

namespace {

// Pairs of lines, with the shapes the lookup has to get right.
const char* kLanguageFile =
    "Done.\n"
    "Fertig.\n"
    "Warning\n"
    "Warnung\n"
    "Warning\n"
    "Achtung\n"
    "Yes\n"
    "\n"
    "  \n"
    "Blank\n"
    "Last line\n";

}  // namespace

TEST(Translation, LookupFollowsTheLinePairs) {
  Translator translator = Translator::FromFileContent(kLanguageFile);
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Done.", "Fertig."},
      {"Warning", "Warnung"},      // the first of two equal lines wins
      {"Fertig.", "Warning"},      // a translation line matches too
      {"Last line", "Last line"},  // the appended empty line follows the last line
      {"Yes", "Yes"},              // followed by an empty line
      {"  ", "  "},                // blank: no lookup
      {"", ""},
      {"done.", "done."},    // case matters
      {" Done.", " Done."},  // no trimming
      {"Unknown", "Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(translator.TranslateText(c.text), c.expected) << c.text;
}

TEST(Translation, WithoutLanguageFileEveryTextStays) {
  Translator english;
  for (const char* text : {"Done.", "", "  ", "Disk full!"}) {
    EXPECT_EQ(english.TranslateText(text), text);
  }
  // Even without a file there is one line, the empty one.
  EXPECT_EQ(english.LanguageLines(), std::vector<std::string>{""});
  EXPECT_EQ(english.LanguageCharset(), tavelin::kDefaultCharset);
}

TEST(Translation, JapaneseIsChosenInAnyCase) {
  TestFolder folder;
  WriteText(folder.Path() / "japanese.txt", "Done.\r\n完了\r\n");
  for (const char* language : {"JA", "ja", "Ja"}) {
    Translator translator = Translator::ForLanguage(language, folder.Path());
    EXPECT_EQ(translator.TranslateText("Done."), "完了") << language;
    EXPECT_EQ(translator.LanguageCharset(), tavelin::kShiftJisCharset);
  }
  // The Japanese file is still in the folder here, so English can only come from the language
  // code; "JAP" shows that a code merely beginning with JA is not enough.
  for (const char* language : {"", "DE", "JAP"}) {
    Translator translator = Translator::ForLanguage(language, folder.Path());
    EXPECT_EQ(translator.TranslateText("Done."), "Done.") << language;
    EXPECT_EQ(translator.LanguageCharset(), tavelin::kDefaultCharset);
  }
}

TEST(Translation, MissingJapaneseFileLeavesEnglish) {
  TestFolder folder;
  Translator translator = Translator::ForLanguage("JA", folder.Path());
  EXPECT_EQ(translator.TranslateText("Done."), "Done.");
}

TEST(Translation, LanguageFileInTheWindowsJapaneseCodePageIsDecoded) {
  // "完了" in CP932, CR LF line ends.
  Translator translator = Translator::FromFileContent("Done.\r\n\x8A\xAE\x97\xB9\r\nYes\r\n");
  EXPECT_EQ(translator.TranslateText("Done."), "完了");
  // The CR is dropped from each line, and the final line end leaves an empty fourth line.
  EXPECT_EQ(translator.LanguageLines(), (std::vector<std::string>{"Done.", "完了", "Yes", ""}));
}

TEST(Translation, RunTranslatesThroughItsTranslator) {
  ConversionRun run;
  EXPECT_EQ(run.TranslateText("Done."), "Done.");
  Translator translator = Translator::FromFileContent("Done.\nFertig.\n");
  // The run gets the address of a local object, which has to stay alive for the lookup below.
  run.Texts = &translator;
  EXPECT_EQ(run.TranslateText("Done."), "Fertig.");
}
