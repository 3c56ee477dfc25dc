#!/usr/bin/env bash
# The project's one list of Debian packages (packaging/debian-packages.txt) is
# what both the set-up and the Debian package go by: the packages
# tools/install-deps installs from its [run] and [run-optional] sections are
# exactly the Depends and Recommends of the build's CPack set-up (cmake/Install.cmake),
# what `make run` installs holds them all, and the list names no package twice.
#   package_lists.sh BUILD/CPackConfig.cmake
set -euo pipefail
source_dir=${TAVIK_SOURCE_DIR:?TAVIK_SOURCE_DIR must name the source directory}
cpack_config=${1:?the build folder\'s CPackConfig.cmake}
cd "$source_dir"

fail() { echo "FAIL: $*" >&2; exit 1; }

# installed SECTIONS: what tools/install-deps installs from them, sorted.
installed() { tools/install-deps --list ${1:+--sections "$1"} | sort; }
# packaged FIELD CONFIG: the package names of a CPack DEB field, sorted.
packaged() {
  sed -n "s/^set(CPACK_DEBIAN_PACKAGE_$1 \"\\(.*\\)\")\$/\\1/p" "$2" | tr ',' '\n' |
    awk '{ print $1 }' | sed '/^$/d' | sort
}
# agree SECTION FIELD CONFIG: the section and the field name the same packages.
agree() {
  diff <(installed "$1") <(packaged "$2" "$3") >/dev/null
}

[ -f "$cpack_config" ] || fail "$cpack_config is missing"
[ -n "$(packaged DEPENDS "$cpack_config")" ] || fail "no Depends read from $cpack_config"

agree run DEPENDS "$cpack_config" || fail "[run] and the package's Depends differ (< installed, > packaged):
$(diff <(installed run) <(packaged DEPENDS "$cpack_config"))"
agree run-optional RECOMMENDS "$cpack_config" || fail "[run-optional] and the package's Recommends differ (< installed, > packaged):
$(diff <(installed run-optional) <(packaged RECOMMENDS "$cpack_config"))"
echo "ok: tools/install-deps installs the Debian package's Depends and Recommends, and the package depends on nothing else"

# The check sees a difference: the same set-up with one package dropped from its Depends.
doctored=$(mktemp)
trap 'rm -f "$doctored"' EXIT
sed 's/^\(set(CPACK_DEBIAN_PACKAGE_DEPENDS "[^"]*\), [^,"]*")$/\1")/' "$cpack_config" >"$doctored"
! cmp -s "$cpack_config" "$doctored" || fail "the control could not drop a package from the Depends"
! agree run DEPENDS "$doctored" || fail "a Depends without $(packaged DEPENDS "$cpack_config" | tail -n 1) passed for the list's"
echo "ok: a Depends one package short of the list is told apart"

# `make run` installs what the program needs to run.
run_sections=$(make -s -n setup-run | sed -n 's/.*--sections \([^ ]*\).*/\1/p')
[ -n "$run_sections" ] || fail "make setup-run names no sections: $(make -s -n setup-run)"
missing=$(comm -23 <(cat <(installed run) <(installed run-optional) | sort) <(installed "$run_sections"))
[ -z "$missing" ] || fail "make run does not install: $missing"
echo "ok: make run installs the package's Depends and Recommends ($run_sections)"

twice=$(installed "" | uniq -d)
[ -z "$twice" ] || fail "the list names more than once: $twice"
echo "ok: the list names each package once"
