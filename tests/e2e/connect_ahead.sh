#!/usr/bin/env bash
# While the person types, the program already has a connection open to the
# search service (here through its HTTP proxy), so the first search does not
# wait for the proxy lookup and the connect. Nothing is asked on it before
# the search, and the search itself is answered as ever.
set -euo pipefail
source "${TAVIK_SOURCE_DIR:?TAVIK_SOURCE_DIR must name the source directory}/tests/e2e/lib/reliability.bash"
rel_setup

# A stand-in proxy that logs "accepted" for every connection, then each
# request line it reads on one, and answers every request with a small page.
rel_start_stand_in "stand-in proxy" --log-accepts --keep-alive \
  fixed $'Content-Type: text/html\r\n' "<!DOCTYPE html><title>results</title><p>results</p>"

rel_start_program
wait_for 20 grep -q '^accepted$' "$service_log" ||
  fail "no connection was opened before the first search"
sleep 1 # anything asked on it would have arrived by now
! grep -q '^GET ' "$service_log" || fail "requests before any search: $(cat "$service_log")"
echo "ok: a connection is open before the first search, and nothing was asked on it"

rel_search "matrix"
wait_for 20 logged "/so.asp?k=matrix" || fail "the search did not arrive: $(cat "$service_log")"
echo "ok: the search arrives"
