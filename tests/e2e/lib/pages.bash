# A stand-in film site for the tests of what happens inside the view: an HTTP
# proxy that answers a search for NAME (/so.asp?k=NAME) and the path /NAME
# with the page PAGES_DIR/NAME.html, /NAME.webm with that video, and
# /report?... (what a page tells the test) with 204. Every request target is logged, one a line, in PAGES_LOG.
# Source it after common.bash.

PAGES_DIR=$E2E_TMP/pages
PAGES_LOG=$E2E_TMP/requests.log
mkdir -p "$PAGES_DIR"

# pages_start: the service on a free port; sets PAGES_PORT.
pages_start() {
  : >"$PAGES_LOG"
  perl -MIO::Socket::INET -e '
    my ($folder, $log_file) = @ARGV;
    my $server = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 16,
                                       ReuseAddr => 1) or die "listen: $!";
    open(my $log, ">>", $log_file) or die; $log->autoflush(1); $| = 1;
    $SIG{CHLD} = "IGNORE";
    print "port ", $server->sockport, "\n";
    while (1) {
      my $client = $server->accept or next;
      if (fork()) { close $client; next; }  # a connection opened ahead holds up nobody
      my $line = <$client>;
      exit 0 unless defined $line;
      while (my $header = <$client>) { last if $header =~ /^\r?\n$/; }
      my ($target) = $line =~ m{^\S+ (?:http://[^/]*)?(\S*)};
      print $log "$target\n";
      my ($name) = $target =~ m{^/so\.asp\?k=(\w+)} ? ("$1.html") :
                   $target =~ m{^/(\w+)$} ? ("$1.html") : $target =~ m{^/(\w+\.webm)$};
      my $type = defined $name && $name =~ /webm$/ ? "video/webm" : "text/html; charset=utf-8";
      if ($target =~ m{^/report\?}) {
        print $client "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
      } elsif (defined $name && open(my $page, "<", "$folder/$name")) {
        local $/; my $body = <$page>;
        print $client "HTTP/1.1 200 OK\r\nContent-Type: $type\r\n",
          "Cache-Control: no-store\r\nContent-Length: ", length($body),
          "\r\nConnection: close\r\n\r\n", $body;
      } else {
        print $client "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      }
      exit 0;
    }' "$PAGES_DIR" "$PAGES_LOG" >"$E2E_TMP/pages.out" 2>&1 &
  E2E_PIDS+=($!)
  wait_until 10 grep -qs '^port ' "$E2E_TMP/pages.out" || fail "the stand-in site printed no port"
  PAGES_PORT=$(awk '$1 == "port" { print $2; exit }' "$E2E_TMP/pages.out")
}

# pages_program: the program with the stand-in site as its proxy (start_program's variables).
pages_program() {
  start_program -u no_proxy -u NO_PROXY http_proxy="http://127.0.0.1:$PAGES_PORT" \
    GIO_USE_PROXY_RESOLVER=libproxy
}

# The reports pages made so far (what follows /report?), one a line.
pages_reports() { sed -n 's|^/report?||p' "$PAGES_LOG"; }
pages_report_count() { pages_reports | wc -l; }
pages_last_report() { pages_reports | tail -n 1; }

# pages_search NAME: types NAME into the edit box and clicks 搜索.
pages_search() {
  local x y
  read -r x y < <(client_to_screen "$E2E_WIN" 260 20)
  xdotool mousemove "$x" "$y" click 1
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 20 "$1"
  read -r x y < <(client_to_screen "$E2E_WIN" 396 20)
  xdotool mousemove "$x" "$y" click 1
}
