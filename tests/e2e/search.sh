#!/usr/bin/env bash
# Searching from the real search window against the sample service: the typed
# text reaches the service byte for byte as escaped GB18030, every click of
# "搜索" loads (also while a page is still loading), Enter does not search, and
# the results page can be used inside the view (expand a result, play).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

log=$SERVICE_LOG

start_service sample
start_program_via_proxy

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

# True once the visible part of the view shows at least MIN pixels of KIND.
view_shows() {
  local kind=$1 min=$2
  for _ in $(seq 50); do
    [ "$(view_pixels "$kind")" -ge "$min" ] && return 0
    sleep 0.1
  done
  return 1
}

# 1. Before the first search the view is blank and nothing has been requested.
#    (A picture of the whole view, every pixel white: no page, and the window is there.)
[ "$(view_pixels nonwhite)" -eq 0 ] || fail "the view is not blank before any search"
[ ! -s "$log" ] || fail "requests before any search: $(cat "$log")"
echo "ok: blank view, no request before the first search"

# 2. Typed text | the query value the service receives. Every byte of the
#    GB18030 text outside A-Z a-z 0-9 - . _ ~ is escaped, so "&", "#", "?", "%",
#    "+" and spaces (leading and trailing too) arrive as part of the one value.
cases=(
  '卧虎 藏龙&2|%CE%D4%BB%A2%20%B2%D8%C1%FA%262'
  ' a#b?c=d%e+f |%20a%23b%3Fc%3Dd%25e%2Bf%20'
  'Az09-._~|Az09-._~'
  '㐀€·|%819%EE9%A2%E3%A1%A4'
  '|'
)
# A long name (2000 characters, 4000 bytes): no length limit on the way.
long=$(printf '长%.0s' $(seq 2000))
cases+=("$long|$(printf '%%B3%%A4%.0s' $(seq 2000))")
for case in "${cases[@]}"; do
  text=${case%%|*} expected=${case#*|}
  set_text "$text"
  search_and_wait "$SEARCH_PREFIX$expected"
  view_shows title-red 40 || fail "'$text': no result titles in the view"
  echo "ok: '${text:0:20}' requested as k=${expected:0:60} and shown"
done

# 3. Enter in the edit box (main and keypad) starts no request. A key typed
#    after them reaches the box, so they arrived; the search that follows
#    would come after any request they had started.
set_text 'enter'
before=$(wc -l <"$log")
xdotool key Return KP_Enter
xdotool type x
read_box "$E2E_TMP/box" || fail "cannot read the edit box"
[ "$(cat "$E2E_TMP/box")" = enterx ] || fail "the keys did not reach the edit box: '$(cat "$E2E_TMP/box")'"
search_and_wait "${SEARCH_PREFIX}enterx"
searches=$(tail -n +$((before + 1)) "$log" | awk -v prefix="$SEARCH_PREFIX" '$2 == "GET" && index($3, prefix) == 1' | wc -l)
[ "$searches" -eq 1 ] || fail "Enter made requests: $(tail -n +$((before + 1)) "$log")"
echo "ok: Enter does not search"

# 4. The same text searched twice in a row: two requests, two loads.
target="${SEARCH_PREFIX}twice"
set_text 'twice'
search_and_wait "$target"
search_and_wait "$target"
[ "$(count_requests "$target")" -eq 2 ] || fail "two clicks gave $(count_requests "$target") requests"
echo "ok: two clicks, two requests"

# 5. A click while the previous page is still loading starts a new request at
#    once: the second __slow__ request comes before the first one's answer
#    (3 s) would have, and the page then shows.
target="${SEARCH_PREFIX}__slow__"
set_text '__slow__'
loaded=$(loaded_count results)
click_control button
wait_requests "$target" 1 || fail "no request for __slow__"
click_control button
wait_requests "$target" 2 3 || fail "a click during a slow load started no request"
gap=$(($(request_time "$target" 2) - $(request_time "$target" 1)))
[ "$gap" -lt 3000000 ] || fail "the second __slow__ request came ${gap} µs after the first"
wait_loaded results $((loaded + 1)) 15 || fail "the slow results page did not load"
echo "ok: a click during a slow load requests at once (${gap} µs later)"

#    A page that never answers does not keep the next search from loading.
set_text '__hang__'
click_control button
wait_requests "${SEARCH_PREFIX}__hang__" 1 || fail "no request for __hang__"
set_text 'after'
search_and_wait "${SEARCH_PREFIX}after"
echo "ok: a search after a hanging one loads"

# 6. Expanding a result and following a play address stays in the view: the
#    play page loads there and the program opens no other window. The first
#    row's "+" is at (41, 67) of the page; its play links are 40 px apart from
#    x 53 on the row y 116 (the layout of the sample service's results page).
name='卧虎 藏龙&2' value='%CE%D4%BB%A2%20%B2%D8%C1%FA%262'
set_text "$name"
search_and_wait "$SEARCH_PREFIX$value"
view_shows title-red 40 || fail "no result titles before expanding"
# Expanded, the row's play links add a few hundred blue pixels to the page.
links_before=$(view_pixels link-blue)
click_view 41 67
view_shows link-blue $((links_before + 150)) || fail "the first result did not expand"
click_view 93 116
play="http://$SEARCH_HOST/play.asp?id=1&ep=2&k=$value"
wait_requests "$play" 1 || fail "no request for $play"
wait_loaded play 1 || fail "the play page did not load"
view_shows black 5000 || fail "the play page is not shown in the view"
windows=$(program_windows | tr '\n' ' ')
[ "$windows" = "$E2E_WIN " ] || fail "the program's visible windows: '$windows', expected '$E2E_WIN'"
echo "ok: a play address loads inside the view, no other window"
