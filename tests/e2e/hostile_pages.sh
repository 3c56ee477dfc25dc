#!/usr/bin/env bash
# Pages that hang or keep allocating never take the view with it. One program
# meets a table of hostile results pages from a stand-in service; after each,
# a new search must reach the service and show its page. A page that is slow
# but still answering is left alone. The program's memory, all of its
# processes together, stays near the engine's ceiling all along.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/hostile_pages.bash"

# The run time's ceiling on a web process. The rest of the program (the
# window's process, the network process, the sandbox) holds about 180 MiB, and
# a page may grow for a moment past the ceiling before it is stopped.
readonly ceiling_mib=1024 tree_margin_mib=384
# Far above anything the program should reach, far below harm to the machine.
readonly watchdog_mib=1536

readonly frozen_message=网页长时间没有响应 memory_message=网页占用的内存过多

logged_after() { [ "$(count_logged_after "$1" "$2")" -gt 0 ]; }

# Searches for the hostile page and waits until it has loaded.
open_page() {
  local mark
  mark=$(log_lines)
  search "$1"
  wait_until 20 logged_after "$mark" /loaded || fail "the page $1 did not load"
}

# --- the cases: each sets its page off; $hung is the process that spins -----

hung=""

spin_at_load() {
  local mark
  mark=$(log_lines)
  open_page __loop_at_load__
  wait_until 10 logged_after "$mark" /spinning || fail "the page did not start to spin"
  hung=$(web_process)
}

spin_on_click() {
  open_page __loop_on_click__
  local mark
  mark=$(log_lines)
  click_view 192 60
  wait_until 10 logged_after "$mark" /spinning || fail "the click did not set the page spinning"
  hung=$(web_process)
}

allocate_in_steps() {
  open_page __allocate__
  wait_until 30 page_shows "$memory_message" || fail "no memory message; the view shows: $(page_text)"
}

allocate_in_one_go() {
  open_page __allocate_hard__
  wait_until 30 page_shows "$memory_message" || fail "no memory message; the view shows: $(page_text)"
}

# The page keeps answering past the time a frozen one is replaced: its
# process is the same, its page stays and it goes on running.
slow_but_answering() {
  open_page __slow__
  local process mark
  process=$(web_process)
  mark=$(log_lines)
  wait_until 20 eval '[ "$(count_logged_after "$mark" /alive)" -ge 22 ]' ||
    fail "the slow page stopped running: $(count_logged_after "$mark" /alive) beats in 11 s"
  # Copying its text waits for the page between its busy spells.
  wait_until 5 page_shows "slow but answering" || fail "the slow page was replaced by: $(page_text)"
  [ "$(web_process)" = "$process" ] || fail "the slow page's process was replaced"
  hung=""
  slow_process=$process
}

# A page waiting for the person's answer to its alert answers nothing else
# meanwhile, but it is not frozen: it is left alone past the time a frozen
# page is replaced. The next search ends it, and its alert goes with it.
alert_left_open() {
  open_page __alert__
  local process
  process=$(web_process)
  wait_until 10 alert_shown || fail "the page's alert is not on screen: the view has $(window_pixel 12 100) at its edge, $(window_pixel 250 100) in its middle"
  sleep 11
  ! logged /alerted || fail "the alert was closed"
  [ "$(web_process)" = "$process" ] || fail "the page with an alert open was ended"
  alert_shown || fail "the page's alert went from the screen"
  hung=$process
}

# The engine shows an alert over the page it belongs to: the view dimmed to
# grey at its edge, the alert's box in the window's face colour in its middle.
alert_shown() {
  [ "$(window_pixel 12 100)" = "srgb(127,127,127)" ] && [ "$(window_pixel 250 100)" = "srgb(246,245,244)" ]
}

