/*
 * Drives the wizard window: it fills the controls from the stored settings, moves between the
 * pages and runs a conversion on a worker thread. showPage leads to pageShown, which calls the
 * handler of the page. ProcessBtnClick copies the controls into run_, locks the run page and
 * starts the worker, whose progress returns through the observer's signal. runFinished joins the
 * worker, takes over the log and opens the log page. The worker writes workerResult_, so the
 * window reads it only after that join.
 */
#include "main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThread>
#include <QTreeView>
#include <QUrl>

#include "controls.h"
#include "conversion_rules.h"
#include "dialogs.h"
#include "gui_run_observer.h"
#include "log_tree_model.h"
#include "project/destination_project.h"
#include "shell/manual_location.h"
#include "window_style.h"
#include "window_translation.h"

namespace tavelin::gui {

namespace {

constexpr const char* kWindowCaption = "Tavelin for Orvanta";
constexpr const char* kNewLogicUnitNote =
    "Note: New Logic unit will not have any control attached. F8 Checker result will show an "
    "error!";
constexpr const char* kManualMissing = "The manual was not found. It was looked for in:";
constexpr const char* kWaitingForRun = "The window closes when the conversion has ended.";
constexpr int kManualContext = 1;
constexpr int kReadManualContext = 12;
const char* const kOpenFileFilter =
    "Orvanta project files (*.ovp);;Orvanta project export files (*.xml);;All files (*)";

QString fromStd(const std::string& text) {
  return QString::fromStdString(text);
}

// A control's state in the stored form of its setting.
std::string storedFormOf(const QWidget* control) {
  if (auto* box = qobject_cast<const QCheckBox*>(control)) return box->isChecked() ? "1" : "0";
  if (auto* list = qobject_cast<const QComboBox*>(control))
    return std::to_string(list->currentIndex());
  // Any other kind of control has to be a line edit, because the cast result is used as it is.
  return qobject_cast<const QLineEdit*>(control)->text().toStdString();
}

// The inverse of storedFormOf. A check box is ticked only for "1"; a list needs a decimal index
// such as "2", and std::stoi throws on text that does not start with a number.
void showStoredForm(QWidget* control, const std::string& value) {
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    box->setChecked(value == "1");
  } else if (auto* list = qobject_cast<QComboBox*>(control)) {
    list->setCurrentIndex(std::stoi(value));
  } else {
    qobject_cast<QLineEdit*>(control)->setText(fromStd(value));
  }
}

}  // namespace

