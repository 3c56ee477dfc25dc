#!/usr/bin/env bash
# The screen stays awake while a film plays with its sound, and only then; the
# desktop knows the program. On each kind of desktop, with real services: a
# session bus of the script's own with stand-ins for the desktop portal's
# Inhibit, GNOME's session manager and the freedesktop screen saver
# (lib/idle_inhibit_services.py, recording each hold), a PulseAudio server
# with a null output, and the X server's own screen saver (xset, read through
# its extension by lib/x_screen_saver.py). The program asks the first service
# the session offers (portal, GNOME, freedesktop screen saver) and always
# suspends the X server's screen saver too.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/pages.bash"

SERVICES=(/usr/bin/python3 "$E2E_LIB/idle_inhibit_services.py")
X_SAVER=(/usr/bin/python3 "$E2E_LIB/x_screen_saver.py")
APP_ID=$(sed -n 's/^set(TAVIK_APP_ID "\([^"]*\)".*/\1/p' "$E2E_SOURCE_DIR/CMakeLists.txt")
APP_NAME=${E2E_TITLE%%  *}
OUR_REASON=正在播放影片
# The X server's screen saver comes on after this many seconds without input
# (the checks on it wait this long and 3 s more).
readonly SAVER_SECONDS=2

# check COMMAND...: the command succeeds, else the case fails with its reason
# (from `why`).
check() {
  E2E_WHY=""
  "$@" || fail "${E2E_WHY:-'$*' failed}"
}

# --- the film site --------------------------------------------------------------

pages_make_dir
# A film of a minute with a sound track, one of 4 s, the same film silent.
ffmpeg -loglevel error -f lavfi -i "testsrc=s=160x120:r=10:d=60" -f lavfi -i "sine=f=440:d=60" \
  -c:v libvpx-vp9 -c:a libopus -pix_fmt yuv420p "$PAGES_DIR/film.webm" || fail "ffmpeg: film"
ffmpeg -loglevel error -f lavfi -i "testsrc=s=160x120:r=10:d=4" -f lavfi -i "sine=f=440:d=4" \
  -c:v libvpx-vp9 -c:a libopus -pix_fmt yuv420p "$PAGES_DIR/short.webm" || fail "ffmpeg: short"
ffmpeg -loglevel error -f lavfi -i "testsrc=s=160x120:r=10:d=60" -c:v libvpx-vp9 \
  -pix_fmt yuv420p "$PAGES_DIR/silent.webm" || fail "ffmpeg: silent"

# film_page NAME CLIP [ELEMENT]: a page whose film at (10, 10) of the view
# (160x120) plays and pauses on a click; a click at (230, 30) gives it the
# whole screen, one at (330, 20) follows a link to a page with no film. A
# second element, ELEMENT (a muted advertisement loop, say), is at (200, 60)
# when given. The page reports each change of the film's state.
AD_AT='style="position:absolute;left:200px;top:60px;width:160px;height:120px;border:0"'
film_page() {
  local other=${3:-}
  cat <<PAGE
<!DOCTYPE html><html><head><meta charset="utf-8"><title>$1</title>
<script>
function report(what) {
  var v = document.getElementById('film');
  new Image().src = '/report?page=$1&ev=' + what + '&t=' + v.currentTime.toFixed(1);
}
</script></head><body style="margin:0">
<video id="film" src="/$2.webm" style="position:absolute;left:10px;top:10px;width:160px;height:120px"
 onclick="this.paused ? this.play() : this.pause()" onplaying="report('playing')"
 onpause="report('pause')" onended="report('ended')"></video>
<div style="position:absolute;left:200px;top:10px;width:60px;height:40px;background:#0c0"
 onclick="document.getElementById('film').requestFullscreen()"></div>
<a href="/elsewhere" style="position:absolute;left:320px;top:10px;font-size:20px">leave</a>
$other</body></html>
PAGE
}
film_page film film >"$PAGES_DIR/film.html"
film_page short short >"$PAGES_DIR/short.html"
# The advertisement loop: muted; a click unmutes it, the next mutes it again.
MUTED_LOOP='src="/film.webm" muted loop autoplay onclick="this.muted = !this.muted"'
film_page muted film "<video $MUTED_LOOP $AD_AT></video>" >"$PAGES_DIR/muted.html"
film_page silent film "<video src=\"/silent.webm\" loop autoplay $AD_AT></video>" >"$PAGES_DIR/silent.html"
# ... and in a frame of another site, where advertisements live.
film_page framed film "<iframe src=\"http://ads.other.example/advert\" $AD_AT></iframe>" >"$PAGES_DIR/framed.html"
echo "<!DOCTYPE html><body style=\"margin:0\"><video $MUTED_LOOP style=\"width:160px;height:120px\"></video>" \
  >"$PAGES_DIR/advert.html"
