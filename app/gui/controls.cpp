/*
 * Draws the window's small pictures with QPainter instead of loading image files, and gives two
 * widgets the behaviour they add to Qt's own. HelpIcon swaps between the two sizes of HelpPicture
 * as the pointer enters and leaves, and reports a click through a signal that carries its help
 * context.
 */
#include "controls.h"

#include <QMouseEvent>
#include <QPainter>

namespace tavelin::gui {

namespace {

// Both circles are drawn in a box of this one size, so growing under the pointer does not move the
// layout.
constexpr int kHelpIconBox = 22;
constexpr int kSmallDiameter = 16;
constexpr int kLargeDiameter = 21;
const QColor kHelpGreen(122, 163, 0);
const QColor kHelpGreenHover(139, 128, 0);

}  // namespace

QPixmap HelpPicture(bool large) {
  QPixmap picture(kHelpIconBox, kHelpIconBox);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const int diameter = large ? kLargeDiameter : kSmallDiameter;
  // Centres the circle: the small one starts at (22 - 16) / 2 = 3, the large one at 0.5, which is
  // why the division is in floating point.
  const QRectF circle((kHelpIconBox - diameter) / 2.0, (kHelpIconBox - diameter) / 2.0, diameter,
                      diameter);
  painter.setPen(Qt::NoPen);
  painter.setBrush(large ? kHelpGreenHover : kHelpGreen);
  painter.drawEllipse(circle);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(large ? 15 : 11);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(circle, Qt::AlignCenter, "?");
  return picture;
}

QPixmap RefreshPicture(bool hover) {
  QPixmap picture(kHelpIconBox, kHelpIconBox);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(hover ? kHelpGreenHover : kHelpGreen);
  painter.drawEllipse(QRectF(1, 1, kHelpIconBox - 2, kHelpIconBox - 2));
  // A white arrow turning clockwise around the centre, its head at the top right.
  const QRectF arc(6, 6, kHelpIconBox - 12, kHelpIconBox - 12);
  painter.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. The arc runs
  // from 60 to 350 degrees, and the gap lies at the right, beside the arrow head.
  painter.drawArc(arc, 60 * 16, 290 * 16);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  const QPointF head[] = {{13.0, 3.5}, {17.5, 7.5}, {12.0, 9.5}};
  painter.drawPolygon(head, 3);
  return picture;
}

QPixmap ProgramIcon(int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // The shapes are laid out on a 64 by 64 grid and scaled: at size 32, s is 0.5 and the outer
  // square spans 1 to 31.
  const qreal s = size / 64.0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(139, 128, 0));
  painter.drawRoundedRect(QRectF(2 * s, 2 * s, 60 * s, 60 * s), 12 * s, 12 * s);
  painter.setBrush(QColor(152, 203, 0));
  painter.drawRoundedRect(QRectF(6 * s, 6 * s, 52 * s, 52 * s), 9 * s, 9 * s);
  // Three steps rising to the right: the wizard's three steps.
  painter.setBrush(Qt::white);
  // The three bars share a bottom edge at 50 on the grid: 38 + 12, 28 + 22 and 16 + 34.
  painter.drawRect(QRectF(13 * s, 38 * s, 11 * s, 12 * s));
  painter.drawRect(QRectF(26 * s, 28 * s, 11 * s, 22 * s));
  painter.drawRect(QRectF(39 * s, 16 * s, 11 * s, 34 * s));
  return picture;
}

HelpIcon::HelpIcon(int helpContext, QWidget* parent) : QLabel(parent), helpContext_(helpContext) {
  setToolTip("Help");
  setFixedSize(kHelpIconBox, kHelpIconBox);
  setAlignment(Qt::AlignCenter);
  showPicture(false);
}

void HelpIcon::showPicture(bool large) {
  large_ = large;
  setPixmap(HelpPicture(large));
  setCursor(large ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void HelpIcon::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  showPicture(true);
}

void HelpIcon::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  showPicture(false);
}

void HelpIcon::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A widget that took the press also gets the release when the pointer has left it, so dragging
  // off the icon cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit helpRequested(helpContext_);
}

// The signal follows the base call, so a slot runs after Qt has handled the closing.
void CloseUpComboBox::hidePopup() {
  QComboBox::hidePopup();
  emit closedUp();
}

}  // namespace tavelin::gui
