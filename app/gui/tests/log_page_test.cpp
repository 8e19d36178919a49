// The log page after a real conversion of the example project: the four modes with their
// columns and rows, the selectors and the range edits, the pop-up menus, and the export
// from the window read back and compared with the command line's export of the same view.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeView>
#include <fstream>
#include <sstream>

#include "log/log_json.h"
#include "log_export_command.h"
#include "window_test_support.h"
#include "xls/xlrd_reader.h"

using namespace tavelin;
using namespace tavelin::gui;
using namespace tavelin::gui::testing;

namespace fs = std::filesystem;

namespace {

// Converts the example project through the run page, as a user would.
RunResult convertExample(TForm1& window, const ExampleProject& example) {
  // The two clicks lead from the start page over the settings page to the run page, so the window
  // has to stand on its start page when this is called.
  Click(window, "StartBtn");
  Click(window, "SCButton6");
  Find<QLineEdit>(window, "ImportFileName")->setText(qs(example.Descriptor()));
  // The spy has to exist before the click. Its wait() reports a signal that arrives while it
  // waits, so this relies on the run ending from the event loop, after the click has returned.
  QSignalSpy ended(&window, &TForm1::runEnded);
  Click(window, "ProcessBtn");
  // Two minutes without the signal count as Stopped. The callers compare the result with
  // Completed, so a run that hangs fails their test, and first() is not asked of an empty spy.
  if (!ended.wait(120000)) return RunResult::Stopped;
  return ended.first().first().value<RunResult>();
}

QTreeView* tree(TForm1& window) {
  return Find<QTreeView>(window, "LogTV");
}

// The titles are read from the model and not from the header view, so they would come back even
// while the header is hidden, as it is in the groupings.
QStringList headers(TForm1& window) {
  QAbstractItemModel* model = tree(window)->model();
  QStringList titles;
  for (int column = 0; column < model->columnCount(); ++column)
    titles << model->headerData(column, Qt::Horizontal).toString();
  return titles;
}

// The list is one shorter than the number of columns: four columns give three widths, such as 140,
// 50 and 100, and a view with a single column gives an empty list.
QList<int> columnWidths(TForm1& window) {
  QList<int> widths;
  // The last column stretches to the tree's edge: only the others keep their width.
  for (int column = 0; column + 1 < tree(window)->model()->columnCount(); ++column)
    widths << tree(window)->columnWidth(column);
  return widths;
}

// The cells of a row joined with "|"; a child row is asked under its parent.
QString rowText(TForm1& window, int row, QModelIndex parent = {}) {
  QAbstractItemModel* model = tree(window)->model();
  QStringList cells;
  for (int column = 0; column < model->columnCount(parent); ++column)
    cells << model->index(row, column, parent).data().toString();
  // With one column no "|" is added, which is why the headings and children of the groupings are
  // compared as plain text, while a status row reads "2 Order Entry|Converted".
  return cells.join("|");
}

// Chooses an item, as a user would; choosing the item already shown chooses it again, so
// that every call is a change of the selector.
void choose(TForm1& window, const char* selector, int index) {
  auto* list = Find<QComboBox>(window, selector);
  // A combo box emits its change signal only when the index really changes, so an item already
  // shown is first left through -1. That detour emits the signal too: whoever listens sees -1 and
  // then the wanted item.
  if (list->currentIndex() == index) list->setCurrentIndex(-1);
  list->setCurrentIndex(index);
}

// Sets the selectors as a user would: "View" for the status list, else the change filter
// and then "Group by".
void showMode(TForm1& window, int groupBy, int change, int view) {
  // From 0 upwards, view picks an item of the status list, and groupBy and change are then
  // ignored, whatever the test table holds for them. With -1 the other two selectors decide.
  if (view >= 0) {
    choose(window, "cbViewRange", view);
    return;
  }
  // "View" needs no reset here, because either of these selectors sets it back to its first item.
  // The view may still be built with the earlier grouping after the first call; the second one
  // leaves it in the wanted mode.
  choose(window, "cbChangeRange", change);
  choose(window, "cbGroupByRange", groupBy);
}

// Setting the texts does not rebuild the view. New bounds wait for the refresh button or the next
// change of a selector, so call this before showMode() or choose().
void setRange(TForm1& window, const QString& from, const QString& to) {
  Find<QLineEdit>(window, "edtRangeProgramsLogFrom")->setText(from);
  Find<QLineEdit>(window, "edtRangeProgramsLogTo")->setText(to);
}

// Every written cell of the sheet, read back with xlrd: the number of sheets, the sheet's name
// and row count, then "row|A|B" per row that has a cell.
QString readSheet(const fs::path& file) {
  std::vector<tavelin::testing::XlrdSheet> sheets;
  try {
    sheets = tavelin::testing::ReadWithXlrd(file);
  } catch (const std::exception& error) {
    // A failed read comes back as text instead of ending the test here, so the caller's check of
    // the dump fails and prints the reason.
    return QString("xlrd failed: ") + error.what();
  }
  if (sheets.empty()) return "no sheet";
  // Only the first sheet is dumped. The number of sheets stands in the dump's first line, so a
  // second sheet would still make two dumps differ.
  const tavelin::testing::XlrdSheet& sheet = sheets.front();
  QString dump = QString("%1 %2 %3\n")
                     .arg(sheets.size())
                     .arg(QString::fromStdString(sheet.Name))
                     .arg(sheet.RowCount);
  // Rows and columns count from 1 here, as they do in Excel's own row numbers.
  for (int row = 1; row <= sheet.RowCount; ++row) {
    const std::string a = sheet.At(row, 1);
    const std::string b = sheet.At(row, 2);
    // A row with two empty cells is left out, but the others keep their numbers, so a gap still
    // shows. A line with text in column B alone reads "3||A Global Zoom event...". Both texts go
    // into one arg() call, so that a "%1" inside the first could not be replaced by the second.
    if (!a.empty() || !b.empty())
      dump +=
          QString("%1|%2|%3\n").arg(row).arg(QString::fromStdString(a), QString::fromStdString(b));
  }
  return dump;
}

// The command line's export of the window's log with the given view options.
fs::path exportWithCommandLine(TForm1& window, const fs::path& folder, const QString& options) {
  const fs::path json = folder / "run.json";
  const fs::path xls = folder / "cli.xls";
  // The log is handed over as it stands in the window, without the range or the filters on screen.
  // Those have to be repeated in the options, or the two exports would cover different lines.
  const LogView& view = window.ShownLogView();
  WriteLogJson(json, view.ConversionLog(), view.ProgramStatusList());
  std::vector<std::string> args = {json.string(), xls.string()};
  // The options are split at blanks, so a value with a blank in it cannot be passed. An empty text
  // adds no words, which leaves just the two paths and gives the full export.
  for (const QString& word : options.split(' ', Qt::SkipEmptyParts))
    args.push_back(word.toStdString());
  std::ostringstream out;
  std::ostringstream err;
  // A failure is logged and the path is returned all the same. It is the caller's comparison of
  // the two sheets that has to catch it.
  if (LogExportCommand(args, out, err) != 0) qWarning("log-export: %s", err.str().c_str());
  return xls;
}

}  // namespace

