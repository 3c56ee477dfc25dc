#!/usr/bin/env bash
# A search that cannot be loaded shows a short page in Chinese saying what went
# wrong, naming the site and telling what to do; one case a kind of failure,
# each through a fresh program (each needs a proxy or service of its own). A search with no answer is stopped at the time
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

# expect_no_error_page WHAT: the page was read and is not the error page.
expect_no_error_page() { page_lacks "$failure_title" || fail "$1: $E2E_WHY"; }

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
  expect_no_error_page "over the slow page"
}

# http_error_answer STATUS: an HTTP error answer is a page of the service's own.
http_error_answer() {
  start_stand_in status "$1"
  start_program_via_proxy
  search "Tom"
  expect_page "stand-in service page $1"
  expect_no_error_page "HTTP $1, over the service's own page"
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
  expect_no_error_page "after the cancelled search"
}

# run_case CASE [ARGS...]: the case, then Esc ends the program with status 0.
run_case() {
  "$@"
  close_expecting_status 5 0 "after $1"
}
e2e_dispatch "$@"

# The two cases that wait out the time limit run beside the others, each on a
# screen of its own.
e2e_case_beside "no answer within 30 s is explained, not before" run_fresh 1024x768 run_case no_answer_in_time
e2e_case_beside "a slow page that began before the time limit is shown whole" \
  run_fresh 1024x768 run_case slow_page_past_the_limit
e2e_case "an unknown host is explained" run_case host_not_found
e2e_case "a refusing proxy is explained" run_case proxy_refused
e2e_case "a site that refuses the connection is explained" run_case cannot_connect
e2e_case "an untrusted certificate is explained" run_case untrusted_certificate
e2e_case "HTTP 404 shows the service's page" run_case http_error_answer 404
e2e_case "HTTP 500 shows the service's page" run_case http_error_answer 500
e2e_case "a search cancelled by a newer one shows no error page" run_case cancelled_by_a_new_search
e2e_cases_beside_done
