#!/usr/bin/env bash
# Every form of HLS film sites serve plays, through the engine's own HLS (a
# plain <video>, and DPlayer and video.js, which hand it the playlist) and
# through hls.js: fMP4 segments, a master playlist of two qualities, AES-128
# segments whose key is fetched over HTTP, a discontinuity with a clip of
# another size, and a live sliding window. (MPEG-TS segments are
# players_hls.sh's.) Each plays and a seek back lands and plays on; in a live
# window the engine's own HLS does not seek (it never learns the stream's
# length) and plays on past the seek the page asked for, as video.js's seek to
# the live edge; the search after them works.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/players.bash"

players_start
# row          player     source                  seek to   play for  checks
# (the gap plays on past the inserted clip's start at 4 s before its seek)
players_table \
  "video_fmp4   video      hls-fmp4/index.m3u8     1         2         seek" \
  "hlsjs_fmp4   hlsjs      hls-fmp4/index.m3u8     1         2         seek" \
  "video_master video      hls-master/master.m3u8  1         2         seek" \
  "hlsjs_master hlsjs      hls-master/master.m3u8  1         2         seek" \
  "video_aes    video      hls-aes/index.m3u8      1         2         seek" \
  "hlsjs_aes    hlsjs      hls-aes/index.m3u8      1         2         seek" \
  "dplayer_aes  dplayer    hls-aes/index.m3u8      1         2         seek" \
  "video_gap    video      hls-gap/index.m3u8      1         4.5       seek" \
  "hlsjs_gap    hlsjs      hls-gap/index.m3u8      1         4.5       seek" \
  "hlsjs_live   hlsjs      live/index.m3u8         'window'  2         seek" \
  "video_live   video      live/index.m3u8         'window'  2         live" \
  "dplayer_live dplayer    live/index.m3u8         'window'  2         live" \
  "videojs_live videojs    live/index.m3u8         'window'  2         live"
