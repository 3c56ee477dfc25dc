#!/usr/bin/env bash
# Downloads that a page starts by itself are refused: nothing is written
# anywhere in the home and the view keeps its page. Only a click of the
# person's on a link brings up the save dialog (the positive control, last).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/save_dialog.bash"

dl_make_home 下载
dl_start_service

# How long the engine may take to decide on a download once the service has
# seen its request: the positive control's save dialog must come within it,
# and a refused case is watched as long for a dialog that comes late. The
# dialog comes within a second or two even on a loaded machine.
readonly decision_bound=8

# The view still shows the page refused_case noted (over the pop-up).
page_keeps() {
  xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null || true
  page_shows "$shown"
}

# refused_case NAME PROOF HOW: NAME's page, which tries a download (the
# service logs PROOF when it did), brings up no save dialog, and the view
# keeps its page.
refused_case() {
  local name=$1 proof=$2 how=$3
  shown="case $name"
  if [ "$name" = file ]; then
    # The search's own answer is refused: the view keeps the page before.
    shown="case before-file"
    dl_show_page before-file
    wait_until 15 page_keeps || fail "the page before the file is not shown: $(page_text)"
  fi
  : >"$SERVICE_LOG"
  dl_show_page "$name"
  if [ "$name" = popup ]; then
    wait_until 10 logged "/ran?popup" || fail "$how: the page did not run"
    click_view 192 60
  fi
  wait_until 15 logged "$proof" || fail "$how: the service never saw $proof"
  expect_unchanged_for "$decision_bound" dl_no_dialog
  wait_until 10 page_keeps || fail "$how: the view no longer shows '$shown': $(page_text)"
  # A pop-up whose only load was refused has nothing to show: once the
  # engine has decided, only the search window is left.
  wait_until 10 dl_only_search_window || fail "$how: $(shown_window_count) windows are shown"
}

# The positive control: the same program asks when the person clicks, within
# the time the refused cases were watched, and the dialog is a new one, not
# one a refused case left over.
case_person_click_asks() {
  dl_show_page link
  wait_until 15 link_shown link || fail "link: the link page is not shown"
  dl_no_dialog || fail "before the person's click $(dl_dialog_count) save dialog(s) are shown"
  : >"$SERVICE_LOG"
  click_at "$DL_LINK_X" "$DL_LINK_Y"
  wait_until 15 logged /file.bin || fail "the person's click did not reach the service"
  dl_wait_for_dialog "a click on a download link" "$decision_bound"
  [ "$(dl_dialog_count)" -eq 1 ] || fail "the person's click brought up $(dl_dialog_count) save dialogs, not one"
  xdotool key Escape
  wait_until 10 dl_window_gone '^保存文件$' || fail "Esc did not close the save dialog"
}

# (The home as it was when the program started, whichever cases ran.)
case_nothing_new_in_home() {
  local copies files_after
  copies=$(dl_served_copies "$downloads_home")
  [ -z "$copies" ] || fail "the served file was written: $copies"
  files_after=$(dl_home_files)
  [ "$files_after" = "$files_before" ] ||
    fail "new files in the home: $(comm -13 <(echo "$files_before") <(echo "$files_after"))"
  [ ! -e "$downloads_home/.bashrc" ] || fail "a .bashrc appeared in the home"
}

start_and_note_home() {
  dl_start_program
  files_before=$(dl_home_files)
}

e2e_program_for_cases start_and_note_home
# case | what proves the page tried (logged by the service) | how
cases=(
  "scriptclick|/ran?scriptclick|a script clicks an <a download> link"
  "location|/file.bin|a script sets location.href to a file"
  "refresh|/file.bin|a meta refresh to a file"
  "attachment|/hostile|a script goes to an attachment named ../../.bashrc"
  "frame|/hostile|a frame loads an attachment"
  "popup|/file.bin|the person clicks the page; its script's pop-up loads a file"
  "file|so.asp?k=file|the search's own answer is a file"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name proof how <<<"$row"
  e2e_case "refused: $how" refused_case "$name" "$proof" "$how"
done
e2e_case "a click of the person's brings up the save dialog" case_person_click_asks
e2e_case "nothing new in the home" case_nothing_new_in_home
e2e_case "Esc ends the program with status 0" close_expecting_status 5 0
