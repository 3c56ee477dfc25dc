#!/usr/bin/perl
# The stand-in services of the end-to-end tests: an HTTP proxy on a free port
# of 127.0.0.1 that prints "port N" once it listens, logs each request and
# answers it as its arguments say:
#
#   stand_in_service.pl [OPTIONS] fixed HEADERS BODY
#       every request: 200 with the header lines HEADERS (each ending in CRLF)
#       and BODY
#   stand_in_service.pl [OPTIONS] folder FOLDER
#       a film site: a search for NAME (/so.asp?k=NAME) and /NAME get the page
#       FOLDER/NAME.html, /NAME.webm that video, /report?... (what a page tells
#       the test) 204, anything else 404
#   stand_in_service.pl [OPTIONS] script FILE ARGUMENTS...
#       FILE defines answer(CLIENT, TARGET, REQUEST_LINE, HEADER_LINES) and finds ARGUMENTS
#       in @ARGV; it may answer with respond() below (e.g. download_answers.pl)
#
# OPTIONS:
#   --log FILE       appends a line a request to FILE
#   --log-as WHAT    what the line holds: "request", the request line (the
#                    default); "target", its path and query alone; "timed",
#                    "<seconds> <request line>"
#   --log-accepts    also logs "accepted" for each connection as it comes
#   --keep-alive     answers every request of a connection, not the first alone
#
# An answer gets the target without the scheme and host of a proxy request.
use strict;
use warnings;
use Cwd qw(abs_path);
use Getopt::Long qw(:config require_order);
use IO::Socket::INET;
use Time::HiRes qw(time);

my ($log_file, $log_as, $log_accepts, $keep_alive) = ("", "request", 0, 0);
GetOptions(
  "log=s" => \$log_file,
  "log-as=s" => \$log_as,
  "log-accepts" => \$log_accepts,
  "keep-alive" => \$keep_alive
) or die "stand_in_service.pl: unknown option\n";
$log_as =~ /^(request|target|timed)$/ or die "stand_in_service.pl: --log-as $log_as\n";

# The status line, HEADERS (each ending in CRLF), the length and BODY.
sub respond {
  my ($client, $status, $headers, $body) = @_;
  my $length = $status =~ /^204 / ? "" : "Content-Length: " . length($body) . "\r\n";
  my $closing = $keep_alive ? "" : "Connection: close\r\n";
  print $client "HTTP/1.1 $status\r\n", $headers, $length, $closing, "\r\n", $body;
}

sub answer_from_folder {
  my ($folder, $client, $target) = @_;
  if ($target =~ m{^/report\?}) {
    respond($client, "204 No Content", "", "");
    return;
  }
  my ($name) = $target =~ m{^/so\.asp\?k=(\w+)} ? ("$1.html")
             : $target =~ m{^/(\w+)$}           ? ("$1.html")
             :                                    $target =~ m{^/(\w+\.webm)$};
  my $file;
  unless (defined $name && open($file, "<:raw", "$folder/$name")) {
    respond($client, "404 Not Found", "", "");
    return;
  }
  my $body = do { local $/; <$file> };
  my $type = $name =~ /\.webm$/ ? "video/webm" : "text/html; charset=utf-8";
  respond($client, "200 OK", "Content-Type: $type\r\nCache-Control: no-store\r\n", $body);
}

# The answering function the arguments choose.
sub chosen_answer {
  my $kind = shift @ARGV // "";
  if ($kind eq "fixed") {
    my ($headers, $body) = @ARGV;
    return sub { respond($_[0], "200 OK", $headers, $body) };
  }
  if ($kind eq "folder") {
    my ($folder) = @ARGV;
    return sub { answer_from_folder($folder, @_) };
  }
  if ($kind eq "script") {
    my $file = abs_path(shift @ARGV);
    unless (do $file) {
      die "$file: $@" if $@;
      die "$file: $!\n";
    }
    defined &main::answer or die "$file defines no answer()\n";
    return \&main::answer;
  }
  die "stand_in_service.pl: answers are fixed, folder or script, not '$kind'\n";
}
my $answer = chosen_answer();

my $log;
if ($log_file ne "") {
  open($log, ">>", $log_file) or die "$log_file: $!";
  $log->autoflush(1);
}
sub note { print $log "$_[0]\n" if $log; }

# Reads the requests of the connection (or its first alone) and answers them.
sub serve {
  my ($client) = @_;
  while (defined(my $line = <$client>)) {
    my $head = "";
    while (my $header = <$client>) { last if $header =~ /^\r?\n$/; $head .= $header; }
    $line =~ s/\r?\n$//;
    my ($target) = $line =~ m{^\S+ (?:https?://[^/\s]*)?(\S*)};
    $target //= "";
    note($log_as eq "target" ? $target : $log_as eq "timed" ? sprintf("%.3f %s", time, $line) : $line);
    $answer->($client, $target, $line, $head);
    return unless $keep_alive;
  }
}

my $server = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 16,
                                   ReuseAddr => 1) or die "listen: $!";
$SIG{CHLD} = "IGNORE";
$| = 1;
print "port ", $server->sockport, "\n";
while (1) {
  my $client = $server->accept or next;
  note("accepted") if $log_accepts;
  # One process a connection, as servers are: a connection the engine opened
  # ahead and has not used yet must not hold up the others.
  my $pid = fork();
  if (!defined $pid) {
    warn "fork: $!";
    close $client;
    next;
  }
  if ($pid) {
    close $client;
    next;
  }
  $client->autoflush(1);
  serve($client);
  exit 0;
}
