# A stand-in film site for the tests of what happens inside the view: an HTTP
# proxy that answers a search for NAME (/so.asp?k=NAME) and the path /NAME
# with the page PAGES_DIR/NAME.html, /NAME.webm with that video, and
# /report?... (what a page tells the test) with 204. Every request target is logged, one a line, in PAGES_LOG.
# Source it after common.bash.

PAGES_DIR=$E2E_TMP/pages
PAGES_LOG=$E2E_TMP/requests.log
mkdir -p "$PAGES_DIR"

# pages_start: the service on a free port; sets PAGES_PORT.
pages_start() {
  : >"$PAGES_LOG"
  start_stand_in_service "$E2E_TMP/pages" --log "$PAGES_LOG" --log-as target folder "$PAGES_DIR" ||
    fail "the stand-in site printed no port: $(cat "$E2E_TMP/pages.err")"
  E2E_PIDS+=("$LISTENER_PID")
  PAGES_PORT=$LISTENER_PORT
}

# pages_program: the program with the stand-in site as its proxy (start_program's variables).
pages_program() {
  start_program -u no_proxy -u NO_PROXY http_proxy="http://127.0.0.1:$PAGES_PORT" \
    GIO_USE_PROXY_RESOLVER=libproxy
}

# The reports pages made so far (what follows /report?), one a line.
pages_reports() { sed -n 's|^/report?||p' "$PAGES_LOG"; }
pages_report_count() { pages_reports | wc -l; }
pages_last_report() { pages_reports | tail -n 1; }

# pages_search NAME: types NAME into the edit box and clicks 搜索.
pages_search() {
  local x y
  read -r x y < <(client_to_screen "$E2E_WIN" 260 20)
  xdotool mousemove "$x" "$y" click 1
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 20 "$1"
  read -r x y < <(client_to_screen "$E2E_WIN" 396 20)
  xdotool mousemove "$x" "$y" click 1
}
