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
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/site_link.bash"

# The program speaks to assistive technologies unless told not to.
unset NO_AT_BRIDGE GTK_A11Y
# Debian's AT-SPI client, for the system's python3.
READER=(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/lib/screen_reader.py")

# reader STEP ARGUMENT: one step of the reader; its reading goes to the log.
reader() {
  "${READER[@]}" "$E2E_PID" "$@" || fail "reading through AT-SPI: $1 $2 failed (above)"
}

usage_window_count() { usage_windows "$E2E_PID" | wc -l; }

check_both_windows() {
  local desktop="$E2E_TMP/desktop" environment
  environment=$(make_desktop "$desktop" "x-scheme-handler/http;" "x-scheme-handler/http")
  start_service sample
  start_program_via_proxy $environment

  reader search-window "$SITE_ADDRESS"
  reader search 英雄
  [ ! -e "$desktop/opened" ] || fail "the site was opened before the link's action: $(cat "$desktop/opened")"
  reader open-link "$SITE_ADDRESS"
  wait_until 20 test -s "$desktop/opened" || fail "the link's action opened nothing"
  [ "$(cat "$desktop/opened")" = "$SITE_ADDRESS" ] ||
    fail "the browser was given '$(tr '\n' '|' <"$desktop/opened")', expected '$SITE_ADDRESS' once"

  activate "$E2E_WIN"
  click_control usage
  reader usage-window "$SITE_ADDRESS"
  # The usage window is modal: what a screen reader does to the search window
  # meanwhile does nothing, as a click there does nothing; not while the usage
  # window is open, for as long as the link's action above was given to open
  # the site, nor once it has closed (an action held back till then). Each
  # action was answered by the program (accepted, or refused), so it arrived.
  local searches answers usage_windows
  searches=$(count_logged so.asp)
  usage_windows=$(usage_window_count)
  [ "$usage_windows" -ge 1 ] || fail "no usage window is shown"
  answers=$("${READER[@]}" "$E2E_PID" act-behind-usage-window "$SITE_ADDRESS") ||
    fail "acting behind the usage window through AT-SPI failed: $answers"
  echo "$answers"
  [ "$(grep -cE ': (accepted|refused)$' <<<"$answers")" = 3 ] ||
    fail "behind the usage window not every action was answered: $(tr '\n' ' ' <<<"$answers")"
  holds_for 20 nothing_done_behind "$desktop" "$searches" "$usage_windows" ||
    fail "while the usage window was open, $E2E_WHY"
  local usage_window
  usage_window=$(find_usage_window "$E2E_PID")
  activate "$usage_window"
  xdotool key Escape
  wait_until 10 eval '! window_is_viewable "$usage_window"' || fail "Esc did not close the usage window"
  holds_for 10 nothing_done_behind "$desktop" "$searches" 0 ||
    fail "after the usage window closed, $E2E_WHY"
  # The same action of 搜索, now the window is enabled again, searches.
  reader search 英雄
  process_running "$E2E_PID" || fail "the program ended"
}

# nothing_done_behind DESKTOP SEARCHES USAGE_WINDOWS: no search since SEARCHES
# were logged, the site opened once (by the action before the usage window),
# USAGE_WINDOWS usage windows shown.
nothing_done_behind() {
  [ "$(count_logged so.asp)" = "$2" ] || why "the 搜索 button's action started a search" || return 1
  [ "$(wc -l <"$1/opened")" = 1 ] || why "the link's action opened the site again" || return 1
  [ "$(usage_window_count)" = "$3" ] ||
    why "the 使用说明 button's action changed the usage windows shown to $(usage_window_count)"
}
e2e_dispatch "$@"

if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  fail "python3-pyatspi is missing (tools/install-deps installs it)"
fi
run_fresh 1024x768 check_both_windows
echo "PASS"
