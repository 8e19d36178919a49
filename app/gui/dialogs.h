// The two small modal dialogs of the window.
#pragma once

#include <QDialog>

namespace tavelin::gui {

// Places a window in the middle of its screen.
void CenterOnScreen(QWidget& window);

// Recommends a new destination project when the user unchecks it. Accepted means "Yes, keep
// the source unchanged"; rejected means the source may be changed.
class TDestinationFolderQuestionForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDestinationFolderQuestionForm(QWidget* parent);

 protected:
  void showEvent(QShowEvent* event) override;
};

// Points to the manual each time the log page is shown. Its result is kOpenManual when the
// user asked for the manual.
class TReadManual_form : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kOpenManual = QDialog::Accepted;
  explicit TReadManual_form(QWidget* parent);

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace tavelin::gui
