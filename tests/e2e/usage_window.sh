#!/usr/bin/env bash
# The usage window as a user meets it: "使用说明" opens it centred on the whole
# screen with its fixed 833x577 frame, off the taskbar, owned by the run time's
# invisible window, without maximise, minimise or resize; while it is open the
# search window takes no input; Esc, Alt+F4 and the window manager's close
# each close it and give the search window back; a moved window opens centred
# again; and its picture boxes are stacked as described (picture 3 on top, the
# hyperlink box over picture 2's box, a face-coloured line under picture 1).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
USAGE_W=833 USAGE_H=577
FACE='246 245 244' # #f6f5f4


# Clicks "使用说明" in the search window and sets USAGE_WIN once the window is
# up (framed, when there is a window manager) and painted.
open_usage_window() {
  activate "$E2E_WIN"
  click_control usage
  wait_until 15 find_usage_window "$E2E_PID" >/dev/null || fail "a click on 使用说明 opened no usage window"
  USAGE_WIN=$(find_usage_window "$E2E_PID")
  if wm_running; then
    wait_until 10 has_frame_extents "$USAGE_WIN" || fail "the usage window has no frame from the window manager"
  fi
  wait_until 10 usage_window_painted || fail "the usage window was never painted"
}

# A screenshot shows usage picture 1 (from client (-8,-8)) in the usage window:
# many colours where the bare window would have one.
usage_window_painted() {
  local shot="$E2E_TMP/usage-painted.png" x y
  screenshot "$shot"
  read -r x y < <(client_to_screen "$USAGE_WIN" 100 100)
  [ "$(convert "$shot" -crop "40x40+$x+$y" +repage -format %k info:)" -gt 20 ]
}

# close_usage_window HOW: one of the ways a user closes it.
close_usage_window() {
  case "$1" in
    Escape | alt+F4)
      activate "$USAGE_WIN"
      xdotool key "$1"
      ;;
    wmctrl) wmctrl -i -c "$USAGE_WIN" ;;
    *) fail "unknown way to close: $1" ;;
  esac
  wait_until 10 usage_window_gone || fail "closing with $1 left the usage window open"
  process_running "$E2E_PID" || fail "closing the usage window with $1 ended the program"
  window_is_viewable "$E2E_WIN" || fail "closing the usage window with $1 hid the search window"
}

# --- placement ---------------------------------------------------------------

# check_placement SIZE "X Y" ["X Y"]: the frame (the window itself without a
# window manager) is 833x577 at X, Y, or at the second place, where a window
# manager may move a window that the program placed partly off the screen.
check_placement() {
  local size=$1 expected="$2 $USAGE_W $USAGE_H" wm_may_clamp_to=
  [ -n "${3:-}" ] && wm_may_clamp_to="$3 $USAGE_W $USAGE_H"
  start_program
  open_usage_window
  local actual
  if wm_running; then
    actual=$(frame_geometry "$USAGE_WIN")
  else
    actual=$(client_geometry "$USAGE_WIN")
  fi
  if [ "$actual" != "$expected" ] && [ -n "$wm_may_clamp_to" ] && [ "$actual" = "$wm_may_clamp_to" ]; then
    note "$size: the window manager moved the usage window from '$expected' to '$actual'"
    return 0
  fi
  [ "$actual" = "$expected" ] ||
    fail "on $size the usage window is at/size '$actual', expected '$expected' (x y width height)"
  note "$size$(wm_running || echo ' without window manager'): usage window $actual"
}

# --- window-manager properties -------------------------------------------------

