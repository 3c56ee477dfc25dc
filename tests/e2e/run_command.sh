#!/usr/bin/env bash
# `make run` (tools/run) on a build whose search host is a placeholder runs the
# program against the sample search service and says so in one line; on a
# build with a real host it runs the plain program and starts no service.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

run_tool="$E2E_SOURCE_DIR/tools/run"
real_service="$E2E_BUILD_DIR/tools/sample_service/sample-search-service"

# make_build FOLDER HOST PROGRAM SERVICE: a build folder whose cache names the
# search host, holding the given program and sample service (linked).
make_build() {
  local folder=$1 host=$2 program=$3 service=$4
  mkdir -p "$folder/tools/sample_service"
  printf 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\nTAVIK_SEARCH_HOST:STRING=%s\n' "$host" >"$folder/CMakeCache.txt"
  ln -s "$program" "$folder/tavik-search"
  ln -s "$service" "$folder/tools/sample_service/sample-search-service"
}

# Stand-ins that note their start in $E2E_TMP/calls: the program with the proxy
# it was given, the service with a port it never opens.
cat >"$E2E_TMP/program-stub" <<STUB
#!/usr/bin/env bash
echo "program http_proxy=\${http_proxy:-}" >>"$E2E_TMP/calls"
STUB
cat >"$E2E_TMP/service-stub" <<STUB
#!/usr/bin/env bash
echo "service" >>"$E2E_TMP/calls"
echo "port 4242"
exec sleep 30
STUB
chmod +x "$E2E_TMP/program-stub" "$E2E_TMP/service-stub"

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
# run_with_host HOST EXPECTED: tools/run on a build whose search host is
# HOST starts the sample service and the program through it (demo) or the
# program alone (plain).
run_with_host() {
  local host=$1 expected=$2 build calls lines
  build="$E2E_TMP/build-$host"
  make_build "$build" "$host" "$E2E_TMP/program-stub" "$E2E_TMP/service-stub"
  : >"$E2E_TMP/calls"
  env -u http_proxy -u HTTP_PROXY "$run_tool" "$build" >"$E2E_TMP/run.out" 2>"$E2E_TMP/run.err" ||
    fail "$host: tools/run failed: $(cat "$E2E_TMP/run.err")"
  calls=$(cat "$E2E_TMP/calls")
  lines=$(wc -l <"$E2E_TMP/run.out")
  case "$expected" in
    demo)
      [ "$calls" = $'service\nprogram http_proxy=http://127.0.0.1:4242' ] ||
        fail "$host: expected the service, then the program through it; got: $calls"
      [ "$lines" = 1 ] || fail "$host: $lines lines printed: $(cat "$E2E_TMP/run.out")"
      grep -qF "The search host $host is a placeholder, so searches go to the sample search service on 127.0.0.1:4242" \
        "$E2E_TMP/run.out" || fail "$host: the line says: $(cat "$E2E_TMP/run.out")"
      ;;
    plain)
      [ "$calls" = "program http_proxy=" ] || fail "$host: expected the plain program alone; got: $calls"
      [ "$lines" = 0 ] || fail "$host: printed: $(cat "$E2E_TMP/run.out")"
      ;;
  esac
}

# The real program on a build with the default host: a search shows results.
case_real_program() {
  local build="$E2E_TMP/build-real"
  make_build "$build" so.tavik.example "$E2E_BINARY" "$real_service"
  "$run_tool" "$build" >"$E2E_TMP/run.out" 2>"$E2E_TMP/run.err" &
  launch_program_started $!
  grep -q "is a placeholder, so searches go to the sample search service" "$E2E_TMP/run.out" ||
    fail "tools/run said: $(cat "$E2E_TMP/run.out")"
  SERVICE_LOG="$build/demo-requests.log"
  search "Tom"
  wait_until 20 logged "so.asp?k=Tom" || fail "the search did not reach the sample service"
  wait_until 20 logged "page=results" || fail "the results page did not load"
  close_expecting_status 5 0 "tools/run"
}

for case in "${cases[@]}"; do
  e2e_case "search host ${case%%|*}: tools/run starts the ${case#*|} program" run_with_host "${case%%|*}" "${case#*|}"
done
e2e_case "make run's program searches the sample service" case_real_program
