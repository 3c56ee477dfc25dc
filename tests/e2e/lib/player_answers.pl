# Answers of stand_in_service.pl for the players tests: a film site that serves
# a folder as a web server serves static files, plus a live stream.
#
#   stand_in_service.pl --keep-alive script player_answers.pl FOLDER
#
#   /so.asp?k=NAME and /NAME  the play page FOLDER/NAME.html
#   /report?...               what a page tells the test: 204
#   /live/index.m3u8          a live playlist: a window of the last four of the
#                             2 s segments FOLDER/live/segmentN.ts, moving on
#                             with the clock from the first request after the
#                             mark FOLDER/live/.started was removed, no ENDLIST
#   /fault/KIND/PATH          /PATH, with one piece of the film answered as
#                             KIND says (below)
#   /PATH                     FOLDER/PATH, typed by its extension, with single
#                             byte ranges; 404 for anything else
#
# The faults of a network on the way to a film, on the piece around the film's
# 7th second: an HLS segment named index3.ts (6-8 s of 2 s segments), a
# WebVTT segment of a subtitle rendition named NAME3.vtt (the same seconds), or
# a request of an MP4 whose byte range reaches 7/16 of the file (the players'
# clips last 16 s). KIND is one of
#
#   once503      the piece's first request answered 503
#   503forN      every request of the piece answered 503 for N s from its first
#   cut          the piece's first answer: its headers and a third of its body,
#                then the connection closed
#   heldN        the piece's first request answered after N s
#   lost         the piece answered 404, every time
#   offlineN     for N s from the piece's first request, every request of the
#                film closed without an answer
#   playlist503  the first request of the film (its playlist, or the MP4) answered
#                503; the piece is answered as it is
#
# What a fault has done so far is kept in FOLDER/faults/ (a mark of the
# piece's first request, with its time), so that "once" is once until the test
# empties that folder, as it does before each of its rows.
use strict;
use warnings;
use Fcntl qw(O_CREAT O_EXCL O_WRONLY);
use Time::HiRes qw(time sleep);

my $folder = shift @ARGV;
my %types = (
  html => "text/html; charset=utf-8", js => "text/javascript", css => "text/css",
  m3u8 => "application/vnd.apple.mpegurl", ts => "video/mp2t", m4s => "video/iso.segment",
  mp4 => "video/mp4", webm => "video/webm", mpd => "application/dash+xml", flv => "video/x-flv",
  key => "application/octet-stream", svg => "image/svg+xml", png => "image/png",
);
my ($live_segment_seconds, $live_window) = (2, 4);

