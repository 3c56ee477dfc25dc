#!/usr/bin/env bash
# While the person types, the program already has a connection open to the
# search service (here through its HTTP proxy), so the first search does not
# wait for the proxy lookup and the connect. Nothing is asked on it before
# the search, and the search itself is answered as ever.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

# A stand-in proxy that logs "accepted" for every connection, then each
# request line it reads on one, and answers every request with a small page.
start_service stand-in --log-accepts --keep-alive \
  fixed $'Content-Type: text/html\r\n' "<!DOCTYPE html><title>results</title><p>results</p>"

start_program_via_proxy
wait_until 20 grep -q '^accepted$' "$SERVICE_LOG" ||
  fail "no connection was opened before the first search"
sleep 1 # anything asked on it would have arrived by now
! grep -q '^GET ' "$SERVICE_LOG" || fail "requests before any search: $(cat "$SERVICE_LOG")"
echo "ok: a connection is open before the first search, and nothing was asked on it"

search "matrix"
wait_until 20 logged "/so.asp?k=matrix" || fail "the search did not arrive: $(cat "$SERVICE_LOG")"
echo "ok: the search arrives"
