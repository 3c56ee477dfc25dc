#!/usr/bin/env bash
# A film as a person watches it, in the players' film site: the film starts
# with its sound when the person clicked the play link, in the view and in a
# page's window, and not on a page the person never clicked (a muted film
# beside it starts there, as the control); a `default` WebVTT track shows in
# the window and on the whole screen (the player's container and the <video>
# element), and stays off once switched off; subtitles through hls.js and
# DPlayer's own option; a master playlist's subtitle rendition through the
# engine's own HLS (a plain <video>, video.js and DPlayer, which hand it the
# playlist), each cue at its time on the film, with X-TIMESTAMP-MAP or not.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/players.bash"
source "$E2E_LIB/player_person.bash"

# --- sound ----------------------------------------------------------------------


# The loudest sample on the null output over a second (0 to 32767).
loudest_sample() {
  timeout 1 parec -d null.monitor --raw --format=s16le --rate=8000 --channels=1 2>/dev/null |
    od -An -v -td2 -w2 | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}
sound_heard() { [ "$(loudest_sample)" -gt 1000 ]; }

film_field() { players_field "$1" "$2" sound; }
film_plays() { # ROW: with its sound, past 1 s
  [ "$(film_field "$1" paused)" = 0 ] && [ "$(film_field "$1" muted)" = 0 ] &&
    awk -v t="$(film_field "$1" t)" 'BEGIN { exit !(t > 1) }' || why "$1: $(players_last "$1")"
}
control_played() { awk -v t="$(film_field "$1" control)" 'BEGIN { exit !(t > 2) }'; }
# (The engine lets play() begin, and refuses it once it knows the film has
# sound: the film's time never moves.)
film_still() { [ "$(film_field "$1" t)" = 0.00 ]; }

# The search's own page, never clicked: the film does not start with its
# sound, and nothing is heard, for as long as the muted film beside it takes
# to play 2 s.
never_clicked() {
  search sound_film
  wait_until 20 eval '[ -n "$(film_field sound_film paused)" ]' || fail "the film page does not report"
  local deadline=$((SECONDS + 20))
  until control_played sound_film; do
    film_still sound_film || fail "the film started: $(players_last sound_film)"
    ! sound_heard || fail "sound was heard"
    [ "$SECONDS" -lt "$deadline" ] || fail "the muted film did not play either: $(players_last sound_film)"
  done
  wait_until 5 eval '[ "$(film_field sound_film refused)" = NotAllowedError ]' ||
    fail "play() was not refused: $(players_last sound_film)"
  [ "$(film_field sound_film paused)" = 1 ] || fail "the film is not paused: $(players_last sound_film)"
  note "never clicked: $(players_last sound_film)"
}

# clicked TARGET: the play link clicked in the view; the film page it opens
# (in the view, or in a page's window) starts its film with its sound.
clicked() {
  [ "$1" = view ] || when_finished 'wmctrl -c sound_film || true'
  search "link_$1"
  wait_until 20 logged "/report?row=link_$1&phase=loaded" || fail "no link page"
  click_view 200 100
  wait_until 20 film_plays "clicked_$1" || fail "the film does not play with its sound: $E2E_WHY"
  wait_until 10 sound_heard || fail "no sound on the sound server's output"
  note "clicked ($1): $(players_last "clicked_$1"), loudest sample $(loudest_sample)"
}

# --- subtitles ------------------------------------------------------------------

subs_field() { players_field "$1" "$2" subs; }
subs_showing() { # ROW: a cue's text shown (by a showing track, or in DPlayer's own box)
  [[ $(subs_field "$1" shown) == *%E5%AD%97%E5%B9%95* ]] || why "$1: $(players_last "$1")"
}
# The cues' tan on the screen, in pixels.
cue_pixels() {
  screenshot "$E2E_TMP/cues.png"
  local w h
  read -r w h < <(screen_size)
  colour_count "$E2E_TMP/cues.png" 0 0 "$w" "$h" "200 150 100" 30
}
cues_on_screen() { [ "$(cue_pixels)" -gt 300 ] || why "$(cue_pixels) tan pixels"; }

# subtitles ROW PLAYER SOURCE [OFF_AFTER]: the page, searched for, shows its
# subtitles.
subtitles() {
  person_subtitle_page "$PLAYERS_SITE" "$1" "$2" "$3" "${4:-0}"
  search "$1"
  wait_until 30 subs_showing "$1" || fail "no subtitles: $E2E_WHY"
}

