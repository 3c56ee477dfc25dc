#!/usr/bin/env bash
# On Debian's default desktop, GNOME on Wayland, the program runs through
# Xwayland as under any X11 window manager: under mutter the window comes up
# centred, the forum label, the site link and the credit lie outside its
# client area until it is maximised (mutter's frame has no side borders), a
# search reaches the service through the proxy set in GNOME's settings, and
# Esc ends it with status 0. A session-wide GDK_BACKEND=wayland changes
# none of that; with no X display the program says in one line why it needs
# one and fails. Under weston, whose frame the window learns nothing of, the
# client area is as narrow.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/wayland.bash"

# The program as a GNOME session starts it: the desktop named, its proxy
# taken from GNOME's settings only.
GNOME_SESSION_ENV=(-u http_proxy -u HTTP_PROXY -u no_proxy -u NO_PROXY -u GIO_USE_PROXY_RESOLVER
  XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland)

# A search from the keyboard (the focus starts in the edit box; Tab reaches
# 搜索, Space clicks it) reaches the service with the typed name.
search_reaches_service() {
  local name=$1 target="${SEARCH_PREFIX}$1"
  activate "$E2E_WIN"
  xdotool type --delay 15 -- "$name"
  xdotool key Tab space
  wait_requests "$target" 1 20 ||
    fail "the search for '$name' did not reach the service: $(cat "$SERVICE_LOG")"
  note "search for '$name' reached the service through GNOME's proxy setting"
}

# Esc closes the window, and the program ends with status 0.
escape_ends_program() {
  activate "$E2E_WIN"
  xdotool key Escape
  expect_exit "$E2E_PID" 15 0 "Esc"
}

check_gnome() {
  start_service sample
  gnome_proxy "$SERVICE_PORT"
  start_program "${GNOME_SESSION_ENV[@]}"

  # Centred by its described outer size, 529x223: (1024-529)/2, (768-223)/2.
  local frame width x y h
  frame=$(frame_geometry "$E2E_WIN")
  read -r x y _ h <<<"$frame"
  [ "$x $y $h" = "247 272 223" ] || fail "under mutter the frame is at/size '$frame', expected 247 272 (x y) and height 223"
  width=$(client_width "$E2E_WIN")
  [ "$width" -lt 528 ] ||
    fail "the client area is $width wide with frame $(frame_extents "$E2E_WIN") (left right top bottom): the forum label at x 528 shows"
  local red
  red=$(red_in_top_row "$E2E_WIN")
  [ "$red" -eq 0 ] || fail "at the default size $red red pixels of the forum label show"
  note "mutter: frame $frame, frame extents $(frame_extents "$E2E_WIN"), client width $width, no red pixel"

  search_reaches_service gnome

  maximise "$E2E_WIN"
  wait_until 15 client_fills_screen "$E2E_WIN" ||
    fail "maximised, the client area is $(client_geometry "$E2E_WIN") with frame $(frame_extents "$E2E_WIN")"
  wait_until 10 label_shows "$E2E_WIN" || fail "maximised, the forum label shows $(red_in_top_row "$E2E_WIN") red pixels"
  note "maximised: client $(client_geometry "$E2E_WIN"), the forum label shows $(red_in_top_row "$E2E_WIN") red pixels"
  restore "$E2E_WIN"
  wait_until 15 client_width_is "$E2E_WIN" "$width" || fail "restored, the client area is $(client_geometry "$E2E_WIN")"
  wait_until 10 label_hidden "$E2E_WIN" || fail "restored, $(red_in_top_row "$E2E_WIN") red pixels of the forum label show"

  escape_ends_program
}
label_shows() { [ "$(red_in_top_row "$1")" -ge 15 ]; }
label_hidden() { [ "$(red_in_top_row "$1")" -eq 0 ]; }
client_width_is() { [ "$(client_width "$1")" = "$2" ]; }

# The person's GDK_BACKEND names Wayland alone: the program runs through
# Xwayland all the same, and its web engine, which gets the person's
# environment, still loads the search.
check_wayland_backend() {
  start_service sample
  gnome_proxy "$SERVICE_PORT"
  start_program "${GNOME_SESSION_ENV[@]}" GDK_BACKEND=wayland
  note "GDK_BACKEND=wayland: window $E2E_WIN at $(frame_geometry "$E2E_WIN")"
  search_reaches_service backend
  escape_ends_program
}

# With no X display to open, one line says why X11 is needed, and the
# program fails. Wayland is there (WAYLAND_DISPLAY) in every row.
check_no_x11_display() {
  # environment | what the line must name
  local rows=(
    "GDK_BACKEND=wayland DISPLAY=|DISPLAY"
    "DISPLAY=|DISPLAY"
    "GDK_BACKEND=wayland DISPLAY=127.0.0.1:59|\"127.0.0.1:59\""
  )
  local row settings named output status
  for row in "${rows[@]}"; do
    settings=${row%%|*} named=${row#*|}
    status=0
    # shellcheck disable=SC2086
    output=$(env $settings timeout 20 "$E2E_BINARY" 2>&1 >/dev/null) || status=$?
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "with $settings the program ended with status $status"
    [ "$(wc -l <<<"$output")" -eq 1 ] || fail "with $settings the program said more than one line: $output"
    grep -q 'X11' <<<"$output" && grep -q 'Xwayland' <<<"$output" && grep -qF "$named" <<<"$output" ||
      fail "with $settings the program's line does not say why it needs X11 (Xwayland) or name $named: $output"
  done
  note "no X display: status $status, '$output'"
}

# weston tells the window nothing of its frame; the client area stays
# narrower than 528 all the same.
check_weston() {
  "$E2E_BINARY" >"$E2E_TMP/program-weston.log" 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
  wait_until 30 find_window "$E2E_PID" >/dev/null || fail "no window under weston"
  E2E_WIN=$(find_window "$E2E_PID")
  wait_until 10 window_painted "$E2E_WIN" || fail "the window under weston was never painted"
  local width red
  width=$(client_width "$E2E_WIN")
  red=$(red_in_top_row "$E2E_WIN")
  [ "$width" -lt 528 ] && [ "$red" -eq 0 ] ||
    fail "under weston the client area is $width wide and shows $red red pixels of the forum label"
  note "weston: client $(client_geometry "$E2E_WIN"), no red pixel"
}
e2e_dispatch "$@"

for tool in mutter weston Xwayland dbus-run-session gsettings unshare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps installs it)"
done
e2e_case "under GNOME (mutter, Xwayland) the window is as on X11" run_under_mutter 1024x768 check_gnome
e2e_case "with GDK_BACKEND=wayland the program still opens its X11 window" \
  run_under_mutter 1024x768 check_wayland_backend
e2e_case "without an X11 display the program says so" run_under_mutter 1024x768 check_no_x11_display
e2e_case "under weston the window narrower than its controls shows no forum label" \
  run_under_weston 1024x768 check_weston
