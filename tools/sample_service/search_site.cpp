/*
 * Routes each request by its path to a page, a beacon answer, a media file or a 404. Paths are
 * compared without regard to case, except the /media/ prefix. Search and play requests take the
 * film name from the k query value. Its GB18030 bytes are decoded into UTF-8 for the page text,
 * and percent-encoded again for links. Pages are built in UTF-8, and html converts them to code
 * page 936 only as they become a response body. Special film names turn the results into fault
 * pages, and on a play page the row number picks the clip.
 */
#include "tools/sample_service/search_site.h"

#include "tools/sample_service/media_files.h"
#include "tools/sample_service/pages.h"
#include "tools/sample_service/text_codec.h"

#include <glib.h>

#include <array>
#include <charconv>
#include <memory>
#include <string_view>

namespace sample_service {
namespace {

constexpr std::size_t kBigPageSize = 50 * 1000 * 1000;
constexpr int kPopupCount = 50;
constexpr std::chrono::milliseconds kSlowAnswerDelay{3000};

constexpr std::array<Clip, 3> kClipsByRow{{
    {"mp4", "clip.mp4", false},
    {"webm", "clip.webm", false},
    {"hls", "hls/index.m3u8", true},
}};
constexpr Clip kUnplayableClip{"broken", "broken.mp4", false};
constexpr Clip kBenchmarkClip{"720p30", "720p30.mp4", false};
constexpr std::string_view kMediaPrefix = "/media/";

struct Target {
    std::string_view path;
    std::string_view query;
};

// Splits "/p?q" or the absolute form "http://host/p?q" that a proxy receives.
Target split_target(std::string_view target) {
    const std::size_t scheme_end = target.find("://");
    if (scheme_end != std::string_view::npos && scheme_end < target.find_first_of("/?")) {
        const std::size_t path_start = target.find_first_of("/?", scheme_end + 3);
        target = path_start == std::string_view::npos ? std::string_view{"/"}
                                                      : target.substr(path_start);
    }
    const std::size_t query_start = target.find('?');
    if (query_start == std::string_view::npos) return {target, {}};
    return {target.substr(0, query_start), target.substr(query_start + 1)};
}

// Paths are matched without regard to case, as the service's own server does.
bool same_path(std::string_view path, std::string_view expected) {
    // Comparing sizes first lets the case-blind compare read exactly size bytes from two views
    // that need not end in a terminator.
    return path.size() == expected.size() &&
           g_ascii_strncasecmp(path.data(), expected.data(), path.size()) == 0;
}

// A missing k yields an empty name and an empty query_value.
FilmName film_from_query(std::string_view query) {
    const std::string bytes = decode_query_value(find_query_value(query, "k").value_or(""));
    return {gb18030_to_utf8(bytes), percent_encode(bytes)};
}

std::string query_text(std::string_view query, std::string_view key) {
    return gb18030_to_utf8(decode_query_value(find_query_value(query, key).value_or("")));
}

Response html(const std::string& utf8_page) {
    return Response::with_body(utf8_to_cp936_html(utf8_page));
}

// Produces the big page block by block while it is sent: head, rows until the
// size is reached, tail.
Response big_results_page(const FilmName& film) {
    Response response;
    // The closure keeps its counters between calls. sent counts UTF-8 bytes before conversion, so
    // the 50,000,000 limit applies to the UTF-8 text. Each call adds blocks until its piece
    // reaches 64 KiB and may go a block past that. Once the limit is reached, that piece carries
    // the tail and the next call returns nullopt to end the body. Only the first call, with row
    // still 0, gets the head.
    response.next_body_piece = [film, sent = std::size_t{0}, row = 0LL,
                                done = false]() mutable -> std::optional<std::string> {
        if (done) return std::nullopt;
        std::string piece;
        if (row == 0) piece = results_page_head(film, "big", 0);
        while (piece.size() < 64 * 1024 && sent + piece.size() < kBigPageSize) {
            piece += result_block(film, ++row);
        }
        if (sent + piece.size() >= kBigPageSize) {
            piece += results_page_tail();
            done = true;
        }
        sent += piece.size();
        return utf8_to_cp936_html(piece);
    };
    return response;
}

Clip clip_for(const FilmName& film, std::string_view row) {
    if (film.text == "__badmedia__") return kUnplayableClip;
    long long row_number = 1;
    // If row has no leading digits, from_chars leaves row_number at 1, so a missing id plays the
    // MP4.
    std::from_chars(row.data(), row.data() + row.size(), row_number);
    const long long count = static_cast<long long>(kClipsByRow.size());
    // The double modulo keeps the index in 0..2 for zero or negative rows: row 0 gives
    // ((-1)%3+3)%3 = 2, the HLS clip, and rows 1, 2, 3 give mp4, webm and hls.
    return kClipsByRow[static_cast<std::size_t>(((row_number - 1) % count + count) % count)];
}

Response play(const FilmName& film, std::string_view row, std::string_view episode) {
    return html(play_page(film, row, episode, clip_for(film, row)));
}

Response results(const FilmName& film) {
    // __720p__ answers at once with the benchmark player and no results. __slow__ still builds the
    // normal page and only delays its sending.
    if (film.text == "__720p__") return html(benchmark_play_page(film, kBenchmarkClip));
    if (film.text == "__hang__") {
        Response response;
        response.timing = Response::Timing::never;
        return response;
    }
    if (film.text == "__big__") return big_results_page(film);
    if (film.text == "__popups__") return html(popups_page(film, kPopupCount));
    Response response = html(results_page(film));
    if (film.text == "__slow__") {
        response.timing = Response::Timing::after_delay;
        response.delay = kSlowAnswerDelay;
    }
    return response;
}

// Beacons and the player's reports: the log line is what counts.
Response beacon_received() {
    // A 204 with an empty body and no Content-Type.
    Response response = Response::with_body("");
    response.status = 204;
    response.reason = "No Content";
    response.content_type.clear();
    return response;
}

Response not_found(std::string_view target) {
    // The raw target, query and all, is read as GB18030 without percent-decoding before it is
    // shown.
    Response response = html(not_found_page(gb18030_to_utf8(target)));
    response.status = 404;
    response.reason = "Not Found";
    return response;
}

}  // namespace

// /media/ is matched with case; the rest of the path goes to media_file together with the
// request's Range header. Any other path, including a bare /media, falls through to the 404 page.
Response answer_request(const Request& request, const std::filesystem::path& media_folder) {
    const Target target = split_target(request.target);
    if (same_path(target.path, "/so.asp")) return results(film_from_query(target.query));
    if (same_path(target.path, "/play.asp")) {
        return play(film_from_query(target.query), query_text(target.query, "id"),
                    query_text(target.query, "ep"));
    }
    if (same_path(target.path, "/beacon") || same_path(target.path, "/report")) {
        return beacon_received();
    }
    if (target.path.starts_with(kMediaPrefix)) {
        return media_file(media_folder, target.path.substr(kMediaPrefix.size()), request.range);
    }
    if (same_path(target.path, "/") || same_path(target.path, "/index.html")) {
        return html(home_page());
    }
    return not_found(request.target);
}

}  // namespace sample_service
