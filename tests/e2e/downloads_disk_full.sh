#!/usr/bin/env bash
# A download into a folder whose disk fills up fails with a window that says
# so, and leaves nothing in the folder. The program runs in a mount
# namespace of its own in which the download folder is a 64 KiB tmpfs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
source "$E2E_LIB/save_dialog.bash"

# As root a mount namespace is enough; otherwise one of the user's own.
namespace=(unshare --mount --propagation private)
[ "$(id -u)" = 0 ] || namespace+=(--map-root-user)
if ! "${namespace[@]}" mount -t tmpfs -o size=64k tmpfs "$E2E_TMP" 2>/dev/null; then
  fail "no mount namespace with a small file system can be made here (unshare, mount)"
fi

dl_start_service
dl_make_home
small="$E2E_TMP/small"
mkdir -p "$small"
echo "XDG_DOWNLOAD_DIR=\"$small\"" >"$downloads_home/.config/user-dirs.dirs"
downloads_folder=$small

# The folder as the program sees it.
in_program_folder() { ls -A "/proc/$E2E_PID/root$small"; }

case_disk_full() {
  local leftovers
  dl_start_program "${namespace[@]}" sh -c 'mount -t tmpfs -o size=64k tmpfs "$0" && exec "$@"' "$small"
  # 64 KiB in blocks of 4 KiB.
  [ "$(stat -f -c '%b %S' "/proc/$E2E_PID/root$small")" = "16 4096" ] ||
    fail "the program's download folder is not the small tmpfs"
  dl_click_link link
  dl_wait_for_dialog "a link to a file larger than the disk"
  xdotool key Return
  wait_until 20 dl_window_shown '^下载失败：磁盘已满$' ||
    fail "no window saying the disk is full: $(xdotool search --all --onlyvisible --pid "$E2E_PID" --name '' getwindowname %@ 2>&1)"
  leftovers=$(in_program_folder) || fail "the program's download folder cannot be read"
  [ -z "$leftovers" ] || fail "the full disk keeps: $leftovers"
  close_expecting_status 5 0
}
e2e_case "a full disk is reported and leaves nothing in the folder; Esc then ends the program with status 0" \
  case_disk_full
