#pragma once

// The program as the desktop knows it.
namespace rt {

// Gives the process the program's identity, once the toolkit is set up and
// before any window is made: its application id (TAVIK_APP_ID, which names
// its desktop entry), its name, and its windows' class. The desktop's media
// controls, the sound server and the window list then show the program by
// its own name and desktop entry.
void take_application_identity();

}  // namespace rt
