#!/usr/bin/env bash
# Installation: `cmake --install` into a scratch prefix puts exactly the program,
# its engine module, its desktop entry, its icons, its metainfo file, its
# manual page, copyright and changelog in place, the two desktop files pass
# their validators and agree with each other, and the installed program
# starts. cpack builds a .deb (into a scratch folder; it is never installed
# here) that holds the same files under /usr, depends on the libraries and the
# run-time packages, passes lintian without an error or a warning, and holds
# the program and engine module built hardened. A missing checker fails the
# test: `tools/install-deps` installs them all.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"

APP_ID=example.tavik.TavikSearch
ICON_SIZES=(16x16 32x32 48x48 128x128)

# Every file an installation holds, relative to its prefix.
expected_files() {
  echo bin/tavik-search
  local module_dir
  module_dir=$(awk -F= '/^TAVIK_ENGINE_MODULE_DIR:/ { print $2 }' "$E2E_BUILD_DIR/CMakeCache.txt")
  echo "$module_dir/tavik-web-engine.so"
  # (the GStreamer plug-in the engine's web processes load)
  echo "$module_dir/gstreamer/libtaviksoundwait.so"
  echo "share/applications/$APP_ID.desktop"
  echo share/man/man1/tavik-search.1.gz
  echo share/doc/tavik-search/copyright
  echo share/doc/tavik-search/changelog.gz
  echo "share/metainfo/$APP_ID.metainfo.xml"
  local size
  for size in "${ICON_SIZES[@]}"; do
    echo "share/icons/hicolor/$size/apps/tavik-search.png"
  done
}

