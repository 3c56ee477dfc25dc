/*
 * Both routines are empty; the run time calls them at start and end.
 */
#include "app/routines.h"

namespace app {

void start_up_routine() {}

void exit_routine() {}

}  // namespace app
