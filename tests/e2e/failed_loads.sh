#!/usr/bin/env bash
# A search that cannot be loaded shows a short page in Chinese saying what went
# wrong, naming the site and telling what to do; one case a kind of failure,
# each through a fresh program. A search with no answer is stopped at the time
# limit (30 s: the one case waits that long), while a page that has begun to
# arrive is never cut. An HTTP error answer is the service's own page,
# and a load cancelled by a newer search shows no error page at all.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

readonly failure_title="无法打开网页"

# A certificate of the search host's own name that no authority has signed.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=$SEARCH_HOST" \
  -keyout "$E2E_TMP/key.pem" -out "$E2E_TMP/cert.pem" 2>/dev/null || fail "openssl made no certificate"

# A port of 127.0.0.1 that nothing listens on (taken, then let go).
closed_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# start_stand_in MODE [ARGUMENT]: the stand-in of failed_load_answers.pl.
start_stand_in() {
  start_service stand-in \
    script "$E2E_LIB/failed_load_answers.pl" "$E2E_TMP/cert.pem" "$E2E_TMP/key.pem" "$@"
}

# expect_page TEXT...: waits until the view's page holds every text.
expect_page() {
  local text
  for text in "$@"; do
    wait_until 20 page_shows "$text" || fail "the page does not say '$text'; it shows: $(page_text)"
  done
}

end_case() {
  close_with_escape 5
  [ "$E2E_STATUS" = 0 ] || fail "$1: Esc ended the program with '$E2E_STATUS'"
  [ -z "$SERVICE_PID" ] || stop_service
  echo "ok: $1"
}

# --- failures: kind | how the search fails | what the page says | the site it names

# No proxy: the placeholder host of the default build resolves nowhere.
host_not_found() {
  start_program_via_proxy env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY -u all_proxy -u ALL_PROXY
  search "Tom"
  expect_page "$failure_title" "找不到网站的服务器" "网站：$SEARCH_HOST" "请检查网络连接，然后再次点击“搜索”。"
}

# The proxy's port is closed.
proxy_refused() {
  PROXY_PORT=$(closed_port) start_program_via_proxy
  search "Tom"
  expect_page "$failure_title" "代理服务器拒绝了连接" "网站：$SEARCH_HOST" "代理服务器的设置"
}

# The service sends the search on to a site (not behind the proxy) that refuses.
cannot_connect() {
  local refusing
  refusing=$(closed_port)
  start_stand_in redirect "http://127.0.0.1:$refusing"
  start_program_via_proxy env no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
  search "Tom"
  wait_until 10 logged "so.asp?k=Tom" || fail "the search did not reach the stand-in"
  expect_page "$failure_title" "无法连接到网站的服务器" "网站：127.0.0.1:$refusing"
}

# The service moves the search to https, where its certificate is self-signed.
untrusted_certificate() {
  start_stand_in redirect "https://$SEARCH_HOST"
  start_program_via_proxy env https_proxy="http://127.0.0.1:$SERVICE_PORT"
  search "Tom"
  wait_until 10 logged "CONNECT $SEARCH_HOST:443" || fail "the engine did not try https: $(cat "$SERVICE_LOG")"
  expect_page "$failure_title" "安全证书不受信任" "网站：$SEARCH_HOST"
}

# The service takes the search and never answers: after the time limit the
# view stops waiting and says so, not before.
no_answer_in_time() {
  start_stand_in hang
  start_program_via_proxy
  search "Tom"
  local searched=$SECONDS
  wait_until 10 logged "so.asp?k=Tom" || fail "the search did not reach the stand-in"
  wait_until 60 page_shows "网站的服务器长时间没有回应。" ||
    fail "no answer was not explained; the page shows: $(page_text)"
  [ $((SECONDS - searched)) -ge 29 ] || fail "the search was given up after $((SECONDS - searched)) s"
  expect_page "$failure_title" "网站：$SEARCH_HOST" "请检查网络连接，然后再次点击“搜索”。"
}

# --- no error page

# A page whose first part comes at once and the rest only after the time limit
# is shown whole: the limit is for the answer, not for the page.
slow_page_past_the_limit() {
  start_stand_in trickle 33
  start_program_via_proxy
  search "Tom"
  expect_page "first part of a slow page"
  wait_until 60 page_shows "last part of a slow page" ||
    fail "the slow page was not shown whole; the page shows: $(page_text)"
  [[ "$(page_text)" != *"$failure_title"* ]] || fail "an error page over the slow page"
}

# HTTP error answers are pages of the service's own.
http_error_answers() {
  local status
  for status in 404 500; do
    start_stand_in status "$status"
    start_program_via_proxy
    search "Tom"
    expect_page "stand-in service page $status"
    [[ "$(page_text)" != *"$failure_title"* ]] || fail "HTTP $status: an error page over the service's own"
    [ "$status" = 500 ] || end_case "HTTP $status shows the service's page"
  done
}

# A search that never gets its answer gives way to the next one; the engine
# reports it cancelled, which is not worth a message.
cancelled_by_a_new_search() {
  start_service sample
  start_program_via_proxy
  search "__hang__"
  wait_until 10 logged "so.asp?k=__hang__" || fail "__hang__ did not reach the service"
  search "after hang"
  wait_until 20 logged "page=results" || fail "the second search's results did not load"
  expect_page "相关的影视资源"
  [[ "$(page_text)" != *"$failure_title"* ]] || fail "the cancelled search left an error page"
}

# run_case CASE [WHAT]: the case, then its end.
run_case() {
  "$1"
  end_case "${2:-$1}"
}
e2e_dispatch "$@"

# The two cases that wait out the time limit run beside the others, each on a
# screen of its own.
run_fresh_beside 1024x768 run_case no_answer_in_time
run_fresh_beside 1024x768 run_case slow_page_past_the_limit \
  "a slow page that began before the time limit is shown whole"
for case in host_not_found proxy_refused cannot_connect untrusted_certificate; do
  run_case "$case"
done
run_case http_error_answers "HTTP 500 shows the service's page"
run_case cancelled_by_a_new_search "a search cancelled by a newer one shows no error page"
wait_beside
