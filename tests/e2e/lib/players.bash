# The players tests' table runner: a film site (player_answers.pl) with the
# players' pages (player_pages.bash) and the media (player_media.bash), the
# program pointed at it as its proxy, and the checks of one row: the page
# plays, a seek back lands and plays on, and, for a row that looks at the
# screen, the player's own fullscreen shows the moving picture on the whole
# screen and Esc gives the window back exactly. Loaded by the players scripts.
source "$(dirname "${BASH_SOURCE[0]}")/player_pages.bash"

PLAYERS_SITE=$E2E_TMP/site
# The media, made at build time (tests/CMakeLists.txt: player_media).
PLAYERS_MEDIA=$E2E_BUILD_DIR/tests/player_media

# players_start: media, pages' scripts and the site, then the program the
# table's rows share (players_start_program).
players_start() {
  [ -f "$PLAYERS_MEDIA/made" ] || fail "no media in $PLAYERS_MEDIA: build first"
  mkdir -p "$PLAYERS_SITE"
  # (links, in folders of the site's own: a live row marks its start in live/)
  cp -rs "$(cd "$PLAYERS_MEDIA" && pwd)/." "$PLAYERS_SITE" || fail "the media cannot be linked"
  player_pages_install "$PLAYERS_SITE" || fail "the players are not in the build"
  start_service stand-in --keep-alive --log-as target \
    script "$E2E_SOURCE_DIR/tests/e2e/lib/player_answers.pl" "$PLAYERS_SITE"
  e2e_program_for_cases players_start_program
  e2e_start_case_program
}

# The program pointed at the site, its window in front and maximised, so
# that the player and the strip below it are in view.
players_start_program() {
  start_program_via_proxy
  activate "$E2E_WIN"
  maximise "$E2E_WIN"
  wait_until 15 client_fills_screen "$E2E_WIN" || fail "the window does not maximise"
}

# players_report_field START FIELD: FIELD of the service log's latest line
# that begins with START (a report's path and query, its fields after ? and &);
# status 1 when that line has no FIELD or it is empty. (One awk a look: the
# players' checks look several times a second.)
players_report_field() {
  awk -v start="$1" -v field="$2" '
    index($0, start) == 1 { last = $0 }
    END {
      n = split(last, pairs, /[?&]/)
      for (i = 1; i <= n; i++) if (index(pairs[i], field "=") == 1) { value = substr(pairs[i], length(field) + 2); break }
      if (value != "") print value
      exit value == ""
    }' "$SERVICE_LOG"
}
# players_field ROW FIELD [PHASE]: FIELD of ROW's latest report (in PHASE).
players_field() { players_report_field "/report?row=$1&phase=${3:-}" "$2" || true; }
# players_has ROW FIELD [PHASE]: ROW's latest report (in PHASE) has FIELD, not empty.
players_has() { players_report_field "/report?row=$1&phase=${3:-}" "$2" >/dev/null; }
players_last() {
  awk -v start="/report?row=$1&" 'index($0, start) == 1 { last = substr($0, length("/report?") + 1) } END { print last }' "$SERVICE_LOG"
}
# players_last_field ROW FIELD: FIELD of ROW's latest report, whatever its
# phase (pages of other scripts report none).
players_last_field() { players_report_field "/report?row=$1&" "$2" || true; }

# The page has played and sought: its reports since the seek. (The page seeks
# only once it has played PLAY_FOR seconds with a picture and no error.)
players_sought() { players_has "$1" target seek; }

# players_seek_report ROW CONDITION [-v NAME=VALUE...]: true when one of
# ROW's reports since its seek meets the awk CONDITION on its fields (v["t"],
# v["target"], v["paused"], ...).
players_seek_report() {
  local row=$1 condition=$2
  shift 2
  awk -F'&' -v start="/report?row=$row&phase=seek" "$@" '
    index($0, start) != 1 { next }
    { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } }
    '"$condition"' { found = 1 }
    END { exit !found }' "$SERVICE_LOG"
}

