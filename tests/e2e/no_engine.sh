#!/usr/bin/env bash
# Machines where the web engine cannot run (a broken or partial install): the
# engine's helper programs are missing, or the program's engine module is.
# Either way the search window still opens with its controls, the web view's
# area says why no page can be shown, and 搜索 does no harm.
set -euo pipefail
# A session bus of its own, on which the program starts the accessibility bus
# that the message is read through.
if [ -z "${NO_ENGINE_SESSION:-}" ]; then
  export NO_ENGINE_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
command -v unshare >/dev/null || fail "unshare is needed"
unset NO_AT_BRIDGE GTK_A11Y

readonly no_engine_message=$'无法显示网页：本机缺少网页引擎的组件。\n请重新安装本程序后再试。'

# The labels' texts in the program's windows, read through AT-SPI as a screen
# reader does, one a line (a line break within a text as "⏎").
label_texts() {
  /usr/bin/python3 - "$E2E_PID" <<'PYTHON'
import sys
import pyatspi

# An object may go while it is walked (the window is still being built):
# what can be read is read, the rest is skipped.
def labels(obj):
    try:
        children = list(obj)
    except Exception:
        return
    for child in children:
        if child is None:
            continue
        try:
            if child.getRole() == pyatspi.ROLE_LABEL:
                yield child.name
        except Exception:
            continue
        yield from labels(child)

for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.get_process_id() == int(sys.argv[1]):
        for text in labels(app):
            print(text.replace("\n", "⏎"))
PYTHON
}
# Looks at all the labels read, whatever the reader's exit (with pipefail a
# reader that stopped partway, or one that grep left early, would fail it).
shows_no_engine_message() {
  local texts
  texts=$(label_texts 2>/dev/null) || true
  grep -qxF "${no_engine_message//$'\n'/⏎}" <<<"$texts"
}

# The edit box's whole text, copied out as a person would.
edit_box_text() {
  click_control edit
  copy_focused_text
}
# 搜索's band just inside its frame's bottom edge: near the orange (229,151,0)
# while the button has the focus (the pointer being elsewhere), light grey
# (226,223,214) while the focus is in the edit box.
search_button_focused() {
  window_pixel "$(control_x button)" 28 |
    awk -F'[(),]' '{ exit !($2 >= 219 && $2 <= 239 && $3 >= 141 && $3 <= 165 && $4 <= 25) }'
}

# The message: the web view's area says why no page can be shown; typing
# reaches the edit box and clicks reach 搜索, a few times, with and without
# text: nothing loads, nothing breaks; and Esc still ends the program normally.
check_no_engine() {
  local case=$1
  wait_until 30 shows_no_engine_message ||
    fail "$case: no label says '$no_engine_message'; the labels are: $(label_texts | tr '\n' '|')"
  grep -q "web engine" "$E2E_PROGRAM_LOG" || fail "$case: nothing said on stderr"

  search "no engine"
  xdotool mousemove --window "$E2E_WIN" 10 150
  wait_until 5 search_button_focused ||
    fail "$case: the click did not reach 搜索 (its band is $(window_pixel "$(control_x button)" 28), not the focus's orange)"
  local typed
  typed=$(edit_box_text) || fail "$case: nothing could be copied from the edit box after typing 'no engine'"
  [ "$typed" = "no engine" ] || fail "$case: the edit box holds '$typed' after typing 'no engine'"
  search ""
  click_control button
  sleep 1
  program_alive || fail "$case: the program died on 搜索: $(cat "$E2E_PROGRAM_LOG")"
  [ ! -s "$SERVICE_LOG" ] || fail "$case: something was requested without an engine: $(cat "$SERVICE_LOG")"
  close_expecting_status 3 0 "$case"
}

# The helpers sit in webkit2gtk-4.1 beside the engine's library or under libexec.
module="$(dirname "$E2E_BINARY")/tavik-web-engine.so"
[ -f "$module" ] || fail "the engine module is not beside the program"
library=$(ldd "$module" | awk '/libwebkit2gtk-4\.1/ { found = $3 } END { print found }')
[ -n "$library" ] || fail "the engine module is not linked with the web engine"
library_folder=$(dirname "$(readlink -f "$library")")
helpers=""
for folder in "$library_folder/webkit2gtk-4.1" "$(dirname "$library_folder")/libexec/webkit2gtk-4.1"; do
  [ -x "$folder/WebKitWebProcess" ] && helpers=$folder && break
done
[ -n "$helpers" ] || fail "the engine's helper programs were not found"

start_service sample

# An empty folder over the helpers' one, for the program alone.
case_helpers_missing() {
  start_program_via_proxy unshare --mount --propagation private \
    sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$helpers"
  check_no_engine "helpers missing"
}

# The program copied somewhere without its module.
case_module_missing() {
  mkdir -p "$E2E_TMP/alone/bin"
  cp "$E2E_BINARY" "$E2E_TMP/alone/bin/tavik-search"
  E2E_BINARY="$E2E_TMP/alone/bin/tavik-search"
  : >"$SERVICE_LOG"
  start_program_via_proxy
  check_no_engine "module missing"
}

e2e_case "without the engine's helpers the search window says so, works, and Esc ends it with status 0" \
  case_helpers_missing
e2e_case "without the engine module the search window says so, works, and Esc ends it with status 0" \
  case_module_missing
