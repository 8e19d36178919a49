/*
 * Supplies the window's whole look as one constant Qt style sheet. Its rules find widgets by
 * object name, such as #Banner, by class, and by the dynamic properties "role" and "wizardButton",
 * so a widget gets its special look only if the code that builds it sets the same strings.
 */
#include "window_style.h"

namespace tavelin::gui {

// Qt matches property selectors when a widget is polished: changing "role" on a widget already
// styled has no visible effect until its style is unpolished and polished again. A misspelt role
// raises no error; the widget just falls back to the general rules.
QString WindowStyleSheet() {
  // Order matters between equally specific rules: QLabel:disabled ties with QLabel[role="lead"]
  // and wins because it comes later, so moving it up would leave disabled labels in their normal
  // colour. Rules under #Banner and #Footer outrank it through the object name and therefore carry
  // disabled colours of their own. Some colours repeat constants of the header and must change
  // with them: #8b8000 is (139, 128, 0), kCurrentStepColour, and #98cb00 is (152, 203, 0),
  // kEnabledFrameColour.
  return QStringLiteral(R"(
#Background { background: #e9ecdf; }
#MainColumn { background: #ffffff; border-left: 1px solid #d3d8c2; border-right: 1px solid #d3d8c2; }
#Banner {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #6f6600, stop:1 #8b8000);
  border-bottom: 4px solid #98cb00;
}
#Banner QLabel[role="bannerTitle"] { color: #ffffff; font-size: 26px; font-weight: bold; }
#Banner QLabel[role="bannerProduct"] { color: #e6f2c0; font-size: 15px; padding-bottom: 22px; }
#Banner QPushButton[role="link"] { color: #ffffff; font-size: 14px; border: none; padding: 4px 6px; }
#Banner QPushButton[role="link"]:hover { color: #d7f07a; text-decoration: underline; }
#Banner QLabel[role="linkSeparator"] { color: #c4be80; }
#Banner QPushButton[role="link"]:disabled, #Banner QLabel[role="linkSeparator"]:disabled { color: #a39a3c; }
#Footer { background: #eff6da; border-top: 1px solid #d3e3a4; }
#Footer QPushButton[role="link"] { color: #6f6600; border: none; padding: 2px 6px; }
#Footer QPushButton[role="link"]:hover { text-decoration: underline; }
#Footer QPushButton[role="link"]:disabled, #Footer QLabel[role="linkSeparator"]:disabled { color: #c9cdb8; }
#Footer QLabel { color: #8b8000; }
#PageControl, #PageControl QScrollArea, #PageControl QScrollArea > QWidget > QWidget { background: #ffffff; }
QLabel[role="pageTitle"] { color: #8b8000; font-size: 22px; font-weight: bold; }
QLabel[role="pageSubtitle"] { color: #6b6b60; font-size: 13px; }
QLabel[role="lead"] { font-size: 15px; color: #3b3b30; }
QLabel[role="body"] { font-size: 13px; color: #3b3b30; }
QLabel[role="sectionTitle"] { color: #8b8000; font-size: 16px; font-weight: bold; }
QLabel[role="startStep"] {
  font-size: 14px; color: #3b3b30; background: #f5f9e8; border-left: 4px solid #98cb00;
  padding: 8px 12px; margin-left: 10px;
}
QFrame[role="stepBanner"] { background: #f7f7f2; border: 1px solid #e4e4da; border-radius: 4px; }
QLabel[role="stepArrow"] { color: #c4be80; font-size: 16px; }
QFrame[role="group"] { background: #fbfcf7; border: 1px solid #dfe6c8; border-radius: 5px; }
QFrame[role="group"] QLabel { background: transparent; }
QLabel[role="groupTitle"] { color: #8b8000; font-size: 14px; font-weight: bold; }
QLabel[role="subTitle"] { color: #4f4a00; font-weight: bold; }
QLabel[role="note"] { color: #8a8a80; font-size: 11px; }
QLabel[role="programCounter"] { font-weight: bold; color: #4f4a00; }
QLabel[role="aboutProduct"] { color: #8b8000; font-size: 20px; font-weight: bold; }
QLabel:disabled, QCheckBox:disabled { color: #a8a8a0; }
QLineEdit { border: 1px solid #98cb00; border-radius: 3px; padding: 3px 5px; background: #ffffff; }
QLineEdit:disabled { border-color: #eff6da; background: #f8f8f4; color: #9a9a90; }
QPushButton[wizardButton="true"] {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #a7d61c, stop:1 #86b300);
  color: #ffffff; font-weight: bold; border: 1px solid #6f9400; border-radius: 4px;
  padding: 7px 18px; min-width: 120px;
}
QPushButton[wizardButton="true"]:hover { background: #98cb00; }
QPushButton[wizardButton="true"]:disabled { background: #d6dcc4; border-color: #c4caae; }
QProgressBar { border: 1px solid #c9d9a0; border-radius: 3px; background: #f3f6ea; }
QProgressBar::chunk { background: #98cb00; }
QTreeView { border: 1px solid #dfe6c8; }
QTreeView::item { padding: 3px 2px; }
QTreeView QHeaderView::section { background: #eff6da; border: none; border-right: 1px solid #d3e3a4; padding: 4px; }
)");
}

}  // namespace tavelin::gui
