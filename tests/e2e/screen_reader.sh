#!/usr/bin/env bash
# Both windows as a screen reader meets them, read from outside through AT-SPI
# (the accessibility bus of a D-Bus session of the test's own): each control
# with its role and name, the edit box labelled by the prompt, the web view
# named 搜索结果 with the page's document inside it, and the usage window's
# pictures as images described by what they show. Through the same
# interfaces a search is typed and started, the results page is read inside
# the view, and the link's action opens the site with the desktop's handler
# (a recording script stands in for the browser), as a click does.
set -euo pipefail
# A session bus of its own, on which the program starts the accessibility bus.
if [ -z "${SCREEN_READER_SESSION:-}" ]; then
  export SCREEN_READER_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/lib/site_link.bash"
source "$(dirname "${BASH_SOURCE[0]}")/lib/search.bash"

# The program speaks to assistive technologies unless told not to.
unset NO_AT_BRIDGE GTK_A11Y
# Debian's AT-SPI client, for the system's python3.
READER=(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/lib/screen_reader.py")
USAGE_BUTTON_X=476 USAGE_BUTTON_Y=20

# reader STEP ARGUMENT: one step of the reader; its reading goes to the log.
reader() {
  "${READER[@]}" "$E2E_PID" "$@" || fail "reading through AT-SPI: $1 $2 failed (above)"
}

usage_window_count() {
  xdotool search --onlyvisible --pid "$E2E_PID" --name "使用说明" 2>/dev/null | wc -l
}

check_both_windows() {
  local desktop="$E2E_TMP/desktop" environment
  environment=$(make_desktop "$desktop" "x-scheme-handler/http;" "x-scheme-handler/http")
  search_start_service "$E2E_TMP"
  E2E_PIDS+=("$SEARCH_SERVICE_PID")
  start_program -u no_proxy -u NO_PROXY $environment http_proxy="http://127.0.0.1:$SEARCH_PORT" \
    GIO_USE_PROXY_RESOLVER=libproxy

  reader search-window "$ADDRESS"
  reader search 英雄
  [ ! -e "$desktop/opened" ] || fail "the site was opened before the link's action: $(cat "$desktop/opened")"
  reader open-link "$ADDRESS"
  wait_until 20 test -s "$desktop/opened" || fail "the link's action opened nothing"
  [ "$(cat "$desktop/opened")" = "$ADDRESS" ] ||
    fail "the browser was given '$(tr '\n' '|' <"$desktop/opened")', expected '$ADDRESS' once"

  activate "$E2E_WIN"
  local x y
  read -r x y < <(client_to_screen "$E2E_WIN" "$USAGE_BUTTON_X" "$USAGE_BUTTON_Y")
  xdotool mousemove "$x" "$y" click 1
  reader usage-window "$ADDRESS"
  # The usage window is modal: what a screen reader does to the search window
  # meanwhile must do nothing, as a click there does nothing.
  local searches_before usage_windows_before usage_windows
  searches_before=$(grep -c "so.asp" "$SEARCH_WORK/requests.log" || true)
  usage_windows_before=$(usage_window_count)
  reader act-behind-usage-window "$ADDRESS"
  sleep 2
  [ "$(grep -c "so.asp" "$SEARCH_WORK/requests.log" || true)" = "$searches_before" ] ||
    fail "the 搜索 button's action behind the usage window started a search"
  [ "$(wc -l <"$desktop/opened")" = 1 ] || fail "the link's action behind the usage window opened the site"
  usage_windows=$(usage_window_count)
  [ "$usage_windows" = "$usage_windows_before" ] ||
    fail "the 使用说明 button's action behind the usage window opened another ($usage_windows shown)"
  process_running "$E2E_PID" || fail "the program ended"
}
e2e_dispatch "$@"

if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  fail "python3-pyatspi is missing (tools/install-deps installs it)"
fi
run_fresh 1024x768 check_both_windows
echo "PASS"
