#!/usr/bin/env bash
# A change of playback speed keeps the sound's pitch, as players' speed menus
# expect: a film with a steady 1 kHz tone played at 2x and at 0.5x sounds at
# 1 kHz. The sound is taken from a private PulseAudio server's null output
# (its monitor, as media_sound.sh sets it up) and its frequency counted from
# its zero crossings; the same film at 2x with preservesPitch off sounds an
# octave up, which shows that the measure sees a change of speed at all.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/players.bash"

SPEED_SITE=$E2E_TMP/site
# speed_page NAME RATE PRESERVES_PITCH: a page whose click starts the tone
# film at RATE; it reports /report?row=NAME&t=..&rate=..&playing=..&error=..
speed_page() {
  cat >"$SPEED_SITE/$1.html" <<PAGE
<!DOCTYPE html><html><head><meta charset="utf-8"><title>$1</title>
<style>body{margin:0}video{width:480px;height:270px;background:#000}</style></head>
<body><video id="v" src="tone.mp4" playsinline></video><script>
var video = document.getElementById('v'), playing = 0;
video.preservesPitch = $3;
video.addEventListener('playing', function () { video.playbackRate = $2; playing = 1; });
document.addEventListener('click', function () { video.play(); });
setInterval(function () {
  new Image().src = '/report?row=$1&t=' + video.currentTime.toFixed(2) + '&rate=' + video.playbackRate +
    '&playing=' + playing + '&paused=' + (video.paused ? 1 : 0) + '&error=' + (video.error ? video.error.code : 0);
}, 300);
</script></body></html>
PAGE
}

# The row plays at its rate: its time has moved 1 s past where the rate was set.
row_plays() { [ "$(players_last_field "$1" playing)" = 1 ] && awk -v t="$(players_last_field "$1" t)" 'BEGIN { exit !(t >= 1.5) }'; }

# tone_hz: the frequency of 1.5 s of the null output's sound, from its zero
# crossings (the tone is the only sound there), counted over the 10 ms
# stretches that hold the tone: on a loaded machine the film can stand for a
# moment while it is heard, and its silence counted as time with no crossings
# read as a lower tone (863 Hz for 1 kHz, once in a CI run).
tone_hz() {
  timeout 1.5 parec -d null.monitor --format=s16le --rate=48000 --channels=1 --raw \
    >"$E2E_TMP/sound.raw" 2>/dev/null || true
  python3 - "$E2E_TMP/sound.raw" <<'PYTHON'
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
stretch = 480
crossings = heard = 0
for start in range(0, len(samples) - stretch, stretch):
    part = samples[start:start + stretch + 1]
    if max(abs(s) for s in part) > 200:
        heard += 1
        crossings += sum(1 for a, b in zip(part, part[1:]) if a < 0 <= b)
# (Half a second of tone at least, or no figure.)
print(f"{crossings / (heard * stretch / 48000):.0f}" if heard >= 50 else "0")
PYTHON
}

# plays_at ROW LOW HIGH: the row's page, found by a search and clicked, plays
# at its rate and sounds between LOW and HIGH Hz.
plays_at() {
  local row=$1 low=$2 high=$3 hz
  search "$row"
  wait_until 20 eval "[ -n \"\$(players_last_field $row t)\" ]" || fail "$row: no page"
  click_view 100 100
  wait_until 20 row_plays "$row" || fail "$row: not playing: t=$(players_last_field "$row" t) rate=$(players_last_field "$row" rate)"
  hz=$(tone_hz)
  note "$row: rate $(players_last_field "$row" rate), $hz Hz"
  awk -v hz="$hz" -v low="$low" -v high="$high" 'BEGIN { exit !(hz >= low && hz <= high) }' ||
    fail "$row: $hz Hz, not within $low-$high"
}

start_sound_server

mkdir -p "$SPEED_SITE"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=320x180:rate=25:duration=30" \
  -f lavfi -i "sine=frequency=1000:duration=30" -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
  -c:a aac -b:a 128k -ar 48000 -movflags +faststart "$SPEED_SITE/tone.mp4" || fail "no tone film"
speed_page double 2 true
speed_page half 0.5 true
speed_page double_unkept 2 false
start_service stand-in --keep-alive --log-as target \
  script "$E2E_SOURCE_DIR/tests/e2e/lib/player_answers.pl" "$SPEED_SITE"
e2e_program_for_cases start_program_via_proxy

e2e_case "a film played at 2x with preservesPitch off sounds an octave up (the measure sees the speed)" \
  plays_at double_unkept 1700 2300
e2e_case "a film played at 2x keeps its pitch (1 kHz)" plays_at double 900 1100
e2e_case "a film played at 0.5x keeps its pitch (1 kHz)" plays_at half 900 1100
