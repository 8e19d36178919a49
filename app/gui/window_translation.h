// Translates the captions of a window into the user's language.
#pragma once

#include "shell/translation.h"

class QWidget;

namespace tavelin::gui {

// The font family that shows Japanese text.
inline constexpr const char* kJapaneseFontFamily = "Noto Sans CJK JP";

// Buttons, labels and check boxes get their captions translated, lists their items; with a
// Japanese language file every text of the window gets a font that shows Japanese. The
// window caption is translated only for dialogs: the main window keeps the product's name.
void TranslateWindow(QWidget& window, const Translator& texts, bool translateCaption);

}  // namespace tavelin::gui
