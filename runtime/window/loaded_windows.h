#pragma once

#include "runtime/description/window_description.h"
#include "runtime/window/built_window.h"

// The one way into the run time's windows from outside window.cpp: the test
// hooks look at a loaded window's controls through it.
namespace rt {

// The most recently loaded window of the description that still exists, or nullptr.
BuiltWindow* find_loaded(const WindowDescription& description);

}  // namespace rt
