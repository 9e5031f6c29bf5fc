/*
 * Converts between QColor and the stored 0x00BBGGRR number. ColorToTColor drops alpha: pure red
 * gives 0x000000FF, which is 255.
 */
#include "ui/tcolor.h"

#include <QGuiApplication>
#include <QPalette>

namespace ombrel {

int32_t ColorToTColor(const QColor& color) {
  uint32_t bgr = static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
                 (static_cast<uint32_t>(color.blue()) << 16);
  return static_cast<int32_t>(bgr);
}

QColor TColorToColor(int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  // A set high byte marks a system colour. Its low byte picks a palette role, and any other value
  // falls back to the window colour.
  if ((bits & 0xFF000000u) == 0xFF000000u) {
    QPalette palette = QGuiApplication::palette();
    switch (bits & 0xFFu) {
      case 0x05:
        return palette.color(QPalette::Base);
      case 0x08:
        return palette.color(QPalette::Text);
      case 0x0F:
        return palette.color(QPalette::Button);
      default:
        return palette.color(QPalette::Window);
    }
  }
  return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                static_cast<int>((bits >> 16) & 0xFFu));
}

}  // namespace ombrel
