/*
 * Builds two modal dialogs in code, from the same bold text and button helpers, and centres each
 * on its screen whenever it is shown. Neither acts on the answer: a button only ends the dialog
 * with a result code, and the caller does the rest.
 */
#include "dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tavelin::gui {

namespace {

QLabel* boldText(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName("lblMessage");
  label->setWordWrap(true);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// The object name identifies the button apart from its caption, so the caption can change without
// affecting a lookup by name.
QPushButton* dialogButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  button->setMinimumHeight(32);
  return button;
}

}  // namespace

// Adding the area's origin keeps the window on its own screen when there are several: on a 1920
// wide screen that starts at x = 1920, a 560 wide window goes to 1920 + 680 = 2600. Without a
// screen the window stays where it is.
void CenterOnScreen(QWidget& window) {
  QScreen* screen = window.screen();
  if (!screen) return;
  const QRect area = screen->geometry();
  window.move(area.x() + (area.width() - window.width()) / 2,
              area.y() + (area.height() - window.height()) / 2);
}

// CustomizeWindowHint with only the title hint leaves out the close button. The caller sees
// Accepted for a new project and Rejected for changing the source.
TDestinationFolderQuestionForm::TDestinationFolderQuestionForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("DestinationFolderQuestionForm");
  setWindowTitle("Conversion destination folder");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(14);
  QLabel* text = boldText(
      "It is recommended to choose a new destination project, while leaving the original "
      "source unchanged.",
      this);
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
  QPushButton* yes = dialogButton(
      "btnYes", "Yes, I want to leave the source unchanged and convert to a new project", this);
  QPushButton* no = dialogButton(
      "btnNo", "No, I don't need to keep the source unchanged - make changes to source project",
      this);
  // Enter picks the answer that leaves the source unchanged.
  yes->setDefault(true);
  layout->addWidget(yes);
  layout->addWidget(no);
  connect(yes, &QPushButton::clicked, this, &QDialog::accept);
  connect(no, &QPushButton::clicked, this, &QDialog::reject);
  setFixedWidth(560);
}

// Centring waits for the show event, when the layout has given the dialog its size; in the
// constructor the height would not be settled yet.
void TDestinationFolderQuestionForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterOnScreen(*this);
}

TReadManual_form::TReadManual_form(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName("ReadManual_form");
  setWindowTitle("Read Manual");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(18);
  layout->addWidget(
      boldText("Please, read the Manual for more information about 'Change of behaviour' "
               "functionalities.",
               this));
  auto* buttons = new QHBoxLayout;
  QPushButton* open = dialogButton("btnOpenManual", "&Open Manual", this);
  QPushButton* close = dialogButton("btnClose", "&Close", this);
  open->setDefault(true);
  open->setMinimumWidth(130);
  close->setMinimumWidth(130);
  // The stretch takes the spare width and pushes both buttons to the right edge.
  buttons->addStretch();
  buttons->addWidget(open);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  // A result code of its own lets the caller tell this button from Close, which rejects just as
  // the title bar's close button does.
  connect(open, &QPushButton::clicked, this, [this] { done(kOpenManual); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  setFixedWidth(460);
}

void TReadManual_form::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterOnScreen(*this);
}

}  // namespace tavelin::gui
