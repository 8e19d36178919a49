#include "window_translation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

namespace tavelin::gui {

namespace {

QString translated(const Translator& texts, const QString& text) {
  return QString::fromStdString(texts.TranslateText(text.toStdString()));
}

// Only a caption that changes is set again: a picture label has no text to lose.
template <typename Control>
void translateText(Control& control, const Translator& texts) {
  const QString text = translated(texts, control.text());
  if (text != control.text()) control.setText(text);
}

void translateItems(QComboBox& list, const Translator& texts) {
  for (int i = 0; i < list.count(); ++i) list.setItemText(i, translated(texts, list.itemText(i)));
}

}  // namespace

void TranslateWindow(QWidget& window, const Translator& texts, bool translateCaption) {
  if (translateCaption) window.setWindowTitle(translated(texts, window.windowTitle()));
  // The dialogs are children of the main window but windows of their own.
  auto ownedBy = [&window](const QWidget* control) { return control->window() == &window; };
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
    if (ownedBy(button)) translateText(*button, texts);
  for (QLabel* label : window.findChildren<QLabel*>())
    if (ownedBy(label)) translateText(*label, texts);
  for (QComboBox* list : window.findChildren<QComboBox*>())
    if (ownedBy(list)) translateItems(*list, texts);
  if (texts.LanguageCharset() == kShiftJisCharset) {
    QFont font = window.font();
    font.setFamilies({kJapaneseFontFamily, font.family()});
    window.setFont(font);
  }
}

}  // namespace tavelin::gui
