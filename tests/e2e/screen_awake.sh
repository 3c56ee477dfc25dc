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
#
# Titled cases: "ok N - title" or "not ok N - title # why", then the counts.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/pages.bash"

SERVICES=(/usr/bin/python3 "$E2E_LIB/idle_inhibit_services.py")
X_SAVER=(/usr/bin/python3 "$E2E_LIB/x_screen_saver.py")
APP_ID=$(sed -n 's/^set(TAVIK_APP_ID "\([^"]*\)".*/\1/p' "$E2E_SOURCE_DIR/CMakeLists.txt")
APP_NAME=${E2E_TITLE%%  *}
OUR_REASON=正在播放影片
# The X server's screen saver comes on after this many seconds without input.
readonly SAVER_SECONDS=4

# --- titled cases -------------------------------------------------------------

CASE_N=0 CASES_PASSED=0 CASES_FAILED=0 CASES_KNOWN=0
# check TITLE COMMAND...: one case, passed when the command succeeds (its
# reason, from `why`, is printed when it does not).
check() {
  local title=$1
  shift
  CASE_N=$((CASE_N + 1))
  E2E_WHY=""
  if "$@"; then
    echo "ok $CASE_N - $title"
    CASES_PASSED=$((CASES_PASSED + 1))
  else
    echo "not ok $CASE_N - $title${E2E_WHY:+ # $E2E_WHY}"
    CASES_FAILED=$((CASES_FAILED + 1))
  fi
}

