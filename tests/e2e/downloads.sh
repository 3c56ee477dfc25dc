#!/usr/bin/env bash
# A download the person starts with a click goes through the save dialog
# (GTK's own, in the program) into the place they choose, shown in a small
# window while it runs. Cancelled or failed, it leaves nothing behind, also
# when the search window is closed while it runs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
dl_start_service

# The desktop's handler for folders: a script that records what it was given.
use_folder_recorder() {
  local applications="$home/.local/share/applications"
  mkdir -p "$applications"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$E2E_TMP/opened" >"$E2E_TMP/recorder"
  chmod +x "$E2E_TMP/recorder"
  printf '[Desktop Entry]\nType=Application\nName=Folders\nExec=%s %%u\nMimeType=inode/directory;\n' \
    "$E2E_TMP/recorder" >"$applications/tavik-test-folders.desktop"
  printf '[Default Applications]\ninode/directory=tavik-test-folders.desktop\n' \
    >"$home/.config/mimeapps.list"
}

saved_window() { dl_window "^下载完成 $1\$"; }

# expect_saved NAME: the download window says it is done, and the file in
# the download folder has exactly the served bytes and no executable bit.
expect_saved() {
  local name=$1 file="$download_folder/$1"
  wait_until 20 dl_window_shown "^下载完成 $name\$" || fail "$name: no finished download window"
  cmp -s "$served" "$file" || fail "$name: the saved file differs from the served one"
  mode_at_most_0644 "$file" || fail "$name: mode $(stat -c %a "$file")"
}

close_window_titled() {
  local id
  id=$(dl_window "$1")
  [ -z "$id" ] || wmctrl -i -c "$id"
  wait_until 10 dl_window_gone "$1" || fail "the window '$1' does not close"
}

# Nothing in the folder but the named files: no partial or hidden ones.
folder_holds_only() {
  local want
  want=$(printf '%s\n' "$@" | sort)
  [ "$(cd "$download_folder" && find . -maxdepth 1 -type f -printf '%f\n' | sort)" = "$want" ]
}

# --- The XDG download folder is set.
dl_make_home 下载
use_folder_recorder
dl_start_program

dl_click_link link
dl_wait_for_dialog "a click on a link to a file"
offered=$(dl_dialog_name) || fail "the dialog's name could not be read"
[ "$offered" = file.bin ] || fail "the dialog offers '$offered', not file.bin"
dl_save_as film-copy.bin
expect_saved film-copy.bin
# The finished window's first button opens the folder through the desktop.
xdotool windowactivate --sync "$(saved_window film-copy.bin)" 2>/dev/null || true
xdotool key Return
# The desktop hands the recorder the folder's path.
opened_folder() { [ "$(cat "$E2E_TMP/opened" 2>/dev/null)" = "$download_folder" ]; }
wait_until 10 opened_folder || fail "the folder was not handed to the desktop: $(cat "$E2E_TMP/opened" 2>&1)"
echo "ok: a click saves the served bytes as the typed name, mode $(stat -c %a "$download_folder/film-copy.bin"); its folder opens"
close_window_titled "^下载完成 film-copy.bin\$"

dl_click_link hostilelink
dl_wait_for_dialog "an attachment named ../../.bashrc"
offered=$(dl_dialog_name) || fail "the dialog's name could not be read"
[ "$offered" = bashrc ] || fail "for ../../.bashrc the dialog offers '$offered'"
xdotool key Return
expect_saved bashrc
[ ! -e "$home/.bashrc" ] || fail "a .bashrc appeared in the home"
echo "ok: '../../.bashrc' is offered and saved as 'bashrc' in the download folder"
close_window_titled "^下载完成 bashrc\$"

# The link names the file (download="trailer.bin") unlike its address
# (/setup.exe): the dialog offers the link's name.
dl_click_link downloadlink
dl_wait_for_dialog "a click on an <a download> link"
offered=$(dl_dialog_name) || fail "the dialog's name could not be read"
[ "$offered" = trailer.bin ] || fail "for <a download=\"trailer.bin\"> the dialog offers '$offered'"
xdotool key Escape
wait_until 10 dl_window_gone '^保存文件$' || fail "Esc did not close the save dialog"
folder_holds_only film-copy.bin bashrc || fail "Cancel in the dialog left: $(ls -A "$download_folder")"
[ -z "$(dl_window '下载')" ] || fail "a download window is shown after Cancel"
echo "ok: an <a download> link's name is offered; Cancel in the dialog writes nothing"

# The engine's menu on a link: its third entry downloads the linked file.
dl_show_page link
wait_until 15 link_shown link || fail "the link page is not shown"
xdotool mousemove --window "$E2E_WIN" "$DL_LINK_X" "$DL_LINK_Y" click 3
xdotool key Down Down Down Return
dl_wait_for_dialog "Download Linked File in the link's menu"
xdotool key Escape
wait_until 10 dl_window_gone '^保存文件$' || fail "Esc did not close the save dialog"
echo "ok: the link menu's download asks too"