// One window and one conversion serve most slots: they change the selectors, the ranges and the
// scripted answers, and init() puts these back. Slots that need another log, another language or
// no log at all make their own TForm1 with their own prompts, so that what they record stays
// apart.
class LogPageTest : public QObject {
  Q_OBJECT

  PrivateSettingsFolder settings_;
  ExampleProject example_;
  // Takes the place of the user for menus, dialogs and messages. It records what the window shows
  // and answers with MenuChoice and OnDialog, which a slot must set before the click or key that
  // opens the menu.
  ScriptedPrompts prompts_;
  Translator english_;
  // Made in initTestCase() and released in cleanupTestCase(), so it is gone before the translator
  // and the prompts it was given are destroyed.
  std::unique_ptr<TForm1> window_;

  TForm1& window() { return *window_; }

 private slots:
  // The conversion runs once here, since it is the slow part. If one of these checks fails, Qt
  // Test runs none of the test functions, because they all build on this log.
  void initTestCase() {
    window_ = std::make_unique<TForm1>(english_, prompts_);
    ShowForTest(window());
    QCOMPARE(convertExample(window(), example_), RunResult::Completed);
    QCOMPARE(CurrentPage(window()), QString("LogTab"));
    // A completed run shows the program status.
    QCOMPARE(window().ShownLogView().LogViewMode(), kLogViewStatus);
    QCOMPARE(::headers(window()), (QStringList{"Task", "Status"}));
  }

  void cleanupTestCase() { window_.reset(); }

