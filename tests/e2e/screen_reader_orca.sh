#!/usr/bin/env bash
# The program as a screen reader user hears it: Orca itself runs in the test's
# session (a D-Bus session and an accessibility bus of their own), speaking
# through speech-dispatcher and espeak-ng into a silent sound device, and the
# program is used by keys alone. What Orca says is read from its debug
# output, which records every utterance it sends to speech: the window and
# the edit box on start, both buttons, the results view before and after a
# search (the page's document frame named by the page's title, never
# "grayed"), the finished search while the focus stays on 搜索, the first
# link of the page, Shift+Tab back out to the window's controls, the usage
# window's pictures in Orca's flat review, and the same search again.
set -euo pipefail
if [ -z "${SCREEN_READER_SESSION:-}" ]; then
  export SCREEN_READER_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

LISTENER=(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/lib/orca_listener.py")
# Seconds to wait for each thing Orca should say: a page load and Orca's own
# work on a loaded machine, with room to spare.
HEARING_TIME=30
FILM=Tom
PAGE_TITLE="$FILM - 影视搜索结果"
WINDOW_READING="${E2E_TITLE//./\\.} frame\\."
EDIT_BOX_READING='^请输入需要搜索电影的名称：⏎搜索出来的资源支持在线观看 text\.'
PICTURES=(
  "使用步骤一：在输入框中输入电影名称，点击“搜索”，再点击窗口的最大化按钮"
  "使用步骤二：在搜索结果中点开电影名称前的“+”号，就能看到播放地址"
  "使用步骤三：点开后列出编号的播放地址，随便点开一个就能在线观看"
)

# A home of the test's own: speech-dispatcher's and ALSA's settings, Orca's
# preferences (a new user's, written on its first start), no desktop settings
# written anywhere (GSettings in memory). English role names whatever the
# machine's language.
private_home() {
  export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config XDG_DATA_HOME=$E2E_TMP/home/.local/share
  export XDG_CACHE_HOME=$E2E_TMP/home/.cache XDG_RUNTIME_DIR=$E2E_TMP/run
  export GSETTINGS_BACKEND=memory LANGUAGE=en
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # The machine may have no sound card: espeak-ng's speech goes to ALSA's
  # null device, which takes it in real time and plays nothing.
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
}

# speech-dispatcher with the espeak-ng module, on a socket of the test's own.
start_speech() {
  local config=$E2E_TMP/speechd socket=$E2E_TMP/speechd.sock
  mkdir -p "$config/modules" "$E2E_TMP/speechd-log"
  cat >"$config/speechd.conf" <<'CONF'
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
AudioOutputMethod "alsa"
CONF
  : >"$config/modules/espeak-ng.conf"
  speech-dispatcher --run-single --communication-method unix_socket --socket-path "$socket" \
    --timeout 0 --config-dir "$config" --log-dir "$E2E_TMP/speechd-log" \
    --pid-file "$E2E_TMP/speechd.pid" >"$E2E_TMP/speechd.out" 2>&1 &
  E2E_PIDS+=($!)
  wait_until 20 test -S "$socket" || fail "speech-dispatcher did not start: $(tail -5 "$E2E_TMP/speechd.out")"
  export SPEECHD_ADDRESS=unix_socket:$socket
}

start_orca() {
  ORCA_DEBUG=$E2E_TMP/orca.debug
  "${LISTENER[@]}" run "$ORCA_DEBUG" "$E2E_TMP/orca-prefs" >"$E2E_TMP/orca.out" 2>&1 &
  ORCA_PID=$!
  wait_until 60 grep -qs 'ORCA: Starting registry' "$ORCA_DEBUG" ||
    fail "Orca did not start: $(tail -5 "$E2E_TMP/orca.out")"
}

# Orca says goodbye on SIGTERM, which may never end once the display or the
# accessibility bus is gone: it gets a few seconds, then SIGKILL.
stop_orca() {
  [ -n "${ORCA_PID:-}" ] || return 0
  kill "$ORCA_PID" 2>/dev/null || true
  wait_until 5 process_gone "$ORCA_PID" || kill -KILL "$ORCA_PID" 2>/dev/null || true
  wait "$ORCA_PID" 2>/dev/null || true
  ORCA_PID=
}
at_exit stop_orca

said_so_far() { "${LISTENER[@]}" count "$ORCA_DEBUG"; }

# hear FROM PATTERN...: Orca says these, in this order, from its FROM-th
# utterance on.
hear() {
  "${LISTENER[@]}" wait "$ORCA_DEBUG" "$1" "$HEARING_TIME" "${@:2}" ||
    fail "Orca's speech (above) lacks what was expected"
}

# press KEY PATTERN...: the key, then what Orca says for it.
press() {
  local from
  from=$(said_so_far)
  note "key $1"
  xdotool key "$1"
  hear "$from" "${@:2}"
}

check_with_orca() {
  private_home
  start_speech
  start_orca
  start_service sample
  start_program_via_proxy
  hear 0 "$WINDOW_READING" "$EDIT_BOX_READING"

  press Tab '^搜索 push button\.$'
  # The empty view, by the control's name, as the frame of a document.
  press Tab '^搜索结果 panel\.$' '^document frame\.$'
  # Back out one control at a time, in the tab order.
  press shift+Tab '^搜索 push button\.$'
  press shift+Tab "$EDIT_BOX_READING"

  local from
  from=$(said_so_far)
  xdotool type "$FILM"
  hear "$from" '^m $'
  press Tab '^搜索 push button\.$'
  # The finished search is heard, and the focus stays on 搜索: the next Tab
  # goes into the view, which reads as the page's document frame.
  press space "^网页已载入：$PAGE_TITLE\.\$"
  grep -q "so.asp?k=$FILM" "$SERVICE_LOG" || fail "the search did not reach the service"
  press Tab "^$PAGE_TITLE document frame\.\$"
  press Tab ' link\.$'
  press shift+Tab '^搜索 push button\.$'

  press shift+Tab "$EDIT_BOX_READING"
  press shift+Tab '^使用说明 push button\.$'
  press space '^使用说明 frame\.$'
  # Orca's flat review, line by line from the top: each picture is read by
  # what it shows.
  local heard_pictures="$E2E_TMP/flat-review.txt" key picture
  : >"$heard_pictures"
  for key in KP_Up KP_Page_Up KP_Page_Up; do
    press "$key" '使用步骤' | tee -a "$heard_pictures"
  done
  for picture in "${PICTURES[@]}"; do
    grep -qF "$picture" "$heard_pictures" || fail "flat review never read the picture «$picture»"
  done
  press Escape "$WINDOW_READING" '^使用说明 push button\.$'
  # The same search again is heard again.
  press Tab "$EDIT_BOX_READING"
  press Tab '^搜索 push button\.$'
  press space "^网页已载入：$PAGE_TITLE\.\$"

  if "${LISTENER[@]}" wait "$ORCA_DEBUG" 0 0 grayed >/dev/null 2>&1; then
    fail "Orca said something is grayed: $("${LISTENER[@]}" wait "$ORCA_DEBUG" 0 0 grayed 2>&1 | tail -1)"
  fi
  grep -q 'SPEECH DISPATCHER: Speaking' "$ORCA_DEBUG" || fail "Orca never spoke through speech-dispatcher"
  process_running "$E2E_PID" || fail "the program ended"
}
e2e_dispatch "$@"

for tool in orca speech-dispatcher espeak-ng; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps installs it)"
done
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] ||
  fail "speech-dispatcher's espeak-ng module is missing (tools/install-deps installs it)"
/usr/bin/python3 -c 'import orca' 2>/dev/null || fail "Orca's Python modules are missing"
e2e_case "Orca reads the search window, the usage window and the page as a person hears them" \
  run_fresh 1024x768 check_with_orca
