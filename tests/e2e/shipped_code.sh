#!/usr/bin/env bash
# What ships holds no test support: neither the program nor its engine module
# defines a symbol of any namespace the tests' support library defines (the
# test hooks, the sample renderings of the visual style, the failing
# allocator: read from the library itself, so a seam added there is covered
# without touching this check), nor of GoogleTest or GoogleMock, nor needs a
# test library. The display tests, which link all that, show that the check
# would see it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.bash"
binary=$E2E_BINARY
build=$E2E_BUILD_DIR
engine_module=$build/tavik-web-engine.so
test_program=$build/tests/display_tests
test_support=$build/tests/libtavik_test_support.a

command -v nm >/dev/null || fail "nm is needed"
command -v readelf >/dev/null || fail "readelf is needed"

symbols() { nm -C --defined-only "$1" 2>/dev/null || fail "nm cannot read $1"; }

# The namespaces of what the support library defines for itself (not the
# weak copies of templates and inline functions it shares with everyone).
support_namespaces=$(symbols "$test_support" | awk '$2 ~ /^[TDBR]$/ { $1 = $2 = ""; print }' |
  sed -E 's/^ +//; s/\(.*//; s/::[^:]*$//' | grep -E '^[A-Za-z_][A-Za-z0-9_:]*$' |
  awk -F'::' '{ print $1 "::" $2 }' | sort -u)
[ -n "$support_namespaces" ] || fail "no namespaces found in $test_support"
echo "# test support namespaces: $(tr '\n' ' ' <<<"$support_namespaces")"
test_only="^[0-9a-f]+ [A-Za-z] ($(paste -sd'|' <<<"$support_namespaces")|testing)::"

program_symbols=$(symbols "$binary")
module_symbols=$(symbols "$engine_module")
test_program_symbols=$(symbols "$test_program")

# Positive controls: the files have symbol tables to look in, and the test
# program's support and GoogleTest are found by the same pattern.
grep -q 'rt::load_startup_window' <<<"$program_symbols" || fail "no symbols in $binary"
grep -q 'rt::' <<<"$module_symbols" || fail "no symbols in $engine_module"
for namespace in $support_namespaces testing; do
  grep -Eq "^[0-9a-f]+ [A-Za-z] $namespace::" <<<"$test_program_symbols" ||
    fail "the pattern finds no $namespace:: in $test_program"
done

check() {
  local file=$1 symbols=$2 found needed
  found=$(grep -E "$test_only" <<<"$symbols" | head -n 20 || true)
  [ -z "$found" ] || fail "$(basename "$file") holds test support:
$found"
  needed=$(readelf -d "$file" | grep -E 'NEEDED.*(gtest|gmock)' || true)
  [ -z "$needed" ] || fail "$(basename "$file") needs a test library: $needed"
}
e2e_case "the program holds no test support" check "$binary" "$program_symbols"
e2e_case "the engine module holds no test support" check "$engine_module" "$module_symbols"
