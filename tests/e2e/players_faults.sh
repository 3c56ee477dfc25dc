#!/usr/bin/env bash
# A network hiccup does not end the film: each player plays a film whose piece
# around its 7th second (the HLS segment of 6-8 s, or the MP4's request that
# holds those bytes) meets a fault on its way (player_answers.pl, fault/KIND/),
# and plays on past it to the film's 10th second with no error; a lost
# segment may be skipped. A row no player could go on from expects the page's
# player to show its error instead; the search after the table still works.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/players.bash"

# The script's argument, when given, is the first word of the rows to run
# alone (hlsjs, dplayer, videojs, video, mp4): the table's parts run side by
# side as tests of their own, since a row spends most of its time waiting
# for its film and the fault.
FAULTS_PART=${1:-}
case $FAULTS_PART in
  "" | hlsjs | dplayer | videojs | video | mp4) ;;
  *) fail "no rows of '$FAULTS_PART': give hlsjs, dplayer, videojs, video or mp4" ;;
esac

# Where the film must get to: a whole segment past the faulted piece (6-8 s).
FAULTS_PLAYED_TO=10

# The row's reports show the film at FAULTS_PLAYED_TO or later with no error.
faults_played_past() {
  awk -F'&' -v start="/report?row=$1&" -v to="$FAULTS_PLAYED_TO" '
    index($0, start) != 1 { next }
    { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } }
    v["t"] >= to && v["error"] == "0" && v["paused"] == 0 { found = 1 }
    END { exit !found }' "$SERVICE_LOG"
}
# The row's latest report shows an error (the element's or its player's).
faults_error_shown() {
  local error
  error=$(players_field "$1" error play)
  [ -n "$error" ] && [ "$error" != 0 ]
}
# The furthest the row's film got, for the notes.
faults_furthest() {
  awk -F'&' -v start="/report?row=$1&" 'index($0, start) == 1 {
      for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "t" && kv[2] + 0 > far) far = kv[2] + 0 } }
    END { printf "%.1f", far }' "$SERVICE_LOG"
}

# faults_row ROW PLAYER SOURCE FAULT WITHIN EXPECTED: the page, searched for,
# plays SOURCE under FAULT; EXPECTED "plays" (past the fault, with no error,
# within WITHIN s) or "error" (its player shows an error within WITHIN s).
faults_row() {
  local row=$1 player=$2 source=$3 fault=$4 within=$5 expected=$6 started=$SECONDS
  # (PLAY_FOR past any film's length: the page never seeks)
  player_page "$PLAYERS_SITE" "$row" "$player" "fault/$fault/$source" 0 999
  rm -rf "$PLAYERS_SITE/faults"
  search "$row"
  if [ "$expected" = error ]; then
    wait_until "$within" faults_error_shown "$row" ||
      fail "$row shows no error: the film got to $(faults_furthest "$row") s: $(players_last "$row")"
    faults_met || fail "$row shows an error without meeting the fault: $(players_last "$row")"
    note "$row: its player shows its error after $((SECONDS - started)) s, at $(faults_furthest "$row") s of the film"
    return 0
  fi
  local deadline=$((SECONDS + within))
  until faults_played_past "$row"; do
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "$row stops at $(faults_furthest "$row") s of the film: $(players_last "$row")"
    if faults_error_shown "$row"; then
      fail "$row shows an error at $(faults_furthest "$row") s of the film: $(players_last "$row")"
    fi
    sleep 0.3
  done
  faults_met || fail "$row plays on, but its film never met the fault: no request of the piece"
  note "$row plays on to ${FAULTS_PLAYED_TO} s in $((SECONDS - started)) s"
}
# The site has marked the fault's first request (player_answers.pl).
faults_met() { [ -e "$PLAYERS_SITE/faults/piece" ] || [ -e "$PLAYERS_SITE/faults/film" ]; }

