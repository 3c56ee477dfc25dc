# Answers of stand_in_service.pl for the failed-load tests: every plain request
# is answered in one way, and CONNECT opens a tunnel to a TLS server with a
# certificate nobody trusts. Arguments: CERT KEY and one of
#   status CODE      the service's own error page
#   redirect BASE    302 to BASE + the request's path and query
#   hang             takes the request, never answers
#   trickle SECONDS  the first part of a page at once, the rest SECONDS later
use strict;
use warnings;
use IO::Socket::SSL;

my ($cert, $key, $mode, $argument) = @ARGV;
$mode =~ /^(status|redirect|hang|trickle)$/ or die "failed_load_answers.pl: no mode '$mode'\n";
$argument //= "";

# Holds the connection, unanswered, until the client hangs up.
sub hold {
  my ($client) = @_;
  1 while sysread($client, my $ignored, 4096);
}

sub answer {
  my ($client, $target, $request) = @_;
  if ($request =~ /^CONNECT /) {
    respond($client, "200 Connection established", "", "");
    # The engine refuses the certificate and hangs up.
    IO::Socket::SSL->start_SSL($client, SSL_server => 1, SSL_cert_file => $cert,
      SSL_key_file => $key) and hold($client);
  } elsif ($mode eq "status") {
    my $body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>$argument</title></head>"
      . "<body><p>stand-in service page $argument</p></body></html>";
    respond($client, "$argument Stand-in", "Content-Type: text/html; charset=utf-8\r\n", $body);
  } elsif ($mode eq "redirect") {
    my ($path, $query) = $target =~ m{^([^?]*)\??(.*)$};
    respond($client, "302 Found", "Location: $argument$path?$query\r\n", "");
  } elsif ($mode eq "hang") {
    hold($client);
  } else {  # trickle; no length: the page ends when the connection closes
    print $client "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n",
      "Connection: close\r\n\r\n<!DOCTYPE html><html><body>",
      "<p>first part of a slow page</p>", " " x 4096;
    select(undef, undef, undef, $argument);
    print $client "<p>last part of a slow page</p></body></html>";
  }
}

1;
