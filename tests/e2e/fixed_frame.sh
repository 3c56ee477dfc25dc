#!/usr/bin/env bash
# The frame is fixed: dragging its corners or edges leaves the size alone,
# while the title bar still moves the window.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

stop_program() {
  kill "$E2E_PID" 2>/dev/null || true
  wait_exit "$E2E_PID" 10
}

# Each drag starts from a freshly started window at its centred place.
check_fixed_frame() {
  local fx=247 fy=272 fw=529 fh=223
  # grip | where the button goes down | drag by
  local grips=(
    "bottom-right-corner $((fx + fw - 1)) $((fy + fh - 1)) 100 80"
    "right-edge          $((fx + fw - 1)) $((fy + fh / 2)) 100 0"
    "bottom-edge         $((fx + fw / 2)) $((fy + fh - 1)) 0 80"
    "top-left-corner     $fx $fy -60 -40"
    "left-edge           $fx $((fy + fh / 2)) -60 0"
  )
  local row
  for row in "${grips[@]}"; do
    start_program
    frame_is "$E2E_WIN" "$fx $fy $fw $fh" || fail "the window starts at $(frame_geometry "$E2E_WIN")"
    drags_leave_size "$E2E_WIN" "$row"
    note "drag ${row%% *}: $(frame_geometry "$E2E_WIN")"
    stop_program
  done

  # The same input on the title bar moves the window, size unchanged; this
  # also shows that the drags above reached the window manager.
  start_program
  title_bar_moves "$E2E_WIN" 30 20
  process_running "$E2E_PID" || fail "the program ended while its frame was dragged"
}
e2e_dispatch "$@"

e2e_case "no drag of the frame's corners or edges resizes the window; its title bar moves it" \
  run_fresh 1024x768 check_fixed_frame
