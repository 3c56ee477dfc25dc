#!/usr/bin/env bash
# On a loaded machine a healthy web process answers late, and a search must
# not end it as if its page had hung. The load is made by stopping the web
# process for most of every spell (SIGSTOP, SIGCONT), as a busy machine holds
# it back. One that stops answering for good is still replaced.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

results_count() { count_logged "page=results"; }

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
start_program_via_proxy
search "first"
wait_until 20 eval '[ "$(results_count)" -ge 1 ]' || fail "the first results page did not load"
process=$(web_process) || fail "no web process"

# Starved: its recent answers came late, so a search written while it is held
# back a while (longer than a page that had answered at once is given) waits
# for it.
starve "$process" 4
activate "$E2E_WIN"
click_control edit
xdotool key --clearmodifiers ctrl+a BackSpace
xdotool type --delay 20 "while_starved"
kill -STOP "$process"
click_control button
sleep 0.8
kill -CONT "$process" 2>/dev/null || true # gone when the search ended it
wait_until 20 logged "so.asp?k=while_starved" || fail "the search made while starved did not reach the service"
[ "$(web_process)" = "$process" ] || fail "the search ended a web process that was only slow"
echo "ok: a slow but healthy web process keeps its page's search"

# The same process, stopped for good: the search still goes through, in a
# fresh process (the positive control of the check above).
kill -STOP "$process"
search "after_it_stopped"
wait_until 20 logged "so.asp?k=after_it_stopped" || fail "the search after the process stopped did not reach the service"
wait_until 10 eval '! kill -0 "$process" 2>/dev/null' || fail "the stopped process $process still runs"
echo "ok: a process that stops answering is replaced"

close_with_escape 5
[ "$E2E_STATUS" = 0 ] || fail "Esc at the end ended the program with '$E2E_STATUS'"
