// The wizard's pages, links and dialogs, driven by clicks.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include "controls.h"
#include "window_test_support.h"

using namespace tavelin;
using namespace tavelin::gui;
using namespace tavelin::gui::testing;

namespace {

// A run whose conversion does nothing: enough to reach the log page.
RunServices convertNothing() {
  // The driver replaces the conversion and adds nothing, so log and status list stay empty, yet
  // the run counts as completed.
  RunServices services;
  services.ProjectDriver = [](ConversionRun&) {};
  return services;
}

// Needs a window on its start page, made with convertNothing() if no real conversion is wanted.
void completeRun(TForm1& window, const std::filesystem::path& descriptor) {
  Click(window, "StartBtn");
  Click(window, "SCButton6");
  Find<QLineEdit>(window, "ImportFileName")->setText(QString::fromStdString(descriptor.string()));
  QSignalSpy ended(&window, &TForm1::runEnded);
  Click(window, "ProcessBtn");
  // A failed check returns from this helper alone: the test is marked as failed, but the calling
  // slot goes on with its next step.
  QVERIFY(ended.wait(30000));
  QCOMPARE(ended.first().first().value<RunResult>(), RunResult::Completed);
}

}  // namespace

// Every slot that opens a window makes its own settings folder, prompts, translator and window, so
// the slots share no state and can run in any order. The window is declared last, so it is
// destroyed before the objects it was given.
class NavigationTest : public QObject {
  Q_OBJECT

