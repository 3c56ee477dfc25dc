/*
 * Brings up the run time, hooks in the program's routines, opens the search window and runs the
 * event loop.
 */
#include "app/routines.h"
#include "runtime/process/process.h"
#include "runtime/window/window.h"
#include "search_window/search_window.h"

int main() {
    rt::initialise();
    app::start_up_routine();
    rt::register_exit_routine(app::exit_routine);
    rt::load_startup_window(search_window::description);
    rt::run_event_loop();
    return rt::end_normally();
}
