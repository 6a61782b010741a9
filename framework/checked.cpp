/*
 * Throws for the header's arithmetic templates when a check fails.
 */
#include "framework/checked.h"

namespace checked {

void RaiseOverflow() { throw EIntOverflow("Arithmetic overflow"); }
void RaiseRange() { throw ERangeError("Range check error"); }

}  // namespace checked
