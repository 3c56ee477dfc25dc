# Helpers of the download scripts: a fresh home, the stand-in service of
# download_answers.pl, and the save dialog and download window driven with
# xdotool as a person would. Loaded by the download scripts (after e2e.bash).
#
# After dl_make_home: $downloads_home, $downloads_folder (where the dialog
# opens). After dl_start_service: $downloads_served (the file every download
# serves).

readonly downloads_served_marker="TAVIK-SERVED-FILE"
readonly DL_LINK_X=200 DL_LINK_Y=150 # in the web view's link, which fills the view
downloads_home=""
downloads_folder=""
downloads_served=""

# dl_make_home [FOLDER]: a fresh home; with FOLDER, XDG_DOWNLOAD_DIR names
# that folder of it, else the dialog opens in the home itself.
dl_make_home() {
  downloads_home="$E2E_TMP/download-home"
  rm -rf "$downloads_home"
  mkdir -p "$downloads_home/.config"
  if [ -n "${1:-}" ]; then
    downloads_folder="$downloads_home/$1"
    mkdir -p "$downloads_folder"
    echo "XDG_DOWNLOAD_DIR=\"\$HOME/$1\"" >"$downloads_home/.config/user-dirs.dirs"
  else
    downloads_folder="$downloads_home"
  fi
}

dl_start_service() {
  downloads_served="$E2E_TMP/served.bin"
  { echo "$downloads_served_marker"; head -c 300000 /dev/urandom; } >"$downloads_served"
  start_service stand-in script "$E2E_LIB/download_answers.pl" "$downloads_served"
}

# The program with the fresh home and a session bus of its own. No desktop
# portal: the save dialog is then GTK's own, in the program's process.
dl_start_program() {
  start_program_via_proxy dbus-run-session -- env -u GTK_USE_PORTAL HOME="$downloads_home" \
    XDG_CONFIG_HOME="$downloads_home/.config" XDG_DATA_HOME="$downloads_home/.local/share" \
    XDG_CACHE_HOME="$downloads_home/.cache" "$@"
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
  wait_until 15 logged_more_than "so.asp?k=$1 " "$before" || fail "$1: the search did not reach the service"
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
dl_wait_for_dialog() {
  wait_until "${2:-20}" dl_window_shown "^保存文件$" || fail "$1: no save dialog in the program"
  xdotool windowactivate --sync "$(dl_window '^保存文件$')" 2>/dev/null || true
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
dl_served_copies() { grep -rlF "$downloads_served_marker" "$1" 2>/dev/null || true; }

# Regular files of the home, apart from the engine's and desktop's own state.
dl_home_files() {
  (cd "$downloads_home" && find . -type f ! -path './.cache/*' ! -path './.config/dconf/*' \
    ! -path './.dbus/*' ! -path './.local/share/recently-used.xbel' \
    ! -path './.local/share/tavik-search/web/*' | sort)
}

# dl_close_other_windows: closes every shown window of the program but the
# search window (dialogs, download windows), for a case's clean-up.
dl_close_other_windows() {
  local id
  program_alive || return 0
  for id in $(program_windows); do
    [ "$id" = "$E2E_WIN" ] || wmctrl -i -c "$id" 2>/dev/null || true
  done
  # (A menu is no window the window manager closes: Esc closes it.)
  wait_until 5 dl_only_search_window || xdotool key Escape
  wait_until 10 dl_only_search_window || echo "windows still shown: $(shown_window_count)" >&2
}

# mode_at_most_0644 FILE
mode_at_most_0644() { [ $((0$(stat -c %a "$1") & ~0644)) -eq 0 ]; }
