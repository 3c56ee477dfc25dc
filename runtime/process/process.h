#pragma once

#include <string_view>

// The process the run time runs in: the program's exit routine and the end
// by a fatal error.
namespace rt {

using Routine = void (*)();

// The routine is called once when the program ends normally.
void register_exit_routine(Routine routine);

// The normal end: calls the registered exit routine, if any, once.
void call_exit_routine();

// From now on a fatal error is also reported in a message box: the toolkit is set up.
void report_fatal_errors_on_screen();

// Reports a fatal error in a message box, then ends the process with status -1
// without calling the exit routine.
[[noreturn]] void fatal_error(std::string_view message);

}  // namespace rt
