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
connections_log="$work/connections.log"
: >"$connections_log"
perl -MIO::Socket::INET -e '
  my $log_file = shift;
  my $server = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 16,
                                     ReuseAddr => 1) or die "listen: $!";
  $SIG{CHLD} = "IGNORE"; $| = 1;
  print "port ", $server->sockport, "\n";
  while (1) {
    my $client = $server->accept or next;
    open(my $log, ">>", $log_file) or die; $log->autoflush(1);
    print $log "accepted\n";
    next if fork();
    while (my $request = <$client>) {
      while (my $header = <$client>) { last if $header =~ /^\r?\n$/; }
      print $log $request;
      my $body = "<!DOCTYPE html><title>results</title><p>results</p>";
      print $client "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: ",
        length($body), "\r\n\r\n", $body;
    }
    exit 0;
  }' "$connections_log" >"$work/service.out" 2>"$work/service.err" &
service_pid=$!
wait_for 10 grep -q '^port ' "$work/service.out" || fail "the stand-in proxy printed no port"
proxy_port=$(awk '$1 == "port" { print $2; exit }' "$work/service.out")
service_log=$connections_log

rel_start_program
wait_for 20 grep -q '^accepted$' "$connections_log" ||
  fail "no connection was opened before the first search"
sleep 1 # anything asked on it would have arrived by now
! grep -q '^GET ' "$connections_log" || fail "requests before any search: $(cat "$connections_log")"
echo "ok: a connection is open before the first search, and nothing was asked on it"

rel_search "matrix"
wait_for 20 logged "/so.asp?k=matrix" || fail "the search did not arrive: $(cat "$connections_log")"
echo "ok: the search arrives"
