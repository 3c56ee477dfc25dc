#!/usr/bin/env bash
# Web content runs confined by bubblewrap, and a session with a search leaves
# nothing behind in the user's folders but the web data the program keeps
# (cookies, cache, local storage) in folders of its own that only the user
# may enter.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

# A stand-in search service whose page keeps everything a page can keep: a
# lasting cookie, local storage, an IndexedDB database and a response that may
# be cached for a year. When the page has stored it all it requests /stored.
start_storing_service() {
  local page
  page=$(cat <<'PAGE'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>stored</title><script>
      function store() {
        document.cookie = "seen=1; max-age=31536000; path=/";
        localStorage.setItem("seen", "1");
        var opening = indexedDB.open("visits", 1);
        opening.onupgradeneeded = function () { opening.result.createObjectStore("visits"); };
        opening.onsuccess = function () {
          var writing = opening.result.transaction("visits", "readwrite");
          writing.objectStore("visits").put(1, "seen");
          writing.oncomplete = function () { new Image().src = "/stored?all"; };
        };
      }
    </script></head><body onload="store()"><p>stored</p></body></html>
PAGE
  )
  start_service stand-in fixed \
    $'Content-Type: text/html; charset=utf-8\r\nSet-Cookie: visitor=1; Max-Age=31536000; Path=/\r\nCache-Control: public, max-age=31536000\r\n' "$page"
}

sandbox_home="$E2E_TMP/fresh-home"
sandbox_runtime="$E2E_TMP/fresh-runtime"

# A fresh user: every per-user folder of the desktop under one empty home.
# The runtime folder holds sockets only while the program runs; it is outside.
# The desktop's session bus is there before the program, as in a real session
# (else the first use of the bus would start one and note it in the home).
# The page has stored its data when this is done.
start_as_fresh_user() {
  rm -rf "$sandbox_home" "$sandbox_runtime"
  mkdir -p "$sandbox_home" "$sandbox_runtime"
  chmod 700 "$sandbox_runtime"
  start_storing_service
  start_program_via_proxy dbus-run-session -- env HOME="$sandbox_home" XDG_CACHE_HOME="$sandbox_home/.cache" \
    XDG_DATA_HOME="$sandbox_home/.local/share" XDG_CONFIG_HOME="$sandbox_home/.config" \
    XDG_STATE_HOME="$sandbox_home/.local/state" XDG_RUNTIME_DIR="$sandbox_runtime"
  search "sandbox test"
  wait_until 20 logged "so.asp?k=sandbox%20test" || fail "the search did not reach the service"
  wait_until 20 logged "/stored?all" || fail "the page did not store its data: $(cat "$SERVICE_LOG")"
}

# The web process is a child of bwrap, in a pid namespace of its own.
case_web_process_in_bwrap() {
  local web_process parent pid_levels
  web_process=$(helper_pid WebKitWebProcess) || fail "no web process found under the program"
  parent=$(awk '$1 == "PPid:" { print $2 }' "/proc/$web_process/status")
  [ "$(cat "/proc/$parent/comm")" = bwrap ] || fail "the web process's parent is $(cat "/proc/$parent/comm"), not bwrap"
  pid_levels=$(awk '$1 == "NSpid:" { print NF - 1 }' "/proc/$web_process/status")
  [ "$pid_levels" -ge 2 ] || fail "the web process shares the program's pid namespace"
}

# What the page stored is kept in the program's own web data folders, which
# only the user may enter, and nowhere else in the home.
sandbox_own_folders=(.cache/tavik-search/web .local/share/tavik-search/web)
sandbox_outside_own_folders() { # the home's files but the web data folders and their parents
  local own
  (cd "$sandbox_home" && find . -mindepth 1 | sort) | while read -r path; do
    for own in "${sandbox_own_folders[@]}"; do
      [[ "./$own" == "$path" || "./$own" == "$path"/* || "$path" == "./$own"/* ]] && continue 2
    done
    echo "$path"
  done
}
case_nothing_in_home() {
  local left own mode
  close_expecting_status 5 0
  left=$(sandbox_outside_own_folders)
  [ -z "$left" ] || fail "files left in the fresh home outside the web data folders: $left"
  for own in "${sandbox_own_folders[@]}"; do
    [ -d "$sandbox_home/$own" ] || continue
    mode=$(stat -c %a "$sandbox_home/$own")
    [ "$mode" = 700 ] || fail "$own may be entered by others: mode $mode"
  done
}

# Where bwrap cannot run (here: replaced by a program that always fails),
# pages are shown unconfined rather than not at all.
case_without_bwrap() {
  start_service sample
  start_program_via_proxy unshare --mount --propagation private \
    sh -c 'mount --bind /bin/false /usr/bin/bwrap && exec "$@"' sh
  search "no bwrap"
  wait_until 20 logged "so.asp?k=no%20bwrap" || fail "without bwrap: the search did not reach the service"
  wait_until 20 logged "page=results" || fail "without bwrap: the results page did not run"
  grep -q "unconfined" "$E2E_PROGRAM_LOG" || fail "without bwrap: no word of running unconfined"
  close_expecting_status 5 0 "without bwrap"
}

e2e_program_for_cases start_as_fresh_user
e2e_case "the web process runs inside bwrap" case_web_process_in_bwrap
e2e_case "nothing is written to the user's folders but the program's own web data, private to the user" case_nothing_in_home
e2e_program_for_cases
e2e_case "without a working bwrap pages run unconfined" case_without_bwrap