// store_ is given the observer's pointer, so the observer has to be made first. The log view
// receives shownLog_ and shownStatus_ once, here; runFinished later refills these same two objects
// instead of passing new ones.
TForm1::TForm1(const Translator& texts, WindowPrompts& prompts, RunServices services,
               QWidget* parent)
    : QMainWindow(parent),
      texts_(texts),
      prompts_(prompts),
      services_(std::move(services)),
      observer_(std::make_unique<GuiRunObserver>(prompts, texts, this)),
      store_(DefaultSettingsFile(), observer_.get()),
      logView_(std::make_unique<LogView>(shownLog_, shownStatus_)) {
  setObjectName("Form1");
  setWindowTitle(kWindowCaption);
  setWindowIcon(QIcon(ProgramIcon(64)));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  buildWindow();
  questionForm_ = new TDestinationFolderQuestionForm(this);
  readManualForm_ = new TReadManual_form(this);
  // The status area shows only while the window waits for a run to end.
  statusBar()->setSizeGripEnabled(false);
  statusBar()->hide();

  // Connected after buildWindow, so that page changes while the pages are being added do not reach
  // pageShown.
  connect(PageControl, &QStackedWidget::currentChanged, this, &TForm1::pageShown);
  connect(StartBtn, &QPushButton::clicked, this, [this] { showPage(SettingsTab); });
  connect(SCButton6, &QPushButton::clicked, this, [this] { showPage(ImportTab); });
  connect(SCButton7, &QPushButton::clicked, this, [this] { showPage(SettingsTab); });
  connect(SCButton8, &QPushButton::clicked, this, [this] {
    SaveUserSettings();
    close();
    QCoreApplication::quit();
  });
  connect(ProcessBtn, &QPushButton::clicked, this, &TForm1::ProcessBtnClick);
  for (const char* name : {"MainLink_Home", "FooterLink_Home"})
    connect(findChild<QPushButton*>(name), &QPushButton::clicked, this,
            &TForm1::MainLink_HomeClick);
  for (const char* name : {"MainLink_About", "FooterLink_About"})
    connect(findChild<QPushButton*>(name), &QPushButton::clicked, this,
            &TForm1::MainLink_AboutClick);
  for (const char* name : {"MainLink_Manual", "FooterLink_Manual"})
    connect(findChild<QPushButton*>(name), &QPushButton::clicked, this,
            &TForm1::MainLink_ManualClick);

  connect(ImportFileName, &QLineEdit::textChanged, this, &TForm1::ImportFileNameChange);
  connect(SCButton2, &QPushButton::clicked, this, &TForm1::SCButton2Click);
  connect(SCButton1, &QPushButton::clicked, this, &TForm1::SCButton1Click);
  // clicked comes only from the user, so the setChecked calls in this constructor and in the
  // handler do not bring up the question. The range box below uses toggled, because its fields
  // must follow every change.
  connect(cbConvertToDestinationFolder, &QCheckBox::clicked, this,
          &TForm1::cbConvertToDestinationFolderClick);
  connect(cbProgramsConvertRange, &QCheckBox::toggled, this, &TForm1::SetRangeProgramsControls);
  connect(findChild<CloseUpComboBox*>("cbConvertEmptyForms"), &CloseUpComboBox::closedUp, this,
          &TForm1::cbConvertEmptyFormsCloseUp);
  connect(observer_.get(), &GuiRunObserver::progressChanged, this, &TForm1::showProgress);
  buildLogMenus();

  // The run page's options start with a new destination project and no program range.
  cbConvertToDestinationFolder->setChecked(true);
  SetDestinationControls(true);
  SetRangeProgramsControls();
  ReadUserSettings();
  showPage(StartTab);
}

TForm1::~TForm1() {
  // The application object can still deliver events during the teardown, and none of them may
  // reach a window that is partly destroyed.
  QCoreApplication::instance()->removeEventFilter(this);
  // The worker uses run_, runState_ and the observer through pointers and references, so they must
  // stay alive until it has returned.
  if (worker_) worker_->wait();
  // Controls taken down with the window (a list closing its open popup) must not call
  // back into it.
  for (QObject* child : findChildren<QObject*>())
    QObject::disconnect(child, nullptr, this, nullptr);
  // The tree asks its model while the window's widgets are taken down; the log view the
  // model reads goes first.
  LogTV->setModel(nullptr);
  delete logModel_;
}

QString TForm1::ReturnPage() const {
  // Empty as long as no page has been left for the about page.
  return returnPage_ ? returnPage_->objectName() : QString();
}

// --- Settings.

ConversionSettings TForm1::settingsFromControls() const {
  ConversionSettings settings;
  settings.ImportFileName = ImportFileName->text().toStdString();
  // ruleControls_[i] belongs to ConversionRules()[i]. Both lists must keep the same order and
  // length, or a control's state would be stored under another rule's name.
  for (std::size_t i = 0; i < ruleControls_.size(); ++i)
    ApplyStoredSetting(settings, ConversionRules()[i].Name, storedFormOf(ruleControls_[i]));
  return settings;
}

void TForm1::showSettings(const ConversionSettings& settings) {
  ImportFileName->setText(fromStd(settings.ImportFileName));
  // The value is dereferenced at once, so each rule's name has to be one that StoredSettingValue
  // knows.
  for (std::size_t i = 0; i < ruleControls_.size(); ++i)
    showStoredForm(ruleControls_[i], *StoredSettingValue(settings, ConversionRules()[i].Name));
}

void TForm1::ReadUserSettings() {
  showSettings(LoadStartSettings(store_));
}

void TForm1::SaveUserSettings() {
  // The qualified name picks the free function; without it the call would find this method, which
  // takes no arguments.
  tavelin::SaveUserSettings(store_, settingsFromControls());
}

