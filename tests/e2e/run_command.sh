#!/usr/bin/env bash
# `make run` (tools/run) on a build whose search host is a placeholder runs the
# program against the sample search service and says so in one line; on a
# build with a real host it runs the plain program and starts no service.
set -euo pipefail
source "${TAVIK_SOURCE_DIR:?TAVIK_SOURCE_DIR must name the source directory}/tests/e2e/lib/reliability.bash"
rel_setup

run_tool="$TAVIK_SOURCE_DIR/tools/run"
real_service="$TAVIK_BUILD_DIR/tools/sample_service/sample-search-service"

# make_build FOLDER HOST PROGRAM SERVICE: a build folder whose cache names the
# search host, holding the given program and sample service (linked).
make_build() {
  local folder=$1 host=$2 program=$3 service=$4
  mkdir -p "$folder/tools/sample_service"
  printf 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\nTAVIK_SEARCH_HOST:STRING=%s\n' "$host" >"$folder/CMakeCache.txt"
  ln -s "$program" "$folder/tavik-search"
  ln -s "$service" "$folder/tools/sample_service/sample-search-service"
}

# Stand-ins that note their start in $work/calls: the program with the proxy
# it was given, the service with a port it never opens.
cat >"$work/program-stub" <<STUB
#!/usr/bin/env bash
echo "program http_proxy=\${http_proxy:-}" >>"$work/calls"
STUB
cat >"$work/service-stub" <<STUB
#!/usr/bin/env bash
echo "service" >>"$work/calls"
echo "port 4242"
exec sleep 30
STUB
chmod +x "$work/program-stub" "$work/service-stub"

# host | what runs: demo (the service, then the program through it) or plain
cases=(
  "so.tavik.example|demo"
  "SO.Tavik.EXAMPLE.|demo"
  "example|demo"
  "so.example.org|plain"
  "example.com|plain"
  "so.tavik.example.net|plain"
  "tavikexample|plain"
)
number=0
for case in "${cases[@]}"; do
  host=${case%%|*} expected=${case#*|}
  number=$((number + 1))
  build="$work/build-$number"
  make_build "$build" "$host" "$work/program-stub" "$work/service-stub"
  : >"$work/calls"
  env -u http_proxy -u HTTP_PROXY "$run_tool" "$build" >"$work/run.out" 2>"$work/run.err" ||
    fail "$host: tools/run failed: $(cat "$work/run.err")"
  calls=$(cat "$work/calls")
  lines=$(wc -l <"$work/run.out")
  case "$expected" in
    demo)
      [ "$calls" = $'service\nprogram http_proxy=http://127.0.0.1:4242' ] ||
        fail "$host: expected the service, then the program through it; got: $calls"
      [ "$lines" = 1 ] || fail "$host: $lines lines printed: $(cat "$work/run.out")"
      grep -qF "The search host $host is a placeholder, so searches go to the sample search service on 127.0.0.1:4242" \
        "$work/run.out" || fail "$host: the line says: $(cat "$work/run.out")"
      ;;
    plain)
      [ "$calls" = "program http_proxy=" ] || fail "$host: expected the plain program alone; got: $calls"
      [ "$lines" = 0 ] || fail "$host: printed: $(cat "$work/run.out")"
      ;;
  esac
done
echo "ok: the search host decides between the sample service and the plain program"

# The real program on a build with the default host: a search shows results.
build="$work/build-real"
make_build "$build" so.tavik.example "$program_binary" "$real_service"
"$run_tool" "$build" >"$work/run.out" 2>"$work/run.err" &
launcher_pid=$!
wait_for 10 find_program_pid || fail "tools/run started no program: $(cat "$work/run.err")"
wait_for 30 program_window || fail "no search window appeared: $(cat "$work/run.err")"
grep -q "is a placeholder, so searches go to the sample search service" "$work/run.out" ||
  fail "tools/run said: $(cat "$work/run.out")"
service_log="$build/demo-requests.log"
rel_search "Tom"
wait_for 20 logged "so.asp?k=Tom" || fail "the search did not reach the sample service"
wait_for 20 logged "page=results" || fail "the results page did not load"
rel_close_with_escape 5
[ "$close_result" = 0 ] || fail "Esc: tools/run ended with '$close_result'"
echo "ok: make run's program searches the sample service"
