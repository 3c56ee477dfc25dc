#!/usr/bin/env bash
# The push buttons and the edit box wear the olive-green scheme from the first
# frame the window shows: the first frame, caught as it reaches the screen, in
# which "搜索" is painted at all already has its olive frame, and the edit box
# its olive border.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"

# The colour of one pixel of a picture as "r,g,b".
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
    awk 'NR == 2 { match($0, /\(([0-9.]+),([0-9.]+),([0-9.]+)/); print substr($0, RSTART + 1, RLENGTH - 1) }'
}

# Search button: client (396,20) is inside it, client (4,36) is bare face.
painted() { [ "$(pixel "$1" 396 20)" != "$(pixel "$1" 4 36)" ]; }

# A colour of the program's scheme as "r,g,b", as its palette sheet defines it.
palette_colour() {
  sed -n "s/^@define-color $1 rgb(\([0-9]*\), \([0-9]*\), \([0-9]*\));.*/\1,\2,\3/p" \
    "$E2E_SOURCE_DIR/runtime/style/olive.css"
}

check_first_frame() {
  # Every frame of the window, from the first, as it reaches the screen.
  local frames="$E2E_TMP/frames"
  mkdir -p "$frames"
  "$E2E_BUILD_DIR/tools/frame_capture/frame-capture" "$E2E_TITLE" 60 "$frames" >"$E2E_TMP/capture.out" 2>&1 &
  E2E_PIDS+=($!)
  wait_until 10 grep -q '^ready$' "$E2E_TMP/capture.out" || fail "frame-capture did not start: $(cat "$E2E_TMP/capture.out")"
  "$E2E_BINARY" >"$E2E_TMP/program.log" 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
  wait_until 30 find_window "$E2E_PID" >/dev/null || fail "no window"
  local window first="" picture
  window=$(find_window "$E2E_PID")
  wait_until 10 window_is_viewable "$window" || fail "window not mapped"
  # The first picture in which "搜索" is painted at all.
  first_painted() {
    for picture in "$frames"/frame-*.ppm; do
      [ -s "$picture" ] || continue
      if painted "$picture"; then
        first=$picture
        return 0
      fi
    done
    return 1
  }
  wait_until 20 first_painted || fail "the search button was never painted in $(ls "$frames" | wc -l) captured frames"
  # Search button's frame: top edge at client row 9 (a one-pixel ring of face
  # colour outside it). Edit box: (168,8), border at column 168.
  local frame border olive_frame olive_border
  frame=$(pixel "$first" 396 9)
  border=$(pixel "$first" 168 20)
  olive_frame=$(palette_colour tavik_frame)
  olive_border=$(palette_colour tavik_field_border)
  [ -n "$olive_frame" ] && [ -n "$olive_border" ] || fail "no frame or field border in olive.css"
  [ "$frame" = "$olive_frame" ] || fail "first painted frame ($(basename "$first")): the search button's frame is $frame, not $olive_frame"
  [ "$border" = "$olive_border" ] || fail "first painted frame ($(basename "$first")): the edit box border is $border, not $olive_border"
  note "first painted frame $(basename "$first"): button frame $frame, edit box border $border"
}
e2e_dispatch "$@"

run_fresh 1024x768 check_first_frame
echo "PASS"
