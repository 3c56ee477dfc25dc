/*
 * Keeps the distinct holders in a vector, and switches both suspensions only on the first hold and
 * after the last let-go.
 */
#include "runtime/web/engine/desktop/screen_awake.h"

#include <algorithm>

namespace rt {

void ScreenAwake::hold(const void* holder, guint32 window) {
    if (std::ranges::find(holders_, holder) != holders_.end()) return;
    holders_.push_back(holder);
    if (holders_.size() > 1) return;
    x_screen_saver_.suspend();
    session_.hold(window);
}

void ScreenAwake::let_go(const void* holder) {
    // Letting go for a holder that was never holding, or one of several, changes nothing.
    if (std::erase(holders_, holder) == 0 || !holders_.empty()) return;
    x_screen_saver_.resume();
    session_.let_go();
}

}  // namespace rt