# The answer for FOLDER/PATH: status, headers and body (a single byte range
# of it when REQUEST asks for one), or undef when there is no such file.
sub file_answer {
  my ($path, $request) = @_;
  my $file;
  return undef unless $path !~ /\.\./ && open($file, "<:raw", "$folder/$path");
  my $body = do { local $/; <$file> };
  my ($extension) = $path =~ /\.(\w+)$/;
  my $headers = "Content-Type: " . ($types{$extension // ""} // "application/octet-stream")
    . "\r\nAccept-Ranges: bytes\r\nAccess-Control-Allow-Origin: *\r\n";
  my ($first, $last) = $request =~ /^Range: bytes=(\d+)-(\d*)\r?$/mi;
  if (defined $first && $first < length $body) {
    $last = length($body) - 1 if $last eq "" || $last >= length $body;
    return {status => "206 Partial Content", size => length $body, first => $first, last => $last,
      headers => $headers . "Content-Range: bytes $first-$last/" . length($body) . "\r\n",
      body => substr($body, $first, $last - $first + 1)};
  }
  return {status => "200 OK", headers => $headers, body => $body, size => length $body,
    first => 0, last => length($body) - 1};
}

sub send_file {
  my ($client, $path, $request) = @_;
  my $answer = file_answer($path, $request);
  if ($answer) {
    respond($client, $answer->{status}, $answer->{headers}, $answer->{body});
  } else {
    respond($client, "404 Not Found", "", "");
  }
}

# --- faults -----------------------------------------------------------------

my $fault_folder = "$folder/faults";

# Whether the answer is the faulted piece of the film.
sub is_faulted_piece {
  my ($path, $answer) = @_;
  return 1 if $path =~ m{(^|/)(index3\.ts|[a-z]*3\.vtt)$};
  return 0 unless $path =~ /\.mp4$/;
  my $offset = int($answer->{size} * 7 / 16);
  return $answer->{first} <= $offset && $offset <= $answer->{last};
}

# MARK's time, made now if it is not there yet; and whether this call made it.
sub first_time {
  my ($mark) = @_;
  mkdir $fault_folder;
  if (sysopen(my $file, "$fault_folder/$mark", O_CREAT | O_EXCL | O_WRONLY)) {
    print $file time;
    close $file;
    return (time, 1);
  }
  open(my $file, "<", "$fault_folder/$mark") or die "$fault_folder/$mark: $!";
  my $made = <$file> // time;
  return ($made, 0);
}

# The connection ends with no answer: a network that is gone. (Shut, not
# closed: the service reads on to the connection's end.)
sub hang_up { shutdown($_[0], 2); }

sub send_cut {
  my ($client, $answer) = @_;
  my $body = $answer->{body};
  print $client "HTTP/1.1 $answer->{status}\r\n", $answer->{headers}, "Content-Length: ", length($body),
    "\r\n\r\n", substr($body, 0, int(length($body) / 3));
  shutdown($client, 2);
}

# The film's PATH answered under the fault KIND.
sub send_with_fault {
  my ($client, $kind, $path, $request) = @_;
  my $answer = file_answer($path, $request);
  unless ($answer) {
    respond($client, "404 Not Found", "", "");
    return;
  }
  if ($kind eq "playlist503") {
    my (undef, $first) = first_time("film");
    return respond($client, "503 Service Unavailable", "", "") if $first;
  } elsif ($kind =~ /^offline(\d+)$/) {
    my $seconds = $1;
    if (-e "$fault_folder/piece" || is_faulted_piece($path, $answer)) {
      my ($since) = first_time("piece");
      return hang_up($client) if time - $since < $seconds;
    }
  } elsif (is_faulted_piece($path, $answer)) {
    my ($since, $first) = first_time("piece");
    if ($kind eq "once503") {
      return respond($client, "503 Service Unavailable", "", "") if $first;
    } elsif ($kind =~ /^503for(\d+)$/) {
      return respond($client, "503 Service Unavailable", "", "") if time - $since < $1;
    } elsif ($kind eq "cut") {
      return send_cut($client, $answer) if $first;
    } elsif ($kind =~ /^held(\d+)$/) {
      sleep $1 if $first;
    } elsif ($kind eq "lost") {
      return respond($client, "404 Not Found", "", "");
    } else {
      die "no fault '$kind'";
    }
  }
  respond($client, $answer->{status}, $answer->{headers}, $answer->{body});
}

# The window ends at the segment the clock has reached, counted from the first
# request for the playlist, one window in.
my $live_start_file = "$folder/live/.started";
sub live_playlist {
  my $count = () = glob("$folder/live/segment*.ts");
  unless (-e $live_start_file) {
    open(my $mark, ">", $live_start_file) or die "$live_start_file: $!";
    print $mark time;
    close $mark;
  }
  open(my $mark, "<", $live_start_file) or die "$live_start_file: $!";
  my $started = <$mark>;
  my $end = $live_window + int((time - $started) / $live_segment_seconds);
  $end = $count if $end > $count;
  my $playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:$live_segment_seconds\n"
    . "#EXT-X-MEDIA-SEQUENCE:" . ($end - $live_window) . "\n";
  $playlist .= "#EXTINF:$live_segment_seconds.000000,\nsegment$_.ts\n" for ($end - $live_window .. $end - 1);
  return $playlist;
}

sub answer {
  my ($client, $target, $line, $request) = @_;
  my ($path) = $target =~ m{^/([^?]*)};
  $path //= "";
  if ($path eq "report") {
    respond($client, "204 No Content", "", "");
  } elsif ($target =~ m{^/so\.asp\?k=(\w+)} || $path =~ /^(\w+)$/) {
    send_file($client, "$1.html", "");
  } elsif ($path =~ m{^fault/(\w+)/(.+)$}) {
    send_with_fault($client, $1, $2, $request);
  } elsif ($path eq "live/index.m3u8") {
    respond($client, "200 OK", "Content-Type: application/vnd.apple.mpegurl\r\nCache-Control: no-store\r\n",
      live_playlist());
  } else {
    send_file($client, $path, $request);
  }
}

1;
