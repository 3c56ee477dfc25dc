#pragma once

#include "runtime/description/window_description.h"
#include "runtime/text/text.h"

// The windowing run time as the program sees it. Windows are named by their
// description; controls by the typed constant their window's table names them
// with, so each call takes only the kinds it works on. Naming a window that is
// not loaded, or a control its window lacks, is a fatal error
// (runtime/process/process.h).
// Everything runs on the GUI thread.
namespace rt {

// Sets up the toolkit, makes the program file's folder the working directory
// and creates the hidden owner window. Does not return on failure.
void initialise();

// Builds the start-up window, delivers its created, moved and size-changed
// events in that order and shows it. Does not return on failure.
void load_startup_window(const WindowDescription& window);

// Runs until no program window remains; returns at once if none exists.
void run_event_loop();

// Loads a window; modal: disables the other program windows and returns only
// after the new window has been destroyed. False when it could not be created.
bool load_window(const WindowDescription& window, bool modal);

// The normal end: calls the exit routine once and releases the run time.
// Returns the exit status, 0.
int end_normally();

// Client area of a loaded window, 0 x 0 while minimised.
int client_width(const WindowDescription& window);
int client_height(const WindowDescription& window);

// Resize a control of any kind at once, keeping its place; the value is
// clamped to 0 ... 32627, the largest size the window system keeps.
void set_width(const WindowDescription& window, ControlId control, int width);
void set_height(const WindowDescription& window, ControlId control, int height);

// A fresh copy of an edit box's whole text in the system code page, or no text when empty.
Text read_text(const WindowDescription& window, control::EditBox edit_box);

// Stores a copy of the address in a web view and starts loading it there.
void write_address(const WindowDescription& window, control::WebView web_view, const char* address);

}  // namespace rt
