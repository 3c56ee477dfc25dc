#pragma once

#include <optional>
#include <string>

namespace rt {

// Hands an address to the desktop: its default handler for the address's
// scheme, or failing that the default application for HTML documents.
// True when one of them started.
bool open_with_desktop(const std::string& address);

// A variable this process set for itself and for the engine's processes that
// the desktop's programs are to get as the person had it: their value, or
// none when `persons_value` is empty.
void give_desktop_persons_value(const std::string& name, std::optional<std::string> persons_value);

}  // namespace rt
