#pragma once

#include <QFont>

namespace nimbra::ui {

// The three designs of the system font the views ask for.
//  - standard: Inter when installed, otherwise the desktop's general font.
//  - rounded: Linux desktops ship no rounded face of their interface font,
//    so it is the standard family; the name keeps the views' intent visible.
//  - monospaced: the desktop's fixed-width font. Views that want digits of
//    equal width (timers, percentages) take this design: Qt 6.4 cannot turn
//    on Inter's tabular-figures feature.
enum class FontDesign { standard, rounded, monospaced };

// The interface font at `points` in device-independent pixels (one point of
// the layout is one pixel at Qt's logical 96 dpi), so a 12 pt label is as
// tall here as the layout expects.
QFont uiFont(double points, QFont::Weight weight = QFont::Normal,
             FontDesign design = FontDesign::standard);

// `font` with letters spread by `points` (tracking), in absolute pixels.
QFont withTracking(QFont font, double points);

// The family chosen for the standard design (for tests and diagnostics).
QString standardFamily();

}  // namespace nimbra::ui
