#pragma once

#include <glib.h>

#include <string>
#include <string_view>

#include "runtime/description/window_description.h"

namespace rt {

// How the web view's own message pages look: like the window around them.
struct PageLook {
    Rgb background;             // the window's face colour
    std::string font_families;  // comma-separated, as in the standard GUI font
    int font_pixels = 12;
};

// The text with &, <, >, ' and " written as HTML's character references.
std::string escaped(std::string_view text);

// The look of the program's windows: their face colour and the standard GUI
// font. Needs the toolkit to be set up.
PageLook window_look();

// Why a page the person asked for could not be loaded, in the terms a person
// can act on. Each kind has one row in the table of messages.
enum class LoadFailure {
    host_not_found,
    cannot_connect,
    proxy_refused,
    no_answer,
    untrusted_certificate,
    other,
};

// The kind of a load's error. A refused connection is the proxy's refusal
// when the address goes through a proxy (`through_proxy`), else the site's.
LoadFailure classify_load_failure(GQuark domain, int code, bool through_proxy);

// Whether classify_load_failure needs to know if the address goes through a proxy.
bool depends_on_proxy(GQuark domain, int code);

// The page shown in place of the one that failed: what went wrong, the site
// (host and port of `address`, or the address itself when it has none) and
// what to do.
std::string load_failure_page(LoadFailure failure, std::string_view address, const PageLook& look);

// The page shown in place of one whose web process has gone.
std::string stopped_page(const PageLook& look);

// The page shown in place of one that stopped answering and was ended.
std::string not_responding_page(const PageLook& look);

// The page shown in place of one that was ended for the memory it took.
std::string memory_ceiling_page(const PageLook& look);

}  // namespace rt
