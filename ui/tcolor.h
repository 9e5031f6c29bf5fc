// Colours as the settings file stores them: a signed 32-bit number holding
// blue, green and red bytes (0x00BBGGRR), or a system colour (0xFF0000nn,
// negative) that the desktop's palette decides.
#pragma once

#include <QColor>
#include <cstdint>

namespace ombrel {

inline constexpr int32_t clWindow = static_cast<int32_t>(0xFF000005);
inline constexpr int32_t clWindowText = static_cast<int32_t>(0xFF000008);
inline constexpr int32_t clBtnFace = static_cast<int32_t>(0xFF00000F);

int32_t ColorToTColor(const QColor& color);
// System colours are taken from the application's palette.
QColor TColorToColor(int32_t value);

}  // namespace ombrel