# desktop_key FILE KEY: the value of KEY in the [Desktop Entry] group.
desktop_key() {
  awk -v key="$2" '
    /^\[/ { group = $0 }
    group == "[Desktop Entry]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$1"
}

# The validators exit 0 on hints and warnings alike; a warning is a fault here too.
validate_desktop_entry() {
  local file=$1 output
  output=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate rejects $file: $output"
  if grep -Eq '(error|warning):' <<<"$output"; then
    fail "desktop-file-validate complains about $file: $output"
  fi
  note "desktop-file-validate: ${output:-clean}"
}

validate_metainfo() {
  local file=$1 output
  output=$(appstreamcli validate --no-net --no-color "$file" 2>&1) || fail "appstreamcli rejects $file: $output"
  if grep -Eq '^[EW]:' <<<"$output"; then
    fail "appstreamcli reports errors or warnings for $file: $output"
  fi
  note "appstreamcli validate: $(tail -n 1 <<<"$output")"
}

check_installed_tree() {
  local prefix=$1
  diff <(expected_files | sort) <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
    fail "the installation in $prefix holds other files than expected (diff above: < missing, > extra)"
  [ -x "$prefix/bin/tavik-search" ] || fail "bin/tavik-search is not executable"

  local size actual
  for size in "${ICON_SIZES[@]}"; do
    local icon="$prefix/share/icons/hicolor/$size/apps/tavik-search.png"
    cmp -s "$icon" "$E2E_SOURCE_DIR/resources/icons/$size/tavik-search.png" ||
      fail "the installed $size icon differs from resources/icons/$size/tavik-search.png"
    actual=$(identify -format '%wx%h' "$icon")
    [ "$actual" = "$size" ] || fail "the icon installed as $size is $actual"
  done

  local entry="$prefix/share/applications/$APP_ID.desktop"
  validate_desktop_entry "$entry"
  # key | value it must have
  local keys=(
    "Type Application"
    "Name Tavik高清在线电影搜索工具"
    "Exec tavik-search"
    "Icon tavik-search"
    "Terminal false"
    "StartupWMClass tavik-search"
  )
  local row key value
  for row in "${keys[@]}"; do
    read -r key value <<<"$row"
    actual=$(desktop_key "$entry" "$key")
    [ "$actual" = "$value" ] || fail "$key in the desktop entry is '$actual', expected '$value'"
  done
  # The comment says what the program does in both languages.
  local comment
  comment=$(desktop_key "$entry" Comment)
  grep -q '[A-Za-z]' <<<"$comment" && grep -qP '\p{Han}' <<<"$comment" ||
    fail "the desktop entry's Comment '$comment' is not in both Chinese and English"

  local metainfo="$prefix/share/metainfo/$APP_ID.metainfo.xml"
  validate_metainfo "$metainfo"
  # The metainfo's id, its launchable and the files' names must agree, or a
  # software centre shows the program without its desktop entry.
  grep -q "<id>$APP_ID</id>" "$metainfo" || fail "the metainfo's id is not $APP_ID"
  grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" ||
    fail "the metainfo's launchable is not $APP_ID.desktop"
  grep -q '<binary>tavik-search</binary>' "$metainfo" || fail "the metainfo does not provide the binary tavik-search"
  note "installed tree: $(expected_files | wc -l) files as expected"
}

# The installed program, not the one in the build folder, starts and shows its window.
check_installed_program_starts() {
  E2E_BINARY=$1
  start_program
  process_running "$E2E_PID" || fail "the installed program ended at start-up"
  note "installed program shows window $E2E_WIN"
  # Its web engine module is found in the installed tree and loaded.
  wait_until 10 grep -q libwebkit2gtk "/proc/$E2E_PID/maps" ||
    fail "the installed program did not load its web engine"
  note "installed program loaded its web engine module"
  kill "$E2E_PID"
  wait_exit "$E2E_PID" 10
}

# The manual page renders without a complaint from groff and says what the
# issue asks of it; lintian judges its place and compression.
check_manual_page() {
  local page=$1 output text
  output=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
    fail "man cannot render $page: $output"
  [ -z "$output" ] || fail "groff complains about $page: $output"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
  local section
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "HOW SEARCHES REACH THE SERVICE" FILES; do
    grep -qx "$section" <<<"$text" || fail "the manual page has no $section section"
  done
  grep -q "http://so.tavik.example/so.asp?k=" <<<"$text" || fail "the manual page does not give the search address"
  note "manual page: renders cleanly, $(wc -l <<<"$text") lines"
}

# The copyright file is machine-readable (Debian copyright format 1.0) and
# the changelog's latest entry is this version.
check_package_documents() {
  local doc=$1
  head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file does not declare the machine-readable format"
  local version
  version=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version) ||
    fail "the changelog is not in Debian's format"
  [ "$version" = "$(awk -F= '/^CMAKE_PROJECT_VERSION:/ { print $2 }' "$E2E_BUILD_DIR/CMakeCache.txt")" ] ||
    fail "the changelog's latest version is $version, not the project's"
}

# lintian reports neither an error nor a warning (informational notes are
# fine). Its exit status tells a clean package (0) from one with such tags
# (2) and from a run that could not check the package (anything else).
check_lintian() {
  local deb=$1 output status=0
  output=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" 2>&1) || status=$?
  if [ "$status" -eq 2 ] || grep -Eq '^[EW]: ' <<<"$output"; then
    fail "lintian complains about $(basename "$deb"): $(grep -E '^[EW]: ' <<<"$output")"
  fi
  [ "$status" -eq 0 ] || fail "lintian could not check $(basename "$deb") (status $status): $output"
  note "lintian: no errors, no warnings; $(grep -c '^I: ' <<<"$output" || true) informational notes"
}

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps installs it)"
  done
}

# deb_field DEB FIELD: a field of the package's control file.
deb_field() { dpkg-deb -f "$1" "$2"; }

