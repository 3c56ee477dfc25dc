#!/usr/bin/env bash
# While the person types, the program already has a connection open to the
# search service (here through its HTTP proxy), so the first search does not
# wait for the proxy lookup and the connect. Nothing is asked on it before
# the search, and the search itself is answered as ever.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

# How long a request asked on the open connection may take to reach the
# proxy: the quiet before the search is watched as long.
readonly REQUEST_BOUND=10

# A stand-in proxy that logs "accepted" for every connection, then each
# request line it reads on one, and answers every request with a small page.
start_service stand-in --log-accepts --keep-alive \
  fixed $'Content-Type: text/html\r\n' "<!DOCTYPE html><title>results</title><p>results</p>"

no_request_yet() { ! grep -q '^GET ' "$SERVICE_LOG" || why "requests before any search: $(cat "$SERVICE_LOG")"; }

case_connection_ahead_and_quiet() {
  wait_until 20 grep -q '^accepted$' "$SERVICE_LOG" ||
    fail "no connection was opened before the first search"
  expect_unchanged_for "$REQUEST_BOUND" no_request_yet
  # The positive control: a request asked now is seen within the same time.
  search "matrix"
  wait_until "$REQUEST_BOUND" logged "/so.asp?k=matrix" || fail "the search did not arrive: $(cat "$SERVICE_LOG")"
}

e2e_program_for_cases start_program_via_proxy
e2e_case "a connection is open before the first search, nothing is asked on it, and the search arrives" \
  case_connection_ahead_and_quiet
