// What the window tests share: prompts answered by the test, a private settings folder, a
// copy of the example project, and a window shown offscreen at a fixed size.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QStackedWidget>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include "main_window.h"
#include "window_prompts.h"

namespace tavelin::gui::testing {

inline QString qs(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

// Records every box and dialog; questions take their answers from `Answers` (the position of
// the button to choose), dialogs are handled by `OnDialog`.
class ScriptedPrompts : public WindowPrompts {
 public:
  QStringList Messages;
  QStringList Questions;  // "caption|text|button, button"
  std::deque<int> Answers;
  QStringList DialogsShown;  // object names, in order
  std::function<int(QDialog&)> OnDialog = [](QDialog& dialog) {
    dialog.reject();
    return dialog.result();
  };
  QList<QUrl> OpenedAddresses;
  QStringList MenusShown;  // object names, in order
  QString MenuChoice;      // the object name of the item to choose; empty: none

  void ShowMessage(QWidget*, const QString& text) override { Messages.append(text); }
  int AskWithButtons(QWidget*, PromptKind, const QString& caption, const QString& text,
                     const QStringList& buttonCaptions) override {
    Questions.append(caption + "|" + text + "|" + buttonCaptions.join(", "));
    if (Answers.empty()) return -1;
    int answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  int ExecDialog(QDialog& dialog) override {
    DialogsShown.append(dialog.objectName());
    return OnDialog(dialog);
  }
  QAction* ExecMenu(QMenu& menu, const QPoint&) override {
    MenusShown.append(menu.objectName());
    for (QAction* item : menu.actions())
      if (!MenuChoice.isEmpty() && item->objectName() == MenuChoice) return item;
    return nullptr;
  }
  void OpenAddress(const QUrl& address) override { OpenedAddresses.append(address); }
};

// A dialog handler that presses the named button, as a user would.
inline std::function<int(QDialog&)> PressButton(const char* buttonName) {
  return [buttonName](QDialog& dialog) {
    auto* button = dialog.findChild<QAbstractButton*>(buttonName);
    if (!button) return -1;
    button->click();
    return dialog.result();
  };
}

// A dialog handler that chooses the given file in a file dialog and closes any other dialog.
inline std::function<int(QDialog&)> ChooseFile(const QString& file) {
  return [file](QDialog& dialog) {
    auto* fileDialog = qobject_cast<QFileDialog*>(&dialog);
    if (!fileDialog) {
      dialog.reject();
      return dialog.result();
    }
    fileDialog->selectFile(file);
    dialog.accept();  // the file dialog checks the chosen name as its own button would
    return fileDialog->result();
  };
}

// The settings file of the windows made while this lives is private to it.
class PrivateSettingsFolder {
 public:
  PrivateSettingsFolder() { qputenv("XDG_CONFIG_HOME", folder_.path().toUtf8()); }
  std::filesystem::path Path() const { return folder_.path().toStdString(); }

 private:
  QTemporaryDir folder_;
};

// The example project, copied into a temporary folder: <temp>/Example/Example.ovp.
class ExampleProject {
 public:
  ExampleProject() {
    std::filesystem::copy(std::filesystem::path(TAVELIN_SOURCE_DIR) / "examples" / "Example",
                          Folder() / "Example", std::filesystem::copy_options::recursive);
  }
  std::filesystem::path Folder() const { return temp_.path().toStdString(); }
  std::filesystem::path Descriptor() const { return Folder() / "Example" / "Example.ovp"; }
  std::filesystem::path ProposedDestination() const { return Folder() / "Example_Converted"; }

 private:
  QTemporaryDir temp_;
};

inline void ShowForTest(QWidget& window) {
  window.resize(1280, 900);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
}

template <typename Control>
Control* Find(QWidget& window, const char* name) {
  auto* control = window.findChild<Control*>(name);
  if (!control) qFatal("no control named %s", name);
  return control;
}

inline QString CurrentPage(QWidget& window) {
  auto* pages = Find<QStackedWidget>(window, "PageControl");
  return pages->currentWidget()->objectName();
}

inline void Click(QWidget& window, const char* name) {
  QTest::mouseClick(Find<QWidget>(window, name), Qt::LeftButton);
}

}  // namespace tavelin::gui::testing
