#!/usr/bin/env bash
# Downloads that a page starts by itself are refused: nothing is written
# anywhere in the home and the view keeps its page. Only a click of the
# person's on a link brings up the save dialog (the positive control, last).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/save_dialog.bash"

dl_make_home 下载
dl_start_service
dl_start_program
files_before=$(dl_home_files)

# How long the engine may take to decide on a download once the service has
# seen its request: the positive control's save dialog must come within it,
# and a refused case is watched as long for a dialog that comes late. The
# dialog comes within a second or two even on a loaded machine.
readonly decision_bound=8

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
shown="about:blank"
for row in "${cases[@]}"; do
  IFS='|' read -r name proof how <<<"$row"
  : >"$SERVICE_LOG"
  dl_show_page "$name"
  if [ "$name" = popup ]; then
    wait_until 10 logged "/ran?popup" || fail "$how: the page did not run"
    click_view 192 60
  fi
  wait_until 15 logged "$proof" || fail "$how: the service never saw $proof"
  [ "$name" = file ] || shown="case $name"
  page_keeps() {
    xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null || true # over the pop-up
    page_text | grep -qF "$shown"
  }
  holds_for "$decision_bound" dl_no_dialog ||
    fail "$how: a save dialog came up $(dl_dialog_count) time(s) though the person clicked nothing"
  wait_until 10 page_keeps || fail "$how: the view no longer shows '$shown': $(page_text)"
  # A pop-up whose only load was refused has nothing to show: once the
  # engine has decided, only the search window is left.
  wait_until 10 dl_only_search_window || fail "$how: $(shown_window_count) windows are shown"
  echo "ok: refused: $how"
done

# The positive control: the same program asks when the person clicks, and
# the dialog is a new one, not one a refused case left over.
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
echo "ok: a click of the person's brings up the save dialog"

copies=$(dl_served_copies "$downloads_home")
[ -z "$copies" ] || fail "the served file was written: $copies"
files_after=$(dl_home_files)
[ "$files_after" = "$files_before" ] ||
  fail "new files in the home: $(comm -13 <(echo "$files_before") <(echo "$files_after"))"
[ ! -e "$downloads_home/.bashrc" ] || fail "a .bashrc appeared in the home"
echo "ok: nothing new in the home"

program_alive || fail "the program died"
close_with_escape 5
[ "$E2E_STATUS" = 0 ] || fail "Esc: program ended with '$E2E_STATUS'"