# known_fault TITLE WHY COMMAND...: a case the program does not meet yet, for
# the reason given: "not ok N - title # TODO known breakage: why" while it
# fails, as git's test_expect_failure; it says so when it passes.
known_fault() {
  local title=$1 reason=$2
  shift 2
  CASE_N=$((CASE_N + 1))
  E2E_WHY=""
  if "$@"; then
    echo "ok $CASE_N - $title # TODO known breakage vanished"
    CASES_PASSED=$((CASES_PASSED + 1))
  else
    echo "not ok $CASE_N - $title # TODO known breakage: $reason${E2E_WHY:+ ($E2E_WHY)}"
    CASES_KNOWN=$((CASES_KNOWN + 1))
  fi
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

pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --disable-shm \
  --load=module-null-sink --load=module-native-protocol-unix >"$E2E_TMP/pulse.out" 2>&1 &
E2E_PIDS+=($!)
wait_until 10 pactl info >/dev/null 2>&1 || fail "the sound server did not start: $(cat "$E2E_TMP/pulse.out")"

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
x_saver_stays_off() {
  holds_for $((SAVER_SECONDS + 3)) test "$(x_saver)" != on || why "the X server's screen saver came on"
}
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

# --- GNOME, or any desktop with a portal: every service there, the portal asked ---

export LC_ALL=C.UTF-8
session portal gnome screensaver
check "before any film nothing is held" nothing_held
play_film film
check "a film with sound playing in the window is held through the portal, the first the session offers" \
  wait_until 10 held_by portal
check "... and by none of the others" eval 'holds_are gnome any 0 && holds_are screensaver any 0'
x_saver_set "$SAVER_SECONDS"
check "... the X server's screen saver stays off as well" x_saver_stays_off

check "the media controls see the film under a bus name of the application id" \
  eval '[[ $(mpris -l) == "$APP_ID".* ]] || why "players: $(mpris -l | tr "\n" " ")"'
check "... named as the program" eval '[[ $(mpris_property Identity) == *"tavik-search"* ]] || why "Identity: $(mpris_property Identity)"'
note "the media controls' DesktopEntry: $(mpris_property DesktopEntry) (the engine gives none)"
check "the program's windows have the desktop entry's StartupWMClass as WM_CLASS" \
  eval 'wm_class=$(xprop -id "$E2E_WIN" WM_CLASS | sed "s/.*= //"); entry=$(sed -n "s/^StartupWMClass=//p" "$E2E_SOURCE_DIR/packaging/tavik-search.desktop");
        [ "$wm_class" = "\"$entry\", \"$entry\"" ] || why "WM_CLASS $wm_class, StartupWMClass $entry"'
streams() { pactl list sink-inputs 2>/dev/null; }
check "the sound server's stream carries the program's name and icon" \
  eval 'streams | grep -qF "application.name = \"$APP_NAME\"" && streams | grep -qF "application.icon_name = \"tavik-search\"" ||
        why "$(streams | grep application)"'

mpris pause || true
check "the media controls pause the film" wait_until 10 film_reported film pause
check "... and the program's hold goes" wait_until 10 ours_let_go
check "... and the X server's screen saver comes on again" x_saver_comes_on
note "the engine's own hold (through the portal, from its web process) after the pause: $(holds any any) in all"
x_saver_set 0

click_film
check "played again from the page, the film is held again" wait_until 10 held_by portal
click_fullscreen
sleep 2
x_saver_set "$SAVER_SECONDS"
check "on the whole screen it stays held" held_by portal
check "... and the X server's screen saver stays off" x_saver_stays_off
x_saver_set 0
xdotool key Escape
sleep 1
check "back in the window it is still held" held_by portal
click_leave
check "the view leaving the page lets it go" wait_until 10 nothing_held

play_film short
check "a short film is held while it plays" wait_until 5 held_by portal
check "... and let go at its end" eval 'wait_until 15 film_reported short ended && wait_until 10 nothing_held'

# A muted advertisement loop (in the page, in another site's frame), a silent
# video: nothing held while they play (the loop until the person unmutes it),
# watched as long as the film beside them then takes to be held.
for kind in muted framed silent; do
  search "$kind"
  wait_until 20 logged "/film.webm" || true
  sleep 3
  check "a $kind video playing holds nothing" holds_for 6 nothing_held
  if [ "$kind" != silent ]; then
    click_other_video
    check "... unmuted by the person, it is held" wait_until 6 held_by portal
    click_other_video
    check "... muted again, it is let go" wait_until 6 ours_let_go
  fi
  click_film
  check "... while the film with sound beside it is held in as long" wait_until 6 held_by portal
  click_film
  wait_until 10 ours_let_go || true
done

search opener
wait_until 20 logged "/opener" || true
sleep 2
click_view 30 25
popup_window() { E2E_POPUP=$(xdotool search --onlyvisible --name '^popfilm$' 2>/dev/null | head -n 1) && [ -n "$E2E_POPUP" ]; }
if wait_until 20 popup_window; then
  sleep 2
  xdotool mousemove --window "$E2E_POPUP" 60 60 click 1
  check "a film playing in a window the page opened is held" wait_until 10 held_by portal
  wmctrl -i -c "$E2E_POPUP" || true
  check "... and let go when that window closes" wait_until 10 ours_let_go
else
  check "a film playing in a window the page opened is held" why "the page's window did not open"
fi

activate "$E2E_WIN"
play_film film
wait_until 10 held_by portal || true
x_saver_set "$SAVER_SECONDS"
close_with_escape 10
check "the program ending while the film plays lets it go" eval '[ "$E2E_STATUS" = 0 ] && wait_until 10 nothing_held'
check "... and the X server's screen saver again" x_saver_comes_on
x_saver_set 0

# --- the other desktops: the film held through what each offers, let go on pause ---

# desktop TITLE EXPECTED SERVICE...: the first that answers is EXPECTED ("x11":
# none, the X server's screen saver alone).
desktop() {
  local title=$1 expected=$2
  shift 2
  session "$@"
  play_film film
  x_saver_set "$SAVER_SECONDS"
  if [ "$expected" = x11 ]; then
    check "$title: a film playing holds nothing on the bus" holds_for 3 nothing_held
  else
    check "$title: a film playing is held through $expected" wait_until 10 held_by "$expected"
  fi
  check "$title: ... the X server's screen saver stays off" x_saver_stays_off
  click_film
  check "$title: paused, it is let go" wait_until 10 nothing_held
  check "$title: ... and the X server's screen saver comes on" x_saver_comes_on
  x_saver_set 0
  close_with_escape 10
}
desktop "GNOME without a portal" gnome gnome screensaver
desktop "a desktop with the freedesktop screen saver" screensaver screensaver
desktop "a portal that offers no Inhibit, and the screen saver" screensaver portal-bare screensaver
desktop "a bare X11 desktop" x11

# A portal that answers late: nothing waits for it, and a hold that comes
# after the film was paused is given back at once.
session portal --late 4
play_film film
click_film
check "a portal answering late: the page went on (paused) meanwhile" wait_until 3 film_reported film pause
check "... and the hold that came after the pause is given back" eval 'sleep 5; wait_until 5 ours_let_go'
close_with_escape 10

[ "$CASES_KNOWN" -eq 0 ] || note "$CASES_KNOWN known breakage"
echo "$CASES_PASSED passed, $CASES_FAILED failed"
[ "$CASES_FAILED" -eq 0 ]
