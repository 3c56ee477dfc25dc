#!/usr/bin/env bash
# Keys of the search window: Esc alone closes it and the program ends with
# status 0, from whichever control has the focus; Esc with Shift, Ctrl or Alt
# does not; Enter in the edit box does not search and F1 does nothing. Closing
# it through the window manager ends the program with status 0 too.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

# Every pixel of the web view's area is white (a picture of the whole area:
# the window is there and shows no page).
web_view_is_blank() {
  local shot="$E2E_TMP/web-view.png" cx cy cw ch
  screenshot "$shot"
  read -r cx cy cw ch < <(client_geometry "$E2E_WIN")
  [ "$(count_pixels "$shot" $((cx + 8)) $((cy + 40)) $((cw - 8)) $((ch - 40)) nonwhite)" -eq 0 ]
}

# button_look X: the pixels of the 72x24 button at client (X, 8), as a digest;
# a button with the focus wears a dotted ring.
button_look() {
  local shot="$E2E_TMP/button.png" x y
  screenshot "$shot"
  read -r x y < <(client_to_screen "$E2E_WIN" "$1" 8)
  convert "$shot" -crop "72x24+$x+$y" +repage -depth 8 rgb:- | md5sum
}

still_up() { # what was done
  process_running "$E2E_PID" || fail "$1 ended the program"
  window_is_viewable "$E2E_WIN" || fail "$1 closed or hid the window"
}

# box_ends_with TEXT: the edit box (it has the focus) ends with TEXT, read
# through the primary selection that selecting all of it makes.
box_ends_with() {
  xdotool key --clearmodifiers ctrl+a
  [[ "$(xclip -o -selection primary 2>/dev/null)" == *"$1" ]]
}

# (xdotool finds none, and fails, in a moment of the window manager's
# own; the search window is among them once it is up.)
visible_windows() { { xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; } | sort | tr '\n' ' '; }
# lists_search_window: the program's visible windows, into the caller's
# "before", include the search window.
lists_search_window() {
  before=$(visible_windows "$E2E_PID")
  [[ " $before" == *" $E2E_WIN "* ]]
}

# Esc with a modifier, then plain Esc.
check_modified_escape() {
  start_program
  local keys typed=0
  for keys in shift+Escape ctrl+Escape alt+Escape ctrl+shift+Escape; do
    activate "$E2E_WIN"
    xdotool key "$keys"
    # A digit typed after the keys reaches the edit box: the keys came before it.
    typed=$((typed + 1))
    xdotool type "$typed"
    wait_until 10 box_ends_with "$typed" || fail "after $keys, a digit typed into the edit box did not arrive"
    still_up "$keys"
    note "$keys: still running"
  done
  activate "$E2E_WIN"
  xdotool key Escape
  expect_exit "$E2E_PID" 15 0 "Esc"
  note "Escape: exit status 0"
}

# Plain Esc with the focus in each tab-stop control but the web view: the
# edit box has it at start, Tab takes it to "搜索", Shift+Tab to "使用说明".
check_escape_from_each_control() {
  local row name moves button_x unfocused
  for row in "edit-box" "search-button Tab 360" "usage-button shift+Tab 440"; do
    read -r name moves button_x <<<"$row"
    start_program
    activate "$E2E_WIN"
    if [ -n "$moves" ]; then
      unfocused=$(button_look "$button_x")
      xdotool key "$moves"
      wait_until 10 eval '[ "$(button_look "$button_x")" != "$unfocused" ]' ||
        fail "$moves did not take the focus to the $name"
    fi
    xdotool key Escape
    expect_exit "$E2E_PID" 15 0 "Esc with the focus on the $name"
    note "Escape from the $name: exit status 0"
  done
}

# Closing through the window manager ends the program the same way as Esc.
check_window_manager_close() {
  local how
  for how in "wmctrl -i -c WIN" "xdotool key alt+F4"; do
    start_program
    activate "$E2E_WIN"
    ${how//WIN/$E2E_WIN}
    expect_exit "$E2E_PID" 15 0 "closed with '$how'"
    note "closed with '$how': exit status 0"
  done
}

check_enter_and_f1() {
  start_program
  activate "$E2E_WIN"
  local before
  wait_until 5 lists_search_window || fail "the search window is not among the program's visible windows: '$before'"
  # The edit box has the focus at start.
  xdotool type --delay 30 abc
  xdotool key Return
  xdotool key F1
  xdotool type d
  wait_until 10 box_ends_with abcd || fail "the keys typed into the edit box did not arrive"
  windows_before=$before
  expect_unchanged_for "$LOAD_BOUND" nothing_shown_since_enter
  note "Enter, F1: nothing happened"
  # The positive control: a click on "搜索" does load something (here a page
  # that says the host is unknown) within the same time.
  local x y
  read -r x y < <(client_to_screen "$E2E_WIN" 396 20)
  xdotool mousemove "$x" "$y" click 1
  wait_until "$LOAD_BOUND" eval '! web_view_is_blank' || fail "clicking 搜索 loaded nothing into the web view"
  note "a click on 搜索 loads a page"
}
# How long a search's page may take to show; Enter and F1 are watched as long.
readonly LOAD_BOUND=10
nothing_shown_since_enter() {
  process_running "$E2E_PID" || why "Enter or F1 ended the program" || return 1
  web_view_is_blank || why "Enter in the edit box (or F1) loaded something into the web view" || return 1
  [ "$(visible_windows "$E2E_PID")" = "$windows_before" ] ||
    why "Enter or F1 changed the program's visible windows: '$windows_before' -> '$(visible_windows "$E2E_PID")'"
}

# Two copies started one after the other: each has its own window; closing one
# leaves the other.
check_two_copies() {
  start_program
  local first_pid=$E2E_PID first_win=$E2E_WIN
  start_program
  local second_pid=$E2E_PID second_win=$E2E_WIN
  [ "$first_win" != "$second_win" ] || fail "both copies report the same window $first_win"
  process_running "$first_pid" || fail "the first copy ended when the second started"
  window_is_viewable "$first_win" || fail "the first copy's window went away when the second started"
  frame_is "$second_win" "247 272 529 223" || fail "the second copy's frame is $(frame_geometry "$second_win")"
  note "two copies: windows $first_win and $second_win"

  activate "$second_win"
  xdotool key Escape
  expect_exit "$second_pid" 15 0 "Esc in the second copy"
  E2E_PID=$first_pid E2E_WIN=$first_win still_up "closing the second copy"
  activate "$first_win"
  xdotool key Escape
  expect_exit "$first_pid" 15 0 "Esc in the first copy"
}
e2e_dispatch "$@"

# Each case on a screen of its own: the copies' places and the focus start
# from a screen with nothing on it.
e2e_case "Esc with Shift, Ctrl or Alt leaves the program running; plain Esc ends it with status 0" \
  run_fresh 1024x768 check_modified_escape
# Without a window manager nothing takes Alt+Esc on its way to the window.
e2e_case "without a window manager too, only plain Esc ends the program" \
  run_fresh --no-wm 1024x768 check_modified_escape
e2e_case "Esc from the edit box, 搜索 or 使用说明 ends the program with status 0" \
  run_fresh 1024x768 check_escape_from_each_control
e2e_case "closing through the window manager (its close, Alt+F4) ends the program with status 0" \
  run_fresh 1024x768 check_window_manager_close
e2e_case "Enter in the edit box and F1 do nothing, while a click on 搜索 loads" \
  run_fresh 1024x768 check_enter_and_f1
e2e_case "two copies have a window each, and closing one leaves the other" run_fresh 1024x768 check_two_copies
