#!/usr/bin/env bash
# A page that asks for the whole screen on the person's click gets it: the
# window goes fullscreen and the page's element covers the whole screen, no
# control left on it. Each way back (Esc, the page's own exitFullscreen, the
# page going away) leaves the program running and brings the window back
# exactly: its state (normal or maximised), place and size, every control,
# the web view as large as the client area, the focus in the page. Esc
# afterwards closes the program as before. A page that dies while it has
# the whole screen gives the window back too. A <video> element given the
# whole screen itself shows its picture there, moving, and the same ways back
# hold for it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/pages.bash"

# A player at (40, 20) of the page: a magenta box holding a video of the same
# shape (4:3, as the screen). A click on it asks for the whole screen for the
# element given (the box, as players' fullscreen buttons do, or the <video>
# element itself). Once it has it, a click on its left half gives it back and
# one on its right half leaves for the page "gone", which looks the same. Once
# the video plays, the page reports its fullscreen element and its viewport
# (on every change and every 0.3 s), the keys it gets, each request for the
# whole screen and each one refused. The video has a
# background of its own, as players give theirs; while the <video> element
# has the whole screen the page also reports whether that background is still
# painted: the program leaves it out there (bg=none), as it would cost a
# screen-sized pass of drawing each frame under the film.
fullscreen_page() { # NAME ELEMENT CLIP
  cat <<PAGE
<!DOCTYPE html><html><head><meta charset="utf-8"><title>$1</title>
<style>body{margin:0;background:#fff}#player{position:absolute;left:40px;top:20px;width:120px;height:90px;background:#f0f}
video{display:block;width:100%;height:100%;background:#000}</style>
<script>
var sent = 0, ticking = false;
function report(what) {
  var element = document.fullscreenElement, background = '';
  if (element && element.localName == 'video')
    background = '&bg=' + (getComputedStyle(element).backgroundColor == 'rgba(0, 0, 0, 0)' ? 'none' : 'painted');
  new Image().src = '/report?page=$1&fs=' + (element ? element.id : 'none') + '&w=' + innerWidth +
    '&h=' + innerHeight + background + what + '&n=' + (++sent);
}
document.addEventListener('fullscreenchange', function () {
  document.getElementById('video').play(); // a click on a fullscreen video pauses it
  report('');
});
addEventListener('resize', function () { report(''); });
addEventListener('keydown', function (e) { report('&key=' + e.key); });
document.addEventListener('fullscreenerror', function () { report('&fserr=1'); });
function playing() {
  if (!ticking) ticking = setInterval(function () { report(''); }, 300);
  report('');
}
function clicked(e) {
  if (!document.fullscreenElement) {
    report('&asked=1');
    document.getElementById('$2').requestFullscreen();
  } else if (e.clientX < innerWidth / 2) document.exitFullscreen();
  else location.href = '/gone';
}
</script></head><body><div id="player" onclick="clicked(event)">
<video id="video" src="/$3.webm" muted autoplay onplaying="playing()"></video></div></body></html>
PAGE
}
pages_make_dir
fullscreen_page fs player clip >"$PAGES_DIR/fs.html"
fullscreen_page gone player clip >"$PAGES_DIR/gone.html"
fullscreen_page fsvideo video moving >"$PAGES_DIR/fsvideo.html"
readonly VIDEO_COLOUR='#00c0ff'
ffmpeg -loglevel error -f lavfi -i "color=c=${VIDEO_COLOUR/\#/0x}:s=160x120:r=5:d=60" -c:v libvpx-vp9 \
  -pix_fmt yuv420p "$PAGES_DIR/clip.webm" || fail "ffmpeg could not make the video"
# The same colour with a white square crossing its top third: a picture that
# moves, and shows which way up it is drawn.
ffmpeg -loglevel error -f lavfi -i "color=c=${VIDEO_COLOUR/\#/0x}:s=160x120:r=10:d=120" \
  -f lavfi -i "color=c=white:s=30x30:r=10:d=120" -filter_complex "[0][1]overlay=x='mod(t*60\,130)':y=8" \
  -c:v libvpx-vp9 -pix_fmt yuv420p "$PAGES_DIR/moving.webm" || fail "ffmpeg could not make the moving video"

# The page's last report, without its sequence number.
page_state_is() { [ "$(pages_last_report | sed 's/&n=[0-9]*$//')" = "$1" ] || why "the page reports '$(pages_last_report)', expected '$1'"; }

wm_state() { xprop -id "$E2E_WIN" _NET_WM_STATE | sed 's/.*= *//'; }

# The video's colour (#00c0ff) as the tests look for it, and how far a pixel
# may be from it after scaling and colour conversion (6% of the range).
readonly VIDEO_RGB="0 192 255" VIDEO_TOLERANCE=26

# The video's picture fills the whole screen.
whole_screen_is_video() {
  local shot="$E2E_TMP/fullscreen.png" sw sh n
  read -r sw sh < <(screen_size)
  screenshot "$shot"
  n=$(colour_count "$shot" 0 0 "$sw" "$sh" "$VIDEO_RGB" "$VIDEO_TOLERANCE")
  [ "$n" -eq $((sw * sh)) ] || why "fullscreen: only $n of the $((sw * sh)) pixels of the screen show the video's colour;" \
    "the middle is $(convert "$shot" -crop 1x1+$((sw / 2))+$((sh / 2)) -format '%[pixel:p]' info:)"
}

# The <video> element's own picture covers the screen and moves: most of the
# screen shows the video's colour (the rest is the white square and the
# engine's player controls along the bottom) and, in the top third, which the square
# crosses, two pictures taken a moment apart differ where it moved.
whole_screen_plays_video() {
  local shot="$E2E_TMP/frame.png" sw sh n
  read -r sw sh < <(screen_size)
  screenshot "$shot"
  n=$(colour_count "$shot" 0 0 "$sw" "$sh" "$VIDEO_RGB" "$VIDEO_TOLERANCE")
  [ $((n * 10)) -ge $((sw * sh * 8)) ] || why "fullscreen <video>: only $n of the $((sw * sh)) pixels of the screen" \
    "show the video's colour; the middle is $(convert "$shot" -crop 1x1+$((sw / 2))+$((sh / 2)) -format '%[pixel:p]' info:)" || return 1
  # (A picture upside down has the square in the bottom third.)
  picture_moves "${sw}x$((sh / 3))+0+0" 2000 || why "fullscreen <video>, in the top third where its square crosses: $E2E_WHY"
}

# The client area as before fullscreen; with the moving video, all of it but
# the player (at (40, 20) of the view, whose top left is at (8, 40)), which is
# the video's whole picture again (its colour but for the square), not a part.
client_looks_as_before() { # ELEMENT
  client_shot "$E2E_WIN" "$E2E_TMP/after.png"
  local differing shot n
  if [ "$1" = video ]; then
    n=$(colour_count "$E2E_TMP/after.png" 48 60 120 90 "$VIDEO_RGB" "$VIDEO_TOLERANCE")
    [ $((n * 10)) -ge $((120 * 90 * 9)) ] || why "only $n of the player's $((120 * 90)) pixels show the video" || return 1
    for shot in before after; do
      rm -f "$E2E_TMP/$shot-still.png"
      convert "$E2E_TMP/$shot.png" -fill black -draw 'rectangle 48,60 167,149' "$E2E_TMP/$shot-still.png" ||
        why "the player could not be blanked out of $shot.png" || return 1
    done
    differing=$(differing_pixels "$E2E_TMP/before-still.png" "$E2E_TMP/after-still.png") || why "no comparison" || return 1
  else
    differing=$(differing_pixels "$E2E_TMP/before.png" "$E2E_TMP/after.png") || why "no comparison" || return 1
  fi
  [ "$differing" = 0 ] || why "$differing pixels of the client area differ from before fullscreen"
}

click_client() { # X Y
  local x y
  read -r x y < <(client_to_screen "$E2E_WIN" "$1" "$2")
  xdotool mousemove "$x" "$y" click 1
}

# Since the page's REPORTS-th report: the page had no click on its player, or
# the engine refused its request for the whole screen.
whole_screen_missed_since() { # REPORTS
  local since
  since=$(pages_reports | tail -n +$(($1 + 1)))
  if ! grep -q '&asked=1' <<<"$since"; then
    echo "the page had no click on its player"
  elif grep -q '&fserr=1' <<<"$since"; then
    echo "the engine refused the page's request for the whole screen"
  fi
}

# A click on the player gives ELEMENT the whole screen.
player_click_gives_whole_screen() { # ELEMENT
  local sw sh background="" asked_from
  read -r sw sh < <(screen_size)
  [ "$1" = video ] && background="&bg=none"
  asked_from=$(pages_report_count)
  click_for_whole_screen "click_client 100 90" "page_state_is page=$PAGES_PAGE&fs=$1&w=$sw&h=$sh$background" \
    "whole_screen_missed_since $asked_from" || fail "$E2E_WHY"
}

# One way back, from a page that has just loaded with the view focused, after
# the page's ELEMENT (player or video) had the whole screen.
check_way_back() { # HOW PAGE_AFTER ELEMENT
  local how=$1 page_after=$2 element=$3 sw sh frame state cw ch
  read -r sw sh < <(screen_size)
  frame=$(frame_geometry "$E2E_WIN") state=$(wm_state)
  read -r _ _ cw ch < <(client_geometry "$E2E_WIN")
  client_shot "$E2E_WIN" "$E2E_TMP/before.png"

  player_click_gives_whole_screen "$element"
  wait_until 5 eval '[[ "$(wm_state)" == *_NET_WM_STATE_FULLSCREEN* ]]' || fail "the window is not fullscreen: $(wm_state)"
  if [ "$element" = video ]; then
    # Each look takes two screenshots: waited for by the clock, not by tries.
    local deadline=$((SECONDS + 15))
    until whole_screen_plays_video; do
      [ "$SECONDS" -lt "$deadline" ] || fail "$E2E_WHY"
    done
  else
    wait_until 10 whole_screen_is_video || fail "$E2E_WHY"
  fi

  case $how in
    Escape) xdotool key Escape ;;
    exitFullscreen) xdotool mousemove 100 100 click 1 ;;
    leave) xdotool mousemove $((sw - 100)) 100 click 1 ;;
  esac
  wait_until 20 frame_is "$E2E_WIN" "$frame" || fail "after $how the frame is $(frame_geometry "$E2E_WIN"), was $frame"
  process_running "$E2E_PID" || fail "$how in fullscreen ended the program"
  wait_until 30 page_state_is "page=$page_after&fs=none&w=$cw&h=$ch" || fail "after $how: $E2E_WHY"
  [ "$(wm_state)" = "$state" ] || fail "after $how the window's state is '$(wm_state)', was '$state'"
  wait_until 10 client_looks_as_before "$element" || fail "after $how: $E2E_WHY"
  # The focus is in the page again: it gets the next key.
  local reports
  reports=$(pages_report_count)
  xdotool key k
  wait_until 10 eval 'pages_reports | tail -n +$((reports + 1)) | grep -q "^page=$page_after&fs=none&w=$cw&h=$ch&key=k&"' ||
    fail "after $how the page does not get the keys: $(pages_reports | tail -n 3 | tr '\n' ' ')"
  PAGES_PAGE=$page_after
  note "$(wm_state | grep -q MAXIMIZED && echo maximised || echo normal) window, $element fullscreen, $how: back to $frame, ${cw}x$ch"
}

