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

sr_desktop="$E2E_TMP/desktop"

start_with_desktop() {
  local environment
  environment=$(make_desktop "$sr_desktop" "x-scheme-handler/http;" "x-scheme-handler/http")
  start_program_via_proxy $environment
}
opened_count() { if [ -f "$sr_desktop/opened" ]; then wc -l <"$sr_desktop/opened"; else echo 0; fi; }

case_reads_and_searches() {
  reader search-window "$SITE_ADDRESS"
  reader search 英雄
}

case_link_action_opens_site() {
  local opened
  opened=$(opened_count)
  reader open-link "$SITE_ADDRESS"
  wait_until 20 opened_more_than "$opened" || fail "the link's action opened nothing"
  [ "$(tail -n 1 "$sr_desktop/opened")" = "$SITE_ADDRESS" ] && [ "$(opened_count)" = $((opened + 1)) ] ||
    fail "the browser was given '$(tr '\n' '|' <"$sr_desktop/opened")', expected '$SITE_ADDRESS' once more"
}
opened_more_than() { [ "$(opened_count)" -gt "$1" ]; }

# The usage window is modal: what a screen reader does to the search window
# meanwhile does nothing, as a click there does nothing; not while the usage
# window is open, for as long as the link's action is given to open the site
# (the positive control, first: on this fresh program it opens it within
# that time), nor once it has closed (an action held back till then). Each
# action was answered by the program (accepted, or refused), so it arrived.
# The same action of 搜索, once the window is enabled again, searches.
case_nothing_behind_usage_window() {
  local searches answers usage_windows usage_window opened
  case_link_action_opens_site
  activate "$E2E_WIN"
  click_control usage
  reader usage-window "$SITE_ADDRESS"
  searches=$(count_logged so.asp)
  opened=$(opened_count)
  usage_windows=$(usage_window_count)
  [ "$usage_windows" -ge 1 ] || fail "no usage window is shown"
  answers=$("${READER[@]}" "$E2E_PID" act-behind-usage-window "$SITE_ADDRESS") ||
    fail "acting behind the usage window through AT-SPI failed: $answers"
  note "$answers"
  [ "$(grep -cE ': (accepted|refused)$' <<<"$answers")" = 3 ] ||
    fail "behind the usage window not every action was answered: $(tr '\n' ' ' <<<"$answers")"
  expect_unchanged_for 20 nothing_done_behind "$searches" "$opened" "$usage_windows"
  usage_window=$(find_usage_window "$E2E_PID")
  activate "$usage_window"
  xdotool key Escape
  wait_until 10 eval '! window_is_viewable "$usage_window"' || fail "Esc did not close the usage window"
  expect_unchanged_for 10 nothing_done_behind "$searches" "$opened" 0
  reader search 英雄
  process_running "$E2E_PID" || fail "the program ended"
}

# nothing_done_behind SEARCHES OPENED USAGE_WINDOWS: no search since SEARCHES
# were logged, the site opened no more than OPENED times, USAGE_WINDOWS usage
# windows shown.
nothing_done_behind() {
  [ "$(count_logged so.asp)" = "$1" ] || why "the 搜索 button's action started a search" || return 1
  [ "$(opened_count)" = "$2" ] || why "the link's action opened the site again" || return 1
  [ "$(usage_window_count)" = "$3" ] ||
    why "the 使用说明 button's action changed the usage windows shown to $(usage_window_count)"
}
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  fail "python3-pyatspi is missing (tools/install-deps installs it)"
fi
start_service sample
e2e_program_for_cases start_with_desktop
e2e_case "a screen reader reads the search window and searches through it" case_reads_and_searches
e2e_case "the link's action opens the site in the desktop's browser" case_link_action_opens_site
# (A fresh program: its link not yet visited.)
e2e_program_for_cases start_with_desktop
e2e_case "behind the usage window a screen reader's actions do nothing; closed, its 搜索 searches" \
  case_nothing_behind_usage_window
