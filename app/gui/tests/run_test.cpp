// Clicking Run: the input checks and their messages, a full conversion of the example
// project on the worker thread with its questions answered, and an aborted run.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>
#include <fstream>

#include "pipeline/driver.h"
#include "window_test_support.h"

using namespace tavelin;
using namespace tavelin::gui;
using namespace tavelin::gui::testing;

namespace fs = std::filesystem;

namespace {

// Starts from the home link, so it works from a fresh window and from the log page that a finished
// run leaves open. A failed QCOMPARE in here returns only from this helper: the test is marked as
// failed, but the caller goes on.
void goToRunPage(TForm1& window) {
  Click(window, "MainLink_Home");
  Click(window, "StartBtn");
  Click(window, "SCButton6");
  QCOMPARE(CurrentPage(window), QString("ImportTab"));
}

// Presses Run and returns the result carried by runEnded. The spy is attached before the click,
// and wait() counts only emissions that arrive while it runs the event loop. When none arrives
// within 120000 ms, the result is Stopped.
RunResult clickRun(TForm1& window) {
  QSignalSpy ended(&window, &TForm1::runEnded);
  Click(window, "ProcessBtn");
  if (!ended.wait(120000)) return RunResult::Stopped;
  // The outer first() is the earliest emission, the inner one its first argument, which must hold
  // a RunResult.
  return ended.first().first().value<RunResult>();
}

// Records the values the progress bar took.
struct ProgressRecord {
  // The lambda captures this and the connection has no receiver object, so it lasts as long as the
  // bar. A record must therefore stay at its address and not be copied while the bar can still
  // change.
  explicit ProgressRecord(QProgressBar* bar) {
    QObject::connect(bar, &QProgressBar::valueChanged,
                     [this](int value) { highest = std::max(highest, value); });
  }
  // The maximum is kept because an aborted run sets the bar back to 0; the final value alone could
  // not show that it had moved.
  int highest = 0;
};

}  // namespace

