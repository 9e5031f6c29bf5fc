/*
 * Function-local statics give one fixed instance and one mutable process-wide instance.
 */
#include "engine/core/format_settings.h"

namespace cairn {

const TFormatSettings& TFormatSettings::Fixed() {
  static const TFormatSettings fixed;
  return fixed;
}

TFormatSettings& TFormatSettings::Process() {
  static TFormatSettings process;
  return process;
}

}  // namespace cairn