check_frame_properties() {
  start_program
  open_usage_window
  local state
  state=$(xprop -id "$USAGE_WIN" _NET_WM_STATE)
  grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$state" || fail "the usage window has a taskbar entry: $state"

  # Owned by an invisible window of the program, not by the search window.
  local owner
  owner=$(xprop -id "$USAGE_WIN" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
  [ -n "$owner" ] || fail "the usage window is transient for no window"
  [ $((owner)) -ne $((E2E_WIN)) ] || fail "the usage window is owned by the search window"
  xwininfo -id "$owner" | grep -q 'Map State: IsUnMapped' || fail "the owner $owner of the usage window is visible"
  xprop -id "$owner" _NET_WM_PID | grep -q "= $E2E_PID\$" || fail "the owner $owner is not the program's window"
  note "owner: $owner '$(xdotool getwindowname "$owner")', search window $E2E_WIN"

  # What the program asks for: Motif functions move and close only (no
  # resize, minimise or maximise). Flags bit 0 says the functions word counts.
  local motif flags functions
  motif=$(xprop -id "$USAGE_WIN" _MOTIF_WM_HINTS | sed -n 's/.*= *//p' | tr -d ',')
  read -r flags functions _ <<<"$motif"
  [ -n "$flags" ] && [ $((flags & 1)) -eq 1 ] || fail "the usage window asks for no Motif functions: '$motif'"
  # bit | function: 1 all, 2 resize, 4 move, 8 minimise, 16 maximise, 32 close
  [ $((functions & (1 | 2 | 8 | 16))) -eq 0 ] && [ $((functions & (4 | 32))) -eq $((4 | 32)) ] ||
    fail "the usage window's Motif functions are $functions, expected move and close (0x24)"

  # What the window manager lets the user do with it. Openbox takes the
  # resize and maximise part from the fixed size, but keeps minimise (and
  # fullscreen) for every normal window whatever the Motif functions say.
  local actions action
  actions=$(xprop -id "$USAGE_WIN" _NET_WM_ALLOWED_ACTIONS)
  for action in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
    if grep -q "_NET_WM_ACTION_$action\b" <<<"$actions"; then
      fail "the window manager allows $action on the usage window: $actions"
    fi
  done
  for action in MOVE CLOSE; do
    grep -q "_NET_WM_ACTION_$action\b" <<<"$actions" || fail "the usage window cannot be ${action,,}d: $actions"
  done
  note "Motif functions $functions; allowed actions: ${actions#*= }"

  # Asking to maximise it anyway changes nothing, and neither does dragging a
  # corner or an edge of the frame. Each is looked at at once, and after the
  # last the window is watched as long as the title bar's move below may
  # take, so that a change coming late from any of them is seen too.
  wmctrl -i -r "$USAGE_WIN" -b add,maximized_vert,maximized_horz
  sleep 0.5
  frame_is "$USAGE_WIN" "95 95 $USAGE_W $USAGE_H" ||
    fail "asking to maximise changed the usage window to $(frame_geometry "$USAGE_WIN")"
  drags_leave_size "$USAGE_WIN" \
    "bottom-right-corner $((95 + USAGE_W - 1)) $((95 + USAGE_H - 1)) 60 50" \
    "left-edge           95 $((95 + USAGE_H / 2)) -50 0" \
    "bottom-edge         $((95 + USAGE_W / 2)) $((95 + USAGE_H - 1)) 0 50"
  # The title bar still moves it, which shows that the drags reach the frame.
  title_bar_moves "$USAGE_WIN" 40 30
  note "not resizable by dragging; movable by its title bar"
}

# --- modality ------------------------------------------------------------------

# On 1600x1200 the search window's 搜索 is clear of the usage window once that
# is moved to the top-left corner, so clicks can reach the disabled window.
check_modal() {
  start_service sample
  start_program_via_proxy
  local button_x button_y edit_x edit_y
  read -r button_x button_y < <(client_to_screen "$E2E_WIN" "$(control_x button)" "$(control_y button)")
  read -r edit_x edit_y < <(client_to_screen "$E2E_WIN" "$(control_x edit)" "$(control_y edit)")
  xdotool mousemove "$edit_x" "$edit_y" click 1
  xdotool type --delay 20 abc
  sleep 0.3

  local how searches=0
  for how in Escape alt+F4 wmctrl; do
    open_usage_window
    local centred
    centred=$(frame_geometry "$USAGE_WIN")
    xdotool windowmove "$USAGE_WIN" 0 0
    wait_until 5 eval '[ "$(frame_geometry "$USAGE_WIN")" != "$centred" ]' ||
      fail "xdotool windowmove did not move the usage window from $centred"
    local fx fy fw fh
    read -r fx fy fw fh < <(frame_geometry "$USAGE_WIN")
    [ "$button_x" -ge $((fx + fw)) ] || [ "$button_y" -ge $((fy + fh)) ] ||
      fail "the usage window ($fx $fy $fw $fh) still covers 搜索 at $button_x,$button_y"

    # Mouse and keyboard meant for the search window go nowhere.
    xdotool mousemove "$button_x" "$button_y" click 1
    xdotool mousemove "$edit_x" "$edit_y" click 1
    # The keys go to the search window: the window manager gives it the focus.
    xdotool windowactivate "$E2E_WIN" >/dev/null 2>&1 || fail "cannot ask to activate the search window"
    wait_until 5 is_active "$E2E_WIN" || fail "the search window did not become active for the keys"
    xdotool type --delay 20 xyz
    xdotool key Return space
    xdotool mousemove "$button_x" "$button_y" click 1
    expect_unchanged_for "$INPUT_BOUND" input_went_nowhere "$searches"

    close_usage_window "$how"
    # The search window takes input again, and took none while disabled.
    activate "$E2E_WIN"
    xdotool mousemove "$button_x" "$button_y" click 1
    searches=$((searches + 1))
    # The positive control: a click once it is closed searches within the
    # time the input was watched for.
    wait_requests "${SEARCH_PREFIX}abc" "$searches" "$INPUT_BOUND" ||
      fail "after closing the usage window with $how, a click on 搜索 gave no search for 'abc': $(cat "$SERVICE_LOG")"
    note "$how: closed, no search while open, search window works again"
  done
  [ "$(count_requests_prefix "$SEARCH_PREFIX")" -eq "$searches" ] ||
    fail "other searches than those for 'abc': $(cat "$SERVICE_LOG")"
}

# How long a click on 搜索 may take to reach the service: input while the
# usage window is open is watched as long.
readonly INPUT_BOUND=5
# input_went_nowhere SEARCHES: no more searches than that, and the usage
# window still open.
input_went_nowhere() {
  [ "$(count_requests_prefix "$SEARCH_PREFIX")" -eq "$1" ] ||
    why "a click on 搜索 searched while the usage window was open: $(cat "$SERVICE_LOG")" || return 1
  find_usage_window "$E2E_PID" >/dev/null || why "input to the search window closed the usage window"
}

# A moved usage window, closed and opened again, comes up centred.
check_reopens_centred() {
  start_program
  open_usage_window
  frame_is "$USAGE_WIN" "95 95 $USAGE_W $USAGE_H" || fail "the usage window opens at $(frame_geometry "$USAGE_WIN")"
  xdotool windowmove "$USAGE_WIN" 20 30
  wait_until 5 eval '! frame_is "$USAGE_WIN" "95 95 $USAGE_W $USAGE_H"' || fail "xdotool windowmove did not move the usage window"
  note "moved to $(frame_geometry "$USAGE_WIN")"
  close_usage_window Escape
  open_usage_window
  frame_is "$USAGE_WIN" "95 95 $USAGE_W $USAGE_H" ||
    fail "opened again after a move, the usage window is at $(frame_geometry "$USAGE_WIN"), expected 95 95"
  close_usage_window Escape
}

# --- pixels --------------------------------------------------------------------

# client_pixels SHOT X Y W H: "x y r g b" for each pixel of the usage window's
# client rectangle, in client coordinates. A rectangle not wholly on the
# screenshot ends the test: the counts taken of a short list (how many pixels
# are not face colour, say) would pass on pixels never looked at.
client_pixels() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5 ox oy pixels
  read -r ox oy _ < <(client_geometry "$USAGE_WIN")
  pixels=$(convert "$shot" -crop "${w}x${h}+$((ox + x))+$((oy + y))" +repage -depth 8 txt:- | pixels_of_txt "$x" "$y")
  [ -n "$pixels" ] && [ "$(wc -l <<<"$pixels")" -eq $((w * h)) ] ||
    fail "the screenshot holds $(grep -c . <<<"$pixels") pixels of the usage window's ${w}x$h rectangle at client ($x,$y), not $((w * h))"
  echo "$pixels"
}

