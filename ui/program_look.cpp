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
  // Green text on what works; what is disabled keeps the style's faded
  // colour, so that it looks disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    colours.setColor(group, QPalette::WindowText, kProgramText);
    colours.setColor(group, QPalette::Text, kProgramText);
    colours.setColor(group, QPalette::ButtonText, kProgramText);
  }
  widget.setPalette(colours);
  widget.setAutoFillBackground(true);
}

}  // namespace ombrel
