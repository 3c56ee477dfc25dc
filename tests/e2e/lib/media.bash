# Helpers for the end-to-end tests of playing media: what the sample service's
# play page reports of its player (GET /report?clip=...&t=...&ready=...&error=
# ...&dropped=...&total=...), read from the request log. Source after search.bash.

# media_report CLIP FIELD: FIELD of the latest report of CLIP's player, empty
# when there is none yet.
media_report() {
  awk -v prefix="http://$SEARCH_HOST/report?clip=$1&" -v field="$2" '
    $2 == "GET" && index($3, prefix) == 1 { last = substr($3, length(prefix) + 1) }
    END {
      n = split(last, pairs, "&")
      for (i = 1; i <= n; i++) {
        split(pairs[i], kv, "=")
        if (kv[1] == field) { print kv[2]; exit }
      }
    }' "$SEARCH_WORK/requests.log"
}

# media_playing CLIP: true when CLIP's player reports its time past 1 s, enough
# data to play on (readyState HAVE_FUTURE_DATA or more) and no error.
media_playing() {
  local time ready error
  time=$(media_report "$1" t) ready=$(media_report "$1" ready) error=$(media_report "$1" error)
  [ -n "$time" ] && awk -v t="$time" 'BEGIN { exit !(t > 1.0) }' && [ "$ready" -ge 3 ] && [ "$error" = 0 ]
}

# media_failed CLIP: true when CLIP's player reports an error.
media_failed() {
  local error
  error=$(media_report "$1" error)
  [ -n "$error" ] && [ "$error" != 0 ]
}

# media_wait SECONDS COMMAND...: polls until COMMAND succeeds; its status.
media_wait() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    kill -0 "$SEARCH_PROGRAM_PID" 2>/dev/null || search_fail "the program ended"
    sleep 0.1
  done
}

# media_view_shot FILE: the web view's visible part, as a picture.
media_view_shot() {
  local width=$((SEARCH_CLIENT_W - SEARCH_VIEW_X)) height=$((SEARCH_CLIENT_H - SEARCH_VIEW_Y))
  import -window root -crop "${width}x${height}+$((SEARCH_ORIGIN_X + SEARCH_VIEW_X))+$((SEARCH_ORIGIN_Y + SEARCH_VIEW_Y))" \
    "$1"
}

# media_picture_moves: true when two pictures of the view taken a moment apart
# differ, as they do while a video is drawn.
media_picture_moves() {
  media_view_shot "$SEARCH_WORK/before.png"
  sleep 0.3
  media_view_shot "$SEARCH_WORK/after.png"
  local changed
  changed=$(compare -metric AE "$SEARCH_WORK/before.png" "$SEARCH_WORK/after.png" null: 2>&1) || true
  [ "${changed%% *}" -gt 100 ] 2>/dev/null
}