# The page is ended once it has been frozen for 10 s, not before, and a
# message takes its place. The time is taken when its process ends, watched
# closely, not when the test gets round to reading the message. The page
# asks for /spinning just before it spins, and on a loaded machine that
# request may reach the service a little late: hence the half second.
frozen_for_ten_seconds() {
  spin_at_load
  local froze_at ended_at frozen_for
  froze_at=$(awk 'index($0, "/spinning ") { at = $1 } END { print at }' "$SERVICE_LOG")
  wait_until 30 process_gone "$hung" || fail "the frozen page's process $hung still runs after 30 s"
  ended_at=$(date +%s.%N)
  frozen_for=$(echo "$ended_at - $froze_at" | bc)
  [ "$(echo "$frozen_for >= 9.5" | bc)" = 1 ] || fail "the page was ended as frozen after $frozen_for s"
  wait_until 10 page_shows "$frozen_message" || fail "no message for the frozen page: $(page_text)"
  echo "the frozen page's process ended $frozen_for s after the page froze, and the message came"
  hung=""
}

# How long after the click the next search may reach the service: about
# 0.2 s on a quiet machine, 0.5-0.7 s when the page froze just before. The
# program gives a busy machine's web process longer to answer before it takes
# it for hung, at most 5 s (the unit tests' HangBound has how it grows), so 2 s
# more than that: it catches a search that waits for the frozen page's 10 s.
next_search_bound() { echo 7.0; }

# case | what the next search must find: fresh (the hung process ended) or
# same (the web process was kept)
cases=(
  "slow_but_answering|same"
  "spin_at_load|fresh"
  "spin_on_click|fresh"
  "allocate_in_steps|fresh"
  "allocate_in_one_go|fresh"
  "alert_left_open|fresh"
  "frozen_for_ten_seconds|fresh"
)

arrived() { [ -n "$(arrival_of "$1")" ]; }

# hostile_case NAME NEXT: the hostile page NAME, then the next search reaches
# the service within the bound and shows its page, in a fresh web process
# (NEXT "fresh": the hung one has ended) or the same (NEXT "same").
hostile_case() {
  local name=$1 next=$2 bound took
  hung="" slow_process=""
  "$name"
  program_alive || fail "$name: the program died"
  bound=$(next_search_bound)
  search "after_$name"
  wait_until 20 arrived "after_$name" || fail "$name: the next search never reached the service"
  took=$(echo "$(arrival_of "after_$name") - $E2E_CLICKED_AT" | bc)
  [ "$(echo "$took <= $bound" | bc)" = 1 ] ||
    fail "$name: the next search reached the service $took s after the click, past $bound s"
  wait_until 10 page_shows "results for after_$name" || fail "$name: the next page is not shown: $(page_text)"
  if [ -n "$hung" ]; then
    wait_until 10 process_gone "$hung" || fail "$name: the hung process $hung still runs"
  fi
  if [ "$next" = same ]; then
    [ "$(web_process)" = "$slow_process" ] || fail "$name: the search replaced a process that answered"
  fi
  note "the next search reached the service ${took} s after the click (bound $bound s)"
}

# (Over the cases that ran before it.)
case_memory_within_ceiling() {
  local peak
  ! grep -q watchdog "$hostile_memory_log" || fail "the program passed $watchdog_mib MiB and was killed"
  peak=$(peak_memory_mib)
  [ "$peak" -le $((ceiling_mib + tree_margin_mib)) ] ||
    fail "the program reached $peak MiB, past the ceiling of $ceiling_mib MiB and its margin"
  note "peak $peak MiB ($(wc -l <"$hostile_memory_log") looks)"
  ! grep -F CRITICAL "$E2E_PROGRAM_LOG" || fail "the program reported faults of its own"
}

# One program through all the pages, its memory watched throughout.
hostile_start_service
start_program_via_proxy
hostile_watch_memory "$watchdog_mib"
for case in "${cases[@]}"; do
  e2e_case "${case%%|*}: the next search is quick and finds a ${case#*|} web process" \
    hostile_case "${case%%|*}" "${case#*|}"
done
e2e_case "the program's memory stayed under its ceiling, and it reported no faults of its own" \
  case_memory_within_ceiling
e2e_case "Esc at the end ends the program with status 0" close_expecting_status 3 0
