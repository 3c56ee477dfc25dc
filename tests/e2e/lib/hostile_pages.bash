# A stand-in search service (an HTTP proxy) whose results pages misbehave on
# purpose, chosen by the film name searched:
#   __loop_at_load__   spins for ever 200 ms after it has loaded
#   __loop_on_click__  spins for ever once its page is clicked
#   __allocate__       allocates 64 MiB at a time, returning in between
#   __allocate_hard__  allocates in one go, never returning meanwhile
#   __alert__          opens an alert 100 ms after it has loaded, and asks for
#                      /alerted once the alert is closed
#   __slow__           keeps its main thread busy 300 ms of every 500 ms but
#                      still answers, and asks for /alive?<n> each time
#   anything else      a plain page "results for <name>"
# A page asks for /loaded once loaded and for /spinning as it starts to spin.
# The allocating pages stop at 3 GiB, so that a run never threatens the machine.
# Each request is logged with the time it arrived: "<seconds> <request line>".
# The pages are in hostile_answers.pl. Source after reliability.bash;
# hostile_start_service sets $service_pid and $service_port.

hostile_start_service() {
  rel_start_stand_in "hostile page service" --log-as timed \
    script "$TAVIK_SOURCE_DIR/tests/e2e/lib/hostile_answers.pl"
}

# Time the search for the film name arrived (seconds), or nothing.
arrival_of() {
  awk -v target="so.asp?k=$1 " 'index($0, target) { print $1; exit }' "$service_log"
}

# How many requests whose target contains the text arrived after the given line.
count_logged_after() {
  tail -n +"$(($1 + 1))" "$service_log" | grep -cF -- "$2" || true
}

log_lines() { wc -l <"$service_log"; }

# Types the film name, clicks 搜索 and sets $clicked_at to the click's time.
clicked_at=""
hostile_search() {
  xdotool windowactivate --sync "$window_id" 2>/dev/null || true
  click_at "$edit_box_x" "$edit_box_y"
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 20 "$1"
  clicked_at=$(date +%s.%N)
  click_at "$search_button_x" "$search_button_y"
}

# Resident memory of the program and every process under it, in MiB: one
# look at the process table, so that it can be taken several times a second.
tree_memory_mib() {
  ps -e -o pid=,ppid=,rss= | awk -v root="$program_pid" '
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

# In the background, samples the tree's memory into $memory_log as
# "<MiB>" lines, and kills the program and everything under it once the tree
# passes the given MiB. Sets $memory_watch_pid.
memory_watch_pid=""
memory_log=""
hostile_watch_memory() {
  local limit=$1
  memory_log="$work/memory.log"
  : >"$memory_log"
  (
    while kill -0 "$program_pid" 2>/dev/null; do
      mib=$(tree_memory_mib)
      echo "$mib" >>"$memory_log"
      if [ "$mib" -gt "$limit" ]; then
        echo "watchdog" >>"$memory_log"
        kill -9 "$program_pid" $(descendants "$program_pid") 2>/dev/null || true
        exit 0
      fi
      sleep 0.1
    done
  ) &
  memory_watch_pid=$!
}

peak_memory_mib() { grep -v watchdog "$memory_log" | sort -n | tail -1; }