// Each test builds its own settings folder, project copy and window. The settings folder comes
// first, since it redirects the settings path the window reads from, and the prompts are declared
// before the window because the window uses them until it is destroyed.
class RunTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row spoils a single input and leaves the others acceptable, so the message it expects can
  // come from one check only.
  void inputChecksStopTheRunWithTheirMessage_data() {
    QTest::addColumn<QString>("projectFile");  // "example" or a file name in the temp folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("location");  // "existing" for a folder that holds a file
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("questions");
    const QString thirty(30, QChar('n'));
    QTest::newRow("missing file") << "none.ovp"
                                  << "Dest"
                                  << "dest" << QStringList{"Incorrect filename!"} << 0;
    QTest::newRow("no name") << "example"
                             << "   "
                             << "dest" << QStringList{"Project name must be defined"} << 0;
    // The text is 33 characters long but 31 once the outer blanks are trimmed, one over the limit.
    QTest::newRow("31 characters")
        << "example"
        << " " + thirty + "x "
        << "dest" << QStringList{"Destination project name is limited to 30 characters"} << 0;
    // Trimmed, this name has exactly 30 characters and passes; the run then stops at the location
    // check, which shows that the limit is inclusive.
    QTest::newRow("30 characters, no location")
        << "example"
        << " " + thirty + " "
        << "  " << QStringList{"Location of destination project must be defined"} << 0;
    // Declining the overwrite is the user's own choice, so the run stops without a message.
    QTest::newRow("overwrite answered No") << "example"
                                           << "Dest"
                                           << "existing" << QStringList{} << 1;
  }

  void inputChecksStopTheRunWithTheirMessage() {
    QFETCH(QString, projectFile);
    QFETCH(QString, name);
    QFETCH(QString, location);
    QFETCH(QStringList, messages);
    QFETCH(int, questions);
    PrivateSettingsFolder settings;
    ExampleProject example;
    int conversions = 0;
    RunServices services;
    // Stands in for the conversion and only counts, so a check that lets a run through shows up as
    // a count above 0.
    services.ProjectDriver = [&conversions](ConversionRun&) { ++conversions; };
    ScriptedPrompts prompts;
    // Answers are button positions: in "Yes, No" the 1 selects "No". Rows that ask nothing leave
    // it unused.
    prompts.Answers = {1};  // "No"
    Translator english;
    TForm1 window(english, prompts, services);
    ShowForTest(window);
    goToRunPage(window);

    const fs::path existing = example.Folder() / "existing";
    fs::create_directories(existing);
    std::ofstream(existing / "kept.txt") << "kept";
    Find<QLineEdit>(window, "ImportFileName")
        ->setText(projectFile == "example" ? qs(example.Descriptor())
                                           : qs(example.Folder() / projectFile.toStdString()));
    Find<QLineEdit>(window, "editDestinationProjectName")->setText(name);
    // A blank location is entered as it is. Joined to the temp folder it would become a path that
    // is no longer blank, and the location check would not be reached.
    Find<QLineEdit>(window, "DestinationFolder")
        ->setText(location.trimmed().isEmpty() ? location
                                               : qs(example.Folder() / location.toStdString()));

    QCOMPARE(clickRun(window), RunResult::Stopped);
    QCOMPARE(prompts.Messages, messages);
    QCOMPARE(prompts.Questions.size(), questions);
    if (questions > 0)
      QCOMPARE(prompts.Questions.first(),
               QString("Confirmation|Folder already exists. Continue with overwrite?|Yes, No"));
    // A stopped run must leave no trace: no conversion started, the existing folder untouched, the
    // button enabled and the wait cursor gone.
    QCOMPARE(conversions, 0);
    QVERIFY(fs::exists(existing / "kept.txt"));
    QCOMPARE(CurrentPage(window), QString("ImportTab"));
    QVERIFY(Find<QPushButton>(window, "ProcessBtn")->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The run stored the settings before any check.
    QCOMPARE(QString::fromStdString(
                 SettingsStore(DefaultSettingsFile(), nullptr).ReadRegistryValue("ImportFileName")),
             Find<QLineEdit>(window, "ImportFileName")->text());
  }

  void exampleProjectIsConvertedAndASecondClickOnlyShowsTheLog() {
    PrivateSettingsFolder settings;
    ExampleProject example;
    // Makes the destination exist, so that the overwrite question is asked. The folder's absence
    // after the run shows that old contents are removed, not merged.
    fs::create_directories(example.ProposedDestination() / "old");
    ScriptedPrompts prompts;
    prompts.Answers = {0};  // "Yes": overwrite the existing destination
    Translator english;
    TForm1 window(english, prompts);
    ShowForTest(window);
    Click(window, "StartBtn");
    Click(window, "SCButton6");
    // Only the descriptor is entered. The destination name and folder are left to the window, and
    // the result is expected in the proposed destination beside the project.
    Find<QLineEdit>(window, "ImportFileName")->setText(qs(example.Descriptor()));
    auto* bar = Find<QProgressBar>(window, "ProgressBar");
    ProgressRecord progress(bar);

    QCOMPARE(clickRun(window), RunResult::Completed);
    QCOMPARE(prompts.Questions.size(), 1);
    QCOMPARE(prompts.Messages, QStringList());
    QCOMPARE(CurrentPage(window), QString("LogTab"));
    QCOMPARE(prompts.DialogsShown, QStringList{"ReadManual_form"});
    QVERIFY(progress.highest > 0);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!Find<QLabel>(window, "SCLabel34")->text().isEmpty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    const fs::path converted = example.ProposedDestination() / "Source" / "Prg_1.xml";
    QVERIFY(fs::exists(converted));
    QVERIFY(!fs::exists(example.ProposedDestination() / "old"));

    // The log page lists every program with its status.
    QAbstractItemModel* log = Find<QTreeView>(window, "LogTV")->model();
    QCOMPARE(log->rowCount(), 5);
    QCOMPARE(log->headerData(1, Qt::Horizontal).toString(), QString("Status"));
    // The blank after the digit matters: "10 " would also start with "1", but not with "1 ".
    QVERIFY(log->index(0, 0).data().toString().startsWith("1 "));
    const QString firstStatus = log->index(0, 1).data().toString();
    QVERIFY(firstStatus == "Converted" || firstStatus == "No changes");

    // Grouping by task shows every change under its task and sets "View" back to all.
    Find<QComboBox>(window, "cbViewRange")->setCurrentIndex(1);
    Find<QComboBox>(window, "cbGroupByRange")->setCurrentIndex(1);
    // The view was moved to 1 beforehand; otherwise a 0 here would not prove that grouping resets
    // it.
    QCOMPARE(Find<QComboBox>(window, "cbViewRange")->currentIndex(), 0);
    QVERIFY(Find<QTreeView>(window, "LogTV")->isHeaderHidden());
    // The model pointer was fetched before grouping, so these counts also rely on the tree keeping
    // the same model object.
    QVERIFY(log->rowCount() > 0);
    QVERIFY(log->rowCount(log->index(0, 0)) > 0);

    // A right click on the tree offers the exports; the full export writes the spreadsheet.
    const fs::path exported = example.Folder() / "log.xls";
    // The menu and the file dialog are answered while the click is being handled, so both replies
    // must be in place before it. The handler stays set for the second run, where it simply
    // rejects the manual dialog.
    prompts.MenuChoice = "Fullexport1";
    prompts.OnDialog = ChooseFile(qs(exported));
    // The viewport, not the tree itself, receives the mouse events of a scrolling view.
    QWidget* tree = Find<QTreeView>(window, "LogTV")->viewport();
    QTest::mouseClick(tree, Qt::RightButton, {}, QPoint(20, 10));
    QCOMPARE(prompts.MenusShown, QStringList{"PopupMenu1"});
    QVERIFY(fs::file_size(exported) > 0);
    QCOMPARE(prompts.Messages, QStringList{"Done."});
    prompts.Messages.clear();

    // Again, with inputs that would not pass the checks: only the log is shown.
    goToRunPage(window);
    // With the checks active this name would give "Incorrect filename!"; the empty message list
    // below shows they were skipped.
    Find<QLineEdit>(window, "ImportFileName")->setText(qs(example.Folder() / "none.ovp"));
    const auto convertedTime = fs::last_write_time(converted);
    QCOMPARE(clickRun(window), RunResult::ShowLog);
    QCOMPARE(CurrentPage(window), QString("LogTab"));
    QCOMPARE(prompts.Messages, QStringList());
    // Counted rather than compared as a list, because the export's file dialog is recorded there
    // too.
    QCOMPARE(prompts.DialogsShown.count("ReadManual_form"), 2);
    QCOMPARE(fs::last_write_time(converted), convertedTime);
  }

  void abortedRunLeavesTheRunPageWithAnEmptyProgress() {
    PrivateSettingsFolder settings;
    ExampleProject example;
    RunServices services;
    // The destination's source folder is a file: the first save fails and ends the run.
    services.ProjectDriver = [](ConversionRun& run) {
      // The folder has to go first, as a file cannot be opened at a directory's path. The
      // temporary stream closes at the end of its statement, so the file is in place when the real
      // conversion starts.
      fs::remove_all(run.DestinationSourceFolder);
      std::ofstream(run.DestinationSourceFolder) << "not a folder";
      ConvertProject(run);
    };
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts, services);
    ShowForTest(window);
    Click(window, "StartBtn");
    Click(window, "SCButton6");
    Find<QLineEdit>(window, "ImportFileName")->setText(qs(example.Descriptor()));
    ProgressRecord progress(Find<QProgressBar>(window, "ProgressBar"));

    QCOMPARE(clickRun(window), RunResult::Aborted);
    QCOMPARE(prompts.Messages.size(), 1);
    QVERIFY(prompts.Messages.first().contains("Prg_1.xml"));
    // Progress was made before the failure, so the 0 checked below is a reset and not a bar that
    // never moved.
    QVERIFY(progress.highest > 0);
    QCOMPARE(CurrentPage(window), QString("ImportTab"));
    QCOMPARE(Find<QProgressBar>(window, "ProgressBar")->value(), 0);
    QCOMPARE(Find<QLabel>(window, "SCLabel34")->text(), QString());
    QVERIFY(prompts.DialogsShown.isEmpty());
    // Run may be pressed again, and the run page's controls follow their boxes again.
    for (const char* name :
         {"ProcessBtn", "ImportFileName", "SCButton2", "SCButton7", "editDestinationProjectName",
          "DestinationFolder", "SCButton1", "MainLink_About"})
      QVERIFY2(Find<QWidget>(window, name)->isEnabled(), name);
    // Its range box is unticked by default, so this field must stay disabled; enabling all
    // controls after a run would be wrong.
    QVERIFY(!Find<QWidget>(window, "edtProgramConvertRangeFrom")->isEnabled());
  }

  // Uses its own spy instead of clickRun, because the window has to be examined between the click
  // and the end of the run.
  void closingDuringARunWaitsForItsEnd() {
    PrivateSettingsFolder settings;
    ExampleProject example;
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts);
    ShowForTest(window);
    Click(window, "StartBtn");
    Click(window, "SCButton6");
    Find<QLineEdit>(window, "ImportFileName")->setText(qs(example.Descriptor()));
    QSignalSpy ended(&window, &TForm1::runEnded);
    Click(window, "ProcessBtn");
    QVERIFY(window.RunInProgress());
    QVERIFY(!Find<QPushButton>(window, "ProcessBtn")->isEnabled());
    QVERIFY(!Find<QPushButton>(window, "MainLink_Home")->isEnabled());
    QVERIFY(QApplication::overrideCursor() != nullptr);
    // close() returns false when the window refuses the close event. It is not called again here:
    // the window must remember the request and close itself once the run has ended.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QVERIFY(ended.wait(120000));
    QVERIFY(!window.isVisible());
  }
};

// Supplies a main() with the QApplication that widgets need.
QTEST_MAIN(RunTest)
#include "run_test.moc"
