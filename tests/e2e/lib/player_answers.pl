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
#   /PATH                     FOLDER/PATH, typed by its extension, with single
#                             byte ranges; 404 for anything else
use strict;
use warnings;
use Time::HiRes qw(time);

my $folder = shift @ARGV;
my %types = (
  html => "text/html; charset=utf-8", js => "text/javascript", css => "text/css",
  m3u8 => "application/vnd.apple.mpegurl", ts => "video/mp2t", m4s => "video/iso.segment",
  mp4 => "video/mp4", webm => "video/webm", mpd => "application/dash+xml", flv => "video/x-flv",
  key => "application/octet-stream", svg => "image/svg+xml", png => "image/png",
);
my ($live_segment_seconds, $live_window) = (2, 4);

sub send_file {
  my ($client, $path, $request) = @_;
  my $file;
  unless ($path !~ /\.\./ && open($file, "<:raw", "$folder/$path")) {
    respond($client, "404 Not Found", "", "");
    return;
  }
  my $body = do { local $/; <$file> };
  my ($extension) = $path =~ /\.(\w+)$/;
  my $headers = "Content-Type: " . ($types{$extension // ""} // "application/octet-stream")
    . "\r\nAccept-Ranges: bytes\r\nAccess-Control-Allow-Origin: *\r\n";
  my ($first, $last) = $request =~ /^Range: bytes=(\d+)-(\d*)\r?$/mi;
  if (defined $first && $first < length $body) {
    $last = length($body) - 1 if $last eq "" || $last >= length $body;
    respond($client, "206 Partial Content",
      $headers . "Content-Range: bytes $first-$last/" . length($body) . "\r\n",
      substr($body, $first, $last - $first + 1));
    return;
  }
  respond($client, "200 OK", $headers, $body);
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
  } elsif ($path eq "live/index.m3u8") {
    respond($client, "200 OK", "Content-Type: application/vnd.apple.mpegurl\r\nCache-Control: no-store\r\n",
      live_playlist());
  } else {
    send_file($client, $path, $request);
  }
}

1;
