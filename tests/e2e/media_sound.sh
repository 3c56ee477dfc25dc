#!/usr/bin/env bash
# With a sound server, a video's sound reaches it from the sandboxed web
# process: a private PulseAudio server with a null output, and the program told
# of it through XDG_RUNTIME_DIR, as a desktop session does. (Without a server,
# media_playback.sh shows videos playing silently.)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/media.bash"

start_sound_server

# The program's streams on the server that are playing (not corked), named
# as the program (its name is what the window's title starts with).
playing_streams() {
  pactl list sink-inputs 2>/dev/null | awk -v app="${E2E_TITLE%%  *}" '
    /^Sink Input/ { corked = "" }
    /Corked: no/ { corked = "no" }
    index($0, "application.name = \"" app "\"") && corked == "no" { n++ }
    END { print n + 0 }'
}
has_stream() { [ "$(playing_streams)" -ge 1 ]; }

case_sound_reaches_server() {
  [ "$(playing_streams)" -eq 0 ] || fail "a stream before anything played"
  start_service sample
  start_program_via_proxy
  set_text matrix
  click_control button
  wait_loaded results 1 20 || fail "no results page"
  click_view 100 67
  wait_until 30 media_playing mp4 || fail "mp4: not playing with a sound server"
  wait_until 10 has_stream || fail "no playing stream of the program on the sound server: $(pactl list sink-inputs)"
  note "t=$(media_report mp4 t)"
}
e2e_case "the video plays and its sound reaches the sound server" case_sound_reaches_server
