#!/usr/bin/env bash
# The sample search service: answers proxy-form requests for any host with a
# code page 936 page, logs every request target byte for byte, and a request
# that never gets an answer (__hang__) does not hold up the others.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

start_service sample
port=$SERVICE_PORT

# Sends a request line exactly as given (curl would tidy some of these targets)
# and stores the whole answer.
raw_request() {
  local target=$1 answer=$2
  timeout 10 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$0"
    printf "GET %s HTTP/1.1\r\nHost: so.tavik.example\r\nConnection: close\r\n\r\n" "$1" >&3
    cat <&3' "$port" "$target" >"$answer"
}

# True when the log has a line "<time> GET <target> Host=<host>" with these exact bytes.
logged_with_host() {
  awk -v target="$1" -v host="Host=$2" \
    '$1 ~ /^[0-9]+$/ && $2 == "GET" && $3 == target && $4 == host { found = 1 } END { exit !found }' \
    "$SERVICE_LOG"
}

chinese=$(printf '\xD6\xD0\xCE\xC4' | iconv -f GBK -t UTF-8)

# The program's request through http_proxy: absolute form, percent-encoded GB18030.
case_proxy_request() {
  local target='http://so.tavik.example/so.asp?k=%D6%D0%CE%C4%20A%26B'
  curl -sS -m 10 -x "http://127.0.0.1:$port" -D "$E2E_TMP/headers" -o "$E2E_TMP/body" "$target"
  grep -q '^HTTP/1.1 200' "$E2E_TMP/headers" || fail "proxy request: $(head -1 "$E2E_TMP/headers")"
  grep -qi '^Content-Type: text/html; charset=gbk' "$E2E_TMP/headers" || fail "proxy request: no gbk charset"
  grep -q '<meta charset="gbk">' "$E2E_TMP/body" || fail "proxy request: no meta charset"
  # (grep reads a file: grep -q in a pipe can end iconv with SIGPIPE, failing under pipefail)
  iconv -f GBK -t UTF-8 "$E2E_TMP/body" >"$E2E_TMP/page"
  grep -qF "$chinese A&amp;B" "$E2E_TMP/page" || fail "proxy request: name not in page"
  logged_with_host "$target" so.tavik.example || fail "proxy request: log lacks the raw target and host"
}
e2e_case "a request through the proxy: absolute form, GB18030 name shown, logged byte for byte" case_proxy_request

# Targets as the program sends typed text, unencoded: target | name as the page shows it.
cases=(
  "/so.asp?k=100%|100%"
  "/so.asp?k=a%zz|a%zz"
  "/so.asp?k=a+b%2B|a b+"
  "/SO.ASP?k=%D6%D0%CE%C4&k=second|$chinese"
  "/so.asp?k=%FF%D6|&#65533;"
  "/so.asp?k=|影视资源"
)
raw_target_answered() {
  local target=$1 name=$2
  raw_request "$target" "$E2E_TMP/answer"
  head -1 "$E2E_TMP/answer" | grep -q '^HTTP/1.1 200' || fail "$target: $(head -1 "$E2E_TMP/answer")"
  iconv -f GBK -t UTF-8 "$E2E_TMP/answer" >"$E2E_TMP/page"
  grep -qF "$name" "$E2E_TMP/page" || fail "$target: '$name' not in page"
  logged_with_host "$target" so.tavik.example || fail "$target: not logged byte for byte"
}
for case in "${cases[@]}"; do
  e2e_case "$case: answered, the name shown, logged byte for byte" raw_target_answered "${case%%|*}" "${case#*|}"
done

# A hanging request stays unanswered while the next one is answered.
case_hang_does_not_block() {
  local hang_pid status
  curl -sS -m 60 -o /dev/null "http://127.0.0.1:$port/so.asp?k=__hang__" 2>/dev/null &
  hang_pid=$!
  E2E_PIDS+=("$hang_pid")
  wait_until 5 logged_with_host "/so.asp?k=__hang__" "127.0.0.1:$port" || fail "__hang__ request not received"
  status=$(curl -sS -m 10 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/so.asp?k=after")
  [ "$status" = 200 ] || fail "request after __hang__: status $status"
  process_running "$hang_pid" || fail "__hang__ was answered"
}
e2e_case "__hang__ does not block the next request" case_hang_does_not_block

# Media files: the Content-Type by extension, single byte ranges as media
#    players ask for them, and nothing outside the media folder.
media="$E2E_BUILD_DIR/tools/sample_service/media"
size=$(stat -c %s "$media/clip.mp4")
# path | Range header | status | Content-Type | first byte | last byte (of the file)
media_cases=(
  "/media/clip.mp4||200|video/mp4|0|$((size - 1))"
  "/media/clip.mp4|bytes=100-199|206|video/mp4|100|199"
  "/media/clip.mp4|bytes=$((size - 10))-|206|video/mp4|$((size - 10))|$((size - 1))"
  "/media/clip.mp4|bytes=-16|206|video/mp4|$((size - 16))|$((size - 1))"
  "/media/clip.mp4|bytes=0-99999999|206|video/mp4|0|$((size - 1))"
  "/media/clip.mp4|bytes=$size-|416|||"
  "/media/clip.mp4|bytes=0-1,5-9|200|video/mp4|0|$((size - 1))"
  "/media/clip.webm||200|video/webm||"
  "/media/hls/index.m3u8||200|application/vnd.apple.mpegurl||"
  "/media/hls/segment0.ts|bytes=0-187|206|video/mp2t||"
  "/media/hls.min.js||200|text/javascript||"
  "/media/../CMakeCache.txt||404|||"
  "/media/%2E%2E/CMakeCache.txt||404|||"
  "/media/missing.mp4||404|||"
)
media_answer() {
  local path range want_status want_type first last headers status
  IFS='|' read -r path range want_status want_type first last <<<"$1"
  headers=()
  [ -n "$range" ] && headers=(-H "Range: $range")
  status=$(curl -sS -m 10 --path-as-is "${headers[@]}" -D "$E2E_TMP/headers" -o "$E2E_TMP/body" -w '%{http_code}' \
    "http://127.0.0.1:$port$path")
  [ "$status" = "$want_status" ] || fail "$path $range: status $status, expected $want_status"
  if [ -n "$want_type" ]; then
    grep -qi "^Content-Type: $want_type"$'\r'"\$" "$E2E_TMP/headers" || fail "$path: $(grep -i '^Content-Type' "$E2E_TMP/headers")"
  fi
  if [ -n "$first" ]; then
    cmp -s "$E2E_TMP/body" <(tail -c +$((first + 1)) "$media/clip.mp4" | head -c $((last - first + 1))) ||
      fail "$path $range: not bytes $first-$last of the file"
    [ "$status" = 206 ] && { grep -qi "^Content-Range: bytes $first-$last/$size" "$E2E_TMP/headers" ||
      fail "$path $range: $(grep -i '^Content-Range' "$E2E_TMP/headers")"; }
  fi
  [ "$status" != 416 ] || grep -qi "^Content-Range: bytes \*/$size" "$E2E_TMP/headers" || fail "416 without the size"
}
for case in "${media_cases[@]}"; do
  IFS='|' read -r path range want_status _ <<<"$case"
  e2e_case "$path ${range:-(whole)}: $want_status" media_answer "$case"
done
