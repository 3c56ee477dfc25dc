#!/usr/bin/env bash
# On a loaded machine a healthy web process answers late, and a search must
# not end it as if its page had hung. The load is made by stopping the web
# process for most of every spell (SIGSTOP, SIGCONT), as a busy machine holds
# it back. One that stops answering for good is still replaced.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

# Holds the process back 1.5 s of every 1.6 s, the given number of times:
# longer than the page watch waits between its questions (a second), so
# that some of them are answered half a second late or more.
starve() {
  local process=$1 spells=$2
  for _ in $(seq "$spells"); do
    kill -STOP "$process" 2>/dev/null || fail "the web process $process ended while it was held back"
    sleep 1.5
    kill -CONT "$process"
    sleep 0.1
  done
}

start_service sample

# The program with its first results page shown; sets web_process_id.
start_with_results() {
  start_program_via_proxy
  search "first"
  wait_until 20 logged_more_than "page=results" 0 || fail "the first results page did not load"
  web_process_id=$(web_process) || fail "no web process"
}

# Starved: its recent answers came late, so a search written while it is held
# back a while (longer than a page that had answered at once is given) waits
# for it.
case_slow_process_keeps_search() {
  local process=$web_process_id
  starve "$process" 4
  activate "$E2E_WIN"
  click_control edit
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 20 "while_starved"
  kill -STOP "$process"
  click_control button
  sleep 0.8 # held back for longer than a page that answers is given
  kill -CONT "$process" 2>/dev/null || true # gone when the search ended it
  wait_until 20 logged "so.asp?k=while_starved" || fail "the search made while starved did not reach the service"
  [ "$(web_process)" = "$process" ] || fail "the search ended a web process that was only slow"
}

# A process stopped for good: the search still goes through, in a fresh
# process (the positive control of the case above).
case_stopped_process_replaced() {
  local process
  process=$(web_process) || fail "no web process"
  kill -STOP "$process"
  search "after_it_stopped"
  wait_until 20 logged "so.asp?k=after_it_stopped" || fail "the search after the process stopped did not reach the service"
  wait_until 10 process_gone "$process" || fail "the stopped process $process still runs"
}

e2e_program_for_cases start_with_results
e2e_case "a slow but healthy web process keeps its page's search" case_slow_process_keeps_search
e2e_case "a process that stops answering is replaced" case_stopped_process_replaced
e2e_case "Esc at the end ends the program with status 0" close_expecting_status 5 0