# faults_table ROWS...: each "ROW PLAYER SOURCE FAULT WITHIN EXPECTED" a case
# on the one program; EXPECTED "engine" is a row the engine's own player does
# not meet yet (FAULTS_ENGINE_REASON says why): a row that expects "plays".
# Only the rows of FAULTS_PART when it is set. Then the search after the table.
faults_table() {
  local line row player source fault within expected title
  for line in "$@"; do
    read -r row player source fault within expected <<<"$line"
    [ -z "$FAULTS_PART" ] || [[ $row == "${FAULTS_PART}_"* ]] || continue
    title="$row: $player, $fault on the film's 7th second"
    if [ "$expected" = engine ]; then
      e2e_known_breakage "$title (plays)" "${FAULTS_ENGINE_REASON[$fault/$source]}" \
        faults_row "$row" "$player" "$source" "$fault" "$within" plays
    else
      e2e_case "$title ($expected)" faults_row "$row" "$player" "$source" "$fault" "$within" "$expected"
    fi
  done
  e2e_case "after the table the next search plays its page" players_search_after
}

HLS=hls-ts/index.m3u8
MP4=clip.mp4
# Why the engine's own player stops where a player of the page's would play on
# (docs/architecture.md, "A film's network failing", has the measurements).
declare -A FAULTS_ENGINE_REASON=(
  [503for10/$HLS]="GStreamer 1.22's hlsdemux ends the stream at the fourth failed try of a segment, some 3 s after the first"
  [playlist503/$HLS]="the engine's HLS gives up at the playlist's first failed answer, where hls.js asks again"
  [offline30/$HLS]="the engine's HLS ends the stream some 3 s into the outage, where video.js's own HLS (in Chromium) waits it out"
  [cut/$MP4]="the engine's web source does not resume an MP4 download cut short: the film stands still without an error"
)

players_start
# What the player's other path does not go on from either shows its error: a
# segment lost for good (hls.js does not ask for a 4xx again, video.js's own
# stands still at it), a network gone for hls.js (it asks again after an
# unanswered request only while the browser says it is offline; DPlayer's
# other path is hls.js, a plain <video>'s none) and, for the MP4, whose one
# request is the piece, a first request that fails (no element asks for its
# source's failed answer again).
# row                  player   source  fault        within  expected
faults_table \
  "hlsjs_once503       hlsjs    $HLS    once503      30      plays" \
  "hlsjs_503for10      hlsjs    $HLS    503for10     40      plays" \
  "hlsjs_cut           hlsjs    $HLS    cut          30      plays" \
  "hlsjs_held12        hlsjs    $HLS    held12       40      plays" \
  "hlsjs_lost          hlsjs    $HLS    lost         30      error" \
  "hlsjs_offline30     hlsjs    $HLS    offline30    40      error" \
  "hlsjs_playlist503   hlsjs    $HLS    playlist503  30      plays" \
  "dplayer_once503     dplayer  $HLS    once503      30      plays" \
  "dplayer_503for10    dplayer  $HLS    503for10     40      engine" \
  "dplayer_cut         dplayer  $HLS    cut          30      plays" \
  "dplayer_held12      dplayer  $HLS    held12       40      plays" \
  "dplayer_lost        dplayer  $HLS    lost         30      error" \
  "dplayer_offline30   dplayer  $HLS    offline30    40      error" \
  "dplayer_playlist503 dplayer  $HLS    playlist503  20      engine" \
  "videojs_once503     videojs  $HLS    once503      30      plays" \
  "videojs_503for10    videojs  $HLS    503for10     40      engine" \
  "videojs_cut         videojs  $HLS    cut          30      plays" \
  "videojs_held12      videojs  $HLS    held12       40      plays" \
  "videojs_lost        videojs  $HLS    lost         30      error" \
  "videojs_offline30   videojs  $HLS    offline30    40      engine" \
  "videojs_playlist503 videojs  $HLS    playlist503  20      engine" \
  "video_once503       video    $HLS    once503      30      plays" \
  "video_503for10      video    $HLS    503for10     40      engine" \
  "video_cut           video    $HLS    cut          30      plays" \
  "video_held12        video    $HLS    held12       40      plays" \
  "video_lost          video    $HLS    lost         30      error" \
  "video_offline30     video    $HLS    offline30    40      error" \
  "video_playlist503   video    $HLS    playlist503  20      engine" \
  "mp4_once503         video    $MP4    once503      30      error" \
  "mp4_503for10        video    $MP4    503for10     30      error" \
  "mp4_cut             video    $MP4    cut          20      engine" \
  "mp4_held12          video    $MP4    held12       40      plays" \
  "mp4_lost            video    $MP4    lost         30      error" \
  "mp4_offline30       video    $MP4    offline30    30      error" \
  "mp4_playlist503     video    $MP4    playlist503  30      error"
