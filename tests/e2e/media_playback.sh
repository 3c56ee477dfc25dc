#!/usr/bin/env bash
# Films play in the view: from the results of a search, each of the sample
# service's formats plays in the play page's player (an H.264/AAC MP4, a
# VP9/Opus WebM, an HLS stream through a stream player script): its time passes
# 1 s with data to play on, no error and hardly a dropped frame, the picture
# moves, and then it plays in real time with its frames shown and no jump back. A file that is no video leaves the player showing its error, and the
# program goes on searching. No sound server runs here, so all play silently.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/media.bash"

start_service sample

# Result titles on the results page: row N's at (100, 67 + 29 × (N - 1)).
title_y() { echo $((67 + 29 * ($1 - 1))); }

# search_for NAME: searches NAME and waits for its results page.
search_for() {
  local loaded
  loaded=$(loaded_count results)
  set_text "$1"
  click_control button
  wait_loaded results $((loaded + 1)) 20 || fail "no results page for '$1'"
}

# plays_in_real_time ROW CLIP: the row's clip plays in the view.
plays_in_real_time() {
  local row=$1 clip=$2 dropped total seen speed fps jumps
  search_for matrix
  click_view 100 "$(title_y "$row")"
  wait_until 30 media_playing "$clip" ||
    fail "$clip: not playing; last report: t=$(media_report "$clip" t) ready=$(media_report "$clip" ready) error=$(media_report "$clip" error)"
  media_picture_moves || fail "$clip: $E2E_WHY"
  dropped=$(media_count "$clip" dropped)
  total=$(media_count "$clip" total)
  [ "$total" -gt 0 ] || fail "$clip: no frames shown (total $total)"
  # A loaded machine may drop the odd frame; a quarter is a fault.
  [ $((dropped * 4)) -le "$total" ] || fail "$clip: $dropped of $total frames dropped"
  # As a person sees it from 0.5 s to 5.5 s of the 6 s clip (reports come twice
  # a second): the video runs in real time, never starts again and shows its
  # frames; a machine busy with other work shows fewer of the 30 a second, a
  # video shown as a slide show (a third or less) is a fault.
  wait_until 20 media_time_past "$clip" 5.5 || fail "$clip: its time stays at $(media_report "$clip" t)"
  seen=$(media_reports "$clip" | media_as_seen 0.5 5.5) || fail "$clip: a report lacks its time or frame counts: $(media_reports "$clip" | tr '\n' ';')"
  read -r speed fps jumps <<<"$seen"
  [ "$jumps" = 0 ] || fail "$clip: the video's time went back $jumps times"
  awk -v s="$speed" 'BEGIN { exit !(s >= 0.8 && s <= 1.2) }' || fail "$clip: the video runs at $speed × real time"
  awk -v f="$fps" 'BEGIN { exit !(f > 10) }' || fail "$clip: $fps frames shown a second of a 30 fps video"
  note "$clip: t=$(media_report "$clip" t), ready=$(media_report "$clip" ready), $dropped of $total frames dropped;" \
    "${speed} × real time, $fps frames a second of video"
}

# A file that no demuxer takes: the player reports its error and the page shows
# it in the player's top strip (red text, which the page had none of before);
# the program searches on.
shows_error() { [ "$(view_pixels title-red)" -ge 30 ]; }
case_unplayable_file() {
  local error
  search_for __badmedia__
  click_view 100 "$(title_y 1)"
  wait_until 30 media_failed broken || fail "the unplayable file reported no error"
  error=$(media_report broken error)
  wait_until 10 shows_error || fail "the player's error (code $error) is not shown"
  note "error code $error"
  search_for matrix
}

# One program plays them all, one after another.
e2e_program_for_cases start_program_via_proxy
# row | clip the service plays for it
for format in "1|mp4" "2|webm" "3|hls"; do
  row=${format%%|*} clip=${format#*|}
  e2e_case "$clip plays in real time, its picture moving" plays_in_real_time "$row" "$clip"
done
e2e_case "an unplayable file shows the player's error, and the program searches on" case_unplayable_file
