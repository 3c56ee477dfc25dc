# Answers of stand_in_service.pl for the hostile page tests: results pages that
# misbehave on purpose, chosen by the film name searched (see
# hostile_pages.bash). Every page asks for /loaded once loaded.
use strict;
use warnings;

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
  # The last stretch to the ceiling and past it without returning. Memory
  # comes at 60 MiB/s to a web process on two busy processors, where the whole
  # way in one go took longer than the 10 s after which a page that does not
  # answer is stopped as frozen: the first 704 MiB come in steps, returning in
  # between, as above.
  "__allocate_hard__" => q{<p>allocating</p><script>
    var kept = [], stepped_blocks = 176;
    function grow() { var block = new Uint8Array(4 << 20); block.fill(1); kept.push(block); }
    function approach() {
      for (var i = 0; i < 16 && kept.length < stepped_blocks; ++i) grow();
      if (kept.length < stepped_blocks) setTimeout(approach, 0); else setTimeout(allocate_in_one_go, 0);
    }
    function allocate_in_one_go() { while (kept.length < 768) grow(); }
    onload = function () { setTimeout(approach, 100); };</script>},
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

sub answer {
  my ($client, $target) = @_;
  my ($name) = $target =~ /[?&]k=([^&]*)/;
  my $body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>results</title>"
    . "<script>addEventListener(\"load\", function () { new Image().src = \"/loaded\"; });"
    . "</script></head>"
    . ($name && exists $pages{$name} ? $pages{$name} : "<p>results for " . ($name // "") . "</p>")
    . "</html>";
  respond($client, "200 OK", "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n",
    $body);
}

1;
