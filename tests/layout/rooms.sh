#!/usr/bin/env bash
# The run time's rooms keep to their map (docs/architecture.md): a file of one
# room includes from another room only that room's public headers, and only
# from the rooms its own room links to; the program's code includes only the
# public headers of the rooms the program links to, and no toolkit header.
# The map is the one runtime/CMakeLists.txt declares, written out at configure
# time: "public <room> <header>..." and "links <room> <room>..." lines.
set -euo pipefail
source_dir=${TAVIK_SOURCE_DIR:?TAVIK_SOURCE_DIR must name the source directory}
map=${TAVIK_ROOMS_MAP:?TAVIK_ROOMS_MAP must name the rooms map}
cd "$source_dir"

fail() { echo "FAIL: $*" >&2; exit 1; }

declare -A public links
while read -r kind room rest; do
  case $kind in
    public) public[$room]=" $rest " ;;
    links) links[$room]=" $rest " ;;
  esac
done <"$map"
[ ${#public[@]} -gt 0 ] || fail "the map $map names no room"

# The rooms a room reaches through its links, itself included.
reachable() {
  local pending=("$1") seen=" " room
  while [ ${#pending[@]} -gt 0 ]; do
    room=${pending[0]}
    pending=("${pending[@]:1}")
    [[ $seen == *" $room "* ]] && continue
    seen+="$room "
    for next in ${links[$room]:-}; do pending+=("$next"); done
  done
  echo "$seen"
}

# The room a file of the run time belongs to: its folder under runtime/, or
# the engine module's, web/engine, a room of its own inside web's folder.
room_of() {
  local path=${1#runtime/}
  case $path in
    web/engine/*) echo web/engine ;;
    *) echo "${path%%/*}" ;;
  esac
}

# Why the room may not include the header, or nothing when it may.
judge() {
  local room=$1 header=$2 target
  target=$(room_of "$header")
  [ "$target" = "$room" ] && return 0
  [ -n "${public[$target]:-}" ] || { echo "no room $target"; return 0; }
  [[ $(reachable "$room") == *" $target "* ]] || { echo "$room does not link $target"; return 0; }
  [[ ${public[$target]} == *" $header "* ]] || echo "not a public header of $target"
}

# Positive controls: the judge refuses what the rules refuse.
[ -n "$(judge program runtime/window/built_window.h)" ] || fail "a private header passes"
[ -n "$(judge text runtime/window/window.h)" ] || fail "an include against the links passes"
[ -z "$(judge program runtime/window/window.h)" ] || fail "a public header is refused"
[ -n "$(judge web/engine runtime/web/site_origin.h)" ] || fail "the module passes with web's private header"
[ -n "$(judge web runtime/web/engine/engine.h)" ] || fail "web passes with the module's own header"
[ -z "$(judge web/engine runtime/web/web_engine.h)" ] || fail "the module's interface is refused"

faults=()
checked=0
check_folder() {
  local room=$1 folder=$2 file header reason
  while IFS=: read -r file header; do
    [ "$(room_of "$file")" = "$room" ] || continue  # a room inside this one's folder
    header=${header#*\"}
    header=${header%\"*}
    checked=$((checked + 1))
    reason=$(judge "$room" "$header")
    [ -z "$reason" ] || faults+=("$file includes $header: $reason")
  done < <(grep -rHE --include='*.cpp' --include='*.h' '^#include "runtime/' "$folder" || true)
}

for room in "${!public[@]}"; do
  [ "$room" = program ] || check_folder "$room" "runtime/$room"
done
program_folders=(app search_window usage_window resources)
for folder in "${program_folders[@]}"; do check_folder program "$folder"; done
[ "$checked" -gt 20 ] || fail "only $checked includes found: the search looks in the wrong place"

toolkit='^#include <(gtk|gdk|glib|gio|webkit|pango|cairo|atk|sigc|X11)'
while IFS= read -r line; do
  faults+=("$line: a toolkit header in the program's code")
done < <(grep -rHnE --include='*.cpp' --include='*.h' "$toolkit" "${program_folders[@]}" || true)

if [ ${#faults[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${faults[@]}" >&2
  exit 1
fi
echo "ok: $checked includes of the run time keep to the rooms' map"
