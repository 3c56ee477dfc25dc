#!/usr/bin/env bash
# A film site remembers the person: the engine keeps its cookies and local
# storage across starts, under the program's own data and cache folders
# (private to the user), and writes no web data anywhere else. A folder that
# cannot be used leaves the program running as before, its web data in
# memory, with one line on stderr. Each start is a fresh program against the
# stand-in site, in the script's own fresh home.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/pages.bash"

DATA_FOLDER=$XDG_DATA_HOME/tavik-search/web
CACHE_FOLDER=$XDG_CACHE_HOME/tavik-search/web
MEMORY_ONLY='web data kept in memory only'

pages_make_dir
# The page tells what it found of an earlier visit, then leaves its own
# marks: a cookie for a day and a local storage item.
cat >"$PAGES_DIR/remember.html" <<'PAGE'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>remember</title></head><body>记住我
<script>
var cookie = /(^|; )signed_in=([^;]*)/.exec(document.cookie), kept = localStorage.getItem('signed_in');
new Image().src = '/report?cookie=' + (cookie ? cookie[2] : 'none') + '&storage=' + (kept || 'none') +
  '&visit=' + VISIT;
document.cookie = 'signed_in=' + VISIT + '; max-age=86400; path=/';
localStorage.setItem('signed_in', VISIT);
new Image().src = '/report?left=' + VISIT;
</script></body></html>
PAGE

# visit N [WORDS...]: a fresh program (start_program's WORDS) opens the page
# as visit N; its report is then in VISIT_REPORT.
visit() {
  local n=$1
  shift
  sed -i "s/^<script>\(var VISIT = [0-9]*;\)\?/<script>var VISIT = $n;/" "$PAGES_DIR/remember.html"
  start_program_via_proxy "$@"
  search remember
  wait_until 20 logged "/report?left=$n" || fail "visit $n: the page did not run: $(page_text)"
  VISIT_REPORT=$(pages_reports | grep -a "visit=$n\$" | tail -n 1)
}

# The engine writes local storage a moment after the page sets it; the
# person closes the program after a while, not at once.
leave() {
  sleep 2
  close_expecting_status 10 0 "a visit"
}

# --- the cases ----------------------------------------------------------------

kept_across_starts() {
  visit 1
  [[ $VISIT_REPORT == *"cookie=none&storage=none"* ]] || fail "a first visit found marks: $VISIT_REPORT"
  leave
  visit 2
  [[ $VISIT_REPORT == *"cookie=1&storage=1"* ]] ||
    fail "the next start did not find the first's cookie and local storage: $VISIT_REPORT"
  leave
}

# A case run alone first has a start write the web data the case looks at.
web_data_written() {
  [ -s "$DATA_FOLDER/cookies.sqlite" ] && return 0
  visit 1
  leave
}

folders_private() {
  local folder
  web_data_written
  for folder in "$DATA_FOLDER" "$CACHE_FOLDER" "${DATA_FOLDER%/web}" "${CACHE_FOLDER%/web}"; do
    [ "$(stat -c %a "$folder")" = 700 ] || fail "$folder is not private: $(stat -c %a "$folder")"
  done
  [ -s "$DATA_FOLDER/cookies.sqlite" ] || fail "no cookies in $DATA_FOLDER: $(ls -R "$DATA_FOLDER")"
  find "$DATA_FOLDER" -type f | grep -q . || fail "nothing in $DATA_FOLDER"
}

# Files under the home that the runs above wrote outside the program's
# folders: the platform's own only (GStreamer's plug-in registry, the font
# cache, the sound server's cookie, the session bus's address that X11
# autolaunch leaves), none of the engine's.
nothing_outside() {
  local outside
  outside=$(cd "$HOME" && find . -type f ! -path './.local/share/tavik-search/*' \
    ! -path './.cache/tavik-search/*' ! -path './.cache/gstreamer-1.0/*' \
    ! -path './.cache/fontconfig/*' ! -path './.config/pulse/*' ! -path './.dbus/*')
  [ -z "$outside" ] || fail "written outside the program's folders: $outside"
}

# A folder that cannot be made or written, and one damaged (a file where the
# folder should be): the program runs and searches, and says so once.
said_once() { # WHAT PATTERN
  [ "$(grep -c -- "$2" "$E2E_PROGRAM_LOG" || true)" = 1 ] ||
    fail "$1: not one line saying '$2': $(cat "$E2E_PROGRAM_LOG")"
}
runs_without() {
  local what=$1
  shift
  visit 9 "$@"
  said_once "$what" "$MEMORY_ONLY"
  leave
}
unwritable_data() { runs_without "an unwritable data folder" XDG_DATA_HOME=/proc/1; }
damaged_cache() {
  local home=$E2E_TMP/damaged
  mkdir -p "$home/tavik-search"
  echo "not a folder" >"$home/tavik-search/web"
  runs_without "a file in place of the cache folder" XDG_CACHE_HOME="$home"
}
# The engine's databases overwritten (a damaged disk): they are put aside,
# the program says so once, and the next start finds what this one kept.
damaged_databases() {
  local file databases
  web_data_written
  databases=$(find "$DATA_FOLDER" -type f \( -name '*.sqlite' -o -name '*.sqlite3' -o -name '*.db' \))
  [ -n "$databases" ] || fail "no databases in $DATA_FOLDER: $(find "$DATA_FOLDER")"
  for file in $databases; do
    head -c 4096 /dev/urandom >"$file"
  done
  visit 10
  said_once "damaged databases" "damaged web data put aside"
  leave
  visit 11
  [[ $VISIT_REPORT == *"cookie=10&storage=10"* ]] || fail "after damaged databases, nothing kept anew: $VISIT_REPORT"
  leave
}

pages_start
# (The cases after the first look at what its starts wrote, and the last at
# the databases they left; run alone, they write them first.)
e2e_case "a cookie and local storage set at one start are there at the next" kept_across_starts
e2e_case "the web data is in the program's own folders, private to the user" folders_private
e2e_case "nothing written outside the program's folders" nothing_outside
e2e_case "an unwritable data folder: the program runs, one line on stderr" unwritable_data
e2e_case "a file in place of the cache folder: the program runs, one line on stderr" damaged_cache
e2e_case "damaged databases: put aside, one line on stderr, data kept anew" damaged_databases