# An existing file: replaced only after the dialog's own question.
echo "the person's own file" >"$download_folder/keep.bin"
for answer in Escape Return; do
  dl_click_link link
  dl_wait_for_dialog "a link, saved over keep.bin"
  windows_before=$(xdotool search --all --onlyvisible --pid "$E2E_PID" --name '' | wc -l)
  dl_save_as keep.bin
  question_shown() { [ "$(xdotool search --all --onlyvisible --pid "$E2E_PID" --name '' | wc -l)" -gt "$windows_before" ]; }
  wait_until 10 question_shown || fail "no question before keep.bin is replaced"
  xdotool key "$answer"
  if [ "$answer" = Escape ]; then
    xdotool key Escape # back in the dialog: cancel it
    wait_until 10 dl_window_gone '^保存文件$' || fail "Esc did not close the save dialog"
    [ "$(cat "$download_folder/keep.bin")" = "the person's own file" ] ||
      fail "keep.bin changed though the question was answered no"
  else
    expect_saved keep.bin
    close_window_titled "^下载完成 keep.bin\$"
  fi
done
echo "ok: keep.bin is replaced only when the person says so"

dl_click_link droplink
dl_wait_for_dialog "a link whose connection drops halfway"
xdotool key Return
wait_until 20 dl_window_shown '^下载失败：连接中断' || fail "no failed window for the dropped connection"
folder_holds_only film-copy.bin bashrc keep.bin || fail "the dropped download left: $(ls -A "$download_folder")"
echo "ok: a dropped connection leaves no file, and the window says: $(xdotool getwindowname "$(dl_window '^下载失败')")"
close_window_titled '^下载失败'

dl_click_link slowlink
dl_wait_for_dialog "a link to a slow file"
xdotool key Return
wait_until 20 dl_window_shown '^正在下载 slow$' || fail "no download window while it runs"
# A file beyond those saved holds the served bytes' start.
saved_count=3
partial_there() { [ "$(dl_served_copies "$download_folder" | wc -l)" -gt "$saved_count" ]; }
wait_until 10 partial_there || fail "nothing is being written while it runs"
xdotool windowactivate --sync "$(dl_window '^正在下载 slow$')" 2>/dev/null || true
xdotool key Return # its Cancel button
wait_until 10 dl_window_gone '^正在下载 slow$' || fail "Cancel did not close the download window"
wait_until 10 folder_holds_only film-copy.bin bashrc keep.bin ||
  fail "Cancel in the window left: $(ls -A "$download_folder")"
echo "ok: Cancel while it runs leaves no partial file"

# A link that opens its target in a new window: the click is the person's all
# the same, and the new window, which never shows a page, does not stay.
dl_click_link blanklink
dl_wait_for_dialog "a click on a target=_blank link to a file"
dl_save_as blank-copy.bin
expect_saved blank-copy.bin
close_window_titled "^下载完成 blank-copy.bin\$"
wait_until 10 dl_only_search_window || fail "a target=_blank download left $(shown_window_count) windows shown"
echo "ok: a click on a target=_blank link saves the served bytes, and no blank window stays"
# The same through a redirect, cancelled in the dialog.
dl_click_link blankmovedlink
dl_wait_for_dialog "a click on a target=_blank link redirected to a file"
xdotool key Escape
wait_until 10 dl_window_gone '^保存文件$' || fail "Esc did not close the save dialog"
wait_until 10 dl_only_search_window || fail "a cancelled target=_blank download left $(shown_window_count) windows shown"
folder_holds_only film-copy.bin bashrc keep.bin blank-copy.bin ||
  fail "Cancel after a redirect left: $(ls -A "$download_folder")"
echo "ok: a target=_blank link redirected to a file asks too; cancelled, it leaves no file and no window"

program_alive || fail "the program died"
close_with_escape 5
[ "$E2E_STATUS" = 0 ] || fail "Esc: program ended with '$E2E_STATUS'"

# --- No XDG download folder: the dialog opens in the home.
dl_make_home
dl_start_program
dl_click_link link
dl_wait_for_dialog "a click without a download folder"
xdotool key Return
expect_saved file.bin
echo "ok: without a download folder the file is saved in the home"
close_window_titled "^下载完成 file.bin\$"

# Closing the search window while a download runs cancels it.
saved_count=1
dl_click_link slowlink
dl_wait_for_dialog "a link to a slow file"
xdotool key Return
wait_until 20 dl_window_shown '^正在下载 slow$' || fail "no download window while it runs"
wait_until 10 partial_there || fail "nothing is being written while it runs"
close_with_escape 10
[ "$E2E_STATUS" = 0 ] || fail "closing during a download: program ended with '$E2E_STATUS'"
folder_holds_only file.bin || fail "closing the search window left: $(ls -A "$download_folder")"
echo "ok: closing the search window cancels the running download and leaves no partial file"
