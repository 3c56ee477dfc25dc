# Helpers of the download scripts: a fresh home, the stand-in service of
# download_answers.pl, and the save dialog and download window driven with
# xdotool as a person would. Loaded by e2e.bash.
#
# After dl_make_home: $home, $download_folder (where the dialog opens).
# After dl_start_service: $served (the file every download serves).

readonly served_marker="TAVIK-SERVED-FILE"
readonly DL_LINK_X=200 DL_LINK_Y=150 # in the web view's link, which fills the view
home=""
download_folder=""
served=""

# dl_make_home [FOLDER]: a fresh home; with FOLDER, XDG_DOWNLOAD_DIR names
# that folder of it, else the dialog opens in the home itself.
dl_make_home() {
  home="$E2E_TMP/download-home"
  rm -rf "$home"
  mkdir -p "$home/.config"
  if [ -n "${1:-}" ]; then
    download_folder="$home/$1"
    mkdir -p "$download_folder"
    echo "XDG_DOWNLOAD_DIR=\"\$HOME/$1\"" >"$home/.config/user-dirs.dirs"
  else
    download_folder="$home"
  fi
}

dl_start_service() {
  served="$E2E_TMP/served.bin"
  { echo "$served_marker"; head -c 300000 /dev/urandom; } >"$served"
  start_service stand-in script "$E2E_LIB/download_answers.pl" "$served"
}

# The program with the fresh home and a session bus of its own. No desktop
# portal: the save dialog is then GTK's own, in the program's process.
dl_start_program() {
  start_program_via_proxy dbus-run-session -- env -u GTK_USE_PORTAL HOME="$home" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" "$@"
}

# A shown window of the program whose title matches the pattern.
dl_window() {
  xdotool search --all --onlyvisible --pid "$E2E_PID" --name "$1" 2>/dev/null | head -1
}
dl_window_shown() { [ -n "$(dl_window "$1")" ]; }
dl_window_gone() { ! dl_window_shown "$1"; }
# The search window is the program's only shown window.
dl_only_search_window() { [ "$(shown_window_count)" -eq 1 ]; }

# The colour of each link page (download_answers.pl).
link_colour() {
  case $1 in
    link) echo "srgb(204,221,238)" ;;
    downloadlink) echo "srgb(221,204,238)" ;;
    hostilelink) echo "srgb(204,238,221)" ;;
    droplink) echo "srgb(238,221,204)" ;;
    slowlink) echo "srgb(221,238,204)" ;;
    blanklink) echo "srgb(238,204,221)" ;;
    blankmovedlink) echo "srgb(204,238,204)" ;;
  esac
}
link_shown() { [ "$(window_pixel "$DL_LINK_X" "$DL_LINK_Y")" = "$(link_colour "$1")" ]; }

# dl_show_page CASE: searches for the case; waits until the service has it.
dl_show_page() {
  local before
  before=$(count_logged "so.asp?k=$1 ")
  search "$1"
  searched() { [ "$(count_logged "so.asp?k=$1 ")" -gt "$before" ]; }
  wait_until 15 searched "$1" || fail "$1: the search did not reach the service"
}

# dl_click_link CASE: shows the case's page and clicks its link, once.
dl_click_link() {
  dl_show_page "$1"
  wait_until 15 link_shown "$1" || fail "$1: the link page is not shown"
  click_at "$DL_LINK_X" "$DL_LINK_Y"
}

# How many save dialogs of the program are shown.
dl_dialog_count() {
  xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^保存文件$' 2>/dev/null | wc -l
}
dl_no_dialog() { [ "$(dl_dialog_count)" -eq 0 ]; }

# dl_wait_for_dialog WHAT [SECONDS]: the save dialog is shown within the
# seconds (20 unless given); brings it to the front.
dialog_id=""
dl_wait_for_dialog() {
  wait_until "${2:-20}" dl_window_shown "^保存文件$" || fail "$1: no save dialog in the program"
  dialog_id=$(dl_window '^保存文件$')
  xdotool windowactivate --sync "$dialog_id" 2>/dev/null || true
}

# The name in the dialog's name box, copied out as a person would.
dl_dialog_name() { copy_focused_text; }

# Replaces the name in the dialog and presses Enter.
dl_save_as() {
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
}

# Files of the tree that hold the served file's bytes, whole or partial.
dl_served_copies() { grep -rlF "$served_marker" "$1" 2>/dev/null || true; }

# Regular files of the home, apart from the engine's and desktop's own state.
dl_home_files() {
  (cd "$home" && find . -type f ! -path './.cache/*' ! -path './.config/dconf/*' \
    ! -path './.dbus/*' ! -path './.local/share/recently-used.xbel' \
    ! -path './.local/share/tavik-search/web/*' | sort)
}

# mode_at_most_0644 FILE
mode_at_most_0644() { [ $((0$(stat -c %a "$1") & ~0644)) -eq 0 ]; }
