#pragma once

#include "runtime/built_window.h"
#include "runtime/window_description.h"

// The one way into the run time's windows from outside runtime.cpp: the test
// hooks look at a loaded window's controls through it.
namespace rt {

// The most recently loaded window of the description that still exists, or nullptr.
BuiltWindow* find_loaded(const WindowDescription& description);

}  // namespace rt
