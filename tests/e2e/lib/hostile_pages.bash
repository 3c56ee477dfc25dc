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
# Source after reliability.bash; sets $service_log, $service_pid, $service_port.

hostile_start_service() {
  service_log="$work/requests.log"
  : >"$service_log"
  perl -MIO::Socket::INET -MTime::HiRes=time -e '
    my $log_file = shift;
    my $spin = "new Image().src = \x27/spinning\x27; for (;;) {}";
    my %pages = (
      "__loop_at_load__" => qq{<p>loop at load</p><script>
        onload = function () { setTimeout(function () { $spin }, 200); };</script>},
      "__loop_on_click__" => qq{<body style="margin:0"><button
        style="width:100%;height:600px" onclick="$spin">loop on click</button></body>},
      "__allocate__" => q{<p>allocating</p><script>
        var kept = [];
        function allocate() {
          for (var i = 0; i < 16 && kept.length < 768; ++i) {
            var block = new Uint8Array(4 << 20); block.fill(1); kept.push(block);
          }
          if (kept.length < 768) setTimeout(allocate, 0);
        }
        onload = function () { setTimeout(allocate, 100); };</script>},
      "__allocate_hard__" => q{<p>allocating</p><script>
        var kept = [];
        onload = function () { setTimeout(function () {
          while (kept.length < 768) { var block = new Uint8Array(4 << 20); block.fill(1); kept.push(block); }
        }, 100); };</script>},
      "__alert__" => q{<p>asking</p><script>
        onload = function () {
          setTimeout(function () { alert("hello"); new Image().src = "/alerted"; }, 100);
        };</script>},
      "__slow__" => q{<p>slow but answering</p><script>
        var beats = 0;
        setInterval(function () {
          var until = Date.now() + 300;
          while (Date.now() < until) {}
          new Image().src = "/alive?" + (++beats);
        }, 500);</script>},
    );
    my $server = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 16,
                                       ReuseAddr => 1) or die "listen: $!";
    $SIG{CHLD} = "IGNORE"; $| = 1;
    print "port ", $server->sockport, "\n";
    while (1) {
      my $client = $server->accept or next;
      if (fork()) { close $client; next; }
      my $request = <$client>;
      exit 0 unless defined $request;
      while (my $header = <$client>) { last if $header =~ /^\r?\n$/; }
      open(my $log, ">>", $log_file) or die;
      printf $log "%.3f %s", time, $request;
      close $log;
      my ($name) = $request =~ /[?&]k=([^& ]*)/;
      my $body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>results</title>" .
        "<script>addEventListener(\"load\", function () { new Image().src = \"/loaded\"; });" .
        "</script></head>" .
        ($name && exists $pages{$name} ? $pages{$name} : "<p>results for " . ($name // "") . "</p>") .
        "</html>";
      print $client "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n",
        "Cache-Control: no-store\r\nContent-Length: ", length($body),
        "\r\nConnection: close\r\n\r\n", $body;
      exit 0;
    }' "$service_log" >"$work/service.out" 2>"$work/service.err" &
  service_pid=$!
  wait_for 10 grep -q '^port ' "$work/service.out" || fail "the hostile page service printed no port"
  service_port=$(awk '$1 == "port" { print $2; exit }' "$work/service.out")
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
