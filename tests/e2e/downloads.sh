#!/usr/bin/env bash
# A download the person starts with a click goes through the save dialog
# (GTK's own, in the program) into the place they choose, shown in a small
# window while it runs. Cancelled or failed, it leaves nothing behind, also
# when the search window is closed while it runs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/save_dialog.bash"
dl_start_service

# The desktop's handler for folders: a script that records what it was given.
use_folder_recorder() {
  local applications="$downloads_home/.local/share/applications"
  mkdir -p "$applications"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$E2E_TMP/opened" >"$E2E_TMP/recorder"
  chmod +x "$E2E_TMP/recorder"
  printf '[Desktop Entry]\nType=Application\nName=Folders\nExec=%s %%u\nMimeType=inode/directory;\n' \
    "$E2E_TMP/recorder" >"$applications/tavik-test-folders.desktop"
  printf '[Default Applications]\ninode/directory=tavik-test-folders.desktop\n' \
    >"$downloads_home/.config/mimeapps.list"
}

saved_window() { dl_window "^下载完成 $1\$"; }

# expect_saved NAME: the download window says it is done, and the file in
# the download folder has exactly the served bytes and no executable bit.
expect_saved() {
  local name=$1 file="$downloads_folder/$1"
  wait_until 20 dl_window_shown "^下载完成 $name\$" || fail "$name: no finished download window"
  cmp -s "$downloads_served" "$file" || fail "$name: the saved file differs from the served one"
  mode_at_most_0644 "$file" || fail "$name: mode $(stat -c %a "$file")"
}

close_window_titled() {
  local id
  id=$(dl_window "$1")
  [ -z "$id" ] || wmctrl -i -c "$id"
  wait_until 10 dl_window_gone "$1" || fail "the window '$1' does not close"
}

folder_files() { (cd "$downloads_folder" && find . -maxdepth 1 -type f -printf '%f\n' | sort); }

# Every case starts with the folder's files noted and ends with the windows
# it opened closed. folder_gained_only NAME...: the folder holds what it held
# then and the named files, no partial or hidden ones.
begin_download_case() {
  folder_at_start=$(folder_files)
  copies_at_start=$(dl_served_copies "$downloads_folder" | wc -l)
  when_finished dl_close_other_windows
}
folder_gained_only() {
  [ "$(folder_files)" = "$({ [ -z "$folder_at_start" ] || echo "$folder_at_start"; } | cat - <(printf '%s\n' "$@") |
    sed '/^$/d' | sort -u)" ]
}
# A file beyond those of the case's start holds the served bytes' start.
partial_there() { [ "$(dl_served_copies "$downloads_folder" | wc -l)" -gt "$copies_at_start" ]; }
opened_folder() { [ "$(cat "$E2E_TMP/opened" 2>/dev/null)" = "$downloads_folder" ]; }

start_with_download_folder() {
  dl_make_home 下载
  use_folder_recorder
  dl_start_program
}
start_without_download_folder() {
  dl_make_home
  dl_start_program
}

case_click_saves() {
  begin_download_case
  local offered
  dl_click_link link
  dl_wait_for_dialog "a click on a link to a file"
  offered=$(dl_dialog_name) || fail "the dialog's name could not be read"
  [ "$offered" = file.bin ] || fail "the dialog offers '$offered', not file.bin"
  dl_save_as film-copy.bin
  expect_saved film-copy.bin
  # The finished window's first button opens the folder through the desktop,
  # which hands the recorder the folder's path.
  rm -f "$E2E_TMP/opened"
  xdotool windowactivate --sync "$(saved_window film-copy.bin)" 2>/dev/null || true
  xdotool key Return
  wait_until 10 opened_folder || fail "the folder was not handed to the desktop: $(cat "$E2E_TMP/opened" 2>&1)"
  note "saved with mode $(stat -c %a "$downloads_folder/film-copy.bin")"
  close_window_titled "^下载完成 film-copy.bin\$"
}

case_hostile_name() {
  begin_download_case
  local offered
  rm -f "$downloads_folder/bashrc"
  dl_click_link hostilelink
  dl_wait_for_dialog "an attachment named ../../.bashrc"
  offered=$(dl_dialog_name) || fail "the dialog's name could not be read"
  [ "$offered" = bashrc ] || fail "for ../../.bashrc the dialog offers '$offered'"
  xdotool key Return
  expect_saved bashrc
  [ ! -e "$downloads_home/.bashrc" ] || fail "a .bashrc appeared in the home"
  close_window_titled "^下载完成 bashrc\$"
}

# The link names the file (download="trailer.bin") unlike its address
# (/setup.exe): the dialog offers the link's name.
case_download_attribute_cancelled() {
  begin_download_case
  local offered
  dl_click_link downloadlink
  dl_wait_for_dialog "a click on an <a download> link"
  offered=$(dl_dialog_name) || fail "the dialog's name could not be read"
  [ "$offered" = trailer.bin ] || fail "for <a download=\"trailer.bin\"> the dialog offers '$offered'"
  xdotool key Escape
  wait_until 10 dl_window_gone '^保存文件$' || fail "Esc did not close the save dialog"
  folder_gained_only || fail "Cancel in the dialog left: $(ls -A "$downloads_folder")"
  [ -z "$(dl_window '下载')" ] || fail "a download window is shown after Cancel"
}

# More windows shown than the case noted in windows_before (a menu, a question).
question_shown() { [ "$(shown_window_count)" -gt "$windows_before" ]; }

