#include "app/routines.h"

#include "runtime/style/visual_style.h"

namespace app {

void start_up_routine() {}

void exit_routine() {}

void apply_program_style() {
    rt::apply_visual_style(rt::ColourScheme::olive);
}

}  // namespace app
