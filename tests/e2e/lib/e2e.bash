# The end-to-end tests' library: every script in tests/e2e/ sources this file
# once, first thing, and finds here the paths, the failure and wait helpers,
# the clean-up at exit, the services, the program and its window, input, the
# service's request log and looks at the screen, and the titled cases a
# script is made of. The topic helpers (pages, hostile pages, players, save
# dialogs, ...) are loaded by the scripts that use them (see the end).
#
# Each script runs on a display of its own (tests/CMakeLists.txt registers it
# through tools/with-display --fresh) and keeps everything it makes under
# E2E_TMP, including HOME and the XDG folders, so scripts can run side by side.

# --- paths, and what the build made -----------------------------------------

E2E_SOURCE_DIR=${TAVIK_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)}
E2E_BUILD_DIR=${TAVIK_BUILD_DIR:-$E2E_SOURCE_DIR/build}
E2E_BINARY=${TAVIK_BINARY:-$E2E_BUILD_DIR/tavik-search}
E2E_LIB=$E2E_SOURCE_DIR/tests/e2e/lib
E2E_WITH_DISPLAY=$E2E_SOURCE_DIR/tools/with-display

# build_setting NAME: a value the build wrote into its configuration header,
# for a script run by hand; under CTest the values come in the environment.
build_setting() {
  sed -n "s/^#define $1 \"\(.*\)\"$/\1/p" "$E2E_BUILD_DIR/generated/build_config.h" 2>/dev/null
}
# The search window's title, which follows the build's site option.
E2E_TITLE=${TAVIK_WINDOW_TITLE:-$(build_setting TAVIK_WINDOW_TITLE)}
SEARCH_HOST=${TAVIK_SEARCH_HOST:-$(build_setting TAVIK_SEARCH_HOST)}
SITE_ADDRESS=${TAVIK_SITE_ADDRESS:-$(build_setting TAVIK_SITE_ADDRESS)}
SEARCH_PREFIX="http://$SEARCH_HOST/so.asp?k="
if [ -z "$E2E_TITLE" ] || [ -z "$SEARCH_HOST" ]; then
  echo "FAIL: the window title and search host are unknown (no TAVIK_WINDOW_TITLE and no $E2E_BUILD_DIR)" >&2
  exit 1
fi

# --- a folder and a home of the script's own, and the clean-up at exit -------

# (A check the script runs again on a screen or in a session of its own keeps
# the folder and home it was given.)
if [ -z "${E2E_TMP:-}" ]; then
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tavik-e2e.XXXXXX")
  E2E_OWNS_TMP=yes
  # The program, its engine and the desktop tools keep their state here, not
  # in the home of whoever runs the tests, nor in one shared by scripts
  # running at the same time.
  export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config
  export XDG_DATA_HOME=$E2E_TMP/home/.local/share XDG_CACHE_HOME=$E2E_TMP/home/.cache
  export XDG_STATE_HOME=$E2E_TMP/home/.local/state XDG_RUNTIME_DIR=$E2E_TMP/runtime
  mkdir -p "$HOME" "$XDG_CONFIG_HOME"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
export E2E_TMP

# Processes to end at exit, and commands to run then (latest first).
E2E_PIDS=()
E2E_AT_EXIT=()
at_exit() { E2E_AT_EXIT+=("$*"); }