 private slots:
  void windowStartsOnTheStartPage() {
    PrivateSettingsFolder settings;
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts);
    ShowForTest(window);
    QCOMPARE(window.windowTitle(), QString("Tavelin for Orvanta"));
    QCOMPARE(window.minimumSize(), QSize(830, 750));
    QCOMPARE(CurrentPage(window), QString("StartTab"));
    QVERIFY(Find<QPushButton>(window, "StartBtn")->hasFocus());
    // The column keeps its width and stays in the middle of the window.
    QWidget* column = Find<QWidget>(window, "MainColumn");
    QCOMPARE(column->width(), 827);
    const int left = column->x();
    // In Qt, right() is the last pixel inside the rectangle, hence the extra 1. With 830 pixels
    // for the column's 827 and x at 1, right() is 827 and 2 pixels remain.
    const int right = window.centralWidget()->width() - column->geometry().right() - 1;
    // An odd remainder cannot be split evenly: 3 spare pixels give 1 and 2, so a difference of one
    // is allowed.
    QVERIFY(std::abs(left - right) <= 1);
  }

  void buttonsAndTheBannerSwitchPages() {
    PrivateSettingsFolder settings;
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts);
    ShowForTest(window);
    // The order matters, as each control is clicked on the page that the step before it opened.
    const std::pair<const char*, const char*> steps[] = {{"StartBtn", "SettingsTab"},
                                                         {"SCButton6", "ImportTab"},
                                                         {"SCButton7", "SettingsTab"},
                                                         {"SCButton6", "ImportTab"},
                                                         {"SCPanel11", "StartTab"}};
    for (auto [control, page] : steps) {
      Click(window, control);
      QCOMPARE(CurrentPage(window), QString(page));
    }
    QVERIFY(prompts.DialogsShown.isEmpty());
  }

  // The About page and `tavelin --version` show the one version of the program.
  void aboutPageShowsTheVersionAndBuild() {
    PrivateSettingsFolder settings;
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts);
    ShowForTest(window);
    Click(window, "MainLink_About");
    QCOMPARE(CurrentPage(window), QString("AboutTab"));
    // The expected texts are fixed here, so a new version or build number has to be entered here
    // too.
    QCOMPARE(Find<QLabel>(window, "lblVersion")->text(), QString("1.1"));
    QCOMPARE(Find<QLabel>(window, "lblBuild")->text(), QString("30"));
  }

  void homeReturnsToThePageAboutWasOpenedFrom() {
    PrivateSettingsFolder settings;
    ExampleProject example;
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts, convertNothing());
    ShowForTest(window);
    // Before any visit of About, Home is the start page.
    Click(window, "StartBtn");
    Click(window, "FooterLink_Home");
    QCOMPARE(CurrentPage(window), QString("StartTab"));
    // Going Home does not set a page to return to; a visit of About does.
    QVERIFY(window.ReturnPage().isEmpty());

    // This starts from the start page, where the click on Home above has left the window.
    completeRun(window, example.Descriptor());
    QCOMPARE(CurrentPage(window), QString("LogTab"));
    Click(window, "MainLink_About");
    QCOMPARE(CurrentPage(window), QString("AboutTab"));
    // If About stored itself here, Home would lead back to About instead of the log page.
    Click(window, "FooterLink_About");  // About again keeps the page to return to
    // Set after the run, so the reminder of the first visit was already answered. The button is
    // pressed on the second one, when Home leads back to the log page.
    prompts.OnDialog = PressButton("btnOpenManual");
    Click(window, "MainLink_Home");
    QCOMPARE(CurrentPage(window), QString("LogTab"));
    QCOMPARE(window.ReturnPage(), QString("LogTab"));
    // Every visit of the log page points to the manual, which opens at its own context.
    QCOMPARE(prompts.DialogsShown, QStringList({"ReadManual_form", "ReadManual_form"}));
    // Both outcomes are accepted, since it depends on the machine whether the manual is found.
    // value(0) gives an empty text when there is no message, so the check fails instead of reading
    // past the list.
    if (prompts.OpenedAddresses.isEmpty())
      QVERIFY(prompts.Messages.value(0).contains("docs/manual/index.html"));
    else
      QCOMPARE(prompts.OpenedAddresses.first().fragment(), QString("context-12"));
  }

  void uncheckingTheDestinationAsksWhetherToKeepTheSource_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("destinationChecked");
    QTest::newRow("yes keeps a new destination") << "btnYes" << true;
    QTest::newRow("no converts the source") << "btnNo" << false;
  }

  void uncheckingTheDestinationAsksWhetherToKeepTheSource() {
    QFETCH(QString, answer);
    QFETCH(bool, destinationChecked);
    PrivateSettingsFolder settings;
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts);
    ShowForTest(window);
    Click(window, "StartBtn");
    Click(window, "SCButton6");
    auto* box = Find<QCheckBox>(window, "cbConvertToDestinationFolder");
    QVERIFY(box->isChecked());
    QVERIFY(Find<QLineEdit>(window, "editDestinationProjectName")->isEnabled());

    // The handler runs at the click below, so the bytes of the name are kept in a variable that
    // lives until then, not in a temporary.
    const QByteArray buttonName = answer.toUtf8();
    prompts.OnDialog = PressButton(buttonName.constData());
    // The click goes to the left edge, where the box itself is. The middle of a wide check box can
    // lie beyond its text, where a click has no effect.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QCOMPARE(prompts.DialogsShown, QStringList{"DestinationFolderQuestionForm"});
    // The click unchecks the box and the answer decides what stays: "Yes" checks it again, "No"
    // leaves it unchecked. The fields for the destination must follow it.
    QCOMPARE(box->isChecked(), destinationChecked);
    for (const char* name : {"lblDestinationProjectName", "editDestinationProjectName",
                             "lblDestinationFolder", "DestinationFolder", "SCButton1"})
      QCOMPARE(Find<QWidget>(window, name)->isEnabled(), destinationChecked);
    QVERIFY(prompts.Messages.isEmpty());
  }

  void rangeCheckBoxEnablesTheRangeEdits() {
    PrivateSettingsFolder settings;
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts);
    ShowForTest(window);
    Click(window, "StartBtn");
    Click(window, "SCButton6");
    auto* range = Find<QCheckBox>(window, "cbProgramsConvertRange");
    const char* const rangeControls[] = {"edtProgramConvertRangeFrom", "edtProgramConvertRangeTo",
                                         "lblProgramConvertRangeFrom", "lblProgramConvertRangeTo"};
    // Each round checks the state first and then switches it with the space bar for the next one,
    // so the range is seen off, on and off again.
    for (bool checked : {false, true, false}) {
      QCOMPARE(range->isChecked(), checked);
      for (const char* name : rangeControls)
        QCOMPARE(Find<QWidget>(window, name)->isEnabled(), checked);
      range->setFocus();
      QTest::keyClick(range, Qt::Key_Space);
    }
  }

  void projectFileFillsDestinationAndRangeOnlyOnTheRunPage() {
    PrivateSettingsFolder settings;
    ExampleProject example;
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts);
    ShowForTest(window);
    auto* file = Find<QLineEdit>(window, "ImportFileName");
    auto* name = Find<QLineEdit>(window, "editDestinationProjectName");
    auto* to = Find<QLineEdit>(window, "edtProgramConvertRangeTo");
    Click(window, "StartBtn");
    file->setText(QString::fromStdString(example.Descriptor().string()));
    // On the settings page the text of the file field is kept, but nothing is derived from it yet.
    QCOMPARE(name->text(), QString());
    QCOMPARE(to->text(), QString());

    // Opening the run page reads the file entered earlier and fills the fields.
    Click(window, "SCButton6");
    QCOMPARE(name->text(), QString("Example_Converted"));
    QCOMPARE(Find<QLineEdit>(window, "DestinationFolder")->text(),
             QString::fromStdString(example.ProposedDestination().string()));
    QCOMPARE(Find<QLineEdit>(window, "edtProgramConvertRangeFrom")->text(), QString("1"));
    QCOMPARE(to->text(), QString("5"));
    // The range of the log page is filled from the same project, so a later log starts with all
    // its programs.
    QCOMPARE(Find<QLineEdit>(window, "edtRangeProgramsLogTo")->text(), QString("5"));
    QVERIFY(file->hasFocus());
    // A file that is no project empties the range.
    file->setText(QString::fromStdString((example.Folder() / "none.ovp").string()));
    // On the run page a new text takes effect at once, without leaving the page.
    QCOMPARE(to->text(), QString());
  }

  void newLogicUnitForEmptyFormsShowsTheNoteEachTime() {
    PrivateSettingsFolder settings;
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts);
    ShowForTest(window);
    Click(window, "StartBtn");
    auto* list = Find<CloseUpComboBox>(window, "cbConvertEmptyForms");
    const QString note =
        "Note: New Logic unit will not have any control attached. F8 Checker result will show "
        "an error!";
    // Item 1 brings the note and item 2 does not, so the count goes 1, 1, 2. The last pair shows
    // that the note comes again on a second choice.
    const std::pair<int, int> closings[] = {{1, 1}, {2, 1}, {1, 2}};  // item, notes so far
    for (auto [item, notes] : closings) {
      // The list is opened and closed around the choice, because the note belongs to the closing
      // of the list.
      list->showPopup();
      list->setCurrentIndex(item);
      list->hidePopup();
      QCOMPARE(prompts.Messages.size(), notes);
    }
    QCOMPARE(prompts.Messages.last(), note);
  }

  void helpIconsOpenTheManualAtTheirSetting() {
    PrivateSettingsFolder settings;
    ScriptedPrompts prompts;
    Translator english;
    TForm1 window(english, prompts);
    ShowForTest(window);
    Click(window, "StartBtn");
    auto* icon = Find<HelpIcon>(window, "HelpIcon_ConvertCombineInto");
    QCOMPARE(icon->HelpContext(), 105);
    QCOMPARE(icon->toolTip(), QString("Help"));
    // The events are built by hand, as no real pointer moves over the icon. sendEvent() delivers
    // them before it returns, so the state can be checked right after.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(icon, &enter);
    QVERIFY(icon->ShowsLargePicture());
    QCOMPARE(icon->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(icon, &leave);
    QVERIFY(!icon->ShowsLargePicture());
    QCOMPARE(icon->cursor().shape(), Qt::ArrowCursor);

    QTest::mouseClick(icon, Qt::LeftButton);
    // The manual is opened at the setting's context, or its absence is told with the places
    // where it was looked for.
    if (prompts.OpenedAddresses.isEmpty()) {
      // Without the manual there must be exactly one message, and it has to name the path that was
      // looked for.
      QCOMPARE(prompts.Messages.size(), 1);
      QVERIFY(prompts.Messages.first().contains("docs/manual/index.html"));
    } else {
      QCOMPARE(prompts.OpenedAddresses.size(), 1);
      // The number is the icon's help context from above, so the manual opens at this setting and
      // not at its beginning.
      QCOMPARE(prompts.OpenedAddresses.first().fragment(), QString("context-105"));
    }
  }
};

QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