check_fullscreen() { # normal | maximised, player | video
  local element=$2 page=fs
  [ "$element" = video ] && page=fsvideo
  pages_start
  start_program_via_proxy
  activate "$E2E_WIN"
  if [ "$1" = maximised ]; then
    maximise "$E2E_WIN"
    wait_until 15 client_fills_screen "$E2E_WIN" || fail "the window does not maximise"
  fi
  local cw ch
  read -r _ _ cw ch < <(client_geometry "$E2E_WIN")
  search "$page"
  PAGES_PAGE=$page
  wait_until 15 page_state_is "page=$page&fs=none&w=$cw&h=$ch" || fail "the page did not play in a client-sized view: $E2E_WHY"
  click_client 300 150 # a blank part of the page: the focus goes there
  check_way_back Escape "$page" "$element"
  check_way_back exitFullscreen "$page" "$element"
  check_way_back leave gone "$element"
  xdotool key Escape
  expect_exit "$E2E_PID" 15 0 "Esc after fullscreen"
  note "Esc outside fullscreen closes the program"
}

# The client area's top row of controls as in before.png, taken earlier.
top_row_as_before() {
  client_shot "$E2E_WIN" "$E2E_TMP/after.png"
  local shot
  for shot in before after; do
    rm -f "$E2E_TMP/$shot-top.png"
    convert "$E2E_TMP/$shot.png" -crop x40+0+0 +repage "$E2E_TMP/$shot-top.png" || return 1
  done
  [ "$(differing_pixels "$E2E_TMP/before-top.png" "$E2E_TMP/after-top.png")" = 0 ]
}