# picture_pixels FILE X Y W H DX DY: the same for a picture file's rectangle,
# the coordinates moved by DX, DY (into client coordinates).
picture_pixels() {
  local file=$1 x=$2 y=$3 w=$4 h=$5 dx=$6 dy=$7
  convert "$file" -crop "${w}x${h}+$x+$y" +repage -depth 8 txt:- | pixels_of_txt $((x + dx)) $((y + dy))
}

pixels_of_txt() {
  awk -v dx="$1" -v dy="$2" '
    match($0, /^[0-9]+,[0-9]+:/) {
      split(substr($0, 1, RLENGTH - 1), at, ",")
      match($0, /\(([0-9.]+),([0-9.]+),([0-9.]+)/)
      split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
      print at[1] + dx, at[2] + dy, c[1] + 0, c[2] + 0, c[3] + 0
    }'
}

# mismatches A B TOLERANCE: how many pixels of A (as client_pixels prints)
# differ from the pixel of B at the same place by more than TOLERANCE in a channel.
mismatches() {
  awk -v tolerance="$3" '
    function far(a, b) { return a - b > tolerance || b - a > tolerance }
    FNR == NR { want[$1 " " $2] = $3 " " $4 " " $5; next }
    {
      if (!(($1 " " $2) in want)) { n++; next }
      split(want[$1 " " $2], w, " ")
      if (far($3, w[1]) || far($4, w[2]) || far($5, w[3])) n++
    }
    END { print n + 0 }' "$2" "$1"
}

# face_pixels SHOT X Y W H: pixels of the usage window's client box in the
# face colour exactly.
face_pixels() {
  local x y
  read -r x y < <(client_to_screen "$USAGE_WIN" "$2" "$3")
  colour_count "$1" "$x" "$y" "$4" "$5" "$FACE" 0
}

check_pixels() {
  start_program
  open_usage_window
  # The pointer off the window: no hover colour on the hyperlink box.
  xdotool mousemove 0 0
  sleep 0.5
  local shot="$E2E_TMP/usage.png" dir="$E2E_TMP" cw ch
  screenshot "$shot"
  read -r _ _ cw ch < <(client_geometry "$USAGE_WIN")
  note "client area ${cw}x$ch"
  local pictures="$E2E_SOURCE_DIR/resources"

  # Where 图片框3 (376,152) overlaps 图片框1 and 图片框2, picture 3 is seen and
  # not what lies below (picture 1 from (-8,-8), picture 2 from (0,240)).
  # overlap | x y w h in client coordinates | the box below | its picture's offset
  local overlaps=(
    "over-picture-1 376 152 96 88  usage_picture_1.jpg -8 -8"
    "over-picture-2 376 240 63 144 usage_picture_2.jpg 0 240"
  )
  local row name x y w h below bx by seen bad under
  for row in "${overlaps[@]}"; do
    read -r name x y w h below bx by <<<"$row"
    client_pixels "$shot" "$x" "$y" "$w" "$h" >"$dir/seen.txt"
    picture_pixels "$pictures/usage_picture_3.jpg" $((x - 376)) $((y - 152)) "$w" "$h" 376 152 >"$dir/three.txt"
    picture_pixels "$pictures/$below" $((x - bx)) $((y - by)) "$w" "$h" "$bx" "$by" >"$dir/below.txt"
    seen=$(wc -l <"$dir/seen.txt")
    bad=$(mismatches "$dir/seen.txt" "$dir/three.txt" 12)
    under=$(mismatches "$dir/seen.txt" "$dir/below.txt" 12)
    note "$name: $seen pixels, $bad unlike picture 3, $under unlike $below"
    [ "$seen" -eq $((w * h)) ] || fail "$name: read $seen pixels of the screenshot, expected $((w * h))"
    # JPEG decoders may differ slightly on a few edge pixels.
    [ "$bad" -le $((seen / 200)) ] || fail "$name: $bad of $seen pixels differ from usage picture 3 by more than 12"
    # The check can tell the pictures apart here.
    [ "$under" -ge $((seen / 20)) ] || fail "$name: picture 3 and $below look alike here ($under differ): move the sample"
  done

  # Picture 3 is 445 pixels wide in a 464-pixel box: its background strip from
  # x 821 shows as far as the client area reaches.
  if [ "$cw" -gt 822 ]; then
    [ "$(face_pixels "$shot" 821 152 $((cw - 821)) 232)" -eq $(((cw - 821) * 232)) ] ||
      fail "the strip right of usage picture 3 (x 821-$((cw - 1))) is not all face colour"
  fi

  # Client row 239, x 0-375: the bottom row of 图片框1 that its picture (247
  # rows from y -8) leaves uncovered, in the face colour.
  client_pixels "$shot" 0 239 376 1 >"$dir/row.txt"
  [ "$(face_pixels "$shot" 0 239 376 1)" -eq 376 ] ||
    fail "client row 239, x 0-375, is not all #f6f5f4: $(awk '$3" "$4" "$5 != "246 245 244"' "$dir/row.txt" | head -5 | tr '\n' ';')"
  # ...between two pictures: the rows just above and below are not plain face colour.
  [ "$(face_pixels "$shot" 0 238 376 1)" -lt 300 ] || fail "client row 238 is mostly face colour: picture 1 is missing"
  [ "$(face_pixels "$shot" 0 240 376 1)" -lt 300 ] || fail "client row 240 is mostly face colour: picture 2 is missing"

  # 超级链接框1 (464..695, 416..439) lies over 图片框2 at x 464-479: only the
  # hyperlink box's face-coloured background and its blue text are seen there.
  client_pixels "$shot" 464 416 16 24 >"$dir/link.txt"
  local odd blue
  odd=$(awk '!(($3 == 246 && $4 == 245 && $5 == 244) || ($5 > $3 + 20 && $5 > $4 + 20))' "$dir/link.txt" | wc -l)
  blue=$(awk '$3 <= 100 && $4 <= 100 && $5 >= 180' "$dir/link.txt" | wc -l)
  note "hyperlink box over 图片框2: $odd pixels neither face colour nor blue, $blue blue text pixels"
  [ "$odd" -eq 0 ] || fail "at x 464-479, y 416-439 something else than the hyperlink box shows: $(awk '!(($3 == 246 && $4 == 245 && $5 == 244) || ($5 > $3 + 20 && $5 > $4 + 20))' "$dir/link.txt" | head -5 | tr '\n' ';')"
  [ "$blue" -gt 0 ] || fail "no blue text of the hyperlink box at x 464-479, y 416-439"
}
e2e_dispatch "$@"

# Each case on a fresh screen of the size it needs.
# screen | where the frame goes: ((W-833)/2, (H-577)/2), halves truncated.
e2e_case "on 1024x768 the usage window opens centred at 95,95" \
  run_fresh 1024x768 check_placement 1024x768 "95 95"
e2e_case "on 1280x1024 it opens centred at 223,223" run_fresh 1280x1024 check_placement 1280x1024 "223 223"
# Smaller than the window: the program asks for (-16, 11), partly off the screen.
e2e_case "on 800x600 without a window manager it is placed at -16,11" \
  run_fresh --no-wm 800x600 check_placement 800x600 "-16 11"
# Openbox keeps the left edge of a window that places itself on the screen.
e2e_case "on 800x600 with a window manager it is at -16,11 or kept on the screen at 0,11" \
  run_fresh 800x600 check_placement 800x600 "-16 11" "0 11"
e2e_case "its frame: fixed size, off the taskbar, no maximise, moved only by its title bar" \
  run_fresh 1024x768 check_frame_properties
e2e_case "while it is open the search window takes no input; each way of closing gives it back" \
  run_fresh 1600x1200 check_modal
e2e_case "a moved usage window opens centred again" run_fresh 1024x768 check_reopens_centred
e2e_case "its picture boxes are stacked as described" run_fresh 1024x768 check_pixels
