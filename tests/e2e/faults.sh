#!/usr/bin/env bash
# The program under faults of the engine, the service and the user: each case
# runs a fresh program (the fault is the program's own) against a fresh
# sample service. Afterwards the program
# must be alive and answering (unless the case ends it), and where the service
# is still there the next search must reach it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

# Searches and waits until the results page has run its scripts.
search_and_wait_for_results() {
  local before
  before=$(count_logged "page=results")
  search "$1"
  wait_until 20 logged_more_than "page=results" "$before" || fail "the results page for '$1' did not load"
}

# --- the cases: each does its fault and checks what follows -----------------

web_process_killed() {
  search_and_wait_for_results "before crash"
  local web_process
  web_process=$(helper_pid WebKitWebProcess) || fail "no web process"
  kill -9 "$web_process"
  wait_until 10 page_shows 网页已停止运行 ||
    fail "no message in the view after the crash; it shows: $(page_text)"
}

# The web process ends while the next search is on its way (a heavy page's
# process stopped for its memory at that moment, say): the search the person
# asked for still arrives, in a fresh process, rather than a message about the
# page they left.
web_process_killed_while_search_loads() {
  search_and_wait_for_results "before crash"
  local results_before web_process
  results_before=$(count_logged "page=results")
  search "__slow__"
  wait_until 10 logged "so.asp?k=__slow__" || fail "__slow__ did not reach the service"
  web_process=$(helper_pid WebKitWebProcess) || fail "no web process"
  kill -9 "$web_process"
  wait_until 20 logged_more_than "page=results" "$results_before" ||
    fail "the search made as the web process ended did not load; the view shows: $(page_text)"
}

network_process_killed() {
  search_and_wait_for_results "before network crash"
  local network_process
  network_process=$(helper_pid WebKitNetworkProcess) || fail "no network process"
  kill -9 "$network_process"
  sleep 1 # let the engine notice before the next search
}

# The proxy the program is pointed at is gone: the engine tries, fails, and
# the view says the proxy refused the connection.
service_unreachable() {
  stop_service
  search "nobody there"
  wait_until 20 page_shows 代理服务器拒绝了连接 ||
    fail "no message that the proxy refused; the view shows: $(page_text)"
}

service_never_answers() {
  search "__hang__"
  wait_until 10 logged "so.asp?k=__hang__" || fail "__hang__ did not reach the service"
  close_expecting_status 3 0 "while a page hangs"
}

page_of_50_megabytes() {
  search "__big__"
  wait_until 10 logged "so.asp?k=__big__" || fail "__big__ did not reach the service"
  # A good part of it arrives and is laid out meanwhile; the program stays up
  # throughout (the next search then shows it answering).
  expect_unchanged_for 5 program_alive
}

# The page opens 50 windows when it loads (no click of the user's: refused),
# then once more when its link is followed with a key press (the user's own
# gesture): only a few of those open. They end with the program.
fifty_pop_ups() {
  search "__popups__"
  wait_until 20 logged "page=popups" || fail "the pop-up page did not load"
  expect_unchanged_for "$POP_UP_BOUND" shown_windows_at_most 1
  # The positive control: the user's own gesture opens windows, seen within
  # the same time; and of those no more than a few, watched as long.
  click_view 192 60
  xdotool key Tab Return
  wait_until "$POP_UP_BOUND" shown_windows_more_than 1 || fail "the user's own click opened no window"
  expect_unchanged_for "$POP_UP_BOUND" shown_windows_at_most 5
  close_expecting_status 3 0 "with pop-ups open"
}
# How long a window the page opens may take to show.
readonly POP_UP_BOUND=10
shown_windows_more_than() { [ "$(shown_window_count)" -gt "$1" ]; }
shown_windows_at_most() {
  local shown
  shown=$(shown_window_count)
  [ "$shown" -le "$1" ] || why "$shown windows shown, $(($1)) at most expected"
}

# The clicks come once the first search is loading: searches written while
# the web process is still starting up are one load, the last one. Of a burst
# of clicks, a busy machine sends only some: the engine drops a load that the
# next click replaces before its request is out. So the burst must end in the
# results page, and then each click, made while the one before it loads, must
# reach the service.
hundred_clicks_while_loading() {
  local results_before
  results_before=$(count_logged "page=results")
  search "__slow__"
  wait_until 10 logged "so.asp?k=__slow__" || fail "__slow__ did not reach the service"
  xdotool mousemove --window "$E2E_WIN" "$(control_x button)" "$(control_y button)" \
    click --repeat 100 --delay 8 1
  wait_until 20 logged_more_than "page=results" "$results_before" ||
    fail "the hundred clicks did not end in the results page"
  local click before
  for click in 1 2 3 4 5; do
    before=$(count_logged "so.asp?k=__slow__")
    click_control button
    wait_until 10 logged_more_than "so.asp?k=__slow__" "$before" ||
      fail "click $click after the hundred did not reach the service"
  done
}

# run_fault_case CASE LEAVES: CASE on a fresh service and program; LEAVES
# says what it leaves: running (the next search must work), no-service (the
# program must still answer Esc), ended (the case closed it itself).
run_fault_case() {
  local name=$1 leaves=$2
  start_service sample
  start_program_via_proxy
  "$name"
  case "$leaves" in
    running)
      program_alive || fail "$name: the program died"
      search_and_wait_for_results "after $name"
      close_expecting_status 3 0 "after $name"
      ;;
    no-service)
      program_alive || fail "$name: the program died"
      close_expecting_status 3 0 "after $name"
      ;;
    ended) ;;
  esac
}

e2e_case "a killed web process is replaced by a message, and the next search works" \
  run_fault_case web_process_killed running
e2e_case "a search made as the web process ends still loads" \
  run_fault_case web_process_killed_while_search_loads running
e2e_case "a killed network process: the next search works" run_fault_case network_process_killed running
e2e_case "an unreachable proxy is explained in the view" run_fault_case service_unreachable no-service
e2e_case "Esc while the service never answers ends the program with status 0" \
  run_fault_case service_never_answers ended
e2e_case "a page of 50 MB: the program stays up and the next search works" \
  run_fault_case page_of_50_megabytes running
e2e_case "no pop-up opens without the user, and a few at most with a user's click" \
  run_fault_case fifty_pop_ups ended
e2e_case "a hundred clicks while a page loads end in the results page, and each later click searches" \
  run_fault_case hundred_clicks_while_loading running
