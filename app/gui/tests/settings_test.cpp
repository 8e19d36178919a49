// The conversion rules shown from the user's settings file and stored back, and the window's
// translation.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs.h"
#include "shell/settings_store.h"
#include "window_test_support.h"

using namespace tavelin;
using namespace tavelin::gui;
using namespace tavelin::gui::testing;

namespace {

// Call it only after a PrivateSettingsFolder exists, because that object redirects the path
// DefaultSettingsFile() returns. Otherwise a test would work on the settings of the account it
// runs under.
SettingsStore userStore() {
  return SettingsStore(DefaultSettingsFile(), nullptr);
}

// These three readers need no null check: Find ends the program when no control has the given name
// and type.
bool checked(QWidget& window, const char* name) {
  return Find<QCheckBox>(window, name)->isChecked();
}
// Gives -1 when no item is selected, a state the tests below store and expect back.
int selected(QWidget& window, const char* name) {
  return Find<QComboBox>(window, name)->currentIndex();
}
QString text(QWidget& window, const char* name) {
  return Find<QLineEdit>(window, name)->text();
}

}  // namespace

// The tests on loading never show the window: the stored values must already be in the controls
// when the constructor returns. Translation, by contrast, is checked after showing it.
class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  // The private folder starts empty, so each value seen here comes from the program and not from a
  // file.
  void firstStartShowsTheDefaults() {
    PrivateSettingsFolder settings;
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts);
    QCOMPARE(text(window, "ImportFileName"), QString());
    QCOMPARE(text(window, "edtGlobalZoomEventName"), QString("gZoom"));
    QVERIFY(checked(window, "cbAddNextFieldToZoomAfter"));
    QVERIFY(!checked(window, "cbAddNextFieldToZoomBefore"));
    QCOMPARE(selected(window, "cbZoomHandlerPropagate"), 0);
    QCOMPARE(selected(window, "cbConvertCombineInto"), 2);
    QCOMPARE(selected(window, "cbConvertVerifyErrorInto"), 0);
    QVERIFY(checked(window, "cbFixBlankControlNames"));
    QVERIFY(!checked(window, "cbRemoveNonExecutedOperations"));
    QVERIFY(checked(window, "cbChangeTheProgramsLastUpdateDate"));
    QCOMPARE(selected(window, "cbSortEventHandlers"), 0);
    QVERIFY(!checked(window, "cbDeleteEmptyHandlers"));
    QCOMPARE(selected(window, "cbConvertEmptyForms"), 0);
    QVERIFY(checked(window, "cbConvertToDestinationFolder"));
    QVERIFY(!checked(window, "cbProgramsConvertRange"));
    QVERIFY(prompts.Messages.isEmpty());
  }

  // Stored names lack the control's prefix: "ConvertCombineInto" belongs to cbConvertCombineInto
  // and "GlobalZoomEventName" to edtGlobalZoomEventName. ImportFileName is the same in both.
  void storedValuesAreShownWithTheLoadRules() {
    PrivateSettingsFolder settings;
    SettingsStore store = userStore();
    const std::pair<const char*, const char*> stored[] = {
        {"ImportFileName", "/projects/test29/test29.ovp"},
        {"GlobalZoomEventName", "   "},
        {"AddNextFieldToZoomBefore", "1"},
        {"ZoomHandlerPropagate", "1"},
        {"ConvertCombineInto", "7"},
        {"ConvertVerifyErrorInto", "x"},
        {"FixBlankControlNames", "0abc"},
        {"ChangeTheProgramsLastUpdateDate", "true"},
        {"SortEventHandlers", "-1"},
        {"DeleteEmptyHandlers", "1"},
        {"ConvertEmptyForms", "2"},
    };
    // The values must be written before the window is constructed, since that is when it reads
    // them.
    for (auto [name, value] : stored) store.WriteRegistryValue(name, value);
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts);
    QCOMPARE(text(window, "ImportFileName"), QString("/projects/test29/test29.ovp"));
    QCOMPARE(text(window, "edtGlobalZoomEventName"), QString("gZoom"));  // blank: the default
    QVERIFY(checked(window, "cbAddNextFieldToZoomBefore"));
    QCOMPARE(selected(window, "cbZoomHandlerPropagate"), 1);
    QCOMPARE(selected(window, "cbConvertCombineInto"), 2);          // 7: clamped to the last item
    QCOMPARE(selected(window, "cbConvertVerifyErrorInto"), 0);      // not a number: the first
    QVERIFY(!checked(window, "cbFixBlankControlNames"));            // "0..." unchecks
    QVERIFY(checked(window, "cbChangeTheProgramsLastUpdateDate"));  // a letter keeps the default
    // Clamping applies at the upper end only: -1 is kept and means that no item is selected,
    // whereas 7 became 2.
    QCOMPARE(selected(window, "cbSortEventHandlers"), -1);
    QVERIFY(checked(window, "cbDeleteEmptyHandlers"));
    QCOMPARE(selected(window, "cbConvertEmptyForms"), 2);
  }

  void closingTheWindowStoresTheSettings() {
    PrivateSettingsFolder settings;
    // Two odd values to follow through a load and a store. The -1 must come back unchanged, while
    // the blank event name is replaced on loading, so "gZoom" is what gets written.
    userStore().WriteRegistryValue("SortEventHandlers", "-1");
    userStore().WriteRegistryValue("GlobalZoomEventName", " ");
    {
      ScriptedPrompts prompts;
      Translator english;
      TForm1 window(english, prompts);
      ShowForTest(window);
      Click(window, "StartBtn");
      // The new values differ from the defaults, here 0 instead of 2, so finding them in the file
      // proves they were stored from the controls.
      Find<QComboBox>(window, "cbConvertCombineInto")->setCurrentIndex(0);
      Find<QCheckBox>(window, "cbDeleteEmptyHandlers")->setChecked(true);
      Find<QCheckBox>(window, "cbAddNextFieldToZoomAfter")->setChecked(false);
      Find<QLineEdit>(window, "ImportFileName")->setText("/somewhere/else.ovp");
      QVERIFY(window.close());
    }
    // Opened after the block has destroyed the window, so it reads what closing left in the file.
    SettingsStore store = userStore();
    // AddNextFieldToZoomBefore and ConvertEmptyForms were neither stored earlier nor changed in
    // the window; their presence shows that closing writes untouched defaults too.
    const std::pair<const char*, const char*> expected[] = {
        {"ImportFileName", "/somewhere/else.ovp"},
        {"GlobalZoomEventName", "gZoom"},
        {"AddNextFieldToZoomAfter", "0"},
        {"AddNextFieldToZoomBefore", "0"},
        {"ConvertCombineInto", "0"},
        {"SortEventHandlers", "-1"},
        {"DeleteEmptyHandlers", "1"},
        {"ConvertEmptyForms", "0"},
    };
    for (auto [name, value] : expected)
      QCOMPARE(QString::fromStdString(store.ReadRegistryValue(name)), QString(value));
  }

  void captionsAreTranslatedWhenTheWindowIsShown() {
    PrivateSettingsFolder settings;
    // The content is read in pairs of lines, a caption and then its translation. The caption has
    // to match the control's text exactly, including the ampersand and the run of blanks in
    // "&Start     >".
    const Translator japanese = Translator::FromFileContent(
        "Step 1: Conversion Rules\n"
        "\xE3\x82\xB9\xE3\x83\x86\xE3\x83\x83\xE3\x83\x97 1\n"
        "&Start     >\n"
        "\xE9\x96\x8B\xE5\xA7\x8B\n"
        "Both\n"
        "\xE4\xB8\xA1\xE6\x96\xB9\n"
        "Read Manual\n"
        "\xE3\x83\x9E\xE3\x83\x8B\xE3\x83\xA5\xE3\x82\xA2\xE3\x83\xAB\n"
        "Tavelin for Orvanta\n"
        "\xE3\x82\xBF\xE3\x83\x99\xE3\x83\xAA\xE3\x83\xB3\n");
    ScriptedPrompts prompts;
    TForm1 window(japanese, prompts);
    ShowForTest(window);
    QCOMPARE(Find<QLabel>(window, "SettingsTabTitle")->text(),
             QString::fromUtf8("\xE3\x82\xB9\xE3\x83\x86\xE3\x83\x83\xE3\x83\x97 1"));
    QCOMPARE(Find<QPushButton>(window, "StartBtn")->text(),
             QString::fromUtf8("\xE9\x96\x8B\xE5\xA7\x8B"));
    auto* combine = Find<QComboBox>(window, "cbConvertCombineInto");
    QCOMPARE(combine->itemText(2), QString::fromUtf8("\xE4\xB8\xA1\xE6\x96\xB9"));
    // "Forward" has no pair in the table, so it keeps its English text: items are translated one
    // by one and a missing entry is no error.
    QCOMPARE(combine->itemText(0), QString("Forward"));
    // Dialog captions are translated, the main window keeps the product's name.
    QCOMPARE(window.ReadManualForm().windowTitle(),
             QString::fromUtf8("\xE3\x83\x9E\xE3\x83\x8B\xE3\x83\xA5\xE3\x82\xA2\xE3\x83\xAB"));
    // The table does hold a pair for this title, so the unchanged text proves that the main window
    // is left out on purpose.
    QCOMPARE(window.windowTitle(), QString("Tavelin for Orvanta"));
    // families() lists the requested fonts, so this passes even where the font is not installed.
    // The dialog is checked separately because it is a window of its own.
    QVERIFY(window.font().families().contains("Noto Sans CJK JP"));
    QVERIFY(window.ReadManualForm().font().families().contains("Noto Sans CJK JP"));
  }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
