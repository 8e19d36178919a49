// Small controls of the window that Qt does not have as such.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPixmap>

namespace tavelin::gui {

// A question mark beside a setting: a click opens the manual at its help context; under
// the pointer it grows and shows the hand cursor.
class HelpIcon : public QLabel {
  Q_OBJECT

 public:
  HelpIcon(int helpContext, QWidget* parent);
  int HelpContext() const { return helpContext_; }
  bool ShowsLargePicture() const { return large_; }

 signals:
  void helpRequested(int helpContext);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void showPicture(bool large);

  int helpContext_;
  bool large_ = false;
};

// A drop-down list that tells when its list closes, whatever was chosen.
class CloseUpComboBox : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;
  void hidePopup() override;

 signals:
  void closedUp();
};

// The question-mark picture of a help icon, small or large.
QPixmap HelpPicture(bool large);
// The picture of the log page's refresh image; brighter under the pointer.
QPixmap RefreshPicture(bool hover);
// The program's icon, drawn at the given size.
QPixmap ProgramIcon(int size);

}  // namespace tavelin::gui
