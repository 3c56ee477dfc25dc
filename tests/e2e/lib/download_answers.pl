# Answers of stand_in_service.pl for the download tests. The film name picks
# the results page: pages that start downloads by themselves, and a page whose
# whole area is one link, for a person's click. Files:
#   /file.bin    the file's bytes (application/octet-stream)
#   /hostile     the same, as an attachment named "../../.bashrc"
#   /setup.exe   the same, for <a download>
#   /dropped     half of what its length promises, then the connection closes
#   /slow        the file's bytes a little at a time, over several seconds
#   /moved       a redirect to /file.bin
# Its one argument: the file holding those bytes.
use strict;
use warnings;

my ($bytes_file) = @ARGV;
open(my $bytes_in, "<:raw", $bytes_file) or die "$bytes_file: $!";
my $bytes = do { local $/; <$bytes_in> };
close $bytes_in;

# Pages that try to put a file on the disk with no click of the person's;
# the film name "file" gets the file itself as the search's answer.
# Each asks for /ran?<case> once its script has run.
my %page_started = (
  scriptclick => '<a id="d" href="/setup.exe" download>setup</a>'
    . '<script>document.getElementById("d").click(); new Image().src = "/ran?scriptclick";</script>',
  location => '<script>new Image().src = "/ran?location";'
    . ' setTimeout(function () { location.href = "/file.bin"; }, 50);</script>',
  refresh => '<meta http-equiv="refresh" content="0; url=/file.bin"><p>refresh</p>',
  # An advertising pop-up on the first click anywhere: the click is the
  # person's, the pop-up's load is the page's.
  popup => '<script>document.onclick = function () { document.onclick = null;'
    . ' window.open("/file.bin"); }; new Image().src = "/ran?popup";</script>',
  attachment => '<script>new Image().src = "/ran?attachment";'
    . ' setTimeout(function () { location.href = "/hostile"; }, 50);</script>',
  frame => '<iframe src="/hostile" width="20" height="20"></iframe><script>new Image().src = "/ran?frame";</script>',
);

# A page whose whole area is one link to the target, in a colour of its own:
# a click anywhere in the view is a click on it, and the tests tell the pages
# apart by the colour.
sub link_page {
  my ($target, $attributes, $colour) = @_;
  return qq{<a href="$target" $attributes style="position:fixed;left:0;top:0;right:0;bottom:0;}
    . qq{display:block;background:$colour;font-size:40px">download</a>};
}
my %link_pages = (
  link => link_page("/file.bin", "", "#cde"),
  downloadlink => link_page("/setup.exe", 'download="trailer.bin"', "#dce"),
  hostilelink => link_page("/hostile", "", "#ced"),
  droplink => link_page("/dropped", "", "#edc"),
  slowlink => link_page("/slow", "", "#dec"),
  blanklink => link_page("/file.bin", 'target="_blank"', "#ecd"),
  blankmovedlink => link_page("/moved", 'target="_blank"', "#cec"),
);

sub page {
  my ($body) = @_;
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>downloads</title></head>"
    . "<body>$body</body></html>";
}

sub answer {
  my ($client, $target) = @_;
  my ($path, $query) = $target =~ m{^([^?]*)\??(.*)$};
  my $file_type = "Content-Type: application/octet-stream\r\n";
  if ($path eq "/so.asp") {
    my ($name) = $query =~ /(?:^|&)k=([^&]*)/;
    $name //= "";
    if ($name eq "file") {  # the search's own answer is a file
      respond($client, "200 OK", $file_type, $bytes);
      return;
    }
    my $body = $page_started{$name} // $link_pages{$name} // "<p>no such case</p>";
    respond($client, "200 OK", "Content-Type: text/html; charset=utf-8\r\n",
      page("<p>case $name</p>$body"));
  } elsif ($path eq "/file.bin" || $path eq "/setup.exe") {
    respond($client, "200 OK", $file_type, $bytes);
  } elsif ($path eq "/hostile") {
    respond($client, "200 OK",
      $file_type . "Content-Disposition: attachment; filename=\"../../.bashrc\"\r\n", $bytes);
  } elsif ($path eq "/moved") {
    respond($client, "302 Found", "Location: /file.bin\r\n", "");
  } elsif ($path eq "/dropped") {
    print $client "HTTP/1.1 200 OK\r\n$file_type", "Content-Length: ", 2 * length($bytes),
      "\r\nConnection: close\r\n\r\n", $bytes;
  } elsif ($path eq "/slow") {
    print $client "HTTP/1.1 200 OK\r\n$file_type", "Content-Length: ", length($bytes),
      "\r\nConnection: close\r\n\r\n";
    my $steps = 40;
    my $step = int(length($bytes) / $steps) + 1;
    for (my $at = 0; $at < length($bytes); $at += $step) {
      print $client substr($bytes, $at, $step);
      select(undef, undef, undef, 0.25);
    }
  } else {
    respond($client, "204 No Content", "", "");
  }
}

1;
