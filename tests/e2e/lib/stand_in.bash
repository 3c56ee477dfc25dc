# Starting the services the end-to-end tests talk to: the sample search
# service and the stand-ins of stand_in_service.pl, programs that listen on a
# free port of 127.0.0.1 and print "port N" once they do.
# Sourced by common.bash and reliability.bash.

STAND_IN_SERVICE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/stand_in_service.pl"
LISTENER_PID=""
LISTENER_PORT=""

# start_listener STEM COMMAND...: runs COMMAND in the background, its output
# in STEM.out and its errors in STEM.err, and waits up to 20 s for the port it
# prints. Sets LISTENER_PID and LISTENER_PORT; status 1 when no port comes.
start_listener() {
  local stem=$1 tries=200
  shift
  # Emptied before the start, not only by the redirection: the background
  # process opens it only once it runs, and until then the port of an earlier
  # service (stopped) would be read from it.
  : >"$stem.out"
  "$@" >"$stem.out" 2>"$stem.err" &
  LISTENER_PID=$!
  LISTENER_PORT=""
  until grep -q '^port ' "$stem.out"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] && kill -0 "$LISTENER_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  LISTENER_PORT=$(awk '$1 == "port" { print $2; exit }' "$stem.out")
}

# start_stand_in_service STEM ARGUMENTS...: start_listener for stand_in_service.pl
# with these arguments (see there).
start_stand_in_service() {
  local stem=$1
  shift
  start_listener "$stem" perl "$STAND_IN_SERVICE" "$@"
}
