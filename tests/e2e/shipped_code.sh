#!/usr/bin/env bash
# What ships holds no test support: neither the program nor its engine module
# has a symbol of the test hooks (rt::testing) or of the sample renderings of
# the visual style (rt::style_testing). The display tests, which link that
# support, show that the check would see it.
set -euo pipefail
binary=${TAVIK_BINARY:?TAVIK_BINARY must name the program}
build=${TAVIK_BUILD_DIR:?TAVIK_BUILD_DIR must name the build directory}
engine_module=$build/tavik-web-engine.so
test_program=$build/tests/display_tests
test_only='rt::(testing|style_testing)::'

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v nm >/dev/null || fail "nm is needed"

symbols() { nm -C "$1" 2>/dev/null || fail "nm cannot read $1"; }
program_symbols=$(symbols "$binary")
module_symbols=$(symbols "$engine_module")
test_program_symbols=$(symbols "$test_program")

# Positive controls: the files have symbol tables to look in, and the test
# program's support is found by the same pattern.
grep -q 'rt::load_startup_window' <<<"$program_symbols" || fail "no symbols in $binary"
grep -q 'rt::' <<<"$module_symbols" || fail "no symbols in $engine_module"
grep -Eq "$test_only" <<<"$test_program_symbols" || fail "the pattern finds nothing in $test_program"

check() {
  local name=$1 symbols=$2 found
  found=$(grep -E "$test_only" <<<"$symbols" || true)
  [ -z "$found" ] || fail "$name holds test support:
$found"
  echo "ok: $name holds no test support"
}
check "$(basename "$binary")" "$program_symbols"
check "$(basename "$engine_module")" "$module_symbols"
