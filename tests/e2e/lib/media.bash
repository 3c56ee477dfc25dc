# Helpers for the end-to-end tests of playing media: what the sample service's
# play page reports of its player (GET /report?clip=...&t=...&ready=...&error=
# ...&dropped=...&total=...), read from the request log. Loaded by the media scripts.

# media_report CLIP FIELD: FIELD of the latest report of CLIP's player, empty
# when there is none yet or the report lacks the field.
media_report() {
  awk -v prefix="http://$SEARCH_HOST/report?clip=$1&" -v field="$2" '
    $2 == "GET" && index($3, prefix) == 1 { last = substr($3, length(prefix) + 1) }
    END {
      n = split(last, pairs, "&")
      for (i = 1; i <= n; i++) {
        split(pairs[i], kv, "=")
        if (kv[1] == field) { print kv[2]; exit }
      }
    }' "$SERVICE_LOG"
}

# media_count CLIP FIELD: a count of the latest report (frames), which must
# be there: a report without it is a failure, never 0.
media_count() {
  local count
  count=$(media_report "$1" "$2")
  [[ "$count" =~ ^[0-9]+$ ]] || fail "$1: the player's report has no $2 count ('$count')"
  echo "$count"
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

# media_picture_moves: the picture in the view moves, as it does while a
# video is drawn.
media_picture_moves() { picture_moves "$(view_box)" 100; }

# media_reports CLIP: the reports of CLIP's player so far, oldest first, one a
# line: "t now dropped total paused" (the video's time in s, the page's clock
# in ms); a field a report lacks is "-".
media_reports() {
  awk -v prefix="http://$SEARCH_HOST/report?clip=$1&" '
    function get(name) { return name in field && field[name] != "" ? field[name] : "-" }
    $2 == "GET" && index($3, prefix) == 1 {
      n = split(substr($3, length(prefix) + 1), pairs, "&")
      delete field
      for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); field[kv[1]] = kv[2] }
      print get("t"), get("now"), get("dropped"), get("total"), get("paused")
    }' "$SERVICE_LOG"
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
# starting again). A report in that span without its counts prints "missing"
# and fails.
media_as_seen() {
  awk -v from="$1" -v to="$2" '
    NR > 1 && $1 < t - 0.2 { jumps++ }
    { t = $1 }
    $5 == 0 && $1 >= from && $1 <= to {
      if ($2 == "-" || $3 == "-" || $4 == "-") { missing = 1; exit }
      if (!seen++) { t0 = $1; now0 = $2; shown0 = $4 - $3 }
      t1 = $1; now1 = $2; shown1 = $4 - $3
    }
    END {
      if (missing) { print "missing"; exit 1 }
      if (now1 <= now0 || t1 <= t0) { print 0, 0, jumps + 0; exit }
      printf "%.2f %.1f %d\n", (t1 - t0) / ((now1 - now0) / 1000), (shown1 - shown0) / (t1 - t0), jumps
    }'
}
