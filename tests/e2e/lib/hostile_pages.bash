# A stand-in search service (an HTTP proxy) whose results pages misbehave on
# purpose, chosen by the film name searched:
#   __loop_at_load__   spins for ever 200 ms after it has loaded
#   __loop_on_click__  spins for ever once its page is clicked
#   __allocate__       allocates 64 MiB at a time, returning in between
#   __allocate_hard__  allocates 704 MiB as __allocate__ does, then the rest in
#                      one go, never returning meanwhile
#   __alert__          opens an alert 100 ms after it has loaded, and asks for
#                      /alerted once the alert is closed
#   __slow__           keeps its main thread busy 300 ms of every 500 ms but
#                      still answers, and asks for /alive?<n> each time
#   anything else      a plain page "results for <name>"
# A page asks for /loaded once loaded and for /spinning as it starts to spin.
# The allocating pages stop at 3 GiB, so that a run never threatens the machine.
# Each request is logged with the time it arrived: "<seconds> <request line>".
# The pages are in hostile_answers.pl. Loaded by hostile_pages.sh; hostile_start_service
# sets start_service's variables.

hostile_start_service() {
  start_service stand-in --log-as timed script "$E2E_LIB/hostile_answers.pl"
}

# Time the search for the film name arrived (seconds), or nothing.
arrival_of() {
  awk -v target="so.asp?k=$1 " 'index($0, target) { print $1; exit }' "$SERVICE_LOG"
}

# How many requests whose target contains the text arrived after the given line.
count_logged_after() { count_logged_since "$@"; }

# Resident memory of the program and every process under it, in MiB: one
# look at the process table, so that it can be taken several times a second.
tree_memory_mib() {
  ps -e -o pid=,ppid=,rss= | awk -v root="$E2E_PID" '
    { parent[$1] = $2; rss[$1] = $3 }
    END {
      for (pid in parent) {
        for (p = pid; p != "" && p != 0 && p != 1; p = parent[p]) {
          if (p == root) { total += rss[pid]; break }
        }
      }
      print int(total / 1024)
    }'
}

# In the background, samples the tree's memory into $hostile_memory_log as
# "<MiB>" lines, and kills the program and everything under it once the tree
# passes the given MiB. Sets $hostile_memory_watch_pid.
hostile_memory_watch_pid=""
hostile_memory_log=""
hostile_watch_memory() {
  local limit=$1
  hostile_memory_log="$E2E_TMP/memory.log"
  : >"$hostile_memory_log"
  (
    while kill -0 "$E2E_PID" 2>/dev/null; do
      mib=$(tree_memory_mib)
      echo "$mib" >>"$hostile_memory_log"
      if [ "$mib" -gt "$limit" ]; then
        echo "watchdog" >>"$hostile_memory_log"
        kill -9 "$E2E_PID" $(descendants "$E2E_PID") 2>/dev/null || true
        exit 0
      fi
      sleep 0.1
    done
  ) &
  hostile_memory_watch_pid=$!
}

peak_memory_mib() { grep -v watchdog "$hostile_memory_log" | sort -n | tail -1; }
