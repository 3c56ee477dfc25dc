# Running the program on a Wayland desktop, through Xwayland: GNOME's
# compositor (mutter) or weston, headless, each in a session of its own.
# Loaded by wayland_desktop.sh.
#
# A session has its own D-Bus session bus, runtime folder and settings (dconf
# keeps GNOME's settings under XDG_CONFIG_HOME), and its own folder of X
# sockets, mounted privately: the compositor's Xwayland is the only X display
# in it, and the folder is as the compositor insists (world-writable, sticky)
# whatever the machine's is.

# run_in_session NAME command...: runs the command in a fresh session; the
# command runs `bash "$0" --e2e-inner in_session function args...` of the
# calling script, whose output is shown here.
run_in_session() {
  local name=$1
  shift
  local home
  home=$(mktemp -d "$E2E_TMP/session.XXXXXX")
  mkdir -p "$home/config" "$home/run"
  chmod 700 "$home/run"
  local private_mount=(unshare --mount --propagation private)
  [ "$(id -u)" -eq 0 ] || private_mount=(unshare --user --map-root-user --mount --propagation private)
  env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
    XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" E2E_SESSION_OUT="$home/inner.out" \
    TAVIK_SOURCE_DIR="$E2E_SOURCE_DIR" TAVIK_BUILD_DIR="$E2E_BUILD_DIR" TAVIK_BINARY="$E2E_BINARY" \
    "${private_mount[@]}" sh -c 'mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec "$@"' sh \
    dbus-run-session -- "$@" >"$home/session.log" 2>&1 || true
  cat "$home/inner.out" 2>/dev/null || true
  [ -e "$home/inner.out.passed" ] ||
    fail "$name: the session's checks did not pass; the session's last words: $(tail -n 15 "$home/session.log")"
}

# The inner side: output to the file the outer side shows, and a mark once
# every check has passed (a failure exits before it).
in_session() {
  exec >"$E2E_SESSION_OUT" 2>&1
  "$@"
  : >"$E2E_SESSION_OUT.passed"
}

# run_under_mutter SIZE function args...: mutter as a headless Wayland display
# server with one virtual monitor of SIZE and Xwayland, as GNOME runs it.
run_under_mutter() {
  local size=$1
  shift
  run_in_session "mutter on $size" \
    mutter --wayland --headless --virtual-monitor "$size" -- bash "$0" --e2e-inner in_session "$@"
}

# run_under_weston SIZE function args...: weston, headless, with Xwayland.
run_under_weston() {
  local size=$1
  shift
  run_in_session "weston on $size" bash "$0" --e2e-inner in_session under_weston "$size" "$@"
}

under_weston() {
  local size=$1
  shift
  weston --backend=headless-backend.so --width="${size%x*}" --height="${size#*x}" --xwayland \
    --socket=wayland-tavik --idle-time=0 >"$E2E_TMP/weston.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_until 20 x_socket_made || fail "weston made no X socket: $(tail -n 5 "$E2E_TMP/weston.log")"
  export WAYLAND_DISPLAY=wayland-tavik
  DISPLAY=:$(find /tmp/.X11-unix -name 'X*' -printf '%f\n' | sed 's/^X//' | head -n 1)
  export DISPLAY
  # weston starts Xwayland on the first X client's call.
  wait_until 20 xdpyinfo >/dev/null 2>&1 || fail "weston's Xwayland does not answer on $DISPLAY"
  "$@"
}
x_socket_made() { [ -n "$(find /tmp/.X11-unix -name 'X*' 2>/dev/null)" ]; }

client_width() { client_geometry "$1" | cut -d' ' -f3; }

# red_in_top_row WIN: red pixels in the top row of controls (y 8 to 32) of
# the client area; the forum label is the only red thing there.
red_in_top_row() {
  local shot="$E2E_TMP/top-row.png"
  window_shot "$1" "$shot"
  count_pixels "$shot" 0 8 "$(client_width "$1")" 24 red
}

# gnome_proxy PORT: GNOME's proxy settings name 127.0.0.1:PORT for HTTP, as a
# person sets them in GNOME's Settings. Under GNOME the web view takes its
# proxy from there (not from http_proxy); the settings reach the engine's
# network process through dconf, as in a real session.
gnome_proxy() {
  gsettings set org.gnome.system.proxy.http host 127.0.0.1
  gsettings set org.gnome.system.proxy.http port "$1"
  gsettings set org.gnome.system.proxy mode manual
  [ "$(gsettings get org.gnome.system.proxy mode)" = "'manual'" ] ||
    fail "GNOME's proxy setting did not take: $(gsettings get org.gnome.system.proxy mode)"
}
