#pragma once

#include <cstdint>

namespace rt {

// Whether a finished download wrote the whole file. The engine takes a
// connection that closed early for the end of the file; the length the
// service announced (0: none) says otherwise. A compressed answer (a
// Content-Encoding other than identity; nullptr: none) announces the
// compressed length, so it cannot be compared.
bool is_whole_file(std::uint64_t written, std::uint64_t announced, const char* content_encoding);

}  // namespace rt