  // Runs before every test function and also before every row of a data table, so no message,
  // answer or selector setting is carried from one to the next.
  void init() {
    prompts_.Messages.clear();
    prompts_.MenusShown.clear();
    prompts_.MenuChoice.clear();
    // A dialog that a slot did not prepare for is cancelled at once instead of waiting for a user.
    // This also replaces handlers of earlier slots, which may refer to local variables that no
    // longer exist.
    prompts_.OnDialog = [](QDialog& dialog) {
      dialog.reject();
      return dialog.result();
    };
    // The bounds go first, because the two choices after them are what rebuilds the view. Together
    // they leave the list of all changes on screen, and slots that do not call showMode() start
    // from there.
    setRange(window(), "1", "5");  // as the run page filled them for the example's outline
    choose(window(), "cbChangeRange", 0);
    choose(window(), "cbGroupByRange", 0);
  }

  void eachModeShowsItsColumnsAndRows_data() {
    QTest::addColumn<int>("groupBy");
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("view");  // -1: chosen through "Group by"
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("firstRows");
    QTest::newRow("status, all") << 0 << 0 << 0 << QStringList{"Task", "Status"} << QList<int>{140}
                                 << 5
                                 << QStringList{"1 Main Program|Converted",
                                                "2 Order Entry|Converted"};
    // All five programs of the example were converted, so this filter leaves no row, while the
    // columns stay as they are.
    QTest::newRow("status, non-converted")
        << 0 << 0 << 2 << QStringList{"Task", "Status"} << QList<int>{140} << 0 << QStringList{};
    // One row stands for one change of the log, 34 in all for programs 1 to 5.
    QTest::newRow("list, all changes")
        << 0 << 0 << -1 << QStringList{"Task", "Change"} << QList<int>{140} << 34
        << QStringList{
               "1  Main Program|A Global Zoom event has been created in the Main Program"
               "   Event #2: gZoom",
               "2  Order Entry|Duplicate Control Name found   Form #1:  Variable:   "
               "Control name: lblHeading"};
    QTest::newRow("list, new control names")
        << 0 << 3 << -1 << QStringList{"Task", "Form#", "Variable", "New ControlName"}
        << QList<int>{140, 50, 100} << 1 << QStringList{"2  Order Entry|2|CustomerNo|edtCustomer"};
    QTest::newRow("list, moved to record prefix")
        << 0 << 12 << -1 << QStringList{"Task", "Action"} << QList<int>{140} << 1
        << QStringList{"2.1  Order Lines|#4: Update"};
    QTest::newRow("list, change 9 has only the task column")
        << 0 << 9 << -1 << QStringList{"Task"} << QList<int>{} << 0 << QStringList{};
    // Five programs give eight headings, because a subtask such as 2.1 gets a heading of its own
    // at the top level, next to that of its program. Titles and widths are filled in for the
    // groupings but not compared, since the header is hidden there.
    QTest::newRow("grouped by tasks")
        << 1 << 0 << -1 << QStringList{""} << QList<int>{} << 8
        << QStringList{"1  Main Program", "2  Order Entry", "2.1  Order Lines"};
    // The change filter works together with the grouping: with one kind of change chosen, a single
    // heading is left.
    QTest::newRow("grouped by changes, one change")
        << 2 << 6 << -1 << QStringList{""} << QList<int>{} << 1
        << QStringList{"Unreachable operation was removed"};
    QTest::newRow("grouped by changes")
        << 2 << 0 << -1 << QStringList{""} << QList<int>{} << 16
        << QStringList{"Too complex to convert", "New Control name"};
  }

