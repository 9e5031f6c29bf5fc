// The program's own look, shared by the main window and the record editor:
// Arial 13 pixels, green text on a pale green background, and lists, grids
// and boxes in a lighter green.
#pragma once

#include <QColor>

class QWidget;

namespace ombrel {

inline const QColor kProgramBackground(192, 220, 192);
inline const QColor kProgramBoxes(233, 245, 231);
inline const QColor kProgramText(0, 128, 0);

// Gives `widget` (and what it holds) the program's font and colours.
void ApplyProgramLook(QWidget& widget);

}  // namespace ombrel
