#!/usr/bin/env bash
# Searching from the real search window against the sample service: the typed
# text reaches the service byte for byte as escaped GB18030, every click of
# "搜索" loads (also while a page is still loading), Enter does not search, and
# the results page can be used inside the view (expand a result, play).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

start_service sample

# Clicks 搜索 and waits until the service has the request for TARGET and the
# results page has reported its load.
search_and_wait() {
  local target=$1 requested loaded
  requested=$(count_requests "$target")
  loaded=$(loaded_count results)
  click_control button
  wait_requests "$target" $((requested + 1)) || fail "no request for $target"
  wait_loaded results $((loaded + 1)) || fail "$target: the results page did not load"
}

# view_shows KIND MIN: within 5 s the visible part of the view shows at least
# MIN pixels of KIND.
view_has() { [ "$(view_pixels "$1")" -ge "$2" ]; }
view_shows() { wait_until 5 view_has "$1" "$2"; }

# How long a search's request and page may take; the view before any search
# is watched as long.
readonly SEARCH_BOUND=10
blank_and_unasked() {
  [ "$(view_pixels nonwhite)" -eq 0 ] || why "the view is not blank before any search" || return 1
  [ ! -s "$SERVICE_LOG" ] || why "requests before any search: $(cat "$SERVICE_LOG")"
}

# (Needs a program that has not searched yet: the first case.)
case_blank_before_search() {
  expect_unchanged_for "$SEARCH_BOUND" blank_and_unasked
  # The positive control: a search is seen, in the log and the view, as soon.
  set_text 'first'
  click_control button
  wait_requests "${SEARCH_PREFIX}first" 1 "$SEARCH_BOUND" || fail "no request for the first search"
  wait_until "$SEARCH_BOUND" view_has nonwhite 1 || fail "the first search showed nothing in the view"
}

# Typed text | the query value the service receives. Every byte of the
# GB18030 text outside A-Z a-z 0-9 - . _ ~ is escaped, so "&", "#", "?", "%",
# "+" and spaces (leading and trailing too) arrive as part of the one value.
encoding_cases=(
  '卧虎 藏龙&2|%CE%D4%BB%A2%20%B2%D8%C1%FA%262'
  ' a#b?c=d%e+f |%20a%23b%3Fc%3Dd%25e%2Bf%20'
  'Az09-._~|Az09-._~'
  '㐀€·|%819%EE9%A2%E3%A1%A4'
  '|'
)
# A long name (2000 characters, 4000 bytes): no length limit on the way.
encoding_cases+=("$(printf '长%.0s' $(seq 2000))|$(printf '%%B3%%A4%.0s' $(seq 2000))")

case_text_encoded() {
  local case text expected
  for case in "${encoding_cases[@]}"; do
    text=${case%%|*} expected=${case#*|}
    set_text "$text"
    search_and_wait "$SEARCH_PREFIX$expected"
    view_shows title-red 40 || fail "'$text': no result titles in the view"
    note "'${text:0:20}' requested as k=${expected:0:60} and shown"
  done
}

# Enter in the edit box (main and keypad) starts no request. A key typed
# after them reaches the box, so they arrived; the search that follows would
# come after any request they had started.
case_enter_does_not_search() {
  local before searches
  set_text 'enter'
  before=$(log_lines)
  xdotool key Return KP_Enter
  xdotool type x
  read_box "$E2E_TMP/box" || fail "cannot read the edit box"
  [ "$(cat "$E2E_TMP/box")" = enterx ] || fail "the keys did not reach the edit box: '$(cat "$E2E_TMP/box")'"
  search_and_wait "${SEARCH_PREFIX}enterx"
  searches=$(count_requests_from "$before" "$SEARCH_PREFIX")
  [ "$searches" -eq 1 ] || fail "Enter made requests: $(log_since "$before")"
}

# The same text searched twice in a row: two requests, two loads.
case_twice() {
  local target="${SEARCH_PREFIX}twice" before
  before=$(log_lines)
  set_text 'twice'
  search_and_wait "$target"
  search_and_wait "$target"
  [ "$(count_requests_from "$before" "$target")" -eq 2 ] ||
    fail "two clicks gave $(count_requests_from "$before" "$target") requests"
}

# A click while the previous page is still loading starts a new request at
# once: the second __slow__ request comes before the first one's answer (3 s)
# would have, and the page then shows.
case_click_during_slow_load() {
  local target="${SEARCH_PREFIX}__slow__" loaded requested gap
  set_text '__slow__'
  loaded=$(loaded_count results)
  requested=$(count_requests "$target")
  click_control button
  wait_requests "$target" $((requested + 1)) || fail "no request for __slow__"
  click_control button
  wait_requests "$target" $((requested + 2)) 3 || fail "a click during a slow load started no request"
  gap=$(($(request_time "$target" $((requested + 2))) - $(request_time "$target" $((requested + 1)))))
  [ "$gap" -lt 3000000 ] || fail "the second __slow__ request came ${gap} µs after the first"
  wait_loaded results $((loaded + 1)) 15 || fail "the slow results page did not load"
  note "the second request ${gap} µs after the first"
}

# A page that never answers does not keep the next search from loading.
case_after_hanging() {
  local requested
  requested=$(count_requests "${SEARCH_PREFIX}__hang__")
  set_text '__hang__'
  click_control button
  wait_requests "${SEARCH_PREFIX}__hang__" $((requested + 1)) || fail "no request for __hang__"
  set_text 'after'
  search_and_wait "${SEARCH_PREFIX}after"
}

# Expanding a result and following a play address stays in the view: the
# play page loads there and the program opens no other window. The first
# row's "+" is at (41, 67) of the page; its play links are 40 px apart from
# x 53 on the row y 116 (the layout of the sample service's results page).
case_play_inside_view() {
  local name='卧虎 藏龙&2' value='%CE%D4%BB%A2%20%B2%D8%C1%FA%262' links_before play played loaded windows
  set_text "$name"
  search_and_wait "$SEARCH_PREFIX$value"
  view_shows title-red 40 || fail "no result titles before expanding"
  # Expanded, the row's play links add a few hundred blue pixels to the page.
  links_before=$(view_pixels link-blue)
  click_view 41 67
  view_shows link-blue $((links_before + 150)) || fail "the first result did not expand"
  play="http://$SEARCH_HOST/play.asp?id=1&ep=2&k=$value"
  played=$(count_requests "$play")
  loaded=$(loaded_count play)
  click_view 93 116
  wait_requests "$play" $((played + 1)) || fail "no request for $play"
  wait_loaded play $((loaded + 1)) || fail "the play page did not load"
  view_shows black 5000 || fail "the play page is not shown in the view"
  windows=$(program_windows | tr '\n' ' ')
  [ "$windows" = "$E2E_WIN " ] || fail "the program's visible windows: '$windows', expected '$E2E_WIN'"
}

# One program for all the cases, in this order.
e2e_program_for_cases start_program_via_proxy
e2e_case "before the first search the view stays blank and nothing is requested" case_blank_before_search
e2e_case "typed text reaches the service as escaped GB18030, and its results show" case_text_encoded
e2e_case "Enter (main and keypad) does not search" case_enter_does_not_search
e2e_case "two clicks on the same text, two requests" case_twice
e2e_case "a click during a slow load requests at once" case_click_during_slow_load
e2e_case "a search after a hanging one loads" case_after_hanging
e2e_case "a play address loads inside the view, no other window" case_play_inside_view