  void eachModeShowsItsColumnsAndRows() {
    QFETCH(int, groupBy);
    QFETCH(int, change);
    QFETCH(int, view);
    QFETCH(QStringList, headers);
    QFETCH(QList<int>, widths);
    QFETCH(int, rows);
    QFETCH(QStringList, firstRows);
    showMode(window(), groupBy, change, view);
    // True for the two groupings. A status row of the table has groupBy 0 and a view from 0
    // upwards, so it counts as a flat view, like the list.
    const bool outline = view < 0 && groupBy > 0;
    QCOMPARE(tree(window())->isHeaderHidden(), outline);
    QCOMPARE(tree(window())->rootIsDecorated(), outline);
    QCOMPARE(tree(window())->header()->sectionsMovable(), true);
    QCOMPARE(tree(window())->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(tree(window())->selectionBehavior(), QAbstractItemView::SelectRows);
    if (!outline) {
      // The fetched variable hides the helper of the same name, hence the leading "::".
      QCOMPARE(::headers(window()), headers);
      QCOMPARE(columnWidths(window()), widths);
    }
    // Without a parent, rowCount() counts the top level: the rows of a flat view, but just the
    // headings of a grouping.
    QCOMPARE(tree(window())->model()->rowCount(), rows);
    for (int row = 0; row < firstRows.size(); ++row) {
      QCOMPARE(rowText(window(), row), firstRows[row]);
      // The groupings start collapsed.
      if (outline) QVERIFY(!tree(window())->isExpanded(tree(window())->model()->index(row, 0)));
    }
  }

  // A name cut by the column shows whole in the tool tip, with the file the program came from.
  void aStatusRowsNameCellTipsItsFullNameAndProgramFile() {
    showMode(window(), 0, 0, 0);
    QAbstractItemModel* model = tree(window())->model();
    QCOMPARE(model->data(model->index(1, 0), Qt::ToolTipRole).toString(),
             QString("Order Entry\nPrg_2.xml"));
    // The tip belongs to the name cell; the status cell beside it has none.
    QVERIFY(!model->data(model->index(1, 1), Qt::ToolTipRole).isValid());
    // The model pointer taken above is used again after the change of mode, so the test relies on
    // the window refilling one model. The index is asked for anew, because a rebuild makes old
    // ones void.
    showMode(window(), 0, 0, -1);
    QVERIFY(!model->data(model->index(0, 0), Qt::ToolTipRole).isValid());
  }

  void groupingsShowTheirRowsUnderTheirHeadings() {
    showMode(window(), 1, 0, -1);
    QAbstractItemModel* model = tree(window())->model();
    const QModelIndex orderEntry = model->index(1, 0);
    // These nine are the changes of the program's main task. Those of its subtask 2.1 stand under
    // that subtask's own heading.
    QCOMPARE(model->rowCount(orderEntry), 9);
    QCOMPARE(rowText(window(), 0, orderEntry),
             QString("Duplicate Control Name found   Form #1:  Variable:   Control name: "
                     "lblHeading"));
    showMode(window(), 2, 0, -1);
    const QModelIndex tooComplex = model->index(0, 0);
    QCOMPARE(model->rowCount(tooComplex), 1);
    // Grouped by changes, the roles are swapped: the heading is the change and the child names the
    // task, followed by "::". Nothing follows it for this change, so the text ends with a blank.
    QCOMPARE(rowText(window(), 0, tooComplex), QString::fromUtf8("5  在庫照会 :: "));
    // The tree is two levels deep, so a child has no rows below it.
    QCOMPARE(model->rowCount(model->index(0, 0, tooComplex)), 0);
  }

  void aRangeTakesEffectOnlyOnRefreshOrASelectorChange() {
    showMode(window(), 0, 0, -1);
    QCOMPARE(tree(window())->model()->rowCount(), 34);
    auto* from = Find<QLineEdit>(window(), "edtRangeProgramsLogFrom");
    auto* to = Find<QLineEdit>(window(), "edtRangeProgramsLogTo");
    from->clear();
    // The bounds are typed key by key, so that the edits pass through every signal that real
    // typing causes, and still the view must not change.
    QTest::keyClicks(from, "3");
    to->clear();
    QTest::keyClicks(to, "3");
    // Still the rows of the range 1 to 5.
    QCOMPARE(tree(window())->model()->rowCount(), 34);
    auto* refresh = Find<QToolButton>(window(), "RefreshLogImage");
    QCOMPARE(refresh->toolTip(), QString("Refresh"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    // The range 3 to 3 covers program 3 alone, which has a single change.
    QCOMPARE(tree(window())->model()->rowCount(), 1);
    QCOMPARE(rowText(window(), 0), QString("3  Customer Card|New Handler created:   "
                                           "Control Verification on ctlA"));

    // Both bounds at 0 mean no bound; a change of selector applies them.
    setRange(window(), "0", "0");
    // The row of program 3 stays until a selector changes.
    QCOMPARE(tree(window())->model()->rowCount(), 1);
    choose(window(), "cbGroupByRange", 2);
    // As many headings as with the range 1 to 5, since both bounds are open.
    QCOMPARE(tree(window())->model()->rowCount(), 16);
    // A lower bound that is no number does not empty the view: the changes of the programs up to 2
    // still form 14 headings.
    setRange(window(), "x", "2");
    QTest::mouseClick(refresh, Qt::LeftButton);
    // A refresh rebuilds the mode on screen and does not fall back to the list.
    QCOMPARE(window().ShownLogView().LogViewMode(), kLogViewByChanges);
    QCOMPARE(tree(window())->model()->rowCount(), 14);

    // The status list refreshes with its "View" filter.
    setRange(window(), "4", "");
    choose(window(), "cbViewRange", 1);
    // The lower bound 4 with an empty upper one leaves programs 4 and 5, both converted.
    QCOMPARE(tree(window())->model()->rowCount(), 2);
    QCOMPARE(rowText(window(), 0), QString("4 Price List Export|Converted"));
  }

  void groupByAndChangeSetViewBackWithoutAStatusBuild_data() {
    QTest::addColumn<QString>("selector");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("mode");
    QTest::newRow("group by tasks") << "cbGroupByRange" << 1 << kLogViewByTasks;
    QTest::newRow("group by nothing") << "cbGroupByRange" << 0 << kLogViewList;
    QTest::newRow("range on change") << "cbChangeRange" << 10 << kLogViewList;
  }

  void groupByAndChangeSetViewBackWithoutAStatusBuild() {
    QFETCH(QString, selector);
    QFETCH(int, index);
    QFETCH(int, mode);
    choose(window(), "cbGroupByRange", 0);
    // Item 1 and not 0 is chosen, so that the return to item 0 checked below is a real change of
    // the selector.
    choose(window(), "cbViewRange", 1);
    QCOMPARE(window().ShownLogView().LogViewMode(), kLogViewStatus);
    auto* view = Find<QComboBox>(window(), "cbViewRange");
    QSignalSpy viewChanged(view, &QComboBox::currentIndexChanged);
    // The temporary bytes live until the end of this statement, which is long enough, because
    // choose() uses the name before it returns.
    choose(window(), selector.toUtf8().constData(), index);
    QCOMPARE(view->currentIndex(), 0);
    // The index must go back without a signal. If one were emitted, the "View" selector would
    // build the status list over the mode that was just chosen.
    QCOMPARE(viewChanged.count(), 0);
    QCOMPARE(window().ShownLogView().LogViewMode(), mode);
  }

  void theMenuOpensOnlyWhereTheViewHasRows_data() {
    QTest::addColumn<int>("groupBy");
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("menu");  // empty: none
    QTest::newRow("status") << 0 << 0 << 0 << "PopupMenu2";
    // The flat views open their menu even when they are empty. Only the groupings need at least
    // one heading for theirs.
    QTest::newRow("status without rows") << 0 << 0 << 2 << "PopupMenu2";
    QTest::newRow("list") << 0 << 0 << -1 << "PopupMenu2";
    QTest::newRow("list without rows") << 0 << 9 << -1 << "PopupMenu2";
    QTest::newRow("tasks") << 1 << 0 << -1 << "PopupMenu1";
    // Change 9 has no entry in the example's log, so the grouping has no heading and no menu
    // opens.
    QTest::newRow("tasks without rows") << 1 << 9 << -1 << "";
    QTest::newRow("changes without rows") << 2 << 16 << -1 << "";
    QTest::newRow("changes with rows") << 2 << 17 << -1 << "PopupMenu1";
  }

  void theMenuOpensOnlyWhereTheViewHasRows() {
    QFETCH(int, groupBy);
    QFETCH(int, change);
    QFETCH(int, view);
    QFETCH(QString, menu);
    showMode(window(), groupBy, change, view);
    // An empty name has to become an empty list. A list holding one empty text would not equal a
    // record without menus.
    const QStringList expected = menu.isEmpty() ? QStringList{} : QStringList{menu};
    QWidget* viewport = tree(window())->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(30, 10));
    QCOMPARE(prompts_.MenusShown, QStringList{});
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(30, 10));
    QCOMPARE(prompts_.MenusShown, expected);
    // Ctrl+P released anywhere in the window acts as the right button over the tree; its
    // press does nothing yet.
    prompts_.MenusShown.clear();
    // The keys go to an edit field on purpose: the shortcut has to work while the focus is outside
    // the tree.
    auto* edit = Find<QLineEdit>(window(), "edtRangeProgramsLogTo");
    QTest::keyPress(edit, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(prompts_.MenusShown, QStringList{});
    QTest::keyRelease(edit, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(prompts_.MenusShown, expected);
    prompts_.MenusShown.clear();
    // The letter without Ctrl is no shortcut, even with the tree as its target.
    QTest::keyClick(tree(window()), Qt::Key_P);
    QCOMPARE(prompts_.MenusShown, QStringList{});
  }

  void aWindowWithoutALogOpensNoMenu() {
    ScriptedPrompts prompts;
    // The translator is shared, but the prompts are separate, so that menus of the other window
    // cannot be mistaken for this one's.
    TForm1 fresh(english_, prompts);
    ShowForTest(fresh);
    // Before any run the tree already has the columns of the list, but no rows.
    QCOMPARE(::headers(fresh), (QStringList{"Task", "Change"}));
    QCOMPARE(tree(fresh)->model()->rowCount(), 0);
    QTest::mouseClick(tree(fresh)->viewport(), Qt::RightButton, {}, QPoint(30, 10));
    // The window still stands on its start page, so the shortcut is sent from there and must stay
    // without effect as well.
    QTest::keyClick(Find<QWidget>(fresh, "StartBtn"), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(prompts.MenusShown, QStringList{});
  }

  void expandAllAndCollapseAllReachEveryNode_data() {
    QTest::addColumn<int>("groupBy");
    QTest::newRow("tasks") << 1;
    QTest::newRow("changes") << 2;
  }

  void expandAllAndCollapseAllReachEveryNode() {
    QFETCH(int, groupBy);
    showMode(window(), groupBy, 0, -1);
    QAbstractItemModel* model = tree(window())->model();
    // Counting the top level is enough, because the children have no rows that could be opened.
    auto expandedHeadings = [&] {
      int count = 0;
      for (int row = 0; row < model->rowCount(); ++row)
        if (tree(window())->isExpanded(model->index(row, 0))) ++count;
      return count;
    };
    QCOMPARE(expandedHeadings(), 0);
    // This is the name of the menu's action, not its text, so the choice does not depend on the
    // language.
    prompts_.MenuChoice = "Expandall1";
    QTest::mouseClick(tree(window())->viewport(), Qt::RightButton, {}, QPoint(30, 10));
    QCOMPARE(expandedHeadings(), model->rowCount());
    prompts_.MenuChoice = "Collapseall1";
    QTest::mouseClick(tree(window())->viewport(), Qt::RightButton, {}, QPoint(30, 10));
    QCOMPARE(expandedHeadings(), 0);
  }

  void anExportFromEachMenuEqualsTheCommandLinesExport_data() {
    QTest::addColumn<int>("groupBy");
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("aLine");  // one line the sheet must hold
    // The options have to repeat the selectors and bounds of the same row: item 1 of "View" is
    // "--show converted", and the bounds 2 and 5 are "--from 2 --to 5".
    QTest::newRow("status, converted") << 0 << 0 << 1 << "2"
                                       << "5"
                                       << "MenuItem4"
                                       << "--view status --show converted --from 2 --to 5"
                                       << "2|2 Order Entry|Converted";
    // The number after "--change" is the item number of the change selector, here 10.
    QTest::newRow("list, new handlers") << 0 << 10 << -1 << "1"
                                        << "5"
                                        << "MenuItem4"
                                        << "--view list --change 10 --from 1 --to 5"
                                        << "2|2  Order Entry|New Handler created:   Control "
                                           "Verification on ctlCustomer";
    // A heading stands in column A with column B empty. Row 2 is the first one that holds lines of
    // the log.
    QTest::newRow("tasks, program 2") << 1 << 0 << -1 << "2"
                                      << "2"
                                      << "Export1"
                                      << "--view tasks --from 2 --to 2"
                                      << "2|2  Order Entry|";
    QTest::newRow("changes") << 2 << 0 << -1 << "1"
                             << "5"
                             << "Export1"
                             << "--view changes --from 1 --to 5"
                             << "2|Too complex to convert|";
    // The full export ignores what is on screen. Range and filter are set to program 5 and change
    // 5, yet the sheet must begin with program 1, and the command gets no options.
    QTest::newRow("full, from the grouping's menu") << 1 << 5 << -1 << "5"
                                                    << "5"
                                                    << "Fullexport1"
                                                    << ""
                                                    << "2|1  Main Program|";
    // The status list is empty with this filter, but its menu opens and the whole log is exported.
    // In the sheet, the changes follow in column B below the heading of their task, here in row 3
    // below "1  Main Program" in row 2.
    QTest::newRow("full, from the list's menu") << 0 << 0 << 2 << "1"
                                                << "1"
                                                << "Fullexport2"
                                                << ""
                                                << "3||A Global Zoom event has been created in "
                                                   "the Main Program   Event #2: gZoom";
  }

  void anExportFromEachMenuEqualsTheCommandLinesExport() {
    QFETCH(int, groupBy);
    QFETCH(int, change);
    QFETCH(int, view);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, item);
    QFETCH(QString, options);
    QFETCH(QString, aLine);
    QTemporaryDir folder;
    const fs::path exported = fs::path(folder.path().toStdString()) / "window";
    setRange(window(), from, to);
    showMode(window(), groupBy, change, view);
    prompts_.MenuChoice = item;
    QStringList asked;  // what the save dialog was set up with
    // The handler refers to local variables of this slot, so it must not be called after the slot
    // has ended. It is replaced further down, and init() replaces it again.
    prompts_.OnDialog = [&](QDialog& dialog) {
      if (auto* files = qobject_cast<QFileDialog*>(&dialog))
        asked << files->defaultSuffix() << files->nameFilters().join(";;")
              << QString::number(files->acceptMode() == QFileDialog::AcceptSave)
              << QString::number(files->testOption(QFileDialog::DontConfirmOverwrite));
      // ChooseFile() gives back a handler, which is called at once for the dialog at hand.
      return ChooseFile(qs(exported))(dialog);
    };
    QTest::keyClick(tree(window()), Qt::Key_P, Qt::ControlModifier);
    // The whole list is compared, so a second file dialog, which would add four more entries,
    // would fail here too.
    QCOMPARE(asked, (QStringList{"xls", "Excel files (*.xls);;All files (*)", "1", "1"}));
    QCOMPARE(prompts_.Messages, QStringList{"Done."});
    // No busy cursor may be left on the stack, since it would hold for the whole application.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The default extension was added to the name typed.
    const QString windowSheet = readSheet(exported.string() + ".xls");
    const QString cliSheet =
        readSheet(exportWithCommandLine(window(), folder.path().toStdString(), options));
    // This comes before the comparison with the other sheet, because two reads that failed in the
    // same way could give equal texts.
    QVERIFY2(windowSheet.startsWith("1 Conversion Log "), qPrintable(windowSheet));
    QVERIFY2(windowSheet.split('\n').contains(aLine), qPrintable(windowSheet));
    QCOMPARE(windowSheet, cliSheet);
    // The next dialog starts in the folder used last.
    QString startFolder;
    prompts_.OnDialog = [&startFolder](QDialog& dialog) {
      startFolder = qobject_cast<QFileDialog*>(&dialog)->directory().absolutePath();
      dialog.reject();
      return dialog.result();
    };
    // The "Done." of the first export has to go, so that the last check can show that a cancelled
    // dialog gives no message.
    prompts_.Messages.clear();
    QTest::keyClick(tree(window()), Qt::Key_P, Qt::ControlModifier);
    // Had no second dialog opened, the folder would still be empty and the comparison would fail.
    QCOMPARE(startFolder, QDir(folder.path()).absolutePath());
    QCOMPARE(prompts_.Messages, QStringList{});
  }

  void anEmptyRangeWritesNoFileYetIsDone() {
    QTemporaryDir folder;
    const fs::path exported = fs::path(folder.path().toStdString()) / "empty.xls";
    // A lower bound above the upper one matches no program, so there are no lines to write. The
    // menu still opens, because the list has one even without rows.
    setRange(window(), "3", "2");
    showMode(window(), 0, 0, -1);
    prompts_.MenuChoice = "MenuItem4";
    prompts_.OnDialog = ChooseFile(qs(exported));
    QTest::mouseClick(tree(window())->viewport(), Qt::RightButton, {}, QPoint(30, 10));
    QCOMPARE(prompts_.Messages, QStringList{"Done."});
    QVERIFY(!fs::exists(exported));
  }

  void aSaveThatFailsSaysSo() {
    QTemporaryDir folder;
    // A plain file stands where the path needs a folder, so the save fails without any change of
    // access rights.
    const fs::path notAFolder = fs::path(folder.path().toStdString()) / "file";
    // The stream is a temporary, so the file is written and closed before the export starts.
    std::ofstream(notAFolder) << "x";
    // init() left the list on screen, and its menu is the one with this action.
    prompts_.MenuChoice = "Fullexport2";
    prompts_.OnDialog = ChooseFile(qs(notAFolder / "log.xls"));
    QTest::mouseClick(tree(window())->viewport(), Qt::RightButton, {}, QPoint(30, 10));
    QCOMPARE(prompts_.Messages.size(), 1);
    QVERIFY2(prompts_.Messages.first().startsWith("The log could not be exported.\n"),
             qPrintable(prompts_.Messages.first()));
    // Something has to follow the first line, namely the reason of the failure.
    QVERIFY(prompts_.Messages.first().size() > QString("The log could not be exported.\n").size());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void anXlsExportThatDropsLinesSaysHowMany() {
    // One task with 70,000 changes: a heading and 70,000 lines, of which the sheet's rows 2
    // to 65534 hold 65,533.
    PrivateSettingsFolder settings;
    // The run page needs a project file to start from, although the driver below does not read it.
    ExampleProject example;
    RunServices services;
    // Takes the place of the conversion and fills the log directly, which gives a log of this size
    // without a project that large.
    services.ProjectDriver = [](ConversionRun& run) {
      TLogData entry;
      entry.ChangeCode = 11;
      entry.ProgramNumber = 1;
      entry.TaskDisplayNumber = "1";
      entry.TaskName = "Main";
      entry.Details = "   Operation #1:   Update";
      run.ConversionLog.assign(70000, entry);
      TLogData_ViewBy status;
      status.ProgramNumber = 1;
      status.ProgramName = "Main";
      status.StatusText = "Converted";
      status.Converted = true;
      run.ProgramStatusList.push_back(status);
    };
    ScriptedPrompts prompts;
    TForm1 big(english_, prompts, services);
    ShowForTest(big);
    QCOMPARE(convertExample(big, example), RunResult::Completed);
    QTemporaryDir folder;
    const fs::path exported = fs::path(folder.path().toStdString()) / "big.xls";
    prompts.MenuChoice = "Fullexport2";
    prompts.OnDialog = ChooseFile(qs(exported));
    QTest::mouseClick(tree(big)->viewport(), Qt::RightButton, {}, QPoint(30, 10));
    // The export counts as done although lines were dropped; the loss is told in a second message
    // after it.
    QCOMPARE(prompts.Messages.size(), 2);
    QCOMPARE(prompts.Messages[0], QString("Done."));
    // The heading and 70,000 changes make 70,001 lines. The sheet holds 65,533 of them, which
    // leaves 4,468.
    QVERIFY2(prompts.Messages[1].startsWith("4468 lines did not fit"),
             qPrintable(prompts.Messages[1]));
    QVERIFY(prompts.Messages[1].contains("--log-json"));
    const QString sheet = readSheet(exported);
    // The last row used is 65534. The dump is very long, so a failure prints just its first 80
    // characters.
    QVERIFY2(sheet.startsWith("1 Conversion Log 65534\n"), qPrintable(sheet.left(80)));
  }

  void selectorsAndMenusAreTranslatedButNotTheLog() {
    // The lines come in pairs, a text followed by its translation, so a line added or removed
    // alone would shift all the pairs after it.
    const Translator japanese = Translator::FromFileContent(
        "Tasks\nタスク\nToo complex to convert\n複雑すぎて変換不可\nExpand all\nすべて展開\n"
        "Full export\n完全エクスポート\nShow All\nすべて表示\nDone.\n完了。\n");
    PrivateSettingsFolder settings;
    ExampleProject example;
    ScriptedPrompts prompts;
    TForm1 translated(japanese, prompts);
    ShowForTest(translated);
    auto* groupBy = Find<QComboBox>(translated, "cbGroupByRange");
    QCOMPARE(groupBy->itemText(1), QString::fromUtf8("タスク"));
    QCOMPARE(Find<QComboBox>(translated, "cbChangeRange")->itemText(2),
             QString::fromUtf8("複雑すぎて変換不可"));
    QCOMPARE(Find<QComboBox>(translated, "cbViewRange")->currentText(),
             QString::fromUtf8("すべて表示"));
    QCOMPARE(Find<QAction>(translated, "Expandall1")->text(), QString::fromUtf8("すべて展開"));
    QCOMPARE(Find<QAction>(translated, "Fullexport2")->text(),
             QString::fromUtf8("完全エクスポート"));
    // A text without a translation stays English.
    QCOMPARE(Find<QAction>(translated, "Collapseall1")->text(), QString("Collapse all"));

    QCOMPARE(convertExample(translated, example), RunResult::Completed);
    QCOMPARE(::headers(translated), (QStringList{"Task", "Status"}));
    choose(translated, "cbGroupByRange", 2);
    // The selector shows this same text translated, as checked above, so the English heading
    // proves that the log itself is left alone.
    QCOMPARE(rowText(translated, 0), QString("Too complex to convert"));
    QTemporaryDir folder;
    prompts.MenuChoice = "Fullexport1";
    prompts.OnDialog = ChooseFile(qs(fs::path(folder.path().toStdString()) / "log.xls"));
    QTest::mouseClick(tree(translated)->viewport(), Qt::RightButton, {}, QPoint(30, 10));
    // The message belongs to the window and not to the log, so it is translated.
    QCOMPARE(prompts.Messages, QStringList{QString::fromUtf8("完了。")});
  }
};

// Supplies main() with a QApplication, which widgets need. The include after it is required
// because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(LogPageTest)
#include "log_page_test.moc"
