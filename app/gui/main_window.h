// The main window: a three-step wizard (conversion rules, project and run, log) with a
// start page and an about page, switched only by buttons and links.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "conversion/run.h"
#include "log/log_export.h"
#include "log/log_view.h"
#include "project/run_command.h"
#include "shell/settings_store.h"
#include "shell/translation.h"
#include "window_prompts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QThread;
class QTreeView;
class QWidget;

namespace tavelin::gui {

class GuiRunObserver;
class LogTreeModel;
class TDestinationFolderQuestionForm;
class TReadManual_form;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // `services` lets tests replace the converters; the settings are those of the current
  // user's settings file, as the command line reads them.
  TForm1(const Translator& texts, WindowPrompts& prompts, RunServices services = {},
         QWidget* parent = nullptr);
  ~TForm1() override;

  bool RunInProgress() const { return worker_ != nullptr; }
  // The page that "Home" returns to; empty until About was first opened from a page.
  QString ReturnPage() const;
  TDestinationFolderQuestionForm& DestinationFolderQuestionForm() { return *questionForm_; }
  TReadManual_form& ReadManualForm() { return *readManualForm_; }
  // What the log page shows, as the command line's export would read it.
  const LogView& ShownLogView() const { return *logView_; }

  // Translates the captions of the window and its two dialogs.
  void Translate();
  void ReadUserSettings();
  void SaveUserSettings();
  void OpenManual(int helpContext);

 signals:
  // A click on Run has been handled to its end.
  void runEnded(tavelin::RunResult result);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Building the window.
  void buildWindow();
  QWidget* buildBanner();
  QWidget* buildFooter();
  QWidget* buildStartTab();
  QWidget* buildSettingsTab();
  QWidget* buildImportTab();
  QWidget* buildLogTab();
  QWidget* buildAboutTab();
  QWidget* buildSettingsGroup(const char* heading, int firstRule, int endRule);
  QWidget* buildSelectProjectSection();
  QWidget* buildProgressRow();
  QWidget* buildLogSelectors();
  QPushButton* addLink(const char* name, const char* caption, QWidget* parent);

  // Navigation.
  void showPage(QWidget* page);
  void pageShown(int index);
  void StartTabShow();
  void ImportTabShow();
  void LogTabShow();
  void MainLink_HomeClick();
  void MainLink_AboutClick();
  void MainLink_ManualClick();
  void EnableDisableMainLinks(bool enabled);

  // The run page.
  void ImportFileNameChange();
  void SCButton2Click();
  void SCButton1Click();
  void cbConvertToDestinationFolderClick();
  void SetDestinationControls(bool includingProjectName);
  void SetRangeProgramsControls();
  void SetDestinationProjectFolder();
  void FillProgramRangeControls();
  void cbConvertEmptyFormsCloseUp();
  QString dialogStartFolder() const;

  // The run.
  void ProcessBtnClick();
  void setRunControlsEnabled(bool enabled);
  void showProgress(int position, int maximum, int programCounter);
  void runFinished();

  // The log page.
  void showLogTree();
  void syncLogSelectors();
  void buildLogMenus();
  void translateLogMenus();
  // A right-button release over the tree, or Ctrl+P released anywhere in the window.
  bool asksForLogMenu(QObject* watched, QEvent* event) const;
  void LogTVMouseUp();
  void ExportLog(bool full);
  void reportExport(const LogExportOutcome& outcome, std::size_t lineCount);

  // Settings and run options as the controls hold them.
  ConversionSettings settingsFromControls() const;
  void showSettings(const ConversionSettings& settings);
  RunOptions runOptionsFromControls() const;

  void showMessage(const char* englishText);
  std::string translate(const std::string& text) const { return texts_.TranslateText(text); }

  const Translator& texts_;
  WindowPrompts& prompts_;
  RunServices services_;
  std::unique_ptr<GuiRunObserver> observer_;
  SettingsStore store_;
  RunCommandState runState_;
  std::unique_ptr<ConversionRun> run_;
  QThread* worker_ = nullptr;
  RunResult workerResult_ = RunResult::Stopped;
  bool closeRequested_ = false;
  bool translated_ = false;
  QString lastDialogFolder_;

  // What the log page shows: the log of the completed run.
  LogEntryList shownLog_;
  std::vector<TLogData_ViewBy> shownStatus_;
  std::unique_ptr<LogView> logView_;
  LogTreeModel* logModel_ = nullptr;

  TDestinationFolderQuestionForm* questionForm_ = nullptr;
  TReadManual_form* readManualForm_ = nullptr;

  QWidget* column_ = nullptr;
  QWidget* SCPanel11 = nullptr;
  QStackedWidget* PageControl = nullptr;
  QWidget* StartTab = nullptr;
  QWidget* SettingsTab = nullptr;
  QWidget* ImportTab = nullptr;
  QWidget* LogTab = nullptr;
  QWidget* AboutTab = nullptr;
  QPointer<QWidget> returnPage_;
  std::vector<QWidget*> links_;  // the six links and the four separators

  QPushButton* StartBtn = nullptr;
  QPushButton* SCButton6 = nullptr;  // continue to step 2
  QPushButton* SCButton7 = nullptr;  // back to the conversion rules
  QPushButton* SCButton8 = nullptr;  // exit
  QPushButton* ProcessBtn = nullptr;

  // The twelve conversion rules, in the order of their stored values.
  std::vector<QWidget*> ruleControls_;

  QLineEdit* ImportFileName = nullptr;
  QPushButton* SCButton2 = nullptr;  // browse for the project file
  QCheckBox* cbConvertToDestinationFolder = nullptr;
  QLabel* lblDestinationProjectName = nullptr;
  QLineEdit* editDestinationProjectName = nullptr;
  QLabel* lblDestinationFolder = nullptr;
  QLineEdit* DestinationFolder = nullptr;
  QPushButton* SCButton1 = nullptr;  // browse for the destination folder
  QCheckBox* cbProgramsConvertRange = nullptr;
  QLabel* lblProgramConvertRangeFrom = nullptr;
  QLineEdit* edtProgramConvertRangeFrom = nullptr;
  QLabel* lblProgramConvertRangeTo = nullptr;
  QLineEdit* edtProgramConvertRangeTo = nullptr;
  QLabel* SCLabel34 = nullptr;
  QProgressBar* ProgressBar = nullptr;

  QComboBox* cbViewRange = nullptr;
  QComboBox* cbGroupByRange = nullptr;
  QComboBox* cbChangeRange = nullptr;
  QLineEdit* edtRangeProgramsLogFrom = nullptr;
  QLineEdit* edtRangeProgramsLogTo = nullptr;
  QTreeView* LogTV = nullptr;
  QMenu* PopupMenu1 = nullptr;  // expand, collapse and the exports: the grouped views
  QMenu* PopupMenu2 = nullptr;  // the exports: the lists
};

}  // namespace tavelin::gui
