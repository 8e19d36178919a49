/*
 * Runs the window's modal boxes, dialogs and pop-up menus and hands the user's answer back as a
 * plain value. Boxes and dialogs run under a guard object that puts an arrow over a busy cursor
 * until they return.
 */
#include "window_prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace tavelin::gui {

namespace {

QMessageBox::Icon iconOf(PromptKind kind) {
  switch (kind) {
    case PromptKind::Confirmation:
      return QMessageBox::Question;
    case PromptKind::Warning:
      return QMessageBox::Warning;
    case PromptKind::Information:
      break;
  }
  return QMessageBox::Information;
}

// A box shown during a run must not wear the busy cursor.
class NormalCursorWhileShown {
 public:
  // The state is read once, before the arrow is pushed, so the destructor pops exactly one cursor
  // if one was pushed and the busy cursor beneath returns. A nested box finds the outer arrow and
  // stacks its own.
  NormalCursorWhileShown() : busy_(QApplication::overrideCursor() != nullptr) {
    if (busy_) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~NormalCursorWhileShown() {
    if (busy_) QApplication::restoreOverrideCursor();
  }
  NormalCursorWhileShown(const NormalCursorWhileShown&) = delete;
  NormalCursorWhileShown& operator=(const NormalCursorWhileShown&) = delete;

 private:
  bool busy_;
};

}  // namespace

void MessageBoxPrompts::ShowMessage(QWidget* parent, const QString& text) {
  NormalCursorWhileShown cursor;
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                  parent);
  box.exec();
}

int MessageBoxPrompts::AskWithButtons(QWidget* parent, PromptKind kind, const QString& caption,
                                      const QString& text, const QStringList& buttonCaptions) {
  NormalCursorWhileShown cursor;
  QMessageBox box(iconOf(kind), caption, text, QMessageBox::NoButton, parent);
  QList<QAbstractButton*> buttons;
  for (const QString& buttonCaption : buttonCaptions) {
    // Qt lets a lone reject button answer Esc, so with two captions dismissing the box yields 1,
    // the second position.
    QMessageBox::ButtonRole role =
        buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
    buttons.append(box.addButton(buttonCaption, role));
  }
  box.exec();
  // If no button was clicked, the search is for null, which the list never holds, so the result is
  // -1.
  return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

int MessageBoxPrompts::ExecDialog(QDialog& dialog) {
  NormalCursorWhileShown cursor;
  return dialog.exec();
}

QAction* MessageBoxPrompts::ExecMenu(QMenu& menu, const QPoint& position) {
  return menu.exec(position);
}

void MessageBoxPrompts::OpenAddress(const QUrl& address) {
  QDesktopServices::openUrl(address);
}

}  // namespace tavelin::gui