// The texts are copied even while their fields are disabled, so the two flags have to go along
// with them.
RunOptions TForm1::runOptionsFromControls() const {
  RunOptions options;
  options.ConvertToDestinationFolder = cbConvertToDestinationFolder->isChecked();
  options.DestinationProjectName = editDestinationProjectName->text().toStdString();
  options.DestinationFolder = DestinationFolder->text().toStdString();
  options.ProgramsConvertRange = cbProgramsConvertRange->isChecked();
  options.RangeFrom = edtProgramConvertRangeFrom->text().toStdString();
  options.RangeTo = edtProgramConvertRangeTo->text().toStdString();
  return options;
}

// --- Window events.

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A window can be shown more than once. A second pass would look up captions that are already
  // translated.
  if (!translated_) Translate();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (RunInProgress()) {
    // The conversion cannot be stopped halfway: the window closes when it ends.
    closeRequested_ = true;
    statusBar()->show();
    statusBar()->showMessage(fromStd(translate(kWaitingForRun)));
    event->ignore();
    return;
  }
  SaveUserSettings();
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows the event, so the control that would have received the right click or
  // Ctrl+P does not act on it as well.
  if (asksForLogMenu(watched, event)) {
    LogTVMouseUp();
    return true;
  }
  // This click leads to the start page, not to returnPage_ as the home links do. The run is
  // checked here so that the click cannot leave the run page during a conversion.
  if (watched == SCPanel11 && event->type() == QEvent::MouseButtonRelease && !RunInProgress()) {
    showPage(StartTab);
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::Translate() {
  translated_ = true;
  TranslateWindow(*this, texts_, false);
  TranslateWindow(*questionForm_, texts_, true);
  TranslateWindow(*readManualForm_, texts_, true);
  translateLogMenus();
}

// --- Navigation.

void TForm1::showPage(QWidget* page) {
  // setCurrentWidget emits nothing when the page is already the current one, so its handler is
  // called here, for example to set the focus again.
  if (PageControl->currentWidget() == page) {
    pageShown(PageControl->currentIndex());
    return;
  }
  PageControl->setCurrentWidget(page);
}

void TForm1::pageShown(int index) {
  QWidget* page = PageControl->widget(index);
  if (page == StartTab) StartTabShow();
  if (page == ImportTab) ImportTabShow();
  if (page == LogTab) LogTabShow();
}

void TForm1::StartTabShow() {
  StartBtn->setFocus();
}

void TForm1::LogTabShow() {
  // The dialog runs inside the page change: showPage(LogTab) returns only when it is closed, and
  // runFinished emits runEnded after that.
  if (prompts_.ExecDialog(*readManualForm_) == TReadManual_form::kOpenManual)
    OpenManual(kReadManualContext);
}

void TForm1::MainLink_AboutClick() {
  // A second click on About keeps the remembered page; otherwise Home would lead back to the about
  // page itself.
  if (PageControl->currentWidget() != AboutTab) returnPage_ = PageControl->currentWidget();
  showPage(AboutTab);
}

void TForm1::MainLink_HomeClick() {
  showPage(returnPage_ ? returnPage_.data() : StartTab);
}

void TForm1::MainLink_ManualClick() {
  OpenManual(kManualContext);
}

void TForm1::EnableDisableMainLinks(bool enabled) {
  for (QWidget* link : links_) link->setEnabled(enabled);
}

void TForm1::OpenManual(int helpContext) {
  const std::filesystem::path programFolder = ProgramFolder();
  const std::filesystem::path index = ManualIndexFile(programFolder);
  if (index.empty()) {
    QString places = fromStd(translate(kManualMissing));
    // These paths only fill the message; the search itself is done by ManualIndexFile, so the two
    // have to be kept in step. cleanPath resolves the dots: from /opt/tavelin/bin the first entry
    // reads /opt/tavelin/share/tavelin/manual/index.html.
    for (const char* candidate : {"../share/tavelin/manual/index.html", "../docs/manual/index.html",
                                  "../../docs/manual/index.html"})
      places += "\n" + QDir::cleanPath(fromStd((programFolder / candidate).string()));
    prompts_.ShowMessage(this, places);
    return;
  }
  prompts_.OpenAddress(QUrl(fromStd(ManualAddress(index, helpContext))));
}

void TForm1::showMessage(const char* englishText) {
  prompts_.ShowMessage(this, fromStd(translate(englishText)));
}

// --- The run page.

void TForm1::SetDestinationControls(bool includingProjectName) {
  const bool enabled = cbConvertToDestinationFolder->isChecked();
  // ImportTabShow passes false and so leaves the project name's controls in the state they have.
  if (includingProjectName) {
    lblDestinationProjectName->setEnabled(enabled);
    editDestinationProjectName->setEnabled(enabled);
  }
  lblDestinationFolder->setEnabled(enabled);
  DestinationFolder->setEnabled(enabled);
  SCButton1->setEnabled(enabled);
}

// Each visit to the page proposes the destination and the program range anew from the file name,
// replacing what was typed there before.
void TForm1::ImportTabShow() {
  SetDestinationControls(false);
  SetDestinationProjectFolder();
  SetRangeProgramsControls();
  FillProgramRangeControls();
  ImportFileName->setFocus();
}

void TForm1::ImportFileNameChange() {
  // showSettings also changes the text while another page is shown. Nothing is lost by returning,
  // since ImportTabShow makes the same proposals when the page opens.
  if (PageControl->currentWidget() != ImportTab) return;
  SetDestinationProjectFolder();
  FillProgramRangeControls();
}

void TForm1::SetDestinationProjectFolder() {
  std::optional<DestinationProposal> proposal =
      ProposeDestination(ImportFileName->text().toStdString());
  // Without a proposal the project name and folder on show stay as they are.
  if (!proposal) return;
  editDestinationProjectName->setText(fromStd(proposal->ProjectName));
  DestinationFolder->setText(fromStd(proposal->Folder));
}

void TForm1::FillProgramRangeControls() {
  // Unlike the destination, the range is cleared first, so a file that gives no range leaves both
  // fields empty. The log page's range fields are not cleared and keep their last values.
  edtProgramConvertRangeFrom->clear();
  edtProgramConvertRangeTo->clear();
  ProgramRange range = ProposeProgramRange(ImportFileName->text().toStdString());
  if (range.To.empty()) return;
  edtProgramConvertRangeFrom->setText(fromStd(range.From));
  edtProgramConvertRangeTo->setText(fromStd(range.To));
  edtRangeProgramsLogFrom->setText(fromStd(range.From));
  edtRangeProgramsLogTo->setText(fromStd(range.To));
}

QString TForm1::dialogStartFolder() const {
  return lastDialogFolder_.isEmpty() ? QDir::homePath() : lastDialogFolder_;
}

void TForm1::SCButton2Click() {
  QFileDialog dialog(this);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix("ovp");
  dialog.setNameFilter(kOpenFileFilter);
  const QString current = ImportFileName->text();
  if (current.isEmpty()) {
    dialog.setDirectory(dialogStartFolder());
  } else {
    dialog.setDirectory(QFileInfo(current).absolutePath());
    dialog.selectFile(QFileInfo(current).fileName());
  }
  if (prompts_.ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
  lastDialogFolder_ = QFileInfo(chosen).absolutePath();
  ImportFileName->setText(chosen);
  if (chosen.isEmpty()) return;
  // setText has already led to these proposals if the text changed. Choosing the same file again
  // emits no textChanged, so they are made here in any case.
  SetDestinationProjectFolder();
  FillProgramRangeControls();
  ProcessBtn->setFocus();
}

void TForm1::SCButton1Click() {
  QFileDialog dialog(this);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  const QFileInfo location(DestinationFolder->text());
  // A destination that does not exist yet, or an empty field, cannot be opened, so the dialog then
  // starts in the last used folder.
  dialog.setDirectory(location.isDir() ? location.absoluteFilePath() : dialogStartFolder());
  if (prompts_.ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
  // The choice is itself a folder, so it is remembered whole; after a file dialog the folder
  // around the file is kept.
  lastDialogFolder_ = chosen;
  DestinationFolder->setText(chosen);
}

void TForm1::cbConvertToDestinationFolderClick() {
  if (!cbConvertToDestinationFolder->isChecked() &&
      prompts_.ExecDialog(*questionForm_) == QDialog::Accepted)
    cbConvertToDestinationFolder->setChecked(true);
  SetDestinationControls(true);
}

void TForm1::SetRangeProgramsControls() {
  const bool enabled = cbProgramsConvertRange->isChecked();
  for (QWidget* control :
       std::initializer_list<QWidget*>{lblProgramConvertRangeFrom, lblProgramConvertRangeTo,
                                       edtProgramConvertRangeFrom, edtProgramConvertRangeTo})
    control->setEnabled(enabled);
}

void TForm1::cbConvertEmptyFormsCloseUp() {
  // The control at kConvertEmptyFormsRule must be a combo box, so that constant has to follow if
  // the rule changes its place in the list.
  auto* list = qobject_cast<QComboBox*>(ruleControls_[kConvertEmptyFormsRule]);
  if (list->currentIndex() == kNewLogicUnitItem) showMessage(kNewLogicUnitNote);
}

// --- The run.

void TForm1::setRunControlsEnabled(bool enabled) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{ImportFileName, SCButton2, ProcessBtn, SCButton7,
                                       cbProgramsConvertRange, cbConvertToDestinationFolder})
    control->setEnabled(enabled);
  if (enabled) {
    // The destination and range controls follow their check boxes again.
    SetDestinationControls(true);
    SetRangeProgramsControls();
  } else {
    // While the page is locked these go off whatever their check boxes say.
    for (QWidget* control :
         std::initializer_list<QWidget*>{SCButton1, editDestinationProjectName, DestinationFolder,
                                         edtProgramConvertRangeFrom, edtProgramConvertRangeTo})
      control->setEnabled(false);
  }
  EnableDisableMainLinks(enabled);
}

void TForm1::ProcessBtnClick() {
  // A second run would replace run_ while the worker still uses the first one.
  if (RunInProgress()) return;
  run_ = std::make_unique<ConversionRun>();
  run_->Observer = observer_.get();
  run_->Texts = &texts_;
  // The controls are read here, on the window's thread, because widgets must not be touched from
  // the worker.
  run_->Settings = settingsFromControls();
  run_->Options = runOptionsFromControls();
  // Only the copy is pointed at this window's store; services_ stays as it was passed in. The
  // lambda below then takes its own copy, since this local is gone when the worker runs.
  RunServices services = services_;
  services.Store = &store_;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  setRunControlsEnabled(false);
  // run_ keeps the ownership. The plain pointer stays valid because run_ is reset only in
  // runFinished, after the join.
  ConversionRun* run = run_.get();
  worker_ = QThread::create(
      [this, run, services] { workerResult_ = RunConversion(*run, runState_, services); });
  worker_->setObjectName("ConversionWorker");
  // The window lives on another thread than the one that emits finished, so Qt queues the call and
  // runFinished runs on the window's thread.
  connect(worker_, &QThread::finished, this, &TForm1::runFinished);
  worker_->start();
}

void TForm1::showProgress(int position, int maximum, int programCounter) {
  // The range is set before the value, which is measured against it. A maximum of 0 from a run
  // gives Qt's busy display.
  if (maximum >= 0) ProgressBar->setRange(0, maximum);
  // QProgressBar ignores a value beyond its range, so position 12 with a maximum of 10 is shown as
  // 10 instead of leaving the bar where it was.
  ProgressBar->setValue(std::min(position, ProgressBar->maximum()));
  SCLabel34->setText(QString::number(programCounter));
}

void TForm1::runFinished() {
  // finished is emitted shortly before the thread has really ended, and deleting a QThread that
  // still runs ends the program, so it is joined first.
  worker_->wait();
  delete worker_;
  worker_ = nullptr;
  setRunControlsEnabled(true);
  QApplication::restoreOverrideCursor();
  const RunResult result = workerResult_;
  if (result == RunResult::Aborted) {
    ProgressBar->setValue(0);
    SCLabel34->clear();
  }
  if (result == RunResult::Completed) {
    // The results are moved into the objects the log view was built on; only then may it rebuild
    // its nodes, and only after that may the tree be refreshed.
    shownLog_ = std::move(run_->ConversionLog);
    shownStatus_ = std::move(run_->ProgramStatusList);
    logView_->ShowRunResult();
    showLogTree();
  }
  run_.reset();
  // closeEvent refused this close while the run went on, so it is repeated here in place of
  // opening the log page.
  if (closeRequested_) {
    close();
  } else if (result == RunResult::Completed || result == RunResult::ShowLog) {
    showPage(LogTab);
  }
  emit runEnded(result);
}

}  // namespace tavelin::gui
