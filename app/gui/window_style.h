// The look of the main window: its fixed sizes, colours and style sheet.
#pragma once

#include <QColor>
#include <QString>

namespace tavelin::gui {

inline constexpr int kColumnWidth = 827;
inline constexpr int kBannerHeight = 84;
inline constexpr int kFooterHeight = 42;  // the banner and the footer take 126 pixels
inline constexpr int kMinimumWidth = 830;
inline constexpr int kMinimumHeight = 750;
inline constexpr int kRuleControlWidth = 220;
inline constexpr int kRangeEditWidth = 70;

// The step banner: the current step, the steps done and the steps to come.
inline const QColor kCurrentStepColour(139, 128, 0);
inline const QColor kEarlierStepColour(196, 190, 128);
inline const QColor kLaterStepColour(209, 209, 209);
// The frames of the run page's edits, enabled and disabled.
inline const QColor kEnabledFrameColour(152, 203, 0);
inline const QColor kDisabledFrameColour(239, 246, 218);

QString WindowStyleSheet();

}  // namespace tavelin::gui
