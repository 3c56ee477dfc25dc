#!/usr/bin/env bash
# A packager's build: with BUILD_TESTING off, the program and its engine
# module configure offline and without any test tooling. Configured in a
# network namespace with no network, with GoogleTest hidden from find_package
# and with ffmpeg and npm on the path as commands that fail; then the build
# graph holds the program, the engine module and their libraries and nothing
# that only the tests, the demo or the benchmark use (no test program, sample
# service, clip, web player or frame capture). The same configure with the
# tests on is the positive control: it does ask for all of those.
set -euo pipefail
source_dir=${TAVIK_SOURCE_DIR:?TAVIK_SOURCE_DIR must name the source tree}

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v unshare >/dev/null || fail "unshare (util-linux) is needed"
command -v ninja >/dev/null || fail "ninja is needed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
for tool in ffmpeg npm; do
  printf '#!/bin/sh\necho "%s was run by the build" >&2\nexit 1\n' "$tool" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done

# configure BUILD_FOLDER TESTING: offline, GoogleTest hidden, the failing tools first on the path.
configure() {
  unshare -rn env PATH="$work/bin:$PATH" cmake -S "$source_dir" -B "$1" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING="$2" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$1.log" 2>&1
}
unshare -rn true 2>/dev/null || fail "cannot make a network namespace here (unshare -rn)"

# What only the tests, the demo and the benchmark make or use.
test_only='sample-search-service|frame-capture|display_tests|unit_tests|tavik_test_support|ffmpeg|npm|node_modules|gtest|gmock'

configure "$work/with-tests" ON && fail "the positive control configured although GoogleTest was hidden"
grep -q 'GTest' "$work/with-tests.log" || fail "the positive control failed for another reason: $(tail -n 5 "$work/with-tests.log")"
echo "ok: with the tests on, the configure asks for GoogleTest (and fails without it)"

configure "$work/product" OFF || fail "the product did not configure offline: $(tail -n 20 "$work/product.log")"
commands=$(ninja -C "$work/product" -t commands all)
grep -q 'tavik-search' <<<"$commands" || fail "the build graph does not make the program"
grep -q 'tavik-web-engine.so' <<<"$commands" || fail "the build graph does not make the engine module"
found=$(grep -Eo "$test_only" <<<"$commands" | sort -u | tr '\n' ' ' || true)
[ -z "$found" ] || fail "the product's build would make or run: $found"
echo "ok: with the tests off, the configure is offline and the build makes the program and engine module alone"
