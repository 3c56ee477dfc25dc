/*
 * Remembers at most kRemembered navigations, oldest first, each under its address with the
 * fragment removed. note moves an address to the back with its latest by_person value and drops
 * the oldest once there are 33. take_person_request also erases the entry, so one person's request
 * admits only once.
 */
#include "runtime/web/engine/downloads/navigation_record.h"

#include <algorithm>

namespace rt {

std::string without_fragment(std::string_view address) {
    // With no '#', find gives npos and substr keeps the whole address; "a/b#c" becomes "a/b".
    return std::string(address.substr(0, address.find('#')));
}

std::deque<NavigationRecord::Navigation>::iterator NavigationRecord::find(
    std::string_view address) {
    return std::ranges::find(navigations_, without_fragment(address), &Navigation::address);
}

void NavigationRecord::note(std::string_view address, bool by_person) {
    // Erasing the earlier entry keeps one entry per address.
    if (auto found = find(address); found != navigations_.end()) navigations_.erase(found);
    navigations_.push_back({without_fragment(address), by_person});
    if (navigations_.size() > kRemembered) navigations_.pop_front();
}

bool NavigationRecord::asked_by_person(std::string_view address) {
    auto found = find(address);
    return found != navigations_.end() && found->by_person;
}

bool NavigationRecord::take_person_request(std::string_view address) {
    auto found = find(address);
    if (found == navigations_.end()) return false;
    bool by_person = found->by_person;
    navigations_.erase(found);
    return by_person;
}

}  // namespace rt