# The engine's menu on a link: its third entry downloads the linked file.
case_link_menu() {
  begin_download_case
  dl_show_page link
  wait_until 15 link_shown link || fail "the link page is not shown"
  windows_before=$(shown_window_count)
  xdotool mousemove --window "$E2E_WIN" "$DL_LINK_X" "$DL_LINK_Y" click 3
  # (The keys go to the menu once it is shown.)
  wait_until 10 question_shown || fail "no menu on the link"
  xdotool key Down Down Down Return
  dl_wait_for_dialog "Download Linked File in the link's menu"
  xdotool key Escape
  wait_until 10 dl_window_gone '^保存文件$' || fail "Esc did not close the save dialog"
}

# An existing file: replaced only after the dialog's own question.
case_replace_asks() {
  begin_download_case
  local answer
  echo "the person's own file" >"$downloads_folder/keep.bin"
  for answer in Escape Return; do
    dl_click_link link
    dl_wait_for_dialog "a link, saved over keep.bin"
    windows_before=$(shown_window_count)
    dl_save_as keep.bin
    wait_until 10 question_shown || fail "no question before keep.bin is replaced"
    xdotool key "$answer"
    if [ "$answer" = Escape ]; then
      xdotool key Escape # back in the dialog: cancel it
      wait_until 10 dl_window_gone '^保存文件$' || fail "Esc did not close the save dialog"
      [ "$(cat "$downloads_folder/keep.bin")" = "the person's own file" ] ||
        fail "keep.bin changed though the question was answered no"
    else
      expect_saved keep.bin
      close_window_titled "^下载完成 keep.bin\$"
    fi
  done
}

case_dropped_connection() {
  begin_download_case
  dl_click_link droplink
  dl_wait_for_dialog "a link whose connection drops halfway"
  xdotool key Return
  wait_until 20 dl_window_shown '^下载失败：连接中断' || fail "no failed window for the dropped connection"
  folder_gained_only || fail "the dropped download left: $(ls -A "$downloads_folder")"
  note "the window says: $(xdotool getwindowname "$(dl_window '^下载失败')")"
  close_window_titled '^下载失败'
}

# starts_slow_download: a slow file's download runs, partly written.
starts_slow_download() {
  dl_click_link slowlink
  dl_wait_for_dialog "a link to a slow file"
  xdotool key Return
  wait_until 20 dl_window_shown '^正在下载 slow$' || fail "no download window while it runs"
  wait_until 10 partial_there || fail "nothing is being written while it runs"
}

case_cancel_while_running() {
  begin_download_case
  starts_slow_download
  xdotool windowactivate --sync "$(dl_window '^正在下载 slow$')" 2>/dev/null || true
  xdotool key Return # its Cancel button
  wait_until 10 dl_window_gone '^正在下载 slow$' || fail "Cancel did not close the download window"
  wait_until 10 folder_gained_only || fail "Cancel in the window left: $(ls -A "$downloads_folder")"
}

# A link that opens its target in a new window: the click is the person's all
# the same, and the new window, which never shows a page, does not stay.
case_blank_target() {
  begin_download_case
  dl_click_link blanklink
  dl_wait_for_dialog "a click on a target=_blank link to a file"
  dl_save_as blank-copy.bin
  expect_saved blank-copy.bin
  close_window_titled "^下载完成 blank-copy.bin\$"
  wait_until 10 dl_only_search_window || fail "a target=_blank download left $(shown_window_count) windows shown"
}

# The same through a redirect, cancelled in the dialog.
case_blank_target_redirected() {
  begin_download_case
  dl_click_link blankmovedlink
  dl_wait_for_dialog "a click on a target=_blank link redirected to a file"
  xdotool key Escape
  wait_until 10 dl_window_gone '^保存文件$' || fail "Esc did not close the save dialog"
  wait_until 10 dl_only_search_window ||
    fail "a cancelled target=_blank download left $(shown_window_count) windows shown"
  folder_gained_only || fail "Cancel after a redirect left: $(ls -A "$downloads_folder")"
}

case_closes_after_downloads() { close_expecting_status 5 0 "after the downloads"; }

case_saved_in_home() {
  begin_download_case
  dl_click_link link
  dl_wait_for_dialog "a click without a download folder"
  xdotool key Return
  expect_saved file.bin
  close_window_titled "^下载完成 file.bin\$"
}

case_close_cancels_download() {
  begin_download_case
  starts_slow_download
  close_expecting_status 10 0 "during a download"
  folder_gained_only || fail "closing the search window left: $(ls -A "$downloads_folder")"
}

# --- The XDG download folder is set: one program for these cases.
e2e_program_for_cases start_with_download_folder
e2e_case "a click saves the served bytes as the typed name, mode 0644 at most; its folder opens" case_click_saves
e2e_case "'../../.bashrc' is offered and saved as 'bashrc' in the download folder" case_hostile_name
e2e_case "an <a download> link's name is offered; Cancel in the dialog writes nothing" \
  case_download_attribute_cancelled
e2e_case "the link menu's download asks too" case_link_menu
e2e_case "an existing file is replaced only when the person says so" case_replace_asks
e2e_case "a dropped connection leaves no file and says so" case_dropped_connection
e2e_case "Cancel while a download runs leaves no partial file" case_cancel_while_running
e2e_case "a target=_blank link saves the served bytes, and no blank window stays" case_blank_target
e2e_case "a target=_blank link redirected to a file asks too; cancelled, it leaves no file and no window" \
  case_blank_target_redirected
e2e_case "after the downloads, Esc ends the program with status 0" case_closes_after_downloads

# --- No XDG download folder: the dialog opens in the home.
e2e_program_for_cases start_without_download_folder
e2e_case "without a download folder the file is saved in the home" case_saved_in_home
e2e_case "closing the search window cancels the running download and leaves no partial file" \
  case_close_cancels_download
