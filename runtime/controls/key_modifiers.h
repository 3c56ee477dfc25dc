#pragma once

#include <gdk/gdk.h>

namespace rt {

// The modifiers the run time's own keys are told apart by: Ctrl, Shift and
// Alt. Caps Lock, Num Lock and the others do not count.
inline guint key_modifiers(const GdkEventKey& key) {
    return key.state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK);
}

}  // namespace rt
