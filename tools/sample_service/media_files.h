#pragma once
// The play pages' clips and player script, served from a folder as a web server
// serves static files: by extension a Content-Type, and single byte ranges
// ("Range: bytes=..."), which media players ask for to read a file's index
// and to seek.

#include "tools/sample_service/http_server.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace sample_service {

struct ByteRange {
    std::size_t first = 0;
    std::size_t last = 0;  // inclusive
};

struct RangeAnswer {
    // whole: no Range header, or one that is not a single valid byte range (a
    // server may ignore what it does not support); part: 206 with `range`;
    // unsatisfiable: 416.
    enum class Kind { whole, part, unsatisfiable };
    Kind kind = Kind::whole;
    ByteRange range;
};

// What to send of a file of the given size for a Range header.
RangeAnswer requested_range(std::string_view range_header, std::size_t file_size);

// The Content-Type for a file name, by its extension.
std::string_view media_type(std::string_view file_name);

// The file at relative_path under folder: 200 with all of it, 206 with the part
// asked for, 416 for a range beyond its end, 404 for a name that is missing or
// leaves the folder.
Response media_file(const std::filesystem::path& folder, std::string_view relative_path,
                    std::string_view range_header);

}  // namespace sample_service
