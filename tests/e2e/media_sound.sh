#!/usr/bin/env bash
# With a sound server, a video's sound reaches it from the sandboxed web
# process: a private PulseAudio server with a null output, and the program told
# of it through XDG_RUNTIME_DIR, as a desktop session does. (Without a server,
# media_playback.sh shows videos playing silently.)
set -euo pipefail
source "$(dirname "$0")/lib/search.bash"
source "$(dirname "$0")/lib/media.bash"
search_own_display "$@"

work=$(mktemp -d)
pulse_pid=""
cleanup() {
  # (search_stop waits for every child, so the server has to be told first)
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null || true
  search_stop
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --disable-shm \
  --load=module-null-sink --load=module-native-protocol-unix >"$work/pulse.out" 2>&1 &
pulse_pid=$!
server_up() { pactl info >/dev/null 2>&1; }
for _ in $(seq 100); do server_up && break; sleep 0.1; done
server_up || search_fail "the sound server did not start: $(cat "$work/pulse.out")"

# The program's streams on the server that are playing (not corked).
playing_streams() {
  pactl list sink-inputs 2>/dev/null | awk '
    /^Sink Input/ { corked = "" }
    /Corked: no/ { corked = "no" }
    /application.name = "tavik-search"/ && corked == "no" { n++ }
    END { print n + 0 }'
}
[ "$(playing_streams)" -eq 0 ] || search_fail "a stream before anything played"

search_start_service "$work"
search_start_program
search_set_text matrix
search_click_button
search_wait_loaded results 1 20 || search_fail "no results page"
search_click_view 100 67
media_wait 30 media_playing mp4 || search_fail "mp4: not playing with a sound server"
has_stream() { [ "$(playing_streams)" -ge 1 ]; }
media_wait 10 has_stream || search_fail "no playing stream of the program on the sound server: $(pactl list sink-inputs)"
echo "ok: the video plays (t=$(media_report mp4 t)) and its sound reaches the sound server"
