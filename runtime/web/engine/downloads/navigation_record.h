#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace rt {

// Who started a view's recent navigations, the page or the person, by
// address (its fragment left out). The latest navigation to an address says
// who asked for it; a page starts navigations all the time, so only the last
// few are kept.
class NavigationRecord {
  public:
    static constexpr std::size_t kRemembered = 32;

    void note(std::string_view address, bool by_person);
    // Whether the latest navigation to the address was the person's.
    bool asked_by_person(std::string_view address);
    // Whether the person asked for the address; one click, one download: the
    // page cannot start the same address again on it.
    bool take_person_request(std::string_view address);

  private:
    struct Navigation {
        std::string address;
        bool by_person = false;
    };
    std::deque<Navigation>::iterator find(std::string_view address);

    std::deque<Navigation> navigations_;
};

// The address without its fragment: a page's own jump within it is the same
// navigation.
std::string without_fragment(std::string_view address);

}  // namespace rt
