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

# media_reports CLIP: the reports of CLIP's player so far, oldest first, one a
# line: "t now dropped total paused" (the video's time in s, the page's clock
# in ms).
media_reports() {
  awk -v prefix="http://$SEARCH_HOST/report?clip=$1&" '
    $2 == "GET" && index($3, prefix) == 1 {
      n = split(substr($3, length(prefix) + 1), pairs, "&")
      delete field
      for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); field[kv[1]] = kv[2] }
      print field["t"], field["now"], field["dropped"], field["total"], field["paused"]
    }' "$SEARCH_WORK/requests.log"
}

# media_time_past CLIP SECONDS: true once CLIP's player reports its time past SECONDS.
media_time_past() {
  local time
  time=$(media_report "$1" t)
  [ -n "$time" ] && awk -v t="$time" -v s="$2" 'BEGIN { exit !(t > s) }'
}

# media_as_seen FROM TO: what a person saw of a player while it played from
# FROM to TO seconds of its video, from its reports (as media_reports prints
# them) on standard input: "speed fps jumps", the seconds of video played per
# second of the page's clock (1 in real time), the frames shown per second of
# video, and how often the video's time went back in all the reports (a film
# starting again).
media_as_seen() {
  awk -v from="$1" -v to="$2" '
    NR > 1 && $1 < t - 0.2 { jumps++ }
    { t = $1 }
    $5 == 0 && $1 >= from && $1 <= to {
      if (!seen++) { t0 = $1; now0 = $2; shown0 = $4 - $3 }
      t1 = $1; now1 = $2; shown1 = $4 - $3
    }
    END {
      if (now1 <= now0 || t1 <= t0) { print 0, 0, jumps + 0; exit }
      printf "%.2f %.1f %d\n", (t1 - t0) / ((now1 - now0) / 1000), (shown1 - shown0) / (t1 - t0), jumps
    }'
}
