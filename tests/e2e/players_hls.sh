#!/usr/bin/env bash
# Films play in the players film sites use, HLS with MPEG-TS segments:
# DPlayer, video.js and a plain <video> take the engine's own HLS (the user
# agent names Safari); xgplayer's HLS plug-in, ArtPlayer and Plyr with hls.js
# and hls.js alone play through Media Source Extensions. Each page, found by a
# search, plays, a seek back lands and plays on, the player's own fullscreen
# shows its moving picture on the whole screen and Esc gives the window back
# exactly; the search after them works.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/players.bash"

players_start
# row          player     source              seek to  play for  checks
players_table \
  "dplayer      dplayer    hls-ts/index.m3u8   1        2         screen" \
  "videojs_hls  videojs    hls-ts/index.m3u8   1        2         screen" \
  "xgplayer_hls xgplayer   hls-ts/index.m3u8   1        2         screen" \
  "artplayer    artplayer  hls-ts/index.m3u8   1        2         screen" \
  "plyr         plyr       hls-ts/index.m3u8   1        2         screen" \
  "hlsjs        hlsjs      hls-ts/index.m3u8   1        2         screen" \
  "video_m3u8   video      hls-ts/index.m3u8   1        2         screen"