# A page whose link opens a window of its own with the film.
cat >"$PAGES_DIR/opener.html" <<'PAGE'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>opener</title></head><body style="margin:0">
<a href="/popfilm" target="_blank" style="position:absolute;left:10px;top:10px;font-size:30px">open</a>
</body></html>
PAGE
film_page popfilm film >"$PAGES_DIR/popfilm.html"
echo '<!DOCTYPE html><meta charset="utf-8"><title>elsewhere</title><p>no film here' >"$PAGES_DIR/elsewhere.html"
pages_start

film_reported() { pages_reports | grep -q "page=$1&ev=$2"; }

click_film() { click_view 60 60; }
click_fullscreen() { click_view 230 30; }
click_leave() { click_view 335 25; }
click_other_video() { click_view 280 100; }

# --- the desktop's services -------------------------------------------------------

start_sound_server

# session SERVICE... [--late SECONDS]: a session bus of its own (BUS) with the
# stand-ins named (none: a bare X11 desktop's bus), recording into
# INHIBIT_LOG; the program started on it, its window in front.
SESSION_N=0
session() {
  SESSION_N=$((SESSION_N + 1))
  local folder="$E2E_TMP/session-$SESSION_N"
  mkdir -p "$folder"
  dbus-daemon --session --nofork --print-address=1 >"$folder/bus" 2>"$folder/bus.err" &
  E2E_PIDS+=($!)
  wait_until 10 test -s "$folder/bus" || fail "no session bus: $(cat "$folder/bus.err")"
  BUS=$(head -n 1 "$folder/bus")
  INHIBIT_LOG=$folder/inhibit.log
  : >"$INHIBIT_LOG"
  if [ $# -gt 0 ]; then
    DBUS_SESSION_BUS_ADDRESS=$BUS "${SERVICES[@]}" "$INHIBIT_LOG" "$@" >"$folder/services.out" 2>&1 &
    E2E_PIDS+=($!)
    wait_until 20 grep -q '^ready' "$folder/services.out" ||
      fail "the stand-in services did not start: $(cat "$folder/services.out")"
  fi
  : >"$SERVICE_LOG"
  start_program_via_proxy DBUS_SESSION_BUS_ADDRESS="$BUS"
}

# holds SERVICE WHOSE: the holds SERVICE ("any": all) has now; WHOSE "ours"
# counts the program's own (its reason), "any" also the engine's.
holds() {
  awk -v service="$1" -v whose="$2" -v reason="$OUR_REASON" '
    $2 == "inhibit" { held[$1 " " $3] = $0 }
    $2 == "release" || $2 == "dropped" { delete held[$1 " " $3] }
    END {
      for (hold in held) {
        split(hold, words, " ")
        if ((service == "any" || words[1] == service) && (whose == "any" || index(held[hold], reason))) n++
      }
      print n + 0
    }' "$INHIBIT_LOG"
}
holds_are() { # SERVICE WHOSE COUNT
  local n
  n=$(holds "$1" "$2")
  [ "$n" -eq "$3" ] || why "$1 has $n holds ($2), expected $3; the services saw: $(tr '\n' ';' <"$INHIBIT_LOG")"
}
held_by() { holds_are "$1" ours 1 && holds_are any ours 1; }
nothing_held() { holds_are any any 0; }
ours_let_go() { holds_are any ours 0; }

# The X server's screen saver: "on", "off" or "disabled".
x_saver() { "${X_SAVER[@]}" | cut -d' ' -f1; }
x_saver_on() { [ "$(x_saver)" = on ]; }
x_saver_off() { [ "$(x_saver)" != on ] || why "the X server's screen saver came on"; }
x_saver_comes_on() {
  wait_until $((SAVER_SECONDS + 3)) x_saver_on || why "the X server's screen saver stayed off"
}
# The screen saver gets woken by the input the test gives; it is only on
# while a row looks at it.
x_saver_set() { xset s "$1" 0; }

mpris() { DBUS_SESSION_BUS_ADDRESS=$BUS playerctl "$@" 2>/dev/null; }
mpris_property() { # NAME
  local player
  player=$(mpris -l | head -n 1)
  DBUS_SESSION_BUS_ADDRESS=$BUS gdbus call --session -d "org.mpris.MediaPlayer2.$player" \
    -o /org/mpris/MediaPlayer2 -m org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2 "$1" 2>/dev/null
}

play_film() { # PAGE
  search "$1"
  wait_until 20 logged "/$1.webm" || why "the page $1 never asked for its film" || return 1
  sleep 1
  click_film
  wait_until 20 film_reported "$1" playing || why "the film of $1 did not start"
}


# film_held SERVICE: the film is playing and held through SERVICE (played
# from its page when it is not, so that a case run alone has it).
film_held() {
  E2E_WHY=""
  held_by "$1" && return 0
  play_film film || fail "$E2E_WHY"
  wait_until 10 held_by "$1" || fail "$E2E_WHY"
}

# x_saver_stays_off_while SERVICE: with the film held through SERVICE (none
# for a bare desktop) the X server's screen saver stays off; its positive
# control, in the same bound: paused through the media controls, the saver
# comes on. The film is played again after.
x_saver_stays_off_while() {
  x_saver_set "$SAVER_SECONDS"
  when_finished x_saver_set 0
  expect_unchanged_for $((SAVER_SECONDS + 3)) x_saver_off
  mpris pause || true
  check x_saver_comes_on
  x_saver_set 0
  mpris play || true
  [ "$1" = x11 ] || check wait_until 10 held_by "$1"
}

# film_reported_since LINES PAGE EVENT: the page reported EVENT after the
# request log's first LINES lines.
film_reported_since() { [ "$(count_logged_since "$1" "page=$2&ev=$3")" -ge 1 ]; }

# --- GNOME, or any desktop with a portal: every service there, the portal asked ---

export LC_ALL=C.UTF-8
e2e_program_for_cases session portal gnome screensaver

e2e_case "before any film nothing is held" check nothing_held
e2e_case "a film with sound playing in the window is held through the portal, the first the session offers" \
  film_held portal
others_hold_nothing() {
  film_held portal
  check holds_are gnome any 0
  check holds_are screensaver any 0
}
e2e_case "... and by none of the others" others_hold_nothing
x_saver_off_with_portal() {
  film_held portal
  x_saver_stays_off_while portal
}
e2e_case "... the X server's screen saver stays off as well (paused, it comes on)" x_saver_off_with_portal

bus_name_is_app_id() {
  film_held portal
  [[ $(mpris -l) == "$APP_ID".* ]] || fail "players: $(mpris -l | tr "\n" " ")"
}
e2e_case "the media controls see the film under a bus name of the application id" bus_name_is_app_id
named_as_program() {
  film_held portal
  [[ $(mpris_property Identity) == *"tavik-search"* ]] || fail "Identity: $(mpris_property Identity)"
  note "the media controls' DesktopEntry: $(mpris_property DesktopEntry) (the engine gives none)"
}
e2e_case "... named as the program" named_as_program
wm_class_is_entry() {
  local wm_class entry
  wm_class=$(xprop -id "$E2E_WIN" WM_CLASS | sed "s/.*= //")
  entry=$(sed -n "s/^StartupWMClass=//p" "$E2E_SOURCE_DIR/packaging/tavik-search.desktop")
  [ "$wm_class" = "\"$entry\", \"$entry\"" ] || fail "WM_CLASS $wm_class, StartupWMClass $entry"
}
e2e_case "the program's windows have the desktop entry's StartupWMClass as WM_CLASS" wm_class_is_entry
streams() { pactl list sink-inputs 2>/dev/null; }
stream_named() {
  film_held portal
  streams | grep -qF "application.name = \"$APP_NAME\"" && streams | grep -qF "application.icon_name = \"tavik-search\"" ||
    fail "$(streams | grep application)"
}
e2e_case "the sound server's stream carries the program's name and icon" stream_named

paused_by_media_controls() {
  local mark
  film_held portal
  mark=$(log_lines)
  x_saver_set "$SAVER_SECONDS"
  when_finished x_saver_set 0
  mpris pause || true
  wait_until 10 film_reported_since "$mark" film pause || fail "the film was not paused"
  check wait_until 10 ours_let_go
  check x_saver_comes_on
  note "the engine's own hold (through the portal, from its web process) after the pause: $(holds any any) in all"
}
e2e_case "the media controls pause the film, the program's hold goes and the X server's screen saver comes on again" \
  paused_by_media_controls

# (The film's page is open, its film paused, as the case before leaves it;
# run alone, the case plays and pauses it first.)
played_again() {
  local mark
  if [[ $(pages_last_report) != "page=film&ev=pause"* ]]; then
    film_held portal
    mark=$(log_lines)
    click_film
    wait_until 10 film_reported_since "$mark" film pause || fail "the film was not paused"
  fi
  click_film
  check wait_until 10 held_by portal
}
e2e_case "played again from the page, the film is held again" played_again
held_on_whole_screen() {
  film_held portal
  click_fullscreen
  when_finished xdotool key Escape
  expect_unchanged_for 2 held_by portal
  x_saver_stays_off_while portal
}
e2e_case "on the whole screen it stays held, and the X server's screen saver stays off" held_on_whole_screen
held_back_in_window() {
  film_held portal
  expect_unchanged_for 1 held_by portal
}
e2e_case "back in the window it is still held" held_back_in_window
let_go_on_leaving() {
  film_held portal
  click_leave
  check wait_until 10 nothing_held
}
e2e_case "the view leaving the page lets it go" let_go_on_leaving

short_film_held() {
  play_film short || fail "$E2E_WHY"
  check wait_until 5 held_by portal
  wait_until 15 film_reported short ended || fail "the short film did not end"
  check wait_until 10 nothing_held
}
e2e_case "a short film is held while it plays, and let go at its end" short_film_held

# A muted advertisement loop (in the page, in another site's frame), a silent
# video: nothing held while they play (the loop until the person unmutes it),
# watched as long as the film beside them then takes to be held (its
# positive control).
video_holds_nothing() { # KIND
  local kind=$1
  search "$kind"
  wait_until 20 logged "/film.webm" || true
  sleep 3
  expect_unchanged_for 6 nothing_held
  if [ "$kind" != silent ]; then
    click_other_video
    check wait_until 6 held_by portal
    click_other_video
    check wait_until 6 ours_let_go
  fi
  click_film
  check wait_until 6 held_by portal
  click_film
  wait_until 10 ours_let_go || true
}
for kind in muted framed silent; do
  e2e_case "a $kind video playing holds nothing (a loop until the person unmutes it), while the film with sound beside it is held in as long" \
    video_holds_nothing "$kind"
done

popup_window() { E2E_POPUP=$(xdotool search --onlyvisible --name '^popfilm$' 2>/dev/null | head -n 1) && [ -n "$E2E_POPUP" ]; }
held_in_popup() {
  search opener
  wait_until 20 logged "/opener" || true
  sleep 2
  click_view 30 25
  wait_until 20 popup_window || fail "the page's window did not open"
  when_finished 'wmctrl -i -c "$E2E_POPUP" || true; activate "$E2E_WIN"'
  sleep 2
  xdotool mousemove --window "$E2E_POPUP" 60 60 click 1
  check wait_until 10 held_by portal
  wmctrl -i -c "$E2E_POPUP" || true
  check wait_until 10 ours_let_go
}
e2e_case "a film playing in a window the page opened is held, and let go when that window closes" held_in_popup

let_go_at_end() {
  activate "$E2E_WIN"
  film_held portal
  x_saver_set "$SAVER_SECONDS"
  when_finished x_saver_set 0
  close_expecting_status 10 0 "the film playing"
  check wait_until 10 nothing_held
  check x_saver_comes_on
}
e2e_case "the program ending while the film plays lets it go, and the X server's screen saver again" let_go_at_end

# --- the other desktops: the film held through what each offers, let go on pause ---

# desktop_cases TITLE EXPECTED SERVICE...: the first that answers is EXPECTED
# ("x11": none, the X server's screen saver alone).
desktop_film_held() { # EXPECTED
  if [ "$1" = x11 ]; then
    play_film film || fail "$E2E_WHY"
    # (the other desktops' rows show a hold on the bus is seen in as long)
    expect_unchanged_for 3 nothing_held
  else
    film_held "$1"
  fi
}
desktop_saver_off() { # EXPECTED
  [ "$1" = x11 ] && { film_reported film playing || play_film film || fail "$E2E_WHY"; } || film_held "$1"
  x_saver_stays_off_while "$1"
}
desktop_let_go_on_pause() { # EXPECTED
  [ "$1" = x11 ] && { film_reported film playing || play_film film || fail "$E2E_WHY"; } || film_held "$1"
  click_film
  check wait_until 10 nothing_held
}
desktop_cases() {
  local title=$1 expected=$2
  shift 2
  e2e_program_for_cases session "$@"
  if [ "$expected" = x11 ]; then
    e2e_case "$title: a film playing holds nothing on the bus" desktop_film_held x11
  else
    e2e_case "$title: a film playing is held through $expected" desktop_film_held "$expected"
  fi
  e2e_case "$title: ... the X server's screen saver stays off (paused, it comes on)" desktop_saver_off "$expected"
  e2e_case "$title: paused, it is let go" desktop_let_go_on_pause "$expected"
}
desktop_cases "GNOME without a portal" gnome gnome screensaver
desktop_cases "a desktop with the freedesktop screen saver" screensaver screensaver
desktop_cases "a portal that offers no Inhibit, and the screen saver" screensaver portal-bare screensaver
desktop_cases "a bare X11 desktop" x11

# A portal that answers late: nothing waits for it, and a hold that comes
# after the film was paused is given back at once.
late_portal() {
  play_film film || fail "$E2E_WHY"
  click_film
  wait_until 3 film_reported film pause || fail "the page did not go on (paused) while the portal was late"
  sleep 5
  check wait_until 5 ours_let_go
}
e2e_program_for_cases session portal --late 4
e2e_case "a portal answering late: the page went on (paused) meanwhile, and the hold that came after the pause is given back" \
  late_portal
e2e_program_for_cases