# The seek back landed: a report after it at the target (within 0.8 s of it,
# which playing on from before the seek never comes back to) ...
players_landed() { players_seek_report "$1" 'v["t"] >= v["target"] - 0.05 && v["t"] <= v["target"] + 0.8'; }
# ... and then it plays on: 1 s past the target, not paused, no error.
players_plays_on() { players_seek_report "$1" 'v["t"] >= v["target"] + 1 && v["paused"] == 0 && v["error"] == "0"'; }

# A live window the engine's own player plays: it does not seek in it (it
# leaves the page's seeks undone, as it does for every stream whose length it
# does not know), and its time runs on past PLAYED seconds after the page
# asked for the seek, not paused, no error.
players_runs_on() { # ROW PLAYED
  players_seek_report "$1" 'v["played"] >= played && v["paused"] == 0 && v["error"] == "0"' -v played="$2"
}

# players_play ROW PLAYER SOURCE SEEK_TO PLAY_FOR CHECKS: the page, searched
# for in the program, plays; with CHECKS "seek" or "screen" a seek back lands
# and plays on; with "live" it plays on for 4 s more past the seek it asked for.
players_play() {
  local row=$1 checks=$6
  player_page "$PLAYERS_SITE" "$1" "$2" "$3" "$4" "$5"
  rm -f "$PLAYERS_SITE/live/.started"  # a live stream starts anew for each row
  search "$row"
  wait_until 30 players_sought "$row" ||
    fail "$row does not play: $(players_last "$row"); the service had $(count_logged "${3##*/}") requests of ${3##*/}"
  [ "$checks" = play ] && return 0
  if [ "$checks" = live ]; then
    wait_until 20 players_runs_on "$row" "$(awk -v p="$5" 'BEGIN { print p + 4 }')" ||
      fail "$row does not play on after the seek it asked for: $(players_last "$row")"
    return 0
  fi
  wait_until 15 players_landed "$row" || fail "$row: the seek to $(players_field "$row" target seek) does not land: $(players_last "$row")"
  wait_until 15 players_plays_on "$row" || fail "$row does not play on after its seek: $(players_last "$row")"
}

# The whole screen shows a moving picture: hardly any white on it, and in its
# middle band two pictures taken a moment apart differ.
players_screen_moves() {
  local sw sh shot="$E2E_TMP/screen.png" white
  read -r sw sh < <(screen_size)
  screenshot "$shot"
  white=$(convert "$shot" -fuzz 3% -fill black +opaque white -fill white -opaque white \
    -format '%[fx:round(mean*w*h)]' info:)
  [ "$white" -le $((sw * sh / 50)) ] || why "$white of the screen's pixels are white: not the player" || return 1
  picture_moves "${sw}x$((sh / 3))+0+$((sh / 3))" 500
}

players_top_row() { # FILE: the client area's top row of controls
  local x y w h
  read -r x y w h < <(client_geometry "$E2E_WIN")
  import -window root -crop "${w}x40+$x+$y" +repage "$1"
}
players_top_row_as_before() {
  players_top_row "$E2E_TMP/top-after.png"
  local differing
  differing=$(compare -metric AE "$E2E_TMP/top-before.png" "$E2E_TMP/top-after.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || why "$differing pixels of the top row differ from before fullscreen"
}
players_page_has() { # ROW FS VW VH
  [ "$(players_field "$1" fs)" = "$2" ] && [ "$(players_field "$1" vw)" = "$3" ] &&
    [ "$(players_field "$1" vh)" = "$4" ] || why "the page reports $(players_last "$1")"
}

# The page counts the clicks it had and its fullscreenerror events.
players_missed_whole_screen() { # ROW
  if [ "$(players_field "$1" clicks)" = 0 ]; then
    echo "the page had no click on its strip"
  elif [ "$(players_field "$1" fserr)" != 0 ]; then
    echo "the engine refused the page's request for the whole screen"
  fi
}

# players_fullscreen ROW: a click on the strip below the player asks the
# player for the whole screen; its picture moves there; Esc gives the window
# back as it was: frame, state, the top row of controls, the view's size.
players_fullscreen() {
  local row=$1 frame state cw ch sw sh x y
  frame=$(frame_geometry "$E2E_WIN") state=$(xprop -id "$E2E_WIN" _NET_WM_STATE)
  read -r _ _ cw ch < <(client_geometry "$E2E_WIN")
  read -r sw sh < <(screen_size)
  # The focus goes to the page, where Esc leaves it, off the 搜索 button's focus ring.
  read -r x y < <(client_to_screen "$E2E_WIN" 800 300)
  xdotool mousemove "$x" "$y" click 1
  sleep 0.3
  players_top_row "$E2E_TMP/top-before.png"
  local vw vh
  vw=$(players_field "$row" vw) vh=$(players_field "$row" vh)
  read -r x y < <(client_to_screen "$E2E_WIN" 240 355) # the strip, 40 px below the view's top
  click_for_whole_screen "xdotool mousemove $x $y click 1" "players_page_has $row 1 $sw $sh" \
    "players_missed_whole_screen $row" || fail "$row: no whole screen: $E2E_WHY"
  local deadline=$((SECONDS + 15))
  until players_screen_moves; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$row in fullscreen: $E2E_WHY"
  done
  xdotool key Escape
  wait_until 20 frame_is "$E2E_WIN" "$frame" || fail "$row: after Esc the frame is $(frame_geometry "$E2E_WIN"), was $frame"
  wait_until 15 players_page_has "$row" 0 "$vw" "$vh" || fail "$row: after Esc $E2E_WHY"
  [ "$(xprop -id "$E2E_WIN" _NET_WM_STATE)" = "$state" ] || fail "$row: after Esc the window's state is $(xprop -id "$E2E_WIN" _NET_WM_STATE)"
  wait_until 10 players_top_row_as_before || fail "$row: after Esc $E2E_WHY"
  process_running "$E2E_PID" || fail "$row: the program ended"
}

# players_table ROWS...: after players_start, each row "ROW PLAYER SOURCE
# SEEK_TO PLAY_FOR CHECKS" a titled case on the one program; CHECKS "play"
# (it plays: the page seeks, but where it lands is not looked at), "seek" (a
# seek back lands and plays on), "live" (it plays on past the seek it asked
# for) or "screen" (a seek, then the fullscreen checks). Then a last search
# shows the search still works after them.
players_table() {
  local line row player source seek_to play_for checks
  for line in "$@"; do
    read -r row player source seek_to play_for checks <<<"$line"
    e2e_case "$row: $player plays $source ($checks)" players_row "$line"
  done
  e2e_case "after the table the next search plays its page" players_search_after
}
players_search_after() {
  player_page "$PLAYERS_SITE" last video clip.mp4 1 1
  search last
  wait_until 30 players_sought last || fail "the search after the table shows no page: $(players_last last)"
}

# players_row LINE: one row of the table, in a subshell of its own so that
# its failure ends it alone; a failure in fullscreen is left with Esc.
players_row() {
  local row player source seek_to play_for checks started=$SECONDS
  read -r row player source seek_to play_for checks <<<"$1"
  if (
    players_play "$row" "$player" "$source" "$seek_to" "$play_for" "$checks"
    [ "$checks" != screen ] || players_fullscreen "$row"
  ); then
    note "$row in $((SECONDS - started)) s: $(players_last "$row")"
    return 0
  fi
  process_running "$E2E_PID" || fail "the program ended at $row"
  # (Esc outside fullscreen would close the window)
  if xprop -id "$E2E_WIN" _NET_WM_STATE | grep -q FULLSCREEN; then
    xdotool key Escape
    wait_until 10 eval '! xprop -id "$E2E_WIN" _NET_WM_STATE | grep -q FULLSCREEN' || true
  fi
  if [[ $row != *_again ]] && players_page_froze; then
    note "$row: its page froze and the program put its message in its place; the row once more"
    players_row "${row}_again ${1#* }"
    return
  fi
  return 1
}

# The engine draws a plain page's video through a hand-over in which its
# video thread waits for the page's thread to draw each frame. A seek's flush
# that comes in the moment between the two leaves each waiting for the other
# (seen in a debugger: the page's thread in the flush, the video thread
# waiting to be drawn; about once in 500 seeks on a loaded machine). The
# program takes the page for frozen and puts its message in its place, which
# is what a person then sees; a row that ends so is tried once more.
players_page_froze() { page_shows "网页没有响应"; }
