#!/usr/bin/env bash
# The push buttons and the edit box wear the olive-green scheme from the first
# frame the window shows: the first frame, caught as it reaches the screen, in
# which "搜索" is painted at all already has its olive frame, and the edit box
# its olive border.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

# The colour of one pixel of a picture as "r,g,b".
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
    awk 'NR == 2 { match($0, /\(([0-9.]+),([0-9.]+),([0-9.]+)/); print substr($0, RSTART + 1, RLENGTH - 1) }'
}

# Search button: client (396,20) is inside it, client (4,36) is bare face.
painted() { [ "$(pixel "$1" 396 20)" != "$(pixel "$1" 4 36)" ]; }

# The olive scheme's colours, written out here rather than read from the
# program's own palette sheet, so that a wrong colour there is caught.
readonly olive_frame=55,98,6          # the push button's rounded frame
readonly olive_field_border=164,185,127 # the edit box's border
# The two vertical gradients inside a push button's frame in its normal state:
# the band two pixels wide, white to (226,223,214), and the face within it.
# "row | what | colour" in 搜索's column 396; its frame runs from row 9 to 30.
readonly gradient_ends=(
  "10|the band's top|255,255,255"
  "29|the band's bottom|226,223,214"
  "12|the face's top|252,252,251"
  "27|the face's bottom|236,225,201"
)

# near "r,g,b" "r,g,b": each channel within 3, as a gradient's end pixel is
# sampled a little way into it.
near() {
  local a b i
  IFS=, read -ra a <<<"$1"
  IFS=, read -ra b <<<"$2"
  [ "${#a[@]}" -eq 3 ] || return 1
  for i in 0 1 2; do
    [ $((a[i] - b[i])) -le 3 ] && [ $((b[i] - a[i])) -le 3 ] || return 1
  done
}

# first_painted FOLDER: the first picture in which "搜索" is painted at all,
# into the caller's "first".
first_painted() {
  local picture
  for picture in "$1"/frame-*.ppm; do
    [ -s "$picture" ] || continue
    if painted "$picture"; then
      first=$picture
      return 0
    fi
  done
  return 1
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
  local window first=""
  window=$(find_window "$E2E_PID")
  wait_until 10 window_is_viewable "$window" || fail "window not mapped"
  wait_until 20 first_painted "$frames" || fail "the search button was never painted in $(ls "$frames" | wc -l) captured frames"
  # Search button's frame: top edge at client row 9 (a one-pixel ring of face
  # colour outside it). Edit box: (168,8), border at column 168.
  local frame border
  frame=$(pixel "$first" 396 9)
  border=$(pixel "$first" 168 20)
  [ "$frame" = "$olive_frame" ] || fail "first painted frame ($(basename "$first")): the search button's frame is $frame, not $olive_frame"
  [ "$border" = "$olive_field_border" ] || fail "first painted frame ($(basename "$first")): the edit box border is $border, not $olive_field_border"
  local row what want seen
  for row in "${gradient_ends[@]}"; do
    IFS='|' read -r row what want <<<"$row"
    seen=$(pixel "$first" 396 "$row")
    near "$seen" "$want" ||
      fail "first painted frame ($(basename "$first")): the search button's row $row, $what, is $seen, not near $want"
  done
  note "first painted frame $(basename "$first"): button frame $frame, edit box border $border, band and face as in the scheme"
}
e2e_dispatch "$@"

e2e_case "the first frame that reaches the screen already wears the colour scheme" run_fresh 1024x768 check_first_frame
