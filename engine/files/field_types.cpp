/*
 * Maps a field type code to the data bytes it occupies after its flag byte; fixed-width types
 * ignore the declared size.
 */
#include "engine/files/field_types.h"

namespace cairn {

int PhysicalSize(uint8_t field_type, int size) {
  switch (field_type) {
    case TypeString:
      // A string declared 20 takes 21 bytes.
      return size + 1;
    case TypeBoolean:
    case TypeSmallInt:
    case TypeWord:
      return 2;
    case TypeDate:
    case TypeBlob:
    case TypeInteger:
    case TypeTime:
    case TypeLongWord:
      return 4;
    case TypeFloat:
    case TypeBCD:
    case TypeTimeStamp:
      return 8;
    case TypeExtended:
      return 10;
    default:  // code 0, bytes, var-bytes and unknown codes
      return size;
  }
}

}  // namespace cairn