default_track_in_window() {
  subtitles subs_window video_track clip.mp4
  wait_until 10 cues_on_screen || fail "the cue is not on the screen: $E2E_WHY"
  note "in the window: $(players_last subs_window), $(cue_pixels) cue pixels"
}

whole_screen_is() { [ "$(subs_field "$1" fs)" = "$2" ]; }
window_fullscreen() { xprop -id "$E2E_WIN" _NET_WM_STATE | grep -q FULLSCREEN; }
# (a case that failed on the whole screen gives the window back for the next)
leave_whole_screen() {
  if window_fullscreen; then
    xdotool key Escape
    wait_until 20 eval '! window_fullscreen' || true
  fi
}

# whole_screen ROW ELEMENT: the strip's click gives ELEMENT (box: the
# player's container, video: the <video> element) the whole screen, where
# the subtitles show; Esc gives the window back.
whole_screen() {
  local player=video_track x y
  [ "$2" = box ] || player=video_track_element
  subtitles "$1" "$player" clip.mp4
  # (as players_fullscreen: the focus in the page first; a click the engine
  # refused the whole screen on is clicked again, as a person would)
  read -r x y < <(client_to_screen "$E2E_WIN" 800 300)
  xdotool mousemove "$x" "$y" click 1
  when_finished leave_whole_screen
  sleep 0.3
  read -r x y < <(client_to_screen "$E2E_WIN" 240 355)
  xdotool mousemove "$x" "$y" click 1
  if ! wait_until 5 whole_screen_is "$1" 1; then
    note "$1: no whole screen after the click ($(players_last "$1")); once more"
    xdotool mousemove "$x" "$y" click 1
  fi
  wait_until 15 whole_screen_is "$1" 1 || fail "no whole screen: $(players_last "$1")"
  subs_showing "$1" || fail "on the whole screen: $E2E_WHY"
  # (the pointer off the film: the native controls, which dim the cue under
  # them, then fade)
  xdotool mousemove 1 1
  wait_until 20 cues_on_screen || fail "on the whole screen the cue is not seen: $E2E_WHY"
  note "whole screen ($2): $(players_last "$1"), $(cue_pixels) cue pixels"
  xdotool key Escape
  wait_until 15 whole_screen_is "$1" 0 || fail "Esc did not leave the whole screen"
  # (the engine refuses the whole screen to a page until it has given it back)
  wait_until 20 eval '! window_fullscreen' || fail "the window stays fullscreen"
}

track_off() { # ROW
  [[ $(subs_field "$1" modes) == subtitles-disabled ]] && [ -z "$(subs_field "$1" shown)" ] ||
    why "switched off, the track came back: $(players_last "$1")"
}
# Switched off as the native controls' menu does, the track stays off when
# the film plays again (the control: it showed until then).
switched_off() {
  subtitles subs_off video_track clip.mp4 2
  wait_until 15 eval '[ "$(subs_field subs_off off)" = 1 ]' || fail "the page did not switch it off"
  sleep 0.5
  expect_unchanged_for 3 track_off subs_off
  [ "$(subs_field subs_off paused)" = 0 ] || fail "the film did not play on: $(players_last subs_off)"
}

master_subtitles() { # ROW PLAYER
  subtitles "$1" "$2" hls-subs/master.m3u8
  note "$1: $(players_last "$1")"
}

# The film's cue N (its seconds 2N-2 to 2N) on the engine's clock, which
# starts at the first segment's first PCR: ffmpeg writes it 0.68 s before
# the first PTS (the film runs to 16.72 s), and the cues from 0.024 s on.
ENGINE_FIRST_CUE=0.70
# cue_timing ROW: each report whose cue is not the film's at its time, within
# 0.35 s (the engine moves its active cues a timeupdate, some 0.25 s, behind
# its time), as "off: cue N at T"; each cue missing between the first and the
# last seen, as "missing: cue N"; then how many cues it saw, "seen N".
cue_timing() {
  awk -F'&' -v start="/report?row=$1&phase=subs" -v first="$ENGINE_FIRST_CUE" -v slack=0.35 '
    index($0, start) != 1 { next }
    { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } }
    match(v["shown"], /^%E5%AD%97%E5%B9%95%20[0-9]+/) {
      n = substr(v["shown"], 22, RLENGTH - 21) + 0; from = first + 2 * (n - 1); seen[n] = 1
      if (v["t"] < from - slack || v["t"] > from + 2 + slack) print "off: cue " n " at " v["t"]
    }
    END {
      for (n in seen) { if (!low || n + 0 < low) low = n + 0; if (n + 0 > high) high = n + 0 }
      for (n = low; n <= high; n++) if (!(n in seen)) print "missing: cue " n
      print "seen " length(seen)
    }' "$SERVICE_LOG"
}
film_near_end() { awk -v t="$(subs_field "$1" t)" 'BEGIN { exit !(t > 12) }' || why "$(players_last "$1")"; }

