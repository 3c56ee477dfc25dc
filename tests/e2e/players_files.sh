#!/usr/bin/env bash
# Films play in the players film sites use, files and DASH: video.js with the
# engine's own DASH (the user agent names Safari), xgplayer with an MP4, dash.js, shaka-player, mpegts.js with FLV
# over HTTP, and a plain <video> of an MP4 and of a WebM. Each page, found by
# a search, plays, a seek back lands and plays on, the player's own fullscreen
# shows its moving picture on the whole screen and Esc gives the window back
# exactly; the search after them works.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/players.bash"

players_start
# row          player     source              seek to  play for  checks
players_table \
  "videojs_dash videojs    dash/manifest.mpd   1        2         screen" \
  "xgplayer_mp4 xgplayer   clip.mp4            1        2         screen" \
  "dashjs       dashjs     dash/manifest.mpd   1        2         screen" \
  "shaka        shaka      dash/manifest.mpd   1        2         screen" \
  "mpegts       mpegts     clip.flv            1        2         screen" \
  "video_mp4    video      clip.mp4            1        2         screen" \
  "video_webm   video      clip.webm           1        2         screen"
