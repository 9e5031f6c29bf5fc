/*
 * Gives every caller the same TRunValues, created on first call.
 */
#include "users/run_values.h"

namespace ombrel {

TRunValues& RunValues() {
  static TRunValues values;
  return values;
}

}  // namespace ombrel
