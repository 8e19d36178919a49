// The modal boxes and dialogs of the window go through one small interface, so that tests
// can answer them without hunting top-level widgets.
#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QUrl;
class QWidget;

namespace tavelin::gui {

enum class PromptKind { Information, Confirmation, Warning };

class WindowPrompts {
 public:
  virtual ~WindowPrompts() = default;
  // A message in a box with OK.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // A box with relabelled buttons; returns the position of the button chosen in
  // `buttonCaptions`, or -1 when the box was closed without one.
  virtual int AskWithButtons(QWidget* parent, PromptKind kind, const QString& caption,
                             const QString& text, const QStringList& buttonCaptions) = 0;
  // Shows a dialog modally and returns its result.
  virtual int ExecDialog(QDialog& dialog) = 0;
  // Opens a pop-up menu at a point of the screen; the item chosen, or null.
  virtual QAction* ExecMenu(QMenu& menu, const QPoint& position) = 0;
  // Opens an address (the manual) in the user's browser.
  virtual void OpenAddress(const QUrl& address) = 0;
};

// The real boxes: QMessageBox and QDialog::exec.
class MessageBoxPrompts : public WindowPrompts {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  int AskWithButtons(QWidget* parent, PromptKind kind, const QString& caption, const QString& text,
                     const QStringList& buttonCaptions) override;
  int ExecDialog(QDialog& dialog) override;
  QAction* ExecMenu(QMenu& menu, const QPoint& position) override;
  void OpenAddress(const QUrl& address) override;
};

}  // namespace tavelin::gui