# engine_master_subtitles ROW PLAYER [PLAYLIST]: the rendition of a master
# playlist (hls-subs/master.m3u8 unless given) the engine plays itself shows
# as one track, its NAME and LANGUAGE, in the picture, each cue while the
# film is at its seconds, none missing.
engine_master_subtitles() {
  subtitles "$1" "$2" "${3:-hls-subs/master.m3u8}"
  wait_until 10 cues_on_screen || fail "the cue is not on the screen: $E2E_WHY"
  note "$1: $(cue_pixels) cue pixels"
  [ "$(subs_field "$1" modes)" = subtitles-showing ] || fail "not one showing track: $(players_last "$1")"
  [ "$(subs_field "$1" track)" = subtitle_0%2Fzh ] || fail "not the rendition's name and language: $(players_last "$1")"
  wait_until 20 film_near_end "$1" || fail "the film does not play on: $E2E_WHY"
  local timing
  timing=$(cue_timing "$1")
  ! grep -q '^off' <<<"$timing" || fail "cues away from their time: $(grep '^off' <<<"$timing" | head -5)"
  ! grep -q '^missing' <<<"$timing" || fail "cues never shown: $(grep '^missing' <<<"$timing" | tr '\n' ' ')"
  [ "${timing##*seen }" -ge 5 ] || fail "only ${timing##*seen } cues seen"
  note "$1: ${timing##*seen } cues, each at its time; $(players_last "$1")"
}

check_person() {
  start_sound_server
  # GStreamer's list of its plug-ins, made once in a fresh home: made by the
  # first film's web process, on a loaded machine it keeps the page from
  # answering longer than the program waits for a page.
  gst-inspect-1.0 >/dev/null 2>&1 || true
  players_start
  person_pages_install "$PLAYERS_SITE"
  e2e_case "a page never clicked: its film does not start with its sound (a muted one does)" never_clicked
  e2e_case "the play link clicked: the film starts with its sound, heard" clicked view
  e2e_case "the play link clicked into a page's window: its film starts with its sound" clicked window
  e2e_case "the play link clicked to a page with the film in a frame: it starts with its sound" clicked frame
  e2e_known_breakage "the play link clicked inside a frame, which it navigates: the film starts with its sound" \
    "the engine takes a frame's media policy from its top page, not from the frame's navigation" clicked inframe
  e2e_case "a default subtitle track shows in the window" default_track_in_window
  e2e_case "... and on the whole screen, the player's container" whole_screen subs_box box
  e2e_case "... and on the whole screen, the <video> element" whole_screen subs_video video
  e2e_case "switched off, the track stays off" switched_off
  e2e_case "hls.js: a master playlist's subtitle rendition shows" master_subtitles subs_hlsjs hlsjs
  e2e_case "DPlayer's own subtitle option shows" subtitles subs_dplayer dplayer clip.mp4
  e2e_case "the engine's own HLS: a master playlist's subtitle rendition shows, each cue at its time" \
    engine_master_subtitles subs_native video
  e2e_case "... its cues placed by their X-TIMESTAMP-MAP, each at its time" \
    engine_master_subtitles subs_mapped video hls-subs/mapped.m3u8
  e2e_case "... a subtitle segment answered 503 once: its cues still show, at their time" \
    engine_master_subtitles subs_hiccup video fault/once503/hls-subs/master.m3u8
  e2e_case "video.js (the engine's HLS): the rendition shows, each cue at its time" \
    engine_master_subtitles subs_videojs videojs
  e2e_case "DPlayer (the engine's HLS): the rendition shows, each cue at its time" \
    engine_master_subtitles subs_dplayer_hls dplayer_hls
}
e2e_dispatch "$@"

run_fresh 1024x768 check_person
