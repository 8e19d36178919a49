// The log page's behaviour: the tree as the log view model last built it, the selectors kept
// in step with the model, the pop-up menus and the export from the window.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTreeView>

#include "log/log_export.h"
#include "log_tree_model.h"
#include "main_window.h"

namespace tavelin::gui {

namespace {

const char* const kExportFileFilter = "Excel files (*.xls);;All files (*)";
constexpr const char* kExportFileSuffix = "xls";
constexpr const char* kDone = "Done.";
constexpr const char* kExportFailed = "The log could not be exported.";
constexpr const char* kLinesDropped =
    "%1 lines did not fit: an .xls sheet ends at row 65534, and they were not written.";
constexpr const char* kJsonSuggested =
    "The whole log is kept by the command line's JSON export: tavelin convert PROJECT "
    "--log-json FILE.";

// Ctrl must still be down when P is released. Releases made by key repeat are dropped, so holding
// the keys gives one match and not a stream of them.
bool isCtrlPRelease(const QEvent* event) {
  if (event->type() != QEvent::KeyRelease) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  return key->key() == Qt::Key_P && (key->modifiers() & Qt::ControlModifier) &&
         !key->isAutoRepeat();
}

}  // namespace

void TForm1::syncLogSelectors() {
  const std::pair<QComboBox*, int> selectors[] = {{cbViewRange, logView_->ViewRangeIndex()},
                                                  {cbGroupByRange, logView_->GroupByRangeIndex()},
                                                  {cbChangeRange, logView_->ChangeRangeIndex()}};
  for (auto [selector, index] : selectors) {
    // Without the blocker, setCurrentIndex would emit its change signals, and bringing a selector
    // in step could be taken for a choice by the user.
    const QSignalBlocker quiet(selector);
    selector->setCurrentIndex(index);
  }
}

void TForm1::showLogTree() {
  syncLogSelectors();
  // The reset comes before the widths are set: the header has to learn the new number of columns
  // before its sections can be sized.
  logModel_->Rebuilt();
  const bool outline = logView_->Shape() == LogTreeShape::Outline;
  // The outline has one text per node and no column titles, so it hides the header and lets
  // branches be opened; the list shapes do the reverse.
  LogTV->setHeaderHidden(outline);
  LogTV->setRootIsDecorated(outline);
  LogTV->setItemsExpandable(outline);
  const std::vector<LogColumn>& columns = logView_->Columns();
  for (std::size_t i = 0; !outline && i < columns.size(); ++i)
    LogTV->setColumnWidth(static_cast<int>(i), columns[i].Width);
}

void TForm1::buildLogMenus() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  auto addItem = [this](QMenu* menu, const char* name, const char* caption, auto handler) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    connect(item, &QAction::triggered, this, handler);
  };
  addItem(PopupMenu1, "Expandall1", "Expand all", [this] {
    logView_->Expandall1Click();
    LogTV->expandAll();
  });
  addItem(PopupMenu1, "Collapseall1", "Collapse all", [this] {
    logView_->Collapseall1Click();
    LogTV->collapseAll();
  });
  PopupMenu1->addSeparator();
  addItem(PopupMenu1, "Export1", "Export", [this] { ExportLog(false); });
  addItem(PopupMenu1, "Fullexport1", "Full export", [this] { ExportLog(true); });
  addItem(PopupMenu2, "MenuItem4", "Export", [this] { ExportLog(false); });
  addItem(PopupMenu2, "Fullexport2", "Full export", [this] { ExportLog(true); });

  // Mouse events of a scroll area arrive at its viewport, which is why asksForLogMenu compares
  // with the viewport and not with LogTV.
  LogTV->viewport()->installEventFilter(this);
  // Every key of the window passes through it first, whichever control has the focus, so
  // that Ctrl+P opens the tree's menu from anywhere in it.
  QCoreApplication::instance()->installEventFilter(this);
}

// The caption on show is the key of the lookup, so this must run while the items still have the
// English texts given in buildLogMenus. Separators have no caption to translate.
void TForm1::translateLogMenus() {
  for (QMenu* menu : {PopupMenu1, PopupMenu2})
    for (QAction* item : menu->actions())
      if (!item->isSeparator())
        item->setText(QString::fromStdString(translate(item->text().toStdString())));
}

bool TForm1::asksForLogMenu(QObject* watched, QEvent* event) const {
  if (!LogTV) return false;
  if (watched == LogTV->viewport() && event->type() == QEvent::MouseButtonRelease)
    return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
  if (!isCtrlPRelease(event)) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // The application's filter sees the keys of all its windows, and Ctrl+P in an open dialog must
  // not count. Qt also passes a key to the native window object before the focus widget; the cast
  // fails for that object, so the menu is asked for once.
  return widget && widget->window() == this;
}

void TForm1::LogTVMouseUp() {
  QMenu* menu = nullptr;
  // The log view decides which menu fits its present state; None ends here without showing one.
  switch (logView_->LogTVMouseUp()) {
    case LogPopupMenu::PopupMenu1:
      menu = PopupMenu1;
      break;
    case LogPopupMenu::PopupMenu2:
      menu = PopupMenu2;
      break;
    case LogPopupMenu::None:
      return;
  }
  if (QAction* chosen = prompts_.ExecMenu(*menu, QCursor::pos())) chosen->trigger();
}

// A full export takes the whole conversion log, the other one the lines of the current view. The
// chosen folder is remembered before anything is written, so the next dialog starts there even
// after a failed export.
void TForm1::ExportLog(bool full) {
  QFileDialog dialog(this);
  dialog.setObjectName("ExportDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // A name typed without a suffix gets this one: "run1" becomes "run1.xls".
  dialog.setDefaultSuffix(kExportFileSuffix);
  dialog.setNameFilter(kExportFileFilter);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDirectory(dialogStartFolder());
  if (prompts_.ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString chosen = dialog.selectedFiles().constFirst();
  lastDialogFolder_ = QFileInfo(chosen).absolutePath();

  QApplication::setOverrideCursor(Qt::WaitCursor);
  // An empty program range (From above To) writes no file, and is still done.
  std::optional<std::vector<ExportLine>> lines =
      full ? FullExportLines(logView_->ConversionLog()) : CurrentViewExportLines(*logView_);
  // This outcome stands when there are no lines at all; its 0 written lines match the line count
  // of 0 passed below, so none is reported as dropped.
  LogExportOutcome outcome{LogExportResult::NothingToWrite, 0, {}};
  if (lines) outcome = WriteExportLines(*lines, chosen.toStdString());
  QApplication::restoreOverrideCursor();
  reportExport(outcome, lines ? lines->size() : 0);
}

// "Done.", or why the file could not be saved; lines past the sheet's last row are counted
// so that the user knows the file is not the whole log.
void TForm1::reportExport(const LogExportOutcome& outcome, std::size_t lineCount) {
  if (outcome.Result == LogExportResult::Failed) {
    prompts_.ShowMessage(this,
                         QString::fromStdString(translate(kExportFailed) + "\n" + outcome.Error));
    return;
  }
  showMessage(kDone);
  // With 70000 lines given and 65533 written, 4467 were dropped. The subtraction is unsigned, so
  // LinesWritten must not exceed lineCount.
  const std::size_t dropped = lineCount - static_cast<std::size_t>(outcome.LinesWritten);
  if (outcome.Result != LogExportResult::Saved || dropped == 0) return;
  prompts_.ShowMessage(
      this, QString::fromStdString(translate(kLinesDropped)).arg(static_cast<qulonglong>(dropped)) +
                "\n" + QString::fromStdString(translate(kJsonSuggested)));
}

}  // namespace tavelin::gui
