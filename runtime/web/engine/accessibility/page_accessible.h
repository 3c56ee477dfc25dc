#pragma once

#include <webkit2/webkit2.h>

namespace rt {

// The engine's view as screen readers meet it. The engine's own accessible
// object for a view is a nameless filler without the states of a usable
// control, so a screen reader calls the view "grayed" when the focus lands on
// it. The views of this type have an accessible object of their own instead:
// the frame of the page's document, named by the page's title (renamed with
// each new page), enabled, focusable and showing as the view is. The engine
// still puts the page's own tree inside it.
GType page_view_type();

}  // namespace rt
