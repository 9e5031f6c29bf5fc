#include "ui/program_look.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace ombrel {

void ApplyProgramLook(QWidget& widget) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  widget.setFont(font);
  QPalette colours = widget.palette();
  colours.setColor(QPalette::Window, kProgramBackground);
  colours.setColor(QPalette::Base, kProgramBoxes);
  colours.setColor(QPalette::WindowText, kProgramText);
  colours.setColor(QPalette::Text, kProgramText);
  colours.setColor(QPalette::ButtonText, kProgramText);
  widget.setPalette(colours);
  widget.setAutoFillBackground(true);
}

}  // namespace ombrel
