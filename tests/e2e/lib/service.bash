# Starting the services the program talks to in tests, the demo and the
# benchmark: the sample search service and the stand-ins of
# stand_in_service.pl, programs that listen on a free port of 127.0.0.1 and
# print "port N" once they do; and the environment that points the program at
# one of them as its HTTP proxy. Sourced by e2e.bash, tools/demo and bench/run;
# it sets no traps, so the caller stops what it starts.
#
# Before start_service: SERVICE_DIR (a folder for the services' output) and
# SERVICE_LOG (where they log their requests); SERVICE_BUILD_DIR (the build
# folder holding the sample service).

SERVICE_LIB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SERVICE_PID=""
SERVICE_PORT=""
# Every service started, for the caller to end.
SERVICE_PIDS=()

# start_listener STEM COMMAND...: runs COMMAND in the background, its output
# in STEM.out and its errors in STEM.err, and waits up to 20 s for the port it
# prints. Sets SERVICE_PID and SERVICE_PORT; status 1 when no port comes.
start_listener() {
  local stem=$1 deadline=$((${EPOCHREALTIME/./} + 20000000))
  shift
  # Emptied before the start, not only by the redirection: the background
  # process opens it only once it runs, and until then the port of an earlier
  # service (stopped) would be read from it.
  : >"$stem.out"
  "$@" >"$stem.out" 2>"$stem.err" &
  SERVICE_PID=$!
  SERVICE_PIDS+=("$SERVICE_PID")
  SERVICE_PORT=""
  until grep -q '^port ' "$stem.out"; do
    [ "${EPOCHREALTIME/./}" -lt "$deadline" ] && kill -0 "$SERVICE_PID" 2>/dev/null || return 1
    sleep 0.05
  done
  SERVICE_PORT=$(awk '$1 == "port" { print $2; exit }' "$stem.out")
}

# start_service sample [ARGUMENTS...] | start_service stand-in ARGUMENTS...:
# the sample search service, or a stand-in of stand_in_service.pl (its
# arguments are described there), on a free port, logging to SERVICE_LOG
# (emptied first). Sets SERVICE_PID and SERVICE_PORT. When it printed no
# port: the caller's `fail` with the service's words, or those on standard
# error and status 1 where there is no `fail`.
start_service() {
  local kind=$1
  shift
  local command
  case "$kind" in
    sample) command=("${SERVICE_BUILD_DIR:?}/tools/sample_service/sample-search-service" --port 0) ;;
    stand-in) command=(perl "$SERVICE_LIB_DIR/stand_in_service.pl") ;;
    *) echo "start_service: no service '$kind'" >&2; return 1 ;;
  esac
  : >"${SERVICE_LOG:?}"
  start_listener "${SERVICE_DIR:?}/service" "${command[@]}" --log "$SERVICE_LOG" "$@" && return 0
  local words
  words="the $kind service printed no port: $(cat "$SERVICE_DIR/service.out" "$SERVICE_DIR/service.err")"
  if declare -F fail >/dev/null; then fail "$words"; fi
  echo "$words" >&2
  return 1
}

# via_proxy PORT COMMAND...: runs COMMAND with 127.0.0.1:PORT as its HTTP
# proxy, for every host (no exceptions a person's environment may carry).
via_proxy() {
  local port=$1
  shift
  env -u no_proxy -u NO_PROXY http_proxy="http://127.0.0.1:$port" GIO_USE_PROXY_RESOLVER=libproxy "$@"
}
