#pragma once
// What the sample search service answers for each request target, whatever the
// host. Special film names select fault modes, so one running instance serves
// them all:
//   __hang__    accepts the request and never answers (the connection stays open)
//   __big__     a results page of about 50 MB, produced while it is sent
//   __popups__  a page whose script opens 50 pop-up windows on load
//   __slow__    the normal results page, after 3 seconds
//   __badmedia__  results whose play pages all give their player a file that is no video
//   __720p__    at once a page playing a 720p30 H.264/AAC clip (for the benchmark)
// The other play pages play, by their result row, an H.264/AAC MP4, a VP9/Opus
// WebM and an HLS stream in turn. Clips and the player script are served from
// /media/, out of media_folder.

#include "tools/sample_service/http_server.h"

#include <filesystem>

namespace sample_service {

Response answer_request(const Request& request, const std::filesystem::path& media_folder);

}  // namespace sample_service