check_debian_package() {
  local out="$E2E_TMP/deb"
  mkdir -p "$out"
  (cd "$out" && cpack -G DEB -B "$out" --config "$E2E_BUILD_DIR/CPackConfig.cmake" >"$out/cpack.log" 2>&1) ||
    fail "cpack -G DEB failed: $(tail -n 20 "$out/cpack.log")"
  local debs=("$out"/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb in $out: $(ls "$out")"
  local deb=${debs[0]}
  dpkg-deb -I "$deb" >"$out/info.txt" || fail "dpkg-deb -I cannot read $deb"

  [ "$(deb_field "$deb" Package)" = tavik-search ] || fail "the package is named '$(deb_field "$deb" Package)'"
  local depends
  depends=$(deb_field "$deb" Depends)
  note "Depends: $depends"
  # Found by dpkg-shlibdeps from what the program links to, and named by hand
  # for what it needs only at run time.
  local needed=(libc6 libstdc++6 libgtk-3-0 libgtkmm-3.0-1v5 libwebkit2gtk-4.1-0 libjpeg62-turbo libx11-6
    fonts-wqy-zenhei fonts-arphic-uming bubblewrap xdg-dbus-proxy
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav)
  local package names
  # The package names alone, one a line, without their version constraints.
  names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
  for package in "${needed[@]}"; do
    grep -qxF "$package" <<<"$names" || fail "the .deb does not depend on $package: Depends: $depends"
  done
  grep -q "Depends: " "$out/info.txt" || fail "dpkg-deb -I shows no Depends line"
  # Sound outputs: wanted, not needed (videos play silently without them).
  local recommends
  recommends=$(deb_field "$deb" Recommends)
  for package in gstreamer1.0-pulseaudio gstreamer1.0-alsa; do
    tr ',' '\n' <<<"$recommends" | awk '{ print $1 }' | grep -qxF "$package" ||
      fail "the .deb does not recommend $package: Recommends: $recommends"
  done

  # The same files as `cmake --install`, under /usr.
  diff <(expected_files | sed 's|^|./usr/|' | sort) \
    <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort) ||
    fail "the .deb holds other files than expected (diff above: < missing, > extra)"
  dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/tavik-search"' | grep -q '^-rwxr-xr-x root/root' ||
    fail "/usr/bin/tavik-search in the .deb is not an executable owned by root"
  # Nothing to do at installation: the module is no library for ldconfig.
  local scripts
  scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'preinst|postinst|prerm|postrm' || true)
  [ -z "$scripts" ] || fail "the .deb has maintainer scripts: $scripts"
  note "$(basename "$deb"): files and Depends as expected, no maintainer scripts"
  check_lintian "$deb"
  check_package_hardened "$deb"
}

# The package's program and engine module (stripped) are built hardened as
# hardening.sh asks of the build's.
check_package_hardened() {
  local root="$E2E_TMP/deb/root" report line
  dpkg-deb -x "$1" "$root" || fail "dpkg-deb -x cannot unpack $1"
  report=$(python3 "$E2E_LIB/hardening_check.py" "$root/usr/bin/tavik-search" \
    "$root/usr/$(expected_files | grep 'tavik-web-engine\.so$')" \
    "$root/usr/$(expected_files | grep 'libtaviksoundwait\.so$')") || fail "the .deb's files are not hardened: $report"
  while read -r line; do note "${line/$root/}"; done <<<"$report"
}
e2e_dispatch "$@"

require_tools desktop-file-validate appstreamcli lintian dpkg-deb dpkg-shlibdeps dpkg-parsechangelog man
prefix="$E2E_TMP/prefix"
cmake --install "$E2E_BUILD_DIR" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$E2E_TMP/install.log")"
e2e_case "the installed tree holds the expected files, its desktop entry and metainfo valid" \
  check_installed_tree "$prefix"
e2e_case "the manual page renders and says what it must" check_manual_page "$prefix/share/man/man1/tavik-search.1.gz"
e2e_case "the copyright and changelog are installed" check_package_documents "$prefix/share/doc/tavik-search"
e2e_case "the installed program starts and loads its web engine module from the installed tree" \
  run_fresh 1024x768 check_installed_program_starts "$prefix/bin/tavik-search"
e2e_case "the Debian package: its fields, files, no maintainer scripts, lintian clean, hardened" check_debian_package
