// Renders every page of the window and both dialogs to PNG files, with the example project
// converted: the run page once while a run is under way, the log page in each of its four
// modes. Used by scripts/screenshots; the settings live in a temporary folder, so the user's
// own are never touched.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <iostream>

#include "dialogs.h"
#include "log/log_view.h"
#include "main_window.h"
#include "pipeline/driver.h"
#include "window_prompts.h"

namespace fs = std::filesystem;
using namespace tavelin;
using namespace tavelin::gui;

namespace {

constexpr int kPictureWidth = 1280;
constexpr int kPictureHeight = 900;
constexpr int kListedChange = 3;  // "New Control name": a list with columns of its own

// Answers every question with its first button and closes every dialog.
class FirstAnswerPrompts : public MessageBoxPrompts {
 public:
  void ShowMessage(QWidget*, const QString& text) override {
    std::cerr << "message: " << text.toStdString() << "\n";
  }
  int AskWithButtons(QWidget*, PromptKind, const QString&, const QString&,
                     const QStringList&) override {
    return 0;
  }
  int ExecDialog(QDialog&) override { return QDialog::Rejected; }
  void OpenAddress(const QUrl&) override {}
};

// Holds the run at one progress step until the picture of the run page is taken.
class PausingObserver : public RunObserver {
 public:
  PausingObserver(RunObserver& inner, int pauseAt) : inner_(inner), pauseAt_(pauseAt) {}
  void ShowMessage(const std::string& text) override { inner_.ShowMessage(text); }
  Answer AskYesNo(const std::string& c, const std::string& q) override {
    return inner_.AskYesNo(c, q);
  }
  Answer AskAbortIgnore(const std::string& c, const std::string& w) override {
    return inner_.AskAbortIgnore(c, w);
  }
  void Progress(int position, int maximum, int programCounter) override {
    inner_.Progress(position, maximum, programCounter);
    if (position < pauseAt_ || paused_) return;
    paused_ = true;
    Reached = true;
    Resume.acquire();
  }
  std::atomic<bool> Reached = false;
  QSemaphore Resume;

 private:
  RunObserver& inner_;
  int pauseAt_;
  bool paused_ = false;
};

void settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(20);
  }
}

bool save(QWidget& widget, const QDir& folder, const char* name) {
  settle();
  const QString file = folder.filePath(QString(name) + ".png");
  if (!widget.grab().save(file)) {
    std::cerr << "could not write " << file.toStdString() << "\n";
    return false;
  }
  std::cout << file.toStdString() << "\n";
  return true;
}

bool saveDialog(QDialog& dialog, const QDir& folder, const char* name) {
  dialog.show();
  bool saved = save(dialog, folder, name);
  dialog.hide();
  return saved;
}

void click(QWidget& window, const char* name) {
  QTest::mouseClick(window.findChild<QWidget*>(name), Qt::LeftButton);
  settle();
}

void choose(QWidget& window, const char* selector, int index) {
  window.findChild<QComboBox*>(selector)->setCurrentIndex(index);
  settle();
}

// The log page in its four modes: the program status the run leaves, a list filtered by a
// change, the grouping by tasks expanded, and the grouping by changes as built.
bool saveLogModes(QWidget& window, const QDir& folder) {
  bool ok = save(window, folder, "log-status");
  choose(window, "cbChangeRange", kListedChange);
  ok = save(window, folder, "log-list") && ok;
  choose(window, "cbChangeRange", 0);
  choose(window, "cbGroupByRange", kLogViewByTasks);
  window.findChild<QAction*>("Expandall1")->trigger();
  ok = save(window, folder, "log-tasks") && ok;
  choose(window, "cbGroupByRange", kLogViewByChanges);
  return save(window, folder, "log-changes") && ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::cerr << "usage: tavelin-gui-screenshots SOURCE_DIR OUTPUT_DIR\n";
    return 2;
  }
  const fs::path sourceDir = argv[1];
  QDir output(argv[2]);
  // A fixed folder, so that the paths in the pictures stay the same from one run to the next.
  const fs::path scratch = fs::path(QDir::tempPath().toStdString()) / "tavelin-screenshots";
  fs::remove_all(scratch);
  qputenv("XDG_CONFIG_HOME", (scratch / "config").string().c_str());
  const fs::path projects = scratch / "projects";
  fs::create_directories(projects);
  fs::copy(sourceDir / "examples" / "Example", projects / "Example", fs::copy_options::recursive);

  PausingObserver* pausing = nullptr;
  RunServices services;
  services.ProjectDriver = [&pausing](ConversionRun& run) {
    PausingObserver observer(*run.Observer, 3);
    pausing = &observer;
    RunObserver* window = run.Observer;
    run.Observer = &observer;
    ConvertProject(run);
    run.Observer = window;
  };
  FirstAnswerPrompts prompts;
  Translator english;
  TForm1 window(english, prompts, services);
  window.resize(kPictureWidth, kPictureHeight);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;

  bool ok = save(window, output, "start");
  click(window, "StartBtn");
  ok = save(window, output, "settings") && ok;
  click(window, "SCButton6");
  window.findChild<QLineEdit*>("ImportFileName")
      ->setText(QString::fromStdString((projects / "Example" / "Example.ovp").string()));
  ok = save(window, output, "run") && ok;
  ok = saveDialog(window.DestinationFolderQuestionForm(), output, "destination-question") && ok;

  click(window, "ProcessBtn");
  while (!pausing || !pausing->Reached) QApplication::processEvents(QEventLoop::AllEvents, 10);
  ok = save(window, output, "run-in-progress") && ok;
  pausing->Resume.release();
  while (window.RunInProgress()) QApplication::processEvents(QEventLoop::AllEvents, 10);
  settle();
  ok = saveLogModes(window, output) && ok;
  ok = saveDialog(window.ReadManualForm(), output, "read-manual") && ok;
  click(window, "MainLink_About");
  ok = save(window, output, "about") && ok;
  fs::remove_all(scratch);
  return ok ? 0 : 1;
}