# The web process killed while its page has the whole screen: the window
# comes back with every control (the view then says the page stopped).
check_page_dies() {
  pages_start
  start_program_via_proxy
  activate "$E2E_WIN"
  local frame web_process=
  frame=$(frame_geometry "$E2E_WIN")
  search fs
  PAGES_PAGE=fs
  wait_until 15 eval '[ "$(pages_report_count)" -gt 0 ]' || fail "the video did not play"
  click_client 300 150
  client_shot "$E2E_WIN" "$E2E_TMP/before.png"
  player_click_gives_whole_screen player
  web_process=$(web_process) || fail "no web process"
  kill -9 "$web_process"
  wait_until 10 frame_is "$E2E_WIN" "$frame" || fail "after the page died the frame is $(frame_geometry "$E2E_WIN"), was $frame"
  [ "$(wm_state)" = "" ] || fail "after the page died the window's state is '$(wm_state)'"
  wait_until 10 top_row_as_before || fail "after the page died the top row of controls is not as before"
  process_running "$E2E_PID" || fail "the program ended with the page"
  note "the page died in fullscreen: the window is back at $frame with its controls"
}
e2e_dispatch "$@"

e2e_case "a player's fullscreen from a normal window, and back" run_fresh 1024x768 check_fullscreen normal player
e2e_case "a player's fullscreen from a maximised window, and back" \
  run_fresh 1024x768 check_fullscreen maximised player
e2e_case "a <video> element's own fullscreen shows its moving picture, and back" \
  run_fresh 1024x768 check_fullscreen normal video
e2e_case "the page dying in fullscreen gives the window back with its controls" run_fresh 1024x768 check_page_dies
