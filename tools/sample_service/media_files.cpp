/*
 * Serves files from the media folder for /media/ requests, with single byte ranges. media_file
 * checks the relative name, reads the whole file into memory and lets requested_range turn the
 * Range header into a whole, part or unsatisfiable answer. It then builds a 200, 206 or 416
 * Response, with media_type choosing the Content-Type from the file's extension.
 */
#include "tools/sample_service/media_files.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace sample_service {
namespace {

struct TypeByExtension {
    std::string_view extension;
    std::string_view type;
};

// The first entry whose suffix matches wins; any other name gets application/octet-stream.
constexpr std::array<TypeByExtension, 5> kMediaTypes{{
    {".mp4", "video/mp4"},
    {".webm", "video/webm"},
    {".m3u8", "application/vnd.apple.mpegurl"},
    {".ts", "video/mp2t"},
    {".js", "text/javascript"},
}};

// The whole text must be digits: empty text, a sign, trailing characters or a value too large for
// size_t give nothing.
std::optional<std::size_t> parse_number(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return {};
    return value;
}

// Names are plain relative paths: no "..", no absolute path, nothing unusual.
bool safe_relative_path(std::string_view path) {
    // Any "..", even inside a name such as "a..b", is refused.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos) {
        return false;
    }
    return std::ranges::all_of(path, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-' || c == '/';
    });
}

}  // namespace

RangeAnswer requested_range(std::string_view header, std::size_t file_size) {
    using Kind = RangeAnswer::Kind;
    // For an empty file the whole range is {0, 0}, which has no bytes to cover.
    const RangeAnswer whole{Kind::whole, {0, file_size == 0 ? 0 : file_size - 1}};
    constexpr std::string_view kUnit = "bytes=";
    // Several ranges, or a unit other than bytes, are answered with the whole file.
    if (!header.starts_with(kUnit) || header.find(',') != std::string_view::npos) return whole;
    const std::string_view range_text = header.substr(kUnit.size());
    const std::size_t dash = range_text.find('-');
    if (dash == std::string_view::npos) return whole;
    const auto first = parse_number(range_text.substr(0, dash));
    const auto last = parse_number(range_text.substr(dash + 1));
    // Tells "bytes=5-", an open end, from "bytes=5-x", where a last value was given but is no
    // number and the header is ignored.
    const bool last_given = dash + 1 < range_text.size();
    if ((!first && !last) || (!last && last_given)) return whole;
    if (!first) {  // "-N": the last N bytes
        if (*last == 0 || file_size == 0) return {Kind::unsatisfiable, {}};
        // Suffix form, clamped to the file: with 100 bytes "-30" gives 70-99 and "-500" gives
        // 0-99.
        return {Kind::part, {file_size - std::min(*last, file_size), file_size - 1}};
    }
    if (last && *last < *first) return whole;  // not a valid range: ignored
    if (*first >= file_size) return {Kind::unsatisfiable, {}};
    // An end past the file is clamped: "bytes=90-200" on 100 bytes gives 90-99.
    return {Kind::part, {*first, last ? std::min(*last, file_size - 1) : file_size - 1}};
}

std::string_view media_type(std::string_view file_name) {
    for (const TypeByExtension& known : kMediaTypes) {
        if (file_name.ends_with(known.extension)) return known.type;
    }
    return "application/octet-stream";
}

Response media_file(const std::filesystem::path& folder, std::string_view relative_path,
                    std::string_view range_header) {
    if (!safe_relative_path(relative_path)) return Response::status_only(404, "Not Found");
    std::ifstream file(folder / relative_path, std::ios::binary);
    if (!file) return Response::status_only(404, "Not Found");
    // The whole file is held in memory, so the range is cut from this string rather than read from
    // disk.
    const std::string content{std::istreambuf_iterator<char>(file), {}};

    const RangeAnswer answer = requested_range(range_header, content.size());
    if (answer.kind == RangeAnswer::Kind::unsatisfiable) {
        Response response = Response::status_only(416, "Range Not Satisfiable");
        response.extra_headers.emplace_back("Content-Range",
                                            "bytes */" + std::to_string(content.size()));
        return response;
    }
    const ByteRange& range = answer.range;
    Response response = Response::with_body(
        content.empty() ? content : content.substr(range.first, range.last - range.first + 1));
    response.content_type = std::string(media_type(relative_path));
    response.extra_headers.emplace_back("Accept-Ranges", "bytes");
    // Only a partial answer gets 206 and a Content-Range such as "bytes 70-99/100"; a whole answer
    // stays 200.
    if (answer.kind == RangeAnswer::Kind::part) {
        response.status = 206;
        response.reason = "Partial Content";
        response.extra_headers.emplace_back(
            "Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                 std::to_string(range.last) + "/" + std::to_string(content.size()));
    }
    return response;
}

}  // namespace sample_service