e2e_cleanup() {
  local status=$? pid i
  for ((i = ${#E2E_AT_EXIT[@]} - 1; i >= 0; i--)); do
    eval "${E2E_AT_EXIT[i]}" || true
  done
  for pid in "${E2E_PIDS[@]}" "${SERVICE_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]}" "${SERVICE_PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  if [ "${E2E_OWNS_TMP:-}" = yes ]; then
    if [ -n "${E2E_KEEP_TMP:-}" ]; then
      echo "kept $E2E_TMP" >&2
    else
      e2e_remove_tmp
    fi
  fi
  e2e_summary "$status"
}
# The engine's processes may outlive the program a moment and still write
# their web data under the home as they go, so that one removal can find a
# folder filled again behind it: it is tried again for up to 5 s, and a folder
# left then is said, not counted as a failure of the script.
e2e_remove_tmp() {
  local tries
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$E2E_TMP" 2>/dev/null && return 0
    sleep 0.5
  done
  echo "could not remove $E2E_TMP" >&2
  return 0
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM
# A command that ends the script (or a case) through set -e says which, where.
set -o errtrace
E2E_ERR_LEVEL=0
trap 'e2e_status=$?; [ "$BASH_SUBSHELL" -ne "$E2E_ERR_LEVEL" ] ||
  echo "FAIL: ${BASH_SOURCE[0]##*/} line $LINENO: \"$BASH_COMMAND\" exited with status $e2e_status" >&2' ERR

# --- titled cases -----------------------------------------------------------------

# A script is a row of titled cases, as in git's t/test-lib.sh:
#
#   e2e_case "a click saves the served bytes" case_click_saves
#
# runs the function in a subshell of its own under set -e, prints
# "ok N - title" or "not ok N - title" and below it the failure's explanation
# (what `fail` said, the program's and the service's last words), runs the
# clean-ups the case asked for with `when_finished`, ends what the case
# started (the program, services, helpers) and goes on to the next case. The
# script ends with one line "N passed, N failed", and status 1 if a case
# failed.
#
# What several cases share (a service, one program for all of them) is set up
# by the script itself between the cases, in its own shell: a failure there
# ends the script. A case leaves nothing behind for the next; a case that
# relies on an earlier one's work says so in its title's comment and checks
# it.
#
# E2E_CASE=PATTERN runs only the cases whose number is PATTERN or whose title
# holds it (a shell pattern, e.g. E2E_CASE='dropped*'); the others print
# "ok N # skip title".
export E2E_SCRIPT_STARTED=${E2E_SCRIPT_STARTED:-$EPOCHREALTIME}
E2E_CASE_NUMBER=0
E2E_CASES_PASSED=0
E2E_CASES_FAILED=0
E2E_CASE_CLEANUPS=()
E2E_CASE_PROGRAM=()
E2E_CASE_PROGRAM_PID=""

# e2e_program_for_cases COMMAND [ARGS...]: the cases that follow share one
# program, which COMMAND starts (start_program, start_program_via_proxy, a
# function of the script's). It is started before the first of them that
# runs, in the script's own shell, and again before a case when the one
# before ended it (a case that closes the program, or a crash). An earlier
# shared program still running is ended first. With no COMMAND the cases
# that follow start their own programs.
e2e_program_for_cases() {
  e2e_end_case_program
  E2E_CASE_PROGRAM=("$@")
}
e2e_end_case_program() {
  [ -n "$E2E_CASE_PROGRAM_PID" ] || return 0
  kill "$E2E_CASE_PROGRAM_PID" 2>/dev/null || true
  wait_until 10 process_gone "$E2E_CASE_PROGRAM_PID" || kill -KILL "$E2E_CASE_PROGRAM_PID" 2>/dev/null || true
  E2E_CASE_PROGRAM_PID=""
}
e2e_start_case_program() {
  [ "${#E2E_CASE_PROGRAM[@]}" -gt 0 ] || return 0
  if [ -n "$E2E_CASE_PROGRAM_PID" ] && process_running "$E2E_CASE_PROGRAM_PID" && program_alive; then
    return 0
  fi
  [ -z "$E2E_CASE_PROGRAM_PID" ] || note "the shared program has ended: a fresh one for case $E2E_CASE_NUMBER"
  e2e_end_case_program
  local started=$EPOCHREALTIME
  "${E2E_CASE_PROGRAM[@]}"
  E2E_CASE_PROGRAM_PID=$E2E_PID
  note "the shared program started in $(e2e_seconds_since "$started") s"
}

# when_finished COMMAND...: run at the end of the current case, failed or not
# (latest first), like git's test_when_finished.
when_finished() { E2E_CASE_CLEANUPS+=("$*"); }

# A pattern of digits alone names a case by its number (E2E_CASE=2 is case 2,
# not also "2x speed"); any other pattern is looked for in the titles.
e2e_case_selected() {
  [ -z "${E2E_CASE:-}" ] && return 0
  [[ $E2E_CASE =~ ^[0-9]+$ ]] && { [ "$E2E_CASE" = "$E2E_CASE_NUMBER" ]; return; }
  [[ "$1" == *$E2E_CASE* ]]
}

# e2e_case_numbered TITLE: the next case's number; false, with the case
# reported as skipped, when E2E_CASE leaves it out.
e2e_case_numbered() {
  E2E_CASE_NUMBER=$((E2E_CASE_NUMBER + 1))
  e2e_case_selected "$1" && return 0
  echo "ok $E2E_CASE_NUMBER # skip $1"
  return 1
}

# e2e_case TITLE FUNCTION [ARGS...]
e2e_case() {
  local title=$1
  shift
  e2e_case_numbered "$title" || return 0
  e2e_case_run "$@"
  e2e_case_report "$E2E_CASE_STATUS" "$E2E_CASE_NUMBER" "$title"
}

# e2e_case_run FUNCTION [ARGS...]: the case's function in its subshell, after
# the shared program; its status in E2E_CASE_STATUS.
e2e_case_run() {
  local errexit=no
  e2e_start_case_program
  [[ $- == *e* ]] && errexit=yes
  # (set -e holds in the subshell only when its own status is not tested.)
  # (The case's failure is reported as such, not as a command of the script's.)
  set +e
  E2E_ERR_LEVEL=-1
  e2e_case_subshell "$@" 2>"$E2E_TMP/case-$E2E_CASE_NUMBER.err"
  E2E_CASE_STATUS=$?
  E2E_ERR_LEVEL=0
  [ "$errexit" = no ] || set -e
}

# e2e_known_breakage TITLE REASON FUNCTION [ARGS...]: a case the program does
# not meet yet, for REASON (git's test_expect_failure): while it fails,
# "not ok N - TITLE # TODO known breakage: REASON", counted as neither passed
# nor failed; once it passes, "ok N - TITLE # TODO known breakage vanished".
e2e_known_breakage() {
  local title=$1 reason=$2
  shift 2
  e2e_case_numbered "$title" || return 0
  e2e_case_run "$@"
  if [ "$E2E_CASE_STATUS" = 0 ]; then
    E2E_CASES_PASSED=$((E2E_CASES_PASSED + 1))
    echo "ok $E2E_CASE_NUMBER - $title # TODO known breakage vanished"
  else
    echo "not ok $E2E_CASE_NUMBER - $title # TODO known breakage: $reason"
    sed 's/^/#   /' "$E2E_TMP/case-$E2E_CASE_NUMBER.err"
  fi
  rm -f "$E2E_TMP/case-$E2E_CASE_NUMBER.err"
}

e2e_case_subshell() (
  set -e
  E2E_ERR_LEVEL=$BASH_SUBSHELL
  E2E_CASE_CLEANUPS=()
  E2E_CASE_FIRST_PID=${#E2E_PIDS[@]}
  E2E_CASE_FIRST_SERVICE=${#SERVICE_PIDS[@]}
  E2E_CASE_STARTED=$EPOCHREALTIME
  trap e2e_case_finish EXIT
  "$@"
)

# e2e_case_report STATUS NUMBER TITLE: the case's line, and what it said on
# standard error (its explanation, when it failed).
e2e_case_report() {
  local explanation="$E2E_TMP/case-$2.err"
  if [ "$1" = 0 ]; then
    E2E_CASES_PASSED=$((E2E_CASES_PASSED + 1))
    sed 's/^/# /' "$explanation"
    echo "ok $2 - $3"
  else
    E2E_CASES_FAILED=$((E2E_CASES_FAILED + 1))
    echo "not ok $2 - $3"
    sed 's/^/#   /' "$explanation"
  fi
  rm -f "$explanation"
}

# e2e_case_beside TITLE FUNCTION [ARGS...]: a case that runs in the
# background beside those that follow (one that mostly waits, on a screen of
# its own through run_fresh; never on the shared program), reported by
# e2e_cases_beside_done, which waits for all of them.
E2E_BESIDE_CASES=()
e2e_case_beside() {
  local title=$1
  shift
  e2e_case_numbered "$title" || return 0
  (
    set +e
    E2E_ERR_LEVEL=-1
    e2e_case_subshell "$@" >"$E2E_TMP/case-$E2E_CASE_NUMBER.out" 2>"$E2E_TMP/case-$E2E_CASE_NUMBER.err"
  ) &
  E2E_BESIDE_CASES+=("$! $E2E_CASE_NUMBER $title")
}
e2e_cases_beside_done() {
  local row pid number title status
  for row in "${E2E_BESIDE_CASES[@]}"; do
    read -r pid number title <<<"$row"
    status=0
    wait "$pid" || status=$?
    cat "$E2E_TMP/case-$number.out"
    e2e_case_report "$status" "$number" "$title"
  done
  E2E_BESIDE_CASES=()
}

# The end of a case's subshell: its clean-ups, then what it started is ended.
e2e_case_finish() {
  local status=$? i pid
  for ((i = ${#E2E_CASE_CLEANUPS[@]} - 1; i >= 0; i--)); do
    eval "${E2E_CASE_CLEANUPS[i]}" || echo "clean-up '${E2E_CASE_CLEANUPS[i]}' failed" >&2
  done
  local started=("${E2E_PIDS[@]:E2E_CASE_FIRST_PID}" "${SERVICE_PIDS[@]:E2E_CASE_FIRST_SERVICE}")
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  # (Where a script's time goes, case by case, for whoever makes it shorter.)
  echo "took $(e2e_seconds_since "$E2E_CASE_STARTED") s, to $(e2e_seconds_since "$E2E_SCRIPT_STARTED") s of the script" >&2
  exit "$status"
}
# e2e_seconds_since EPOCHREALTIME: the seconds since then, to a tenth.
# (Microseconds, as wait_until counts them.)
e2e_seconds_since() {
  local tenths=$(((${EPOCHREALTIME/./} - ${1/./}) / 100000))
  echo "$((tenths / 10)).$((tenths % 10))"
}

# At the script's end (the EXIT trap): the cases' tally.
e2e_summary() {
  [ "$E2E_CASE_NUMBER" -gt 0 ] || return 0
  echo "$E2E_CASES_PASSED passed, $E2E_CASES_FAILED failed"
  [ "$E2E_CASES_FAILED" = 0 ] || exit 1
  [ "$1" = 0 ] || exit "$1"
}

# --- failing, waiting ----------------------------------------------------------

# fail MESSAGE: ends the test, with the program's last words and the
# service's last requests.
fail() {
  echo "FAIL: $*" >&2
  local log
  for log in "$E2E_TMP"/program-*.log; do
    [ -s "$log" ] || continue
    echo "--- $log" >&2
    tail -n 20 "$log" >&2
  done
  if [ -s "${SERVICE_LOG:-}" ]; then
    echo "--- the service's last requests" >&2
    tail -n 10 "$SERVICE_LOG" | cut -c1-300 >&2
  fi
  exit 1
}

note() { echo "# $*"; }

# In a check that wait_until retries: `condition || why "reason" || return 1`
# keeps the reason for the failure message.
why() {
  E2E_WHY=$*
  return 1
}

# The scripts wait by looking again and again; each look and each pause
# between two was a process or more, and three scripts side by side spent
# more of the machine on them than the program on its work. The pause is the
# shell's own sleep where Debian's bash-builtins is installed, and a look every
# tenth of a second is soon enough for what a person would notice.
enable -f sleep sleep 2>/dev/null || enable -f /usr/lib/bash/sleep sleep 2>/dev/null || true
E2E_LOOK_EVERY=0.1
# A fork costs some 5 ms of processor here, so a wait that goes on (a film
# playing to its 14th second, a page that is slow on purpose) looks less
# often as it goes on: every 0.1 s for its first 2 s, every 0.25 s up to its
# 10th, then every 0.5 s. What ends such a wait stays true, so it is seen at
# most that much later.
wait_pause() {
  local waited_us=$1
  if [ "$waited_us" -lt 2000000 ]; then
    sleep "$E2E_LOOK_EVERY"
  elif [ "$waited_us" -lt 10000000 ]; then
    sleep 0.25
  else
    sleep 0.5
  fi
}

# wait_until SECONDS command args...: true as soon as the command succeeds,
# false once the seconds have passed. Clock time, so that slow looks on a
# loaded machine do not stretch it.
wait_until() {
  local started=${EPOCHREALTIME/./} now
  local until=$((started + $1 * 1000000))
  shift
  until "$@"; do
    now=${EPOCHREALTIME/./}
    [ "$now" -lt "$until" ] || return 1
    wait_pause $((now - started))
  done
}

# holds_for SECONDS command args...: true when the command succeeds at every
# look over the whole time.
holds_for() {
  local until=$((${EPOCHREALTIME/./} + $1 * 1000000))
  shift
  while [ "${EPOCHREALTIME/./}" -lt "$until" ]; do
    "$@" || return 1
    sleep "$E2E_LOOK_EVERY"
  done
  "$@"
}

# expect_unchanged_for SECONDS CHECK [ARGS...]: "nothing happens". The check
# (true while all is as it was; it may give its reason with `why`) holds at
# every look for the whole time, else the case fails saying when it stopped
# holding. A look after a fixed sleep would pass just as well when the thing
# comes a moment later, so the case that says "nothing happens" also shows,
# within the same SECONDS, that it would have been seen: it then does what
# makes it happen and waits for it with wait_until SECONDS (its positive
# control).
expect_unchanged_for() {
  local seconds=$1 start=${EPOCHREALTIME/./} tenths
  shift
  E2E_WHY=""
  holds_for "$seconds" "$@" && return 0
  tenths=$(((${EPOCHREALTIME/./} - start) / 100000))
  fail "'$*' stopped holding after $((tenths / 10)).$((tenths % 10)) of ${seconds} s${E2E_WHY:+: $E2E_WHY}"
}

# --- checks on a screen of their own ------------------------------------------

# A script that calls `run_fresh [--no-wm] SIZE function args...` runs that
# function of itself on a new screen of that size (with openbox unless
# --no-wm); the script must call `e2e_dispatch "$@"` once its functions are
# defined, before its main part. The function's files stay under E2E_TMP.
e2e_dispatch() {
  if [ "${1:-}" = --e2e-inner ]; then
    shift
    "$@"
    exit 0
  fi
}

run_fresh() {
  local options=()
  if [ "$1" = --no-wm ]; then
    options+=(--no-wm)
    shift
  fi
  local size=$1
  shift
  E2E_TMP=$(mktemp -d "$E2E_TMP/fresh.XXXXXX") TAVIK_SOURCE_DIR=$E2E_SOURCE_DIR \
    TAVIK_BUILD_DIR=$E2E_BUILD_DIR TAVIK_BINARY=$E2E_BINARY \
    "$E2E_WITH_DISPLAY" --fresh --size "$size" "${options[@]}" bash "$0" --e2e-inner "$@" ||
    fail "on a fresh $size screen${options:+ without window manager}: $* failed"
}

# run_fresh_beside SIZE function args...: run_fresh in the background, beside
# what the script does next; wait_beside waits for all of them and fails if
# one did (its reason is above).
E2E_BESIDE=()
run_fresh_beside() {
  (run_fresh "$@") &
  E2E_BESIDE+=($!)
}
wait_beside() {
  local pid failed=0
  for pid in "${E2E_BESIDE[@]}"; do
    wait "$pid" || failed=1
  done
  E2E_BESIDE=()
  [ "$failed" = 0 ] || fail "a check run beside the others failed"
}

# --- services -------------------------------------------------------------------

SERVICE_DIR=$E2E_TMP
SERVICE_LOG=$E2E_TMP/requests.log
SERVICE_BUILD_DIR=$E2E_BUILD_DIR
# start_listener, start_service (here a failure to start ends the test, and
# what was started is ended at exit), via_proxy:
source "$E2E_LIB/service.bash"
stop_service() {
  kill "$SERVICE_PID" 2>/dev/null || true
  wait "$SERVICE_PID" 2>/dev/null || true
  SERVICE_PID=""
}

# The service's request log, one request a line, is read through these
# alone. By a text anywhere in the line: logged, count_logged,
# logged_more_than; from a point on: log_lines (the point), log_since,
# count_logged_since. By the sample service's fields ("<µs> GET <target>
# Host=<host>"): count_requests (a target exactly), count_requests_from and
# count_requests_prefix (targets that start so), request_time, and the
# waits wait_requests and wait_loaded.
logged() { grep -qaF -- "$1" "$SERVICE_LOG"; }
count_logged() { grep -caF -- "$1" "$SERVICE_LOG" || true; }
# logged_more_than TEXT N: more than N of the log's lines contain the text.
logged_more_than() { [ "$(count_logged "$1")" -gt "$2" ]; }
log_lines() { wc -l <"$SERVICE_LOG"; }
# log_since LINE: the log's lines after its first LINE.
log_since() { tail -n +"$(($1 + 1))" "$SERVICE_LOG"; }
# count_logged_since LINE TEXT: how many of them contain the text.
count_logged_since() { log_since "$1" | grep -caF -- "$2" || true; }

# count_requests TARGET: GET requests for exactly TARGET with the search host.
count_requests() {
  awk -v target="$1" -v host="Host=$SEARCH_HOST" \
    '$2 == "GET" && $3 == target && $4 == host { n++ } END { print n + 0 }' "$SERVICE_LOG"
}
# count_requests_from LINE PREFIX: GET requests whose target starts with
# PREFIX, from the log's line LINE + 1 on (0: all).
count_requests_from() {
  log_since "$1" | awk -v prefix="$2" '$2 == "GET" && index($3, prefix) == 1 { n++ } END { print n + 0 }'
}
count_requests_prefix() { count_requests_from 0 "$1"; }
# request_time TARGET N: the service's time (µs) of the Nth request for TARGET.
request_time() {
  awk -v target="$1" -v nth="$2" '$2 == "GET" && $3 == target && ++n == nth { print $1; exit }' "$SERVICE_LOG"
}
requests_reach() { [ "$(count_requests "$1")" -ge "$2" ]; }
# wait_requests TARGET COUNT [SECONDS]: true once TARGET has been requested COUNT times.
wait_requests() { wait_until "${3:-10}" requests_reach "$1" "$2"; }

# The sample service's pages report their load as a request of this address.
beacon() { echo "http://$SEARCH_HOST/beacon?event=onload&page=$1&"; }
loaded_count() { count_requests_prefix "$(beacon "$1")"; }
loads_reach() { [ "$(loaded_count "$1")" -ge "$2" ]; }
# wait_loaded KIND COUNT [SECONDS]: true once COUNT pages of KIND ("results",
# "play") have reported their load.
wait_loaded() { wait_until "${3:-10}" loads_reach "$1" "$2"; }

# --- processes --------------------------------------------------------------------

# (Read from /proc by the shell itself: it is asked many times a second.)
process_running() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat=${stat##*) }
  [ "${stat:0:1}" != Z ]
}
process_gone() { ! process_running "$1"; }

# wait_exit PID SECONDS: waits for a child of this shell, or a program
# start_program started, to end and sets E2E_STATUS to its exit status.
wait_exit() {
  local pid=$1 seconds=$2 p kept=() status_file=${E2E_STATUS_FILE[$1]:-}
  wait_until "$seconds" process_gone "$pid" || fail "process $pid still runs after ${seconds}s"
  E2E_STATUS=0
  if [ -n "$status_file" ]; then
    wait_until 5 test -s "$status_file" || fail "no exit status was written for process $pid"
    E2E_STATUS=$(<"$status_file")
  else
    wait "$pid" || E2E_STATUS=$?
  fi
  for p in "${E2E_PIDS[@]}"; do [ "$p" = "$pid" ] || kept+=("$p"); done
  E2E_PIDS=("${kept[@]}")
}

# Descendants of a process, one pid a line.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}

web_process() { helper_pid WebKitWebProcess; }

# Pid of the program's process running the named engine helper, e.g. WebKitWebProcess.
helper_pid() {
  local pid
  for pid in $(descendants "$E2E_PID"); do
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "${1:0:15}" ]; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# --- the program and its window ---------------------------------------------

wm_running() { [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *'window id'* ]]; }

# start_program [WORDS...]: starts the program in the background, as
# `env WORDS... program`: NAME=VALUE and -u NAME words set its environment,
# and a command among them (dbus-run-session, unshare, ...) wraps it. Waits
# until its window is up, framed and drawn. Sets E2E_LAUNCHER_PID (what was
# started), E2E_PID (the program itself), E2E_WIN (its window) and
# E2E_PROGRAM_LOG (its output and messages).
#
# The program's exit status is kept in a file beside its log, so that a case
# (a subshell of the script) can close a program the script started for all
# cases and still learn how it ended (wait_exit).
declare -A E2E_STATUS_FILE=()
start_program() {
  local stem="$E2E_TMP/program-${#E2E_PIDS[@]}-$RANDOM"
  E2E_PROGRAM_LOG="$stem.log"
  rm -f "$stem.status"
  # (set +e: an exit status other than 0 is what is to be written.)
  { set +e; env "$@" "$E2E_BINARY" >"$E2E_PROGRAM_LOG" 2>&1; echo $? >"$stem.status"; } &
  E2E_STATUS_FILE[$!]="$stem.status"
  launch_program_started $!
  E2E_STATUS_FILE[$E2E_PID]="$stem.status"
}

# launch_program_started PID: as start_program, for a program started by
# the caller (by a launcher of its own, say) as PID or under it.
launch_program_started() {
  E2E_LAUNCHER_PID=$1
  E2E_PIDS+=("$E2E_LAUNCHER_PID")
  E2E_PID="" E2E_WIN=""
  wait_until 20 find_program_pid || fail "the program did not start"
  # (Ended at exit itself too: ending a launcher may leave it running.)
  [ "$E2E_PID" = "$E2E_LAUNCHER_PID" ] || E2E_PIDS+=("$E2E_PID")
  # (Taken from the look that found it: a second look may miss it.)
  wait_until 30 program_window_found || fail "no window titled '$E2E_TITLE' for process $E2E_PID"
  wait_until 10 window_is_viewable "$E2E_WIN" || fail "window $E2E_WIN is not mapped"
  if wm_running; then
    wait_until 10 has_frame_extents "$E2E_WIN" || fail "window $E2E_WIN has no frame from the window manager"
  fi
  wait_until 10 window_painted "$E2E_WIN" || fail "window $E2E_WIN was never painted"
}

program_window_found() { E2E_WIN=$(find_window "$E2E_PID"); }

# The started process when it is the program, else its descendant that is.
find_program_pid() {
  local pid
  process_running "$E2E_LAUNCHER_PID" || fail "what started the program ended"
  for pid in "$E2E_LAUNCHER_PID" $(descendants "$E2E_LAUNCHER_PID"); do
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = tavik-search ]; then
      E2E_PID=$pid
      return 0
    fi
  done
  return 1
}

# start_program_via_proxy [WORDS...]: start_program with the service
# (SERVICE_PORT, or PROXY_PORT when set) as the program's HTTP proxy, its
# window then brought to the front for the input that follows.
start_program_via_proxy() {
  start_program -u no_proxy -u NO_PROXY http_proxy="http://127.0.0.1:${PROXY_PORT:-$SERVICE_PORT}" \
    GIO_USE_PROXY_RESOLVER=libproxy "$@"
  activate "$E2E_WIN"
}

program_alive() { process_running "$E2E_LAUNCHER_PID"; }

# Prints the id of the program window of process $1 (by title; the run time's
# invisible helper window has another name).
find_window() {
  local pid=$1 id
  for id in $(xdotool search --all --pid "$pid" --name "${E2E_TITLE:0:8}" 2>/dev/null); do
    if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$E2E_TITLE" ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

window_is_viewable() { [[ $(xwininfo -id "$1" 2>/dev/null) == *'Map State: IsViewable'* ]]; }
has_frame_extents() { [[ $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null) == *'= '* ]]; }

# window_painted WIN: the search window's green caption shows at its place,
# so the window is up, in front and drawn. Under Xwayland, where the root
# window holds no picture of the windows, the window's own picture is read.
window_painted() {
  local shot="$E2E_TMP/painted.png" x y
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    window_shot "$1" "$shot"
    [ "$(count_pixels "$shot" 8 8 160 24 green)" -ge 15 ]
  else
    read -r x y < <(client_to_screen "$1" 8 8)
    [ "$(count_pixels --screen "$x" "$y" 160 24 green)" -ge 15 ]
  fi
}

# close_with_escape [SECONDS]: Esc in the search window's edit box; waits up
# to the seconds (5) for the program to end and sets E2E_STATUS to its exit
# status then, or to "alive".
close_with_escape() {
  local seconds=${1:-5}
  activate "$E2E_WIN"
  click_control edit
  xdotool key Escape
  if wait_until "$seconds" process_gone "$E2E_LAUNCHER_PID"; then
    wait_exit "$E2E_LAUNCHER_PID" 5
  else
    E2E_STATUS=alive
  fi
}

# expect_exit PID SECONDS STATUS WHAT: the process ends within the seconds
# with that status; else the case fails saying after WHAT.
expect_exit() {
  wait_exit "$1" "$2"
  [ "$E2E_STATUS" = "$3" ] || fail "$4: the program ended with status '$E2E_STATUS', expected $3"
}

# close_expecting_status SECONDS STATUS [WHAT]: close_with_escape, and the
# program has ended with that status within the seconds; else the case fails
# saying WHAT was being closed.
close_expecting_status() {
  close_with_escape "$1"
  [ "$E2E_STATUS" = "$2" ] ||
    fail "Esc${3:+ ($3)}: the program ended with '$E2E_STATUS' within ${1}s, expected $2"
}

USAGE_TITLE='使用说明'
# usage_windows PID: the ids of the process's shown windows titled exactly
# "使用说明", one a line. (xdotool's name pattern alone also takes the search
# window.)
usage_windows() {
  local id
  for id in $(xdotool search --all --pid "$1" --name "$USAGE_TITLE" 2>/dev/null); do
    if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$USAGE_TITLE" ] && window_is_viewable "$id"; then
      echo "$id"
    fi
  done
}
# find_usage_window PID: the first of them; status 1 when there is none.
find_usage_window() {
  local ids
  ids=$(usage_windows "$1")
  [ -n "$ids" ] && echo "${ids%%$'\n'*}"
}
usage_window_gone() { ! find_usage_window "$E2E_PID" >/dev/null; }

# X windows of the program that are shown (its own and the engine's).
program_windows() { xdotool search --all --onlyvisible --pid "$E2E_PID" --name '' 2>/dev/null || true; }
shown_window_count() { program_windows | wc -l; }

# --- geometry -------------------------------------------------------------------

# client_geometry WIN: "x y width height" of the client area on the screen.
# (xdotool getwindowgeometry counts the frame twice under a reparenting
# window manager.)
client_geometry() {
  local line x="" y="" w="" h=""
  while read -r line; do
    case $line in
      "Absolute upper-left X:"*) x=${line##* } ;;
      "Absolute upper-left Y:"*) y=${line##* } ;;
      "Width:"*) w=${line##* } ;;
      "Height:"*) h=${line##* } ;;
    esac
  done < <(xwininfo -id "$1")
  echo "$x $y $w $h"
}

# frame_extents WIN: "left right top bottom". A window without the property
# has no frame from a window manager: an error, not a frame of 0.
frame_extents() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
  if [ -z "$extents" ]; then
    echo "window $1 has no _NET_FRAME_EXTENTS (no window manager framed it)" >&2
    return 1
  fi
  echo "$extents"
}

# frame_geometry WIN: "x y width height" of the whole window, frame included.
frame_geometry() {
  local x y w h l r t b extents
  extents=$(frame_extents "$1") || return 1
  read -r l r t b <<<"$extents"
  read -r x y w h < <(client_geometry "$1")
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

frame_is() { [ "$(frame_geometry "$1")" = "$2" ]; }
frame_size_is() { [ "$(frame_geometry "$1" | cut -d' ' -f3-)" = "$2" ]; }

screen_size() { xdpyinfo | awk '/dimensions:/ {sub("x", " ", $2); print $2; exit}'; }

# Screen coordinates of a point given in the window's client coordinates.
client_to_screen() {
  local x y w h
  read -r x y w h < <(client_geometry "$1")
  echo "$((x + $2)) $((y + $3))"
}

# client_fills_screen WIN: the client area is the screen less the frame.
client_fills_screen() {
  local sw sh x y w h l r t b extents
  extents=$(frame_extents "$1") || return 1
  read -r l r t b <<<"$extents"
  read -r sw sh < <(screen_size)
  read -r x y w h < <(client_geometry "$1")
  [ "$x" = "$l" ] && [ "$y" = "$t" ] && [ "$w" = $((sw - l - r)) ] && [ "$h" = $((sh - t - b)) ]
}

# Brings the window to the front with the keyboard focus (through the window
# manager when there is one), so that xdotool's synthetic input (XTEST)
# reaches it like a user's.
activate() {
  if wm_running; then
    wait_until 10 activated "$1" || fail "window $1 does not become active"
  else
    xdotool windowfocus --sync "$1"
  fi
  sleep 0.2
}
activated() {
  is_active "$1" && return 0
  timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowactivate "$1" 2>/dev/null
  is_active "$1"
}
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

maximise() { wmctrl -i -r "$1" -b add,maximized_vert,maximized_horz; }
restore() { wmctrl -i -r "$1" -b remove,maximized_vert,maximized_horz; }

# --- input ----------------------------------------------------------------------------

# Client-area places of the search window's controls: the middle of the edit
# box, of 搜索 and of 使用说明, the web view's top-left corner.
declare -A CONTROL_AT=([edit]="260 20" [button]="396 20" [usage]="476 20" [view]="8 40")
control_x() { local at=${CONTROL_AT[$1]}; echo "${at% *}"; }
control_y() { local at=${CONTROL_AT[$1]}; echo "${at#* }"; }

# click_at X Y: a left click at a point of the search window's client area.
click_at() {
  local x y
  read -r x y < <(client_to_screen "$E2E_WIN" "$1" "$2")
  xdotool mousemove "$x" "$y" click 1
}
# click_control edit|button|usage: a click on the middle of the control.
click_control() { click_at "$(control_x "$1")" "$(control_y "$1")"; }
# click_view X Y: a click at a point of the page, relative to the web view.
click_view() { click_at $(($(control_x view) + $1)) $(($(control_y view) + $2)); }

# click_for_whole_screen CLICK HAS_IT MISSED: CLICK is the person's click
# that asks the page for the whole screen, HAS_IT true once the page has it;
# each a command line of words without spaces. A click the page never had,
# or a request the engine refused (now and then it refuses the one right
# after the page gave the screen back, on a loaded machine), is clicked again
# once, as a person would: MISSED prints which of the two happened, or
# nothing. Whatever else keeps the screen away is the case's failure.
click_for_whole_screen() {
  local click=$1 has_it=$2 missed=$3 reason
  $click
  wait_until 5 $has_it && return 0
  reason=$($missed) || true
  if [ -n "$reason" ]; then
    note "$reason; once more"
    $click
  fi
  wait_until 15 $has_it
}

# set_text TEXT: focuses the edit box and replaces its text. ASCII is typed;
# anything else is pasted from the clipboard, which xdotool cannot type.
set_text() {
  local text=$1
  click_control edit
  sleep 0.2
  xdotool key --clearmodifiers ctrl+a BackSpace
  [ -z "$text" ] && return 0
  if LC_ALL=C grep -q '^[ -~]*$' <<<"$text"; then
    xdotool type --delay 15 -- "$text"
  else
    paste_clipboard "$text"
  fi
  sleep 0.2
}

# search NAME: the window in front, NAME in the edit box, a click on 搜索.
# Sets E2E_CLICKED_AT to the click's time (seconds, as date +%s.%N).
search() {
  activate "$E2E_WIN"
  set_text "$1"
  E2E_CLICKED_AT=$(date +%s.%N)
  click_control button
}

# paste_clipboard TEXT: puts TEXT on the clipboard and pastes it with Ctrl+V where the
# focus is (any text, any length: nothing is typed).
E2E_CLIPBOARD_PID=""
paste_clipboard() {
  [ -n "$E2E_CLIPBOARD_PID" ] && kill "$E2E_CLIPBOARD_PID" 2>/dev/null || true
  printf '%s' "$1" >"$E2E_TMP/clipboard"
  xclip -quiet -selection clipboard "$E2E_TMP/clipboard" >/dev/null 2>&1 &
  E2E_CLIPBOARD_PID=$!
  E2E_PIDS+=("$E2E_CLIPBOARD_PID")
  # Pasted only once xclip owns the clipboard and hands out the text.
  wait_until 5 clipboard_holds "$E2E_TMP/clipboard" || fail "xclip did not take the clipboard"
  xdotool key --clearmodifiers ctrl+v
}
clipboard_holds() { xclip -o -selection clipboard 2>/dev/null | cmp -s - "$1"; }

# paste_text TEXT: focuses the edit box and replaces its text by pasting
# TEXT, whatever it holds.
paste_text() {
  click_control edit
  sleep 0.2
  xdotool key --clearmodifiers ctrl+a BackSpace
  paste_clipboard "$1"
  sleep 0.2
}

# read_box FILE: writes the focused edit box's whole text to FILE, byte for
# byte (newlines too). It selects all of the box (which must not be empty)
# and reads the primary selection the box then owns; the clipboard is left
# alone. Repeated until two reads agree, so a paste still arriving is not
# read half-way.
read_box() {
  local file=$1 previous="$1.previous" status=0
  rm -f "$previous"
  wait_until 5 box_read_twice_alike "$file" "$previous" || status=1
  rm -f "$previous"
  [ "$status" = 0 ] || echo "read_box: the focused box gave no steady text within 5 s" >&2
  return "$status"
}
box_read_twice_alike() {
  xdotool key --clearmodifiers ctrl+a
  xclip -o -selection primary -t UTF8_STRING >"$1" 2>/dev/null && [ -s "$1" ] || return 1
  [ -f "$2" ] && cmp -s "$1" "$2" && return 0
  cp "$1" "$2"
  return 1
}

# copy_focused_text [SECONDS]: the text of the focused control or page,
# copied out as a person would (Ctrl+A, Ctrl+C). Nothing, a word on standard
# error and status 1 when nothing was copied within the seconds (5): the
# clipboard holds a marker of
# its own first, so an earlier copy is never read as this one. (xclip stays
# behind to hold the marker: its output goes to /dev/null, else a caller's
# $(...) would wait for it for ever.)
copy_focused_text() {
  local before="clipboard-before-$RANDOM$RANDOM"
  printf '%s' "$before" | xclip -i -selection clipboard >/dev/null 2>&1
  xdotool key --clearmodifiers ctrl+a ctrl+c
  if ! wait_until "${1:-5}" clipboard_is_not "$before"; then
    echo "copy_focused_text: nothing was copied within ${1:-5} s" >&2
    return 1
  fi
  xclip -o -selection clipboard 2>/dev/null
}
clipboard_is_not() { [ "$(xclip -o -selection clipboard 2>/dev/null)" != "$1" ]; }

# start_sound_server: a private PulseAudio server (in the script's own
# XDG_RUNTIME_DIR) with a null output, whose monitor is what a person would
# hear; the program's sound goes there.
start_sound_server() {
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --disable-shm \
    --load=module-null-sink --load=module-native-protocol-unix >"$E2E_TMP/pulse.out" 2>&1 &
  E2E_PIDS+=($!)
  wait_until 10 sound_server_up || fail "the sound server did not start: $(cat "$E2E_TMP/pulse.out")"
}
sound_server_up() { pactl info >/dev/null 2>&1; }

# The text the page in the web view shows: a click into the page, then
# copy_focused_text. A page that gave no text within 5 s is not an empty page:
# page_text then fails, saying so, and "does not show X" (page_lacks) is never
# concluded from a read that did not happen.
page_text() {
  click_view 192 60
  copy_focused_text 5
}

# page_shows TEXT: the page in the web view shows the text.
page_shows() {
  local text
  text=$(page_text) || return 1
  [[ "$text" == *"$1"* ]]
}
# page_lacks TEXT: the page was read, and it does not show the text.
page_lacks() {
  local text
  text=$(page_text) || why "the page could not be read" || return 1
  [[ "$text" != *"$1"* ]] || why "the page shows '$1'"
}

# window_pixel X Y: a pixel of the search window at client coordinates, as
# "srgb(r,g,b)".
window_pixel() {
  import -window "$E2E_WIN" "$E2E_TMP/pixel.png" 2>/dev/null &&
    convert "$E2E_TMP/pixel.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null && return 0
  echo "window_pixel: no picture of window $E2E_WIN could be read at $1,$2" >&2
  return 1
}

# drag FROM_X FROM_Y DX DY: press the left button, move in steps, release.
drag() {
  local x=$1 y=$2 dx=$3 dy=$4 step
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for step in 1 2 3 4 5; do
    xdotool mousemove $((x + dx * step / 5)) $((y + dy * step / 5))
    sleep 0.1
  done
  xdotool mouseup 1
  sleep 0.5
}

# How long the title bar's move may take to show, and so how long a drag on
# the frame is watched for a size change.
readonly DRAG_BOUND=5

# drags_leave_size WIN ROWS...: each row "GRIP X Y DX DY", a drag of the
# frame from the screen point X,Y by DX,DY, leaves the window's size as it
# was, at once and then (after the last) for the whole DRAG_BOUND.
drags_leave_size() {
  local win=$1 size row name x y dx dy
  shift
  size=$(frame_geometry "$win" | cut -d' ' -f3-)
  for row in "$@"; do
    read -r name x y dx dy <<<"$row"
    activate "$win"
    drag "$x" "$y" "$dx" "$dy"
    frame_size_is "$win" "$size" ||
      fail "dragging the $name of the frame by $dx,$dy resized it: frame now $(frame_geometry "$win") (x y width height)"
  done
  holds_for "$DRAG_BOUND" frame_size_is "$win" "$size" ||
    fail "after dragging the frame (${*%% *}) its size changed: frame now $(frame_geometry "$win") (x y width height)"
}

# title_bar_moves WIN DX DY: a drag of the title bar by DX,DY moves the
# window by that much, its size unchanged; this also shows that drags reach
# the window manager.
title_bar_moves() {
  local win=$1 dx=$2 dy=$3 x y w h
  read -r x y w h < <(frame_geometry "$win")
  activate "$win"
  drag $((x + 100)) $((y + 5)) "$dx" "$dy"
  wait_until "$DRAG_BOUND" frame_is "$win" "$((x + dx)) $((y + dy)) $w $h" ||
    fail "dragging the title bar by $dx,$dy gave $(frame_geometry "$win"), expected $((x + dx)) $((y + dy)) $w $h"
}

# --- pictures -----------------------------------------------------------------------

# screenshot FILE: the whole screen. A picture that could not be taken ends
# the test: looking at an old or missing file would find nothing, and pass.
screenshot() {
  rm -f "$1"
  import -window root "$1" && [ -s "$1" ] || fail "no screenshot could be taken into $1"
}

# window_shot WIN FILE: the window's client area by itself (under Xwayland
# the root window holds no picture of the windows).
window_shot() {
  rm -f "$2"
  import -window "$1" "$2" 2>/dev/null && [ -s "$2" ] || fail "no picture of window $1 could be taken into $2"
}

# client_shot WIN FILE: the window's client area as the screen shows it.
client_shot() {
  local x y w h
  read -r x y w h < <(client_geometry "$1")
  rm -f "$2"
  import -window root -crop "${w}x$h+$x+$y" +repage "$2" && [ -s "$2" ] ||
    fail "no picture of window $1's client area could be taken into $2"
}

# differing_pixels A B: how many pixels of two pictures of one size differ.
# A comparison that cannot be made (a picture missing, of another size) prints
# nothing, fails and says why, so that it never reads as "alike" or "moved".
differing_pixels() {
  local out
  out=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  if [[ ! "${out%% *}" =~ ^[0-9]+$ ]]; then
    echo "$1 and $2 cannot be compared: $out" >&2
    return 1
  fi
  echo "${out%% *}"
}

# picture_moves BOX LEAST: two pictures of the screen's box (WxH+X+Y) taken
# 0.4 s apart differ in more than LEAST pixels, as a played video's do. Each
# picture is taken anew, so two old pictures are never compared; one that
# cannot be taken or compared is a failure with its reason (why), never "it
# moved" or "it stood still".
picture_moves() {
  local box=$1 least=$2 first="$E2E_TMP/moves-1.png" second="$E2E_TMP/moves-2.png" changed
  rm -f "$first" "$second"
  import -window root -crop "$box" +repage "$first" 2>/dev/null && [ -s "$first" ] ||
    why "no picture of the screen's $box could be taken" || return 1
  sleep 0.4
  import -window root -crop "$box" +repage "$second" 2>/dev/null && [ -s "$second" ] ||
    why "no second picture of the screen's $box could be taken" || return 1
  changed=$(differing_pixels "$first" "$second") || why "the pictures of $box cannot be compared" || return 1
  [ "$changed" -gt "$least" ] || why "the picture in $box does not move ($changed pixels changed, more than $least expected)"
}

# view_box: the web view's visible part on the screen, as WxH+X+Y.
view_box() {
  local x y w h vx vy
  read -r x y w h < <(client_geometry "$E2E_WIN")
  vx=$(control_x view) vy=$(control_y view)
  echo "$((w - vx))x$((h - vy))+$((x + vx))+$((y + vy))"
}

# view_shot FILE: the web view's visible part.
view_shot() {
  local x y w h vx vy
  read -r x y w h < <(client_geometry "$E2E_WIN")
  vx=$(control_x view) vy=$(control_y view)
  rm -f "$1"
  import -window root -crop "$((w - vx))x$((h - vy))+$((x + vx))+$((y + vy))" +repage "$1" && [ -s "$1" ] ||
    fail "no picture of the web view could be taken into $1"
}

# pixel_report FILE|--screen X Y W H CLASS: "count min_x max_x min_y max_y"
# of the pixels of the box (screen coordinates) that fall in a colour class,
# the bounds relative to the box (-1 when there are none), in a screenshot or
# on the screen as it is now. A box that is not wholly in the picture (or no
# picture) prints nothing and fails, so that it is never read as "no such
# pixels". The classes (red, blue, purple, darkred, green, white, nonwhite,
# black, title-red, link-blue) are in tests/e2e/tools/pixel_report.cpp.
E2E_PIXEL_REPORT=${TAVIK_PIXEL_REPORT:-$E2E_BUILD_DIR/tests/pixel_report}
pixel_report() { "$E2E_PIXEL_REPORT" "$@"; }

# count_pixels FILE|--screen X Y W H CLASS: just the count of pixel_report.
count_pixels() {
  local report
  report=$(pixel_report "$@") || return 1
  echo "${report%% *}"
}

# colour_count FILE X Y W H "R G B" DISTANCE: the pixels of the box no further
# than DISTANCE from the colour (see pixel_report; 0: that colour exactly).
# Fails when the box is not wholly in the picture.
colour_count() {
  local rgb colour fuzz w h n
  read -r -a rgb <<<"$6"
  colour="rgb(${rgb[0]},${rgb[1]},${rgb[2]})"
  # ImageMagick's fuzz is that distance over the whole range of all channels.
  fuzz=$(awk -v d="$7" 'BEGIN { printf "%.4f", d * 100 / (255 * sqrt(3)) }')
  read -r w h n < <(convert "$1" -crop "$4x$5+$2+$3" +repage -fuzz "$fuzz%" -fill black +opaque "$colour" \
    -fill white -opaque "$colour" -format '%w %h %[fx:round(mean*w*h)]\n' info: 2>/dev/null)
  if [ "${w:-0}x${h:-0}" != "$4x$5" ]; then
    echo "colour_count: $1 holds no box $4x$5+$2+$3" >&2
    return 1
  fi
  echo "$n"
}

# view_pixels CLASS: how many pixels of the web view's visible part are of
# the class: "title-red" (result titles), "nonwhite", "black" (the player),
# "link-blue" (the play links of an expanded result).
view_pixels() {
  local x y w h vx vy
  read -r x y w h < <(client_geometry "$E2E_WIN")
  vx=$(control_x view) vy=$(control_y view)
  count_pixels --screen $((x + vx)) $((y + vy)) $((w - vx)) $((h - vy)) "$1"
}

# --- topics -------------------------------------------------------------------------------

# The topic helpers are in files of their own beside this one (pages.bash,
# site_link.bash, hostile_pages.bash, save_dialog.bash, media.bash,
# wayland.bash, players.bash): a script sources those it uses, after this
# file, as `source "$E2E_LIB/players.bash"`. Loading one does nothing but
# define its functions and its globals, named with its prefix.
