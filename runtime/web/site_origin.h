#pragma once

#include <string>
#include <string_view>

namespace rt {

// The site an address belongs to, as "scheme://host" or
// "scheme://host:port": what the engine can open a connection to ahead of
// the first load. Empty for anything but an http or https address with a host.
std::string site_origin(std::string_view address);

}  // namespace rt
